/*
 * Creates three child dialogs and keeps them tiled around two draggable gaps. The bar's width and
 * height are the shared state: OnSize derives all three rectangles from them, and a drag writes
 * one of them back, so the next resize keeps the user's split. Sizing and dragging do nothing
 * until all three child windows exist.
 */
#include "DA_Frame.h"

#include "Dc.h"
#include "MessageBoxHook.h"
#include "RubberBandTracker.h"

#include <algorithm>

const DialogTemplate DA_Frame::kTemplate{139, WS_CHILD, "宋体", 9, 0, 0, 500, 300, "", {}};

// The query bar and the list receive addresses of members constructed after them, so their
// constructors may store these pointers but not use the objects behind them.
DA_Frame::DA_Frame(const ModuleTable& infoTable, Wnd* parent)
    : Dialog(kTemplate, parent), m_queryBar(&m_custList), m_custList(&m_info), m_info(infoTable) {}

DA_Frame::~DA_Frame() {
    for (Dialog* area : {static_cast<Dialog*>(&m_info), static_cast<Dialog*>(&m_custList), static_cast<Dialog*>(&m_queryBar)}) {
        if (area->IsCreated()) area->DestroyWindow();
    }
}

BOOL DA_Frame::OnInitDialog() {
    Dialog::OnInitDialog();
    if (F_CreateSubWnd() <= 0) {
        // Cancelled: the window goes, so that its creator sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL DA_Frame::CreateArea(int, Dialog& area) { return area.Create(this); }

// Stops at the first failure and leaves the areas already created in place; OnInitDialog then
// destroys the frame.
int DA_Frame::F_CreateSubWnd() {
    Dialog* areas[] = {&m_queryBar, &m_custList, &m_info};
    for (int i = 0; i < 3; ++i) {
        if (!CreateArea(i + 1, *areas[i])) {
            AfxMessageBox("error: DA_Frame::F_CreateSubWnd() " + QByteArray::number(i + 1));
            return 0;
        }
    }
    for (Dialog* area : areas) area->ShowWindow(SW_SHOW);
    return 1;
}

bool DA_Frame::AreasCreated() const { return m_queryBar.IsCreated() && m_custList.IsCreated() && m_info.IsCreated(); }

// Converts to the frame's client coordinates, which MoveWindow and the hit tests work in.
Rect DA_Frame::AreaRect(const Wnd& area) const {
    Rect r = area.GetWindowRect();
    ScreenToClient(&r);
    return r;
}

BOOL DA_Frame::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), kBackground);
    return TRUE;
}

void DA_Frame::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1 || !AreasCreated()) return;
    // The limits are stored, so a bar squeezed by a small window stays small when the window grows
    // again. With cx 200 a width of 280 becomes 195, and the list starts at 200 with no width.
    m_barHeight = std::min(m_barHeight, cy - kGap);
    m_barWidth = std::min(m_barWidth, cx - kGap);
    m_info.MoveWindow(0, m_barHeight + kGap, cx, cy - (m_barHeight + kGap), TRUE);
    m_queryBar.MoveWindow(0, 0, m_barWidth, m_barHeight, TRUE);
    m_custList.MoveWindow(m_barWidth + kGap, 0, cx - (m_barWidth + kGap), m_barHeight, TRUE);
    Invalidate(TRUE);
}

void DA_Frame::OnLButtonDown(UINT flags, Point pt) {
    if (!AreasCreated()) return Dialog::OnLButtonDown(flags, pt);
    const Rect bar = AreaRect(m_queryBar);
    const Rect list = AreaRect(m_custList);
    const Rect info = AreaRect(m_info);
    if (Rect{bar.left, bar.top, bar.right + kGap, bar.bottom}.PtInRect(pt)) {
        DragBarEdge(bar, list);
    } else if (Rect{info.left, info.top - kGap, info.right, info.bottom}.PtInRect(pt)) {
        DragInfoTop(bar, list, info);
    }
    Dialog::OnLButtonDown(flags, pt);
}

void DA_Frame::DragBarEdge(const Rect& bar, const Rect& list) {
    Point start;
    GetCursorPos(&start);
    const Point end = RubberBandTracker::Track(GetWidget(), QRect(bar.left, bar.top, bar.Width() + kGap, bar.Height()), true);
    int d = end.x - start.x;
    if (bar.right + d < 1) d = -bar.right;
    // With the bar ending at 280 and the list at 800, a drag of 600 is cut to 515: the bar ends at
    // 795 and the list shrinks to nothing.
    if (bar.right + d >= list.right) d = list.right - bar.right - kGap;
    m_barWidth = bar.Width() + d;
    m_queryBar.MoveWindow(bar.left, bar.top, m_barWidth, bar.Height(), TRUE);
    m_custList.MoveWindow(list.left + d, list.top, list.right - (list.left + d), list.Height(), TRUE);
    Invalidate(TRUE);
}

void DA_Frame::DragInfoTop(const Rect& bar, const Rect& list, const Rect& info) {
    Point start;
    GetCursorPos(&start);
    const Point end =
        RubberBandTracker::Track(GetWidget(), QRect(info.left, info.top - kGap, info.Width(), kGap), false);
    int d = end.y - start.y;
    if (info.top + d >= info.bottom) d = info.bottom - info.top;
    // With B's top at 125, a drag of -200 becomes -120: B starts at 5, just below a bar of height
    // 0.
    if (info.top + d < 0) d = kGap - info.top;
    m_info.MoveWindow(info.left, info.top + d, info.Width(), info.bottom - (info.top + d), TRUE);
    m_barHeight = bar.Height() + d;
    m_queryBar.MoveWindow(bar.left, bar.top, bar.Width(), m_barHeight, TRUE);
    m_custList.MoveWindow(list.left, list.top, list.Width(), list.Height() + d, TRUE);
    Invalidate(TRUE);
}
