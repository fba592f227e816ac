/*
 * Runs a chain of requests and replies for pages that record a run of invoice numbers. RefreshPage
 * asks for the employees; their reply fills m_person and asks for the invoice codes, which fill
 * m_code. SendRun sends the fields, and an accepted outcome clears them and repeats the date
 * query.
 */
#include "Bill_RunPage.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "SqlLiteral.h"

// Both dates start at the moment of construction, so an untouched query covers that one day.
Bill_RunPage::Bill_RunPage(const DialogTemplate& tpl, std::vector<int> outlinedEdits, Codes codes, bool upperEnd)
    : Bill_Page(tpl, {.layout = Layout::Stretch, .textBackground = COLORREF(0xFFFFE1)}, std::move(outlinedEdits)),
      m_from(Clock::Now()),
      m_to(Clock::Now()),
      m_codes(codes),
      m_upperEnd(upperEnd) {
    AddButton(1004, [this] { SendRun(); });
    AddButton(1003, [this] { QueryRuns(); });
    AddCombo(m_person, 1012);
    AddCombo(m_code, 1014);
}

void Bill_RunPage::DoDataExchange(DataExchange& dx) {
    Bill_Page::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_start);
    DDX_Text(dx, 1002, m_end);
    DDX_Text(dx, 1015, m_note);
    DDX_DateTimeCtrl(dx, 1049, m_from);
    DDX_DateTimeCtrl(dx, 1050, m_to);
}

BOOL Bill_RunPage::RefreshPage() { return DictRequests::RequestEmployeeList(this); }

void Bill_RunPage::SendRun() {
    UpdateData(TRUE);
    // Only the members change; the edits go on showing what was typed, which a refusal leaves in
    // place.
    m_start = CRuntime::MbsUpper(m_start);
    if (m_upperEnd) m_end = CRuntime::MbsUpper(m_end);
    RequestBlock block = Request(m_codes.send);
    block.AddParam("-1");
    block.AddInt(SelectedItemData(m_code));
    block.AddInt(EmployeeNumber());
    block.AddInt(SelectedItemData(m_person));
    block.AddParam(SqlQuote(m_start));
    block.AddParam(SqlQuote(m_end));
    block.AddParam(SqlQuote(m_note));
    block.AddParam("0");
    Send(block);
}

void Bill_RunPage::QueryRuns() {
    UpdateData(TRUE);
    Send(DateRangeRequest(m_codes.query, m_from, m_to));
}

bool Bill_RunPage::OnRunReply(uint32_t code, const uint8_t* data, int length) {
    if (code == DictRequests::MSG_EMPLOYEE_LIST) {
        FillComboOnce(m_person, data, length);
        DictRequests::RequestInvoiceCodeList(this);
    } else if (code == DictRequests::MSG_INVOICE_CODE_LIST) {
        FillComboOnce(m_code, data, length);
    } else if (code == m_codes.send) {
        const OutcomeRow outcome = ShowOutcome(data, length);
        // True means the reply was handled, not that the run was accepted: a result of -1 ends
        // here with the fields kept, while 0 goes on to clear them.
        if (!outcome.hasRow || outcome.result < 0) return true;
        // The list is about to be refilled, so the remembered index would no longer stand for the
        // same record.
        m_currentRow = -1;
        m_start.clear();
        m_end.clear();
        m_note.clear();
        UpdateData(FALSE);
        QueryRuns();
    } else if (code == m_codes.query) {
        FillPageList(data, length);
    } else {
        return false;
    }
    return true;
}
