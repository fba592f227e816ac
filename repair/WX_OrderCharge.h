#pragma once
// 维护收费管理->维护收费 (function id 11174): a work order found by its number (查询) with its
// cost items (11344) and the payments received for it (20634); the amount still due is summed
// from both lists. 收款 records a payment and 退款 a refund with the amount, the bill number and
// a remark, after which the order is loaded again. Each showing asks for the charge categories
// (20624), which fill their box once; no request carries the category.
#include "Font.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "ModulePage.h"

#include <QByteArray>

class WX_OrderCharge : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 228
    static constexpr int kFunctionId = 11174;

    static constexpr uint32_t MSG_CATEGORIES = 20624;
    static constexpr uint32_t MSG_ORDER_COSTS = 11344;
    static constexpr uint32_t MSG_PAYMENTS = 20634;
    static constexpr uint32_t MSG_COLLECT = 20644;
    static constexpr uint32_t MSG_REFUND = 20654;

    static constexpr int IDC_ORDER_NUMBER = 1001;
    static constexpr int IDC_AMOUNT_DUE = 1002;
    static constexpr int IDC_QUERY = 1003;
    static constexpr int IDC_COLLECT = 1004;
    static constexpr int IDC_REFUND = 1005;
    static constexpr int IDC_COST_LIST = 1010;
    static constexpr int IDC_CATEGORY = 1013;
    static constexpr int IDC_PAYMENT_LIST = 1014;
    static constexpr int IDC_AMOUNT = 1015;
    static constexpr int IDC_BILL = 1016;
    static constexpr int IDC_REMARK = 1017;

    // Asked when the bill number is empty or blanks only; only 确定 goes on.
    static constexpr const char* kNoBillQuestion = "  你没有输入票据号码，是否继续?";

    WX_OrderCharge();
    ~WX_OrderCharge() override;

    BOOL RefreshPage() override;
    // 查询: the fields reset, then the order's costs for a number of at least 1.
    BOOL QueryOrderCharges();
    // 收款 (20644, refund false) or 退款 (20654, refund true).
    BOOL SendOrderCharge(uint32_t code, bool refund);
    // Σ(金额 + 违约金) − Σ已收金额 as "%.2f元"; a missing title leaves the field as it is.
    void ComputeAmountDue();
    void ResetChargeFields();

    SkinListCtrl& CostList() { return m_costs; }
    SkinListCtrl& PaymentList() { return m_payments; }
    SkinComboBox& CategoryCombo() { return m_category; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    NumberEdit m_amountEdit;
    SkinComboBox m_category;
    Font m_bold;
    SkinListCtrl m_costs;
    SkinListCtrl m_payments;
    int m_costRow = -1;
    int m_paymentRow = -1;
    QByteArray m_orderNumber;
    QByteArray m_amountDue;
    QByteArray m_bill;
    QByteArray m_remark;
    QByteArray m_amount;
};
