#pragma once
// A tree that paints every visible row itself, off screen, from skin bitmaps: top-level rows as
// bitmap bands, a small bitmap in front of each item, bitmap expand buttons, a hover highlight
// that follows the mouse, a gradient under the selected leaf and a faint line under every row.
// The function tree of the left pane fills it with InsertItemWithBitmap.
//
// Painting as the original did it: the rows are drawn in the tree's client coordinates into a
// picture the size of the inner rectangle (the client area less 2 pixels on every side), and
// the picture is copied to the inner rectangle's top-left corner, so what shows is shifted by
// those 2 pixels; the margin keeps the tree's own white background.
#include "Bitmap.h"
#include "Font.h"
#include "ImageList.h"
#include "TreeCtrl.h"

#include <map>
#include <memory>

class SkinTreeCtrl : public TreeCtrl {
public:
    SkinTreeCtrl();
    ~SkinTreeCtrl() override;

    // Left cap, middle and right cap of a top-level row band ("IDB_TREE_ITEM_L/M/R").
    void SetRowBitmaps(const char* left, const char* middle, const char* right);
    // The collapsed- and expanded-state buttons ("IDB_TREE_EXPAND", "IDB_TREE_COLLAPSE") with
    // their mask colour; kept only when both load and have the same size.
    void SetExpandBitmaps(const char* collapsed, const char* expanded, COLORREF mask);
    // Inserts the item last under parent (image 0, selected image 1, no item data) with the
    // named bitmap in front of it. A name that does not load leaves the item without a bitmap.
    HTREEITEM InsertItemWithBitmap(HTREEITEM parent, const QByteArray& text, const char* bitmapName,
                                   COLORREF transparent);
    // Drops the item records with the items.
    BOOL DeleteAllItems() override;

    HTREEITEM GetHotItem() const { return m_hotItem; }
    const Rect& InnerRect() const { return m_inner; }
    int RowOrigin() const { return m_rowOrigin; }
    int RowWidth() const { return m_rowWidth; }
    Size ExpandBitmapSize() const { return Size{m_expandWidth, m_expandHeight}; }
    int ButtonGap() const { return m_buttonGap; }

protected:
    void OnAttach() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnPaint(Dc& dc) override;
    void OnDestroy() override;

private:
    struct ItemRecord {
        HTREEITEM item = nullptr;
        Bitmap bitmap;
        COLORREF transparent = RGB(255, 255, 255);
    };

    void DrawRows(Dc& dc);

    Bitmap m_rowLeft;
    Bitmap m_rowMiddle;
    Bitmap m_rowRight;
    std::map<HTREEITEM, std::unique_ptr<ItemRecord>> m_records;
    ItemRecord* m_current = nullptr;
    Rect m_inner;
    int m_rowOrigin = 0;
    int m_rowWidth = 0;
    ImageList m_expandImages;
    int m_expandHeight = 0;
    int m_expandWidth = 0;
    int m_indent = 0;
    int m_buttonGap = 4;
    Font m_rootFont;
    Font m_childFont;
    HTREEITEM m_hotItem = nullptr;
};
