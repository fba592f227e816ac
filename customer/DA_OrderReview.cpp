/*
 * Works by request and reply: a click reads the controls into the members through DoDataExchange,
 * builds a request block and sends it, and OnReply later sorts the answer by its message code.
 * Both order actions go out through ActOnOrder and come back through OnOrderActionReply, which may
 * start a new query.
 */
#include "DA_OrderReview.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SqlLiteral.h"

namespace {

constexpr DlgItemTemplate kOrderReviewItems[] = {
    {DA_OrderReview::IDC_TITLE, CtlKind::Static, "档案工单->工单审核", WS_VISIBLE | SS_LEFT, 47, 30, 200, 12},
    {-1, CtlKind::Static, "时间范围：", WS_VISIBLE | SS_LEFT, 47, 52, 42, 12},
    {DA_OrderReview::IDC_FIRST_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 90, 50, 66, 14},
    {DA_OrderReview::IDC_LAST_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 160, 50, 66, 14},
    {DA_OrderReview::IDC_QUERY, CtlKind::Button, "查询", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 232, 49, 44, 15},
    {-1, CtlKind::Static, "备注：", WS_VISIBLE | SS_LEFT, 290, 52, 26, 12},
    {DA_OrderReview::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 317, 51, 160, 12},
    {DA_OrderReview::IDC_APPROVE, CtlKind::Button, "通过", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 485, 49, 44, 15},
    {DA_OrderReview::IDC_STOP, CtlKind::Button, "中止", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 535, 49, 44, 15},
    {DA_OrderReview::IDC_ORDER_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47, 70,
     570, 400},
};

// "'Y-M-D h:m:s'" with the day of `when` and a time of day as the server expects it.
QByteArray DayLiteral(const QDateTime& when, const char* timeOfDay) {
    const QDate d = when.date();
    // The numbers are not padded: 5 March 2024 with "0:0:0" gives '2024-3-5 0:0:0'. Only the date
    // of `when` is used, so the time of day that Clock::Now() put into the members does not reach
    // the server.
    return "'" + QByteArray::number(d.year()) + "-" + QByteArray::number(d.month()) + "-" + QByteArray::number(d.day()) +
           " " + timeOfDay + "'";
}

}  // namespace

const DialogTemplate DA_OrderReview::kTemplate{260, WS_CHILD, "宋体", 9, 0, 0, 666, 800, "",
                                               PackedItems<kOrderReviewItems>};

DA_OrderReview::DA_OrderReview() : ModulePage(kTemplate), m_firstDay(Clock::Now()), m_lastDay(Clock::Now()) {
    AddList(m_list, IDC_ORDER_LIST);
    // OnReply calls FillPageList without naming a list, so the list to fill has to be set here.
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {IDC_NOTE}});
}

DA_OrderReview::~DA_OrderReview() = default;

void DA_OrderReview::DoDataExchange(DataExchange& dx) {
    DDX_DateTimeCtrl(dx, IDC_FIRST_DAY, m_firstDay);
    DDX_DateTimeCtrl(dx, IDC_LAST_DAY, m_lastDay);
    DDX_Text(dx, IDC_NOTE, m_note);
}

void DA_OrderReview::QueryOrders() {
    // DoDataExchange runs inside this call and refreshes both days and the note; if it fails,
    // nothing is sent.
    if (!UpdateData(TRUE)) return;
    RequestBlock block = Request(MSG_QUERY_ORDERS);
    // The same day chosen twice still covers that whole day, from its first second to its last.
    block.AddParam(DayLiteral(m_firstDay, "0:0:0")).AddParam(DayLiteral(m_lastDay, "23:59:59"));
    Send(block);
}

void DA_OrderReview::ActOnOrder(uint32_t code) {
    if (!UpdateData(TRUE)) return;
    // The search starts before row 0, so with several rows selected the topmost one is taken.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    RequestBlock block = Request(code);
    // The parameters go by position: the row's item data, which tells the server which order is
    // meant, then the employee, the note as a quoted SQL literal and a fixed "1".
    block.AddInt(int(m_list.GetItemData(row))).AddInt(EmployeeNumber()).AddParam(SqlQuote(m_note)).AddParam("1");
    Send(block);
}

void DA_OrderReview::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_QUERY_ORDERS:
        FillPageList(data, length);
        break;
    case MSG_APPROVE_ORDER:
    case MSG_STOP_ORDER:
        OnOrderActionReply(data, length);
        break;
    default:
        break;
    }
}

// An empty text from ShowAnswer leaves the list as it is. The new query reads the date controls
// again, so it lists the period shown now, not the one last asked for.
void DA_OrderReview::OnOrderActionReply(const uint8_t* data, int length) {
    // Passed or refused, the server's words are shown and the period listed again.
    if (!ShowAnswer(data, length).isEmpty()) QueryOrders();
}

BOOL DA_OrderReview::OnCommand(int id, int code) {
    if (code == BN_CLICKED) {
        switch (id) {
        case IDC_QUERY: QueryOrders(); return TRUE;
        case IDC_APPROVE: ApproveOrder(); return TRUE;
        case IDC_STOP: StopOrder(); return TRUE;
        default: break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void DA_OrderReview::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can come before the list exists or with an empty client area; there is
    // nothing to stretch then.
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_ORDER_LIST, true, true, cx, cy);
    Invalidate();
}
