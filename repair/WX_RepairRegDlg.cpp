/*
 * Registers a repair fee for a customer number with category, amount, day and note. Opening the
 * dialog requests the categories. 检测户号 looks the number up and shows the answer in the read-only
 * box beside it, while 保存 sends the fields in one request whose answer goes to OnSaveReply. The
 * two buttons work independently: SaveFee converts the number itself and does not use the result
 * of a check.
 */
#include "WX_RepairRegDlg.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

namespace {

using Rg = WX_RepairRegDlg;

constexpr DlgItemTemplate kRepairRegItems[] = {
    {1000, CtlKind::Static, "维修管理->维修收费登记", WS_VISIBLE | SS_LEFT, 20, 18, 160, 10},
    {-1, CtlKind::Static, "登记日期:", ItemStyle::kLabelRight, 20, 40, 40, 8},
    {Rg::IDC_DAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 64, 38, 80, 12},
    {-1, CtlKind::Static, "户号:", ItemStyle::kLabelRight, 20, 57, 40, 8},
    {Rg::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 64, 55, 70, 12},
    {Rg::IDC_CHECK, CtlKind::Button, "检测户号", ItemStyle::kButton, 138, 54, 44, 14},
    {Rg::IDC_CUSTOMER_INFO, CtlKind::Edit, "", ItemStyle::kEdit | ES_READONLY, 186, 55, 100, 12},
    {-1, CtlKind::Static, "类别:", ItemStyle::kLabelRight, 20, 74, 40, 8},
    {WX_FeeDialog::IDC_CATEGORY, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 64, 72, 118, 120},
    {-1, CtlKind::Static, "金额:", ItemStyle::kLabelRight, 20, 91, 40, 8},
    {Rg::IDC_AMOUNT, CtlKind::Edit, "", ItemStyle::kEdit, 64, 89, 118, 12},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 20, 108, 40, 8},
    {Rg::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 64, 106, 222, 12},
    {Rg::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 190, 126, 44, 14},
    {WX_FeeDialog::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 242, 126, 44, 14},
};

}  // namespace

const DialogTemplate WX_RepairRegDlg::kTemplate{183, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 306, 152, "",
                                                PackedItems<kRepairRegItems>};

// IDC_CUSTOMER_INFO is listed although the operator cannot type in it, because the answer to the
// check is written there with SetText.
WX_RepairRegDlg::WX_RepairRegDlg(WX_FeeListPage* owner)
    : WX_FeeDialog(kTemplate, owner, {IDC_CUSTOMER, IDC_AMOUNT, IDC_NOTE, IDC_CUSTOMER_INFO}, IDC_DAY) {}

WX_RepairRegDlg::~WX_RepairRegDlg() = default;

BOOL WX_RepairRegDlg::OnInitDialog() {
    if (!WX_FeeDialog::OnInitDialog()) return FALSE;
    // The window handle tells the link where to deliver the answer, so the request has to wait
    // until the base has set up the window.
    MainLink::SendCodeOnly(MSG_CATEGORIES, GetSafeHwnd());
    return TRUE;
}

BOOL WX_RepairRegDlg::CheckCustomer() {
    UpdateData(TRUE);
    RequestBlock block(MainLink::kDefaultKind, GetSafeHwnd(), MSG_CHECK_CUSTOMER);
    block.AddInt(CRuntime::Atoi(Text(IDC_CUSTOMER)));
    return MainLink::Send(block);
}

BOOL WX_RepairRegDlg::SaveFee() {
    // Fetches what is in the controls now; the Text calls below read the stored copies.
    UpdateData(TRUE);
    // "%12.2f": the amount rounded once from its text, right-aligned in twelve characters.
    const QByteArray amount = Money::Parse(Text(IDC_AMOUNT)).Format().rightJustified(12, ' ');
    RequestBlock block(MainLink::kDefaultKind, GetSafeHwnd(), MSG_SAVE_FEE);
    block.AddParam("-1");
    block.AddInt(CRuntime::Atoi(Text(IDC_CUSTOMER)));
    block.AddParam(CategoryLiteral());
    // With two decimals and a width of twelve, 12.5 goes out as 12.50 behind seven blanks. A
    // longer amount is not cut, since rightJustified only pads.
    block.AddParam(amount);
    // Joins the day chosen in the dialog with the time of saving: a fee entered at 14:20 for the
    // day before carries that earlier day and 14:20.
    block.AddParam(SqlLiteral::DateTime(Date().date(), Clock::Now().time()));
    block.AddParam("'" + SqlLiteral::DoubleQuotes(MainLink::UserName()) + "'");
    block.AddParam(SqlQuote(Text(IDC_NOTE)));
    block.AddParam("1");
    return SendOnce(block);
}

void WX_RepairRegDlg::OnDialogReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_CATEGORIES: ResultReader::FillComboFromResult(data, length, &CategoryCombo(), &m_scratch); return;
    case MSG_CHECK_CUSTOMER: {
        QList<QByteArray> cells;
        ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
        // UpdateData(FALSE) below writes the stored texts back to the controls. Fetching them
        // first keeps what the operator typed while the answer was under way; otherwise older
        // values would overwrite it.
        UpdateData(TRUE);
        // No cells means the number was not found, and the box says so; otherwise it shows the
        // first cell of the last row.
        SetText(IDC_CUSTOMER_INFO, cells.isEmpty() ? GbkText::FromUtf8(kNoSuchCustomer) : cells[0]);
        UpdateData(FALSE);
        return;
    }
    case MSG_SAVE_FEE: OnSaveReply(data, length); return;
    default: return;
    }
}

BOOL WX_RepairRegDlg::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_CHECK) {
        CheckCustomer();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_SAVE) {
        SaveFee();
        return TRUE;
    }
    // Commands other than the two buttons above, such as closing, are left to the base dialog.
    return WX_FeeDialog::OnCommand(id, code);
}
