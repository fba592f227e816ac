#include "ListView.h"

#include "CRuntime.h"
#include "Dc.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "ImageList.h"
#include "ListCtrl.h"
#include "ListModel.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

namespace {

// Colours of the original platform's list: highlight of a focused selection, grey of a
// selection kept visible without focus, grid lines.
const QColor kHighlight(51, 153, 255);
const QColor kInactiveSelection(240, 240, 240);
const QColor kGridLine(216, 216, 216);
// A cell's text starts this far in from the cell's left edge and may run up to this close to its
// right edge: a 20-pixel column still shows two half-width characters, as the original did.
constexpr int kTextPad = 6;
constexpr int kTextPadRight = 2;

// Paints every cell through the view, which reads the model's bytes directly.
class ListDelegate : public QStyledItemDelegate {
public:
    explicit ListDelegate(ListView* view) : QStyledItemDelegate(view), m_view(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        m_view->PaintCell(painter, option, index);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return QSize(100, m_view->RowHeight());
    }

private:
    ListView* m_view;
};

// Whether the GBK text begins with the upper-cased prefix, ASCII letters folded.
bool StartsWithFolded(std::string_view text, const QByteArray& prefix) {
    if (text.size() < size_t(prefix.size())) return false;
    bool trail = false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        auto c = static_cast<unsigned char>(text[size_t(i)]);
        if (trail) {
            trail = false;
        } else if (GbkText::IsLeadByte(c)) {
            trail = true;
        } else if (c >= 'a' && c <= 'z') {
            c = static_cast<unsigned char>(c - 32);
        }
        if (c != static_cast<unsigned char>(prefix[i])) return false;
    }
    return true;
}

// Events whose handling reads or changes Qt's selection model.
bool ReadsQtSelection(QEvent::Type type) {
    switch (type) {
    case QEvent::Paint:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::ToolTip:
        return true;
    default:
        return false;
    }
}

std::vector<int> RowsOf(const QItemSelection& selection) {
    std::vector<int> rows;
    for (const QItemSelectionRange& r : selection) {
        if (r.left() > 0) continue;  // rows count by their first column
        for (int row = r.top(); row <= r.bottom(); ++row) rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

}  // namespace

// Every change of the selection that goes through Qt (the mouse, the keys, a call of its own)
// starts from the list's flags and has them read back afterwards.
class ListSelectionModel : public QItemSelectionModel {
public:
    ListSelectionModel(QAbstractItemModel* model, ListView* view) : QItemSelectionModel(model, view), m_view(view) {}
    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (m_view) m_view->BeforeQtSelect();
        QItemSelectionModel::select(selection, command);
    }
    // The view is going: what its children do while they go reaches it no more.
    void Detach() { m_view = nullptr; }

private:
    ListView* m_view;
};

// The rows' header, never shown: every row as high as the others, none hidden or moved, so a
// row taken out anywhere is to it the same as the last one. Its count is cut at the end instead
// of Qt's own handling, which walks every row for hidden ones at each removal (a list emptied
// one row at a time paid rows x rows).
class RowHeader : public QHeaderView {
public:
    explicit RowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {}
    void setModel(QAbstractItemModel* model) override {
        if (m_cut) disconnect(m_cut);
        QHeaderView::setModel(model);
        if (!model) return;
        if (!disconnect(model, SIGNAL(rowsRemoved(QModelIndex,int,int)), this,
                        SLOT(_q_sectionsRemoved(QModelIndex,int,int)))) {
            return;  // a Qt that removes sections its own way keeps it
        }
        m_cut = connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex& parent, int, int) {
            if (parent.isValid()) return;
            const int rows = this->model()->rowCount();
            if (rows > 0) {
                initializeSections(0, rows - 1);
            } else {
                initializeSections();
            }
        });
    }

private:
    QMetaObject::Connection m_cut;
};

ListView::ListView(QWidget* parent) : QTableView(parent) {
    // Made once every member holds its value: the model's birth as a child is an event this
    // view's own handler reads its state in.
    m_model = new ListModel(this);
    setVerticalHeader(new RowHeader(this));
    // While rows go, Qt tells the view of the selected ones among them; working out where each
    // is shown would walk every row's position. The view repaints after the removal anyway.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_removingRows = true;
        m_rowOutTop.reset();
        if (first == last && CanMoveDrawnRows()) m_rowOutTop = rowViewportPosition(first);
    });
    // Connected before the selection model's own handlers, so that a sort starts from the flags.
    connect(m_model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] {
        if (m_qtStale) WriteQtSelection(false);
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { m_flagsStale = true; });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_flagsStale = true; });
    connect(m_model, &QAbstractItemModel::columnsAboutToBeInserted, this, [this] {
        if (m_qtStale) WriteQtSelection(false);
    });
    connect(m_model, &QAbstractItemModel::columnsAboutToBeRemoved, this, [this] {
        if (m_qtStale) WriteQtSelection(false);
    });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] { m_flagsStale = true; });
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, [this] { m_flagsStale = true; });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { OnRowsInserted(first, last); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        m_removingRows = false;
        OnRowsRemoved(first, last);
        MoveRowsOverRowOut();
    });
    // Any change of the rows but a row out is laid out and painted whole.
    const auto whole = [this] { m_sinceLayout = SinceLayout::Whole; };
    connect(m_model, &QAbstractItemModel::rowsInserted, this, whole);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, whole);
    connect(m_model, &QAbstractItemModel::modelReset, this, whole);
    connect(m_model, &QAbstractItemModel::columnsInserted, this, whole);
    connect(m_model, &QAbstractItemModel::columnsRemoved, this, whole);
    setModel(m_model);
    // After the header's own handling, which cuts its rows.
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { ScrollBackIfPastEnd(); });
    QItemSelectionModel* initial = selectionModel();
    setSelectionModel(new ListSelectionModel(m_model, this));
    delete initial;
    setItemDelegate(new ListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    m_searchTimer.start();
    m_rangeDue.setSingleShot(true);
    connect(&m_rangeDue, &QTimer::timeout, this, [this] { UpdateRanges(); });
    UpdateRowHeight();
}

ListView::~ListView() {
    if (auto* selection = dynamic_cast<ListSelectionModel*>(selectionModel())) selection->Detach();
}

ListCtrl* ListView::Owner() const {
    HostBase* host = HostBase::Of(this);
    return host ? dynamic_cast<ListCtrl*>(host->owner) : nullptr;
}

// --- settings -------------------------------------------------------------------------------

void ListView::ApplyStyle(DWORD style) {
    setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                             : QAbstractItemView::ExtendedSelection);
    m_showSelAlways = style & LVS_SHOWSELALWAYS;
    m_ownerDraw = style & LVS_OWNERDRAWFIXED;
    horizontalHeader()->setVisible(!(style & LVS_NOCOLUMNHEADER));
    horizontalHeader()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    if (style & WS_BORDER) {
        setFrameShape(QFrame::Box);  // the line itself is painted by the list (OnPaint)
        setLineWidth(1);
    } else {
        setFrameShape(QFrame::NoFrame);
    }
    viewport()->update();
}

void ListView::SetExtendedStyle(DWORD exStyle) {
    m_exStyle = exStyle;
    viewport()->update();
}

void ListView::SetTextColor(COLORREF color) {
    m_textColor = color;
    viewport()->update();
}

void ListView::SetTextBkColor(COLORREF color) {
    m_textBkColor = color;
    viewport()->update();
}

void ListView::SetSmallImages(ImageList* images) {
    m_smallImages = images;
    UpdateRowHeight();
    viewport()->update();
}

int ListView::RowHeight() const {
    int height = QFontMetrics(font()).height() + 4;
    if (m_smallImages) height = std::max(height, m_smallImages->GetImageSize().cy + 2);
    return height;
}

void ListView::UpdateRowHeight() { verticalHeader()->setDefaultSectionSize(RowHeight()); }

void ListView::changeEvent(QEvent* e) {
    QTableView::changeEvent(e);
    if (e->type() == QEvent::FontChange) UpdateRowHeight();
}

void ListView::focusInEvent(QFocusEvent* e) {
    // Qt makes the first row current when a list without one gets the focus: no state change
    // the user made, so nothing to notify.
    m_focusing = true;
    QTableView::focusInEvent(e);
    m_focusing = false;
}

void ListView::SetRedraw(bool on) {
    if (on) {
        m_model->Flush();
        setUpdatesEnabled(true);
        viewport()->update();
    } else {
        setUpdatesEnabled(false);
    }
}

bool ListView::CanMoveDrawnRows() const {
    // Not shown, nothing drawn to move; a second row out before the first was laid out is
    // painted whole, as the rows of a list scrolled to its end, which scrolls back as its range
    // shrinks.
    if (!isVisible() || !updatesEnabled() || m_sinceLayout != SinceLayout::Nothing) return false;
    // (Its range may be due: the rows below what is shown tell.)
    const int fit = std::max(1, CountPerPage());
    if (verticalScrollBar()->value() + fit >= m_model->rowCount() - 1) return false;
    const ListCtrl* owner = Owner();
    return owner ? owner->RowsMoveAsDrawn() : !m_ownerDraw;
}

void ListView::MoveRowsOverRowOut() {
    if (!m_rowOutTop) {
        m_sinceLayout = SinceLayout::Whole;
        return;
    }
    m_sinceLayout = SinceLayout::RowsMoved;
    const int top = std::max(0, *m_rowOutTop);
    m_rowOutTop.reset();
    const int height = viewport()->height();
    if (top >= height) return;  // below what is drawn: nothing drawn changes
    viewport()->scroll(0, -RowHeight(), QRect(0, top, viewport()->width(), height - top));
    // The current row's look (the focus rectangle) may have gone to another row.
    if (currentIndex().isValid()) viewport()->update(RowRect(currentIndex().row()).translated(-AreaOffset()));
}

void ListView::ScrollBackIfPastEnd() {
    // A list scrolled to its end scrolls back as it loses rows. Left to the layout, the scroll
    // would come after this turn's paint and the row it uncovers be drawn a turn late: the
    // ranges are brought up to date now and the whole list painted in this same turn.
    if (!isVisible()) return;
    const int last = std::max(0, m_model->rowCount() - std::max(1, CountPerPage()));
    if (verticalScrollBar()->value() <= last) return;
    UpdateRanges();
    viewport()->update();
}

void ListView::doItemsLayout() {
    const SinceLayout since = std::exchange(m_sinceLayout, SinceLayout::Nothing);
    if (since != SinceLayout::RowsMoved) {
        QTableView::doItemsLayout();
        return;
    }
    // The rows drawn were moved over the row taken out: only the scroll ranges follow, at most
    // every kRangeMs (a geometry pass repaints the list's frame, bars and header; a press or a
    // key brings them up to date first, Sync).
    if (m_lastRange.isValid() && m_lastRange.elapsed() < kRangeMs) {
        if (!m_rangeDue.isActive()) m_rangeDue.start(int(kRangeMs - m_lastRange.elapsed()));
    } else {
        UpdateRanges();
    }
    verticalHeader()->setUpdatesEnabled(true);
}

void ListView::UseHeader(QHeaderView* header) {
    setHorizontalHeader(header);
    connect(header, &QHeaderView::sectionClicked, this, [this](int column) {
        if (ListCtrl* owner = Owner()) owner->NotifyColumnClick(column);
    });
}

// --- rows and scrolling ---------------------------------------------------------------------

void ListView::DrawAsHeld(QWidget* window) {
    if (!window) return;
    for (ListView* view : window->findChildren<ListView*>()) {
        if (view->isVisible()) view->LayOutIfDue();
    }
    QCoreApplication::sendPostedEvents(window, QEvent::UpdateRequest);
}

void ListView::Sync() {
    m_model->Flush();
    executeDelayedItemsLayout();
    UpdateRanges();
}

void ListView::LayOutIfDue() {
    // Only what waits: a geometry pass repaints the list's frame, bars and header.
    m_model->Flush();
    if (m_sinceLayout != SinceLayout::Nothing) executeDelayedItemsLayout();
    if (m_rangeDue.isActive()) UpdateRanges();
}

void ListView::UpdateRanges() {
    m_rangeDue.stop();
    m_lastRange.start();
    updateGeometries();
}

int ListView::TopIndex() {
    Sync();
    return m_model->RowCount() > 0 ? verticalScrollBar()->value() : 0;
}

int ListView::CountPerPage() const { return std::max(0, viewport()->height() / std::max(1, RowHeight())); }

void ListView::SetTopIndex(int top) {
    Sync();
    verticalScrollBar()->setValue(top);
}

QModelIndex ListView::RowIndex(int row) const { return m_model->index(row, 0); }

// --- selection --------------------------------------------------------------------------------

void ListView::ReadFlags() const {
    if (!m_flagsStale) return;
    m_flagsStale = false;
    const int n = m_model->rowCount();
    m_selected.assign(size_t(n), 0);
    m_selectedCount = 0;
    m_firstHint = 0;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (!r.isValid() || r.left() != 0) continue;  // rows count by their first column
        const int bottom = std::min(r.bottom(), n - 1);
        for (int row = std::max(r.top(), 0); row <= bottom; ++row) {
            m_selectedCount += 1 - m_selected[size_t(row)];
            m_selected[size_t(row)] = 1;
        }
    }
}

void ListView::WriteQtSelection(bool repaint) {
    m_qtStale = false;
    QItemSelectionModel* sm = selectionModel();
    const int lastColumn = m_model->ColumnCount() - 1;
    QItemSelection selection;
    if (lastColumn >= 0) {
        for (const auto& [top, bottom] : SelectedRuns()) {
            selection.append(QItemSelectionRange(m_model->index(top, 0), m_model->index(bottom, lastColumn)));
        }
    }
    // Cleared first, then selected in one call, so that Qt never compares the two range by
    // range; nobody is told, since nothing changed for the list.
    m_writing = true;
    {
        const QSignalBlocker quiet(sm);
        sm->clearSelection();
        if (!selection.isEmpty()) sm->select(selection, QItemSelectionModel::Select);
    }
    m_writing = false;
    if (repaint) viewport()->update();
}

void ListView::SyncSelection() {
    ReadFlags();
    if (m_qtStale) WriteQtSelection(true);
}

void ListView::ClearRows() {
    ReadFlags();
    if (m_selectedCount == 0) return;
    std::fill(m_selected.begin(), m_selected.end(), uint8_t(0));
    m_selectedCount = 0;
    m_firstHint = int(m_selected.size());
    m_qtStale = true;
    viewport()->update();
}

void ListView::BeforeQtSelect() {
    if (m_writing) return;
    if (m_qtStale) WriteQtSelection(true);
    m_flagsStale = true;
}

void ListView::OnRowsInserted(int first, int last) {
    if (m_flagsStale) return;
    const int count = last - first + 1;
    if (first < 0 || count <= 0 || size_t(first) > m_selected.size()) {
        m_flagsStale = true;
        return;
    }
    // New rows come unselected (Qt splits a range they land in the same way).
    m_selected.insert(size_t(first), size_t(count), 0);
    if (first < m_firstHint) m_firstHint += count;
}

void ListView::OnRowsRemoved(int first, int last) {
    if (m_flagsStale) return;
    if (first < 0 || last < first || size_t(last) >= m_selected.size()) {
        m_flagsStale = true;
        return;
    }
    for (int row = first; row <= last; ++row) m_selectedCount -= m_selected[size_t(row)];
    m_selected.erase(size_t(first), size_t(last) + 1);
    if (last < m_firstHint) {
        m_firstHint -= last - first + 1;
    } else if (first < m_firstHint) {
        m_firstHint = first;
    }
}

bool ListView::IsRowSelected(int row) const {
    ReadFlags();
    return row >= 0 && size_t(row) < m_selected.size() && m_selected[size_t(row)];
}

int ListView::NextSelectedRow(int row) const {
    ReadFlags();
    const int n = int(m_selected.size());
    // Rows below the hint are known to be unselected: a loop that always asks from the top
    // (taking the first selected row, then dropping it) does not walk them again.
    const bool fromHint = row <= m_firstHint;
    int at = std::max(row, fromHint ? m_firstHint : 0);
    const auto found = std::find(m_selected.begin() + std::min(at, n), m_selected.end(), uint8_t(1));
    at = int(found - m_selected.begin());
    if (fromHint) m_firstHint = at;
    return at < n ? at : -1;
}

int ListView::SelectedCount() const {
    ReadFlags();
    return m_selectedCount;
}

std::vector<std::pair<int, int>> ListView::SelectedRuns() const {
    ReadFlags();
    std::vector<std::pair<int, int>> runs;
    const int n = int(m_selected.size());
    for (int row = NextSelectedRow(0); row >= 0 && row < n;) {
        int end = row;
        while (end + 1 < n && m_selected[size_t(end + 1)]) ++end;
        runs.emplace_back(row, end);
        if (end + 1 >= n) break;
        row = NextSelectedRow(end + 1);
    }
    return runs;
}

void ListView::SetRowSelected(int row, bool selected) {
    ReadFlags();
    if (row < 0 || size_t(row) >= m_selected.size() || bool(m_selected[size_t(row)]) == selected) return;
    m_selected[size_t(row)] = selected ? 1 : 0;
    m_selectedCount += selected ? 1 : -1;
    if (selected && row < m_firstHint) m_firstHint = row;
    m_qtStale = true;
    // Only a row in sight asks for a paint, which brings Qt's model up to date.
    const int top = rowAt(0);
    int bottom = rowAt(viewport()->height() - 1);
    if (bottom < 0) bottom = m_model->rowCount() - 1;
    if (top >= 0 && row >= top && row <= bottom) viewport()->update();
}

QPoint ListView::AreaOffset() const { return viewport()->pos(); }

QRect ListView::RowRect(int row) const {
    const QPoint offset = AreaOffset();
    return QRect(offset.x() - horizontalOffset(), offset.y() + rowViewportPosition(row),
                 horizontalHeader()->length(), RowHeight());
}

// --- mouse ----------------------------------------------------------------------------------

bool ListView::viewportEvent(QEvent* e) {
    // Painting and the mouse read Qt's own selection model.
    if (m_qtStale && ReadsQtSelection(e->type())) WriteQtSelection(e->type() != QEvent::Paint);
    return m_route.Offer(this, e) || QTableView::viewportEvent(e);
}

bool ListView::event(QEvent* e) {
    if (m_qtStale && ReadsQtSelection(e->type())) WriteQtSelection(true);
    if (m_route.IsStandIn(e)) return m_route.TakeDefault() && QTableView::viewportEvent(m_route.Original());
    return QTableView::event(e);
}

void ListView::RunDefaultNow() {
    if (m_route.TakeDefault()) QTableView::viewportEvent(m_route.Original());
}

void ListView::mousePressEvent(QMouseEvent* e) {
    const QPoint pos = e->position().toPoint();
    const QModelIndex index = indexAt(pos);
    const bool extend = e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
    if (e->button() == Qt::RightButton) {
        // As the original: the row under a right click becomes the selection unless it is
        // selected already.
        m_pressPos = pos;
        m_rightPressed = true;
        if (!index.isValid()) {
            if (!extend) selectionModel()->clearSelection();
        } else if (!IsRowSelected(index.row())) {
            selectionModel()->setCurrentIndex(RowIndex(index.row()),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            selectionModel()->setCurrentIndex(RowIndex(index.row()), QItemSelectionModel::NoUpdate);
        }
        e->accept();
        return;
    }
    if (e->button() == Qt::LeftButton) {
        m_pressPos = pos;
        m_leftPressed = true;
        m_afterDouble = false;
    }
    QTableView::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && !index.isValid() && !extend) selectionModel()->clearSelection();
}

void ListView::mouseReleaseEvent(QMouseEvent* e) {
    QTableView::mouseReleaseEvent(e);
    if (e->button() == Qt::LeftButton && m_leftPressed) {
        m_leftPressed = false;
        const bool afterDouble = m_afterDouble;
        m_afterDouble = false;
        if (!afterDouble) {
            if (ListCtrl* owner = Owner()) owner->NotifyActivate(NM_CLICK, m_pressPos, e->modifiers());
        }
    } else if (e->button() == Qt::RightButton && m_rightPressed) {
        m_rightPressed = false;
        if (ListCtrl* owner = Owner()) owner->NotifyActivate(NM_RCLICK, m_pressPos, e->modifiers());
    }
}

void ListView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        mousePressEvent(e);
        return;
    }
    m_pressPos = e->position().toPoint();
    QTableView::mouseDoubleClickEvent(e);
    m_leftPressed = true;
    m_afterDouble = true;
    if (ListCtrl* owner = Owner()) owner->NotifyActivate(NM_DBLCLK, m_pressPos, e->modifiers());
}

// --- keyboard ---------------------------------------------------------------------------------

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // As the original list: Home and End go to the first and the last row (the table view's own
    // go to the first and last column of the row).
    if (action == MoveHome || action == MoveEnd) modifiers |= Qt::ControlModifier;
    return QTableView::moveCursor(action, modifiers);
}

// --- keyboard search ------------------------------------------------------------------------

void ListView::keyboardSearch(const QString& search) {
    // By the bytes of column 0: the view's own search would decode every row.
    m_model->Flush();
    if (search.isEmpty() || m_model->RowCount() == 0 || m_model->ColumnCount() == 0) return;
    if (m_searchTimer.restart() > QApplication::keyboardInputInterval()) m_search.clear();
    m_search += search;
    // The same key again steps to the next row starting with it; other keys extend the prefix.
    const bool sameKey = m_search.count(m_search.front()) == m_search.size();
    const QByteArray wanted = CRuntime::MbsUpper(GbkText::FromUnicode(sameKey ? m_search.left(1) : m_search));
    const int count = m_model->RowCount();
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const int first = sameKey ? current + 1 : std::max(current, 0);
    for (int step = 0; step < count; ++step) {
        const int row = (first + step) % count;
        if (!StartsWithFolded(m_model->Text(row, 0), wanted)) continue;
        selectionModel()->setCurrentIndex(RowIndex(row), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(RowIndex(row));
        return;
    }
}

// --- state notifications --------------------------------------------------------------------

void ListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_removingRows) {
        // The rows below a single row out are moved up over it instead.
        if (!m_rowOutTop) viewport()->update();
    } else {
        QTableView::selectionChanged(selected, deselected);
    }
    ListCtrl* owner = Owner();
    if (!owner || owner->Quiet()) return;
    ++m_selectionChange;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    auto stateOf = [&](int row) {
        return (IsRowSelected(row) ? LVIS_SELECTED : 0u) | (row == current ? LVIS_FOCUSED : 0u);
    };
    for (int row : RowsOf(deselected)) {
        if (IsRowSelected(row)) continue;
        const UINT now = stateOf(row);
        owner->NotifyState(row, now, now | LVIS_SELECTED);
    }
    for (int row : RowsOf(selected)) {
        if (!IsRowSelected(row)) continue;
        const UINT now = stateOf(row);
        owner->NotifyState(row, now, now & ~LVIS_SELECTED);
    }
}

void ListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    if (current.isValid()) m_refilled = false;
    ListCtrl* owner = Owner();
    if (!owner || owner->Quiet() || m_focusing || current.row() == previous.row()) return;
    if (previous.isValid()) {
        const UINT now = IsRowSelected(previous.row()) ? LVIS_SELECTED : 0u;
        owner->NotifyState(previous.row(), now, now | LVIS_FOCUSED);
    }
    if (current.isValid()) {
        const UINT now = (IsRowSelected(current.row()) ? LVIS_SELECTED : 0u) | LVIS_FOCUSED;
        owner->NotifyState(current.row(), now, now & ~LVIS_FOCUSED);
    }
}

// --- painting -------------------------------------------------------------------------------

void ListView::PaintCell(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const int row = index.row();
    const int column = index.column();
    const QRect rect = option.rect;
    const bool focused = hasFocus();
    const bool fullRow = m_exStyle & LVS_EX_FULLROWSELECT;
    const bool selected = (option.state & QStyle::State_Selected) && (focused || m_showSelAlways) &&
                          (fullRow || column == 0);
    const QColor back = selected ? (focused ? kHighlight : kInactiveSelection)
                                 : (m_textBkColor == CLR_NONE ? QColor(Qt::white) : ToQColor(m_textBkColor));
    painter->fillRect(rect, back);

    int left = rect.left() + kTextPad;
    if (column == 0 && m_smallImages) {
        const Size size = m_smallImages->GetImageSize();
        const int image = m_model->Image(row);
        if (image >= 0) {
            painter->drawPixmap(rect.left() + 2, rect.top() + (rect.height() - size.cy) / 2, m_smallImages->Pixmap(image));
        }
        left = rect.left() + 2 + size.cx + 2;
    }
    const int right = rect.right() + 1 - kTextPadRight;
    if (right > left) {
        const std::string_view bytes = m_model->Text(row, column);
        if (!bytes.empty()) {
            const QString text = m_model->DisplayText(row, column);
            const QFontMetrics fm(option.font);
            // Most texts fit with room to spare: measuring them for an ellipsis would lay each
            // out twice.
            // (A glyph from a fallback font, a hanzi say, may be wider than this font's widest,
            // but not wider than a line is high.)
            const bool fits = text.size() * std::max(fm.maxWidth(), fm.height()) <= right - left;
            const QString shown = fits ? text : fm.elidedText(text, Qt::ElideRight, right - left);
            painter->setPen(selected && focused ? QColor(Qt::white) : ToQColor(m_textColor));
            const int format = m_model->ColumnAt(column).format & LVCFMT_JUSTIFYMASK;
            const Qt::Alignment align = format == LVCFMT_RIGHT    ? Qt::AlignRight
                                        : format == LVCFMT_CENTER ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
            painter->setFont(option.font);
            painter->drawText(QRect(left, rect.top(), right - left, rect.height()),
                              int(align | Qt::AlignVCenter | Qt::TextSingleLine), shown);
        }
    }
    if (focused && currentIndex().isValid() && currentIndex().row() == row) {
        // This cell's share of the dotted focus rectangle around the current row.
        painter->setPen(QPen(selected ? QColor(Qt::white) : QColor(Qt::black), 1, Qt::DotLine));
        const int rowLeft = -horizontalOffset();
        const int rowRight = rowLeft + horizontalHeader()->length() - 1;
        const int x0 = std::max(rect.left(), rowLeft);
        const int x1 = std::min(rect.right(), rowRight);
        if (x1 >= x0) {
            painter->drawLine(x0, rect.top(), x1, rect.top());
            painter->drawLine(x0, rect.bottom(), x1, rect.bottom());
            if (rect.left() <= rowLeft) painter->drawLine(rowLeft, rect.top(), rowLeft, rect.bottom());
            if (rect.right() >= rowRight) painter->drawLine(rowRight, rect.top(), rowRight, rect.bottom());
        }
    }
}

void ListView::paintEvent(QPaintEvent* e) {
    if (m_ownerDraw) {
        PaintOwnerDraw(e->rect());
    } else {
        QTableView::paintEvent(e);
    }
    if (m_exStyle & LVS_EX_GRIDLINES) PaintGridLines();
}

void ListView::PaintOwnerDraw(const QRect& area) {
    ListCtrl* owner = Owner();
    const QPoint offset = AreaOffset();
    Dc dc(viewport());
    QPainter* painter = dc.Painter();
    if (!painter) return;
    Dc::FillOpaque(painter, viewport()->rect(), Qt::white);
    if (!owner || m_model->AnnouncedRows() == 0) return;
    painter->translate(-offset);
    if (owner->GetFont()) dc.SelectObject(owner->GetFont());
    dc.SetBkMode(TRANSPARENT);
    const int count = m_model->AnnouncedRows();
    // Only the rows the paint is for: a row taken out paints the strip it uncovers.
    const int first = std::max(0, rowAt(area.top()));
    int last = rowAt(area.bottom());
    if (last < 0) last = count - 1;
    const int current = currentIndex().isValid() ? currentIndex().row() : -1;
    const HWND self = owner->GetSafeHwnd();
    for (int row = first; row <= last && row < m_model->AnnouncedRows(); ++row) {
        ListDrawItemInfo info;
        info.itemID = row;
        info.itemState = (IsRowSelected(row) ? ODS_SELECTED : 0u) | (hasFocus() && row == current ? ODS_FOCUS : 0u);
        info.rcItem = FromQRect(RowRect(row));
        info.itemData = m_model->Data(row);
        owner->PaintOwnerRow(dc, info);
        if (!IsWindow(self)) return;
    }
}

void ListView::PaintGridLines() {
    if (m_model->ColumnCount() == 0) return;
    QPainter painter(viewport());
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int step = std::max(1, RowHeight());
    // One-pixel lines as filled rectangles: the same pixels as a pen's lines, without the
    // stroker that a pen of width 1 goes through for every line.
    for (int y = step - 1; y < height; y += step) Dc::FillOpaque(&painter, QRect(0, y, width, 1), kGridLine);
    for (int c = 0; c < m_model->ColumnCount(); ++c) {
        const int x = columnViewportPosition(c) + columnWidth(c) - 1;
        if (x >= 0 && x < width) Dc::FillOpaque(&painter, QRect(x, 0, 1, height), kGridLine);
    }
}
