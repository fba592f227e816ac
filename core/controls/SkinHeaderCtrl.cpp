/*
 * Paints a list header from three bitmaps onto a surface that outlives each paint, and tracks a
 * held-down title. OnPaint compares the current Look with the one last drawn, calls DrawHeader
 * only when they differ, and then copies the surface to the screen. A press sets m_mouseDown and
 * m_pressedIndex, which are part of the look; a release or OnTimer clears them, so the next paint
 * draws the titles at rest. The bitmaps must be loaded through SetBitmaps before anything is
 * drawn.
 */
#include "SkinHeaderCtrl.h"

#include "Dc.h"
#include "Font.h"
#include "GbkText.h"
#include "SkinLibrary.h"

#include <QHeaderView>
#include <QPainter>

#include <algorithm>

SkinHeaderCtrl::~SkinHeaderCtrl() = default;

// A load that fails leaves a null image in its member, so IsReady is false until a later call
// loads all three.
BOOL SkinHeaderCtrl::SetBitmaps(const char* normal, const char* pressed, const char* separator) {
    m_normal = SkinLibrary::Bitmap(normal);
    if (m_normal.isNull()) return FALSE;
    m_pressed = SkinLibrary::Bitmap(pressed);
    if (m_pressed.isNull()) return FALSE;
    m_separator = SkinLibrary::Bitmap(separator);
    m_drawnLook.reset();
    return !m_separator.isNull();
}

bool SkinHeaderCtrl::IsReady() const { return !m_normal.isNull() && !m_pressed.isNull() && !m_separator.isNull(); }

int SkinHeaderCtrl::FindColumnByCaption(const QByteArray& caption) const {
    const int count = GetItemCount();
    if (caption.isEmpty() || count <= 0) return -1;
    for (int i = 0; i < count; ++i) {
        HDITEM item;
        item.mask = HDI_TEXT;
        item.cchTextMax = kTitleBytes;
        if (GetItem(i, &item) && item.text == caption) return i;
    }
    return -1;
}

// Nothing needs erasing: once the bitmaps are ready, OnPaint covers the whole viewport with the
// surface.
BOOL SkinHeaderCtrl::OnEraseBkgnd(Dc&) { return FALSE; }

// This mirrors what DrawHeader reads, down to the fallback to the parent's font and the item mask.
// An input added there must be added here too, or a change in it would not be redrawn.
SkinHeaderCtrl::LookKey SkinHeaderCtrl::Look() const {
    LookKey look;
    const Font* font = GetFont();
    if (!font && GetParent()) font = GetParent()->GetFont();
    look.size = QtHeader()->viewport()->size();
    look.hasFont = font != nullptr;
    if (font) look.font = font->GetQFont();
    look.textColor = m_textColor;
    look.mouseDown = m_mouseDown;
    look.pressedIndex = m_pressedIndex;
    look.normal = m_normal.cacheKey();
    look.pressed = m_pressed.cacheKey();
    look.separator = m_separator.cacheKey();
    const int count = GetItemCount();
    // A negative count would turn into a huge size_t, hence the floor of 0.
    look.columns.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        LookKey::Column column;
        HDITEM item;
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
        item.cchTextMax = kTitleBytes;
        column.known = GetItemRect(i, &column.rect) && GetItem(i, &item);
        column.text = item.text;
        column.fmt = item.fmt;
        look.columns.push_back(std::move(column));
    }
    return look;
}

void SkinHeaderCtrl::OnPaint(Dc& dc) {
    if (IsReady()) {
        // Everything is drawn on the header's own surface, not clipped to what needs painting;
        // what is not drawn this time stays as it was.
        const QSize size = QtHeader()->viewport()->size();
        if (m_surface.size() != size) {
            QImage grown(size, QImage::Format_RGB32);
            grown.fill(Qt::white);
            // The old picture is carried over because DrawHeader skips the other columns while the
            // mouse is down, and their pixels must still be there.
            if (!m_surface.isNull()) QPainter(&grown).drawImage(0, 0, m_surface);
            m_surface = grown;
        }
        // Drawn again only when something it shows has changed: the same titles, sizes and
        // state would put the same pixels on the surface (a page's three headers, drawn afresh
        // each time the page was shown, cost as much as its lists).
        LookKey look = Look();
        if (look != m_drawnLook) {
            Dc own(&m_surface);
            DrawHeader(own);
            // Drawing is ended before the surface is copied to the screen below.
            own.End();
            m_drawnLook = std::move(look);
        }
    }
    // This stands outside the ready check, so a surface drawn earlier is still shown if the
    // bitmaps are gone.
    if (!m_surface.isNull()) dc.BitBlt(0, 0, m_surface.width(), m_surface.height(), m_surface, 0, 0);
}

QByteArray SkinHeaderCtrl::FitTitle(Dc& dc, const QByteArray& title, int width) {
    int n = int(title.size());
    while (n > 0 && dc.GetTextExtent(title.left(n)).cx > width) {
        // Asking for a boundary at n - 1 or less shortens the prefix on every pass. Two
        // double-byte characters go from 4 bytes to 2, as 3 would split the second one, and then
        // to 0, where the loop ends.
        n = GbkText::BoundaryAtMost(title.constData(), int(title.size()), n - 1);
    }
    return title.left(n);
}

void SkinHeaderCtrl::DrawHeader(Dc& dc) {
    const Font* font = GetFont();
    if (!font && GetParent()) font = GetParent()->GetFont();
    const Font* oldFont = font ? dc.SelectObject(font) : nullptr;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        Rect r;
        if (!GetItemRect(i, &r) || r.Width() == 0) continue;
        HDITEM item;
        item.mask = HDI_TEXT | HDI_FORMAT | HDI_ORDER;
        item.cchTextMax = kTitleBytes;
        GetItem(i, &item);
        const bool pressed = m_mouseDown && i == m_pressedIndex;
        // A press outside every column leaves m_pressedIndex at -1, so all columns are skipped and
        // keep their pixels.
        if (m_mouseDown && !pressed) continue;
        const QImage& middle = pressed ? m_pressed : m_normal;
        dc.StretchBlt(r.left, r.top, 1, r.Height(), m_separator, 0, 0, m_separator.width(), m_separator.height());
        // A column from 100 to 180 gets separators at x = 100 and 179 and a middle 78 wide from
        // 101.
        dc.StretchBlt(r.left + 1, r.top, r.Width() - 2, r.Height(), middle, 0, 0, middle.width(), middle.height());
        dc.StretchBlt(r.right - 1, r.top, 1, r.Height(), m_separator, 0, 0, m_separator.width(), m_separator.height());

        const QByteArray title = FitTitle(dc, item.text, r.Width());
        Rect textRect = r;
        // The title is centred vertically, so taking 2 pixels off the top moves it down by 1.
        if (pressed) textRect.top += 2;
        const COLORREF oldColor = dc.SetTextColor(m_textColor);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        dc.DrawText(title, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
        dc.SetTextColor(oldColor);
        dc.SetBkMode(oldMode);
    }
    // The area right of the last column.
    int left = 0;
    Rect last;
    if (count > 0 && GetItemRect(count - 1, &last)) left = last.right;
    const Rect client = GetClientRect();
    if (client.right > left) {
        dc.StretchBlt(left, 0, client.right - left, client.Height(), m_normal, 0, 0, m_normal.width(), m_normal.height());
    }
    if (font) dc.SelectObject(oldFont);
}

void SkinHeaderCtrl::OnLButtonDown(UINT flags, Point pt) {
    m_mouseDown = TRUE;
    const int count = GetItemCount();
    for (int i = 0; i < count; ++i) {
        Rect r;
        if (GetItemRect(i, &r) && r.PtInRect(pt)) {
            m_pressedIndex = i;
            // The rectangle is kept in screen coordinates because OnTimer compares it with
            // GetCursorPos, which reports those.
            ClientToScreen(&r);
            m_pressedRect = r;
            SetTimer(kPressTimer, kPressTimerMs);
            break;
        }
    }
    HeaderCtrl::OnLButtonDown(flags, pt);
}

void SkinHeaderCtrl::OnLButtonUp(UINT flags, Point pt) {
    m_mouseDown = FALSE;
    m_pressedIndex = -1;
    HeaderCtrl::OnLButtonUp(flags, pt);
}

void SkinHeaderCtrl::OnTimer(UINT_PTR id) {
    Point cursor;
    GetCursorPos(&cursor);
    // The timer keeps ticking while the cursor is inside the pressed rectangle; the first tick
    // that finds it outside resets the press and stops the timer.
    if (!m_pressedRect.PtInRect(cursor)) {
        m_mouseDown = FALSE;
        m_pressedIndex = -1;
        Invalidate(TRUE);
        KillTimer(kPressTimer);
    }
    HeaderCtrl::OnTimer(id);
}
