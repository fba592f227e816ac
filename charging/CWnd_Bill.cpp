/*
 * Describes the invoice module as data: its names, templates, tree nodes, pages and permission
 * request codes. MakeTable fills the table once, and Table hands out that single instance for
 * registration.
 */
#include "CWnd_Bill.h"

#include "Bill_Buy.h"
#include "Bill_BuyVoid.h"
#include "Bill_CodeSet.h"
#include "Bill_HandIn.h"
#include "Bill_OrderApprove.h"
#include "Bill_OrderCreate.h"
#include "Bill_Receive.h"
#include "Bill_TypeSet.h"

namespace CWnd_Bill {

// The table stores the addresses of both templates, so they must be objects that last as long as
// the program.
const DialogTemplate kWindowTemplate{185, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
const DialogTemplate kFrameTemplate{186, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};

namespace {

using Page = ModuleTable::Page;

// Each page entry joins a page class to its error number and its tree node; the default node 11534
// belongs to Bill_TypeSet, the first entry.
ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "Bill";
    t.windowClass = "CWnd_Bill";
    t.frameClass = "Bill_Frame";
    t.title = "票据管理";
    t.windowTemplate = &kWindowTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = 11524;
    t.defaultNode = 11534;
    t.webPageName = "bill_default";
    t.minPageWidth = 800;
    // In creation order, one slot each. Error numbers as the module has always reported them:
    // 3, 4 and 5 serve twice (3 even three times).
    t.pages = {
        Page::Of<Bill_TypeSet>(1, {11534}),
        Page::Of<Bill_Buy>(2, {11544}),
        Page::Of<Bill_Receive>(3, {11554}),
        Page::Of<Bill_HandIn>(3, {11564}),
        Page::Of<Bill_BuyVoid>(4, {11674}),
        Page::Of<Bill_CodeSet>(5, {11724}),
        Page::Of<Bill_OrderCreate>(6, {11774}),
        Page::Of<Bill_OrderApprove>(7, {11824}),
        Page::RoleDef(3, {12024}),
        Page::RoleAssign(4, {12034}),
        Page::Period(5, {12044}),
    };
    // Codes recur between the lists: 12054 is also in roleAssignCodes, and 12074 is in all three,
    // so a changed code has to be changed in each.
    t.roleDefCodes = {12054, 12064, 12074};
    t.roleAssignCodes = {12104, 12114, 12054, 12084, 12124, 12074, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 12094, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {12134, 12144, 12154, 12074, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& Table() {
    // Built on the first call and kept, so every caller gets a reference to the same table.
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_Bill
