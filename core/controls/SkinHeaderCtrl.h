#pragma once
// A list header painted from three skin bitmaps: normal (a title at rest and the empty area
// right of the last column), pressed (the title held down) and separator (a 1-pixel line at
// both edges of every title). Titles are centred on one line in the text colour, cut to the
// longest prefix that fits the column, never inside a double-byte character.
//
// Pressing: a left press sets the mouse-down flag and, over a column, makes it the pressed
// column (its rectangle kept in screen coordinates) and starts timer 1 (200 ms); while the
// flag is set only the pressed column is painted, the others stay as they were. Release, or a
// tick that finds the cursor outside the pressed column, brings the header back to rest.
// The header still reports clicks to its list (sorting).
//
// It paints on a surface of its own that keeps what was drawn, as a window's own device
// context does, and shows that surface.
#include "HeaderCtrl.h"

#include <QFont>
#include <QImage>
#include <QSize>

#include <optional>
#include <vector>

class SkinHeaderCtrl : public HeaderCtrl {
public:
    static constexpr UINT_PTR kPressTimer = 1;
    static constexpr UINT kPressTimerMs = 200;
    static constexpr int kTitleBytes = 255;

    SkinHeaderCtrl() = default;
    ~SkinHeaderCtrl() override;

    // Loads the three bitmaps by name in this order; FALSE at the first that cannot be loaded.
    BOOL SetBitmaps(const char* normal, const char* pressed, const char* separator);
    bool IsReady() const;
    void SetTextColor(COLORREF color) { m_textColor = color; }
    COLORREF GetTextColor() const { return m_textColor; }

    // Index of the first column whose title (up to 255 bytes) equals the caption byte for
    // byte; -1 for an empty caption, a header without columns or no match.
    int FindColumnByCaption(const QByteArray& caption) const;

    // The longest prefix of the title no wider than `width` in the context's font, cut on a
    // character boundary.
    static QByteArray FitTitle(Dc& dc, const QByteArray& title, int width);

    int GetPressedIndex() const { return m_pressedIndex; }
    BOOL IsMouseDown() const { return m_mouseDown; }
    Rect GetPressedRect() const { return m_pressedRect; }

protected:
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnPaint(Dc& dc) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;
    void OnTimer(UINT_PTR id) override;

private:
    void DrawHeader(Dc& dc);
    // Everything the drawn header depends on.
    struct LookKey {
        struct Column {
            bool known = false;
            Rect rect;
            QByteArray text;
            int fmt = 0;
            bool operator==(const Column&) const = default;
        };
        QSize size;
        bool hasFont = false;
        QFont font;
        COLORREF textColor = 0;
        BOOL mouseDown = FALSE;
        int pressedIndex = -1;
        qint64 normal = 0, pressed = 0, separator = 0;
        std::vector<Column> columns;
        bool operator==(const LookKey&) const = default;
    };
    LookKey Look() const;

    QImage m_normal;
    QImage m_pressed;
    QImage m_separator;
    COLORREF m_textColor = RGB(0, 0, 0);
    Rect m_pressedRect;
    int m_pressedIndex = -1;
    BOOL m_mouseDown = FALSE;
    QImage m_surface;
    std::optional<LookKey> m_drawnLook;  // the look last drawn on the surface
};
