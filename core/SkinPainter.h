#pragma once
// The window chrome that every window paints from the skin's named bitmaps: the small dialogs'
// frame and title band, the module windows' border, title and brand, the module windows'
// content rectangle, and the white sheet with a drop shadow behind data-entry pages.
// Any window paints with them, whether or not a main window exists. Colours are COLORREF.
#include "WinTypes.h"

#include <QByteArray>

class Dc;
class Wnd;

class SkinPainter {
public:
    // The dialog's client area: a 10-pixel 0xCBCBCB margin, a 1-pixel 0x676767 line and white
    // inside; the colour line and title band stretched across the top of the white area; the
    // title (GBK) in 宋体 12 px at (inner left + 20, inner top + 10). FALSE when a bitmap is
    // missing (the grey and white are painted then, the rest is not).
    static BOOL PaintDialogFrame(Dc& dc, Wnd* dialog, const QByteArray& title);
    // The module window's border pieces, its title right-aligned in the title piece and the
    // brand at the top right. FALSE as soon as a bitmap is missing.
    static BOOL PaintModuleFrame(Dc& dc, Wnd* module, const QByteArray& title);
    // Where a module window's content goes inside its border; FALSE (inner untouched) when one
    // of the four side bitmaps is missing.
    static BOOL GetModuleInnerRect(const Rect& client, Rect* inner);
    // The box (50, 30, right - 50, bottom - 30) grown by 1 pixel, outlined with a black pen and
    // filled with the Dc's current brush, and a 3-pixel black shadow at its right and bottom.
    // Only the rectangle's right and bottom are used.
    static BOOL DrawShadowBox(Dc& dc, const Rect& rect);
    // A 1-pixel frame just inside `rect` in the Dc's current pen (the outlines around lists,
    // trees, edits and combo boxes).
    static void PenFrame(Dc& dc, const Rect& rect);

    // The client rectangle of a small dialog's white area for a given client rectangle.
    static Rect DialogInnerRect(const Rect& client);
};
