/*
 * Provides two review dialogs from one class: a Config row picks the step type, template, request
 * codes and time rule, and the class adds the four fields that both share. Its overrides serve the
 * base dialog: ReadRecord turns the cells of a loaded record into members, DoDataExchange moves
 * them to and from the controls, CheckFields limits the texts, and AddActionParams writes the
 * members into a request. Both templates use the same control ids, so none of this code asks which
 * review is running.
 */
#include "YKBZ_Review.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"

#include <algorithm>

namespace {

using R = YKBZ_Review;

// The twins' templates differ only in a few units.
#define REVIEW_ITEMS(name, caption, width)                                                                        \
    constexpr DlgItemTemplate name[] = {                                                                             \
        {1000, CtlKind::Static, caption, SS_LEFT, 22, 12, 80, 10},                                                \
        {R::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, (width) - 27, 8, 13, 13},            \
        {1030, CtlKind::Static, "业务编号:", ItemStyle::kLabelRight, 18, 42, 48, 9},                                        \
        {R::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 70, 40, 90, 12},                   \
        {1031, CtlKind::Static, "审核日期:", ItemStyle::kLabelRight, 170, 42, 48, 9},                                       \
        {R::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 222, 40, 90, 12},     \
        {1032, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 18, 64, 48, 9},                                            \
        {R::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 62, (width) - 100, 12},                                 \
        {1033, CtlKind::Static, "留言:", ItemStyle::kLabelRight, 18, 86, 48, 9},                                            \
        {R::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 84, (width) - 100, 12},                              \
        {R::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, (width) / 2 - 110, 124, 46, 16},                     \
        {R::IDC_REJECT, CtlKind::Button, "驳回", ItemStyle::kButton, (width) / 2 - 52, 124, 46, 16},                    \
        {R::IDC_SUBMIT, CtlKind::Button, "提交", ItemStyle::kButton, (width) / 2 + 6, 124, 46, 16},                     \
        {R::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, (width) / 2 + 64, 124, 46, 16},                     \
    }

// The width places the items. 348 puts the close box at 321, makes the note 248 wide and starts
// the save button at 348 / 2 - 110 = 64. For 345 these are 318, 245 and 62, as the division drops
// the half.
REVIEW_ITEMS(kApplicationReviewItems, "业务审核", 348);
REVIEW_ITEMS(kFinalReviewItems, "决算审核", 345);

#undef REVIEW_ITEMS

}  // namespace

// The dialog width here must equal the one given to REVIEW_ITEMS, or the buttons are no longer
// centred and the close box leaves its corner.
const DialogTemplate YKBZ_Review::kApplicationReviewTemplate{166, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 348, 156, "",
                                                             PackedItems<kApplicationReviewItems>};
const DialogTemplate YKBZ_Review::kFinalReviewTemplate{174, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 345, 156, "",
                                                       PackedItems<kFinalReviewItems>};

// In the action rows the last value is true for reject and submit, which end the dialog, and false
// for save. View-only mode disables all three and leaves the close buttons working. The twin below
// has its own codes, and they do not follow the same order: reject comes before submit here (8695,
// 8696) but after it there (8867, 8865).
const YKBZ_StepDialog::Config YKBZ_Review::kApplicationReview{
    .stepType = 70,
    .caption = "业务审核",
    .dialogTemplate = &kApplicationReviewTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {},
    .loadCode = 8684,
    .afterLoad = {},
    .actions = {{IDC_SAVE, 8694, 0, false}, {IDC_REJECT, 8695, 4, true}, {IDC_SUBMIT, 8696, 3, true}},
    .viewOnlyDisabled = {IDC_SAVE, IDC_REJECT, IDC_SUBMIT},
    .combos = {},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_NOTE, IDC_MESSAGE},
    .dayWithPressTime = false,
};

// Its reject is 8867; an answer echoed as 8866 belongs to nothing here.
const YKBZ_StepDialog::Config YKBZ_Review::kFinalReview{
    .stepType = 110,
    .caption = "决算审核",
    .dialogTemplate = &kFinalReviewTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {},
    .loadCode = 8854,
    .afterLoad = {},
    .actions = {{IDC_SAVE, 8864, 0, false}, {IDC_REJECT, 8867, 4, true}, {IDC_SUBMIT, 8865, 3, true}},
    .viewOnlyDisabled = {IDC_SAVE, IDC_REJECT, IDC_SUBMIT},
    .combos = {},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_NOTE, IDC_MESSAGE},
    .dayWithPressTime = true,
};

// The current time is the starting value, so a record that brings no date cell still leaves a
// usable one in the field.
YKBZ_Review::YKBZ_Review(const Config& config) : YKBZ_StepDialog(config), m_date(Clock::Now()) {}

YKBZ_Review::~YKBZ_Review() = default;

void YKBZ_Review::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

// Cell 0 is skipped, and cells after the fifth are ignored. A short record fills what it has:
// three cells give last = 2, so number and date are set while note and message keep their values.
// An empty record gives last = -1 and the loop does not run.
void YKBZ_Review::ReadRecord(const QList<QByteArray>& cells) {
    const int last = std::min<int>(4, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        switch (i) {
        case 1: m_businessNumberText = cells[i]; break;
        case 2: m_date = ReadDate(cells[i]); break;
        case 3: m_note = cells[i]; break;
        case 4: m_message = cells[i]; break;
        default: break;
        }
    }
}

// The message is checked only once the note has passed.
bool YKBZ_Review::CheckFields() { return CheckLength(IDC_NOTE, m_note) && CheckLength(IDC_MESSAGE, m_message); }

// The order of the five values is fixed, with the operator between note and message. Save, reject
// and submit send the same values, so the action itself is not looked at.
void YKBZ_Review::AddActionParams(RequestBlock& block, const Action&) {
    block.AddParam(m_businessNumberText);
    // ActionDate applies the time rule of the configuration. With yesterday in the field and a
    // press at 14:30, step 110 sends yesterday 14:30, while step 70 sends the time held in the
    // field.
    block.AddParam(DateLiteral(ActionDate(m_date)));
    block.AddParam(TextLiteral(m_note));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}
