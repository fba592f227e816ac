#pragma once
// The flow chart of the new-connection work area: the skin's picture of the workflow
// ("IDB_YK_FLOW_BK"), scrolled within the chart, with a node over each step's box. The server
// gives the nodes once (request 8574: x, y, width, height, type, caption, colour, flag, eight
// cells a row); the step list gives each node its state and module id for the chosen
// application. Nodes in state 0 or 1 are filled, the node under the mouse is highlighted, and a
// double-click opens the node's step through the step list.
//
// The chart holds at most 500 nodes, in the server's order; every walk stops at the first node
// of type -1. Where nodes overlap, the first in chart order takes the mouse and later ones paint
// over earlier ones.
#include "Font.h"
#include "ModulePage.h"
#include "WindowScrollBars.h"

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>

class YKBZ_Step;

struct YKBZ_FlowNode {
    static constexpr int kTextBytes = 49;  // a caption and its terminating zero fill 50 bytes

    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    int type = -1;          // -1 ends the chart
    QByteArray text;        // GBK, at most 49 bytes, cut on a character boundary
    COLORREF colour = 0x00FF00;  // from the layout; not painted
    int flag = 1;           // from the layout; not used
    int moduleId = -1;      // from the step list
    int state = -1;         // from the step list; 0 and 1 are painted

    Rect Bounds() const { return Rect{left, top, right, bottom}; }
};

class YKBZ_Flow : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 168
    static constexpr uint32_t MSG_FLOW_LAYOUT = 8574;
    static constexpr uint32_t kLayoutKind = 2;
    static constexpr int kMaxNodes = 500;
    static constexpr int kLayoutCells = 8;
    static constexpr int kPage = 20;
    static constexpr COLORREF kState0Fill = 0xFFFFE1;
    static constexpr COLORREF kState1Fill = 0x64C864;
    static constexpr COLORREF kHoverFill = 0xFF6464;
    static constexpr COLORREF kFrameColor = 0x000000;
    static constexpr COLORREF kTextColor = 0x251703;

    YKBZ_Flow();
    ~YKBZ_Flow() override;

    void SetStep(YKBZ_Step* step) { m_step = step; }

    // The simple request 8574 of kind 2.
    BOOL RequestFlowLayout();
    BOOL OnFlowLayoutReply(const uint8_t* data, int length);

    // Every node's state and module id back to -1.
    void ResetNodeStates();
    // The first node of the type takes the state and module id; nothing when none has it.
    void SetStepState(int type, int state, int moduleId);

    // Nodes up to the end of the chart.
    int NodeCount() const;
    const YKBZ_FlowNode& Node(int index) const { return m_nodes[size_t(index)]; }
    // The first node whose rectangle, shifted by the scroll position, holds the client point;
    // -1 for none.
    int NodeAt(Point client) const;
    // The node's rectangle in client coordinates.
    Rect ShiftedRect(int index) const;
    // The hovered node's rectangle in client coordinates; a right edge below 1 means none.
    const Rect& HoverRect() const { return m_hover; }
    bool HasBackground() const { return !m_background.isNull(); }
    WindowScrollBars& ScrollBars() { return m_bars; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnMouseWheel(UINT flags, short delta, Point screenPt) override;
    void OnLButtonDblClk(UINT flags, Point pt) override;

private:
    void UpdateScrollRanges();
    void OnScroll(int bar, UINT code, int thumb);

    std::array<YKBZ_FlowNode, kMaxNodes> m_nodes;
    Rect m_hover{-1, -1, -1, -1};
    QImage m_background;
    Font m_font;
    WindowScrollBars m_bars;
    YKBZ_Step* m_step = nullptr;
};
