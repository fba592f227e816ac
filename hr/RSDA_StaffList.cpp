#include "RSDA_StaffList.h"

#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

constexpr DWORD kVis = WS_VISIBLE;

const DlgItemTemplate kItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "人力资源->基本信息", kVis | SS_LEFT, 63, 50, 73, 8},
    {RSDA_StaffList::IDC_DEPTS, CtlKind::ComboBox, "", CBS_DROPDOWNLIST | WS_VSCROLL, 7, 7, 135, 217},
    {RSDA_StaffList::IDC_PATH, CtlKind::Edit, "", kVis | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 67, 69, 489, 12},
    {RSDA_StaffList::IDC_LIST, CtlKind::ListCtrl, "", kVis | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 218, 100,
     339, 128},
    {RSDA_StaffList::IDC_TREE, CtlKind::TreeCtrl, "",
     kVis | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 65, 83, 148, 177},
    {RSDA_StaffList::IDC_BROWSER, CtlKind::WebBrowser, "", kVis, 218, 234, 339, 145},
    {RSDA_StaffList::IDC_COUNT, CtlKind::Edit, "", kVis | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | ES_READONLY, 444, 87,
     112, 12},
    {RSDA_StaffList::IDC_FILTER, CtlKind::Button, "筛选", kVis | WS_TABSTOP | BS_PUSHBUTTON, 160, 47, 50, 14},
    {RSDA_StaffList::IDC_FIRST, CtlKind::Button, "|<", kVis | WS_TABSTOP | BS_PUSHBUTTON, 218, 85, 17, 12},
    {RSDA_StaffList::IDC_PREV, CtlKind::Button, "<", kVis | WS_TABSTOP | BS_PUSHBUTTON, 240, 85, 17, 12},
    {RSDA_StaffList::IDC_NEXT, CtlKind::Button, ">", kVis | WS_TABSTOP | BS_PUSHBUTTON, 262, 85, 17, 12},
    {RSDA_StaffList::IDC_LAST, CtlKind::Button, ">|", kVis | WS_TABSTOP | BS_PUSHBUTTON, 284, 85, 17, 12},
};

// The strips beside the tree and above the browser that drag the splitters.
constexpr int kSplitterWidth = 6;

}  // namespace

const DialogTemplate RSDA_StaffList::kTemplate{273, WS_CHILD, "宋体", 9, 0, 0, 574, 395, "", kItems};

RSDA_StaffList::RSDA_StaffList()
    : ModulePage(kTemplate), m_pager(*this, m_list, KeysetPager::Setup{MSG_STAFF_PAGE, kCountFormat, kMaxPageBody}) {
    AddList(m_list, IDC_LIST, {.multiSelect = true});
    SetPageList(m_list);
    // Sorting the rows on the page changes no key.
    SortOnHeaderClick(m_list);
    SetLook({.paper = true, .framed = {IDC_LIST, IDC_TREE}});
}

RSDA_StaffList::~RSDA_StaffList() = default;

void RSDA_StaffList::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEPTS, m_depts);
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Text(dx, IDC_PATH, m_path);
    DDX_Control(dx, IDC_BROWSER, m_browser);
    DDX_Text(dx, IDC_COUNT, m_count);
}

BOOL RSDA_StaffList::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    if (m_tips.Create(this)) {
        m_tips.Activate(TRUE);
        const struct {
            int id;
            const char* tip;
        } tips[] = {{IDC_FIRST, "首页"}, {IDC_PREV, "上一页"}, {IDC_NEXT, "下一页"}, {IDC_LAST, "尾页"}};
        for (const auto& t : tips) {
            if (Wnd* button = GetDlgItem(t.id)) m_tips.AddTool(button, GbkText::FromUtf8(t.tip));
        }
        m_tips.SetDelayTime(TTDT_AUTOMATIC, 150);
    }
    ShareAppImages({&m_tree});
    return TRUE;
}

BOOL RSDA_StaffList::RefreshPage() { return DictRequests::RequestDeptTree(this); }

bool RSDA_StaffList::SelectedDepartment(int* id) const {
    HTREEITEM item = m_tree.IsCreated() ? m_tree.GetSelectedItem() : nullptr;
    if (!item) return false;
    if (id) *id = int(m_tree.GetItemData(item));
    return true;
}

void RSDA_StaffList::PageWith(BOOL (KeysetPager::*step)(int)) {
    int dept = 0;
    if (SelectedDepartment(&dept)) (m_pager.*step)(dept);
}

void RSDA_StaffList::OnFirstPage() { PageWith(&KeysetPager::FirstPage); }
void RSDA_StaffList::OnPrevPage() { PageWith(&KeysetPager::PrevPage); }
void RSDA_StaffList::OnNextPage() { PageWith(&KeysetPager::NextPage); }
void RSDA_StaffList::OnLastPage() { PageWith(&KeysetPager::LastPage); }

void RSDA_StaffList::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_DEPT_TREE:
        OnDeptTreeReply(data, length);
        break;
    case MSG_DEPT_LIST:
        ResultReader::FillComboFromResult(data, length, &m_depts, &m_scratch);
        break;
    case MSG_STAFF_PAGE:
        OnStaffPageReply(data, length);
        break;
    case MSG_STAFF_DETAIL:
        OnDetailReply(data, length);
        break;
    default:
        break;
    }
}

void RSDA_StaffList::OnDeptTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    if (HTREEITEM top = m_tree.GetRootItem()) {
        m_tree.SelectItem(top);
        m_path = m_tree.GetItemText(top);
        UpdateData(FALSE);
    }
    SendSimple(MSG_DEPT_LIST);
}

void RSDA_StaffList::OnStaffPageReply(const uint8_t* data, int length) {
    if (!m_pager.OnPageReply(data, length, m_scratch, &m_currentRow)) return;
    m_count = m_pager.CountText();
    UpdateData(FALSE);
}

void RSDA_StaffList::OnDetailReply(const uint8_t* data, int length) {
    // The row selected when the answer arrives.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) return;
    m_browser.Navigate(cells[0] + "?p1=" + QByteArray::number(int(m_list.GetItemData(row))));
}

void RSDA_StaffList::OnTreeClick() {
    if (!TreeClick::ChooseAtCursor(m_tree, m_path)) return;
    UpdateData(FALSE);
    OnFirstPage();
}

void RSDA_StaffList::OnListClick() {
    UpdateData(TRUE);
    SendSimple(MSG_STAFF_DETAIL);
}

BOOL RSDA_StaffList::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_FIRST: OnFirstPage(); return TRUE;
        case IDC_PREV: OnPrevPage(); return TRUE;
        case IDC_NEXT: OnNextPage(); return TRUE;
        case IDC_LAST: OnLastPage(); return TRUE;
        default: break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL RSDA_StaffList::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (!header) return ModulePage::OnNotify(id, header, result);
    if (id == IDC_TREE && header->code == NM_CLICK) {
        OnTreeClick();
    } else if (id == IDC_LIST && header->code == NM_CLICK) {
        OnListClick();
    } else {
        return ModulePage::OnNotify(id, header, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void RSDA_StaffList::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_tree.IsCreated() || !m_list.IsCreated() || !m_browser.IsCreated()) return;
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, false, cx, cy);
    StretchToMargins(IDC_PATH, true, false, cx, cy);
    StretchToMargins(IDC_BROWSER, true, true, cx, cy);
    // The count keeps its width, its right edge on the margin.
    if (Wnd* count = GetDlgItem(IDC_COUNT)) {
        const Rect heading = SkinDialog::ChildRect(*this, kHeadingId);
        const Rect r = SkinDialog::ChildRect(*this, IDC_COUNT);
        count->MoveWindow(cx - heading.left - r.Width(), r.top, r.Width(), r.Height(), FALSE);
    }
    Invalidate();
}

void RSDA_StaffList::OnLButtonDown(UINT flags, Point pt) {
    if (m_tree.IsCreated() && m_list.IsCreated() && m_browser.IsCreated()) {
        const Rect tree = SkinDialog::ChildRect(*this, IDC_TREE);
        const Rect browser = SkinDialog::ChildRect(*this, IDC_BROWSER);
        if (Rect{tree.left, tree.top, tree.right + kSplitterWidth, tree.bottom}.PtInRect(pt)) {
            DragTreeSplitter();
        } else if (Rect{browser.left, browser.top - kSplitterWidth, browser.right, browser.bottom}.PtInRect(pt)) {
            DragBrowserSplitter();
        }
    }
    // The heading takes the focus after a drag as after any press.
    ModulePage::OnLButtonDown(flags, pt);
}

void RSDA_StaffList::DragTreeSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect tree = SkinDialog::ChildRect(*this, IDC_TREE);
    const Point end = TrackSplitter(start, Rect{tree.left, tree.top, tree.right + kSplitterWidth, tree.bottom}, true);
    tree = SkinDialog::ChildRect(*this, IDC_TREE);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    Rect browser = SkinDialog::ChildRect(*this, IDC_BROWSER);
    int dx = end.x - start.x;
    if (dx < tree.left - tree.right) dx = tree.left - tree.right;
    if (tree.right + dx >= list.right) dx = list.right - tree.right - kSplitterWidth;
    tree.right += dx;
    list.left += dx;
    browser.left += dx;
    browser.right = list.right;
    m_tree.MoveWindow(tree, TRUE);
    m_list.MoveWindow(list, TRUE);
    m_browser.MoveWindow(browser, TRUE);
    // The paging buttons follow the list's left edge, keeping their distances.
    const int shift = list.left - SkinDialog::ChildRect(*this, IDC_FIRST).left;
    for (int id : {IDC_FIRST, IDC_PREV, IDC_NEXT, IDC_LAST}) {
        if (Wnd* button = GetDlgItem(id)) {
            Rect r = SkinDialog::ChildRect(*this, id);
            r.OffsetRect(shift, 0);
            button->MoveWindow(r, TRUE);
        }
    }
    Invalidate();
}

void RSDA_StaffList::DragBrowserSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect browser = SkinDialog::ChildRect(*this, IDC_BROWSER);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    const Point end = TrackSplitter(start, Rect{browser.left, list.top, browser.right, browser.top - 1}, false);
    browser = SkinDialog::ChildRect(*this, IDC_BROWSER);
    list = SkinDialog::ChildRect(*this, IDC_LIST);
    int dy = end.y - start.y;
    if (dy > browser.bottom - browser.top) dy = browser.bottom - browser.top;
    if (browser.top + dy < list.top) dy = list.top - browser.top + kSplitterWidth;
    browser.top += dy;
    list.bottom += dy;
    m_browser.MoveWindow(browser, TRUE);
    m_list.MoveWindow(list, TRUE);
    Invalidate();
}
