/*
 * Supplies the shared module window with the description of the charging module. The core is the
 * page list, where a class may serve one tree node, several or none, and the same class may appear
 * more than once with different templates. The table is assembled on first use and then only read.
 */
#include "CWnd_SFXX.h"

#include "SFXX_AcctOrder.h"
#include "SFXX_AcctOrderReview.h"
#include "SFXX_BadDebt.h"
#include "SFXX_BankCollect.h"
#include "SFXX_BankDebit.h"
#include "SFXX_BankEntrust.h"
#include "SFXX_BlankPage.h"
#include "SFXX_BookOrder.h"
#include "SFXX_BookManager.h"
#include "SFXX_ChargeReverse.h"
#include "SFXX_CollectorRoutes.h"
#include "SFXX_CounterCharge.h"
#include "SFXX_InvoiceReissue.h"
#include "SFXX_InvoiceSupplement.h"
#include "SFXX_Prepay.h"
#include "SFXX_ReaderRoutes.h"
#include "SFXX_ReadingEntry.h"
#include "SFXX_ReadingReview.h"

#include <functional>

namespace CWnd_SFXX {

// Both are referred to by address from the table. The frame has scroll bar styles that the window
// lacks.
const DialogTemplate kWindowTemplate{192, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
const DialogTemplate kFrameTemplate{193, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};

namespace {

using Page = ModuleTable::Page;

// SFXX_BlankPage fills three slots, each with its own template and no tree node. std::cref passes
// a reference instead of a copy, so those templates have to outlive the table. SFXX_ReadingReview
// is the opposite case: one page for nodes 16074, 16084 and 16085.
ModuleTable MakeTable() {
    ModuleTable t;
    t.number = 3;
    t.word = "SFXX";
    t.windowClass = "CWnd_SFXX";
    t.frameClass = "SFXX_Frame";
    t.title = "收费管理";
    t.windowTemplate = &kWindowTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = 16024;
    // This node belongs to SFXX_CounterCharge, the sixth entry in the page list, so the default
    // page is not the first one created. A new default must be a node that some page lists.
    t.defaultNode = 16034;
    t.webPageName = "sf_default";
    t.minPageWidth = 1000;
    // In creation order, one slot each. Error numbers as the module has always reported them:
    // 14 is not used, and 3, 4 and 5 serve twice.
    t.pages = {
        Page::Of<SFXX_BookManager>(1, {16094}),
        Page::Of<SFXX_BlankPage>(2, {}, std::cref(SFXX_BlankPage::kTemplate199)),
        Page::Of<SFXX_BlankPage>(3, {}, std::cref(SFXX_BlankPage::kTemplate198)),
        Page::Of<SFXX_ReadingEntry>(4, {16064}),
        Page::Of<SFXX_BlankPage>(5, {}, std::cref(SFXX_BlankPage::kTemplate201)),
        Page::Of<SFXX_CounterCharge>(6, {16034}),
        Page::Of<SFXX_BankCollect>(7, {16054}),
        Page::Of<SFXX_Prepay>(8, {16044}),
        Page::Of<SFXX_ReadingReview>(9, {16074, 16084, 16085}),
        Page::Of<SFXX_ChargeReverse>(10, {16035}),
        Page::Of<SFXX_BankEntrust>(11, {16055}),
        Page::Of<SFXX_AcctOrder>(12, {17524}),
        Page::Of<SFXX_AcctOrderReview>(13, {17724}),
        Page::Of<SFXX_BadDebt>(15, {17824}),
        Page::Of<SFXX_ReaderRoutes>(16, {19024}),
        Page::Of<SFXX_CollectorRoutes>(17, {19224}),
        Page::Of<SFXX_BookOrder>(18, {19524}),
        Page::Of<SFXX_BankDebit>(19, {16056}),
        Page::Of<SFXX_InvoiceReissue>(20, {16324}),
        Page::Of<SFXX_InvoiceSupplement>(21, {16374}),
        Page::RoleDef(3, {20724}),
        Page::RoleAssign(4, {20734}),
        Page::Period(5, {20744}),
    };
    // 20754 is used again in roleAssignCodes, and 20774 both there and in periodCodes; keep the
    // lists in step when a code changes.
    t.roleDefCodes = {20754, 20764, 20774};
    t.roleAssignCodes = {20804, 20814, 20754, 20784, 20824, 20774, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 20794, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {20834, 20844, 20854, 20774, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& Table() {
    // Initialised on the first call, which C++ guarantees happens once even with several threads.
    // Waiting until then also avoids relying on the order in which constants of different source
    // files are initialised.
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_SFXX
