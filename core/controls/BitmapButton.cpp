/*
 * Paints a button by copying the strip cell whose index equals its state.
 */
#include "BitmapButton.h"

#include "Dc.h"
#include "SkinLibrary.h"

BOOL BitmapButton::LoadStateBitmap(const char* name) {
    const QImage image = SkinLibrary::Bitmap(name);
    if (image.isNull()) return FALSE;
    m_strip.Attach(image);
    m_cellWidth = image.width() / 4;
    return TRUE;
}

BOOL BitmapButton::OnEraseBkgnd(Dc& dc) {
    const int state = PaintState();
    if (state != Disabled && !m_strip.IsNull()) {
        const Size size = m_strip.GetSize();
        // An 80-pixel strip has 20-pixel cells, so Pressed (2) copies from x 40.
        dc.BitBlt(0, 0, m_cellWidth, size.cy, m_strip.Image(), state * m_cellWidth, 0);
    }
    return TRUE;
}
