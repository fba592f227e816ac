/*
 * Lays out and paints a tree's rows by hand, with a record per item that holds its bitmap.
 * InsertItemWithBitmap files the record under the item's handle, and DrawRows looks it up again
 * for each visible row. OnSize derives the inner rectangle and the rows' origin and width, which
 * painting relies on; OnMouseMove sets the hot item. OnPaint draws the rows into a memory picture
 * and copies it over in one go. Records and the hot item are dropped whenever the items go, so no
 * stale handle is matched.
 */
#include "SkinTreeCtrl.h"

#include "Dc.h"
#include "GbkText.h"
#include "Pen.h"
#include "SkinLibrary.h"

namespace {

constexpr int kIndent = 25;
constexpr COLORREF kRowLine = 0xF5F5F5;
constexpr COLORREF kHotBranch = 0xD2D2D2;
constexpr COLORREF kHotLeaf = 0xEEEEEE;
constexpr COLORREF kSelectedLeft = 0xDEDEDE;
constexpr COLORREF kSelectedRight = 0xFFFFFF;
constexpr BYTE kProofQuality = 2;
constexpr BYTE kSwissFamily = 0x20;

// The old bitmap is released first, so a null name simply leaves the bitmap empty.
void LoadSkinBitmap(Bitmap& bitmap, const char* name) {
    bitmap.DeleteObject();
    if (name) bitmap.Attach(SkinLibrary::Bitmap(name));
}

bool Loaded(const Bitmap& b) { return !b.IsNull(); }

}  // namespace

SkinTreeCtrl::SkinTreeCtrl() {
    const QByteArray face = GbkText::FromUtf8("宋体");
    m_rootFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, kProofQuality, kSwissFamily, face);
    m_childFont.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, kProofQuality, kSwissFamily, face);
}

SkinTreeCtrl::~SkinTreeCtrl() {
    // The window is destroyed here, not left to the base destructor, where virtual calls would no
    // longer reach this class.
    m_current = nullptr;
    m_records.clear();
    DestroyWindow();
}

void SkinTreeCtrl::SetRowBitmaps(const char* left, const char* middle, const char* right) {
    LoadSkinBitmap(m_rowLeft, left);
    LoadSkinBitmap(m_rowMiddle, middle);
    LoadSkinBitmap(m_rowRight, right);
    Invalidate(FALSE);
}

void SkinTreeCtrl::SetExpandBitmaps(const char* collapsed, const char* expanded, COLORREF mask) {
    Bitmap closed, open;
    LoadSkinBitmap(closed, collapsed);
    LoadSkinBitmap(open, expanded);
    // When the check fails, the earlier buttons and their size stay in use.
    if (Loaded(closed) && Loaded(open) && closed.GetSize() == open.GetSize()) {
        m_expandHeight = closed.GetSize().cy;
        m_expandWidth = closed.GetSize().cx;
        m_expandImages.DeleteImageList();
        m_expandImages.Create(11, 11, ILC_COLOR24 | ILC_MASK, 0, 2);
        // The order matters: DrawRows uses the expanded flag as the index, 0 for collapsed and 1
        // for expanded.
        m_expandImages.Add(closed.Image(), mask);
        m_expandImages.Add(open.Image(), mask);
    }
    Invalidate(FALSE);
}

HTREEITEM SkinTreeCtrl::InsertItemWithBitmap(HTREEITEM parent, const QByteArray& text, const char* bitmapName,
                                             COLORREF transparent) {
    HTREEITEM item = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM, text, 0, 1, 0,
                                0, 0, parent, TVI_LAST);
    if (!item) return nullptr;
    auto record = std::make_unique<ItemRecord>();
    record->item = item;
    LoadSkinBitmap(record->bitmap, bitmapName);
    record->transparent = Loaded(record->bitmap) ? transparent : RGB(255, 255, 255);
    // If the handle already has a record, the new one replaces it and the old one is freed.
    m_records[item] = std::move(record);
    return item;
}

BOOL SkinTreeCtrl::DeleteAllItems() {
    // Handles of deleted items may come back for new ones: their records must not.
    m_current = nullptr;
    // A kept hot handle could also match a new item and highlight it without the mouse being
    // there.
    m_hotItem = nullptr;
    m_records.clear();
    return TreeCtrl::DeleteAllItems();
}

void SkinTreeCtrl::OnDestroy() {
    // The items go with the window.
    m_current = nullptr;
    m_hotItem = nullptr;
    m_records.clear();
    TreeCtrl::OnDestroy();
}

void SkinTreeCtrl::OnAttach() {
    TreeCtrl::OnAttach();
    SendMessage(TVM_SETINDENT, kIndent);
    m_indent = kIndent;
}

void SkinTreeCtrl::OnSize(UINT type, int cx, int cy) {
    TreeCtrl::OnSize(type, cx, cy);
    m_inner = GetClientRect();
    m_inner.DeflateRect(2, 2);
    SCROLLINFO si;
    if (GetScrollInfo(SB_HORZ, &si)) {
        // The row origin moves left as the tree scrolls right. With nPos 30 and nMax 399 the rows
        // start at -30 and are 400 wide, or as wide as the inner rectangle if that is more; nMax
        // counts from 0, hence the + 1.
        m_rowOrigin = -si.nPos;
        m_rowWidth = std::max(si.nMax + 1, m_inner.Width());
    } else {
        m_rowOrigin = m_inner.left;
        m_rowWidth = m_inner.Width();
    }
}

void SkinTreeCtrl::OnMouseMove(UINT flags, Point pt) {
    TreeCtrl::OnMouseMove(flags, pt);
    HTREEITEM item = HitTest(pt);
    // Over empty space HitTest gives no item and the last hot row stays highlighted. Moves within
    // one row cause no repaint.
    if (item && item != m_hotItem) {
        m_hotItem = item;
        Invalidate(FALSE);
    }
}

void SkinTreeCtrl::OnPaint(Dc& dc) {
    // Lay the rows out first: a scroll bar that comes or goes now resizes the inner rectangle
    // (OnSize) before it is used.
    GetClientRect();
    if (m_inner.IsRectEmpty()) return;
    Dc memory;
    memory.CreateCompatibleDC(&dc);
    Bitmap picture;
    picture.CreateCompatibleBitmap(&dc, m_inner.Width(), m_inner.Height());
    Bitmap* old = memory.SelectObject(&picture);
    // The white ground is needed because DrawRows fills nothing behind some rows, such as a leaf
    // that is neither selected nor hot.
    memory.FillSolidRect(GetClientRect(), RGB(255, 255, 255));
    DrawRows(memory);
    memory.End();
    dc.BitBlt(m_inner.left, m_inner.top, m_inner.Width(), m_inner.Height(), &memory, 0, 0, SRCCOPY);
    memory.SelectObject(old);
}

void SkinTreeCtrl::DrawRows(Dc& dc) {
    const Rect client = GetClientRect();
    const bool showSelection = GetFocus() == this || (GetStyle() & TVS_SHOWSELALWAYS);
    const bool bands = Loaded(m_rowLeft) && Loaded(m_rowMiddle) && Loaded(m_rowRight);
    Pen linePen(PS_SOLID, 1, kRowLine);
    for (HTREEITEM item = GetFirstVisibleItem(); item; item = GetNextVisibleItem(item)) {
        Rect text;
        // A row without a rectangle is skipped, while the first one below the client area ends the
        // loop, since rows come from top to bottom.
        if (!GetItemRect(item, &text, TRUE)) continue;
        if (text.top >= client.bottom) break;
        auto found = m_records.find(item);
        // An item inserted without InsertItemWithBitmap has no record; it is drawn without a
        // bitmap.
        m_current = found == m_records.end() ? nullptr : found->second.get();

        const Pen* oldPen = dc.SelectObject(&linePen);
        dc.MoveTo(m_rowOrigin, text.bottom - 1);
        dc.LineTo(m_rowOrigin + m_rowWidth, text.bottom - 1);
        dc.SelectObject(oldPen);

        // The band stops 1 pixel short of the row so that it does not cover the line: for a row
        // from 20 to 38 the line is at y = 37 and the band fills 20 to 36.
        const Rect band{m_rowOrigin, text.top, m_rowOrigin + m_rowWidth, text.bottom - 1};
        const bool topLevel = GetParentItem(item) == nullptr;
        // A top-level item counts as a branch even without children, so it gets an expand button
        // too.
        const bool branch = ItemHasChildren(item) || topLevel;
        // The first matching case wins: top-level rows show neither hover nor selection, a branch
        // shows hover but not selection, and a selected leaf keeps its gradient under the mouse.
        if (topLevel) {
            if (bands) {
                const Size l = m_rowLeft.GetSize();
                const Size m = m_rowMiddle.GetSize();
                const Size r = m_rowRight.GetSize();
                dc.StretchBlt(band.left, band.top, l.cx, band.Height(), m_rowLeft.Image(), 0, 0, l.cx, l.cy);
                dc.StretchBlt(band.left + l.cx, band.top, band.right - r.cx - (band.left + l.cx), band.Height(),
                              m_rowMiddle.Image(), 0, 0, m.cx, m.cy);
                // The 2 pixels make up for the picture's shift. Without scrolling, a client area
                // 204 wide gives a band from 2 to 202 but a picture only 200 wide; a right cap 5
                // wide then covers 195 to 199 and ends at the picture's edge.
                dc.StretchBlt(band.right - r.cx - 2, band.top, r.cx, band.Height(), m_rowRight.Image(), 0, 0, r.cx,
                              r.cy);
            }
        } else if (branch) {
            dc.FillSolidRect(band, item == m_hotItem ? kHotBranch : RGB(255, 255, 255));
        } else if (item == GetSelectedItem() && showSelection) {
            dc.GradientFill(band, kSelectedLeft, kSelectedRight);
        } else if (item == m_hotItem) {
            dc.FillSolidRect(band, kHotLeaf);
        }
        if (branch && m_expandImages.GetImageCount() > 0) {
            const int expanded = GetItemState(item, TVIS_EXPANDED) ? 1 : 0;
            // With the text at 40, a gap of 4 and a button 11 wide, the button starts at 25.
            const int x = text.left - m_buttonGap - m_expandWidth;
            const int y = text.top + (text.bottom - m_expandHeight - text.top) / 2;
            m_expandImages.Draw(&dc, expanded, Point{x, y}, ILD_TRANSPARENT);
        }

        if (m_current && Loaded(m_current->bitmap)) {
            const Size s = m_current->bitmap.GetSize();
            const int y = text.top + (text.bottom - s.cy - text.top) / 2;
            // White is the key whatever colour the record holds, as the original drew them.
            dc.TransparentBlt(text.left, y, s.cx, s.cy, m_current->bitmap.Image(), 0, 0, s.cx, s.cy,
                              RGB(255, 255, 255));
            // Only a row with a bitmap has its label moved right; the others start at the item's
            // own text position.
            text.left += s.cx + m_buttonGap;
        }

        const QByteArray label = GetItemText(item);
        text.DeflateRect(0, 1);
        const Font* oldFont = dc.SelectObject(topLevel ? &m_rootFont : &m_childFont);
        const int textHeight = dc.GetTextExtent(label).cy;
        // Centring is done by hand because DrawText is called below without flags, which places
        // text at the top left.
        text.top = text.top + (text.bottom - textHeight - text.top) / 2;
        // The item's own rectangle may be too narrow once the label has moved past its bitmap, so
        // the label may run to the inner edge.
        text.right = m_inner.right;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(0, 0, 0));
        dc.DrawText(label, &text, 0);
        dc.SelectObject(oldFont);
    }
    // m_current points into m_records, so it is cleared before a record can be deleted under it.
    m_current = nullptr;
}
