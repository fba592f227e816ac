/*
 * Runs the survey dialog of one workflow step. kConfig hands the base class the control ids, the
 * request chain and the buttons, and the methods here supply what that table cannot: the module id
 * in two list requests, the cell order of the record and the parameter order of an action. Replies
 * come in through OnOwnReply and ReadRecord, typed input reaches the members through
 * DoDataExchange, and AddActionParams writes the members out again. The two editors are owned here
 * and point back to the survey as their opener, so they are closed before it goes.
 */
#include "YKBZ_Survey.h"

#include "Button.h"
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
#include "YKBZ_MaterialEdit.h"
#include "YKBZ_Requests.h"
#include "YKBZ_WaterTypeEdit.h"

#include <algorithm>

namespace {

using S = YKBZ_Survey;

constexpr DWORD kSurveyList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

// Three columns of label and field. A label is 48 wide and its field starts 50 after it, which
// leaves a gap of 2: label A runs from 22 to 70 and field A starts at 72.
constexpr int kSurveyLabelA = 22, kSurveyFieldA = 72, kSurveyLabelB = 182, kSurveyFieldB = 232, kSurveyLabelC = 342,
              kSurveyFieldC = 392;
constexpr int kSurveyField = 100, kSurveyLabelW = 48, kSurveyWide = 438;

// Takes the y of the field beside the label and puts the text 2 units lower, so a row passes one y
// for both. It is undefined again after the table.
#define SURVEY_LABEL(id, text, x, y) {id, CtlKind::Static, text, ItemStyle::kLabelRight, x, (y) + 2, kSurveyLabelW, 9}

constexpr DlgItemTemplate kSurveyItems[] = {
    {1000, CtlKind::Static, "业务查勘", SS_LEFT, 22, 12, 80, 10},
    {S::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 505, 8, 13, 13},
    SURVEY_LABEL(1030, "业务编号:", kSurveyLabelA, 40),
    {S::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, kSurveyFieldA, 40, kSurveyField, 12},
    SURVEY_LABEL(1031, "查勘人:", kSurveyLabelB, 40),
    {S::IDC_SURVEYOR, CtlKind::ComboBox, "", ItemStyle::kDropList, kSurveyFieldB, 40, kSurveyField, 120},
    SURVEY_LABEL(1032, "查勘日期:", kSurveyLabelC, 40),
    {S::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, kSurveyFieldC, 40, kSurveyField, 12},
    {-1, CtlKind::GroupBox, "原总表信息", WS_VISIBLE, 16, 58, 500, 34},
    SURVEY_LABEL(1033, "总表户号:", kSurveyLabelA, 72),
    {S::IDC_ACCOUNT, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kSurveyFieldA, 72, kSurveyField, 12},
    SURVEY_LABEL(1034, "水表底度:", kSurveyLabelB, 72),
    {S::IDC_READING, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kSurveyFieldB, 72, kSurveyField, 12},
    {S::IDC_CLOSED, CtlKind::Button, "总表销户", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, kSurveyLabelC + 10,
     73, 60, 10},
    {-1, CtlKind::GroupBox, "新水表信息", WS_VISIBLE, 16, 96, 500, 34},
    SURVEY_LABEL(1035, "水表口径:", kSurveyLabelA, 110),
    {S::IDC_CALIBRE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kSurveyFieldA, 110, kSurveyField, 12},
    SURVEY_LABEL(1036, "水表类型:", kSurveyLabelB, 110),
    {S::IDC_METER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, kSurveyFieldB, 110, kSurveyField, 120},
    SURVEY_LABEL(1037, "水表型号:", kSurveyLabelC, 110),
    {S::IDC_METER_MODEL, CtlKind::ComboBox, "", ItemStyle::kDropList, kSurveyFieldC, 110, kSurveyField, 120},
    SURVEY_LABEL(1038, "业务预算:", kSurveyLabelA, 138),
    {S::IDC_BUDGET_EDIT, CtlKind::Button, "预算编辑", ItemStyle::kButton, kSurveyFieldA, 137, 60, 14},
    {S::IDC_BUDGET_TOTAL, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, kSurveyFieldA + 70, 140, 200, 10},
    {S::IDC_BUDGET_LIST, CtlKind::ListCtrl, "", kSurveyList, kSurveyLabelA, 155, 490, 82},
    SURVEY_LABEL(1039, "用水类型:", kSurveyLabelA, 243),
    {S::IDC_WATER_TYPE_EDIT, CtlKind::Button, "用水类型编辑", ItemStyle::kButton, kSurveyFieldA, 242, 70, 14},
    {S::IDC_WATER_USE_LIST, CtlKind::ListCtrl, "", kSurveyList, kSurveyLabelA, 260, 490, 56},
    SURVEY_LABEL(1040, "备注:", kSurveyLabelA, 322),
    {S::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kSurveyFieldA, 322, kSurveyWide, 12},
    SURVEY_LABEL(1041, "留言:", kSurveyLabelA, 340),
    {S::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kSurveyFieldA, 340, kSurveyWide, 12},
    {S::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 146, 366, 50, 16},
    {S::IDC_SUBMIT, CtlKind::Button, "提交", ItemStyle::kButton, 206, 366, 50, 16},
    {S::IDC_REJECT, CtlKind::Button, "驳回", ItemStyle::kButton, 266, 366, 50, 16},
    {S::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 326, 366, 50, 16},
};

#undef SURVEY_LABEL

// The two lists of the chain that carry the module id.
BOOL SurveyBudgetLink(Wnd* dialog, uint32_t) {
    // A chain entry is a plain function that gets the dialog as a Wnd, so the cast is what reaches
    // the module id. The code argument goes unused because each request method fixes its own code.
    auto* survey = dynamic_cast<YKBZ_Survey*>(dialog);
    return survey ? survey->RequestBudgetList() : FALSE;
}

BOOL SurveyWaterUseLink(Wnd* dialog, uint32_t) {
    auto* survey = dynamic_cast<YKBZ_Survey*>(dialog);
    return survey ? survey->RequestWaterUseList() : FALSE;
}

const ListSetup kSurveyListSetup{.pickHeader = true, .textBackground = YKBZ_EditDialog::kTextBackground};

}  // namespace

const DialogTemplate YKBZ_Survey::kTemplate{162, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 532, 393, "",
                                            PackedItems<kSurveyItems>};

// The order of the chain matters: the three combo boxes are filled before the record is loaded,
// because ReadRecord selects their entries by text and finds nothing in an empty box. The two list
// entries have 0 in place of a combo box id. In the actions the last flag is false for the save,
// which leaves the dialog open, and true for the two that end it.
const YKBZ_StepDialog::Config YKBZ_Survey::kConfig{
    .stepType = 60,
    .caption = "业务查勘",
    .dialogTemplate = &kTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{YKBZ_Requests::MSG_SURVEYOR_LIST, IDC_SURVEYOR, YKBZ_Requests::RequestSurveyorList},
              {DictRequests::MSG_METER_TYPE_LIST, IDC_METER_TYPE, DictRequests::RequestMeterTypeList},
              {DictRequests::MSG_METER_MODEL_LIST, IDC_METER_MODEL, DictRequests::RequestMeterModelList},
              {MSG_BUDGET_LIST, 0, SurveyBudgetLink},
              {MSG_WATER_USE_LIST, 0, SurveyWaterUseLink}},
    .loadCode = MSG_LOAD_SURVEY,
    .afterLoad = {},
    .actions = {{IDC_SAVE, MSG_SAVE_SURVEY, 0, false},
                {IDC_SUBMIT, MSG_SUBMIT_SURVEY, 3, true},
                {IDC_REJECT, MSG_REJECT_SURVEY, 4, true}},
    .viewOnlyDisabled = {IDC_BUDGET_EDIT, IDC_WATER_TYPE_EDIT, IDC_SAVE, IDC_SUBMIT, IDC_REJECT},
    .combos = {IDC_SURVEYOR, IDC_METER_TYPE, IDC_METER_MODEL},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_ACCOUNT, IDC_READING, IDC_CALIBRE, IDC_NOTE, IDC_MESSAGE},
};

// The date starts at the current time and keeps it until a record with a date cell arrives.
YKBZ_Survey::YKBZ_Survey() : YKBZ_StepDialog(kConfig), m_date(Clock::Now()) {}

// Defined here, where both editor classes are complete; the header merely declares them, and
// unique_ptr needs the full type to delete. After OnDestroy the editors are already gone and the
// call does nothing.
YKBZ_Survey::~YKBZ_Survey() { CloseEditors(); }

// The combo boxes are left out on purpose: ReadRecord selects in them directly, and
// AddActionParams reads the selection straight from the control.
void YKBZ_Survey::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_ACCOUNT, m_account);
    DDX_Text(dx, IDC_READING, m_reading);
    DDX_Check(dx, IDC_CLOSED, m_closed);
    DDX_Text(dx, IDC_CALIBRE, m_calibre);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

// Stops at the first control that fails and returns FALSE, leaving the later ones without setup.
BOOL YKBZ_Survey::SetupStepControls() {
    return kSurveyListSetup.SetUp(m_budget, *this, IDC_BUDGET_LIST) &&
           kSurveyListSetup.SetUp(m_waterUse, *this, IDC_WATER_USE_LIST) && SetUpCombo(m_surveyor, IDC_SURVEYOR) &&
           SetUpCombo(m_meterType, IDC_METER_TYPE) && SetUpCombo(m_meterModel, IDC_METER_MODEL);
}

// The result tells whether the request was sent. The rows come later, through OnOwnReply under the
// same code.
BOOL YKBZ_Survey::RequestBudgetList() {
    RequestBlock block(kKind, GetSafeHwnd(), MSG_BUDGET_LIST);
    block.AddInt(ModuleId());
    return MainLink::Send(block);
}

BOOL YKBZ_Survey::RequestWaterUseList() {
    RequestBlock block(kKind, GetSafeHwnd(), MSG_WATER_USE_LIST);
    block.AddInt(ModuleId());
    block.AddInt(ModuleId());
    return MainLink::Send(block);
}

// Fills the lists and sends nothing itself; the next request of the chain does not start from
// here. The budget has its own handler because its total must follow the rows.
void YKBZ_Survey::OnOwnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_BUDGET_LIST) {
        OnBudgetReply(data, length);
    } else if (code == MSG_WATER_USE_LIST) {
        ResultReader::FillListFromResult(data, length, &m_waterUse, &m_scratch, &m_waterUseRow);
    }
}

void YKBZ_Survey::OnBudgetReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_budget, &m_scratch, &m_budgetRow);
    // Cleared before the checks below, so that a reload which brings no rows or no amount column
    // leaves the total blank instead of showing the previous sum.
    SetDlgItemText(IDC_BUDGET_TOTAL, QByteArray());
    // Found by its title, so the amount may stand at any position in the reply; a negative result
    // means the column is absent.
    const int column = YKBZ_EditDialog::Column(m_budget, "预算金额");
    const int rows = m_budget.GetItemCount();
    if (rows <= 0 || column < 0) return;
    // Summed exactly and rounded once, to the cent.
    Money total;
    for (int row = 0; row < rows; ++row) total += Money::Parse(m_budget.GetItemText(row, column));
    SetDlgItemText(IDC_BUDGET_TOTAL, GbkText::FromUtf8("预算金额:") + total.Format());
}

void YKBZ_Survey::ReadRecord(const QList<QByteArray>& cells) {
    // Cells the row does not have leave their fields as they are.
    const int last = std::min<int>(11, int(cells.size()) - 1);
    // Starts at 1, so cell 0 is not read. A row of 6 cells gives last = min(11, 5) = 5: the fields
    // up to the calibre are set, while the combo boxes, date, note and message stay. An empty row
    // gives -1 and the loop does not run.
    for (int i = 1; i <= last; ++i) {
        const QByteArray& cell = cells[i];
        switch (i) {
        case 1: m_businessNumberText = cell; break;
        case 2: m_account = cell; break;
        case 3: m_reading = cell; break;
        // The number 1 ticks the box and other values untick it; AddActionParams sends the same 1
        // or 0 back.
        case 4: m_closed = CRuntime::Atoi(cell) == 1 ? BST_CHECKED : BST_UNCHECKED; break;
        case 5: m_calibre = cell; break;
        // The record holds the text of an entry, whereas a save sends the data attached to it, so
        // the box has to be filled before this runs.
        case 6: SelectByText(m_meterType, cell); break;
        case 7: SelectByText(m_meterModel, cell); break;
        case 8: SelectByText(m_surveyor, cell); break;
        case 9: m_date = ReadDate(cell); break;
        case 10: m_note = cell; break;
        case 11: m_message = cell; break;
        default: break;
        }
    }
}

// The note is checked first; if it fails, the message is not looked at.
bool YKBZ_Survey::CheckFields() { return CheckLength(IDC_NOTE, m_note) && CheckLength(IDC_MESSAGE, m_message); }

// The parameters are positional and shared by save, submit and reject, since the action is
// ignored. They follow the cell order of ReadRecord from cell 1 on, except that the operator goes
// in between the note and the message. Adding or moving one here changes what the server reads in
// each place after it.
void YKBZ_Survey::AddActionParams(RequestBlock& block, const Action&) {
    block.AddInt(CRuntime::Atoi(m_businessNumberText));
    block.AddInt(CRuntime::Atoi(m_account));
    block.AddInt(CRuntime::Atoi(m_reading));
    block.AddInt(m_closed == BST_CHECKED ? 1 : 0);
    block.AddInt(CRuntime::Atoi(m_calibre));
    // From here three selections go out as the data of the chosen entry, not as its text.
    block.AddInt(SelectedData(m_meterType));
    block.AddInt(SelectedData(m_meterModel));
    block.AddInt(SelectedData(m_surveyor));
    block.AddParam(DateLiteral(m_date));
    block.AddParam(TextLiteral(m_note));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}

// Handles the two editor buttons and passes the rest, the configured actions among them, to the
// base class. A click on either button counts as handled even if the editor's window could not be
// created.
BOOL YKBZ_Survey::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_BUDGET_EDIT) {
            OpenBudgetEdit();
            return TRUE;
        }
        if (id == IDC_WATER_TYPE_EDIT) {
            OpenWaterTypeEdit();
            return TRUE;
        }
    }
    return YKBZ_StepDialog::OnCommand(id, code);
}

// --- the editors ---------------------------------------------------------------------------

namespace {

// Shared by both editors. If Create fails, the new object stays in held without a window; the next
// click replaces it, and CloseEditors skips its DestroyWindow because of the IsCreated test.
template <class Editor>
BOOL OpenSurveyEditor(std::unique_ptr<Editor>& held, std::unique_ptr<Editor> fresh, YKBZ_Survey& survey) {
    // The old window must go before the assignment below, which deletes the object behind it.
    if (held && held->IsCreated()) held->DestroyWindow();
    held = std::move(fresh);
    // The record id and the opener are set before Create, so they are in place when the editor
    // starts its requests. The water type editor puts the id into its list requests and later
    // tells the opener to reload.
    held->SetStepRecordId(survey.ModuleId());
    held->SetOpener(&survey);
    if (!held->Create(&survey)) return FALSE;
    // One whose close button could not be set up has ended and stays hidden.
    if (!held->EndedInInit()) held->ShowWindow(SW_SHOW);
    return TRUE;
}

}  // namespace

BOOL YKBZ_Survey::OpenBudgetEdit() {
    return OpenSurveyEditor(m_budgetEdit, std::make_unique<YKBZ_MaterialEdit>(YKBZ_MaterialEdit::kBudget), *this);
}

BOOL YKBZ_Survey::OpenWaterTypeEdit() {
    return OpenSurveyEditor(m_waterTypeEdit, std::make_unique<YKBZ_WaterTypeEdit>(), *this);
}

// May run twice, from OnDestroy and then from the destructor; the resets make the second run find
// nothing. An editor that has ended by itself is still held here and is freed without another
// DestroyWindow.
void YKBZ_Survey::CloseEditors() {
    // The budget editor first.
    if (m_budgetEdit && m_budgetEdit->IsCreated()) m_budgetEdit->DestroyWindow();
    m_budgetEdit.reset();
    if (m_waterTypeEdit && m_waterTypeEdit->IsCreated()) m_waterTypeEdit->DestroyWindow();
    m_waterTypeEdit.reset();
}

// The editors refer to this survey as parent and opener, so they are closed before the base class
// tears the dialog down.
void YKBZ_Survey::OnDestroy() {
    CloseEditors();
    YKBZ_StepDialog::OnDestroy();
}
