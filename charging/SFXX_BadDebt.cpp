/*
 * Drives five stacked blocks, each a list with its own query: arrears, work orders, bad debts,
 * recovery applications and tracking. OnCommand turns a button into a query or into SendAction,
 * and OnReply puts each answer into the list of its block, with lists and row indices indexed by
 * the same block constants. The outcome of an action does not say where it began, so SendAction
 * records the block, and for customer queries the number typed, before sending. OnActionReply then
 * uses that record to ask for the one list concerned again.
 */
#include "SFXX_BadDebt.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "ResultReader.h"
#include "SFXX_CounterCharge.h"
#include "SqlLiteral.h"

namespace {

using B = SFXX_BadDebt;

// The last four numbers of an entry are x, y, width and height. The five lists share the right
// edge 55 + 447 = 502, and the tracking list ends at 419 + 70 = 489, inside the template's height
// of 500. A new row in one block means shifting the y of the blocks under it.
constexpr DlgItemTemplate kBadDebtItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "帐务处理->呆帐处理", ItemStyle::kLabel, 55, 40, 120, 8},
    // 1 arrears
    {-1, CtlKind::Static, "输入户号:", ItemStyle::kLabelRight, 52, 60, 40, 8},
    {B::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 94, 58, 70, 12},
    {B::IDC_QUERY_ARREARS, CtlKind::Button, "查询", ItemStyle::kButton, 170, 57, 36, 14},
    {B::IDC_CREATE, CtlKind::Button, "创建工单", ItemStyle::kButton, 210, 57, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 258, 60, 24, 8},
    {B::IDC_CREATE_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 284, 58, 218, 12},
    {B::IDC_ARREARS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 75, 447, 60},
    // 2 work orders
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 146, 40, 8},
    {B::IDC_ORDER_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 143, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 146, 10, 8},
    {B::IDC_ORDER_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 143, 60, 14},
    {B::IDC_QUERY_ORDERS, CtlKind::Button, "查询", ItemStyle::kButton, 236, 143, 36, 14},
    {B::IDC_CONFIRM, CtlKind::Button, "工单确定", ItemStyle::kButton, 276, 143, 44, 14},
    {B::IDC_CANCEL, CtlKind::Button, "撤消工单", ItemStyle::kButton, 324, 143, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 372, 146, 24, 8},
    {B::IDC_ORDER_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 398, 144, 104, 12},
    {B::IDC_ORDERS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 161, 447, 60},
    // 3 bad debts
    {-1, CtlKind::Static, "输入户号:", ItemStyle::kLabelRight, 52, 232, 40, 8},
    {B::IDC_BAD_DEBT_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 94, 230, 70, 12},
    {B::IDC_QUERY_BAD_DEBTS, CtlKind::Button, "查询", ItemStyle::kButton, 170, 229, 36, 14},
    {B::IDC_APPLY, CtlKind::Button, "申请恢复", ItemStyle::kButton, 210, 229, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 258, 232, 24, 8},
    {B::IDC_APPLY_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 284, 230, 218, 12},
    {B::IDC_BAD_DEBTS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 247, 447, 60},
    // 4 recovery applications
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 318, 40, 8},
    {B::IDC_RECOVERY_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 315, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 318, 10, 8},
    {B::IDC_RECOVERY_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 315, 60, 14},
    {B::IDC_QUERY_RECOVERIES, CtlKind::Button, "查询", ItemStyle::kButton, 236, 315, 36, 14},
    {B::IDC_AGREE, CtlKind::Button, "同意恢复", ItemStyle::kButton, 276, 315, 44, 14},
    {B::IDC_REFUSE, CtlKind::Button, "不同意恢复", ItemStyle::kButton, 324, 315, 50, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 378, 318, 24, 8},
    {B::IDC_RECOVERY_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 404, 316, 98, 12},
    {B::IDC_RECOVERIES, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 333, 447, 60},
    // 5 tracking
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 404, 40, 8},
    {B::IDC_TRACK_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 401, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 404, 10, 8},
    {B::IDC_TRACK_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 401, 60, 14},
    {B::IDC_QUERY_TRACKING, CtlKind::Button, "跟踪查询", ItemStyle::kButton, 236, 401, 44, 14},
    {B::IDC_TRACKING, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 419, 447, 70},
};

const ListSetup kBadDebtListSetup{.pickHeader = true, .textBackground = COLORREF(0xFFFFE1)};

// The customer number travels with a blank on each side: 1024 becomes " 1024 ". The queries and
// the refresh after an action both use this, so they send the same form.
QByteArray BadDebtCustomerParam(int number) { return " " + QByteArray::number(number) + " "; }

}  // namespace

const DialogTemplate SFXX_BadDebt::kTemplate{213, WS_CHILD, "宋体", 9, 0, 0, 557, 500, "", PackedItems<kBadDebtItems>};

// The three ranges start at the moment of construction, and since only the dates are sent, an
// untouched range means that one whole day.
SFXX_BadDebt::SFXX_BadDebt()
    : ModulePage(kTemplate),
      m_orderTo(Clock::Now()),
      m_orderFrom(Clock::Now()),
      m_recoveryFrom(Clock::Now()),
      m_recoveryTo(Clock::Now()),
      m_trackFrom(Clock::Now()),
      m_trackTo(Clock::Now()) {
    // Ties m_lists[b] to the control kListIds[b]. The ids must stand in the order of the block
    // constants, because OnReply picks lists by constant and OnSize picks controls by the same
    // index.
    for (int b = 0; b < kBlocks; ++b) AddList(m_lists[b], kListIds[b], kBadDebtListSetup);
    SetLook({.paper = true,
             .outlined = {IDC_CUSTOMER, IDC_BAD_DEBT_CUSTOMER, IDC_CREATE_NOTE, IDC_ORDER_NOTE, IDC_APPLY_NOTE,
                          IDC_RECOVERY_NOTE}});
}

SFXX_BadDebt::~SFXX_BadDebt() = default;

// Each UpdateData(TRUE) moves the fields of all blocks, not just the one being queried. So
// m_customer can change through a query elsewhere on the page, which is why SendAction keeps its
// own copies of the customer numbers.
void SFXX_BadDebt::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Text(dx, IDC_CUSTOMER, m_customer);
    DDX_DateTimeCtrl(dx, IDC_ORDER_TO, m_orderTo);
    DDX_DateTimeCtrl(dx, IDC_ORDER_FROM, m_orderFrom);
    DDX_Text(dx, IDC_CREATE_NOTE, m_createNote);
    DDX_Text(dx, IDC_ORDER_NOTE, m_orderNote);
    DDX_Text(dx, IDC_APPLY_NOTE, m_applyNote);
    DDX_Text(dx, IDC_RECOVERY_NOTE, m_recoveryNote);
    DDX_Text(dx, IDC_BAD_DEBT_CUSTOMER, m_badDebtCustomer);
    DDX_DateTimeCtrl(dx, IDC_RECOVERY_FROM, m_recoveryFrom);
    DDX_DateTimeCtrl(dx, IDC_RECOVERY_TO, m_recoveryTo);
    DDX_DateTimeCtrl(dx, IDC_TRACK_FROM, m_trackFrom);
    DDX_DateTimeCtrl(dx, IDC_TRACK_TO, m_trackTo);
}

// --- queries ----------------------------------------------------------------------------

BOOL SFXX_BadDebt::SendCustomerQuery(uint32_t code, const QByteArray& typed) {
    // Shared by the arrears and bad-debt queries. " 1024 " is trimmed and sent as customer 1024,
    // while blanks alone or "0" return FALSE without a request, leaving the list as it was.
    const QByteArray number = CRuntime::TrimBlanks(typed);
    const int customer = CRuntime::Atoi(number);
    if (number.isEmpty() || customer < 1) return FALSE;
    return Send(Request(code).AddParam(BadDebtCustomerParam(customer)));
}

BOOL SFXX_BadDebt::QueryArrears() {
    UpdateData(TRUE);
    // The message code is borrowed from SFXX_CounterCharge, and OnReply matches the answer by that
    // same code.
    return SendCustomerQuery(SFXX_CounterCharge::MSG_CUSTOMER_ARREARS, m_customer);
}

BOOL SFXX_BadDebt::QueryBadDebts() {
    UpdateData(TRUE);
    return SendCustomerQuery(MSG_BAD_DEBTS, m_badDebtCustomer);
}

// Sends whole days, from 0:0:0 of the first to 23:59:59 of the last, so both end days count in
// full. The callers must run UpdateData first, because the dates come from members.
BOOL SFXX_BadDebt::SendDays(uint32_t code, const QDateTime& from, const QDateTime& to) {
    RequestBlock block = Request(code);
    block.AddParam(SqlLiteral::Day(from.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(to.date(), "23:59:59"));
    return Send(block);
}

BOOL SFXX_BadDebt::QueryOrders() {
    UpdateData(TRUE);
    return SendDays(MSG_BAD_DEBT_ORDERS, m_orderFrom, m_orderTo);
}

BOOL SFXX_BadDebt::QueryRecoveries() {
    UpdateData(TRUE);
    return SendDays(MSG_RECOVERY_APPLICATIONS, m_recoveryFrom, m_recoveryTo);
}

BOOL SFXX_BadDebt::QueryTracking() {
    UpdateData(TRUE);
    return SendDays(MSG_BAD_DEBT_TRACKING, m_trackFrom, m_trackTo);
}

// --- actions ----------------------------------------------------------------------------

BOOL SFXX_BadDebt::SendAction(uint32_t code, int action) {
    // Fetches the note and the customer numbers as typed now; both are needed below, the numbers
    // for the later refresh. The action number alone then decides the block, the note and the ids
    // to send.
    UpdateData(TRUE);
    // The block each action comes from, with its note.
    const int block = action == 1 ? kArrears : action <= 3 ? kOrders : action == 4 ? kBadDebts : kRecoveries;
    // These conditions must match those that choose the block. Action 3, for example, gives
    // kOrders with m_orderNote, and actions 5 and 6 both give kRecoveries with m_recoveryNote.
    const QByteArray& note = action == 1   ? m_createNote
                             : action <= 3 ? m_orderNote
                             : action == 4 ? m_applyNote
                                           : m_recoveryNote;
    SkinListCtrl& list = m_lists[block];
    // Takes the first selected row; further selected rows are not sent.
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    const int rowId = int(LPARAM(list.GetItemData(row)));
    // Action 1 creates an order, so there is no order id yet: the row's item data is the water id
    // and -1 stands in the order's place. A row with item data 812 sends -1, 812.
    int orderId = -1;
    int waterId = rowId;
    if (action != 1) {
        // In the other blocks the item data is the first id and the water id is read from a
        // column. A row with item data 57 and 812 in that column sends 57, 812. The column is
        // found by caption, and without it nothing is sent.
        const int column = FindColumn(list, "水ID");
        if (column < 0) return FALSE;
        orderId = rowId;
        waterId = CRuntime::Atoi(list.GetItemText(row, column));
    }
    // Recorded only after the checks have passed, so a click that sends nothing does not change
    // which block the reply to an earlier action refreshes.
    m_lastBlock = block;
    // The operator may type another number before the reply arrives. The held copy makes the
    // refresh show the customer the action was sent for.
    if (block == kArrears) m_heldArrearsCustomer = m_customer;
    if (block == kBadDebts) m_heldBadDebtCustomer = m_badDebtCustomer;
    RequestBlock request = Request(code);
    request.AddInt(orderId);
    request.AddInt(waterId);
    request.AddInt(EmployeeNumber());
    request.AddParam(SqlQuote(note));
    // The server gets the action number as well as the message code, so the pairs in OnCommand
    // must stay together.
    request.AddInt(action);
    return Send(request);
}

void SFXX_BadDebt::OnActionReply(const uint8_t* data, int length) {
    // Shown whatever the result; then the action's block again.
    if (!ShowOutcome(data, length).hasRow) return;
    // Reached only when the reply held an outcome row. Tracking has no case, since SendAction
    // never records it; its list changes only when it is queried.
    switch (m_lastBlock) {
    case kArrears:
        // The number as 创建工单 read it, without the query's check.
        Send(Request(SFXX_CounterCharge::MSG_CUSTOMER_ARREARS)
                 .AddParam(BadDebtCustomerParam(CRuntime::Atoi(m_heldArrearsCustomer))));
        break;
    case kOrders:
        // Unlike the customer blocks, this reads the date controls again, so the refresh follows
        // the range shown when the reply arrives. The recoveries case does the same.
        QueryOrders();
        break;
    case kBadDebts:
        // Uses the number held by SendAction, not the present content of the edit field.
        Send(Request(MSG_BAD_DEBTS).AddParam(BadDebtCustomerParam(CRuntime::Atoi(m_heldBadDebtCustomer))));
        break;
    case kRecoveries:
        QueryRecoveries();
        break;
    default:
        break;
    }
}

// --- replies, buttons and layout ----------------------------------------------------------

void SFXX_BadDebt::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    // For each list reply the list and its row index must use the same block constant, or one
    // block's row index would be paired with another block's list.
    case SFXX_CounterCharge::MSG_CUSTOMER_ARREARS:
        ResultReader::FillListFromResult(data, length, &m_lists[kArrears], &m_scratch, &m_rows[kArrears]);
        break;
    case MSG_BAD_DEBT_ORDERS:
        ResultReader::FillListFromResult(data, length, &m_lists[kOrders], &m_scratch, &m_rows[kOrders]);
        break;
    case MSG_BAD_DEBTS:
        ResultReader::FillListFromResult(data, length, &m_lists[kBadDebts], &m_scratch, &m_rows[kBadDebts]);
        break;
    case MSG_RECOVERY_APPLICATIONS:
        ResultReader::FillListFromResult(data, length, &m_lists[kRecoveries], &m_scratch, &m_rows[kRecoveries]);
        break;
    case MSG_BAD_DEBT_TRACKING:
        ResultReader::FillListFromResult(data, length, &m_lists[kTracking], &m_scratch, &m_rows[kTracking]);
        break;
    // The six actions need no separate handling, because m_lastBlock already tells which list to
    // refresh.
    case MSG_BAD_DEBT_CREATE:
    case MSG_BAD_DEBT_CONFIRM:
    case MSG_BAD_DEBT_CANCEL:
    case MSG_RECOVERY_APPLY:
    case MSG_RECOVERY_AGREE:
    case MSG_RECOVERY_REFUSE:
        OnActionReply(data, length);
        break;
    default:
        break;
    }
}

BOOL SFXX_BadDebt::OnCommand(int id, int code) {
    // Only button clicks are taken here. They return TRUE even if a query or action refused to
    // send, as the results are not looked at.
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY_ARREARS:
            QueryArrears();
            return TRUE;
        case IDC_QUERY_ORDERS:
            QueryOrders();
            return TRUE;
        case IDC_QUERY_BAD_DEBTS:
            QueryBadDebts();
            return TRUE;
        case IDC_QUERY_RECOVERIES:
            QueryRecoveries();
            return TRUE;
        case IDC_QUERY_TRACKING:
            QueryTracking();
            return TRUE;
        // Actions 1 to 6 are numbered in block order: 1 for arrears, 2 and 3 for work orders, 4
        // for bad debts, 5 and 6 for recoveries. SendAction tests them as ranges, so a new number
        // must fit its conditions too.
        case IDC_CREATE:
            SendAction(MSG_BAD_DEBT_CREATE, 1);
            return TRUE;
        case IDC_CONFIRM:
            SendAction(MSG_BAD_DEBT_CONFIRM, 2);
            return TRUE;
        case IDC_CANCEL:
            SendAction(MSG_BAD_DEBT_CANCEL, 3);
            return TRUE;
        case IDC_APPLY:
            SendAction(MSG_RECOVERY_APPLY, 4);
            return TRUE;
        case IDC_AGREE:
            SendAction(MSG_RECOVERY_AGREE, 5);
            return TRUE;
        case IDC_REFUSE:
            SendAction(MSG_RECOVERY_REFUSE, 6);
            return TRUE;
        default:
            break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void SFXX_BadDebt::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Sizing can happen before the dialog's controls exist, or with an empty client area; in both
    // cases the layout is left alone.
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId)) return;
    for (const SkinListCtrl& list : m_lists) {
        if (!list.IsCreated()) return;
    }
    // The last flag is true only for the tracking list, the lowest one; each of the other four has
    // the controls of the next block beneath it.
    for (int b = 0; b < kBlocks; ++b) StretchToMargins(kListIds[b], true, b == kTracking, cx, cy);
    Invalidate();
}
