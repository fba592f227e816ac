/*
 * Asks for one line of text. The caller sets the prompt and m_value before the dialog opens; the
 * exchange shows m_value in the edit and stores the typed text back.
 */
#include "Dlg_Input.h"

#include "DataExchange.h"
#include "Dc.h"

namespace {

constexpr DlgItemTemplate kInputItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 38, 158, 10},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 21, 52, 158, 12},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 74, 45, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 136, 74, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Input::kTemplate{249, WS_POPUP, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kInputItems>};

Dlg_Input::Dlg_Input(Wnd* parent) : SkinDialog(kTemplate, parent, 1003) {}

void Dlg_Input::DoDataExchange(DataExchange& dx) { DDX_Text(dx, 1001, m_value); }

BOOL Dlg_Input::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_prompt, 1000, BoldFont(), 0);
    // The edit's template entry has no border style, so its outline is painted here on the
    // dialog's background.
    OutlineControl(dc, *this, 1001);
    return TRUE;
}
