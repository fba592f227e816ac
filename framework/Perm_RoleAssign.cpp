/*
 * Runs the page that ties employees to roles and gives single employees extra permissions.
 * RefreshPage starts a chain: the tree reply fills both trees and only then asks for the roles.
 * Clicking a role ticks its permissions from the list row and requests its employees; clicking an
 * employee requests the extra permissions. OnReply sorts the answers by request code, and the
 * answers to removing and saving are shown and followed by RefreshRole.
 */
#include "Perm_RoleAssign.h"

#include "Button.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"
#include "PermPageKit.h"
#include "Perm_StaffPick.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "TreeFiller.h"

namespace {

// Both lists allow a single selected row, so SelectedRow names exactly one role or employee for
// the requests.
constexpr DWORD kRoleAssignListStyle = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS;
constexpr DWORD kTreeStyle = WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_CHECKBOXES;

constexpr DlgItemTemplate kRoleAssignItems[] = {
    {1000, CtlKind::Static, "操作权限->角色分配", WS_VISIBLE | SS_LEFT, 40, 22, 150, 10},
    {IDC_STATIC, CtlKind::Static, "角色列表：", WS_VISIBLE | SS_LEFT, 40, 36, 60, 10},
    {Perm_RoleAssign::kRoleListId, CtlKind::ListCtrl, "", kRoleAssignListStyle, 40, 48, 170, 150},
    {IDC_STATIC, CtlKind::Static, "角色员工：", WS_VISIBLE | SS_LEFT, 40, 206, 60, 10},
    {Perm_RoleAssign::kStaffListId, CtlKind::ListCtrl, "", kRoleAssignListStyle, 40, 218, 170, 170},
    {IDC_STATIC, CtlKind::Static, "角色权限：", WS_VISIBLE | SS_LEFT, 222, 36, 60, 10},
    {Perm_RoleAssign::kRoleTreeId, CtlKind::TreeCtrl, "", kTreeStyle, 222, 48, 260, 150},
    {IDC_STATIC, CtlKind::Static, "附加权限：", WS_VISIBLE | SS_LEFT, 222, 206, 60, 10},
    {1003, CtlKind::Button, "增加", WS_VISIBLE | WS_TABSTOP, 330, 202, 46, 14},
    {1004, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 382, 202, 46, 14},
    {1005, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 434, 202, 46, 14},
    {Perm_RoleAssign::kExtraTreeId, CtlKind::TreeCtrl, "", kTreeStyle, 222, 218, 260, 170},
};


}  // namespace

const DialogTemplate Perm_RoleAssign::kTemplate{281, WS_CHILD, "宋体", 9, 0, 0, 522, 412, "",
                                                PackedItems<kRoleAssignItems>};

// The two lists are registered with the base page by id, while the trees are bound in
// DoDataExchange.
Perm_RoleAssign::Perm_RoleAssign() : ModulePage(kTemplate) {
    AddList(m_roleList, kRoleListId);
    AddList(m_staffList, kStaffListId);
    SetLook({.paper = true, .framed = {kRoleListId, kStaffListId, kRoleTreeId, kExtraTreeId}});
}

// The codes are zero until this runs, so it has to come before RefreshPage: requests and reply
// tests both read m_codes.
void Perm_RoleAssign::SetRequestCodes(const uint32_t* codes, int count) { CopyCodes(m_codes, codes, count); }

void Perm_RoleAssign::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, kExtraTreeId, m_extraTree);
    DDX_Control(dx, kRoleTreeId, m_roleTree);
}

BOOL Perm_RoleAssign::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    ShareAppImages({&m_roleTree, &m_extraTree});
    return TRUE;
}

// Asks for the permission tree, not the roles; OnReply requests the role list once the trees are
// filled.
BOOL Perm_RoleAssign::RefreshPage() { return SendSimple(m_codes[5]); }

void Perm_RoleAssign::OnReply(uint32_t code, const uint8_t* data, int length) {
    // Removing an employee and saving extra permissions end alike: the answer is shown, then the
    // employees are loaded again so that the list matches the stored state.
    if (code == m_codes[0] || code == m_codes[4]) {
        PermPageKit::ShowAnswer(data, length, m_scratch);
        RefreshRole();
    } else if (code == m_codes[1]) {
        QList<QByteArray> cells;
        ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
        // The ids to tick are in the second cell of the last row. With fewer cells the tree stays
        // unticked, as OnStaffClick left it.
        if (cells.size() > 1) TreeFiller::ApplyCheckedIds(cells[1], &m_extraTree, TRUE);
    } else if (code == m_codes[2]) {
        ResultReader::FillListFromResult(data, length, &m_roleList, &m_scratch, &m_roleRow);
        // A new role list leaves no chosen role, so the employees and ticks that belonged to the
        // old one go too.
        m_staffList.DeleteAllItems();
        PermPageKit::UntickAll(m_roleTree);
    } else if (code == m_codes[3]) {
        ResultReader::FillListFromResult(data, length, &m_staffList, &m_scratch, &m_staffRow);
    } else if (code == m_codes[5]) {
        TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_roleTree);
        // The same reply feeds both trees, so a permission id finds its node in either of them.
        TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_extraTree);
        // Sent after the filling, because a click on a role ticks nodes that must already exist.
        SendSimple(m_codes[2]);
    }
}

// Clears the employees and the role's ticks before looking at the selection, so without a chosen
// role both stay empty.
void Perm_RoleAssign::RefreshRole() {
    UpdateData(TRUE);
    m_staffList.DeleteAllItems();
    PermPageKit::UntickAll(m_roleTree);
    const int role = PermPageKit::SelectedRow(m_roleList);
    if (role < 0) return;
    const int info = PermPageKit::FindColumn(m_roleList, GbkText::FromUtf8("信息"));
    // The role's permission ids already sit in the "信息" column, so ticking needs no request. If
    // that column is missing only the ticks are skipped; the employees are still requested.
    if (info >= 0) TreeFiller::ApplyCheckedIds(m_roleList.GetItemText(role, info), &m_roleTree, TRUE);
    RequestBlock block(1, GetSafeHwnd(), m_codes[3]);
    // The row's item data is the role id, the same value that OnAdd gives to the dialog.
    block.AddInt(int(m_roleList.GetItemData(role)));
    PermPageKit::SendOrRefuse(block);
}

void Perm_RoleAssign::OnStaffClick() {
    UpdateData(TRUE);
    // Unticked before the request, so the previous employee's permissions do not stand under the
    // new name while the reply is on its way.
    PermPageKit::UntickAll(m_extraTree);
    const int staff = PermPageKit::SelectedRow(m_staffList);
    if (staff < 0) return;
    RequestBlock block(1, GetSafeHwnd(), m_codes[1]);
    block.AddInt(int(m_staffList.GetItemData(staff)));
    PermPageKit::SendOrRefuse(block);
}

void Perm_RoleAssign::OnAdd() {
    const int role = PermPageKit::SelectedRow(m_roleList);
    const int nameCol = PermPageKit::FindColumn(m_roleList, GbkText::FromUtf8("角色名称"));
    if (role < 0 || nameCol < 0) return;
    {
        // The inner block destroys the dialog and its controls before the page reloads.
        Perm_StaffPick pick(this);
        pick.m_roleName = m_roleList.GetItemText(role, nameCol);
        pick.m_roleId = int(m_roleList.GetItemData(role));
        // The dialog numbers its codes differently: 0 employees of a whole department for the
        // chosen list, 1 departments, 2 employees of the clicked department, 3 add. Swapping
        // entries here would send its replies to the wrong list.
        pick.m_pickCodes = {m_codes[7], m_codes[6], m_codes[9], m_codes[8]};
        RunModal(pick);
    }
    // Runs whatever way the dialog ended, since some employees may have been added before it was
    // cancelled or an add failed.
    RefreshRole();
}

void Perm_RoleAssign::OnRemove() {
    UpdateData(TRUE);
    const int staff = PermPageKit::SelectedRow(m_staffList);
    const int role = PermPageKit::SelectedRow(m_roleList);
    if (staff < 0 || role < 0) return;
    // Takes its parameters in the same order as the add request in Perm_StaffPick::AddNext:
    // employee, role, operator text, then two fixed values. The last one is "2" here and "1"
    // there.
    RequestBlock block(1, GetSafeHwnd(), m_codes[0]);
    block.AddInt(int(m_staffList.GetItemData(staff)))
        .AddInt(int(m_roleList.GetItemData(role)))
        .AddParam(EmployeeText())
        .AddParam("''")
        .AddParam("2");
    PermPageKit::SendOrRefuse(block);
}

void Perm_RoleAssign::OnSaveExtra() {
    UpdateData(TRUE);
    const int staff = PermPageKit::SelectedRow(m_staffList);
    if (staff < 0) return;
    const QByteArray set = PermPageKit::SetLiteralOrRefuse(m_extraTree);
    // An empty set ends the save before a request is built, so the stored permissions stay as they
    // are.
    if (set.isEmpty()) return;
    RequestBlock block(1, GetSafeHwnd(), m_codes[4]);
    block.AddInt(int(m_staffList.GetItemData(staff)))
        .AddParam(set)
        .AddParam(EmployeeText())
        .AddParam("''")
        .AddParam("1");
    PermPageKit::SendOrRefuse(block);
}

BOOL Perm_RoleAssign::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case 1003: OnAdd(); return TRUE;
        case 1004: OnRemove(); return TRUE;
        case 1005: OnSaveExtra(); return TRUE;
        default: break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL Perm_RoleAssign::OnNotify(int id, NMHDR* header, LRESULT* result) {
    const UINT code = header->code;
    bool handled = true;
    if ((id == kRoleTreeId || id == kExtraTreeId) && code == NM_CLICK) {
        PermPageKit::OnTreeClick(id == kRoleTreeId ? m_roleTree : m_extraTree);
    } else if (id == kRoleListId && (code == NM_CLICK || code == NM_RCLICK)) {
        // A right click reloads the role just as a left click does.
        RefreshRole();
    } else if (id == kStaffListId && (code == NM_CLICK || code == NM_RCLICK)) {
        OnStaffClick();
    } else if (id == kRoleListId && code == LVN_COLUMNCLICK) {
        // iSubItem is the clicked column. Each list has its own sort flag, so sorting one does not
        // turn the direction of the other.
        ResultReader::SortListByColumn(&m_roleList, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, &m_roleSort);
    } else if (id == kStaffListId && code == LVN_COLUMNCLICK) {
        ResultReader::SortListByColumn(&m_staffList, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, &m_staffSort);
    } else {
        handled = false;
    }
    // Notifications not taken above go to the base page. For the others the zero result lets the
    // control carry on with its default handling.
    if (!handled) return ModulePage::OnNotify(id, header, result);
    *result = 0;
    return TRUE;
}

void Perm_RoleAssign::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A resize can arrive before the lists exist or with a zero size, and there is nothing to lay
    // out then.
    if (cx <= 0 || cy <= 0 || !m_roleList.IsCreated() || !m_staffList.IsCreated()) return;
    // The flags stand for width and height: the staff list grows down, the role tree to the right
    // and the extra tree both ways, while the role list keeps its size.
    StretchToMargins(kStaffListId, false, true, cx, cy);
    StretchToMargins(kRoleTreeId, true, false, cx, cy);
    StretchToMargins(kExtraTreeId, true, true, cx, cy);
    Invalidate();
}
