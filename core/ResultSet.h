#pragma once
// Read-only view of a result table: u32 column count N, N title cells, then rows of N cells;
// every cell a u32 byte length and its bytes. A trailing run of fewer than N cells is not a
// row, and a cell whose length runs past the end stops the reading.
#include <QByteArray>

#include <cstdint>

struct Cell {
    const char* data = nullptr;
    int length = 0;
    QByteArray bytes() const { return QByteArray(data, length); }
};

class ResultSet {
public:
    ResultSet(const char* data, int length);

    // False when the data cannot even hold the column count.
    bool IsValid() const { return m_valid; }
    int ColumnCount() const { return m_columns; }
    // True when all N titles are there; rows follow them.
    bool HasTitles() const { return m_rowsBegin >= 0; }

    // Next cell from `pos`; false when no whole cell starts there.
    bool NextCell(int& pos, Cell& cell) const;

    // Cursor over the titles and then the complete rows.
    class RowCursor {
    public:
        explicit RowCursor(const ResultSet& rs) : m_rs(rs), m_pos(rs.m_rowsBegin) {}
        // Reads the next complete row into cells[0..N-1]; false at the end.
        bool Next(Cell* cells);
    private:
        const ResultSet& m_rs;
        int m_pos;
    };

    // The N title cells; false when they are not all there.
    bool Titles(Cell* cells) const;
    int CountRows() const;

private:
    const char* m_data;
    int m_length;
    bool m_valid = false;
    int m_columns = 0;
    int m_rowsBegin = -1;   // offset of the first data row, -1 when the titles run past the end
};
