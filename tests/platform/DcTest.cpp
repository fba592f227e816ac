/*
 * Checks Dc by painting into small QImages and reading the pixels back. A test typically builds a
 * canvas, opens a Dc on it in an inner block, draws, and lets the block end before it looks at the
 * image, so the painting is over by then. Shapes and blits are checked at exact pixels on both
 * sides of an edge, and two larger tests paint one scene through Dc and again through a plain
 * QPainter and compare the whole images. Glyph shapes depend on the installed fonts, so text is
 * judged by the bounding box of its ink or by measured extents.
 */
#include "Dc.h"

#include "Bitmap.h"
#include "Brush.h"
#include "Font.h"
#include "GbkText.h"
#include "Pen.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

QImage Canvas(int w, int h, QColor fill = Qt::white) {
    // RGB32 has no alpha to store, so pixels read back opaque and can be compared exactly with
    // plain QColor values.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(fill);
    return img;
}

QColor At(const QImage& img, int x, int y) { return img.pixelColor(x, y); }

// The bounding box of pixels that differ from the background.
QRect Ink(const QImage& img, QColor background = Qt::white) {
    // Starts null, and uniting a null QRect with a pixel gives that pixel, so a blank image
    // returns a null box. QRect::right() and bottom() are the last inked column and row
    // themselves: ink at (3, 4) and (7, 5) gives right() 7 and bottom() 5.
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (img.pixelColor(x, y) != background) box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// The tolerance is inclusive and holds for each colour channel separately; alpha is not compared.
bool Near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

const QColor kBlack(0, 0, 0);
const QColor kWhite(255, 255, 255);

}  // namespace

TEST(Dc, FillSolidRectExcludesRightAndBottomAndSetsTheBackgroundColour) {
    QImage img = Canvas(40, 30);
    {
        Dc dc(&img);
        // Rect holds edges, not a size: {10, 10, 20, 15} covers columns 10 to 19 and rows 10 to
        // 14, which is why the checks below sit at 19 and 20, 14 and 15.
        dc.FillSolidRect(Rect{10, 10, 20, 15}, RGB(0, 0, 255));
        // Asked before the next fill, which brings a different colour.
        EXPECT_EQ(dc.GetBkColor(), RGB(0, 0, 255));
        dc.FillSolidRect(0, 0, 2, 2, RGB(255, 0, 0));
    }
    // COLORREF keeps red in the lowest byte while QRgb keeps blue there, so a value passed on
    // without swapping would come out red here.
    EXPECT_EQ(At(img, 10, 10), QColor(0, 0, 255)) << "COLORREF 0xFF0000 is blue";
    EXPECT_EQ(At(img, 19, 14), QColor(0, 0, 255));
    EXPECT_EQ(At(img, 20, 14), kWhite);
    EXPECT_EQ(At(img, 19, 15), kWhite);
    EXPECT_EQ(At(img, 1, 1), QColor(255, 0, 0));
    EXPECT_EQ(At(img, 2, 1), kWhite);
}

TEST(Dc, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    const QColor grey(128, 128, 128);
    // Grey lets both the black outline and the white inside show; on a white canvas a missing fill
    // would go unnoticed.
    QImage img = Canvas(60, 40, grey);
    Brush red(RGB(255, 0, 0));
    Pen blue(PS_SOLID, 1, RGB(0, 0, 255));
    {
        Dc dc(&img);
        dc.Rectangle(5, 5, 15, 12);  // black pen, white brush by default
        // SelectObject hands back what was selected before. Null means the defaults were still in
        // use, and selecting that null again further down brings the default black pen back, as
        // the pixel at (35, 5) shows.
        const Brush* oldBrush = dc.SelectObject(&red);
        const Pen* oldPen = dc.SelectObject(&blue);
        EXPECT_EQ(oldBrush, nullptr);
        EXPECT_EQ(oldPen, nullptr);
        dc.Rectangle(Rect{20, 5, 30, 12});
        dc.SelectObject(oldPen);
        dc.SelectStockObject(NULL_BRUSH);
        dc.Rectangle(35, 5, 45, 12);
    }
    EXPECT_EQ(At(img, 5, 5), kBlack);
    EXPECT_EQ(At(img, 14, 11), kBlack) << "the outline's last pixels are right - 1, bottom - 1";
    EXPECT_EQ(At(img, 15, 11), grey);
    EXPECT_EQ(At(img, 14, 12), grey);
    EXPECT_EQ(At(img, 8, 8), kWhite);
    EXPECT_EQ(At(img, 20, 5), QColor(0, 0, 255));
    EXPECT_EQ(At(img, 25, 8), QColor(255, 0, 0));
    EXPECT_EQ(At(img, 35, 5), kBlack);
    EXPECT_EQ(At(img, 40, 8), grey) << "the null brush leaves the inside alone";
}

// Outlines and straight lines of a one-pixel solid pen are filled instead of stroked: the
// pixels must be those Qt's stroke gives, at every size, direction and shift.
TEST(Dc, OnePixelOutlinesAndLinesLandOnTheStrokesPixels) {
    const QColor blue(0, 0, 255);
    for (const QPoint shift : {QPoint(0, 0), QPoint(3, -2)}) {
        QImage ours = Canvas(80, 60);
        QImage stroked = Canvas(80, 60);
        Pen pen(PS_SOLID, 1, RGB(0, 0, 255));
        QPen qtPen(blue, 1);
        // A cosmetic pen stays one device pixel wide under any transform.
        qtPen.setCosmetic(true);
        {
            Dc dc(&ours);
            dc.SelectObject(&pen);
            dc.SelectStockObject(NULL_BRUSH);
            // The lines below dereference the painter, so the test has to stop here if there is
            // none.
            ASSERT_NE(dc.Painter(), nullptr);
            dc.Painter()->translate(shift);
            QPainter qt(&stroked);
            qt.translate(shift);
            qt.setPen(qtPen);
            int x = 2;
            for (const QSize size : {QSize(1, 1), QSize(2, 5), QSize(3, 3), QSize(4, 2), QSize(9, 14), QSize(30, 3)}) {
                dc.Rectangle(x, 4, x + size.width(), 4 + size.height());
                // Rectangle leaves out its right and bottom edges, while drawRect with a one-pixel
                // pen covers one column and row more than the QRect's size. Hence the - 1: for 9
                // by 14 both sides paint 9 columns and 14 rows. The 1 by 1 case hands drawRect a
                // QRect of size zero.
                qt.drawRect(QRect(x, 4, size.width() - 1, size.height() - 1));
                // Leaves two clear columns between neighbouring boxes, so a stray pixel of one is
                // not hidden under the next.
                x += size.width() + 2;
            }
            // Lines: along a row and a column both ways, two and one pixel long, and slanted.
            const QLine lines[] = {{5, 30, 40, 30}, {40, 33, 5, 33}, {50, 20, 50, 55}, {53, 55, 53, 20},
                                   {60, 40, 62, 40}, {60, 44, 61, 44}, {66, 40, 66, 41}, {5, 40, 30, 52}};
            // The two ends of an entry must differ, because the longer of dx and dy is the divisor
            // below.
            for (const QLine& l : lines) {
                dc.MoveTo(l.x1(), l.y1());
                dc.LineTo(l.x2(), l.y2());
                // What LineTo always drew: the line stopped one pixel short along its longer axis.
                const int dx = l.x2() - l.x1(), dy = l.y2() - l.y1();
                // drawLine paints both its ends, so the reference end is pulled back by one step
                // along the longer axis, against the direction of travel. (40, 33) to (5, 33) ends
                // at x = 6, and (60, 44) to (61, 44) shrinks to the single pixel (60, 44).
                QPoint end = l.p2();
                if (std::abs(dx) >= std::abs(dy)) {
                    end.setX(l.x2() - (dx > 0 ? 1 : -1));
                    // The shorter axis follows in integer arithmetic that truncates: for (5, 40)
                    // to (30, 52), x stops at 29 and y is 40 + 24 * 12 / 25 = 51.
                    end.setY(l.y1() + (end.x() - l.x1()) * dy / dx);
                } else {
                    end.setY(l.y2() - (dy > 0 ? 1 : -1));
                    end.setX(l.x1() + (end.y() - l.y1()) * dx / dy);
                }
                qt.drawLine(l.p1(), end);
            }
        }
        EXPECT_TRUE(ours == stroked) << "shifted by " << shift.x() << "," << shift.y();
    }
}

namespace {

// What a window's paint region looks like once Qt has cut its opaque children out of it.
QRegion RegionWithHoles(const QRect& whole, std::initializer_list<QRect> holes) {
    // Subtracting splits the region into rectangles that do not overlap. The 90 by 70 area less
    // one hole in its middle becomes four: a band above, a piece on either side and a band below.
    QRegion region(whole);
    for (const QRect& hole : holes) region -= hole;
    return region;
}

// An image painted under `systemClip` (as a window's paint is), by `paint`.
QImage PaintedUnder(QImage::Format format, const QRegion& systemClip, const std::function<void(QImage&)>& paint) {
    QImage img(90, 70, format);
    img.fill(QColor(40, 90, 160));
    // Set on the image's engine before `paint` opens a painter, so that painter starts out under
    // the clip. The region is in image pixels and does not move with the painter's translation. An
    // empty region stands for no clip at all.
    if (!systemClip.isEmpty()) img.paintEngine()->setSystemClip(systemClip);
    paint(img);
    return img;
}

}  // namespace

// Fills under a paint region with holes go through the region part by part: every pixel must be
// what Qt's own fill through the clip gives, whatever the format, shift, colour or clip.
TEST(Dc, FillsUnderARegionWithHolesLandOnTheSamePixelsAsQtsClippedFill) {
    const QRect whole(0, 0, 90, 70);
    struct ClipCase {
        const char* name;
        QRegion region;
    };
    QRegion many;
    // Forty columns one pixel wide at x = 0, 2, ... 78, with gaps that keep them from merging. The
    // staggered tops, i % 7, break the region into further bands.
    for (int i = 0; i < 40; ++i) many += QRect(i * 2, i % 7, 1, 60);
    const std::vector<ClipCase> clips{
        {"no clip", QRegion()},
        {"one rectangle", QRegion(5, 5, 70, 50)},
        {"a ring", RegionWithHoles(whole, {QRect(10, 10, 60, 45)})},
        {"two children", RegionWithHoles(whole, {QRect(5, 8, 30, 20), QRect(40, 30, 45, 25)})},
        {"more rectangles than parts", many},
    };
    struct PainterCase {
        const char* name;
        QPointF shift;
        qreal opacity;
        bool userClip;
    };
    // Half opacity shows up parts that overlap, since a pixel filled twice is blended twice. The
    // fractional shift puts the edges of the fills between pixels, where rounding decides who owns
    // them.
    const std::vector<PainterCase> painters{{"plain", {0, 0}, 1.0, false},
                                            {"shifted", {3, -2}, 1.0, false},
                                            {"shifted by a fraction", {2.5, 1.5}, 1.0, false},
                                            {"half opaque", {0, 0}, 0.5, false},
                                            {"clipped by the caller", {0, 0}, 1.0, true}};
    const QColor grey(120, 130, 140), translucent(200, 0, 0, 100);
    // Four formats, five clips and five painter states make 100 comparisons. Both images of a pair
    // share the format, so the rounding of RGB16 is the same on both sides.
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB16, QImage::Format_RGB888}) {
        for (const ClipCase& clip : clips) {
            for (const PainterCase& pc : painters) {
                const std::string what = std::string(clip.name) + ", " + pc.name + ", format " + std::to_string(format);
                // Used for both painters, so that they start from the same state and differ just
                // in how the fills are made.
                auto setUp = [&](QPainter& p) {
                    p.translate(pc.shift);
                    p.setOpacity(pc.opacity);
                    if (pc.userClip) p.setClipRect(QRect(20, 0, 40, 70));
                };
                const QImage ours = PaintedUnder(format, clip.region, [&](QImage& img) {
                    Dc dc(&img);
                    // Inside a lambda, ASSERT leaves the lambda and not the test; the image
                    // comparison further down still runs.
                    ASSERT_NE(dc.Painter(), nullptr);
                    setUp(*dc.Painter());
                    dc.FillSolidRect(Rect{2, 3, 80, 66}, RGB(250, 250, 240));
                    Pen pen(PS_SOLID, 1, RGB(0, 0, 0));
                    dc.SelectObject(&pen);
                    dc.SelectStockObject(NULL_BRUSH);
                    dc.Rectangle(6, 4, 77, 61);
                    dc.MoveTo(78, 6);
                    dc.LineTo(78, 64);
                    dc.MoveTo(8, 62);
                    dc.LineTo(79, 62);
                    const Brush frame(RGB(0, 128, 0));
                    dc.FrameRect(Rect{12, 12, 50, 40}, &frame);
                    // Alpha 100 blends with the fill and the green frame already there, so the
                    // order of the drawing calls matters and has to be the same in the reference
                    // scene.
                    Dc::FillOpaque(dc.Painter(), QRect(30, 20, 30, 30), translucent);
                    // What comes after a fill still goes through the window's clip.
                    dc.Painter()->fillRect(QRect(0, 50, 90, 5), grey);
                });
                const QImage qts = PaintedUnder(format, clip.region, [&](QImage& img) {
                    QPainter p(&img);
                    setUp(p);
                    // The edges given to Dc, turned into sizes: {2, 3, 80, 66} is 78 by 63 pixels.
                    p.fillRect(QRect(2, 3, 78, 63), QColor(250, 250, 240));
                    const QColor black(0, 0, 0);
                    // The outline as four strips for columns 6 to 76 and rows 4 to 60. The side
                    // strips run from row 5 to 59, so no corner is filled twice, which would show
                    // at half opacity. The green frame below is split in the same way.
                    p.fillRect(QRect(6, 4, 71, 1), black);
                    p.fillRect(QRect(6, 60, 71, 1), black);
                    p.fillRect(QRect(6, 5, 1, 55), black);
                    p.fillRect(QRect(76, 5, 1, 55), black);
                    // LineTo stops short of its end, so from row 6 to 64 it paints rows 6 to 63,
                    // 58 pixels.
                    p.fillRect(QRect(78, 6, 1, 58), black);
                    p.fillRect(QRect(8, 62, 71, 1), black);
                    const QColor green(0, 128, 0);
                    p.fillRect(QRect(12, 12, 38, 1), green);
                    p.fillRect(QRect(12, 39, 38, 1), green);
                    p.fillRect(QRect(12, 13, 1, 26), green);
                    p.fillRect(QRect(49, 13, 1, 26), green);
                    p.fillRect(QRect(30, 20, 30, 30), translucent);
                    p.fillRect(QRect(0, 50, 90, 5), grey);
                });
                EXPECT_TRUE(ours == qts) << what;
            }
        }
    }
}

TEST(Dc, LineToLeavesOutItsEndPoint) {
    QImage img = Canvas(20, 20);
    {
        Dc dc(&img);
        dc.MoveTo(0, 5);
        dc.LineTo(10, 5);
        dc.MoveTo(15, 0);
        dc.LineTo(15, 8);
        dc.MoveTo(12, 19);
        // The pixel left out depends on the direction: this paints rows 19 down to 13 and leaves
        // row 12 white.
        dc.LineTo(12, 12);  // upwards
    }
    EXPECT_EQ(At(img, 0, 5), kBlack);
    EXPECT_EQ(At(img, 9, 5), kBlack);
    EXPECT_EQ(At(img, 10, 5), kWhite);
    EXPECT_EQ(At(img, 15, 7), kBlack);
    EXPECT_EQ(At(img, 15, 8), kWhite);
    EXPECT_EQ(At(img, 12, 13), kBlack);
    EXPECT_EQ(At(img, 12, 12), kWhite);
}

TEST(Dc, ShadowBoxOfTheFormsLandsOnItsPixels) {
    // The paper box that forms draw behind their fields, for the rectangle (0, 0, 800, 600):
    // the box from (49, 29) to (751, 571) and a 3-pixel shadow reaching x = 753 and y = 573.
    QImage img = Canvas(800, 600, QColor(200, 200, 200));
    {
        Dc dc(&img);
        Pen black(PS_SOLID, 1, RGB(0, 0, 0));
        dc.SelectObject(&black);
        const int L = 49, T = 29, R = 751, B = 571;
        dc.Rectangle(L, T, R, B);
        // Three columns, x = 751 to 753, from row 31 to row 572, as LineTo leaves out row 573.
        for (int x = R; x <= R + 2; ++x) {
            dc.MoveTo(x, T + 2);
            dc.LineTo(x, B + 2);
        }
        for (int y = B; y <= B + 1; ++y) {
            dc.MoveTo(L + 2, y);
            dc.LineTo(R + 2, y);
        }
        // Closes the bottom row, y = 573, from x = 51 to 753. The + 3 is needed to reach the
        // corner pixel (753, 573), which neither loop paints.
        dc.MoveTo(L + 2, B + 2);
        dc.LineTo(R + 3, B + 2);
    }
    EXPECT_EQ(At(img, 49, 29), kBlack);
    EXPECT_EQ(At(img, 400, 300), kWhite) << "filled with the default white brush";
    EXPECT_EQ(At(img, 753, 572), kBlack);
    EXPECT_EQ(At(img, 753, 573), kBlack);
    EXPECT_EQ(At(img, 754, 573), QColor(200, 200, 200));
    EXPECT_EQ(At(img, 753, 574), QColor(200, 200, 200));
    EXPECT_EQ(At(img, 753, 30), QColor(200, 200, 200)) << "the shadow starts 2 pixels down";
    EXPECT_EQ(At(img, 50, 573), QColor(200, 200, 200)) << "and 2 pixels in";
    EXPECT_EQ(At(img, 51, 573), kBlack);
}

TEST(Dc, BlitsCopyAndStretchWithoutSmoothing) {
    QImage src(4, 2, QImage::Format_RGB32);
    const QColor colours[8] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::black, Qt::gray};
    // Fills row by row: indices 0 to 3 are the top row and 4 to 7 the bottom one, so source pixel
    // (2, 1) is colours[6].
    for (int i = 0; i < 8; ++i) src.setPixelColor(i % 4, i / 4, colours[i]);
    QImage img = Canvas(30, 30);
    {
        Dc dc(&img);
        EXPECT_TRUE(dc.BitBlt(10, 10, 2, 2, src, 1, 0));
        // Doubled in size, a source pixel becomes a 2 by 2 block: (1, 21) still belongs to
        // colours[0] and (2, 20) already to colours[1]. Smoothing would mix them at that border.
        EXPECT_TRUE(dc.StretchBlt(0, 20, 8, 4, src, 0, 0, 4, 2));
        EXPECT_FALSE(dc.BitBlt(0, 0, 2, 2, QImage(), 0, 0));
    }
    EXPECT_EQ(At(img, 10, 10), colours[1]);
    EXPECT_EQ(At(img, 11, 11), colours[6]);
    EXPECT_EQ(At(img, 12, 10), kWhite);
    EXPECT_EQ(At(img, 0, 20), colours[0]);
    EXPECT_EQ(At(img, 1, 21), colours[0]);
    EXPECT_EQ(At(img, 2, 20), colours[1]);
    EXPECT_EQ(At(img, 7, 23), colours[7]);
}

TEST(Dc, TransparentBltLeavesTheKeyColourOut) {
    QImage src(2, 2, QImage::Format_RGB32);
    src.fill(Qt::white);
    src.setPixelColor(1, 1, Qt::red);
    QImage img = Canvas(10, 10, Qt::green);
    {
        Dc dc(&img);
        for (int i = 0; i < 2; ++i) {  // the second time from the cache
            // The copies cover columns 2 to 5 and 6 to 9. The red source pixel (1, 1) lands on the
            // lower right 2 by 2 block of each; the rest is the key colour, and a white pixel
            // there would stand out on the green canvas.
            EXPECT_TRUE(dc.TransparentBlt(2 + 4 * i, 2, 4, 4, src, 0, 0, 2, 2, RGB(255, 255, 255)));
        }
    }
    EXPECT_EQ(At(img, 2, 2), QColor(Qt::green));
    EXPECT_EQ(At(img, 4, 4), QColor(Qt::red));
    EXPECT_EQ(At(img, 5, 5), QColor(Qt::red));
    EXPECT_EQ(At(img, 9, 5), QColor(Qt::red));
    EXPECT_EQ(At(img, 6, 2), QColor(Qt::green));
}

TEST(Dc, GradientFillRunsFromTheLeftColourToTheRight) {
    // With 101 columns, x = 50 lies exactly halfway, where (200, 100, 0) has come to (100, 50, 0).
    QImage img = Canvas(101, 10);
    {
        Dc dc(&img);
        EXPECT_TRUE(dc.GradientFill(Rect{0, 0, 101, 10}, RGB(0, 0, 0), RGB(200, 100, 0)));
    }
    EXPECT_TRUE(Near(At(img, 0, 5), QColor(0, 0, 0), 3));
    EXPECT_TRUE(Near(At(img, 100, 5), QColor(200, 100, 0), 3));
    EXPECT_TRUE(Near(At(img, 50, 5), QColor(100, 50, 0), 4)) << At(img, 50, 5).name().toStdString();
    // Red may stay level between neighbours but must not drop, which the three samples above would
    // not reveal.
    for (int x = 1; x <= 100; ++x) EXPECT_GE(At(img, x, 5).red(), At(img, x - 1, 5).red());
}

TEST(Dc, MemoryDcPaintsIntoItsBitmap) {
    // Declared before the Dc that selects it, so it is destroyed after that Dc.
    Bitmap bmp;
    Dc mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 10, 10));
    EXPECT_EQ(bmp.GetSize(), (Size{10, 10}));
    EXPECT_EQ(mem.SelectObject(&bmp), nullptr);
    mem.FillSolidRect(Rect{0, 0, 10, 10}, RGB(255, 0, 0));
    mem.FillSolidRect(Rect{2, 2, 4, 4}, RGB(0, 255, 0));
    QImage img = Canvas(40, 40);
    {
        Dc dc(&img);
        EXPECT_TRUE(dc.BitBlt(20, 20, 10, 10, &mem, 0, 0));
        // At double size the green source pixels 2 and 3 cover 4 to 7, so (5, 5) is green. The
        // target ends at column and row 19 and leaves the first blit alone.
        EXPECT_TRUE(dc.StretchBlt(0, 0, 20, 20, &mem, 0, 0, 10, 10));
    }
    EXPECT_EQ(At(img, 20, 20), QColor(255, 0, 0));
    EXPECT_EQ(At(img, 22, 22), QColor(0, 255, 0));
    EXPECT_EQ(At(img, 30, 30), kWhite);
    EXPECT_EQ(At(img, 5, 5), QColor(0, 255, 0));
    // A bare nullptr would fit several SelectObject overloads, so the cast picks the one for
    // bitmaps. It returns the bitmap that was selected until now.
    EXPECT_EQ(mem.SelectObject(static_cast<Bitmap*>(nullptr)), &bmp);
    EXPECT_EQ(bmp.Image().pixelColor(3, 3), QColor(0, 255, 0));
    Dc empty;
    EXPECT_FALSE(Dc(&img).BitBlt(0, 0, 5, 5, &empty, 0, 0)) << "nothing selected, nothing to copy";
}

TEST(Dc, DrawTextMeasuresWithCalcRect) {
    QImage img = Canvas(10, 10);
    Dc dc(&img);
    const QString text = QString::fromUtf8("Hello 世界");
    // Starts empty at (5, 5), so the size checked below comes from the measuring, which must leave
    // the top left corner in place.
    Rect r{5, 5, 5, 5};
    const int h = dc.DrawTextW(text, &r, DT_CALCRECT | DT_SINGLELINE);
    const Size extent = dc.GetTextExtentW(text);
    EXPECT_EQ(r.Width(), extent.cx);
    EXPECT_EQ(r.Height(), extent.cy);
    EXPECT_EQ(h, extent.cy);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(dc.GetTextExtent(GbkText::FromUnicode(text)), extent);

    Rect wrapped{0, 0, 60, 0};
    // Has no spaces, so the line breaks must fall between the characters themselves.
    const QString paragraph = QString::fromUtf8("一段很长的文字会在窄的矩形里折成好几行显示出来");
    dc.DrawTextW(paragraph, &wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_EQ(wrapped.Width(), 60) << "word-wrapped text keeps the width";
    EXPECT_GE(wrapped.Height(), 3 * extent.cy) << "and grows downwards";
    EXPECT_TRUE(img == Canvas(10, 10)) << "measuring draws nothing";
}

TEST(Dc, DrawTextAlignsInsideTheRectangle) {
    struct Case {
        UINT format;
        const char* name;
    } cases[] = {
        {DT_CENTER | DT_VCENTER | DT_SINGLELINE, "centre"},
        {DT_RIGHT | DT_SINGLELINE, "right"},
        {DT_LEFT, "left top"},
        {DT_SINGLELINE | DT_BOTTOM, "bottom"},
    };
    for (const Case& c : cases) {
        QImage img = Canvas(200, 40);
        {
            Dc dc(&img);
            dc.SetBkMode(TRANSPARENT);
            Rect r{0, 0, 200, 40};
            dc.DrawTextW(QString::fromUtf8("收费"), &r, c.format);
        }
        const QRect ink = Ink(img);
        // Needed for the last branch: a null box has left and top 0 and would pass its checks with
        // nothing drawn.
        ASSERT_FALSE(ink.isNull()) << c.name;
        if (c.format & DT_CENTER) {
            EXPECT_NEAR(ink.center().x(), 100, 3) << c.name;
            EXPECT_NEAR(ink.center().y(), 20, 4) << c.name;
        } else if (c.format & DT_RIGHT) {
            EXPECT_GE(ink.right(), 190) << c.name;
            EXPECT_LT(ink.top(), 15) << c.name;
        } else if (c.format & DT_BOTTOM) {
            EXPECT_GE(ink.bottom(), 32) << c.name;
        } else {
            // DT_LEFT is 0 and cannot be tested with &, so it is what remains once the other flags
            // are ruled out.
            EXPECT_LE(ink.left(), 3) << c.name;
            EXPECT_LE(ink.top(), 4) << c.name;
        }
    }
}

TEST(Dc, DrawTextClipsToItsRectangleUnlessTold) {
    const QString text = QString::fromUtf8("很长的一行文字很长的一行文字很长的一行文字");
    for (UINT extra : {0u, DT_NOCLIP}) {
        QImage img = Canvas(300, 80);
        {
            Dc dc(&img);
            dc.SetBkMode(TRANSPARENT);
            // 60 pixels wide and 14 high, too low for the several lines this text wraps into.
            Rect r{10, 10, 70, 24};
            dc.DrawTextW(text, &r, DT_WORDBREAK | extra);
        }
        const QRect ink = Ink(img);
        if (extra) {
            EXPECT_GT(ink.bottom(), 24) << "DT_NOCLIP draws the further lines";
        } else {
            EXPECT_TRUE(QRect(10, 10, 60, 14).contains(ink)) << "cut at the rectangle's bottom";
        }
    }
}

TEST(Dc, EndEllipsisKeepsALongLineInside) {
    QImage img = Canvas(200, 20);
    {
        Dc dc(&img);
        dc.SetBkMode(TRANSPARENT);
        Rect r{0, 0, 80, 20};
        dc.DrawTextW(QString::fromUtf8("水表编号与用户名称很长很长"), &r, DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    const QRect ink = Ink(img);
    EXPECT_LT(ink.right(), 80);
    // Also fails if nothing was drawn, as a null box has right() -1 and would pass the check
    // above.
    EXPECT_GT(ink.right(), 60) << "it still fills the width";
}

TEST(Dc, TextColourAndOpaqueBackground) {
    QImage img = Canvas(100, 20);
    {
        Dc dc(&img);
        EXPECT_EQ(dc.GetBkMode(), OPAQUE) << "the original's default";
        dc.SetTextColor(RGB(255, 0, 0));
        dc.SetBkColor(RGB(0, 0, 255));
        Rect r{0, 0, 100, 20};
        dc.DrawTextW("MM", &r, DT_SINGLELINE);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOutW(60, 2, "MM");
    }
    bool blue = false, red = false, blueRight = false;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 100; ++x) {
            const QColor c = img.pixelColor(x, y);
            // The conditional yields the variable itself, so the assignment sets one of the two
            // flags. Column 50 separates the opaque text on the left from the transparent text
            // that starts at 60.
            if (c == QColor(0, 0, 255)) (x < 50 ? blue : blueRight) = true;
            // Loose limits, because smoothed glyph edges blend the text colour with what lies
            // behind; the background is a flat fill and is matched exactly.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) red = true;
        }
    }
    EXPECT_TRUE(blue) << "OPAQUE fills behind the text";
    EXPECT_FALSE(blueRight) << "TRANSPARENT does not";
    EXPECT_TRUE(red);
}

TEST(Dc, TextOutPutsTheTopLeftCornerAtThePoint) {
    QImage img = Canvas(100, 60);
    Size extent;
    {
        Dc dc(&img);
        dc.SetBkMode(TRANSPARENT);
        // QPainter::drawText takes a point as the baseline, which would put these glyphs mostly
        // above row 30; the check on ink.top() tells the two apart.
        dc.TextOut(10, 30, GbkText::FromUnicode(QString::fromUtf8("登录")));
        extent = dc.GetTextExtent(GbkText::FromUnicode(QString::fromUtf8("登录")));
    }
    const QRect ink = Ink(img);
    EXPECT_GE(ink.top(), 30);
    EXPECT_LT(ink.bottom(), 30 + extent.cy);
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.right(), 10 + extent.cx);
}

TEST(Dc, SelectedFontsChangeTheText) {
    QImage img = Canvas(10, 10);
    Dc dc(&img);
    const Size normal = dc.GetTextExtentW("Ostrellan");
    Font big;
    ASSERT_TRUE(big.CreateFont(32, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "arial"));
    const Font* old = dc.SelectObject(&big);
    EXPECT_EQ(old, nullptr);
    const Size large = dc.GetTextExtentW("Ostrellan");
    EXPECT_GT(large.cx, normal.cx * 2);
    EXPECT_GT(large.cy, normal.cy * 2);
    // `big` is declared after `dc` and is destroyed first, so it should not stay selected. The
    // null in `old` brings back the default font, and the extent must match the first measurement.
    dc.SelectObject(old);
    EXPECT_EQ(dc.GetTextExtentW("Ostrellan"), normal);
}
