/*
 * Runs the page that edits roles and their permission sets. RefreshPage requests the permission
 * tree, whose reply leads to the request for the role list, and a click on a role copies its row
 * into the edits and the tree's ticks. OnSave reads both back and sends them, and the answer makes
 * the role list load again. The member values and the controls are kept in step only through
 * UpdateData, so each change in code has to be followed by it.
 */
#include "Perm_RoleDef.h"

#include "Button.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"
#include "PermPageKit.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SqlLiteral.h"
#include "TreeFiller.h"

#include <algorithm>

namespace {


constexpr DlgItemTemplate kRoleDefItems[] = {
    {1000, CtlKind::Static, "操作权限->角色定义", WS_VISIBLE | SS_LEFT, 40, 22, 150, 10},
    {IDC_STATIC, CtlKind::Static, "角色列表：", WS_VISIBLE | SS_LEFT, 40, 36, 60, 10},
    {Perm_RoleDef::kListId, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     40, 48, 376, 110},
    {IDC_STATIC, CtlKind::Static, "角色ID：", WS_VISIBLE | SS_LEFT, 40, 168, 36, 10},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 78, 166, 70, 12},
    {IDC_STATIC, CtlKind::Static, "角色名称：", WS_VISIBLE | SS_LEFT, 156, 168, 42, 10},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 200, 166, 110, 12},
    {1022, CtlKind::Button, "有效：", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT, 322, 166, 40, 12},
    {IDC_STATIC, CtlKind::Static, "备注：", WS_VISIBLE | SS_LEFT, 40, 186, 36, 10},
    {1015, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 78, 184, 232, 12},
    {1003, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 322, 183, 50, 14},
    {Perm_RoleDef::kTreeId, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES | TVS_SHOWSELALWAYS, 40, 204,
     376, 206},
};


}  // namespace

const DialogTemplate Perm_RoleDef::kTemplate{280, WS_CHILD, "宋体", 9, 0, 0, 456, 432, "", PackedItems<kRoleDefItems>};

// SetPageList makes m_list the list that FillPageList works on in OnRoleList.
Perm_RoleDef::Perm_RoleDef() : ModulePage(kTemplate) {
    AddList(m_list, kListId);
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {1001, 1002, 1015}, .framed = {kListId, kTreeId}});
}

void Perm_RoleDef::SetRequestCodes(const uint32_t* codes, int count) { CopyCodes(m_codes, codes, count); }

// The role id is exchanged as text, so an empty edit is accepted here; OnSave converts and tests
// it.
void Perm_RoleDef::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, kTreeId, m_tree);
    DDX_Check(dx, 1022, m_valid);
    DDX_Text(dx, 1001, m_roleId);
    DDX_Text(dx, 1002, m_roleName);
    DDX_Text(dx, 1015, m_remark);
}

BOOL Perm_RoleDef::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    ShareAppImages({&m_tree});
    return TRUE;
}

// Starts with the tree; OnPermTree then requests the roles.
BOOL Perm_RoleDef::RefreshPage() { return SendSimple(m_codes[2]); }

BOOL Perm_RoleDef::RequestRoleList() { return SendSimple(m_codes[0]); }

void Perm_RoleDef::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_codes[0]) {
        OnRoleList(data, length);
    } else if (code == m_codes[1]) {
        OnSaveAnswer(data, length);
    } else if (code == m_codes[2]) {
        OnPermTree(data, length);
    }
}

void Perm_RoleDef::OnPermTree(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    // The roles come second because OnRoleClick ticks nodes that the tree must already hold.
    RequestRoleList();
}

void Perm_RoleDef::OnRoleList(const uint8_t* data, int length) {
    FillPageList(data, length);
    // The refilled list has no role under edit. Emptying the id also makes OnSave return early
    // until a role is clicked or a new id typed.
    ClearRole();
}

void Perm_RoleDef::OnSaveAnswer(const uint8_t* data, int length) {
    PermPageKit::ShowAnswer(data, length, m_scratch);
    // Loads the list again so that a new or changed role shows up with its stored values.
    // OnRoleList then empties the edits too.
    RequestRoleList();
}

// The ticks are cleared directly in the tree, while the members reach the controls only through
// the UpdateData at the end.
void Perm_RoleDef::ClearRole() {
    m_roleId.clear();
    m_roleName.clear();
    m_remark.clear();
    m_valid = 0;
    PermPageKit::UntickAll(m_tree);
    UpdateData(FALSE);
}

void Perm_RoleDef::OnRoleClick() {
    // Takes the marker off the row edited before. The bounds test covers a list that has since
    // been refilled with fewer rows.
    if (m_currentRow >= 0 && m_currentRow < m_list.GetItemCount()) m_list.SetItemText(m_currentRow, 0, "");
    const int row = PermPageKit::SelectedRow(m_list);
    if (row >= 0) {
        m_currentRow = row;
        m_list.SetItemText(row, 0, kMarker);
    }
    // Emptied before the new row is read, so a column that is missing leaves a blank and not the
    // previous role's value.
    ClearRole();
    if (row < 0) return;
    // The position of a title is the case number below, so both must change together. The first
    // missing column ends the loop: without "标志" the role shows as not valid, and "信息" is not
    // reached, so nothing is ticked.
    const char* titles[] = {"角色ID", "角色名称", "备注", "标志", "信息"};
    for (int i = 0; i < 5; ++i) {
        const int col = PermPageKit::FindColumn(m_list, GbkText::FromUtf8(titles[i]));
        if (col < 0) break;
        const QByteArray text = m_list.GetItemText(row, col);
        switch (i) {
        case 0: m_roleId = text; break;
        case 1: m_roleName = text; break;
        case 2: m_remark = text; break;
        // The list holds the validity as text; anything but this exact word counts as not valid.
        case 3: m_valid = text == GbkText::FromUtf8("有效") ? 1 : 0; break;
        case 4: TreeFiller::ApplyCheckedIds(text, &m_tree, TRUE); break;
        }
    }
    UpdateData(FALSE);
}

void Perm_RoleDef::OnSave() {
    if (!UpdateData(TRUE)) return;
    const int id = CRuntime::Atoi(m_roleId);
    // Ids start at 1. An empty edit or "0" converts to 0 and ends the save without a request.
    if (id < 1 || m_roleId.trimmed().isEmpty()) return;
    const QByteArray set = PermPageKit::SetLiteralOrRefuse(m_tree);
    // Without a permission set nothing is sent.
    if (set.isEmpty()) return;
    bool exists = false;
    for (int row = 0; row < m_list.GetItemCount() && !exists; ++row) {
        // Item data is the role id, and the comparison is between numbers. With rows 3, 5 and 8, a
        // typed 5 or "05" is found at the second row and saved as mode "1"; 6 is not found and
        // goes out as "2".
        exists = int(m_list.GetItemData(row)) == id;
    }
    // Name and remark are free text and go through SqlQuote, so a quote typed into them stays part
    // of the text. The set is already a literal and is added as it is; quoting it again would
    // change it.
    RequestBlock block(1, GetSafeHwnd(), m_codes[1]);
    block.AddInt(id)
        .AddParam(SqlQuote(m_roleName))
        .AddParam(set)
        .AddParam(SqlQuote(m_remark))
        .AddParam(m_valid ? "1" : "0")
        .AddParam(exists ? "1" : "2");
    PermPageKit::SendOrRefuse(block);
}

BOOL Perm_RoleDef::OnCommand(int id, int code) {
    // Only the click on "保存" is handled here; other commands go to the base page.
    if (id == 1003 && code == int(BN_CLICKED)) {
        OnSave();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL Perm_RoleDef::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // The tree click goes to the shared helper, and the zero result lets the tree carry on with
    // its own handling.
    if (id == kTreeId && header->code == NM_CLICK) {
        PermPageKit::OnTreeClick(m_tree);
        *result = 0;
        return TRUE;
    }
    if (id == kListId && header->code == NM_CLICK) {
        OnRoleClick();
        *result = 0;
        return TRUE;
    }
    if (id == kListId && header->code == LVN_COLUMNCLICK) {
        // The sort flag is passed by address, so the direction can carry over from one header
        // click to the next.
        ResultReader::SortListByColumn(&m_list, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, &m_sortDescending);
        *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void Perm_RoleDef::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Both controls must exist before they can be stretched; an early or zero-size resize is left
    // to the base page.
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated() || !m_tree.IsCreated()) return;
    // The tree grows only downwards and the list only to the right, so the list does not run into
    // the edits below it.
    StretchToMargins(kTreeId, false, true, cx, cy);
    StretchToMargins(kListId, true, false, cx, cy);
    Invalidate();
}
