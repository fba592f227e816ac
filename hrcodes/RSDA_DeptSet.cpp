/*
 * Sets up a page of two linked code tables, departments and their assessment rules, mostly as data
 * for CodeTablePage. The sheet gives each table its codes, fields and save order, and links the
 * first to the second through next. The overrides add what the sheet does not express: number
 * edits bound to two of the controls, an arrow on the current department, and a score held as an
 * amount plus a deduction box. OnRowCopied is where both row-dependent parts are brought up to
 * date.
 */
#include "RSDA_DeptSet.h"

#include "DataExchange.h"
#include "SignedAmount.h"

namespace {

constexpr DWORD kDeptSetCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT;

// Many controls carry bare numbers, and the same numbers are used in the sheet below: 1001 is
// IDC_DEPT_ID, for instance. Renumbering a control means changing its row here, its field, its
// save parameter and, for an edit, its outlined entry.
constexpr DlgItemTemplate kDeptSetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统管理->部门设置", WS_VISIBLE | SS_LEFT, 76, 64, 110, 8},
    {RSDA_DeptSet::IDC_DEPT_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 76, 81, 239, 170},
    {IDC_STATIC, CtlKind::Static, "部门ID：", ItemStyle::kLabelRight, 76, 262, 44, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 260, 65, 12},
    {1022, CtlKind::Button, "有效：", kDeptSetCheck, 196, 262, 36, 10},
    {1059, CtlKind::Button, "标签", kDeptSetCheck, 236, 262, 32, 10},
    {1064, CtlKind::Button, "应用", kDeptSetCheck, 272, 262, 32, 10},
    {IDC_STATIC, CtlKind::Static, "部门名称：", ItemStyle::kLabelRight, 76, 279, 44, 8},
    {1002, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 277, 120, 12},
    {IDC_STATIC, CtlKind::Static, "部门备注：", ItemStyle::kLabelRight, 76, 296, 44, 8},
    {1015, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 294, 120, 12},
    {1003, CtlKind::Button, "保存", ItemStyle::kButton, 254, 292, 50, 14},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 76, 318, 315, 1},
    {IDC_STATIC, CtlKind::Static, "部门考核细则：", WS_VISIBLE | SS_LEFT, 76, 330, 80, 8},
    {IDC_STATIC, CtlKind::Static, "细则ID：", ItemStyle::kLabelRight, 76, 351, 44, 8},
    {1016, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 349, 65, 12},
    {IDC_STATIC, CtlKind::Static, "细则分类：", ItemStyle::kLabelRight, 76, 368, 44, 8},
    {1017, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 366, 110, 12},
    {IDC_STATIC, CtlKind::Static, "细则名称：", ItemStyle::kLabelRight, 76, 385, 44, 8},
    {1018, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 383, 110, 12},
    {IDC_STATIC, CtlKind::Static, "分值：", ItemStyle::kLabelRight, 76, 402, 44, 8},
    {RSDA_DeptSet::IDC_SCORE, CtlKind::Edit, "", ItemStyle::kEditNoBorder | ES_RIGHT, 124, 400, 65, 13},
    {RSDA_DeptSet::IDC_DEDUCT, CtlKind::Button, "扣分", kDeptSetCheck, 196, 402, 32, 10},
    {IDC_STATIC, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 76, 420, 44, 8},
    {1020, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 124, 418, 110, 12},
    {1113, CtlKind::Button, "有效：", kDeptSetCheck, 96, 438, 36, 10},
    {1004, CtlKind::Button, "保存细则", ItemStyle::kButton, 160, 436, 50, 14},
    {RSDA_DeptSet::IDC_RULE_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 243, 349, 148, 157},
};

}  // namespace

const DialogTemplate RSDA_DeptSet::kTemplate{274, WS_CHILD, "宋体", 9, 0, 0, 408, 528, "", PackedItems<kDeptSetItems>};

const CodeTableSheet& RSDA_DeptSet::PageSheet() {
    // The position in tables is the table number used elsewhere: 0 is the departments, 1 the
    // rules. The next value of the first entry and the test in OnRowCopied both depend on this
    // order. In the rules, seven fields become six record values, because Amount joins the score
    // edit and the deduction box into one parameter: 5 with 扣分 ticked stands for -5. Operator and
    // mode follow, making eight. The deduction field has a null title, since the score column
    // already covers it.
    static const CodeTableSheet sheet{
        .tables =
            {
                {
                    .word = "部门",
                    .loadCode = 61054,
                    .loadForm = CodeTable::LoadForm::CodeOnly,
                    .saveCode = 61064,
                    .list = IDC_DEPT_LIST,
                    .fields = {CodeField::Text(1001, "部门ID"), CodeField::Text(1002, "部门名称"),
                               CodeField::Text(1015, "部门备注"), CodeField::Flag(1022, "标志"),
                               CodeField::Flag(1059, "标签"), CodeField::Flag(1064, "应用")},
                    .save = {SaveParam::Int(1001), SaveParam::Quote(1002), SaveParam::Quote(1015), SaveParam::Flag(1022),
                             SaveParam::Flag(1059), SaveParam::Flag(1064), SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1001},
                    .saveButton = 1003,
                    .next = 1,
                    .noRow = {"提示", "  未知错误类型!"},
                },
                {
                    .word = "细则",
                    .loadCode = 66824,
                    .saveCode = 66834,
                    .list = IDC_RULE_LIST,
                    .fields = {CodeField::Text(1016, "细则ID"), CodeField::Text(1017, "细则分类"),
                               CodeField::Text(1018, "细则名称"), CodeField::Number(IDC_SCORE, "分值", "0"),
                               CodeField::Flag(1113, "标志"), CodeField::Text(1020, "备注"),
                               CodeField::Flag(IDC_DEDUCT, nullptr)},
                    .save = {SaveParam::Int(1016), SaveParam::Quote(1017), SaveParam::Quote(1018),
                             SaveParam::Amount(IDC_SCORE, IDC_DEDUCT), SaveParam::Flag(1113), SaveParam::Quote(1020),
                             SaveParam::Operator(), SaveParam::Mode()},
                    .required = {1016},
                    .saveButton = 1004,
                },
            },
        .outlined = {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020},
    };
    return sheet;
}

RSDA_DeptSet::RSDA_DeptSet() : CodeTablePage(kTemplate, PageSheet()) {}

// Binds the score and department ID edits to NumberEdit members before the base exchange, so that
// OnInitDialog can configure them through those members.
void RSDA_DeptSet::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_SCORE, m_scoreEdit);
    DDX_Control(dx, IDC_DEPT_ID, m_idEdit);
    CodeTablePage::DoDataExchange(dx);
}

BOOL RSDA_DeptSet::OnInitDialog() {
    // The edits are configured only after the base set-up has succeeded; on failure the page
    // reports FALSE and leaves them untouched.
    if (!CodeTablePage::OnInitDialog()) return FALSE;
    m_idEdit.m_allowPoint = 0;
    // The font is a member so that it lives on after this call; a local one would be destroyed on
    // return.
    SignedAmount::SetUpEdit(m_scoreEdit, m_bold);
    return TRUE;
}

// Called with the number of the table whose row was copied to the form. Departments move the
// arrow: the helper receives the address of m_arrowRow, which starts at -1, so the row marked
// before is known at the next call. The other branch assumes the rules table, the only other one
// in the sheet; a third table would need a branch of its own, or its rows would be treated as
// scores.
void RSDA_DeptSet::OnRowCopied(int table, int row, bool complete) {
    if (table == 0) {
        // The old arrow goes; the clicked department shows it (beside the rows: none).
        TakeSelectedAsCurrent(List(0), &m_arrowRow, "->");
    } else {
        // The list holds one signed score while the form has two controls for it, so the row's
        // value is shown through both the edit and the deduction box.
        SignedAmount::ShowRow(*this, table, row, complete, IDC_SCORE, IDC_DEDUCT);
    }
}
