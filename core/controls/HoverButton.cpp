#include "HoverButton.h"

void HoverButton::ClearHover() {
    m_hover = 0;
    if (m_state == Hover) m_state = Normal;
    Invalidate(TRUE);
}

int HoverButton::PaintState() {
    if (!IsWindowEnabled()) m_state = Disabled;
    return m_state;
}

void HoverButton::DrawItem(Dc&, const DrawItemInfo&) {}

void HoverButton::OnMouseMove(UINT flags, Point pt) {
    if (m_hover == 0) {
        m_hover = 1;
        m_state = Hover;
        Invalidate(TRUE);
    }
    Button::OnMouseMove(flags, pt);
}

void HoverButton::OnLButtonDown(UINT flags, Point pt) {
    m_state = Pressed;
    Invalidate(TRUE);
    Button::OnLButtonDown(flags, pt);
}

void HoverButton::OnLButtonUp(UINT flags, Point pt) {
    m_state = Normal;
    Invalidate(TRUE);
    Button::OnLButtonUp(flags, pt);
}
