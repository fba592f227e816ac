#pragma once
// A device context over QPainter, with the drawing calls the client makes. A Dc paints on a
// widget (handed to OnEraseBkgnd/OnPaint/DrawItem), on a QImage, or, as a memory Dc
// (CreateCompatibleDC), on the Bitmap selected into it. Colours are COLORREF (0x00BBGGRR).
// Coordinates are client pixels; rectangles exclude their right and bottom edges; LineTo leaves
// out its end point. Defaults as on the original platform: black 1-px pen, white brush, black
// text, white background in OPAQUE mode; the default font is the dialog font (宋体, 12 px).
// Objects selected into a Dc must outlive their selection; SelectObject returns the previous one.
#include "WinTypes.h"

#include <QByteArray>
#include <QFont>
#include <QString>

#include <optional>
#include <QPainter>

class QImage;
class QPaintDevice;
class Bitmap;
class Brush;
class Font;
class Pen;

class Dc {
public:
    Dc();                                  // a memory Dc: paints once a Bitmap is selected
    explicit Dc(QPaintDevice* device);     // a widget (in its paint handlers) or an image
    ~Dc();
    Dc(const Dc&) = delete;
    Dc& operator=(const Dc&) = delete;

    BOOL CreateCompatibleDC(Dc* reference);
    Bitmap* SelectObject(Bitmap* bitmap);
    const Font* SelectObject(const Font* font);
    const Pen* SelectObject(const Pen* pen);
    const Brush* SelectObject(const Brush* brush);
    void SelectStockObject(int index);  // NULL_BRUSH, NULL_PEN

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);  // TRANSPARENT or OPAQUE
    int GetBkMode() const { return m_bkMode; }

    // Blits copy the source rectangle as is (SRCCOPY); StretchBlt scales without smoothing.
    BOOL BitBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY, DWORD rop = SRCCOPY);
    BOOL BitBlt(int x, int y, int width, int height, Dc* src, int srcX, int srcY, DWORD rop = SRCCOPY);
    BOOL StretchBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop = SRCCOPY);
    BOOL StretchBlt(int x, int y, int width, int height, Dc* src, int srcX, int srcY, int srcWidth,
                    int srcHeight, DWORD rop = SRCCOPY);
    // Like StretchBlt, leaving out the source pixels of the key colour.
    BOOL TransparentBlt(int x, int y, int width, int height, const QImage& src, int srcX, int srcY,
                        int srcWidth, int srcHeight, COLORREF key);
    // Left edge `left` to right edge `right`, interpolated across the width.
    BOOL GradientFill(const Rect& rect, COLORREF left, COLORREF right);

    // Fills with the colour; also makes it the background colour, as the original did.
    void FillSolidRect(const Rect& rect, COLORREF color);
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF color);
    void FillRect(const Rect& rect, const Brush* brush);
    // Whether one fill since the painting began covered every pixel of the device (no clipping,
    // no scaling, opaque composition): nothing beneath it can show.
    bool CoveredWhole() const { return m_coveredWhole; }
    // The caller covered `rect` with opaque pixels by other means (a blit of an opaque picture).
    void NoteCovered(const Rect& rect);
    void FrameRect(const Rect& rect, const Brush* brush);  // 1-px border inside the rectangle
    // The focus rectangle: every other pixel of a 1-px border inside the rectangle inverted, as
    // the system draws the focus of a button (drawn twice, it is gone).
    void DrawFocusRect(const Rect& rect);
    static void DrawFocusRect(QPainter* painter, const QRect& rect);
    // Outline with the current pen, inside filled with the current brush.
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(const Rect& rect) { return Rectangle(rect.left, rect.top, rect.right, rect.bottom); }
    Point MoveTo(int x, int y);
    BOOL LineTo(int x, int y);

    // Text with the DT_ flags: DT_LEFT/CENTER/RIGHT, DT_VCENTER/DT_BOTTOM (single line),
    // DT_SINGLELINE, DT_WORDBREAK, DT_END_ELLIPSIS, DT_NOCLIP, DT_NOPREFIX, DT_CALCRECT (measures
    // into *rect, draws nothing). Clipped to the rectangle unless DT_NOCLIP. Returns the height.
    int DrawText(const QByteArray& gbk, Rect* rect, UINT format);
    int DrawTextW(const QString& text, Rect* rect, UINT format);
    // Text with its top-left corner at (x, y).
    BOOL TextOut(int x, int y, const QByteArray& gbk);
    BOOL TextOutW(int x, int y, const QString& text);
    Size GetTextExtent(const QByteArray& gbk) const;
    Size GetTextExtentW(const QString& text) const;

    // Ends painting (the painter is released); drawing begins it again where possible.
    void End();
    // The painter, for painting the calls above do not cover. nullptr when there is no device.
    QPainter* Painter();

    // The default font of a Dc: the dialog font.
    static const QFont& DefaultFont();

    // painter->fillRect(rect, color), the same pixels; while a window paints with its opaque
    // children cut out of its region, an opaque fill goes part by part through the region's
    // rectangles, each filled directly instead of row by row through the clip.
    static void FillOpaque(QPainter* painter, const QRect& rect, const QColor& color);

private:
    bool Begin();
    bool PenIsOnePixelFill() const;
    void NoteFill(const QRect& rect);
    const QFont& CurrentFont() const;
    const QImage* SourceImage(Dc* src) const;

    QPaintDevice* m_device = nullptr;
    Bitmap* m_bitmap = nullptr;
    std::optional<QPainter> m_painter;
    const Font* m_font = nullptr;
    const Pen* m_pen = nullptr;
    const Brush* m_brush = nullptr;
    bool m_nullPen = false;
    bool m_nullBrush = false;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_bkColor = RGB(255, 255, 255);
    int m_bkMode = OPAQUE;
    Point m_pos;
    bool m_coveredWhole = false;
};
