/*
 * Runs a page with a permission tree and a list of the selected node's periods. RefreshPage
 * requests the tree; a click on a node writes its path into edit 1001 and requests its periods,
 * and the reply fills the list. Adding and deleting each send a change request, whose answer is
 * shown and followed by a fresh request for the periods. Replies are told apart by m_codes, so
 * SetRequestCodes must run before the first request.
 */
#include "Perm_Period.h"

#include "Button.h"
#include "DataExchange.h"
#include "Dc.h"
#include "PermPageKit.h"
#include "SkinDialog.h"
#include "Perm_PeriodAdd.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "TreeFiller.h"

namespace {

constexpr DlgItemTemplate kPeriodItems[] = {
    {1000, CtlKind::Static, "操作权限->权限周期", WS_VISIBLE | SS_LEFT, 40, 22, 150, 10},
    {IDC_STATIC, CtlKind::Static, "权限结构：", WS_VISIBLE | SS_LEFT, 40, 36, 60, 10},
    {Perm_Period::kTreeId, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 40, 48, 160, 256},
    {1001, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL | ES_READONLY, 210, 48, 150, 12},
    {1003, CtlKind::Button, "增加", WS_VISIBLE | WS_TABSTOP, 372, 47, 46, 14},
    {1004, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 425, 47, 46, 14},
    {Perm_Period::kListId, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS,
     210, 66, 261, 238},
};

// Fields are written without leading zeros: 5 March 2024, 08:05:00 becomes '2024-3-5 8:5:0',
// quotes included.
QByteArray DateTimeLiteral(const QDateTime& t) {
    const QDate d = t.date();
    const QTime h = t.time();
    return QByteArray("'") + QByteArray::number(d.year()) + '-' + QByteArray::number(d.month()) + '-' +
           QByteArray::number(d.day()) + ' ' + QByteArray::number(h.hour()) + ':' + QByteArray::number(h.minute()) +
           ':' + QByteArray::number(h.second()) + "'";
}

}  // namespace

const DialogTemplate Perm_Period::kTemplate{282, WS_CHILD, "宋体", 9, 0, 0, 511, 324, "", PackedItems<kPeriodItems>};

Perm_Period::Perm_Period() : ModulePage(kTemplate) {
    AddList(m_list, kListId);
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {1001}, .framed = {kListId, kTreeId}});
}

void Perm_Period::SetRequestCodes(const uint32_t* codes, int count) { CopyCodes(m_codes, codes, count); }

void Perm_Period::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, kTreeId, m_tree);
    DDX_Text(dx, 1001, m_path);
}

BOOL Perm_Period::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    ShareAppImages({&m_tree});
    return TRUE;
}

BOOL Perm_Period::RefreshPage() { return SendSimple(m_codes[3]); }

void Perm_Period::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_codes[0]) {
        FillPageList(data, length);
    } else if (code == m_codes[1] || code == m_codes[2]) {
        PermPageKit::ShowAnswer(data, length, m_scratch);
        // Requested whatever the outcome, so the list is read again from the server after a
        // refusal too.
        RequestPeriods();
    } else if (code == m_codes[3]) {
        TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    }
}

// Item data is pointer-sized and is narrowed to int here. The -1 for no selection falls under the
// same id < 0 test with which the callers drop negative node ids.
int Perm_Period::CaretNodeId() const {
    HTREEITEM item = m_tree.GetSelectedItem();
    return item ? int(LPARAM(m_tree.GetItemData(item))) : -1;
}

void Perm_Period::RequestPeriods() {
    UpdateData(TRUE);
    // Emptied before the checks, so a missing or negative node leaves an empty list and not the
    // previous node's rows.
    m_list.DeleteAllItems();
    if (!m_tree.GetSelectedItem()) return;
    const int id = CaretNodeId();
    if (id < 0) return;
    RequestBlock block(1, GetSafeHwnd(), m_codes[0]);
    block.AddInt(id);
    PermPageKit::SendOrRefuse(block);
}

void Perm_Period::OnTreeClick() {
    HTREEITEM item = PermPageKit::OnTreeClick(m_tree);
    if (!item) return;
    m_path.clear();
    TreeFiller::GetTreeItemPath(&m_tree, item, m_path);
    // The edit must be set before RequestPeriods, whose UpdateData(TRUE) reads edit 1001 back into
    // m_path; in the other order m_path would return to the previous node's path.
    SetDlgItemText(1001, m_path);
    RequestPeriods();
}

RequestBlock Perm_Period::AddRequest(HWND page, uint32_t code, int nodeId, const Perm_PeriodAdd& v) {
    RequestBlock block(1, page, code);
    block.AddInt(nodeId)
        .AddInt(v.m_yearFrom)
        .AddInt(v.m_yearTo)
        .AddInt(v.m_monthFrom)
        .AddInt(v.m_monthTo)
        .AddInt(v.m_dayFrom)
        .AddInt(v.m_dayTo)
        .AddInt(v.m_weekFrom)
        .AddInt(v.m_weekTo)
        .AddInt(v.m_deptId);
    // Both branches add two parameters, so the positions after them stay the same: ten integers,
    // two times and three texts, fifteen in all.
    if (v.m_timeOn) {
        block.AddParam(DateTimeLiteral(v.m_startTime)).AddParam(DateTimeLiteral(v.m_endTime));
    } else {
        block.AddParam("''").AddParam("''");
    }
    block.AddParam(EmployeeText()).AddParam("''").AddParam("1");
    return block;
}

void Perm_Period::OnAdd() {
    UpdateData(TRUE);
    if (!m_tree.GetSelectedItem()) return;
    // The id is taken before the dialog opens, so the request names the node that was selected
    // when the button was pressed.
    const int id = CaretNodeId();
    if (id < 0) return;
    Perm_PeriodAdd dlg(this);
    dlg.m_deptCode = m_codes[4];
    if (RunModal(dlg) != IDOK) return;
    PermPageKit::SendOrRefuse(AddRequest(GetSafeHwnd(), m_codes[1], id, dlg));
}

void Perm_Period::OnDelete() {
    // Holds the row counted from 1: row 0 gives 1, and no selection gives -1 + 1 = 0, which ends
    // the call.
    m_deleteIter = PermPageKit::SelectedRow(m_list) + 1;
    if (m_deleteIter <= 0) return;
    UpdateData(TRUE);
    const int row = m_deleteIter - 1;
    RequestBlock block(1, GetSafeHwnd(), m_codes[2]);
    block.AddInt(int(m_list.GetItemData(row))).AddParam(EmployeeText()).AddParam("''").AddParam("1");
    PermPageKit::SendOrRefuse(block);
}

BOOL Perm_Period::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == 1003) {
        OnAdd();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == 1004) {
        OnDelete();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL Perm_Period::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == kTreeId && header->code == NM_CLICK) {
        OnTreeClick();
        *result = 0;
        return TRUE;
    }
    if (id == kListId && header->code == LVN_COLUMNCLICK) {
        ResultReader::SortListByColumn(&m_list, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, &m_sortDescending);
        *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void Perm_Period::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size can arrive while the window is still being created, before the list and the tree
    // exist.
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated() || !m_tree.IsCreated()) return;
    StretchToMargins(kTreeId, false, true, cx, cy);
    StretchToMargins(kListId, true, true, cx, cy);
    Wnd* del = GetDlgItem(1004);
    Wnd* add = GetDlgItem(1003);
    Wnd* heading = GetDlgItem(1000);
    if (del && add && heading) {
        const int hLeft = SkinDialog::ChildRect(*this, 1000).left;
        const Rect d = SkinDialog::ChildRect(*this, 1004);
        const Rect a = SkinDialog::ChildRect(*this, 1003);
        // The right margin copies the heading's left one. With cx = 700, the heading at 60 and
        // both buttons 69 wide, delete starts at 700 - 60 - 69 = 571 and add at 571 - 10 - 69 =
        // 492.
        const int delLeft = cx - hLeft - d.Width();
        del->MoveWindow(delLeft, d.top, d.Width(), d.Height(), FALSE);
        add->MoveWindow(delLeft - 10 - a.Width(), a.top, a.Width(), a.Height(), FALSE);
    }
    Invalidate();
}
