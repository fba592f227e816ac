/*
 * Shows what an order costs and what was paid for it, and records a charge or a refund. The steps
 * hang on each other's replies: the query empties the page and asks for the costs, their reply
 * fills the first list and asks for the payments, and the payments' reply fills the second and
 * sums the amount due from both. A charge or refund answered with a row runs the same query again.
 * The texts live in members that UpdateData moves to and from the edits, so a method reads them
 * before it relies on them.
 */
#include "WX_OrderCharge.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "Money.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

using Ch = WX_OrderCharge;

constexpr DlgItemTemplate kOrderChargeItems[] = {
    {1000, CtlKind::Static, "维护收费管理->维护收费", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单号：", ItemStyle::kLabelRight, 47, 50, 40, 8},
    {Ch::IDC_ORDER_NUMBER, CtlKind::Edit, "", ItemStyle::kEdit, 90, 48, 90, 12},
    {Ch::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 186, 47, 40, 14},
    {-1, CtlKind::Static, "费用明细：", WS_VISIBLE | SS_LEFT, 47, 68, 60, 8},
    {Ch::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport, 47, 78, 437, 100},
    {-1, CtlKind::Static, "收费明细：", WS_VISIBLE | SS_LEFT, 47, 184, 60, 8},
    {Ch::IDC_PAYMENT_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport, 47, 194, 437, 100},
    {-1, CtlKind::Static, "收费类别：", ItemStyle::kLabelRight, 47, 304, 40, 8},
    {Ch::IDC_CATEGORY, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 90, 302, 100, 150},
    {-1, CtlKind::Static, "应收金额：", ItemStyle::kLabelRight, 200, 304, 40, 8},
    {Ch::IDC_AMOUNT_DUE, CtlKind::Edit, "", ItemStyle::kEdit | ES_READONLY, 244, 302, 100, 12},
    {-1, CtlKind::Static, "收费金额：", ItemStyle::kLabelRight, 47, 322, 40, 8},
    {Ch::IDC_AMOUNT, CtlKind::Edit, "", ItemStyle::kEdit, 90, 319, 100, 15},
    {-1, CtlKind::Static, "票据号码：", ItemStyle::kLabelRight, 200, 322, 40, 8},
    {Ch::IDC_BILL, CtlKind::Edit, "", ItemStyle::kEdit, 244, 320, 100, 12},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 47, 342, 40, 8},
    {Ch::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 90, 340, 254, 12},
    {Ch::IDC_COLLECT, CtlKind::Button, "收款", ItemStyle::kButton, 356, 319, 44, 14},
    {Ch::IDC_REFUND, CtlKind::Button, "退款", ItemStyle::kButton, 404, 319, 44, 14},
};

// Neither title is one that ComputeAmountDue looks for, so with these columns alone it finds
// nothing to sum.
const ListSetup kChargeListSetup{.multiSelect = true, .columns = {20, 100}, .titles = {" ", "内容"}};

}  // namespace

const DialogTemplate WX_OrderCharge::kTemplate{228, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                               PackedItems<kOrderChargeItems>};

WX_OrderCharge::WX_OrderCharge() : ModulePage(kTemplate) {
    AddList(m_costs, IDC_COST_LIST, kChargeListSetup);
    AddList(m_payments, IDC_PAYMENT_LIST, kChargeListSetup);
    SetLook({.paper = true,
             .outlined = {IDC_ORDER_NUMBER, IDC_AMOUNT_DUE, IDC_AMOUNT, IDC_BILL, IDC_REMARK},
             .reselected = {IDC_CATEGORY}});
}

WX_OrderCharge::~WX_OrderCharge() = default;

// UpdateData moves all five texts together, in either direction: showing one changed member writes
// the other four back to their edits as well.
void WX_OrderCharge::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_AMOUNT, m_amountEdit);
    DDX_Control(dx, IDC_CATEGORY, m_category);
    DDX_Text(dx, IDC_ORDER_NUMBER, m_orderNumber);
    DDX_Text(dx, IDC_AMOUNT_DUE, m_amountDue);
    DDX_Text(dx, IDC_BILL, m_bill);
    DDX_Text(dx, IDC_REMARK, m_remark);
    DDX_Text(dx, IDC_AMOUNT, m_amount);
}

BOOL WX_OrderCharge::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Weight 700 is bold. The font is a member because a window does not copy the font it is
    // given, so it has to last as long as the edit uses it.
    m_bold.CreateFont(16, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    m_category.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    m_amountEdit.m_maxDecimals = 2;
    m_amountEdit.m_allowPoint = 1;
    m_amountEdit.SetFont(&m_bold);
    return TRUE;
}

BOOL WX_OrderCharge::RefreshPage() { return SendSimple(MSG_CATEGORIES); }

// Leaves the order number alone, but the UpdateData(FALSE) at the end writes it back too, so the
// caller must have read it first or the number just typed is lost.
void WX_OrderCharge::ResetChargeFields() {
    m_costs.DeleteAllItems();
    m_payments.DeleteAllItems();
    m_bill.clear();
    m_remark.clear();
    m_amountDue.clear();
    m_amount = "0.00";
    UpdateData(FALSE);
}

BOOL WX_OrderCharge::QueryOrderCharges() {
    UpdateData(TRUE);
    ResetChargeFields();
    const int order = CRuntime::Atoi(m_orderNumber);
    // Tested after the reset: a number below 1 sends nothing, yet the page no longer shows the
    // former order's lists and sums under it.
    if (order < 1) return FALSE;
    return Send(Request(MSG_ORDER_COSTS).AddParam(" " + QByteArray::number(order)));
}

// Costs of 100.00 with a fine of 2.50 and of 30.00 with none, less a payment of 50.00, give
// 82.50元. Payments above the costs give a negative amount.
void WX_OrderCharge::ComputeAmountDue() {
    // The columns are looked up by title at each call, so their place in the replies does not
    // matter.
    const int amountColumn = FindColumn(m_costs, "金额");
    const int fineColumn = FindColumn(m_costs, "违约金");
    const int receivedColumn = FindColumn(m_payments, "已收金额");
    if (amountColumn < 0 || fineColumn < 0 || receivedColumn < 0) return;
    // Summed exactly from the cells' texts and rounded once.
    Money due;
    for (int r = 0; r < m_costs.GetItemCount(); ++r) {
        due += Money::Parse(m_costs.GetItemText(r, amountColumn)) + Money::Parse(m_costs.GetItemText(r, fineColumn));
    }
    for (int r = 0; r < m_payments.GetItemCount(); ++r) due = due - Money::Parse(m_payments.GetItemText(r, receivedColumn));
    m_amountDue = due.Format() + GbkText::FromUtf8("元");
    UpdateData(FALSE);
}

// Parameters go by position: order, employee, bill number, amount, remark and a closing 1. FALSE
// comes back both when the question about the missing bill is not confirmed and when the order
// number is below 1; in neither case is anything sent.
BOOL WX_OrderCharge::SendOrderCharge(uint32_t code, bool refund) {
    UpdateData(TRUE);
    // The trimming only decides whether to ask; the bill number is sent as it was typed.
    if (CRuntime::TrimBlanks(m_bill).isEmpty() &&
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kNoBillQuestion)) != IDOK) {
        return FALSE;
    }
    const int order = CRuntime::Atoi(m_orderNumber);
    if (order <= 0) return FALSE;
    // The amount from its text's leading number, rounded once to the cent.
    const QByteArray amount = Money::Parse(m_amount).Format();
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(order));
    block.AddParam(" " + QByteArray::number(EmployeeNumber()));
    block.AddParam(" " + SqlQuote(m_bill));
    // The sign alone tells the amounts apart: 12.5 goes as 12.50 for a charge and as -12.50 for a
    // refund.
    block.AddParam((refund ? " -" : " ") + amount);
    block.AddParam(" " + SqlQuote(m_remark));
    block.AddParam(" 1");
    // A refused charge leaves the order and what the cashier typed for the retry; a taken one
    // marks the input saved, so the reload then empties the fields.
    return Send(block.KeepTyping());
}

void WX_OrderCharge::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_CATEGORIES: FillComboOnce(m_category, data, length); return;
    case MSG_ORDER_COSTS: {
        ResultReader::FillListFromResult(data, length, &m_costs, &m_scratch, &m_costRow);
        UpdateData(TRUE);
        const int order = CRuntime::Atoi(m_orderNumber);
        // Asked for only now, so that the cost list is already filled when the payments' reply
        // starts the sum.
        if (order >= 1) Send(Request(MSG_PAYMENTS).AddParam(" " + QByteArray::number(order)));
        return;
    }
    case MSG_PAYMENTS:
        ResultReader::FillListFromResult(data, length, &m_payments, &m_scratch, &m_paymentRow);
        ComputeAmountDue();
        return;
    case MSG_COLLECT:
    case MSG_REFUND:
        // Without a row the order is not loaded again, so the lists and the typed fields stay.
        if (ShowOutcome(data, length).hasRow) QueryOrderCharges();
        return;
    default: return;
    }
}

BOOL WX_OrderCharge::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY: QueryOrderCharges(); return TRUE;
        case IDC_COLLECT: SendOrderCharge(MSG_COLLECT, false); return TRUE;
        case IDC_REFUND: SendOrderCharge(MSG_REFUND, true); return TRUE;
        default: break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void WX_OrderCharge::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can come before the lists have windows, or with an empty area; there is
    // nothing to lay out then.
    if (cx <= 0 || cy <= 0 || !m_costs.IsCreated() || !m_payments.IsCreated()) return;
    // Only the width follows the page: the payment list and the entry fields stand close below,
    // and a taller list would cover them.
    StretchToMargins(IDC_COST_LIST, true, false, cx, cy);
    StretchToMargins(IDC_PAYMENT_LIST, true, false, cx, cy);
    Invalidate(TRUE);
}
