/*
 * Configures the processing page, where finished work is recorded against an order. The Setup
 * lists the controls and the values of the process request, and WX_StepPage does the listing and
 * sending. Some values are functions evaluated against the page's stored values, such as the time
 * of the work and the numbers stripped of their sign. The page itself fills the old-meter combo at
 * set-up and opens or closes the meter inputs as the order type changes.
 */
#include "WX_OrderProcess.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "SqlLiteral.h"

#include <climits>
#include <cstdlib>

namespace {

// The new values are shown for reference on this page; UpdateFieldStates does not open them.
constexpr DWORD kProcessNewValue = ItemStyle::kEdit | WS_DISABLED;

// Label and field share a 17-unit row, with the label 2 units lower to centre it. Row 16, the
// last, puts the field at y 536 and its lower edge at 548, inside the template's height of 600.
#define PROCESS_LEFT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 47, 266 + 17 * (row), 64, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 115, 264 + 17 * (row), 132, 12}
// Kept apart from the field macros because the row of 施工时间： pairs its label with a date picker.
#define PROCESS_LABEL(text, row) {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 250, 266 + 17 * (row), 64, 8}
#define PROCESS_RIGHT(text, id, style, row) \
    PROCESS_LABEL(text, row), {id, CtlKind::Edit, "", style, 318, 264 + 17 * (row), 166, 12}
#define PROCESS_RIGHT_COMBO(text, id, style, row) \
    PROCESS_LABEL(text, row), {id, CtlKind::ComboBox, "", style, 318, 264 + 17 * (row), 166, 150}

using Pr = WX_OrderProcess;

// The right column mixes disabled new values (rows 0 to 4 as edits, 5 and 6 as combos) with the
// inputs of the work itself from row 7 on.
constexpr DlgItemTemplate kOrderProcessItems[] = {
    {1000, CtlKind::Static, "日常维护->处理", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型:", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {WX_StepPage::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {Pr::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 272, 48, 158, 12},
    {Pr::IDC_PROCESS, CtlKind::Button, "处理", ItemStyle::kButton, 436, 47, 48, 14},
    {-1, CtlKind::Static, "处理信息1:", ItemStyle::kLabelRight, 47, 67, 42, 8},
    {Pr::IDC_INFO1, CtlKind::Edit, "", ItemStyle::kEdit, 92, 65, 100, 12},
    {-1, CtlKind::Static, "处理信息2:", ItemStyle::kLabelRight, 196, 67, 44, 8},
    {Pr::IDC_INFO2, CtlKind::Edit, "", ItemStyle::kEdit, 244, 65, 100, 12},
    {-1, CtlKind::Static, "处理信息3:", ItemStyle::kLabelRight, 348, 67, 40, 8},
    {Pr::IDC_INFO3, CtlKind::Edit, "", ItemStyle::kEdit, 392, 65, 92, 12},
    {WX_StepPage::IDC_STEP_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 82, 437, 110},
    {WX_StepPage::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 196, 437, 62},

    PROCESS_LEFT("用户名称：", 1002, 0),
    PROCESS_LEFT("用户全称：", 1015, 1),
    PROCESS_LEFT("地址：", 1016, 2),
    PROCESS_LEFT("装表位置：", 1017, 3),
    PROCESS_LEFT("原水表编号：", 1018, 4),
    PROCESS_LEFT("原水表口径：", 1019, 5),
    PROCESS_LEFT("原水表类型：", 1020, 6),
    PROCESS_LEFT("原水表型号：", 1022, 7),
    PROCESS_LEFT("原水表最大读数：", 1023, 8),
    PROCESS_LEFT("联系人：", 1046, 9),
    PROCESS_LEFT("联系电话：", 1058, 10),
    PROCESS_LEFT("联系手机：", 1021, 11),
    PROCESS_LEFT("原因：", 1098, 12),
    PROCESS_LEFT("创建备注：", 1026, 13),
    PROCESS_LEFT("录入备注：", 1030, 14),
    PROCESS_LEFT("审核备注：", 1028, 15),
    PROCESS_LEFT("派工备注：", 1029, 16),

    PROCESS_RIGHT("新用户名称：", 1059, kProcessNewValue, 0),
    PROCESS_RIGHT("新用户全称：", 1057, kProcessNewValue, 1),
    PROCESS_RIGHT("新地址：", 1060, kProcessNewValue, 2),
    PROCESS_RIGHT("新装表位置：", 1061, kProcessNewValue, 3),
    PROCESS_RIGHT("新水表口径：", 1063, kProcessNewValue, 4),
    PROCESS_RIGHT_COMBO("新水表类型：", 1013, ItemStyle::kDropList | WS_DISABLED, 5),
    PROCESS_RIGHT_COMBO("新水表型号：", 1024, ItemStyle::kDropList | WS_DISABLED, 6),
    PROCESS_RIGHT("新水表编号：", Pr::IDC_NEW_METER_NUMBER, ItemStyle::kEdit, 7),
    PROCESS_RIGHT("新水表最大读数：", Pr::IDC_NEW_METER_MAX, ItemStyle::kEdit, 8),
    PROCESS_RIGHT_COMBO("施工人：", Pr::IDC_CONSTRUCTOR, ItemStyle::kDropList, 9),
    PROCESS_LABEL("施工时间：", 10),
    {Pr::IDC_WORK_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 318, 264 + 17 * 10, 90, 12},
    PROCESS_RIGHT_COMBO("旧表回收：", Pr::IDC_OLD_METER_BACK, ItemStyle::kDropList, 11),
    PROCESS_RIGHT("抄表行至：", Pr::IDC_READ_TO, ItemStyle::kEdit, 12),
    PROCESS_RIGHT("旧表底度：", Pr::IDC_OLD_METER_LAST, ItemStyle::kEdit, 13),
    PROCESS_RIGHT("实际拆换水量：", Pr::IDC_CHANGE_VOLUME, ItemStyle::kEdit, 14),
    PROCESS_RIGHT("确定拆换水量：", Pr::IDC_CONFIRMED_VOLUME, ItemStyle::kEdit, 15),
    PROCESS_RIGHT("新表起度：", Pr::IDC_NEW_METER_START, ItemStyle::kEdit, 16),
};

#undef PROCESS_LEFT
#undef PROCESS_LABEL
#undef PROCESS_RIGHT
#undef PROCESS_RIGHT_COMBO

// The inputs that only the meter-changing types use.
const int kMeterChangeInputs[] = {Pr::IDC_NEW_METER_NUMBER, Pr::IDC_NEW_METER_MAX,       Pr::IDC_OLD_METER_LAST, Pr::IDC_CHANGE_VOLUME,
                                  Pr::IDC_CONFIRMED_VOLUME, Pr::IDC_OLD_METER_BACK, Pr::IDC_NEW_METER_START};

WX_StepPage::Setup ProcessSetup() {
    WX_StepPage::Setup s;
    s.listCode = Pr::MSG_STEP_LIST;
    // The constructor list takes the place that the worker list has on the dispatch page: it is
    // requested after the meter models, and its reply fills IDC_CONSTRUCTOR.
    s.staff = {{WX_OrderPage::MSG_CONSTRUCTOR_LIST, Pr::IDC_CONSTRUCTOR}};
    s.otherCombos = {Pr::IDC_OLD_METER_BACK};
    // 原水表最大读数 and 抄表行至 are paired here as well, which the entry and dispatch pages do not do.
    s.details = {
        {"用户名称", 1002},   {"用户全称", 1015},   {"地址", 1016},       {"装表位置", 1017},       {"水表编号", 1018},
        {"水表口径", 1019},   {"水表类型", 1020},   {"水表型号", 1022},   {"联系人", 1046},         {"联系电话", 1058},
        {"联系手机", 1021},   {"创建备注", 1026},   {"录入备注", 1030},   {"审核备注", 1028},       {"派工备注", 1029},
        {"新用户名称", 1059}, {"新用户全称", 1057}, {"新地址", 1060},     {"新装表位置", 1061},     {"新水表口径", 1063},
        {"新水表类型", 1013}, {"新水表型号", 1024}, {"原水表最大读数", 1023}, {"抄表行至", Pr::IDC_READ_TO}, {"原因", 1098},
    };
    // Ten edit boxes are inputs. Those for processing information are left out of clearedInputs
    // below, so repeated entries need not be retyped.
    s.inputs = {Pr::IDC_NOTE,         Pr::IDC_INFO1,          Pr::IDC_INFO2,         Pr::IDC_INFO3,          Pr::IDC_NEW_METER_NUMBER,
                Pr::IDC_NEW_METER_MAX, Pr::IDC_OLD_METER_LAST, Pr::IDC_CHANGE_VOLUME, Pr::IDC_CONFIRMED_VOLUME, Pr::IDC_NEW_METER_START};
    // The processing information stays from order to order.
    s.clearedInputs = {Pr::IDC_NOTE,          Pr::IDC_NEW_METER_NUMBER, Pr::IDC_NEW_METER_MAX,   Pr::IDC_OLD_METER_LAST,
                       Pr::IDC_CHANGE_VOLUME, Pr::IDC_CONFIRMED_VOLUME, Pr::IDC_NEW_METER_START};
    s.dates = {Pr::IDC_WORK_DAY};
    using S = WX_StepPage;
    // The day of the work with the time of sending.
    const S::Value workTime = [](const S& page) {
        // Evaluated when the value is needed, not when the Setup is built, so the clock is read
        // afresh. Picking the 3rd and sending at 14:05 gives the 3rd at 14:05; the picker's own
        // time of day is dropped.
        return SqlLiteral::DateTime(page.StoredDate(Pr::IDC_WORK_DAY).date(), Clock::Now().time());
    };
    // Twelve values by position: new meter number, its maximum, constructor, time of work, old
    // meter returned, old meter's last reading, actual volume, confirmed volume, the three
    // information texts and the new meter's start reading. They are listed whatever the order
    // type, so a disabled input still has its place in the request.
    s.actions = {{Pr::IDC_PROCESS,
                  Pr::MSG_PROCESS,
                  {S::Quoted(Pr::IDC_NEW_METER_NUMBER), Pr::AbsNumber(Pr::IDC_NEW_METER_MAX), S::ComboData(Pr::IDC_CONSTRUCTOR), workTime,
                   S::ComboData(Pr::IDC_OLD_METER_BACK), Pr::AbsNumber(Pr::IDC_OLD_METER_LAST), Pr::AbsNumber(Pr::IDC_CHANGE_VOLUME),
                   Pr::AbsNumber(Pr::IDC_CONFIRMED_VOLUME), S::Quoted(Pr::IDC_INFO1), S::Quoted(Pr::IDC_INFO2), S::Quoted(Pr::IDC_INFO3),
                   Pr::AbsNumber(Pr::IDC_NEW_METER_START)},
                  Pr::IDC_NOTE,
                  1}};
    s.result = WX_StepPage::ResultForm::Message;
    s.typeChangeEmptiesList = true;
    return s;
}

}  // namespace

const DialogTemplate WX_OrderProcess::kTemplate{224, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                PackedItems<kOrderProcessItems>};

// Returns a function that remembers the edit id and reads the stored text when it is called, so
// one Setup serves every later request. A minus sign is dropped: -15 is sent as 15.
WX_StepPage::Value WX_OrderProcess::AbsNumber(int editId) {
    return [editId](const WX_StepPage& page) {
        const int value = CRuntime::Atoi(page.StoredText(editId));
        // The reader saturates at INT_MIN, whose absolute value has no int.
        return QByteArray::number(value == INT_MIN ? INT_MAX : std::abs(value));
    };
}

WX_OrderProcess::WX_OrderProcess() : WX_StepPage(kTemplate, ProcessSetup()) {}

WX_OrderProcess::~WX_OrderProcess() = default;

// Fills the combo in code because its items need data, which the item text in the template cannot
// carry.
BOOL WX_OrderProcess::OnInitDialog() {
    if (!WX_StepPage::OnInitDialog()) return FALSE;
    if (SkinComboBox* back = Combo(IDC_OLD_METER_BACK)) {
        // Emptying the list first keeps the two entries from appearing twice.
        back->ResetContent();
        // Item data and position run opposite ways: 已回收 is added first and carries 1, 未回收 carries
        // 0. AddString's return value is used as the index, so the data stays with its text
        // wherever the item lands.
        back->SetItemData(back->AddString(GbkText::FromUtf8("已回收")), 1);
        back->SetItemData(back->AddString(GbkText::FromUtf8("未回收")), 0);
        // Selects position 0, normally 已回收 with data 1, so an untouched combo still supplies a
        // value.
        back->SetCurSel(0);
    }
    return TRUE;
}

// Replaces the new-value switching of the entry page with one test over seven inputs. Reading the
// controls first brings typed text into the stored values.
void WX_OrderProcess::UpdateFieldStates() {
    UpdateData(TRUE);
    const int type = OrderTypeId();
    // Types 1000 and 1010 both bring a new meter and open the inputs. Address change, name change
    // and no selection (-1) close them; their text is left as it is.
    const BOOL enable = (type == kMeterChange || type == kMeterAndSizeChange) ? TRUE : FALSE;
    for (int id : kMeterChangeInputs) {
        if (Wnd* field = GetDlgItem(id)) field->EnableWindow(enable);
    }
}
