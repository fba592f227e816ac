/*
 * Runs the cashier's window as a chain of requests in which each reply starts the next step. A
 * search reply picks a customer and asks for the arrears, their reply asks for the invoice
 * numbers, that reply asks for the balance, and the balance finally lets RecomputeTotals and
 * RecomputeChange fill the amounts. The member texts and the edits mirror each other through
 * UpdateData, so a method has to read the controls before computing and write them back before
 * calling another that reads them. m_customerId ties the steps together: ClearCharge sets it to
 * -1, and SendChargeCommit then sends nothing.
 */
#include "SFXX_CounterCharge.h"

#include "Button.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "Money.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"

#include <QFontMetrics>
#include <QWidget>

#include <iterator>

#include <algorithm>

namespace {

// WS_GROUP is left out on purpose: only the first radio adds it, so that the six exclude one
// another.
constexpr DWORD kRadio = WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON;

// Labels of the right column stand left of their controls, which start at x 438.
#define RIGHT_LABEL(text, y) {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 384, (y) + 2, 52, 8}

// The order matters to the radios: WS_GROUP on 1065 opens their group and WS_GROUP on the check
// box 1059 closes it, so a new category radio belongs between the two. The entries of combo 1021
// are matched by their wording in the code below, and that wording is also sent to the server.
constexpr DlgItemTemplate kCounterChargeItems[] = {
    {1000, CtlKind::Static, "收费管理->窗口收费", WS_VISIBLE | SS_LEFT, 55, 50, 73, 8},
    {-1, CtlKind::GroupBox, "选择查找类别:", WS_VISIBLE, 56, 67, 530, 27},
    {1065, CtlKind::Button, "户号", kRadio | WS_GROUP, 121, 77, 32, 10},
    {1066, CtlKind::Button, "用户名称", kRadio, 166, 77, 48, 10},
    {1067, CtlKind::Button, "装表位置", kRadio, 227, 77, 48, 10},
    {1068, CtlKind::Button, "手机", kRadio, 288, 77, 32, 10},
    {1069, CtlKind::Button, "电话", kRadio, 333, 77, 32, 10},
    {1070, CtlKind::Button, "身份证", kRadio, 378, 77, 40, 10},
    {1059, CtlKind::Button, "模糊查询", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX, 438, 77, 48, 10},
    {1011, CtlKind::Static, "输入户号:", WS_VISIBLE | SS_RIGHT, 59, 99, 68, 8},
    {1023, CtlKind::Edit, "", ItemStyle::kEdit, 136, 98, 165, 12},
    {1003, CtlKind::Button, "查询", WS_VISIBLE | WS_TABSTOP, 307, 97, 50, 14},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 54, 114, 532, 1},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 57, 117,
     301, 150},
    {1014, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 57, 271, 301, 128},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDVERT, 368, 117, 1, 282},
    RIGHT_LABEL("营业网点:", 118),
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 438, 118, 83, 140},
    RIGHT_LABEL("发票代码:", 135),
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 438, 135, 122, 89},
    {1022, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 565, 136, 32, 10},
    RIGHT_LABEL("当前发票号:", 154),
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 438, 154, 83, 95},
    RIGHT_LABEL("收款累计:", 173),
    {1046, CtlKind::Edit, "", ItemStyle::kEdit, 438, 173, 58, 12},
    {1004, CtlKind::Button, "清零", WS_VISIBLE | WS_TABSTOP, 505, 173, 31, 12},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 373, 189, 167, 1},
    RIGHT_LABEL("收费类别:", 196),
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 438, 196, 83, 94},
    RIGHT_LABEL("结存方式:", 213),
    {1021, CtlKind::ComboBox,
     "零头结存\n全额结存\n全额找零\n不算结存(零头结存)\n不算结存(全额结存)\n不算结存(全额找零)", ItemStyle::kDropList, 438, 213,
     81, 112},
    RIGHT_LABEL("上次结存:", 230),
    {1002, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 230, 74, 12},
    RIGHT_LABEL("基本水费:", 245),
    {1015, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 245, 74, 12},
    RIGHT_LABEL("附加费:", 261),
    {1058, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 261, 74, 12},
    RIGHT_LABEL("违约金:", 277),
    {1016, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 277, 74, 12},
    RIGHT_LABEL("应收金额:", 295),
    {1017, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 295, 74, 12},
    RIGHT_LABEL("收款金额:", 311),
    {1018, CtlKind::Edit, "", ItemStyle::kEdit, 438, 311, 74, 12},
    RIGHT_LABEL("本次预收:", 330),
    {1019, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 330, 74, 12},
    RIGHT_LABEL("找零:", 349),
    {1020, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 438, 349, 74, 12},
    RIGHT_LABEL("备注:", 368),
    {1001, CtlKind::Edit, "", ItemStyle::kEdit, 438, 368, 134, 12},
    {1008, CtlKind::Button, "收款", WS_VISIBLE | WS_TABSTOP | WS_DISABLED, 437, 384, 51, 14},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 53, 404, 532, 1},
    {1028, CtlKind::Static,
     "   笔数          户号        发生水量      基本水费       附加费        违约金          合计", WS_VISIBLE | SS_LEFT,
     60, 411, 519, 11},
    {1029, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 59, 426, 45, 8},
    {1030, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 114, 426, 45, 8},
    {1031, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 169, 426, 45, 8},
    {1032, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 224, 426, 45, 8},
    {1033, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 279, 426, 45, 8},
    {1034, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 334, 426, 45, 8},
    {1035, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 389, 426, 65, 8},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 53, 442, 532, 1},
};

#undef RIGHT_LABEL

// The category radios, their prompts and requests.
struct Category {
    int radio;
    // UTF-8 like the source; it is converted to GBK when shown.
    const char* prompt;
    // Also decides how the text is sent: the customer number goes as an integer, the other
    // categories as quoted text.
    uint32_t code;
};
// OnSearchCategory and SearchCustomers both walk this table. A new category needs a row here, a
// radio in the template, and its cases in OnCommand and OnReply.
const Category kCategories[] = {
    {1065, "输入户号:", SFXX_CounterCharge::MSG_SEARCH_CUSTOMER_NO},
    {1066, "输入用户名称:", SFXX_CounterCharge::MSG_SEARCH_CUSTOMER_NAME},
    {1067, "输入装表位置:", SFXX_CounterCharge::MSG_SEARCH_METER_ADDRESS},
    {1068, "输入手机:", SFXX_CounterCharge::MSG_SEARCH_MOBILE},
    {1069, "输入电话:", SFXX_CounterCharge::MSG_SEARCH_PHONE},
    {1070, "输入身份证:", SFXX_CounterCharge::MSG_SEARCH_ID_CARD},
};

}  // namespace

const DialogTemplate SFXX_CounterCharge::kTemplate{194, WS_CHILD, "宋体", 9, 0, 0, 653, 497, "",
                                                   PackedItems<kCounterChargeItems>};

// m_block receives the addresses of the three combos and of m_lock, and is declared after them in
// the class, so they exist when it is constructed.
SFXX_CounterCharge::SFXX_CounterCharge()
    : ModulePage(kTemplate), m_block(this, &m_office, &m_code, &m_number, &m_lock) {
    AddList(m_searchList, 1010, {.textBackground = RGB(255, 225, 0)});
    // Several rows can be selected here, unlike in the search list, because a customer may settle
    // just some of the arrears.
    AddList(m_arrears, 1014, {.multiSelect = true, .columns = {20, 80, 80, 80, 80}, .textBackground = RGB(0, 225, 0)});
    // The totals follow the arrears' selection themselves (LVN_ITEMCHANGED).
    ChooseOnlyByClick(m_arrears);
    // The edits framed in grey on the page's background, and the combos repainted after them.
    SetLook({.paper = true,
             .outlined = {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020, 1023, 1046, 1058},
             .reselected = {1013, 1021, 1012, 1024, 1025}});
}

SFXX_CounterCharge::~SFXX_CounterCharge() = default;

// 1018 and 1046 are bound twice, as controls for their number rules and font and as texts for the
// amounts. The combos are bound as controls only, so their selection is read directly and needs no
// UpdateData.
void SFXX_CounterCharge::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, 1013, m_category);
    DDX_Control(dx, 1021, m_balanceMode);
    DDX_Control(dx, 1012, m_office);
    DDX_Control(dx, 1024, m_number);
    DDX_Control(dx, 1025, m_code);
    DDX_Control(dx, 1018, m_receivedEdit);
    DDX_Control(dx, 1046, m_runningTotalEdit);
    DDX_Check(dx, 1022, m_lock);
    DDX_Check(dx, 1059, m_fuzzy);
    DDX_Text(dx, 1023, m_searchText);
    DDX_Text(dx, 1002, m_lastBalance);
    DDX_Text(dx, 1015, m_baseFee);
    DDX_Text(dx, 1058, m_surcharge);
    DDX_Text(dx, 1016, m_penalty);
    DDX_Text(dx, 1017, m_amountDue);
    DDX_Text(dx, 1018, m_received);
    DDX_Text(dx, 1019, m_prepayment);
    DDX_Text(dx, 1020, m_change);
    DDX_Text(dx, 1001, m_note);
    DDX_Text(dx, 1046, m_runningTotal);
}

BOOL SFXX_CounterCharge::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    for (int c = 0; c < 128; ++c) m_arrears.m_locked[size_t(c)] = 1;
    PlaceSummaryCaptions();

    // Height 16 and weight 700 (bold). The font is a member because the edits below are given its
    // address, which has to stay valid while they use it.
    m_bold.CreateFont(16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    m_receivedEdit.m_maxDecimals = 2;
    m_receivedEdit.m_allowPoint = 1;
    m_runningTotalEdit.m_maxDecimals = 2;
    m_runningTotalEdit.m_allowPoint = 1;
    m_receivedEdit.SetFont(&m_bold);
    m_runningTotalEdit.SetFont(&m_bold);
    if (Wnd* change = GetDlgItem(1020)) change->SetFont(&m_bold);

    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox* combo : {&m_category, &m_balanceMode, &m_office, &m_number, &m_code}) combo->SetButtonBitmap(strip);

    if (auto* first = GetDlgItemAs<Button>(1065)) first->SetCheck(BST_CHECKED);
    // Entry 0 is 零头结存, the one mode that CollectPayment accepts for a partial settlement.
    m_balanceMode.SetCurSel(0);
    return TRUE;
}

// Relies on the value statics having consecutive ids from 1029 in the order of kSummaryWords. In
// the template the second value starts 54 units right of the caption (114 - 60), so blanks are
// added after the first word until the text is that wide in pixels, plus the indent. A word that
// already reaches past the next start gets no blank, and the next word follows directly.
void SFXX_CounterCharge::PlaceSummaryCaptions() {
    // The caption 1028 is one text: each word is padded with blanks to start over its value
    // static, measured in the font this machine shows it in.
    Wnd* caption = GetDlgItem(kSummaryCaption);
    if (!caption) return;
    const QFontMetrics metrics(caption->GetWidget()->font());
    const Rect box = SkinDialog::ChildRect(*this, kSummaryCaption);
    QString text;
    for (int i = 0; i < int(std::size(kSummaryWords)); ++i) {
        const Rect value = SkinDialog::ChildRect(*this, kSummaryFirstValue + i);
        const int start = value.left - box.left + kSummaryIndent;
        while (metrics.horizontalAdvance(text) < start) text += QLatin1Char(' ');
        text += QString::fromUtf8(kSummaryWords[i]);
    }
    caption->SetWindowTextW(text);
}

// --- loading chain -----------------------------------------------------------------------

BOOL SFXX_CounterCharge::RefreshPage() { return DictRequests::RequestChargeCategoryList(this); }

// Loading and choosing a customer share the number reply: it asks for the balance in both cases.
// While no customer is chosen the id sent is -1, and a balance reply with an id below 1 just
// clears the charge fields.
void SFXX_CounterCharge::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_CHARGE_CATEGORY_LIST:
        // Filled once only, so a later refresh keeps the cashier's choice, while the office
        // request still goes out and the chain continues.
        if (m_category.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &m_category, &m_scratch);
        m_block.RequestOffices();
        break;
    case DictRequests::MSG_OFFICE_LIST:
        m_block.OnOfficeReply(data, length, &m_scratch);
        break;
    case DictRequests::MSG_INVOICE_CODE_LIST:
        m_block.OnCodeReply(data, length, &m_scratch);
        break;
    case DictRequests::MSG_INVOICE_NUMBER_LIST:
        m_block.OnNumberReply(data, length, &m_scratch);
        RequestBalance();
        break;
    case MSG_SEARCH_CUSTOMER_NO:
    case MSG_SEARCH_CUSTOMER_NAME:
    case MSG_SEARCH_METER_ADDRESS:
    case MSG_SEARCH_MOBILE:
    case MSG_SEARCH_PHONE:
    case MSG_SEARCH_ID_CARD:
        OnSearchReply(data, length);
        break;
    case MSG_CUSTOMER_ARREARS:
        OnArrearsReply(data, length);
        break;
    case MSG_CUSTOMER_BALANCE:
        OnBalanceReply(data, length);
        break;
    case MSG_COUNTER_CHARGE:
        OnChargeReply(data, length);
        break;
    default:
        break;
    }
}

// --- search -------------------------------------------------------------------------------

void SFXX_CounterCharge::OnSearchCategory(int radioId) {
    // Choosing a category changes the prompt and moves the focus to the input; no search starts
    // until 查询 is pressed.
    for (const Category& c : kCategories) {
        if (c.radio != radioId) continue;
        SetDlgItemText(1011, GbkText::FromUtf8(c.prompt));
        if (Wnd* edit = GetDlgItem(1023)) edit->SetFocus();
        return;
    }
}

void SFXX_CounterCharge::SearchCustomers() {
    UpdateData(TRUE);
    m_searchText = CRuntime::TrimBlanks(m_searchText);
    // The trimmed text has to reach the edit now, because SearchByCustomerNo and SearchByText read
    // the controls again and would bring the blanks back.
    UpdateData(FALSE);
    if (m_searchText.isEmpty()) return;
    for (const Category& c : kCategories) {
        auto* radio = GetDlgItemAs<Button>(c.radio);
        if (!radio || radio->GetCheck() != BST_CHECKED) continue;
        if (c.code == MSG_SEARCH_CUSTOMER_NO) {
            SearchByCustomerNo();
        } else {
            SearchByText(c.code);
        }
        return;
    }
}

// The fuzzy check box plays no part here. A text that does not yield a number of at least 1 sends
// nothing, and the lists stay as they are.
BOOL SFXX_CounterCharge::SearchByCustomerNo() {
    UpdateData(TRUE);
    const int number = CRuntime::Atoi(m_searchText);
    if (number < 1) return FALSE;
    RequestBlock block = Request(MSG_SEARCH_CUSTOMER_NO);
    block.AddInt(number);
    return Send(block);
}

// The parameters carry no names, so their order is what the request means: the quoted text, the
// fuzzy flag as 1 or 0, then the text once more as ClipText returns it.
BOOL SFXX_CounterCharge::SearchByText(uint32_t code) {
    UpdateData(TRUE);
    RequestBlock block = Request(code);
    block.AddParam(SqlQuote(m_searchText));
    block.AddParam(m_fuzzy ? "1" : "0");
    block.AddParam(ClipText(m_searchText));
    return Send(block);
}

// Rows out of range are ignored, so callers may pass -1 or a row number left over from a longer
// list.
void SFXX_CounterCharge::MarkSearchRow(int row, bool mark) {
    if (row < 0 || row >= m_searchList.GetItemCount()) return;
    m_searchList.SetItemText(row, 0, mark ? QByteArray(">") : QByteArray());
}

void SFXX_CounterCharge::OnSearchReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_searchList, &m_scratch, &m_currentSearchRow);
    if (m_searchList.GetItemCount() < 1) {
        // Without a match the previous customer's arrears and amounts must not stay on the page,
        // where they could still be charged.
        ClearCharge();
        if (Wnd* pay = GetDlgItem(1008)) pay->EnableWindow(FALSE);
        return;
    }
    // The old marker is removed before the current row is overwritten, as its position is known
    // from nowhere else.
    MarkSearchRow(m_currentSearchRow, false);
    m_currentSearchRow = 0;
    m_searchList.EnsureVisible(0, FALSE);
    m_searchList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    MarkSearchRow(0, true);
    // The item data of a search row is the customer id; the later requests and the check in
    // OnBalanceReply use it.
    m_customerId = int(LPARAM(m_searchList.GetItemData(0)));
    RequestArrears();
}

// Follows a click on the search list. A click that leaves no row selected clears the charge
// instead of keeping the former customer; otherwise the marker moves and the arrears of the new
// row are requested, which restarts the chain down to the totals.
void SFXX_CounterCharge::SelectCustomer() {
    MarkSearchRow(m_currentSearchRow, false);
    const int row = m_searchList.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) {
        ClearCharge();
        return;
    }
    m_currentSearchRow = row;
    MarkSearchRow(row, true);
    m_customerId = int(LPARAM(m_searchList.GetItemData(row)));
    RequestArrears();
}

// The id goes as text with a blank on either side, such as " 123 ", and not through AddInt.
BOOL SFXX_CounterCharge::RequestArrears() {
    RequestBlock block = Request(MSG_CUSTOMER_ARREARS);
    block.AddParam(" " + QByteArray::number(m_customerId) + " ");
    return Send(block);
}

BOOL SFXX_CounterCharge::RequestBalance() {
    RequestBlock block = Request(MSG_CUSTOMER_BALANCE);
    block.AddParam(" " + QByteArray::number(m_customerId) + " ");
    return Send(block);
}

void SFXX_CounterCharge::OnArrearsReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_arrears, &m_scratch, &m_currentArrears);
    m_arrears.ClearRowColors();
    const int rows = m_arrears.GetItemCount();
    for (int row = 0; row < rows; ++row) {
        // Full settlement is the default; the cashier deselects rows to settle only a part.
        m_arrears.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
        m_arrears.SetRowColors(row, RGB(255, 255, 0), RGB(255, 0, 0));
    }
    m_arrears.Invalidate(TRUE);
    // The numbers' reply asks for the balance, whose reply computes the totals.
    m_block.RequestNumbers();
}

// The last row of the reply holds the customer id and then the balance. An id that is not the
// current customer's, for instance after another row was clicked meanwhile, clears the charge, so
// that one customer's balance is not set against another's arrears.
void SFXX_CounterCharge::OnBalanceReply(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    const int id = cells.isEmpty() ? 0 : CRuntime::Atoi(cells[0]);
    if (id < 1 || id != m_customerId) {
        ClearCharge();
        return;
    }
    m_lastBalance = cells.value(1);
    // Must come before RecomputeTotals, which starts by reading the controls and would otherwise
    // replace the new balance with the old text of edit 1002.
    UpdateData(FALSE);
    RecomputeTotals();
}

// --- totals -------------------------------------------------------------------------------

int SFXX_CounterCharge::FindArrearsColumn(const char* utf8Title) {
    // Columns are found by their title, converted to GBK: through the skinned header if it has
    // been created, else by comparing the column texts. The result is -1 if no title matches.
    const QByteArray title = GbkText::FromUtf8(utf8Title);
    if (m_arrears.Header().IsCreated()) return m_arrears.Header().FindColumnByCaption(title);
    for (int c = 0; c < m_arrears.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        if (m_arrears.GetColumn(c, &column) && column.text == title) return c;
    }
    return -1;
}

// Empty when nothing is selected; every BalanceModeHas test is then false.
QByteArray SFXX_CounterCharge::BalanceModeText() const {
    const int sel = m_balanceMode.GetCurSel();
    return sel < 0 ? QByteArray() : m_balanceMode.GetLBText(sel);
}

bool SFXX_CounterCharge::BalanceModeHas(const char* utf8Word) const { return BalanceModeText().contains(GbkText::FromUtf8(utf8Word)); }

// Sums the selected rows and derives the amount due and the proposed payment. Example in mode
// 零头结存: rows adding up to 45.30 with a last balance of 3.10 give 42.20 due and 43.00 proposed, and
// RecomputeChange then turns the surplus of 0.80 into prepayment. An amount the cashier has typed
// is replaced on each call.
void SFXX_CounterCharge::RecomputeTotals() {
    UpdateData(TRUE);
    // ClearCharge also empties the arrears list, so callers that only react to a selection check
    // for a selected row first.
    if (m_arrears.GetItemCount() < 1 || m_arrears.GetSelectedCount() < 1) {
        ClearCharge();
        return;
    }
    int count = 0;
    int64_t volume = 0;  // the sum of the rows' whole tons, which may pass an int
    Money base;
    Money surcharge;
    Money penalty;
    for (int row = m_arrears.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_arrears.GetNextItem(row, LVNI_SELECTED)) {
        const int cVolume = FindArrearsColumn("发生水量");
        const int cBase = FindArrearsColumn("基本水费");
        const int cSurcharge = FindArrearsColumn("附加费");
        const int cPenalty = FindArrearsColumn("违约金");
        // One missing title clears everything, since a sum without that column would charge too
        // little.
        if (cVolume < 0 || cBase < 0 || cSurcharge < 0 || cPenalty < 0) {
            ClearCharge();
            return;
        }
        volume += CRuntime::Atoi(m_arrears.GetItemText(row, cVolume));
        base += Money::Parse(m_arrears.GetItemText(row, cBase));
        surcharge += Money::Parse(m_arrears.GetItemText(row, cSurcharge));
        penalty += Money::Parse(m_arrears.GetItemText(row, cPenalty));
        ++count;
    }
    const Money total = (penalty + surcharge) + base;
    const QByteArray yuan = GbkText::FromUtf8("元");
    SetDlgItemText(1029, QByteArray::number(count) + GbkText::FromUtf8("笔"));
    SetDlgItemText(1030, QByteArray::number(m_customerId));
    SetDlgItemText(1031, QByteArray::number(volume) + GbkText::FromUtf8("吨"));
    SetDlgItemText(1032, base.Format() + yuan);
    SetDlgItemText(1033, surcharge.Format() + yuan);
    SetDlgItemText(1034, penalty.Format() + yuan);
    SetDlgItemText(1035, total.Format() + yuan);

    m_baseFee = base.Format();
    m_surcharge = surcharge.Format();
    m_penalty = penalty.Format();
    // These modes leave the balance out and charge the full total. In the others a credit lowers
    // the amount due and a debt raises it: 45.30 with a balance of -2.00 gives 47.30.
    if (BalanceModeHas("不算结存")) {
        m_amountDue = total.Format();
    } else {
        m_amountDue = (total - Money::Parse(m_lastBalance)).Format();
    }
    // The amount received proposed: the two-decimal amount due raised to the whole yuan.
    m_received = Money::Parse(m_amountDue).Ceil().Format();
    UpdateData(FALSE);
    // Off when the balance covers the arrears: 45.30 less a balance of 60.00 is -14.70, and there
    // is nothing to collect. RecomputeChange sets the button again by its stricter test.
    if (Wnd* pay = GetDlgItem(1008)) pay->EnableWindow(Money::Parse(m_amountDue).IsPositive());
    RecomputeChange();
}

// Puts the page in the state without a customer. The search rows, the search text and the running
// total are kept; the list marker goes, and the id of -1 makes SendChargeCommit refuse.
void SFXX_CounterCharge::ClearCharge() {
    m_arrears.DeleteAllItems();
    m_customerId = -1;
    MarkSearchRow(m_currentSearchRow, false);
    m_currentSearchRow = -1;
    m_currentArrears = -1;
    for (QByteArray* field : {&m_prepayment, &m_lastBalance, &m_baseFee, &m_received, &m_amountDue, &m_change, &m_penalty,
                              &m_note, &m_surcharge}) {
        field->clear();
    }
    if (Wnd* pay = GetDlgItem(1008)) pay->EnableWindow(FALSE);
    UpdateData(FALSE);
}

// --- payment ------------------------------------------------------------------------------

void SFXX_CounterCharge::RecomputeChange() {
    // Splits the surplus d, received less due, into prepayment and change, which together always
    // make up d. With 50.00 received for 42.20, d is 7.80: 零头结存 keeps 0.80 and returns 7.00, 全额找零
    // returns 7.80, and 全额结存 keeps 7.80.
    UpdateData(TRUE);
    const Money received = Money::Parse(m_received);
    const Money due = Money::Parse(m_amountDue);
    const Money d = received - due;
    Money prepayment;
    Money change;
    // The test is for contained words, so 不算结存(零头结存) takes this branch too; whether the balance
    // counts was already settled in the amount due.
    if (BalanceModeHas("零头结存")) {
        prepayment = d - d.Floor();
        change = d - prepayment;
    } else if (BalanceModeHas("全额找零")) {
        // The prepayment stays at zero.
        change = d;
    } else {
        // Reached by 全额结存 in both its forms, and also when no mode is selected.
        prepayment = d;
    }
    m_prepayment = prepayment.Format();
    m_change = change.Format();
    // Judged on the texts just formatted, the same rounded amounts that SendChargeCommit reads and
    // sends.
    const bool payable = Money::Parse(m_amountDue).IsPositive() && Money::Parse(m_received).IsPositive() &&
                         !Money::Parse(m_prepayment).IsNegative() && !Money::Parse(m_change).IsNegative();
    if (Wnd* pay = GetDlgItem(1008)) pay->EnableWindow(payable);
    UpdateData(FALSE);
}

// The item data of an arrears row is the id of that charge; the ids come in list order.
QList<QByteArray> SFXX_CounterCharge::SelectedArrearsIds() const {
    QList<QByteArray> ids;
    for (int row = m_arrears.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_arrears.GetNextItem(row, LVNI_SELECTED)) {
        ids.append(QByteArray::number(int(LPARAM(m_arrears.GetItemData(row)))));
    }
    return ids;
}

// The checks run from the invoice group to the selection to the balance mode, and the first that
// fails ends the attempt with nothing sent.
void SFXX_CounterCharge::CollectPayment() {
    UpdateData(TRUE);
    if (!m_block.CheckBeforeIssue()) return;
    const QList<QByteArray> ids = SelectedArrearsIds();
    if (ids.isEmpty()) return;
    // Fewer ids than rows means that some arrears stay open.
    if (ids.size() < m_arrears.GetItemCount()) {
        // Partial settlement.
        if (BalanceModeText() != GbkText::FromUtf8("零头结存")) {
            // The mode was compared as a whole, not by contained word, so 不算结存(零头结存) is turned
            // down here as well.
            InvoiceNumberBlock::Tell("  部分销帐时，结存方式只能选择：零头结存.");
            return;
        }
        if (Money::Parse(m_prepayment) >= Money::Yuan(1)) {
            InvoiceNumberBlock::Tell("  部分销帐时，本次预收不能大于: 1.00元 ");
            return;
        }
    }
    // The request has exactly kMaxMonths places for ids; SendChargeCommit would leave out a ninth
    // while its fee was still in the amounts.
    if (ids.size() > kMaxMonths) {
        const QByteArray text =
            QByteArray("  受发票容量限制,一次只能处理") + QByteArray::number(kMaxMonths) + "个月水费.";
        InvoiceNumberBlock::Tell(text.constData());
        return;
    }
    // A negative balance is a debt. With -5.00 and a mode that ignores the balance, the amount due
    // would not contain the 5.00.
    if (Money::Parse(m_lastBalance).IsNegative() && BalanceModeHas("不算结存")) {
        InvoiceNumberBlock::Tell("  用户结存为负时，不能选择<不算结存>方式.");
        return;
    }
    if (m_arrears.GetItemCount() >= 1) SendChargeCommit(1, ids);
}

// Gives -1 when nothing is selected, which is then sent in place of an id.
int SFXX_CounterCharge::SelectedComboData(const ComboBox& combo) const {
    const int sel = combo.GetCurSel();
    return sel < 0 ? -1 : int(LPARAM(combo.GetItemData(sel)));
}

// Reads the amounts from the controls again and tests them itself, whatever the state of the
// button. FALSE means that a test failed and nothing was sent, or is what Send returned.
BOOL SFXX_CounterCharge::SendChargeCommit(int flag, const QList<QByteArray>& ids) {
    UpdateData(TRUE);
    const Money due = Money::Parse(m_amountDue);
    const Money received = Money::Parse(m_received);
    const Money prepayment = Money::Parse(m_prepayment);
    const Money change = Money::Parse(m_change);
    const Money penalty = Money::Parse(m_penalty);
    if (m_customerId <= 0) return FALSE;
    if (!due.IsPositive()) return FALSE;
    if (!received.IsPositive()) return FALSE;
    // The payment must cover the amount due; there is no part payment of the selected rows.
    if (!(due <= received)) return FALSE;
    if (prepayment.IsNegative()) return FALSE;
    if (change.IsNegative()) return FALSE;
    if (penalty.IsNegative()) return FALSE;

    RequestBlock block = Request(MSG_COUNTER_CHARGE);
    // The ids fill a fixed number of places so that the parameters after them keep their
    // positions: three ids are followed by five times -1.
    for (int i = 0; i < kMaxMonths; ++i) block.AddParam(i < ids.size() ? ids[i] : QByteArray("-1"));
    block.AddInt(m_customerId);
    block.AddInt(EmployeeNumber());
    block.AddInt(m_block.OfficeId());
    block.AddInt(SelectedComboData(m_category));
    block.AddParam("'" + BalanceModeText() + "'");
    block.AddParam(due.Format());
    block.AddParam(received.Format());
    // Parsed and formatted again, because this text came from the server and not from
    // Money::Format like the computed amounts.
    block.AddParam(Money::Parse(m_lastBalance).Format());
    block.AddParam(prepayment.Format());
    block.AddParam(change.Format());
    block.AddParam(penalty.Format());
    block.AddParam(BalanceModeHas("不算结存") ? "1" : "0");
    block.AddInt(m_block.NumberId());
    block.AddParam(SqlQuote(m_block.NumberText()));
    block.AddParam(SqlQuote(m_note));
    block.AddInt(flag);
    return Send(block);
}

// A reply without a row changes nothing on the page. With a row, both a refusal and a success end
// in a new search, so the arrears shown are what the server holds after the attempt.
void SFXX_CounterCharge::OnChargeReply(const uint8_t* data, int length) {
    const InvoiceNumberBlock::Outcome outcome = InvoiceNumberBlock::ReadOutcome(data, length, &m_scratch);
    if (!outcome.hasRow) return;
    if (outcome.Refused()) {
        InvoiceNumberBlock::ShowRefusal(outcome);
    } else {
        // Brings in the running total as it stands in its edit, where the cashier can change it.
        // It grows by the cash kept: 100.00 with 50.00 received and 7.00 returned becomes 143.00.
        UpdateData(TRUE);
        m_runningTotal =
            ((Money::Parse(m_runningTotal) + Money::Parse(m_received)) - Money::Parse(m_change)).Format();
        UpdateData(FALSE);
        InvoiceNumberBlock::OpenAddress(outcome);
    }
    // Comes last because the replies to this search overwrite the received amount and the change
    // that the running total was computed from.
    SearchCustomers();
}

void SFXX_CounterCharge::ResetRunningTotal() {
    UpdateData(TRUE);
    m_runningTotal = "0.00";
    UpdateData(FALSE);
}

void SFXX_CounterCharge::OnLockInvoiceCode() {
    // Brings the check box into m_lock, which m_block reads through the pointer it was given.
    UpdateData(TRUE);
    m_block.ApplyLock();
}

// --- notifications ------------------------------------------------------------------------

BOOL SFXX_CounterCharge::OnCommand(int id, int code) {
    // The notification code is tested along with the id, since the numeric codes of different
    // control classes can coincide.
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case 1065:
        case 1066:
        case 1067:
        case 1068:
        case 1069:
        case 1070:
            OnSearchCategory(id);
            return TRUE;
        case 1003:
            SearchCustomers();
            return TRUE;
        case 1022:
            OnLockInvoiceCode();
            return TRUE;
        case 1004:
            ResetRunningTotal();
            return TRUE;
        case 1008:
            CollectPayment();
            return TRUE;
        default:
            break;
        }
    }
    if (code == int(CBN_SELCHANGE)) {
        // Another mode can change the amount due itself, so the totals are computed anew and not
        // just the split of the surplus.
        if (id == 1021) {
            RecomputeTotals();
            return TRUE;
        }
        if (id == 1025) {
            // The number reply asks for the balance again, so choosing another invoice code also
            // renews the amounts and the proposed payment.
            m_block.RequestNumbers();
            return TRUE;
        }
    }
    // Only the split is computed here; RecomputeTotals would overwrite the amount being typed.
    if (code == int(EN_CHANGE) && id == 1018) {
        RecomputeChange();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL SFXX_CounterCharge::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == 1010 && header->code == NM_CLICK) {
        SelectCustomer();
        *result = 0;
        return TRUE;
    }
    if (id == 1014 && header->code == NM_CLICK) {
        // A click that leaves nothing selected is passed over, because RecomputeTotals would then
        // clear the customer and the list.
        if (m_arrears.GetSelectedCount() >= 1) RecomputeTotals();
        *result = 0;
        return TRUE;
    }
    if (id == 1014 && header->code == LVN_ITEMCHANGED) {
        // The totals follow the selection, by keyboard as by mouse, so that the amounts sent
        // belong to the rows booked.
        const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
        // The exclusive or leaves the selected bit set only if it flipped, so a row that merely
        // gains or loses the focus causes no new sum and keeps a typed amount.
        if ((nm->uChanged & LVIF_STATE) && ((nm->uNewState ^ nm->uOldState) & LVIS_SELECTED) &&
            m_arrears.GetSelectedCount() >= 1) {
            RecomputeTotals();
        }
        *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

// --- painting and mouse -------------------------------------------------------------------

void SFXX_CounterCharge::OnMouseMove(UINT flags, Point pt) {
    // A mouse move that reaches the page itself means the pointer has left these combos, so their
    // highlight is dropped.
    for (SkinComboBox* combo : {&m_category, &m_balanceMode, &m_office, &m_number}) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    ModulePage::OnMouseMove(flags, pt);
}
