/*
 * Builds the purchase page and turns its controls into server requests. Showing the page starts a
 * chain: the invoice code reply fills one combo and triggers the employee request, whose reply
 * fills the other. Each button handler first pulls the controls into the members through
 * DoDataExchange, then sends its request. Replies come back through OnReply, keyed by message
 * code. An accepted purchase empties the fields and runs the date query again, so the list shows
 * the result without a further click.
 */
#include "Bill_Buy.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "SqlLiteral.h"

using namespace BillCtl;

namespace {

// The ids tie this table to the code: the same numbers appear in the constructor's AddButton and
// AddCombo calls and in DoDataExchange, so an id changed here must be changed there too.
constexpr DlgItemTemplate kBuyItems[] = {
    {1000, CtlKind::Static, "票据管理->购票", kText, 57, 39, 57, 8},
    Label("票据代码:", 107, 58),
    {1012, CtlKind::ComboBox, "", kCombo, 107, 58, 120, 257},
    Label("购票经手人:", 107, 77),
    {1014, CtlKind::ComboBox, "", kCombo, 107, 77, 96, 275},
    Label("票据前缀:", 109, 99),
    {1001, CtlKind::Edit, "", kEdit, 109, 99, 70, 12},
    Label("起始号码:", 109, 115),
    {1002, CtlKind::Edit, "", kEdit, 109, 115, 70, 12},
    Label("终止号码:", 238, 113, 40),
    {1015, CtlKind::Edit, "", kEdit, 238, 113, 70, 12},
    Label("票据后缀:", 109, 133),
    {1016, CtlKind::Edit, "", kEdit, 109, 133, 70, 12},
    Label("备注:", 109, 152),
    {1017, CtlKind::Edit, "", kEdit, 109, 152, 200, 12},
    {1005, CtlKind::Button, "购票", kButton, 109, 166, 50, 14},
    {-1, CtlKind::Static, "", kLine, 61, 184, 287, 1},
    {-1, CtlKind::Static, "购票查询:", kText, 61, 193, 37, 8},
    Label("开始时间:", 107, 209),
    {1049, CtlKind::DateTime, "", kDate, 107, 209, 57, 15},
    Label("结束时间:", 225, 209, 40),
    {1050, CtlKind::DateTime, "", kDate, 225, 209, 57, 15},
    {1006, CtlKind::Button, "查询", kButton, 293, 209, 50, 14},
    Label("取消备注:", 109, 232),
    {1018, CtlKind::Edit, "", kEdit, 109, 232, 173, 12},
    {1003, CtlKind::Button, "取消购票", kButton, 293, 230, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 62, 250, 292, 101},
};

}  // namespace

const DialogTemplate Bill_Buy::kTemplate{188, WS_CHILD, "宋体", 9, 0, 0, 434, 447, "", PackedItems<kBuyItems>};

Bill_Buy::Bill_Buy()
    : Bill_Page(kTemplate, {.layout = Layout::Stretch, .textBackground = COLORREF(0xFFFFE1)},
                {1001, 1002, 1015, 1016, 1017, 1018}),
      m_from(Clock::Now()),
      m_to(Clock::Now()) {
    AddButton(1005, [this] { Buy(); });
    AddButton(1006, [this] { QueryPurchases(); });
    AddButton(1003, [this] { CancelBuy(); });
    AddCombo(m_code, 1012);
    AddCombo(m_handler, 1014);
}

// Moves values both ways: UpdateData(TRUE) reads the controls into the members, UpdateData(FALSE)
// writes the members to the controls. The two combos are not bound here; Buy reads them through
// SelectedItemData.
void Bill_Buy::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_prefix);
    DDX_Text(dx, 1002, m_start);
    DDX_Text(dx, 1015, m_end);
    DDX_Text(dx, 1016, m_suffix);
    DDX_DateTimeCtrl(dx, 1049, m_from);
    DDX_DateTimeCtrl(dx, 1050, m_to);
    DDX_Text(dx, 1017, m_note);
    DDX_Text(dx, 1018, m_cancelNote);
}

BOOL Bill_Buy::RefreshPage() { return DictRequests::RequestInvoiceCodeList(this); }

void Bill_Buy::Buy() {
    UpdateData(TRUE);
    const int code = SelectedItemData(m_code);
    const int handler = SelectedItemData(m_handler);
    m_prefix = CRuntime::MbsUpper(m_prefix);
    const int start = CRuntime::Atoi(m_start);
    const int end = CRuntime::Atoi(m_end);
    // Equal numbers pass, so 100 to 100 buys a single form, while 100 to 99 stops here before any
    // request is built.
    if (start < 0 || end < 0 || end < start) return;
    m_suffix = CRuntime::MbsUpper(m_suffix);
    RequestBlock block = Request(MSG_BILL_BUY);
    block.AddParam("-1");
    block.AddInt(code);
    // EmployeeNumber() goes out beside the handler picked in the combo, so the two may be
    // different people.
    block.AddInt(EmployeeNumber());
    block.AddInt(handler);
    block.AddParam(SqlQuote(m_prefix));
    block.AddInt(start);
    block.AddInt(end);
    // Cut on a whole character, like every literal.
    block.AddParam(SqlLiteral::Quote(m_suffix, kSuffixBytes));
    block.AddParam(SqlQuote(m_note));
    block.AddParam("1");
    Send(block);
}

void Bill_Buy::CancelBuy() {
    // Reads the note from the screen first, so the request carries the text as it stands at the
    // press.
    UpdateData(TRUE);
    SendForSelectedRow(MSG_BILL_BUY_CANCEL, m_cancelNote, "1");
}

void Bill_Buy::QueryPurchases() {
    UpdateData(TRUE);
    Send(DateRangeRequest(MSG_BILL_BUY_QUERY, m_from, m_to));
}

void Bill_Buy::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_INVOICE_CODE_LIST:
        FillComboOnce(m_code, data, length);
        DictRequests::RequestEmployeeList(this);
        break;
    case DictRequests::MSG_EMPLOYEE_LIST:
        FillCombo(m_handler, data, length);
        break;
    case MSG_BILL_BUY: {
        const OutcomeRow outcome = ShowOutcome(data, length);
        // A result of 0 or below keeps the typed values on screen, so the clerk can correct them
        // and press again.
        if (!outcome.hasRow || outcome.result <= 0) break;
        m_currentRow = -1;
        for (QByteArray* field : {&m_start, &m_end, &m_suffix, &m_prefix, &m_note}) field->clear();
        // The emptied members must reach the controls before QueryPurchases, which starts with
        // UpdateData(TRUE) and would otherwise read the old texts back in.
        UpdateData(FALSE);
        QueryPurchases();
        break;
    }
    case MSG_BILL_BUY_CANCEL:
        // Unlike a purchase, any outcome row refreshes the list here, whatever its result.
        if (ShowOutcome(data, length).hasRow) QueryPurchases();
        break;
    case MSG_BILL_BUY_QUERY:
        FillPageList(data, length);
        break;
    default:
        break;
    }
}
