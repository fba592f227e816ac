/*
 * Describes the recheck step mostly as data: a dialog layout, and a Setup that ties request codes,
 * result captions and control ids together, both handed to the WX_StepPage constructor. Its own
 * run-time behaviour is OnInitDialog, which fills the old-meter box after the base has built the
 * window. The numeric ids join the two tables: the template creates a control under an id, and the
 * detail list names that id for a caption. Changing an id in one place therefore needs the same
 * change in the other.
 */
#include "WX_OrderRecheck.h"

#include "GbkText.h"

namespace {

// WS_DISABLED makes these boxes display-only: they can show a chosen entry, but the operator
// cannot open or change them.
constexpr DWORD kRecheckShownCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_DISABLED;

// Two columns of one row every 15 units.
#define RECHECK_LEFT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 47, 258 + 15 * (row), 64, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 115, 256 + 15 * (row), 132, 12}
// Rows are counted from 0. Row 17, the last on the right, puts its label at 258 + 15 * 17 = 513
// and its field two units higher at 511, inside the page height of 600.
#define RECHECK_LABEL(text, row) {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 250, 258 + 15 * (row), 64, 8}
#define RECHECK_RIGHT(text, id, row) RECHECK_LABEL(text, row), {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 318, 256 + 15 * (row), 166, 12}
// The height 150 covers the dropped-down list and not the closed box, so it may exceed the 15-unit
// row pitch without overlapping the next row.
#define RECHECK_RIGHT_COMBO(text, id, row) \
    RECHECK_LABEL(text, row), {id, CtlKind::ComboBox, "", kRecheckShownCombo, 318, 256 + 15 * (row), 166, 150}

using Rc = WX_OrderRecheck;

constexpr DlgItemTemplate kOrderRecheckItems[] = {
    {1000, CtlKind::Static, "日常维护->复核", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型：", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 92, 48, 100, 150},
    {WX_StepPage::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {Rc::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 272, 48, 118, 12},
    {Rc::IDC_PASS, CtlKind::Button, "复核通过", ItemStyle::kButton, 396, 47, 46, 14},
    {Rc::IDC_SEND_BACK, CtlKind::Button, "发还", ItemStyle::kButton, 446, 47, 38, 14},
    {WX_StepPage::IDC_STEP_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 66, 437, 110},
    {WX_StepPage::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 180, 437, 70},

    RECHECK_LEFT("用户名称：", 1002, 0),
    RECHECK_LEFT("用户全称：", 1015, 1),
    RECHECK_LEFT("地址：", 1016, 2),
    RECHECK_LEFT("装表位置：", 1017, 3),
    RECHECK_LEFT("原水表编号：", 1018, 4),
    RECHECK_LEFT("原水表口径：", 1019, 5),
    RECHECK_LEFT("原水表类型：", 1020, 6),
    RECHECK_LEFT("原水表型号：", 1022, 7),
    RECHECK_LEFT("原水表最大读数：", 1023, 8),
    RECHECK_LEFT("联系人：", 1046, 9),
    RECHECK_LEFT("联系电话：", 1058, 10),
    RECHECK_LEFT("联系手机：", 1021, 11),
    RECHECK_LEFT("原因：", 1103, 12),
    RECHECK_LEFT("创建备注：", 1026, 13),
    RECHECK_LEFT("录入备注：", 1030, 14),
    RECHECK_LEFT("审核备注：", 1028, 15),
    RECHECK_LEFT("派工备注：", 1029, 16),
    RECHECK_LEFT("处理备注：", 1059, 17),
    RECHECK_LEFT("抄表行至：", 1097, 18),

    RECHECK_RIGHT("新用户名称：", 1057, 0),
    RECHECK_RIGHT("新用户全称：", 1060, 1),
    RECHECK_RIGHT("新地址：", 1061, 2),
    RECHECK_RIGHT("新装表位置：", 1062, 3),
    RECHECK_RIGHT("新水表口径：", 1093, 4),
    RECHECK_RIGHT_COMBO("新水表类型：", 1013, 5),
    RECHECK_RIGHT_COMBO("新水表型号：", 1024, 6),
    RECHECK_RIGHT("新水表编号：", 1063, 7),
    RECHECK_RIGHT("新水表最大读数：", 1094, 8),
    RECHECK_RIGHT_COMBO("派工：", Rc::IDC_WORKER, 9),
    RECHECK_RIGHT("派工时间：", 1095, 10),
    RECHECK_RIGHT_COMBO("施工人：", Rc::IDC_CONSTRUCTOR, 11),
    RECHECK_RIGHT("施工时间：", 1096, 12),
    RECHECK_RIGHT_COMBO("旧表回收：", Rc::IDC_OLD_METER_BACK, 13),
    RECHECK_RIGHT("旧表底度：", 1098, 14),
    RECHECK_RIGHT("实际拆换水量：", 1099, 15),
    RECHECK_RIGHT("确定拆换水量：", 1100, 16),
    RECHECK_RIGHT("新表起度：", 1105, 17),
};

#undef RECHECK_LEFT
#undef RECHECK_LABEL
#undef RECHECK_RIGHT
#undef RECHECK_RIGHT_COMBO

// Evaluated as an argument of the base constructor, before any member of the derived page exists,
// so it may use constants but no object state.
WX_StepPage::Setup RecheckSetup() {
    WX_StepPage::Setup s;
    s.listCode = Rc::MSG_STEP_LIST;
    // Pairs the request code of a staff list with its box. The same boxes appear in the details
    // below, where the columns 派工人 and 施工人 name the entry to show.
    s.staff = {{WX_OrderPage::MSG_WORKER_LIST, Rc::IDC_WORKER}, {WX_OrderPage::MSG_CONSTRUCTOR_LIST, Rc::IDC_CONSTRUCTOR}};
    s.otherCombos = {Rc::IDC_OLD_METER_BACK};
    // The left side is the caption of the result column, not the label on the screen, and the two
    // differ in places: column 水表编号 goes to 1018, labelled 原水表编号, and 生成水量 goes to 1100, labelled
    // 确定拆换水量.
    s.details = {
        {"用户名称", 1002},       {"用户全称", 1015},    {"地址", 1016},           {"装表位置", 1017},
        {"水表编号", 1018},       {"水表口径", 1019},    {"水表类型", 1020},       {"水表型号", 1022},
        {"联系人", 1046},         {"联系电话", 1058},    {"联系手机", 1021},       {"创建备注", 1026},
        {"录入备注", 1030},       {"审核备注", 1028},    {"派工备注", 1029},       {"处理备注", 1059},
        {"新用户名称", 1057},     {"新用户全称", 1060},  {"新地址", 1061},         {"新装表位置", 1062},
        {"新水表口径", 1093},     {"新水表类型", 1013},  {"新水表型号", 1024},     {"原水表最大读数", 1023},
        {"抄表行至", 1097},       {"派工人", Rc::IDC_WORKER}, {"施工人", Rc::IDC_CONSTRUCTOR}, {"派工日期", 1095},
        {"施工日期", 1096},       {"新水表编号", 1063},  {"新水表最大读数", 1094}, {"旧表底度", 1098},
        {"拆换水量", 1099},       {"生成水量", 1100},    {"原因", 1103},           {"新表起度", 1105},
    };
    s.inputs = {Rc::IDC_REMARK};
    s.clearedInputs = {Rc::IDC_REMARK};
    // Both buttons send the same remark box; they differ in request code and in the closing
    // number, 1 for passing and 2 for sending back.
    s.actions = {{Rc::IDC_PASS, Rc::MSG_PASS, {}, Rc::IDC_REMARK, 1}, {Rc::IDC_SEND_BACK, Rc::MSG_SEND_BACK, {}, Rc::IDC_REMARK, 2}};
    s.result = WX_StepPage::ResultForm::Message;
    return s;
}

}  // namespace

const DialogTemplate WX_OrderRecheck::kTemplate{226, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                PackedItems<kOrderRecheckItems>};

WX_OrderRecheck::WX_OrderRecheck() : WX_StepPage(kTemplate, RecheckSetup()) {}

WX_OrderRecheck::~WX_OrderRecheck() = default;

// The base runs first because the box can be filled only once its window exists.
BOOL WX_OrderRecheck::OnInitDialog() {
    if (!WX_StepPage::OnInitDialog()) return FALSE;
    // No column names the order's recovery: the box shows 已回收 whatever the order.
    if (SkinComboBox* back = Combo(IDC_OLD_METER_BACK)) {
        back->ResetContent();
        // AddString returns the new entry's index, which SetItemData needs. The item data runs
        // against the index: 已回收 is entry 0 with data 1, 未回收 is entry 1 with data 0.
        back->SetItemData(back->AddString(GbkText::FromUtf8("已回收")), 1);
        back->SetItemData(back->AddString(GbkText::FromUtf8("未回收")), 0);
        // Entry 0 is 已回收 because the box lacks CBS_SORT and keeps the order of insertion; swapping
        // the two additions would change what is shown.
        back->SetCurSel(0);
    }
    return TRUE;
}
