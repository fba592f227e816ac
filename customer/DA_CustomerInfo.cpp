#include "DA_CustomerInfo.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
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

const DlgItemTemplate kItems[] = {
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
    int comboId;
};
const CodedCaption kCodedCaptions[] = {
    {"发票类型", 1021}, {"收费方式", 1027}, {"用户性质", 1108}, {"营业区域", 1109},
    {"抄表员", 1090},   {"催收员", 1090},   {"抄表周期", 1013}, {"水表型号", 1026},
    {"水表类型", 1025}, {"阶梯类型", 1024}, {"锁定类型", 1110}, {"表册号", 1111},
};

// Captions whose values are yes/no flags: 0 is no, anything else yes.
const char* const kFlagCaptions[] = {"锁定标志", "欠停标志", "停水保户标志"};

}  // namespace

const DialogTemplate DA_CustomerInfo::kTemplate{256, WS_CHILD, "宋体", 9, 0, 0, 666, 800, "", kItems};

namespace {

BOOL RequestLockTypes(Wnd* page, uint32_t kind) {
    return MainLink::SendSimple(DA_CustomerInfo::MSG_LOCK_TYPES, page->GetSafeHwnd(), kind);
}

}  // namespace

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
    AddList(m_detailList, IDC_DETAIL_LIST, {.columns = {120, 200, 120, 200}});
    AddList(m_waterList, IDC_WATER_LIST);
    AddList(m_bankList, IDC_BANK_LIST);
    SetLook({.paper = true, .outlined = {IDC_SEARCH_TEXT}, .reselected = {IDC_CONDITION}});
}

DA_CustomerInfo::~DA_CustomerInfo() = default;

ComboBox* DA_CustomerInfo::Dictionary(int comboId) {
    for (int i = 0; i < kDictCount; ++i) {
        if (kDictChain[size_t(i)].comboId == comboId) return &m_dicts[size_t(i)];
    }
    return nullptr;
}

const ComboBox* DA_CustomerInfo::Dictionary(int comboId) const {
    return const_cast<DA_CustomerInfo*>(this)->Dictionary(comboId);
}

void DA_CustomerInfo::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_CONDITION, m_condition);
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
        if (index >= 0) m_condition.SetItemData(index, c.code);
    }
    m_condition.SetCurSel(0);
    return TRUE;
}

BOOL DA_CustomerInfo::RefreshPage() {
    SendDictStep(0);
    return TRUE;
}

void DA_CustomerInfo::SendDictStep(int step) {
    if (step < 0 || step >= kDictCount) return;
    kDictChain[size_t(step)].request(this, DictRequests::kDefaultKind);
}

void DA_CustomerInfo::OnSearch() {
    if (!UpdateData(TRUE)) return;
    m_searchText = CRuntime::TrimBlanks(m_searchText);
    UpdateData(FALSE);
    // Refused without a word, as the page always did: nothing to look for, a quote, no condition.
    if (m_searchText.isEmpty() || m_searchText.contains('\'')) return;
    const int sel = m_condition.GetCurSel();
    if (sel < 0) return;
    const uint32_t code = uint32_t(m_condition.GetItemData(sel));
    if ((code == kSearchByAccount || code == kSearchByBook) && CRuntime::Atoi(m_searchText) < 1) return;

    RequestBlock block = Request(code);
    block.AddParam(SqlQuote(m_searchText));
    block.AddParam(QByteArray::number(m_fuzzy ? 1 : 0));
    block.AddParam(ClipText(m_searchText));
    Send(block);
}

void DA_CustomerInfo::OnReply(uint32_t code, const uint8_t* data, int length) {
    for (int step = 0; step < kDictCount; ++step) {
        if (kDictChain[size_t(step)].code != code) continue;
        ComboBox& combo = m_dicts[size_t(step)];
        combo.ResetContent();
        ResultReader::FillComboFromResult(data, length, &combo, &m_scratch);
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
    case MSG_WATER_USE_TYPES:
        ResultReader::FillListFromResult(data, length, &m_waterList, &m_scratch, &m_curWater);
        RequestBankInfo();
        break;
    case MSG_BANK_INFO:
        ResultReader::FillListFromResult(data, length, &m_bankList, &m_scratch, &m_curBank);
        break;
    default:
        break;
    }
}

void DA_CustomerInfo::ClearDetailLists() {
    m_detailList.DeleteAllItems();
    m_waterList.DeleteAllItems();
    m_bankList.DeleteAllItems();
}

int DA_CustomerInfo::SelectedCustomerRow() const { return m_resultList.GetNextItem(-1, LVNI_SELECTED); }

void DA_CustomerInfo::OnCustomerSearchReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_resultList, &m_scratch, &m_curResult);
    ClearDetailLists();
    if (m_resultList.GetItemCount() < 1) return;
    // The first hit is the current customer, whatever row was selected before.
    for (int row = SelectedCustomerRow(); row >= 0; row = m_resultList.GetNextItem(row, LVNI_SELECTED)) {
        m_resultList.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    m_resultList.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_resultList.EnsureVisible(0, FALSE);
    ShowCustomerDetails();
    RequestWaterUseTypes();
}

void DA_CustomerInfo::OnCustomerRowClick() {
    ClearDetailLists();
    ShowCustomerDetails();
    RequestWaterUseTypes();
}

void DA_CustomerInfo::ShowCustomerDetails() {
    m_detailList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    const int columns = m_resultList.GetColumnCount();
    int detailRow = -1;
    for (int i = 0; i < columns; ++i) {
        if (i % 2 == 0) detailRow = m_detailList.InsertItem(m_detailList.GetItemCount(), QByteArray());
        if (detailRow < 0) continue;
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        QByteArray caption;
        if (m_resultList.GetColumn(i, &column)) caption = column.text;
        // A cell the row does not have reads as empty text.
        const QByteArray text = m_resultList.GetItemText(row, i);
        m_detailList.SetItemText(detailRow, 2 * (i % 2), caption);
        m_detailList.SetItemText(detailRow, 2 * (i % 2) + 1, TranslateCustomerCell(caption, text));
    }
}

QByteArray DA_CustomerInfo::TranslateCustomerCell(const QByteArray& caption, const QByteArray& text) const {
    for (const CodedCaption& coded : kCodedCaptions) {
        if (caption != GbkText::FromUtf8(coded.caption)) continue;
        const ComboBox* dict = Dictionary(coded.comboId);
        if (!dict || !dict->IsCreated()) return text;
        // Item data hold 32-bit ids, as the server sends them.
        const uint32_t id = uint32_t(CRuntime::Atoi(text));
        for (int i = 0; i < dict->GetCount(); ++i) {
            if (uint32_t(dict->GetItemData(i)) == id) return dict->GetLBText(i);
        }
        return text;
    }
    for (const char* flag : kFlagCaptions) {
        if (caption == GbkText::FromUtf8(flag)) return GbkText::FromUtf8(CRuntime::Atoi(text) == 0 ? "否" : "是");
    }
    return text;
}

void DA_CustomerInfo::RequestWaterUseTypes() {
    m_waterList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    const int customer = int(m_resultList.GetItemData(row));
    RequestBlock block = Request(MSG_WATER_USE_TYPES);
    block.AddInt(customer);
    block.AddInt(customer);
    Send(block);
}

void DA_CustomerInfo::RequestBankInfo() {
    m_bankList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    RequestBlock block = Request(MSG_BANK_INFO);
    block.AddInt(int(m_resultList.GetItemData(row)));
    Send(block);
}

BOOL DA_CustomerInfo::OnCommand(int id, int code) {
    if (id == IDC_SEARCH && code == BN_CLICKED) {
        OnSearch();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL DA_CustomerInfo::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_RESULT_LIST && header && header->code == NM_CLICK) {
        OnCustomerRowClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

BOOL DA_CustomerInfo::PreTranslateMessage(MSG& msg) {
    // Unlike the other pages, Enter searches here; Esc is swallowed as everywhere.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        OnSearch();
        return TRUE;
    }
    return ModulePage::PreTranslateMessage(msg);
}

void DA_CustomerInfo::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    if (!m_resultList.IsCreated() || !m_detailList.IsCreated() || !m_waterList.IsCreated() || !m_bankList.IsCreated())
        return;
    for (int id : {IDC_RESULT_LIST, IDC_DETAIL_LIST, IDC_WATER_LIST}) StretchToMargins(id, true, false, cx, cy);
    StretchToMargins(IDC_BANK_LIST, true, true, cx, cy);
    Invalidate();
}
