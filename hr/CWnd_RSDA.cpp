/*
 * Builds the constant description of one module: its names, its two dialog templates, its list of
 * pages and the function codes handed to its permission pages. MakeTable fills the description
 * once, and Table hands out the same object on each call. No window is created here.
 */
#include "CWnd_RSDA.h"

#include "RSDA_ArchiveDepot.h"
#include "RSDA_BaseCodes1.h"
#include "RSDA_BaseCodes2.h"
#include "RSDA_CabinetSet.h"
#include "RSDA_DeptSet.h"
#include "RSDA_DeptTree.h"
#include "RSDA_EduSet.h"
#include "RSDA_PositionSet.h"
#include "RSDA_SalarySet.h"
#include "RSDA_StaffList.h"
#include "RSDA_StaffNew.h"
#include "RSDA_TitleSet.h"

namespace CWnd_RSDA {

const DialogTemplate kWindowTemplate{271, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};
// Differs from the window's template only in its number and in carrying both scroll bars.
const DialogTemplate kFrameTemplate{272, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 187, 100, "", {}};

namespace {

using Page = ModuleTable::Page;

ModuleTable MakeTable() {
    ModuleTable t;
    t.number = kModuleNumber;
    t.word = "CWnd_RSDA";
    t.windowClass = "CWnd_RSDA";
    t.frameClass = "CWnd_RSDA_Frame";
    t.title = "人事档案";
    // The table stores addresses, so the templates must live as long as it does; both are
    // namespace-scope constants.
    t.windowTemplate = &kWindowTemplate;
    t.frameTemplate = &kFrameTemplate;
    t.treeRoot = 61024;
    t.defaultNode = RSDA_StaffList::kFunctionId;
    t.webPageName = "rsda_default";
    t.minPageWidth = 900;
    // In creation order, one slot each. Error numbers as the module has always reported them:
    // the department structure page and the role definition page both report 3, and 6 to 10
    // are not used.
    t.pages = {
        Page::Of<RSDA_StaffList>(1, {RSDA_StaffList::kFunctionId}),
        Page::Of<RSDA_DeptSet>(2, {RSDA_DeptSet::kFunctionId}),
        Page::Of<RSDA_DeptTree>(3, {RSDA_DeptTree::kFunctionId}),
        Page::RoleDef(3, {61224}),
        Page::RoleAssign(4, {61234}),
        Page::Period(5, {61244}),
        Page::Of<RSDA_PositionSet>(11, {RSDA_PositionSet::kFunctionId}),
        Page::Of<RSDA_TitleSet>(12, {RSDA_TitleSet::kFunctionId}),
        Page::Of<RSDA_EduSet>(13, {RSDA_EduSet::kFunctionId}),
        Page::Of<RSDA_BaseCodes1>(14, {RSDA_BaseCodes1::kFunctionId}),
        Page::Of<RSDA_BaseCodes2>(15, {RSDA_BaseCodes2::kFunctionId}),
        Page::Of<RSDA_SalarySet>(16, {RSDA_SalarySet::kFunctionId}),
        Page::Of<RSDA_StaffNew>(17, {RSDA_StaffNew::kFunctionId}),
        Page::Of<RSDA_CabinetSet>(18, {RSDA_CabinetSet::kFunctionId}),
        Page::Of<RSDA_ArchiveDepot>(19, {RSDA_ArchiveDepot::kFunctionId}),
    };
    // The three lists overlap: 61254 stands in each and 61264 in the first two, so a changed code
    // may have to change in several places.
    t.roleDefCodes = {61264, 61274, 61254};
    t.roleAssignCodes = {61304, 61314, 61264, 61284, 61324, 61254, 66614, 66634, 61294, 66624};
    t.periodCodes = {61334, 61344, 61354, 61254, 66644};
    return t;
}

}  // namespace

// The table is built on the first call, and the reference stays valid until the program ends.
const ModuleTable& Table() {
    static const ModuleTable table = MakeTable();
    return table;
}

}  // namespace CWnd_RSDA
