/*
 * Creates work orders that shift a run of invoice numbers and lists the orders of a date range.
 * Showing the page loads the work-order types, then the invoice codes, each request waiting for
 * the reply before it. A successful creation runs the order query, and that query's reply both
 * fills the list and empties the texts. A refused creation starts no query, so the clerk's input
 * remains for correction.
 */
#include "Bill_OrderCreate.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "SqlLiteral.h"

#include <limits>

using namespace BillCtl;

namespace {

constexpr DlgItemTemplate kOrderCreateItems[] = {
    {1000, CtlKind::Static, "票据工单->创建工单", kText, 91, 61, 73, 8},
    Label("工单类型：", 148, 87),
    {1012, CtlKind::ComboBox, "", kCombo, 148, 87, 100, 209},
    Label("票据代码：", 148, 109),
    {1014, CtlKind::ComboBox, "", kCombo, 148, 109, 124, 225},
    Label("起始号码：", 149, 131),
    {1001, CtlKind::Edit, "", kEdit, 149, 131, 92, 12},
    Label("终止号码：", 149, 151),
    {1002, CtlKind::Edit, "", kEdit, 149, 151, 92, 12},
    Label("偏移值：", 149, 171),
    {1016, CtlKind::Edit, "", kEdit, 149, 171, 40, 12},
    {1022, CtlKind::Button, "向下移", kCheck, 197, 172, 40, 10},
    Label("备注：", 149, 193),
    {1015, CtlKind::Edit, "", kEdit, 149, 193, 139, 12},
    {1003, CtlKind::Button, "创建工单", kButton, 149, 216, 50, 14},
    {-1, CtlKind::Static, "", kLine, 91, 238, 314, 1},
    Label("时间范围：", 145, 246),
    {1013, CtlKind::DateTime, "", kDate, 145, 246, 65, 15},
    {1049, CtlKind::DateTime, "", kDate, 216, 246, 65, 15},
    {1004, CtlKind::Button, "工单查询", kButton, 287, 246, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 94, 267, 267, 113},
};

}  // namespace

const DialogTemplate Bill_OrderCreate::kTemplate{240, WS_CHILD, "宋体", 9, 0, 0, 440, 461, "",
                                                 PackedItems<kOrderCreateItems>};

Bill_OrderCreate::Bill_OrderCreate()
    : Bill_Page(kTemplate, {.layout = Layout::Center, .textBackground = COLORREF(0xFFFFE1)},
                {1001, 1002, 1015, 1016}),
      m_from(Clock::Now()),
      m_to(Clock::Now()) {
    AddButton(1003, [this] { CreateOrder(); });
    AddButton(1004, [this] { QueryOrders(); });
    AddNumberEdit(m_offsetEdit, 1016);
    AddCombo(m_type, 1012);
    AddCombo(m_code, 1014);
}

void Bill_OrderCreate::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_start);
    DDX_Text(dx, 1002, m_end);
    DDX_Text(dx, 1016, m_offset);
    DDX_Text(dx, 1015, m_note);
    // The range sits on 1013 and 1049 here. On the purchase and void pages 1049 is the start of
    // the range, while here it is the end, so these lines cannot be copied between the pages.
    DDX_DateTimeCtrl(dx, 1013, m_from);
    DDX_DateTimeCtrl(dx, 1049, m_to);
    DDX_Check(dx, 1022, m_down);
}

// Empties the four texts only. The dates and the direction check box are written back with the
// values their members last read.
void Bill_OrderCreate::ClearOrderFields() {
    m_start.clear();
    m_end.clear();
    m_offset.clear();
    m_note.clear();
    UpdateData(FALSE);
}

int Bill_OrderCreate::SignedOffset(const QByteArray& offset, bool down) {
    const int value = CRuntime::Atoi(offset);
    // The sign typed by the clerk counts too: 5 gives 5 when moving down and -5 otherwise, while
    // -5 gives -5 when moving down and 5 otherwise.
    if (down) return value;
    // The smallest int has no positive counterpart: it turns into the largest.
    return value == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -value;
}

void Bill_OrderCreate::CreateOrder() {
    UpdateData(TRUE);
    // The numbers travel as quoted text and are not parsed, so letters in them survive: ab100 is
    // sent as AB100.
    m_start = CRuntime::MbsUpper(m_start);
    m_end = CRuntime::MbsUpper(m_end);
    RequestBlock block = Request(MSG_BILL_ORDER_CREATE);
    block.AddInt(EmployeeNumber());
    block.AddInt(SelectedItemData(m_type));
    block.AddInt(SelectedItemData(m_code));
    block.AddParam(SqlQuote(m_start));
    block.AddParam(SqlQuote(m_end));
    block.AddInt(SignedOffset(m_offset, m_down != 0));
    block.AddParam(SqlQuote(m_note));
    block.AddParam("1");
    Send(block);
}

void Bill_OrderCreate::QueryOrders() {
    UpdateData(TRUE);
    // Asks for a range starting at midnight, unlike the purchase and void queries, which pass no
    // such argument.
    Send(DateRangeRequest(MSG_BILL_ORDER_QUERY, m_from, m_to, kDayStartMidnight));
}

void Bill_OrderCreate::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_BILL_ORDER_TYPE_LIST:
        FillComboOnce(m_type, data, length);
        // Its reply empties the texts of the form on screen, but for what the clerk typed.
        DictRequests::RequestInvoiceCodeList(this, DictRequests::kDefaultKind, DictRequests::Reply::kKeepsTyping);
        break;
    case DictRequests::MSG_INVOICE_CODE_LIST:
        FillComboOnce(m_code, data, length);
        // Runs on each code list reply, even when the combo already has its items, so every
        // showing that gets this far starts with empty texts.
        ClearOrderFields();
        break;
    case MSG_BILL_ORDER_CREATE: {
        // Done (0 or more): the orders are listed again, and their reply empties the fields.
        const OutcomeRow outcome = ShowOutcome(data, length);
        // Zero counts as success here, whereas the purchase page takes only results above 0. The
        // fields are not cleared at this point; that waits for the query's reply.
        if (outcome.hasRow && outcome.result >= 0) QueryOrders();
        break;
    }
    case MSG_BILL_ORDER_QUERY:
        FillPageList(data, length);
        ClearOrderFields();
        break;
    default:
        break;
    }
}
