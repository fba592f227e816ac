/*
 * Describes the installation step to its base dialog as data and supplies the overrides the base
 * works through. The constructor hands over a static configuration holding the template, the
 * request chain and the two actions. The overrides then set up the controls, fill them from a
 * reply record, check the texts and append the parameters of an action. The members behind the
 * controls are the state these overrides share; the constructor combo is the exception, set and
 * read directly.
 */
#include "YKBZ_Installation.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "YKBZ_Requests.h"

#include <algorithm>

namespace {

using I = YKBZ_Installation;

// The label sits 2 units below the given y so that its 9-unit height centres on the 12-unit field
// beside it: for y 40 the label spans 42 to 51 and the field 40 to 52. Both can therefore be
// written with the same y.
#define INSTALL_LABEL(id, text, x, y) {id, CtlKind::Static, text, ItemStyle::kLabelRight, x, (y) + 2, 56, 9}

// The combo's height of 120 covers its dropped list, not just the closed box, which is why it may
// reach past the rows below it.
constexpr DlgItemTemplate kInstallationItems[] = {
    {1000, CtlKind::Static, "安装施工", SS_LEFT, 22, 12, 80, 10},
    {I::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 306, 8, 13, 13},
    INSTALL_LABEL(1030, "业务编号:", 10, 40),
    {I::IDC_BUSINESS_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_READONLY, 70, 40, 90, 12},
    INSTALL_LABEL(1031, "安装日期:", 166, 40),
    {I::IDC_DATE, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 226, 40, 90, 12},
    INSTALL_LABEL(1032, "合同编号:", 10, 60),
    {I::IDC_CONTRACT, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 60, 90, 12},
    INSTALL_LABEL(1033, "水表编号:", 166, 60),
    {I::IDC_METER_NUMBER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 226, 60, 90, 12},
    INSTALL_LABEL(1034, "新表底度:", 10, 80),
    {I::IDC_NEW_READING, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 80, 90, 12},
    INSTALL_LABEL(1035, "旧表底度:", 166, 80),
    {I::IDC_OLD_READING, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 226, 80, 90, 12},
    INSTALL_LABEL(1036, "水表最大读数:", 10, 100),
    {I::IDC_MAX_READING, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 100, 90, 12},
    INSTALL_LABEL(1037, "施工员:", 166, 100),
    {I::IDC_CONSTRUCTOR, CtlKind::ComboBox, "", ItemStyle::kDropList, 226, 100, 90, 120},
    INSTALL_LABEL(1038, "备注:", 10, 122),
    {I::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 122, 246, 12},
    INSTALL_LABEL(1039, "留言:", 10, 144),
    {I::IDC_MESSAGE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 70, 144, 246, 12},
    {I::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 86, 190, 50, 16},
    {I::IDC_SUBMIT, CtlKind::Button, "提交", ItemStyle::kButton, 146, 190, 50, 16},
    {I::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 206, 190, 50, 16},
};

#undef INSTALL_LABEL

}  // namespace

const DialogTemplate YKBZ_Installation::kTemplate{171, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 333, 224, "",
                                                  PackedItems<kInstallationItems>};

// The constructor list is requested ahead of the record because ReadRecord picks the constructor
// by its text, and an empty combo would have no entry to match. Each button pairs its control id
// with its own request code, while the parameters of both come from AddActionParams.
const YKBZ_StepDialog::Config YKBZ_Installation::kConfig{
    .stepType = 90,
    .caption = "安装施工",
    .dialogTemplate = &kTemplate,
    .closeId = IDC_CLOSE_SMALL,
    .cancelId = IDC_CLOSE,
    .chain = {{YKBZ_Requests::MSG_CONSTRUCTOR_LIST, IDC_CONSTRUCTOR, YKBZ_Requests::RequestConstructorList}},
    .loadCode = MSG_LOAD_INSTALLATION,
    .afterLoad = {},
    .actions = {{IDC_SAVE, MSG_SAVE_INSTALLATION, 0, false}, {IDC_SUBMIT, MSG_SUBMIT_INSTALLATION, 3, true}},
    .viewOnlyDisabled = {IDC_SAVE, IDC_SUBMIT},
    .combos = {IDC_CONSTRUCTOR},
    .outlined = {IDC_CONTRACT, IDC_METER_NUMBER, IDC_NEW_READING, IDC_OLD_READING, IDC_NOTE, IDC_MESSAGE, IDC_MAX_READING},
    .dayWithPressTime = true,
};

// The date starts at the current time, so the date control has a valid value to show before a
// record arrives.
YKBZ_Installation::YKBZ_Installation() : YKBZ_StepDialog(kConfig), m_date(Clock::Now()) {}

YKBZ_Installation::~YKBZ_Installation() = default;

// The constructor is absent here: the choice lives in the combo, and AddActionParams reads it from
// there. Each other field pairs one control with one member in both directions.
void YKBZ_Installation::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_BUSINESS_NUMBER, m_businessNumberText);
    DDX_DateTimeCtrl(dx, IDC_DATE, m_date);
    DDX_Text(dx, IDC_CONTRACT, m_contract);
    DDX_Text(dx, IDC_METER_NUMBER, m_meterNumber);
    DDX_Text(dx, IDC_NEW_READING, m_newReading);
    DDX_Text(dx, IDC_OLD_READING, m_oldReading);
    DDX_Text(dx, IDC_MAX_READING, m_maxReading);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_Text(dx, IDC_MESSAGE, m_message);
}

BOOL YKBZ_Installation::SetupStepControls() {
    if (!SetUpCombo(m_constructor, IDC_CONSTRUCTOR)) return FALSE;
    // The readings show their first values until the record comes.
    UpdateData(FALSE);
    return TRUE;
}

// Cell 0 is not read, and cells beyond 10 are ignored. A short record fills only what it has: with
// 5 cells, last is 4, so the fields up to the meter number change and the rest keep their values.
// An empty record gives last = -1 and the loop does not run.
void YKBZ_Installation::ReadRecord(const QList<QByteArray>& cells) {
    const int last = std::min<int>(10, int(cells.size()) - 1);
    for (int i = 1; i <= last; ++i) {
        const QByteArray& cell = cells[i];
        switch (i) {
        case 1: m_businessNumberText = cell; break;
        case 2: m_date = ReadDate(cell); break;
        case 3: m_contract = cell; break;
        case 4: m_meterNumber = cell; break;
        case 5: m_maxReading = CRuntime::Atoi(cell); break;
        case 6: m_newReading = CRuntime::Atoi(cell); break;
        case 7: m_oldReading = CRuntime::Atoi(cell); break;
        case 8: SelectByText(m_constructor, cell); break;
        case 9: m_note = cell; break;
        case 10: m_message = cell; break;
        default: break;
        }
    }
}

// The checks stop at the first text that fails, so at most one field is refused per attempt. The
// business number is left out because its edit is read-only.
bool YKBZ_Installation::CheckFields() {
    return CheckLength(IDC_CONTRACT, m_contract) && CheckLength(IDC_METER_NUMBER, m_meterNumber) &&
           CheckLength(IDC_NOTE, m_note) && CheckLength(IDC_MESSAGE, m_message);
}

// The order is the request's layout and must not change. It follows the record's cells 1 to 9,
// then puts the operator before the message, so the message is parameter 11 here but cell 10 in
// ReadRecord. The constructor is read as text but sent as the number attached to the selected
// entry. The action is not consulted: 保存 and 提交 send the same parameters.
void YKBZ_Installation::AddActionParams(RequestBlock& block, const Action&) {
    block.AddInt(CRuntime::Atoi(m_businessNumberText));
    block.AddParam(DateLiteral(ActionDate(m_date)));
    block.AddParam(TextLiteral(m_contract));
    block.AddParam(TextLiteral(m_meterNumber));
    block.AddInt(m_maxReading);
    block.AddInt(m_newReading);
    block.AddInt(m_oldReading);
    block.AddInt(SelectedData(m_constructor));
    block.AddParam(TextLiteral(m_note));
    block.AddParam(OperatorLiteral());
    block.AddParam(TextLiteral(m_message));
}
