#pragma once
// 票据管理->购票 (function id 11544): a purchase of invoice forms, a run of numbers of one
// invoice code bought by a handler, given as prefix, numeric start and end, suffix and a note;
// the purchases of a date range, and the cancelling of a selected purchase with a cancel note.
// Showing the page asks for the invoice codes (the code combo is filled the first time only),
// then for the employees, which refill the handler combo every time.
#include "Bill_Page.h"
#include "SkinComboBox.h"

#include <QDateTime>

class Bill_Buy : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 188

    static constexpr uint32_t MSG_BILL_BUY = 11604;
    static constexpr uint32_t MSG_BILL_BUY_CANCEL = 11605;
    static constexpr uint32_t MSG_BILL_BUY_QUERY = 11614;
    // The suffix travels as at most this many bytes.
    static constexpr int kSuffixBytes = 10;

    Bill_Buy();

    BOOL RefreshPage() override;
    // 购票: nothing goes (and nothing is said) for a negative start or end or an end below the start.
    void Buy();
    // 取消购票: the first selected purchase; nothing without one.
    void CancelBuy();
    // 查询: the purchases of the date range.
    void QueryPurchases();

    SkinComboBox& CodeCombo() { return m_code; }
    SkinComboBox& HandlerCombo() { return m_handler; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    SkinComboBox m_code;
    SkinComboBox m_handler;
    QByteArray m_prefix;      // 票据前缀
    QByteArray m_start;       // 起始号码
    QByteArray m_end;         // 终止号码
    QByteArray m_suffix;      // 票据后缀
    QDateTime m_from;         // 开始时间
    QDateTime m_to;           // 结束时间
    QByteArray m_note;        // 备注
    QByteArray m_cancelNote;  // 取消备注
};
