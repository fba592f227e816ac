/*
 * Paints window chrome onto a Dc from fills, pen lines and named skin bitmaps, and computes the
 * content rectangles that match it. Painting goes from back to front, so later pieces cover
 * earlier ones, and a missing bitmap ends a frame with FALSE while what was already drawn stays.
 * Pens, fonts, text colours and background modes changed here are put back before returning. The
 * rectangle functions repeat the insets of the frames, so both must change together.
 */
#include "SkinPainter.h"

#include "Dc.h"
#include "Font.h"
#include "GbkText.h"
#include "Pen.h"
#include "SkinLibrary.h"
#include "Wnd.h"

#include <QImage>

namespace {

const Font& TitleFont() {
    static const Font font = [] {
        Font f;
        f.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, GbkText::FromUtf8("宋体"));
        return f;
    }();
    return font;
}

}  // namespace

Rect SkinPainter::DialogInnerRect(const Rect& client) {
    Rect inner = client;
    // 11 is the 10-pixel margin plus the 1-pixel line of PaintDialogFrame: a 300 x 200 client
    // gives (11, 11, 289, 189).
    inner.DeflateRect(11, 11);
    return inner;
}

BOOL SkinPainter::PaintDialogFrame(Dc& dc, Wnd* dialog, const QByteArray& title) {
    if (!dialog) return FALSE;
    Rect r = dialog->GetClientRect();
    dc.FillSolidRect(r, RGB(0xCB, 0xCB, 0xCB));
    r.DeflateRect(10, 10);
    dc.FillSolidRect(r, RGB(0x67, 0x67, 0x67));
    r.DeflateRect(1, 1);
    dc.FillSolidRect(r, RGB(0xFF, 0xFF, 0xFF));

    const QImage line = SkinLibrary::Bitmap("IDB_DLG_COLORLINE");
    const QImage band = SkinLibrary::Bitmap("IDB_DLG_COLORTITLE");
    // Both are checked before the Dc's font, colour and mode change, so this return has nothing to
    // restore.
    if (line.isNull() || band.isNull()) return FALSE;
    dc.StretchBlt(r.left, r.top, r.Width(), line.height(), line, 0, 0, line.width(), line.height());
    dc.StretchBlt(r.left, r.top + line.height(), r.Width(), band.height(), band, 0, 0, band.width(), band.height());

    const Font* oldFont = dc.SelectObject(&TitleFont());
    const COLORREF oldColor = dc.SetTextColor(RGB(0, 0, 0));
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.TextOut(r.left + 20, r.top + 10, title);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);
    return TRUE;
}

BOOL SkinPainter::PaintModuleFrame(Dc& dc, Wnd* module, const QByteArray& title) {
    if (!module) return FALSE;
    const Rect client = module->GetClientRect();
    const int W = client.Width();
    const int H = client.Height();
    dc.FillSolidRect(client, RGB(0xFF, 0xFF, 0xFF));

    // Left border.
    const QImage lt = SkinLibrary::Bitmap("IDB_SUB_L_T_BK");
    const QImage lm = SkinLibrary::Bitmap("IDB_SUB_L_M_BK");
    const QImage lb = SkinLibrary::Bitmap("IDB_SUB_L_B_BK");
    if (lt.isNull() || lm.isNull() || lb.isNull()) return FALSE;
    dc.BitBlt(0, 0, lt.width(), lt.height(), lt, 0, 0);
    // The middle piece fills what the corners leave: in a height of 400 with corners of 30 and 20
    // it is stretched to 350.
    dc.StretchBlt(0, lt.height(), lm.width(), H - lt.height() - lb.height(), lm, 0, 0, lm.width(), lm.height());
    dc.BitBlt(0, H - lb.height(), lb.width(), lb.height(), lb, 0, 0);

    // Top border: the title piece, then the rest stretched to the right edge.
    const QImage tl = SkinLibrary::Bitmap("IDB_SUB_T_L_BK");
    const QImage tm = SkinLibrary::Bitmap("IDB_SUB_T_M_BK");
    if (tl.isNull() || tm.isNull()) return FALSE;
    dc.BitBlt(lt.width(), 0, tl.width(), tl.height(), tl, 0, 0);
    const int restX = lt.width() + tl.width();
    dc.StretchBlt(restX, 0, W - restX, tm.height(), tm, 0, 0, tm.width(), tm.height());

    // The title ends 3 pixels before the right end of the title piece.
    const Font* oldFont = dc.SelectObject(&TitleFont());
    const COLORREF oldColor = dc.SetTextColor(0x161616);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    // Measured with the title font already selected, as the width decides where the text starts:
    // with restX 210 and a width of 60 it runs from 147 to 207.
    const Size extent = dc.GetTextExtent(title);
    dc.TextOut(restX - extent.cx - 3, 6, title);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColor);
    dc.SelectObject(oldFont);

    // Bottom border.
    const QImage bm = SkinLibrary::Bitmap("IDB_SUB_B_M_BK");
    if (bm.isNull()) return FALSE;
    // Runs the full width, over the lower left corner piece; the right corner piece is drawn later
    // and covers its right end.
    dc.StretchBlt(0, H - bm.height(), W, bm.height(), bm, 0, 0, bm.width(), bm.height());

    // Right border.
    const QImage rt = SkinLibrary::Bitmap("IDB_SUB_R_T_BK");
    const QImage rm = SkinLibrary::Bitmap("IDB_SUB_R_M_BK");
    const QImage rb = SkinLibrary::Bitmap("IDB_SUB_R_B_BK");
    if (rt.isNull() || rm.isNull() || rb.isNull()) return FALSE;
    dc.BitBlt(W - rt.width(), 0, rt.width(), rt.height(), rt, 0, 0);
    dc.StretchBlt(W - rm.width(), rt.height(), rm.width(), H - rt.height() - rb.height(), rm, 0, 0, rm.width(),
                  rm.height());
    dc.BitBlt(W - rb.width(), H - rb.height(), rb.width(), rb.height(), rb, 0, 0);

    // The brand sits as far from the right edge as the top border is high.
    const QImage brand = SkinLibrary::Bitmap("IDB_MY_BRAND");
    if (brand.isNull()) return FALSE;
    const int h = tl.height();
    // The brand's bottom edge meets the top border's height: with h 30, W 800 and a brand of 100 x
    // 20 it is drawn at (670, 10).
    dc.BitBlt(W - h - brand.width(), h - brand.height(), brand.width(), brand.height(), brand, 0, 0);
    return TRUE;
}

// Expects a client rectangle that starts at (0, 0): the left and top sizes are used as
// coordinates, while the right and bottom ones are subtracted from the client's edges.
BOOL SkinPainter::GetModuleInnerRect(const Rect& client, Rect* inner) {
    const QSize left = SkinLibrary::BitmapSize("IDB_SUB_L_M_BK");
    const QSize top = SkinLibrary::BitmapSize("IDB_SUB_T_M_BK");
    const QSize right = SkinLibrary::BitmapSize("IDB_SUB_R_M_BK");
    const QSize bottom = SkinLibrary::BitmapSize("IDB_SUB_B_M_BK");
    if (!left.isValid() || !top.isValid() || !right.isValid() || !bottom.isValid() || !inner) return FALSE;
    *inner = Rect{left.width(), top.height(), client.right - right.width(), client.bottom - bottom.height()};
    return TRUE;
}

BOOL SkinPainter::DrawShadowBox(Dc& dc, const Rect& rect) {
    // 49 and 29 are the inner box's 50 and 30 less the 1 pixel it grows by. For a rect with right
    // 800 and bottom 600 the box is (49, 29, 751, 571).
    const int L = 49;
    const int T = 29;
    const int R = rect.right - 49;
    const int B = rect.bottom - 29;
    static const Pen black(PS_SOLID, 1, RGB(0, 0, 0));
    const Pen* oldPen = dc.SelectObject(&black);
    dc.Rectangle(L, T, R, B);
    for (int x : {R, R + 1, R + 2}) {
        dc.MoveTo(x, T + 2);
        dc.LineTo(x, B + 2);
    }
    for (int y : {B, B + 1}) {
        dc.MoveTo(L + 2, y);
        dc.LineTo(R + 2, y);
    }
    dc.MoveTo(L + 2, B + 2);
    dc.LineTo(R + 3, B + 2);
    dc.SelectObject(oldPen);
    return TRUE;
}

void SkinPainter::PenFrame(Dc& dc, const Rect& r) {
    // The rectangle's right and bottom lie just outside it, hence the - 1: (0, 0, 100, 20) is
    // framed at x 0 and 99, y 0 and 19.
    dc.MoveTo(r.left, r.top);
    dc.LineTo(r.right - 1, r.top);
    dc.LineTo(r.right - 1, r.bottom - 1);
    dc.LineTo(r.left, r.bottom - 1);
    dc.LineTo(r.left, r.top);
}
