/*
 * Divides the pane between the tree above and the chat room below. m_treeHeight is the state that
 * sizing and dragging share: OnSize lays out both children from it, and OnLButtonDown works out a
 * new value and moves both at once. The bar is no window but is painted below the tree's current
 * rectangle, so each layout change ends with Invalidate.
 */
#include "Comm_L.h"

#include "Dc.h"
#include "MessageBoxHook.h"
#include "Pen.h"

#include "RubberBandTracker.h"

namespace {

// A static inside the function is built on first use, so a hook can be set at any time; all panes
// share it.
Comm_L::DragHook& ChatDragHook() {
    static Comm_L::DragHook hook;
    return hook;
}

}  // namespace

const DialogTemplate Comm_L::kTemplate{133, WS_CHILD, "宋体", 9, 0, 0, 187, 100, "", {}};

void Comm_L::SetDragHook(DragHook hook) { ChatDragHook() = std::move(hook); }

Comm_L::Comm_L(Wnd* parent) : Dialog(kTemplate, parent), m_tree(nullptr), m_chat(nullptr) {}

// The child windows are destroyed here while both member objects still exist, in the reverse order
// of their creation.
Comm_L::~Comm_L() {
    if (m_chat.IsCreated()) m_chat.DestroyWindow();
    if (m_tree.IsCreated()) m_tree.DestroyWindow();
}

BOOL Comm_L::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!S_CreateSubWnd()) {
        // Cancelled: the window goes, so that its creator sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL Comm_L::S_CreateSubWnd() {
    if (!m_tree.Create(this)) {
        AfxMessageBox("error: Comm_L::S_CreateSubWnd 1");
        return FALSE;
    }
    if (!m_chat.Create(this)) {
        AfxMessageBox("error: Comm_L::S_CreateSubWnd 2");
        return FALSE;
    }
    m_tree.ShowWindow(SW_SHOWNORMAL);
    m_chat.ShowWindow(SW_SHOWNORMAL);
    return TRUE;
}

LRESULT Comm_L::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_BROADCAST) {
        // SendMessage returns only after the chat room has handled the body, so the sender's
        // buffer has to last no longer than this call.
        if (m_chat.IsCreated()) ::SendMessage(m_chat.GetSafeHwnd(), msg, wParam, lParam);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL Comm_L::PreTranslateMessage(MSG& msg) {
    // Enter and Esc are swallowed because a dialog's default handling would take them as OK or
    // Cancel and close the pane.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

void Comm_L::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1 || !m_tree.IsCreated() || !m_chat.IsCreated()) return;
    // In a pane 300 pixels high, a tree of 330 is cut to 290 and the chat room gets 0. The smaller
    // height is stored, so enlarging the pane later does not bring 330 back.
    if (m_treeHeight > cy - kBarHeight) m_treeHeight = cy - kBarHeight;
    m_tree.MoveWindow(0, 0, cx, m_treeHeight, TRUE);
    m_chat.MoveWindow(0, m_treeHeight + kBarHeight, cx, cy - m_treeHeight - kBarHeight, TRUE);
    Invalidate(TRUE);
}

BOOL Comm_L::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
    if (m_tree.IsCreated() && m_chat.IsCreated()) {
        Rect t = m_tree.GetWindowRect();
        ScreenToClient(&t);
        const int xm = t.left + (t.right - t.left) / 2;
        Pen edge(PS_SOLID, 1, 0xA9A9A9);
        const Pen* old = dc.SelectObject(&edge);
        dc.MoveTo(t.left, t.bottom);
        dc.LineTo(t.right, t.bottom);
        dc.MoveTo(t.left, t.bottom + 9);
        dc.LineTo(t.right, t.bottom + 9);
        Pen grip(PS_SOLID, 1, 0x454545);
        dc.SelectObject(&grip);
        dc.MoveTo(xm - 10, t.bottom + 3);
        dc.LineTo(xm + 10, t.bottom + 3);
        dc.MoveTo(xm - 10, t.bottom + 5);
        dc.LineTo(xm + 10, t.bottom + 5);
        // The old pen must be back before the two local pens are destroyed at the end of this
        // block.
        dc.SelectObject(old);
    }
    return TRUE;
}

void Comm_L::OnLButtonDown(UINT flags, Point pt) {
    if (!m_tree.IsCreated() || !m_chat.IsCreated()) return Dialog::OnLButtonDown(flags, pt);
    Rect t = m_tree.GetWindowRect();
    ScreenToClient(&t);
    const int xm = t.left + (t.right - t.left) / 2;
    const Rect bar{t.left, t.top, t.right, t.bottom + kBarHeight};
    const Rect grip{xm - 10, t.top, xm + 10, t.bottom + kBarHeight};
    if (!bar.PtInRect(pt)) return Dialog::OnLButtonDown(flags, pt);

    Point start;
    GetCursorPos(&start);
    int dy = 0;
    if (grip.PtInRect(pt)) {
        // The grip folds the tree, or brings it back to its first height.
        dy = t.Height() < 10 ? kDefaultTreeHeight - t.bottom : -t.bottom;
    } else {
        const Point end = ChatDragHook() ? ChatDragHook()(start)
                                         : RubberBandTracker::Track(GetWidget(), QRect(t.left, t.top, t.Width(), t.Height() + kBarHeight), false);
        Invalidate(TRUE);
        dy = end.y - start.y;
        t = m_tree.GetWindowRect();
        ScreenToClient(&t);
        Rect c = m_chat.GetWindowRect();
        ScreenToClient(&c);
        if (t.bottom + dy <= 0) dy = -t.bottom;
        // With the tree's bottom at 330 and the chat's at 600, a drag of 400 is cut to 260: the
        // tree ends at 590, and the bar fills the last 10 pixels.
        if (t.bottom + dy >= c.bottom) dy = c.bottom - t.bottom - kBarHeight;
    }
    Rect c = m_chat.GetWindowRect();
    ScreenToClient(&c);
    // Stored so that the next OnSize keeps the user's division. Below, the chat's top moves by the
    // same dy while its bottom stays.
    m_treeHeight = t.bottom + dy - t.top;
    m_tree.MoveWindow(t.left, t.top, t.Width(), m_treeHeight, TRUE);
    m_chat.MoveWindow(c.left, c.top + dy, c.Width(), c.bottom - (c.top + dy), TRUE);
    Invalidate(TRUE);
    Dialog::OnLButtonDown(flags, pt);
}
