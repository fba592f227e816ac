/*
 * Runs the two charging steps, budget and final, with one class: a Twin picks the config, the
 * request code of the detail list and the wording of the amount column and total label. After the
 * record is loaded, the config's follow-up link calls RequestDetails, and OnOwnReply fills the
 * list from the answer and shows the total and the part already charged. The amount sent with an
 * action is not stored anywhere; Total adds it up again from the list's rows. That makes the list,
 * found by its column titles, the source of every sum shown or sent.
 */
#include "YKBZ_Charge.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "YKBZ_EditDialog.h"

#include <algorithm>

namespace {

using C = YKBZ_Charge;

constexpr DWORD kChargeList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

// Both dialogs share this layout, and everything below the list is placed from the bottom edge.
// With a height of 309 the list is 139 high and ends at 199, and the totals start at 205; the
// height must stay well above 170 or the list has no room. The buttons are placed from the middle:
// a width of 443 puts the first at 221 - 118 = 103.
#define CHARGE_ITEMS(name, caption, width, height)                                                                 \
    constexpr DlgItemTemplate name[] = {                                                                              \
        {1000, CtlKind::Static, caption, SS_LEFT, 22, 12, 80, 10},                                                 \
        {C::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, (width) - 27, 8, 13, 13},             \
        {1030, CtlKind::Static, "业务编号:", ItemStyle::kLabelRight, 14, 42, 44, 9},                                         \
        {C::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 62, 40, 90, 12},                    \
        {1031, CtlKind::Static, "收费日期:", ItemStyle::kLabelRight, 160, 42, 44, 9},                                        \
        {C::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 208, 40, 80, 12},      \
        {1032, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 292, 42, 44, 9},                                        \
        {C::IDC_CATEGORY, CtlKind::ComboBox, "", ItemStyle::kDropList, 340, 40, 80, 120},                                  \
        {C::IDC_DETAILS, CtlKind::ListCtrl, "", kChargeList, 14, 60, (width) - 28, (height) - 170},                \
        {C::IDC_TOTAL, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 14, (height) - 104, 200, 10},                    \
        {C::IDC_CHARGED, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 220, (height) - 104, 200, 10},                 \
        {1033, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 14, (height) - 84, 44, 9},                                  \
        {C::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 62, (height) - 86, (width) - 80, 12},                        \
        {1034, CtlKind::Static, "留言:", ItemStyle::kLabelRight, 14, (height) - 64, 44, 9},                                  \
        {C::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 62, (height) - 66, (width) - 80, 12},                     \
        {C::IDC_CHARGE, CtlKind::Button, "收费", ItemStyle::kButton, (width) / 2 - 118, (height) - 36, 50, 16},          \
        {C::IDC_REJECT, CtlKind::Button, "驳回", ItemStyle::kButton, (width) / 2 - 58, (height) - 36, 50, 16},           \
        {C::IDC_PRINT, CtlKind::Button, "打印明细", ItemStyle::kButton, (width) / 2 + 2, (height) - 36, 56, 16},         \
        {C::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, (width) / 2 + 68, (height) - 36, 50, 16},            \
    }

CHARGE_ITEMS(kBudgetChargeItems, "预算收费", 443, 309);
CHARGE_ITEMS(kFinalChargeItems, "决算收费", 499, 303);

#undef CHARGE_ITEMS

// The config table holds a plain function taking a Wnd, so the cast finds the way back to the
// charge dialog; a null pointer or another class gives FALSE and sends nothing. The code passed in
// is ignored because RequestDetails uses the one in the twin.
BOOL ChargeDetailsLink(Wnd* dialog, uint32_t) {
    auto* charge = dynamic_cast<YKBZ_Charge*>(dialog);
    return charge ? charge->RequestDetails() : FALSE;
}

const ListSetup kChargeListSetup{.pickHeader = true, .textBackground = YKBZ_EditDialog::kTextBackground};

// Pads on the left with spaces to 12 characters: a text such as 1234.50 has 7 and gets five spaces
// in front. A text of 12 or more is returned whole and never cut. Both the labels and the request
// parameters use this form.
QByteArray ChargeAmount(const Money& amount) {
    const QByteArray text = amount.Format();
    return text.size() >= 12 ? text : QByteArray(12 - text.size(), ' ') + text;
}

using ChargeAnswer = YKBZ_StepDialog::AnswerKind;

}  // namespace

const DialogTemplate YKBZ_Charge::kBudgetChargeTemplate{170, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 443, 309, "",
                                                        PackedItems<kBudgetChargeItems>};
const DialogTemplate YKBZ_Charge::kFinalChargeTemplate{175, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 499, 303, "",
                                                       PackedItems<kFinalChargeItems>};

// 收费 answers as a completion and always ends on success; 驳回 as a review; 打印明细 never ends.
const YKBZ_StepDialog::Config YKBZ_Charge::kBudgetChargeConfig{
    .stepType = 80,
    .caption = "预算收费",
    .dialogTemplate = &kBudgetChargeTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{DictRequests::MSG_CHARGE_CATEGORY_LIST, IDC_CATEGORY, DictRequests::RequestChargeCategoryList}},
    .loadCode = 8714,
    .afterLoad = {{8734, 0, ChargeDetailsLink}},
    .actions = {{IDC_CHARGE, 8724, 3, true, true, ChargeAnswer::kCompletion},
                {IDC_REJECT, 8725, 4, true, false, ChargeAnswer::kReview},
                {IDC_PRINT, 8726, 0, false, false, ChargeAnswer::kPrint}},
    .viewOnlyDisabled = {IDC_CHARGE, IDC_REJECT},
    .combos = {IDC_CATEGORY},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_NOTE, IDC_MESSAGE},
    .dayWithPressTime = true,
};

// Has the same shape as the budget config with its own step type, template and request codes, and
// without the outline around the business number. A change to how the buttons behave has to be
// made in both tables.
const YKBZ_StepDialog::Config YKBZ_Charge::kFinalChargeConfig{
    .stepType = 120,
    .caption = "决算收费",
    .dialogTemplate = &kFinalChargeTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{DictRequests::MSG_CHARGE_CATEGORY_LIST, IDC_CATEGORY, DictRequests::RequestChargeCategoryList}},
    .loadCode = 8884,
    .afterLoad = {{8894, 0, ChargeDetailsLink}},
    .actions = {{IDC_CHARGE, 8904, 3, true, true, ChargeAnswer::kCompletion},
                {IDC_REJECT, 8905, 4, true, false, ChargeAnswer::kReview},
                {IDC_PRINT, 8906, 0, false, false, ChargeAnswer::kPrint}},
    .viewOnlyDisabled = {IDC_CHARGE, IDC_REJECT},
    .combos = {IDC_CATEGORY},
    .outlined = {IDC_NOTE, IDC_MESSAGE},
    .dayWithPressTime = true,
};

// The details code here must equal the afterLoad code of the config it points to. RequestDetails
// sends this one and OnOwnReply accepts only this one.
const YKBZ_Charge::Twin YKBZ_Charge::kBudgetCharge{&kBudgetChargeConfig, 8734, "预算金额", "预算金额合计:"};
const YKBZ_Charge::Twin YKBZ_Charge::kFinalCharge{&kFinalChargeConfig, 8894, "决算金额", "决算金额合计:"};

// The twin's config is dereferenced for the base class before anything else is set up, so a twin
// must always carry one. The date holds the current time until a record replaces it.
YKBZ_Charge::YKBZ_Charge(const Twin& twin) : YKBZ_StepDialog(*twin.config), m_twin(twin), m_date(Clock::Now()) {}

YKBZ_Charge::~YKBZ_Charge() = default;

// The category is left out because its choice is read from the combo box itself.
void YKBZ_Charge::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

// The list is set up first, and if that fails the combo box is not tried and FALSE is returned.
BOOL YKBZ_Charge::SetupStepControls() {
    return kChargeListSetup.SetUp(m_details, *this, IDC_DETAILS) && SetUpCombo(m_category, IDC_CATEGORY);
}

// Asks with the business number the dialog holds, not with the text in the edit field. The return
// value tells only how the sending went; the rows arrive later in OnOwnReply.
BOOL YKBZ_Charge::RequestDetails() {
    RequestBlock block(kKind, GetSafeHwnd(), m_twin.detailsCode);
    block.AddInt(BusinessNumber());
    return MainLink::Send(block);
}

// Cell 0 is skipped, and a short row leaves the later fields alone: three cells set the number and
// the date but not the category, note or message.
void YKBZ_Charge::ReadRecord(const QList<QByteArray>& cells) {
    const int last = std::min<int>(5, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        switch (i) {
        case 1: m_businessNumberText = cells[i]; break;
        case 2: m_date = ReadDate(cells[i]); break;
        // Finds the entry by its text, so it depends on the config's chain having filled the
        // category list before the record is loaded.
        case 3: SelectByText(m_category, cells[i]); break;
        case 4: m_note = cells[i]; break;
        case 5: m_message = cells[i]; break;
        default: break;
        }
    }
}

// Returns false, with the caller's value untouched, when the list has no column of the twin's
// amount title. A list with the column but no rows gives true and a zero sum. Every row counts,
// whether its charge flag is set or not.
bool YKBZ_Charge::Total(Money* total) const {
    const int column = YKBZ_EditDialog::Column(m_details, m_twin.amountTitle);
    if (column < 0) return false;
    *total = Money();
    for (int row = 0; row < m_details.GetItemCount(); ++row) *total += Money::Parse(m_details.GetItemText(row, column));
    return true;
}

// Answers with another code are dropped at once. The list has to be filled before Total is called,
// since both the columns and the amounts are read back from it.
void YKBZ_Charge::OnOwnReply(uint32_t code, const uint8_t* data, int length) {
    if (code != m_twin.detailsCode) return;
    ResultReader::FillListFromResult(data, length, &m_details, &m_scratch, &m_detailsRow);
    Money total;
    if (!Total(&total)) return;
    // The labels are written as UTF-8 in the source and converted before they are joined with the
    // amount, so that the whole text has one encoding.
    SetDlgItemText(IDC_TOTAL, GbkText::FromUtf8(m_twin.totalLabel) + ChargeAmount(total) + GbkText::FromUtf8(" (单位:元)"));
    // This lookup needs no check of its own: Total has just found the same column.
    const int amount = YKBZ_EditDialog::Column(m_details, m_twin.amountTitle);
    const int flag = YKBZ_EditDialog::Column(m_details, "收费标志");
    // Without the flag column the total above is already shown, and only the charged label keeps
    // its former text.
    if (flag < 0) return;
    Money charged;
    for (int row = 0; row < m_details.GetItemCount(); ++row) {
        // Only rows whose flag reads as 1 count as charged. Rows of 100 with flag 1 and 50 with
        // flag 0 show a total of 150 and 100 charged.
        if (CRuntime::Atoi(m_details.GetItemText(row, flag)) == 1) charged += Money::Parse(m_details.GetItemText(row, amount));
    }
    SetDlgItemText(IDC_CHARGED, GbkText::FromUtf8("已收费:") + ChargeAmount(charged) + GbkText::FromUtf8(" (单位:元)"));
}

bool YKBZ_Charge::CheckFields() {
    if (!CheckLength(IDC_NOTE, m_note) || !CheckLength(IDC_MESSAGE, m_message)) return false;
    // Without the amount column or a category nothing goes, without a word.
    Money total;
    // GetCurSel gives -1 while no category is picked. Testing the amount column here matters
    // because AddActionParams does not look at the result of Total.
    if (!Total(&total) || m_category.GetCurSel() < 0) return false;
    // The text goes unquoted: bounded as every text of the step dialogs.
    return CheckLength(IDC_BUSINESS_NUMBER, m_businessNumberText);
}

// The order of the parameters is their only meaning to the receiver. The amount is the sum of all
// rows, as in the total label, and fills two places in a row. It relies on CheckFields having
// refused a list without the amount column.
void YKBZ_Charge::AddActionParams(RequestBlock& block, const Action&) {
    Money total;
    Total(&total);
    // Goes out as text, unlike the application form, which turns its number into an integer first.
    block.AddParam(m_businessNumberText);
    block.AddParam(ChargeAmount(total));
    block.AddParam(ChargeAmount(total));
    block.AddInt(SelectedData(m_category));
    block.AddParam(DateLiteral(ActionDate(m_date)));
    // Here the note comes first and the message last, with the operator between them; the
    // application form sends these two the other way round.
    block.AddParam(TextLiteral(m_note));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}
