#pragma once
// 托收管理->银行托收 (function id 16055): water fees of one meter book that the bank collects on
// the company's behalf. The direct-debit page's twin on the same base: block 1 puts the month's
// candidates on a collection work order with the chosen bank, block 2 issues the collection
// document (托收单) of one row or cancels rows, block 3 writes off or cancels collected records.
//
// 托收单 sends the one selected row of the single-selection collection list; the server answers
// with the document's address, which opens only when it is a web address, or with a refusal.
// Either way the collection list is queried again.
#include "SFXX_BankPage.h"

class SFXX_BankEntrust : public SFXX_BankPage {
public:
    static const DialogTemplate kTemplate;  // IDD 209

    // Request codes.
    static constexpr uint32_t MSG_ENTRUST_CANDIDATES = 17024;
    static constexpr uint32_t MSG_ENTRUST_ORDER = 17034;
    static constexpr uint32_t MSG_ENTRUST_LISTS = 17054;
    static constexpr uint32_t MSG_ENTRUST_DOCUMENT = 17064;
    static constexpr uint32_t MSG_ENTRUST_LIST_CANCEL = 17074;
    static constexpr uint32_t MSG_ENTRUST_RECORDS = 17084;
    static constexpr uint32_t MSG_ENTRUST_RECORD_CANCEL = 17094;
    static constexpr uint32_t MSG_ENTRUST_WRITE_OFF = 17104;

    // 托收单: the collection document of the selected collection-list row.
    static constexpr int IDC_DOCUMENT = 1006;

    SFXX_BankEntrust();
    ~SFXX_BankEntrust() override;

    // 托收单: nothing for an empty list or without a selected row; else 17064 for that row.
    void IssueDocument();

protected:
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The reply to 17064: a refusal shows the server's title and text, else the address opens;
    // then the collection list is queried. Nothing for a reply without a row.
    void OnDocumentReply(const uint8_t* data, int length);

    Action m_documentAction;
};
