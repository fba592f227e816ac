/*
 * Supplies a code-table page purely as data: a packed list of controls, and a sheet that tells the
 * base class which of those controls and which request codes belong to each of four tables. The
 * two are joined only by control id, so an id changed in one has to be changed in the other as
 * well. Nothing here loads or saves; the constructor hands both objects to CodeTablePage. The
 * order of the sheet's entries counts, because a table names its successor by index.
 */
#include "RSDA_EduSet.h"

namespace {

// Each entry gives id, kind, text, style, then x, y, width and height. Edits sit 17 units apart
// and each label 2 units below the top of its edit, which lines up the text: edit 1001 is at y
// 104, its label at 106. A band must end above the next etched rule; the level list runs from 88
// to 194, with the rule at 202. The degree band has no WS_VISIBLE and its rectangles overlap: edit
// 1019 reaches x 437 while list 1011 starts at 430. Showing it would therefore take a new layout,
// not just a style change.
constexpr DlgItemTemplate kEduSetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统管理->学历设置", WS_VISIBLE | SS_LEFT, 76, 70, 110, 8},
    {IDC_STATIC, CtlKind::Static, "学历等级：", WS_VISIBLE | SS_LEFT, 76, 88, 80, 8},
    {IDC_STATIC, CtlKind::Static, "等级ID：", WS_VISIBLE | SS_RIGHT, 76, 106, 68, 8},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 104, 65, 12},
    {IDC_STATIC, CtlKind::Static, "等级顺序：", WS_VISIBLE | SS_RIGHT, 76, 123, 68, 8},
    {1021, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 121, 89, 12},
    {IDC_STATIC, CtlKind::Static, "等级名称：", WS_VISIBLE | SS_RIGHT, 76, 140, 68, 8},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 138, 89, 12},
    {IDC_STATIC, CtlKind::Static, "等级备注：", WS_VISIBLE | SS_RIGHT, 76, 157, 68, 8},
    {1015, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 155, 103, 12},
    {1022, CtlKind::Button, "有效：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 80, 174, 40, 10},
    {1003, CtlKind::Button, "保存等级", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 196, 172, 55, 14},
    {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 255, 88, 227, 106},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 202, 400, 1},
    {IDC_STATIC, CtlKind::Static, "学历专业：", WS_VISIBLE | SS_LEFT, 76, 212, 80, 8},
    {IDC_STATIC, CtlKind::Static, "专业ID：", WS_VISIBLE | SS_RIGHT, 76, 230, 68, 8},
    {1016, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 228, 65, 12},
    {IDC_STATIC, CtlKind::Static, "专业名称：", WS_VISIBLE | SS_RIGHT, 76, 247, 68, 8},
    {1017, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 245, 89, 12},
    {IDC_STATIC, CtlKind::Static, "专业备注：", WS_VISIBLE | SS_RIGHT, 76, 264, 68, 8},
    {1018, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 262, 103, 12},
    {1059, CtlKind::Button, "有效：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 80, 281, 40, 10},
    {1004, CtlKind::Button, "保存专业", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 196, 279, 55, 14},
    {1014, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 255, 212, 227, 92},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 312, 400, 1},
    {IDC_STATIC, CtlKind::Static, "学历类别：", WS_VISIBLE | SS_LEFT, 76, 321, 80, 8},
    {IDC_STATIC, CtlKind::Static, "类别ID：", WS_VISIBLE | SS_RIGHT, 76, 339, 68, 8},
    {1026, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 337, 65, 12},
    {IDC_STATIC, CtlKind::Static, "类别名称：", WS_VISIBLE | SS_RIGHT, 76, 356, 68, 8},
    {1030, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 354, 89, 12},
    {IDC_STATIC, CtlKind::Static, "类别备注：", WS_VISIBLE | SS_RIGHT, 76, 373, 68, 8},
    {1028, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 148, 371, 103, 12},
    {1113, CtlKind::Button, "有效：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 80, 390, 40, 10},
    {1006, CtlKind::Button, "保存类别", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 196, 388, 55, 14},
    {1048, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 255, 321, 227, 92},
    {IDC_STATIC, CtlKind::Static, "学历设置：", WS_DISABLED | SS_LEFT, 300, 4, 80, 8},
    {IDC_STATIC, CtlKind::Static, "学历ID：", WS_DISABLED | SS_RIGHT, 300, 22, 68, 8},
    {1019, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 372, 20, 65, 12},
    {IDC_STATIC, CtlKind::Static, "等级ID：", WS_DISABLED | SS_RIGHT, 300, 39, 68, 8},
    {1020, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 372, 37, 65, 12},
    {IDC_STATIC, CtlKind::Static, "专业ID：", WS_DISABLED | SS_RIGHT, 300, 56, 68, 8},
    {1023, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 372, 54, 65, 12},
    {IDC_STATIC, CtlKind::Static, "学历名称：", WS_DISABLED | SS_RIGHT, 300, 73, 68, 8},
    {1046, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 372, 71, 89, 12},
    {IDC_STATIC, CtlKind::Static, "学历备注：", WS_DISABLED | SS_RIGHT, 300, 90, 68, 8},
    {1058, CtlKind::Edit, "", WS_DISABLED | WS_TABSTOP | ES_AUTOHSCROLL, 372, 88, 103, 12},
    {1064, CtlKind::Button, "有效：", WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 304, 107, 40, 10},
    {1005, CtlKind::Button, "保存学历", WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 420, 105, 55, 14},
    {1011, CtlKind::ListCtrl, "", WS_DISABLED | WS_TABSTOP | LVS_REPORT, 430, 4, 60, 40},
};

}  // namespace

// The page is a WS_CHILD of 535 by 493 units, so it needs a parent window. The lowest control,
// list 1048, ends at 321 + 92 = 413, which leaves 80 units free for another row.
const DialogTemplate RSDA_EduSet::kTemplate{301, WS_CHILD, "宋体", 9, 0, 0, 535, 493, "", PackedItems<kEduSetItems>};

// Static, because the constructor needs the sheet before the base class, and so the object,
// exists.
const CodeTableSheet& RSDA_EduSet::PageSheet() {
    // Built on the first call and then shared by every instance of the page, so it must hold no
    // per-page state. Entry 0 (levels) names 1 as next and entry 1 (majors) names 2; inserting a
    // table in between shifts these indexes. Only the levels set .order. The degrees are spelled
    // out instead of using PlainTable, as they carry two foreign ids, 1020 and 1023, which are
    // required together with their own id 1019, while the name is not. The .outlined list holds
    // the ten visible edits and none of the degree band's.
    static const CodeTableSheet sheet{
        .tables =
            {
            PlainTable({.word = "等级", .idCaption = "等级ID", .nameCaption = "等级名称",
                        .loadCode = 61794, .saveCode = 61804, .list = 1010,
                        .id = 1001, .name = 1002, .flag = 1022, .note = 1015, .order = 1021,
                        .saveButton = 1003, .next = 1}),
            PlainTable({.word = "专业", .idCaption = "专业ID", .nameCaption = "专业名称",
                        .loadCode = 61814, .saveCode = 61824, .list = 1014,
                        .id = 1016, .name = 1017, .flag = 1059, .note = 1018,
                        .saveButton = 1004, .next = 2}),
            PlainTable({.word = "类别", .idCaption = "类别ID", .nameCaption = "类别名称",
                        .loadCode = 61846, .saveCode = 61848, .list = 1048,
                        .id = 1026, .name = 1030, .flag = 1113, .note = 1028,
                        .saveButton = 1006}),
            {
                .word = "学历",
                .loadCode = 61834,
                .saveCode = 61844,
                .list = 1011,
                .fields = {CodeField::Text(1019, "学历ID"),
                       CodeField::Text(1046, "学历名称"),
                       CodeField::Text(1020, "等级ID"),
                       CodeField::Text(1023, "专业ID"),
                       CodeField::Flag(1064, "标志"),
                       CodeField::Text(1058, "备注")},
                .save = {SaveParam::Int(1019),
                     SaveParam::Quote(1046),
                     SaveParam::Int(1020),
                     SaveParam::Int(1023),
                     SaveParam::Flag(1064),
                     SaveParam::Quote(1058),
                     SaveParam::Operator(),
                     SaveParam::Mode()},
                .required = {1019, 1020, 1023},
                .saveButton = 1005,
                .next = -1,
                .stretched = false,
            },
            },
        .outlined = {1001, 1002, 1015, 1016, 1017, 1018, 1021, 1026, 1030, 1028},
    };
    // A reference to the static is returned, so it stays valid after the call and the page can go
    // on using it.
    return sheet;
}

// Both arguments are static, so they can be used here although no part of the page has been
// constructed yet.
RSDA_EduSet::RSDA_EduSet() : CodeTablePage(kTemplate, PageSheet()) {}
