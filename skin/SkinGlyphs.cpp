/*
 * Draws the skin's icons as vector paths, so a glyph can be painted at whatever size the caller
 * asks for. The public functions start with BeginOnGrid, which saves the painter and scales a 32,
 * 14 or 16 unit grid onto the target square, and end with the matching restore. In between,
 * DrawLarge, DrawTool and DrawSmall switch to one glyph function, while DrawEmblem paints its
 * picture itself. Glyph code works in grid units: it builds paths, often with helpers such as
 * Drop, Bust, Gear and Wrench, and paints them through Shape, Stroke and Line. Painting order
 * matters throughout, because later shapes cover earlier ones.
 */
#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// The stops sit at absolute y values in the painter's current coordinates, not relative to the
// shape being filled, so y0 and y1 should follow the shape's top and bottom. Beyond them Qt
// extends the end colours.
QLinearGradient VG(double y0, double y1, quint32 top, quint32 bottom) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, C(top));
    g.setColorAt(1, C(bottom));
    return g;
}

// Same absolute coordinates as VG, but along the line from a to b, for shading that runs
// diagonally.
QLinearGradient DG(QPointF a, QPointF b, quint32 from, quint32 to) {
    QLinearGradient g(a, b);
    g.setColorAt(0, C(from));
    g.setColorAt(1, C(to));
    return g;
}

// Fills and outlines in one call. The outline is centred on the path, so half of w falls outside
// it.
void Shape(QPainter& p, const QPainterPath& path, const QBrush& fill, const QColor& line, double w = 1.0) {
    // The colour decides whether there is an outline, not the width: a QPen of width 0 would still
    // draw a cosmetic one-pixel line. Calls that pass w as 0 therefore depend on this test to get
    // a bare fill.
    if (line.isValid() && line.alpha() > 0) {
        p.setPen(QPen(line, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(fill);
    p.drawPath(path);
}

void Stroke(QPainter& p, const QPainterPath& path, const QColor& line, double w) {
    p.setPen(QPen(line, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Without this the brush left by an earlier Shape would fill the path, even an open one such
    // as a smile or an arc.
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

// The default round cap adds half the width at both ends: a 1.5 wide line from 18 to 26 covers
// 17.25 to 26.75. The small glyphs often pass FlatCap to keep the exact length.
void Line(QPainter& p, QPointF a, QPointF b, const QColor& c, double w, Qt::PenCapStyle cap = Qt::RoundCap) {
    p.setPen(QPen(c, w, Qt::SolidLine, cap, Qt::RoundJoin));
    p.drawLine(a, b);
}

QPainterPath RoundRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

QPainterPath Circle(double cx, double cy, double r) {
    QPainterPath path;
    path.addEllipse(QPointF(cx, cy), r, r);
    return path;
}

// The belly is a half circle of radius halfWidth, so bottom - halfWidth must lie below top for the
// point to rise above it.
QPainterPath Drop(double cx, double top, double bottom, double halfWidth) {
    // Point at the top, round belly at the bottom.
    double r = halfWidth;
    // Height where the belly is widest. For the emblem's Drop(16, 1.5, 30.5, 11) it is 19.5, so
    // the belly spans x 5 to 27.
    double cy = bottom - r;
    QPainterPath path;
    path.moveTo(cx, top);
    // The second control point lies straight above the end point, so the side arrives vertically
    // and runs into the belly without a kink. The closing curve on the left mirrors it.
    path.cubicTo(cx + r * 0.35, top + (cy - top) * 0.45, cx + r, cy - r * 0.55, cx + r, cy);
    // Qt counts angles counter-clockwise, so -180 from the right-hand point goes clockwise through
    // the bottom to the left-hand point, where the next curve starts.
    path.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0, -180);
    path.cubicTo(cx - r, cy - r * 0.55, cx - r * 0.35, top + (cy - top) * 0.45, cx, top);
    path.closeSubpath();
    return path;
}

// Shoulders and head as one path, so a single Shape call shades both with the same gradient. The
// head hides nothing: with the sizes used here it ends above the shoulders, as in Bust(8, 5, 3,
// 10, 14.5, 5.5), where it ends at 8 and the shoulders start at 10.
QPainterPath Bust(double cx, double headY, double headR, double shoulderY, double baseY, double halfW) {
    QPainterPath body;
    body.moveTo(cx - halfW, baseY);
    // The first control point is straight above the corner and the second is level with shoulderY,
    // so the side leaves the base upright and turns flat at the middle. The 0.15 lifts the first
    // one a little above shoulderY to make the shoulder fuller.
    body.cubicTo(cx - halfW, shoulderY - (baseY - shoulderY) * 0.15, cx - halfW * 0.55, shoulderY,
                 cx, shoulderY);
    body.cubicTo(cx + halfW * 0.55, shoulderY, cx + halfW, shoulderY - (baseY - shoulderY) * 0.15,
                 cx + halfW, baseY);
    body.closeSubpath();
    QPainterPath head = Circle(cx, headY, headR);
    return body.united(head);
}

// Outline of a cog centred on cx, cy. rInner is the radius between the teeth, not that of the
// bore, which is rHole; 0 leaves the cog solid. teeth must be positive because it divides the
// circle.
QPainterPath Gear(double cx, double cy, double rOuter, double rInner, double rHole, int teeth) {
    QPainterPath path;
    const double step = 360.0 / teeth;
    for (int i = 0; i < teeth; ++i) {
        double a = i * step;
        // Four corners per tooth as angle and radius: up from the root, across the tip, back to
        // the root. With 8 teeth the step is 45 degrees, so the first tooth runs from -14.4 to
        // 14.4 at the root and -7.65 to 7.65 at the tip. The next starts at 30.6, and a straight
        // line joins the two.
        double pts[4][2] = {{a - step * 0.32, rInner}, {a - step * 0.17, rOuter},
                            {a + step * 0.17, rOuter}, {a + step * 0.32, rInner}};
        for (int k = 0; k < 4; ++k) {
            double ang = qDegreesToRadians(pts[k][0]);
            QPointF pt(cx + pts[k][1] * std::cos(ang), cy + pts[k][1] * std::sin(ang));
            // Only the very first corner starts the outline; a moveTo for each tooth would break
            // the cog into separate pieces.
            if (i == 0 && k == 0) path.moveTo(pt);
            else path.lineTo(pt);
        }
    }
    path.closeSubpath();
    if (rHole > 0) {
        path.addEllipse(QPointF(cx, cy), rHole, rHole);
        // The cog outline and the ellipse both run clockwise on screen, so a winding fill would
        // paint over the hole. Odd-even leaves it open.
        path.setFillRule(Qt::OddEvenFill);
    }
    return path;
}

QPainterPath Wrench(double len, double head) {
    // Along the x axis, handle end at -len/2, open jaw at +len/2.
    QPainterPath handle;
    // The handle stops at 0.28 * len, inside the jaw's circle, so the union below has no gap. For
    // Wrench(20, 8.4) it runs from -10 to 5.6, and the jaw is centred at 5.8 with radius 4.2.
    handle.addRoundedRect(QRectF(-len / 2, -head * 0.22, len * 0.78, head * 0.44), head * 0.22, head * 0.22);
    QPainterPath jaw = Circle(len / 2 - head * 0.5, 0, head * 0.5);
    QPainterPath slot;
    // The slot starts at the jaw's centre and is a full head long, twice what is needed to reach
    // the rim, so subtracting it opens the jaw cleanly at the front.
    slot.addRect(QRectF(len / 2 - head * 0.5, -head * 0.17, head, head * 0.34));
    return handle.united(jaw).subtracted(slot);
}

// Shades of one colour: where a glyph uses a whole set, light and mid are the gradient ends and
// dark is the outline.
struct Hue {
    quint32 light, mid, dark;
};
const Hue kBlue{0x86B9EC, 0x3B7CC6, 0x1E4E88};
const Hue kSlate{0xC3CDD9, 0x7F90A5, 0x46566B};
const Hue kAmber{0xFFDD8C, 0xEFA62C, 0xA0650C};
const Hue kGreen{0x9ADF92, 0x3FA83A, 0x236B20};
const Hue kTeal{0x7ED8CC, 0x1F9D8F, 0x11625A};
const Hue kRed{0xF4998C, 0xD24B3E, 0x8A261C};
const Hue kPaperLine{0x8999AE, 0, 0};

// Sheet of paper with the shared white to grey shading. y0 and y1 are the sheet's own top and
// bottom, as for VG.
void Paper(QPainter& p, const QPainterPath& path, double y0, double y1, double w = 1.0) {
    Shape(p, path, VG(y0, y1, 0xFFFFFF, 0xE8EDF4), C(0x6D7F98), w);
}

// ---------------------------------------------------------------------------------------------
// Launcher glyphs, 32-unit grid.

void Customer(QPainter& p) {
    QPainterPath card = RoundRect(2.5, 6.5, 27, 20, 2.5);
    Paper(p, card, 6.5, 26.5);
    p.save();
    // The header band is a plain rectangle; the clip trims it to the card's rounded corners.
    p.setClipPath(card);
    p.fillRect(QRectF(2.5, 6.5, 27, 5), VG(6.5, 11.5, 0x5E99D8, 0x2F6DB5));
    p.restore();
    // The band has covered the inner half of the outline that Paper drew, so the edge is stroked
    // again.
    Stroke(p, card, C(0x51657F), 1);
    QPainterPath person = Bust(10.5, 16.6, 3.1, 21.2, 25.2, 5.4);
    p.save();
    // Keeps the figure between the header's lower edge at 11.5 and 25.5, one unit above the card's
    // bottom edge.
    p.setClipRect(QRectF(3, 11.5, 26, 14.5));
    Shape(p, person, VG(13, 25, kBlue.light, kBlue.mid), C(kBlue.dark), 0.9);
    p.restore();
    Line(p, {18, 15.5}, {26, 15.5}, C(0x7D8EA4), 1.5);
    Line(p, {18, 19}, {26, 19}, C(0x9AA8BA), 1.5);
    Line(p, {18, 22.5}, {23, 22.5}, C(0x9AA8BA), 1.5);
    Line(p, {5, 9}, {9, 9}, C(0xDCEBFA), 1.2);
}

void Charge(QPainter& p) {
    // Both rings are inset by fixed amounts, 2.4 and 3.2, so r must stay above 3.2. The paler ring
    // sits 0.4 higher than the darker one, which makes the rim look raised.
    auto coin = [&](double cx, double cy, double r, bool front) {
        QPainterPath c = Circle(cx, cy, r);
        QLinearGradient g(cx - r, cy - r, cx + r * 0.6, cy + r);
        g.setColorAt(0, C(front ? 0xFFE9A6 : 0xFBE2A0));
        g.setColorAt(0.55, C(front ? 0xF5B93F : 0xE9AE45));
        g.setColorAt(1, C(front ? 0xD98A12 : 0xC98A2A));
        Shape(p, c, g, C(kAmber.dark), 1);
        Stroke(p, Circle(cx, cy, r - 2.4), C(0xC7820F), 0.9);
        Stroke(p, Circle(cx, cy - 0.4, r - 3.2), C(0xFFF1C7, 150), 0.7);
    };
    // The rear coin goes first so that the front one overlaps it. The strokes after them are
    // placed for the front coin, centred on x 12.5.
    coin(20.5, 12, 9, false);
    coin(12.5, 19.5, 10.5, true);
    QColor ink = C(0x8A5200);
    Line(p, {9, 14.2}, {12.5, 18.8}, ink, 1.7);
    Line(p, {16, 14.2}, {12.5, 18.8}, ink, 1.7);
    Line(p, {12.5, 18.8}, {12.5, 25}, ink, 1.7);
    Line(p, {9.6, 19.6}, {15.4, 19.6}, ink, 1.3);
    Line(p, {9.6, 22.2}, {15.4, 22.2}, ink, 1.3);
}

void Connect(QPainter& p) {
    // One gradient serves the metal parts, so the light falls at the same height on each of them.
    // Below y 16, as on the outlet that reaches 19, the last colour simply continues.
    QLinearGradient metal(0, 8, 0, 16);
    metal.setColorAt(0, C(0xEEF2F6));
    metal.setColorAt(0.45, C(0xC5CFDA));
    metal.setColorAt(1, C(0x7F8EA1));
    Shape(p, RoundRect(1.5, 9.5, 10.5, 6, 0.8), metal, C(0x4E5D71), 1);
    Shape(p, RoundRect(10.5, 7.5, 3, 10, 0.8), metal, C(0x4E5D71), 1);
    QPainterPath body = RoundRect(13, 9, 12, 6.5, 2.2);
    // Joining barrel and outlet before painting gives one outline, with no line where they meet.
    body = body.united(RoundRect(20, 12, 5, 7, 1.2));
    Shape(p, body, metal, C(0x4E5D71), 1);
    Shape(p, RoundRect(17.3, 4.5, 2.4, 5, 0.6), metal, C(0x4E5D71), 0.9);
    Shape(p, RoundRect(13.5, 2.5, 10, 3, 1.5), VG(2.5, 5.5, 0x6FA6E0, 0x2F6DB5), C(kBlue.dark), 0.9);
    // Centred on the outlet, which spans x 20 to 25, and starting 1.5 below its end at 19.
    QPainterPath drop = Drop(22.5, 20.5, 30.5, 3.9);
    Shape(p, drop, VG(20.5, 30.5, 0x9AD4F6, 0x2E84CF), C(0x1A5C9C), 0.9);
    Line(p, {21.2, 25.5}, {20.9, 27.4}, C(0xFFFFFF, 200), 1.1);
}

void Repair(QPainter& p) {
    QPainterPath gear = Gear(12, 19.5, 10.2, 7.9, 3.0, 8);
    Shape(p, gear, VG(9, 30, 0x8FB3DD, 0x35649C), C(0x21446E), 1);
    Stroke(p, Circle(12, 19.5, 5.4), C(0xB9D2EE, 140), 0.8);
    p.save();
    // The wrench is built lying along the x axis round the origin, so it is moved and turned here.
    // -45 turns counter-clockwise and points the jaw to the upper right. The metal gradient turns
    // with it and keeps shading across the handle.
    p.translate(20.5, 11.5);
    p.rotate(-45);
    QPainterPath w = Wrench(20, 8.4);
    QLinearGradient metal(0, -4, 0, 4);
    metal.setColorAt(0, C(0xF6F8FA));
    metal.setColorAt(0.5, C(0xC9D2DC));
    metal.setColorAt(1, C(0x8A98AA));
    Shape(p, w, metal, C(0x4A586B), 1);
    p.restore();
}

void Bill(QPainter& p) {
    QPainterPath paper;
    paper.moveTo(6.5, 3.5);
    paper.lineTo(25.5, 3.5);
    paper.lineTo(25.5, 28.5);
    // Cuts the torn lower edge from right to left: 19 units at 3.8 each make five notches, with x
    // at 25.5, 21.7, 17.9, 14.1 and 10.3. The limit is 6.6 rather than 6.5 so that rounding in the
    // repeated subtraction cannot let in a sixth notch beyond the left edge.
    for (double x = 25.5; x > 6.6; x -= 3.8) {
        paper.lineTo(x - 1.9, 26.2);
        paper.lineTo(x - 3.8, 28.5);
    }
    paper.lineTo(6.5, 28.5);
    paper.closeSubpath();
    Paper(p, paper, 3.5, 28.5);
    p.save();
    p.setClipPath(paper);
    p.fillRect(QRectF(6.5, 3.5, 19, 4.5), VG(3.5, 8, 0x4CC0A8, 0x1E8C78));
    p.restore();
    // Restores the edge that the coloured band has partly covered, as in Customer.
    Stroke(p, paper, C(0x51657F), 1);
    Line(p, {10, 12}, {22, 12}, C(0x7D8EA4), 1.5);
    Line(p, {10, 15.5}, {22, 15.5}, C(0x9AA8BA), 1.5);
    // Shorter than the lines above it to leave room for the ring, whose left edge is at 17.2.
    Line(p, {10, 19}, {16, 19}, C(0x9AA8BA), 1.5);
    Stroke(p, Circle(20.5, 21, 3.3), C(0xD24B3E, 220), 1.2);
    Line(p, {19.0, 21.0}, {20.2, 22.3}, C(0xD24B3E), 1.2);
    Line(p, {20.2, 22.3}, {22.3, 19.6}, C(0xD24B3E), 1.2);
}

void Staff(QPainter& p) {
    // The rear figure comes first, so the front one covers part of its shoulder.
    QPainterPath back = Bust(21.5, 10.5, 4.1, 16.8, 25, 7);
    Shape(p, back, VG(6, 25, 0xC9D3DF, 0x7D8EA3), C(0x4A5A6E), 1);
    QPainterPath front = Bust(12, 13.5, 4.8, 20.5, 29, 8.2);
    Shape(p, front, VG(8.5, 29, kBlue.light, kBlue.mid), C(kBlue.dark), 1);
    QPainterPath collar;
    collar.moveTo(10, 20.8);
    collar.lineTo(12, 24.2);
    collar.lineTo(14, 20.8);
    collar.closeSubpath();
    Shape(p, collar, C(0xF5F8FC), C(0xF5F8FC, 0), 0);
    Line(p, {12, 22.5}, {12, 27.5}, C(0x1E4E88), 1.1);
}

void Sms(QPainter& p) {
    QPainterPath body = RoundRect(5.5, 2.5, 14, 27, 2.6);
    Shape(p, body, VG(2.5, 29.5, 0x66778E, 0x2D394A), C(0x1D2633), 1);
    p.fillRect(QRectF(7.5, 6.5, 10, 17), VG(6.5, 23.5, 0xB7DDF8, 0x4B95D6));
    Line(p, {10.5, 4.6}, {14.5, 4.6}, C(0xA8B5C5), 1);
    Shape(p, Circle(12.5, 26.4, 1.3), C(0xA8B5C5), C(0x1D2633, 0), 0);
    QPainterPath bubble = RoundRect(14.5, 8.5, 15, 11, 3.2);
    QPainterPath tail;
    tail.moveTo(17.5, 18.5);
    tail.lineTo(16, 23);
    tail.lineTo(21.5, 18.5);
    tail.closeSubpath();
    // The tail begins at y 18.5, inside the bubble that ends at 19.5, so the union has a single
    // outline with no line across the joint.
    Shape(p, bubble.united(tail), VG(8.5, 23, 0x9CE192, 0x3BA537), C(0x23681F), 1);
    for (double x : {18.0, 22.0, 26.0}) Shape(p, Circle(x, 14, 1.25), C(0xFAFFF8), C(0, 0), 0);
}

void Password(QPainter& p) {
    QPainterPath shackle;
    shackle.moveTo(9.5, 15);
    shackle.lineTo(9.5, 10.5);
    // Starts at the left end of the oval's middle line, y 10.5, exactly where the straight side
    // stops, and sweeps clockwise over the top to x 20.5.
    shackle.arcTo(QRectF(9.5, 4.5, 11, 12), 180, -180);
    shackle.lineTo(20.5, 15);
    Stroke(p, shackle, C(0x5D6D82), 3.2);
    // A narrow light stroke over the wide dark one leaves a dark edge of 1 unit on both sides,
    // (3.2 - 1.2) / 2. The lower ends are hidden by the body painted next.
    Stroke(p, shackle, C(0xC9D2DD), 1.2);
    QPainterPath body = RoundRect(5.5, 13.5, 19, 14.5, 2.4);
    QLinearGradient g(0, 13.5, 0, 28);
    g.setColorAt(0, C(0xFFE39B));
    g.setColorAt(0.5, C(0xF4B440));
    g.setColorAt(1, C(0xD38A12));
    Shape(p, body, g, C(kAmber.dark), 1);
    Line(p, {7.5, 15.6}, {22.5, 15.6}, C(0xFFF3CF, 200), 1);
    Shape(p, Circle(15, 19.6, 2.1), C(0x6B4300), C(0, 0), 0);
    Shape(p, RoundRect(14.1, 19.8, 1.8, 4.6, 0.6), C(0x6B4300), C(0, 0), 0);
    // The circular arrow says "change".
    QPainterPath arc;
    // arcTo on an empty path would first draw a line from the origin; arcMoveTo puts the start on
    // the arc instead.
    arc.arcMoveTo(QRectF(20.5, 19.5, 9, 9), 110);
    // Runs counter-clockwise from 110 to 360 degrees, leaving the upper right open. The arrow head
    // sits over the start, near 23.5, 19.8, so the arrow reads as turning clockwise.
    arc.arcTo(QRectF(20.5, 19.5, 9, 9), 110, 250);
    // The white disc shares the arc's centre, 25, 24, and must be painted before it to separate
    // the arrow from the lock.
    Shape(p, Circle(25, 24, 5.6), C(0xFFFFFF), C(kBlue.dark), 1);
    Stroke(p, arc, C(0x2F6DB5), 1.6);
    QPainterPath head;
    head.moveTo(22.4, 18.9);
    head.lineTo(25.6, 20.3);
    head.lineTo(22.6, 22.6);
    head.closeSubpath();
    Shape(p, head, C(0x2F6DB5), C(0x2F6DB5), 0.6);
}

void Exit(QPainter& p) {
    QPainterPath disc = Circle(16, 16, 12.5);
    QLinearGradient g(0, 3.5, 0, 28.5);
    g.setColorAt(0, C(0xF3A091));
    g.setColorAt(0.5, C(0xDB5546));
    g.setColorAt(1, C(0xB3342A));
    Shape(p, disc, g, C(0x7F2118), 1);
    QPainterPath shine;
    shine.addEllipse(QRectF(8, 5, 16, 9));
    // The highlight fades by colour, from white to a pale red near that of the disc.
    Shape(p, shine, VG(5, 14, 0xFFFFFF, 0xF08070), C(0, 0), 0);
    p.save();
    p.setOpacity(1.0);
    QPainterPath arc;
    arc.arcMoveTo(QRectF(9.5, 10, 13, 13), 125);
    // From 125 the arc sweeps 290 degrees to 415, which is 55, so the opening is centred on the
    // top, where the vertical bar passes through.
    arc.arcTo(QRectF(9.5, 10, 13, 13), 125, 290);
    Stroke(p, arc, C(0xFFFFFF), 2.5);
    Line(p, {16, 8.2}, {16, 15.5}, C(0xFFFFFF), 2.5);
    p.restore();
}

void Documents(QPainter& p) {
    QPainterPath back;
    back.moveTo(3.5, 27.5);
    back.lineTo(3.5, 8.5);
    back.lineTo(11, 8.5);
    back.lineTo(13.2, 11);
    back.lineTo(28.5, 11);
    back.lineTo(28.5, 27.5);
    back.closeSubpath();
    Shape(p, back, VG(8.5, 27.5, 0xF2BE52, 0xCF8A1A), C(kAmber.dark), 1);
    QPainterPath s1 = RoundRect(10.5, 4.5, 15, 17, 0.8);
    Paper(p, s1, 4.5, 21.5);
    QPainterPath s2 = RoundRect(6.5, 7, 15, 16, 0.8);
    Paper(p, s2, 7, 23);
    for (double y : {10.5, 13.5, 16.5}) Line(p, {9, y}, {19, y}, C(0x6E9BD0), 1.2);
    QPainterPath front;
    front.moveTo(3.5, 15.5);
    front.lineTo(28.5, 15.5);
    front.lineTo(27, 27.5);
    front.lineTo(5, 27.5);
    front.closeSubpath();
    // Painted after the sheets to hide everything below y 15.5, so they seem to stand inside the
    // folder.
    Shape(p, front, VG(15.5, 27.5, 0xFFDD88, 0xEFA52A), C(kAmber.dark), 1);
    Line(p, {5.2, 17}, {26.8, 17}, C(0xFFF2CC, 220), 1);
}

// ---------------------------------------------------------------------------------------------
// Tool and chat glyphs, 14-unit grid.

void ToolBatchEdit(QPainter& p) {
    Paper(p, RoundRect(3.5, 1.5, 8, 10, 0.5), 1.5, 11.5);
    Paper(p, RoundRect(1.5, 3.5, 8, 10, 0.5), 3.5, 13.5);
    for (double y : {6.5, 8.5, 10.5}) Line(p, {3.2, y}, {7.8, y}, C(0x6E9BD0), 1, Qt::FlatCap);
    p.save();
    p.translate(10, 8);
    p.rotate(-45);
    // The pencil lies along the local x axis, and its tip continues from the body's end at 3.5.
    // The rotation points it to the upper right.
    Shape(p, RoundRect(-4.5, -1.4, 8, 2.8, 0.4), VG(-1.4, 1.4, 0xFFC766, 0xE08A14), C(0x8A5200), 0.8);
    QPainterPath tip;
    tip.moveTo(3.5, -1.4);
    tip.lineTo(6, 0);
    tip.lineTo(3.5, 1.4);
    tip.closeSubpath();
    Shape(p, tip, C(0xF3D9B0), C(0x8A5200), 0.8);
    p.restore();
}

void ToolNewBusiness(QPainter& p) {
    QPainterPath page;
    page.moveTo(2.5, 1.5);
    page.lineTo(8.5, 1.5);
    page.lineTo(11.5, 4.5);
    page.lineTo(11.5, 12.5);
    page.lineTo(2.5, 12.5);
    page.closeSubpath();
    Paper(p, page, 1.5, 12.5);
    for (double y : {5.5, 7.5}) Line(p, {4.5, y}, {8.5, y}, C(0x8C9BB0), 1, Qt::FlatCap);
    Shape(p, Circle(10, 10, 3.6), VG(6.4, 13.6, 0x86D87E, 0x2F9A2B), C(0x1F6A1C), 0.8);
    Line(p, {8.3, 10}, {11.7, 10}, C(0xFFFFFF), 1.2, Qt::FlatCap);
    Line(p, {10, 8.3}, {10, 11.7}, C(0xFFFFFF), 1.2, Qt::FlatCap);
}

void ToolMaterialKind(QPainter& p) {
    auto box = [&](double x, double y, quint32 a, quint32 b) {
        Shape(p, RoundRect(x, y, 6, 5, 0.5), VG(y, y + 5, a, b), C(0x7A5216), 0.8);
        Line(p, {x + 2, y + 1.6}, {x + 4, y + 1.6}, C(0x7A5216), 0.8, Qt::FlatCap);
    };
    box(1.5, 7.5, 0xF0C98A, 0xC98E3C);
    box(7.5, 7.5, 0xF0C98A, 0xC98E3C);
    // The upper box is centred at 7.5, right over the seam between the two lower ones.
    box(4.5, 2.5, 0xF6D7A2, 0xD49B48);
}

void ToolMaterialSpec(QPainter& p) {
    Shape(p, RoundRect(2.5, 2.5, 9, 10.5, 0.8), VG(2.5, 13, 0xFFFFFF, 0xE8EDF4), C(0x6D7F98), 0.9);
    Shape(p, RoundRect(4.5, 1.2, 5, 2.6, 0.6), VG(1.2, 3.8, 0x9DB4CC, 0x5E7693), C(0x44546A), 0.7);
    for (double y : {6.0, 8.5, 11.0}) {
        Line(p, {4.3, y}, {5.3, y}, C(0x2F9A8C), 1.1, Qt::FlatCap);
        Line(p, {6.5, y}, {9.7, y}, C(0x8C9BB0), 1.0, Qt::FlatCap);
    }
}

void ToolConstructor(QPainter& p) {
    QPainterPath hat;
    hat.moveTo(2.5, 9.5);
    hat.cubicTo(2.5, 4.2, 5, 2.2, 7, 2.2);
    hat.cubicTo(9, 2.2, 11.5, 4.2, 11.5, 9.5);
    hat.closeSubpath();
    Shape(p, hat, VG(2, 9.5, 0xFFD86E, 0xE79A12), C(0x8F5A05), 0.9);
    // The brim starts at 9 and covers the flat base of the crown at 9.5.
    Shape(p, RoundRect(1, 9, 12, 2.4, 1.1), VG(9, 11.4, 0xF6B93C, 0xC97F0C), C(0x8F5A05), 0.9);
    Line(p, {7, 2.8}, {7, 8.8}, C(0xFFF0C2), 1.1, Qt::FlatCap);
}

void ToolSurveyor(QPainter& p) {
    QPainterPath map;
    map.moveTo(1.5, 3.5);
    map.lineTo(5, 2);
    map.lineTo(8.5, 3.5);
    map.lineTo(12, 2);
    map.lineTo(12, 11);
    map.lineTo(8.5, 12.5);
    map.lineTo(5, 11);
    map.lineTo(1.5, 12.5);
    map.closeSubpath();
    Shape(p, map, VG(2, 12.5, 0xCDEFE8, 0x7CCBBE), C(0x2C7A6E), 0.8);
    // The fold lines stand at x 5 and 8.5, the corners of the map's zigzag edge, and must move
    // with them.
    Line(p, {5, 2.5}, {5, 10.8}, C(0x2C7A6E, 150), 0.7);
    Line(p, {8.5, 3.7}, {8.5, 12.2}, C(0x2C7A6E, 150), 0.7);
    Shape(p, Circle(8, 7, 2.6), C(0xEAF4FD, 230), C(0x34506F), 1.1);
    Line(p, {9.9, 8.9}, {12.6, 11.6}, C(0x34506F), 1.6);
}

void ToolFind(QPainter& p) {
    Shape(p, Circle(6, 6, 4.2), VG(1.8, 10.2, 0xE7F3FD, 0x9CC8EE), C(0x2E5F96), 1.3);
    Line(p, {5, 3.8}, {3.9, 5.4}, C(0xFFFFFF), 1);
    // Starts about 4.5 from the lens centre, within the stroke of the rim, so handle and rim join
    // without a gap.
    Line(p, {9.2, 9.2}, {12.4, 12.4}, C(0x3E4E63), 2.2);
}

void ToolSend(QPainter& p) {
    QPainterPath plane;
    plane.moveTo(1.2, 6.6);
    plane.lineTo(12.8, 1.6);
    plane.lineTo(9.4, 12.4);
    plane.lineTo(6.6, 8.4);
    plane.closeSubpath();
    Shape(p, plane, DG({1, 2}, {12, 12}, 0x8CC2F0, 0x2F6DB5), C(0x1E4E88), 0.8);
    QPainterPath fold;
    fold.moveTo(6.6, 8.4);
    fold.lineTo(12.8, 1.6);
    fold.lineTo(6.4, 11.6);
    fold.closeSubpath();
    Shape(p, fold, C(0x1F5FA6), C(0x1E4E88), 0.6);
}

void ToolEmotion(QPainter& p) {
    Shape(p, Circle(7, 7, 5.6), VG(1.4, 12.6, 0xFFE58F, 0xF2AE2C), C(0xA0650C), 0.9);
    Shape(p, Circle(5.1, 5.6, 0.85), C(0x5A3A05), C(0, 0), 0);
    Shape(p, Circle(8.9, 5.6, 0.85), C(0x5A3A05), C(0, 0), 0);
    QPainterPath smile;
    smile.moveTo(4.3, 8.1);
    // A quadratic curve goes only halfway to its control point, so the mouth's lowest point is
    // 9.55, not 11.
    smile.quadTo(7, 11, 9.7, 8.1);
    Stroke(p, smile, C(0x5A3A05), 1);
}

void ToolSetup(QPainter& p) {
    Shape(p, Gear(7, 7, 6.6, 4.6, 0, 6), VG(1, 13, 0xAFC0D4, 0x5C6F88), C(0x39485C), 0.8);
    // The cog is drawn without a hole, and this disc painted on top stands in as its hub.
    Shape(p, Circle(7, 7, 2.2), C(0xF4F7FA), C(0x39485C), 0.8);
}

void ToolSpeaker(QPainter& p) {
    QPainterPath cone;
    cone.moveTo(1.5, 5);
    cone.lineTo(4, 5);
    cone.lineTo(7.5, 2);
    cone.lineTo(7.5, 12);
    cone.lineTo(4, 9);
    cone.lineTo(1.5, 9);
    cone.closeSubpath();
    Shape(p, cone, VG(2, 12, 0xB9C6D5, 0x66788F), C(0x3E4C5F), 0.8);
    QPainterPath w1;
    w1.arcMoveTo(QRectF(6.5, 4.5, 5, 5), 50);
    // From 50 to -50 degrees clockwise, so the wave bulges to the right. Both waves are centred on
    // y 7, level with the cone.
    w1.arcTo(QRectF(6.5, 4.5, 5, 5), 50, -100);
    Stroke(p, w1, C(0x2F6DB5), 1);
    QPainterPath w2;
    w2.arcMoveTo(QRectF(5.5, 2.5, 8, 9), 50);
    w2.arcTo(QRectF(5.5, 2.5, 8, 9), 50, -100);
    Stroke(p, w2, C(0x2F6DB5), 1);
}

// ---------------------------------------------------------------------------------------------
// Small icons, 16-unit grid, drawn on pixel edges for the transparent-colour blit.

void FolderBack(QPainter& p) {
    QPainterPath back;
    back.moveTo(1.5, 13.5);
    back.lineTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(14.5, 5);
    back.lineTo(14.5, 13.5);
    back.closeSubpath();
    // Outlines at half units with a width of 1 cover whole units, for example 1 to 2 for the edge
    // at 1.5. At a side of 16 that gives sharp straight edges in spite of antialiasing.
    Shape(p, back, VG(3.5, 13.5, 0xF0BE55, 0xD28E1E), C(0xA0650C), 1);
}

void FolderClosed(QPainter& p) {
    FolderBack(p);
    // The radius of 0.01 makes the corners square to the eye. The front starts at 6.5 and leaves
    // the tab of FolderBack showing above it.
    Shape(p, RoundRect(1.5, 6.5, 13, 7, 0.01), VG(6.5, 13.5, 0xFFDD8A, 0xF0A52C), C(0xA0650C), 1);
    Line(p, {2.5, 7.5}, {13.5, 7.5}, C(0xFFF0C8), 1, Qt::FlatCap);
}

void FolderOpen(QPainter& p) {
    FolderBack(p);
    // The sheet reaches down to 10.5, but the slanted front painted next hides it from 7.5.
    Shape(p, RoundRect(3.5, 3.5, 9, 7, 0.01), C(0xFCFDFE), C(0x8A9AAE), 1);
    QPainterPath front;
    front.moveTo(3.5, 7.5);
    front.lineTo(15.5, 7.5);
    front.lineTo(13.5, 13.5);
    front.lineTo(1.5, 13.5);
    front.closeSubpath();
    Shape(p, front, VG(7.5, 13.5, 0xFFE49E, 0xF3B13F), C(0xA0650C), 1);
}

void PageShape(QPainter& p, quint32 header, quint32 lines) {
    QPainterPath page;
    page.moveTo(3.5, 1.5);
    page.lineTo(9.5, 1.5);
    page.lineTo(12.5, 4.5);
    page.lineTo(12.5, 14.5);
    page.lineTo(3.5, 14.5);
    page.closeSubpath();
    Shape(p, page, VG(1.5, 14.5, 0xFCFDFE, 0xE6ECF3), C(0x6D7F98), 1);
    QPainterPath fold;
    fold.moveTo(9.5, 1.5);
    fold.lineTo(9.5, 4.5);
    fold.lineTo(12.5, 4.5);
    // The fold path is left open on purpose of shape: filling closes it along the diagonal, while
    // the outline follows only its two drawn sides.
    Shape(p, fold, C(0xD5DDE7), C(0x6D7F98), 1);
    // A header of 0 means no header bar, so plain black written as 0 cannot be used as a header
    // colour.
    if (header) p.fillRect(QRectF(5, 6, 6, 2), C(header));
    for (int y : {9, 11}) p.fillRect(QRectF(5, y, 6, 1), C(lines));
    p.fillRect(QRectF(5, 13, 4, 1), C(lines));
}

void Page(QPainter& p) { PageShape(p, 0x9AA8BA, 0xAEBACB); }
void PageActive(QPainter& p) { PageShape(p, 0x2F6DB5, 0x6E9BD0); }

void Module(QPainter& p) {
    Shape(p, RoundRect(1.5, 1.5, 13, 13, 2), VG(1.5, 14.5, 0x75ACE6, 0x2A64AA), C(0x1B477E), 1);
    for (int y : {4, 9})
        for (int x : {4, 9}) p.fillRect(QRectF(x, y, 3, 3), C(0xEAF3FD));
}

void Function(QPainter& p) {
    Shape(p, Circle(8, 8, 5.5), VG(2.5, 13.5, 0x6FB8E8, 0x2673BD), C(0x1B4F86), 1);
    QPainterPath chevron;
    chevron.moveTo(6.6, 5.4);
    chevron.lineTo(9.4, 8);
    chevron.lineTo(6.6, 10.6);
    Stroke(p, chevron, C(0xF4F9FE), 1.6);
}

void Person(QPainter& p) {
    Shape(p, Bust(8, 5, 3, 10, 14.5, 5.5), VG(1.5, 14.5, kBlue.light, kBlue.mid), C(kBlue.dark), 1);
}

void House(QPainter& p) {
    Shape(p, RoundRect(3.5, 7.5, 9, 7, 0.01), VG(7.5, 14.5, 0xFCFDFE, 0xE1E8F0), C(0x5E6E84), 1);
    QPainterPath roof;
    roof.moveTo(1, 8.5);
    roof.lineTo(8, 1.8);
    roof.lineTo(15, 8.5);
    roof.closeSubpath();
    Shape(p, roof, VG(1.8, 8.5, 0xF08C7E, 0xC2392D), C(0x86231A), 1);
    p.fillRect(QRectF(7, 10, 2, 4.5), C(0x3B7CC6));
    p.fillRect(QRectF(10, 9.5, 1.5, 1.5), C(0x7FB3E8));
}

void Invoice(QPainter& p) {
    QPainterPath paper;
    paper.moveTo(3.5, 1.5);
    paper.lineTo(12.5, 1.5);
    paper.lineTo(12.5, 14.5);
    paper.lineTo(11, 13.2);
    paper.lineTo(9.5, 14.5);
    paper.lineTo(8, 13.2);
    paper.lineTo(6.5, 14.5);
    paper.lineTo(5, 13.2);
    paper.lineTo(3.5, 14.5);
    paper.closeSubpath();
    Shape(p, paper, VG(1.5, 14.5, 0xFCFDFE, 0xE6ECF3), C(0x5E6E84), 1);
    // The band fits just inside the outline, whose strokes cover x 3 to 4 and 12 to 13, so it
    // needs neither the clip nor the second outline that Bill uses.
    p.fillRect(QRectF(4, 2, 8, 2.5), C(0x1E9C86));
    for (int y : {6, 8}) p.fillRect(QRectF(5, y, 6, 1), C(0x9AA8BA));
    p.fillRect(QRectF(5, 10, 3, 1), C(0x9AA8BA));
    p.fillRect(QRectF(9, 10, 2, 2), C(0xD24B3E));
}

void Meter(QPainter& p) {
    Shape(p, Circle(8, 8, 6.5), VG(1.5, 14.5, 0xFCFDFE, 0xD6E0EB), C(0x4A5A6E), 1);
    Stroke(p, Circle(8, 8, 4.8), C(0x9AB4D2), 0.8);
    Line(p, {8, 8}, {11, 5}, C(0xD24B3E), 1.4);
    // Painted after the needle to cover the end that starts at the centre.
    Shape(p, Circle(8, 8, 1.3), C(0x34465C), C(0, 0), 0);
    p.fillRect(QRectF(5.5, 10.5, 5, 1.5), C(0x3B7CC6));
}

void SmallDrop(QPainter& p) {
    Shape(p, Drop(8, 1.5, 14.5, 5), VG(1.5, 14.5, 0x9AD4F6, 0x2A7FCA), C(0x19579A), 1);
    Line(p, {6.2, 9.2}, {6.0, 11}, C(0xF4FAFE), 1.2);
}

void SmallWrench(QPainter& p) {
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    QLinearGradient metal(0, -3, 0, 3);
    metal.setColorAt(0, C(0xEEF2F6));
    metal.setColorAt(1, C(0x8796A9));
    Shape(p, Wrench(15, 6.2), metal, C(0x46566B), 1);
    p.restore();
}

void SmallDocument(QPainter& p) {
    Shape(p, RoundRect(4.5, 1.5, 9, 11, 0.01), VG(1.5, 12.5, 0xFCFDFE, 0xE6ECF3), C(0x7C8CA1), 1);
    // The front sheet lies 2 units left of and below the rear one, which stays visible at the top
    // and right.
    Shape(p, RoundRect(2.5, 3.5, 9, 11, 0.01), VG(3.5, 14.5, 0xFCFDFE, 0xE6ECF3), C(0x5E6E84), 1);
    for (int y : {6, 8, 10}) p.fillRect(QRectF(4, y, 6, 1), C(0x6E9BD0));
    p.fillRect(QRectF(4, 12, 4, 1), C(0x6E9BD0));
}

void Approved(QPainter& p) {
    Shape(p, Circle(8, 8, 6.5), VG(1.5, 14.5, 0x8EDB86, 0x2F9A2B), C(0x1E6A1B), 1);
    QPainterPath tick;
    tick.moveTo(4.8, 8.2);
    tick.lineTo(7.1, 10.5);
    tick.lineTo(11.3, 5.6);
    Stroke(p, tick, C(0xF7FFF6), 1.8);
}

void Warning(QPainter& p) {
    QPainterPath tri;
    tri.moveTo(8, 1.5);
    tri.lineTo(15, 14.5);
    tri.lineTo(1, 14.5);
    tri.closeSubpath();
    Shape(p, tri, VG(1.5, 14.5, 0xFFE08A, 0xF0A420), C(0x9A5F06), 1);
    p.fillRect(QRectF(7, 5.5, 2, 5), C(0x3D2A05));
    p.fillRect(QRectF(7, 11.5, 2, 2), C(0x3D2A05));
}

// Saves the painter and maps a glyph's grid of `grid` units square onto the square of `side`
// pixels at `topLeft`, antialiased; the caller restores.
void BeginOnGrid(QPainter& p, QPointF topLeft, double side, double grid) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // Moving before scaling keeps topLeft in the caller's units; the other way round it would be
    // scaled too. With side 48 on a 32 grid the factor is 1.5, so grid point 2, 2 lands 3 pixels
    // from topLeft. Pen widths grow by the same factor.
    p.translate(topLeft);
    p.scale(side / grid, side / grid);
}

}  // namespace

// The restore at the end pairs with the save in BeginOnGrid, so a case must not return early, or
// the caller's painter would keep the grid mapping. A value without a case paints nothing.
void SkinGlyphs::DrawLarge(QPainter& p, Large g, QPointF topLeft, double side) {
    BeginOnGrid(p, topLeft, side, 32.0);
    switch (g) {
    case Large::Customer: Customer(p); break;
    case Large::Charge: Charge(p); break;
    case Large::Connect: Connect(p); break;
    case Large::Repair: Repair(p); break;
    case Large::Bill: Bill(p); break;
    case Large::Staff: Staff(p); break;
    case Large::Sms: Sms(p); break;
    case Large::Password: Password(p); break;
    case Large::Exit: Exit(p); break;
    case Large::Documents: Documents(p); break;
    }
    p.restore();
}

void SkinGlyphs::DrawTool(QPainter& p, Tool g, QPointF topLeft, double side) {
    // Must match the grid the tool glyphs are drawn on; another number would shrink them or push
    // them over the edge of the square.
    BeginOnGrid(p, topLeft, side, 14.0);
    switch (g) {
    case Tool::BatchEdit: ToolBatchEdit(p); break;
    case Tool::NewBusiness: ToolNewBusiness(p); break;
    case Tool::MaterialKind: ToolMaterialKind(p); break;
    case Tool::MaterialSpec: ToolMaterialSpec(p); break;
    case Tool::Constructor: ToolConstructor(p); break;
    case Tool::Surveyor: ToolSurveyor(p); break;
    case Tool::Find: ToolFind(p); break;
    case Tool::Send: ToolSend(p); break;
    case Tool::Emotion: ToolEmotion(p); break;
    case Tool::Setup: ToolSetup(p); break;
    case Tool::Speaker: ToolSpeaker(p); break;
    }
    p.restore();
}

void SkinGlyphs::DrawSmall(QPainter& p, Small g, QPointF topLeft, double side) {
    BeginOnGrid(p, topLeft, side, 16.0);
    switch (g) {
    case Small::FolderClosed: FolderClosed(p); break;
    case Small::FolderOpen: FolderOpen(p); break;
    case Small::Page: Page(p); break;
    case Small::PageActive: PageActive(p); break;
    case Small::Module: Module(p); break;
    case Small::Function: Function(p); break;
    case Small::Person: Person(p); break;
    case Small::House: House(p); break;
    case Small::Invoice: Invoice(p); break;
    case Small::Meter: Meter(p); break;
    case Small::Drop: SmallDrop(p); break;
    case Small::Wrench: SmallWrench(p); break;
    case Small::Document: SmallDocument(p); break;
    case Small::Approved: Approved(p); break;
    case Small::Warning: Warning(p); break;
    }
    p.restore();
}

void SkinGlyphs::DrawEmblem(QPainter& p, QPointF topLeft, double side) {
    // A water drop holding a rising wave: the company's water and the platform's data in one.
    BeginOnGrid(p, topLeft, side, 32.0);
    QPainterPath drop = Drop(16, 1.5, 30.5, 11);
    QLinearGradient g(6, 2, 26, 30);
    g.setColorAt(0, C(0x8FD0F5));
    g.setColorAt(0.55, C(0x3A8ED6));
    g.setColorAt(1, C(0x1F5AA6));
    Shape(p, drop, g, C(0x184A86), 1);
    p.save();
    // The wave runs from x 3 to 29 and down to 31, wider and deeper than the drop, and the clip
    // gives it the drop's outline.
    p.setClipPath(drop);
    QPainterPath crest;
    crest.moveTo(3, 21);
    crest.cubicTo(8, 17.5, 12, 24.5, 17, 20.5);
    crest.cubicTo(21, 17.5, 25, 21.5, 29, 19);
    // Copied before the lower corners are added, so that crest stays an open line and the light
    // stroke follows only the water's surface.
    QPainterPath wave = crest;
    wave.lineTo(29, 31);
    wave.lineTo(3, 31);
    wave.closeSubpath();
    QLinearGradient wg(0, 18, 0, 31);
    wg.setColorAt(0, C(0x5FD3C6));
    wg.setColorAt(1, C(0x178C89));
    p.setPen(Qt::NoPen);
    p.setBrush(wg);
    p.drawPath(wave);
    Stroke(p, crest, C(0xE9FBFA, 230), 1.3);
    p.restore();
    QPainterPath shine;
    shine.moveTo(11.2, 10.5);
    shine.cubicTo(9.6, 13, 9, 15, 9.2, 17);
    Stroke(p, shine, C(0xFFFFFF, 210), 2);
    // The wave has covered the inner half of the first outline, so it is drawn again once the clip
    // is gone.
    Stroke(p, drop, C(0x184A86), 1);
    p.restore();
}
