/*
 * Draws the workflow picture with its nodes and turns mouse and scroll input into node hits. The
 * layout reply fills m_nodes, SetStepState then marks nodes by type, and a double-click hands the
 * marked values to m_step. Node rectangles stay in picture coordinates; ShiftedRect subtracts the
 * scroll position for both painting and hit tests, so the two agree. Painting takes place in
 * OnEraseBkgnd, so a change shows after an invalidation with erase. Without the picture, setup
 * stops before the layout is requested.
 */
#include "YKBZ_Flow.h"

#include "CRuntime.h"
#include "Dc.h"
#include "GbkText.h"
#include "ResultSet.h"
#include "SkinLibrary.h"
#include "YKBZ_Step.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Clamps a 64-bit result to the 32-bit range, so an edge far out stays at the limit instead of
// wrapping: 2147483000 + 1000 gives 2147483647.
int Saturate(int64_t v) {
    return int(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The rectangle cut to the client area with a margin, so that painting never meets coordinates
// beyond what a window can have; the 1-pixel frame stays outside the client area when cut.
Rect PaintableRect(const Rect& r, const Rect& client) {
    // A rectangle wholly outside comes back with its edges crossed, which the caller tests for:
    // with a client area from 0 to 800, a node from 900 to 1000 yields left 900 and right 802.
    return Rect{std::max(r.left, client.left - 2), std::max(r.top, client.top - 2), std::min(r.right, client.right + 2),
                std::min(r.bottom, client.bottom + 2)};
}

}  // namespace

const DialogTemplate YKBZ_Flow::kTemplate{168, WS_CHILD | WS_HSCROLL | WS_VSCROLL, "宋体", 9, 0, 0, 180, 120, "", {}};

YKBZ_Flow::YKBZ_Flow() : ModulePage(kTemplate) {}

YKBZ_Flow::~YKBZ_Flow() = default;

BOOL YKBZ_Flow::OnInitDialog() {
    ModulePage::OnInitDialog();
    m_bars.Create(this);
    m_font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
    m_background = SkinLibrary::Bitmap("IDB_YK_FLOW_BK");
    if (m_background.isNull()) {
        // Cancelled: nothing is asked, painted or scrolled.
        OnCancel();
        return TRUE;
    }
    RequestFlowLayout();
    return TRUE;
}

BOOL YKBZ_Flow::RequestFlowLayout() { return SendSimple(MSG_FLOW_LAYOUT, kLayoutKind); }

void YKBZ_Flow::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_FLOW_LAYOUT) OnFlowLayoutReply(data, length);
}

BOOL YKBZ_Flow::OnFlowLayoutReply(const uint8_t* data, int length) {
    if (!data || length < 4) return FALSE;
    const ResultSet rs(reinterpret_cast<const char*>(data), length);
    if (!rs.IsValid()) return FALSE;
    // Eight cells a row from the title row on, whatever the column count says; the title row
    // is skipped, a row cut short is no row, and the chart takes 500 nodes at most.
    int pos = 4;
    // Row 0 is the title, so the bound is inclusive: rows 1 to 500 fill slots 0 to 499.
    for (int row = 0; row <= kMaxNodes; ++row) {
        Cell cells[kLayoutCells];
        int read = 0;
        while (read < kLayoutCells && rs.NextCell(pos, cells[read])) ++read;
        if (read < kLayoutCells) break;
        if (row == 0) continue;
        YKBZ_FlowNode& node = m_nodes[size_t(row - 1)];
        const int x = CRuntime::Atoi(cells[0].bytes());
        const int y = CRuntime::Atoi(cells[1].bytes());
        node.left = x;
        node.top = y;
        // Width and height become edges here, added in 64 bits: x 120 and width 80 give right 200.
        node.right = Saturate(int64_t(x) + CRuntime::Atoi(cells[2].bytes()));
        node.bottom = Saturate(int64_t(y) + CRuntime::Atoi(cells[3].bytes()));
        node.type = CRuntime::Atoi(cells[4].bytes());
        node.text = GbkText::CutToBytes(cells[5].bytes(), YKBZ_FlowNode::kTextBytes);
        node.colour = COLORREF(CRuntime::Atoi(cells[6].bytes()));
        node.flag = CRuntime::Atoi(cells[7].bytes());
        // A new layout drops the node's marks; they return with the next SetStepState for its
        // type.
        node.moduleId = -1;
        node.state = -1;
    }
    Invalidate(TRUE);
    return TRUE;
}

// Looks for the end marker on each call, so a -1 among the types hides what follows: types 3, 5,
// -1, 7 count as 2.
int YKBZ_Flow::NodeCount() const {
    int n = 0;
    while (n < kMaxNodes && m_nodes[size_t(n)].type != -1) ++n;
    return n;
}

// Covers the whole array, past the chart's end too. It requests no repaint, and neither does
// SetStepState, so changed marks show at the next erase.
void YKBZ_Flow::ResetNodeStates() {
    for (YKBZ_FlowNode& node : m_nodes) {
        node.state = -1;
        node.moduleId = -1;
    }
}

void YKBZ_Flow::SetStepState(int type, int state, int moduleId) {
    const int n = NodeCount();
    for (int i = 0; i < n; ++i) {
        YKBZ_FlowNode& node = m_nodes[size_t(i)];
        if (node.type != type) continue;
        node.state = state;
        node.moduleId = moduleId;
        return;
    }
}

// The index is not checked and must lie within the array. The subtraction is done in 64 bits
// before clamping; left 100 at scroll position 30 becomes 70.
Rect YKBZ_Flow::ShiftedRect(int index) const {
    const YKBZ_FlowNode& node = m_nodes[size_t(index)];
    const int64_t h = m_bars.GetScrollPos(SB_HORZ);
    const int64_t v = m_bars.GetScrollPos(SB_VERT);
    return Rect{Saturate(node.left - h), Saturate(node.top - v), Saturate(node.right - h), Saturate(node.bottom - v)};
}

int YKBZ_Flow::NodeAt(Point client) const {
    const int n = NodeCount();
    for (int i = 0; i < n; ++i) {
        if (ShiftedRect(i).PtInRect(client)) return i;
    }
    return -1;
}

BOOL YKBZ_Flow::OnEraseBkgnd(Dc& dc) {
    if (m_background.isNull()) return TRUE;
    const int h = m_bars.GetScrollPos(SB_HORZ);
    const int v = m_bars.GetScrollPos(SB_VERT);
    dc.BitBlt(-h, -v, m_background.width(), m_background.height(), m_background, 0, 0);

    const Font* oldFont = dc.SelectObject(&m_font);
    const COLORREF oldColor = dc.SetTextColor(kTextColor);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // The pointer is read at paint time, so the highlight follows where it is now; m_hover just
    // tells OnMouseMove what to repaint.
    Point cursor;
    GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    const Rect client = GetClientRect();
    const int n = NodeCount();
    for (int i = 0; i < n; ++i) {
        const YKBZ_FlowNode& node = m_nodes[size_t(i)];
        const Rect r = ShiftedRect(i);
        // Fills the box with the frame colour, then its inside, one pixel smaller. The inset is
        // made before the cut: a left edge at -100 gives -2 for both, so no frame line appears at
        // the client's edge.
        const auto fillFramed = [&](COLORREF fill) {
            Rect outer = PaintableRect(r, client);
            if (outer.left >= outer.right || outer.top >= outer.bottom) return;
            dc.FillSolidRect(outer, kFrameColor);
            Rect inner = r;
            inner.DeflateRect(1, 1);
            inner = PaintableRect(inner, client);
            if (inner.left < inner.right && inner.top < inner.bottom) dc.FillSolidRect(inner, fill);
        };
        // Other states leave the picture visible. The hover fill comes after these and covers
        // them.
        if (node.state == 0) fillFramed(kState0Fill);
        if (node.state == 1) fillFramed(kState1Fill);
        if (r.PtInRect(cursor)) fillFramed(kHoverFill);
        const Size ext = dc.GetTextExtent(node.text);
        // Centres the caption: left 100, right 180 and a text 30 wide give 100 + 40 - 15 = 125.
        const int64_t x = int64_t(r.left) + (int64_t(r.right) - r.left) / 2 - ext.cx / 2;
        const int64_t y = int64_t(r.top) + (int64_t(r.bottom) - r.top) / 2 - ext.cy / 2;
        // Captions starting 10000 pixels or more outside the client area are skipped, which also
        // keeps the casts to int within range.
        if (x > client.left - 10000 && x < client.right + 10000 && y > client.top - 10000 && y < client.bottom + 10000)
            dc.TextOut(int(x), int(y), node.text);
    }
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
    return TRUE;
}

// Repaints just the boxes whose highlight changes: the new one on entering, both on passing from
// node to node, the old one on leaving.
void YKBZ_Flow::OnMouseMove(UINT flags, Point pt) {
    // Windows sends the wheel to the window with the focus, so taking it here lets the wheel
    // scroll the chart.
    SetFocus();
    const int hit = NodeAt(pt);
    if (m_hover.right < 1) {
        if (hit >= 0) {
            m_hover = ShiftedRect(hit);
            InvalidateRect(&m_hover, TRUE);
        }
    } else if (hit >= 0) {
        const Rect now = ShiftedRect(hit);
        if (!(now == m_hover)) {
            InvalidateRect(&m_hover, TRUE);
            InvalidateRect(&now, TRUE);
            m_hover = now;
        }
    } else {
        InvalidateRect(&m_hover, TRUE);
        m_hover.right = -1;
    }
    ModulePage::OnMouseMove(flags, pt);
}

void YKBZ_Flow::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    m_bars.Layout();
    // A size can arrive before OnInitDialog has loaded the picture, and the ranges need its
    // dimensions.
    if (cx < 1 || cy < 1 || m_background.isNull()) return;
    UpdateScrollRanges();
    Invalidate(TRUE);
}

void YKBZ_Flow::UpdateScrollRanges() {
    // A bar that shows takes room from the view, which may call for the other: two passes.
    for (int pass = 0; pass < 2; ++pass) {
        const Rect view = m_bars.ViewRect();
        const int extent[2] = {m_background.width() - view.Width(), m_background.height() - view.Height()};
        // The bar constants serve as indexes: SB_HORZ is 0 and SB_VERT is 1. A picture 1000 wide
        // in a view of 800 gives the range 0 to 200.
        for (int bar : {SB_HORZ, SB_VERT}) {
            if (extent[bar] > 0) {
                m_bars.SetScrollRange(bar, 0, extent[bar]);
                // A growing view shortens the range, so a position of 200 drops to 50 when the
                // range now ends at 50.
                if (m_bars.GetScrollPos(bar) > extent[bar]) m_bars.SetScrollPos(bar, extent[bar]);
            } else {
                m_bars.SetScrollRange(bar, 0, 0);
                m_bars.SetScrollPos(bar, 0);
            }
        }
    }
}

void YKBZ_Flow::OnScroll(int bar, UINT code, int thumb) {
    const int pos = m_bars.GetScrollPos(bar);
    switch (code) {
    case SB_LINEUP: m_bars.SetScrollPos(bar, pos - 1); Invalidate(TRUE); break;
    case SB_LINEDOWN: m_bars.SetScrollPos(bar, pos + 1); Invalidate(TRUE); break;
    case SB_PAGEUP: m_bars.SetScrollPos(bar, pos - kPage); Invalidate(TRUE); break;
    case SB_PAGEDOWN: m_bars.SetScrollPos(bar, pos + kPage); Invalidate(TRUE); break;
    case SB_THUMBPOSITION:
        // Invalidate marks the area and painting follows later, so the position set next is the
        // one painted.
        Invalidate(TRUE);
        m_bars.SetScrollPos(bar, thumb);
        break;
    case SB_THUMBTRACK: m_bars.SetScrollPos(bar, thumb); break;  // repainted on release
    default: break;
    }
}

LRESULT YKBZ_Flow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HSCROLL || msg == WM_VSCROLL) {
        OnScroll(msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(wParam), int(HIWORD(wParam)));
        return 0;
    }
    return ModulePage::WindowProc(msg, wParam, lParam);
}

BOOL YKBZ_Flow::OnMouseWheel(UINT flags, short delta, Point screenPt) {
    // One page a message, whatever the delta.
    if (delta < 0) SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    // Goes through WindowProc to OnScroll, the same path as the bar itself: a delta of 120 or 240
    // moves 20 pixels up.
    if (delta > 0) SendMessage(WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    return ModulePage::OnMouseWheel(flags, delta, screenPt);
}

void YKBZ_Flow::OnLButtonDblClk(UINT flags, Point pt) {
    const int hit = NodeAt(pt);
    if (hit >= 0 && m_step) {
        const YKBZ_FlowNode& node = m_nodes[size_t(hit)];
        // The node's values go as they are, so a node without marks is passed on with state and
        // module id -1.
        m_step->OpenStepDialog(node.state, node.type, node.moduleId);
    }
    ModulePage::OnLButtonDblClk(flags, pt);
}
