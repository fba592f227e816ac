/*
 * Parses a result table in place: the constructor reads the column count and walks the titles to
 * find where the rows begin, and a cursor then steps through whole rows from there. Cells point
 * into the caller's bytes, which must outlive them.
 */
#include "ResultSet.h"

#include "WireProtocol.h"

#include <vector>

ResultSet::ResultSet(const char* data, int length) : m_data(data), m_length(length) {
    if (!data || length < 4) return;
    uint32_t n = wire::ReadU32(reinterpret_cast<const uint8_t*>(data));
    // Every column needs at least a 4-byte title cell, which bounds a sane count.
    if (n > uint32_t(length / 4)) n = uint32_t(length / 4);
    // A count that was cut above cannot have all its titles: 12 bytes allow 3, but 3 empty titles
    // need 4 + 12 bytes. HasTitles is then false.
    m_columns = int(n);
    m_valid = true;
    int pos = 4;
    Cell c;
    for (int i = 0; i < m_columns; ++i) {
        if (!NextCell(pos, c)) return;
    }
    m_rowsBegin = pos;
}

bool ResultSet::NextCell(int& pos, Cell& cell) const {
    if (pos < 0 || pos > m_length - 4) return false;
    uint32_t len = wire::ReadU32(reinterpret_cast<const uint8_t*>(m_data + pos));
    // Compared with the bytes left, not added to pos first, so a huge length cannot overflow.
    if (len > uint32_t(m_length - pos - 4)) return false;
    cell.data = m_data + pos + 4;
    cell.length = int(len);
    pos += 4 + int(len);
    return true;
}

bool ResultSet::Titles(Cell* cells) const {
    if (!HasTitles()) return false;
    int pos = 4;
    for (int i = 0; i < m_columns; ++i) NextCell(pos, cells[i]);
    return true;
}

bool ResultSet::RowCursor::Next(Cell* cells) {
    // Without columns a row would take no bytes, and a loop over Next would not end.
    if (m_pos < 0 || m_rs.m_columns == 0) return false;
    int pos = m_pos;
    for (int i = 0; i < m_rs.m_columns; ++i) {
        if (!m_rs.NextCell(pos, cells[i])) {
            m_pos = -1;
            return false;
        }
    }
    m_pos = pos;
    return true;
}

int ResultSet::CountRows() const {
    if (!HasTitles() || m_columns == 0) return 0;
    std::vector<Cell> cells(static_cast<size_t>(m_columns));
    RowCursor cur(*this);
    int n = 0;
    while (cur.Next(cells.data())) ++n;
    return n;
}
