// Draws the sample emoticon sheet: 8 x 4 faces of 24 x 24 pixels, saved as a 24-bit Windows
// bitmap. The order matches the tips in emotion.htm.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// The sheet is 192 x 96 pixels. The offsets and radii in the drawing functions are fixed pixel
// values, not derived from kCell, so changing kCell alone moves the faces apart without scaling
// them.
constexpr int kCell = 24;
constexpr int kColumns = 8;
constexpr int kRows = 4;

enum Eyes { Dots, Happy, Wink, Closed, Wide, Angry, Glasses, Hearts };
enum Mouth { Smile, Grin, Frown, Oh, Flat, Tongue, Wave, Teeth };

// The flags come last and default to false, so a table row spells them out only up to the last one
// it sets: "false, false, true" turns on sweat alone.
struct Face {
    QColor skin;
    Eyes eyes;
    Mouth mouth;
    bool blush = false;
    bool tear = false;
    bool sweat = false;
};

// Row by row, left to right: entry 10 lands in column 2 of row 1. An extra entry fails to compile,
// but a missing one would silently become a Dots and Smile face with an invalid skin colour.
const Face kFaces[kColumns * kRows] = {
    {QColor(255, 214, 64), Dots, Smile},             // 微笑
    {QColor(255, 214, 64), Happy, Grin},             // 大笑
    {QColor(150, 190, 240), Dots, Frown, false, true},  // 难过
    {QColor(255, 214, 64), Wide, Oh},                // 惊讶
    {QColor(240, 110, 80), Angry, Frown},            // 生气
    {QColor(255, 214, 64), Wink, Smile},             // 眨眼
    {QColor(255, 200, 90), Closed, Smile, true},     // 害羞
    {QColor(255, 214, 64), Glasses, Smile},          // 酷
    {QColor(255, 214, 64), Dots, Tongue},            // 调皮
    {QColor(255, 214, 64), Hearts, Smile, true},     // 喜欢
    {QColor(200, 200, 200), Closed, Flat},           // 睡觉
    {QColor(255, 214, 64), Dots, Flat, false, false, true},  // 尴尬
    {QColor(255, 214, 64), Wide, Teeth},             // 惊恐
    {QColor(150, 190, 240), Closed, Frown, false, true},  // 大哭
    {QColor(255, 214, 64), Closed, Grin},            // 开心
    {QColor(255, 214, 64), Dots, Wave},              // 晕
    {QColor(120, 200, 120), Closed, Wave},           // 难受
    {QColor(255, 214, 64), Happy, Smile, true},      // 可爱
    {QColor(255, 180, 60), Angry, Teeth},            // 发怒
    {QColor(255, 214, 64), Wink, Tongue},            // 鬼脸
    {QColor(255, 214, 64), Dots, Oh, false, false, true},  // 疑问
    {QColor(255, 214, 64), Glasses, Grin},           // 得意
    {QColor(255, 214, 64), Closed, Flat, false, false, true},  // 无语
    {QColor(255, 214, 64), Happy, Teeth},            // 憨笑
    {QColor(255, 230, 120), Dots, Smile, true},      // 腼腆
    {QColor(255, 214, 64), Wide, Flat},              // 发呆
    {QColor(255, 214, 64), Hearts, Grin},            // 爱心
    {QColor(170, 170, 240), Dots, Wave, false, true},  // 委屈
    {QColor(255, 214, 64), Wink, Grin},              // 好的
    {QColor(255, 214, 64), Closed, Oh},              // 哈欠
    {QColor(240, 140, 100), Wide, Teeth, false, false, true},  // 抓狂
    {QColor(255, 214, 64), Happy, Wave},             // 再见
};

// `c` is the centre of the eye and y grows downward. The ink pen and brush set first are the
// default, and a case replaces only what differs. `left` matters only to Wink and Angry, whose two
// eyes are not alike.
void DrawEye(QPainter& p, Eyes kind, QPointF c, bool left) {
    const QColor ink(60, 40, 20);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(ink);
    switch (kind) {
    case Dots: p.drawEllipse(c, 1.5, 2.0); break;
    case Wide:
        p.setBrush(Qt::white);
        p.drawEllipse(c, 2.6, 2.8);
        p.setBrush(ink);
        p.drawEllipse(c, 1.1, 1.2);
        break;
    case Happy: {
        // Without this the path would be filled between the curve and the straight line joining
        // its ends.
        p.setBrush(Qt::NoBrush);
        QPainterPath path(c + QPointF(-2.2, 1));
        // The control point lies above both ends, so the eye arches upward; the curve passes
        // halfway to it, peaking at y = -0.75.
        path.quadTo(c + QPointF(0, -2.5), c + QPointF(2.2, 1));
        p.drawPath(path);
        break;
    }
    case Closed: {
        p.setBrush(Qt::NoBrush);
        QPainterPath path(c + QPointF(-2.2, -0.5));
        path.quadTo(c + QPointF(0, 2), c + QPointF(2.2, -0.5));
        p.drawPath(path);
        break;
    }
    case Wink:
        if (left) {
            p.drawEllipse(c, 1.5, 2.0);
        } else {
            p.drawLine(c + QPointF(-2, 0), c + QPointF(2, 0));
        }
        break;
    case Angry:
        p.drawEllipse(c + QPointF(0, 1), 1.4, 1.6);
        // The brow is mirrored by side so that its inner end is the lower one: the left eye's runs
        // from (-2.5, -2.5) down to (2, -1).
        p.drawLine(c + QPointF(left ? -2.5 : 2.5, -2.5), c + QPointF(left ? 2 : -2, -1));
        break;
    case Glasses:
        p.setBrush(QColor(30, 30, 40));
        p.drawRoundedRect(QRectF(c.x() - 3, c.y() - 2, 6, 4), 1, 1);
        break;
    case Hearts: {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(220, 40, 60));
        p.drawEllipse(c + QPointF(-1.1, -0.6), 1.4, 1.4);
        p.drawEllipse(c + QPointF(1.1, -0.6), 1.4, 1.4);
        QPolygonF tip;
        // The triangle's top edge overlaps the two circles, which hides the seam between them;
        // with no pen, no outline shows inside the heart.
        tip << c + QPointF(-2.4, -0.2) << c + QPointF(2.4, -0.2) << c + QPointF(0, 2.6);
        p.drawPolygon(tip);
        break;
    }
    }
}

void DrawMouth(QPainter& p, Mouth kind, QPointF c) {
    const QColor ink(90, 40, 20);
    p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    switch (kind) {
    case Smile: {
        QPainterPath path(c + QPointF(-4, -1));
        path.quadTo(c + QPointF(0, 3.5), c + QPointF(4, -1));
        p.drawPath(path);
        break;
    }
    case Grin: {
        QPainterPath path(c + QPointF(-4.5, -1.5));
        path.lineTo(c + QPointF(4.5, -1.5));
        // The curve returns to the starting point and closes the shape, so the fill stays between
        // the straight upper edge and the curve, whose lowest point is y = 2.25.
        path.quadTo(c + QPointF(0, 6), c + QPointF(-4.5, -1.5));
        p.setBrush(QColor(150, 40, 40));
        p.drawPath(path);
        break;
    }
    case Frown: {
        QPainterPath path(c + QPointF(-4, 2));
        path.quadTo(c + QPointF(0, -2.5), c + QPointF(4, 2));
        p.drawPath(path);
        break;
    }
    case Oh: p.setBrush(QColor(150, 40, 40)); p.drawEllipse(c + QPointF(0, 0.5), 2.0, 2.6); break;
    case Flat: p.drawLine(c + QPointF(-3.5, 0.5), c + QPointF(3.5, 0.5)); break;
    case Tongue: {
        QPainterPath path(c + QPointF(-4, -1));
        path.quadTo(c + QPointF(0, 3), c + QPointF(4, -1));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 90, 110));
        // Drawn after the mouth line so that the tongue covers part of it.
        p.drawEllipse(c + QPointF(1.2, 2.2), 1.8, 2.0);
        break;
    }
    case Wave: {
        QPainterPath path(c + QPointF(-4.5, 0.5));
        path.quadTo(c + QPointF(-2.2, -1.8), c + QPointF(0, 0.5));
        // This control point mirrors the first about the middle point (0, 0.5), so both halves
        // meet with the same slope and the wave has no kink.
        path.quadTo(c + QPointF(2.2, 2.8), c + QPointF(4.5, 0.5));
        p.drawPath(path);
        break;
    }
    case Teeth:
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(c.x() - 4.5, c.y() - 1.5, 9, 4), 1.2, 1.2);
        // Half the height of the 4-pixel box that starts at -1.5, parting upper and lower teeth.
        p.drawLine(c + QPointF(-4.5, 0.5), c + QPointF(4.5, 0.5));
        break;
    }
}

// Paints back to front: head, blush, eyes, mouth, then tear and sweat on top. Each part sets its
// own pen and brush, because the one before leaves its own behind.
void DrawFace(QPainter& p, const Face& f, QRectF cell) {
    const QPointF c = cell.center();
    // The light centre sits up and to the left, so the lower right edge lies more than 13 pixels
    // away and keeps the darker end colour.
    QRadialGradient shade(c + QPointF(-3, -4), 13);
    shade.setColorAt(0, f.skin.lighter(125));
    shade.setColorAt(1, f.skin.darker(110));
    p.setPen(QPen(f.skin.darker(170), 1.0));
    p.setBrush(shade);
    // With half the outline's width the head reaches 10.7 pixels from the centre, inside the
    // cell's 12; nothing clips drawing to the cell.
    p.drawEllipse(c, 10.2, 10.2);
    if (f.blush) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 120, 120, 150));
        p.drawEllipse(c + QPointF(-6, 2.5), 2.2, 1.3);
        p.drawEllipse(c + QPointF(6, 2.5), 2.2, 1.3);
    }
    DrawEye(p, f.eyes, c + QPointF(-3.6, -2.5), true);
    DrawEye(p, f.eyes, c + QPointF(3.6, -2.5), false);
    DrawMouth(p, f.mouth, c + QPointF(0, 4.2));
    if (f.tear) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 140, 230));
        p.drawEllipse(c + QPointF(-4, 2), 1.2, 1.8);
    }
    if (f.sweat) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(110, 170, 240));
        p.drawEllipse(c + QPointF(7, -6), 1.4, 2.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emotion_generator <emotion.bmp>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    QImage sheet(kColumns * kCell, kRows * kCell, QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the antialiased edges and the corners between faces
    // need a known background.
    sheet.fill(QColor(255, 255, 255));
    QPainter p(&sheet);
    p.setRenderHint(QPainter::Antialiasing);
    for (int n = 0; n < kColumns * kRows; ++n) {
        // For n = 10 the cell starts at (48, 24), so the face is centred on (60, 36).
        const QRectF cell((n % kColumns) * kCell, (n / kColumns) * kCell, kCell, kCell);
        DrawFace(p, kFaces[n], cell);
    }
    p.end();
    QImage out = sheet.convertToFormat(QImage::Format_RGB888);
    // The format is named outright, so the file's extension has no say in it. Exit code 1 means
    // the write failed, 2 a wrong argument count.
    if (!out.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
