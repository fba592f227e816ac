#pragma once
// The forced announcement's band across the screen: a frameless, always-on-top window that
// takes no input (clicks fall through to the windows below) and shows one line of text on a
// coloured band, the text at a given x.
#include "WinTypes.h"

#include <QFont>
#include <QString>
#include <QWidget>

class NoticeOverlay : public QWidget {
public:
    NoticeOverlay();

    // Shows the band at (0, y) across `width` pixels, `height` high, with the text at textX.
    void ShowBand(int y, int width, int height, int textX, const QString& text, const QFont& font,
                  COLORREF band, COLORREF textColor, COLORREF textBk);

    int TextX() const { return m_textX; }
    const QString& Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_textFont;
    int m_textX = 0;
    COLORREF m_band = 0;
    COLORREF m_textColor = 0;
    COLORREF m_textBk = 0;
};
