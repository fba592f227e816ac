/*
 * Runs the manual-collection page, whose three stages turn pending arrears into work orders,
 * invoices and write-offs. The constructor passes control ids, queries and row actions to the base
 * page as tables, so only issuing an invoice is coded here: it needs the number chosen in the
 * invoice-number block and handles one work order per click. OnReply feeds the block its code and
 * number lists and takes the issue reply; that reply queries the work orders, and their arrival
 * asks for the invoice numbers again.
 */
#include "SFXX_BankCollect.h"

#include "DataExchange.h"
#include "DictRequests.h"
#include "SqlLiteral.h"

namespace {

constexpr DWORD kBankCollectLine = WS_VISIBLE | SS_SUNKEN;

// Three stages under the heading, separated by sunken lines.
constexpr DlgItemTemplate kBankCollectItems[] = {
    {1000, CtlKind::Static, "托收管理->人工托收", WS_VISIBLE | SS_LEFT, 65, 71, 73, 8},
    // 1 pending arrears
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 71, 97, 60, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 95, 84, 144},
    {1003, CtlKind::Button, "刷新", ItemStyle::kButton, 225, 95, 50, 14},
    {1004, CtlKind::Button, "生成工单", ItemStyle::kButton, 281, 95, 50, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 71, 115, 60, 8},
    {1017, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 133, 113, 197, 12},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 71, 127, 362, 111},
    {-1, CtlKind::Static, "", kBankCollectLine, 71, 241, 363, 1},
    // 2 work orders
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 71, 249, 60, 8},
    {1021, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 247, 84, 178},
    {1007, CtlKind::Button, "刷新", ItemStyle::kButton, 227, 247, 50, 14},
    {-1, CtlKind::Static, "发票代码:", ItemStyle::kLabelRight, 71, 265, 60, 8},
    {1027, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 263, 144, 160},
    {SFXX_BankCollect::IDC_LOCK, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 283, 265,
     32, 10},
    {-1, CtlKind::Static, "当前发票号:", ItemStyle::kLabelRight, 71, 283, 60, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 133, 281, 84, 140},
    {SFXX_BankCollect::IDC_ISSUE, CtlKind::Button, "开票", ItemStyle::kButton, 227, 281, 50, 14},
    {1005, CtlKind::Button, "撤消", ItemStyle::kButton, 285, 281, 50, 14},
    {-1, CtlKind::Static, "托收人:", ItemStyle::kLabelRight, 71, 299, 60, 8},
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 297, 84, 128},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 71, 317, 60, 8},
    {1018, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 133, 315, 202, 12},
    {1011, CtlKind::ListCtrl, "", ItemStyle::kReport, 71, 333, 362, 91},
    {-1, CtlKind::Static, "", kBankCollectLine, 71, 431, 362, 1},
    // 3 invoiced
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 71, 437, 60, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 435, 84, 190},
    {1009, CtlKind::Button, "刷新", ItemStyle::kButton, 227, 435, 50, 14},
    {-1, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 71, 453, 60, 8},
    {1026, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 451, 84, 177},
    {1071, CtlKind::Button, "销帐", ItemStyle::kButton, 227, 451, 50, 14},
    {1006, CtlKind::Button, "撤消", ItemStyle::kButton, 287, 451, 50, 14},
    {-1, CtlKind::Static, "经手人:", ItemStyle::kLabelRight, 71, 469, 60, 8},
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 133, 467, 84, 159},
    {-1, CtlKind::Static, "销帐金额:", ItemStyle::kLabelRight, 71, 485, 60, 8},
    {1015, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 133, 483, 83, 12},
    {-1, CtlKind::Static, "销帐笔数:", ItemStyle::kLabelRight, 225, 487, 42, 8},
    {1016, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 269, 485, 54, 12},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 71, 501, 60, 8},
    {1019, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 133, 499, 202, 12},
    {1048, CtlKind::ListCtrl, "", ItemStyle::kReport, 71, 513, 362, 112},
};

}  // namespace

// The last list starts at y 513 and is 112 high, so it ends at 625, inside the page height of 643.
// A control added below it needs a larger height here.
const DialogTemplate SFXX_BankCollect::kTemplate{196, WS_CHILD, "宋体", 9, 0, 0, 506, 643, "",
                                                 PackedItems<kBankCollectItems>};

// The combo ids are positional: kInvoiceCode and the other indices pick from this list by place,
// so an id inserted in the middle would make requests read the wrong combo. The base and m_lock
// are constructed before m_block, so the block can be given pointers to the combos and the flag
// here.
SFXX_BankCollect::SFXX_BankCollect()
    // 表册号 of the three stages, 托收人, 经手人, 收费类别, the invoice code and the current number.
    : SFXX_BankPage(kTemplate, {1012, 1021, 1013, 1024, 1025, 1026, 1027, 1014},
                    {.singleSelectLists = true,
                     .refreshIds = {1003, 1007, 1009},
                     .noteIds = {1017, 1018, 1019},
                     .amountId = 1015,
                     .countId = 1016,
                     .totalColumn = "开票金额"}),
      m_block(this, nullptr, &Combo(kInvoiceCode), &Combo(kInvoiceNumber), &m_lock) {
    // One query per stage, in the order of refreshIds: 1007 stands second there and so asks for
    // the work orders. Only the pending query also takes the start of the month.
    SetQueries({{
        {MSG_COLLECT_PENDING_QUERY, {Book(kCandidates), Text("3"), MonthStart()}},
        {MSG_COLLECT_ORDER_QUERY, {Book(kLists)}},
        {MSG_COLLECT_INVOICED_QUERY, {Book(kWriteOff)}},
    }});
    // 销帐 and the stage-3 撤消 share the stage's cursor.
    SetActions({
        {1004, kCandidates, MSG_COLLECT_ORDER_CREATE, {Employee(), RowId(), Note(kCandidates), Text("1")}},
        {1005, kLists, MSG_COLLECT_ORDER_UNDO, {RowId(), Employee(), Note(kLists), Text("1")}},
        {1071, kWriteOff, MSG_COLLECT_WRITE_OFF,
         {RowId(), Employee(), ComboId(kHandler3), ComboId(kCategory), Note(kWriteOff), Text("1")}},
        {1006, kWriteOff, MSG_COLLECT_INVOICED_UNDO, {RowId(), Employee(), Note(kWriteOff), Text("1")}},
    });
}

SFXX_BankCollect::~SFXX_BankCollect() = default;

// m_block sees the lock through a pointer to m_lock, and the checkbox reaches m_lock only in this
// exchange. Code that relies on the lock has to call UpdateData(TRUE) first.
void SFXX_BankCollect::DoDataExchange(DataExchange& dx) {
    SFXX_BankPage::DoDataExchange(dx);
    DDX_Check(dx, IDC_LOCK, m_lock);
}

BOOL SFXX_BankCollect::RequestAfterCategories() { return m_block.RequestCodes(); }

BOOL SFXX_BankCollect::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_ISSUE) {
            IssueCollectionInvoice();
            return TRUE;
        }
        if (id == IDC_LOCK) {
            // The click has changed the box but not yet m_lock; without this exchange ApplyLock
            // would work from the state before the click.
            UpdateData(TRUE);
            m_block.ApplyLock();
            return TRUE;
        }
    }
    // The numbers on offer belong to one invoice code, so a new choice of code makes the shown
    // ones out of date.
    if (code == int(CBN_SELCHANGE) && id == Combo(kInvoiceCode).GetDlgCtrlID()) {
        m_block.RequestNumbers();
        return TRUE;
    }
    return SFXX_BankPage::OnCommand(id, code);
}

void SFXX_BankCollect::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_INVOICE_CODE_LIST:
        m_block.OnCodeReply(data, length, &m_scratch);
        break;
    case DictRequests::MSG_INVOICE_NUMBER_LIST:
        m_block.OnNumberReply(data, length, &m_scratch);
        break;
    case MSG_COLLECT_INVOICE_ISSUE:
        OnIssueReply(data, length);
        break;
    case MSG_COLLECT_ORDER_QUERY:
    case MSG_COLLECT_INVOICED_QUERY:
        // The list (and the totals), then the numbers: the next free one shows before the next
        // invoice.
        SFXX_BankPage::OnReply(code, data, length);
        m_block.RequestNumbers();
        break;
    default:
        SFXX_BankPage::OnReply(code, data, length);
        break;
    }
}

void SFXX_BankCollect::IssueCollectionInvoice() {
    UpdateData(TRUE);
    if (!m_block.CheckBeforeIssue()) return;
    SkinListCtrl& list = List(kLists);
    if (list.GetItemCount() < 1) return;
    // Searching from -1 gives the first selected row, or -1 when there is none. The list allows a
    // single selection, so this is the order the clerk picked.
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    RequestBlock request = Request(MSG_COLLECT_INVOICE_ISSUE);
    // The item data of a row is its record id. Parameters go by position: order id, employee,
    // handler, number id, number text, note and the fixed 1. Texts pass through SqlQuote, while
    // ids are sent as bare digits.
    request.AddParam(QByteArray::number(int(LPARAM(list.GetItemData(row)))));
    request.AddParam(QByteArray::number(EmployeeNumber()));
    request.AddParam(QByteArray::number(SelectedId(kHandler2)));
    request.AddParam(QByteArray::number(m_block.NumberId()));
    request.AddParam(SqlQuote(m_block.NumberText()));
    request.AddParam(SqlQuote(m_notes[kLists]));
    request.AddParam(QByteArray("1"));
    Send(request);
}

void SFXX_BankCollect::OnIssueReply(const uint8_t* data, int length) {
    const InvoiceNumberBlock::Outcome outcome = InvoiceNumberBlock::ReadOutcome(data, length, &m_scratch);
    if (!outcome.hasRow) return;
    // Both calls get the same outcome and each acts on its own case, a refusal or an accepted
    // invoice, so there is no branch here.
    InvoiceNumberBlock::ShowRefusal(outcome);
    InvoiceNumberBlock::OpenAddress(outcome);
    // Runs after a refusal as well as after an issue; its reply also renews the invoice numbers
    // through OnReply.
    QueryList(kLists);
}
