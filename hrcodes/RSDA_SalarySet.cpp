/*
 * Describes a salary page of five tables and adds what the generic code-table page lacks: signed
 * amounts and a separate editor for the standards. Three tables are edited in place through fields
 * and save parameters in the sheet, while the two kinds of standards are plain lists whose changes
 * go through a modal RSDA_SalaryStdEdit. The table constants of the class are positions in the
 * sheet, so sheet and constants must be kept in the same order. The base class calls the overrides
 * here, and each leaves what it does not handle to the base or ignores it.
 */
#include "RSDA_SalarySet.h"

#include "DataExchange.h"
#include "GbkText.h"
#include "SignedAmount.h"

namespace {

// BS_LEFTTEXT puts the caption to the left of the box, so that it reads like the labels above it.
// The 扣款 box does not use this style, as it stands to the right of its amount.
constexpr DWORD kSalaryCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT;
// Used for the four visible lists; the base standards list spells out its own style, without
// WS_VISIBLE.
constexpr DWORD kSalaryList = WS_VISIBLE | WS_TABSTOP | LVS_REPORT;

// Ids that the code refers to use the class constants, the others are bare numbers repeated in the
// sheet. Both amount edits add ES_RIGHT to line up their figures. The hidden base standards band
// lies at x 500 to 570, to the right of the lists, which end at 260 + 240 = 500.
constexpr DlgItemTemplate kSalarySetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统设置->薪酬设置", WS_VISIBLE | SS_LEFT, 76, 52, 110, 8},
    // The base standards: hidden, the list and the button disabled.
    {IDC_STATIC, CtlKind::Static, "基数标准：", SS_LEFT, 500, 4, 40, 8},
    {RSDA_SalarySet::IDC_BASE_LIST, CtlKind::ListCtrl, "", WS_DISABLED | LVS_REPORT, 500, 14, 40, 20},
    {RSDA_SalarySet::IDC_MODIFY_BASE, CtlKind::Button, "修改", WS_DISABLED | BS_PUSHBUTTON, 544, 14, 26, 14},
    // 组成
    {IDC_STATIC, CtlKind::Static, "薪酬组成设置：", WS_VISIBLE | SS_LEFT, 76, 72, 80, 8},
    {IDC_STATIC, CtlKind::Static, "组成ID：", ItemStyle::kLabelRight, 76, 90, 60, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 88, 65, 12},
    {IDC_STATIC, CtlKind::Static, "组成名称：", ItemStyle::kLabelRight, 76, 107, 60, 8},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 105, 89, 12},
    {IDC_STATIC, CtlKind::Static, "组成备注：", ItemStyle::kLabelRight, 76, 124, 60, 8},
    {1015, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 122, 103, 12},
    {1022, CtlKind::Button, "有效：", kSalaryCheck, 96, 140, 40, 10},
    {1003, CtlKind::Button, "保存组成", ItemStyle::kButton, 170, 138, 55, 14},
    {RSDA_SalarySet::IDC_COMPONENT_LIST, CtlKind::ListCtrl, "", kSalaryList, 260, 72, 240, 86},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 164, 424, 1},
    // 薪酬
    {IDC_STATIC, CtlKind::Static, "薪酬设置：", WS_VISIBLE | SS_LEFT, 76, 172, 80, 8},
    {IDC_STATIC, CtlKind::Static, "薪酬ID：", ItemStyle::kLabelRight, 76, 190, 60, 8},
    {1016, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 188, 65, 12},
    {IDC_STATIC, CtlKind::Static, "薪酬组成ID：", ItemStyle::kLabelRight, 76, 207, 60, 8},
    {1017, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 205, 65, 12},
    {IDC_STATIC, CtlKind::Static, "薪酬名称：", ItemStyle::kLabelRight, 76, 224, 60, 8},
    {1018, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 222, 89, 12},
    {IDC_STATIC, CtlKind::Static, "薪酬金额：", ItemStyle::kLabelRight, 76, 241, 60, 8},
    {RSDA_SalarySet::IDC_ITEM_AMOUNT, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_RIGHT, 140, 239, 65, 13},
    {IDC_STATIC, CtlKind::Static, "薪酬备注：", ItemStyle::kLabelRight, 76, 259, 60, 8},
    {1020, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 257, 103, 12},
    {1059, CtlKind::Button, "有效：", kSalaryCheck, 96, 275, 40, 10},
    {1004, CtlKind::Button, "保存薪酬", ItemStyle::kButton, 170, 273, 55, 14},
    {RSDA_SalarySet::IDC_ITEM_LIST, CtlKind::ListCtrl, "", kSalaryList, 260, 172, 240, 120},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 298, 424, 1},
    // 薪酬标准
    {IDC_STATIC, CtlKind::Static, "薪酬标准：", WS_VISIBLE | SS_LEFT, 76, 306, 60, 8},
    {RSDA_SalarySet::IDC_MODIFY_STD, CtlKind::Button, "修改", ItemStyle::kButton, 76, 320, 40, 14},
    {RSDA_SalarySet::IDC_STD_LIST, CtlKind::ListCtrl, "", kSalaryList, 140, 306, 360, 100},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 412, 424, 1},
    // 调整细则
    {IDC_STATIC, CtlKind::Static, "薪酬调整细则：", WS_VISIBLE | SS_LEFT, 76, 420, 80, 8},
    {IDC_STATIC, CtlKind::Static, "细则ID：", ItemStyle::kLabelRight, 76, 438, 60, 8},
    {1023, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 436, 65, 12},
    {IDC_STATIC, CtlKind::Static, "细则分类：", ItemStyle::kLabelRight, 76, 455, 60, 8},
    {1046, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 453, 89, 12},
    {IDC_STATIC, CtlKind::Static, "细则名称：", ItemStyle::kLabelRight, 76, 472, 60, 8},
    {1058, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 470, 89, 12},
    {IDC_STATIC, CtlKind::Static, "金额：", ItemStyle::kLabelRight, 76, 489, 60, 8},
    {RSDA_SalarySet::IDC_RULE_AMOUNT, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_RIGHT, 140, 487, 65, 13},
    {RSDA_SalarySet::IDC_DEDUCT, CtlKind::Button, "扣款", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 210, 489, 32, 10},
    {IDC_STATIC, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 76, 507, 60, 8},
    {1026, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 140, 505, 103, 12},
    {1064, CtlKind::Button, "有效：", kSalaryCheck, 96, 523, 40, 10},
    {1006, CtlKind::Button, "保存细则", ItemStyle::kButton, 170, 521, 55, 14},
    {RSDA_SalarySet::IDC_RULE_LIST, CtlKind::ListCtrl, "", kSalaryList, 260, 420, 240, 120},
};

}  // namespace

// The width of 575 takes in the hidden band, which ends at 544 + 26 = 570; the lowest list ends at
// 420 + 120 = 540, within the height of 603.
const DialogTemplate RSDA_SalarySet::kTemplate{305, WS_CHILD, "宋体", 9, 0, 0, 575, 603, "",
                                               PackedItems<kSalarySetItems>};

// Public and static like the template, so the sheet can be had without a page object.
const CodeTableSheet& RSDA_SalarySet::PageSheet() {
    // The entries must stand in the order of kComponents to kBaseStandards, because List,
    // LoadTable and .next work with those numbers. The chain runs 0, 1, 2, 3, and no entry names
    // 4. In the items and rules the amount is last in .fields but precedes the flag in .save, so
    // the two orders must not be aligned by mistake. 扣款 has a null caption, having no column of
    // its own, and is saved as part of the rule's amount. In .outlined, 1019 and 1021 are
    // IDC_ITEM_AMOUNT and IDC_RULE_AMOUNT.
    static const CodeTableSheet sheet{
        .tables =
            {
                {
                    .word = "组成",
                    .loadCode = 62534,
                    .saveCode = 62544,
                    .list = IDC_COMPONENT_LIST,
                    .fields = {CodeField::Text(1001, "组成ID"), CodeField::Text(1002, "组成名称"),
                               CodeField::Flag(1022, "标志"), CodeField::Text(1015, "备注")},
                    .save = {SaveParam::Int(1001), SaveParam::Quote(1002), SaveParam::Flag(1022), SaveParam::Quote(1015),
                             SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1001},
                    .saveButton = 1003,
                    .next = kItems,
                },
                {
                    .word = "薪酬",
                    .loadCode = 62554,
                    .saveCode = 62564,
                    .list = IDC_ITEM_LIST,
                    .fields = {CodeField::Text(1016, "薪酬ID"), CodeField::Text(1017, "薪酬组成ID"),
                               CodeField::Text(1018, "薪酬名称"), CodeField::Flag(1059, "标志"),
                               CodeField::Text(1020, "备注"), CodeField::Text(IDC_ITEM_AMOUNT, "金额", "0.00")},
                    .save = {SaveParam::Int(1016), SaveParam::Int(1017), SaveParam::Quote(1018),
                             SaveParam::Amount(IDC_ITEM_AMOUNT), SaveParam::Flag(1059), SaveParam::Quote(1020),
                             SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1016, 1017},
                    .saveButton = 1004,
                    .next = kStandards,
                },
                {
                    .word = "薪酬标准",
                    .loadCode = 63754,
                    .list = IDC_STD_LIST,
                    .next = kRules,
                },
                {
                    .word = "细则",
                    .loadCode = 66524,
                    .saveCode = 66534,
                    .list = IDC_RULE_LIST,
                    .fields = {CodeField::Text(1023, "细则ID"), CodeField::Text(1046, "细则分类"),
                               CodeField::Text(1058, "细则名称"), CodeField::Flag(1064, "标志"),
                               CodeField::Text(1026, "备注"), CodeField::Number(IDC_RULE_AMOUNT, "金额", "0.00"),
                               CodeField::Flag(IDC_DEDUCT, nullptr)},
                    .save = {SaveParam::Int(1023), SaveParam::Quote(1046), SaveParam::Quote(1058),
                             SaveParam::Amount(IDC_RULE_AMOUNT, IDC_DEDUCT), SaveParam::Flag(1064),
                             SaveParam::Quote(1026), SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1023},
                    .saveButton = 1006,
                },
                {
                    .word = "基数标准",
                    .loadCode = 63784,
                    .list = IDC_BASE_LIST,
                },
            },
        .outlined = {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020, 1023, 1046, 1058, 1021, 1026},
    };
    // Tables without .saveCode and .fields, the two kinds of standards, are still full entries, as
    // OpenEditor reloads them by index.
    return sheet;
}

RSDA_SalarySet::RSDA_SalarySet() : CodeTablePage(kTemplate, PageSheet()) {}

// Binds the two amount edits to their NumberEdit members ahead of the base class's exchange.
// OnInitDialog relies on this binding when it sets them up.
void RSDA_SalarySet::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_ITEM_AMOUNT, m_itemAmount);
    DDX_Control(dx, IDC_RULE_AMOUNT, m_ruleAmount);
    CodeTablePage::DoDataExchange(dx);
}

// The base class goes first, since the lists and the bound edits used below have to exist; if it
// fails, none of the set-up is tried.
BOOL RSDA_SalarySet::OnInitDialog() {
    if (!CodeTablePage::OnInitDialog()) return FALSE;
    // The first data column of these two lists comes up 200 pixels wide (widths stay by position).
    for (int table : {kComponents, kItems}) List(table).InsertColumn(1, " ", LVCFMT_LEFT, 200);
    // Both edits share the font member m_bold. It belongs to the page rather than to this function
    // because a window does not keep its own copy of the font it is given.
    SignedAmount::SetUpEdit(m_itemAmount, m_bold);
    SignedAmount::SetUpEdit(m_ruleAmount, m_bold);
    return TRUE;
}

// Only the rules need work after a row is copied into the edits: their amount is split over the
// number edit and the 扣款 box, which has no column to be filled from. The items' amount is an
// ordinary text field, so that table passes through untouched.
void RSDA_SalarySet::OnRowCopied(int table, int row, bool complete) {
    if (table == kRules) SignedAmount::ShowRow(*this, table, row, complete, IDC_RULE_AMOUNT, IDC_DEDUCT);
}

// Handles the two 修改 buttons, which belong to no table's .saveButton. FALSE reports a command as
// not handled; a click on either button counts as handled even if OpenEditor finds nothing to
// open.
BOOL RSDA_SalarySet::OnOtherCommand(int id, int code) {
    if (code != int(BN_CLICKED)) return FALSE;
    // The same editor serves both kinds of standards; the name column's caption, the request codes
    // and the window title are what differ.
    if (id == IDC_MODIFY_STD) {
        OpenEditor(kStandards, "标准名称", kStandardCodes, "修改薪酬标准");
        return TRUE;
    }
    if (id == IDC_MODIFY_BASE) {
        OpenEditor(kBaseStandards, "基数名称", kBaseCodes, "修改基数标准");
        return TRUE;
    }
    return FALSE;
}

// Runs the editor modally for one standard and then refreshes the list it came from. The table
// index must be one whose list has a column with the given name caption and one called 备注.
void RSDA_SalarySet::OpenEditor(int table, const char* nameCaption, const RSDA_SalaryStdEdit::Codes& codes,
                                const char* title) {
    SkinListCtrl& list = List(table);
    // Columns are found by caption, not by a fixed index, so a changed column order does no harm.
    // Without both columns there is no reliable name to pass on, and the editor does not open.
    const int nameColumn = FindColumn(list, nameCaption);
    const int remarkColumn = FindColumn(list, "备注");
    if (nameColumn < 0 || remarkColumn < 0) return;
    RSDA_SalaryStdEdit editor;
    // The codes must be set before the editor runs, as it compares replies with them and builds
    // its requests from them.
    editor.m_codes = codes;
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    // With several rows selected the topmost is taken. With none, name and remark stay empty, and
    // the editor treats an empty name as a new standard and leaves its name edit enabled.
    if (row >= 0) {
        editor.m_name = list.GetItemText(row, nameColumn);
        editor.m_remark = list.GetItemText(row, remarkColumn);
    }
    editor.m_title = GbkText::FromUtf8(title);
    // The result does not matter: whatever was sent is on the server.
    RunModal(editor);
    // Runs after a cancel too, because the editor sends each change at once and closing it takes
    // nothing back.
    LoadTable(table);
}
