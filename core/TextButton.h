#pragma once
// An owner-drawn push button that shows only its caption, centred, in the colour of its state
// (normal, hover, pressed, disabled), over whatever the parent painted: no face, no frame.
// Hover tracking works as for BitmapButton: the parent calls ClearHover.
#include "Button.h"
#include "Font.h"

#include <QByteArray>

class TextButton : public Button {
public:
    // Makes the caption font from the description and keeps the four colours. Always 1.
    BOOL SetTextStyle(const LOGFONT* font, COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF disabled);
    void ClearHover();

    int HoverFlag() const { return m_hover; }
    int GetState() const { return m_state; }
    const Font& GetCaptionFont() const { return m_font; }
    COLORREF GetTextColor(int state) const { return m_colors[state & 3]; }

    // The text shown (GBK); the owner sets it before the button is shown.
    QByteArray m_caption;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;
    void DrawItem(Dc& dc, const DrawItemInfo& info) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;

private:
    int m_hover = 0;
    int m_state = 0;
    Font m_font;
    COLORREF m_colors[4] = {RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 0, 0)};
};
