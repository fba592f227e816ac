/*
 * Lets the operator choose a registered repair fee and opens the charging dialog for it. The
 * button and a double click on the list both lead to OpenCharge, which copies the chosen row into
 * a new dialog before showing it. The dialog thus starts from the texts in the list and not from a
 * fresh request.
 */
#include "WX_RepairChargeList.h"

#include "WX_RepairChargeDlg.h"

namespace {

constexpr DlgItemTemplate kRepairChargeListItems[] = {
    {1000, CtlKind::Static, "维修管理->维修收费", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {WX_RepairChargeList::IDC_CHARGE, CtlKind::Button, "收费", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 47, 46, 40, 14},
    {WX_FeeListPage::IDC_FEE_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     47, 64, 437, 300},
};

// The captions whose cells the dialog shows, and where.
const struct {
    // Matched against the list's headers at run time, so the columns may change places without a
    // change here.
    const char* caption;
    int edit;
} kChargeCells[] = {
    {"户号", WX_RepairChargeDlg::IDC_CUSTOMER}, {"用户名称", WX_RepairChargeDlg::IDC_NAME},
    {"维修类别", WX_RepairChargeDlg::IDC_KIND}, {"金额", WX_RepairChargeDlg::IDC_AMOUNT},
    {"登记日期", WX_RepairChargeDlg::IDC_REGISTERED},
};

}  // namespace

const DialogTemplate WX_RepairChargeList::kTemplate{180, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                    PackedItems<kRepairChargeListItems>};

WX_RepairChargeList::WX_RepairChargeList() : WX_FeeListPage(kTemplate) {}

WX_RepairChargeList::~WX_RepairChargeList() = default;

BOOL WX_RepairChargeList::OpenCharge() {
    if (!HasChosenRow()) return FALSE;
    auto dialog = std::make_unique<WX_RepairChargeDlg>(this);
    const int row = ChosenRow();
    // The fee's id is not taken from a visible cell: it is the item data of the row.
    dialog->SetText(WX_RepairChargeDlg::IDC_FEE_ID, QByteArray::number(int(LPARAM(FeeList().GetItemData(row)))));
    for (const auto& cell : kChargeCells) {
        // A caption the list does not have gives a negative column; that field is then left empty
        // and the dialog still opens.
        const int column = FindColumn(FeeList(), cell.caption);
        dialog->SetText(cell.edit, column < 0 ? QByteArray() : FeeList().GetItemText(row, column));
    }
    // Ownership passes to ShowDialog, so the texts have to be set before this call; the local
    // pointer is empty afterwards.
    return ShowDialog(std::move(dialog));
}

BOOL WX_RepairChargeList::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_CHARGE) {
        OpenCharge();
        return TRUE;
    }
    return WX_FeeListPage::OnCommand(id, code);
}

BOOL WX_RepairChargeList::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_FEE_LIST && header->code == NM_DBLCLK) {
        OpenCharge();
        *result = 0;
        return TRUE;
    }
    return WX_FeeListPage::OnNotify(id, header, result);
}
