#pragma once
// Tree control. Items carry a text (GBK), an image and a selected image from the normal image
// list, a check state (TVS_CHECKBOXES) and a DWORD_PTR of item data; they are addressed by
// HTREEITEM handles that stay valid until DeleteAllItems. Styles: TVS_HASBUTTONS, TVS_HASLINES,
// TVS_LINESATROOT, TVS_SHOWSELALWAYS, TVS_CHECKBOXES.
//
// Items live in the widget (so a subclassing object takes them over) as a linked tree in one
// arena: inserting at the end of a parent is O(1), and the list of visible rows that painting,
// hit-testing and the item rectangles use is rebuilt once after a change, not per call, so a
// tree of thousands of items fills and paints quickly.
//
// The mouse, as on the original platform: a press on an item's button expands or collapses it;
// a press on its icon or label selects it; on release the parent gets NM_CLICK (a WM_NOTIFY
// with an NMHDR; the handler finds the item with GetCursorPos and HitTest), and after that a
// click on the check box flips the item's check. A double click on an item expands or
// collapses it. A right click notifies NM_RCLICK on release, and selects nothing. SetCheck,
// SelectItem, Expand and the other calls notify nothing.
//
// The keys, with the focus in the tree: Up and Down go to the row above and below, Home and End
// to the first and last row, PgUp and PgDn a page less a row; Left collapses an expanded item,
// else goes to its parent; Right expands a collapsed item, else goes to its first child. A
// selection the user changes, by a key or a press, is announced with TVN_SELCHANGING (whose
// non-zero answer refuses it) and TVN_SELCHANGED, their action TVC_BYKEYBOARD or TVC_BYMOUSE;
// a key sends no click.
//
// Label editing: EditLabel opens an edit over the item's label with its text. Enter, or the
// focus leaving the edit, ends it; Esc cancels it. Either way the parent gets TVN_ENDLABELEDIT
// (an NMTVDISPINFO whose pszText is the new text, or null when cancelled) and the edit goes;
// the label takes the new text only when the parent's notification result is non-zero. The
// tree takes Enter and Esc from its edit before its parents' PreTranslateMessage sees them.
//
// Geometry: each level is indented by GetIndent pixels (top-level items too with
// TVS_LINESATROOT); in a row come the check box (16 px), the image and the label. The client
// area is what the scroll bars leave (GetClientRect here excludes them); vertical scrolling
// goes by whole rows, horizontal by pixels. When a scroll bar comes or goes the control gets
// OnSize, as the original did when its client area changed.
#include "Control.h"

#include <cstdint>

class ImageList;
class QLineEdit;
class QScrollBar;
struct TreeNode;
using HTREEITEM = TreeNode*;

inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(intptr_t(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(intptr_t(-0x0FFFD));

constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
constexpr UINT TVE_TOGGLE = 0x0003;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_EXPANDED = 0x0020;
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;

constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;

constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_CARET = 0x0009;

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;
constexpr UINT TVHT_ABOVE = 0x0100;
constexpr UINT TVHT_BELOW = 0x0200;
constexpr UINT TVHT_TORIGHT = 0x0400;
constexpr UINT TVHT_TOLEFT = 0x0800;

constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

constexpr UINT TVM_GETINDENT = 0x1100 + 6;
constexpr UINT TVM_SETINDENT = 0x1100 + 7;

constexpr UINT TVN_SELCHANGING = UINT(-401);
constexpr UINT TVN_SELCHANGED = UINT(-402);
constexpr UINT TVN_ENDLABELEDIT = UINT(-411);

// How a selection change came (NMTREEVIEW::action).
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

struct TVITEM {
    UINT mask = 0;
    HTREEITEM hItem = nullptr;
    const char* pszText = nullptr;  // GBK, NUL-terminated; null: the edit was cancelled
    LPARAM lParam = 0;              // the item's data
};

struct NMTVDISPINFO {
    NMHDR hdr;
    TVITEM item;
};

// TVN_SELCHANGING (a non-zero result keeps the old selection) and TVN_SELCHANGED: the items'
// handles and data.
struct NMTREEVIEW {
    NMHDR hdr;
    UINT action = TVC_UNKNOWN;
    TVITEM itemOld;
    TVITEM itemNew;
    Point ptDrag;
};

class TreeCtrl : public Control {
public:
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    // --- items ----------------------------------------------------------------------------
    // Inserts under `parent` (TVI_ROOT or nullptr: top level) after `after` (TVI_LAST, TVI_FIRST
    // or a child of parent; TVI_SORT inserts last). nullptr when the parent is not an item.
    HTREEITEM InsertItem(UINT mask, const QByteArray& text, int image, int selectedImage, UINT state,
                         UINT stateMask, LPARAM data, HTREEITEM parent, HTREEITEM after);
    HTREEITEM InsertItem(const QByteArray& text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                         HTREEITEM after = TVI_LAST);
    HTREEITEM InsertItem(const QByteArray& text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
    virtual BOOL DeleteAllItems();
    // The item and everything below it; the selection goes when it was among them.
    BOOL DeleteItem(HTREEITEM item);
    UINT GetCount() const;

    // --- navigation (nullptr when there is none) ------------------------------------------
    HTREEITEM GetRootItem() const;  // the first top-level item
    HTREEITEM GetChildItem(HTREEITEM item) const;
    HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
    HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
    HTREEITEM GetParentItem(HTREEITEM item) const;
    // The item in the top row of the client area, and the item in the row below `item` among
    // the items whose parents are all expanded (not limited to the client area).
    HTREEITEM GetFirstVisibleItem() const;
    HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
    HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
    HTREEITEM GetSelectedItem() const;
    HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
    BOOL ItemHasChildren(HTREEITEM item) const;

    // --- item fields ----------------------------------------------------------------------
    QByteArray GetItemText(HTREEITEM item) const;
    QString GetItemTextW(HTREEITEM item) const;
    BOOL SetItemText(HTREEITEM item, const QByteArray& text);
    DWORD_PTR GetItemData(HTREEITEM item) const;
    BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
    BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
    // TVIS_EXPANDED, TVIS_SELECTED and the state image bits, masked.
    UINT GetItemState(HTREEITEM item, UINT mask) const;
    BOOL GetCheck(HTREEITEM item) const;
    BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);

    // --- actions --------------------------------------------------------------------------
    // TVE_EXPAND, TVE_COLLAPSE or TVE_TOGGLE. FALSE for an item without children (its state
    // does not change). Collapsing over the selected item selects the collapsed item.
    BOOL Expand(HTREEITEM item, UINT code);
    // Selects the item (nullptr: none) and brings it into view, expanding its parents.
    BOOL SelectItem(HTREEITEM item);
    // Expands the item's parents and scrolls so that its row is in the client area.
    BOOL EnsureVisible(HTREEITEM item);
    // Opens the label edit over the item (ending an edit that is open); its edit, or nullptr.
    QLineEdit* EditLabel(HTREEITEM item);
    // The open label edit, or nullptr.
    QLineEdit* GetEditControl() const;
    // Ends the open label edit as Enter (FALSE) or Esc (TRUE) does; FALSE when none is open.
    BOOL EndEditLabelNow(BOOL cancel);

    // --- geometry -------------------------------------------------------------------------
    // The item under a client point, with TVHT_ flags for the part of the row; nullptr off
    // the rows. Any part of a row (indent, button, right of the label) gives its item.
    HTREEITEM HitTest(Point pt, UINT* flags = nullptr) const;
    // The item's row, or with textOnly its label, in client coordinates. FALSE when the item
    // is under a collapsed parent; a row scrolled out of view still has its rectangle.
    BOOL GetItemRect(HTREEITEM item, Rect* rect, BOOL textOnly) const;
    BOOL SetIndent(UINT indent);
    UINT GetIndent() const;
    // Row height in pixels; -1 returns to the height from the font and image list.
    int SetItemHeight(int height);
    int GetItemHeight() const;
    // Full rows that fit into the client area.
    UINT GetVisibleCount() const;
    // The area the scroll bars leave, from (0, 0).
    Rect GetClientRect() const;
    void GetClientRect(Rect* rect) const { *rect = GetClientRect(); }
    // The bar's range (nMax is the content size - 1), page and position; FALSE while the bar
    // is not shown.
    BOOL GetScrollInfo(int bar, SCROLLINFO* info, UINT mask = SIF_ALL) const;
    int GetScrollPos(int bar) const;

    // --- images ---------------------------------------------------------------------------
    // The normal image list (TVSIL_NORMAL); it must outlive its use by the tree. Returns the
    // previous one.
    const ImageList* SetImageList(const ImageList* list, int which = TVSIL_NORMAL);
    const ImageList* GetImageList(int which = TVSIL_NORMAL) const;

    // TVM_SETINDENT and TVM_GETINDENT by number.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Enter and Esc end an open label edit.
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    friend class TreeView;
    class TreeView* View() const;
    void ClientAreaChanged(int cx, int cy);
    void SendClick(UINT code = NM_CLICK);
    // The user's change of the selection to `item`, announced; FALSE when refused.
    bool ChangeSelection(HTREEITEM item, UINT action);
};
