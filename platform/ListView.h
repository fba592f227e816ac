#pragma once
// The Qt side of a report list: a QTableView over a ListModel, drawn and driven the way the
// original platform's list control was (whole rows selected, the selection shown in grey when
// the list has no focus and LVS_SHOWSELALWAYS is set, grid lines over the whole area, owner
// drawing by rows, clicks reported on release). Everything a list holds lives here, so that
// the object driving the list can change (SubclassDlgItem) without losing rows or settings.
// Mouse input of the rows area reaches the owner's handlers in the list's client coordinates.
#include "FrontVector.h"
#include "ViewportRoute.h"
#include "WinTypes.h"

#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

class ImageList;
class ListCtrl;
class ListModel;

class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    ListModel* Model() const { return m_model; }

    // LVS_SINGLESEL, LVS_SHOWSELALWAYS, LVS_OWNERDRAWFIXED, LVS_NOCOLUMNHEADER, LVS_NOSORTHEADER.
    void ApplyStyle(DWORD style);
    // LVS_EX_GRIDLINES, LVS_EX_FULLROWSELECT.
    void SetExtendedStyle(DWORD exStyle);
    DWORD ExtendedStyle() const { return m_exStyle; }
    bool IsOwnerDraw() const { return m_ownerDraw; }

    COLORREF TextColor() const { return m_textColor; }
    COLORREF TextBkColor() const { return m_textBkColor; }
    void SetTextColor(COLORREF color);
    void SetTextBkColor(COLORREF color);
    ImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(ImageList* images);
    ImageList* normalImages = nullptr;  // kept for the owner; report view shows the small ones

    // Height of every row in pixels.
    int RowHeight() const;
    // Painting off (rows still change) or on again (repaints).
    void SetRedraw(bool on);
    // `window` drawn as its lists hold their rows: the lists laid out where they wait for it, and
    // what was asked to paint in this turn of the loop painted now. Before a press or a key.
    static void DrawAsHeld(QWidget* window);
    // Rows announced and the scroll ranges up to date.
    void Sync();
    int TopIndex();
    int CountPerPage() const;
    void SetTopIndex(int top);
    // The selection is kept as a flag a row, the truth for every question and every change a
    // call makes: Qt's selection model keeps ranges and pays a pass over all of them per
    // question and per change, so a loop over a scattered selection cost rows x gaps. Qt's
    // model is brought up to date in one pass when it is next needed (painting, input, a change
    // of its own); a change made through it is read back in one pass when next asked.
    bool IsRowSelected(int row) const;
    // The first selected row at or after `row`, -1 when none.
    int NextSelectedRow(int row) const;
    int SelectedCount() const;
    // The selected rows as ascending, disjoint, merged runs (first and last row).
    std::vector<std::pair<int, int>> SelectedRuns() const;
    // Selects or deselects one row, by a call (nothing is notified).
    void SetRowSelected(int row, bool selected);
    // Deselects every row, by a call.
    void ClearRows();
    // Qt's selection model made to hold the flags now. Due before any call of its own that
    // does not go through select() (clearSelection, which does nothing when Qt's ranges are
    // empty, though the flags may not be).
    void SyncSelection();
    // From a left press on the view until its release: the NM_CLICK that ends it is to come.
    bool IsClickPending() const { return m_leftPressed && !m_afterDouble; }
    // From a right press on the view until its release: the NM_RCLICK that ends it is to come.
    bool IsRightClickPending() const { return m_rightPressed; }
    // Every row went (a refill begins) and no row has been current since: the row the refill
    // selects again becomes the current one (ListCtrl::SetItemState).
    bool Refilled() const { return m_refilled; }
    void SetRefilled(bool refilled) { m_refilled = refilled; }
    // Counts the view's selection changes: the rows one change notifies share its number.
    unsigned SelectionChange() const { return m_selectionChange; }
    // The view's own handling of the mouse event being routed, now instead of after the
    // handler (once; a later Default() does nothing more).
    void RunDefaultNow();
    // The row's rectangle across all columns, in the list's client coordinates.
    QRect RowRect(int row) const;
    // Offset of the rows area in the list's client coordinates.
    QPoint AreaOffset() const;
    void UseHeader(class QHeaderView* header);

    // Cell painting of the item delegate.
    void PaintCell(QPainter* painter, const class QStyleOptionViewItem& option, const QModelIndex& index) const;

    // A single row taken out moves the rows drawn below it up by its height, as the pixels
    // already drawn, and only the strip it uncovers is painted: a loop taking out a row per
    // answer shows every row leave without painting the whole list each time. The layout that
    // follows paints no more.
    void doItemsLayout() override;

protected:
    bool viewportEvent(QEvent* e) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void keyboardSearch(const QString& search) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    friend class ListSelectionModel;
    // Before Qt's selection model changes by itself: it must start from the flags, which are
    // read back from it afterwards.
    void BeforeQtSelect();
    void ReadFlags() const;
    void OnRowsInserted(int first, int last);
    void OnRowsRemoved(int first, int last);
    bool CanMoveDrawnRows() const;
    void UpdateRanges();
    void LayOutIfDue();
    void MoveRowsOverRowOut();
    void ScrollBackIfPastEnd();
    void WriteQtSelection(bool repaint);
    ListCtrl* Owner() const;
    void PaintOwnerDraw(const QRect& area);
    void PaintGridLines();
    void UpdateRowHeight();
    QModelIndex RowIndex(int row) const;

    ViewportRoute m_route;  // before the model: making it sends the view events
    ListModel* m_model = nullptr;
    DWORD m_exStyle = 0;
    bool m_ownerDraw = false;
    bool m_showSelAlways = false;
    COLORREF m_textColor = RGB(0, 0, 0);
    COLORREF m_textBkColor = RGB(255, 255, 255);
    ImageList* m_smallImages = nullptr;
    QPoint m_pressPos;
    bool m_leftPressed = false;
    bool m_rightPressed = false;
    unsigned m_selectionChange = 0;
    bool m_afterDouble = false;
    bool m_focusing = false;
    bool m_refilled = false;
    QString m_search;
    QElapsedTimer m_searchTimer;

    mutable FrontVector<uint8_t> m_selected;  // a flag for every announced row
    mutable int m_selectedCount = 0;
    mutable int m_firstHint = 0;        // no row before it is selected
    mutable bool m_flagsStale = false;  // Qt's model changed: read the flags back before use
    bool m_qtStale = false;             // the flags changed: Qt's model rewritten before use
    bool m_writing = false;
    bool m_removingRows = false;
    // A single row being taken out, the rows below to be moved up over it: where it is drawn.
    std::optional<int> m_rowOutTop;
    // Since the last layout: nothing, one row out whose drawn rows were moved (the layout then
    // repaints nothing more), or changes the layout repaints whole.
    enum class SinceLayout { Nothing, RowsMoved, Whole } m_sinceLayout = SinceLayout::Nothing;
    // The scroll ranges after rows out: brought up to date at most this often.
    static constexpr int kRangeMs = 30;
    QElapsedTimer m_lastRange;
    QTimer m_rangeDue;
};
