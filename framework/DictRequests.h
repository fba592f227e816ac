#pragma once
// The dictionary lookups that pages of several modules send. One routine each, so every page
// asks the same way; the reply comes back to the asking page as WM_NET_REPLY with the echoed
// code and is read there (usually FillComboFromResult). A page without a window asks with
// no reply window. Each returns what the send returned; a failed send is the main window's
// business (it shows the link message).
#include "WinTypes.h"

#include <cstdint>

class Wnd;

namespace DictRequests {

constexpr uint32_t MSG_EMPLOYEE_LIST = 7051;          // (employee id, name)
constexpr uint32_t MSG_CHARGE_CATEGORY_LIST = 8744;   // (category id, category name)
constexpr uint32_t MSG_TIER_TYPE_LIST = 8944;
constexpr uint32_t MSG_READING_CYCLE_LIST = 16104;
constexpr uint32_t MSG_BOOK_MANAGER_LIST = 19044;     // all meter books

BOOL RequestEmployeeList(Wnd* page);
BOOL RequestChargeCategoryList(Wnd* page);
BOOL RequestTierTypeList(Wnd* page);
BOOL RequestReadingCycleList(Wnd* page);
BOOL RequestBookManagerList(Wnd* page);

// The invoice-number block of the pages that issue invoices: the operator's business offices,
// the invoice codes and the numbers of one code.
constexpr uint32_t MSG_OFFICE_LIST = 16244;           // (office id, office name)
constexpr uint32_t MSG_INVOICE_CODE_LIST = 11754;     // (code id, invoice code)
constexpr uint32_t MSG_INVOICE_NUMBER_LIST = 11704;   // (number id, invoice number)

// The employee number as its one parameter, " %d " (a blank on each side).
BOOL RequestOfficeList(Wnd* page);
// A simple request.
BOOL RequestInvoiceCodeList(Wnd* page);
// The employee number and the code id, both "%d" (-1 when no code is chosen).
BOOL RequestInvoiceNumbers(Wnd* page, int codeId);

}  // namespace DictRequests
