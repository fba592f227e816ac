/*
 * Draws a button that is only a caption, in a colour picked by the current state: 0 normal, 1
 * hover, 2 pressed, 3 disabled. The mouse handlers set the state, ask for a repaint and pass the
 * event on to Button; the erase step does the drawing, centred in the client area.
 */
#include "TextButton.h"

#include "Dc.h"

BOOL TextButton::SetTextStyle(const LOGFONT* font, COLORREF normal, COLORREF hover, COLORREF pressed,
                              COLORREF disabled) {
    // A null font keeps the one set before; the colours are replaced in either case.
    if (font) m_font.CreateFontIndirect(*font);
    m_colors[0] = normal;
    m_colors[1] = hover;
    m_colors[2] = pressed;
    m_colors[3] = disabled;
    return 1;
}

void TextButton::ClearHover() {
    m_hover = 0;
    // Only hover falls back to normal; a pressed or disabled state stays.
    if (m_state == 1) m_state = 0;
    Invalidate(TRUE);
}

BOOL TextButton::OnEraseBkgnd(Dc& dc) {
    if (!IsWindowEnabled()) m_state = 3;
    const Font* oldFont = m_font.IsNull() ? nullptr : dc.SelectObject(&m_font);
    const COLORREF oldColor = dc.SetTextColor(m_colors[m_state]);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const Rect client = GetClientRect();
    const Size extent = dc.GetTextExtent(m_caption);
    dc.TextOut(client.left + (client.Width() - extent.cx) / 2, client.top + (client.Height() - extent.cy) / 2,
               m_caption);
    if (!m_font.IsNull()) dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    return TRUE;
}

// The caption is complete after the erase step.
void TextButton::DrawItem(Dc&, const DrawItemInfo&) {}

void TextButton::OnMouseMove(UINT flags, Point pt) {
    // Asks for a repaint on the first move only; later moves find m_hover set until ClearHover
    // resets it.
    if (m_hover == 0) {
        m_hover = 1;
        m_state = 1;
        Invalidate(TRUE);
    }
    Button::OnMouseMove(flags, pt);
}

void TextButton::OnLButtonDown(UINT flags, Point pt) {
    m_state = 2;
    Invalidate(TRUE);
    Button::OnLButtonDown(flags, pt);
}

void TextButton::OnLButtonUp(UINT flags, Point pt) {
    m_state = 0;
    Invalidate(TRUE);
    Button::OnLButtonUp(flags, pt);
}
