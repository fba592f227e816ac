/*
 * Builds and runs a module's child window from its table: the pane on the left, then a bar, then
 * one or more frames stacked in one rectangle. OnInitDialog creates the pane, then the frames,
 * then requests the function tree; a failure on the way destroys the window. After that m_content
 * and m_paneWidth decide the layout: OnSize recomputes the first and clamps the second, and
 * OnLButtonDown changes the second by a drag or a fold. Until FramesCreated holds, no frame is
 * moved and the bar is neither painted nor clickable.
 */
#include "ModuleWnd.h"

#include "Comm_Tree.h"
#include "Dc.h"
#include "GbkText.h"
#include "MessageBoxHook.h"
#include "Pen.h"
#include "RubberBandTracker.h"
#include "SkinPainter.h"

#include <QWidget>

namespace {

ModuleWnd::DragHook& ModuleDragHook() {
    static ModuleWnd::DragHook hook;
    return hook;
}

}  // namespace

void ModuleWnd::SetDragHook(DragHook hook) { ModuleDragHook() = std::move(hook); }

// Both lambdas keep the table's address, so the table must outlive the registry entry, as a
// function-local static does. Modules registered this way share one C++ class, so a window is
// recognised by its table's address; a dynamic_cast alone could not tell two of them apart.
void ModuleWnd::Register(const ModuleTable& table) {
    const ModuleTable* t = &table;
    ModuleRegistry::Register(table.number, ModuleRegistry::Entry{
        [t] { return std::unique_ptr<Dialog>(new ModuleWnd(*t, nullptr)); },
        [t](const Wnd* w) {
            auto* m = dynamic_cast<const ModuleWnd*>(w);
            return m && &m->Table() == t;
        }});
}

ModuleWnd::ModuleWnd(const ModuleTable& table, Wnd* parent)
    : Dialog(*table.windowTemplate, parent), m_table(table), m_pane(nullptr) {
    // The skin's white fill covers all of it: the main window is not painted beneath.
    MarkOpaqueWhenCovered();
}

ModuleWnd::~ModuleWnd() {
    // Frames that a derived module window holds as members are gone by now, with their windows.
    if (m_frame && m_frame->IsCreated()) m_frame->DestroyWindow();
    if (m_pane.IsCreated()) m_pane.DestroyWindow();
}

std::unique_ptr<ModuleFrame> ModuleWnd::MakeFrame() { return std::make_unique<ModuleFrame>(m_table); }

BOOL ModuleWnd::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!InitModuleWindow()) {
        // Cancelled: the window goes, so that its creator sees the failure.
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

BOOL ModuleWnd::InitModuleWindow() {
    if (!S_CreateSubWnd()) return FALSE;
    m_pane.Tree().LoadFuncTree(m_table.treeRoot, m_table.defaultNode);
    return TRUE;
}

std::vector<Dialog*> ModuleWnd::FrameWindows() { return {m_frame.get()}; }

BOOL ModuleWnd::S_CreateSubWnd() {
    if (!m_pane.Create(this)) {
        AfxMessageBox(QByteArray("error: ") + m_table.word + "::S_CreateSubWnd 1");
        return FALSE;
    }
    m_pane.ShowWindow(SW_SHOWNORMAL);
    // The frame must exist before FrameWindows runs, since the default list holds just this
    // pointer.
    if (!m_frame) m_frame = MakeFrame();
    m_frames = FrameWindows();
    for (size_t i = 0; i < m_frames.size(); ++i) {
        Dialog* frame = m_frames[i];
        if (i > 0 && !CreateControlsBeforeFrame(int(i))) return FALSE;
        if (!frame || !frame->Create(this)) {
            AfxMessageBox(QByteArray("error: ") + m_table.word + "::S_CreateSubWnd " + QByteArray::number(int(i) + 2));
            return FALSE;
        }
        frame->ShowWindow(i == 0 ? SW_SHOWNORMAL : SW_HIDE);
    }
    return CreateModuleControls();
}

// An empty list counts as not created, so callers may use m_frames.front() once this returns true.
bool ModuleWnd::FramesCreated() const {
    if (m_frames.empty()) return false;
    for (const Dialog* frame : m_frames) {
        if (!frame || !frame->IsCreated()) return false;
    }
    return true;
}

void ModuleWnd::OnNavigate(int functionId) {
    if (m_frame && m_frame->IsCreated()) m_frame->ShowPage(functionId);
}

LRESULT ModuleWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NET_BROADCAST:
        if (m_pane.IsCreated()) ::SendMessage(m_pane.GetSafeHwnd(), msg, wParam, lParam);
        return 0;
    case WM_SELECT_BROADCAST:
        if (int(lParam) >= 0) OnNavigate(int(lParam));
        return 0;
    case WM_BUSY:
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

BOOL ModuleWnd::PreTranslateMessage(MSG& msg) {
    // Swallowed here, Enter and Escape do not reach the dialog's own key handling, which by
    // Windows convention would press OK or Cancel.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

void ModuleWnd::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1) return;
    Rect inner;
    if (!SkinPainter::GetModuleInnerRect(GetClientRect(), &inner)) return;
    m_content = inner;
    if (!m_pane.IsCreated()) return;
    const int bar = m_table.barWidth;
    // Leaves room for the bar: content 500 wide with a bar of 10 caps the pane at 490. The smaller
    // width is stored, so widening the window later does not bring the old one back.
    if (m_paneWidth > m_content.Width() - bar) m_paneWidth = m_content.Width() - bar;
    m_pane.MoveWindow(m_content.left, m_content.top, m_paneWidth, m_content.Height(), TRUE);
    if (FramesCreated()) {
        const int x = m_content.left + m_paneWidth + bar;
        for (Dialog* frame : m_frames) frame->MoveWindow(x, m_content.top, m_content.right - x, m_content.Height(), TRUE);
        Invalidate(TRUE);
    }
}

BOOL ModuleWnd::OnEraseBkgnd(Dc& dc) {
    SkinPainter::PaintModuleFrame(dc, this, GbkText::FromUtf8(m_table.title));
    if (m_pane.IsCreated() && FramesCreated()) {
        Rect p = m_pane.GetWindowRect();
        ScreenToClient(&p);
        const int mid = p.top + (p.bottom - p.top) / 2;
        Pen edge(PS_SOLID, 1, 0xA9A9A9);
        const Pen* old = dc.SelectObject(&edge);
        dc.MoveTo(p.right, p.top);
        dc.LineTo(p.right, p.bottom);
        dc.MoveTo(p.right + m_table.barWidth - 1, p.top);
        dc.LineTo(p.right + m_table.barWidth - 1, p.bottom);
        // Declared outside the branch so that the pen is still alive when the old one is selected
        // back; a pen must not be destroyed while the device context holds it.
        Pen grip(PS_SOLID, 1, 0x454545);
        if (m_table.barGrip) {
            dc.SelectObject(&grip);
            dc.MoveTo(p.right + 3, mid - 10);
            dc.LineTo(p.right + 3, mid + 10);
            dc.MoveTo(p.right + 5, mid - 10);
            dc.LineTo(p.right + 5, mid + 10);
        }
        dc.SelectObject(old);
    }
    return TRUE;
}

Point ModuleWnd::TrackDrag(Point start) {
    if (ModuleDragHook()) return ModuleDragHook()(start);
    Rect p = m_pane.GetWindowRect();
    ScreenToClient(&p);
    return RubberBandTracker::Track(GetWidget(), QRect(p.left, p.top, p.Width() + m_table.barWidth, p.Height()), true);
}

void ModuleWnd::OnLButtonDown(UINT flags, Point pt) {
    if (!m_pane.IsCreated() || !FramesCreated()) return Dialog::OnLButtonDown(flags, pt);
    Rect p = m_pane.GetWindowRect();
    ScreenToClient(&p);
    const int mid = p.top + (p.bottom - p.top) / 2;
    const int width = m_table.barWidth;
    const Rect bar{p.left, p.top, p.right + width, p.bottom};
    const Rect grip{p.left, mid - 10, p.right + width, mid + 10};
    if (!bar.PtInRect(pt)) return Dialog::OnLButtonDown(flags, pt);

    Point start;
    GetCursorPos(&start);
    int dx = 0;
    // Example with the content starting at x = 4 and the pane ending at 184: dx = 4 - 184 = -180,
    // which leaves width 0. The next click finds a width below 10 and takes dx = 180 - 4 = 176, so
    // the pane becomes 176 wide.
    if (m_table.barGrip && grip.PtInRect(pt)) {
        // The grip folds the pane, or opens it with its right edge at x = 180.
        dx = p.Width() >= 10 ? m_content.left - p.right : kDefaultPaneWidth - p.right;
    } else {
        const Point end = TrackDrag(start);
        Invalidate(TRUE);
        dx = end.x - start.x;
        p = m_pane.GetWindowRect();
        ScreenToClient(&p);
        Rect f = m_frames.front()->GetWindowRect();
        ScreenToClient(&f);
        if (p.right + dx <= m_content.left) dx = m_content.left - p.right;
        if (p.right + dx >= f.right) dx = f.right - p.right - width;
    }
    // The frames share one rectangle, so the first frame's serves for all; its left edge moves by
    // dx while the right edge stays put.
    Rect f = m_frames.front()->GetWindowRect();
    ScreenToClient(&f);
    // Kept so that the next OnSize lays the pane out at the width chosen here.
    m_paneWidth = p.right + dx - p.left;
    m_pane.MoveWindow(p.left, p.top, m_paneWidth, p.Height(), TRUE);
    for (Dialog* frame : m_frames) frame->MoveWindow(f.left + dx, f.top, f.right - (f.left + dx), f.Height(), TRUE);
    Invalidate(TRUE);
    Dialog::OnLButtonDown(flags, pt);
}
