#pragma once
// 票据管理->购票作废 (function id 11674): voids a purchase entered in error, given by its first
// and last invoice number and a note, and lists the voids of a date range. Showing the page
// sends nothing. The void's reply is not read: whatever it holds, both pickers go to today,
// the fields are emptied (what the clerk typed too) and today's voids are listed. The list
// neither sorts nor resizes, and a click on the background does nothing special.
#include "Bill_Page.h"

#include <QDateTime>

class Bill_BuyVoid : public Bill_Page {
public:
    static const DialogTemplate kTemplate;  // IDD 191

    static constexpr uint32_t MSG_BILL_BUY_VOID = 11684;
    static constexpr uint32_t MSG_BILL_BUY_VOID_QUERY = 11694;

    Bill_BuyVoid();

    // Nothing to load.
    BOOL RefreshPage() override { return TRUE; }
    // 作废: an empty start sends nothing; an empty end sends the start again.
    void VoidPurchase();
    // 查询: the voids of the date range.
    void QueryVoids();

protected:
    void DoDataExchange(DataExchange& dx) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnVoidReply();

    QByteArray m_start;  // 起始发票号
    QByteArray m_end;    // 终止发票号
    QByteArray m_note;   // 备注
    QDateTime m_from;    // 开始时间
    QDateTime m_to;      // 结束时间
};
