#pragma once
// A list of equally sized small pictures addressed by index, as lists and trees show them next
// to their items. Pictures come from skin bitmaps (a strip of cells, with a colour that stays
// transparent) or from icons. Drawing always leaves the transparent pixels out
// (ILD_TRANSPARENT), as the client's 24-bit lists with a mask draw.
#include "WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

#include <vector>

class Dc;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class ImageList {
public:
    // Empty list of cx x cy pictures. The flags, initial size and growth are accepted as the
    // client passes them; the list grows as needed.
    BOOL Create(int cx, int cy);
    BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
    // A list of cx x cy pictures made from the images, with the mask colour left out.
    static ImageList FromImages(const QList<QImage>& images, COLORREF mask, int cx = 16, int cy = 16);
    bool IsCreated() const { return m_size.cx > 0 && m_size.cy > 0; }

    // Cuts the image into cells of the list's width (one cell when it is narrower) and adds
    // them; pixels of the mask colour become transparent. Index of the first, -1 on failure.
    int Add(const QImage& image, COLORREF mask);
    // Adds the icon at the list's size; -1 when the icon is null.
    int Add(const QIcon& icon);
    int GetImageCount() const { return int(m_images.size()); }
    Size GetImageSize() const { return m_size; }
    void DeleteImageList() { m_images.clear(); }

    // The picture, or a null pixmap (image) for a bad index.
    QPixmap Pixmap(int index) const;
    QImage Image(int index) const;
    // Draws picture `index` with its top-left corner at pt.
    BOOL Draw(Dc* dc, int index, Point pt) const;
    BOOL Draw(Dc* dc, int index, Point pt, UINT style) const;

private:
    Size m_size;
    std::vector<QPixmap> m_images;
};
