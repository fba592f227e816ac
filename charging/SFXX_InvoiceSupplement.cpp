/*
 * Finds a customer's rows in a range of days and requests an invoice for the selected one on the
 * operator's current number. QuerySupplement sends the search, and its reply fills the list and
 * makes the invoice group ask for its numbers. IssueSupplement needs the group's checks to pass
 * and a row to be selected. When its answer has a row, the search runs again with the fields as
 * they then stand, which also renews the number.
 */
#include "SFXX_InvoiceSupplement.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SqlLiteral.h"

namespace {

constexpr DlgItemTemplate kSupplementItems[] = {
    {1000, CtlKind::Static, "托收管理->票据补开", WS_VISIBLE | SS_LEFT, 69, 58, 73, 8},
    {-1, CtlKind::Static, "营业网点：", ItemStyle::kLabelRight, 100, 87, 57, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 159, 85, 108, 123},
    {-1, CtlKind::Static, "票据代码：", ItemStyle::kLabelRight, 100, 108, 57, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList, 159, 106, 168, 126},
    {SFXX_IssuePage::IDC_LOCK, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 337, 107, 32, 10},
    {-1, CtlKind::Static, "票据号：", ItemStyle::kLabelRight, 100, 130, 57, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 159, 128, 105, 124},
    {-1, CtlKind::Static, "户号：", ItemStyle::kLabelRight, 100, 151, 58, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 160, 149, 99, 12},
    {1003, CtlKind::Button, "查询", ItemStyle::kButton, 271, 149, 50, 14},
    {1004, CtlKind::Button, "补开", ItemStyle::kButton, 331, 149, 50, 14},
    {-1, CtlKind::Static, "时间范围：", ItemStyle::kLabelRight, 100, 171, 57, 8},
    {1049, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP, 159, 168, 64, 15},
    {1050, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP, 234, 168, 64, 15},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 100, 195, 58, 8},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 160, 193, 187, 12},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 103, 215, 346, 77},
};

}  // namespace

const DialogTemplate SFXX_InvoiceSupplement::kTemplate{243, WS_CHILD, "宋体", 9, 0, 0, 523, 381, "",
                                                       PackedItems<kSupplementItems>};

// The group leaves otherCode at 0, so the base binds no second code combo and skips it when the
// code list arrives. Both days start as today.
SFXX_InvoiceSupplement::SFXX_InvoiceSupplement()
    : SFXX_IssuePage(kTemplate, {.office = 1012, .code = 1014, .number = 1013}),
      m_from(Clock::Now()),
      m_to(Clock::Now()) {
    AddList(m_list, 1010, {.pickHeader = true});
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {1001, 1002}, .reselected = {1012, 1014, 1013}});
}

SFXX_InvoiceSupplement::~SFXX_InvoiceSupplement() = default;

void SFXX_InvoiceSupplement::DoDataExchange(DataExchange& dx) {
    SFXX_IssuePage::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_customer);
    DDX_Text(dx, 1002, m_note);
    DDX_DateTimeCtrl(dx, 1049, m_from);
    DDX_DateTimeCtrl(dx, 1050, m_to);
}

void SFXX_InvoiceSupplement::QuerySupplement() {
    UpdateData(TRUE);
    // The trimmed text goes back to the edit, so the operator sees the number that was searched.
    // An empty field reads as 0 and stops at the test below.
    m_customer = CRuntime::TrimBlanks(m_customer);
    UpdateData(FALSE);
    const int customer = CRuntime::Atoi(m_customer);
    if (customer <= 0) return;
    // A start after the end goes as chosen: the server's answer decides.
    RequestBlock request = Request(MSG_SUPPLEMENT_QUERY);
    request.AddInt(customer);
    // Only the day of each picker counts; the time of day that Clock::Now put into m_from and m_to
    // is dropped. With the same day in both, the range still covers that whole day, from 0:0:0 to
    // 23:59:59.
    request.AddParam(SqlLiteral::Day(m_from.date(), "0:0:0"));
    request.AddParam(SqlLiteral::Day(m_to.date(), "23:59:59"));
    Send(request);
}

void SFXX_InvoiceSupplement::IssueSupplement() {
    UpdateData(TRUE);
    if (!Block().CheckBeforeIssue()) return;
    // Unlike a re-issue, this request names its row by id, so a selection is required. Without the
    // test SelectedRowId would return -1 and that would be sent as the id.
    if (m_list.GetItemCount() < 1 || m_list.GetNextItem(-1, LVNI_SELECTED) < 0) return;
    RequestBlock request = Request(MSG_SUPPLEMENT_INVOICE);
    request.AddInt(SelectedRowId(m_list));
    // The row id has to be in the block already, since AddIssuer appends the values that close the
    // request.
    AddIssuer(request, m_note);
    Send(request);
}

void SFXX_InvoiceSupplement::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_SUPPLEMENT_QUERY:
        FillPageList(data, length);
        // Asked for after each listing, including the one that follows an issued invoice, so that
        // the number shown is not left over from before.
        Block().RequestNumbers();
        break;
    case MSG_SUPPLEMENT_INVOICE:
        // TRUE means only that the reply had a row, so the search is repeated after a refusal as
        // well.
        if (ShowIssueOutcome(data, length)) QuerySupplement();
        break;
    default:
        OnGroupReply(code, data, length);
        break;
    }
}

BOOL SFXX_InvoiceSupplement::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == 1003) {
            QuerySupplement();
            return TRUE;
        }
        if (id == 1004) {
            IssueSupplement();
            return TRUE;
        }
    }
    return SFXX_IssuePage::OnCommand(id, code);
}

// The list takes up both width and height here because it is the lowest control: it ends at 215 +
// 77 = 292 of the template's 381 dialog units, with nothing beneath to cover.
void SFXX_InvoiceSupplement::OnSize(UINT type, int cx, int cy) {
    SFXX_IssuePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId) || !m_list.IsCreated()) return;
    StretchToMargins(1010, true, true, cx, cy);
    Invalidate();
}
