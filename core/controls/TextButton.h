#pragma once
// An owner-drawn push button that shows only its caption, centred, in the colour of its state
// (normal, hover, pressed, disabled), over whatever the parent painted: no face, no frame.
// Hover tracking as in HoverButton: the parent calls ClearHover.
#include "Font.h"
#include "HoverButton.h"

#include <QByteArray>

class TextButton : public HoverButton {
public:
    // Makes the caption font from the description and keeps the four colours. Always 1.
    BOOL SetTextStyle(const LOGFONT* font, COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);
    const Font& GetCaptionFont() const { return m_font; }
    COLORREF GetTextColor(int state) const { return m_colors[state & 3]; }

    // The text shown (GBK); the owner sets it before the button is shown.
    QByteArray m_caption;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    Font m_font;
    COLORREF m_colors[4] = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)};
};
