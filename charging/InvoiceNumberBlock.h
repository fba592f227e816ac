#pragma once
// The invoice group that every invoice-issuing charging page carries: the operator's business
// office (disabled combo), the invoice code with its lock box, and the current invoice number
// (disabled combo). The page owns the controls and dispatches the replies; the block runs the
// lookups, the lock and the checks made before anything is issued, and reads what an issuing
// request takes from the group.
//
// Lookup chain: offices 16244 -> codes 11754 -> numbers 11704. The office and number combos
// are refilled on every reply; the code combo only while it is empty, so a code chosen and
// locked earlier survives every later refresh.
#include "OutcomeRow.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class ComboBox;
class Dialog;
class NetBuffer;

class InvoiceNumberBlock {
public:
    // The page's controls; office may be null (pages without an office combo). lockFlag is
    // the page's field exchanged with the lock box.
    InvoiceNumberBlock(Dialog* page, ComboBox* office, ComboBox* code, ComboBox* number, const int* lockFlag);

    // Reply handlers. Each sends the next lookup of the chain, except the numbers.
    void OnOfficeReply(const uint8_t* data, int length, NetBuffer* scratch);
    void OnCodeReply(const uint8_t* data, int length, NetBuffer* scratch);
    void OnNumberReply(const uint8_t* data, int length, NetBuffer* scratch);

    BOOL RequestOffices();
    BOOL RequestCodes();
    // The numbers of the selected code (-1 when none is selected).
    BOOL RequestNumbers();

    // The lock box was clicked (the page has read its fields): the code combo is enabled only
    // while unlocked and repaints.
    void ApplyLock();

    // The two checks before an invoice is issued, in order; the first that fails shows its
    // message ("提示") and returns false.
    bool CheckBeforeIssue() const;

    // What issuing requests take: the office id (-1 with no selection), the number id, and the
    // number's text (the first item of the number combo, always the selected one).
    int OfficeId() const;
    int NumberId() const;
    QByteArray NumberText() const;

    // The outcome row of an issuing reply: the last data row {result, title, text}.
    using Outcome = OutcomeRow;
    static Outcome ReadOutcome(const uint8_t* data, int length, NetBuffer* scratch);
    // A refusal shows the server's title and text; an acceptance opens the address in cell 2
    // (only an http or https address opens). Nothing for a reply without a row.
    static void ShowRefusal(const Outcome& outcome);
    static void OpenAddress(const Outcome& outcome);

    // Shows a message of the page in the skinned box, title "提示", modal flag held.
    static void Tell(const char* utf8Text);

    static constexpr const char* kLockFirst = "  为了操作安全,请先锁定发票代码!";
    static constexpr const char* kNoInvoice = "  没有票据不能收费!";

private:
    static int SelectedData(const ComboBox* combo);

    Dialog* m_page;
    ComboBox* m_office;
    ComboBox* m_code;
    ComboBox* m_number;
    const int* m_lock;
};
