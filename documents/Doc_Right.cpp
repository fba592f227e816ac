/*
 * Lets the user put together who may view and who may modify a document, by copying rows from two
 * source lists in the middle into view lists on the left and modify lists on the right. The
 * departments are requested once the lists stand, and a click on one requests its staff. Rows are
 * known by the id in their item data, which carries them from the server's reply through
 * AddSelected to Ids. OnOK copies ids and check marks into members, because the caller reads them
 * after the dialog has closed.
 */
#include "Doc_Right.h"

#include "Button.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "WireProtocol.h"

namespace {

using DocR = Doc_Right;

// The arrows show the way a row moves, so the same caption has opposite meanings: "<<" adds on the
// view side but removes on the modify side. OnCommand tells them apart by id.
constexpr DlgItemTemplate kRightItems[] = {
    {IDC_STATIC, CtlKind::Static, "部门查看权限：", ItemStyle::kLabel, 12, 40, 70, 10},
    {DocR::IDC_VIEW_DEPARTMENTS, CtlKind::ListCtrl, "", ItemStyle::kReport, 12, 52, 160, 120},
    {IDC_STATIC, CtlKind::Static, "员工查看权限： ", ItemStyle::kLabel, 12, 180, 62, 10},
    {DocR::IDC_VIEW_EXCEPT, CtlKind::Button, "例外", ItemStyle::kCheck, 78, 179, 30, 10},
    {DocR::IDC_VIEW_ALL, CtlKind::Button, "全部允许", ItemStyle::kCheck, 112, 179, 48, 10},
    {DocR::IDC_VIEW_STAFF, CtlKind::ListCtrl, "", ItemStyle::kReport, 12, 192, 160, 120},
    {DocR::IDC_VIEW_ADD_DEPARTMENTS, CtlKind::Button, "<<", ItemStyle::kButton, 176, 90, 16, 14},
    {DocR::IDC_VIEW_REMOVE_DEPARTMENTS, CtlKind::Button, ">>", ItemStyle::kButton, 176, 110, 16, 14},
    {DocR::IDC_VIEW_ADD_STAFF, CtlKind::Button, "<<", ItemStyle::kButton, 176, 230, 16, 14},
    {DocR::IDC_VIEW_REMOVE_STAFF, CtlKind::Button, ">>", ItemStyle::kButton, 176, 250, 16, 14},
    {IDC_STATIC, CtlKind::Static, "部门：", ItemStyle::kLabel, 196, 40, 60, 10},
    {DocR::IDC_DEPARTMENTS, CtlKind::ListCtrl, "", ItemStyle::kReport, 196, 52, 136, 120},
    {IDC_STATIC, CtlKind::Static, "员工：", ItemStyle::kLabel, 196, 180, 60, 10},
    {DocR::IDC_STAFF, CtlKind::ListCtrl, "", ItemStyle::kReport, 196, 192, 136, 120},
    {DocR::IDC_MODIFY_ADD_DEPARTMENTS, CtlKind::Button, ">>", ItemStyle::kButton, 336, 90, 16, 14},
    {DocR::IDC_MODIFY_REMOVE_DEPARTMENTS, CtlKind::Button, "<<", ItemStyle::kButton, 336, 110, 16, 14},
    {DocR::IDC_MODIFY_ADD_STAFF, CtlKind::Button, ">>", ItemStyle::kButton, 336, 230, 16, 14},
    {DocR::IDC_MODIFY_REMOVE_STAFF, CtlKind::Button, "<<", ItemStyle::kButton, 336, 250, 16, 14},
    {IDC_STATIC, CtlKind::Static, "部门修改权限：", ItemStyle::kLabel, 356, 40, 70, 10},
    {DocR::IDC_MODIFY_DEPARTMENTS, CtlKind::ListCtrl, "", ItemStyle::kReport, 356, 52, 160, 120},
    {IDC_STATIC, CtlKind::Static, "员工修改权限： ", ItemStyle::kLabel, 356, 180, 62, 10},
    {DocR::IDC_MODIFY_EXCEPT, CtlKind::Button, "例外", ItemStyle::kCheck, 422, 179, 30, 10},
    {DocR::IDC_MODIFY_ALL, CtlKind::Button, "全部允许", ItemStyle::kCheck, 456, 179, 48, 10},
    {DocR::IDC_MODIFY_STAFF, CtlKind::ListCtrl, "", ItemStyle::kReport, 356, 192, 160, 120},
    {DocR::IDC_CONFIRM, CtlKind::Button, "确定", ItemStyle::kButton, 408, 324, 50, 14},
    {DocR::IDC_CANCEL, CtlKind::Button, "取消", ItemStyle::kButton | BS_DEFPUSHBUTTON, 466, 324, 50, 14},
    {DocR::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 505, 13, 13, 13},
};

}  // namespace

const DialogTemplate Doc_Right::kTemplate{269, WS_POPUP, "宋体", 9, 0, 0, 528, 350, "", PackedItems<kRightItems>};

Doc_Right::Doc_Right(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE, IDC_CONFIRM, IDC_CANCEL) {
    m_frameTitle = GbkText::FromUtf8("文档权限设置");
}

Doc_Right::~Doc_Right() = default;

// Only the check marks are exchanged here. The four id lists are gathered in OnOK.
void Doc_Right::DoDataExchange(DataExchange& dx) {
    DDX_Check(dx, IDC_VIEW_ALL, m_viewAll);
    DDX_Check(dx, IDC_MODIFY_ALL, m_modifyAll);
    DDX_Check(dx, IDC_VIEW_EXCEPT, m_viewExcept);
    DDX_Check(dx, IDC_MODIFY_EXCEPT, m_modifyExcept);
}

BOOL Doc_Right::OnInitDialog() {
    const BOOL closeReady = SkinDialog::OnInitDialog();
    // Column 0 is a narrow one with a blank title, and the name stands in column 1; AddSelected
    // relies on this when it copies a row. Multiple selection lets one press of an arrow move
    // several rows.
    const ListSetup departments{.pickHeader = true, .multiSelect = true, .columns = {20, 180}, .titles = {" ", "部门名称"}};
    const ListSetup staff{.pickHeader = true, .multiSelect = true, .columns = {20, 100}, .titles = {" ", "姓名"}};
    const bool listsReady = departments.SetUp(m_viewDepartmentList, *this, IDC_VIEW_DEPARTMENTS) &&
                            staff.SetUp(m_viewStaffList, *this, IDC_VIEW_STAFF) &&
                            departments.SetUp(m_departments, *this, IDC_DEPARTMENTS) &&
                            staff.SetUp(m_staff, *this, IDC_STAFF) &&
                            departments.SetUp(m_modifyDepartmentList, *this, IDC_MODIFY_DEPARTMENTS) &&
                            staff.SetUp(m_modifyStaffList, *this, IDC_MODIFY_STAFF);
    // A list that could not be set up ends the dialog with IDCANCEL, so EditRights returns false
    // and the creation stops before anything is uploaded.
    if (!listsReady || !closeReady) {
        m_endedInInit = true;
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Comes after the set-up because the reply is filled straight into m_departments.
    MainLink::SendSimple(MSG_DEPARTMENTS, GetSafeHwnd(), kKind);
    return TRUE;
}

LRESULT Doc_Right::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_NET_REPLY) return SkinDialog::WindowProc(msg, wParam, lParam);
    const auto* block = reinterpret_cast<const uint8_t*>(wParam);
    // The reply code takes the first 4 bytes, so a shorter block holds nothing to read. Replies
    // with a code other than the two below are dropped as well.
    if (!block || lParam < 4) return 0;
    const uint32_t code = wire::ReadU32(block);
    if (code == MSG_DEPARTMENTS) {
        ResultReader::FillListFromResult(block + 4, int(lParam) - 4, &m_departments, &m_scratch, &m_departmentRow);
    } else if (code == MSG_STAFF) {
        // Only the source list is filled here. Staff already picked stay in the view and modify
        // lists, so they can be gathered from several departments one after another.
        ResultReader::FillListFromResult(block + 4, int(lParam) - 4, &m_staff, &m_scratch, &m_staffRow);
    }
    return 0;
}

void Doc_Right::OnDepartmentClick(int row) {
    // A click on the blank part of the list comes with row -1 and must not send a request.
    if (row < 0 || row >= m_departments.GetItemCount()) return;
    RequestBlock block(kKind, GetSafeHwnd(), MSG_STAFF);
    // The item data of a department row is its id, which selects the staff to be sent back.
    block.AddInt(int(m_departments.GetItemData(row)));
    MainLink::Send(block);
}

void Doc_Right::AddSelected(ListCtrl& source, ListCtrl& target) {
    // The search starts behind the given row, so -1 begins at the top and each hit leads to the
    // next selected row. The source keeps its rows, and a department can go to both sides.
    for (int row = source.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = source.GetNextItem(row, LVNI_SELECTED)) {
        const DWORD_PTR id = source.GetItemData(row);
        // Duplicates are found by id and not by name: two people with the same name can both be
        // added, while the same person is added once. With 3 in the target and 3 and 5 selected,
        // only 5 is new.
        const LVFINDINFO find{LVFI_PARAM, LPARAM(id)};
        if (target.FindItem(&find) >= 0) continue;
        const int at = target.InsertItem(target.GetItemCount(), "");
        if (at < 0) continue;
        // Without the id here, neither the duplicate check above nor Ids would know the row.
        target.SetItemData(at, id);
        target.SetItemText(at, 1, source.GetItemText(row, 1));
    }
}

void Doc_Right::RemoveSelected(ListCtrl& target) { target.DeleteSelectedItems(); }

QList<QByteArray> Doc_Right::Ids(const ListCtrl& list) {
    QList<QByteArray> ids;
    // The ids come in the order of the rows. An empty list gives no ids, and Bracketed turns that
    // into an empty text.
    for (int row = 0; row < list.GetItemCount(); ++row) ids << QByteArray::number(int(list.GetItemData(row)));
    return ids;
}

void Doc_Right::OnOK() {
    // The check marks and ids must be taken while the controls still exist, so the base class,
    // which ends the dialog, is called last. After a cancel none of this has run and the id lists
    // stay as they were.
    UpdateData(TRUE);
    m_viewDepartments = Ids(m_viewDepartmentList);
    m_viewStaff = Ids(m_viewStaffList);
    m_modifyDepartments = Ids(m_modifyDepartmentList);
    m_modifyStaff = Ids(m_modifyStaffList);
    SkinDialog::OnOK();
}

BOOL Doc_Right::OnCommand(int id, int code) {
    // A remove button only touches its own target list. Codes other than a click, and ids not
    // listed here such as 确定 and 取消, go on to the base class.
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_VIEW_ADD_DEPARTMENTS: AddSelected(m_departments, m_viewDepartmentList); return TRUE;
        case IDC_VIEW_REMOVE_DEPARTMENTS: RemoveSelected(m_viewDepartmentList); return TRUE;
        case IDC_VIEW_ADD_STAFF: AddSelected(m_staff, m_viewStaffList); return TRUE;
        case IDC_VIEW_REMOVE_STAFF: RemoveSelected(m_viewStaffList); return TRUE;
        case IDC_MODIFY_ADD_DEPARTMENTS: AddSelected(m_departments, m_modifyDepartmentList); return TRUE;
        case IDC_MODIFY_REMOVE_DEPARTMENTS: RemoveSelected(m_modifyDepartmentList); return TRUE;
        case IDC_MODIFY_ADD_STAFF: AddSelected(m_staff, m_modifyStaffList); return TRUE;
        case IDC_MODIFY_REMOVE_STAFF: RemoveSelected(m_modifyStaffList); return TRUE;
        default: break;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL Doc_Right::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Only a click in the department source list loads staff; the department lists on either side
    // have their own ids and fall through to the base class.
    if (header && id == IDC_DEPARTMENTS && header->code == NM_CLICK) {
        // The row under the click as the list tells it, not under the cursor: a department the
        // keys move to comes as a click on its row, wherever the mouse rests.
        OnDepartmentClick(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
        *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}

BOOL Doc_Right::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    // The frames go on after the base class has painted the background, or they would be covered.
    // A list added to the dialog needs its id here to get one.
    for (int id : {IDC_VIEW_DEPARTMENTS, IDC_VIEW_STAFF, IDC_DEPARTMENTS, IDC_STAFF, IDC_MODIFY_DEPARTMENTS,
                   IDC_MODIFY_STAFF}) {
        FrameControl(dc, *this, id);
    }
    return TRUE;
}
