/*
 * Supplies the layout, request codes and captions that turn the shared rule register into the
 * salary adjustment dialog.
 */
#include "RSDA_SalaryAdjust.h"

#include "GbkText.h"

namespace {

constexpr DlgItemTemplate kSalaryAdjustItems[] = {
    {IDC_STATIC, CtlKind::Static, "本月薪酬调整明细：", WS_VISIBLE | SS_LEFT, 14, 40, 90, 10},
    {RSDA_RuleRegister::IDC_ADD, CtlKind::Button, "增加", WS_VISIBLE | WS_TABSTOP, 410, 37, 45, 14},
    {RSDA_RuleRegister::IDC_DELETE, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 462, 37, 45, 14},
    {RSDA_RuleRegister::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 14,
     56, 496, 214},
    {RSDA_RuleRegister::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 502, 10, 12, 12},
};

}  // namespace

const DialogTemplate RSDA_SalaryAdjust::kTemplate{323, WS_POPUP, "宋体", 9, 0, 0, 526, 283, "",
                                                  PackedItems<kSalaryAdjustItems>};
// The time literal carries its own quotes because EntryBlock does not add them. The last false
// matches the template, which has no IDC_SUBJECT control to exchange.
const RSDA_RuleRegister::Variant RSDA_SalaryAdjust::kVariant{
    66544, 66574, 66554, 66564, "请选择薪酬调整细则：", "调整细则：", "'2000-1-1'", false, false};

RSDA_SalaryAdjust::RSDA_SalaryAdjust(Wnd* parent) : RSDA_RuleRegister(kTemplate, parent, kVariant) {
    // The salary standard overwrites this with its own kind plus 1, which is also 3 for its
    // default of 2.
    m_kind = 3;
    m_title = GbkText::FromUtf8("本月薪酬细则调整：");
}
