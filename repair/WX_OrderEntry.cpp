/*
 * Runs the cost entry page, configuring WX_StepPage through a template and a Setup and adding the
 * handling of cost items. A click on either cost button reaches OnCommand, which calls AddCost or
 * DeleteCost; both send their request through SendCostChange. The answer comes back to
 * OnStepPageReply, which asks for the selected order's costs again, so the list shows what the
 * server holds and not a local edit. Submitting the order is not coded here: it is an action in
 * the Setup.
 */
#include "WX_OrderEntry.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"

namespace {

// New-value fields start disabled; UpdateFieldStates opens those that the chosen order type
// allows.
constexpr DWORD kEntryNewValue = ItemStyle::kEdit | WS_DISABLED;

// The pane's two columns: labels right-aligned before their fields, one row every 17 units.
#define ENTRY_LEFT(text, id, style, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 47, 268 + 17 * (row), 46, 8}, {id, CtlKind::Edit, "", style, 97, 266 + 17 * (row), 150, 12}
// The style is a parameter because the columns mix read-only data, contacts that can be edited and
// new values that start disabled.
#define ENTRY_RIGHT(text, id, style, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 268 + 17 * (row), 54, 8}, {id, CtlKind::Edit, "", style, 316, 266 + 17 * (row), 168, 12}
#define ENTRY_RIGHT_COMBO(text, id, row)                                  \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 268 + 17 * (row), 54, 8}, \
    {id, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 266 + 17 * (row), 168, 150}

// The cost combo gets its items from the newline-separated text. kCostNames holds the same six
// names in the same order, so change both together.
constexpr DlgItemTemplate kOrderEntryItems[] = {
    {1000, CtlKind::Static, "日常维护->录入", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型:", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {WX_StepPage::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {WX_OrderEntry::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 272, 48, 158, 12},
    {WX_OrderEntry::IDC_SUBMIT, CtlKind::Button, "提交工单", ItemStyle::kButton, 436, 47, 48, 14},
    {WX_StepPage::IDC_STEP_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 66, 437, 110},

    {-1, CtlKind::Static, "费用名称:", ItemStyle::kLabelRight, 47, 184, 42, 8},
    {WX_OrderEntry::IDC_COST_NAME, CtlKind::ComboBox, "水表费用\n管材费用\n增容费用\n工人费用\n工本费用\n其他费用", ItemStyle::kDropList, 92, 182,
     90, 150},
    {-1, CtlKind::Static, "费用:", ItemStyle::kLabelRight, 186, 184, 24, 8},
    {WX_OrderEntry::IDC_AMOUNT, CtlKind::Edit, "", ItemStyle::kEdit, 214, 182, 70, 12},
    {WX_OrderEntry::IDC_ADD_COST, CtlKind::Button, "加入费用", ItemStyle::kButton, 290, 181, 48, 14},
    {WX_OrderEntry::IDC_DELETE_COST, CtlKind::Button, "删除费用", ItemStyle::kButton, 342, 181, 48, 14},
    {WX_StepPage::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 200, 437, 60},

    ENTRY_LEFT("用户名称:", 1002, ItemStyle::kReadOnlyEdit, 0),
    ENTRY_LEFT("用户全称:", 1015, ItemStyle::kReadOnlyEdit, 1),
    ENTRY_LEFT("地址:", 1016, ItemStyle::kReadOnlyEdit, 2),
    ENTRY_LEFT("装表位置:", 1017, ItemStyle::kReadOnlyEdit, 3),
    ENTRY_LEFT("原水表编号:", 1018, ItemStyle::kReadOnlyEdit, 4),
    ENTRY_LEFT("原水表口径:", 1019, ItemStyle::kReadOnlyEdit, 5),
    ENTRY_LEFT("原水表类型:", 1020, ItemStyle::kReadOnlyEdit, 6),
    ENTRY_LEFT("原水表型号:", 1022, ItemStyle::kReadOnlyEdit, 7),
    ENTRY_LEFT("联系人:", 1059, ItemStyle::kEdit, 8),
    ENTRY_LEFT("联系电话:", 1057, ItemStyle::kEdit, 9),

    ENTRY_RIGHT("新用户名称:", 1023, kEntryNewValue, 0),
    ENTRY_RIGHT("新用户全称:", 1046, kEntryNewValue, 1),
    ENTRY_RIGHT("新地址:", 1058, kEntryNewValue, 2),
    ENTRY_RIGHT("新装表位置:", 1026, kEntryNewValue, 3),
    ENTRY_RIGHT("新水表口径:", 1030, kEntryNewValue, 4),
    ENTRY_RIGHT_COMBO("新水表类型:", WX_OrderEntry::IDC_NEW_METER_TYPE, 5),
    ENTRY_RIGHT_COMBO("新水表型号:", WX_OrderEntry::IDC_NEW_METER_MODEL, 6),
    ENTRY_RIGHT("联系手机:", 1060, ItemStyle::kEdit, 7),
    ENTRY_RIGHT("原因:", 1028, ItemStyle::kReadOnlyEdit, 8),
    ENTRY_RIGHT("备注:", 1061, ItemStyle::kReadOnlyEdit, 9),
};

#undef ENTRY_LEFT
#undef ENTRY_RIGHT
#undef ENTRY_RIGHT_COMBO

using En = WX_OrderEntry;

// The initialiser is positional and every member is an int, so the compiler cannot catch a swap.
// The order is user name, full name, address, position, meter size, meter type, meter model.
const WX_OrderPage::NewValueFields kEntryNewValues{1023, 1046, 1058, 1026, 1030, En::IDC_NEW_METER_TYPE, En::IDC_NEW_METER_MODEL};

WX_StepPage::Setup EntrySetup() {
    WX_StepPage::Setup s;
    s.listCode = En::MSG_STEP_LIST;
    // On this page 1013 is the cost-name combo, while WX_OrderPage::Controls uses 1013 as its
    // default for meter types. The meter combos are therefore named explicitly, or the meter types
    // would be aimed at the cost names.
    s.meterTypeCombo = En::IDC_NEW_METER_TYPE;
    s.meterModelCombo = En::IDC_NEW_METER_MODEL;
    // Registered so that Combo() can find it when OnInitDialog and SendCostChange ask for it.
    s.otherCombos = {En::IDC_COST_NAME};
    s.details = {
        {"用户名称", 1002},   {"用户全称", 1015},   {"地址", 1016},       {"装表位置", 1017},
        {"水表编号", 1018},   {"水表口径", 1019},   {"水表类型", 1020},   {"水表型号", 1022},
        {"联系人", 1059},     {"联系电话", 1057},   {"联系手机", 1060},   {"创建备注", 1061},
        {"新用户名称", 1023}, {"新用户全称", 1046}, {"新地址", 1058},     {"新装表位置", 1026},
        {"新水表口径", 1030}, {"新水表类型", En::IDC_NEW_METER_TYPE},      {"新水表型号", En::IDC_NEW_METER_MODEL},
        {"原因", 1028},
    };
    // The amount survives every clearing; the remark does not.
    s.inputs = {En::IDC_REMARK, En::IDC_AMOUNT};
    s.clearedInputs = {En::IDC_REMARK};
    using S = WX_StepPage;
    // The values are listed by position: user name, full name, address, meter position, contact,
    // phone, mobile, then size, meter type and meter model. The first seven are quoted text; the
    // size is a number and the last two are combo item data. Keep the order when editing, because
    // the control ids do not reveal it.
    s.actions = {{En::IDC_SUBMIT,
                  En::MSG_SUBMIT,
                  {S::Quoted(1023), S::Quoted(1046), S::Quoted(1058), S::Quoted(1026), S::Quoted(1059), S::Quoted(1057),
                   S::Quoted(1060), S::Number(1030), S::ComboData(En::IDC_NEW_METER_TYPE), S::ComboData(En::IDC_NEW_METER_MODEL)},
                  En::IDC_REMARK,
                  1}};
    s.result = WX_StepPage::ResultForm::Message;
    s.typeChangeEmptiesList = true;
    return s;
}

}  // namespace

const DialogTemplate WX_OrderEntry::kTemplate{220, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                              PackedItems<kOrderEntryItems>};

const std::array<const char*, 6> WX_OrderEntry::kCostNames{"水表费用", "管材费用", "增容费用", "工人费用", "工本费用", "其他费用"};

WX_OrderEntry::WX_OrderEntry() : WX_StepPage(kTemplate, EntrySetup()) {}

WX_OrderEntry::~WX_OrderEntry() = default;

// Binds the amount box to its NumberEdit before the base exchanges values. Its text still travels
// through the base's stored texts, because IDC_AMOUNT is among the Setup's inputs; that is where
// AddCost reads it.
void WX_OrderEntry::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_AMOUNT, m_amountEdit);
    WX_StepPage::DoDataExchange(dx);
}

// The base set-up comes first, and its failure ends the method before the amount box or the combo
// is touched. The amount then accepts a decimal point and at most two decimals.
BOOL WX_OrderEntry::OnInitDialog() {
    if (!WX_StepPage::OnInitDialog()) return FALSE;
    m_amountEdit.m_maxDecimals = 2;
    m_amountEdit.m_allowPoint = 1;
    // Preselecting the first name means a cost can be added without opening the list.
    if (SkinComboBox* names = Combo(IDC_COST_NAME)) names->SetCurSel(0);
    return TRUE;
}

void WX_OrderEntry::UpdateFieldStates() { UpdateNewValueStates(kEntryNewValues); }

// Refreshes the stored texts first, so the amount just typed is the one used. A new item has no id
// yet and is sent as -1 with mode 1.
BOOL WX_OrderEntry::AddCost() {
    UpdateData(TRUE);
    const double amount = CRuntime::Atof(StoredText(IDC_AMOUNT));
    // Written as a negated comparison so that NaN is refused along with zero and negative amounts.
    if (!(amount > 0)) return FALSE;
    return SendCostChange(-1, amount, 1, MSG_ADD_COST);
}

// The item data of the selected cost row is the cost id. The request carries amount 0 and mode 2;
// with no row selected nothing is sent.
BOOL WX_OrderEntry::DeleteCost() {
    UpdateData(TRUE);
    const int costRow = CostList().GetNextItem(-1, LVNI_SELECTED);
    if (costRow < 0) return FALSE;
    return SendCostChange(int(LPARAM(CostList().GetItemData(costRow))), 0.0, 2, MSG_DELETE_COST);
}

// Adds the eight parameters in a fixed order: cost id, order id, 户号, employee number, cost name,
// amount, an empty text and the mode. The order id is the item data of the selected step row. The
// name is the combo's current choice, for a deletion as well, so there the cost id is what points
// to the row.
BOOL WX_OrderEntry::SendCostChange(int costId, double amount, int mode, uint32_t code) {
    UpdateData(TRUE);
    const int row = SelectedStepRow();
    if (row < 0) return FALSE;
    const int column = FindColumn(StepList(), "户号");
    // The column is tested first, so a list without 户号 ends the call before SelectedRowIsChosen
    // can prompt the clerk.
    if (column < 0 || !SelectedRowIsChosen()) return FALSE;
    const SkinComboBox* names = Combo(IDC_COST_NAME);
    const QByteArray name = names ? names->GetLBText(names->GetCurSel()) : QByteArray();
    RequestBlock block = Request(code);
    block.AddInt(costId);
    block.AddInt(int(LPARAM(StepList().GetItemData(row))));
    block.AddInt(CRuntime::Atoi(StepList().GetItemText(row, column)));
    block.AddInt(EmployeeNumber());
    // One of the six fixed names, as the list holds it.
    block.AddParam("'" + name + "'");
    // Fixed notation with six decimals avoids an exponent and keeps the point whatever the locale:
    // 12.5 is sent as 12.500000.
    block.AddParam(QByteArray::number(amount, 'f', 6));
    // Holds the seventh place so that the mode stays eighth.
    block.AddParam("''");
    block.AddInt(mode);
    return Send(block);
}

// Replies with other codes are ignored, and an outcome without a row leaves the cost list as it
// is.
void WX_OrderEntry::OnStepPageReply(uint32_t code, const uint8_t* data, int length) {
    if (code != MSG_ADD_COST && code != MSG_DELETE_COST) return;
    if (!ShowOutcome(data, length).hasRow) return;
    // The cost list as the server now holds it.
    const int row = SelectedStepRow();
    // The row is looked up again because the selection may have moved between the request and its
    // reply; the costs asked for belong to the order selected now.
    if (row >= 0) RequestOrderCosts(int(LPARAM(StepList().GetItemData(row))));
}

// The two cost buttons count as handled even when their method sends nothing, so the click does
// not go on to the base. Everything else does.
BOOL WX_OrderEntry::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_ADD_COST) {
        AddCost();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_DELETE_COST) {
        DeleteCost();
        return TRUE;
    }
    return WX_StepPage::OnCommand(id, code);
}
