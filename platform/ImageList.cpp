#include "ImageList.h"

#include "Dc.h"

#include <QPainter>

BOOL ImageList::Create(int cx, int cy, UINT, int, int) {
    if (cx <= 0 || cy <= 0) return FALSE;
    m_cx = cx;
    m_cy = cy;
    m_images.clear();
    return TRUE;
}

ImageList ImageList::FromImages(const QList<QImage>& images, COLORREF mask, int cx, int cy) {
    ImageList list;
    list.Create(cx, cy);
    for (const QImage& image : images) list.Add(image, mask);
    return list;
}

void ImageList::DeleteImageList() {
    m_images.clear();
    m_cx = m_cy = 0;
}

int ImageList::Add(const QImage& image, COLORREF mask) {
    if (image.isNull() || !IsCreated()) return -1;
    const QRgb key = qRgb(GetRValue(mask), GetGValue(mask), GetBValue(mask)) & 0xFFFFFF;
    const int first = int(m_images.size());
    const int cells = std::max(1, image.width() / m_cx);
    for (int c = 0; c < cells; ++c) {
        QImage cell(m_cx, m_cy, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        const QImage src = image.copy(c * m_cx, 0, m_cx, m_cy).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < std::min(m_cy, src.height()); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
            auto* out = reinterpret_cast<QRgb*>(cell.scanLine(y));
            for (int x = 0; x < std::min(m_cx, src.width()); ++x) {
                out[x] = (in[x] & 0xFFFFFF) == key ? 0 : (in[x] | 0xFF000000);
            }
        }
        m_images.push_back(cell);
    }
    return first;
}

BOOL ImageList::Draw(Dc* dc, int index, Point pt, UINT) const {
    if (!dc || index < 0 || index >= m_images.size()) return FALSE;
    QPainter* painter = dc->Painter();
    if (!painter) return FALSE;
    painter->drawImage(QPoint(pt.x, pt.y), m_images[index]);
    return TRUE;
}

QImage ImageList::Image(int index) const {
    if (index < 0 || index >= m_images.size()) return QImage();
    return m_images[index];
}

int ImageList::Add(const QIcon& icon) {
    if (icon.isNull() || !IsCreated()) return -1;
    QImage image = icon.pixmap(m_cx, m_cy).toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() != QSize(m_cx, m_cy)) {
        QImage cell(m_cx, m_cy, QImage::Format_ARGB32);
        cell.fill(Qt::transparent);
        QPainter p(&cell);
        p.drawImage(QPoint((m_cx - image.width()) / 2, (m_cy - image.height()) / 2), image);
        image = cell;
    }
    m_images.push_back(image);
    return int(m_images.size()) - 1;
}

QPixmap ImageList::Pixmap(int index) const {
    if (index < 0 || index >= m_images.size()) return QPixmap();
    return QPixmap::fromImage(m_images[index]);
}
