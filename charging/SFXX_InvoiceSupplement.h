#pragma once
// 托收管理->票据补开 (function id 16374): the rows of a customer (户号) in a day range (查询),
// one of which gets its invoice afterwards on the operator's current number (补开).
#include "SFXX_IssuePage.h"
#include "SkinListCtrl.h"

#include <QDateTime>

class SFXX_InvoiceSupplement : public SFXX_IssuePage {
public:
    static const DialogTemplate kTemplate;  // IDD 243

    static constexpr uint32_t MSG_SUPPLEMENT_QUERY = 16384;
    static constexpr uint32_t MSG_SUPPLEMENT_INVOICE = 16394;

    SFXX_InvoiceSupplement();
    ~SFXX_InvoiceSupplement() override;

    // 查询: the customer's rows from the start day's 0:0:0 to the end day's 23:59:59; nothing
    // for a customer number that reads 0 or less.
    void QuerySupplement();
    // 补开: the checks, then the invoice of the selected row.
    void IssueSupplement();

    SkinListCtrl& List() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    SkinListCtrl m_list;    // 1010
    QByteArray m_customer;  // 1001 户号
    QByteArray m_note;      // 1002
    QDateTime m_from;       // 1049
    QDateTime m_to;         // 1050
};
