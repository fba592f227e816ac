/*
 * Builds the pixels that skin pictures are made of: row and column fills written straight into
 * 32-bit images, and text and plates drawn through a painter. Colours start as 0xRRGGBB numbers,
 * pass through Hex, Mix and Ramp, and reach an image by way of FillRows or FillColumns, which the
 * gradient and line helpers also use. The shared state is four font family names, filled once by
 * RegisterFonts, which each font getter calls first. KeyOnWhite and Disabled work on finished
 * pictures and return new ones, leaving their input as it was.
 */
#include "SkinPaint.h"

#include <QFontDatabase>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Empty until RegisterFonts has run; that function tests this name to know whether its work is
// done.
QString g_cjkFamily;
QString g_cjkSharpFamily;
QString g_latinFamily;
QString g_latinBoldFamily;

// Returns the family name the file itself reports, or the fallback when the file cannot be loaded
// or holds no family, so the caller gets a usable name either way.
QString AddFont(const char* file, const char* fallback) {
    int id = QFontDatabase::addApplicationFont(QString::fromUtf8(file));
    if (id >= 0) {
        QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty()) return families.first();
    }
    return QString::fromUtf8(fallback);
}

}  // namespace

QColor SkinPaint::Hex(quint32 rgb, int alpha) {
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF, alpha);
}

// t is clamped, so a position outside 0 to 1 gives one of the end colours. Channels are rounded,
// not cut: 247 to 232 at t 0.46 is 240.1, stored as 240.
QColor SkinPaint::Mix(const QColor& a, const QColor& b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                  ch(a.alpha(), b.alpha()));
}

// Stops must be in ascending order, because the first one at or below y in the list ends the
// search. Colours stay flat before the first stop and after the last, and an empty list gives
// white.
QColor SkinPaint::Ramp(const std::vector<Stop>& stops, double y) {
    if (stops.empty()) return Qt::white;
    if (y <= stops.front().at) return Hex(stops.front().rgb);
    for (size_t i = 1; i < stops.size(); ++i) {
        if (y <= stops[i].at) {
            double span = stops[i].at - stops[i - 1].at;
            double t = span > 0 ? (y - stops[i - 1].at) / span : 1.0;
            return Mix(Hex(stops[i - 1].rgb), Hex(stops[i].rgb), t);
        }
    }
    return Hex(stops.back().rgb);
}

QImage SkinPaint::NewImage(int w, int h, quint32 rgb) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Hex(rgb));
    return img;
}

QImage SkinPaint::NewTransparent(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so it must be cleared before anything is blended
    // onto it.
    img.fill(Qt::transparent);
    return img;
}

// The image must have a 32-bit format, as rows are written as QRgb values. Colours replace what
// was there without blending, since rgb() drops the alpha.
void SkinPaint::FillRows(QImage& img, const QRect& r, const std::function<QColor(int)>& rowColour) {
    QRect c = r.intersected(img.rect());
    for (int y = c.top(); y <= c.bottom(); ++y) {
        // Rows count from the unclipped top: with r starting at -5, the first visible row asks for
        // colour 5, so a clipped gradient keeps its place.
        QRgb v = rowColour(y - r.top()).rgb();
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = c.left(); x <= c.right(); ++x) line[x] = v;
    }
}

void SkinPaint::FillColumns(QImage& img, const QRect& r, const std::function<QColor(int)>& colColour) {
    QRect c = r.intersected(img.rect());
    for (int x = c.left(); x <= c.right(); ++x) {
        QRgb v = colColour(x - r.left()).rgb();
        for (int y = c.top(); y <= c.bottom(); ++y) reinterpret_cast<QRgb*>(img.scanLine(y))[x] = v;
    }
}

void SkinPaint::VGradient(QImage& img, const QRect& r, quint32 top, quint32 bottom) {
    // Dividing by the height less one lets the last row reach the bottom colour exactly: in 5
    // rows, row 4 gives 4/4. The minimum of 1 avoids dividing by zero for a single row, which gets
    // the top colour.
    int h = std::max(1, r.height() - 1);
    FillRows(img, r, [&](int y) { return Mix(Hex(top), Hex(bottom), double(y) / h); });
}

void SkinPaint::HLine(QImage& img, int x0, int x1, int y, quint32 rgb) {
    // A QRect made from two points includes both, so x0 and x1 are both painted.
    FillRows(img, QRect(QPoint(x0, y), QPoint(x1, y)), [&](int) { return Hex(rgb); });
}

void SkinPaint::VLine(QImage& img, int x, int y0, int y1, quint32 rgb) {
    FillRows(img, QRect(QPoint(x, y0), QPoint(x, y1)), [&](int) { return Hex(rgb); });
}

void SkinPaint::SetPixel(QImage& img, int x, int y, quint32 rgb) {
    if (img.rect().contains(x, y)) img.setPixel(x, y, 0xFF000000u | rgb);
}

QColor SkinPaint::BarRow(int y) {
    // A two-pixel accent along the top edge of the borderless main window, a white highlight,
    // then a quiet silver-blue fall to the bottom border.
    if (y <= 0) return Hex(0x24578F);
    if (y == 1) return Hex(0x4A84C4);
    if (y == 2) return Hex(0xFFFFFF);
    if (y >= 76) return Hex(0x8C9DB3);
    if (y == 75) return Hex(0xC9D4E0);
    // Row 20 lies 17/37 of the way from stop 3 to stop 40, so its red falls from 247 towards 232
    // and comes to 240.
    return Ramp({{3, 0xF7F9FC}, {40, 0xE8EEF5}, {74, 0xD9E2EC}}, y);
}

QColor SkinPaint::BandRow(int y) {
    // Title strip (rows 0-24) over a lighter tool strip (rows 25-65).
    if (y <= 0) return Hex(0xF9FBFD);
    if (y < 24) return Ramp({{1, 0xECF1F7}, {23, 0xD8E1EC}}, y);
    if (y == 24) return Hex(0xAEBDCE);
    if (y == 25) return Hex(0xFFFFFF);
    if (y >= 65) return Hex(0x9FB0C4);
    return Ramp({{26, 0xF9FBFD}, {64, 0xE9EEF4}}, y);
}

QColor SkinPaint::StatusRow(int y) {
    if (y <= 0) return Hex(0x9CADC2);
    if (y == 1) return Hex(0xFFFFFF);
    return Ramp({{2, 0xF1F4F8}, {28, 0xDCE3EC}}, y);
}

// Rows 0 to 28 repeat the launcher bar, and row 29 closes the band with its own line.
QColor SkinPaint::LoginTopRow(int y) {
    if (y >= 29) return Hex(0xB3C1D2);
    return BarRow(y);
}

void SkinPaint::RegisterFonts() {
    // The name is set before any file is loaded, so a failed load is not tried again and the
    // default names stay in force.
    if (!g_cjkFamily.isEmpty()) return;
    g_cjkFamily = QStringLiteral("WenQuanYi Zen Hei");
    g_cjkSharpFamily = QStringLiteral("WenQuanYi Zen Hei Sharp");
    // The collection holds the plain, the sharp (embedded bitmaps for small sizes) and the
    // mono face; pick each by name.
    int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc"));
    if (id >= 0) {
        for (const QString& f : QFontDatabase::applicationFontFamilies(id)) {
            // Sharp is tested first because its name would also pass the test for not being Mono
            // and would replace the plain face.
            if (f.contains(QLatin1String("Sharp"))) g_cjkSharpFamily = f;
            else if (!f.contains(QLatin1String("Mono"))) g_cjkFamily = f;
        }
    }
    g_latinFamily = AddFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "DejaVu Sans");
    g_latinBoldFamily = AddFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans");
}

QFont SkinPaint::CjkFont(int pixelSize, bool bold) {
    RegisterFonts();
    QFont f(g_cjkFamily);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont SkinPaint::CjkSharpFont(int pixelSize) {
    RegisterFonts();
    QFont f(g_cjkSharpFamily);
    // Sizes are in pixels, so the display's dots per inch do not change the text size.
    f.setPixelSize(pixelSize);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QFont SkinPaint::LatinFont(int pixelSize, bool bold) {
    RegisterFonts();
    QFont f(bold ? g_latinBoldFamily : g_latinFamily);
    f.setPixelSize(pixelSize);
    // With the fallbacks, both Latin names are the same family, so the weight has to be asked for
    // here as well.
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void SkinPaint::DrawText(QPainter& p, const QRectF& r, int flags, const QString& text,
                         const QFont& font, const QColor& colour) {
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.drawText(r, flags, text);
    p.restore();
}

void SkinPaint::DrawEmbossed(QPainter& p, const QRectF& r, int flags, const QString& text,
                             const QFont& font, const QColor& colour, const QColor& shadow) {
    // The shadow goes first so that the caption covers it where they overlap.
    DrawText(p, r.translated(0, 1), flags, text, font, shadow);
    DrawText(p, r, flags, text, font, colour);
}

void SkinPaint::Plate(QPainter& p, const QRectF& r, double radius, const QColor& top,
                      const QColor& bottom, const QColor& border, const QColor& highlight) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A one-pixel pen is centred on its path, so the half-pixel inset makes it fill whole pixels:
    // a side at 0 is stroked from 0 to 1.
    QRectF outer = r.adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient g(outer.topLeft(), outer.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(outer, radius, radius);
    if (highlight.alpha() > 0) {
        // The highlight ring sits just inside the border, with a radius one smaller to keep the
        // corners parallel. A highlight with alpha 0 leaves it out.
        QRectF inner = outer.adjusted(1, 1, -1, -1);
        p.setPen(QPen(highlight, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(inner, std::max(0.0, radius - 1), std::max(0.0, radius - 1));
    }
    // The border is drawn last, over the softened edge of the fill.
    p.setPen(QPen(border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(outer, radius, radius);
    p.restore();
}

QImage SkinPaint::KeyOnWhite(const QImage& glyph) {
    // Plain ARGB32 holds colours not multiplied by alpha. The blend below multiplies by alpha
    // itself, so premultiplied values would come out too dark.
    QImage src = glyph.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x) {
            QRgb v = in[x];
            if (qAlpha(v) < 128) {
                o[x] = 0xFFFFFFFFu;
                continue;
            }
            // Blend what little transparency is left over white, then keep off the key.
            int a = qAlpha(v);
            // For example, red 100 at alpha 200 becomes (20000 + 14025) / 255, which is 133.
            int r = (qRed(v) * a + 255 * (255 - a)) / 255;
            int g = (qGreen(v) * a + 255 * (255 - a)) / 255;
            int b = (qBlue(v) * a + 255 * (255 - a)) / 255;
            if (r == 255 && g == 255 && b == 255) b = 254;
            o[x] = qRgb(r, g, b);
        }
    }
    return out;
}

// An amount of 0 gives plain grey and 1 gives the target colour: grey 100 towards 240 at 0.5 is
// 170. The amount is not clamped, so keep it within 0 to 1. Alpha is kept.
QImage SkinPaint::Disabled(const QImage& img, const QColor& towards, double amount) {
    QImage out = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            QRgb v = line[x];
            int grey = qGray(v);
            int r = int(grey + (towards.red() - grey) * amount);
            int g = int(grey + (towards.green() - grey) * amount);
            int b = int(grey + (towards.blue() - grey) * amount);
            line[x] = qRgba(r, g, b, qAlpha(v));
        }
    }
    return out;
}

QImage SkinPaint::Strip(int cellW, int cellH,
                        const std::function<void(QImage& cell, int state)>& paintCell) {
    QImage strip(cellW * 4, cellH, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    for (int s = 0; s < 4; ++s) {
        // Each state is painted in a picture of its own, so the callback works from 0,0 and cannot
        // spill into the neighbouring cell. It starts from opaque white.
        QImage cell(cellW, cellH, QImage::Format_RGB32);
        cell.fill(Qt::white);
        paintCell(cell, s);
        p.drawImage(s * cellW, 0, cell);
    }
    p.end();
    return strip;
}
