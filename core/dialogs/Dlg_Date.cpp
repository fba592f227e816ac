/*
 * Asks for a day with a date picker. The constructor presets m_date, the caller may replace it
 * before the dialog opens, and DoDataExchange carries it to the picker and back.
 */
#include "Dlg_Date.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "Dc.h"

namespace {

constexpr DlgItemTemplate kDateItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 21, 14, 140, 10},
    {-1, CtlKind::Static, "输入年月日：", WS_VISIBLE | SS_RIGHT, 21, 44, 60, 10},
    {1013, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_RIGHTALIGN | DTS_SHORTDATEFORMAT, 84, 41, 90, 14},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 74, 45, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 136, 74, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Date::kTemplate{307, WS_POPUP, "宋体", 9, 0, 0, 200, 100, "", PackedItems<kDateItems>};

// Only the close button's id is passed, as the other two buttons use IDOK and IDCANCEL.
Dlg_Date::Dlg_Date(Wnd* parent) : SkinDialog(kTemplate, parent, 1003), m_date(Clock::Now()) {}

void Dlg_Date::DoDataExchange(DataExchange& dx) { DDX_DateTimeCtrl(dx, 1013, m_date); }

BOOL Dlg_Date::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // Static 1000 is not visible; it only marks the rectangle for the title.
    DrawTextIn(dc, m_title, 1000, BoldFont(), 0);
    return TRUE;
}
