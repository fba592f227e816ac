/*
 * Drives a page that creates account orders from a customer's arrears, submits or cancels them,
 * and edits their amounts, water types and price items. Buttons and grid edits build requests
 * whose parameters go by position, and OnReply routes the answers by message code. Several replies
 * send the next request themselves: order types lead to the two catalogues, arrears to the
 * entries, and an order's water types to its price items. m_entryRow remembers the entry whose
 * details are requested, while the order actions and additions go by the selected row.
 */
#include "SFXX_AcctOrder.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "Money.h"
#include "ResultReader.h"
#include "SFXX_CounterCharge.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

using A = SFXX_AcctOrder;

// Rows with id -1 are captions that no code looks up. The other ids are used by the constructor,
// DoDataExchange, OnCommand and OnSize, so a control removed here has to go from those places too.
constexpr DlgItemTemplate kAcctOrderItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "帐务处理->帐务工单", ItemStyle::kLabel, 55, 40, 120, 8},
    // the customer and the creation of an order
    {-1, CtlKind::Static, "工单类型:", ItemStyle::kLabelRight, 52, 60, 40, 8},
    {A::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 94, 58, 100, 150},
    {-1, CtlKind::Static, "输入户号:", ItemStyle::kLabelRight, 198, 60, 40, 8},
    {A::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 240, 58, 70, 12},
    {A::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 316, 57, 36, 14},
    {A::IDC_CREATE, CtlKind::Button, "创建工单", ItemStyle::kButton, 356, 57, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 52, 77, 40, 8},
    {A::IDC_CREATE_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 94, 75, 306, 12},
    {A::IDC_ARREARS, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 92, 447, 62},
    // the orders of a date range
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 164, 40, 8},
    {A::IDC_ENTRY_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 161, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 164, 10, 8},
    {A::IDC_ENTRY_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 161, 60, 14},
    {A::IDC_ENTRY_QUERY, CtlKind::Button, "工单查询", ItemStyle::kButton, 236, 161, 44, 14},
    {A::IDC_SUBMIT, CtlKind::Button, "提交工单", ItemStyle::kButton, 284, 161, 44, 14},
    {A::IDC_CANCEL, CtlKind::Button, "撤消工单", ItemStyle::kButton, 332, 161, 44, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 52, 182, 40, 8},
    {A::IDC_ACTION_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 94, 180, 186, 12},
    {A::IDC_ENTRY_ADD, CtlKind::Button, "追加一笔", ItemStyle::kButton, 284, 179, 44, 14},
    {A::IDC_ENTRY_DELETE, CtlKind::Button, "删除一笔", ItemStyle::kButton, 332, 179, 44, 14},
    {A::IDC_ENTRIES, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 197, 447, 70},
    // the water types and the price items of the entry's order
    {A::IDC_TYPE_CATALOGUE, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 273, 160, 62},
    {A::IDC_TYPE_IN, CtlKind::Button, ">>", ItemStyle::kButton, 220, 284, 24, 14},
    {A::IDC_TYPE_OUT, CtlKind::Button, "<<", ItemStyle::kButton, 220, 306, 24, 14},
    {A::IDC_ORDER_TYPES, CtlKind::ListCtrl, "", ItemStyle::kReport, 249, 273, 253, 62},
    {A::IDC_ITEM_CATALOGUE, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 341, 160, 62},
    {A::IDC_ITEM_IN, CtlKind::Button, ">>", ItemStyle::kButton, 220, 352, 24, 14},
    {A::IDC_ITEM_OUT, CtlKind::Button, "<<", ItemStyle::kButton, 220, 374, 24, 14},
    {A::IDC_ORDER_ITEMS, CtlKind::ListCtrl, "", ItemStyle::kReport, 249, 341, 253, 62},
    // tracking
    {-1, CtlKind::Static, "时间范围:", ItemStyle::kLabelRight, 52, 415, 40, 8},
    {A::IDC_TRACK_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 94, 412, 60, 14},
    {-1, CtlKind::Static, "至", ItemStyle::kLabel, 158, 415, 10, 8},
    {A::IDC_TRACK_TO, CtlKind::DateTime, "", ItemStyle::kDate, 170, 412, 60, 14},
    {A::IDC_TRACK_QUERY, CtlKind::Button, "跟踪查询", ItemStyle::kButton, 236, 412, 44, 14},
    {A::IDC_TRACKING, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 430, 447, 70},
};

const ListSetup kAcctOrderListSetup{.pickHeader = true, .textBackground = COLORREF(0xFFFFE1)};

// The entry's amounts, by their column titles.
constexpr const char* kAcctOrderQuantity = "发生水量";
// The order counts: SendEntryChange sends the fees in this sequence. It and LockEntryColumns both
// index exactly three titles.
constexpr const char* kAcctOrderFees[] = {"基本水费", "附加费", "违约金"};

// Parsing and formatting again sends an amount in the form Money gives it, not as it was typed
// into the grid.
QByteArray AcctOrderMoney(const QByteArray& cell) { return Money::Parse(cell).Format(); }

}  // namespace

const DialogTemplate SFXX_AcctOrder::kTemplate{210, WS_CHILD, "宋体", 9, 0, 0, 557, 512, "",
                                               PackedItems<kAcctOrderItems>};

// All four dates start at the current time. Until the user changes them, both range queries
// therefore cover the whole of today.
SFXX_AcctOrder::SFXX_AcctOrder()
    : ModulePage(kTemplate),
      m_entryFrom(Clock::Now()),
      m_entryTo(Clock::Now()),
      m_trackFrom(Clock::Now()),
      m_trackTo(Clock::Now()) {
    AddList(m_arrears, IDC_ARREARS, kAcctOrderListSetup);
    AddList(m_entries, IDC_ENTRIES, kAcctOrderListSetup);
    AddList(m_typeCatalogue, IDC_TYPE_CATALOGUE, kAcctOrderListSetup);
    AddList(m_orderTypes, IDC_ORDER_TYPES, kAcctOrderListSetup);
    AddList(m_tracking, IDC_TRACKING, kAcctOrderListSetup);
    AddList(m_itemCatalogue, IDC_ITEM_CATALOGUE, kAcctOrderListSetup);
    AddList(m_orderItems, IDC_ORDER_ITEMS, kAcctOrderListSetup);
    SetLook({.paper = true,
             .outlined = {IDC_CUSTOMER, IDC_CREATE_NOTE, IDC_ACTION_NOTE},
             .reselected = {IDC_ORDER_TYPE}});
}

SFXX_AcctOrder::~SFXX_AcctOrder() = default;

// The members hold what the last exchange read. A handler that needs the customer number, a note
// or a date as it now stands on screen calls UpdateData(TRUE) first.
void SFXX_AcctOrder::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ORDER_TYPE, m_orderType);
    DDX_Text(dx, IDC_CUSTOMER, m_customer);
    DDX_Text(dx, IDC_CREATE_NOTE, m_createNote);
    DDX_Text(dx, IDC_ACTION_NOTE, m_actionNote);
    DDX_DateTimeCtrl(dx, IDC_ENTRY_FROM, m_entryFrom);
    DDX_DateTimeCtrl(dx, IDC_ENTRY_TO, m_entryTo);
    DDX_DateTimeCtrl(dx, IDC_TRACK_FROM, m_trackFrom);
    DDX_DateTimeCtrl(dx, IDC_TRACK_TO, m_trackTo);
}

BOOL SFXX_AcctOrder::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // The first two columns of both order grids are locked once, by position. The entry grid has
    // to wait for its reply, since LockEntryColumns finds its columns by title.
    for (GridListCtrl* grid : {&m_orderTypes, &m_orderItems}) grid->m_locked[0] = grid->m_locked[1] = 1;
    m_orderType.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    return TRUE;
}

// --- loading ----------------------------------------------------------------------------

BOOL SFXX_AcctOrder::RefreshPage() { return SendSimple(MSG_ORDER_TYPES); }

void SFXX_AcctOrder::SelectTypeOfFunction() {
    // The type named as the function the user chose, if there is one.
    const QByteArray text = SelectedFunctionText();
    if (text.isEmpty()) return;
    // The search starts at the first item and needs the whole text to match. A function name that
    // is no order type leaves the selection as it was.
    const int index = m_orderType.FindStringExact(-1, text);
    if (index >= 0) m_orderType.SetCurSel(index);
}

BOOL SFXX_AcctOrder::QueryCustomer() {
    UpdateData(TRUE);
    const QByteArray number = CRuntime::TrimBlanks(m_customer);
    const int customer = CRuntime::Atoi(number);
    // The check for below 1 rejects 0 and negative numbers along with text that gives no number.
    // What is sent is the parsed number written out again, not the typed text.
    if (number.isEmpty() || customer < 1) return FALSE;
    RequestBlock block = Request(SFXX_CounterCharge::MSG_CUSTOMER_ARREARS);
    block.AddParam(" " + QByteArray::number(customer) + " ");
    return Send(block);
}

BOOL SFXX_AcctOrder::QueryOrderEntries() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_ORDER_ENTRIES);
    // The two times widen the dates to whole days: the same day in both fields asks for everything
    // from 0:0:0 to 23:59:59 of that day.
    block.AddParam(SqlLiteral::Day(m_entryFrom.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_entryTo.date(), "23:59:59"));
    block.AddInt(EmployeeNumber());
    return Send(block);
}

// Built like QueryOrderEntries but from its own pair of dates, so the tracking range and the entry
// range can differ.
BOOL SFXX_AcctOrder::QueryTracking() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_ORDER_TRACKING);
    block.AddParam(SqlLiteral::Day(m_trackFrom.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_trackTo.date(), "23:59:59"));
    block.AddInt(EmployeeNumber());
    return Send(block);
}

// The item data of a row is the record id that requests carry. The row is not checked here, so
// callers must settle first that it exists. The cast through the signed LPARAM keeps a stored -1
// as -1.
int SFXX_AcctOrder::RowId(const ListCtrl& list, int row) { return int(LPARAM(list.GetItemData(row))); }

BOOL SFXX_AcctOrder::RequestOrderWaterTypes() {
    // The row number is kept between replies while the grid can be refilled with fewer rows, so it
    // is compared with the present count before its id is read. Without a current entry nothing is
    // sent.
    if (m_entryRow < 0 || m_entryRow >= m_entries.GetItemCount()) return FALSE;
    return Send(Request(MSG_ORDER_WATER_TYPES).AddInt(RowId(m_entries, m_entryRow)));
}

BOOL SFXX_AcctOrder::RequestOrderPriceItems() {
    // Same guard as for the water types: this request is sent from a reply, and the entry list may
    // have changed since the click that began the chain.
    if (m_entryRow < 0 || m_entryRow >= m_entries.GetItemCount()) return FALSE;
    return Send(Request(MSG_ORDER_PRICE_ITEMS).AddInt(RowId(m_entries, m_entryRow)));
}

void SFXX_AcctOrder::LockEntryColumns() {
    if (m_entries.GetColumnCount() < 1) return;
    // Everything is locked first and then the four amount columns are opened by title, so a column
    // the reply adds or moves stays locked unless it is one of these.
    m_entries.m_locked.fill(1);
    for (const char* caption : {kAcctOrderQuantity, kAcctOrderFees[0], kAcctOrderFees[1], kAcctOrderFees[2]}) {
        const int column = FindColumn(m_entries, caption);
        // A column past MaxColumns has no slot in m_locked and is passed over, which keeps the
        // write inside the array.
        if (column >= 0 && column < m_entries.MaxColumns()) m_entries.m_locked[size_t(column)] = 0;
    }
}

// A click requests only the water types; their reply then asks for the price items of the same
// m_entryRow.
void SFXX_AcctOrder::OnEntryClick() {
    // Without a selected row the ">" goes but the entry stays current.
    if (TakeSelectedAsCurrent(m_entries, &m_entryRow)) RequestOrderWaterTypes();
}

// --- replies ----------------------------------------------------------------------------

void SFXX_AcctOrder::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_ORDER_TYPES:
        FillComboOnce(m_orderType, data, length);
        // Must follow the fill, because the type is looked up among the items of the combo.
        SelectTypeOfFunction();
        DictRequests::RequestWaterTypeCatalogue(this);
        break;
    case DictRequests::MSG_WATER_TYPE_CATALOGUE:
        ResultReader::FillListFromResult(data, length, &m_typeCatalogue, &m_scratch, &m_typeCatalogueRow);
        DictRequests::RequestPriceItemCatalogue(this);
        break;
    case DictRequests::MSG_PRICE_ITEM_CATALOGUE:
        ResultReader::FillListFromResult(data, length, &m_itemCatalogue, &m_scratch, &m_itemCatalogueRow);
        break;
    // Comes after a customer query and also after an order action, so creating, submitting or
    // cancelling an order renews the arrears and, through the next request, the entries.
    case SFXX_CounterCharge::MSG_CUSTOMER_ARREARS:
        ResultReader::FillListFromResult(data, length, &m_arrears, &m_scratch, &m_arrearsRow);
        QueryOrderEntries();
        break;
    case MSG_ORDER_ENTRIES:
        ResultReader::FillListFromResult(data, length, &m_entries, &m_scratch, &m_entryRow);
        // The columns are searched by title, so this has to run after the fill.
        LockEntryColumns();
        break;
    case MSG_ORDER_WATER_TYPES:
        ResultReader::FillListFromResult(data, length, &m_orderTypes, &m_scratch, &m_orderTypeRow);
        RequestOrderPriceItems();
        break;
    case MSG_ORDER_PRICE_ITEMS:
        ResultReader::FillListFromResult(data, length, &m_orderItems, &m_scratch, &m_orderItemRow);
        break;
    case MSG_ORDER_TRACKING:
        ResultReader::FillListFromResult(data, length, &m_tracking, &m_scratch, &m_trackingRow);
        break;
    case MSG_ORDER_CREATE:
    case MSG_ORDER_SUBMIT:
    case MSG_ORDER_CANCEL:
        OnActionReply(data, length);
        break;
    // Reloading the water types also renews the price items, because the reply to it asks for
    // them. A price item change reloads only its own list.
    case MSG_WATER_TYPE_EDIT:
    case MSG_WATER_TYPE_ADD:
    case MSG_WATER_TYPE_REMOVE:
        OnChangeReply(data, length, &SFXX_AcctOrder::RequestOrderWaterTypes);
        break;
    case MSG_PRICE_ITEM_EDIT:
    case MSG_PRICE_ITEM_ADD:
    case MSG_PRICE_ITEM_REMOVE:
        OnChangeReply(data, length, &SFXX_AcctOrder::RequestOrderPriceItems);
        break;
    case MSG_ENTRY_ADD:
    case MSG_ENTRY_DELETE:
    case MSG_ENTRY_EDIT:
        OnChangeReply(data, length, &SFXX_AcctOrder::QueryOrderEntries);
        break;
    default:
        break;
    }
}

// The member pointer names the list to load again, which lets one handler serve three groups of
// replies. A result of 0 or less shows the server's message, while success stays silent. The
// reload follows in both cases: after a refusal the grid still holds the edited text, and loading
// again replaces it with the server's rows. A reply without a row does neither.
void SFXX_AcctOrder::OnChangeReply(const uint8_t* data, int length, BOOL (SFXX_AcctOrder::*requery)()) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) return;
    if (outcome.result <= 0) ShowMessage(outcome.title, outcome.text, TRUE);
    (this->*requery)();
}

void SFXX_AcctOrder::OnActionReply(const uint8_t* data, int length) {
    // Without an outcome row the lists stay as they are; with one they are renewed whether the
    // action was accepted or refused.
    if (!ShowOutcome(data, length).hasRow) return;
    // The number as last read, unchecked: an empty one asks for customer 0.
    RequestBlock block = Request(SFXX_CounterCharge::MSG_CUSTOMER_ARREARS);
    block.AddParam(" " + QByteArray::number(CRuntime::Atoi(m_customer)) + " ");
    Send(block);
}

// --- order actions ----------------------------------------------------------------------

BOOL SFXX_AcctOrder::CreateOrder() {
    const int row = m_arrears.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    // The record is the id of the arrears row. Mode 1 also makes SendOrderAction take the creation
    // note; submitting uses mode 3 and cancelling mode 2, both with the action note.
    return SendOrderAction(MSG_ORDER_CREATE, RowId(m_arrears, row), 1);
}

BOOL SFXX_AcctOrder::SubmitOrder() {
    const int row = m_entries.GetNextItem(-1, LVNI_SELECTED);
    // The order is named by the text of its 水量ID cell, not by the item data that entry changes
    // use. Without that column nothing can be sent, even with a row selected.
    const int column = FindColumn(m_entries, "水量ID");
    if (row < 0 || column < 0) return FALSE;
    return SendOrderAction(MSG_ORDER_SUBMIT, CRuntime::Atoi(m_entries.GetItemText(row, column)), 3);
}

// Follows the same row and column rules as SubmitOrder; only the message code and the mode differ.
BOOL SFXX_AcctOrder::CancelOrder() {
    const int row = m_entries.GetNextItem(-1, LVNI_SELECTED);
    const int column = FindColumn(m_entries, "水量ID");
    if (row < 0 || column < 0) return FALSE;
    return SendOrderAction(MSG_ORDER_CANCEL, CRuntime::Atoi(m_entries.GetItemText(row, column)), 2);
}

// The form has five places: record, order type, employee, note and mode. What the record means
// depends on the caller: an arrears row id on creation, a 水量ID otherwise.
BOOL SFXX_AcctOrder::SendOrderAction(uint32_t code, int record, int mode) {
    // Brings in the note as it now stands in the edit. The callers have already picked their row,
    // so this is the last step before the request is built.
    UpdateData(TRUE);
    const auto blankInt = [](int value) { return " " + QByteArray::number(value); };
    RequestBlock block = Request(code, kActionKind);
    block.AddParam(blankInt(record));
    block.AddParam(blankInt(SelectedItemData(m_orderType)));
    block.AddParam(blankInt(EmployeeNumber()));
    block.AddParam(" " + SqlQuote(mode == 1 ? m_createNote : m_actionNote));
    block.AddParam(blankInt(mode));
    return Send(block);
}

// --- entries ----------------------------------------------------------------------------

int SFXX_AcctOrder::SelectedEntryId() const {
    // Looks at the highlighted row, not at m_entryRow. Callers take -1 as no entry and send
    // nothing.
    const int row = m_entries.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? -1 : RowId(m_entries, row);
}

BOOL SFXX_AcctOrder::AddEntry() {
    const int row = m_entries.GetNextItem(-1, LVNI_SELECTED);
    // The request carries the id and the amounts of the selected row. The closing operation is 2
    // for adding, 3 for deleting and 1 for an edit in the grid.
    return row >= 0 && SendEntryChange(MSG_ENTRY_ADD, row, 2);
}

BOOL SFXX_AcctOrder::DeleteEntry() {
    const int row = m_entries.GetNextItem(-1, LVNI_SELECTED);
    return row >= 0 && SendEntryChange(MSG_ENTRY_DELETE, row, 3);
}

BOOL SFXX_AcctOrder::SendEntryChange(uint32_t code, int row, int operation) {
    const int quantity = FindColumn(m_entries, kAcctOrderQuantity);
    int fees[3];
    for (int i = 0; i < 3; ++i) fees[i] = FindColumn(m_entries, kAcctOrderFees[i]);
    // All four columns are required for every operation, deleting included, because each amount
    // has a fixed place in the form and a gap would shift the values behind it.
    if (quantity < 0 || fees[0] < 0 || fees[1] < 0 || fees[2] < 0) return FALSE;
    // The row can come from a grid message instead of a selection, so it is checked again here.
    if (row < 0 || row >= m_entries.GetItemCount()) return FALSE;
    // An edit of entry 501 with quantity 12 by employee 7 sends 501, 12, the three fees, 7 and 1.
    // The quantity goes as a whole number, the fees as money texts.
    RequestBlock block = Request(code);
    block.AddInt(RowId(m_entries, row));
    block.AddInt(CRuntime::Atoi(m_entries.GetItemText(row, quantity)));
    for (int fee : fees) block.AddParam(AcctOrderMoney(m_entries.GetItemText(row, fee)));
    block.AddInt(EmployeeNumber());
    block.AddInt(operation);
    return Send(block);
}

// --- water types and price items ----------------------------------------------------------

BOOL SFXX_AcctOrder::SendCatalogueAdd(uint32_t code, ListCtrl& catalogue, bool withShare) {
    // Two selections are needed, the entry that receives the addition and the catalogue row to
    // copy from. Both catalogues are read by the same two column titles, so one routine serves
    // water types and price items.
    const int entry = SelectedEntryId();
    const int row = catalogue.GetNextItem(-1, LVNI_SELECTED);
    const int name = FindColumn(catalogue, "用水类型");
    const int price = FindColumn(catalogue, "价格");
    if (entry < 0 || row < 0 || name < 0 || price < 0) return FALSE;
    RequestBlock block = Request(code);
    // This place holds the id of the order's own row in edits and removals. A row being added has
    // none yet, so -1 goes there, followed by the entry and the catalogue id.
    block.AddParam("-1");
    block.AddInt(entry);
    block.AddInt(RowId(catalogue, row));
    // Not cut: the name is the server's own.
    block.AddParam("'" + SqlLiteral::DoubleQuotes(catalogue.GetItemText(row, name)) + "'");
    block.AddParam(catalogue.GetItemText(row, price));
    // Only water types have a share, so their form has seven places and that of price items six. A
    // new type starts at 0.1, and the share can then be changed in the grid.
    if (withShare) block.AddParam("0.1");
    block.AddParam("2");
    return Send(block);
}

BOOL SFXX_AcctOrder::AddWaterType() { return SendCatalogueAdd(MSG_WATER_TYPE_ADD, m_typeCatalogue, true); }

BOOL SFXX_AcctOrder::AddPriceItem() { return SendCatalogueAdd(MSG_PRICE_ITEM_ADD, m_itemCatalogue, false); }

BOOL SFXX_AcctOrder::RemoveWaterType() {
    const int row = m_orderTypes.GetNextItem(-1, LVNI_SELECTED);
    // An entry must be selected as well, although its id is not sent.
    if (SelectedEntryId() < 0 || row < 0) return FALSE;
    RequestBlock block = Request(MSG_WATER_TYPE_REMOVE);
    block.AddInt(RowId(m_orderTypes, row));
    // Only the row id and the closing 3 tell the server what to do. The values between them fill
    // the seven places of the water type form, so that 3 arrives in the last one.
    for (const char* p : {"-1", "-1", "''", "0", "0", "3"}) block.AddParam(p);
    return Send(block);
}

BOOL SFXX_AcctOrder::RemovePriceItem() {
    const int row = m_orderItems.GetNextItem(-1, LVNI_SELECTED);
    if (SelectedEntryId() < 0 || row < 0) return FALSE;
    RequestBlock block = Request(MSG_PRICE_ITEM_REMOVE);
    block.AddInt(RowId(m_orderItems, row));
    // One filler fewer than for a water type, since there is no share: six parameters with the row
    // id.
    for (const char* p : {"-1", "-1", "''", "0", "3"}) block.AddParam(p);
    return Send(block);
}

BOOL SFXX_AcctOrder::SendWaterTypeEdit(int row) {
    const int entry = SelectedEntryId();
    const int price = FindColumn(m_orderTypes, "价格");
    const int share = FindColumn(m_orderTypes, "比例");
    // The row comes from the grid's message, so its range is tested along with the columns. An
    // edit also needs a selected entry, whose id takes the second place.
    if (entry < 0 || price < 0 || share < 0 || row < 0 || row >= m_orderTypes.GetItemCount()) return FALSE;
    RequestBlock block = Request(MSG_WATER_TYPE_EDIT);
    block.AddInt(RowId(m_orderTypes, row));
    block.AddInt(entry);
    // The catalogue id and the name are not changed by an edit, so -1 and an empty literal hold
    // their places.
    block.AddParam("-1");
    block.AddParam("''");
    // The price goes as a money text, the share with four decimals: 0.25 is sent as 0.2500.
    block.AddParam(AcctOrderMoney(m_orderTypes.GetItemText(row, price)));
    // A share, not money.
    block.AddParam(QByteArray::number(CRuntime::Atof(m_orderTypes.GetItemText(row, share)), 'f', 4));
    block.AddParam("1");
    return Send(block);
}

// The water type edit without its share: six places, with the price as the only edited value.
BOOL SFXX_AcctOrder::SendPriceItemEdit(int row) {
    const int entry = SelectedEntryId();
    const int price = FindColumn(m_orderItems, "价格");
    if (entry < 0 || price < 0 || row < 0 || row >= m_orderItems.GetItemCount()) return FALSE;
    RequestBlock block = Request(MSG_PRICE_ITEM_EDIT);
    block.AddInt(RowId(m_orderItems, row));
    block.AddInt(entry);
    block.AddParam("-1");
    block.AddParam("''");
    block.AddParam(AcctOrderMoney(m_orderItems.GetItemText(row, price)));
    block.AddParam("1");
    return Send(block);
}

// The grid is recognised by its window handle; an edit in another grid sends nothing. The column
// is not needed, because the senders read the row's cells themselves, which requires the cell to
// hold its new text before the message arrives.
void SFXX_AcctOrder::OnGridEdited(HWND grid, int row, int) {
    if (grid == m_orderTypes.GetSafeHwnd()) {
        SendWaterTypeEdit(row);
    } else if (grid == m_orderItems.GetSafeHwnd()) {
        SendPriceItemEdit(row);
    } else if (grid == m_entries.GetSafeHwnd()) {
        SendEntryChange(MSG_ENTRY_EDIT, row, 1);
    }
}

// --- messages, buttons and layout ---------------------------------------------------------

LRESULT SFXX_AcctOrder::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_GRID_EDITED) {
        // The low word is the row and the high word the column: row 3, column 2 arrives as
        // 0x00020003.
        OnGridEdited(HWND(wParam), int(LOWORD(DWORD(lParam))), int(HIWORD(DWORD(lParam))));
        return 0;
    }
    return ModulePage::WindowProc(msg, wParam, lParam);
}

BOOL SFXX_AcctOrder::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // A click on the entries ends here with result 0. Other notifications, clicks on the remaining
    // grids among them, go to the base class.
    if (id == IDC_ENTRIES && header && header->code == NM_CLICK) {
        OnEntryClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

BOOL SFXX_AcctOrder::OnCommand(int id, int code) {
    // The results of the actions are dropped: a button pressed without the selection it needs
    // sends nothing, yet the command counts as handled.
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY:
            QueryCustomer();
            return TRUE;
        case IDC_CREATE:
            CreateOrder();
            return TRUE;
        case IDC_ENTRY_QUERY:
            QueryOrderEntries();
            return TRUE;
        case IDC_SUBMIT:
            SubmitOrder();
            return TRUE;
        case IDC_CANCEL:
            CancelOrder();
            return TRUE;
        case IDC_ENTRY_ADD:
            AddEntry();
            return TRUE;
        case IDC_ENTRY_DELETE:
            DeleteEntry();
            return TRUE;
        case IDC_TYPE_IN:
            AddWaterType();
            return TRUE;
        case IDC_TYPE_OUT:
            RemoveWaterType();
            return TRUE;
        case IDC_ITEM_IN:
            AddPriceItem();
            return TRUE;
        case IDC_ITEM_OUT:
            RemovePriceItem();
            return TRUE;
        case IDC_TRACK_QUERY:
            QueryTracking();
            return TRUE;
        default:
            break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void SFXX_AcctOrder::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A minimised window reports a size of 0 by 0, which gives no margins to stretch to.
    if (cx <= 0 || cy <= 0) return;
    for (const ListCtrl* list : {static_cast<ListCtrl*>(&m_arrears), static_cast<ListCtrl*>(&m_entries),
                                 static_cast<ListCtrl*>(&m_orderTypes), static_cast<ListCtrl*>(&m_tracking),
                                 static_cast<ListCtrl*>(&m_orderItems)}) {
        // Size messages can arrive while the page is still being created. If one of these lists
        // has no window yet, the whole layout waits for a later size.
        if (!list->IsCreated()) return;
    }
    // These lists follow the width only, since other controls lie below them. The catalogues keep
    // their size because the arrow buttons and the order lists stand to their right. The tracking
    // list is the lowest control and takes up the height as well.
    for (int id : {IDC_ARREARS, IDC_ENTRIES, IDC_ORDER_TYPES, IDC_ORDER_ITEMS}) StretchToMargins(id, true, false, cx, cy);
    StretchToMargins(IDC_TRACKING, true, true, cx, cy);
    Invalidate();
}
