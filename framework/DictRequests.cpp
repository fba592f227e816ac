#include "DictRequests.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "RequestBlock.h"
#include "Wnd.h"

namespace DictRequests {

namespace {
constexpr uint32_t kSimpleKind = 1;

BOOL Ask(uint32_t code, Wnd* page) {
    CKORVELDlg* main = AfxGetMainWnd();
    if (!main) return FALSE;
    return main->SendSimpleRequest(code, page ? page->GetSafeHwnd() : HWND(0), kSimpleKind);
}
}  // namespace

BOOL RequestEmployeeList(Wnd* page) { return Ask(MSG_EMPLOYEE_LIST, page); }
BOOL RequestChargeCategoryList(Wnd* page) { return Ask(MSG_CHARGE_CATEGORY_LIST, page); }
BOOL RequestTierTypeList(Wnd* page) { return Ask(MSG_TIER_TYPE_LIST, page); }
BOOL RequestReadingCycleList(Wnd* page) { return Ask(MSG_READING_CYCLE_LIST, page); }
BOOL RequestBookManagerList(Wnd* page) { return Ask(MSG_BOOK_MANAGER_LIST, page); }

namespace {
int EmployeeNumber() {
    App* app = AfxGetApp();
    return app ? app->User().number : -1;
}

BOOL Send(const RequestBlock& block) {
    CKORVELDlg* main = AfxGetMainWnd();
    if (!main) return FALSE;
    return main->SendRequest(block);
}
}  // namespace

BOOL RequestOfficeList(Wnd* page) {
    RequestBlock block(kSimpleKind, page ? page->GetSafeHwnd() : HWND(0), MSG_OFFICE_LIST);
    block.AddParam(" " + QByteArray::number(EmployeeNumber()) + " ");
    return Send(block);
}

BOOL RequestInvoiceCodeList(Wnd* page) { return Ask(MSG_INVOICE_CODE_LIST, page); }

BOOL RequestInvoiceNumbers(Wnd* page, int codeId) {
    RequestBlock block(kSimpleKind, page ? page->GetSafeHwnd() : HWND(0), MSG_INVOICE_NUMBER_LIST);
    block.AddInt(EmployeeNumber());
    block.AddInt(codeId);
    return Send(block);
}

}  // namespace DictRequests
