#pragma once
// What a control's paint leaves on its window is a function of the control's look and of the
// pixels beneath it. Qt lays a control's text out anew at every paint, which costs far more than
// comparing those pixels and copying a picture: a KeptPicture keeps what the control's last
// paint left, with the pixels it was painted over and the part of the control that paint
// covered, and shows it again for a paint within that part while the control's look (the caller
// compares it) and those pixels are unchanged. Only for paints onto an unscaled 32-bit raster
// window; anything else is painted by the control itself. The pictures cost memory: about twice
// a control's area in pixels, once for a control on one colour.
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <utility>
#include <vector>

class KeptPicture {
public:
    // Shows the kept picture of `widget` when `sameLook`, the pixels beneath are those it was
    // kept over and `region` lies within the part painted then; else runs `ownPaint` (the
    // control's own painting of `region`) and keeps what it painted. TRUE when a paint was kept:
    // the caller then keeps the look it painted with.
    template <class OwnPaint>
    bool Paint(QWidget* widget, const QRegion& region, bool sameLook, OwnPaint&& ownPaint) {
        const Target target = ShowKept(widget, region, sameLook);
        if (target.shown) return false;
        QImage beneath = target.window ? target.window->copy(target.area) : QImage();
        std::forward<OwnPaint>(ownPaint)();
        if (beneath.isNull()) return false;
        Keep(std::move(beneath), target.window->copy(target.area), target.at, region);
        return true;
    }

    void Drop();

    // On by default; tests turn it off to compare with the controls' own painting.
    static void SetEnabled(bool keep);
    static bool Enabled();
    // How often a kept picture was shown instead of a paint.
    static int Reused();

private:
    struct Target {
        QImage* window = nullptr;
        QRect area;    // the part of the widget within the window, in the window
        QPoint at;     // and where it starts in the widget
        bool shown = false;
    };
    Target ShowKept(QWidget* widget, const QRegion& region, bool sameLook);
    void Keep(QImage beneath, QImage painted, QPoint at, const QRegion& region);
    bool IsBeneath(const QImage& window, const QRect& area) const;

    QImage m_beneath;          // what lay beneath, unless it was one colour
    std::vector<QRgb> m_flat;  // else one row of that colour
    QImage m_painted;          // the pixels after the paint, valid within m_part
    QPoint m_at;               // where they start in the widget
    QRegion m_part;
};
