/*
 * Lays out the page on which an order is passed or sent back and describes it to WX_StepPage,
 * which does the work: no message is sent or answered here. The control ids tie the parts
 * together, since each data field the item table places is named again in the details of
 * AuditSetup, beside a title of the order's data. The constructor hands template and setup to the
 * base at once, so both are complete before the page has a window.
 */
#include "WX_OrderAudit.h"

namespace {

// One use gives two items, a label and its field, so the id belongs to the field alone. Rows stand
// 17 units apart and the label 2 units below its field's top: row 10 puts the label at 444 and the
// edit at 442.
#define AUDIT_LEFT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 41, 274 + 17 * (row), 52, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 97, 272 + 17 * (row), 150, 12}
#define AUDIT_RIGHT(text, id, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 274 + 17 * (row), 54, 8}, {id, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 316, 272 + 17 * (row), 168, 12}
// The combos are disabled because they only show the order's values; their height of 150 is that
// of the dropped list.
#define AUDIT_RIGHT_COMBO(text, id, row)                                  \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 258, 274 + 17 * (row), 54, 8}, \
    {id, CtlKind::ComboBox, "", ItemStyle::kDropList | WS_DISABLED, 316, 272 + 17 * (row), 168, 150}

constexpr DlgItemTemplate kOrderAuditItems[] = {
    {1000, CtlKind::Static, "日常维护->审核", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "工单类型：", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {WX_OrderPage::IDC_ORDER_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 92, 48, 100, 150},
    {WX_StepPage::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 198, 47, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 244, 50, 24, 8},
    {WX_OrderAudit::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 272, 48, 120, 12},
    {WX_OrderAudit::IDC_PASS, CtlKind::Button, "通过", ItemStyle::kButton, 400, 47, 40, 14},
    {WX_OrderAudit::IDC_SEND_BACK, CtlKind::Button, "发还", ItemStyle::kButton, 444, 47, 40, 14},
    {WX_StepPage::IDC_STEP_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 66, 437, 120},
    {WX_StepPage::IDC_COST_LIST, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 47, 190, 437, 76},

    AUDIT_LEFT("用户名称：", 1001, 0),
    AUDIT_LEFT("用户全称：", 1002, 1),
    AUDIT_LEFT("地址：", 1015, 2),
    AUDIT_LEFT("装表位置：", 1016, 3),
    AUDIT_LEFT("原水表编号：", 1017, 4),
    AUDIT_LEFT("原水表口径：", 1018, 5),
    AUDIT_LEFT("原水表类型：", 1019, 6),
    AUDIT_LEFT("原水表型号：", 1020, 7),
    AUDIT_LEFT("联系人：", 1022, 8),
    AUDIT_LEFT("联系电话：", 1059, 9),
    AUDIT_LEFT("联系手机：", 1023, 10),

    AUDIT_RIGHT("新用户名称：", 1021, 0),
    AUDIT_RIGHT("新用户全称：", 1026, 1),
    AUDIT_RIGHT("新地址：", 1030, 2),
    AUDIT_RIGHT("新装表位置：", 1028, 3),
    AUDIT_RIGHT("新水表口径：", 1029, 4),
    AUDIT_RIGHT_COMBO("新水表类型：", 1013, 5),
    AUDIT_RIGHT_COMBO("新水表型号：", 1024, 6),
    AUDIT_RIGHT("原因：", 1057, 7),
    AUDIT_RIGHT("备注1：", 1046, 8),
    AUDIT_RIGHT("备注2：", 1058, 9),
};

#undef AUDIT_LEFT
#undef AUDIT_RIGHT
#undef AUDIT_RIGHT_COMBO

using Au = WX_OrderAudit;

WX_StepPage::Setup AuditSetup() {
    WX_StepPage::Setup s;
    s.listCode = Au::MSG_STEP_LIST;
    // A title here need not equal the label on the page: 创建备注 goes to 1046, labelled 备注1, and 录入备注
    // to 1058, labelled 备注2. A new field needs its id both here and in the item table.
    s.details = {
        {"用户名称", 1001},   {"用户全称", 1002},   {"地址", 1015},       {"装表位置", 1016},   {"水表编号", 1017},
        {"水表口径", 1018},   {"水表类型", 1019},   {"水表型号", 1020},   {"联系人", 1022},     {"联系电话", 1059},
        {"联系手机", 1023},   {"新用户名称", 1021}, {"新用户全称", 1026}, {"新地址", 1030},     {"新装表位置", 1028},
        {"新水表口径", 1029}, {"新水表类型", 1013}, {"新水表型号", 1024}, {"创建备注", 1046},   {"录入备注", 1058},
        {"原因", 1057},
    };
    // The note is never cleared: it travels with the next order unless the auditor edits it.
    s.inputs = {Au::IDC_NOTE};
    s.actions = {{Au::IDC_PASS, Au::MSG_PASS, {}, Au::IDC_NOTE, 1}, {Au::IDC_SEND_BACK, Au::MSG_SEND_BACK, {}, Au::IDC_NOTE, 2}};
    s.result = WX_StepPage::ResultForm::Message;
    return s;
}

}  // namespace

const DialogTemplate WX_OrderAudit::kTemplate{222, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                              PackedItems<kOrderAuditItems>};

WX_OrderAudit::WX_OrderAudit() : WX_StepPage(kTemplate, AuditSetup()) {}

WX_OrderAudit::~WX_OrderAudit() = default;
