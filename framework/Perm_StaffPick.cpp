/*
 * Runs the dialog that gathers employees and adds them to one role. Single employees come from the
 * staff list and whole departments by request, and both end up in the chosen list, whose item data
 * is the employee id. Departments are fetched and employees added one request at a time: each
 * reply in WindowProc starts the next step, with m_deptIter and m_addIter holding the place. The
 * opener has to set the role and the four request codes before the dialog is shown.
 */
#include "Perm_StaffPick.h"

#include "Button.h"
#include "CRuntime.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "PermPageKit.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "WireProtocol.h"

namespace {

// Without LVS_SINGLESEL several rows can be selected, which the department and add chains rely on
// when they walk the selection.
constexpr DWORD kStaffPickListStyle = WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;

constexpr DlgItemTemplate kStaffPickItems[] = {
    {IDC_STATIC, CtlKind::Static, "部门：", WS_VISIBLE | SS_LEFT, 12, 40, 60, 10},
    {Perm_StaffPick::kDeptListId, CtlKind::ListCtrl, "", kStaffPickListStyle, 12, 52, 150, 96},
    {Perm_StaffPick::kStaffListId, CtlKind::ListCtrl, "", kStaffPickListStyle, 12, 156, 150, 106},
    {1006, CtlKind::Button, ">>", WS_VISIBLE | WS_TABSTOP, 170, 90, 22, 14},
    {1007, CtlKind::Button, "<<", WS_VISIBLE | WS_TABSTOP, 170, 150, 22, 14},
    {1008, CtlKind::Button, ">>", WS_VISIBLE | WS_TABSTOP, 170, 200, 22, 14},
    {IDC_STATIC, CtlKind::Static, "选择员工：", WS_VISIBLE | SS_LEFT, 200, 40, 60, 10},
    {Perm_StaffPick::kChosenListId, CtlKind::ListCtrl, "", kStaffPickListStyle, 200, 52, 244, 210},
    {1003, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 330, 272, 52, 14},
    {1004, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 390, 272, 52, 14},
    {1005, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 433, 13, 13, 13},
};


}  // namespace

const DialogTemplate Perm_StaffPick::kTemplate{283, WS_POPUP, "宋体", 9, 0, 0, 456, 298, "",
                                               PackedItems<kStaffPickItems>};

// The ids name the owner-drawn button, "确定" and "取消", in that order.
Perm_StaffPick::Perm_StaffPick(Wnd* parent) : SkinDialog(kTemplate, parent, 1005, 1003, 1004) {}

BOOL Perm_StaffPick::OnInitDialog() {
    m_frameTitle = GbkText::FromUtf8("操作权限->角色分配  为角色 [ ") + m_roleName + GbkText::FromUtf8(" ] 选择员工:");
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const ListSetup pick{.pickHeader = true, .multiSelect = true};
    // A list that cannot be set up ends the dialog as cancelled before any request is sent.
    if (!pick.SetUp(m_deptList, *this, kDeptListId) || !pick.SetUp(m_staffList, *this, kStaffListId) ||
        !pick.SetUp(m_chosenList, *this, kChosenListId) || !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The chosen list needs its columns now, because StaffToChosen looks them up by title and can
    // run before any reply has filled this list.
    m_chosenList.InsertColumn(1, GbkText::FromUtf8("姓名"), LVCFMT_LEFT, 120);
    m_chosenList.InsertColumn(2, GbkText::FromUtf8("手机"), LVCFMT_LEFT, 120);
    MainLink::SendCodeOnly(m_pickCodes[1], GetSafeHwnd(), 2);
    return TRUE;
}

// Replies carry the request code in their first four bytes and the rows after it. The code decides
// which list gets the rows; one that matches none of the four is dropped.
LRESULT Perm_StaffPick::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* block = reinterpret_cast<const uint8_t*>(wParam);
    if (!block || lParam < 4) return 0;
    const uint32_t code = wire::ReadU32(block);
    const uint8_t* data = block + 4;
    const int length = int(lParam) - 4;
    if (code == m_pickCodes[1]) {
        ResultReader::FillListFromResult(data, length, &m_deptList, &m_scratch, &m_deptRow);
    } else if (code == m_pickCodes[2]) {
        ResultReader::FillListFromResult(data, length, &m_staffList, &m_scratch, &m_staffRow);
    } else if (code == m_pickCodes[0]) {
        // Only an empty list is filled afresh. Later departments are appended, so employees chosen
        // before stay.
        if (m_chosenList.GetItemCount() == 0) {
            ResultReader::FillListFromResult(data, length, &m_chosenList, &m_scratch, &m_chosenRow);
        } else {
            ResultReader::AppendListFromResult(data, length, &m_chosenList, &m_scratch, &m_chosenRow);
        }
        // The next department is requested only after this one's rows are in the list.
        RequestNextDept();
    } else if (code == m_pickCodes[3]) {
        OnAddAnswer(data, length);
    }
    return 0;
}

// Shows the employees of one department, the one SelectedRow returns, even when several are
// selected.
void Perm_StaffPick::OnDeptClick() {
    UpdateData(TRUE);
    const int row = PermPageKit::SelectedRow(m_deptList);
    if (row < 0) return;
    RequestBlock block(2, GetSafeHwnd(), m_pickCodes[2]);
    block.AddInt(int(m_deptList.GetItemData(row)));
    PermPageKit::SendOrRefuse(block);
}

// Copies the selected employees and leaves them in the staff list. Columns are found by title,
// since the two lists need not have them at the same positions; if one is missing nothing is
// copied.
void Perm_StaffPick::StaffToChosen() {
    const QByteArray name = GbkText::FromUtf8("姓名");
    const QByteArray mobile = GbkText::FromUtf8("手机");
    const int fromName = PermPageKit::FindColumn(m_staffList, name);
    const int fromMobile = PermPageKit::FindColumn(m_staffList, mobile);
    const int toName = PermPageKit::FindColumn(m_chosenList, name);
    const int toMobile = PermPageKit::FindColumn(m_chosenList, mobile);
    if (fromName < 0 || fromMobile < 0 || toName < 0 || toMobile < 0) return;
    for (int row = m_staffList.GetNextItem(-1, LVNI_SELECTED); row >= 0;
         row = m_staffList.GetNextItem(row, LVNI_SELECTED)) {
        const int at = m_chosenList.InsertItem(m_chosenList.GetItemCount(), "");
        if (at < 0) continue;
        m_chosenList.SetItemText(at, toName, m_staffList.GetItemText(row, fromName));
        m_chosenList.SetItemText(at, toMobile, m_staffList.GetItemText(row, fromMobile));
        // AddNext sends this value as the employee id, so a row without it could not be added
        // properly.
        m_chosenList.SetItemData(at, m_staffList.GetItemData(row));
    }
}

void Perm_StaffPick::DeptsToChosen() {
    const int first = PermPageKit::SelectedRow(m_deptList);
    if (first < 0) return;
    // The iterator holds the row number plus one, so that 0 can mean no department is left.
    m_deptIter = first + 1;
    RequestNextDept();
}

// Sends the request for the current department and moves on. With rows 0 and 2 selected the
// iterator goes 1, 3, 0: row 0 is requested, its reply requests row 2, and the reply to that finds
// 0 and stops.
void Perm_StaffPick::RequestNextDept() {
    if (m_deptIter <= 0) return;
    const int row = m_deptIter - 1;
    const int next = m_deptList.GetNextItem(row, LVNI_SELECTED);
    // Advanced before sending, so the reply already finds the next department in place.
    m_deptIter = next >= 0 ? next + 1 : 0;
    RequestBlock block(2, GetSafeHwnd(), m_pickCodes[0]);
    block.AddInt(int(m_deptList.GetItemData(row)));
    // A request that could not be sent gets no reply, so the chain is ended here.
    if (!PermPageKit::SendOrRefuse(block)) m_deptIter = 0;
}

void Perm_StaffPick::RemoveChosen() { m_chosenList.DeleteSelectedItems(); }

void Perm_StaffPick::OnOK() {
    UpdateData(TRUE);
    // With nobody chosen there is nothing to add, and "确定" acts like a cancel.
    if (m_chosenList.GetItemCount() == 0) {
        EndDialog(IDCANCEL);
        return;
    }
    // AddNext walks the selection, so all rows are selected first; otherwise only those the clerk
    // had highlighted would be added.
    m_chosenList.SelectAllItems();
    m_addIter = PermPageKit::SelectedRow(m_chosenList) + 1;
    AddNext();
}

// Adds one employee per call, with the same row-plus-one counting as RequestNextDept. For three
// rows the iterator goes 1, 2, 3, 0, and the call that finds 0 closes the dialog with IDOK.
void Perm_StaffPick::AddNext() {
    if (m_addIter <= 0) {
        EndDialog(IDOK);
        return;
    }
    const int row = m_addIter - 1;
    const int next = m_chosenList.GetNextItem(row, LVNI_SELECTED);
    m_addIter = next >= 0 ? next + 1 : 0;
    RequestBlock block(2, GetSafeHwnd(), m_pickCodes[3]);
    block.AddInt(int(m_chosenList.GetItemData(row)))
        .AddInt(m_roleId)
        .AddParam(MainLink::EmployeeText())
        .AddParam("''")
        .AddParam("1");
    if (!PermPageKit::SendOrRefuse(block)) m_addIter = 0;
}

// Decides how the add chain goes on. An answer without a row is shown and stops the chain with the
// dialog still open; a negative first cell shows the message and closes; anything else leads to
// the next employee.
void Perm_StaffPick::OnAddAnswer(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        PermPageKit::ShowAnswer(data, length, m_scratch);
        return;
    }
    if (CRuntime::Atoi(cells.value(0)) < 0) {
        // value() gives an empty text for a cell that is not there, so a short row does no harm
        // here.
        MainLink::ShowMessage(cells.value(1), cells.value(2), TRUE);
        EndDialog(IDOK);
        return;
    }
    AddNext();
}

BOOL Perm_StaffPick::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case 1006: DeptsToChosen(); return TRUE;
        case 1007: RemoveChosen(); return TRUE;
        case 1008: StaffToChosen(); return TRUE;
        default: break;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL Perm_StaffPick::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Only the department list loads something on a click; clicks in the other two lists just
    // select.
    if (id == kDeptListId && header->code == NM_CLICK) {
        OnDeptClick();
        *result = 0;
        return TRUE;
    }
    // Each list has its own sort flag, so their directions do not affect one another.
    if (header->code == LVN_COLUMNCLICK) {
        const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
        if (id == kDeptListId) ResultReader::SortListByColumn(&m_deptList, column, &m_deptSort);
        if (id == kChosenListId) ResultReader::SortListByColumn(&m_chosenList, column, &m_chosenSort);
        if (id == kStaffListId) ResultReader::SortListByColumn(&m_staffList, column, &m_staffSort);
        *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}

BOOL Perm_StaffPick::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // The frames lie outside the list controls' own painting, so they are drawn again with each
    // background erase.
    for (int id : {kDeptListId, kStaffListId, kChosenListId}) FrameControl(dc, *this, id);
    return TRUE;
}
