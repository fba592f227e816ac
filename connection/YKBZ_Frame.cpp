/*
 * Hosts three child windows, the list across the top with the flow chart and the steps side by
 * side below, and lets the user drag the bars between them. The constructor links the children,
 * OnInitDialog creates their windows, and OnSize places them from m_listHeight and m_flowWidth. A
 * drag moves the windows directly and stores the new size, so the next OnSize keeps it. Sizing,
 * bar painting and dragging wait until the three windows exist.
 */
#include "YKBZ_Frame.h"

#include "Dc.h"
#include "MessageBoxHook.h"
#include "Pen.h"

#include <algorithm>

const DialogTemplate YKBZ_Frame::kTemplate{155, WS_CHILD, "宋体", 9, 0, 0, 400, 300, "", {}};

// The links are plain pointers between members, set before a window exists, so the children can
// reach one another from their first message on.
YKBZ_Frame::YKBZ_Frame() : ModulePage(kTemplate) {
    m_list.SetStep(&m_step);
    m_step.SetFlow(&m_flow);
    m_flow.SetStep(&m_step);
}

// IsCreated is tested because a failed setup can leave some children without a window.
YKBZ_Frame::~YKBZ_Frame() {
    // The children's windows go before the area's own.
    for (Wnd* child : {static_cast<Wnd*>(&m_step), static_cast<Wnd*>(&m_flow), static_cast<Wnd*>(&m_list)}) {
        if (child->IsCreated()) child->DestroyWindow();
    }
}

BOOL YKBZ_Frame::OnInitDialog() {
    ModulePage::OnInitDialog();
    if (!F_CreateSubWnd()) {
        // Cancelled: the window goes, so that the module window sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// Creates list, flow and step in that order and stops at the first failure; the message carries
// its position, so 2 means the flow chart. Showing waits until the three exist, so a partial set
// is not shown.
int YKBZ_Frame::F_CreateSubWnd() {
    Dialog* children[] = {&m_list, &m_flow, &m_step};
    for (int i = 0; i < 3; ++i) {
        if (!children[i]->Create(this)) {
            AfxMessageBox("error: YKBZ_Frame::F_CreateSubWnd " + QByteArray::number(i + 1));
            return 0;
        }
    }
    for (Dialog* child : children) child->ShowWindow(SW_SHOW);
    return 1;
}

BOOL YKBZ_Frame::SetListNode(int functionId) {
    // The node goes first, so that the query runs for the new function id.
    m_list.SetNode(functionId);
    m_list.QueryList();
    return TRUE;
}

bool YKBZ_Frame::ChildrenCreated() const { return m_list.IsCreated() && m_flow.IsCreated() && m_step.IsCreated(); }

// Window rectangles are in screen coordinates; painting and dragging need them relative to this
// area.
Rect YKBZ_Frame::ChildRect(Wnd& child) const {
    Rect r = child.GetWindowRect();
    ScreenToClient(&r);
    return r;
}

void YKBZ_Frame::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1 || !ChildrenCreated()) return;
    // The stored sizes only ever shrink here; a height or width is never below 0.
    m_listHeight = std::max(0, std::min(m_listHeight, cy - kBar));
    m_flowWidth = std::max(0, std::min(m_flowWidth, cx - kBar));
    const int lowerTop = m_listHeight + kBar;
    m_list.MoveWindow(0, 0, cx, m_listHeight, TRUE);
    m_flow.MoveWindow(0, lowerTop, m_flowWidth, std::max(0, cy - lowerTop), TRUE);
    m_step.MoveWindow(m_flowWidth + kBar, lowerTop, std::max(0, cx - m_flowWidth - kBar), std::max(0, cy - lowerTop), TRUE);
    Invalidate(TRUE);
}

BOOL YKBZ_Frame::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
    if (!ChildrenCreated()) return TRUE;
    const Rect list = ChildRect(m_list);
    const Rect flow = ChildRect(m_flow);
    Pen pen(PS_SOLID, 1, kBarColor);
    const Pen* old = dc.SelectObject(&pen);
    // Two lines mark the bar's edges: with a list bottom of 200 and a thickness of 5 they would
    // lie at 200 and 204.
    for (int y : {list.bottom, list.bottom + kBar - 1}) {
        dc.MoveTo(list.left, y);
        dc.LineTo(list.right, y);
    }
    for (int x : {flow.right, flow.right + kBar - 1}) {
        dc.MoveTo(x, flow.top);
        dc.LineTo(x, flow.bottom);
    }
    // The pen is local, so the old one must be selected again before it is destroyed.
    dc.SelectObject(old);
    return TRUE;
}

void YKBZ_Frame::OnLButtonDown(UINT flags, Point pt) {
    if (!ChildrenCreated()) return ModulePage::OnLButtonDown(flags, pt);
    Rect list = ChildRect(m_list);
    Rect flow = ChildRect(m_flow);
    Rect step = ChildRect(m_step);
    const Rect hBar{list.left, list.bottom, list.right, list.bottom + kBar};
    const Rect vBar{flow.right, flow.top, flow.right + kBar, flow.bottom};
    const bool horizontal = hBar.PtInRect(pt);
    if (!horizontal && !vBar.PtInRect(pt)) return ModulePage::OnLButtonDown(flags, pt);

    Point start;
    // Start and end are used just for their difference, so the offset between screen and client
    // coordinates drops out.
    GetCursorPos(&start);
    const Point end =
        horizontal ? TrackSplitter(start, Rect{list.left, list.top, list.right, list.bottom + kBar / 2}, false)
                   : TrackSplitter(start, Rect{flow.left, flow.top, flow.right + kBar / 2, flow.bottom}, true);
    Invalidate(TRUE);
    if (horizontal) {
        int dy = end.y - start.y;
        if (list.bottom + dy >= flow.bottom) dy = flow.bottom - list.bottom - kBar;
        // Dragging above the top leaves the list with height 0: a bottom of 200 and dy of -250
        // become dy -200.
        if (list.bottom + dy < 0) dy = -list.bottom;
        list.bottom += dy;
        m_list.MoveWindow(list, TRUE);
        m_listHeight = list.Height();
        // Both lower panes shift their top by the same dy and keep their bottom, so the bar's
        // thickness does not change.
        flow.top += dy;
        step.top += dy;
        m_flow.MoveWindow(flow, TRUE);
        m_step.MoveWindow(step, TRUE);
    } else {
        int dx = end.x - start.x;
        // Stops the chart at width 0 when the bar is dragged past the left edge.
        if (flow.right + dx < 1) dx = -flow.right;
        if (flow.right + dx >= step.right) dx = step.right - flow.right - kBar;
        flow.right += dx;
        m_flow.MoveWindow(flow, TRUE);
        m_flowWidth = flow.Width();
        // The step pane gives or takes the width at its left edge; its right edge stays in place.
        step.left += dx;
        m_step.MoveWindow(step, TRUE);
    }
    ModulePage::OnLButtonDown(flags, pt);
}
