/*
 * Shows a registered repair fee read-only and sends its charge together with a category and a
 * note. The opener puts the fee's texts in before the dialog is shown; OnInitDialog then requests
 * the categories, and OnDialogReply fills the box from the answer. ChargeFee builds the request
 * from the dialog's own texts, so amount and registration date go out as the list displayed them.
 * Its answer is passed to OnSaveReply.
 */
#include "WX_RepairChargeDlg.h"

#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

namespace {

// Read-only rather than disabled: with WS_TABSTOP kept, the operator can still enter these fields
// and copy their text.
constexpr DWORD kFeeChargeShown = WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY;

using Cg = WX_RepairChargeDlg;

constexpr DlgItemTemplate kRepairChargeItems[] = {
    {1000, CtlKind::Static, "维修管理->维修收费", WS_VISIBLE | SS_LEFT, 20, 18, 160, 10},
    {-1, CtlKind::Static, "编号:", ItemStyle::kLabelRight, 20, 40, 40, 8},
    {Cg::IDC_FEE_ID, CtlKind::Edit, "", kFeeChargeShown, 64, 38, 80, 12},
    {-1, CtlKind::Static, "户号:", ItemStyle::kLabelRight, 20, 57, 40, 8},
    {Cg::IDC_CUSTOMER, CtlKind::Edit, "", kFeeChargeShown, 64, 55, 80, 12},
    {-1, CtlKind::Static, "用户名称:", ItemStyle::kLabelRight, 150, 57, 40, 8},
    {Cg::IDC_NAME, CtlKind::Edit, "", kFeeChargeShown, 194, 55, 92, 12},
    {-1, CtlKind::Static, "维修类别:", ItemStyle::kLabelRight, 20, 74, 40, 8},
    {Cg::IDC_KIND, CtlKind::Edit, "", kFeeChargeShown, 64, 72, 80, 12},
    {-1, CtlKind::Static, "登记日期:", ItemStyle::kLabelRight, 150, 74, 40, 8},
    {Cg::IDC_REGISTERED, CtlKind::Edit, "", kFeeChargeShown, 194, 72, 92, 12},
    {-1, CtlKind::Static, "金额:", ItemStyle::kLabelRight, 20, 91, 40, 8},
    {Cg::IDC_AMOUNT, CtlKind::Edit, "", kFeeChargeShown, 64, 89, 80, 12},
    {-1, CtlKind::Static, "收费日期:", ItemStyle::kLabelRight, 20, 108, 40, 8},
    {Cg::IDC_CHARGE_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 64, 106, 80, 12},
    {-1, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 150, 108, 40, 8},
    {WX_FeeDialog::IDC_CATEGORY, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 194, 106, 92, 120},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 20, 125, 40, 8},
    {Cg::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 64, 123, 222, 12},
    {Cg::IDC_CHARGE, CtlKind::Button, "收费", ItemStyle::kButton, 190, 142, 44, 14},
    {WX_FeeDialog::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 242, 142, 44, 14},
};

}  // namespace

const DialogTemplate WX_RepairChargeDlg::kTemplate{184, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 306, 168, "",
                                                   PackedItems<kRepairChargeItems>};

// The braces name the edits that are read with Text or filled with SetText, including those the
// fee list sets before the window exists. The date control is passed separately.
WX_RepairChargeDlg::WX_RepairChargeDlg(WX_FeeListPage* owner)
    : WX_FeeDialog(kTemplate, owner, {IDC_NOTE, IDC_FEE_ID, IDC_AMOUNT, IDC_CUSTOMER, IDC_NAME, IDC_KIND, IDC_REGISTERED},
                   IDC_CHARGE_DAY) {}

WX_RepairChargeDlg::~WX_RepairChargeDlg() = default;

BOOL WX_RepairChargeDlg::OnInitDialog() {
    if (!WX_FeeDialog::OnInitDialog()) return FALSE;
    // Sent after the base set-up because the answer comes back to this dialog and fills a box that
    // must exist by then.
    DictRequests::RequestChargeCategoryList(this);
    return TRUE;
}

// The parameters are positional, so their order and number are part of the request's format. The
// fee id and the amount go out bare, while date, user name and note are quoted texts.
BOOL WX_RepairChargeDlg::ChargeFee() {
    UpdateData(TRUE);
    // The fee as the list showed it; the quoted texts are not cut.
    RequestBlock block(MainLink::kDefaultKind, GetSafeHwnd(), MSG_CHARGE_FEE);
    block.AddParam("-1");
    block.AddParam(Text(IDC_FEE_ID));
    block.AddParam(Text(IDC_AMOUNT));
    // This is the registration date as text, not the date in the charge-day box, which no
    // parameter uses. Quotes inside a text are doubled so that they do not end the literal: a'b
    // becomes 'a''b'.
    block.AddParam("'" + SqlLiteral::DoubleQuotes(Text(IDC_REGISTERED)) + "'");
    block.AddParam("'" + SqlLiteral::DoubleQuotes(MainLink::UserName()) + "'");
    block.AddParam(CategoryLiteral());
    block.AddParam("1");
    block.AddParam(SqlQuote(Text(IDC_NOTE)));
    block.AddParam("1");
    return SendOnce(block);
}

// Answers are told apart by the code of their request; other codes are ignored.
void WX_RepairChargeDlg::OnDialogReply(uint32_t code, const uint8_t* data, int length) {
    if (code == DictRequests::MSG_CHARGE_CATEGORY_LIST) {
        ResultReader::FillComboFromResult(data, length, &CategoryCombo(), &m_scratch);
    } else if (code == MSG_CHARGE_FEE) {
        OnSaveReply(data, length);
    }
}

BOOL WX_RepairChargeDlg::OnCommand(int id, int code) {
    // 收费 is handled here; other commands, the close button among them, go on to the base dialog.
    if (code == int(BN_CLICKED) && id == IDC_CHARGE) {
        ChargeFee();
        return TRUE;
    }
    return WX_FeeDialog::OnCommand(id, code);
}
