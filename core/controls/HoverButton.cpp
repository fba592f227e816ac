/*
 * Moves a button between its states on mouse events and invalidates it for repainting.
 */
#include "HoverButton.h"

#include "Dc.h"

void HoverButton::ClearHover() {
    m_hover = 0;
    if (m_state == Hover) m_state = Normal;
    Invalidate(TRUE);
}

int HoverButton::PaintState() {
    // Stored, not just returned, so GetState reports it too.
    if (!IsWindowEnabled()) m_state = Disabled;
    return m_state;
}

void HoverButton::DrawItem(Dc& dc, const DrawItemInfo& info) {
    // The face is the erase step's; the focus shows over it as a push button's does.
    if (!(info.itemState & ODS_FOCUS)) return;
    Rect r = info.rcItem;
    r.DeflateRect(kFocusInset, kFocusInset);
    dc.DrawFocusRect(r);
}

void HoverButton::OnMouseMove(UINT flags, Point pt) {
    // Only the first move since ClearHover counts; later ones leave Pressed alone.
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
    // The hover flag stays set, so Hover returns only after ClearHover and another move.
    m_state = Normal;
    Invalidate(TRUE);
    Button::OnLButtonUp(flags, pt);
}
