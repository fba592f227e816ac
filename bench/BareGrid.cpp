/*
 * Turns a workbook into rows of a plain Qt table, and selects and removes rows in it. The
 * constructor cuts the message template into fixed pieces and field numbers; Fill joins them with
 * each record's cells into one string per row and hands the rows to the model, which cuts phone
 * and message apart again when the view asks. For removal, SelectedFlags turns the view's
 * selection into one flag per row, the form RemoveFlagged takes; the flags count rows by position,
 * so they hold only until the model changes.
 */
#include "BareGrid.h"

#include "ListView.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QRegularExpression>
#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace smsbench {

BareRowsModel::BareRowsModel(QStringList titles, QString start, QString end, QString retry)
    : m_titles(std::move(titles)), m_start(std::move(start)), m_end(std::move(end)), m_retry(std::move(retry)) {}

int BareRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BareRowsModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_titles.size()); }

QVariant BareRowsModel::data(const QModelIndex& index, int role) const {
    // Other roles get an empty value, so the view falls back on its own font, colours and
    // alignment.
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    const Row& row = m_rows[size_t(index.row())];
    switch (index.column()) {
    case 1: return row.text.left(row.phoneLength);
    case 2: return row.text.mid(row.phoneLength);
    case 3: return m_start;
    case 4: return m_end;
    case 5: return m_retry;
    // Column 0 lands here too: it has no stored value and shows empty.
    default: return QString();
    }
}

QVariant BareRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_titles.size()) return {};
    return m_titles[section];
}

void BareRowsModel::Fill(std::vector<Row>&& rows) {
    // Old rows go in a reset of their own, so the view sees the new ones as a pure insertion.
    if (!m_rows.empty()) {
        beginResetModel();
        m_rows.clear();
        endResetModel();
    }
    // With no rows the insertion would run from 0 to -1, a range beginInsertRows does not accept.
    if (rows.empty()) return;
    beginInsertRows({}, 0, int(rows.size()) - 1);
    m_rows = std::move(rows);
    endInsertRows();
}

void BareRowsModel::RemoveFlagged(const std::vector<char>& flagged) {
    beginResetModel();
    // Kept rows slide down in place, in their old order: with A B C D and flags 1 0 1 0, B moves
    // to 0, D to 1, and the resize to 2 drops the rest. Rows beyond the end of the flags stay.
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        if (row < flagged.size() && flagged[row]) continue;
        if (kept != row) m_rows[kept] = std::move(m_rows[row]);
        ++kept;
    }
    m_rows.resize(kept);
    endResetModel();
}

BareGrid::BareGrid(const ListView& like, const QString& messageTemplate, const QString& start, const QString& end,
                   const QString& retry) {
    const QAbstractItemModel* model = like.model();
    QStringList titles;
    for (int c = 0; c < model->columnCount(); ++c) titles << model->headerData(c, Qt::Horizontal).toString();
    // The placeholders of the sheet's fields, in the order the workbook has them.
    static const QStringList kFields{QStringLiteral("SJHM"), QStringLiteral("HH"), QStringLiteral("QFQS"), QStringLiteral("QFJE")};
    // The \1 makes a placeholder close with the mark that opened it: &&HH&& matches, &&HH$$ does
    // not.
    static const QRegularExpression kPlaceholder(QStringLiteral("(&&|\\$\\$)(\\w+)\\1"));
    qsizetype at = 0;
    for (auto it = kPlaceholder.globalMatch(messageTemplate); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const int field = int(kFields.indexOf(m.captured(2)));
        // An unknown name leaves `at` where it was, so its placeholder stays in the next piece as
        // literal text.
        if (field < 0) continue;
        m_pieces << messageTemplate.mid(at, m.capturedStart() - at);
        m_fields.push_back(field);
        at = m.capturedEnd();
    }
    // The tail, even when empty, keeps one more piece than fields, which Fill's indexing relies
    // on. "No &&HH&& owes $$QFJE$$." gives the pieces "No ", " owes " and "." with fields 1 and 3.
    m_pieces << messageTemplate.mid(at);
    m_model = std::make_unique<BareRowsModel>(titles, start, end, retry);
    m_view = std::make_unique<QTableView>();
    m_view->setModel(m_model.get());
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);
    m_view->setFont(like.font());
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered so that a small row height copied from `like` is not held up by the style's minimum.
    m_view->verticalHeader()->setMinimumSectionSize(1);
    m_view->verticalHeader()->setDefaultSectionSize(like.verticalHeader()->defaultSectionSize());
    for (int c = 0; c < model->columnCount(); ++c) m_view->setColumnWidth(c, like.columnWidth(c));
    m_view->resize(like.size());
    m_view->show();
    // Handles the first show here, so that its cost does not fall into a later Fill.
    QApplication::processEvents();
}

BareGrid::~BareGrid() {
    // The view goes first, since it points at the model without owning it.
    m_view.reset();
    m_model.reset();
}

namespace {

// The cell's value appended to `text` as the sheet shows it.
void AppendCell(QString& text, const FreeXL_CellValue& value) {
    char digits[32];
    switch (value.type) {
    case FREEXL_CELL_INT: {
        const auto end = std::to_chars(digits, digits + sizeof digits, value.value.int_value).ptr;
        text += QLatin1StringView(digits, end - digits);
        return;
    }
    case FREEXL_CELL_DOUBLE: {
        const double d = value.value.double_value;
        // Whole numbers go through qint64 because the shortest form of a double may be scientific:
        // 13800000000.0 would come out as 1.38e+10. The 1e15 limit keeps the cast well inside
        // qint64's range.
        const auto end = d == std::floor(d) && std::fabs(d) < 1e15 ? std::to_chars(digits, digits + sizeof digits, qint64(d)).ptr
                                                                   : std::to_chars(digits, digits + sizeof digits, d).ptr;
        text += QLatin1StringView(digits, end - digits);
        return;
    }
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT: text += QString::fromUtf8(value.value.text_value); return;
    default: return;
    }
}

}  // namespace

// `workbook` is the file's path, not its contents. On a wrong count the result is false, yet the
// rows read stay in the model.
bool BareGrid::Fill(const QByteArray& workbook, int records) {
    const void* handle = nullptr;
    unsigned int rowsInSheet = 0;
    unsigned short columns = 0;
    if (freexl_open(workbook.constData(), &handle) != FREEXL_OK || freexl_select_active_worksheet(handle, 0) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle, &rowsInSheet, &columns) != FREEXL_OK || columns < 4) {
        if (handle) freexl_close(handle);
        return false;
    }
    // Characters common to all messages; the 64 added below is room for the cells, a guess that
    // saves regrowth and not a limit.
    qsizetype fixed = 0;
    for (const QString& piece : m_pieces) fixed += piece.size();
    std::vector<BareRowsModel::Row> rows;
    rows.reserve(rowsInSheet);
    FreeXL_CellValue values[4];
    // Row 0 is the header.
    for (unsigned int r = 1; r < rowsInSheet; ++r) {
        for (unsigned short c = 0; c < 4; ++c) {
            // An unreadable cell counts as empty.
            if (freexl_get_cell_value(handle, r, c, &values[c]) != FREEXL_OK) values[c].type = FREEXL_CELL_NULL;
        }
        BareRowsModel::Row row;
        row.text.reserve(fixed + 64);
        AppendCell(row.text, values[0]);
        // Taken between phone and message, as data() splits there: an 11-digit phone gives 11, and
        // the message starts at index 11.
        row.phoneLength = row.text.size();
        if (row.phoneLength == 0) continue;
        row.text += m_pieces[0];
        for (size_t i = 0; i < m_fields.size(); ++i) {
            AppendCell(row.text, values[m_fields[i]]);
            row.text += m_pieces[qsizetype(i) + 1];
        }
        rows.push_back(std::move(row));
    }
    // The rows hold their own copies of the cell texts, so the workbook can close before the model
    // takes them.
    freexl_close(handle);
    m_model->Fill(std::move(rows));
    QApplication::processEvents();  // the view paints what it shows
    return m_model->rowCount() == records;
}

void SelectEveryOtherRow(QTableView& view) {
    const QAbstractItemModel* model = view.model();
    QItemSelection scattered;
    const int last = model->columnCount() - 1;
    for (int row = 0; row < model->rowCount(); row += 2) scattered.select(model->index(row, 0), model->index(row, last));
    QItemSelectionModel* sm = view.selectionModel();
    // With the signals blocked the view is not told of the change, so selecting sets off no
    // repaint of its own.
    const QSignalBlocker quiet(sm);
    sm->clearSelection();
    sm->select(scattered, QItemSelectionModel::Select);
}

std::vector<char> SelectedFlags(QTableView& view) {
    // From the ranges themselves: selectedRows() asks for each row whether every range holds it.
    const int rows = view.model()->rowCount();
    const int last = view.model()->columnCount() - 1;
    std::vector<char> flags(size_t(rows), 0);
    for (const QItemSelectionRange& range : view.selectionModel()->selection()) {
        // A row counts as selected only when one range spans all its columns.
        if (range.left() != 0 || range.right() != last) continue;
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < rows; ++row) flags[size_t(row)] = 1;
    }
    return flags;
}

}  // namespace smsbench
