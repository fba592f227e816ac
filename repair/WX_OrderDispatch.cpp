/*
 * Describes the dispatch page as data: a dialog template and a Setup that the constructor passes
 * to WX_StepPage, which supplies the behaviour. Control ids tie the two halves together, since the
 * Setup refers to template items by number. While the page fills its lists, the reply to
 * MSG_WORKER_LIST loads the staff combo. The dispatch action later takes its value from that combo
 * and its note from the note box. A control that is renumbered must change in the template, the
 * details and the action alike.
 */
#include "WX_OrderDispatch.h"

namespace {

// Expands to two items, a label and its read-only field, so it is usable just inside an item list.
// Rows are 17 units apart: row 10 puts the label at y 444 and the field at 442. The 2-unit offset
// centres the 8-unit label on the 12-unit field.
#define DISPATCH_LEFT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 41, 274 + 17 * (row), 52, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 272 + 17 * (row), 150, 12}
#define DISPATCH_RIGHT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 274 + 17 * (row), 54, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 316, 272 + 17 * (row), 168, 12}
// The height of 150 includes the dropped list, as dialog templates require for combo boxes.
// WS_DISABLED keeps the user from changing the value shown.
#define DISPATCH_RIGHT_COMBO(text, id, row)                               \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 274 + 17 * (row), 54, 8}, \
    {id, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 272 + 17 * (row), 168, 150}

// The staff combo has CBS_SORT, so an item's position follows its text and not the order of the
// reply; identify a choice by its item data, not by its index.
constexpr DlgItemTemplate kOrderDispatchItems[] = {
    {1000, CtlKind::Static, "日常维护->派工", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型:", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {WX_StepPage::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "派工:", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {WX_OrderDispatch::IDC_STAFF, CtlKind::ComboBox, "",
     WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_SORT, 272, 48, 80, 150},
    {WX_OrderDispatch::IDC_DISPATCH, CtlKind::Button, "派工", ItemStyle::kButton, 358, 47, 40, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 47, 67, 42, 8},
    {WX_OrderDispatch::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 92, 65, 392, 12},
    {WX_StepPage::IDC_STEP_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 82, 437, 110},
    {WX_StepPage::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 196, 437, 70},

    DISPATCH_LEFT("用户名称：", 1002, 0),
    DISPATCH_LEFT("用户全称：", 1015, 1),
    DISPATCH_LEFT("地址：", 1016, 2),
    DISPATCH_LEFT("装表位置：", 1017, 3),
    DISPATCH_LEFT("原水表编号：", 1018, 4),
    DISPATCH_LEFT("原水表口径：", 1019, 5),
    DISPATCH_LEFT("原水表类型：", 1020, 6),
    DISPATCH_LEFT("原水表型号:", 1022, 7),
    DISPATCH_LEFT("联系人：", 1023, 8),
    DISPATCH_LEFT("联系电话：", 1046, 9),
    DISPATCH_LEFT("联系手机：", 1058, 10),

    DISPATCH_RIGHT("新用户名称：", 1028, 0),
    DISPATCH_RIGHT("新用户全称：", 1029, 1),
    DISPATCH_RIGHT("新地址：", 1059, 2),
    DISPATCH_RIGHT("新装表位置：", 1057, 3),
    DISPATCH_RIGHT("新水表口径：", 1060, 4),
    DISPATCH_RIGHT_COMBO("新水表类型：", 1013, 5),
    DISPATCH_RIGHT_COMBO("新水表型号：", 1024, 6),
    DISPATCH_RIGHT("原因：", 1061, 7),
    DISPATCH_RIGHT("创建备注：", 1021, 8),
    DISPATCH_RIGHT("录入备注：", 1026, 9),
    DISPATCH_RIGHT("审核备注：", 1030, 10),
};

#undef DISPATCH_LEFT
#undef DISPATCH_RIGHT
#undef DISPATCH_RIGHT_COMBO

using Di = WX_OrderDispatch;

WX_StepPage::Setup DispatchSetup() {
    WX_StepPage::Setup s;
    s.listCode = Di::MSG_STEP_LIST;
    s.staff = {{WX_OrderPage::MSG_WORKER_LIST, Di::IDC_STAFF}};
    // Pairs a field name with the control that shows it. The names are not the label texts: 1018
    // is labelled 原水表编号： but is paired with 水表编号.
    s.details = {
        {"用户名称", 1002},   {"用户全称", 1015},   {"地址", 1016},       {"装表位置", 1017},   {"水表编号", 1018},
        {"水表口径", 1019},   {"水表类型", 1020},   {"水表型号", 1022},   {"联系人", 1023},     {"联系电话", 1046},
        {"联系手机", 1058},   {"新用户名称", 1028}, {"新用户全称", 1029}, {"新地址", 1059},     {"新装表位置", 1057},
        {"新水表口径", 1060}, {"新水表类型", 1013}, {"新水表型号", 1024}, {"创建备注", 1021},   {"录入备注", 1026},
        {"审核备注", 1030},   {"原因", 1061},
    };
    s.inputs = {Di::IDC_NOTE};
    s.clearedInputs = {Di::IDC_NOTE};
    // The action names its button, its message code, the values to send and the note box. The
    // chosen staff item's data is the sole entry in the value list.
    s.actions = {{Di::IDC_DISPATCH, Di::MSG_DISPATCH, {WX_StepPage::ComboData(Di::IDC_STAFF)}, Di::IDC_NOTE, 1}};
    s.result = WX_StepPage::ResultForm::Dispatch;
    return s;
}

}  // namespace

const DialogTemplate WX_OrderDispatch::kTemplate{223, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                 PackedItems<kOrderDispatchItems>};

WX_OrderDispatch::WX_OrderDispatch() : WX_StepPage(kTemplate, DispatchSetup()) {}

WX_OrderDispatch::~WX_OrderDispatch() = default;
