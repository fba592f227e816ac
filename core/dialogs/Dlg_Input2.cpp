/*
 * Asks for two texts in one dialog. The caller sets the title, labels and preset values before it
 * opens; the exchange moves the values to and from the edits, while title and labels are painted
 * with the background.
 */
#include "Dlg_Input2.h"

#include "DataExchange.h"
#include "Dc.h"

namespace {

// Statics 1000, 1011 and 1028 are not visible and only reserve rectangles for painted text.
constexpr DlgItemTemplate kInput2Items[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 14, 140, 10},
    {1011, CtlKind::Static, "", SS_RIGHT, 14, 42, 56, 10},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 74, 40, 108, 12},
    {1028, CtlKind::Static, "", SS_RIGHT, 14, 60, 56, 10},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 74, 58, 108, 12},
    {1004, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 82, 45, 14},
    {1005, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 136, 82, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Input2::kTemplate{253, WS_POPUP, "宋体", 9, 0, 0, 200, 108, "", PackedItems<kInput2Items>};

Dlg_Input2::Dlg_Input2(Wnd* parent) : SkinDialog(kTemplate, parent, 1003, 1004, 1005) {}

void Dlg_Input2::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, 1001, m_value1);
    DDX_Text(dx, 1002, m_value2);
}

BOOL Dlg_Input2::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    DrawTextIn(dc, m_title, 1000, BoldFont(), 0);
    // Right alignment ends the label at 14 + 56 = 70 dialog units, 4 short of the edit at 74.
    DrawTextIn(dc, m_label1, 1011, NormalFont(), DT_RIGHT);
    DrawTextIn(dc, m_label2, 1028, NormalFont(), DT_RIGHT);
    OutlineControl(dc, *this, 1001);
    OutlineControl(dc, *this, 1002);
    return TRUE;
}
