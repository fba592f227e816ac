#pragma once
// 票据工单->创建工单 (function id 11774): an invoice work order names a work-order type, a run of
// numbers of one invoice code, an offset with its direction (向下移: move down) and a note; an
// approver passes or refuses it on the approval page. Each showing asks for the work-order
// types, then the invoice codes (both combos filled the first time only), then empties the four
// texts. The orders of a date range are listed from 0:0:0 of the first day; their reply empties
// the texts too.
#include "Bill_Page.h"
#include "NumberEdit.h"
#include "SkinComboBox.h"

#include <QDateTime>

class Bill_OrderCreate : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 240

    static constexpr uint32_t MSG_BILL_ORDER_TYPE_LIST = 11784;
    static constexpr uint32_t MSG_BILL_ORDER_CREATE = 11794;
    static constexpr uint32_t MSG_BILL_ORDER_QUERY = 11804;

    Bill_OrderCreate();

    // The work-order types (the approval page asks the same for itself).
    BOOL RefreshPage() override { return SendSimple(MSG_BILL_ORDER_TYPE_LIST); }
    // 创建工单: no check of its own.
    void CreateOrder();
    // 工单查询.
    void QueryOrders();
    void ClearOrderFields();
    // The offset sent: the value when moving down, its negation when not (never overflowing).
    static int SignedOffset(const QByteArray& offset, bool down);

    SkinComboBox& TypeCombo() { return m_type; }
    SkinComboBox& CodeCombo() { return m_code; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    NumberEdit m_offsetEdit;
    SkinComboBox m_type;
    SkinComboBox m_code;
    QByteArray m_start;   // 起始号码
    QByteArray m_end;     // 终止号码
    QByteArray m_offset;  // 偏移值
    QByteArray m_note;    // 备注
    QDateTime m_from;
    QDateTime m_to;
    int m_down = 0;  // 向下移
};
