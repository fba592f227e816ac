#pragma once
// 收费管理->票据重开 (function id 16324): an issued invoice, found by its code and number
// (查询), is issued again on the operator's current number (重开); 详情 opens the details page
// the server names for the selected row.
#include "SFXX_IssuePage.h"
#include "SkinListCtrl.h"

class SFXX_InvoiceReissue : public SFXX_IssuePage {
public:
    static const DialogTemplate kTemplate;  // IDD 242

    static constexpr uint32_t MSG_REISSUE_QUERY = 16334;
    static constexpr uint32_t MSG_REISSUE_INVOICE = 16344;

    SFXX_InvoiceReissue();
    ~SFXX_InvoiceReissue() override;

    // 查询: the invoice named by 原票据代码 and 原票据号 (trimmed); nothing for an empty number.
    void QueryOldInvoice();
    // 重开: the checks, then the re-issue of the invoice as its fields stand now.
    void ReissueInvoice();

    SkinListCtrl& List() { return m_list; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    SkinListCtrl m_list;   // 1010
    QByteArray m_old;      // 1001 原票据号
    QByteArray m_note;     // 1002
};
