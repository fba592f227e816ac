/*
 * Turns each lookup into one send through MainLink and keeps no state of its own. Simple requests
 * go through Ask, the office and invoice-number requests add their own parameters to a block, and
 * the department tree and the two catalogues go out code-only. The result tells only how the send
 * went; the rows come later, to the window whose handle the block carried.
 */
#include "DictRequests.h"

#include "MainLink.h"
#include "RequestBlock.h"
#include "Wnd.h"

namespace DictRequests {

namespace {

// The handle is read once, while the request is built, so a page has to have its window before it
// asks.
HWND ReplyWindow(Wnd* page) { return page ? page->GetSafeHwnd() : HWND(0); }

// KeepTyping is a mark on the block itself and SendSimple has no argument for it, so that case
// builds the same simple request here. Mind the argument order: SendSimple takes code before kind
// and RequestBlock::Simple kind before code, both uint32_t, so a swap would compile.
BOOL Ask(uint32_t code, Wnd* page, uint32_t kind, Reply reply = Reply::kLoad) {
    if (reply == Reply::kLoad) return MainLink::SendSimple(code, ReplyWindow(page), kind);
    return MainLink::Send(RequestBlock::Simple(kind, ReplyWindow(page), code, MainLink::EmployeeNumber()).KeepTyping());
}

}  // namespace

BOOL RequestBusinessAreaList(Wnd* page, uint32_t kind) { return Ask(MSG_BUSINESS_AREA_LIST, page, kind); }
BOOL RequestInvoiceTypeList(Wnd* page, uint32_t kind) { return Ask(MSG_INVOICE_TYPE_LIST, page, kind); }
BOOL RequestChargeMethodList(Wnd* page, uint32_t kind) { return Ask(MSG_CHARGE_METHOD_LIST, page, kind); }
BOOL RequestCustomerCategoryList(Wnd* page, uint32_t kind) { return Ask(MSG_CUSTOMER_CATEGORY_LIST, page, kind); }
BOOL RequestMeterBookList(Wnd* page, uint32_t kind) { return Ask(MSG_METER_BOOK_LIST, page, kind); }
BOOL RequestEmployeeList(Wnd* page, uint32_t kind) { return Ask(MSG_EMPLOYEE_LIST, page, kind); }
BOOL RequestBankList(Wnd* page, uint32_t kind) { return Ask(MSG_BANK_LIST, page, kind); }
BOOL RequestChargeCategoryList(Wnd* page, uint32_t kind) { return Ask(MSG_CHARGE_CATEGORY_LIST, page, kind); }
BOOL RequestTierTypeList(Wnd* page, uint32_t kind) { return Ask(MSG_TIER_TYPE_LIST, page, kind); }
BOOL RequestMeterTypeList(Wnd* page, uint32_t kind) { return Ask(MSG_METER_TYPE_LIST, page, kind); }
BOOL RequestMeterModelList(Wnd* page, uint32_t kind) { return Ask(MSG_METER_MODEL_LIST, page, kind); }
BOOL RequestReadingCycleList(Wnd* page, uint32_t kind) { return Ask(MSG_READING_CYCLE_LIST, page, kind); }
BOOL RequestBookManagerList(Wnd* page, uint32_t kind) { return Ask(MSG_BOOK_MANAGER_LIST, page, kind); }
BOOL RequestInvoiceCodeList(Wnd* page, uint32_t kind) { return Ask(MSG_INVOICE_CODE_LIST, page, kind); }
// No default for kind here: with one, a two-argument call would be ambiguous with the overload
// above.
BOOL RequestInvoiceCodeList(Wnd* page, uint32_t kind, Reply reply) {
    return Ask(MSG_INVOICE_CODE_LIST, page, kind, reply);
}

BOOL RequestOfficeList(Wnd* page) {
    RequestBlock block(kDefaultKind, ReplyWindow(page), MSG_OFFICE_LIST);
    block.AddParam(" " + MainLink::EmployeeText() + " ");
    return MainLink::Send(block);
}

BOOL RequestInvoiceNumbers(Wnd* page, int codeId) {
    RequestBlock block(kDefaultKind, ReplyWindow(page), MSG_INVOICE_NUMBER_LIST);
    block.AddInt(MainLink::EmployeeNumber());
    block.AddInt(codeId);
    return MainLink::Send(block);
}

BOOL RequestDeptTree(Wnd* page) { return MainLink::SendCodeOnly(MSG_DEPT_TREE, ReplyWindow(page), kDefaultKind); }

BOOL RequestCabinetTree(Wnd* page, uint32_t kind) { return Ask(MSG_CABINET_TREE, page, kind); }
BOOL RequestCabinetTree(Wnd* page, uint32_t kind, Reply reply) { return Ask(MSG_CABINET_TREE, page, kind, reply); }

BOOL RequestWaterTypeCatalogue(Wnd* page, uint32_t kind) {
    // Not through Ask, which would append the employee number to the block.
    return MainLink::SendCodeOnly(MSG_WATER_TYPE_CATALOGUE, ReplyWindow(page), kind);
}
BOOL RequestPriceItemCatalogue(Wnd* page, uint32_t kind) {
    return MainLink::SendCodeOnly(MSG_PRICE_ITEM_CATALOGUE, ReplyWindow(page), kind);
}

}  // namespace DictRequests
