#pragma once
// A bitmap for memory device contexts: a 32-bit QImage. Skin bitmaps arrive as QImage and can be
// drawn straight from the image (Dc::BitBlt) or attached here.
#include "WinTypes.h"

#include <QImage>

class Dc;

class Bitmap {
public:
    Bitmap() = default;
    explicit Bitmap(const QImage& image) { Attach(image); }

    // A w x h bitmap, black, for drawing off screen.
    BOOL CreateCompatibleBitmap(Dc*, int width, int height) {
        if (width <= 0 || height <= 0) return FALSE;
        m_image = QImage(width, height, QImage::Format_RGB32);
        m_image.fill(Qt::black);
        return TRUE;
    }
    void Attach(const QImage& image) { m_image = image; }
    void DeleteObject() { m_image = QImage(); }
    bool IsNull() const { return m_image.isNull(); }
    Size GetSize() const { return Size{m_image.width(), m_image.height()}; }
    QImage& Image() { return m_image; }
    const QImage& Image() const { return m_image; }

private:
    QImage m_image;
};
