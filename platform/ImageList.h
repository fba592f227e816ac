#pragma once
// An image list: pictures of one size, each kept with its mask colour already left out, as the
// client's 24-bit lists with a mask hold them (the application's 16 x 16 icons with white as
// the transparent colour, the skinned tree's 11 x 11 expand buttons with 0x00FFFF). Drawing
// always leaves the masked pixels out (ILD_TRANSPARENT).
#include "WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>

class Dc;

constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;

class ImageList {
public:
    ImageList() = default;

    // An empty list of cx x cy pictures. The flags, initial size and growth are accepted as the
    // client passes them; the list grows as needed.
    BOOL Create(int cx, int cy, UINT flags = ILC_COLOR24 | ILC_MASK, int initial = 0, int grow = 1);
    // A list of cx x cy pictures made from the images, with the mask colour left out.
    static ImageList FromImages(const QList<QImage>& images, COLORREF mask, int cx = 16, int cy = 16);
    void DeleteImageList();
    bool IsCreated() const { return m_cx > 0; }

    // Adds the picture with its mask colour left out; a picture wider than the list's width
    // is cut into several pictures, left to right, as the original did with strips. Returns
    // the index of the first, -1 for a null image or a list not created.
    int Add(const QImage& image, COLORREF mask);
    // Adds the icon at the list's size; -1 when the icon is null.
    int Add(const QIcon& icon);
    int GetImageCount() const { return int(m_images.size()); }
    Size GetImageSize() const { return Size{m_cx, m_cy}; }

    // Draws picture `index` with its top-left corner at pt. FALSE for a bad index.
    BOOL Draw(Dc* dc, int index, Point pt, UINT style = ILD_TRANSPARENT) const;
    // The picture, ARGB with the masked pixels transparent; a null image for a bad index.
    QImage Image(int index) const;
    QPixmap Pixmap(int index) const;

private:
    int m_cx = 0;
    int m_cy = 0;
    QList<QImage> m_images;
};
