/*
 * Joins a tree, a paged list and a pane under it. A tree click shows the node's path and asks for
 * its first page; the paging buttons go through PageWith, which hands the selected node to one
 * KeysetPager step. The pager builds the request and digests the reply, while the page copies the
 * pager's count text and rewrites the edits. Filter conditions are read when a request is built,
 * so editing them sends nothing. The splitter drags start from the page's own mouse press and
 * resize tree, list and pane together.
 */
#include "KeysetTreePage.h"

#include "DataExchange.h"
#include "GbkText.h"
#include "RSDA_FilterDlg.h"
#include "SkinDialog.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

// The strips beside the tree and above the pane that drag the splitters.
constexpr int kKeysetSplitter = 6;

}  // namespace

// The pager is given setup.pager and not m_setup.pager: m_setup is declared last and is still
// unbuilt when m_pager is initialised. The pager keeps a reference to m_list, which is declared
// before it.
KeysetTreePage::KeysetTreePage(const DialogTemplate& tpl, const Setup& setup, const ListSetup& listSetup)
    : ModulePage(tpl), m_pager(*this, m_list, setup.pager), m_setup(setup) {
    AddList(m_list, IDC_LIST, listSetup);
    SetPageList(m_list);
    // Sorting the rows on the page changes no key.
    SortOnHeaderClick(m_list);
    ClearFilterTable(m_filters);
    // m_filters is read at each call, so conditions changed by OnFilter reach the next request
    // without setting a new source.
    m_pager.SetFilterSource([this] { return m_setup.buildFilter(m_filters); });
}

KeysetTreePage::~KeysetTreePage() = default;

void KeysetTreePage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Text(dx, IDC_PATH, m_path);
    DDX_Text(dx, IDC_COUNT, m_count);
}

BOOL KeysetTreePage::OnInitDialog() {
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
    return TRUE;
}

// Without a selection *id stays untouched; a null id only asks whether there is one. IsCreated
// covers calls made before the tree has its window.
bool KeysetTreePage::SelectedNode(int* id) const {
    HTREEITEM item = m_tree.IsCreated() ? m_tree.GetSelectedItem() : nullptr;
    if (!item) return false;
    if (id) *id = int(m_tree.GetItemData(item));
    return true;
}

void KeysetTreePage::PageWith(BOOL (KeysetPager::*step)(int)) {
    if (m_setup.readBeforePaging) UpdateData(TRUE);
    int node = 0;
    if (SelectedNode(&node)) (m_pager.*step)(node);
}

void KeysetTreePage::OnFirstPage() { PageWith(&KeysetPager::FirstPage); }
void KeysetTreePage::OnPrevPage() { PageWith(&KeysetPager::PrevPage); }
void KeysetTreePage::OnNextPage() { PageWith(&KeysetPager::NextPage); }
void KeysetTreePage::OnLastPage() { PageWith(&KeysetPager::LastPage); }

// Only the path is shown; no page is requested, so rows come with a click or a paging button. An
// answer that yields no root leaves the old path standing.
void KeysetTreePage::OnTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    if (HTREEITEM root = m_tree.GetRootItem()) {
        m_tree.SelectItem(root);
        m_path = m_tree.GetItemText(root);
        UpdateData(FALSE);
    }
}

void KeysetTreePage::OnListPageReply(const uint8_t* data, int length) {
    if (!m_pager.OnPageReply(data, length, m_scratch, &m_currentRow)) return;
    m_count = m_pager.CountText();
    UpdateData(FALSE);
}

void KeysetTreePage::OnTreeClick() {
    if (!TreeClick::ChooseAtCursor(m_tree, m_path)) return;
    // The path must reach its edit before OnFirstPage: with readBeforePaging set, PageWith reads
    // the edits back and would put the old path over the new one.
    UpdateData(FALSE);
    OnFirstPage();
}

void KeysetTreePage::OnFilter() {
    RSDA_FilterDlg dlg(this);
    dlg.m_table = m_filters;
    for (const char* caption : m_setup.filterCaptions()) dlg.m_captions << GbkText::FromUtf8(caption);
    if (m_setup.filterTitle) dlg.m_title = GbkText::FromUtf8(m_setup.filterTitle);
    // Nothing is sent: the next page request carries the new conditions.
    if (RunModal(dlg) == IDOK) m_filters = dlg.m_table;
}

BOOL KeysetTreePage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_FIRST: OnFirstPage(); return TRUE;
        case IDC_PREV: OnPrevPage(); return TRUE;
        case IDC_NEXT: OnNextPage(); return TRUE;
        case IDC_LAST: OnLastPage(); return TRUE;
        case IDC_FILTER: OnFilter(); return TRUE;
        default: break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL KeysetTreePage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && id == IDC_TREE && header->code == NM_CLICK) {
        OnTreeClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void KeysetTreePage::OnLButtonDown(UINT flags, Point pt) {
    if (m_tree.IsCreated() && m_list.IsCreated() && Pane().IsCreated()) {
        const Rect tree = SkinDialog::ChildRect(*this, IDC_TREE);
        const Rect pane = SkinDialog::ChildRect(*this, m_setup.paneId);
        // The tree's rectangle is widened by the strip, so a press at x = 203 beside a tree ending
        // at 200 starts the drag. Presses on the tree itself go to its own window.
        if (Rect{tree.left, tree.top, tree.right + kKeysetSplitter, tree.bottom}.PtInRect(pt)) {
            DragTreeSplitter();
        } else if (Rect{pane.left, pane.top - kKeysetSplitter, pane.right, pane.bottom}.PtInRect(pt)) {
            DragPaneSplitter();
        }
    }
    // The heading takes the focus after a drag as after any press.
    ModulePage::OnLButtonDown(flags, pt);
}

void KeysetTreePage::DragTreeSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect tree = SkinDialog::ChildRect(*this, IDC_TREE);
    const Point end =
        TrackSplitter(start, Rect{tree.left, tree.top, tree.right + kKeysetSplitter, tree.bottom}, true);
    tree = SkinDialog::ChildRect(*this, IDC_TREE);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    Rect pane = SkinDialog::ChildRect(*this, m_setup.paneId);
    int dx = end.x - start.x;
    // The tree can shrink to nothing but not turn inside out: when it spans 100 to 300, a dx of
    // -250 becomes -200 and its right edge stops at 100.
    if (dx < tree.left - tree.right) dx = tree.left - tree.right;
    if (tree.right + dx >= list.right) dx = list.right - tree.right - kKeysetSplitter;
    tree.right += dx;
    list.left += dx;
    pane.left += dx;
    pane.right = list.right;
    m_tree.MoveWindow(tree, TRUE);
    m_list.MoveWindow(list, TRUE);
    Pane().MoveWindow(pane, TRUE);
    // The paging buttons follow the list's left edge, keeping their distances.
    const int shift = list.left - SkinDialog::ChildRect(*this, IDC_FIRST).left;
    // shift was taken from the first button before it moves, so all four move alike: the list at
    // 350 and "|<" at 320 give 30 for each.
    for (int id : {IDC_FIRST, IDC_PREV, IDC_NEXT, IDC_LAST}) {
        if (Wnd* button = GetDlgItem(id)) {
            Rect r = SkinDialog::ChildRect(*this, id);
            r.OffsetRect(shift, 0);
            button->MoveWindow(r, TRUE);
        }
    }
    Invalidate();
}

void KeysetTreePage::DragPaneSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect pane = SkinDialog::ChildRect(*this, m_setup.paneId);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    const Point end = TrackSplitter(start, Rect{pane.left, list.top, pane.right, pane.top - 1}, false);
    pane = SkinDialog::ChildRect(*this, m_setup.paneId);
    list = SkinDialog::ChildRect(*this, IDC_LIST);
    int dy = end.y - start.y;
    // Downwards the pane can lose its height and no more: with the pane from 500 to 600, a dy of
    // 150 becomes 100.
    if (dy > pane.bottom - pane.top) dy = pane.bottom - pane.top;
    if (pane.top + dy < list.top) dy = list.top - pane.top + kKeysetSplitter;
    pane.top += dy;
    list.bottom += dy;
    Pane().MoveWindow(pane, TRUE);
    m_list.MoveWindow(list, TRUE);
    Invalidate();
}
