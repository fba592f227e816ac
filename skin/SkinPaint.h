#pragma once
// Drawing helpers shared by every bitmap of the skin: exact per-row gradients (so pieces that
// the client tiles or places side by side meet without a seam), the chrome colours, fonts
// loaded from fixed files, and the finishing step for icons that the client blits with a
// transparent colour.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class SkinPaint {
public:
    // A colour stop of a vertical ramp: position in rows (may be fractional) and colour.
    struct Stop {
        double at;
        quint32 rgb;
    };

    static QColor Hex(quint32 rgb, int alpha = 255);
    static QColor Mix(const QColor& a, const QColor& b, double t);
    static QColor Ramp(const std::vector<Stop>& stops, double y);

    // Opaque 32-bit picture filled with one colour (what a 24-bit bitmap holds).
    static QImage NewImage(int w, int h, quint32 rgb = 0xFFFFFF);
    // Transparent picture for glyphs that are finished later.
    static QImage NewTransparent(int w, int h);

    // Paints every row of r with rowColour(y), y counted from r.top().
    static void FillRows(QImage& img, const QRect& r, const std::function<QColor(int)>& rowColour);
    static void FillColumns(QImage& img, const QRect& r, const std::function<QColor(int)>& colColour);
    static void VGradient(QImage& img, const QRect& r, quint32 top, quint32 bottom);
    static void HLine(QImage& img, int x0, int x1, int y, quint32 rgb);
    static void VLine(QImage& img, int x, int y0, int y1, quint32 rgb);
    static void SetPixel(QImage& img, int x, int y, quint32 rgb);

    // Row colours of the chrome that several pieces share.
    static QColor BarRow(int y);       // launcher bar, 77 rows
    static QColor BandRow(int y);      // module window's top band, 66 rows
    static QColor StatusRow(int y);    // status bar, 29 rows
    static QColor LoginTopRow(int y);  // login dialog's caption band, 30 rows

    // Fonts from fixed files, so the pictures do not depend on what fontconfig prefers.
    static QFont CjkFont(int pixelSize, bool bold = false);
    static QFont CjkSharpFont(int pixelSize);
    static QFont LatinFont(int pixelSize, bool bold = false);
    static void RegisterFonts();

    static void DrawText(QPainter& p, const QRectF& r, int flags, const QString& text,
                         const QFont& font, const QColor& colour);
    // Text with a soft one-pixel light shadow below it (captions on chrome).
    static void DrawEmbossed(QPainter& p, const QRectF& r, int flags, const QString& text,
                             const QFont& font, const QColor& colour, const QColor& shadow);

    // Rounded rectangle with a vertical gradient and a one-pixel border, on pixel edges.
    static void Plate(QPainter& p, const QRectF& r, double radius, const QColor& top,
                      const QColor& bottom, const QColor& border, const QColor& highlight);

    // A glyph drawn with antialiasing on a transparent picture becomes an opaque picture on
    // white: half-covered pixels snap to the glyph or to the white key, and pure white inside
    // the glyph is nudged off the key, so a transparent blit with white shows no fringes.
    static QImage KeyOnWhite(const QImage& glyph);

    // Greys a coloured picture for a disabled look, lightening it towards the background.
    static QImage Disabled(const QImage& img, const QColor& towards, double amount);

    // Four cells side by side: normal, hover, pressed, disabled.
    static QImage Strip(int cellW, int cellH,
                        const std::function<void(QImage& cell, int state)>& paintCell);
};

// The art files' short name for a colour written as 0xRRGGBB (and an alpha).
inline QColor C(quint32 rgb, int alpha = 255) { return SkinPaint::Hex(rgb, alpha); }
