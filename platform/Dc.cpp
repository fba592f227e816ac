/*
 * Paints GDI-style calls through a QPainter that Begin opens at the first drawing call and End
 * closes. The selected bitmap is the target if there is one, otherwise the device given at
 * construction. Selected pens, brushes, fonts and bitmaps are borrowed pointers, so they must stay
 * alive while selected; pen, brush and colours are read at each draw, while the font is also
 * pushed into an open painter. Plain rectangles, outlines and straight one-pixel lines go through
 * FillOpaque, and whole-area fills are recorded by NoteFill. Text measuring needs no painter, so
 * it works before a target exists.
 */
#include "Dc.h"

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GbkText.h"
#include "Pen.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QPaintEngine>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

Qt::PenStyle ToPenStyle(int style) {
    switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// Images with their key colour made transparent, by source image and key, so that repainting
// the same skin bitmap does not convert it again.
struct KeyedEntry {
    // QImage gives changed pixels a new cache key, so an edited bitmap misses its old entry and is
    // converted again.
    qint64 cacheKey;
    COLORREF key;
    bool operator==(const KeyedEntry&) const = default;
};
size_t qHash(const KeyedEntry& k, size_t seed = 0) { return ::qHash(k.cacheKey, seed) ^ k.key; }

// The result refers into the cache, so it must be used before the next call: another miss may
// clear or rehash the table.
const QImage& KeyedImage(const QImage& src, COLORREF key) {
    static QHash<KeyedEntry, QImage> cache;
    const KeyedEntry entry{src.cacheKey(), key};
    auto it = cache.find(entry);
    if (it != cache.end()) return *it;
    // Checked before inserting, so the table holds at most 65 images; then all are dropped at
    // once, and those still in use are rebuilt on their next draw.
    if (cache.size() > 64) cache.clear();
    QImage keyed = src.convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in the low byte and QRgb in the third, so pure red turns from 0x0000FF
    // into 0xFF0000. Alpha is masked off here and in the comparison below.
    const QRgb rgbKey = qRgb(GetRValue(key), GetGValue(key), GetBValue(key)) & 0xFFFFFF;
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == rgbKey) line[x] = 0;
        }
    }
    return *cache.insert(entry, std::move(keyed));
}

int Sign(int v) { return (v > 0) - (v < 0); }

// A one-pixel outline of `r`, each pixel filled once: the top and bottom rows, then the sides
// between them.
void FillOutline(QPainter* painter, const QRect& r, const QColor& color) {
    // The height and width checks keep thin rectangles from being filled twice: one row high gives
    // only the top line, one column wide only the left side. A 4 by 3 outline fills 4 + 4 + 1 + 1
    // = 10 pixels.
    Dc::FillOpaque(painter, QRect(r.left(), r.top(), r.width(), 1), color);
    if (r.height() > 1) Dc::FillOpaque(painter, QRect(r.left(), r.bottom(), r.width(), 1), color);
    if (r.height() > 2) {
        Dc::FillOpaque(painter, QRect(r.left(), r.top() + 1, 1, r.height() - 2), color);
        if (r.width() > 1) Dc::FillOpaque(painter, QRect(r.right(), r.top() + 1, 1, r.height() - 2), color);
    }
}

// Beyond this many rectangles in the region the parts cost more than the clip does.
constexpr int kFillOpaqueMaxParts = 32;

}  // namespace

void Dc::FillOpaque(QPainter* painter, const QRect& rect, const QColor& color) {
    // Under a clip of one rectangle Qt fills rows directly; under a region of several it first
    // cuts the whole region into spans, once per painter, then fills span by span. Each part of
    // the fill within one of the region's rectangles is filled under that rectangle alone.
    QPaintEngine* engine = painter->paintEngine();
    const QTransform& device = painter->deviceTransform();
    const QPainter::CompositionMode mode = painter->compositionMode();
    // Splitting gives the same pixels only for an opaque colour, plain painting and a pure shift.
    // A clip set on the painter itself also rules it out, because the loop below replaces the
    // clip.
    if (!engine || engine->type() != QPaintEngine::Raster || painter->hasClipping() ||
        device.type() > QTransform::TxTranslate || painter->opacity() < 1.0 || color.alpha() != 255 ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)) {
        painter->fillRect(rect, color);
        return;
    }
    const QRegion clip = engine->systemClip();
    const int parts = clip.rectCount();
    const bool whole = device.dx() == std::floor(device.dx()) && device.dy() == std::floor(device.dy());
    // With one rectangle there is nothing to split. A fractional shift would put the edges between
    // pixels, where cutting at whole pixels could change the result.
    if (parts < 2 || parts > kFillOpaqueMaxParts || !whole) {
        painter->fillRect(rect, color);
        return;
    }
    const QPoint shift(qRound(device.dx()), qRound(device.dy()));
    // The system clip is in device pixels, so the rectangle is moved there for the intersection
    // and each piece is moved back for painting. With a shift of (10,5), a 20 by 20 fill at the
    // origin meets a part covering columns 0 to 14 in device columns 10 to 14, painted as columns
    // 0 to 4.
    const QRect target = rect.normalized().translated(shift);
    for (const QRect& part : clip) {
        const QRect piece = target & part;
        if (piece.isEmpty()) continue;
        painter->save();
        painter->setClipRect(piece.translated(-shift), Qt::ReplaceClip);
        painter->fillRect(piece.translated(-shift), color);
        // Takes the temporary clip off again; left on, it would cut later drawing and make
        // NoteFill reject the fill.
        painter->restore();
    }
}

Dc::Dc() = default;

Dc::Dc(QPaintDevice* device) : m_device(device) {}

// Closes the painter while the target should still exist: a QPainter must end before its device is
// destroyed.
Dc::~Dc() { End(); }

const QFont& Dc::DefaultFont() {
    static const QFont font = MakeFont(QStringLiteral("宋体"), 12, FW_NORMAL);
    return font;
}

// Safe to repeat: an active painter is kept with its transform and clip. Returns false with no
// target or when Qt cannot paint on it, and the painter is then discarded so that a later call can
// try again.
bool Dc::Begin() {
    if (m_painter && m_painter->isActive()) return true;
    QPaintDevice* device = m_bitmap ? static_cast<QPaintDevice*>(&m_bitmap->Image()) : m_device;
    if (!device) return false;
    if (!m_painter) m_painter.emplace();
    if (!m_painter->begin(device)) {
        m_painter.reset();
        return false;
    }
    // A new painter starts with the device's font, so a font selected earlier has to be applied
    // here.
    m_painter->setFont(CurrentFont());
    return true;
}

void Dc::End() {
    if (m_painter) {
        if (m_painter->isActive()) m_painter->end();
        m_painter.reset();
    }
}

// Null when painting cannot start. The pointer is good only until End runs, which selecting a
// bitmap also causes.
QPainter* Dc::Painter() { return Begin() ? &*m_painter : nullptr; }

const QFont& Dc::CurrentFont() const { return m_font ? m_font->GetQFont() : DefaultFont(); }

// The argument is not used. With device and bitmap both cleared, Begin fails until a bitmap is
// selected; the selected pen, brush and font stay.
BOOL Dc::CreateCompatibleDC(Dc*) {
    End();
    m_device = nullptr;
    m_bitmap = nullptr;
    return TRUE;
}

Bitmap* Dc::SelectObject(Bitmap* bitmap) {
    Bitmap* previous = m_bitmap;
    // An open painter is bound to the old image, so it is closed before the switch and the next
    // draw opens one on the new target. Selecting null goes back to the device, if any.
    End();
    m_bitmap = bitmap;
    return previous;
}

const Font* Dc::SelectObject(const Font* font) {
    const Font* previous = m_font;
    m_font = font;
    if (m_painter && m_painter->isActive()) m_painter->setFont(CurrentFont());
    return previous;
}

const Pen* Dc::SelectObject(const Pen* pen) {
    const Pen* previous = m_pen;
    m_pen = pen;
    // A null pointer here means the default pen, solid black and one pixel wide; drawing no line
    // at all is the separate flag set by SelectStockObject.
    m_nullPen = false;
    return previous;
}

const Brush* Dc::SelectObject(const Brush* brush) {
    const Brush* previous = m_brush;
    m_brush = brush;
    // As with pens, a null pointer is not the null brush: Rectangle then fills with white.
    m_nullBrush = false;
    return previous;
}

void Dc::SelectStockObject(int index) {
    if (index == NULL_BRUSH) {
        m_brush = nullptr;
        m_nullBrush = true;
    } else if (index == NULL_PEN) {
        m_pen = nullptr;
        m_nullPen = true;
    }
}

COLORREF Dc::SetTextColor(COLORREF color) { return std::exchange(m_textColor, color); }
COLORREF Dc::SetBkColor(COLORREF color) { return std::exchange(m_bkColor, color); }
int Dc::SetBkMode(int mode) { return std::exchange(m_bkMode, mode); }

// Only a context with a non-null bitmap selected can be a source; one that paints on a device
// yields null, and the copying calls return FALSE.
const QImage* Dc::SourceImage(Dc* src) const {
    if (!src || !src->m_bitmap || src->m_bitmap->IsNull()) return nullptr;
    return &src->m_bitmap->Image();
}

// The raster operation is ignored: pixels are drawn with the painter's current composition mode.
BOOL Dc::BitBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY, DWORD) {
    if (src.isNull() || !Begin()) return FALSE;
    m_painter->drawImage(QPoint(x, y), src, QRect(srcX, srcY, width, height));
    return TRUE;
}

BOOL Dc::BitBlt(int x, int y, int width, int height, Dc* src, int srcX, int srcY, DWORD rop) {
    const QImage* image = SourceImage(src);
    if (!image) return FALSE;
    if (src == this) {
        // Source and target are the same image and may overlap, as when scrolling, so the source
        // area is copied first. The copy starts at its own origin, hence the source offset of 0, 0
        // in the next call.
        const QImage copy = image->copy(srcX, srcY, width, height);
        return BitBlt(x, y, width, height, copy, 0, 0, rop);
    }
    return BitBlt(x, y, width, height, *image, srcX, srcY, rop);
}

BOOL Dc::StretchBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD) {
    // Negative sizes are refused with FALSE, so this call does not mirror an image.
    if (src.isNull() || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || !Begin()) return FALSE;
    m_painter->drawImage(QRect(x, y, width, height), src, QRect(srcX, srcY, srcWidth, srcHeight));
    return TRUE;
}

BOOL Dc::StretchBlt(int x, int y, int width, int height, Dc* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop) {
    const QImage* image = SourceImage(src);
    if (!image) return FALSE;
    return StretchBlt(x, y, width, height, *image, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL Dc::TransparentBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY,
                        int srcWidth, int srcHeight, COLORREF key) {
    if (src.isNull() || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0 || !Begin()) return FALSE;
    // The key colour is removed at the source's own size, before any scaling, so the exact
    // comparison sees unblended pixels.
    m_painter->drawImage(QRect(x, y, width, height), KeyedImage(src, key), QRect(srcX, srcY, srcWidth, srcHeight));
    return TRUE;
}

BOOL Dc::GradientFill(const Rect& rect, COLORREF left, COLORREF right) {
    if (rect.IsRectEmpty() || !Begin()) return FALSE;
    // The end colour sits on the last painted column: for a rectangle from 0 to 100 the gradient
    // runs from 0 to 99.
    QLinearGradient gradient(rect.left, 0, rect.right - 1, 0);
    gradient.setColorAt(0, ToQColor(left));
    gradient.setColorAt(1, ToQColor(right));
    m_painter->fillRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), gradient);
    return TRUE;
}

void Dc::FillSolidRect(const Rect& rect, COLORREF color) {
    // The background colour changes even when nothing is painted, and later opaque text uses it.
    m_bkColor = color;
    if (rect.IsRectEmpty() || !Begin()) return;
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    FillOpaque(&*m_painter, r, ToQColor(color));
    NoteFill(r);
}

void Dc::NoteCovered(const Rect& rect) {
    // Begin is needed even though nothing is painted, because NoteFill reads the painter's state
    // without checking that there is one.
    if (!rect.IsRectEmpty() && Begin()) NoteFill(QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

// Records when a single fill covers the whole device. Partial fills are not added up: on a 200 by
// 100 device, rows 0 to 59 and then rows 60 to 99 leave the flag unset. Clipped, translucent,
// scaled or specially composed painting does not count, since old pixels could remain.
void Dc::NoteFill(const QRect& rect) {
    if (m_coveredWhole) return;
    const QPainter& p = *m_painter;
    const QPainter::CompositionMode mode = p.compositionMode();
    if (p.hasClipping() || p.opacity() < 1.0 || p.transform().type() > QTransform::TxTranslate ||
        (mode != QPainter::CompositionMode_SourceOver && mode != QPainter::CompositionMode_Source)) {
        return;
    }
    const QPaintDevice* device = p.device();
    m_coveredWhole = device && p.transform().mapRect(rect).contains(QRect(0, 0, device->width(), device->height()));
}

void Dc::FillSolidRect(int x, int y, int cx, int cy, COLORREF color) {
    FillSolidRect(Rect{x, y, x + cx, y + cy}, color);
}

void Dc::FillRect(const Rect& rect, const Brush* brush) {
    // Without a brush nothing is painted, unlike Rectangle, which falls back to white.
    if (!brush || brush->IsNull() || rect.IsRectEmpty() || !Begin()) return;
    const QRect r(rect.left, rect.top, rect.Width(), rect.Height());
    FillOpaque(&*m_painter, r, ToQColor(brush->Color()));
    NoteFill(r);
}

void Dc::FrameRect(const Rect& rect, const Brush* brush) {
    if (!brush || brush->IsNull() || rect.IsRectEmpty() || !Begin()) return;
    FillOutline(&*m_painter, QRect(rect.left, rect.top, rect.Width(), rect.Height()), ToQColor(brush->Color()));
}

void Dc::DrawFocusRect(const Rect& rect) {
    if (rect.Width() < 1 || rect.Height() < 1 || !Begin()) return;
    DrawFocusRect(&*m_painter, QRect(rect.left, rect.top, rect.Width(), rect.Height()));
}

// Inverts every second pixel of the border, so drawing the same rectangle again restores what was
// there. For this each point may be listed only once: a repeated one would invert twice and
// vanish, hence the checks for single rows and columns and the sides that leave out the corners.
void Dc::DrawFocusRect(QPainter* painter, const QRect& rect) {
    if (!painter || rect.width() < 1 || rect.height() < 1) return;
    QList<QPoint> dots;
    const auto dot = [&dots](int x, int y) {
        // The pattern follows the coordinates, not the rectangle's corner. A 4 by 3 rectangle at
        // the origin gets (0,0), (2,0), (0,2), (2,2) and (3,1).
        if (((x + y) & 1) == 0) dots.append(QPoint(x, y));
    };
    for (int x = rect.left(); x <= rect.right(); ++x) {
        dot(x, rect.top());
        if (rect.bottom() != rect.top()) dot(x, rect.bottom());
    }
    for (int y = rect.top() + 1; y < rect.bottom(); ++y) {
        dot(rect.left(), y);
        if (rect.right() != rect.left()) dot(rect.right(), y);
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter->setPen(QPen(Qt::white, 0));
    painter->drawPoints(dots.constData(), int(dots.size()));
    // Left in XOR mode, the painter would spoil the drawing that follows.
    painter->restore();
}

// A solid pen of one pixel, painted without scaling or smoothing: its straight lines along a
// row or a column cover exactly the pixels of one-pixel rectangles, which are filled directly.
// Qt strokes such a line pixel by pixel, a span per pixel along a row (a list's border, 850
// pixels wide, cost as much as painting its rows).
bool Dc::PenIsOnePixelFill() const {
    // The painter must already be open. No selected pen counts as the default one, and a width of
    // 0 as one pixel.
    const int width = m_pen ? m_pen->Width() : 1;
    const int style = m_pen ? m_pen->Style() : PS_SOLID;
    return width <= 1 && style == PS_SOLID && m_painter->transform().type() <= QTransform::TxTranslate &&
           !m_painter->testRenderHint(QPainter::Antialiasing);
}

// Right and bottom lie outside the figure. The interior is filled over the full area first, and
// the outline is painted on top of it.
BOOL Dc::Rectangle(int left, int top, int right, int bottom) {
    if (right <= left || bottom <= top || !Begin()) return FALSE;
    const bool fill = !m_nullBrush && !(m_brush && m_brush->IsNull());
    const bool outline = !m_nullPen && !(m_pen && m_pen->Style() == PS_NULL);
    if (fill) {
        const COLORREF c = m_brush ? m_brush->Color() : RGB(255, 255, 255);
        FillOpaque(&*m_painter, QRect(left, top, right - left, bottom - top), ToQColor(c));
    }
    if (outline) {
        const COLORREF c = m_pen ? m_pen->Color() : RGB(0, 0, 0);
        QPen pen(ToQColor(c), m_pen ? m_pen->Width() : 1, ToPenStyle(m_pen ? m_pen->Style() : PS_SOLID));
        // A cosmetic pen keeps its one-pixel width when the painter is scaled.
        if (pen.width() <= 1) pen.setCosmetic(true);
        m_painter->setPen(pen);
        m_painter->setBrush(Qt::NoBrush);
        const int w = right - left;
        const int h = bottom - top;
        if (w > 2 && h > 2 && PenIsOnePixelFill()) {
            FillOutline(&*m_painter, QRect(left, top, w, h), ToQColor(c));
        } else {
            // Qt's outline reaches one pixel beyond the given size, so a 10 by 5 figure is passed
            // as 9 by 4 to cover columns 0 to 9 and rows 0 to 4.
            m_painter->drawRect(QRect(left, top, w - 1, h - 1));
        }
    }
    return TRUE;
}

Point Dc::MoveTo(int x, int y) { return std::exchange(m_pos, Point{x, y}); }

BOOL Dc::LineTo(int x, int y) {
    const Point from = m_pos;
    // The position moves even when nothing is drawn, so a chain of lines continues from the right
    // point after a null pen or a failed Begin; both still return TRUE.
    m_pos = Point{x, y};
    if (m_nullPen || (m_pen && m_pen->Style() == PS_NULL) || !Begin()) return TRUE;
    const int dx = x - from.x;
    const int dy = y - from.y;
    if (dx == 0 && dy == 0) return TRUE;
    // The end point is not drawn: stop one pixel short along the longer axis.
    int ex, ey;
    if (std::abs(dx) >= std::abs(dy)) {
        ex = x - Sign(dx);
        // Multiplies before dividing to keep the slope in whole numbers: from (0,0) to (10,5) the
        // last pixel is x = 9, y = 9 * 5 / 10 = 4.
        ey = from.y + (dx ? (ex - from.x) * dy / dx : 0);
    } else {
        ey = y - Sign(dy);
        ex = from.x + (dy ? (ey - from.y) * dx / dy : 0);
    }
    const COLORREF c = m_pen ? m_pen->Color() : RGB(0, 0, 0);
    QPen pen(ToQColor(c), m_pen ? m_pen->Width() : 1, ToPenStyle(m_pen ? m_pen->Style() : PS_SOLID));
    if (pen.width() <= 1) pen.setCosmetic(true);
    m_painter->setPen(pen);
    // True when exactly one coordinate changes. Near-vertical lines can qualify too: from (0,0) to
    // (1,10) the last pixel is (0,9), a plain column. A single pixel or a slanted line goes to
    // drawLine.
    if ((ex == from.x) != (ey == from.y) && PenIsOnePixelFill()) {
        FillOpaque(&*m_painter,
                   QRect(QPoint(std::min(from.x, ex), std::min(from.y, ey)),
                         QPoint(std::max(from.x, ex), std::max(from.y, ey))),
                   ToQColor(c));
        return TRUE;
    }
    m_painter->drawLine(from.x, from.y, ex, ey);
    return TRUE;
}

int Dc::DrawText(const QByteArray& gbk, Rect* rect, UINT format) {
    return DrawTextW(GbkText::ToUnicode(gbk), rect, format);
}

// Returns the text height, or 0 without a rectangle or a target. With DT_CALCRECT it only resizes
// the rectangle and paints nothing.
int Dc::DrawTextW(const QString& text, Rect* rect, UINT format) {
    if (!rect) return 0;
    const QFont& font = CurrentFont();
    const QFontMetrics fm(font);
    const bool single = format & DT_SINGLELINE;
    int flags = 0;
    if (format & DT_CENTER) flags |= Qt::AlignHCenter;
    else if (format & DT_RIGHT) flags |= Qt::AlignRight;
    else flags |= Qt::AlignLeft;
    // Vertical centring and bottom alignment apply to single-line text only; other text starts at
    // the top.
    if (single && (format & DT_VCENTER)) flags |= Qt::AlignVCenter;
    else if (single && (format & DT_BOTTOM)) flags |= Qt::AlignBottom;
    else flags |= Qt::AlignTop;
    if (single) flags |= Qt::TextSingleLine;
    else if (format & DT_WORDBREAK) flags |= Qt::TextWordWrap;
    if (!(format & DT_NOPREFIX)) flags |= Qt::TextShowMnemonic;
    if (format & DT_NOCLIP) flags |= Qt::TextDontClip;

    QString shown = text;
    // Measuring skips the shortening, so that the caller learns the full width.
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT)) {
        shown = fm.elidedText(text, Qt::ElideRight, std::max(0, rect->Width()),
                              flags & Qt::TextShowMnemonic);
    }
    const QRect area(rect->left, rect->top, rect->Width(), rect->Height());
    if (format & DT_CALCRECT) {
        if (flags & Qt::TextWordWrap) {
            // Wrapped text keeps the given width and only the bottom edge moves; the large height
            // leaves room for the lines to run on.
            const QRect bounds = fm.boundingRect(QRect(area.left(), area.top(), area.width(), 32767),
                                                 Qt::AlignLeft | Qt::AlignTop | (flags & ~Qt::AlignHorizontal_Mask &
                                                                                 ~Qt::AlignVertical_Mask),
                                                 shown);
            rect->bottom = rect->top + bounds.height();
            return bounds.height();
        }
        // As the original measured: the widest line's advance, one text height per line.
        QString plain = shown;
        if (flags & Qt::TextShowMnemonic) {
            QString stripped;
            for (int i = 0; i < plain.size(); ++i) {
                // Drops the mark and keeps the character after it, so "a&&b&" measures as "a&b&":
                // a mark at the very end stays.
                if (plain[i] == QLatin1Char('&') && i + 1 < plain.size()) ++i;
                stripped += plain[i];
            }
            plain = stripped;
        }
        // Empty text still gives one empty line, so its width is 0 and its height one line.
        const QStringList lines = single ? QStringList{plain} : plain.split(QLatin1Char('\n'));
        int width = 0;
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            width = std::max(width, fm.horizontalAdvance(line));
        }
        const int height = int(lines.size()) * fm.height();
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }
    if (!Begin()) return 0;
    const QRect bounds = m_painter->boundingRect(area, flags, shown);
    if (m_bkMode == OPAQUE) {
        // The background goes behind the text alone, not the whole rectangle, and must be painted
        // before the text.
        m_painter->fillRect((format & DT_NOCLIP) ? bounds : bounds.intersected(area), ToQColor(m_bkColor));
    }
    m_painter->setPen(ToQColor(m_textColor));
    m_painter->drawText(area, flags, shown);
    return bounds.height();
}

BOOL Dc::TextOut(int x, int y, const QByteArray& gbk) { return TextOutW(x, y, GbkText::ToUnicode(gbk)); }

BOOL Dc::TextOutW(int x, int y, const QString& text) {
    if (!Begin()) return FALSE;
    const QFontMetrics fm(CurrentFont());
    if (m_bkMode == OPAQUE) {
        m_painter->fillRect(QRect(x, y, fm.horizontalAdvance(text), fm.height()), ToQColor(m_bkColor));
    }
    m_painter->setPen(ToQColor(m_textColor));
    // Qt places text by its baseline while x and y name the top left corner, so the ascent is
    // added: y = 10 with an ascent of 11 draws at 21.
    m_painter->drawText(QPoint(x, y + fm.ascent()), text);
    return TRUE;
}

Size Dc::GetTextExtent(const QByteArray& gbk) const { return GetTextExtentW(GbkText::ToUnicode(gbk)); }

// Measures the text as one line in the selected font; an ampersand counts as an ordinary character
// here, unlike in DrawTextW.
Size Dc::GetTextExtentW(const QString& text) const {
    const QFontMetrics fm(CurrentFont());
    return Size{fm.horizontalAdvance(text), fm.height()};
}
