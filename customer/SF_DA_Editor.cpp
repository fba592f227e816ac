/*
 * Runs the common life of an editor window, while derived classes supply the fields and the
 * requests. OnInitDialog skins the combo boxes, then calls SetupEditor and StartEditor; answers
 * arrive as WM_NET_REPLY and go on to OnEditorReply. A save passes from OnCommand to OnSave, and
 * SendSave holds the buttons before it sends. The derived class is expected to give the answer to
 * TakeAnswer, which ends the hold, and to call Finish when it was accepted.
 */
#include "SF_DA_Editor.h"

#include "Dc.h"
#include "GbkText.h"
#include "MainLink.h"
#include "SF_DA_InfoPage.h"
#include "SkinComboBox.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

// The configuration is kept by reference, so it must outlive the editor. m_combos runs parallel to
// config.combos: the same index gives the control id in one and its object in the other. The
// objects get their windows only in OnInitDialog.
SF_DA_Editor::SF_DA_Editor(const Config& config) : SwallowEnterEsc<Dialog>(*config.dialogTemplate, nullptr), m_config(config) {
    for (size_t i = 0; i < config.combos.size(); ++i) m_combos.push_back(std::make_unique<SkinComboBox>());
}

SF_DA_Editor::~SF_DA_Editor() = default;

SkinComboBox* SF_DA_Editor::Combo(int id) const {
    for (size_t i = 0; i < m_config.combos.size(); ++i) {
        if (m_config.combos[i] == id) return m_combos[i].get();
    }
    return nullptr;
}

// --- set-up ---------------------------------------------------------------------------------

BOOL SF_DA_Editor::OnInitDialog() {
    Dialog::OnInitDialog();
    bool ready = true;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (size_t i = 0; i < m_config.combos.size() && ready; ++i) {
        ready = m_combos[i]->SubclassDlgItem(m_config.combos[i], this) && m_combos[i]->SetButtonBitmap(strip);
    }
    // After a failed combo box SetupEditor is not called at all, so a derived set-up can rely on
    // its combo boxes being attached.
    if (!ready || !SetupEditor()) {
        // An editor that cannot be set up does not open.
        m_endedInInit = true;
        OnCancel();
        return TRUE;
    }
    StartEditor();
    return TRUE;
}

// --- replies and the save -----------------------------------------------------------------

LRESULT SF_DA_Editor::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first four bytes are the reply code and the rest is the payload: a message of 12
        // bytes passes on 8. Anything shorter than a code is dropped.
        if (block && lParam >= 4) OnEditorReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        return 0;
    }
    return SwallowEnterEsc<Dialog>::WindowProc(msg, wParam, lParam);
}

bool SF_DA_Editor::FitsOrTell(int blockSize) {
    if (blockSize <= RequestBlock::kMaxSize) return true;
    Tell("  内容太长,不能保存.");
    return false;
}

BOOL SF_DA_Editor::SendSave(const RequestBlock& block) {
    if (!FitsOrTell(block.Size())) return FALSE;
    // The hold comes before the send, so that even an answer handled during the send finds a hold
    // to end.
    HoldSave();
    // Whether it went is not the editor's concern: the answer, or the idle notice, ends the hold.
    MainLink::Send(block);
    return TRUE;
}

void SF_DA_Editor::HoldSave() {
    m_saveHeld = true;
    if (Wnd* button = GetDlgItem(m_config.saveId)) button->EnableWindow(FALSE);
    for (int id : m_config.heldWithSave) {
        if (Wnd* button = GetDlgItem(id)) button->EnableWindow(FALSE);
    }
}

void SF_DA_Editor::ReleaseSave() {
    // Without a hold nothing is touched, so an idle notice does not enable buttons that were
    // disabled for another reason.
    if (!m_saveHeld) return;
    m_saveHeld = false;
    if (Wnd* button = GetDlgItem(m_config.saveId)) button->EnableWindow(TRUE);
    for (int id : m_config.heldWithSave) {
        if (Wnd* button = GetDlgItem(id)) button->EnableWindow(TRUE);
    }
}

void SF_DA_Editor::OnIdle() { ReleaseSave(); }

bool SF_DA_Editor::TakeAnswer(const uint8_t* data, int length) {
    // The hold ends before the outcome is read, so after a refusal the user can save again from
    // the open editor.
    ReleaseSave();
    const OutcomeRow row = OutcomeRow::Read(data, length, &m_scratch);
    if (!row.Refused()) return true;
    MainLink::ShowMessage(row.title, row.text, TRUE);
    return false;
}

void SF_DA_Editor::Finish() {
    if (m_page) m_page->RefreshView();
    // Closed as OK without reading the fields again: a field that does not read cannot keep it open.
    EndDialog(IDOK);
}

void SF_DA_Editor::Tell(const char* utf8Text) {
    MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(utf8Text), TRUE);
}

void SF_DA_Editor::CopyValue(int id, const QByteArray& value) {
    if (auto* combo = GetDlgItemAs<ComboBox>(id)) {
        // No match gives -1, and selecting -1 clears the box, so an unknown value does not leave
        // the previous choice standing.
        combo->SetCurSel(combo->FindStringExact(-1, value));
        return;
    }
    if (GetDlgItem(id)) SetDlgItemText(id, value);
}

bool SF_DA_Editor::SelectedData(const SkinComboBox* combo, int* data) {
    if (!combo) return false;
    const int sel = combo->GetCurSel();
    // On false the caller's variable is left unwritten and must not be used.
    if (sel < 0) return false;
    *data = int(combo->GetItemData(sel));
    return true;
}

// --- the window -------------------------------------------------------------------------------

BOOL SF_DA_Editor::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == m_config.saveId) {
            // The button is disabled while a save is held; a click that still arrives goes nowhere.
            if (!m_saveHeld) OnSave();
            return TRUE;
        }
        for (int held : m_config.heldWithSave) {
            // While no save is held, a click on one of these buttons falls through, to the close
            // check below or to the base class.
            if (id == held && m_saveHeld) return TRUE;
        }
        if (id == m_config.closeId) {
            OnCancel();
            return TRUE;
        }
    }
    return SwallowEnterEsc<Dialog>::OnCommand(id, code);
}

BOOL SF_DA_Editor::OnEraseBkgnd(Dc& dc) {
    Rect area = GetClientRect();
    dc.FillSolidRect(area, kBorderColor);
    // The whole area is painted in the border colour first and the shrunken one over it, which
    // leaves a frame: an inset of 3 gives a border 3 pixels wide. The outlines must follow, or
    // this fill would cover them.
    area.DeflateRect(m_config.inset, m_config.inset);
    dc.FillSolidRect(area, kAreaColor);
    for (int id : m_config.outlined) SkinDialog::OutlineControl(dc, *this, id);
    // The skinned combo boxes paint their text over the fresh background.
    for (const auto& combo : m_combos) {
        if (combo->IsCreated()) combo->SetCurSel(combo->GetCurSel());
    }
    return TRUE;
}

UINT SF_DA_Editor::OnNcHitTest(Point screenPt) { return SkinDialog::DragStripHitTest(*this, screenPt); }

void SF_DA_Editor::OnMouseMove(UINT flags, Point pt) {
    // The dialog gets mouse moves only while the pointer is off its child controls, so a combo box
    // still marked as hovered has been left.
    for (const auto& combo : m_combos) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    SwallowEnterEsc<Dialog>::OnMouseMove(flags, pt);
}
