/*
 * Lists void applications of one order type and lets the operator pass or refuse the selected one
 * with a remark. A click starts a chain: OnApplicationClick asks for the application's record, and
 * the reply to that fills the record list and asks for the cost items. The selected row's item
 * data is the key for both requests. An outcome with a row repeats the application query, whose
 * reply empties the record and cost lists, so old details do not stay beside a new list.
 */
#include "WX_VoidAudit.h"

#include "DataExchange.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "WX_OrderPage.h"

namespace {

using VAu = WX_VoidAudit;

// The lists are stacked 6 units apart: the first ends at 66 + 120 = 186, the record runs from 192
// to 302, and the costs start at 308. A changed height means moving the lists below it.
constexpr DlgItemTemplate kVoidAuditItems[] = {
    {1000, CtlKind::Static, "工单管理->作废审核", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型：", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {VAu::IDC_ORDER_TYPE, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 92, 48, 100, 150},
    {VAu::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {VAu::IDC_REMARK, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 272, 48, 110, 12},
    {VAu::IDC_PASS, CtlKind::Button, "审核通过", ItemStyle::kButton, 388, 47, 48, 14},
    {VAu::IDC_REFUSE, CtlKind::Button, "不通过", ItemStyle::kButton, 440, 47, 44, 14},
    {VAu::IDC_APPLICATION_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 66, 437, 120},
    {VAu::IDC_RECORD, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 192, 437, 110},
    {VAu::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 308, 437, 90},
};

const ListSetup kVoidApplicationList{.columns = {20, 100}, .titles = {" ", "内容"}};
const ListSetup kVoidRecordList{.columns = {120, 170, 120, 170}, .titles = {" 内容", " ", " ", " "}};
const ListSetup kVoidAuditCostList{.columns = {20, 100}, .titles = {" ", "费用信息"}};

}  // namespace

const DialogTemplate WX_VoidAudit::kTemplate{231, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                             PackedItems<kVoidAuditItems>};

WX_VoidAudit::WX_VoidAudit() : WX_ListPage(kTemplate) {
    AddList(m_applications, IDC_APPLICATION_LIST, kVoidApplicationList);
    AddList(m_record, IDC_RECORD, kVoidRecordList);
    AddList(m_costs, IDC_COST_LIST, kVoidAuditCostList);
    // FillPageList and FillSecondPageList serve these two lists; the record is neither, so its
    // reply is filled through ResultReader with m_record named.
    SetPageList(m_applications);
    SetSecondPageList(m_costs);
    SetLook({.paper = true, .outlined = {IDC_REMARK}, .reselected = {IDC_ORDER_TYPE}});
}

WX_VoidAudit::~WX_VoidAudit() = default;

void WX_VoidAudit::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ORDER_TYPE, m_orderType);
    DDX_Text(dx, IDC_REMARK, m_remark);
}

BOOL WX_VoidAudit::OnInitDialog() {
    if (!WX_ListPage::OnInitDialog()) return FALSE;
    m_orderType.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    return TRUE;
}

// The order page's helper sends the request on behalf of this page, so OnReply handles that page's
// MSG_ORDER_TYPE_LIST code.
BOOL WX_VoidAudit::RefreshPage() {
    WX_OrderPage::RequestOrderTypeList(this);
    return TRUE;
}

BOOL WX_VoidAudit::QueryVoidApplications() {
    UpdateData(TRUE);
    return Send(Request(MSG_APPLICATIONS).AddParam(QByteArray::number(SelectedItemData(m_orderType))));
}

// Mode and code belong together: 2 with MSG_PASS, 3 with MSG_REFUSE. The controls are read first
// so that m_remark is current.
BOOL WX_VoidAudit::SendVoidAction(int mode, uint32_t code) {
    UpdateData(TRUE);
    return SendVoidRequest(m_applications, code, m_remark, mode);
}

void WX_VoidAudit::OnApplicationClick() {
    // A click beside the rows can leave nothing selected; the details are then emptied and no
    // request is sent.
    if (m_applications.GetNextItem(-1, LVNI_SELECTED) < 0) {
        m_record.DeleteAllItems();
        m_costs.DeleteAllItems();
    }
    UpdateData(TRUE);
    const int row = m_applications.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    Send(Request(MSG_APPLICATION_RECORD).AddParam(QByteArray::number(int(LPARAM(m_applications.GetItemData(row))))));
}

void WX_VoidAudit::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case WX_OrderPage::MSG_ORDER_TYPE_LIST: FillComboOnce(m_orderType, data, length); return;
    case MSG_APPLICATIONS:
        FillPageList(data, length);
        m_record.DeleteAllItems();
        m_costs.DeleteAllItems();
        return;
    case MSG_APPLICATION_RECORD: {
        int lastId = -1;
        ResultReader::FillPairListFromResult(data, length, &m_record, &m_scratch, &lastId, " ", 2, " : ");
        UpdateData(TRUE);
        // The selection is read again because it can change while the record is on its way; the
        // costs follow the row selected now.
        const int row = m_applications.GetNextItem(-1, LVNI_SELECTED);
        // Item data 57 goes out as " 57" here, with a leading blank, but as "57" in the record
        // request.
        if (row >= 0) Send(Request(MSG_ORDER_COSTS).AddParam(" " + QByteArray::number(int(LPARAM(m_applications.GetItemData(row))))));
        return;
    }
    case MSG_ORDER_COSTS: FillSecondPageList(data, length); return;
    case MSG_PASS:
    case MSG_REFUSE:
        if (ShowOutcome(data, length).hasRow) QueryVoidApplications();
        return;
    default: return;
    }
}

BOOL WX_VoidAudit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY: QueryVoidApplications(); return TRUE;
        case IDC_PASS: SendVoidAction(2, MSG_PASS); return TRUE;
        case IDC_REFUSE: SendVoidAction(3, MSG_REFUSE); return TRUE;
        default: break;
        }
    }
    return WX_ListPage::OnCommand(id, code);
}

BOOL WX_VoidAudit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_APPLICATION_LIST && header->code == NM_CLICK) {
        OnApplicationClick();
        *result = 0;
        return TRUE;
    }
    return WX_ListPage::OnNotify(id, header, result);
}

void WX_VoidAudit::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    // All three lists must exist, since the loop resizes each by its id.
    if (cx <= 0 || cy <= 0 || !m_applications.IsCreated() || !m_record.IsCreated() || !m_costs.IsCreated()) return;
    for (int id : {IDC_APPLICATION_LIST, IDC_RECORD, IDC_COST_LIST}) StretchToMargins(id, true, false, cx, cy);
    Invalidate(TRUE);
}
