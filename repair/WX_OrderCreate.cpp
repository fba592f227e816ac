/*
 * Creates work orders and lists those created between two days. The base page loads the order
 * types, meter types and meter models; when that chain ends, the form is emptied and the new-value
 * fields are set to suit the order type. A customer check fills the old data and proposes it as
 * the new, and creating an order sends what the form then holds. The texts are kept by the base
 * under their control ids, so most methods read the controls into that store, change it there and
 * show it again.
 */
#include "WX_OrderCreate.h"

#include "CRuntime.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

#include <QDate>

namespace {

// The new-value edits start disabled; UpdateCreateFieldStates, run at the end of the chain and on
// a change of order type, settles which of them open.
constexpr DWORD kNewValue = ItemStyle::kEdit | WS_DISABLED;

// The two columns of the customer's data: labels right-aligned before their edits.
#define LEFT_FIELD(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 47, 86 + 17 * (row), 46, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 84 + 17 * (row), 150, 12}
// Gives the label alone, because the right column mixes edits and combos, which are written out
// below it. Their tops follow the left column's rule, 84 + 17 * row: row 5, the meter type, has
// its label at 171 and its combo at 169.
#define RIGHT_LABEL(text, row) {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 262, 86 + 17 * (row), 52, 8}

// The reason combo carries its items in its own text, one to a line. The meter combos have none
// here, as the chain loads them.
constexpr DlgItemTemplate kOrderCreateItems[] = {
    {1000, CtlKind::Static, "日常维护->创建工单", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型:", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {-1, CtlKind::Static, "相关户号:", ItemStyle::kLabelRight, 200, 50, 44, 8},
    {WX_OrderCreate::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 248, 48, 80, 12},
    {WX_OrderCreate::IDC_CHECK, CtlKind::Button, "检测户号", ItemStyle::kButton, 334, 47, 48, 14},
    {-1, CtlKind::Static, "描述:", ItemStyle::kLabelRight, 47, 67, 42, 8},
    {WX_OrderCreate::IDC_DESCRIPTION, CtlKind::Edit, "", ItemStyle::kEdit, 92, 65, 392, 12},

    LEFT_FIELD("用户名称:", WX_OrderCreate::IDC_USER_NAME, 0),
    LEFT_FIELD("用户全称:", WX_OrderCreate::IDC_FULL_NAME, 1),
    LEFT_FIELD("地址:", WX_OrderCreate::IDC_ADDRESS, 2),
    LEFT_FIELD("装表位置:", WX_OrderCreate::IDC_POSITION, 3),
    LEFT_FIELD("原水表编号:", WX_OrderCreate::IDC_OLD_METER_NUMBER, 4),
    LEFT_FIELD("原水表口径:", WX_OrderCreate::IDC_OLD_METER_SIZE, 5),
    LEFT_FIELD("原水表类型:", WX_OrderCreate::IDC_OLD_METER_TYPE, 6),
    LEFT_FIELD("原水表型号:", WX_OrderCreate::IDC_OLD_METER_MODEL, 7),

    RIGHT_LABEL("新用户名称:", 0),
    {WX_OrderCreate::IDC_NEW_USER_NAME, CtlKind::Edit, "", kNewValue, 316, 84, 168, 12},
    RIGHT_LABEL("新用户全称:", 1),
    {WX_OrderCreate::IDC_NEW_FULL_NAME, CtlKind::Edit, "", kNewValue, 316, 101, 168, 12},
    RIGHT_LABEL("新地址:", 2),
    {WX_OrderCreate::IDC_NEW_ADDRESS, CtlKind::Edit, "", kNewValue, 316, 118, 168, 12},
    RIGHT_LABEL("新装表位置:", 3),
    {WX_OrderCreate::IDC_NEW_POSITION, CtlKind::Edit, "", kNewValue, 316, 135, 168, 12},
    RIGHT_LABEL("新水表口径:", 4),
    {WX_OrderCreate::IDC_NEW_METER_SIZE, CtlKind::Edit, "", kNewValue, 316, 152, 168, 12},
    RIGHT_LABEL("新水表类型:", 5),
    {WX_OrderCreate::IDC_NEW_METER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 169, 168, 150},
    RIGHT_LABEL("新水表型号:", 6),
    {WX_OrderCreate::IDC_NEW_METER_MODEL, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 186, 168, 150},

    {-1, CtlKind::Static, "联系人:", ItemStyle::kLabelRight, 47, 226, 46, 8},
    {WX_OrderCreate::IDC_CONTACT, CtlKind::Edit, "", ItemStyle::kEdit, 97, 224, 90, 12},
    {-1, CtlKind::Static, "联系电话:", ItemStyle::kLabelRight, 192, 226, 42, 8},
    {WX_OrderCreate::IDC_PHONE, CtlKind::Edit, "", ItemStyle::kEdit, 238, 224, 90, 12},
    {-1, CtlKind::Static, "联系手机:", ItemStyle::kLabelRight, 334, 226, 42, 8},
    {WX_OrderCreate::IDC_MOBILE, CtlKind::Edit, "", ItemStyle::kEdit, 380, 224, 104, 12},
    {-1, CtlKind::Static, "原因:", ItemStyle::kLabelRight, 47, 243, 46, 8},
    {WX_OrderCreate::IDC_REASON, CtlKind::ComboBox,
     "坏\n堆\n关门\n私自动表\n埋\n铜接管坏\n闸门漏水\n整改\n表前闸漏水\n无井盖\n无表\n梯口闸漏\n水管破\n前闸坏\n无闸门\n加封铅\n换闸门",
     ItemStyle::kDropList, 97, 241, 90, 200},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 192, 243, 42, 8},
    {WX_OrderCreate::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 238, 241, 190, 12},
    {WX_OrderCreate::IDC_CREATE, CtlKind::Button, "创建工单", ItemStyle::kButton, 436, 240, 48, 14},

    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 47, 259, 437, 1},
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 47, 266, 46, 8},
    {WX_OrderCreate::IDC_FIRST_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 97, 264, 80, 12},
    {-1, CtlKind::Static, "至", WS_VISIBLE | SS_CENTER, 177, 266, 16, 8},
    {WX_OrderCreate::IDC_LAST_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 193, 264, 80, 12},
    {WX_OrderCreate::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 280, 263, 44, 14},
    {WX_OrderCreate::IDC_ORDER_LIST, CtlKind::ListCtrl, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47, 282, 437, 300},
};

#undef LEFT_FIELD
#undef RIGHT_LABEL

using C = WX_OrderCreate;

// The nineteen stored texts, in the order they are exchanged.
const std::vector<int> kTexts = {
    C::IDC_CUSTOMER,       C::IDC_DESCRIPTION,     C::IDC_CONTACT,         C::IDC_PHONE,         C::IDC_MOBILE,
    C::IDC_REMARK,         C::IDC_USER_NAME,       C::IDC_FULL_NAME,       C::IDC_ADDRESS,       C::IDC_POSITION,
    C::IDC_NEW_USER_NAME,  C::IDC_NEW_FULL_NAME,   C::IDC_NEW_ADDRESS,     C::IDC_NEW_POSITION,  C::IDC_OLD_METER_NUMBER,
    C::IDC_OLD_METER_TYPE, C::IDC_OLD_METER_MODEL, C::IDC_OLD_METER_SIZE,  C::IDC_NEW_METER_SIZE,
};

// The cells of the check reply, in order, and the texts they fill.
const int kCheckCells[] = {
    C::IDC_DESCRIPTION, C::IDC_CONTACT,  C::IDC_PHONE,          C::IDC_MOBILE,         C::IDC_USER_NAME,        C::IDC_FULL_NAME,
    C::IDC_ADDRESS,     C::IDC_POSITION, C::IDC_OLD_METER_NUMBER, C::IDC_OLD_METER_SIZE, C::IDC_OLD_METER_TYPE, C::IDC_OLD_METER_MODEL,
};

// Filled by position, so the order of the ids must stay that of the struct's fields: a swap would
// compile and switch the wrong control.
const WX_OrderPage::NewValueFields kNewValues{C::IDC_NEW_USER_NAME, C::IDC_NEW_FULL_NAME, C::IDC_NEW_ADDRESS,
                                              C::IDC_NEW_POSITION,  C::IDC_NEW_METER_SIZE, C::IDC_NEW_METER_TYPE,
                                              C::IDC_NEW_METER_MODEL};

// Tells the base which controls to look after. An edit missing from kTexts would be neither stored
// nor cleared with the others. The two meter combos are named apart from the reason, whose items
// are fixed and wait for no reply.
WX_OrderPage::Controls CreateControls() {
    WX_OrderPage::Controls c;
    c.meterTypeCombo = C::IDC_NEW_METER_TYPE;
    c.meterModelCombo = C::IDC_NEW_METER_MODEL;
    c.otherCombos = {C::IDC_REASON};
    c.edits = kTexts;
    c.dates = {C::IDC_FIRST_DAY, C::IDC_LAST_DAY};
    return c;
}

}  // namespace

const DialogTemplate WX_OrderCreate::kTemplate{219, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                               PackedItems<kOrderCreateItems>};

// The same seventeen texts, in the same order, stand in the reason combo's item above; a change
// belongs in both. A text too many here does not compile, while one too few leaves a null pointer
// at the end, so kReasonCount has to change with them.
const std::array<const char*, WX_OrderCreate::kReasonCount> WX_OrderCreate::kReasons{
    "坏",     "堆",   "关门", "私自动表", "埋",     "铜接管坏", "闸门漏水", "整改",  "表前闸漏水",
    "无井盖", "无表", "梯口闸漏", "水管破", "前闸坏", "无闸门", "加封铅",   "换闸门",
};

WX_OrderCreate::WX_OrderCreate() : WX_OrderPage(kTemplate, CreateControls()) {
    AddList(m_orderList, IDC_ORDER_LIST, {.columns = {20, 100}, .titles = {" ", "内容"}});
    // Names the list that FillPageList fills when the created orders arrive, as that call does not
    // name one itself.
    SetPageList(m_orderList);
    SortOnHeaderClick(m_orderList);
}

WX_OrderCreate::~WX_OrderCreate() = default;

BOOL WX_OrderCreate::OnInitDialog() {
    if (!WX_OrderPage::OnInitDialog()) return FALSE;
    // Set once the base has created the controls. Clearing the form does not touch the combo, so
    // the reason chosen for one order is still selected for the next.
    if (SkinComboBox* reason = Combo(IDC_REASON)) reason->SetCurSel(0);
    return TRUE;
}

// --- the chain's end and the form -------------------------------------------------------------

void WX_OrderCreate::OnChainEnd() {
    // The order type is known only when the chain has run, so the field states wait for this point
    // and are not set in OnInitDialog.
    ClearCreateForm();
    UpdateCreateFieldStates();
}

void WX_OrderCreate::ClearCreateForm() {
    // The clearing works on the stored texts only; the edits keep their old contents until
    // UpdateData(FALSE) shows the store.
    ClearStoredTexts(kTexts);
    UpdateData(FALSE);
}

void WX_OrderCreate::UpdateCreateFieldStates() { UpdateNewValueStates(kNewValues); }

void WX_OrderCreate::OnOrderTypeChange() {
    // The texts read here are emptied at once, but the two dates are read with them, so that the
    // UpdateData(FALSE) in ClearCreateForm writes back the days now in view and not older ones.
    UpdateData(TRUE);
    ClearCreateForm();
    UpdateCreateFieldStates();
}

// --- checking a customer ----------------------------------------------------------------------

void WX_OrderCreate::CheckCustomer() {
    UpdateData(TRUE);
    // Emptied before the number is tested, so the message of an earlier check that found nobody
    // does not stay beside a new number, not even when that number is blank or below 1 and no
    // request goes out. The other fields keep the last customer's data until the reply comes.
    SetStoredText(IDC_DESCRIPTION, QByteArray());
    UpdateData(FALSE);
    const QByteArray number = StoredText(IDC_CUSTOMER).trimmed();
    if (number.isEmpty()) return;
    const int customer = CRuntime::Atoi(number);
    if (customer < 1) return;
    Send(Request(MSG_CHECK_CUSTOMER).AddInt(customer));
}

void WX_OrderCreate::OnCustomerCheckReply(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    // A reply without a row leaves the cells empty, which is the sign below that the customer does
    // not exist.
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // Only the fields the customer fills are written: the number and the remark the clerk
    // typed are the order's, not the customer's.
    std::vector<int> filled(std::begin(kCheckCells), std::end(kCheckCells));
    // The twelve cells and these five proposals make seventeen of the nineteen texts; the two left
    // out are the customer number and the remark.
    filled.insert(filled.end(), {IDC_NEW_USER_NAME, IDC_NEW_FULL_NAME, IDC_NEW_ADDRESS, IDC_NEW_POSITION, IDC_NEW_METER_SIZE});
    if (cells.isEmpty()) {
        // A load of nobody: the last customer's data goes, so none of it is sent under this
        // number; the new meter shows the first items, as a new page does, not the one
        // proposed or chosen for the last customer.
        ClearStoredTexts(filled);
        for (int id : {IDC_NEW_METER_TYPE, IDC_NEW_METER_MODEL}) {
            SkinComboBox* combo = Combo(id);
            // An empty combo has no item 0, so its selection is set to -1, meaning none.
            combo->SetCurSel(combo->GetCount() > 0 ? 0 : -1);
        }
        // The description is itself among the texts just cleared, so the message has to be stored
        // after the clearing and before the texts are shown.
        SetStoredText(IDC_DESCRIPTION, GbkText::FromUtf8(kNoSuchCustomer));
        ShowStoredTexts(filled);
        return;
    }
    // A shorter row reads its missing cells as empty texts.
    for (int i = 0; i < int(std::size(kCheckCells)); ++i) SetStoredText(kCheckCells[i], cells.value(i));
    // Copied from the store, so these lines must follow the loop that puts the cells there. The
    // proposals are made whatever the order type: a new value that the type keeps disabled still
    // goes into the order, with the customer's present data.
    SetStoredText(IDC_NEW_USER_NAME, StoredText(IDC_USER_NAME));
    SetStoredText(IDC_NEW_FULL_NAME, StoredText(IDC_FULL_NAME));
    SetStoredText(IDC_NEW_ADDRESS, StoredText(IDC_ADDRESS));
    SetStoredText(IDC_NEW_POSITION, StoredText(IDC_POSITION));
    SetStoredText(IDC_NEW_METER_SIZE, StoredText(IDC_OLD_METER_SIZE));
    // The first item from the top that begins with the old name, letters in either case; no
    // such item keeps the selection.
    Combo(IDC_NEW_METER_TYPE)->SelectString(-1, StoredText(IDC_OLD_METER_TYPE));
    // With the items X1, ab-1 and AB-2 the old name AB chooses ab-1.
    Combo(IDC_NEW_METER_MODEL)->SelectString(-1, StoredText(IDC_OLD_METER_MODEL));
    // Shows the seventeen texts alone, where UpdateData(FALSE) would also write the stored number
    // and remark over what was typed while the reply was on its way.
    ShowStoredTexts(filled);
}

// --- creating an order ------------------------------------------------------------------------

BOOL WX_OrderCreate::SendCreateOrder() {
    // The sixteen parameters are told apart by position only: type, customer and employee as
    // numbers, seven quoted texts, the new meter's size, type and model as numbers, then reason,
    // remark and a closing 1. Moving a line shifts the meaning of those after it.
    UpdateData(TRUE);
    const SkinComboBox* reason = Combo(IDC_REASON);
    const int sel = reason->GetCurSel();
    RequestBlock block = Request(MSG_CREATE_ORDER);
    block.AddInt(OrderTypeId());
    block.AddInt(CRuntime::Atoi(StoredText(IDC_CUSTOMER).trimmed()));
    block.AddInt(EmployeeNumber());
    // Parameters four to ten, in this order; SqlQuote quotes each, so an empty field still holds
    // its place as ''.
    for (int id : {IDC_NEW_USER_NAME, IDC_NEW_FULL_NAME, IDC_NEW_ADDRESS, IDC_NEW_POSITION, IDC_CONTACT, IDC_PHONE,
                   IDC_MOBILE}) {
        block.AddParam(SqlQuote(StoredText(id)));
    }
    block.AddInt(CRuntime::Atoi(StoredText(IDC_NEW_METER_SIZE)));
    // The meter's type and model go as the numbers kept with the selected items, not as the names
    // shown.
    block.AddInt(SelectedData(IDC_NEW_METER_TYPE));
    block.AddInt(SelectedData(IDC_NEW_METER_MODEL));
    // One of the fixed reasons: no quote to double.
    block.AddParam("'" + (sel < 0 ? QByteArray() : reason->GetLBText(sel)) + "'");
    block.AddParam(SqlQuote(StoredText(IDC_REMARK)));
    block.AddParam("1");
    return Send(block);
}

// An order that is not refused leaves the form as it was sent and does not reload the list; the
// new order shows there after the next 查询.
void WX_OrderCreate::OnCreateOrderReply(const uint8_t* data, int length) {
    // The message whatever the flag. A refusal empties the whole form, what the clerk typed
    // with it: a form half kept would send '' for the customer's values the clerk never
    // touched, or one customer's values under the next number typed.
    if (ShowOutcome(data, length).Refused()) {
        ClearCreateForm();
        UpdateCreateFieldStates();
    }
}

// --- the orders created -------------------------------------------------------------------------

BOOL WX_OrderCreate::QueryCreatedOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_CREATED_ORDERS);
    // " %s" of each day's literal: a blank before the quote.
    block.AddParam(" " + SqlLiteral::Day(StoredDate(IDC_FIRST_DAY).date(), "0:0:0"));
    // The last second of the day closes the range, so the same day in both fields asks for that
    // whole day and not for a single moment.
    block.AddParam(" " + SqlLiteral::Day(StoredDate(IDC_LAST_DAY).date(), "23:59:59"));
    return Send(block);
}

// Answers the three requests this page sends itself; the replies of the chain are the base's,
// which reports their end through OnChainEnd.
void WX_OrderCreate::OnPageReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_CHECK_CUSTOMER:
        OnCustomerCheckReply(data, length);
        break;
    case MSG_CREATE_ORDER:
        OnCreateOrderReply(data, length);
        break;
    case MSG_CREATED_ORDERS:
        FillPageList(data, length);
        break;
    default:
        break;
    }
}

// --- notifications and layout -------------------------------------------------------------------

BOOL WX_OrderCreate::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_CHECK:
            CheckCustomer();
            return TRUE;
        case IDC_CREATE:
            SendCreateOrder();
            return TRUE;
        case IDC_QUERY:
            QueryCreatedOrders();
            return TRUE;
        default:
            break;
        }
    }
    // Handled here to the end, so the base does not see this change; those of the other combos
    // fall through to it.
    if (code == int(CBN_SELCHANGE) && id == IDC_ORDER_TYPE) {
        OnOrderTypeChange();
        return TRUE;
    }
    return WX_OrderPage::OnCommand(id, code);
}

void WX_OrderCreate::OnSize(UINT type, int cx, int cy) {
    WX_OrderPage::OnSize(type, cx, cy);
    // The base has its turn first; the list is then left alone while it has no window or the page
    // has no area.
    if (cx <= 0 || cy <= 0 || !m_orderList.IsCreated()) return;
    // The list shares the heading's left edge: the same margin right, down to the heading's top
    // from the bottom, at least 100 pixels high.
    StretchToMargins(IDC_ORDER_LIST, true, true, cx, cy, 100);
    Invalidate(TRUE);
}
