/*
 * Lets an approver list work orders of one type and pass or refuse the selected one. Showing the
 * page requests the types; the list itself is filled only after a query. Both decisions go through
 * SendForSelectedRow with the same note, and their outcome triggers the query again, so the list
 * follows the server's state.
 */
#include "Bill_OrderApprove.h"

#include "Bill_OrderCreate.h"
#include "DataExchange.h"

using namespace BillCtl;

namespace {

constexpr DlgItemTemplate kOrderApproveItems[] = {
    {1000, CtlKind::Static, "票据工单->工单审批", kText, 67, 47, 73, 8},
    Label("工单类型：", 132, 77),
    {1012, CtlKind::ComboBox, "", kCombo, 132, 77, 115, 127},
    {1003, CtlKind::Button, "查询", kButton, 251, 76, 50, 14},
    Label("备注：", 133, 96),
    {1001, CtlKind::Edit, "", kEdit, 133, 96, 147, 12},
    {1004, CtlKind::Button, "通过", kButton, 285, 94, 50, 14},
    {1005, CtlKind::Button, "不通过", kButton, 341, 94, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 87, 116, 280, 239},
};

}  // namespace

const DialogTemplate Bill_OrderApprove::kTemplate{241, WS_CHILD, "宋体", 9, 0, 0, 416, 416, "",
                                                  PackedItems<kOrderApproveItems>};

Bill_OrderApprove::Bill_OrderApprove()
    : Bill_Page(kTemplate, {.layout = Layout::Center, .textBackground = COLORREF(0xFFFFE1)}, {1001}) {
    AddCombo(m_type, 1012);
    AddButton(1003, [this] { QueryReviewOrders(); });
    AddButton(1004, [this] { ApproveOrder(); });
    AddButton(1005, [this] { RejectOrder(); });
}

void Bill_OrderApprove::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_note);
}

// The type list is requested with the creation page's message code, so OnReply must match on that
// same constant for the combo to be filled.
BOOL Bill_OrderApprove::RefreshPage() { return SendSimple(Bill_OrderCreate::MSG_BILL_ORDER_TYPE_LIST); }

void Bill_OrderApprove::QueryReviewOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_BILL_ORDER_REVIEW_LIST);
    block.AddInt(SelectedItemData(m_type));
    Send(block);
}

void Bill_OrderApprove::ApproveOrder() {
    // Refreshes m_note from the screen, since the member holds only what the last exchange read.
    UpdateData(TRUE);
    SendForSelectedRow(MSG_BILL_ORDER_APPROVE, m_note, "1");
}

void Bill_OrderApprove::RejectOrder() {
    UpdateData(TRUE);
    // Differs from an approval in both the message code and the last argument, 2 instead of 1; the
    // two must be changed together.
    SendForSelectedRow(MSG_BILL_ORDER_REJECT, m_note, "2");
}

void Bill_OrderApprove::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case Bill_OrderCreate::MSG_BILL_ORDER_TYPE_LIST:
        FillComboOnce(m_type, data, length);
        break;
    case MSG_BILL_ORDER_REVIEW_LIST:
        FillPageList(data, length);
        break;
    case MSG_BILL_ORDER_APPROVE:
    case MSG_BILL_ORDER_REJECT:
        // Passed or refused, the list is asked again for the type chosen now.
        if (ShowOutcome(data, length).hasRow) QueryReviewOrders();
        break;
    default:
        break;
    }
}
