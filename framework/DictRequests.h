#pragma once
// The dictionary lookups that pages of several modules send unchanged: one routine each, so every
// page asks the same way. Each (id, name) reply comes back to the asking window as WM_NET_REPLY
// with the echoed code and is read there (usually FillComboFromResult). Most pages ask with
// request kind 1; the pages that ask with another kind pass it. A window that is gone or null
// asks with no reply window. Each returns what the send returned (FALSE without a main window).
#include "WinTypes.h"

#include <cstdint>

class Wnd;

namespace DictRequests {

constexpr uint32_t kDefaultKind = 1;

// What a dictionary's reply is to the asking window: a load (its fills forget what the user
// typed into them), or a reload of the form already on screen, asked again by a re-showing,
// whose typing stays (RequestBlock::KeepTyping).
enum class Reply { kLoad, kKeepsTyping };

constexpr uint32_t MSG_BUSINESS_AREA_LIST = 7034;      // business areas
constexpr uint32_t MSG_INVOICE_TYPE_LIST = 7045;       // invoice types
constexpr uint32_t MSG_CHARGE_METHOD_LIST = 7047;      // charge methods
constexpr uint32_t MSG_CUSTOMER_CATEGORY_LIST = 7048;  // customer categories
constexpr uint32_t MSG_METER_BOOK_LIST = 7050;         // meter books
constexpr uint32_t MSG_EMPLOYEE_LIST = 7051;           // employees
constexpr uint32_t MSG_BANK_LIST = 7052;               // banks
constexpr uint32_t MSG_CHARGE_CATEGORY_LIST = 8744;    // charge categories
constexpr uint32_t MSG_TIER_TYPE_LIST = 8944;          // tier types
constexpr uint32_t MSG_METER_TYPE_LIST = 10024;        // meter types
constexpr uint32_t MSG_METER_MODEL_LIST = 10034;       // meter models
constexpr uint32_t MSG_READING_CYCLE_LIST = 16104;     // reading cycles
constexpr uint32_t MSG_BOOK_MANAGER_LIST = 19044;      // all meter books with their managers
constexpr uint32_t MSG_INVOICE_CODE_LIST = 11754;      // invoice codes

// Simple requests {kind, window, 0, 0, code, employee number}.
BOOL RequestBusinessAreaList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestInvoiceTypeList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestChargeMethodList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestCustomerCategoryList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestMeterBookList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestEmployeeList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestBankList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestChargeCategoryList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestTierTypeList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestMeterTypeList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestMeterModelList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestReadingCycleList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestBookManagerList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestInvoiceCodeList(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestInvoiceCodeList(Wnd* page, uint32_t kind, Reply reply);

// The invoice-number block of the pages that issue invoices: the operator's business offices
// and the numbers of one invoice code.
constexpr uint32_t MSG_OFFICE_LIST = 16244;          // (office id, office name)
constexpr uint32_t MSG_INVOICE_NUMBER_LIST = 11704;  // (number id, invoice number)

// The employee number as its one parameter, " %d " (a blank on each side).
BOOL RequestOfficeList(Wnd* page);
// The employee number and the code id, both "%d" (-1 when no code is chosen).
BOOL RequestInvoiceNumbers(Wnd* page, int codeId);

// The HR department tree (department id, parent id, level, name, item data = department id),
// which the staff roster and the department structure page load alike.
constexpr uint32_t MSG_DEPT_TREE = 61084;

// The code-only request {1, window, 0, 0, 61084}: 20 bytes, no employee number.
BOOL RequestDeptTree(Wnd* page);

// The HR archive cabinet tree (cabinet node id, parent id, level, name, item data), which the
// cabinet settings page and the archive depot load alike.
constexpr uint32_t MSG_CABINET_TREE = 64054;

// The simple request {kind, window, 0, 0, 64054, employee number}.
BOOL RequestCabinetTree(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestCabinetTree(Wnd* page, uint32_t kind, Reply reply);

// The two water-use type catalogues (rows titled 用水类型 and 价格): the types on offer and the
// price items on offer. The charging module's accounting orders ask with kind 1, the
// new-connection water-use editor with its own kind.
constexpr uint32_t MSG_WATER_TYPE_CATALOGUE = 8604;
constexpr uint32_t MSG_PRICE_ITEM_CATALOGUE = 8614;

// Code-only requests {kind, window, 0, 0, code}: 20 bytes, no employee number.
BOOL RequestWaterTypeCatalogue(Wnd* page, uint32_t kind = kDefaultKind);
BOOL RequestPriceItemCatalogue(Wnd* page, uint32_t kind = kDefaultKind);

}  // namespace DictRequests
