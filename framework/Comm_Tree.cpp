/*
 * Requests the function tree, turns the reply into a tree control and reports the chosen function
 * to the main window. A reply passes through ReadNodes, BuildFuncTree and FillControl in that
 * order. m_nodes keeps the order of the reply, m_items refers to it by index in display order, and
 * m_handles runs parallel to m_items, so all three must be rebuilt together. m_currentId holds a
 * node's data value, not its id.
 */
#include "Comm_Tree.h"

#include "Dc.h"
#include "MainLink.h"
#include "RequestBlock.h"

#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <cstring>

namespace {

constexpr DlgItemTemplate kTreeItems[] = {
    {Comm_Tree::kTreeId, CtlKind::TreeCtrl, "", WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT,
     0, 0, 187, 200},
};

// The C library's text-to-integer rule on a NUL-terminated copy.
int ToInt(const QByteArray& cell) { return std::atoi(cell.constData()); }

// Cuts GBK text to at most `limit` bytes without splitting a character.
QByteArray CutGbk(const QByteArray& text, int limit) {
    if (text.size() <= limit) return text;
    int i = 0;
    while (i < limit) {
        // A byte from 0x81 up starts a two-byte character. Three such characters (6 bytes) with a
        // limit of 5 give i = 2, then 4; the third would reach 6, so 4 bytes remain.
        const int step = (uint8_t(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return text.left(i);
}

}  // namespace

const DialogTemplate Comm_Tree::kTemplate{134, WS_CHILD, "宋体", 9, 0, 0, 187, 200, "", PackedItems<kTreeItems>};

Comm_Tree::Comm_Tree(Wnd* parent) : Dialog(kTemplate, parent) {}

Comm_Tree::~Comm_Tree() = default;

BOOL Comm_Tree::OnInitDialog() {
    Dialog::OnInitDialog();
    // If this fails, the tree has no window handle, and FillControl and OnTreeClick return early
    // on that.
    if (m_tree.SubclassDlgItem(kTreeId, this)) {
        m_tree.SetExpandBitmaps("IDB_TREE_EXPAND", "IDB_TREE_COLLAPSE", 0x00FFFF);
        m_tree.SetRowBitmaps("IDB_TREE_ITEM_L", "IDB_TREE_ITEM_M", "IDB_TREE_ITEM_R");
    }
    return TRUE;
}

// The id is stored before the request goes out, because OnTreeReply uses it to preselect a node.
// The window must already exist, since its handle is where the reply goes; TRUE means only that
// the request was made.
BOOL Comm_Tree::LoadFuncTree(uint32_t rootCode, int defaultId) {
    m_currentId = defaultId;
    MainLink::SendCodeOnly(rootCode, GetSafeHwnd());
    return TRUE;
}

// Each cell is a 4-byte little-endian length followed by that many bytes: "12" arrives as 02 00 00
// 00 31 32 and moves pos by 6. Null or too short input gives an empty list.
std::vector<Comm_Tree::Node> Comm_Tree::ReadNodes(const uint8_t* result, int length) {
    std::vector<Node> nodes;
    if (!result || length < 4) return nodes;
    int pos = 4;  // the column count is not read: every row has five cells
    int row = 0;
    while (pos < length) {
        QByteArray cells[5];
        bool whole = true;
        for (QByteArray& cell : cells) {
            if (length - pos < 4) {
                whole = false;
                break;
            }
            const uint32_t n = qFromLittleEndian<uint32_t>(result + pos);
            pos += 4;
            // Compared unsigned with the bytes that remain, so a length such as 0xFFFFFFFF is
            // refused instead of turning negative or overflowing pos.
            if (n > uint32_t(length - pos)) {
                whole = false;
                break;
            }
            cell = QByteArray(reinterpret_cast<const char*>(result + pos), int(n));
            // NUL-terminated copy: text stops at an embedded NUL as it did in the scratch buffer
            cell = QByteArray(cell.constData());
            // Moves on by the length sent, not by the cell's size, which an embedded NUL may have
            // shortened.
            pos += int(n);
        }
        if (!whole) break;  // a cut-off last row is not read
        // The first row is read only to get past it and gives no node.
        if (row++ == 0) continue;
        if (int(nodes.size()) >= kMaxNodes) break;
        Node node;
        node.id = ToInt(cells[0]);
        node.parentId = ToInt(cells[1]);
        node.level = ToInt(cells[2]);
        node.text = CutGbk(cells[3], kMaxText - 1);
        node.data = ToInt(cells[4]);
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Nodes with id 1 (root), 2 (child of 1) and 3 (root) give items 0, 1 and 2 with parents -1, 0 and
// -1. A row must match both level and parent; as the level rises with each call, a row that names
// itself as parent cannot recurse endlessly. Rows whose parent is not reached are left out.
void Comm_Tree::BuildFuncTree(int level, int parentItem, int parentId) {
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        const Node& n = m_nodes[size_t(i)];
        if (n.level != level || n.parentId != parentId) continue;
        if (int(m_items.size()) >= kMaxItems) return;
        m_items.push_back(Item{i, parentItem});
        // The size just after the push gives the new item's own index, which its children store as
        // their parent.
        BuildFuncTree(level + 1, int(m_items.size()) - 1, n.id);
    }
}

void Comm_Tree::FillControl() {
    m_handles.clear();
    if (!m_tree.GetSafeHwnd()) return;
    m_tree.DeleteAllItems();
    m_handles.reserve(m_items.size());
    for (const Item& item : m_items) {
        const Node& n = m_nodes[size_t(item.node)];
        // Depth-first order puts a parent before its children, so its handle is already in the
        // list.
        const HTREEITEM parent = item.parent < 0 ? TVI_ROOT : m_handles[size_t(item.parent)];
        const HTREEITEM h = m_tree.InsertItemWithBitmap(parent, n.text, n.level == 0 ? "IDB_TREE_ICON1" : "IDB_TREE_ICON2",
                                                        RGB(255, 255, 255));
        // Going through LPARAM keeps the sign; OnTreeClick casts back the same way, so -1 stays
        // -1.
        if (h) m_tree.SetItemData(h, DWORD_PTR(LPARAM(n.data)));
        // A failed insert is stored too, otherwise later handles would no longer match their
        // items.
        m_handles.push_back(h);
    }
}

void Comm_Tree::OnTreeReply(const uint8_t* result, int length) {
    m_nodes = ReadNodes(result, length);
    m_items.clear();
    BuildFuncTree(0, -1, -1);  // items in depth-first order: an item, its children, its next siblings
    FillControl();
    m_selectedIndex = -1;
    // An id below 1 asks for no preselection; one that matches no node is reset to -1 below.
    if (m_currentId < 1) return;
    int found = -1;
    for (int k = 0; k < int(m_items.size()); ++k) {
        if (m_nodes[size_t(m_items[size_t(k)].node)].data == m_currentId) {
            found = k;
            break;
        }
    }
    if (found < 0) {
        m_currentId = -1;
        return;
    }
    m_selectedIndex = m_items[size_t(found)].node;
    m_currentId = m_nodes[size_t(m_selectedIndex)].data;
    if (size_t(found) < m_handles.size() && m_handles[size_t(found)]) {
        // Selected and in view, its parents expanded; no navigation message, so no page opens.
        for (int up = m_items[size_t(found)].parent; up >= 0; up = m_items[size_t(up)].parent) {
            if (m_handles[size_t(up)]) m_tree.Expand(m_handles[size_t(up)], TVE_EXPAND);
        }
        m_tree.EnsureVisible(m_handles[size_t(found)]);
        m_tree.SelectItem(m_handles[size_t(found)]);
    }
}

void Comm_Tree::OnTreeClick() {
    if (!m_tree.GetSafeHwnd()) return;
    // The click notification carries no position, so the cursor is read and converted for the hit
    // test. A click that hits no item sends nothing.
    Point pt;
    GetCursorPos(&pt);
    m_tree.ScreenToClient(&pt);
    const HTREEITEM h = m_tree.HitTest(pt);
    if (!h) return;
    m_tree.SelectItem(h);
    m_currentId = int(LPARAM(m_tree.GetItemData(h)));
    for (size_t k = 0; k < m_handles.size(); ++k) {
        if (m_handles[k] == h) m_selectedIndex = m_items[k].node;
    }
    // Every click goes out, also on the selected node and on nodes that name no page.
    const WPARAM wParam = WPARAM((uint32_t(pt.y) << 16) | (uint32_t(pt.x) & 0xFFFF));
    // The selection is updated before this call, so a handler that asks for SelectedText already
    // gets the new node.
    if (Wnd* main = Wnd::GetMainWnd()) ::SendMessage(main->GetSafeHwnd(), WM_SELECT_BROADCAST, wParam, LPARAM(m_currentId));
}

BOOL Comm_Tree::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == kTreeId && header && header->code == NM_CLICK) {
        if (result) *result = 0;
        OnTreeClick();
        return TRUE;
    }
    return Dialog::OnNotify(id, header, result);
}

QByteArray Comm_Tree::SelectedText() const {
    if (m_selectedIndex < 0 || m_selectedIndex >= int(m_nodes.size())) return {};
    return m_nodes[size_t(m_selectedIndex)].text;
}

// Does without a mouse what a click does: it stores the id, takes the first node with that data
// value and tells the main window. The message goes out even when no node matches.
void Comm_Tree::SendSelection(Point pt, int functionId) {
    m_currentId = functionId;
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        if (m_nodes[size_t(i)].data == functionId) {
            m_selectedIndex = i;
            break;
        }
    }
    // y goes into the high 16 bits and x into the low ones: (30, 100) becomes 0x0064001E. The mask
    // keeps a negative x from spilling into y.
    const WPARAM wParam = WPARAM((uint32_t(pt.y) << 16) | (uint32_t(pt.x) & 0xFFFF));
    if (Wnd* main = Wnd::GetMainWnd()) ::SendMessage(main->GetSafeHwnd(), WM_SELECT_BROADCAST, wParam, LPARAM(functionId));
}

LRESULT Comm_Tree::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first 4 bytes of the block are skipped. A block of exactly 4 bytes still counts as a
        // reply and empties the tree; a shorter one changes nothing.
        if (block && lParam >= 4) OnTreeReply(block + 4, int(lParam) - 4);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL Comm_Tree::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

BOOL Comm_Tree::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
    return TRUE;
}

void Comm_Tree::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    // A size message can come before the tree control exists, hence the test.
    if (Wnd* tree = GetDlgItem(kTreeId)) tree->MoveWindow(0, 0, cx, cy, TRUE);
}
