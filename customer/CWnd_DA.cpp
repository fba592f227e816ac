/*
 * Describes the customer-service module as data: its window and frame templates, tree nodes, pages
 * and permission request codes go into one table. Table builds it on the first call and returns
 * the same object afterwards.
 */
#include "CWnd_DA.h"

#include "DA_CustomerInfo.h"
#include "DA_OrderReview.h"

namespace CWnd_DA {

// The table stores the addresses of this template and the next, so both need static storage.
const DialogTemplate kWindowTemplate{254, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};
const DialogTemplate kFrameTemplate{255, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 500, 300, "", {}};

namespace {

using Page = ModuleTable::Page;

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "CWnd_DA";
    t.windowClass = "CWnd_DA";
    t.frameClass = "CWnd_DA_Frame";
    t.title = "客户档案";
    t.windowTemplate = &kWindowTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = 51024;
    // The start node and the first page's entry use the same constant, so they cannot drift apart
    // when the id changes.
    t.defaultNode = DA_CustomerInfo::kFunctionId;
    t.webPageName = "da_default";
    t.minPageWidth = 1000;
    t.pages = {
        Page::Of<DA_CustomerInfo>(1, {DA_CustomerInfo::kFunctionId}),
        Page::Of<DA_OrderReview>(2, {DA_OrderReview::kFunctionId}),
        Page::RoleDef(3, {51724}),
        Page::RoleAssign(4, {51734}),
        Page::Period(5, {51744}),
    };
    t.roleDefCodes = {51634, 51644, 51624};
    t.roleAssignCodes = {51784, 51794, 51634, 51754, 51804, 51624, PermRequestCodes::MSG_DEPARTMENT_LIST,
                         PermRequestCodes::MSG_DEPARTMENTS_STAFF, 51774, PermRequestCodes::MSG_DEPARTMENT_STAFF};
    t.periodCodes = {51824, 51834, 51844, 51624, PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST};
    return t;
}

}  // namespace

const ModuleTable& Table() {
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_DA
