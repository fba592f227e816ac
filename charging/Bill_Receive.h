#pragma once
// 票据管理->领票 (function id 11554): a member of staff receives a run of invoice forms from the
// stock; both numbers travel upper-cased. The page also shows the receiver's invoices in use
// (合计, 已开出, 未开出, 作废), lists the receipts of a date range and cancels a selected receipt
// with a cancel note.
#include "Bill_RunPage.h"

class Bill_Receive : public Bill_RunPage {
public:
    static const DialogTemplate kTemplate;  // IDD 189

    static constexpr uint32_t MSG_BILL_RECEIVE = 11624;
    static constexpr uint32_t MSG_BILL_RECEIVE_CANCEL = 11625;
    static constexpr uint32_t MSG_BILL_RECEIVE_QUERY = 11634;
    static constexpr uint32_t MSG_BILL_IN_USE = 11644;

    Bill_Receive();

    // 查询 in the group: the receiver's id four times.
    void QueryInUse();
    // 取消领票: the first selected receipt; nothing without one.
    void CancelReceive();

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnInUseReply(const uint8_t* data, int length);

    QByteArray m_total;       // 合计
    QByteArray m_issued;      // 已开出
    QByteArray m_notIssued;   // 未开出
    QByteArray m_voided;      // 作废
    QByteArray m_cancelNote;  // 取消领票
};
