#pragma once
// 托收管理->人工托收 (function id 16054): arrears of a meter book collected by hand, in three
// stages on the bank-page base. Stage 1 puts the month's pending arrears on collection work
// orders; stage 2 issues the invoice of one work order (开票, on the invoice-number block) or
// takes work orders back; stage 3 writes off or takes back invoiced work orders, its totals
// summing 开票金额.
//
// The dictionary chain runs into the invoice group after the charge categories: invoice codes
// 11754 (the code combo filled while empty) and the numbers 11704 of the chosen code, asked
// again after every work-order and invoiced list.
#include "InvoiceNumberBlock.h"
#include "SFXX_BankPage.h"

class SFXX_BankCollect : public SFXX_BankPage {
public:
    static const DialogTemplate kTemplate;  // IDD 196

    // Request codes.
    static constexpr uint32_t MSG_COLLECT_PENDING_QUERY = 16524;
    static constexpr uint32_t MSG_COLLECT_ORDER_CREATE = 16534;
    static constexpr uint32_t MSG_COLLECT_ORDER_QUERY = 16544;
    static constexpr uint32_t MSG_COLLECT_INVOICE_ISSUE = 16554;
    static constexpr uint32_t MSG_COLLECT_ORDER_UNDO = 16564;
    static constexpr uint32_t MSG_COLLECT_INVOICED_QUERY = 16574;
    static constexpr uint32_t MSG_COLLECT_WRITE_OFF = 16584;
    static constexpr uint32_t MSG_COLLECT_INVOICED_UNDO = 16594;

    // 开票 and the lock of the invoice code.
    static constexpr int IDC_ISSUE = 1008;
    static constexpr int IDC_LOCK = 1022;

    SFXX_BankCollect();
    ~SFXX_BankCollect() override;

    // 开票: the checks before issuing, then 16554 for the selected work order (nothing without
    // one).
    void IssueCollectionInvoice();

    InvoiceNumberBlock& Block() { return m_block; }

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL RequestAfterCategories() override;

private:
    // The reply to 16554: a refusal shows the server's title and text, else the print page
    // opens; then the work orders are queried. Nothing for a reply without a row.
    void OnIssueReply(const uint8_t* data, int length);

    int m_lock = 0;
    InvoiceNumberBlock m_block;
};
