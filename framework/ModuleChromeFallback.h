#pragma once
// Stand-in for the skin painter's module chrome until the painting functions are in the core:
// the border widths of the module frame bitmaps (top band 66, sides 6, bottom 4).
#include "Dc.h"
#include "Wnd.h"

#include <QByteArray>

struct SkinPainter {
    static BOOL GetModuleInnerRect(const Rect& client, Rect* inner) {
        *inner = Rect{client.left + 6, client.top + 66, client.right - 6, client.bottom - 4};
        return TRUE;
    }
    static BOOL PaintModuleFrame(Dc& dc, Wnd* module, const QByteArray&) {
        dc.FillSolidRect(module->GetClientRect(), 0xE8DCD0);
        return TRUE;
    }
};
