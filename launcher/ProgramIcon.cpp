/*
 * Paints the icon with QPainter from fractions of the requested size, so one set of proportions
 * serves each resolution. Pixmap layers tile, arrow and tray in that order, and Load collects its
 * results into one QIcon.
 */
#include "ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

QPixmap ProgramIcon::Pixmap(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient fill(tile.topLeft(), tile.bottomLeft());
    fill.setColorAt(0.0, QColor(0x7F, 0x9D, 0xBC));
    fill.setColorAt(1.0, QColor(0x3E, 0x5F, 0x82));
    // The minimum keeps the outline visible in small sizes: at 16 pixels s / 32 would be 0.5,
    // while at 128 it gives 4.
    p.setPen(QPen(QColor(0x2C, 0x45, 0x60), qMax(1.0, s / 32)));
    p.setBrush(fill);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // The arrow.
    QPainterPath arrow;
    arrow.moveTo(s * 0.42, s * 0.18);
    arrow.lineTo(s * 0.58, s * 0.18);
    arrow.lineTo(s * 0.58, s * 0.46);
    arrow.lineTo(s * 0.72, s * 0.46);
    arrow.lineTo(s * 0.50, s * 0.68);
    arrow.lineTo(s * 0.28, s * 0.46);
    arrow.lineTo(s * 0.42, s * 0.46);
    arrow.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(arrow);

    // The tray it lands in.
    QPainterPath tray;
    // Left open at the top. The brush is cleared below because the arrow's white would otherwise
    // fill the shape.
    tray.moveTo(s * 0.20, s * 0.62);
    tray.lineTo(s * 0.20, s * 0.80);
    tray.lineTo(s * 0.80, s * 0.80);
    tray.lineTo(s * 0.80, s * 0.62);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE8, 0xEE, 0xF4), qMax(1.5, s * 0.08), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tray);
    return pm;
}

QIcon ProgramIcon::Load() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(Pixmap(size));
    return icon;
}
