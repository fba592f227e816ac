/*
 * Collects the charging data of a new customer and sends it either to be saved or to complete the
 * step. kConfig gives the base dialog the order of requests, the buttons and the controls, while
 * this class supplies the combos, reads the record's cells and writes the parameters. The
 * dictionaries have to be in the combos before ReadRecord runs, because it selects their entries
 * by text. Edits and the date travel through members shared by DoDataExchange, ReadRecord and
 * AddActionParams; the combos themselves hold their choices.
 */
#include "YKBZ_Filing.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "ResultReader.h"

#include <algorithm>

namespace {

using FI = YKBZ_Filing;

// The two staff combos and their labels are never shown.
constexpr DWORD kFilingHiddenCombo = WS_DISABLED | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// Three columns of label and field positions. Columns A and B leave 52 units from label to field
// (10 to 62, 160 to 212), column C only 42 (280 to 322), which is why the date label is moved 8 to
// the left: it starts at 272, is 48 wide and ends at 320, just before its field.
constexpr int kFilingLabelA = 10, kFilingFieldA = 62, kFilingLabelB = 160, kFilingFieldB = 212, kFilingLabelC = 280,
              kFilingFieldC = 322;

// Puts the label two units below the row's y, so that its 9 units lie within the 12 of the edit
// beside it: a row at 40 gives a label from 42 to 51.
#define FILING_LABEL(id, text, x, y) {id, CtlKind::Static, text, ItemStyle::kLabelRight, x, (y) + 2, 48, 9}

// Labels 1043 and 1044 are written out rather than made with FILING_LABEL, because they must lack
// WS_VISIBLE like the staff combos they belong to. The ids tie each row to kConfig, Combo and
// DoDataExchange, so a changed id has to be changed there as well.
constexpr DlgItemTemplate kFilingItems[] = {
    {1000, CtlKind::Static, "提交备档", SS_LEFT, 22, 12, 80, 10},
    {FI::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 380, 8, 13, 13},
    FILING_LABEL(1030, "业务编号：", kFilingLabelA, 40),
    {FI::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, kFilingFieldA, 40, 90, 12},
    FILING_LABEL(1031, "户号:", kFilingLabelB, 40),
    {FI::IDC_CUSTOMER_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, kFilingFieldB, 40, 60, 12},
    FILING_LABEL(1032, "备档日期:", kFilingLabelC - 8, 40),
    {FI::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, kFilingFieldC, 40, 70, 12},
    FILING_LABEL(1033, "发票类型:", kFilingLabelA, 62),
    {FI::IDC_INVOICE_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldA, 62, 90, 120},
    FILING_LABEL(1034, "收费方式:", kFilingLabelB, 62),
    {FI::IDC_CHARGE_METHOD, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldB, 62, 90, 120},
    FILING_LABEL(1035, "银行名称:", kFilingLabelA, 84),
    {FI::IDC_BANK, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldA, 84, 90, 120},
    FILING_LABEL(1036, "分理处:", kFilingLabelB, 84),
    {FI::IDC_BRANCH, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldB, 84, 180, 12},
    FILING_LABEL(1037, "开户名:", kFilingLabelA, 106),
    {FI::IDC_HOLDER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldA, 106, 90, 12},
    FILING_LABEL(1038, "帐号:", kFilingLabelB, 106),
    {FI::IDC_ACCOUNT, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldB, 106, 180, 12},
    FILING_LABEL(1039, "表册:", kFilingLabelA, 128),
    {FI::IDC_METER_BOOK, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldA, 128, 90, 120},
    FILING_LABEL(1040, "表册顺序:", kFilingLabelB, 128),
    {FI::IDC_BOOK_ORDER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldB, 128, 60, 12},
    FILING_LABEL(1041, "抄表周期:", kFilingLabelA, 150),
    {FI::IDC_READING_CYCLE, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldA, 150, 90, 120},
    FILING_LABEL(1042, "阶梯类型:", kFilingLabelB, 150),
    {FI::IDC_TIER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, kFilingFieldB, 150, 90, 120},
    {1043, CtlKind::Static, "抄表员:", SS_RIGHT, kFilingLabelA, 174, 48, 9},
    {FI::IDC_READER, CtlKind::ComboBox, "", kFilingHiddenCombo, kFilingFieldA, 172, 90, 120},
    {1044, CtlKind::Static, "摧收员:", SS_RIGHT, kFilingLabelB, 174, 48, 9},
    {FI::IDC_COLLECTOR, CtlKind::ComboBox, "", kFilingHiddenCombo, kFilingFieldB, 172, 90, 120},
    FILING_LABEL(1045, "备注:", kFilingLabelA, 196),
    {FI::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldA, 196, 330, 12},
    FILING_LABEL(1046, "留言:", kFilingLabelA, 218),
    {FI::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, kFilingFieldA, 218, 330, 12},
    {FI::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 118, 250, 50, 16},
    {FI::IDC_COMPLETE, CtlKind::Button, "完成", ItemStyle::kButton, 178, 250, 50, 16},
    {FI::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 238, 250, 50, 16},
};

#undef FILING_LABEL

using FilingKind = YKBZ_StepDialog::AnswerKind;

}  // namespace

const DialogTemplate YKBZ_Filing::kTemplate{176, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 407, 280, "",
                                            PackedItems<kFilingItems>};

// The staff list fills both hidden combos from one table (OnOwnReply).
const YKBZ_StepDialog::Config YKBZ_Filing::kConfig{
    .stepType = 130,
    .caption = "提交备档",
    .dialogTemplate = &kTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{DictRequests::MSG_INVOICE_TYPE_LIST, IDC_INVOICE_TYPE, DictRequests::RequestInvoiceTypeList},
              {DictRequests::MSG_CHARGE_METHOD_LIST, IDC_CHARGE_METHOD, DictRequests::RequestChargeMethodList},
              {DictRequests::MSG_BANK_LIST, IDC_BANK, DictRequests::RequestBankList},
              {DictRequests::MSG_METER_BOOK_LIST, IDC_METER_BOOK, DictRequests::RequestMeterBookList},
              {DictRequests::MSG_EMPLOYEE_LIST, 0, DictRequests::RequestEmployeeList},
              {DictRequests::MSG_READING_CYCLE_LIST, IDC_READING_CYCLE, DictRequests::RequestReadingCycleList},
              {DictRequests::MSG_TIER_TYPE_LIST, IDC_TIER_TYPE, DictRequests::RequestTierTypeList}},
    .loadCode = MSG_LOAD_FILING,
    .afterLoad = {},
    .actions = {{IDC_SAVE, MSG_SAVE_FILING, 0, false, false, FilingKind::kCompletion},
                {IDC_COMPLETE, MSG_COMPLETE_FILING, 3, true, false, FilingKind::kCompletion}},
    .viewOnlyDisabled = {IDC_SAVE, IDC_COMPLETE},
    .combos = {IDC_INVOICE_TYPE, IDC_CHARGE_METHOD, IDC_BANK, IDC_METER_BOOK, IDC_READER, IDC_COLLECTOR,
               IDC_READING_CYCLE, IDC_TIER_TYPE},
    .outlined = {IDC_BUSINESS_NUMBER, IDC_BRANCH, IDC_HOLDER, IDC_ACCOUNT, IDC_BOOK_ORDER, IDC_CUSTOMER_NUMBER, IDC_NOTE,
                 IDC_MESSAGE},
    .dayWithPressTime = true,
};

// The date starts as the current time and keeps it when the record is too short to hold a date
// cell.
YKBZ_Filing::YKBZ_Filing() : YKBZ_StepDialog(kConfig), m_date(Clock::Now()) {}

YKBZ_Filing::~YKBZ_Filing() = default;

// Maps a control id to its combo. Any id without a case, not just IDC_INVOICE_TYPE, yields the
// invoice type combo, so a new combo needs its own case here or SetupStepControls would set up
// m_invoiceType again under the new id.
SkinComboBox& YKBZ_Filing::Combo(int id) {
    switch (id) {
    case IDC_CHARGE_METHOD: return m_chargeMethod;
    case IDC_BANK: return m_bank;
    case IDC_METER_BOOK: return m_meterBook;
    case IDC_READER: return m_reader;
    case IDC_COLLECTOR: return m_collector;
    case IDC_READING_CYCLE: return m_readingCycle;
    case IDC_TIER_TYPE: return m_tierType;
    default: return m_invoiceType;
    }
}

// The combos are missing here on purpose of the design: their choice is read directly from the
// control when an action is sent. m_bookOrder is bound as an int, the other edits as text.
void YKBZ_Filing::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_Text(dx, IDC_BRANCH, m_branch);
    DDX_Text(dx, IDC_HOLDER, m_holder);
    DDX_Text(dx, IDC_ACCOUNT, m_account);
    DDX_Text(dx, IDC_BOOK_ORDER, m_bookOrder);
    DDX_Text(dx, IDC_CUSTOMER_NUMBER, m_customerNumber);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
}

BOOL YKBZ_Filing::SetupStepControls() {
    // Walks the list in kConfig, so a combo added there is set up without a change here, provided
    // Combo knows its id. The first failure stops the loop.
    for (int id : kConfig.combos) {
        if (!SetUpCombo(Combo(id), id)) return FALSE;
    }
    return TRUE;
}

void YKBZ_Filing::OnOwnReply(uint32_t code, const uint8_t* data, int length) {
    // The staff list's chain entry names no combo (0), so its answer is handled here. The same
    // data is read twice, once for each combo, and both offer the same people.
    if (code != DictRequests::MSG_EMPLOYEE_LIST) return;
    ResultReader::FillComboFromResult(data, length, &m_reader, &m_scratch);
    ResultReader::FillComboFromResult(data, length, &m_collector, &m_scratch);
}

void YKBZ_Filing::ReadRecord(const QList<QByteArray>& cells) {
    // Cell 0 is skipped and cells after 17 are ignored. A shorter record leaves the later fields
    // as they were: with 14 cells last is 13, so the date is still read, while reading cycle, tier
    // type, note and message stay. An empty record gives last = -1 and the loop does not run.
    const int last = std::min<int>(17, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const QByteArray& cell = cells[i];
        switch (i) {
        case 1: m_businessNumberText = cell; break;
        // The record holds the entry's text, whereas AddActionParams sends the data of the
        // selected entry; the selection made here is the link between the two.
        case 2: SelectByText(m_invoiceType, cell); break;
        case 3: SelectByText(m_chargeMethod, cell); break;
        case 4: SelectByText(m_bank, cell); break;
        // The holder comes before the branch, here and in AddActionParams, although the dialog
        // shows the branch first.
        case 5: m_holder = cell; break;
        case 6: m_branch = cell; break;
        case 7: m_account = cell; break;
        case 8: SelectByText(m_meterBook, cell); break;
        case 9: m_bookOrder = CRuntime::Atoi(cell); break;
        case 10: SelectByText(m_reader, cell); break;
        case 11: SelectByText(m_collector, cell); break;
        case 12: m_customerNumber = cell; break;
        case 13: m_date = ReadDate(cell); break;
        case 14: SelectByText(m_readingCycle, cell); break;
        case 15: SelectByText(m_tierType, cell); break;
        case 16: m_note = cell; break;
        case 17: m_message = cell; break;
        default: break;
        }
    }
}

// Only the free texts are checked for length. The checks stop at the first field that fails, so
// the remaining ones are not looked at until the next press.
bool YKBZ_Filing::CheckFields() {
    return CheckLength(IDC_HOLDER, m_holder) && CheckLength(IDC_BRANCH, m_branch) && CheckLength(IDC_ACCOUNT, m_account) &&
           CheckLength(IDC_NOTE, m_note) && CheckLength(IDC_MESSAGE, m_message);
}

// 保存 and 完成 send this same list, so the action is not looked at. The parameters carry no names,
// only a position: a field added, dropped or moved here shifts the meaning of those after it.
void YKBZ_Filing::AddActionParams(RequestBlock& block, const Action&) {
    // The business number as the dialog was opened with; 户号 is not sent.
    block.AddInt(BusinessNumber());
    block.AddInt(SelectedData(m_invoiceType));
    block.AddInt(SelectedData(m_chargeMethod));
    block.AddInt(SelectedData(m_bank));
    block.AddParam(TextLiteral(m_holder));
    block.AddParam(TextLiteral(m_branch));
    block.AddParam(TextLiteral(m_account));
    block.AddInt(SelectedData(m_meterBook));
    block.AddInt(m_bookOrder);
    // The staff combos are hidden and disabled, so what goes out here is the selection made from
    // cells 10 and 11 of the record, not a choice of the user.
    block.AddInt(SelectedData(m_reader));
    block.AddInt(SelectedData(m_collector));
    block.AddParam(DateLiteral(ActionDate(m_date)));
    block.AddInt(SelectedData(m_readingCycle));
    block.AddInt(SelectedData(m_tierType));
    block.AddParam(TextLiteral(m_note));
    // The operator stands between note and message, so the order differs from the record, where
    // cells 16 and 17 follow each other directly.
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}
