#pragma once
// The horizontal and vertical scroll bars of a window made with WS_HSCROLL / WS_VSCROLL, as the
// original platform gave them to any window: a range and a position per bar, kept by the
// window; a bar shows only while its range is more than one position (min < max). What the user
// does with a bar reaches the window as WM_HSCROLL / WM_VSCROLL with an SB_ code in the low word
// (SB_LINEUP/DOWN, SB_PAGEUP/DOWN, SB_TOP, SB_BOTTOM, SB_THUMBTRACK while the thumb is dragged),
// the thumb's position in the high word; releasing the thumb sends SB_THUMBPOSITION, then
// SB_ENDSCROLL. The window decides every position: the bar shows what it set.
//
//   m_bars.Create(this);                       // in OnInitDialog
//   m_bars.SetScrollRange(SB_HORZ, 0, 120);    // when the content or the window's size changes
//   m_bars.Layout();                           // from OnSize
#include "WinTypes.h"

#include <array>
#include <functional>

class QScrollBar;
class Wnd;

class WindowScrollBars {
public:
    // The slider's page step for a bar's range maximum (what its handle length shows).
    using PageStep = std::function<int(int bar, int maxPos)>;

    // Puts both bars on the window (hidden, range 0 .. 0); the window must exist.
    void Create(Wnd* owner, PageStep pageStep = {});
    bool IsCreated() const { return m_owner != nullptr; }

    // SB_HORZ or SB_VERT; other bars read 0 and change nothing.
    int GetScrollPos(int bar) const;
    void GetScrollRange(int bar, int* minPos, int* maxPos) const;
    void SetScrollRange(int bar, int minPos, int maxPos);
    // Clamped to the range.
    void SetScrollPos(int bar, int pos);
    bool IsShown(int bar) const;

    // The owner's client area less the bars that are shown.
    Rect ViewRect() const;
    // Puts the bars along the right and bottom edges of the owner's client area.
    void Layout();
    // The thickness of a bar.
    static int Extent();

private:
    struct State {
        int min = 0;
        int max = 0;
        int pos = 0;
    };
    void Sync(int bar);
    void OnAction(int bar, int action);
    static bool Valid(int bar) { return bar == SB_HORZ || bar == SB_VERT; }

    Wnd* m_owner = nullptr;
    PageStep m_pageStep;
    std::array<State, 2> m_state{};
    std::array<QScrollBar*, 2> m_bars{};
};
