/*
 * Paints a caption-only button. SetTextStyle stores the font and the four state colours; each
 * erase asks PaintState for the index, writes the caption and puts the DC back as it was.
 */
#include "TextButton.h"

#include "Dc.h"

BOOL TextButton::SetTextStyle(const LOGFONT* font, COLORREF normal, COLORREF hover, COLORREF pressed,
                              COLORREF disabled) {
    // A null description keeps the present font; while m_font is null, painting uses the font
    // already selected.
    if (font) m_font.CreateFontIndirect(*font);
    m_colors[0] = normal;
    m_colors[1] = hover;
    m_colors[2] = pressed;
    m_colors[3] = disabled;
    return 1;
}

BOOL TextButton::OnEraseBkgnd(Dc& dc) {
    const int state = PaintState();
    const Font* oldFont = m_font.IsNull() ? nullptr : dc.SelectObject(&m_font);
    const COLORREF oldColor = dc.SetTextColor(m_colors[state]);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const Rect client = GetClientRect();
    const Size extent = dc.GetTextExtent(m_caption);
    // A client 100 wide and a text 40 wide start the caption 30 from the left.
    dc.TextOut(client.left + (client.Width() - extent.cx) / 2, client.top + (client.Height() - extent.cy) / 2,
               m_caption);
    if (!m_font.IsNull()) dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    return TRUE;
}
