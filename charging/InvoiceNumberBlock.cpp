/*
 * Links the invoice combos by their replies: an office reply fills its combo and asks for the
 * codes, and a code reply fills its combo and asks for the numbers. The next lookup goes out even
 * when the fill was skipped. The block holds only pointers to the page, the combos and the lock
 * field, so these must outlive it, and it reads the controls at the moment of each call.
 */
#include "InvoiceNumberBlock.h"

#include "ComboBox.h"
#include "Dialog.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "ServerAddress.h"

InvoiceNumberBlock::InvoiceNumberBlock(Dialog* page, ComboBox* office, ComboBox* code, ComboBox* number,
                                       const int* lockFlag)
    : m_page(page), m_office(office), m_code(code), m_number(number), m_lock(lockFlag) {}

void InvoiceNumberBlock::OnOfficeReply(const uint8_t* data, int length, NetBuffer* scratch) {
    if (m_office && m_office->IsCreated()) ResultReader::FillComboFromResult(data, length, m_office, scratch);
    RequestCodes();
}

void InvoiceNumberBlock::OnCodeReply(const uint8_t* data, int length, NetBuffer* scratch) {
    // With a code already in the combo the fill is skipped but the numbers are still requested, so
    // a refresh brings the numbers of the kept code.
    if (m_code->IsCreated() && m_code->GetCount() < 1) ResultReader::FillComboFromResult(data, length, m_code, scratch);
    RequestNumbers();
}

void InvoiceNumberBlock::OnNumberReply(const uint8_t* data, int length, NetBuffer* scratch) {
    if (m_number->IsCreated()) ResultReader::FillComboFromResult(data, length, m_number, scratch);
}

BOOL InvoiceNumberBlock::RequestOffices() { return DictRequests::RequestOfficeList(m_page); }

BOOL InvoiceNumberBlock::RequestCodes() { return DictRequests::RequestInvoiceCodeList(m_page); }

BOOL InvoiceNumberBlock::RequestNumbers() { return DictRequests::RequestInvoiceNumbers(m_page, SelectedData(m_code)); }

void InvoiceNumberBlock::ApplyLock() {
    if (!m_code->IsCreated()) return;
    m_code->EnableWindow(*m_lock == 0);
    Rect r = m_code->GetWindowRect();
    // GetWindowRect gives screen coordinates while InvalidateRect on the page takes client ones,
    // so the rectangle is converted first.
    m_page->ScreenToClient(&r);
    m_page->InvalidateRect(&r, TRUE);
}

void InvoiceNumberBlock::Tell(const char* utf8Text) {
    MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(utf8Text), TRUE);
}

bool InvoiceNumberBlock::CheckBeforeIssue() const {
    // The lock is tested first: with the code unlocked and no number selected, only the message
    // about locking appears.
    if (*m_lock == 0) {
        Tell(kLockFirst);
        return false;
    }
    if (!m_number->IsCreated() || m_number->GetCurSel() < 0) {
        Tell(kNoInvoice);
        return false;
    }
    return true;
}

int InvoiceNumberBlock::SelectedData(const ComboBox* combo) {
    // A missing combo, one without a window and one without a selection all give -1, so callers
    // cannot tell them apart.
    if (!combo || !combo->IsCreated()) return -1;
    const int sel = combo->GetCurSel();
    if (sel < 0) return -1;
    return int(LPARAM(combo->GetItemData(sel)));
}

int InvoiceNumberBlock::OfficeId() const { return SelectedData(m_office); }

int InvoiceNumberBlock::NumberId() const { return SelectedData(m_number); }

QByteArray InvoiceNumberBlock::NumberText() const {
    if (!m_number->IsCreated() || m_number->GetCount() < 1) return {};
    return m_number->GetLBText(0);
}

InvoiceNumberBlock::Outcome InvoiceNumberBlock::ReadOutcome(const uint8_t* data, int length, NetBuffer* scratch) {
    return OutcomeRow::Read(data, length, scratch);
}

void InvoiceNumberBlock::ShowRefusal(const Outcome& outcome) {
    if (!outcome.Refused()) return;
    MainLink::ShowMessage(outcome.title, outcome.text, TRUE);
}

void InvoiceNumberBlock::OpenAddress(const Outcome& outcome) {
    // ShowRefusal acts only on a refusal and this only on its opposite, so calling both on one
    // outcome does at most one of the two.
    if (!outcome.hasRow || outcome.Refused()) return;
    // The address comes from the server: only a web address reaches the browser.
    ServerAddress::Open(outcome.text, nullptr);
}
