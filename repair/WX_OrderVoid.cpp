/*
 * Finds an order by its number, shows its cost items when it is clicked and applies for its void.
 * The button and click handlers send the requests, and OnReply sorts the answers by request code
 * into the order list or the cost list. The item data of an order row is the link between them,
 * since the cost request is built from it. A void answer that carries a row runs the query again,
 * so the order list is refreshed from the server.
 */
#include "WX_OrderVoid.h"

#include "CRuntime.h"
#include "DataExchange.h"

namespace {

using Vo = WX_OrderVoid;

constexpr DlgItemTemplate kOrderVoidItems[] = {
    {1000, CtlKind::Static, "工单管理->工单作废", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单号：", ItemStyle::kLabelRight, 47, 50, 36, 8},
    {Vo::IDC_ORDER_NUMBER, CtlKind::Edit, "", ItemStyle::kEdit, 86, 48, 90, 12},
    {Vo::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 182, 47, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 228, 50, 26, 8},
    {Vo::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 258, 48, 170, 12},
    {Vo::IDC_APPLY, CtlKind::Button, "申请作废", ItemStyle::kButton, 434, 47, 50, 14},
    {Vo::IDC_ORDER_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 66, 437, 150},
    {Vo::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 222, 437, 120},
};

const ListSetup kVoidOrderList{.columns = {20, 120}, .titles = {" ", " 内容"}};
const ListSetup kVoidCostList{.columns = {20, 100}, .titles = {" ", "费用信息"}};

}  // namespace

const DialogTemplate WX_OrderVoid::kTemplate{230, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                             PackedItems<kOrderVoidItems>};

WX_OrderVoid::WX_OrderVoid() : WX_ListPage(kTemplate) {
    AddList(m_orders, IDC_ORDER_LIST, kVoidOrderList);
    AddList(m_costs, IDC_COST_LIST, kVoidCostList);
    // OnReply depends on these two roles: order rows arrive through FillPageList, cost rows
    // through FillSecondPageList.
    SetPageList(m_orders);
    SetSecondPageList(m_costs);
    SortOnHeaderClick(m_orders);
    SetLook({.paper = true, .outlined = {IDC_ORDER_NUMBER, IDC_REMARK}});
}

WX_OrderVoid::~WX_OrderVoid() = default;

void WX_OrderVoid::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    DDX_Text(dx, IDC_ORDER_NUMBER, m_orderNumber);
    DDX_Text(dx, IDC_REMARK, m_remark);
}

BOOL WX_OrderVoid::QueryVoidOrder() {
    UpdateData(TRUE);
    // The round trip through an integer drops leading zeros, so 00123 is sent as 123. Text without
    // a number becomes "0" and stops here.
    const QByteArray number = QByteArray::number(CRuntime::Atoi(m_orderNumber));
    if (number == "0") return FALSE;
    return Send(Request(MSG_FIND_ORDER).AddParam(" " + number));
}

BOOL WX_OrderVoid::ApplyVoid() {
    // Copies the remark from its box into m_remark first; without this the request would carry the
    // text of an earlier exchange.
    UpdateData(TRUE);
    return SendVoidRequest(m_orders, MSG_APPLY_VOID, m_remark, 1);
}

void WX_OrderVoid::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_FIND_ORDER: FillPageList(data, length); return;
    case MSG_ORDER_COSTS: FillSecondPageList(data, length); return;
    case MSG_APPLY_VOID:
        // The repeated query reads the number box afresh, so it follows what the box holds when
        // the answer arrives.
        if (ShowOutcome(data, length).hasRow) QueryVoidOrder();
        return;
    default: return;
    }
}

BOOL WX_OrderVoid::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_QUERY) {
        QueryVoidOrder();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_APPLY) {
        ApplyVoid();
        return TRUE;
    }
    return WX_ListPage::OnCommand(id, code);
}

BOOL WX_OrderVoid::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_ORDER_LIST && header->code == NM_CLICK) {
        UpdateData(TRUE);
        // Gives -1 when no row is selected, for example after a click on the empty area; then
        // nothing is requested and the cost list stays as it was.
        const int row = m_orders.GetNextItem(-1, LVNI_SELECTED);
        if (row >= 0) Send(Request(MSG_ORDER_COSTS).AddParam(" " + QByteArray::number(int(LPARAM(m_orders.GetItemData(row))))));
        *result = 0;
        return TRUE;
    }
    return WX_ListPage::OnNotify(id, header, result);
}

void WX_OrderVoid::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    // Size messages can come before the lists exist, and minimising reports a size of zero;
    // neither can be laid out.
    if (cx <= 0 || cy <= 0 || !m_orders.IsCreated() || !m_costs.IsCreated()) return;
    StretchToMargins(IDC_ORDER_LIST, true, false, cx, cy);
    StretchToMargins(IDC_COST_LIST, true, false, cx, cy);
    Invalidate(TRUE);
}
