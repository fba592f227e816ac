/*
 * Mouse handlers set the state, ask for a repaint and pass the message on to Button; the erase
 * step then copies the strip cell that the state selects.
 */
#include "BitmapButton.h"

#include "Dc.h"
#include "SkinLibrary.h"

BOOL BitmapButton::LoadStateBitmap(const char* name) {
    const QImage image = SkinLibrary::Bitmap(name);
    if (image.isNull()) return FALSE;
    m_strip.Attach(image);
    // A strip 400 pixels wide gives cells of 100, so Pressed (2) is copied from x = 200.
    m_cellWidth = image.width() / 4;
    return TRUE;
}

void BitmapButton::ClearHover() {
    m_hover = 0;
    // Only the hover face falls back; a pressed or disabled one stays as it is.
    if (m_state == Hover) m_state = Normal;
    Invalidate(TRUE);
}

BOOL BitmapButton::OnEraseBkgnd(Dc& dc) {
    if (!IsWindowEnabled()) m_state = Disabled;
    if (m_state != Disabled && !m_strip.IsNull()) {
        const Size size = m_strip.GetSize();
        dc.BitBlt(0, 0, m_cellWidth, size.cy, m_strip.Image(), m_state * m_cellWidth, 0);
    }
    return TRUE;
}

// The face is complete after the erase step.
void BitmapButton::DrawItem(Dc&, const DrawItemInfo&) {}

void BitmapButton::OnMouseMove(UINT flags, Point pt) {
    if (m_hover == 0) {
        m_hover = 1;
        m_state = Hover;
        Invalidate(TRUE);
    }
    Button::OnMouseMove(flags, pt);
}

void BitmapButton::OnLButtonDown(UINT flags, Point pt) {
    m_state = Pressed;
    Invalidate(TRUE);
    Button::OnLButtonDown(flags, pt);
}

void BitmapButton::OnLButtonUp(UINT flags, Point pt) {
    m_state = Normal;
    Invalidate(TRUE);
    Button::OnLButtonUp(flags, pt);
}
