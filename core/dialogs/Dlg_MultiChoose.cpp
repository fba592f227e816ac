/*
 * Asks for several values through combo boxes created at run time and filled by a chain of
 * requests. m_index names the combo box whose reply is awaited: SendCurrent sends its code, and
 * WindowProc fills the box from the reply, advances and sends the next. m_codes and m_labels must
 * be set before the dialog opens. On OK, m_codes changes meaning, from request codes to the chosen
 * item data.
 */
#include "Dlg_MultiChoose.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "CRuntime.h"
#include "Dc.h"
#include "ResultReader.h"
#include "SkinLibrary.h"

namespace {

// Pixels in the client area, unlike the dialog units of the template below. The drop height
// includes the opened list.
constexpr int kComboLeft = 120;
constexpr int kComboTop = 50;
constexpr int kComboWidth = 270;
constexpr int kComboDrop = 150;

constexpr DlgItemTemplate kMultiChooseItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 14, 200, 10},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 141, 55, 45, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 208, 55, 45, 14},
};

}  // namespace

const DialogTemplate Dlg_MultiChoose::kTemplate{306, WS_POPUP, "宋体", 9, 0, 0, 274, 80, "",
                                                PackedItems<kMultiChooseItems>};

// No close button: the id names none of the template's controls.
Dlg_MultiChoose::Dlg_MultiChoose(Wnd* parent) : SkinDialog(kTemplate, parent, -1) {}

Dlg_MultiChoose::~Dlg_MultiChoose() {
    // The windows are destroyed while the dialog, their parent, still exists, and before the
    // objects that wrap them.
    for (auto& combo : m_combos) {
        if (combo) combo->DestroyWindow();
    }
    m_combos.clear();
}

SkinComboBox* Dlg_MultiChoose::Combo(int i) const {
    // Null for an index out of range is what lets WindowProc drop a reply that comes after the
    // last box is filled.
    return i >= 0 && i < int(m_combos.size()) ? m_combos[size_t(i)].get() : nullptr;
}

bool Dlg_MultiChoose::CreateCombos() {
    const int n = int(m_codes.size());
    // Checked before anything is created, so that each combo box has one code and one label.
    if (n < 1 || n != int(m_labels.size()) || n > kMaxCombos) return false;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (int i = 0; i < n; ++i) {
        auto combo = std::make_unique<SkinComboBox>();
        // Row i starts at 50 + 30 * i, so the third combo box is at 110.
        const int top = kComboTop + kRowStep * i;
        if (!combo->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST,
                           Rect{kComboLeft, top, kComboLeft + kComboWidth, top + kComboDrop}, this, i)) {
            return false;
        }
        if (!combo->SetButtonBitmap(strip)) return false;
        combo->SetFont(&NormalFont());
        // Only finished combo boxes are stored; after a later failure the earlier ones stay until
        // the destructor destroys them.
        m_combos.push_back(std::move(combo));
    }
    return true;
}

BOOL Dlg_MultiChoose::OnInitDialog() {
    SkinDialog::OnInitDialog();
    if (!CreateCombos()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Taller by a row for every combo box after the first; the buttons keep their size and
    // sit 200 and 100 pixels left of the right edge, 38 above the bottom.
    const int n = int(m_combos.size());
    Rect window = GetWindowRect();
    // Three combo boxes add 30 * 2 = 60 pixels; one adds nothing.
    MoveWindow(window.left, window.top, window.Width(), window.Height() + kRowStep * (n - 1));
    // Read after the resize, because the buttons are placed from the new bottom edge.
    const Rect client = GetClientRect();
    if (Wnd* ok = GetDlgItem(IDOK)) {
        // Only the width and height are used, so the screen coordinates need no conversion.
        const Rect r = ok->GetWindowRect();
        ok->MoveWindow(client.right - 200, client.bottom - 38, r.Width(), r.Height());
        if (Wnd* cancel = GetDlgItem(IDCANCEL)) {
            cancel->MoveWindow(client.right - 100, client.bottom - 38, r.Width(), r.Height());
        }
    }
    m_index = 0;
    // Just the first request goes out here; each reply triggers the next.
    SendCurrent();
    return TRUE;
}

void Dlg_MultiChoose::SendCurrent() {
    if (m_index < 0 || m_index >= int(m_codes.size())) return;
    const int32_t code = CRuntime::Atoi(m_codes[m_index]);
    // Passing this window's handle directs the reply to WindowProc. Without a main window nothing
    // is sent and the combo boxes stay unfilled.
    if (CKORVELDlg* main = AfxGetMainWnd()) main->SendSimpleRequest(uint32_t(code), GetSafeHwnd(), uint32_t(m_kind));
}

LRESULT Dlg_MultiChoose::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    // The echoed code is not compared: replies fill the combo boxes in the order they come.
    const auto* block = reinterpret_cast<const char*>(wParam);
    SkinComboBox* combo = Combo(m_index);
    if (!block || lParam < 4 || !combo) return 0;
    // The first 4 bytes are skipped: an lParam of 20 leaves 16 bytes to read. A block of exactly 4
    // bytes passes an empty result and still advances the chain.
    ResultReader::FillComboFromResult(block + 4, int(lParam) - 4, combo, &m_scratch);
    // Advanced before SendCurrent, which takes its code from m_index.
    ++m_index;
    if (m_index < int(m_combos.size())) SendCurrent();
    return 0;
}

void Dlg_MultiChoose::OnOK() {
    if (!UpdateData(TRUE)) return;
    // The request codes are dropped only once UpdateData has succeeded. Selections with data 12,
    // none and 7 give "12", "-1", "7".
    m_codes.clear();
    for (const auto& combo : m_combos) {
        const int sel = combo->GetCurSel();
        m_codes.append(sel >= 0 ? QByteArray::number(int(LPARAM(combo->GetItemData(sel)))) : QByteArray("-1"));
    }
    if (!m_combos.empty()) m_firstText = m_combos.front()->GetWindowText();
    EndDialog(IDOK);
}

BOOL Dlg_MultiChoose::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_title, 1000, BoldFont(), 0);
    const Font* oldFont = dc.SelectObject(&NormalFont());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    for (int i = 0; i < int(m_combos.size()) && i < int(m_labels.size()); ++i) {
        Rect box = m_combos[size_t(i)]->GetWindowRect();
        ScreenToClient(&box);
        // Labels span 10 to 120, ending where the combo boxes begin, and sit 3 pixels below each
        // box's top.
        Rect label{10, box.top + 3, 120, box.bottom};
        dc.DrawText(m_labels[i], &label, DT_RIGHT);
    }
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    return TRUE;
}
