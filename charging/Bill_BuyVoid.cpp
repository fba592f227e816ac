/*
 * Sends a void for a run of invoice numbers and lists the voids of a date range. VoidPurchase
 * reads the fields, fills in a missing last number and sends; its reply goes to OnVoidReply, which
 * resets the form to today and calls QueryVoids. The reply to that query fills the list. The date
 * members are therefore shared: the clerk sets them for a search, and each void reply overwrites
 * them.
 */
#include "Bill_BuyVoid.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SqlLiteral.h"

using namespace BillCtl;

namespace {

constexpr DlgItemTemplate kBuyVoidItems[] = {
    {1000, CtlKind::Static, "票据管理->购票作废(说明：只能用来调整购票时的误操作)", kText, 51, 52, 209, 8},
    {-1, CtlKind::Static, "票据代码:", kText, 69, 77, 37, 8},
    Label("起始发票号:", 113, 92),
    {1001, CtlKind::Edit, "", kEdit, 113, 92, 96, 12},
    Label("终止发票号:", 113, 112),
    {1002, CtlKind::Edit, "", kEdit, 113, 112, 96, 12},
    Label("备注:", 113, 130),
    {1015, CtlKind::Edit, "", kEdit, 113, 130, 189, 12},
    {1004, CtlKind::Button, "作废", kButton, 113, 150, 50, 14},
    {-1, CtlKind::Static, "", kLine, 53, 171, 260, 1},
    {-1, CtlKind::Static, "作废查询:", kText, 57, 182, 37, 8},
    Label("开始时间:", 97, 198, 40),
    {1049, CtlKind::DateTime, "", kDate, 97, 198, 60, 15},
    Label("结束时间:", 203, 198, 40),
    {1050, CtlKind::DateTime, "", kDate, 203, 198, 58, 15},
    {1003, CtlKind::Button, "查询", kButton, 279, 198, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 59, 216, 303, 148},
};

// The current local time as "'Y-M-D h:m:s'", no leading zeros.
QByteArray NowLiteral() {
    // The clock is read once, so the date and time parts belong to the same moment even around
    // midnight. For 5 March 2024, 09:07:02 the result is '2024-3-5 9:7:2'.
    const QDateTime now = Clock::Now();
    const QDate d = now.date();
    const QTime t = now.time();
    // The quotes are part of the returned text, so the caller adds it as a parameter without
    // SqlQuote.
    return QByteArray("'") + QByteArray::number(d.year()) + "-" + QByteArray::number(d.month()) + "-" +
           QByteArray::number(d.day()) + " " + QByteArray::number(t.hour()) + ":" + QByteArray::number(t.minute()) +
           ":" + QByteArray::number(t.second()) + "'";
}

}  // namespace

const DialogTemplate Bill_BuyVoid::kTemplate{191, WS_CHILD, "宋体", 9, 0, 0, 434, 432, "", PackedItems<kBuyVoidItems>};

Bill_BuyVoid::Bill_BuyVoid()
    : Bill_Page(kTemplate, {.layout = Layout::Fixed, .textBackground = COLORREF(0x00E100), .plain = true},
                {1001, 1002, 1015}),
      m_from(Clock::Now()),
      m_to(Clock::Now()) {
    AddButton(1004, [this] { VoidPurchase(); });
    AddButton(1003, [this] { QueryVoids(); });
}

void Bill_BuyVoid::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_start);
    DDX_Text(dx, 1002, m_end);
    DDX_Text(dx, 1015, m_note);
    DDX_DateTimeCtrl(dx, 1049, m_from);
    DDX_DateTimeCtrl(dx, 1050, m_to);
}

void Bill_BuyVoid::VoidPurchase() {
    UpdateData(TRUE);
    // No first number, nothing to void: a second press on the fields a void emptied sends none.
    if (TrimBlanks(m_start).isEmpty()) return;
    // Trimmed before the test below, so an end field holding only blanks counts as empty.
    m_end = TrimBlanks(m_end);
    const QByteArray start = SqlQuote(m_start);
    RequestBlock block = Request(MSG_BILL_BUY_VOID);
    block.AddParam("-1");
    block.AddParam(NowLiteral());
    block.AddInt(EmployeeNumber());
    block.AddInt(EmployeeNumber());
    block.AddParam(start);
    // With start 100 and no end, '100' goes out twice, which makes a run of one number.
    block.AddParam(m_end.isEmpty() ? start : SqlQuote(m_end));
    block.AddParam(SqlQuote(m_note));
    block.AddParam("0");
    Send(block);
}

void Bill_BuyVoid::QueryVoids() {
    UpdateData(TRUE);
    Send(DateRangeRequest(MSG_BILL_BUY_VOID_QUERY, m_from, m_to));
}

void Bill_BuyVoid::OnVoidReply() {
    const QDate today = Clock::Today();
    // The range runs from 00:00:01 to 23:59:59 of today, so the void just sent falls inside it
    // whatever dates were picked before.
    m_from = QDateTime(today, QTime(0, 0, 1));
    m_to = QDateTime(today, QTime(23, 59, 59));
    m_currentRow = -1;
    m_start.clear();
    m_end.clear();
    m_note.clear();
    // Writes the new dates and empty fields to the controls before QueryVoids, whose
    // UpdateData(TRUE) would otherwise bring back the old range and texts.
    UpdateData(FALSE);
    QueryVoids();
}

void Bill_BuyVoid::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_BILL_BUY_VOID:
        // The outcome shows only in the list of today's voids.
        OnVoidReply();
        break;
    case MSG_BILL_BUY_VOID_QUERY:
        FillPageList(data, length);
        break;
    default:
        break;
    }
}
