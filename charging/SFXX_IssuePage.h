#pragma once
// What the charging pages that issue one invoice at a time share (费用冲红, 票据重开, 票据补开):
// the invoice group (office, invoice code with 锁定 1022, current number) run by
// InvoiceNumberBlock, loaded on every showing by 16244 -> 11754 -> 11704, and the answer of an
// issuing request. A page may have a second code combo that is never locked (the code of the
// invoice it names), filled from the same 11754 reply only while empty, before the group's own.
//
// An issuing answer: nothing for a reply without a row; a refusal shows the server's title and
// text; else its address opens (a web address only). The page's follow-up runs after both.
#include "InvoiceNumberBlock.h"
#include "ModulePage.h"
#include "SkinComboBox.h"

#include <QByteArray>

#include <cstdint>

class ListCtrl;
class RequestBlock;

class SFXX_IssuePage : public ModulePage {
public:
    static constexpr int IDC_LOCK = 1022;
    static constexpr uint32_t MSG_CHARGE_DETAIL = 16305;

    // The group's control ids; otherCode 0: no second code combo.
    struct Group {
        int office;
        int code;
        int number;
        int otherCode = 0;
    };

    BOOL RefreshPage() override;

    InvoiceNumberBlock& Block() { return m_block; }
    SkinComboBox& Office() { return m_office; }
    SkinComboBox& Code() { return m_code; }
    SkinComboBox& Number() { return m_number; }
    SkinComboBox& OtherCode() { return m_otherCode; }

protected:
    SFXX_IssuePage(const DialogTemplate& tpl, const Group& group);
    ~SFXX_IssuePage() override;

    // The lookups of the group; FALSE for any other code.
    BOOL OnGroupReply(uint32_t code, const uint8_t* data, int length);
    // The answer of an issuing request, shown or opened; FALSE for a reply without a row (the
    // page then does nothing more).
    BOOL ShowIssueOutcome(const uint8_t* data, int length);
    // 详情: 16305 for the first selected row of `list`; nothing without one.
    BOOL RequestDetail(ListCtrl& list);
    // The item data of the first selected row of `list`, or -1.
    static int SelectedRowId(ListCtrl& list);
    // What every issuing request ends with: the employee, the office, the number's id and text,
    // the note (quoted) and the flag 1.
    void AddIssuer(RequestBlock& request, const QByteArray& note);
    // The item data of the selection of the second code combo ("-1" with none).
    int OtherCodeId() const { return SelectedItemData(m_otherCode); }

    // The invoice a page names by the second code combo and a number: `code` asks for its
    // listing (the number quoted, then the code's id); nothing for an empty number.
    void QueryNamedInvoice(uint32_t code, const QByteArray& number);
    // The listing's answer: it fills the page list, then the group asks for its numbers.
    void OnNamedInvoiceList(const uint8_t* data, int length);
    // `code` on the named invoice once the group's checks pass and `list` holds its row (none
    // has to be selected): the code's id, the number (quoted) and the issuer.
    void IssueOnNamedInvoice(uint32_t code, const QByteArray& number, const ListCtrl& list, const QByteArray& note);

    void DoDataExchange(DataExchange& dx) override;
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

    int m_lock = 0;

private:
    Group m_group;
    SkinComboBox m_office;
    SkinComboBox m_code;
    SkinComboBox m_number;
    SkinComboBox m_otherCode;
    InvoiceNumberBlock m_block;
};
