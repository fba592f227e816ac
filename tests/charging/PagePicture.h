#pragma once
// What the charging pages' pictures are checked with: where a list's cell stands on its page,
// whether it is inside the picture, and whether something is written inside a rectangle.
#include "ListCtrl.h"
#include "ListView.h"
#include "Wnd.h"

#include <QImage>
#include <QRect>

namespace page_picture {

// The cell's rectangle in page coordinates, or an empty one when it is not shown.
inline Rect CellOnPage(Wnd& page, ListCtrl& list, int row, int column) {
    Rect cell;
    if (!list.GetSubItemRect(row, column, LVIR_LABEL, cell)) return {};
    const QPoint topLeft =
        list.View()->viewport()->mapTo(page.GetWidget(), QPoint(cell.left, cell.top) - list.View()->AreaOffset());
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + cell.Width(), topLeft.y() + cell.Height()};
}

// A shown rectangle wholly inside the picture.
inline bool InsidePicture(const QImage& shot, const Rect& r) {
    return r.Width() > 0 && shot.rect().contains(QRect(r.left, r.top, r.Width(), r.Height()));
}

// The pixels inside the rectangle (its edge left out) darker than `grey`: something is written
// there.
inline int DarkPixels(const QImage& shot, const Rect& r, int grey) {
    int dark = 0;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        for (int y = r.top + 1; y < r.bottom - 1; ++y) dark += qGray(shot.pixel(x, y)) < grey;
    }
    return dark;
}

}  // namespace page_picture
