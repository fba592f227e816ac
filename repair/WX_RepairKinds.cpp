/*
 * Shows the repair categories in a grid and sends additions, renames and validity changes through
 * one save request. RefreshPage asks for the list, and OnReply fills the grid and colours the
 * invalid rows; the answer to a save leads back to RefreshPage. m_chosen connects the handlers: a
 * click on the grid sets it, and SaveRepairKind takes the row to save from it.
 */
#include "WX_RepairKinds.h"

#include "GbkText.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

namespace {

constexpr DlgItemTemplate kRepairKindsItems[] = {
    {1000, CtlKind::Static, "维修管理->维修类别设置", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {WX_RepairKinds::IDC_ADD, CtlKind::Button, "增加", ItemStyle::kButton, 47, 46, 40, 14},
    {WX_RepairKinds::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 92, 46, 40, 14},
    {WX_RepairKinds::IDC_GRID, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     47, 64, 437, 300},
};

const ListSetup kRepairKindsGrid{.columns = {20}, .textBackground = RGB(0, 225, 0)};

}  // namespace

const DialogTemplate WX_RepairKinds::kTemplate{181, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                               PackedItems<kRepairKindsItems>};

WX_RepairKinds::WX_RepairKinds() : ModulePage(kTemplate) {
    AddList(m_grid, IDC_GRID, kRepairKindsGrid);
    SetLook({.paper = true});
}

WX_RepairKinds::~WX_RepairKinds() = default;

BOOL WX_RepairKinds::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Locks by position, leaving column 2 unlocked for editing in place. The other methods find
    // their columns by caption, so a changed column order in the result would matter here but not
    // there.
    for (int c : {0, 1, 3}) m_grid.m_locked[size_t(c)] = 1;
    return TRUE;
}

BOOL WX_RepairKinds::RefreshPage() {
    SendCodeOnly(MSG_KIND_LIST);
    return TRUE;
}

BOOL WX_RepairKinds::SaveRepairKind(int action) {
    RequestBlock block = Request(MSG_SAVE_KIND);
    // Adding comes before the row checks because it needs no chosen row. "-1" stands where the
    // other actions put the row's id, and the new category starts with flag "1".
    if (action == 1) {
        block.AddParam("-1").AddParam("'" + GbkText::FromUtf8("新增类别") + "'").AddParam("1").AddInt(action);
        return Send(block);
    }
    // m_chosen is -1 before a choice and could point past the end once the list has become
    // shorter, so both ends are checked.
    if (m_chosen < 0 || m_chosen >= m_grid.GetItemCount()) return FALSE;
    const int nameColumn = FindColumn(m_grid, "维修类别");
    if (nameColumn < 0) return FALSE;
    QByteArray flag = "1";
    if (action == 2) {
        const int flagColumn = FindColumn(m_grid, "标志");
        if (flagColumn < 0) return FALSE;
        // Switches the flag from the text shown: 有效 sends "0", any other text sends "1". The row
        // itself is not removed.
        flag = m_grid.GetItemText(m_chosen, flagColumn) == GbkText::FromUtf8("有效") ? "0" : "1";
    }
    block.AddInt(int(LPARAM(m_grid.GetItemData(m_chosen))));
    block.AddParam(SqlQuote(m_grid.GetItemText(m_chosen, nameColumn)));
    block.AddParam(flag);
    block.AddInt(action);
    return Send(block);
}

void WX_RepairKinds::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_SAVE_KIND) {
        // The answer shows in the list that follows.
        RefreshPage();
        return;
    }
    if (code != MSG_KIND_LIST) return;
    ResultReader::FillListFromResult(data, length, &m_grid, &m_scratch, &m_chosen);
    // Colours belong to row numbers, not to categories, so the old ones are cleared before the new
    // rows are judged.
    m_grid.ClearRowColors();
    const int flagColumn = FindColumn(m_grid, "标志");
    // Without a 标志 column the list stays usable, just uncoloured.
    if (flagColumn < 0) return;
    const QByteArray invalid = GbkText::FromUtf8("无效");
    for (int r = 0; r < m_grid.GetItemCount(); ++r) {
        if (m_grid.GetItemText(r, flagColumn) == invalid) m_grid.SetRowColors(r, kInvalidBackground, kInvalidText);
    }
}

LRESULT WX_RepairKinds::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    // The grid's own message, not the request of the same number: it saves the chosen row.
    if (msg == WM_GRID_EDITED) {
        // The message parameters are not used: the name is read from the grid at m_chosen, so the
        // cell must already hold the edited text when this message arrives.
        SaveRepairKind(0);
        return 0;
    }
    return ModulePage::WindowProc(msg, wParam, lParam);
}

BOOL WX_RepairKinds::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_ADD) {
        SaveRepairKind(1);
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_DELETE) {
        SaveRepairKind(2);
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL WX_RepairKinds::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_GRID && header->code == NM_CLICK) {
        TakeSelectedAsCurrent(m_grid, &m_chosen);
        *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void WX_RepairKinds::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Skips sizes of zero and messages that come before the grid is created.
    if (cx <= 0 || cy <= 0 || !m_grid.IsCreated()) return;
    StretchToMargins(IDC_GRID, true, true, cx, cy);
    Invalidate(TRUE);
}
