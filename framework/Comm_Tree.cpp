#include "Comm_Tree.h"

#include "CKORVELDlg.h"
#include "App.h"
#include "Dc.h"
#include "RequestBlock.h"

#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <cstring>

namespace {

const DlgItemTemplate kItems[] = {
    {Comm_Tree::kTreeId, CtlKind::TreeCtrl, "", WS_VISIBLE | WS_TABSTOP, 0, 0, 187, 200},
};

// The C library's text-to-integer rule on a NUL-terminated copy.
int ToInt(const QByteArray& cell) { return std::atoi(cell.constData()); }

// Cuts GBK text to at most `limit` bytes without splitting a character.
QByteArray CutGbk(const QByteArray& text, int limit) {
    if (text.size() <= limit) return text;
    int i = 0;
    while (i < limit) {
        const int step = (uint8_t(text[i]) >= 0x81 && i + 1 < text.size()) ? 2 : 1;
        if (i + step > limit) break;
        i += step;
    }
    return text.left(i);
}

}  // namespace

const DialogTemplate Comm_Tree::kTemplate{134, WS_CHILD, "宋体", 9, 0, 0, 187, 200, "", kItems};

Comm_Tree::Comm_Tree(Wnd* parent) : Dialog(kTemplate, parent) {}

Comm_Tree::~Comm_Tree() = default;

BOOL Comm_Tree::OnInitDialog() {
    Dialog::OnInitDialog();
    return TRUE;
}

BOOL Comm_Tree::LoadFuncTree(uint32_t rootCode, int defaultId) {
    m_currentId = defaultId;
    if (CKORVELDlg* main = AfxGetMainWnd()) main->SendRequest(RequestBlock::CodeOnly(1, GetSafeHwnd(), rootCode));
    return TRUE;
}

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
            if (n > uint32_t(length - pos)) {
                whole = false;
                break;
            }
            cell = QByteArray(reinterpret_cast<const char*>(result + pos), int(n));
            // NUL-terminated copy: text stops at an embedded NUL as it did in the scratch buffer
            cell = QByteArray(cell.constData());
            pos += int(n);
        }
        if (!whole) break;  // a cut-off last row is not read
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

void Comm_Tree::OnTreeReply(const uint8_t* result, int length) {
    m_nodes = ReadNodes(result, length);
    m_selectedIndex = -1;
    if (m_currentId < 1) return;
    // Depth-first from the top: the first node shown whose function id is the current one.
    int found = -1;
    std::function<bool(int, int)> walk = [&](int level, int parentId) {
        for (int i = 0; i < int(m_nodes.size()); ++i) {
            const Node& n = m_nodes[size_t(i)];
            if (n.level != level || n.parentId != parentId) continue;
            if (n.data == m_currentId) {
                found = i;
                return true;
            }
            if (level < kMaxNodes && walk(level + 1, n.id)) return true;
        }
        return false;
    };
    walk(0, -1);
    if (found < 0) {
        m_currentId = -1;
        return;
    }
    m_selectedIndex = found;
    m_currentId = m_nodes[size_t(found)].data;
}

QByteArray Comm_Tree::SelectedText() const {
    if (m_selectedIndex < 0 || m_selectedIndex >= int(m_nodes.size())) return {};
    return m_nodes[size_t(m_selectedIndex)].text;
}

void Comm_Tree::SendSelection(Point pt, int functionId) {
    m_currentId = functionId;
    for (int i = 0; i < int(m_nodes.size()); ++i) {
        if (m_nodes[size_t(i)].data == functionId) {
            m_selectedIndex = i;
            break;
        }
    }
    const WPARAM wParam = WPARAM((uint32_t(pt.y) << 16) | (uint32_t(pt.x) & 0xFFFF));
    if (Wnd* main = Wnd::GetMainWnd()) ::SendMessage(main->GetSafeHwnd(), WM_SELECT_BROADCAST, wParam, LPARAM(functionId));
}

LRESULT Comm_Tree::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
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
    if (Wnd* tree = GetDlgItem(kTreeId)) tree->MoveWindow(0, 0, cx, cy, TRUE);
}
