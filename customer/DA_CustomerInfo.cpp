#include "DA_CustomerInfo.h"

#include "App.h"
#include "Brush.h"
#include "CKORVELDlg.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SkinPainter.h"
#include "SqlLiteral.h"

#include <cstring>

namespace {

constexpr uint32_t kRequestKind = 1;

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


void SetupList(SkinListCtrl& list, const std::initializer_list<int>& widths) {
    list.ModifyStyle(0, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS);
    list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    int col = 0;
    for (int w : widths) list.InsertColumn(col++, " ", LVCFMT_LEFT, w);
}

}  // namespace

const DialogTemplate DA_CustomerInfo::kTemplate{256, WS_CHILD, "宋体", 9, 0, 0, 666, 800, "", kItems};

const std::array<DA_CustomerInfo::DictStep, DA_CustomerInfo::kDictCount> DA_CustomerInfo::kDictChain{{
    {DictRequests::MSG_READING_CYCLE_LIST, 1013},  // reading cycles
    {7045, 1021},                                  // invoice types
    {DictRequests::MSG_TIER_TYPE_LIST, 1024},      // tier types
    {10024, 1025},                                 // meter types
    {10034, 1026},                                 // meter models
    {7047, 1027},                                  // charge methods
    {DictRequests::MSG_EMPLOYEE_LIST, 1090},       // employees
    {7048, 1108},                                  // customer categories
    {7034, 1109},                                  // business areas
    {51294, 1110},                                 // lock types
    {DictRequests::MSG_BOOK_MANAGER_LIST, 1111},   // meter books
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

DA_CustomerInfo::DA_CustomerInfo() : ModulePage(kTemplate) {}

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
    DDX_Control(dx, IDC_RESULT_LIST, m_resultList);
    DDX_Control(dx, IDC_DETAIL_LIST, m_detailList);
    DDX_Control(dx, IDC_WATER_LIST, m_waterList);
    DDX_Control(dx, IDC_BANK_LIST, m_bankList);
    for (int i = 0; i < kDictCount; ++i) DDX_Control(dx, kDictChain[size_t(i)].comboId, m_dicts[size_t(i)]);
    DDX_Check(dx, IDC_FUZZY, m_fuzzy);
    DDX_Text(dx, IDC_SEARCH_TEXT, m_searchText);
}

BOOL DA_CustomerInfo::OnInitDialog() {
    // The skinned headers must be ready before the lists are subclassed (in the exchange).
    for (SkinListCtrl* list : {&m_resultList, &m_detailList, &m_waterList, &m_bankList}) {
        list->SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP", 0);
    }
    Dialog::OnInitDialog();
    SetupList(m_resultList, {20});
    SetupList(m_detailList, {120, 200, 120, 200});
    SetupList(m_waterList, {20});
    SetupList(m_bankList, {20});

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
    const uint32_t code = kDictChain[size_t(step)].code;
    switch (code) {
    case DictRequests::MSG_READING_CYCLE_LIST: DictRequests::RequestReadingCycleList(this); return;
    case DictRequests::MSG_TIER_TYPE_LIST: DictRequests::RequestTierTypeList(this); return;
    case DictRequests::MSG_BOOK_MANAGER_LIST: DictRequests::RequestBookManagerList(this); return;
    default:
        if (CKORVELDlg* main = AfxGetMainWnd()) main->SendSimpleRequest(code, GetSafeHwnd(), kRequestKind);
        return;
    }
}

void DA_CustomerInfo::OnSearch() {
    if (!UpdateData(TRUE)) return;
    m_searchText = m_searchText.trimmed();
    UpdateData(FALSE);
    // Refused without a word, as the page always did: nothing to look for, a quote, no condition.
    if (m_searchText.isEmpty() || m_searchText.contains('\'')) return;
    const int sel = m_condition.GetCurSel();
    if (sel < 0) return;
    const uint32_t code = uint32_t(m_condition.GetItemData(sel));
    if ((code == kSearchByAccount || code == kSearchByBook) && CRuntime::Atoi(m_searchText) < 1) return;

    RequestBlock block(kRequestKind, GetSafeHwnd(), code);
    block.AddParam(SqlQuote(m_searchText));
    block.AddParam(QByteArray::number(m_fuzzy ? 1 : 0));
    block.AddParam(ClipText(m_searchText));
    if (CKORVELDlg* main = AfxGetMainWnd()) main->SendRequest(block);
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
    RequestBlock block(kRequestKind, GetSafeHwnd(), MSG_WATER_USE_TYPES);
    block.AddInt(customer);
    block.AddInt(customer);
    if (CKORVELDlg* main = AfxGetMainWnd()) main->SendRequest(block);
}

void DA_CustomerInfo::RequestBankInfo() {
    m_bankList.DeleteAllItems();
    const int row = SelectedCustomerRow();
    if (row < 0) return;
    RequestBlock block(kRequestKind, GetSafeHwnd(), MSG_BANK_INFO);
    block.AddInt(int(m_resultList.GetItemData(row)));
    if (CKORVELDlg* main = AfxGetMainWnd()) main->SendRequest(block);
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
    Wnd* title = GetDlgItem(IDC_TITLE);
    if (!title) return;
    Rect t = title->GetWindowRect();
    ScreenToClient(&t);
    const int right = cx - t.left;
    for (SkinListCtrl* list : {&m_resultList, &m_detailList, &m_waterList}) {
        Rect r = list->GetWindowRect();
        ScreenToClient(&r);
        list->MoveWindow(r.left, r.top, right - r.left, r.Height(), TRUE);
    }
    Rect b = m_bankList.GetWindowRect();
    ScreenToClient(&b);
    m_bankList.MoveWindow(b.left, b.top, right - b.left, (cy - t.top) - b.top, TRUE);
}

BOOL DA_CustomerInfo::OnEraseBkgnd(Dc& dc) {
    SkinPainter::DrawShadowBox(dc, GetClientRect());
    if (Wnd* edit = GetDlgItem(IDC_SEARCH_TEXT)) {
        Rect r = edit->GetWindowRect();
        ScreenToClient(&r);
        r.left -= 1;
        r.top -= 1;
        const Brush frame(0xAAAAAA);
        dc.FrameRect(r, &frame);
    }
    // Re-selecting repaints the skinned combo's chosen text over the fresh background.
    if (m_condition.IsCreated()) m_condition.SetCurSel(m_condition.GetCurSel());
    return TRUE;
}

void DA_CustomerInfo::OnLButtonDown(UINT flags, Point pt) {
    if (Wnd* title = GetDlgItem(IDC_TITLE)) title->SetFocus();
    ModulePage::OnLButtonDown(flags, pt);
}
