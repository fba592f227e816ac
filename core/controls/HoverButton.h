#pragma once
// The four states the client's owner-drawn buttons paint (normal, hover, pressed, disabled) and
// how the mouse moves between them. A button takes the disabled state in its erase step when
// its window is disabled; it learns from its own mouse move that the mouse entered it, but
// nothing tells it that the mouse left: the window that holds it calls ClearHover from its own
// mouse-move handler when HoverFlag() is set. The face is drawn whole in the erase step.
#include "Button.h"

class HoverButton : public Button {
public:
    enum State { Normal = 0, Hover = 1, Pressed = 2, Disabled = 3 };

    void ClearHover();

    int HoverFlag() const { return m_hover; }
    int GetState() const { return m_state; }

protected:
    // The state to paint: Disabled from now on when the window is disabled.
    int PaintState();

    // The face is complete after the erase step; with the focus, the focus rectangle inside it.
    void DrawItem(Dc& dc, const DrawItemInfo& info) override;
    static constexpr int kFocusInset = 3;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;

private:
    int m_hover = 0;
    int m_state = Normal;
};
