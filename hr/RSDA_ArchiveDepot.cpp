#include "RSDA_ArchiveDepot.h"

#include "DataExchange.h"
#include "DictRequests.h"
#include "FilterBuilder.h"
#include "GbkText.h"
#include "RSDA_FilterDlg.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

const DlgItemTemplate kDepotItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "档案管理->基本信息", WS_VISIBLE | SS_LEFT, 63, 38, 73, 8},
    {RSDA_ArchiveDepot::IDC_FILTER, CtlKind::Button, "筛选", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 152, 36, 50, 14},
    {RSDA_ArchiveDepot::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 63, 58,
     399, 12},
    {RSDA_ArchiveDepot::IDC_CABINETS, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 63, 73, 148, 219},
    {RSDA_ArchiveDepot::IDC_FIRST, CtlKind::Button, "|<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 217, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_PREV, CtlKind::Button, "<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 238, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_NEXT, CtlKind::Button, ">", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 259, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_LAST, CtlKind::Button, ">|", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 280, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_COUNT, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | ES_READONLY,
     389, 74, 71, 12},
    {RSDA_ArchiveDepot::IDC_LIST, CtlKind::ListCtrl, "",
     WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 217, 88, 245, 150},
    {RSDA_ArchiveDepot::IDC_ITEMS, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 217, 244, 148, 48},
};

// The strips beside the cabinet tree and above the item tree that drag the splitters.
constexpr int kDepotSplitter = 6;

QByteArray DepotText(const char* utf8) { return GbkText::FromUtf8(utf8); }

}  // namespace

const DialogTemplate RSDA_ArchiveDepot::kTemplate{315, WS_CHILD, "宋体", 9, 0, 0, 587, 406, "", kDepotItems};

const QList<const char*>& RSDA_ArchiveDepot::FilterCaptions() {
    static const QList<const char*> captions = {
        "档案归属对象", "档案类型",      "档案标题",      "类号",          "卷号",        "顺序号",
        "保密等级",     "创建日期",      "创建人",        "创建备注",      "保管期限",    "借出",
        "借出日期",     "借出人",        "借出备注",      "件内_名称",     "件内_档案类型", "件内_类号",
        "件内_卷号",    "件内_顺序号",   "件内_保密等级", "件内_分类",     "件内_份数",   "件内_页数",
        "件内_保管期限", "件内_创建日期", "件内_创建人",  "件内_创建备注", "件内_借出",   "件内_借出日期",
        "件内_借出人",  "件内_借出备注"};
    return captions;
}

RSDA_ArchiveDepot::RSDA_ArchiveDepot()
    : ModulePage(kTemplate),
      m_pager(*this, m_list, KeysetPager::Setup{MSG_ARCHIVE_PAGE, kCountFormat, kMaxPageBody}) {
    AddList(m_list, IDC_LIST);
    SetPageList(m_list);
    // Sorting the rows on the page changes no key.
    SortOnHeaderClick(m_list);
    SetLook({.paper = true, .framed = {IDC_CABINETS, IDC_LIST, IDC_ITEMS}});
    ClearFilterTable(m_filters);
    m_pager.SetFilterSource([this] { return BuildArchiveFilter(m_filters); });
}

RSDA_ArchiveDepot::~RSDA_ArchiveDepot() = default;

void RSDA_ArchiveDepot::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ITEMS, m_items);
    DDX_Control(dx, IDC_CABINETS, m_cabinets);
    DDX_Text(dx, IDC_PATH, m_path);
    DDX_Text(dx, IDC_COUNT, m_count);
}

BOOL RSDA_ArchiveDepot::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    if (m_tips.Create(this)) {
        m_tips.Activate(TRUE);
        const struct {
            int id;
            const char* tip;
        } tips[] = {{IDC_FIRST, "首页"}, {IDC_PREV, "上一页"}, {IDC_NEXT, "下一页"}, {IDC_LAST, "尾页"}};
        for (const auto& t : tips) {
            if (Wnd* button = GetDlgItem(t.id)) m_tips.AddTool(button, DepotText(t.tip));
        }
        m_tips.SetDelayTime(TTDT_AUTOMATIC, 150);
    }
    ShareAppImages({&m_cabinets, &m_items});
    return TRUE;
}

BOOL RSDA_ArchiveDepot::RefreshPage() { return DictRequests::RequestCabinetTree(this); }

bool RSDA_ArchiveDepot::SelectedCabinet(int* id) const {
    HTREEITEM item = m_cabinets.IsCreated() ? m_cabinets.GetSelectedItem() : nullptr;
    if (!item) return false;
    if (id) *id = int(m_cabinets.GetItemData(item));
    return true;
}

void RSDA_ArchiveDepot::PageWith(BOOL (KeysetPager::*step)(int)) {
    UpdateData(TRUE);
    int node = 0;
    if (SelectedCabinet(&node)) (m_pager.*step)(node);
}

void RSDA_ArchiveDepot::OnFirstPage() { PageWith(&KeysetPager::FirstPage); }
void RSDA_ArchiveDepot::OnPrevPage() { PageWith(&KeysetPager::PrevPage); }
void RSDA_ArchiveDepot::OnNextPage() { PageWith(&KeysetPager::NextPage); }
void RSDA_ArchiveDepot::OnLastPage() { PageWith(&KeysetPager::LastPage); }

BOOL RSDA_ArchiveDepot::RequestArchiveItems() {
    UpdateData(TRUE);
    m_items.DeleteAllItems();
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    return Send(Request(MSG_ITEM_TREE).AddParam(" " + QByteArray::number(int(m_list.GetItemData(row)))));
}

void RSDA_ArchiveDepot::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_CABINET_TREE: OnCabinetTreeReply(data, length); return;
    case MSG_ARCHIVE_LIST:
    case MSG_ARCHIVE_PAGE: OnArchiveListReply(data, length); return;
    case MSG_ITEM_TREE: OnItemTreeReply(data, length); return;
    default: break;
    }
}

void RSDA_ArchiveDepot::OnCabinetTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_cabinets);
    if (HTREEITEM root = m_cabinets.GetRootItem()) {
        m_cabinets.SelectItem(root);
        m_path = m_cabinets.GetItemText(root);
        UpdateData(FALSE);
    }
}

void RSDA_ArchiveDepot::OnArchiveListReply(const uint8_t* data, int length) {
    m_items.DeleteAllItems();
    if (!m_pager.OnPageReply(data, length, m_scratch, &m_currentRow)) return;
    m_count = m_pager.CountText();
    UpdateData(FALSE);
}

void RSDA_ArchiveDepot::OnItemTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_items);
    if (HTREEITEM root = m_items.GetRootItem()) m_items.SelectItem(root);
}

void RSDA_ArchiveDepot::OnCabinetClick() {
    if (!TreeClick::ChooseAtCursor(m_cabinets, m_path)) return;
    UpdateData(FALSE);
    OnFirstPage();
}

BOOL RSDA_ArchiveDepot::OnCommand(int id, int code) {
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

BOOL RSDA_ArchiveDepot::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (!header) return ModulePage::OnNotify(id, header, result);
    if (id == IDC_CABINETS && header->code == NM_CLICK) {
        OnCabinetClick();
    } else if (id == IDC_LIST && header->code == NM_CLICK) {
        RequestArchiveItems();
    } else {
        return ModulePage::OnNotify(id, header, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void RSDA_ArchiveDepot::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_cabinets.IsCreated() || !m_list.IsCreated() || !m_items.IsCreated()) return;
    StretchToMargins(IDC_CABINETS, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, false, cx, cy);
    StretchToMargins(IDC_ITEMS, true, true, cx, cy);
    const Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    if (Wnd* path = GetDlgItem(IDC_PATH)) {
        const Rect r = SkinDialog::ChildRect(*this, IDC_PATH);
        path->MoveWindow(r.left, r.top, list.right - r.left, r.Height(), FALSE);
    }
    // The count keeps its width, its right edge on the list's.
    if (Wnd* count = GetDlgItem(IDC_COUNT)) {
        const Rect r = SkinDialog::ChildRect(*this, IDC_COUNT);
        count->MoveWindow(list.right - r.Width(), r.top, r.Width(), r.Height(), FALSE);
    }
    Invalidate();
}

void RSDA_ArchiveDepot::OnLButtonDown(UINT flags, Point pt) {
    if (m_cabinets.IsCreated() && m_list.IsCreated() && m_items.IsCreated()) {
        const Rect tree = SkinDialog::ChildRect(*this, IDC_CABINETS);
        const Rect items = SkinDialog::ChildRect(*this, IDC_ITEMS);
        if (Rect{tree.left, tree.top, tree.right + kDepotSplitter, tree.bottom}.PtInRect(pt)) {
            DragTreeSplitter();
        } else if (Rect{items.left, items.top - kDepotSplitter, items.right, items.bottom}.PtInRect(pt)) {
            DragItemsSplitter();
        }
    }
    // The heading takes the focus after a drag as after any press.
    ModulePage::OnLButtonDown(flags, pt);
}

void RSDA_ArchiveDepot::DragTreeSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect tree = SkinDialog::ChildRect(*this, IDC_CABINETS);
    const Point end =
        TrackSplitter(start, Rect{tree.left, tree.top, tree.right + kDepotSplitter, tree.bottom}, true);
    tree = SkinDialog::ChildRect(*this, IDC_CABINETS);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    Rect items = SkinDialog::ChildRect(*this, IDC_ITEMS);
    int dx = end.x - start.x;
    if (tree.right + dx <= tree.left) dx = tree.left - tree.right;
    if (tree.right + dx >= list.right) dx = list.right - kDepotSplitter - tree.right;
    tree.right += dx;
    list.left += dx;
    items.left += dx;
    items.right = list.right;
    m_cabinets.MoveWindow(tree, TRUE);
    m_list.MoveWindow(list, TRUE);
    m_items.MoveWindow(items, TRUE);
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

void RSDA_ArchiveDepot::DragItemsSplitter() {
    Point start;
    GetCursorPos(&start);
    Rect items = SkinDialog::ChildRect(*this, IDC_ITEMS);
    Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    const Point end = TrackSplitter(start, Rect{items.left, list.top, items.right, items.top - 1}, false);
    items = SkinDialog::ChildRect(*this, IDC_ITEMS);
    list = SkinDialog::ChildRect(*this, IDC_LIST);
    int dy = end.y - start.y;
    if (items.top + dy >= items.bottom) dy = items.bottom - items.top;
    if (items.top + dy < list.top) dy = list.top + kDepotSplitter - items.top;
    items.top += dy;
    list.bottom += dy;
    m_items.MoveWindow(items, TRUE);
    m_list.MoveWindow(list, TRUE);
    Invalidate();
}

void RSDA_ArchiveDepot::OnFilter() {
    RSDA_FilterDlg dlg(this);
    dlg.m_table = m_filters;
    for (const char* caption : FilterCaptions()) dlg.m_captions << DepotText(caption);
    // Nothing is sent: the next page request carries the new conditions.
    if (RunModal(dlg) == IDOK) m_filters = dlg.m_table;
}
