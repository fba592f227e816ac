/*
 * Issues bank collection documents and sets up the page around them. Candidates, work orders,
 * cancellations and write-offs run in the base page from the constructor's tables. The document
 * button takes its own path: IssueDocument sends the selected collection list through the base's
 * row step, OnReply catches the answer, and OnDocumentReply shows the refusal or opens the
 * returned address before querying the lists again. That answer never starts another row, so one
 * click makes one document.
 */
#include "SFXX_BankEntrust.h"

#include "ServerAddress.h"

namespace {

// Three blocks under the heading, each its controls' rows above its list.
constexpr DlgItemTemplate kBankEntrustItems[] = {
    {1000, CtlKind::Static, "托收管理->银行托收", WS_VISIBLE | SS_LEFT, 55, 50, 120, 8},
    // 1 work orders
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 70, 34, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 68, 90, 150},
    {1003, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 67, 36, 14},
    {-1, CtlKind::Static, "托收银行:", ItemStyle::kLabelRight, 224, 70, 40, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 266, 68, 100, 150},
    {1004, CtlKind::Button, "生成工单", ItemStyle::kButton, 372, 67, 48, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 424, 70, 24, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEdit, 450, 68, 157, 12},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 86, 552, 118},
    // 2 collection lists
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 216, 34, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 214, 90, 150},
    {1005, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 213, 36, 14},
    {-1, CtlKind::Static, "托收帐号:", ItemStyle::kLabelRight, 224, 216, 40, 8},
    {1027, CtlKind::ComboBox, "", ItemStyle::kDropList, 266, 214, 110, 150},
    {SFXX_BankEntrust::IDC_DOCUMENT, CtlKind::Button, "托收单", ItemStyle::kButton, 382, 213, 40, 14},
    {1007, CtlKind::Button, "撤消", ItemStyle::kButton, 426, 213, 36, 14},
    {-1, CtlKind::Static, "经手人:", ItemStyle::kLabelRight, 52, 234, 34, 8},
    {1021, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 232, 90, 150},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 182, 234, 24, 8},
    {1016, CtlKind::Edit, "", ItemStyle::kEdit, 208, 232, 254, 12},
    {1011, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 250, 552, 110},
    // 3 write-off
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 372, 34, 8},
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 370, 90, 150},
    {1008, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 369, 36, 14},
    {-1, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 224, 372, 40, 8},
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 266, 370, 80, 150},
    {1071, CtlKind::Button, "销帐", ItemStyle::kButton, 352, 369, 36, 14},
    {1074, CtlKind::Button, "撤消", ItemStyle::kButton, 392, 369, 36, 14},
    {-1, CtlKind::Static, "经手人:", ItemStyle::kLabelRight, 52, 390, 34, 8},
    {1026, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 388, 90, 150},
    {-1, CtlKind::Static, "销帐金额:", ItemStyle::kLabelRight, 182, 390, 40, 8},
    {1017, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 224, 388, 60, 12},
    {-1, CtlKind::Static, "销帐笔数:", ItemStyle::kLabelRight, 288, 390, 40, 8},
    {1018, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 330, 388, 40, 12},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 374, 390, 24, 8},
    {1019, CtlKind::Edit, "", ItemStyle::kEdit, 400, 388, 207, 12},
    {1048, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 406, 552, 300},
};

}  // namespace

// The write-off list starts at y 406 and is 300 high, ending at 706 within the page height of 800.
const DialogTemplate SFXX_BankEntrust::kTemplate{209, WS_CHILD, "宋体", 9, 0, 0, 667, 800, "",
                                                 PackedItems<kBankEntrustItems>};

// The ids go by place, as on the other bank pages: 1027 stands seventh and is read as kAccount,
// 1013 eighth as kBank. Reordering them would send the wrong combo's id without any error here.
SFXX_BankEntrust::SFXX_BankEntrust()
    // 表册号 of the three blocks, 经手人 of blocks 2 and 3, 收费类别, 托收帐号, 托收银行; the
    // collection list takes one row.
    : SFXX_BankPage(kTemplate, {1012, 1014, 1024, 1021, 1026, 1025, 1027, 1013}, {.singleSelectLists = true}) {
    // The fixed second parameter of the candidates query differs by page: 1 here, 2 for bank
    // debits and 3 for manual collection. Only this query takes the start of the month; the other
    // two need just the book.
    SetQueries({{
        {MSG_ENTRUST_CANDIDATES, {Book(kCandidates), Text("1"), MonthStart()}},
        {MSG_ENTRUST_LISTS, {Book(kLists)}},
        {MSG_ENTRUST_RECORDS, {Book(kWriteOff)}},
    }});
    // 销帐 sends every selected record: the bank collected them all.
    SetActions({
        {1004, kCandidates, MSG_ENTRUST_ORDER, {ComboId(kBank), Employee(), RowId(), Note(kCandidates), Text("1")}},
        {1007, kLists, MSG_ENTRUST_LIST_CANCEL, {RowId(), Employee(), Note(kLists), Text("1")}},
        {1074, kWriteOff, MSG_ENTRUST_RECORD_CANCEL, {RowId(), Employee(), Note(kWriteOff), Text("1")}},
        {1071, kWriteOff, MSG_ENTRUST_WRITE_OFF,
         {RowId(), Employee(), ComboId(kHandler3), ComboId(kCategory), Note(kWriteOff), Text("1")}},
    });
    // Not a row-loop action: its reply is the page's own and sends no further row.
    m_documentAction = {IDC_DOCUMENT, kLists, MSG_ENTRUST_DOCUMENT,
                        {RowId(), Employee(), ComboId(kHandler2), ComboId(kAccount), Note(kLists), Text("1")}};
}

SFXX_BankEntrust::~SFXX_BankEntrust() = default;

BOOL SFXX_BankEntrust::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_DOCUMENT) {
        IssueDocument();
        return TRUE;
    }
    return SFXX_BankPage::OnCommand(id, code);
}

void SFXX_BankEntrust::IssueDocument() {
    // The note is sent from a member, so what the clerk typed is copied there before the request
    // is built.
    UpdateData(TRUE);
    if (List(kLists).GetItemCount() < 1) return;
    // Must come before the test below: the cursor tells whether a row was selected, and 0 means
    // none.
    StartCursor(kLists);
    // Without a selected row nothing at all, not even the list query.
    if (Cursor(kLists) == 0) return;
    // Shares the sending of one row with the table's actions, but OnReply takes the answer before
    // the base sees it, so the loop does not go on.
    RowStep(m_documentAction);
}

void SFXX_BankEntrust::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_ENTRUST_DOCUMENT) {
        OnDocumentReply(data, length);
        return;
    }
    SFXX_BankPage::OnReply(code, data, length);
}

void SFXX_BankEntrust::OnDocumentReply(const uint8_t* data, int length) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    // Without a row there is neither a refusal nor an address to act on, and the list is not
    // queried either.
    if (!outcome.hasRow) return;
    // The same text field serves both cases: the message to show when the server refused, the
    // address to open when it accepted.
    if (outcome.Refused()) {
        ShowMessage(outcome.title, outcome.text, TRUE);
    } else {
        // Only a web address opens; anything else is shown, never run.
        ServerAddress::Open(outcome.text, this);
    }
    // Reached after a refusal too, so the list shows the server's present state in both cases.
    QueryList(kLists);
}
