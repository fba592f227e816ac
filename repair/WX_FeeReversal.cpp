/*
 * Builds a form page with four drop-down combos, two edits, two buttons and a report list. The
 * constructor registers the list and the look, DoDataExchange ties the combo members to their
 * control ids, OnInitDialog gives the combos their button picture, and OnSize refits the list to
 * the page.
 */
#include "WX_FeeReversal.h"

#include "DataExchange.h"
#include "SkinLibrary.h"

namespace {

using Rv = WX_FeeReversal;

// Rows are 17 units apart: labels start at 50, 67, 84 and so on, with their fields 2 units higher.
// Labels end at 47 + 50 = 97, just short of the fields at 100. The combo ids do not follow the
// screen order, which is 1012, 1014, 1013, 1021 from the top.
constexpr DlgItemTemplate kFeeReversalItems[] = {
    {1000, CtlKind::Static, "维护收费管理->费用冲红", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "营业网点：", ItemStyle::kLabelRight, 47, 50, 50, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 100, 48, 120, 150},
    {-1, CtlKind::Static, "费用类型：", ItemStyle::kLabelRight, 47, 67, 50, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList, 100, 65, 120, 150},
    {-1, CtlKind::Static, "当前发票号：", ItemStyle::kLabelRight, 47, 84, 50, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 100, 82, 120, 150},
    {-1, CtlKind::Static, "票据格式：", ItemStyle::kLabelRight, 47, 101, 50, 8},
    {1021, CtlKind::ComboBox, "", ItemStyle::kDropList, 100, 99, 120, 150},
    {-1, CtlKind::Static, "发票号码：", ItemStyle::kLabelRight, 47, 118, 50, 8},
    {Rv::IDC_INVOICE, CtlKind::Edit, "", ItemStyle::kEdit, 100, 116, 120, 12},
    {Rv::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 226, 115, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 47, 135, 50, 8},
    {Rv::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 100, 133, 120, 12},
    {Rv::IDC_REVERSE, CtlKind::Button, "冲红", ItemStyle::kButton, 226, 132, 40, 14},
    {Rv::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     47, 152, 437, 200},
};

// Widths and titles pair up by position, so a new column needs an entry in both.
const ListSetup kReversalList{.pickHeader = true, .columns = {120, 170, 120, 170}, .titles = {" 内容", " ", " ", " "}};

}  // namespace

// The item array is a template argument, so it must keep static storage and cannot become a local
// variable.
const DialogTemplate WX_FeeReversal::kTemplate{229, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                               PackedItems<kFeeReversalItems>};

WX_FeeReversal::WX_FeeReversal() : ModulePage(kTemplate) {
    AddList(m_list, IDC_LIST, kReversalList);
    // These ids must match the template's. A further combo has to be added here, in DoDataExchange
    // and in the loop of OnInitDialog.
    SetLook({.paper = true, .outlined = {IDC_INVOICE, IDC_REMARK}, .reselected = {1012, 1014, 1013, 1021}});
}

WX_FeeReversal::~WX_FeeReversal() = default;

void WX_FeeReversal::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, 1012, m_office);
    DDX_Control(dx, 1014, m_feeType);
    DDX_Control(dx, 1013, m_invoice);
    DDX_Control(dx, 1021, m_format);
}

BOOL WX_FeeReversal::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox* combo : {&m_office, &m_feeType, &m_invoice, &m_format}) combo->SetButtonBitmap(strip);
    return TRUE;
}

void WX_FeeReversal::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_LIST, true, false, cx, cy);
    Invalidate(TRUE);
}
