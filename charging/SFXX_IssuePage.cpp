/*
 * Holds the common course of the pages that issue a single invoice. RefreshPage asks for the
 * offices, and OnGroupReply hands each lookup reply to InvoiceNumberBlock, which works on the
 * combos and lock flag owned here. Derived pages call the protected helpers to build their
 * requests and to read the answers. Those helpers read the controls and the block as they stand,
 * so a page calls UpdateData(TRUE) before issuing.
 */
#include "SFXX_IssuePage.h"

#include "DataExchange.h"
#include "DictRequests.h"
#include "ListCtrl.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

// m_block is declared after the combos and m_lock, so these are already constructed when it
// receives their addresses.
SFXX_IssuePage::SFXX_IssuePage(const DialogTemplate& tpl, const Group& group)
    : ModulePage(tpl), m_group(group), m_block(this, &m_office, &m_code, &m_number, &m_lock) {}

SFXX_IssuePage::~SFXX_IssuePage() = default;

BOOL SFXX_IssuePage::RefreshPage() { return m_block.RequestOffices(); }

void SFXX_IssuePage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, m_group.office, m_office);
    // With otherCode 0 the combo is never bound, and the IsCreated tests in this class rely on
    // that.
    if (m_group.otherCode) DDX_Control(dx, m_group.otherCode, m_otherCode);
    DDX_Control(dx, m_group.code, m_code);
    DDX_Control(dx, m_group.number, m_number);
    DDX_Check(dx, IDC_LOCK, m_lock);
}

BOOL SFXX_IssuePage::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox* combo : {&m_office, &m_otherCode, &m_code, &m_number}) {
        if (combo->IsCreated()) combo->SetButtonBitmap(strip);
    }
    return TRUE;
}

BOOL SFXX_IssuePage::OnGroupReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_OFFICE_LIST:
        m_block.OnOfficeReply(data, length, &m_scratch);
        return TRUE;
    case DictRequests::MSG_INVOICE_CODE_LIST:
        // Filled only while empty, so a later showing of the page does not disturb the code chosen
        // for the old invoice. If a reply brought no rows, the next one fills it.
        if (m_otherCode.IsCreated() && m_otherCode.GetCount() < 1) {
            ResultReader::FillComboFromResult(data, length, &m_otherCode, &m_scratch);
        }
        m_block.OnCodeReply(data, length, &m_scratch);
        return TRUE;
    case DictRequests::MSG_INVOICE_NUMBER_LIST:
        m_block.OnNumberReply(data, length, &m_scratch);
        return TRUE;
    default:
        return FALSE;
    }
}

void SFXX_IssuePage::OnReply(uint32_t code, const uint8_t* data, int length) { OnGroupReply(code, data, length); }

BOOL SFXX_IssuePage::ShowIssueOutcome(const uint8_t* data, int length) {
    const InvoiceNumberBlock::Outcome outcome = InvoiceNumberBlock::ReadOutcome(data, length, &m_scratch);
    if (!outcome.hasRow) return FALSE;
    // Both calls are made for each row; the outcome decides which one acts. TRUE therefore does
    // not mean that the invoice was issued.
    InvoiceNumberBlock::ShowRefusal(outcome);
    InvoiceNumberBlock::OpenAddress(outcome);
    return TRUE;
}

int SFXX_IssuePage::SelectedRowId(ListCtrl& list) {
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? -1 : int(LPARAM(list.GetItemData(row)));
}

void SFXX_IssuePage::QueryNamedInvoice(uint32_t code, const QByteArray& number) {
    if (number.isEmpty()) return;
    RequestBlock request = Request(code);
    // Number first, then code id; IssueOnNamedInvoice sends the same two the other way round. The
    // values carry no names, so their order must be kept.
    request.AddParam(SqlQuote(number));
    request.AddInt(OtherCodeId());
    Send(request);
}

void SFXX_IssuePage::OnNamedInvoiceList(const uint8_t* data, int length) {
    FillPageList(data, length);
    m_block.RequestNumbers();
}

void SFXX_IssuePage::IssueOnNamedInvoice(uint32_t code, const QByteArray& number, const ListCtrl& list,
                                         const QByteArray& note) {
    if (!m_block.CheckBeforeIssue()) return;
    // A listed row shows that the query found something; which row is selected does not matter, as
    // the invoice is named by code and number.
    if (list.GetItemCount() < 1) return;
    RequestBlock request = Request(code);
    request.AddInt(OtherCodeId());
    request.AddParam(SqlQuote(number));
    AddIssuer(request, note);
    Send(request);
}

// Goes last in a request, after the page's own values. The ids are added as numbers, while the
// number's text and the note are quoted as SQL strings.
void SFXX_IssuePage::AddIssuer(RequestBlock& request, const QByteArray& note) {
    request.AddInt(EmployeeNumber());
    request.AddInt(m_block.OfficeId());
    request.AddInt(m_block.NumberId());
    request.AddParam(SqlQuote(m_block.NumberText()));
    request.AddParam(SqlQuote(note));
    request.AddParam("1");
}

BOOL SFXX_IssuePage::RequestDetail(ListCtrl& list) {
    UpdateData(TRUE);
    // Tested first because SelectedRowId gives -1 without a selection, and that must not go out as
    // an id.
    if (list.GetNextItem(-1, LVNI_SELECTED) < 0) return FALSE;
    RequestBlock request = Request(MSG_CHARGE_DETAIL);
    request.AddParam("''");
    request.AddParam("''");
    request.AddInt(SelectedRowId(list));
    request.AddParam("1");
    return Send(request);
}

BOOL SFXX_IssuePage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_LOCK) {
        // The click has changed only the check box; the exchange brings its state into m_lock
        // before the block applies it.
        UpdateData(TRUE);
        m_block.ApplyLock();
        return TRUE;
    }
    if (code == int(CBN_SELCHANGE) && id == m_group.code) {
        // The numbers listed belong to the code chosen before, so a new choice asks for them
        // again.
        m_block.RequestNumbers();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}
