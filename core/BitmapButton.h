#pragma once
// An owner-drawn push button whose face is one cell of a four-cell skin strip: normal, hover,
// pressed and disabled side by side. The whole face is drawn in the erase step; a disabled
// button draws nothing at all (whatever the fourth cell holds), so the parent's background
// shows where it sits, and it takes no clicks.
//
// The button learns from its own mouse move that the mouse entered it, but nothing tells it
// that the mouse left: the window that holds it calls ClearHover from its own mouse-move
// handler when HoverFlag() is set.
#include "Bitmap.h"
#include "Button.h"

class BitmapButton : public Button {
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    // Loads the named strip from the skin library; the cell width becomes a quarter of its
    // width. FALSE (and the cell width unchanged) when the skin has no such bitmap.
    BOOL LoadStateBitmap(const char* name);
    void ClearHover();

    int HoverFlag() const { return m_hover; }
    int GetState() const { return m_state; }
    int CellWidth() const { return m_cellWidth; }
    const Bitmap& Strip() const { return m_strip; }

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;
    void DrawItem(Dc& dc, const DrawItemInfo& info) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;

private:
    int m_hover = 0;
    int m_state = Normal;
    int m_cellWidth = 1;
    Bitmap m_strip;
};
