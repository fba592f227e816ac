#pragma once
// The rows and columns behind a report list. Cell texts stay GBK bytes in a few large blocks
// and are decoded only when a cell is shown; a row is 16 bytes: its item data, where its cells
// start in one block, which block and its image. A block holds rows as the wire does, each
// cell a u32 length and its bytes, so a result table's rows can be adopted as they arrived,
// and a per-block column map says which cell of a row shows in which list column (or none).
// Filling 200,000 rows makes no per-cell objects.
//
// Texts set one by one (SetText, InsertRow) go to an edit block, where the changed row is
// written again as a whole; the last row written is rewritten in place, so building rows cell
// by cell leaves nothing behind. Superseded copies are reclaimed by compaction now and then.
//
// Rows appended at the end are announced to the views in one go (the next time the event loop
// runs or any other change is made), so filling row by row costs the views nothing per row.
// Sorting permutes the 16-byte rows, never the texts. GUI thread only.
#include "FrontVector.h"
#include "RowDataIndex.h"
#include "WinTypes.h"

#include <QAbstractTableModel>
#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

// Rows ready to be adopted: wire-format cells in `bytes`, `starts[i]` the offset of row i's
// first cell, `cellsPerRow` cells per row. `columnCells[c]` is the cell shown in list column c
// (-1 for none); columns beyond it show nothing. Every row must lie whole inside `bytes`.
// `images` is empty or holds each row's image (-1 for none).
struct ListRowBlock {
    QByteArray bytes;
    int cellsPerRow = 0;
    std::vector<int> columnCells;
    std::vector<uint32_t> starts;
    std::vector<DWORD_PTR> itemData;
    std::vector<int> images;
};

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QByteArray title;
        int format = 0;  // LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER
    };

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // --- columns --------------------------------------------------------------------------
    int ColumnCount() const { return int(m_columns.size()); }
    const Column& ColumnAt(int column) const { return m_columns[size_t(column)]; }
    // Inserts before `index` (clamped to the end); returns the index.
    int InsertColumn(int index, const QByteArray& title, int format);
    // Appends many columns with one announcement.
    void AppendColumns(const std::vector<Column>& columns);
    bool DeleteColumn(int index);
    void SetColumnTitle(int index, const QByteArray& title);

    // --- rows -----------------------------------------------------------------------------
    int RowCount() const { return int(m_rows.size()); }
    // A new row whose column 0 shows `text`; index beyond the end appends. Returns the index,
    // or -1 for a negative index.
    int InsertRow(int index, const QByteArray& text, DWORD_PTR data, int image);
    bool DeleteRow(int row);
    // Deletes the rows of `runs` (first and last row of each, ascending, disjoint, inside the
    // list) in one pass. One run is announced as removed, as DeleteRow does; several at once
    // are announced as all rows removed and the kept ones inserted, so the views drop their
    // selection, current row and scroll position, which the caller sets again.
    void DeleteRows(const std::vector<std::pair<int, int>>& runs);
    void DeleteAllRows();
    void AppendBlock(ListRowBlock&& block);
    // Room for `more` rows beyond those there, so that blocks appended one by one move none.
    void ReserveRows(size_t more);

    // The cell's bytes up to the first NUL (texts are C strings), valid until the next change
    // of the model; empty for a bad cell.
    std::string_view Text(int row, int column) const;
    QString DisplayText(int row, int column) const;
    bool SetText(int row, int column, const QByteArray& text);
    DWORD_PTR Data(int row) const { return m_rows[size_t(row)].data; }
    void SetData(int row, DWORD_PTR data);
    // Every row whose item data is `data`, in list order, from an index kept with the rows
    // (built on the first question, so a list never asked pays nothing).
    std::vector<int> RowsWithData(DWORD_PTR data) const;
    int Image(int row) const { return m_rows[size_t(row)].image; }
    void SetImage(int row, int image);

    // Stable sort of the rows by one column's bytes, compared as unsigned bytes with the
    // shorter text first on a tie (the C library's multibyte order for GBK). Views keep their
    // selection and current row with the moved rows.
    void SortByColumn(int column, bool descending);
    // Row i takes the contents of row n-1-i; selection and states stay with the positions.
    void ReverseRows();

    // Announces rows appended but not yet announced. Every change but appending does it first.
    void Flush();
    int AnnouncedRows() const { return m_announced; }

    // Bytes held for texts (adopted and edit blocks), for tests and diagnostics.
    int64_t TextBytes() const;
    int BlockCount() const;

    // QAbstractItemModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct Row {
        DWORD_PTR data;
        uint32_t start;
        uint16_t block;
        int16_t image;
    };
    static_assert(sizeof(Row) == 16, "a row must stay small");

    struct Block {
        QByteArray bytes;
        std::vector<int> map;  // list column -> cell of a row, -1 for none
        int cellsPerRow = 0;
        int live = 0;          // rows that use it
        int64_t garbage = 0;   // bytes of superseded row copies (edit blocks)
        bool edit = false;     // written by SetText/InsertRow
        bool used = false;
    };

    std::string_view CellAt(const Row& row, int column) const;
    uint32_t RowSize(const Row& row) const;
    int OpenEditBlock();
    int NewBlockSlot();
    // Writes the row's texts (with `column` replaced by `text` when column >= 0) as a new copy.
    void RewriteRow(Row& row, int column, std::string_view text);
    void Release(const Row& row);
    void MaybeCompact();
    void CompactEditRows(bool everything);
    void ScheduleFlush();

    std::vector<Column> m_columns;
    FrontVector<Row> m_rows;  // rows taken out at the top one by one move nothing
    std::vector<Block> m_blocks;
    std::vector<int> m_freeBlocks;
    int m_editBlock = -1;
    int64_t m_editGarbage = 0;
    int m_announced = 0;
    bool m_flushQueued = false;
    mutable RowDataIndex m_dataIndex;
};
