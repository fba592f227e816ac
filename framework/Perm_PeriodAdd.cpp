/*
 * Lays out and runs the modal dialog that collects one period. OnInitDialog asks for the
 * department list and WindowProc fills the combo from the reply. OnOK has CheckRanges pull the
 * controls into the public members, test them and write the cleaned values back, and then closes
 * with IDOK so that the opener can read those members. m_deptCode has to be set before the dialog
 * opens, because both the request and the reply test use it.
 */
#include "Perm_PeriodAdd.h"

#include "Button.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

namespace {

// The ids tie this table to DoDataExchange, to the constructor and to OnEraseBkgnd, so a changed
// id has to change there too. The department check box and combo are disabled and lack WS_VISIBLE,
// yet they are still created, because OnInitDialog subclasses the combo.
constexpr DlgItemTemplate kPeriodAddItems[] = {
    {1059, CtlKind::Button, "部门：", WS_DISABLED | BS_AUTOCHECKBOX, 30, 40, 62, 10},
    {1012, CtlKind::ComboBox, "", WS_DISABLED | WS_VSCROLL | CBS_DROPDOWNLIST, 95, 39, 150, 100},
    {1064, CtlKind::Button, "年（起）：", ItemStyle::kCheck, 30, 58, 62, 10},
    {1001, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 95, 57, 70, 12},
    {IDC_STATIC, CtlKind::Static, "年（止）：", WS_VISIBLE | SS_LEFT, 190, 58, 56, 10},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 250, 57, 70, 12},
    {1113, CtlKind::Button, "月（起）：", ItemStyle::kCheck, 30, 76, 62, 10},
    {1015, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 95, 75, 70, 12},
    {IDC_STATIC, CtlKind::Static, "月（止）：", WS_VISIBLE | SS_LEFT, 190, 76, 56, 10},
    {1016, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 250, 75, 70, 12},
    {1062, CtlKind::Button, "日（起）：", ItemStyle::kCheck, 30, 94, 62, 10},
    {1017, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 95, 93, 70, 12},
    {IDC_STATIC, CtlKind::Static, "日（止）：", WS_VISIBLE | SS_LEFT, 190, 94, 56, 10},
    {1018, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 250, 93, 70, 12},
    {1118, CtlKind::Button, "星期（起）：", ItemStyle::kCheck, 30, 112, 62, 10},
    {1019, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 95, 111, 70, 12},
    {IDC_STATIC, CtlKind::Static, "星期（止）：", WS_VISIBLE | SS_LEFT, 190, 112, 56, 10},
    {1020, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 250, 111, 70, 12},
    {1122, CtlKind::Button, "时分秒（起）：", ItemStyle::kCheck, 24, 130, 70, 10},
    {1013, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 95, 129, 70, 12},
    {IDC_STATIC, CtlKind::Static, "时分秒（止）：", WS_VISIBLE | SS_LEFT, 190, 130, 58, 10},
    {1049, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_TIMEFORMAT, 250, 129, 70, 12},
    {1005, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 240, 166, 52, 14},
    {1006, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 300, 166, 52, 14},
    {1004, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 363, 13, 13, 13},
};

// Both ends belong to the range: 2000 and 2999 pass for 2000 to 2999.
bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

const DialogTemplate Perm_PeriodAdd::kTemplate{284, WS_POPUP, "宋体", 9, 0, 0, 386, 195, "",
                                               PackedItems<kPeriodAddItems>};

// The ids name the owner-drawn button, "确定" and "取消", in that order. Both times start at the
// current moment, so the pickers have a valid value before the first exchange.
Perm_PeriodAdd::Perm_PeriodAdd(Wnd* parent)
    : SkinDialog(kTemplate, parent, 1004, 1005, 1006),
      m_startTime(Clock::Now()),
      m_endTime(Clock::Now()) {}

// UpdateData(TRUE) overwrites each member bound here from its control. A value set in code
// therefore lasts only if UpdateData(FALSE) shows it before the next read.
void Perm_PeriodAdd::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_yearFrom);
    DDX_Text(dx, 1002, m_yearTo);
    DDX_Text(dx, 1015, m_monthFrom);
    DDX_Text(dx, 1016, m_monthTo);
    DDX_Text(dx, 1017, m_dayFrom);
    DDX_Text(dx, 1018, m_dayTo);
    DDX_Text(dx, 1019, m_weekFrom);
    DDX_Text(dx, 1020, m_weekTo);
    DDX_Check(dx, 1059, m_deptOn);
    DDX_Check(dx, 1064, m_yearOn);
    DDX_Check(dx, 1113, m_monthOn);
    DDX_Check(dx, 1062, m_dayOn);
    DDX_Check(dx, 1118, m_weekOn);
    DDX_Check(dx, 1122, m_timeOn);
    DDX_DateTimeCtrl(dx, 1013, m_startTime);
    DDX_DateTimeCtrl(dx, 1049, m_endTime);
}

BOOL Perm_PeriodAdd::OnInitDialog() {
    m_frameTitle = GbkText::FromUtf8("操作权限->权限周期  增加周期:");
    const BOOL closeReady = SkinDialog::OnInitDialog();
    // If the combo or the base setup fails, the dialog ends as cancelled and no request goes out,
    // so a reply is not awaited by a half-built window.
    if (!m_deptCombo.SubclassDlgItem(1012, this) || !m_deptCombo.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN")) ||
        !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    m_deptCombo.SetFont(&NormalFont());
    // The reply comes back to this window as WM_NET_REPLY.
    MainLink::SendSimple(m_deptCode, GetSafeHwnd(), 2);
    return TRUE;
}

LRESULT Perm_PeriodAdd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* block = reinterpret_cast<const uint8_t*>(wParam);
    // The reply block starts with the four-byte request code and lParam is the length of the whole
    // block, so the payload is lParam - 4 bytes. Shorter blocks and other codes are dropped.
    if (!block || lParam < 4 || wire::ReadU32(block) != m_deptCode) return 0;
    // Once the combo has rows, a further reply is ignored and cannot list the departments twice.
    if (m_deptCombo.GetCount() > 0) return 0;
    ResultReader::FillComboFromResult(block + 4, int(lParam) - 4, &m_deptCombo, &m_scratch);
    // Nothing is preselected, so CheckRanges yields department -1 until one is picked.
    m_deptCombo.SetCurSel(-1);
    return 0;
}

// Reads the controls, then tests the ticked ranges one after another and stops at the first bad
// one. The edits are rewritten only on success, so after a failure the typed numbers are still
// there to correct.
Perm_PeriodAdd::RangeCheck Perm_PeriodAdd::CheckRanges() {
    if (!UpdateData(TRUE)) return RangeCheck::kRefused;
    // A tick on the time alone is enough; the four number ranges then all become -1.
    if (!m_deptOn && !m_yearOn && !m_monthOn && !m_dayOn && !m_weekOn && !m_timeOn) return RangeCheck::kFails;
    const int sel = m_deptCombo.GetCurSel();
    // The combo's item data is the department id. A tick without a selection still gives -1.
    m_deptId = m_deptOn && sel >= 0 ? int(m_deptCombo.GetItemData(sel)) : -1;
    if (m_yearOn) {
        if (!InRange(m_yearFrom, 2000, 2999) || m_yearTo <= m_yearFrom || !InRange(m_yearTo, 2000, 2999)) {
            return RangeCheck::kFails;
        }
    } else {
        m_yearFrom = m_yearTo = -1;
    }
    if (m_monthOn) {
        // "To" must be above "from", so 3 to 4 passes and 3 to 3 fails. A "from" of 12 cannot
        // pass, as "to" would have to be above 12.
        if (!InRange(m_monthFrom, 1, 12) || m_monthTo <= m_monthFrom || !InRange(m_monthTo, 1, 12)) {
            return RangeCheck::kFails;
        }
    } else {
        m_monthFrom = m_monthTo = -1;
    }
    if (m_dayOn) {
        if (!InRange(m_dayFrom, 1, 31) || m_dayTo <= m_dayFrom || !InRange(m_dayTo, 1, 31)) return RangeCheck::kFails;
    } else {
        m_dayFrom = m_dayTo = -1;
    }
    if (m_weekOn) {
        // No upper test on "from" is needed, since it must lie below a "to" of at most 7. 6 to 7
        // passes, while 7 to 1 fails: a range cannot wrap around the end of the week.
        if (m_weekFrom < 1 || m_weekTo > 7 || m_weekTo < 1 || m_weekTo <= m_weekFrom) return RangeCheck::kFails;
    } else {
        m_weekFrom = m_weekTo = -1;
    }
    // Puts the -1 values into the edits. OnOK reads the controls once more and would otherwise
    // bring back the old numbers of the ranges left off.
    UpdateData(FALSE);
    return RangeCheck::kPasses;
}

void Perm_PeriodAdd::OnOK() {
    switch (CheckRanges()) {
    case RangeCheck::kRefused:
        // The exchange's box has named the field; the press ends there, so one refusal shows one box.
        return;
    case RangeCheck::kFails:
        MainLink::ShowMessage(GbkText::FromUtf8("失败"), GbkText::FromUtf8("    设置周期的范围不符合要求."),
                              FALSE);
        return;
    case RangeCheck::kPasses:
        break;
    }
    // If this second read is refused, the dialog stays open.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

BOOL Perm_PeriodAdd::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // These are the eight edits created without a border of their own, so their outline is drawn
    // with the background.
    for (int id : {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020}) OutlineControl(dc, *this, id);
    return TRUE;
}

void Perm_PeriodAdd::OnMouseMove(UINT flags, Point pt) {
    // A mouse move that reaches the dialog itself means the pointer is no longer over the combo,
    // so its hover look is dropped.
    if (m_deptCombo.IsCreated() && m_deptCombo.GetHover()) m_deptCombo.ClearHover();
    SkinDialog::OnMouseMove(flags, pt);
}
