/*
 * Lets the user pick one entry from a combo box. The caller adds choices and sets the mode and
 * preset before the dialog opens; OnInitDialog then copies the choices into the combo box with
 * each id as item data, and OnOK reads the selected row back into the chosen fields.
 */
#include "Dlg_Choose.h"

#include "DataExchange.h"
#include "Dc.h"
#include "SkinLibrary.h"

namespace {

constexpr DlgItemTemplate kChooseItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 36, 158, 10},
    {1012, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 21, 50, 158, 100},
    {1004, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 74, 45, 14},
    {1005, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 136, 74, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Choose::kTemplate{259, WS_POPUP, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kChooseItems>};

// The buttons do not use IDOK and IDCANCEL, so their ids are handed to SkinDialog after the close
// button's.
Dlg_Choose::Dlg_Choose(Wnd* parent) : SkinDialog(kTemplate, parent, 1003, 1004, 1005) {}

void Dlg_Choose::SetChoice(const QByteArray& text, int id) {
    // A replaced id keeps its place: adding A=1, B=2, then A=3 gives A=3, B=2.
    for (auto& choice : m_choices) {
        if (choice.first == text) {
            choice.second = id;
            return;
        }
    }
    m_choices.emplace_back(text, id);
}

void Dlg_Choose::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Control(dx, 1012, m_combo);
}

BOOL Dlg_Choose::OnInitDialog() {
    // The base call comes first, since m_combo must be attached to control 1012 before it can be
    // filled.
    const BOOL ok = SkinDialog::OnInitDialog();
    m_combo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    int remembered = -1;
    for (const auto& [text, id] : m_choices) {
        const int index = m_combo.AddString(text);
        if (index < 0) continue;
        // The cast through LPARAM keeps the sign, so an id of -1 reads back as -1.
        m_combo.SetItemData(index, DWORD_PTR(LPARAM(id)));
        // When several texts share the preset id, the last one added wins.
        if (m_mode == 1 && id == m_presetId) remembered = index;
    }
    if (m_mode == 1) {
        if (remembered >= 0) {
            m_combo.SetCurSel(remembered);
            m_presetText = m_combo.GetLBText(remembered);
        }
    } else {
        // Here the first match wins, and without a match the preset id stays as it was.
        for (int i = 0; i < m_combo.GetCount(); ++i) {
            if (m_combo.GetLBText(i) == m_presetText) {
                m_combo.SetCurSel(i);
                m_presetId = int(LPARAM(m_combo.GetItemData(i)));
                break;
            }
        }
    }
    return ok;
}

void Dlg_Choose::OnOK() {
    if (!UpdateData(TRUE)) return;
    const int sel = m_combo.GetCurSel();
    if (sel >= 0) {
        m_chosenText = m_combo.GetLBText(sel);
        m_chosenId = int(LPARAM(m_combo.GetItemData(sel)));
    }
    EndDialog(IDOK);
}

BOOL Dlg_Choose::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_prompt, 1000, BoldFont(), 0);
    return TRUE;
}

void Dlg_Choose::OnMouseMove(UINT flags, Point pt) {
    // A move that reaches the dialog itself means the pointer is no longer over the combo box.
    if (m_combo.GetHover()) m_combo.ClearHover();
    SkinDialog::OnMouseMove(flags, pt);
}
