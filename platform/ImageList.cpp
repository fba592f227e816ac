/*
 * Turns image strips and icons into pixmaps of one size and gives them out or paints them by
 * index. Create has to succeed before either Add, since the cell size decides how a strip is cut;
 * until then they return -1. Calling Create again empties the list, so earlier indexes no longer
 * hold.
 */
#include "ImageList.h"

#include "Dc.h"

#include <QPainter>

BOOL ImageList::Create(int cx, int cy) {
    if (cx <= 0 || cy <= 0) return FALSE;
    m_size = Size{cx, cy};
    m_images.clear();
    return TRUE;
}

BOOL ImageList::Create(int cx, int cy, UINT, int, int) { return Create(cx, cy); }

ImageList ImageList::FromImages(const QList<QImage>& images, COLORREF mask, int cx, int cy) {
    ImageList list;
    list.Create(cx, cy);
    for (const QImage& image : images) list.Add(image, mask);
    return list;
}

int ImageList::Add(const QImage& image, COLORREF mask) {
    if (!IsCreated() || image.isNull()) return -1;
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    // COLORREF keeps red in its lowest byte, QRgb keeps blue there: 0x000080FF becomes 0xFFFF8000.
    const QRgb key = 0xFF000000u | (uint32_t(GetRValue(mask)) << 16) | (uint32_t(GetGValue(mask)) << 8) |
                     uint32_t(GetBValue(mask));
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Alpha is left out of the comparison, and 0 is a fully transparent pixel.
            if ((line[x] | 0xFF000000u) == key) line[x] = 0;
        }
    }
    // With 16-pixel cells, a strip 70 wide gives 4 and its last 6 columns are dropped; one 10 wide
    // gives 1, which copy() fills up with transparent pixels.
    const int cells = std::max(1, argb.width() / m_size.cx);
    const int first = GetImageCount();
    for (int i = 0; i < cells; ++i) {
        QImage cell = argb.copy(i * m_size.cx, 0, m_size.cx, m_size.cy);
        m_images.push_back(QPixmap::fromImage(cell));
    }
    return first;
}

int ImageList::Add(const QIcon& icon) {
    if (!IsCreated() || icon.isNull()) return -1;
    QPixmap pixmap = icon.pixmap(QSize(m_size.cx, m_size.cy));
    if (pixmap.isNull()) return -1;
    // An icon may hold only smaller pictures and then yields less than was asked; stretching keeps
    // all entries at the list's size.
    if (pixmap.size() != QSize(m_size.cx, m_size.cy)) {
        pixmap = pixmap.scaled(m_size.cx, m_size.cy, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    m_images.push_back(pixmap);
    return GetImageCount() - 1;
}

QPixmap ImageList::Pixmap(int index) const {
    if (index < 0 || index >= GetImageCount()) return QPixmap();
    return m_images[size_t(index)];
}

BOOL ImageList::Draw(Dc* dc, int index, Point pt) const {
    if (!dc || index < 0 || index >= GetImageCount()) return FALSE;
    QPainter* painter = dc->Painter();
    if (!painter) return FALSE;
    painter->drawPixmap(pt.x, pt.y, m_images[size_t(index)]);
    return TRUE;
}

QImage ImageList::Image(int index) const {
    if (index < 0 || index >= GetImageCount()) return QImage();
    return m_images[size_t(index)].toImage();
}

// The style changes nothing: transparent pixels are left out whatever it says.
BOOL ImageList::Draw(Dc* dc, int index, Point pt, UINT) const { return Draw(dc, index, pt); }
