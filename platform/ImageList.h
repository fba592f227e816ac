#pragma once
// A list of equally sized small pictures addressed by index, as lists and trees show them next
// to their items. Pictures come from skin bitmaps (a strip of cells, with a colour that stays
// transparent) or from icons.
#include "WinTypes.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <vector>

class Dc;

class ImageList {
public:
    // Empty list of cx x cy pictures.
    BOOL Create(int cx, int cy);
    bool IsCreated() const { return m_size.cx > 0 && m_size.cy > 0; }

    // Cuts the image into cells of the list's width (one cell when it is narrower) and adds
    // them; pixels of the mask colour become transparent. Index of the first, -1 on failure.
    int Add(const QImage& image, COLORREF mask);
    // Adds the icon at the list's size; -1 when the icon is null.
    int Add(const QIcon& icon);
    int GetImageCount() const { return int(m_images.size()); }
    Size GetImageSize() const { return m_size; }
    void DeleteImageList() { m_images.clear(); }

    // The picture, or a null pixmap for a bad index.
    QPixmap Pixmap(int index) const;
    // Draws picture `index` with its top-left corner at pt.
    BOOL Draw(Dc* dc, int index, Point pt) const;

private:
    Size m_size;
    std::vector<QPixmap> m_images;
};
