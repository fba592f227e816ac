#pragma once
// 帐务处理->费用冲红 (function id 16035): the charge behind an issued invoice, found by the
// invoice's code and number (查询), is reversed with a red invoice on the operator's current
// number (冲红); 冲红查询 lists the reversals of a day range; 详情 opens the details page the
// server names for a row of either list.
#include "SFXX_IssuePage.h"
#include "SkinListCtrl.h"

#include <QDateTime>

class SFXX_ChargeReverse : public SFXX_IssuePage {
public:
    static const DialogTemplate kTemplate;  // IDD 206

    static constexpr uint32_t MSG_REVERSAL_QUERY = 16284;
    static constexpr uint32_t MSG_REVERSE_CHARGE = 16294;
    static constexpr uint32_t MSG_REVERSAL_LIST = 16304;

    SFXX_ChargeReverse();
    ~SFXX_ChargeReverse() override;

    // 查询: the charges of the invoice named by 原发票代码 and 原发票号 (trimmed); nothing for
    // an empty number.
    void QueryOriginalInvoice();
    // 冲红: the checks, then the reversal of the invoice as its fields stand now.
    void ReverseCharge();
    // 冲红查询: the reversals from the start day's 0:0:1 to the end day's 23:59:59.
    void QueryReversals();

    SkinListCtrl& Charges() { return m_charges; }
    SkinListCtrl& Reversals() { return m_reversals; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    SkinListCtrl m_charges;    // 1010
    SkinListCtrl m_reversals;  // 1011
    QByteArray m_note;         // 1002
    QByteArray m_original;     // 1015 原发票号
    QDateTime m_from;          // 1013
    QDateTime m_to;            // 1014
};
