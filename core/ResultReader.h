#pragma once
// The result-table readers: every page hands the bytes of a reply (behind its echoed request
// code) to one of these, which fill a report list, a combo box or a string array, or count the
// rows. Pages call them directly, on the GUI thread, inside their reply handler.
//
// A table is a u32 column count N, N title cells, then rows of N cells, each a u32 length and
// the bytes; a trailing run of fewer than N cells is no row, and a cell whose length runs past
// the end is not read. Cell 0 of every row is the row's id: lists keep it as item data, combo
// boxes as the item's data, read with the C library's rules from a NUL-terminated copy in the
// caller's scratch buffer.
//
// All readers do nothing and return FALSE when the result pointer is null or the length is
// below 1 (CountResultRows returns 0). The list readers show the wait cursor and switch the
// list's redrawing off while they work. The list fills adopt the table's rows as they arrived:
// one copy of the bytes and 16 bytes per row, no object per cell.
//
// Current-row index (a page's i32, -1 for none): after a fill it becomes -1 when the list has
// no rows, 0 when it is at or beyond the new row count, and otherwise stays.
#include "WinTypes.h"

#include <QByteArray>
#include <QList>

class ComboBox;
class ListCtrl;
class NetBuffer;

class ResultReader {
public:
    // Widths of columns are remembered by position for this many columns; further columns
    // get kNewColumnWidth, as new ones do.
    static constexpr int kRememberedWidths = 512;
    static constexpr int kNewColumnWidth = 100;
    // Most columns a list shows of one table. Tables wider than that can only come from a
    // broken or hostile server; their rows are still read whole.
    static constexpr int kMaxListColumns = 4096;

    // Replaces the list's columns and rows: old widths stay by position, column 0 is untitled
    // and shows nothing (its value is the item data), columns 1..N-1 show cells 1..N-1. The
    // last visible row and the selected row are kept when the new table is long enough.
    static BOOL FillListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                   int* currentRow);
    // Appends the rows after the existing ones; titles skipped, columns untouched.
    static BOOL AppendListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                     int* currentRow);
    // FillListFromResult, and every row shows the small shell icon for the text of its cell
    // `nameColumn` taken as a file name (ShellIcons); the page gives the list that image list.
    static BOOL FillFileListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                       int* currentRow, int nameColumn);
    // Empties the combo box, then one item per data row: text of cell 1, data of cell 0;
    // item 0 selected when there is any.
    static BOOL FillComboFromResult(const void* result, int length, ComboBox* combo, NetBuffer* scratch);
    // The cells of the last data row; with no data row the array stays as it was.
    static BOOL GetLastRowFromResult(const void* result, int length, QList<QByteArray>* cells, NetBuffer* scratch);
    // Every field of every record as P label-value pairs per list row, in 2 x P columns (old
    // widths kept; the first titled `firstTitle`, the others untitled). A label is the cell's
    // column title followed by `suffix`. *lastId gets the id of the last row (-1 for none).
    static BOOL FillPairListFromResult(const void* result, int length, ListCtrl* list, NetBuffer* scratch,
                                       int* lastId, const QByteArray& firstTitle, int pairsPerRow,
                                       const QByteArray& suffix);
    // Complete data rows; 0 when even the titles run past the end.
    static int CountResultRows(const void* result, int length);
    // Empties the array, then appends every cell from the first byte on (no column count).
    static BOOL SplitCells(const void* bytes, int length, QList<QByteArray>* cells, NetBuffer* scratch);
    // Deletes the target's rows, inserts the source's columns (titles of up to 511 bytes,
    // widths, left-aligned) at positions 0, 1, ..., then copies every row: item data and texts.
    static BOOL CopyListCtrl(ListCtrl* source, ListCtrl* target);
    // Row i trades places with row n-1-i, item data and texts with it.
    static void ReverseListRows(ListCtrl* list);
    // With two rows or more: flips *descending first, then sorts the rows by the column's GBK
    // bytes (the C library's multibyte order), ascending for 0 and descending for 1; rows keep
    // their item data and texts. Repeated calls alternate the direction.
    static void SortListByColumn(ListCtrl* list, int column, BOOL* descending);
};
