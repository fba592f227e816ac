/*
 * Describes the module to the shared window and frame code as plain data: names, templates, tree
 * nodes, pages and three lists of reply codes. MakeTable fills the description on the first call
 * of Table(), and later calls hand out that same object. The order and bitmap pages each appear
 * twice in the list, one class serving two slots through the settings object passed with it.
 */
#include "CWnd_DXPT.h"

#include "DXPT_Notice.h"
#include "DXPT_SmsCreate.h"
#include "DXPT_SmsOrders.h"
#include "DocWindowTemplates.h"

#include <functional>

namespace CWnd_DXPT {

namespace {

using Page = ModuleTable::Page;

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "CWnd_DXPT";
    t.windowClass = "CWnd_DXPT";
    t.frameClass = "CWnd_DXPT_Frame";
    t.title = "短信平台";
    t.windowTemplate = &DocWindowTemplates::kWindow;
    t.frameTemplate = &DocWindowTemplates::kFrame;
    t.treeRoot = 31024;
    t.defaultNode = DXPT_SmsCreate::kFunctionId;
    t.webPageName = "dxpt_default";
    t.minPageWidth = 800;
    // In creation order, one slot each; a page that cannot be created reports its slot + 1.
    t.pages = {
        Page::Of<DXPT_SmsCreate>(1, {DXPT_SmsCreate::kFunctionId}),
        Page::Of<DXPT_SmsOrders>(2, {DXPT_SmsOrders::kAudit.functionId}, std::cref(DXPT_SmsOrders::kAudit)),
        Page::RoleDef(3, {31524}),
        Page::RoleAssign(4, {31574}),
        Page::Period(5, {31624}),
        Page::Of<DXPT_SmsOrders>(6, {DXPT_SmsOrders::kStop.functionId}, std::cref(DXPT_SmsOrders::kStop)),
        Page::Of<DXPT_Notice>(7, {DXPT_Notice::kForced.functionId}, std::cref(DXPT_Notice::kForced)),
        Page::Of<DXPT_Notice>(8, {DXPT_Notice::kNormal.functionId}, std::cref(DXPT_Notice::kNormal)),
    };
    // A code may stand in more than one list: 31834 is in all three and 31724 in the first two, so
    // a code alone does not name its page.
    t.roleDefCodes = {31724, 31734, 31834};
    t.roleAssignCodes = {31764, 31774, 31724, 31744, 31784, 31834, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 31754, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {31794, 31804, 31814, 31834, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& Table() {
    // Built at the first call, once; the reference stays valid until the program ends.
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_DXPT
