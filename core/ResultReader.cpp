/*
 * Turns query results into list rows, combo items and byte strings. A result is a 4-byte head, the
 * title cells and then the rows, each cell a 4-byte length followed by its bytes; Table finds this
 * layout and ScanRows walks the complete rows. The list readers collect the rows in a ListRowBlock
 * and append it in one call. Cell 0 of a row normally serves as its number, kept as item data. A
 * caller's scratch buffer is reused for cell conversions, and a local one serves when there is
 * none.
 */
#include "ResultReader.h"

#include "CRuntime.h"
#include "ComboBox.h"
#include "ListCtrl.h"
#include "NetBuffer.h"
#include "ResultSet.h"
#include "ShellIcons.h"
#include "WireProtocol.h"

#include <QGuiApplication>

#include <algorithm>
#include <array>
#include <climits>
#include <string_view>
#include <vector>

namespace {

constexpr int kTitleBytes = 511;  // titles are copied through a 512-byte buffer

// The wait cursor for as long as a reader works.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs its own restore; the destructor
    // gives it on every way out.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Redrawing off for the reader's work, on again at the end.
class RedrawOff {
public:
    // The list must not be null and must outlive this object; callers check it first.
    explicit RedrawOff(ListCtrl* list) : m_list(list) { m_list->SetRedraw(FALSE); }
    ~RedrawOff() { m_list->SetRedraw(TRUE); }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    ListCtrl* m_list;
};

// The cell copied into the scratch buffer with a zero byte behind it: a C string.
const char* CopyCell(const Cell& cell, NetBuffer& scratch) {
    // The returned pointer goes into scratch and holds only until the next cell is copied there. A
    // failed append reads as an empty text.
    scratch.ClearPrefix(cell.length + 2);
    if (!scratch.Append(cell.data, size_t(cell.length))) return "";
    return reinterpret_cast<const char*>(scratch.Data());
}

// Makes its own copy, so it outlives the next use of scratch. The text ends at the first zero byte
// inside the cell.
QByteArray CellText(const Cell& cell, NetBuffer& scratch) { return QByteArray(CopyCell(cell, scratch)); }

DWORD_PTR CellNumber(const Cell& cell, NetBuffer& scratch) {
    // Going through intptr_t keeps the sign, so a cell "-1" comes back as -1 when the item data is
    // cast the same way.
    return DWORD_PTR(intptr_t(CRuntime::Atoi(CopyCell(cell, scratch))));
}

void PutCell(QByteArray& out, std::string_view text) {
    // The length is written low byte first: 300 bytes of text start with 2C 01 00 00.
    const auto n = uint32_t(text.size());
    const char length[4] = {char(n & 0xFF), char((n >> 8) & 0xFF), char((n >> 16) & 0xFF), char((n >> 24) & 0xFF)};
    out.append(length, 4);
    out.append(text.data(), qsizetype(n));
}

// A table's layout: its column count, its title cells and where its rows begin.
struct Table {
    ResultSet rs;
    const char* data;
    int length;
    int columns = 0;
    std::vector<Cell> titles;  // the first title cells (no more than a list shows)
    int rowsBegin = -1;        // -1 when the titles run past the end

    // Keeps pointers into the caller's bytes, titles included, so the result must outlive the
    // table.
    Table(const void* bytes, int size) : rs(static_cast<const char*>(bytes), size), data(static_cast<const char*>(bytes)), length(size) {
        if (!rs.IsValid()) return;
        columns = rs.ColumnCount();
        int pos = 4;
        titles.reserve(size_t(std::min(columns, ResultReader::kMaxListColumns)));
        for (int c = 0; c < columns; ++c) {
            Cell cell;
            // Leaving here keeps rowsBegin at -1, so a result cut off within its titles has no
            // rows.
            if (!rs.NextCell(pos, cell)) return;
            // Titles past the limit are still walked, since the rows begin only behind the last
            // one.
            if (c < ResultReader::kMaxListColumns) titles.push_back(cell);
        }
        rowsBegin = pos;
    }
    // A table without columns must not be scanned: its rows would take no bytes and the scan would
    // never end.
    bool HasRows() const { return rowsBegin >= 0 && columns > 0; }

    // Calls onRow(start, cell0) for every complete row; returns the end of the last one. The
    // same reading as ResultSet::NextCell, kept inline: it runs once for every cell of a reply.
    template <class OnRow>
    int ScanRows(OnRow&& onRow) const {
        if (!HasRows()) return rowsBegin;
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        // 64 bits, so that adding a cell's length cannot overflow before it is checked.
        int64_t pos = rowsBegin;
        int end = rowsBegin;
        for (;;) {
            const int start = int(pos);
            Cell first;
            int c = 0;
            for (; c < columns; ++c) {
                // No room for a length word: with length 20 and pos 17, only 3 bytes are left.
                if (pos > int64_t(length) - 4) break;
                const uint32_t n = wire::ReadU32(bytes + pos);
                // Compares with what is left instead of adding to pos. With length 30 and pos 20,
                // 6 bytes follow the length word, so 7 ends the scan. A length that passes also
                // fits an int.
                if (n > uint64_t(int64_t(length) - pos - 4)) break;
                if (c == 0) first = Cell{data + pos + 4, int(n)};
                pos += 4 + int64_t(n);
            }
            // A row cut off at the end is dropped before onRow hears of it, and end stays behind
            // the last complete row.
            if (c < columns) break;
            onRow(start, first);
            end = int(pos);
        }
        return end;
    }

    // Cell `index` of the row that starts at `start` (the row is whole).
    Cell CellOf(int start, int index) const {
        Cell cell;
        int pos = start;
        // Cells have no index, so each one before the wanted cell is stepped over; the last step
        // leaves the result in cell.
        for (int c = 0; c <= index; ++c) rs.NextCell(pos, cell);
        return cell;
    }
};

void ApplyCurrentRow(int* currentRow, int rows) {
    // Keeps the remembered row within the list: with 5 rows, 3 stays 3 and 7 becomes 0; an empty
    // list gives -1.
    if (!currentRow) return;
    if (rows <= 0) {
        *currentRow = -1;
    } else if (*currentRow >= rows) {
        *currentRow = 0;
    }
}

// Reads the widths of the list's columns by position into a table of remembered widths and
// deletes the columns.
std::array<int, ResultReader::kRememberedWidths> TakeColumns(ListCtrl* list) {
    std::array<int, ResultReader::kRememberedWidths> widths;
    widths.fill(ResultReader::kNewColumnWidth);
    // Column 0 is deleted each time, so the next one moves into its place while c counts the old
    // positions. The width has to be read before the delete.
    for (int c = 0; list->GetColumnCount() > 0; ++c) {
        if (c < ResultReader::kRememberedWidths) widths[size_t(c)] = list->GetColumnWidth(0);
        list->DeleteColumn(0);
    }
    return widths;
}

int WidthFor(const std::array<int, ResultReader::kRememberedWidths>& widths, int column) {
    // Positions past the remembered ones get the width of a new column.
    return column < ResultReader::kRememberedWidths ? widths[size_t(column)] : ResultReader::kNewColumnWidth;
}

// The rows of the table as one block of the list: cells 0..N-1 of each row, with
// columnCells[c] the cell list column c shows.
ListRowBlock RowsOf(const Table& table, const char* data, std::vector<int> columnCells, NetBuffer& scratch,
                    int nameColumn = -1) {
    ListRowBlock block;
    block.cellsPerRow = table.columns;
    block.columnCells = std::move(columnCells);
    const int end = table.ScanRows([&](int start, const Cell& first) {
        // Starts count from the first row because the block's bytes begin there: with rowsBegin
        // 40, a row at 64 gets 24.
        block.starts.push_back(uint32_t(start - table.rowsBegin));
        block.itemData.push_back(CellNumber(first, scratch));
        // A negative name column leaves images empty for the whole block; one past the table's
        // columns gives each row -1.
        if (nameColumn >= 0) {
            block.images.push_back(nameColumn < table.columns
                                       ? ShellIcons::SmallIconIndex(CellText(table.CellOf(start, nameColumn), scratch))
                                       : -1);
        }
    });
    // Copies only up to the last complete row. Without rows nothing is copied, as rowsBegin may be
    // -1.
    if (!block.starts.empty()) block.bytes = QByteArray(data + table.rowsBegin, end - table.rowsBegin);
    return block;
}

BOOL FillList(const void* result, int length, ListCtrl* list, NetBuffer* scratch, int* currentRow, int nameColumn) {
    if (!result || length < 1 || !list) return FALSE;
    NetBuffer local;
    NetBuffer& cells = scratch ? *scratch : local;
    WaitCursor wait;
    const int shown = [&] {
        // Ends with the lambda, so redrawing is on again before the current row is adjusted.
        RedrawOff redraw(list);
        // View and selection are read before the rows go. With top row 10 and 20 rows a page this
        // is 29, and it is scrolled to again only if the new list has more than 29 rows.
        const int lastVisible = list->GetTopIndex() + list->GetCountPerPage() - 1;
        const int selected = list->GetNextItem(-1, LVNI_SELECTED);
        list->DeleteAllItems();
        const auto widths = TakeColumns(list);

        const Table table(result, length);
        const int columns = std::min(int(table.titles.size()), ResultReader::kMaxListColumns);
        for (int c = 0; c < columns; ++c) {
            // Column 0 stays without title or text, since its cell is the row's number and goes
            // into the item data.
            list->InsertColumn(c, c == 0 ? QByteArray() : CellText(table.titles[size_t(c)], cells), LVCFMT_LEFT,
                               WidthFor(widths, c));
        }
        std::vector<int> map(size_t(columns), -1);
        // Entry 0 stays -1, which shows no cell; the other list columns show the cell of the same
        // index.
        for (int c = 1; c < columns; ++c) map[size_t(c)] = c;
        list->AppendRowBlock(RowsOf(table, static_cast<const char*>(result), std::move(map), cells, nameColumn));

        const int rows = list->GetItemCount();
        if (lastVisible >= 0 && lastVisible < rows) list->EnsureVisible(lastVisible, TRUE);
        if (selected >= 0 && selected < rows) list->SetItemState(selected, LVIS_SELECTED, LVIS_SELECTED);
        return rows;
    }();
    ApplyCurrentRow(currentRow, shown);
    return TRUE;
}

}  // namespace

BOOL ResultReader::FillListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                      int* currentRow) {
    return FillList(result, length, list, scratch, currentRow, -1);
}

// FillList takes a negative name column as a list without images, so a negative one is replaced
// here by an index no table reaches.
BOOL ResultReader::FillFileListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                          int* currentRow, int nameColumn) {
    // A name column outside the table gives every row no image.
    return FillList(result, length, list, scratch, currentRow, nameColumn < 0 ? INT_MAX : nameColumn);
}

BOOL ResultReader::AppendListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                        int* currentRow) {
    if (!result || length < 1 || !list) return FALSE;
    NetBuffer local;
    NetBuffer& cells = scratch ? *scratch : local;
    WaitCursor wait;
    int rows = 0;
    {
        RedrawOff redraw(list);
        const Table table(result, length);
        // The list keeps its own columns and widths, so it must have been filled or set up before.
        // With 5 list columns and 3 in the table the map is -1, 1, 2, -1, -1.
        std::vector<int> map(size_t(list->GetColumnCount()), -1);
        for (int c = 1; c < int(map.size()) && c < table.columns; ++c) map[size_t(c)] = c;
        list->AppendRowBlock(RowsOf(table, static_cast<const char*>(result), std::move(map), cells));
        rows = list->GetItemCount();
    }
    ApplyCurrentRow(currentRow, rows);
    return TRUE;
}

BOOL ResultReader::FillComboFromResult(const void* result, int length, ComboBox* combo, NetBuffer* scratch) {
    if (!result || length < 1 || !combo) return FALSE;
    NetBuffer local;
    NetBuffer& cells = scratch ? *scratch : local;
    const Table table(result, length);
    std::vector<ComboBox::Item> items;
    table.ScanRows([&](int start, const Cell& first) {
        const DWORD_PTR id = CellNumber(first, cells);
        // Cell 0 is the item's number and cell 1 its name; a table of one column gives items with
        // empty names.
        items.push_back({table.columns > 1 ? CellText(table.CellOf(start, 1), cells) : QByteArray(), id});
    });
    // All rows at once: a dictionary of a few dozen names went in item by item, the list and
    // the edit text updated for each.
    combo->ResetContentWith(items, items.empty() ? -1 : 0);
    return TRUE;
}

BOOL ResultReader::GetLastRowFromResult(const void* result, int length, QList<QByteArray>* cells, NetBuffer* scratch) {
    if (!result || length < 1 || !cells) return FALSE;
    NetBuffer local;
    NetBuffer& buffer = scratch ? *scratch : local;
    const Table table(result, length);
    int last = -1;
    // The first pass only notes where each row starts, so just the last row's cells are converted.
    table.ScanRows([&](int start, const Cell&) { last = start; });
    // Without a complete row the answer is still TRUE and the caller's cells keep their old
    // contents.
    if (last < 0) return TRUE;
    cells->clear();
    int pos = last;
    Cell cell;
    for (int c = 0; c < table.columns && table.rs.NextCell(pos, cell); ++c) cells->append(CellText(cell, buffer));
    return TRUE;
}

// Lays every cell of every record out as a label and a value, pairsPerRow of them to a list row.
BOOL ResultReader::FillPairListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                          int* lastId, const QByteArray& firstTitle, int pairsPerRow,
                                          const QByteArray& suffix) {
    if (!result || length < 1 || !list) return FALSE;
    NetBuffer local;
    NetBuffer& cells = scratch ? *scratch : local;
    WaitCursor wait;
    RedrawOff redraw(list);
    list->DeleteAllItems();
    const auto widths = TakeColumns(list);
    // Without a positive pair count there is no layout to fill (the walk would divide by 0).
    const int pairs = std::clamp(pairsPerRow, 0, ResultReader::kMaxListColumns / 2);
    for (int c = 0; c < 2 * pairs; ++c) {
        list->InsertColumn(c, c == 0 ? firstTitle : QByteArray(), LVCFMT_LEFT, WidthFor(widths, c));
    }

    const Table table(result, length);
    std::vector<QByteArray> labels;
    labels.reserve(table.titles.size());
    for (const Cell& title : table.titles) labels.push_back(CellText(title, cells) + suffix);
    // Gives every table column a label, so that labels[c] below stays in range.
    labels.resize(size_t(std::max(table.columns, 0)), suffix);  // titles past what a list keeps
    if (lastId) *lastId = -1;

    ListRowBlock block;
    block.cellsPerRow = 2 * pairs;
    block.columnCells.resize(size_t(2 * pairs));
    for (int c = 0; c < 2 * pairs; ++c) block.columnCells[size_t(c)] = c;
    // It does not restart with a record. Two records of 3 cells at 2 pairs a row make 3 list rows,
    // the second holding the first record's last cell and the second record's first.
    long long index = 0;  // running index over every cell of every record
    table.ScanRows([&](int start, const Cell& first) {
        // Set before the check on pairs, so the last record's number is reported even when no
        // layout is filled; without records it stays -1.
        if (lastId) *lastId = int(intptr_t(CellNumber(first, cells)));
        if (pairs == 0) return;
        int pos = start;
        Cell cell;
        for (int c = 0; c < table.columns; ++c, ++index) {
            table.rs.NextCell(pos, cell);
            if (index % pairs == 0) {
                block.starts.push_back(uint32_t(block.bytes.size()));
                // A list row can mix cells of two records, so it carries no record number.
                block.itemData.push_back(0);
            }
            PutCell(block.bytes, std::string_view(labels[size_t(c)].constData(), size_t(labels[size_t(c)].size())));
            PutCell(block.bytes, std::string_view(cell.data, size_t(cell.length)));
        }
    });
    // The last list row may hold fewer pairs: its remaining cells are empty.
    if (pairs > 0 && index % pairs != 0) {
        // Fills the row up to cellsPerRow cells: 5 cells at 2 pairs a row leave index % pairs at
        // 1, so one empty pair is added.
        for (long long i = index % pairs; i < pairs; ++i) {
            PutCell(block.bytes, {});
            PutCell(block.bytes, {});
        }
    }
    list->AppendRowBlock(std::move(block));
    return TRUE;
}

int ResultReader::CountResultRows(const void* result, int length) {
    if (!result || length < 1) return 0;
    const Table table(result, length);
    int rows = 0;
    // Counts complete rows only, the same ones the list readers show.
    table.ScanRows([&](int, const Cell&) { ++rows; });
    return rows;
}

BOOL ResultReader::SplitCells(const void* bytes, int length, QList<QByteArray>* cells, NetBuffer* scratch) {
    if (!bytes || length < 1 || !cells) return FALSE;
    NetBuffer local;
    NetBuffer& buffer = scratch ? *scratch : local;
    cells->clear();
    const ResultSet rs(static_cast<const char*>(bytes), length);
    // These bytes have no head and no titles, so reading starts at the first byte; it ends at the
    // first cell that does not fit, and the cells before it are kept.
    int pos = 0;
    Cell cell;
    while (rs.NextCell(pos, cell)) cells->append(CellText(cell, buffer));
    return TRUE;
}

BOOL ResultReader::CopyListCtrl(ListCtrl* source, ListCtrl* target) {
    // Copying a list onto itself is refused, because emptying the target would empty the source.
    if (!source || !target || source == target) return FALSE;
    RedrawOff redraw(target);
    target->DeleteAllItems();
    const int columns = source->GetColumnCount();
    for (int c = 0; c < columns; ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cchTextMax = kTitleBytes;
        source->GetColumn(c, &column);
        target->InsertColumn(c, column.text, LVCFMT_LEFT, column.cx);
    }
    ListRowBlock block;
    block.cellsPerRow = columns;
    // Covers every column of the target; those past the source's count stay at -1 and show
    // nothing.
    block.columnCells.assign(size_t(target->GetColumnCount()), -1);
    for (int c = 0; c < columns; ++c) block.columnCells[size_t(c)] = c;
    const ListModel* from = source->Model();
    const int rows = source->GetItemCount();
    block.starts.reserve(size_t(rows));
    block.itemData.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r) {
        block.starts.push_back(uint32_t(block.bytes.size()));
        block.itemData.push_back(source->GetItemData(r));
        // The texts are copied into the block, so the target does not depend on the source
        // afterwards.
        for (int c = 0; c < columns; ++c) PutCell(block.bytes, from->Text(r, c));
    }
    target->AppendRowBlock(std::move(block));
    return TRUE;
}

void ResultReader::ReverseListRows(ListCtrl* list) {
    if (list) list->ReverseItems();
}

void ResultReader::SortListByColumn(ListCtrl* list, int column, BOOL* descending) {
    // With fewer than two rows the direction is left as it was. Otherwise it is flipped before
    // sorting, so a flag of 0 gives a descending sort first.
    if (!list || !descending || list->GetItemCount() < 2) return;
    *descending = *descending ? 0 : 1;
    list->SortItemsByText(column, *descending == 1);
}
