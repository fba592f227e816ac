/*
 * Describes one module as data: two child-window templates, the function tree's root and default
 * node, the page list and the request codes of the permission pages. MakeTable fills a ModuleTable
 * from the constants here and from the ids the page classes declare, and Table hands out the one
 * finished copy by const reference. No window is created and nothing is sent here.
 */
#include "CWnd_WX.h"

#include "WX_FeeReversal.h"
#include "WX_OrderAudit.h"
#include "WX_OrderCharge.h"
#include "WX_OrderCreate.h"
#include "WX_OrderDispatch.h"
#include "WX_OrderEntry.h"
#include "WX_OrderProcess.h"
#include "WX_OrderRecheck.h"
#include "WX_OrderVoid.h"
#include "WX_RepairChargeList.h"
#include "WX_RepairKinds.h"
#include "WX_RepairRegList.h"
#include "WX_TrackApprove.h"
#include "WX_TrackEnd.h"
#include "WX_TrackEntry.h"
#include "WX_TrackPlan.h"
#include "WX_VoidAudit.h"
#include "WX_WebPage.h"

namespace CWnd_WX {

// Both templates are namespace-scope constants because the table stores their addresses; a local
// object in MakeTable would leave dangling pointers behind. Neither has items of its own, hence
// the empty braces at the end.
const DialogTemplate kWindowTemplate{177, WS_CHILD, "宋体", 9, 0, 0, 251, 186, "", {}};
const DialogTemplate kFrameTemplate{139, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};

namespace {

using Page = ModuleTable::Page;

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "WX";
    t.windowClass = "CWnd_WX";
    t.frameClass = "WX_Frame";
    t.title = "日常维护";
    t.windowTemplate = &kWindowTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = 11024;
    // Taken from the page class, so the node opened by default and that page's entry below cannot
    // drift apart when the id changes.
    t.defaultNode = WX_OrderCreate::kFunctionId;
    t.webPageName = "wx_default";
    t.minPageWidth = 800;
    // In creation order, one slot each. Error numbers as the module has always reported them:
    // 14 is not used, and the permission pages repeat 3, 4 and 5.
    t.pages = {
        Page::Of<WX_RepairRegList>(1, {WX_RepairRegList::kFunctionId}),
        Page::Of<WX_RepairChargeList>(2, {WX_RepairChargeList::kFunctionId}),
        Page::Of<WX_RepairKinds>(3, {WX_RepairKinds::kFunctionId}),
        Page::Of<WX_OrderCreate>(4, {WX_OrderCreate::kFunctionId}),
        Page::Of<WX_OrderEntry>(5, {WX_OrderEntry::kFunctionId}),
        Page::Of<WX_OrderAudit>(6, {WX_OrderAudit::kFunctionId}),
        Page::Of<WX_OrderDispatch>(7, {WX_OrderDispatch::kFunctionId}),
        Page::Of<WX_OrderProcess>(8, {WX_OrderProcess::kFunctionId}),
        Page::Of<WX_OrderRecheck>(9, {WX_OrderRecheck::kFunctionId}),
        Page::Of<WX_OrderCharge>(10, {WX_OrderCharge::kFunctionId}),
        Page::Of<WX_FeeReversal>(11, {WX_FeeReversal::kFunctionId}),
        Page::Of<WX_OrderVoid>(12, {WX_OrderVoid::kFunctionId}),
        Page::Of<WX_VoidAudit>(13, {WX_VoidAudit::kFunctionId}),
        Page::Of<WX_WebPage>(15, {}),                                    // never shown
        Page::Of<WX_TrackPlan>(16, {WX_TrackPlan::kFunctionId}),
        Page::Of<WX_TrackApprove>(17, {WX_TrackApprove::kFunctionId}),
        Page::Of<WX_TrackEnd>(18, {WX_TrackEnd::kFunctionId}),
        Page::Of<WX_TrackEntry>(19, {WX_TrackEntry::kFunctionId}),
        Page::RoleDef(3, {13024}),
        Page::RoleAssign(4, {13034}),
        Page::Period(5, {13044}),
    };
    // 13074 stands in all three code lists and 13054 in both role lists, so a change to either
    // number has to be made in each list that holds it.
    t.roleDefCodes = {13054, 13064, 13074};
    t.roleAssignCodes = {13104, 13114, 13054, 13084, 13124, 13074, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 13094, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {13134, 13144, 13154, 13074, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& Table() {
    // Built on the first call and only once, even if several threads call first together. The
    // object lives until the program ends, so callers may keep the reference.
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_WX
