/*
 * Lays out and drives the application form: a static template and a config table describe it to
 * YKBZ_StepDialog, and the overrides below supply what is particular to this step. A stored record
 * comes in through ReadRecord, the text fields and the date pass between members and controls in
 * DoDataExchange, and the three combo boxes are read and set directly. An action needs
 * ActionWanted and CheckFields to agree, and AddActionParams then writes the values. ModeOf,
 * OnActionSaved and EndsOnSuccess handle the difference between a new form (module id below 1) and
 * a stored one.
 */
#include "YKBZ_ApplicationForm.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"

#include <algorithm>

namespace {

using F = YKBZ_ApplicationForm;

// Three columns of label and field; the wide fields run across all three.
constexpr int kLabelA = 22, kFieldA = 72, kLabelB = 170, kFieldB = 220, kLabelC = 318, kFieldC = 368;
constexpr int kNarrow = 90, kWide = 394, kLabelW = 48;

// The label starts two units below the row's y and is 9 high, so its text sits level with the text
// of the 12-unit field beside it.
#define LABEL(id, text, x, y) {id, CtlKind::Static, text, ItemStyle::kLabelRight, x, (y) + 2, kLabelW, 9}

// The height of 120 on the combo boxes includes the dropped list; the closed box is only one line
// high. The full name field spans columns B and C: 368 + 90 - 220 gives a width of 238.
constexpr DlgItemTemplate kApplicationFormItems[] = {
    {1000, CtlKind::Static, "业务申请表", SS_LEFT, 22, 12, 80, 10},
    {F::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 462, 8, 13, 13},
    LABEL(1011, "业务编号：", kLabelA, 40),
    {F::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, kFieldA, 40, kNarrow, 12},
    LABEL(1028, "业务类型：", kLabelB, 40),
    {F::IDC_BUSINESS_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, kFieldB, 40, kNarrow, 120},
    LABEL(1029, "申请日期：", kLabelC, 40),
    {F::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, kFieldC, 40, kNarrow, 12},
    LABEL(1030, "营业区域：", kLabelA, 60),
    {F::IDC_AREA, CtlKind::ComboBox, "", ItemStyle::kDropList, kFieldA, 60, kNarrow, 120},
    LABEL(1031, "用户性质：", kLabelB, 60),
    {F::IDC_CATEGORY, CtlKind::ComboBox, "", ItemStyle::kDropList, kFieldB, 60, kNarrow, 120},
    LABEL(1032, "用水人口：", kLabelC, 60),
    {F::IDC_PEOPLE, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_NUMBER, kFieldC, 60, kNarrow, 12},
    LABEL(1033, "用户名称：", kLabelA, 80),
    {F::IDC_USER_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 80, kNarrow, 12},
    LABEL(1034, "用户全名称：", kLabelB, 80),
    {F::IDC_FULL_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldB, 80, kFieldC + kNarrow - kFieldB, 12},
    LABEL(1035, "用户地址：", kLabelA, 100),
    {F::IDC_ADDRESS, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 100, kWide, 12},
    LABEL(1036, "装表位置：", kLabelA, 120),
    {F::IDC_METER_LOCATION, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 120, kWide, 12},
    LABEL(1037, "身份证：", kLabelA, 140),
    {F::IDC_ID_CARD, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 140, kNarrow, 12},
    LABEL(1038, "用户电话：", kLabelB, 140),
    {F::IDC_PHONE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldB, 140, kNarrow, 12},
    LABEL(1039, "用户手机：", kLabelC, 140),
    {F::IDC_MOBILE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldC, 140, kNarrow, 12},
    LABEL(1040, "备注:", kLabelA, 160),
    {F::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 160, kWide, 12},
    LABEL(1041, "留言:", kLabelA, 180),
    {F::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFieldA, 180, kWide, 12},
    {F::IDC_SAVE, CtlKind::Button, "保 存", ItemStyle::kButton, 150, 218, 50, 16},
    {F::IDC_SUBMIT, CtlKind::Button, "提 交", ItemStyle::kButton, 220, 218, 50, 16},
    {F::IDC_CLOSE, CtlKind::Button, "关 闭", ItemStyle::kButton, 290, 218, 50, 16},
};

#undef LABEL

}  // namespace

const DialogTemplate YKBZ_ApplicationForm::kTemplate{159, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 489, 259, "",
                                                     PackedItems<kApplicationFormItems>};

// The table's mode 0 and false for the save button hold only for a stored form: ModeOf replaces
// the mode and EndsOnSuccess the ending when the form is new. The chain fills all three lists,
// which ReadRecord needs before it can select entries by their text.
const YKBZ_StepDialog::Config YKBZ_ApplicationForm::kConfig{
    .stepType = 50,
    .caption = "业务申请表",
    .dialogTemplate = &kTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{MSG_BUSINESS_TYPES, IDC_BUSINESS_TYPE},
              {DictRequests::MSG_BUSINESS_AREA_LIST, IDC_AREA, DictRequests::RequestBusinessAreaList},
              {DictRequests::MSG_CUSTOMER_CATEGORY_LIST, IDC_CATEGORY, DictRequests::RequestCustomerCategoryList}},
    .loadCode = MSG_LOAD_FORM,
    .afterLoad = {},
    .actions = {{IDC_SAVE, MSG_SAVE_FORM, 0, false}, {IDC_SUBMIT, MSG_SUBMIT_FORM, 3, true}},
    .viewOnlyDisabled = {IDC_SAVE, IDC_SUBMIT},
    .combos = {IDC_CATEGORY, IDC_BUSINESS_TYPE, IDC_AREA},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_MESSAGE, IDC_USER_NAME, IDC_FULL_NAME, IDC_ADDRESS, IDC_METER_LOCATION,
                 IDC_ID_CARD, IDC_PHONE, IDC_MOBILE, IDC_PEOPLE, IDC_NOTE},
};

// The date starts as the current time because a new form loads no record that would set it.
YKBZ_ApplicationForm::YKBZ_ApplicationForm() : YKBZ_StepDialog(kConfig), m_date(Clock::Now()) {}

YKBZ_ApplicationForm::~YKBZ_ApplicationForm() = default;

// The combo boxes are absent here because AddActionParams takes their choice straight from the
// controls. CheckFields and AddActionParams read these members, so the controls must have been
// exchanged into them first.
void YKBZ_ApplicationForm::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_USER_NAME, m_userName);
    DDX_Text(dx, IDC_FULL_NAME, m_fullName);
    DDX_Text(dx, IDC_ADDRESS, m_address);
    DDX_Text(dx, IDC_METER_LOCATION, m_meterLocation);
    DDX_Text(dx, IDC_ID_CARD, m_idCard);
    DDX_Text(dx, IDC_PEOPLE, m_people);
    DDX_Text(dx, IDC_PHONE, m_phone);
    DDX_Text(dx, IDC_MOBILE, m_mobile);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

BOOL YKBZ_ApplicationForm::SetupStepControls() {
    return SetUpCombo(m_category, IDC_CATEGORY) && SetUpCombo(m_businessType, IDC_BUSINESS_TYPE) &&
           SetUpCombo(m_area, IDC_AREA);
}

// The base class must run first: it disables the buttons, and enabling the save button before that
// call would be undone. The submit button stays as the base class left it.
void YKBZ_ApplicationForm::ApplyViewOnly() {
    YKBZ_StepDialog::ApplyViewOnly();
    // A form never saved can always be saved.
    if (ModuleId() < 1) {
        if (Wnd* save = GetDlgItem(IDC_SAVE)) save->EnableWindow(TRUE);
    }
}

// Cell 0 is skipped and cells past 15 are ignored. A row of 8 cells gives last = 7, so the fields
// up to the address are filled and the rest keep their values; an empty row gives -1 and the loop
// does not run.
void YKBZ_ApplicationForm::ReadRecord(const QList<QByteArray>& cells) {
    // Cells the row does not have leave their fields as they are.
    const int last = std::min<int>(15, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const QByteArray& cell = cells[i];
        switch (i) {
        case 1: m_businessNumberText = cell; break;
        // The row carries the entry's text, while AddActionParams sends the entry's data, so the
        // list must already be filled when the record arrives.
        case 2: SelectByText(m_businessType, cell); break;
        case 3: m_date = ReadDate(cell); break;
        case 4: SelectByText(m_area, cell); break;
        case 5: m_userName = cell; break;
        case 6: m_fullName = cell; break;
        case 7: m_address = cell; break;
        case 8: m_meterLocation = cell; break;
        case 9: m_idCard = cell; break;
        case 10: m_phone = cell; break;
        case 11: m_mobile = cell; break;
        case 12: SelectByText(m_category, cell); break;
        case 13: m_people = cell; break;
        // The note comes before the message here, but AddActionParams sends the message first; the
        // two orders must not be aligned with each other.
        case 14: m_note = cell; break;
        case 15: m_message = cell; break;
        default: break;
        }
    }
}

// Stops at the first field that fails, so the clerk deals with one refusal at a time. The combo
// boxes and the date are not checked here.
bool YKBZ_ApplicationForm::CheckFields() {
    const std::pair<int, const QByteArray*> before[] = {
        {IDC_USER_NAME, &m_userName}, {IDC_FULL_NAME, &m_fullName}, {IDC_ADDRESS, &m_address},
        {IDC_METER_LOCATION, &m_meterLocation}, {IDC_ID_CARD, &m_idCard}, {IDC_PHONE, &m_phone},
        {IDC_MOBILE, &m_mobile},
    };
    for (const auto& [id, text] : before) {
        if (!CheckLength(id, *text)) return false;
    }
    // The number saturates, so no string of digits comes back into range.
    const int people = CRuntime::Atoi(m_people);
    // Both limits are accepted: 1 and 99999999 pass, 0 and 100000000 are refused.
    if (people < 1 || people > kMaxPeople) {
        Refuse(IDC_PEOPLE, "用水人口数量出错", "提示");
        return false;
    }
    return CheckLength(IDC_MESSAGE, m_message) && CheckLength(IDC_NOTE, m_note);
}

// The parameters are told apart by their order alone, so none may be moved or left out. Save and
// submit send the same list, which is why the action is not looked at.
void YKBZ_ApplicationForm::AddActionParams(RequestBlock& block, const Action&) {
    // The number is taken from the form's own text, which ReadRecord fills from cell 1, and not
    // from BusinessNumber().
    block.AddInt(CRuntime::Atoi(m_businessNumberText));
    block.AddInt(SelectedData(m_businessType));
    block.AddParam(DateLiteral(m_date));
    block.AddInt(SelectedData(m_area));
    for (const QByteArray* text : {&m_userName, &m_fullName, &m_address, &m_meterLocation, &m_idCard, &m_phone, &m_mobile}) {
        block.AddParam(TextLiteral(*text));
    }
    block.AddInt(SelectedData(m_category));
    block.AddInt(CRuntime::Atoi(m_people));
    block.AddParam(TextLiteral(m_message));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_note));
}

// A module id of 12 gives a save mode 0 and an id of -1 gives it mode 1; a submit keeps the mode 3
// of its table row.
int YKBZ_ApplicationForm::ModeOf(const Action& action) const {
    if (action.code == MSG_SAVE_FORM) return ModuleId() > 0 ? 0 : 1;
    return action.mode;
}

// A stored form may act at any time. For a new form, a second press while the first still waits
// for its answer is turned down, and so is every press after the server has kept the form.
bool YKBZ_ApplicationForm::ActionWanted(const Action&) const {
    // A new form's action awaiting its answer may store it; one kept has stored it.
    return ModuleId() >= 1 || (!m_newFormKept && !AwaitsAnswer());
}

// Submit sets the flag as well as save, since either one stores a new form. Nothing here clears it
// again.
void YKBZ_ApplicationForm::OnActionSaved(const Action&) {
    if (ModuleId() < 1) m_newFormKept = true;
}

// The save row says the form stays open, so a new form ends after a save only through
// m_newFormKept. OnActionSaved must therefore have run before this is asked.
bool YKBZ_ApplicationForm::EndsOnSuccess(const Action& action) const {
    return action.ends || m_newFormKept;
}
