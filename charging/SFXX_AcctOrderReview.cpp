/*
 * Runs a two-stage approval of orders: each half of the page lists the orders of a date range and
 * passes or returns the selected one with a note. Work goes out as requests and comes back through
 * OnReply, matched by message code. Replies drive further requests: the review list's reply asks
 * for the confirmation list, and an order's water types are followed by those of its customer.
 * Both halves share the water-type messages, so m_half, set when a click picks an order, decides
 * which half's lists a reply fills.
 */
#include "SFXX_AcctOrderReview.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "ResultReader.h"
#include "SFXX_ReadingEntry.h"
#include "SqlLiteral.h"

namespace {

using R = SFXX_AcctOrderReview;

// The last four numbers of an entry are x, y, width and height. The order lists and the right-hand
// water-type lists share the right edge 502 (55 + 447 and 262 + 240), and the lowest lists end at
// 432 + 60 = 492, inside the template's height of 504.
constexpr DlgItemTemplate kOrderReviewItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "帐务处理->帐务工单复核", ItemStyle::kLabel, 55, 40, 120, 8},
    // review
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 60, 40, 8},
    {R::IDC_REVIEW_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 57, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 60, 10, 8},
    {R::IDC_REVIEW_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 57, 60, 14},
    {R::IDC_REVIEW_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 236, 57, 36, 14},
    {R::IDC_REVIEW_PASS, CtlKind::Button, "工单复核", ItemStyle::kButton, 276, 57, 44, 14},
    {R::IDC_REVIEW_RETURN, CtlKind::Button, "工单发还", ItemStyle::kButton, 324, 57, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 52, 78, 40, 8},
    {R::IDC_REVIEW_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 94, 76, 274, 12},
    {R::IDC_REVIEW_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 93, 447, 90},
    {-1, CtlKind::Static, "该用户用水类型:", ItemStyle::kLabel, 55, 190, 80, 8},
    {R::IDC_REVIEW_CUSTOMER_TYPES, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 200, 200, 60},
    {-1, CtlKind::Static, "该工单用水类型:", ItemStyle::kLabel, 262, 190, 80, 8},
    {R::IDC_REVIEW_ORDER_TYPES, CtlKind::ListCtrl, "", ItemStyle::kReport, 262, 200, 240, 60},
    // confirmation
    {-1, CtlKind::Static, "帐务处理->帐务工单确定", ItemStyle::kLabel, 55, 274, 120, 8},
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 292, 40, 8},
    {R::IDC_CONFIRM_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 289, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 292, 10, 8},
    {R::IDC_CONFIRM_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 289, 60, 14},
    {R::IDC_CONFIRM_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 236, 289, 36, 14},
    {R::IDC_CONFIRM_PASS, CtlKind::Button, "工单确定", ItemStyle::kButton, 276, 289, 44, 14},
    {R::IDC_CONFIRM_RETURN, CtlKind::Button, "工单发还", ItemStyle::kButton, 324, 289, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 52, 310, 40, 8},
    {R::IDC_CONFIRM_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 94, 308, 274, 12},
    {R::IDC_CONFIRM_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 325, 447, 90},
    {-1, CtlKind::Static, "该用户用水类型:", ItemStyle::kLabel, 55, 422, 80, 8},
    {R::IDC_CONFIRM_CUSTOMER_TYPES, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 432, 200, 60},
    {-1, CtlKind::Static, "该工单用水类型:", ItemStyle::kLabel, 262, 422, 80, 8},
    {R::IDC_CONFIRM_ORDER_TYPES, CtlKind::ListCtrl, "", ItemStyle::kReport, 262, 432, 240, 60},
};

// COLORREF keeps red in its low byte, so 0xFFFFE1 is red 225, green 255, blue 255. The setup
// below, with red 222, is used for the review list alone.
const ListSetup kOrderReviewSetup{.pickHeader = true, .textBackground = COLORREF(0xFFFFE1)};
const ListSetup kOrderReviewListSetup{.pickHeader = true, .textBackground = COLORREF(0xFFFFDE)};

}  // namespace

const DialogTemplate SFXX_AcctOrderReview::kTemplate{212, WS_CHILD, "宋体", 9, 0, 0, 557, 504, "",
                                                     PackedItems<kOrderReviewItems>};

// Both ranges start at the moment of construction. The queries use only the date part, so a half
// whose dates are left alone asks for that one whole day.
SFXX_AcctOrderReview::SFXX_AcctOrderReview()
    : ModulePage(kTemplate),
      m_reviewFrom(Clock::Now()),
      m_reviewTo(Clock::Now()),
      m_confirmFrom(Clock::Now()),
      m_confirmTo(Clock::Now()) {
    AddList(m_reviewList, IDC_REVIEW_LIST, kOrderReviewListSetup);
    AddList(m_reviewCustomerTypes, IDC_REVIEW_CUSTOMER_TYPES, kOrderReviewSetup);
    AddList(m_reviewOrderTypes, IDC_REVIEW_ORDER_TYPES, kOrderReviewSetup);
    AddList(m_confirmList, IDC_CONFIRM_LIST, kOrderReviewSetup);
    AddList(m_confirmCustomerTypes, IDC_CONFIRM_CUSTOMER_TYPES, kOrderReviewSetup);
    AddList(m_confirmOrderTypes, IDC_CONFIRM_ORDER_TYPES, kOrderReviewSetup);
    SetLook({.paper = true, .outlined = {IDC_REVIEW_NOTE, IDC_CONFIRM_NOTE}});
}

SFXX_AcctOrderReview::~SFXX_AcctOrderReview() = default;

// UpdateData(TRUE) runs this to copy the controls into the members, for both halves at once. A
// control left out here would leave its member at the old value when a request is built.
void SFXX_AcctOrderReview::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_DateTimeCtrl(dx, IDC_REVIEW_FROM, m_reviewFrom);
    DDX_DateTimeCtrl(dx, IDC_REVIEW_TO, m_reviewTo);
    DDX_Text(dx, IDC_REVIEW_NOTE, m_reviewNote);
    DDX_DateTimeCtrl(dx, IDC_CONFIRM_FROM, m_confirmFrom);
    DDX_DateTimeCtrl(dx, IDC_CONFIRM_TO, m_confirmTo);
    DDX_Text(dx, IDC_CONFIRM_NOTE, m_confirmNote);
}

// --- queries ----------------------------------------------------------------------------

BOOL SFXX_AcctOrderReview::QueryReviewOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_REVIEW_ORDERS);
    // The range is widened to whole days, from 0:0:0 of the first to 23:59:59 of the last, so
    // orders of both end days are included.
    block.AddParam(SqlLiteral::Day(m_reviewFrom.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_reviewTo.date(), "23:59:59"));
    return Send(block);
}

// Runs from its own button and also from the reply to QueryReviewOrders. In the second case the
// confirmation dates are read when that reply arrives, not when the first query went out.
BOOL SFXX_AcctOrderReview::QueryConfirmOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_CONFIRM_ORDERS);
    block.AddParam(SqlLiteral::Day(m_confirmFrom.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_confirmTo.date(), "23:59:59"));
    return Send(block);
}

void SFXX_AcctOrderReview::OnOrderClick(int half) {
    SkinListCtrl& list = OrderList(half);
    // A reference, so the assignments below land in m_reviewRow or m_confirmRow itself.
    int& current = OrderRow(half);
    if (!TakeSelectedAsCurrent(list, &current)) {
        // A click that picks no row clears this half's current order and asks for nothing; m_half
        // keeps its earlier value.
        current = -1;
        return;
    }
    // Must be set before the request goes out, since the reply carries no half and
    // OnOrderTypesReply relies on this member.
    m_half = half;
    const int id = int(LPARAM(list.GetItemData(current)));
    // The request takes the order id twice: a row with item data 57 sends 57, 57.
    Send(Request(MSG_REVIEW_WATER_TYPES).AddInt(id).AddInt(id));
}

// --- replies ----------------------------------------------------------------------------

void SFXX_AcctOrderReview::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_REVIEW_ORDERS:
        ResultReader::FillListFromResult(data, length, &m_reviewList, &m_scratch, &m_reviewRow);
        // The water types on show belonged to an order of the list just replaced, so they go with
        // it.
        m_reviewCustomerTypes.DeleteAllItems();
        m_reviewOrderTypes.DeleteAllItems();
        // This link makes one review query refresh both halves; OnActionReply depends on it.
        QueryConfirmOrders();
        break;
    case MSG_CONFIRM_ORDERS:
        ResultReader::FillListFromResult(data, length, &m_confirmList, &m_scratch, &m_confirmRow);
        m_confirmCustomerTypes.DeleteAllItems();
        m_confirmOrderTypes.DeleteAllItems();
        break;
    case MSG_REVIEW_WATER_TYPES:
        OnOrderTypesReply(data, length);
        break;
    case SFXX_ReadingEntry::MSG_CUSTOMER_WATER_TYPES:
        // With m_half still at -1, before an order has been picked, the reply fills neither list.
        if (m_half == 1) {
            ResultReader::FillListFromResult(data, length, &m_reviewCustomerTypes, &m_scratch, &m_reviewCustomerTypeRow);
        } else if (m_half == 2) {
            ResultReader::FillListFromResult(data, length, &m_confirmCustomerTypes, &m_scratch,
                                             &m_confirmCustomerTypeRow);
        }
        break;
    case MSG_REVIEW_PASS:
    case MSG_REVIEW_RETURN:
    case MSG_CONFIRM_PASS:
    case MSG_CONFIRM_RETURN:
        OnActionReply(data, length);
        break;
    default:
        break;
    }
}

void SFXX_AcctOrderReview::OnOrderTypesReply(const uint8_t* data, int length) {
    // Fills the order's water types first, then finds the customer in the current row of the same
    // half to request the list beside them.
    if (m_half == 1) {
        ResultReader::FillListFromResult(data, length, &m_reviewOrderTypes, &m_scratch, &m_reviewOrderTypeRow);
    } else if (m_half == 2) {
        ResultReader::FillListFromResult(data, length, &m_confirmOrderTypes, &m_scratch, &m_confirmOrderTypeRow);
    } else {
        return;
    }
    SkinListCtrl& list = OrderList(m_half);
    const int row = OrderRow(m_half);
    const int column = FindColumn(list, "户号");
    // The order list may have been filled again since the click. If the row no longer exists or
    // the column is absent, the order's water types stay on show and the customer's are not
    // requested.
    if (column < 0 || row < 0 || row >= list.GetItemCount()) return;
    const int customer = CRuntime::Atoi(list.GetItemText(row, column));
    Send(Request(SFXX_ReadingEntry::MSG_CUSTOMER_WATER_TYPES).AddInt(customer).AddInt(customer));
}

// Calling QueryReviewOrders is enough for both halves, because its reply triggers the confirmation
// query. A reply without an outcome row refreshes nothing.
void SFXX_AcctOrderReview::OnActionReply(const uint8_t* data, int length) {
    // Shown whatever the result, then both halves again.
    if (ShowOutcome(data, length).hasRow) QueryReviewOrders();
}

// --- actions ----------------------------------------------------------------------------

BOOL SFXX_AcctOrderReview::SendReviewAction(uint32_t code, int half, int mode) {
    SkinListCtrl& list = OrderList(half);
    // Acts on the first selected row, not on the current order kept by OnOrderClick, so an action
    // needs a selection at the moment the button is pressed.
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    // The action is keyed by this column, while the water-type request uses the row's item data;
    // the two ids are not interchangeable. The column is found by its caption, so a renamed
    // caption stops the action at the next check.
    const int column = FindColumn(list, "水量ID");
    if (row < 0 || column < 0) return FALSE;
    // Brings in the note as it stands now; without it the request would carry the text of the last
    // transfer.
    UpdateData(TRUE);
    // Each parameter of an action starts with a blank: 812 goes out as " 812" and -1 as " -1".
    const auto blankInt = [](int value) { return " " + QByteArray::number(value); };
    RequestBlock block = Request(code, kActionKind);
    block.AddParam(blankInt(CRuntime::Atoi(list.GetItemText(row, column))));
    block.AddParam(blankInt(-1));
    block.AddParam(blankInt(EmployeeNumber()));
    // The note is free text, so it goes through SqlQuote; the half decides which of the two notes
    // is sent.
    block.AddParam(" " + SqlQuote(half == 1 ? m_reviewNote : m_confirmNote));
    block.AddParam(blankInt(mode));
    return Send(block);
}

// The last argument tells the server which step is taken. The upper half uses 4 for pass and 5 for
// return, but the lower half uses 7 for pass and 6 for return, so the numbers do not follow the
// same order.
BOOL SFXX_AcctOrderReview::ReviewPass() { return SendReviewAction(MSG_REVIEW_PASS, 1, 4); }
BOOL SFXX_AcctOrderReview::ReviewReturn() { return SendReviewAction(MSG_REVIEW_RETURN, 1, 5); }
BOOL SFXX_AcctOrderReview::ConfirmPass() { return SendReviewAction(MSG_CONFIRM_PASS, 2, 7); }
BOOL SFXX_AcctOrderReview::ConfirmReturn() { return SendReviewAction(MSG_CONFIRM_RETURN, 2, 6); }

// --- messages, buttons and layout ---------------------------------------------------------

BOOL SFXX_AcctOrderReview::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Only clicks in the two order lists are handled here; other notifications, including those of
    // the water-type lists, go to the base class.
    if (header && header->code == NM_CLICK && (id == IDC_REVIEW_LIST || id == IDC_CONFIRM_LIST)) {
        OnOrderClick(id == IDC_REVIEW_LIST ? 1 : 2);
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

// A handled button reports TRUE even when its action sent nothing, for example with no row
// selected, since the BOOL results are dropped here.
BOOL SFXX_AcctOrderReview::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_REVIEW_QUERY:
            QueryReviewOrders();
            return TRUE;
        case IDC_REVIEW_PASS:
            ReviewPass();
            return TRUE;
        case IDC_REVIEW_RETURN:
            ReviewReturn();
            return TRUE;
        case IDC_CONFIRM_QUERY:
            QueryConfirmOrders();
            return TRUE;
        case IDC_CONFIRM_PASS:
            ConfirmPass();
            return TRUE;
        case IDC_CONFIRM_RETURN:
            ConfirmReturn();
            return TRUE;
        default:
            break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void SFXX_AcctOrderReview::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    // A size message can come before the controls exist, so the layout waits until each list it
    // stretches has been created.
    for (const SkinListCtrl* list : {&m_reviewList, &m_reviewOrderTypes, &m_confirmList, &m_confirmOrderTypes}) {
        if (!list->IsCreated()) return;
    }
    // The customer lists are left out: they end at 55 + 200 = 255, just before the order's water
    // types at 262, and widening them would cover that neighbour.
    for (int id : {IDC_REVIEW_LIST, IDC_REVIEW_ORDER_TYPES, IDC_CONFIRM_LIST, IDC_CONFIRM_ORDER_TYPES}) {
        StretchToMargins(id, true, false, cx, cy);
    }
    Invalidate();
}
