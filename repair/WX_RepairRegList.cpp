/*
 * Builds the list page of registered repair fees and routes its buttons. 登记 opens the registration
 * dialog with this page as owner. 删除 sends a request for the chosen row, and its reply, whatever
 * it says, refreshes the page. Other commands go to the base page.
 */
#include "WX_RepairRegList.h"

#include "WX_RepairRegDlg.h"

namespace {

constexpr DlgItemTemplate kRepairRegListItems[] = {
    {1000, CtlKind::Static, "维修管理->维修收费登记", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {WX_RepairRegList::IDC_REGISTER, CtlKind::Button, "登记", ItemStyle::kButton, 47, 46, 40, 14},
    {WX_RepairRegList::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 92, 46, 40, 14},
    {WX_RepairRegList::IDC_FIND, CtlKind::Button, "查找", ItemStyle::kButton, 137, 46, 40, 14},
    {WX_FeeListPage::IDC_FEE_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     47, 64, 437, 300},
};

}  // namespace

const DialogTemplate WX_RepairRegList::kTemplate{179, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                 PackedItems<kRepairRegListItems>};

WX_RepairRegList::WX_RepairRegList() : WX_FeeListPage(kTemplate) {}

WX_RepairRegList::~WX_RepairRegList() = default;

BOOL WX_RepairRegList::OpenRegistration() { return ShowDialog(std::make_unique<WX_RepairRegDlg>(this)); }

// The request uses the same code, 11114, as the dialog's save; the closing 2 marks it as a
// deletion. Before it go the row's item data and six fillers (-1, 0.0, blank or empty SQL
// literals). With no chosen row nothing is sent.
BOOL WX_RepairRegList::DeleteFee() {
    if (!HasChosenRow()) return FALSE;
    RequestBlock block = Request(MSG_DELETE_FEE);
    block.AddInt(int(LPARAM(FeeList().GetItemData(ChosenRow()))));
    block.AddParam("-1").AddParam("' '").AddParam("0.0").AddParam("' '").AddParam("''").AddParam("''").AddParam("2");
    return Send(block);
}

void WX_RepairRegList::OnFeeReply(uint32_t code, const uint8_t*, int) {
    // The answer shows in the list that follows.
    if (code == MSG_DELETE_FEE) RefreshPage();
}

BOOL WX_RepairRegList::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_REGISTER) {
        OpenRegistration();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_DELETE) {
        DeleteFee();
        return TRUE;
    }
    return WX_FeeListPage::OnCommand(id, code);
}
