/*
 * Supplies the control table, request codes and texts that make the shared rule register an
 * assessment register; RSDA_RuleRegister receives them through the constructor and does the work.
 */
#include "RSDA_AssessReg.h"

namespace {

// The ids are the base class's own, so its code finds these controls.
constexpr DlgItemTemplate kAssessRegItems[] = {
    {RSDA_RuleRegister::IDC_SUBJECT, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 14, 40,
     300, 12},
    {RSDA_RuleRegister::IDC_ADD, CtlKind::Button, "新增", WS_VISIBLE | WS_TABSTOP, 380, 38, 45, 14},
    {RSDA_RuleRegister::IDC_DELETE, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 432, 38, 45, 14},
    {RSDA_RuleRegister::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 14,
     58, 465, 212},
    {RSDA_RuleRegister::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 469, 10, 12, 12},
};

}  // namespace

const DialogTemplate RSDA_AssessReg::kTemplate{325, WS_POPUP, "宋体", 9, 0, 0, 493, 284, "",
                                               PackedItems<kAssessRegItems>};
// The values are matched to Variant's members by position. The date carries its own SQL quotes.
const RSDA_RuleRegister::Variant RSDA_AssessReg::kVariant{
    66844, 66854, 66864, 66874, "请选择考核细则：", "考核细则：", "'1999-1-1'", true, true};

RSDA_AssessReg::RSDA_AssessReg(Wnd* parent) : RSDA_RuleRegister(kTemplate, parent, kVariant) {}
