/*
 * Gives a report list its Win32-style interface by turning each call into work on a ListView
 * widget and the ListModel behind it, holding no list data in this class. Nearly all methods start
 * from View() or Model() and return a neutral value when there is no list widget. Calls that
 * change rows or selection hold a QuietScope, which marks what follows as the program's doing, not
 * the user's. Selection is handled as ascending runs of rows, read by SelectedRuns and written by
 * SelectRuns. The Notify methods go the other way, packing what the view reports into a message
 * for the parent.
 */
#include "ListCtrl.h"

#include "Dc.h"
#include "HeaderCtrl.h"
#include "HostWidget.h"
#include "ImageList.h"
#include "ListView.h"
#include "Pen.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace {

// The child id OnAttach gives the header, and the one GetHeaderCtrl finds it by; the two must
// agree.
constexpr int kHeaderId = 0;
constexpr int kDefaultWidth = 100;
constexpr COLORREF kBorderColor = RGB(130, 135, 144);

// The row the keys go on from, set by a call: the list scrolls no more than the call asks.
void MakeCurrentRow(ListView* view, const QModelIndex& index) {
    // Qt scrolls to a new current index while auto scroll is on, so it is off for the change and
    // then put back to what it was, which may have been off already. NoUpdate moves the current
    // row without touching the selection.
    const bool autoScroll = view->hasAutoScroll();
    view->setAutoScroll(false);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    view->setAutoScroll(autoScroll);
}

}  // namespace

ListCtrl::ListCtrl() = default;

ListCtrl::~ListCtrl() = default;

BOOL ListCtrl::Create(DWORD style, const Rect& rect, Wnd* parent, int id) {
    return CreateWindowW(style | WS_CHILD, rect, parent, id, QString());
}

// With WS_TABSTOP the list takes focus by Tab and by click, without it by click only. The header
// does not exist yet; OnAttach adds it and applies the style once more.
QWidget* ListCtrl::CreateWidget(QWidget* parentWidget, DWORD style) {
    auto* view = new HostWidget<ListView>(parentWidget);
    view->setFocusPolicy((style & WS_TABSTOP) ? Qt::StrongFocus : Qt::ClickFocus);
    view->ApplyStyle(style);
    return view;
}

// Only a ListView will do: View() casts to that type, so with another widget every call here would
// act as if there were no list.
bool ListCtrl::CanAdopt(QWidget* widget) const { return dynamic_cast<ListView*>(widget) != nullptr; }

// Runs for a created widget and for an adopted one. A header already present as child 0 ends it
// early, so attaching again makes no second one. UseHeader must come before Own, since the move
// leaves `header` empty; the style is applied last so that it reaches the new header too.
void ListCtrl::OnAttach() {
    ListView* view = View();
    if (!view || GetHeaderCtrl()) return;
    auto header = std::make_unique<HeaderCtrl>();
    if (!header->CreateWindowW(WS_CHILD | WS_VISIBLE, Rect{}, this, kHeaderId, QString())) return;
    view->UseHeader(header->QtHeader());
    Own(std::move(header));
    view->ApplyStyle(GetStyle());
}

// Looked up at each call, not stored, so it follows whatever widget is attached at the moment.
// Null before creation, hence the checks in the callers.
ListView* ListCtrl::View() const { return dynamic_cast<ListView*>(GetWidget()); }

ListModel* ListCtrl::Model() const {
    ListView* view = View();
    return view ? view->Model() : nullptr;
}

HeaderCtrl* ListCtrl::GetHeaderCtrl() const { return dynamic_cast<HeaderCtrl*>(GetDlgItem(kHeaderId)); }

void ListCtrl::OnPaint(Dc& dc) {
    // The list's own area is its border; rows and header paint themselves.
    if (!(GetStyle() & WS_BORDER)) return;
    // The null brush leaves the inside unfilled, so only the outline is drawn. The pen is a local
    // object, so the old one must be selected back before it is destroyed on return.
    const Rect r = GetClientRect();
    Pen pen(PS_SOLID, 1, kBorderColor);
    const Pen* old = dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(r);
    dc.SelectObject(old);
}

// --- styles ---------------------------------------------------------------------------------

BOOL ListCtrl::ModifyStyle(DWORD remove, DWORD add) {
    // `remove` is applied before `add`, so a bit named in both ends up set. The visible and
    // disabled bits are kept out of the stored style, while the view is handed the full value.
    const DWORD style = (GetStyle() & ~remove) | add;
    SetStyleRaw(style & ~(WS_VISIBLE | WS_DISABLED));
    if (ListView* view = View()) view->ApplyStyle(style);
    return TRUE;
}

DWORD ListCtrl::GetExtendedStyle() const {
    ListView* view = View();
    return view ? view->ExtendedStyle() : 0;
}

// The value is passed on whole, with no mask: to add a flag, combine it with the current style
// first, as in GetExtendedStyle() | LVS_EX_GRIDLINES.
DWORD ListCtrl::SetExtendedStyle(DWORD exStyle) {
    ListView* view = View();
    if (!view) return 0;
    const DWORD old = view->ExtendedStyle();
    view->SetExtendedStyle(exStyle);
    return old;
}

// --- columns --------------------------------------------------------------------------------

int ListCtrl::InsertColumn(int col, const QByteArray& heading, int format, int width) {
    // The model decides the final index, which can be lower than `col` when `col` lies beyond the
    // end, so the width goes to the returned index and not to `col`. Any negative width, not just
    // -1, takes the default.
    ListModel* model = Model();
    if (!model || col < 0) return -1;
    QuietScope quiet(this);
    const int index = model->InsertColumn(col, heading, format & LVCFMT_JUSTIFYMASK);
    View()->horizontalHeader()->resizeSection(index, width < 0 ? kDefaultWidth : width);
    return index;
}

BOOL ListCtrl::DeleteColumn(int col) {
    ListModel* model = Model();
    if (!model) return FALSE;
    QuietScope quiet(this);
    return model->DeleteColumn(col);
}

int ListCtrl::GetColumnCount() const {
    ListModel* model = Model();
    return model ? model->ColumnCount() : 0;
}

int ListCtrl::GetColumnWidth(int col) const {
    // Without a list the column count is 0, so every `col` fails this test and View() below cannot
    // be null. SetColumnWidth relies on the same.
    if (col < 0 || col >= GetColumnCount()) return 0;
    return View()->horizontalHeader()->sectionSize(col);
}

BOOL ListCtrl::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= GetColumnCount() || width < 0) return FALSE;
    View()->horizontalHeader()->resizeSection(col, width);
    return TRUE;
}

// Format, width and title come from the header control, so this fails when there is none. The
// title is requested only if the caller's mask asks for it, and fields outside the mask stay as
// they were.
BOOL ListCtrl::GetColumn(int col, LVCOLUMN* column) const {
    if (!column || col < 0 || col >= GetColumnCount()) return FALSE;
    HDITEM item;
    item.mask = HDI_FORMAT | HDI_WIDTH | ((column->mask & LVCF_TEXT) ? HDI_TEXT : 0u);
    item.cchTextMax = column->cchTextMax;
    if (HeaderCtrl* header = GetHeaderCtrl(); !header || !header->GetItem(col, &item)) return FALSE;
    if (column->mask & LVCF_TEXT) column->text = item.text;
    if (column->mask & LVCF_FMT) column->fmt = item.fmt;
    if (column->mask & LVCF_WIDTH) column->cx = item.cxy;
    return TRUE;
}

// --- items ----------------------------------------------------------------------------------

int ListCtrl::InsertItem(int item, const QByteArray& text, int image) {
    ListModel* model = Model();
    if (!model) return -1;
    QuietScope quiet(this);
    return model->InsertRow(item, text, 0, image);
}

BOOL ListCtrl::DeleteItem(int item) {
    ListModel* model = Model();
    if (!model) return FALSE;
    QuietScope quiet(this);
    return model->DeleteRow(item);
}

BOOL ListCtrl::DeleteAllItems() {
    ListModel* model = Model();
    if (!model) return FALSE;
    QuietScope quiet(this);
    // Must be set before the rows go, and only when there were some. SetItemState reads it later:
    // the first row selected in the refilled list then becomes current if no row is.
    if (ListView* view = View(); view && model->RowCount() > 0) view->SetRefilled(true);
    model->DeleteAllRows();
    return TRUE;
}

// A negative `first` empties the list; one at or past the end does nothing. With 10 rows, first =
// 3 deletes the single run 3 to 9. The flush comes before the count is read, because the run is
// built from that count.
void ListCtrl::DeleteItemsFrom(int first) {
    ListModel* model = Model();
    if (!model) return;
    model->Flush();
    const int count = model->RowCount();
    first = std::max(first, 0);
    if (first >= count) return;
    QuietScope quiet(this);
    model->DeleteRows({{first, count - 1}});
}

int ListCtrl::GetItemCount() const {
    ListModel* model = Model();
    return model ? model->RowCount() : 0;
}

BOOL ListCtrl::SetItemText(int item, int subItem, const QByteArray& text) {
    ListModel* model = Model();
    if (!model) return FALSE;
    QuietScope quiet(this);
    return model->SetText(item, subItem, text);
}

QByteArray ListCtrl::GetItemText(int item, int subItem) const {
    ListModel* model = Model();
    if (!model) return QByteArray();
    // The model hands out a view of its own bytes. The returned array is a copy of exactly that
    // length, so it stays valid when the list changes later.
    const std::string_view text = model->Text(item, subItem);
    return QByteArray(text.data(), qsizetype(text.size()));
}

QString ListCtrl::GetItemTextW(int item, int subItem) const {
    ListModel* model = Model();
    return model ? model->DisplayText(item, subItem) : QString();
}

BOOL ListCtrl::SetItemData(int item, DWORD_PTR data) {
    // With no list the count is 0, so this test also guards the Model() call below; GetItemData
    // and GetItemImage work the same way.
    if (item < 0 || item >= GetItemCount()) return FALSE;
    Model()->SetData(item, data);
    return TRUE;
}

// The binary search needs the model's rows in ascending order and finds the first one strictly
// after `start`. With matches at 3, 7 and 12, start = 7 gives 12, start = -1 gives 3 and start =
// 12 gives -1. Starts below -1 count as -1.
int ListCtrl::FindItem(const LVFINDINFO* find, int start) const {
    ListModel* model = Model();
    if (!model || !find || !(find->flags & LVFI_PARAM)) return -1;
    const std::vector<int> rows = model->RowsWithData(DWORD_PTR(find->lParam));
    const auto next = std::upper_bound(rows.begin(), rows.end(), std::max(start, -1));
    return next == rows.end() ? -1 : *next;
}

DWORD_PTR ListCtrl::GetItemData(int item) const {
    if (item < 0 || item >= GetItemCount()) return 0;
    return Model()->Data(item);
}

int ListCtrl::GetItemImage(int item) const {
    if (item < 0 || item >= GetItemCount()) return -1;
    return Model()->Image(item);
}

void ListCtrl::ReserveRows(int more) {
    // Zero and negative counts are dropped here; cast to size_t, a negative one would become
    // enormous.
    if (ListModel* model = Model(); model && more > 0) model->ReserveRows(size_t(more));
}

// The block is consumed: its rows move into the model and the caller should not use it afterwards.
// Without a list it is left untouched.
void ListCtrl::AppendRowBlock(ListRowBlock&& rows) {
    ListModel* model = Model();
    if (!model) return;
    QuietScope quiet(this);
    model->AppendBlock(std::move(rows));
}

// --- states and selection -------------------------------------------------------------------

BOOL ListCtrl::SetItemState(int item, UINT state, UINT mask) {
    ListView* view = View();
    if (!view) return FALSE;
    ListModel* model = view->Model();
    model->Flush();
    QuietScope quiet(this);
    QItemSelectionModel* sm = view->selectionModel();
    const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
    // For all rows at once, deselecting works in either selection mode, but selecting is ignored
    // in a single-selection list, which can hold only one row. The call still returns TRUE then.
    if (item == -1) {
        if (mask & LVIS_SELECTED) {
            if (!(state & LVIS_SELECTED)) {
                view->ClearRows();
            } else if (!single && model->RowCount() > 0) {
                SelectRuns({{0, model->RowCount() - 1}});
            }
        }
        // Only one row can be current, so for item -1 the focus can be taken away but not given.
        if ((mask & LVIS_FOCUSED) && !(state & LVIS_FOCUSED)) sm->clearCurrentIndex();
        return TRUE;
    }
    if (item < 0 || item >= model->RowCount()) return FALSE;
    const QModelIndex index = model->index(item, 0);
    if (!index.isValid()) return FALSE;
    if (mask & LVIS_SELECTED) {
        if (state & LVIS_SELECTED) {
            if (single) {
                // The one row shown chosen is where the keys go on from, whoever chose it.
                sm->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                MakeCurrentRow(view, index);
            } else {
                view->SetRowSelected(item, true);
                // A refill keeping its selection makes the selected row current too, so that
                // the keys go on from the row the user sees chosen.
                if (view->Refilled() && !sm->currentIndex().isValid()) MakeCurrentRow(view, index);
            }
        } else {
            view->SetRowSelected(item, false);
        }
    }
    // Handled after the selection, so a call with both bits settles the current row last. Removing
    // the focus from a row that is not current must leave the real current row alone, hence the
    // row test.
    if (mask & LVIS_FOCUSED) {
        if (state & LVIS_FOCUSED) {
            MakeCurrentRow(view, index);
        } else if (sm->currentIndex().row() == item) {
            sm->clearCurrentIndex();
        }
    }
    return TRUE;
}

UINT ListCtrl::GetItemState(int item, UINT mask) const {
    ListView* view = View();
    if (!view || item < 0 || item >= GetItemCount()) return 0;
    UINT state = 0;
    if (view->IsRowSelected(item)) state |= LVIS_SELECTED;
    const QModelIndex current = view->selectionModel()->currentIndex();
    if (current.isValid() && current.row() == item) state |= LVIS_FOCUSED;
    return state & mask;
}

// The search begins at start + 1, so feeding each result back as `start` walks the matches and
// ends at -1. With no flags, a list of 3 rows gives 0, 1, 2, then -1.
int ListCtrl::GetNextItem(int start, UINT flags) const {
    ListView* view = View();
    if (!view) return -1;
    const int count = GetItemCount();
    if (start < -1) start = -1;
    if (flags & LVNI_SELECTED) {
        const int best = start + 1 < count ? view->NextSelectedRow(start + 1) : -1;
        if (best < 0) return -1;
        if ((flags & LVNI_FOCUSED) && GetItemState(best, LVIS_FOCUSED) == 0) return -1;
        return best;
    }
    // The one current row counts only when it lies after `start`: with row 4 current, start = 3
    // gives 4 and start = 4 gives -1, which ends a loop.
    if (flags & LVNI_FOCUSED) {
        const QModelIndex current = view->selectionModel()->currentIndex();
        return current.isValid() && current.row() > start ? current.row() : -1;
    }
    return start + 1 < count ? start + 1 : -1;
}

BOOL ListCtrl::IsClickPending() const {
    ListView* view = View();
    return view && view->IsClickPending();
}

BOOL ListCtrl::IsRightClickPending() const {
    ListView* view = View();
    return view && view->IsRightClickPending();
}

unsigned ListCtrl::SelectionChange() const {
    ListView* view = View();
    return view ? view->SelectionChange() : 0;
}

UINT ListCtrl::GetSelectedCount() const {
    ListView* view = View();
    return view ? UINT(view->SelectedCount()) : 0;
}

std::vector<std::pair<int, int>> ListCtrl::SelectedRuns() const {
    ListView* view = View();
    return view ? view->SelectedRuns() : std::vector<std::pair<int, int>>{};
}

// An empty `runs` simply clears the selection, as does a list without columns, where no range can
// be formed. This neither flushes the model nor enters a QuietScope; SetItemState and
// InvertSelection do both before calling it.
void ListCtrl::SelectRuns(const std::vector<std::pair<int, int>>& runs) {
    ListView* view = View();
    if (!view) return;
    ListModel* model = view->Model();
    view->SyncSelection();
    QItemSelectionModel* sm = view->selectionModel();
    sm->clearSelection();
    const int lastColumn = model->ColumnCount() - 1;
    if (runs.empty() || lastColumn < 0) return;
    // Whole rows already: selecting with the Rows flag would merge range by range.
    QItemSelection selection;
    selection.reserve(qsizetype(runs.size()));
    for (const auto& [top, bottom] : runs) {
        // Each range spans column 0 to the last one, so it already covers full rows.
        selection.append(QItemSelectionRange(model->index(top, 0), model->index(bottom, lastColumn)));
    }
    sm->select(selection, QItemSelectionModel::Select);
}

void ListCtrl::SelectAllItems() { SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); }

// Collects the gaps between the selected runs. With 10 rows and runs 2-3 and 6-8 selected, the
// gaps are 0-1, 4-5 and 9-9. The method depends on the runs being ascending and disjoint, as
// `next` only moves forward.
void ListCtrl::InvertSelection() {
    ListView* view = View();
    if (!view) return;
    ListModel* model = view->Model();
    model->Flush();
    QuietScope quiet(this);
    const int count = model->RowCount();
    const std::vector<std::pair<int, int>> selected = SelectedRuns();
    std::vector<std::pair<int, int>> others;
    int next = 0;
    for (const auto& [top, bottom] : selected) {
        if (top > next) others.emplace_back(next, top - 1);
        next = bottom + 1;
    }
    if (next < count) others.emplace_back(next, count - 1);

    QItemSelectionModel* sm = view->selectionModel();
    const QModelIndex current = sm->currentIndex();
    // Must be asked before SelectRuns replaces the selection, since it concerns the rows selected
    // until now: the current row loses the focus only if it was one of them.
    if (current.isValid() && view->IsRowSelected(current.row())) sm->clearCurrentIndex();
    const bool single = view->selectionMode() == QAbstractItemView::SingleSelection;
    // A single-selection list keeps just the last row of the last gap. With 5 rows and row 4
    // selected, the gap 0-3 shrinks to 3-3, and row 3 becomes current below. If its only row was
    // selected, nothing is left and no row is current.
    if (single && !others.empty()) others = {{others.back().second, others.back().second}};
    SelectRuns(others);
    if (single && !others.empty()) MakeCurrentRow(view, model->index(others.back().second, 0));
}

// The new current row and the top row are worked out from the old numbering, then the selection is
// dropped, the rows deleted and both put back. The order matters, because indexes and row numbers
// taken before the deletion no longer fit after it.
int ListCtrl::DeleteSelectedItems() {
    ListView* view = View();
    if (!view) return 0;
    ListModel* model = view->Model();
    model->Flush();
    const std::vector<std::pair<int, int>> runs = SelectedRuns();
    if (runs.empty()) return 0;
    QuietScope quiet(this);
    const int top = view->TopIndex();
    QItemSelectionModel* sm = view->selectionModel();
    const QModelIndex current = sm->currentIndex();
    int newCurrent = -1;
    if (current.isValid()) {
        const int row = current.row();
        int deletedAbove = 0;
        bool deleted = false;
        // Runs ascend, so the loop can stop at the first one past the current row. With 2-3 and
        // 6-8 deleted and row 7 current, two rows go above the second run, so old row 5 is chosen
        // at its new index 6 - 1 - 2 = 3. As runs are merged, the row just before one is always
        // kept.
        for (const auto& [first, last] : runs) {
            if (first > row) break;
            if (last >= row) {
                // Onto the nearest kept row above, or else the first kept row.
                deleted = true;
                newCurrent = first > 0 ? first - 1 - deletedAbove : 0;
                break;
            }
            deletedAbove += last - first + 1;
        }
        // The current row survives and only moves up: with 2-3 deleted, row 5 becomes row 3.
        if (!deleted) newCurrent = row - deletedAbove;
    }
    int removed = 0;
    for (const auto& [first, last] : runs) removed += last - first + 1;
    // Nothing selected remains: dropping the selection first spares the views its upkeep.
    view->ClearRows();
    view->SyncSelection();
    // With a current row still set, Qt would choose a replacement by itself while the rows are
    // removed.
    sm->clearCurrentIndex();
    model->DeleteRows(runs);
    if (newCurrent >= 0 && newCurrent < model->RowCount()) {
        // Skipped when no row was current or none is left. Only the current row is set; nothing
        // becomes selected.
        sm->setCurrentIndex(model->index(newCurrent, 0), QItemSelectionModel::NoUpdate);
    }
    // Comes last, so it overrides any scrolling caused by the deletion or by setting the current
    // row. A top row of 40 with 30 rows left becomes 29.
    if (model->RowCount() > 0) view->SetTopIndex(std::min(top, model->RowCount() - 1));
    return removed;
}

// Positions are rows plus one, so that 0 can mean none: GetNextItem's -1 turns into 0.
int ListCtrl::GetFirstSelectedItemPosition() const { return GetNextItem(-1, LVNI_SELECTED) + 1; }

// Returns the row at `pos` and advances `pos` to the next selected one. With rows 2 and 5
// selected, the first position is 3; the calls return 2 (pos now 6) and 5 (pos now 0). Stop at 0:
// calling with it returns -1 and starts over from the first selected row.
int ListCtrl::GetNextSelectedItem(int& pos) const {
    const int row = pos - 1;
    pos = GetNextItem(row, LVNI_SELECTED) + 1;
    return row;
}

// --- scrolling and geometry -----------------------------------------------------------------

int ListCtrl::GetTopIndex() const {
    ListView* view = View();
    return view ? view->TopIndex() : 0;
}

int ListCtrl::GetCountPerPage() const {
    ListView* view = View();
    return view ? view->CountPerPage() : 0;
}

BOOL ListCtrl::EnsureVisible(int item, BOOL partialOK) {
    ListView* view = View();
    if (!view || item < 0 || item >= GetItemCount()) return FALSE;
    QuietScope quiet(this);
    const int top = view->TopIndex();
    // At least one row per page: with 0, even the top row would count as below the page and be
    // scrolled out of view.
    const int perPage = std::max(1, view->CountPerPage());
    if (item < top) {
        view->SetTopIndex(item);
    } else if (item >= top + perPage) {
        // Only the row right after the last full one can be cut off, and only if the height is not
        // a whole number of rows. With top 10, 5 rows a page, a height of 110 and rows of 20, row
        // 15 shows by half: partialOK leaves it, otherwise the top becomes 11 and rows 11 to 15
        // fit.
        const bool partlyShown = item == top + perPage && view->viewport()->height() % view->RowHeight() != 0;
        if (!(partialOK && partlyShown)) view->SetTopIndex(item - perPage + 1);
    }
    return TRUE;
}

// Whole-row bounds are answered here, all other codes by GetSubItemRect for column 0. That method
// sends column 0 bounds back here, so this branch must never call it, or the two would recurse
// without end.
BOOL ListCtrl::GetItemRect(int item, Rect* rect, int code) const {
    if (!rect) return FALSE;
    if (code == LVIR_BOUNDS) {
        ListView* view = View();
        if (!view || item < 0 || item >= GetItemCount()) return FALSE;
        view->Sync();
        *rect = FromQRect(view->RowRect(item));
        return TRUE;
    }
    return GetSubItemRect(item, 0, code, *rect);
}

BOOL ListCtrl::GetSubItemRect(int item, int subItem, int code, Rect& rect) const {
    ListView* view = View();
    if (!view || item < 0 || item >= GetItemCount() || subItem < 0 || subItem >= GetColumnCount()) return FALSE;
    view->Sync();
    if (subItem == 0 && code == LVIR_BOUNDS) return GetItemRect(item, &rect, LVIR_BOUNDS);
    const QRect row = view->RowRect(item);
    const QPoint offset = view->AreaOffset();
    const int left = offset.x() + view->columnViewportPosition(subItem);
    // Rect's right and bottom lie just outside the area, while QRect::bottom() is the last row of
    // pixels inside: a row at top 20 with height 18 has bottom() 37 and gets 38 here.
    rect = Rect{left, row.top(), left + view->columnWidth(subItem), row.bottom() + 1};
    if (subItem == 0 && view->SmallImages()) {
        // The icon part is 2 pixels of margin plus the image width. For a cell starting at 10 with
        // 16-pixel images it ends at 28 and the label starts at 30. Both are held to the cell's
        // right edge, so a narrow column gives an empty label, not a reversed one.
        const int iconRight = rect.left + 2 + view->SmallImages()->GetImageSize().cx;
        if (code == LVIR_ICON) rect.right = std::min(rect.right, iconRight);
        if (code == LVIR_LABEL) rect.left = std::min(rect.right, iconRight + 2);
    } else if (code == LVIR_ICON) {
        // A cell without an image has an icon part of zero width, and its label is the whole cell.
        rect.right = rect.left;
    }
    return TRUE;
}

// The caller fills in `pt`; the results are reset to none before any other check, so they are
// defined on every failure except a null `info`. Points outside the rows' viewport, such as those
// on the header, hit nothing.
int ListCtrl::SubItemHitTest(LVHITTESTINFO* info) const {
    ListView* view = View();
    if (!info) return -1;
    info->iItem = -1;
    info->iSubItem = -1;
    info->flags = LVHT_NOWHERE;
    if (!view) return -1;
    view->Sync();
    const QPoint p = QPoint(info->pt.x, info->pt.y) - view->AreaOffset();
    if (!view->viewport()->rect().contains(p)) return -1;
    const int row = view->rowAt(p.y());
    const int column = view->columnAt(p.x());
    if (row < 0 || column < 0) return -1;
    info->iItem = row;
    info->iSubItem = column;
    info->flags = LVHT_ONITEMLABEL;
    if (column == 0 && view->SmallImages()) {
        const int x = p.x() - view->columnViewportPosition(0);
        // The same margin and width as in GetSubItemRect; change them together, or clicks and
        // rectangles will disagree about where the icon ends.
        if (x < 2 + view->SmallImages()->GetImageSize().cx) info->flags = LVHT_ONITEMICON;
    }
    return row;
}

int ListCtrl::HitTest(Point pt, UINT* flags) const {
    LVHITTESTINFO info;
    info.pt = pt;
    const int row = SubItemHitTest(&info);
    if (flags) *flags = info.flags;
    return row;
}

// --- display --------------------------------------------------------------------------------

void ListCtrl::SetRedraw(BOOL redraw) {
    if (ListView* view = View()) view->SetRedraw(redraw != FALSE);
}

BOOL ListCtrl::RedrawItems(int, int) {
    // The range is ignored and the whole viewport is marked for repainting. Qt paints later and
    // merges repeated requests, so calling this row by row costs little more than once.
    ListView* view = View();
    if (!view) return FALSE;
    view->viewport()->update();
    return TRUE;
}

COLORREF ListCtrl::GetTextColor() const {
    ListView* view = View();
    return view ? view->TextColor() : RGB(0, 0, 0);
}

BOOL ListCtrl::SetTextColor(COLORREF color) {
    ListView* view = View();
    if (!view) return FALSE;
    view->SetTextColor(color);
    return TRUE;
}

COLORREF ListCtrl::GetTextBkColor() const {
    ListView* view = View();
    return view ? view->TextBkColor() : RGB(255, 255, 255);
}

BOOL ListCtrl::SetTextBkColor(COLORREF color) {
    ListView* view = View();
    if (!view) return FALSE;
    view->SetTextBkColor(color);
    return TRUE;
}

// Any `which` other than LVSIL_SMALL means the normal list. The previous list is handed back and
// not deleted here.
ImageList* ListCtrl::SetImageList(ImageList* images, int which) {
    ListView* view = View();
    if (!view) return nullptr;
    if (which == LVSIL_SMALL) {
        ImageList* old = view->SmallImages();
        view->SetSmallImages(images);
        return old;
    }
    ImageList* old = view->normalImages;
    view->normalImages = images;
    return old;
}

ImageList* ListCtrl::GetImageList(int which) const {
    ListView* view = View();
    if (!view) return nullptr;
    return which == LVSIL_SMALL ? view->SmallImages() : view->normalImages;
}

// --- order ----------------------------------------------------------------------------------

void ListCtrl::SortItemsByText(int column, bool descending) {
    // Sorting carries states along with their rows, so it runs quiet: the user changed nothing.
    ListModel* model = Model();
    if (!model) return;
    QuietScope quiet(this);
    model->SortByColumn(column, descending);
}

void ListCtrl::ReverseItems() {
    ListModel* model = Model();
    if (!model) return;
    QuietScope quiet(this);
    model->ReverseRows();
}

// --- owner drawing and notifications --------------------------------------------------------

void ListCtrl::DrawItem(Dc&, const ListDrawItemInfo&) {}

void ListCtrl::DefaultNow() {
    if (ListView* view = View()) view->RunDefaultNow();
}

// `areaPos` is relative to the rows' viewport; adding the offset gives the client coordinates that
// SubItemHitTest expects and the parent receives. Nothing is sent while the control is quiet. Over
// no row, iItem is -1, iSubItem 0 and lParam 0.
void ListCtrl::NotifyActivate(UINT code, QPoint areaPos, Qt::KeyboardModifiers mods) {
    ListView* view = View();
    if (!view || IsQuiet()) return;
    const QPoint client = areaPos + view->AreaOffset();
    LVHITTESTINFO hit;
    hit.pt = Point{client.x(), client.y()};
    SubItemHitTest(&hit);
    NMITEMACTIVATE nm;
    nm.hdr.code = code;
    nm.iItem = hit.iItem;
    nm.iSubItem = std::max(0, hit.iSubItem);
    nm.ptAction = hit.pt;
    nm.lParam = hit.iItem >= 0 ? LPARAM(GetItemData(hit.iItem)) : 0;
    if (mods & Qt::ShiftModifier) nm.uKeyFlags |= 0x0004;    // LVKF_SHIFT
    if (mods & Qt::ControlModifier) nm.uKeyFlags |= 0x0002;  // LVKF_CONTROL
    SendNotify(nm.hdr);
}

void ListCtrl::NotifyColumnClick(int column) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_COLUMNCLICK;
    nm.iItem = -1;
    nm.iSubItem = column;
    SendNotify(nm.hdr);
}

// The item data is read at sending time, so the row must still be the one that changed; an index
// out of range gives 0. Like NotifyColumnClick, this makes no quiet test of its own.
void ListCtrl::NotifyState(int row, UINT newState, UINT oldState) {
    NMLISTVIEW nm;
    nm.hdr.code = LVN_ITEMCHANGED;
    nm.iItem = row;
    nm.uChanged = LVIF_STATE;
    nm.uNewState = newState;
    nm.uOldState = oldState;
    nm.lParam = LPARAM(GetItemData(row));
    SendNotify(nm.hdr);
}
