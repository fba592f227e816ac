/*
 * Draws the program's skin in code: launcher and status bars, window borders, button strips, list
 * and tree parts, the login and flow chart backgrounds and the application icon. Registry() maps
 * resource-style names to maker functions; Names() lists the keys, and Render() finds one and runs
 * it, so each call paints a fresh picture. Makers take colours, text and strips from P and symbols
 * from G. Pieces that meet on screen read the same row-colour functions, so a change to one of
 * those shifts the bar and the buttons lying on it together. Many makers draw text with QFont, so
 * a QGuiApplication must exist before they run.
 */
#include "SkinArt.h"

#include "SkinGlyphs.h"
#include "SkinPaint.h"

#include <QLinearGradient>
#include <QMap>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>

namespace {

using P = SkinPaint;
using G = SkinGlyphs;

// State numbers that P::Strip hands to the cell painters below. Where a painter uses a switch,
// kDisabled is handled by the default branch, so a new state added here would be drawn as disabled
// until it gets its own case.
constexpr int kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3;

// Launcher geometry in pixels (the bar is 77 high; module buttons are 35 x 35 dialog units at
// y 15, system buttons 12 x 12 at y 3 after the bar's own layout).
constexpr int kBarHeight = 77;
// At 1.5 pixels per dialog unit, 35 units give 52.5, cut to 52, and the top at 15 units gives
// 22.5, cut to 22. The button then covers bar rows 22 to 73, inside the 77-row bar.
constexpr int kModuleButton = 52;
constexpr int kModuleButtonTop = 22;
constexpr int kSysButton = 18;
constexpr int kSysButtonTop = 3;

// Module window top band: title strip and tool strip; tool buttons are 50 x 14 dialog units
// at y 27, so the band must be deeper than 61 pixels.
constexpr int kBandHeight = 66;
// 27 units at 1.5 pixels give 40.5, cut to 40. A tool button of 21 rows then covers band rows 40
// to 60, which leaves 5 rows of the 66-row band below it.
constexpr int kToolTop = 40;
constexpr int kTitleCell = 180;  // as wide as the left pane

// Small dialogs: colour line and title band.
constexpr int kTitleBand = 30;
constexpr int kDlgCloseTop = 5;  // close button sits 5 rows into the title band

// Colour of one row of a dialog's title band. The first and last rows are fixed edge colours, so
// the ramp only sees rows 1 to 28; its upper stop is tied to kTitleBand and must move with it.
// Both the band and the close button on it read this function, which keeps the button's corners
// invisible against the band.
QColor TitleBandRow(int y) {
    if (y <= 0) return C(0xFFFFFF);
    if (y >= kTitleBand - 1) return C(0xC3CEDB);
    return P::Ramp({{1, 0xF5F8FB}, {28, 0xE2E8F0}}, y);
}

// Row 0 is a highlight, rows 1 to 21 the light cell, rows 22 and 23 the underline, and from row 24
// on the result is the ordinary band colour. It can therefore be asked for the whole 66-row band,
// as SubLeftTop does, although the cell itself is only 24 rows deep.
QColor TitleCellRow(int y) {
    // The lighter cell behind a module's title, with its blue underline.
    if (y <= 0) return C(0xFFFFFF);
    if (y >= 22 && y <= 23) return y == 22 ? C(0x4A86C8) : C(0x2F6DB5);
    if (y >= 24) return P::BandRow(y);
    return P::Ramp({{1, 0xFDFEFF}, {21, 0xE6EDF5}}, y);
}

// Paints a transparent glyph picture then places it, optionally greyed for the disabled state.
QImage GlyphImage(int side, const std::function<void(QPainter&)>& draw) {
    // The draw callback gets a painter whose origin is the picture's top left corner, so callers
    // draw at {0, 0} with the same side length. The painter is ended before the image is returned,
    // because a QPainter must not stay active on a device that is handed on.
    QImage g = P::NewTransparent(side, side);
    QPainter p(&g);
    draw(p);
    p.end();
    return g;
}

// The disabled look is made in two steps: P::Disabled works the glyph over with bg, then the
// result is drawn at 55 percent opacity. bg is one flat colour, so callers pass one close to what
// lies behind the glyph. The save and restore pair keeps the opacity from reaching the caption
// that button painters draw next.
void DrawGlyph(QPainter& p, const QImage& glyph, QPointF at, bool disabled, const QColor& bg) {
    if (disabled) {
        p.save();
        p.setOpacity(0.55);
        p.drawImage(at, P::Disabled(glyph, bg, 0.35));
        p.restore();
    } else {
        p.drawImage(at, glyph);
    }
}

// ---------------------------------------------------------------------------------------------
// Four-state strips.

QImage ModuleButton(G::Large glyph, const QString& caption) {
    // The icon is painted once and then placed in each state's cell. The cell painter captures it
    // and the caption by reference, which holds because the strip is finished before this function
    // returns.
    QImage icon = GlyphImage(32, [&](QPainter& p) { G::DrawLarge(p, glyph, {0, 0}, 32); });
    return P::Strip(kModuleButton, kModuleButton, [&](QImage& cell, int s) {
        // Cell row y takes the colour of bar row 22 + y, so a button laid at its place in the
        // launcher bar shows no seam. If the layout moves the buttons, kModuleButtonTop has to
        // follow.
        P::FillRows(cell, cell.rect(), [](int y) { return P::BarRow(kModuleButtonTop + y); });
        QPainter p(&cell);
        QRectF r(0, 0, kModuleButton, kModuleButton);
        // Normal and disabled cells get no plate: the icon and caption stand directly on the bar's
        // gradient. The plate appears on hover and is turned round, darker at the top, when
        // pressed.
        if (s == kHover) {
            P::Plate(p, r.adjusted(1, 0, -1, -1), 4, C(0xFFFFFF), C(0xD3E4F6), C(0x7EA5D3), C(0xFFFFFF, 190));
        } else if (s == kPressed) {
            P::Plate(p, r.adjusted(1, 0, -1, -1), 4, C(0xBCD1EA), C(0xDCE8F5), C(0x5A85B9), C(0xA9C1DE, 120));
        }
        // A pressed button moves its content one pixel right and down while the plate stays put,
        // which gives the sunken look. The other button painters use the same offset.
        int off = s == kPressed ? 1 : 0;
        // The icon starts at cell row 2 and is 32 high, so its middle lies at bar row 22 + 2 + 16
        // = 40. That row's colour stands for the whole gradient when the icon is greyed.
        DrawGlyph(p, icon, QPointF(10 + off, 2 + off), s == kDisabled, P::BarRow(40));
        QColor ink = s == kDisabled ? C(0x9AA5B3) : (s == kNormal ? C(0x23354B) : C(0x143C6E));
        // The caption begins at row 35, one row below the icon's end at 34, and its 15 rows still
        // fit in the 52-row cell when shifted by a press. For the disabled state the highlight
        // colour has alpha 0, so no embossing shows under the grey text.
        P::DrawEmbossed(p, QRectF(off, 35 + off, kModuleButton, 15), Qt::AlignHCenter | Qt::AlignTop,
                        caption, P::CjkFont(12), ink, C(0xFFFFFF, s == kDisabled ? 0 : 150));
    });
}

// The shapes are laid out for the 18-pixel cell. A kind other than 0 or 1 is drawn as the close
// cross. The save and restore pair matters because the function moves the origin, changes the pen
// and, for the cross, switches antialiasing on.
void SysGlyph(QPainter& p, int kind, const QColor& ink, int off) {
    p.save();
    p.translate(off, off);
    if (kind == 0) {  // minimise
        p.fillRect(QRect(5, 11, 8, 2), ink);
    } else if (kind == 1) {  // maximise
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        // The outline is centred on columns 5 and 12 (5.5 to 12.5), the same span as the 8-pixel
        // bar filled at its top, so the bar does not stick out at either side.
        p.drawRect(QRectF(5.5, 5.5, 7, 7));
        p.fillRect(QRect(5, 5, 8, 2), ink);
    } else {  // close
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.5, 5.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 5.5), QPointF(5.5, 12.5));
    }
    p.restore();
}

// Paints the strip for one of the launcher's window buttons, with the bar's rows 3 to 20 behind
// it. Kind 2, the close button, turns red on hover and press, while the others use the blue
// plates. Normal and disabled differ only in the ink, as neither gets a plate.
QImage SysButton(int kind) {
    return P::Strip(kSysButton, kSysButton, [&](QImage& cell, int s) {
        P::FillRows(cell, cell.rect(), [](int y) { return P::BarRow(kSysButtonTop + y); });
        QPainter p(&cell);
        QRectF r(0, 0, kSysButton, kSysButton);
        QColor ink = C(0x3E4F66);
        if (s == kHover) {
            if (kind == 2) {
                P::Plate(p, r, 3, C(0xF08A7E), C(0xCC3B2F), C(0x9A2A20), C(0xFFFFFF, 80));
                ink = C(0xFFFFFF);
            } else {
                P::Plate(p, r, 3, C(0xFFFFFF), C(0xD6E5F5), C(0x7EA5D3), C(0xFFFFFF, 190));
                ink = C(0x1F4E8C);
            }
        } else if (s == kPressed) {
            if (kind == 2) {
                P::Plate(p, r, 3, C(0xB8352A), C(0xD9574A), C(0x80231A), QColor(0, 0, 0, 0));
                ink = C(0xFFFFFF);
            } else {
                P::Plate(p, r, 3, C(0xBFD3EA), C(0xDDE8F5), C(0x5A85B9), QColor(0, 0, 0, 0));
                ink = C(0x163F72);
            }
        } else if (s == kDisabled) {
            ink = C(0xAAB4C1);
        }
        SysGlyph(p, kind, ink, s == kPressed ? 1 : 0);
    });
}

// Unlike the launcher's window buttons, this one has a plate in every state. Its 20 rows take
// title band rows 5 to 24, so it ends 5 rows above the band's lower edge.
QImage DialogClose() {
    const int side = 20;
    return P::Strip(side, side, [&](QImage& cell, int s) {
        P::FillRows(cell, cell.rect(), [](int y) { return TitleBandRow(kDlgCloseTop + y); });
        QPainter p(&cell);
        QRectF r(0, 0, side, side);
        // A default QColor is invalid, so each branch of the switch has to set the ink before the
        // cross is drawn with it.
        QColor ink;
        switch (s) {
        case kNormal:
            P::Plate(p, r, 3, C(0xFDFEFF), C(0xE3E9F0), C(0xA3B2C4), C(0xFFFFFF, 200));
            ink = C(0x4F5F74);
            break;
        case kHover:
            P::Plate(p, r, 3, C(0xF08A7E), C(0xCC3B2F), C(0x9A2A20), C(0xFFFFFF, 80));
            ink = C(0xFFFFFF);
            break;
        case kPressed:
            P::Plate(p, r, 3, C(0xB8352A), C(0xD9574A), C(0x80231A), QColor(0, 0, 0, 0));
            ink = C(0xFFFFFF);
            break;
        default:
            P::Plate(p, r, 3, C(0xF3F5F8), C(0xE8ECF1), C(0xC9D1DB), QColor(0, 0, 0, 0));
            ink = C(0xB3BCC7);
            break;
        }
        int off = s == kPressed ? 1 : 0;
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        // The cross runs from 6.5 to 13.5 on both axes and is thus centred on 10, the middle of
        // the 20-pixel cell.
        p.drawLine(QPointF(6.5 + off, 6.5 + off), QPointF(13.5 + off, 13.5 + off));
        p.drawLine(QPointF(13.5 + off, 6.5 + off), QPointF(6.5 + off, 13.5 + off));
    });
}

// A push button with an icon and a caption, for tool strips and pages. bgRow gives the colour
// behind the button's rounded corners.
QImage CaptionButton(int w, int h, G::Tool glyph, const QString& caption,
                     const std::function<QColor(int)>& bgRow, int iconX = 5) {
    QImage icon = GlyphImage(14, [&](QPainter& p) { G::DrawTool(p, glyph, {0, 0}, 14); });
    return P::Strip(w, h, [&](QImage& cell, int s) {
        // bgRow is called with the row inside the cell, starting at 0. A caller whose button lies
        // deeper in a gradient must add the offset itself, as toolRow in Registry() does.
        P::FillRows(cell, cell.rect(), bgRow);
        QPainter p(&cell);
        QRectF r(0, 0, w, h);
        QColor ink = C(0x23354B);
        switch (s) {
        case kNormal:
            P::Plate(p, r, 3, C(0xFFFFFF), C(0xE4EAF1), C(0xA4B3C5), C(0xFFFFFF, 210));
            break;
        case kHover:
            P::Plate(p, r, 3, C(0xFFFFFF), C(0xD2E3F5), C(0x6E9BD0), C(0xFFFFFF, 210));
            ink = C(0x143C6E);
            break;
        case kPressed:
            P::Plate(p, r, 3, C(0xC0D4EA), C(0xDEE9F5), C(0x5A85B9), QColor(0, 0, 0, 0));
            ink = C(0x143C6E);
            break;
        default:
            P::Plate(p, r, 3, C(0xF5F7FA), C(0xECEFF3), C(0xCAD2DC), QColor(0, 0, 0, 0));
            ink = C(0xA4AEBB);
            break;
        }
        int off = s == kPressed ? 1 : 0;
        // The icon's top is rounded down to a whole pixel so that the ready-drawn picture is not
        // blurred by resampling. For a 21-row button (21 - 14) / 2 = 3.5 becomes 3; for 22 rows it
        // is exactly 4.
        double iy = (h - 14) / 2.0;
        // The flat grey lies between the two ends of the disabled plate's gradient, 0xF5F7FA and
        // 0xECEFF3, so the greyed icon blends with the plate.
        DrawGlyph(p, icon, QPointF(iconX + off, std::floor(iy) + off), s == kDisabled, C(0xF0F3F6));
        // The text starts 3 pixels after the 14-pixel icon and stops 3 pixels before the right
        // edge. With w = 75 and iconX = 5 it begins at 22 and is 50 wide, so it ends at 72. A
        // larger iconX takes that room from the caption.
        QRectF tr(iconX + 14 + 3 + off, off, w - iconX - 17 - 3, h);
        P::DrawText(p, tr, Qt::AlignLeft | Qt::AlignVCenter, caption, P::CjkFont(12), ink);
    });
}

// A square icon-only button (chat tools).
QImage IconButton(int w, int h, G::Tool glyph) {
    QImage icon = GlyphImage(14, [&](QPainter& p) { G::DrawTool(p, glyph, {0, 0}, 14); });
    return P::Strip(w, h, [&](QImage& cell, int s) {
        // White fills the cell first, since the rounded plate leaves the corners uncovered. These
        // buttons therefore suit a white surface only.
        cell.fill(Qt::white);
        QPainter p(&cell);
        QRectF r(0, 0, w, h);
        switch (s) {
        case kNormal: P::Plate(p, r, 3, C(0xFFFFFF), C(0xE6ECF2), C(0xB0BDCC), C(0xFFFFFF, 210)); break;
        case kHover: P::Plate(p, r, 3, C(0xFFFFFF), C(0xD2E3F5), C(0x6E9BD0), C(0xFFFFFF, 210)); break;
        case kPressed: P::Plate(p, r, 3, C(0xC0D4EA), C(0xDEE9F5), C(0x5A85B9), QColor(0, 0, 0, 0)); break;
        default: P::Plate(p, r, 3, C(0xF5F7FA), C(0xECEFF3), C(0xCAD2DC), QColor(0, 0, 0, 0)); break;
        }
        int off = s == kPressed ? 1 : 0;
        // Integer division keeps the icon on whole pixels: a 24 x 22 button puts it at (5, 4). An
        // odd remainder would be cut, which places the icon half a pixel up or left of the true
        // centre.
        DrawGlyph(p, icon, QPointF((w - 14) / 2 + off, (h - 14) / 2 + off), s == kDisabled, C(0xF0F3F6));
    });
}

// Drop-down button for combo boxes, 16 pixels square on white. The arrow is a filled triangle from
// 4.5 to 11.5, centred on 8, with its tip at row 10.5; it shifts with the press like the other
// buttons' symbols.
QImage ComboButton() {
    const int side = 16;
    return P::Strip(side, side, [&](QImage& cell, int s) {
        cell.fill(Qt::white);
        QPainter p(&cell);
        QRectF r(0, 0, side, side);
        QColor ink = C(0x3A4B62);
        switch (s) {
        case kNormal: P::Plate(p, r, 2, C(0xFAFCFE), C(0xDCE5EF), C(0x9FB0C4), C(0xFFFFFF, 200)); break;
        case kHover:
            P::Plate(p, r, 2, C(0xF3F9FF), C(0xC6DCF3), C(0x6E9BD0), C(0xFFFFFF, 200));
            ink = C(0x1F4E8C);
            break;
        case kPressed:
            P::Plate(p, r, 2, C(0xB9CFE8), C(0xD8E5F3), C(0x5A85B9), QColor(0, 0, 0, 0));
            ink = C(0x163F72);
            break;
        default:
            P::Plate(p, r, 2, C(0xF4F6F8), C(0xECEFF2), C(0xCBD2DA), QColor(0, 0, 0, 0));
            ink = C(0xB0B9C4);
            break;
        }
        int off = s == kPressed ? 1 : 0;
        QPainterPath tri;
        tri.moveTo(4.5 + off, 6.5 + off);
        tri.lineTo(11.5 + off, 6.5 + off);
        tri.lineTo(8 + off, 10.5 + off);
        tri.closeSubpath();
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(tri);
    });
}

// The cell size equals that of login control 1003 in the login background, 66 x 54, so the two
// have to change together. The background of the cell is white like the rows of the form, not a
// gradient.
QImage LoginButton() {
    const int w = 66, h = 54;
    return P::Strip(w, h, [&](QImage& cell, int s) {
        cell.fill(Qt::white);
        QPainter p(&cell);
        QRectF r(0, 0, w, h);
        QColor ink = C(0xFFFFFF);
        switch (s) {
        case kNormal: P::Plate(p, r, 4, C(0x5C9BE0), C(0x2A63AA), C(0x1C4A86), C(0xA9CEF5, 170)); break;
        case kHover: P::Plate(p, r, 4, C(0x78B2EE), C(0x3876BE), C(0x1C4A86), C(0xCDE4FB, 190)); break;
        case kPressed: P::Plate(p, r, 4, C(0x22589C), C(0x3D7BC2), C(0x163D70), QColor(0, 0, 0, 0)); break;
        default:
            P::Plate(p, r, 4, C(0xE9EDF2), C(0xD3DAE3), C(0xAEB8C5), QColor(0, 0, 0, 0));
            ink = C(0x9AA5B3);
            break;
        }
        int off = s == kPressed ? 1 : 0;
        QFont f = P::CjkFont(16, true);
        // The dark copy lies one pixel lower and is drawn first, so that the caption covers all
        // but its lower edge. The disabled state leaves it out, because a shadow under grey text
        // on a pale plate would read as a smudge.
        if (s != kDisabled) P::DrawText(p, r.translated(off, off + 1), Qt::AlignCenter, QStringLiteral("登 录"), f, C(0x123A6A, 150));
        P::DrawText(p, r.translated(off, off), Qt::AlignCenter, QStringLiteral("登 录"), f, ink);
    });
}

// ---------------------------------------------------------------------------------------------
// Bars and frames.

QImage BarPiece(int w, const std::function<void(QImage&, QPainter&)>& extra = {}) {
    // A slice of the launcher bar of any width. Without extra the columns are all alike, so the
    // slice can be repeated sideways; with extra, the callback decorates it over the finished
    // gradient.
    QImage img = P::NewImage(w, kBarHeight);
    P::FillRows(img, img.rect(), [](int y) { return P::BarRow(y); });
    // Calling an empty std::function throws, so the default argument has to be tested first. The
    // plain middle piece takes this way out and needs no painter.
    if (extra) {
        QPainter p(&img);
        extra(img, p);
    }
    return img;
}

// Draws in column x, which must lie inside the image: the callers pass 0 and w - 1. The line is
// three quarters frame colour and one quarter bar row, so it follows the bar's shading. Rows 0 and
// 1 stay untouched to let the accent run to the corner.
void EdgeColumn(QImage& img, int x) {
    // The borderless main window's own frame line, below the top accent.
    for (int y = 2; y < img.height(); ++y) img.setPixel(x, y, P::Mix(P::BarRow(y), C(0x7F91A8), 0.75).rgb());
}

// Left end of the launcher bar with the connection lamp: green and 已连接 when online, red and 未连接
// otherwise. Both versions share their geometry, so swapping one for the other changes only the
// lamp and the text.
QImage BarLeft(bool online) {
    return BarPiece(84, [&](QImage& img, QPainter& p) {
        EdgeColumn(img, 0);
        p.setRenderHint(QPainter::Antialiasing, true);
        QPointF c(15.5, 14.5);
        QRadialGradient glow(c, 8);
        glow.setColorAt(0, online ? C(0x6BD35F, 110) : C(0xE0584A, 100));
        // The glow ends in the same colour with alpha 0, so it fades out at radius 8 without a
        // visible rim. It is painted before the lamp, whose smaller disc of radius 4.6 then covers
        // the bright centre.
        glow.setColorAt(1, online ? C(0x6BD35F, 0) : C(0xE0584A, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(c, 8, 8);
        // The gradient's centre is moved up and left of the lamp's own centre, which makes the
        // disc look like a ball lit from the upper left. The small white ellipse drawn last is the
        // reflection on it.
        QRadialGradient led(c + QPointF(-1.2, -1.6), 6);
        led.setColorAt(0, online ? C(0xD9FFCF) : C(0xFFD8D2));
        led.setColorAt(0.45, online ? C(0x5CC64F) : C(0xE2493A));
        led.setColorAt(1, online ? C(0x2A7F22) : C(0x99251A));
        p.setBrush(led);
        p.setPen(QPen(online ? C(0x24621E) : C(0x74190F), 1));
        p.drawEllipse(c, 4.6, 4.6);
        p.setPen(Qt::NoPen);
        p.setBrush(C(0xFFFFFF, 200));
        p.drawEllipse(QPointF(14.1, 12.9), 1.6, 1.1);
        P::DrawEmbossed(p, QRectF(25, 7, 56, 15), Qt::AlignLeft | Qt::AlignVCenter,
                        online ? QStringLiteral("已连接") : QStringLiteral("未连接"), P::CjkFont(12),
                        online ? C(0x2F4A68) : C(0x8A2E24), C(0xFFFFFF, 160));
    });
}

QImage BarRight() {
    const int w = 260;
    return BarPiece(w, [&](QImage& img, QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing, true);
        // Soft water lines sweeping in from the middle of the bar, fading at their left end.
        auto wave = [&](double y0, double amp, double phase, const QColor& c, double width) {
            // Each line climbs 22 pixels from left to right with a sine ripple on it. For the
            // first call, x = 260 gives 72 - 22 + sin(5.6) * 3, about 48.1. The step of 4 divides
            // 260 exactly, so the path reaches the right edge.
            QPainterPath path;
            path.moveTo(0, y0);
            for (int x = 0; x <= w; x += 4) {
                double t = x / double(w);
                path.lineTo(x, y0 - t * 22 + std::sin(t * 5.2 + phase) * amp);
            }
            QLinearGradient fade(0, 0, w, 0);
            // The left end uses the line's own colour with alpha 0 instead of a different
            // transparent colour, so the fade keeps its hue. This also hides the small vertical
            // step between the start at y0 and the first point of the ripple.
            QColor c0 = c;
            c0.setAlpha(0);
            fade.setColorAt(0, c0);
            fade.setColorAt(0.55, c);
            fade.setColorAt(1, c);
            p.setPen(QPen(QBrush(fade), width, Qt::SolidLine, Qt::RoundCap));
            p.setBrush(Qt::NoBrush);
            p.drawPath(path);
        };
        wave(72, 3.0, 0.4, C(0xB9CFE6, 170), 10);
        wave(70, 3.5, 1.0, C(0x9DBEE0, 120), 2.2);
        wave(64, 3.0, 1.9, C(0xFFFFFF, 200), 1.6);
        wave(76, 2.5, 2.4, C(0xA8C3E0, 110), 1.4);
        // Repaint the fixed rows the waves may have touched.
        for (int x = 0; x < w; ++x) {
            // Row 76 gets back its exact bar colour, so the bar's bottom line continues from the
            // neighbouring piece. Row 75 is only half restored, which softens the cut through the
            // waves.
            img.setPixel(x, 76, P::BarRow(76).rgb());
            img.setPixel(x, 75, P::Mix(P::BarRow(75), QColor::fromRgb(img.pixel(x, 75)), 0.5).rgb());
        }
        // The frame line comes last because the waves run right up to the edge and would otherwise
        // paint over it.
        EdgeColumn(img, w - 1);
    });
}

// Builds a 29-row slice of the status bar. Row 28 is the window's bottom frame line, so the
// decorating callbacks stop their vertical lines at row 27.
QImage StatusPiece(int w, const std::function<void(QImage&)>& extra = {}) {
    QImage img = P::NewImage(w, 29);
    P::FillRows(img, img.rect(), [](int y) { return y >= 28 ? C(0x8C9DB3) : P::StatusRow(y); });
    if (extra) extra(img);
    return img;
}

QImage StatusRight() {
    return StatusPiece(29, [](QImage& img) {
        for (int y = 1; y < 28; ++y) img.setPixel(28, y, C(0x8C9DB3).rgb());
        // Resize grip: embossed dots in the lower corner, below the line of text that the bar
        // right-aligns 6 pixels from its edge.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Leaves out the three dots of the upper left half, so six of the nine remain and
                // form a triangle pointing into the corner.
                if (row + col < 2) continue;
                int x = 19 + col * 3, y = 19 + row * 3;
                // The white square is set first, one pixel down and right, and the dark square
                // then covers the pixel they share. Reversing the order would eat the dark dot's
                // corner. The last dot starts at (25, 25) and its highlight ends at 27, just
                // inside the frame at 28.
                P::SetPixel(img, x + 1, y + 1, 0xFFFFFF);
                P::SetPixel(img, x + 2, y + 1, 0xFFFFFF);
                P::SetPixel(img, x + 1, y + 2, 0xFFFFFF);
                P::SetPixel(img, x + 2, y + 2, 0xFFFFFF);
                P::SetPixel(img, x, y, 0x7D8FA6);
                P::SetPixel(img, x + 1, y, 0x7D8FA6);
                P::SetPixel(img, x, y + 1, 0x8E9FB4);
                P::SetPixel(img, x + 1, y + 1, 0x8E9FB4);
            }
        }
    });
}

// Left end of the status bar. Its frame line covers rows 1 to 27 of column 0 and meets the bottom
// line that the slice already has in row 28.
QImage StatusLeft() {
    return StatusPiece(10, [](QImage& img) {
        for (int y = 1; y < 28; ++y) img.setPixel(0, y, C(0x8C9DB3).rgb());
    });
}

// Module window border: 6-pixel sides, 4-pixel bottom, 66-pixel top band.
const quint32 kOuter = 0x8E9FB4;
const quint32 kInner = 0xA9B8CA;
// Colour of a side border column counted from the outside: 0 is the outer line and 5 the line next
// to the content. The right border passes 5 - x to mirror it. The clamp keeps a stray index inside
// the six-entry table.
QColor SideColumn(int x) {
    static const quint32 cols[6] = {kOuter, 0xF5F7FA, 0xE3E9F0, 0xE3E9F0, 0xD6DEE8, kInner};
    return C(cols[std::clamp(x, 0, 5)]);
}
// Counted the other way from SideColumn: row 0 touches the content and row 3 is the outer line.
QColor BottomRow(int y) {
    static const quint32 rows[4] = {kInner, 0xE3E9F0, 0xDCE3EB, kOuter};
    return C(rows[std::clamp(y, 0, 3)]);
}

// The left border beside the top band uses the title cell's rows, not the plain band's, so the
// light cell and its blue underline run on to the window's edge. The corner pixel is mixed half
// and half with the frame colour to round it slightly.
QImage SubLeftTop() {
    QImage img = P::NewImage(6, kBandHeight);
    P::FillRows(img, img.rect(), [](int y) { return TitleCellRow(y); });
    for (int y = 1; y < kBandHeight; ++y) img.setPixel(0, y, C(kOuter).rgb());
    img.setPixel(0, 0, P::Mix(TitleCellRow(0), C(kOuter), 0.5).rgb());
    return img;
}

// Mirror of the left top piece, but with the plain band colours, since the title cell does not
// reach this side.
QImage SubRightTop() {
    QImage img = P::NewImage(6, kBandHeight);
    P::FillRows(img, img.rect(), [](int y) { return P::BandRow(y); });
    for (int y = 1; y < kBandHeight; ++y) img.setPixel(5, y, C(kOuter).rgb());
    img.setPixel(5, 0, P::Mix(P::BandRow(0), C(kOuter), 0.5).rgb());
    return img;
}

// The rows are all the same, so a short piece can be repeated down the window's side; Registry()
// asks for 8 rows.
QImage SubSide(bool left, int h) {
    QImage img = P::NewImage(6, h);
    P::FillColumns(img, img.rect(), [left](int x) { return SideColumn(left ? x : 5 - x); });
    return img;
}

QImage SubCorner(bool left) {
    QImage img = P::NewImage(6, 4);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // sx counts columns from the outer edge on both sides, so one set of rules serves the
            // left and right corners.
            int sx = left ? x : 5 - x;
            // Row 3 and the outer column take the outer line, and rows 1 and 2 continue the bottom
            // border. In row 0 the next statement overrides columns 0 to 4 with the side's
            // stripes, so the two borders join without a gap; column 5 stays kInner, where the two
            // inner lines meet.
            QColor c = y == 3 || sx == 0 ? C(kOuter) : (y == 0 && sx == 5 ? C(kInner) : BottomRow(y));
            if (y == 0 && sx < 5) c = SideColumn(sx);
            img.setPixel(x, y, c.rgb());
        }
    }
    return img;
}

QImage SubBottom() {
    QImage img = P::NewImage(8, 4);
    P::FillRows(img, img.rect(), [](int y) { return BottomRow(y); });
    return img;
}

QImage SubTopMiddle() {
    QImage img = P::NewImage(8, kBandHeight);
    P::FillRows(img, img.rect(), [](int y) { return P::BandRow(y); });
    return img;
}

QImage SubTitlePiece() {
    QImage img = P::NewImage(kTitleCell, kBandHeight);
    P::FillRows(img, img.rect(), [](int y) { return P::BandRow(y); });
    // Lays the title cell over the finished band, 178 columns wide and 24 rows deep. The two
    // columns left free at the right take the groove, and from row 24 down the band shows through.
    P::FillRows(img, QRect(0, 0, kTitleCell - 2, 24), [](int y) { return TitleCellRow(y); });
    // Groove closing the title cell: dark line and its highlight.
    for (int y = 1; y < 24; ++y) {
        img.setPixel(kTitleCell - 2, y, P::Mix(TitleCellRow(y), C(0x8FA2B8), 0.85).rgb());
        img.setPixel(kTitleCell - 1, y, C(0xFFFFFF).rgb());
    }
    img.setPixel(kTitleCell - 1, 24, P::BandRow(24).rgb());
    QPainter p(&img);
    G::DrawEmblem(p, QPointF(7, 3), 17);
    return img;
}

QImage Brand() {
    const int w = 150, h = 34;
    // The picture stands on the lower edge of the band: with 66 and 34 rows, its row 0 takes band
    // row 32. Its last row is then the band's last row too, so the band's edge line is not broken.
    const int top = kBandHeight - h;
    QImage img = P::NewImage(w, h);
    P::FillRows(img, img.rect(), [top](int y) { return P::BandRow(top + y); });
    QPainter p(&img);
    G::DrawEmblem(p, QPointF(6, 2), 27);
    QFont word = P::LatinFont(16, true);
    word.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
    P::DrawEmbossed(p, QRectF(37, 1, 112, 19), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quillora"),
                    word, C(0x1D4A84), C(0xFFFFFF, 200));
    P::DrawText(p, QRectF(38, 19, 112, 13), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("企业信息资源平台"), P::CjkFont(11), C(0x5E7088));
    return img;
}

// The three-row line at the top of small dialogs: a darker row, the base colour and a lighter row,
// which make it look slightly rounded. Its colour changes from left to right, so repeating it
// sideways would show steps.
QImage DialogColourLine() {
    const int w = 64;
    QImage img = P::NewImage(w, 3);
    for (int x = 0; x < w; ++x) {
        // Dividing by w - 1 makes the last column reach exactly 1, the ramp's final stop.
        double t = x / double(w - 1);
        QColor base = P::Ramp({{0, 0x235A9C}, {0.55, 0x3B8FD2}, {1, 0x2A6DB3}}, t);
        img.setPixel(x, 0, P::Mix(base, C(0x173D6B), 0.25).rgb());
        img.setPixel(x, 1, base.rgb());
        img.setPixel(x, 2, P::Mix(base, C(0xFFFFFF), 0.35).rgb());
    }
    return img;
}

QImage DialogTitleBand() {
    QImage img = P::NewImage(64, kTitleBand);
    P::FillRows(img, img.rect(), [](int y) { return TitleBandRow(y); });
    return img;
}

// ---------------------------------------------------------------------------------------------
// Lists and trees.

QImage HeaderBack(quint32 top, quint32 bottom, quint32 lastInner, quint32 line, bool pressed) {
    QImage img = P::NewImage(8, 24);
    // Rows 22 and 23 are fixed lines and row 0 is the top edge: white when raised, a darkened top
    // colour when pressed. Rows 1 to 21 in between run from top to bottom, since (y - 1) / 20 goes
    // from 0 to 1; row 11 is the even mix.
    P::FillRows(img, img.rect(), [&](int y) {
        if (y == 23) return C(line);
        if (y == 22) return C(lastInner);
        if (y == 0) return pressed ? P::Mix(C(top), C(0x000000), 0.08) : C(0xFFFFFF);
        return P::Mix(C(top), C(bottom), (y - 1) / 20.0);
    });
    return img;
}

// A one-pixel divider that fades at both ends. Rows 0 to 3 go from white towards mid, rows 20 to
// 22 mix in a quarter, a half and three quarters of line, and row 23 is line itself. Passing the
// header's own line colour keeps the bottom line unbroken across columns.
QImage HeaderSeparator(quint32 mid, quint32 line) {
    QImage img = P::NewImage(1, 24);
    P::FillRows(img, img.rect(), [&](int y) {
        if (y == 23) return C(line);
        if (y < 4) return P::Mix(C(0xFFFFFF), C(mid), y / 4.0);
        if (y > 19) return P::Mix(C(mid), C(line), (y - 19) / 4.0);
        return C(mid);
    });
    return img;
}

// Row colours of the 22-row band behind tree items: a top line, a highlight, the gradient and a
// bottom line. Edge rows are answered first, so the ramp only gets rows 2 to 20.
QColor TreeBandRow(int y) {
    if (y <= 0) return C(0xC8D3E0);
    if (y == 1) return C(0xFFFFFF);
    if (y >= 21) return C(0xA9B8CA);
    return P::Ramp({{2, 0xF3F6FA}, {20, 0xDBE3ED}}, y);
}

QImage TreeBand(int w, int side) {
    // side: -1 left cap, 0 middle, 1 right cap.
    QImage img = P::NewImage(w, 22);
    P::FillRows(img, img.rect(), [](int y) { return TreeBandRow(y); });
    // A cap has an outline column at its outer side and a lightened column next to it, so w must
    // be at least 2. The middle piece skips this and can be repeated between the caps.
    if (side != 0) {
        int edge = side < 0 ? 0 : w - 1;
        int inner = side < 0 ? 1 : w - 2;
        for (int y = 1; y < 21; ++y) {
            img.setPixel(edge, y, C(0xA9B8CA).rgb());
            img.setPixel(inner, y, P::Mix(TreeBandRow(y), C(0xFFFFFF), 0.6).rgb());
        }
        // Softened corners against the white tree.
        img.setPixel(edge, 0, C(0xE6EBF1).rgb());
        img.setPixel(edge, 21, C(0xD3DBE5).rgb());
        img.setPixel(inner, 0, C(0xCDD7E3).rgb());
        img.setPixel(inner, 21, C(0xB0BED0).rgb());
    }
    return img;
}

QImage ExpandBox(bool plus) {
    // 0x00FFFF as a COLORREF is yellow: the mask colour the tree passes for these two.
    const quint32 key = 0xFFFF00;
    // The whole square starts in the mask colour, and the margin and the four box corners keep it,
    // so they become transparent in the tree. Pixels are set one by one: an antialiased edge would
    // mix in the yellow, no longer match the mask and show as a fringe.
    QImage img = P::NewImage(11, 11, key);
    for (int y = 1; y <= 9; ++y) {
        for (int x = 1; x <= 9; ++x) {
            bool corner = (x == 1 || x == 9) && (y == 1 || y == 9);
            if (corner) continue;
            bool border = x == 1 || x == 9 || y == 1 || y == 9;
            // The inside rows run from 2 to 8, so (y - 2) / 6 goes from 0 to 1. Rows 1 and 9 are
            // all border and never reach the mix.
            QColor c = border ? C(0x7D90A8) : P::Mix(C(0xFFFFFF), C(0xD5DEEA), (y - 2) / 6.0);
            img.setPixel(x, y, c.rgb());
        }
    }
    const quint32 ink = 0x24476F;
    // The bar is drawn for both boxes, and the upright is added for the closed node's plus. Both
    // strokes are 5 pixels long and cross at (5, 5), the centre of the 11-pixel picture.
    for (int x = 3; x <= 7; ++x) P::SetPixel(img, x, 5, ink);
    if (plus)
        for (int y = 3; y <= 7; ++y) P::SetPixel(img, 5, y, ink);
    return img;
}

QImage SmallIcon(G::Small g) {
    QImage glyph = GlyphImage(16, [&](QPainter& p) { G::DrawSmall(p, g, {0, 0}, 16); });
    return P::KeyOnWhite(glyph);
}

// ---------------------------------------------------------------------------------------------
// Login background, 432 x 300. Control places (pixels; the template converts with 1.5 px per
// dialog unit): clock 1000 (24, 45, 180 x 36); edits 1001 (144, 150, 168 x 21) and 1002
// (144, 183, 168 x 21); login 1003 (327, 150, 66 x 54); text lines 1004-1006 (24, 228 / 246 /
// 264, 384 x 18); close 1007 (408, 6, 18 x 18).

QImage LoginBackground() {
    // Builds the picture in bands from the top: title rows 0 to 29, banner 30 to 131, a two-row
    // groove at 132, the form, and the footer from 216 to 299. The controls are separate windows
    // laid over it, so a label or band moved here has to be matched in the dialog's layout.
    const int w = 432, h = 300;
    QImage img = P::NewImage(w, h);
    P::FillRows(img, QRect(0, 0, w, 30), [](int y) { return P::LoginTopRow(y); });
    // FillRows counts y from the top of the given rectangle, so the ramp runs from 0 to 101
    // although the banner begins at image row 30.
    P::FillRows(img, QRect(0, 30, w, 102), [](int y) {
        return P::Ramp({{0, 0xFFFFFF}, {60, 0xF0F6FC}, {101, 0xE2EDF8}}, y);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    // Waves along the foot of the banner.
    p.save();
    // Keeps the waves, whose shapes are closed along row 132, inside the banner. The saved state
    // is restored before the emblem and the text are drawn.
    p.setClipRect(QRect(0, 30, w, 102));
    // Fills the area between a rippling line and the banner's foot. The line rises 6 pixels
    // towards the right: for the first call it starts near row 113.3 and ends near 107.4. The
    // colours are translucent, so the order of the three calls, highest wave first, decides how
    // the tones build up.
    auto wave = [&](double base, double amp, double phase, const QColor& fill) {
        QPainterPath path;
        path.moveTo(0, 132);
        for (int x = 0; x <= w; x += 3) {
            double t = x / double(w);
            path.lineTo(x, base + std::sin(t * 6.3 + phase) * amp - t * 6);
        }
        path.lineTo(w, 132);
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
    };
    wave(112, 4.5, 0.3, C(0xCFE2F4, 200));
    wave(119, 4.0, 1.7, C(0xB4D2EE, 200));
    wave(125, 3.0, 3.1, C(0x94BEE5, 170));
    p.restore();
    // Emblem and the platform's name at the right of the banner.
    G::DrawEmblem(p, QPointF(364, 38), 40);
    P::DrawEmbossed(p, QRectF(190, 80, 214, 20), Qt::AlignRight | Qt::AlignVCenter,
                    QStringLiteral("供水企业信息平台"), P::CjkFont(16, true), C(0x1E3D63), C(0xFFFFFF, 200));
    QFont sub = P::LatinFont(9);
    sub.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    P::DrawText(p, QRectF(190, 99, 214, 12), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("ENTERPRISE INFORMATION PLATFORM"), sub, C(0x6A7F99));
    // A faint frame where the clock goes.
    P::DrawText(p, QRectF(26, 85, 178, 12), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("当前时间"),
                P::CjkFont(11), C(0x7E90A6));
    // The painter is ended before the helpers write to the image directly. Beginning again further
    // down resets its settings, which is why antialiasing is switched on a second time there.
    p.end();
    P::HLine(img, 0, w - 1, 132, 0xC8D4E2);
    P::HLine(img, 0, w - 1, 133, 0xFFFFFF);
    // Form: labels with small pictograms beside the two edits.
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QFont label = P::CjkFont(13);
    // The label shares its top and height with its edit control, so both are centred on the same
    // line. It ends at x = 138, 6 pixels before the edit at 144.
    P::DrawText(p, QRectF(90, 150, 48, 21), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("工号："), label, C(0x2E425B));
    P::DrawText(p, QRectF(90, 183, 48, 21), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("密码："), label, C(0x2E425B));
    G::DrawSmall(p, G::Small::Person, QPointF(74, 152.5), 16);
    // A small padlock for the password row.
    {
        QPainterPath shackle;
        shackle.moveTo(79, 193);
        shackle.lineTo(79, 189.5);
        // Qt measures angles counterclockwise from the right, so 180 with a sweep of -180 goes
        // from the left side over the top to the right side. A positive sweep would hang the bow
        // below. The body is drawn afterwards and covers the two feet.
        shackle.arcTo(QRectF(79, 185.5, 8, 8), 180, -180);
        shackle.lineTo(87, 193);
        p.setPen(QPen(C(0x5D6D82), 1.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(shackle);
        QLinearGradient g(0, 192, 0, 201);
        g.setColorAt(0, C(0xFFDD8C));
        g.setColorAt(1, C(0xE39A1E));
        p.setPen(QPen(C(0xA0650C), 1));
        p.setBrush(g);
        p.drawRoundedRect(QRectF(76.5, 192.5, 13, 9), 1.5, 1.5);
        p.fillRect(QRectF(82.2, 195, 1.6, 3.5), C(0x6B4300));
    }
    p.end();
    // Footer panel for the three text lines.
    P::FillRows(img, QRect(0, 216, w, 84), [](int y) {
        if (y == 0) return C(0xD3DCE7);
        if (y == 1) return C(0xFFFFFF);
        return P::Ramp({{2, 0xF5F8FB}, {83, 0xE1E8F0}}, y);
    });
    // Outer frame of the borderless dialog.
    for (int y = 2; y < h; ++y) {
        // The side lines start at row 2, as in the launcher bar, to leave the top accent whole.
        // They are drawn after the bands and the footer, which fill the full width and would hide
        // them.
        img.setPixel(0, y, C(0x8C9DB3).rgb());
        img.setPixel(w - 1, y, C(0x8C9DB3).rgb());
    }
    P::HLine(img, 0, w - 1, h - 1, 0x8C9DB3);
    return img;
}

// ---------------------------------------------------------------------------------------------
// New-connection flow chart background, 760 x 400. The layout rows the server sends for it put
// the nine steps on the boxes drawn here (x, y, 110 x 36): 50 (120, 80), 60 (290, 80),
// 70 (460, 80), 80 (630, 80), 90 (630, 190), 100 (460, 190), 110 (290, 190), 120 (120, 190),
// 130 (120, 300).

struct FlowBox {
    // Top left corner of a step box; the size is the same for all of them and is held in kFlowW
    // and kFlowH.
    int x, y;
};
// The order is the order of the process: the forward arrows join entry i to entry i + 1, and the
// return arrows name entries by index. Neighbours must share either a row or a column, since
// arrows are drawn straight. Boxes in a row are 170 apart and 110 wide, which leaves 60 pixels for
// an arrow.
const FlowBox kFlow[9] = {{120, 80}, {290, 80}, {460, 80}, {630, 80}, {630, 190},
                          {460, 190}, {290, 190}, {120, 190}, {120, 300}};
constexpr int kFlowW = 110, kFlowH = 36;

// Draws a line from a to b with an 8-pixel head whose tip is exactly at b. The points must differ,
// because the direction is found by dividing by their distance. The pen and brush are left
// changed, so code drawing afterwards sets its own.
void Arrow(QPainter& p, QPointF a, QPointF b, const QColor& c, bool dashed = false) {
    QPen pen(c, 1.6, dashed ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap);
    if (dashed) pen.setDashPattern({3, 2.5});
    p.setPen(pen);
    QPointF d = b - a;
    double len = std::hypot(d.x(), d.y());
    QPointF u = d / len;
    QPointF n(-u.y(), u.x());
    QPointF tip = b;
    // The line stops where the head begins, so its flat end does not show beside the tip. For the
    // arrow from the start pill, from x = 93 to 116, the line ends at 108 and the head fills the
    // rest, 4 pixels to each side of the axis.
    QPointF baseP = b - u * 8;
    p.drawLine(a, baseP);
    QPainterPath head;
    head.moveTo(tip);
    head.lineTo(baseP + n * 4);
    head.lineTo(baseP - n * 4);
    head.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(head);
}

void Pill(QPainter& p, const QRectF& r, const QString& text) {
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, C(0x7DB4EA));
    g.setColorAt(1, C(0x2F6DB5));
    p.setPen(QPen(C(0x1E4E88), 1));
    p.setBrush(g);
    // A corner radius of half the height turns both ends into half circles.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    P::DrawText(p, r, Qt::AlignCenter, text, P::CjkFont(12, true), C(0xFFFFFF));
}

QImage FlowBackground() {
    const int w = 760, h = 400;
    QImage img = P::NewImage(w, h, 0xFBFCFE);
    // Drawing paper: fine grid, stronger every fifth line.
    for (int x = 0; x < w; x += 10)
        for (int y = 0; y < h; ++y)
            img.setPixel(x, y, (x % 50 == 0 ? C(0xE6ECF3) : C(0xF1F4F8)).rgb());
    // The horizontal lines are drawn second and overwrite the vertical ones where they cross.
    // Those pixels get their own slightly darker tone, chosen by whether either line is a strong
    // one, so the vertical lines are not interrupted.
    for (int y = 0; y < h; y += 10) {
        for (int x = 0; x < w; ++x) {
            QColor c = y % 50 == 0 ? C(0xE6ECF3) : C(0xF1F4F8);
            if (x % 10 == 0) c = (x % 50 == 0 || y % 50 == 0) ? C(0xE1E8F0) : C(0xEBEFF5);
            img.setPixel(x, y, c.rgb());
        }
    }
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    P::DrawText(p, QRectF(20, 14, 300, 22), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("业扩报装业务流程"),
                P::CjkFont(15, true), C(0x1E3D63));
    P::DrawText(p, QRectF(w - 320, 14, 300, 22), Qt::AlignRight | Qt::AlignVCenter,
                QStringLiteral("双击流程节点可打开对应的办理步骤"), P::CjkFont(12), C(0x7E8FA5));
    p.setPen(QPen(C(0xC9D4E1), 1));
    p.drawLine(QPointF(20, 43.5), QPointF(w - 20, 43.5));

    const QColor flowInk = C(0x3D6EA8);
    const QColor backInk = C(0xB07A7A);
    auto mid = [](const FlowBox& b) { return QPointF(b.x + kFlowW / 2.0, b.y + kFlowH / 2.0); };
    // Start and end.
    QRectF start(24, 83, 66, 30), end(310, 303, 66, 30);
    Arrow(p, QPointF(start.right() + 3, 98), QPointF(kFlow[0].x - 4, 98), flowInk);
    // Forward path: a serpentine through the nine steps.
    for (int i = 0; i < 8; ++i) {
        const FlowBox& a = kFlow[i];
        const FlowBox& b = kFlow[i + 1];
        // Equal y means a horizontal arrow, to the right in the first row and to the left in the
        // second, with a 4-pixel gap at both boxes: step 0 to 1 runs from x = 234 to 286.
        // Otherwise the arrow goes straight down in a's column, as from entry 3 to 4 at x = 685,
        // rows 120 to 186.
        if (a.y == b.y) {
            bool right = b.x > a.x;
            double y = a.y + kFlowH / 2.0;
            QPointF from(right ? a.x + kFlowW + 4 : a.x - 4, y);
            QPointF to(right ? b.x - 4 : b.x + kFlowW + 4, y);
            Arrow(p, from, to, flowInk);
        } else {
            double x = a.x + kFlowW / 2.0;
            Arrow(p, QPointF(x, a.y + kFlowH + 4), QPointF(x, b.y - 4), flowInk);
        }
    }
    Arrow(p, QPointF(kFlow[8].x + kFlowW + 4, 318), QPointF(end.left() - 3, 318), flowInk);
    // Return paths of the review steps: dashed, above the first row and below the second.
    auto back = [&](int from, int to, bool above) {
        QPointF a = mid(kFlow[from]), b = mid(kFlow[to]);
        // The curve starts 3 pixels outside the box edge and bends away from the row, so it stays
        // clear of the forward arrow between the same two boxes.
        double y = above ? kFlow[from].y - 3 : kFlow[from].y + kFlowH + 3;
        double bulge = above ? -22 : 22;
        QPainterPath path;
        path.moveTo(a.x() - 18, y);
        // The sign puts the end on the side of b that faces a, 18 pixels from its centre. The
        // curve stops 6 pixels before the tip, inside the 7-pixel head, so no dash pokes through
        // the point. For back(1, 0, true) the head's tip is at (193, 77).
        path.cubicTo(a.x() - 30, y + bulge, b.x() + 30, y + bulge, b.x() + 18 * (b.x() < a.x() ? 1 : -1), y + (above ? -6 : 6));
        QPen pen(backInk, 1.2, Qt::DashLine, Qt::FlatCap);
        pen.setDashPattern({3, 2.5});
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
        QPointF tip(b.x() + 18 * (b.x() < a.x() ? 1 : -1), y);
        QPainterPath head;
        head.moveTo(tip);
        head.lineTo(tip + QPointF(-3.5, above ? -7 : 7));
        head.lineTo(tip + QPointF(3.5, above ? -7 : 7));
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(backInk);
        p.drawPath(head);
        // A cubic curve whose two control points are offset by bulge comes about three quarters of
        // that far at its middle, here 16.5 pixels. Subtracting 7 centres the 14-pixel label on
        // it. The label is filled with the paper colour first, so the dashes do not run through
        // the text.
        QRectF label((a.x() + b.x()) / 2 - 15, y + bulge * 0.75 - 7, 30, 14);
        p.setPen(Qt::NoPen);
        p.setBrush(C(0xFBFCFE));
        p.drawRoundedRect(label, 3, 3);
        P::DrawText(p, label, Qt::AlignCenter, QStringLiteral("驳回"), P::CjkFont(11), backInk);
    };
    back(1, 0, true);
    back(2, 1, true);
    back(3, 2, true);
    back(5, 4, false);
    back(6, 5, false);
    back(7, 6, false);

    // Step boxes: white cards with a soft shadow; the chart paints state colours over them.
    for (const FlowBox& b : kFlow) {
        QRectF r(b.x, b.y, kFlowW, kFlowH);
        p.setPen(Qt::NoPen);
        p.setBrush(C(0x9FB2C8, 60));
        p.drawRect(r.translated(2, 2));
        p.setBrush(C(0x9FB2C8, 40));
        p.drawRect(r.translated(3, 3));
        // Antialiasing is off for the card so that its outline is a crisp single pixel, and on
        // again for what follows. The rectangle is shrunk by 1 because a one-pixel pen adds a
        // column and a row, which would take the card past 110 x 36.
        p.setRenderHint(QPainter::Antialiasing, false);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, C(0xFFFFFF));
        g.setColorAt(1, C(0xEEF3F9));
        p.setBrush(g);
        p.setPen(QPen(C(0x8FA5BF), 1));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setRenderHint(QPainter::Antialiasing, true);
    }
    Pill(p, start, QStringLiteral("开始"));
    Pill(p, end, QStringLiteral("结束"));
    // The painter ends before the border is written straight into the image. The border comes last
    // and replaces the grid lines at row 0 and column 0.
    p.end();
    P::HLine(img, 0, w - 1, 0, 0xC5D1DE);
    P::HLine(img, 0, w - 1, h - 1, 0xC5D1DE);
    P::VLine(img, 0, 0, h - 1, 0xC5D1DE);
    P::VLine(img, w - 1, 0, h - 1, 0xC5D1DE);
    return img;
}

// ---------------------------------------------------------------------------------------------
// Application icon (resource 128), with transparency.

QImage AppIcon() {
    const int s = 256;
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it has to be cleared before painting; otherwise the
    // area outside the rounded tile would show leftovers.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    QRectF tile(12, 12, 232, 232);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0, C(0x5FA9EA));
    bg.setColorAt(0.55, C(0x2F74C0));
    bg.setColorAt(1, C(0x1B4C8D));
    p.setPen(QPen(C(0x163F75), 4));
    p.setBrush(bg);
    // The pen is 4 wide and centred on the outline, so pulling the shape in by 2 keeps the stroke
    // inside the tile's 232 pixels.
    p.drawRoundedRect(tile.adjusted(2, 2, -2, -2), 46, 46);
    QLinearGradient gloss(0, 14, 0, 130);
    gloss.setColorAt(0, C(0xFFFFFF, 90));
    gloss.setColorAt(1, C(0xFFFFFF, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(gloss);
    p.drawRoundedRect(QRectF(20, 18, 216, 112), 40, 40);
    // White drop with the teal wave.
    QPainterPath drop;
    // The drop's round part is a circle of radius 70 around (128, 152), as cy = 222 - 70. Both
    // flanks are the same curve mirrored about cx, so changing one needs the same change in the
    // other.
    double cx = 128, top = 34, bottom = 222, r = 70, cy = bottom - r;
    drop.moveTo(cx, top);
    drop.cubicTo(cx + r * 0.35, top + (cy - top) * 0.45, cx + r, cy - r * 0.55, cx + r, cy);
    // Starts at the circle's right side and sweeps clockwise through the bottom to the left side,
    // from (198, 152) to (58, 152), where the second flank takes over.
    drop.arcTo(QRectF(cx - r, cy - r, 2 * r, 2 * r), 0, -180);
    drop.cubicTo(cx - r, cy - r * 0.55, cx - r * 0.35, top + (cy - top) * 0.45, cx, top);
    drop.closeSubpath();
    QLinearGradient dg(0, top, 0, bottom);
    dg.setColorAt(0, C(0xFFFFFF));
    dg.setColorAt(1, C(0xDCEEFB));
    p.setBrush(dg);
    p.setPen(QPen(C(0x123F73, 120), 3));
    p.drawPath(drop);
    p.save();
    // The wave is drawn wider and deeper than the drop and cut to its shape by the clip. The
    // restore that follows removes the clip before the shine is stroked.
    p.setClipPath(drop);
    QPainterPath wave;
    wave.moveTo(40, 160);
    wave.cubicTo(80, 130, 105, 185, 140, 156);
    wave.cubicTo(170, 132, 195, 160, 220, 142);
    wave.lineTo(220, 240);
    wave.lineTo(40, 240);
    wave.closeSubpath();
    QLinearGradient wg(0, 135, 0, 222);
    wg.setColorAt(0, C(0x4FCFC2));
    wg.setColorAt(1, C(0x14808A));
    p.setPen(Qt::NoPen);
    p.setBrush(wg);
    p.drawPath(wave);
    p.restore();
    p.setPen(QPen(C(0x9FD3F2), 9, Qt::SolidLine, Qt::RoundCap));
    QPainterPath shine;
    shine.moveTo(100, 96);
    shine.cubicTo(88, 116, 84, 132, 86, 148);
    p.setBrush(Qt::NoBrush);
    p.drawPath(shine);
    p.end();
    return img;
}

// ---------------------------------------------------------------------------------------------

using Maker = std::function<QImage()>;

// The map is built on the first call and shared from then on; callers get a const reference to the
// same object. Storing a maker paints nothing, so filling the table is cheap and the cost of a
// picture falls on Render(). Assigning the same name twice would silently keep the later maker.
const QMap<QString, Maker>& Registry() {
    static const QMap<QString, Maker> makers = [] {
        QMap<QString, Maker> m;
        // Tool buttons lie 40 rows down in the band, so cell row 0 takes band row 40. The makers
        // capture this helper and white by value, because both are locals of the initialiser and
        // are gone by the time a maker runs.
        auto toolRow = [](int y) { return P::BandRow(kToolTop + y); };
        auto white = [](int) { return QColor(Qt::white); };

        // Launcher module buttons: 52 x 52 cells, the bar's own gradient behind them.
        m["IDB_BTN_KHDA"] = [] { return ModuleButton(G::Large::Customer, QStringLiteral("客户档案")); };
        m["IDB_BTN_YYSF"] = [] { return ModuleButton(G::Large::Charge, QStringLiteral("营业收费")); };
        m["IDB_BTN_YKBZ"] = [] { return ModuleButton(G::Large::Connect, QStringLiteral("业扩报装")); };
        m["IDB_BTN_CHGL"] = [] { return ModuleButton(G::Large::Repair, QStringLiteral("日常维护")); };
        m["IDB_BTN_BILL"] = [] { return ModuleButton(G::Large::Bill, QStringLiteral("票据管理")); };
        m["IDB_BTN_EMPLOEE"] = [] { return ModuleButton(G::Large::Staff, QStringLiteral("人事档案")); };
        m["IDB_BTN_DXPT"] = [] { return ModuleButton(G::Large::Sms, QStringLiteral("短信平台")); };
        m["IDB_BTN_PWD"] = [] { return ModuleButton(G::Large::Password, QStringLiteral("修改密码")); };
        m["IDB_BTN_EXIT"] = [] { return ModuleButton(G::Large::Exit, QStringLiteral("退出系统")); };
        m["IDB_BTN_DOCUMENT"] = [] { return ModuleButton(G::Large::Documents, QStringLiteral("文档中心")); };
        m["IDB_SYS_MIN"] = [] { return SysButton(0); };
        m["IDB_SYS_MAX"] = [] { return SysButton(1); };
        m["IDB_SYS_CLOSE"] = [] { return SysButton(2); };
        // The two left bar pieces differ only in the connection flag, so the bar can switch
        // between them without any change of layout.
        m["IDB_T_BK_L"] = [] { return BarLeft(true); };
        m["IDB_T_BK_L2"] = [] { return BarLeft(false); };
        m["IDB_T_BK_M"] = [] { return BarPiece(16); };
        m["IDB_T_BK_R"] = [] { return BarRight(); };

        m["IDB_B_BK_L"] = [] { return StatusLeft(); };
        m["IDB_B_BK_M"] = [] { return StatusPiece(16); };
        m["IDB_B_BK_R"] = [] { return StatusRight(); };

        m["IDB_LOGIN_BK"] = [] { return LoginBackground(); };
        m["IDB_LOGIN_OK"] = [] { return LoginButton(); };

        m["IDB_DLG_COLORLINE"] = [] { return DialogColourLine(); };
        m["IDB_DLG_COLORTITLE"] = [] { return DialogTitleBand(); };
        m["IDB_BTN_DLG_SIMPLE"] = [] { return DialogClose(); };

        m["IDB_SUB_L_T_BK"] = [] { return SubLeftTop(); };
        m["IDB_SUB_L_M_BK"] = [] { return SubSide(true, 8); };
        m["IDB_SUB_L_B_BK"] = [] { return SubCorner(true); };
        m["IDB_SUB_T_L_BK"] = [] { return SubTitlePiece(); };
        m["IDB_SUB_T_M_BK"] = [] { return SubTopMiddle(); };
        m["IDB_SUB_B_M_BK"] = [] { return SubBottom(); };
        m["IDB_SUB_R_T_BK"] = [] { return SubRightTop(); };
        m["IDB_SUB_R_M_BK"] = [] { return SubSide(false, 8); };
        m["IDB_SUB_R_B_BK"] = [] { return SubCorner(false); };
        m["IDB_MY_BRAND"] = [] { return Brand(); };

        // Tool buttons in a module's tool strip: 50 x 14 dialog units.
        m["IDB_TOOL_MODIFY_BAT"] = [toolRow] { return CaptionButton(75, 21, G::Tool::BatchEdit, QStringLiteral("批量修改"), toolRow); };
        m["IDB_TOOL_MODIFY_BAT_YWSL"] = [toolRow] { return CaptionButton(75, 21, G::Tool::NewBusiness, QStringLiteral("业务受理"), toolRow); };
        m["IDB_TOOL_MODIFY_BAT_CL"] = [toolRow] { return CaptionButton(75, 21, G::Tool::MaterialKind, QStringLiteral("材料类别"), toolRow); };
        m["IDB_TOOL_MODIFY_BAT_GG"] = [toolRow] { return CaptionButton(75, 21, G::Tool::MaterialSpec, QStringLiteral("材料明细"), toolRow); };
        m["IDB_TOOL_MODIFY_BAT_SGY"] = [toolRow] { return CaptionButton(75, 21, G::Tool::Constructor, QStringLiteral("安装人员"), toolRow); };
        m["IDB_TOOL_MODIFY_BAT_CKY"] = [toolRow] { return CaptionButton(75, 21, G::Tool::Surveyor, QStringLiteral("查勘员"), toolRow); };
        m["IDB_BTN_FIND"] = [white] { return CaptionButton(60, 22, G::Tool::Find, QStringLiteral("查询"), white, 8); };

        m["IDB_CHAT_SEND"] = [white] { return CaptionButton(52, 22, G::Tool::Send, QStringLiteral("发送"), white, 6); };
        m["IDB_CHAT_EMOTION"] = [] { return IconButton(24, 22, G::Tool::Emotion); };
        m["IDB_CHAT_SETUP"] = [] { return IconButton(24, 22, G::Tool::Setup); };
        m["IDB_CHAT_XLB"] = [] { return IconButton(24, 22, G::Tool::Speaker); };

        m["IDB_COMBO_BTN"] = [] { return ComboButton(); };
        // Normal, pressed and separator pictures of one header style are given the same last
        // colour, 0xA9B7C8 here and 0x8FAACB for the second style, so the line under the header
        // runs through all columns.
        m["IDB_LISTHEADER_N"] = [] { return HeaderBack(0xFBFCFE, 0xE5EBF2, 0xD4DCE6, 0xA9B7C8, false); };
        m["IDB_LISTHEADER_D"] = [] { return HeaderBack(0xD3DFEC, 0xE9EFF6, 0xE9EFF6, 0xA9B7C8, true); };
        m["IDB_LISTHEADER_SEP"] = [] { return HeaderSeparator(0xC3CEDA, 0xA9B7C8); };
        m["IDB_LISTHEADER_N2"] = [] { return HeaderBack(0xF2F7FD, 0xD8E5F4, 0xC7D8EC, 0x8FAACB, false); };
        m["IDB_LISTHEADER_D2"] = [] { return HeaderBack(0xBCD1EA, 0xDCE8F5, 0xDCE8F5, 0x8FAACB, true); };
        m["IDB_LISTHEADER_SEP2"] = [] { return HeaderSeparator(0xAFC3DA, 0x8FAACB); };

        m["IDB_TREE_ITEM_L"] = [] { return TreeBand(4, -1); };
        m["IDB_TREE_ITEM_M"] = [] { return TreeBand(8, 0); };
        m["IDB_TREE_ITEM_R"] = [] { return TreeBand(4, 1); };
        m["IDB_TREE_EXPAND"] = [] { return ExpandBox(true); };
        m["IDB_TREE_COLLAPSE"] = [] { return ExpandBox(false); };
        m["IDB_TREE_ICON1"] = [] { return SmallIcon(G::Small::Module); };
        m["IDB_TREE_ICON2"] = [] { return SmallIcon(G::Small::Function); };

        // The shared image list, in its order: tree images, then list images.
        m["IDB_TREE_IMG1"] = [] { return SmallIcon(G::Small::FolderClosed); };
        m["IDB_TREE_IMG2"] = [] { return SmallIcon(G::Small::FolderOpen); };
        m["IDB_TREE_IMG11"] = [] { return SmallIcon(G::Small::Page); };
        m["IDB_TREE_IMG12"] = [] { return SmallIcon(G::Small::PageActive); };
        m["IDB_LIST_IMG1"] = [] { return SmallIcon(G::Small::Person); };
        m["IDB_LIST_IMG2"] = [] { return SmallIcon(G::Small::House); };
        m["IDB_LIST_IMG3"] = [] { return SmallIcon(G::Small::Invoice); };
        m["IDB_LIST_IMG4"] = [] { return SmallIcon(G::Small::Meter); };
        m["IDB_LIST_IMG5"] = [] { return SmallIcon(G::Small::Drop); };
        m["IDB_LIST_IMG6"] = [] { return SmallIcon(G::Small::Wrench); };
        m["IDB_LIST_IMG7"] = [] { return SmallIcon(G::Small::Document); };
        m["IDB_LIST_IMG8"] = [] { return SmallIcon(G::Small::Approved); };
        m["IDB_LIST_IMG9"] = [] { return SmallIcon(G::Small::Warning); };

        m["IDB_YK_FLOW_BK"] = [] { return FlowBackground(); };
        m["ICON_128"] = [] { return AppIcon(); };
        return m;
    }();
    return makers;
}

}  // namespace

// QMap keeps its keys sorted, so the list is in name order and the same on each run, not in the
// order of registration: ICON_128 is added last but comes first.
QStringList SkinArt::Names() {
    return Registry().keys();
}

// An unknown name gives a null image, which callers can test with isNull(). The lookup is
// case-sensitive and does not add an entry.
QImage SkinArt::Render(const QString& name) {
    auto it = Registry().constFind(name);
    if (it == Registry().constEnd()) return QImage();
    // value() is the stored maker, and the second pair of parentheses runs it. Nothing is kept, so
    // a caller that needs a picture often should hold on to the result.
    return it.value()();
}
