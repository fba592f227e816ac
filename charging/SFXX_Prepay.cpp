/*
 * Takes a prepayment for a customer who owes nothing. Showing the page loads the offices and then
 * the charge categories. A search fills the customer list, whose first row is then used to ask for
 * that customer's arrears. Prepay compares the form with both lists before it sends, and an answer
 * with a row leads to a new search. The search and arrears codes are those of SFXX_CounterCharge,
 * but their replies are handled here.
 */
#include "SFXX_Prepay.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "Money.h"
#include "ResultReader.h"
#include "SFXX_CounterCharge.h"
#include "ServerAddress.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

using P = SFXX_Prepay;

// Labels share the id -1 because no code looks them up. The other ids are used again in the
// constructor, DoDataExchange, OnCommand and OnSize.
constexpr DlgItemTemplate kPrepayItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "收费管理->水费预收", ItemStyle::kLabel, 55, 40, 120, 8},
    {-1, CtlKind::Static, "输入户号:", ItemStyle::kLabelRight, 52, 60, 40, 8},
    {P::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 94, 58, 70, 12},
    {P::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 170, 57, 36, 14},
    {P::IDC_CUSTOMERS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 76, 447, 50},
    {P::IDC_ARREARS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 132, 447, 90},
    {-1, CtlKind::Static, "营业网点:", ItemStyle::kLabelRight, 52, 232, 40, 8},
    // The operator's own office: shown, not chosen.
    {P::IDC_OFFICE, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 94, 230, 100, 150},
    {-1, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 198, 232, 40, 8},
    {P::IDC_CATEGORY, CtlKind::ComboBox, "", ItemStyle::kDropList, 240, 230, 100, 150},
    {-1, CtlKind::Static, "预收金额:", ItemStyle::kLabelRight, 52, 250, 40, 8},
    {P::IDC_AMOUNT, CtlKind::Edit, "", ItemStyle::kEdit, 94, 248, 70, 12},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 198, 250, 40, 8},
    {P::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 240, 248, 200, 12},
    {P::IDC_PREPAY, CtlKind::Button, "预收", ItemStyle::kButton, 446, 247, 36, 14},
};

const ListSetup kPrepayListSetup{.pickHeader = true};

// Built from the parsed number, not from the typed text: 57 gives a blank, the digits 57 and a
// blank.
QByteArray PrepayNumberParam(int number) { return " " + QByteArray::number(number) + " "; }

}  // namespace

const DialogTemplate SFXX_Prepay::kTemplate{195, WS_CHILD, "宋体", 9, 0, 0, 557, 300, "", PackedItems<kPrepayItems>};

SFXX_Prepay::SFXX_Prepay() : ModulePage(kTemplate) {
    AddList(m_customers, IDC_CUSTOMERS, kPrepayListSetup);
    AddList(m_arrears, IDC_ARREARS, kPrepayListSetup);
    SetLook({.paper = true, .outlined = {IDC_CUSTOMER, IDC_AMOUNT, IDC_NOTE}, .reselected = {IDC_OFFICE, IDC_CATEGORY}});
}

SFXX_Prepay::~SFXX_Prepay() = default;

// IDC_AMOUNT is exchanged twice: as a control, so that OnInitDialog can set its input rules, and
// as text for the amount itself.
void SFXX_Prepay::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_OFFICE, m_office);
    DDX_Control(dx, IDC_CATEGORY, m_category);
    DDX_Control(dx, IDC_AMOUNT, m_amountEdit);
    DDX_Text(dx, IDC_CUSTOMER, m_customer);
    DDX_Text(dx, IDC_AMOUNT, m_amount);
    DDX_Text(dx, IDC_NOTE, m_note);
}

BOOL SFXX_Prepay::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    for (SkinComboBox* combo : {&m_office, &m_category}) combo->SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    // The edit takes a decimal point and two decimals, matching the two decimals in which Prepay
    // sends the amount.
    m_amountEdit.m_allowPoint = 1;
    m_amountEdit.m_maxDecimals = 2;
    return TRUE;
}

BOOL SFXX_Prepay::RefreshPage() { return DictRequests::RequestOfficeList(this); }

BOOL SFXX_Prepay::QueryCustomer() {
    UpdateData(TRUE);
    const int customer = CRuntime::Atoi(m_customer);
    // An empty field reads as 0 and sends nothing.
    if (customer < 1) return FALSE;
    // This page's own form of the search: the number between two blanks.
    return Send(Request(SFXX_CounterCharge::MSG_SEARCH_CUSTOMER_NO).AddParam(PrepayNumberParam(customer)));
}

BOOL SFXX_Prepay::Prepay() {
    // The tests below run from the lists to the typed values, and the first that fails ends the
    // call with nothing sent. Only the arrears test tells the clerk why.
    UpdateData(TRUE);
    if (m_customers.GetItemCount() < 1) return FALSE;
    if (m_arrears.GetItemCount() > 0) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  用户欠费不能预收!"), TRUE);
        return FALSE;
    }
    // The column is found by its heading, so the code does not depend on the order in which the
    // server lists the columns.
    const int column = FindColumn(m_customers, "户号");
    if (column < 0) return FALSE;
    const int listed = CRuntime::Atoi(m_customers.GetItemText(0, column));
    const int customer = CRuntime::Atoi(m_customer);
    // The number may have been retyped since the search. With 1001 listed and 1002 typed nothing
    // is sent, so the money cannot go to a customer other than the one on screen.
    if (customer <= 0 || customer != listed) return FALSE;
    // The typed decimal exactly: "0.001" is no amount, "12.5" goes out "12.50".
    const Money amount = Money::Parse(m_amount);
    if (!amount.IsPositive()) return FALSE;
    RequestBlock block = Request(MSG_PREPAY);
    // The values carry no names, so their order is part of the request: customer, employee,
    // office, category, amount, note and the closing 1.
    block.AddInt(customer);
    block.AddInt(EmployeeNumber());
    block.AddInt(SelectedItemData(m_office));
    block.AddInt(SelectedItemData(m_category));
    block.AddParam(amount.Format());
    block.AddParam(SqlQuote(m_note));
    block.AddParam("1");
    // A refusal leaves the form as it was: the answer keeps what the clerk typed.
    return Send(block.KeepTyping());
}

void SFXX_Prepay::OnCustomersReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_customers, &m_scratch, &m_customerRow);
    // Emptied at once, before the new arrears are asked for, so that the previous customer's rows
    // do not stand beside the new one. They also stay gone when the search finds nobody.
    m_arrears.DeleteAllItems();
    if (m_customers.GetItemCount() < 1) return;
    // Without a 户号 column there is no number to ask with.
    const int column = FindColumn(m_customers, "户号");
    if (column < 0) return;
    // The number comes from the listed row, not from the edit, which may have changed while the
    // search was under way. Only the first row counts, the same one Prepay compares with.
    const int customer = CRuntime::Atoi(m_customers.GetItemText(0, column));
    Send(Request(SFXX_CounterCharge::MSG_CUSTOMER_ARREARS).AddParam(PrepayNumberParam(customer)));
}

void SFXX_Prepay::OnPrepayReply(const uint8_t* data, int length) {
    // Read first: an amount the answer took is emptied, one it did not take stays.
    const OutcomeRow outcome = ReadOutcome(data, length);
    m_amount.clear();
    UpdateData(FALSE);
    if (!outcome.hasRow) return;
    // A result below 0 is a refusal with a title and text to show; with 0 or more, the text is
    // taken as an address to open.
    if (outcome.result < 0) {
        ShowMessage(outcome.title, outcome.text, TRUE);
    } else {
        // A web address only; anything else is shown, never run.
        ServerAddress::Open(outcome.text, this);
    }
    // Runs after a refusal as well as a success, so both lists show the customer's present state.
    // A reply without a row has already returned.
    QueryCustomer();
}

void SFXX_Prepay::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_OFFICE_LIST:
        ResultReader::FillComboFromResult(data, length, &m_office, &m_scratch);
        // The categories are requested from the office reply, so one call to RefreshPage loads
        // both combos in turn.
        DictRequests::RequestChargeCategoryList(this);
        break;
    case DictRequests::MSG_CHARGE_CATEGORY_LIST:
        FillComboOnce(m_category, data, length);
        break;
    case SFXX_CounterCharge::MSG_SEARCH_CUSTOMER_NO:
        OnCustomersReply(data, length);
        break;
    case SFXX_CounterCharge::MSG_CUSTOMER_ARREARS:
        ResultReader::FillListFromResult(data, length, &m_arrears, &m_scratch, &m_arrearsRow);
        break;
    case MSG_PREPAY:
        OnPrepayReply(data, length);
        break;
    default:
        break;
    }
}

// The results of QueryCustomer and Prepay are not used: a click counts as handled even when a
// check kept the request from going out.
BOOL SFXX_Prepay::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_QUERY) {
            QueryCustomer();
            return TRUE;
        }
        if (id == IDC_PREPAY) {
            Prepay();
            return TRUE;
        }
    }
    return ModulePage::OnCommand(id, code);
}

// Both lists grow in width only, since they are stacked: the first ends at 76 + 50 = 126 dialog
// units, the second runs from 132 to 222, and the office row follows at 230. Sizes of 0 and calls
// before the lists exist are skipped.
void SFXX_Prepay::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_customers.IsCreated() || !m_arrears.IsCreated()) return;
    StretchToMargins(IDC_CUSTOMERS, true, false, cx, cy);
    StretchToMargins(IDC_ARREARS, true, false, cx, cy);
    Invalidate();
}
