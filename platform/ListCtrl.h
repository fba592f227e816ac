#pragma once
// List control in report view: columns with titles, formats and widths; rows with an item data
// word, an optional image and one GBK text per column; single or multiple selection; the
// header as child window 0 (GetHeaderCtrl), which a skinned header takes over.
//
// Rows live in a ListModel (cell texts kept as wire bytes in a few large blocks, decoded only
// when painted); a whole result table is adopted in one pass with AppendRowBlock. State lives
// in the list's widget, so it survives SubclassDlgItem.
//
// Notifications (WM_NOTIFY to the parent, only for what the user does, never for calls):
// NM_CLICK and NM_RCLICK on button release and NM_DBLCLK on the double-click, with an
// NMITEMACTIVATE (row and column under the press, -1 when none); LVN_COLUMNCLICK with an
// NMLISTVIEW whose iSubItem is the column; LVN_ITEMCHANGED with an NMLISTVIEW for every row
// whose LVIS_SELECTED or LVIS_FOCUSED state changed, by mouse or keyboard.
//
// Coordinates are the list's client coordinates (the header is at the top of the client
// area). Owner-drawn lists (LVS_OWNERDRAWFIXED) get DrawItem for every visible row.
#include "Control.h"
#include "ListModel.h"

class HeaderCtrl;
class ImageList;
class ListView;

// Extended styles (the window styles are in WinTypes.h).
constexpr DWORD LVS_EX_GRIDLINES = 0x0001;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x0020;

// Columns.
constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;
constexpr int LVCFMT_JUSTIFYMASK = 3;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;

// Item states and searches.
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVFI_PARAM = 0x0001;

// Rectangles and hit tests.
constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL;

// Image lists.
constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

// Notifications.
constexpr UINT LVN_ITEMCHANGED = UINT(-101);
constexpr UINT LVN_COLUMNCLICK = UINT(-108);

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;

struct NMLISTVIEW {
    NMHDR hdr;
    int iItem = -1;
    int iSubItem = 0;
    UINT uNewState = 0;
    UINT uOldState = 0;
    UINT uChanged = 0;
    Point ptAction;
    LPARAM lParam = 0;
};

// A list notification and the key flags of the press.
struct NMITEMACTIVATE : NMLISTVIEW {
    UINT uKeyFlags = 0;
};

// What FindItem looks for: LVFI_PARAM, the rows whose item data is lParam.
struct LVFINDINFO {
    UINT flags = 0;
    LPARAM lParam = 0;
};

struct LVHITTESTINFO {
    Point pt;
    UINT flags = 0;
    int iItem = -1;
    int iSubItem = -1;
};

struct LVCOLUMN {
    UINT mask = 0;
    int fmt = 0;
    int cx = 0;
    QByteArray text;     // GBK; cut to cchTextMax bytes on a character boundary
    int cchTextMax = 0;  // most bytes of text wanted; 0 for the whole title
};

// One row to draw in an owner-drawn list.
struct ListDrawItemInfo {
    int itemID = -1;
    UINT itemState = 0;  // ODS_SELECTED, ODS_FOCUS
    Rect rcItem;         // the row across all columns, client coordinates
    DWORD_PTR itemData = 0;
};

class ListCtrl : public Control {
public:
    ListCtrl();
    ~ListCtrl() override;

    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id);

    // --- styles ---------------------------------------------------------------------------
    // The list's styles change as the original's did: selection mode, owner drawing, header.
    BOOL ModifyStyle(DWORD remove, DWORD add);
    DWORD GetExtendedStyle() const;
    DWORD SetExtendedStyle(DWORD exStyle);  // the previous extended style

    // --- columns --------------------------------------------------------------------------
    // Inserts before `col` (at the end when beyond it); width -1 takes 100. Index or -1.
    int InsertColumn(int col, const QByteArray& heading, int format = LVCFMT_LEFT, int width = -1);
    BOOL DeleteColumn(int col);
    int GetColumnWidth(int col) const;  // 0 for a bad column
    BOOL SetColumnWidth(int col, int width);
    BOOL GetColumn(int col, LVCOLUMN* column) const;
    int GetColumnCount() const;
    HeaderCtrl* GetHeaderCtrl() const;

    // --- items ----------------------------------------------------------------------------
    // Inserts before `item` (appends when beyond the end); -1 on failure.
    int InsertItem(int item, const QByteArray& text, int image = -1);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    // Deletes the rows from `first` to the end, in one pass.
    void DeleteItemsFrom(int first);
    int GetItemCount() const;
    BOOL SetItemText(int item, int subItem, const QByteArray& text);
    QByteArray GetItemText(int item, int subItem) const;
    QString GetItemTextW(int item, int subItem) const;
    BOOL SetItemData(int item, DWORD_PTR data);
    DWORD_PTR GetItemData(int item) const;  // 0 for a bad item
    int GetItemImage(int item) const;       // -1 for none
    // The next row after `start` (-1: from the first) that the find info matches, -1 when none.
    // With LVFI_PARAM the rows holding the data come from an index the list keeps, so a reply
    // naming a record finds its rows without a pass over the list.
    int FindItem(const LVFINDINFO* find, int start = -1) const;
    // Adopts prepared rows after the existing ones, in one pass (see ListRowBlock).
    void AppendRowBlock(ListRowBlock&& rows);
    // Room for `more` rows, when blocks of them are to come one by one: none moves the others.
    void ReserveRows(int more);

    // --- states and selection -------------------------------------------------------------
    // item -1 changes every item. In a single-selection list the row selected becomes the
    // current item too, so the keys go on from the row shown chosen; in a multiple-selection
    // list the current item moves only with LVIS_FOCUSED, but a row selected after
    // DeleteAllItems while no row is current (a refill keeping its selection) becomes current.
    // Making a row current scrolls nothing.
    BOOL SetItemState(int item, UINT state, UINT mask);
    UINT GetItemState(int item, UINT mask) const;
    // The next item after `start` (-1: from the first) with the flags: LVNI_SELECTED (in
    // ascending order), LVNI_FOCUSED, LVNI_ALL. -1 when none. The selection is a flag a row:
    // a loop over the selected rows costs one pass over the list, whatever the gaps, and a row
    // deselected during the loop is not met again.
    int GetNextItem(int start, UINT flags) const;
    UINT GetSelectedCount() const;
    // TRUE between a left press on the list and its release: a selection change the press made
    // belongs to the click whose NM_CLICK is still to come (keyboard changes are never inside).
    BOOL IsClickPending() const;
    // TRUE between a right press on the list and its release (its NM_RCLICK is still to come).
    BOOL IsRightClickPending() const;
    // The number of the user's selection change being notified: every LVN_ITEMCHANGED of one
    // change (a key that selects several rows, a press) carries the same number.
    unsigned SelectionChange() const;
    // Position 0 means none; otherwise the row is position - 1.
    int GetFirstSelectedItemPosition() const;
    int GetNextSelectedItem(int& pos) const;

    // --- the selection as a whole ---------------------------------------------------------
    // Each of these costs about what filling the list costs, however many rows it touches: they
    // work on runs of rows, where a page's row-by-row loop made every change pay for all the
    // selected ranges before it. Calls, so they notify nothing.
    // Selects every row of a multiple-selection list (a single-selection list keeps its one);
    // the current row stays. SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED) does the same.
    void SelectAllItems();
    // Every selected row loses its states (the selection, and the focus when it is the current
    // row); every other row is selected. A single-selection list ends with the last row that
    // was not selected, current.
    void InvertSelection();
    // Deletes every selected row; the others keep their texts, data and images, in order. The
    // current row stays with its row; when it was deleted, the nearest kept row above it is
    // current (the first kept row when none is above). The top row shown keeps its index as far
    // as rows remain. Returns how many rows were deleted.
    int DeleteSelectedItems();

    // --- scrolling and geometry -----------------------------------------------------------
    int GetTopIndex() const;
    int GetCountPerPage() const;
    // Scrolls vertically until the item is visible; a partly visible item is enough when
    // partialOK.
    BOOL EnsureVisible(int item, BOOL partialOK);
    BOOL GetItemRect(int item, Rect* rect, int code) const;
    BOOL GetSubItemRect(int item, int subItem, int code, Rect& rect) const;
    int HitTest(Point pt, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info) const;

    // --- display --------------------------------------------------------------------------
    void SetRedraw(BOOL redraw);
    BOOL RedrawItems(int first, int last);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF color);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF color);
    ImageList* SetImageList(ImageList* images, int which);  // the previous one
    ImageList* GetImageList(int which) const;

    // --- order ----------------------------------------------------------------------------
    // Stable sort by the column's GBK bytes (see ListModel::SortByColumn); item data, image,
    // texts and states move with their rows.
    void SortItemsByText(int column, bool descending);
    // Row i and row n-1-i trade contents; states stay with the positions.
    void ReverseItems();

    ListModel* Model() const;
    ListView* View() const;

protected:
    // Owner-drawn lists: paints one row with dc (font and colours of the list selected,
    // transparent background mode).
    virtual void DrawItem(Dc& dc, const ListDrawItemInfo& info);
    // Whether the rows drawn below a row taken out may be moved up over it instead of being
    // painted again: not where a row's picture may depend on its index (an owner-drawn list's
    // own colours by row number) or a window of the list's own lies over the rows.
    virtual bool DrawnRowsMove() const { return !(GetStyle() & LVS_OWNERDRAWFIXED); }
    // Runs the list's own handling of the mouse message being handled now, before the rest of
    // the handler (a later Default() then does nothing more).
    void DefaultNow();

    QWidget* CreateWidget(QWidget* parentWidget, DWORD style) override;
    bool CanAdopt(QWidget* widget) const override;
    void OnAttach() override;
    void OnPaint(Dc& dc) override;

private:
    friend class ListView;
    void NotifyActivate(UINT code, QPoint areaPos, Qt::KeyboardModifiers mods);
    void NotifyColumnClick(int column);
    void NotifyState(int row, UINT newState, UINT oldState);
    // The selected rows as ascending, disjoint, merged runs (first and last row).
    std::vector<std::pair<int, int>> SelectedRuns() const;
    // Makes exactly these runs the selection: cleared first, then selected in one call, since
    // Qt compares a change against the whole previous selection range by range.
    void SelectRuns(const std::vector<std::pair<int, int>>& runs);
    void PaintOwnerRow(Dc& dc, const ListDrawItemInfo& info) { DrawItem(dc, info); }
    bool RowsMoveAsDrawn() const { return DrawnRowsMove(); }
    bool Quiet() const { return IsQuiet(); }
};
