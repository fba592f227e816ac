#pragma once
// 票据工单->工单审批 (function id 11824): the approver picks a work-order type, lists the orders
// of that type that the server offers for review, selects one, types a note and passes (通过)
// or refuses (不通过) it. Each showing asks for the work-order types (combo filled the first
// time only). After every outcome the list is asked again for the type chosen then; the note
// stays.
#include "Bill_Page.h"
#include "SkinComboBox.h"

class Bill_OrderApprove : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 241

    static constexpr uint32_t MSG_BILL_ORDER_REVIEW_LIST = 11834;
    static constexpr uint32_t MSG_BILL_ORDER_APPROVE = 11844;
    static constexpr uint32_t MSG_BILL_ORDER_REJECT = 11854;

    Bill_OrderApprove();

    BOOL RefreshPage() override;
    // 查询: the orders of the chosen type.
    void QueryReviewOrders();
    // 通过 ("1") and 不通过 ("2"): the first selected order; nothing without one.
    void ApproveOrder();
    void RejectOrder();

    SkinComboBox& TypeCombo() { return m_type; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    SkinComboBox m_type;
    QByteArray m_note;  // 备注
};
