/*
 * Describes a code-table page of two tables, levels and the positions that refer to them, as a
 * control list plus a sheet tied together by control id. The constructor passes both to
 * CodeTablePage, and no behaviour is added here. Control ids have a meaning only within their own
 * page: 1020 is the level order here, but a level id on the education page.
 */
#include "RSDA_PositionSet.h"

namespace {

// The position band lacks WS_VISIBLE and is disabled, yet it is laid out in full below the rule at
// y 226. Its controls have to stay in the template, since the sheet's second table refers to them
// by id.
constexpr DlgItemTemplate kPositionSetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统管理->职务设置", WS_VISIBLE | SS_LEFT, 76, 70, 110, 8},
    {IDC_STATIC, CtlKind::Static, "职务等级：", WS_VISIBLE | SS_LEFT, 76, 93, 80, 8},
    {IDC_STATIC, CtlKind::Static, "等级ID：", WS_VISIBLE | SS_RIGHT, 76, 111, 68, 8},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 109, 65, 12},
    {IDC_STATIC, CtlKind::Static, "等级顺序：", WS_VISIBLE | SS_RIGHT, 76, 128, 68, 8},
    {1020, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 126, 89, 12},
    {IDC_STATIC, CtlKind::Static, "等级名称：", WS_VISIBLE | SS_RIGHT, 76, 145, 68, 8},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 143, 89, 12},
    {IDC_STATIC, CtlKind::Static, "等级备注：", WS_VISIBLE | SS_RIGHT, 76, 162, 68, 8},
    {1015, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 160, 93, 12},
    {1022, CtlKind::Button, "有效：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 80, 179, 40, 10},
    {1003, CtlKind::Button, "保存等级", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 186, 177, 55, 14},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 245, 93, 154, 122},
    {IDC_STATIC, CtlKind::Static, "", WS_DISABLED | SS_ETCHEDHORZ, 76, 226, 400, 1},
    {IDC_STATIC, CtlKind::Static, "职务设置：", WS_DISABLED | SS_LEFT, 76, 238, 80, 8},
    {IDC_STATIC, CtlKind::Static, "职务ID：", WS_DISABLED | SS_RIGHT, 76, 256, 68, 8},
    {1016, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 148, 254, 65, 12},
    {IDC_STATIC, CtlKind::Static, "职务名称：", WS_DISABLED | SS_RIGHT, 76, 273, 68, 8},
    {1017, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 148, 271, 89, 12},
    {IDC_STATIC, CtlKind::Static, "等级ID：", WS_DISABLED | SS_RIGHT, 76, 290, 68, 8},
    {1018, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 148, 288, 65, 12},
    {IDC_STATIC, CtlKind::Static, "职务备注：", WS_DISABLED | SS_RIGHT, 76, 307, 68, 8},
    {1019, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 148, 305, 93, 12},
    {1059, CtlKind::Button, "有效：", WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 80, 324, 40, 10},
    {1004, CtlKind::Button, "保存职务", WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 186, 322, 55, 14},
    {1014, CtlKind::ListCtrl, "", WS_DISABLED | WS_TABSTOP | LVS_REPORT, 245, 238, 154, 112},
};

}  // namespace

// The lowest control, list 1014, ends at 238 + 112 = 350, inside the height of 399.
const DialogTemplate RSDA_PositionSet::kTemplate{299, WS_CHILD, "宋体", 9, 0, 0, 493, 399, "",
                                                 PackedItems<kPositionSetItems>};

// Static, so that the constructor can pass the sheet to the base class before the object exists.
const CodeTableSheet& RSDA_PositionSet::PageSheet() {
    // One sheet, built on the first call, serves all instances. The levels name table 1 as next,
    // which brings the positions into the chain although their band is hidden; -1 there names no
    // further table. A position must have its own id (1016) and a level id (1018), but not a name.
    // Only the four level edits are listed in .outlined, as the position edits do not show.
    static const CodeTableSheet sheet{
        .tables =
            {
            PlainTable({.word = "等级", .idCaption = "等级ID", .nameCaption = "等级名称",
                        .loadCode = 61674, .saveCode = 61684, .list = 1010,
                        .id = 1001, .name = 1002, .flag = 1022, .note = 1015, .order = 1020,
                        .saveButton = 1003, .next = 1}),
            {
                .word = "职务",
                .loadCode = 61694,
                .saveCode = 61704,
                .list = 1014,
                .fields = {CodeField::Text(1016, "职务ID"),
                       CodeField::Text(1017, "职务名称"),
                       CodeField::Text(1018, "等级ID"),
                       CodeField::Flag(1059, "标志"),
                       CodeField::Text(1019, "备注")},
                .save = {SaveParam::Int(1016),
                     SaveParam::Quote(1017),
                     SaveParam::Int(1018),
                     SaveParam::Flag(1059),
                     SaveParam::Quote(1019),
                     SaveParam::Operator(),
                     SaveParam::Mode()},
                .required = {1016, 1018},
                .saveButton = 1004,
                .next = -1,
            },
            },
        .outlined = {1001, 1002, 1015, 1020},
    };
    // The referenced sheet lives on after the call, as it is a static.
    return sheet;
}

// Only static data is passed on, so nothing here depends on members that are not constructed yet.
RSDA_PositionSet::RSDA_PositionSet() : CodeTablePage(kTemplate, PageSheet()) {}
