/*
 * Shows one line of text on a coloured band that takes neither input nor focus. ShowBand stores
 * what to draw and places the window; paintEvent later draws from those stored values alone, so a
 * repaint by the system needs no caller.
 */
#include "NoticeOverlay.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QColor Color(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace

NoticeOverlay::NoticeOverlay()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus) {
    // Keeps the window the user is typing in active when the band appears.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void NoticeOverlay::ShowBand(int y, int width, int height, int textX, const QString& text, const QFont& font,
                             COLORREF band, COLORREF textColor, COLORREF textBk) {
    m_text = text;
    m_textFont = font;
    m_textX = textX;
    m_band = band;
    m_textColor = textColor;
    m_textBk = textBk;
    setGeometry(0, y, width, height);
    if (!isVisible()) show();
    // Moving only the text leaves the geometry as it was, so the repaint has to be asked for.
    update();
}

void NoticeOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Color(m_band));
    p.setFont(m_textFont);
    const QFontMetrics fm(m_textFont);
    // The text on its own background colour, as an opaque text output draws it.
    p.fillRect(QRect(m_textX, 0, fm.horizontalAdvance(m_text), fm.height()), Color(m_textBk));
    p.setPen(Color(m_textColor));
    // drawText takes the baseline, so the ascent puts the text's top at the band's top.
    p.drawText(QPoint(m_textX, fm.ascent()), m_text);
}
