/*
 * Searches for customers, shows the selected one in three lists and raises change orders for its
 * fields. RefreshPage starts a chain of dictionary requests in which each reply fills a hidden
 * combo box and sends the next request. A search reply selects the first hit, shows its details
 * and asks for the water-use types, whose reply in turn asks for the bank data. The result list is
 * the shared state: its item data hold the customer ids, and its captions decide how a cell is
 * translated. An answered change order runs the search again.
 */
#include "DA_CustomerInfo.h"

#include "CRuntime.h"
#include "CustomerMapLink.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "Dlg_Choose.h"
#include "Dlg_Input.h"
#include "GbkText.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

#include <cstring>

namespace {

// The search codes of 户号 and 表册号: their text must be a number of at least 1.
constexpr uint32_t kSearchByAccount = 51224;
constexpr uint32_t kSearchByBook = 51284;

// The ids of the hidden combo boxes at the end must be the ones in kDictChain, because
// DoDataExchange attaches them by that table. Labels have id -1, as no code addresses them.
constexpr DlgItemTemplate kCustomerInfoItems[] = {
    {DA_CustomerInfo::IDC_TITLE, CtlKind::Static, "客户信息->基本信息", WS_VISIBLE | SS_LEFT, 47, 30, 200, 12},
    {-1, CtlKind::Static, "查询条件：", WS_VISIBLE | SS_LEFT, 47, 52, 42, 12},
    {DA_CustomerInfo::IDC_CONDITION, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
     90, 50, 70, 150},
    {DA_CustomerInfo::IDC_FUZZY, CtlKind::Button, "模糊查询", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 168, 51, 50, 12},
    {DA_CustomerInfo::IDC_SEARCH_TEXT, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 222, 51, 130, 12},
    {DA_CustomerInfo::IDC_SEARCH, CtlKind::Button, "查询", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 360, 49, 44, 15},
    {DA_CustomerInfo::IDC_RESULT_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47,
     70, 570, 150},
    {-1, CtlKind::Static, "基本信息：", WS_VISIBLE | SS_LEFT, 47, 226, 60, 12},
    {DA_CustomerInfo::IDC_DETAIL_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47,
     239, 570, 196},
    {-1, CtlKind::Static, "用水类型：", WS_VISIBLE | SS_LEFT, 47, 441, 60, 12},
    {DA_CustomerInfo::IDC_WATER_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47,
     454, 570, 80},
    {-1, CtlKind::Static, " 银行信息：", WS_VISIBLE | SS_LEFT, 47, 540, 60, 12},
    {DA_CustomerInfo::IDC_BANK_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47,
     553, 570, 100},
    // The dictionaries: hidden, sorted, each item's data the code it names.
    {1013, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1021, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1024, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1025, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1026, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1027, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1090, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1108, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1109, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1110, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
    {1111, CtlKind::ComboBox, "", CBS_DROPDOWN | CBS_SORT | WS_VSCROLL, 0, 0, 10, 60},
};

// Captions whose values are codes, and the dictionary that names them.
struct CodedCaption {
    const char* caption;  // UTF-8
    // Must be a combo box of kDictChain; for another id Dictionary finds nothing and the cell
    // keeps its raw code.
    int comboId;
};
// A caption must equal the result list's column caption exactly, once converted to GBK. Two
// captions may share a dictionary: 抄表员 and 催收员 both look their names up in the employee list,
// 1090.
const CodedCaption kCodedCaptions[] = {
    {"发票类型", 1021}, {"收费方式", 1027}, {"用户性质", 1108}, {"营业区域", 1109},
    {"抄表员", 1090},   {"催收员", 1090},   {"抄表周期", 1013}, {"水表型号", 1026},
    {"水表类型", 1025}, {"阶梯类型", 1024}, {"锁定类型", 1110}, {"表册号", 1111},
};

// Captions whose values are yes/no flags: 0 is no, anything else yes.
const char* const kFlagCaptions[] = {"锁定标志", "欠停标志", "停水保户标志"};

}  // namespace

const DialogTemplate DA_CustomerInfo::kTemplate{256, WS_CHILD, "宋体", 9, 0, 0, 666, 800, "",
                                                PackedItems<kCustomerInfoItems>};

namespace {

// The ids of the field entries are repeated in kChangeFields, where RunMenuCommand looks them up;
// an id changed here must be changed there too.
const MenuItemTemplate kChangeItems[] = {
    {32774, "修改电话"},
    {32785, "修改手机"},
    {32775, "修改发票类型"},
    {32776, "修改收费方式"},
    {32777, "修改用户性质"},
    {32778, "修改用水人口"},
    {32779, "修改身份证"},
    {32780, "修改营业区域"},
    {32781, "修改抄表周期"},
    {32782, "修改阶梯类型"},
    {32783, "修改GPSX信息"},
    {32786, "修改GPSY信息"},
    {32784, "修改减免水量"},
    kMenuSeparator,
    {DA_CustomerInfo::ID_CHANGE_WATER_TYPES, "修改用水类型"},
    {DA_CustomerInfo::ID_CHANGE_BANK, "修改银行信息"},
    kMenuSeparator,
    {DA_CustomerInfo::ID_MAP, "GPS定位"},
};
// OnResultRightClick opens the submenu at position 0, so this one must stay first.
const SubMenuTemplate kMenuBar[] = {{"档案变更", kChangeItems}};

}  // namespace

const MenuTemplate DA_CustomerInfo::kMenu{258, kMenuBar};

// The menu's order; there is no field 1040.
const std::array<DA_CustomerInfo::ChangeField, DA_CustomerInfo::kChangeFieldCount> DA_CustomerInfo::kChangeFields{{
    {32774, 1000, "电话", "档案工单->电话", "'档案工单 修改电话'", 0},
    {32785, 1010, "手机", "档案工单->手机", "'档案工单 修改手机'", 0},
    {32775, 1020, "发票类型", "档案工单->发票类型", "'档案工单 发票类型'", 1021},
    {32776, 1030, "收费方式", "档案工单->收费方式", "'档案工单 收费方式'", 1027},
    {32777, 1050, "用户性质", "档案工单->用户性质", "'档案工单 用户性质'", 1108},
    {32778, 1060, "用水人口", "档案工单->用水人口", "'档案工单 用水人口'", 0},
    {32779, 1070, "身份证", "档案工单->身份证", "'档案工单 身份证'", 0},
    {32780, 1080, "营业区域", "档案工单->营业区域", "'档案工单 营业区域'", 1109},
    {32781, 1090, "抄表周期", "档案工单->抄表周期", "'档案工单 抄表周期'", 1013},
    {32782, 1100, "阶梯类型", "档案工单->阶梯类型", "'档案工单 阶梯类型'", 1024},
    {32783, 1110, "GPSX", "档案工单->GPSX", "'档案工单 GPSX'", 0},
    {32786, 1120, "GPSY", "档案工单->GPSY", "'档案工单 GPSY'", 0},
    {32784, 1130, "减免水量", "档案工单->减免水量", "'档案工单 减免水量'", 0},
}};

namespace {

// Gives the lock-type request the same signature as the DictRequests functions, so that it can
// stand in the chain like them.
BOOL RequestLockTypes(Wnd* page, uint32_t kind) {
    return MainLink::SendSimple(DA_CustomerInfo::MSG_LOCK_TYPES, page->GetSafeHwnd(), kind);
}

}  // namespace

// Each step joins a reply code, a combo box and the function that sends the request. The position
// matters twice: it is the order of sending, and it is the index into m_dicts.
const std::array<DA_CustomerInfo::DictStep, DA_CustomerInfo::kDictCount> DA_CustomerInfo::kDictChain{{
    {DictRequests::MSG_READING_CYCLE_LIST, 1013, DictRequests::RequestReadingCycleList},
    {DictRequests::MSG_INVOICE_TYPE_LIST, 1021, DictRequests::RequestInvoiceTypeList},
    {DictRequests::MSG_TIER_TYPE_LIST, 1024, DictRequests::RequestTierTypeList},
    {DictRequests::MSG_METER_TYPE_LIST, 1025, DictRequests::RequestMeterTypeList},
    {DictRequests::MSG_METER_MODEL_LIST, 1026, DictRequests::RequestMeterModelList},
    {DictRequests::MSG_CHARGE_METHOD_LIST, 1027, DictRequests::RequestChargeMethodList},
    {DictRequests::MSG_EMPLOYEE_LIST, 1090, DictRequests::RequestEmployeeList},
    {DictRequests::MSG_CUSTOMER_CATEGORY_LIST, 1108, DictRequests::RequestCustomerCategoryList},
    {DictRequests::MSG_BUSINESS_AREA_LIST, 1109, DictRequests::RequestBusinessAreaList},
    {DA_CustomerInfo::MSG_LOCK_TYPES, 1110, RequestLockTypes},
    {DictRequests::MSG_BOOK_MANAGER_LIST, 1111, DictRequests::RequestBookManagerList},
}};

// The code serves both ways: OnSearch sends it as the request code, and OnReply recognises the
// reply by it. The first entry is the one selected when the page opens.
const std::array<DA_CustomerInfo::Condition, DA_CustomerInfo::kConditionCount> DA_CustomerInfo::kConditions{{
    {"户号", 51224},
    {"用户名称", 51234},
    {"装表位置", 51244},
    {"水表编号", 51254},
    {"电话", 51264},
    {"手机", 51274},
    {"表册号", 51284},
}};

DA_CustomerInfo::DA_CustomerInfo() : ModulePage(kTemplate) {
    AddList(m_resultList, IDC_RESULT_LIST);
    // The four fixed columns are two caption and value pairs side by side, the layout that
    // ShowCustomerDetails fills.
    AddList(m_detailList, IDC_DETAIL_LIST, {.columns = {120, 200, 120, 200}});
    AddList(m_waterList, IDC_WATER_LIST);
    AddList(m_bankList, IDC_BANK_LIST);
    SetLook({.paper = true, .outlined = {IDC_SEARCH_TEXT}, .reselected = {IDC_CONDITION}});
}

DA_CustomerInfo::~DA_CustomerInfo() = default;

// The position found in kDictChain is also the position in m_dicts. An id outside the chain gives
// nullptr, which callers must check.
ComboBox* DA_CustomerInfo::Dictionary(int comboId) {
    for (int i = 0; i < kDictCount; ++i) {
        if (kDictChain[size_t(i)].comboId == comboId) return &m_dicts[size_t(i)];
    }
    return nullptr;
}

const ComboBox* DA_CustomerInfo::Dictionary(int comboId) const {
    // Casting const away is sound here because the other overload only searches and changes
    // nothing.
    return const_cast<DA_CustomerInfo*>(this)->Dictionary(comboId);
}

void DA_CustomerInfo::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_CONDITION, m_condition);
    // Attaching in chain order is what makes m_dicts[i] the combo box of step i; Dictionary and
    // OnReply rely on it.
    for (int i = 0; i < kDictCount; ++i) DDX_Control(dx, kDictChain[size_t(i)].comboId, m_dicts[size_t(i)]);
    DDX_Check(dx, IDC_FUZZY, m_fuzzy);
    DDX_Text(dx, IDC_SEARCH_TEXT, m_searchText);
}

BOOL DA_CustomerInfo::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    m_detailFont.CreateFont(14, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    m_detailList.SetFont(&m_detailFont);

    m_condition.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    for (const Condition& c : kConditions) {
        const int index = m_condition.AddString(GbkText::FromUtf8(c.text));
        // The code is stored at the index AddString returned, not at a loop count, so text and
        // code stay together wherever the item lands. A negative index means the item was not
        // added.
        if (index >= 0) m_condition.SetItemData(index, c.code);
    }
    m_condition.SetCurSel(0);
    return TRUE;
}

// Sends only the first dictionary request; the others follow one by one as OnReply handles the
// replies. The return value therefore does not mean that the dictionaries are loaded.
BOOL DA_CustomerInfo::RefreshPage() {
    SendDictStep(0);
    return TRUE;
}

void DA_CustomerInfo::SendDictStep(int step) {
    // Ends the chain: after the last reply OnReply passes step + 1, which equals kDictCount, and
    // nothing more is sent.
    if (step < 0 || step >= kDictCount) return;
    kDictChain[size_t(step)].request(this, DictRequests::kDefaultKind);
}

// Reads the controls, checks the input and sends one request whose code is the item data of the
// chosen condition. Enter, the button and an answered change order all come through here, so the
// checks hold for each of them.
void DA_CustomerInfo::OnSearch() {
    if (!UpdateData(TRUE)) return;
    m_searchText = CRuntime::TrimBlanks(m_searchText);
    // Writes the trimmed text back, so the box shows exactly what is searched for.
    UpdateData(FALSE);
    // Refused without a word, as the page always did: nothing to look for, a quote, no condition.
    if (m_searchText.isEmpty() || m_searchText.contains('\'')) return;
    const int sel = m_condition.GetCurSel();
    if (sel < 0) return;
    const uint32_t code = uint32_t(m_condition.GetItemData(sel));
    // The text "0" is refused for 户号 and 表册号 but goes out for 电话, where it is ordinary text.
    if ((code == kSearchByAccount || code == kSearchByBook) && CRuntime::Atoi(m_searchText) < 1) return;

    // The text travels twice, quoted as the first parameter and through ClipText as the third;
    // between them stands 1 for a fuzzy search or 0 for an exact one.
    RequestBlock block = Request(code);
    block.AddParam(SqlQuote(m_searchText));
    block.AddParam(QByteArray::number(m_fuzzy ? 1 : 0));
    block.AddParam(ClipText(m_searchText));
    Send(block);
}

// Sorts a reply by its code: first the dictionary chain, then the search conditions, which share
// one handler, then the single codes of the switch. A code found in none of them is ignored.
void DA_CustomerInfo::OnReply(uint32_t code, const uint8_t* data, int length) {
    for (int step = 0; step < kDictCount; ++step) {
        if (kDictChain[size_t(step)].code != code) continue;
        // Filling empties the list first; a reply without a table empties it too.
        ComboBox& combo = m_dicts[size_t(step)];
        if (!ResultReader::FillComboFromResult(data, length, &combo, &m_scratch)) combo.ResetContent();
        // Sent whether or not this reply held a table, so an empty dictionary does not keep the
        // later ones from loading.
        SendDictStep(step + 1);
        return;
    }
    for (const Condition& c : kConditions) {
        if (c.code == code) {
            OnCustomerSearchReply(data, length);
            return;
        }
    }
    switch (code) {
    case MSG_CHANGE_ORDER:
        OnChangeOrderReply(data, length);
        break;
    case CustomerMapLink::MSG_CUSTOMER_GPS:
        CustomerMapLink::OnCustomerGpsReply(data, length, &m_scratch);
        break;
    case MSG_WATER_USE_TYPES:
        ResultReader::FillListFromResult(data, length, &m_waterList, &m_scratch, &m_curWater);
        // The bank data are asked for only now, after the water-use reply, and even if that reply
        // brought no rows. RequestBankInfo reads the selection itself, since the reply's handler
        // passes no customer along.
        RequestBankInfo();
        break;
    case MSG_BANK_INFO:
        ResultReader::FillListFromResult(data, length, &m_bankList, &m_scratch, &m_curBank);
        break;
    default:
        break;
    }
}

// Called before a new customer's data are requested, so that no rows of the previous customer
// stand beside the new details while the replies are under way.
void DA_CustomerInfo::ClearDetailLists() {
    m_detailList.DeleteAllItems();
    m_waterList.DeleteAllItems();
    m_bankList.DeleteAllItems();
}

// Starting after index -1 searches from the top; the result is the first selected row, or -1 when
// none is selected. Callers test for a negative row before using it.
int DA_CustomerInfo::SelectedCustomerRow() const { return m_resultList.GetNextItem(-1, LVNI_SELECTED); }

void DA_CustomerInfo::OnCustomerSearchReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_resultList, &m_scratch, &m_curResult);
    // Clearing comes before the test for hits: a search that finds nobody must not leave the
    // previous customer's details on show.
    ClearDetailLists();
    if (m_resultList.GetItemCount() < 1) return;
    // The first hit is the current customer, whatever row was selected before.
    m_resultList.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    m_resultList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_resultList.EnsureVisible(0, FALSE);
    ShowCustomerDetails();
    // Starts the second chain: the water-use reply asks for the bank data. The details above need
    // no request, as they come from the result row itself.
    RequestWaterUseTypes();
}

// Follows the same steps as a search reply but keeps the selection the click made. When no row is
// selected, the three lists stay empty and nothing is requested, since both later calls stop at a
// negative row.
void DA_CustomerInfo::OnCustomerRowClick() {
    ClearDetailLists();
    ShowCustomerDetails();
    RequestWaterUseTypes();
}

// Turns the selected result row on its side, two result columns to each detail row. Five columns
// give three detail rows, the last one half filled; column 3 lands in row 1, with its caption in
// cell 2 and its value in cell 3.
void DA_CustomerInfo::ShowCustomerDetails() {
    m_detailList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    const int columns = m_resultList.GetColumnCount();
    int detailRow = -1;
    for (int i = 0; i < columns; ++i) {
        // Each even column opens a new detail row, and the odd column after it shares that row.
        if (i % 2 == 0) detailRow = m_detailList.InsertItem(m_detailList.GetItemCount(), QByteArray());
        // If the row could not be inserted, both columns of the pair are skipped; the next even
        // column tries again.
        if (detailRow < 0) continue;
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        QByteArray caption;
        if (m_resultList.GetColumn(i, &column)) caption = column.text;
        // A cell the row does not have reads as empty text.
        const QByteArray text = m_resultList.GetItemText(row, i);
        // 2 * (i % 2) picks the half: an even column writes cells 0 and 1, an odd one cells 2 and
        // 3.
        m_detailList.SetItemText(detailRow, 2 * (i % 2), caption);
        m_detailList.SetItemText(detailRow, 2 * (i % 2) + 1, TranslateCustomerCell(caption, text));
    }
}

// Makes a raw cell readable by its caption: coded captions are looked up in their dictionary, flag
// captions become 是 or 否, and other text is returned unchanged. A flag cell "0" shows 否, "1" or
// "2" shows 是.
QByteArray DA_CustomerInfo::TranslateCustomerCell(const QByteArray& caption, const QByteArray& text) const {
    for (const CodedCaption& coded : kCodedCaptions) {
        if (caption != GbkText::FromUtf8(coded.caption)) continue;
        const ComboBox* dict = Dictionary(coded.comboId);
        // Until the combo box exists the raw code is shown, not an empty cell.
        if (!dict || !dict->IsCreated()) return text;
        // Item data hold 32-bit ids, as the server sends them.
        const uint32_t id = uint32_t(CRuntime::Atoi(text));
        for (int i = 0; i < dict->GetCount(); ++i) {
            // Both sides are compared as 32-bit values, because item data may be wider. A cell
            // "-1" becomes 4294967295 and so matches an item that stores that number.
            if (uint32_t(dict->GetItemData(i)) == id) return dict->GetLBText(i);
        }
        // A code the dictionary does not hold, or one that is not loaded yet, stays visible as the
        // server sent it.
        return text;
    }
    for (const char* flag : kFlagCaptions) {
        if (caption == GbkText::FromUtf8(flag)) return GbkText::FromUtf8(CRuntime::Atoi(text) == 0 ? "否" : "是");
    }
    return text;
}

// Empties the list before looking for a selection, so that it is also empty when there is no
// customer to ask about.
void DA_CustomerInfo::RequestWaterUseTypes() {
    m_waterList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    const int customer = int(m_resultList.GetItemData(row));
    RequestBlock block = Request(MSG_WATER_USE_TYPES);
    // The request carries the customer id as two separate parameters: customer 321 goes out as 321
    // and 321.
    block.AddInt(customer);
    block.AddInt(customer);
    Send(block);
}

// Takes the customer from the selection at the moment of the call. As it runs from a reply, the
// selection may be gone by then; the list is emptied and no request is sent.
void DA_CustomerInfo::RequestBankInfo() {
    m_bankList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    RequestBlock block = Request(MSG_BANK_INFO);
    block.AddInt(int(m_resultList.GetItemData(row)));
    Send(block);
}

// --- archive change orders ----------------------------------------------------------------

void DA_CustomerInfo::OnResultRightClick() {
    Point cursor;
    GetCursorPos(&cursor);
    // Two forms of the position are needed: the menu opens at screen coordinates, while the hit
    // test wants them relative to the list.
    Point inList = cursor;
    m_resultList.ScreenToClient(&inList);
    // The row under the cursor counts, not the selected one, and it is handed on to the command. A
    // right click off the rows opens no menu.
    const int row = m_resultList.HitTest(inList);
    if (row < 0) return;
    Menu menu;
    if (!menu.LoadMenu(kMenu)) return;
    Menu* popup = menu.GetSubMenu(0);
    if (!popup) return;
    {
        // The heartbeat runs on while the menu and the entry's dialog are open.
        ModalFlagHold hold;
        // The result of TrackPopupMenu is the command, run while the hold is still in scope; the
        // hold ends with this block, before the menu is destroyed.
        RunMenuCommand(popup->TrackPopupMenu(cursor.x, cursor.y, this), row);
    }
    menu.DestroyMenu();
}

void DA_CustomerInfo::RunMenuCommand(UINT command, int row) {
    // The row was found before the menu opened, and the list may have been refilled since. If row
    // 7 was clicked and only three rows are left, the command is dropped.
    if (row < 0 || row >= m_resultList.GetItemCount()) return;
    if (command == ID_MAP) {
        CustomerMapLink::RequestCustomerGps(*this, int(m_resultList.GetItemData(row)));
        return;
    }
    // Finds the field by its menu id. A field with a dictionary opens the choice dialog, and one
    // whose dictionary is 0 opens the text dialog: 32775 offers the invoice types of combo box
    // 1021, 32774 asks for a phone number.
    for (const ChangeField& f : kChangeFields) {
        if (f.menuId != command) continue;
        const QByteArray caption = GbkText::FromUtf8(f.caption);
        const QByteArray title = GbkText::FromUtf8(f.title);
        const QByteArray orderText = GbkText::FromUtf8(f.orderText);
        ComboBox* dictionary = f.dictionary ? Dictionary(f.dictionary) : nullptr;
        if (dictionary) {
            RaiseDictionaryChangeOrder(f.fieldCode, row, caption, title, orderText, *dictionary);
        } else {
            RaiseTextChangeOrder(f.fieldCode, row, caption, title, orderText);
        }
        return;
    }
}

// Finds the column by its caption rather than a fixed index, so the order of the columns does not
// matter. Without such a column the current value counts as empty.
QByteArray DA_CustomerInfo::CellUnderCaption(int row, const QByteArray& caption) {
    const int column = m_resultList.Header().FindColumnByCaption(caption);
    return column < 0 ? QByteArray() : m_resultList.GetItemText(row, column);
}

void DA_CustomerInfo::RaiseTextChangeOrder(int fieldCode, int row, const QByteArray& caption, const QByteArray& title,
                                           const QByteArray& orderText) {
    // The customer id and the current value are read before the dialog opens. The list may change
    // while it is open, and the same row could then belong to another customer.
    const int customer = int(m_resultList.GetItemData(row));
    const QByteArray current = CellUnderCaption(row, caption);
    Dlg_Input dlg(this);
    dlg.m_prompt = title;
    dlg.m_value = current;
    if (RunModal(dlg) != IDOK) return;
    // An empty or unchanged value goes too: the review decides.
    SendChangeOrder(customer, fieldCode, SqlQuote(current), SqlQuote(dlg.m_value), SqlQuote(current),
                    SqlQuote(dlg.m_value), orderText);
}

// Raises an order for a coded field: the codes go as the old and new values, their names as the
// old and new texts. A change from code 3 to code 5 sends '3' and '5' with the two names behind
// them.
void DA_CustomerInfo::RaiseDictionaryChangeOrder(int fieldCode, int row, const QByteArray& caption,
                                                 const QByteArray& title, const QByteArray& orderText,
                                                 ComboBox& dictionary) {
    const int customer = int(m_resultList.GetItemData(row));
    // For coded fields the list holds the code.
    const int oldId = CRuntime::Atoi(CellUnderCaption(row, caption));
    Dlg_Choose dlg(this);
    // Each choice keeps its code beside its name, so the dialog can return both; the dictionary
    // must be loaded by now for there to be anything to choose.
    for (int i = 0; i < dictionary.GetCount(); ++i) dlg.SetChoice(dictionary.GetLBText(i), int(dictionary.GetItemData(i)));
    dlg.m_mode = 1;
    // Only the old code is handed in; the old name for the order is read back from the dialog's
    // m_presetText afterwards.
    dlg.m_presetId = oldId;
    dlg.m_prompt = title;
    if (RunModal(dlg) != IDOK) return;
    // Nothing chosen goes as id -1 with an empty name: the review decides.
    SendChangeOrder(customer, fieldCode, "'" + QByteArray::number(oldId) + "'", "'" + QByteArray::number(dlg.m_chosenId) + "'",
                    SqlQuote(dlg.m_presetText), SqlQuote(dlg.m_chosenText), orderText);
}

// Sends nine parameters in a fixed order: customer, field code, old and new value, old and new
// text, employee number, order text and "1". The strings are added as they come, so callers must
// pass them already quoted; the order texts carry their quotes in kChangeFields.
void DA_CustomerInfo::SendChangeOrder(int customer, int fieldCode, const QByteArray& oldValue,
                                      const QByteArray& newValue, const QByteArray& oldText,
                                      const QByteArray& newText, const QByteArray& orderText) {
    RequestBlock block = Request(MSG_CHANGE_ORDER);
    block.AddInt(customer).AddInt(fieldCode);
    block.AddParam(oldValue).AddParam(newValue).AddParam(oldText).AddParam(newText);
    block.AddInt(EmployeeNumber()).AddParam(orderText).AddParam("1");
    Send(block);
}

// The refresh is a new search with whatever the search controls hold now, not the search that
// produced the list. Its reply selects the first hit, so the row the order was raised for may lose
// the selection. An empty answer leaves the list as it is.
void DA_CustomerInfo::OnChangeOrderReply(const uint8_t* data, int length) {
    // Accepted or refused, the server's words are shown; the list then shows its current values.
    if (!ShowAnswer(data, length).isEmpty()) OnSearch();
}

BOOL DA_CustomerInfo::OnCommand(int id, int code) {
    if (id == IDC_SEARCH && code == BN_CLICKED) {
        OnSearch();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

// Handles left and right clicks of the result list only; notifications from other controls go to
// the base class. Both pointers may be null: the header is tested before its code is read, the
// result before it is written.
BOOL DA_CustomerInfo::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_RESULT_LIST && header && header->code == NM_CLICK) {
        OnCustomerRowClick();
        if (result) *result = 0;
        return TRUE;
    }
    if (id == IDC_RESULT_LIST && header && header->code == NM_RCLICK) {
        OnResultRightClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

BOOL DA_CustomerInfo::PreTranslateMessage(MSG& msg) {
    // Unlike the other pages, Enter searches here; Esc is swallowed as everywhere.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        // Runs whichever control of the page has the focus; returning TRUE keeps the key from
        // being passed on to that control.
        OnSearch();
        return TRUE;
    }
    return ModulePage::PreTranslateMessage(msg);
}

void DA_CustomerInfo::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A minimised window reports a size of 0, for which there is nothing to lay out.
    if (cx <= 0 || cy <= 0) return;
    // Sizing can begin before the controls are attached, so the layout waits until all four lists
    // exist.
    if (!m_resultList.IsCreated() || !m_detailList.IsCreated() || !m_waterList.IsCreated() || !m_bankList.IsCreated())
        return;
    for (int id : {IDC_RESULT_LIST, IDC_DETAIL_LIST, IDC_WATER_LIST}) StretchToMargins(id, true, false, cx, cy);
    // Only the bank list passes true for both flags. It is the lowest control in the template, so
    // it can take up spare height without covering another one; the three lists above it have
    // labels and lists below them.
    StretchToMargins(IDC_BANK_LIST, true, true, cx, cy);
    Invalidate();
}
