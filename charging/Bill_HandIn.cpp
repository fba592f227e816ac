/*
 * Supplies only the layout, control ids and message codes of the hand-in page; the behaviour comes
 * from Bill_RunPage.
 */
#include "Bill_HandIn.h"

using namespace BillCtl;

namespace {

constexpr DlgItemTemplate kHandInItems[] = {
    {1000, CtlKind::Static, "票据管理->交票", kText, 51, 52, 57, 8},
    Label("交票人:", 109, 75),
    {1012, CtlKind::ComboBox, "", kCombo, 109, 75, 80, 290},
    Label("票据代码:", 109, 93),
    {1014, CtlKind::ComboBox, "", kCombo, 109, 93, 119, 107},
    Label("起始发票号:", 109, 113),
    {1001, CtlKind::Edit, "", kEdit, 109, 113, 96, 12},
    Label("终止发票号:", 109, 133),
    {1002, CtlKind::Edit, "", kEdit, 109, 133, 96, 12},
    Label("备注:", 109, 151),
    {1015, CtlKind::Edit, "", kEdit, 109, 151, 189, 12},
    {1004, CtlKind::Button, "交票", kButton, 109, 171, 50, 14},
    {-1, CtlKind::Static, "", kLine, 53, 197, 260, 1},
    {-1, CtlKind::Static, "交票查询:", kText, 57, 208, 37, 8},
    Label("开始时间:", 97, 224, 40),
    {1049, CtlKind::DateTime, "", kDate, 97, 224, 60, 15},
    Label("结束时间:", 203, 224, 40),
    {1050, CtlKind::DateTime, "", kDate, 203, 224, 58, 15},
    {1003, CtlKind::Button, "查询", kButton, 279, 224, 50, 14},
    {1010, CtlKind::ListCtrl, "", kList, 59, 242, 303, 148},
};

}  // namespace

const DialogTemplate Bill_HandIn::kTemplate{190, WS_CHILD, "宋体", 9, 0, 0, 434, 432, "", PackedItems<kHandInItems>};

// The three ids are this template's edits: first number, last number and note. The message pair is
// the hand-in followed by its query, and that order matters because both are plain numbers that
// would compile if swapped.
Bill_HandIn::Bill_HandIn()
    : Bill_RunPage(kTemplate, {1001, 1002, 1015}, {MSG_BILL_HANDIN, MSG_BILL_HANDIN_QUERY}, false) {}
