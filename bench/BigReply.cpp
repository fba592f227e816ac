/*
 * Makes up a result table from a pseudo-random generator, then derives the rest from it in the
 * constructor: the table becomes a reply message, and the message is cut into frame payloads.
 * TextKeys and PassOverCells read a table back through ResultSet's row cursor, which refills one
 * row's worth of cells at each step.
 */
#include "BigReply.h"

#include "ResultSet.h"
#include "ServerWire.h"
#include "WireBytes.h"

#include <string>

namespace {

// The state wraps modulo 2^64. Next drops the low 33 bits, the least random ones of such a
// generator, and so returns 31 bits; Below needs a nonzero n.
struct Lcg {
    uint64_t s;
    uint32_t Next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(s >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
};

// GBK bytes of common hanzi (surnames and given-name characters, street words).
const char* const kSurnames[] = {"\xd5\xc5", "\xc0\xee", "\xcd\xf5", "\xc1\xf5", "\xb3\xc2", "\xd1\xee",
                                 "\xd5\xd4", "\xbb\xc6", "\xd6\xdc", "\xce\xe2", "\xd0\xec", "\xcb\xef",
                                 "\xba\xfa", "\xd6\xec", "\xb8\xdf", "\xc1\xd6", "\xba\xce", "\xb9\xf9"};
const char* const kGiven[] = {"\xc3\xf7", "\xbb\xaa", "\xb7\xbc", "\xce\xb0", "\xd0\xe3", "\xd3\xa2",
                              "\xbd\xa8", "\xb9\xfa", "\xc0\xf6", "\xc7\xbf", "\xc3\xf4", "\xbe\xb2",
                              "\xc0\xf6", "\xbe\xfc", "\xd1\xde", "\xbd\xdc", "\xc4\xc8", "\xcf\xbc"};
const char* const kStreets[] = {"\xbd\xa8\xc9\xe8\xc2\xb7", "\xc8\xcb\xc3\xf1\xbd\xd6", "\xba\xcd\xc6\xbd\xc2\xb7",
                                "\xd6\xd0\xc9\xbd\xc2\xb7", "\xbd\xe2\xb7\xc5\xbd\xd6", "\xb6\xab\xb7\xe7\xc2\xb7"};
const char* const kStates[] = {"\xd5\xfd\xb3\xa3", "\xcd\xa3\xd3\xc3", "\xc7\xb7\xb7\xd1", "\xcf\xfa\xbb\xa7"};

}  // namespace

BigReply::BigReply(int rows, int columns, uint32_t replyHandle) {
    // One generator feeds all cells, so a draw added or removed changes the values that follow it.
    Lcg rng{20240601};
    // An estimate of 11 bytes a cell, to avoid regrowth while appending: 200,000 rows of 10
    // columns reserve 22,001,024 bytes.
    m_result.reserve(qsizetype(rows) * columns * 11 + 1024);
    // The table is the column count, the titles, then the cells row by row; no row count is
    // written.
    wire::AppendU32(m_result, uint32_t(columns));
    for (int c = 0; c < columns; ++c) wire::AppendCell(m_result, "\xc1\xd0" + std::to_string(c));  // "列<c>"
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            std::string s;
            // Tables wider than ten columns repeat the kinds.
            switch (c % 10) {
            case 0: s = std::to_string(100000 + r); break;                        // customer number
            case 1:                                                               // name
                s = kSurnames[rng.Below(18)];
                s += kGiven[rng.Below(18)];
                if (rng.Below(2)) s += kGiven[rng.Below(18)];
                break;
            case 2: s = kStreets[rng.Below(6)] + std::to_string(rng.Below(300)); break;  // address
            case 3: s = "2024-" + std::to_string(1 + rng.Below(12)) + "-" + std::to_string(1 + rng.Below(28)); break;
            // Adding 10 keeps the fraction at two digits, 10 to 99.
            case 4: s = std::to_string(rng.Below(100000)) + "." + std::to_string(10 + rng.Below(90)); break;
            case 5: s = kStates[rng.Below(4)]; break;
            case 6: s = std::to_string(rng.Below(10000)); break;                  // meter reading
            case 7: s = std::to_string(rng.Below(100)); break;                    // book number
            case 8: s = rng.Below(3) ? "" : std::to_string(rng.Below(1000000)); break;  // phone part, often empty
            default: s = kSurnames[rng.Below(18)]; break;                         // reader
            }
            wire::AppendCell(m_result, s);
        }
    }
    m_message = ServerWire::DataReply(replyHandle, 1, kRequestCode, m_result);
    // Each frame loses its 4-byte length word.
    for (const QByteArray& frame : ServerWire::Fragment(m_message, kChannel, ServerWire::kMaxFragmentBytes))
        m_payloads.push_back(frame.mid(4));
}

std::vector<std::string_view> BigReply::TextKeys() const {
    const ResultSet rs(m_result.constData(), int(m_result.size()));
    std::vector<Cell> cells(size_t(rs.ColumnCount()));
    std::vector<std::string_view> keys;
    ResultSet::RowCursor cursor(rs);
    while (cursor.Next(cells.data())) {
        const Cell& c = cells[size_t(TextColumn())];
        // The view is made from the cell's data pointer, not from the cell, which the next step
        // overwrites. The keys point into m_result and must not outlive it.
        keys.emplace_back(c.data, size_t(c.length));
    }
    return keys;
}

int BigReply::PassOverCells(const char* data, int length, uint64_t* sum) {
    const ResultSet rs(data, length);
    std::vector<Cell> cells(size_t(rs.ColumnCount()));
    ResultSet::RowCursor cursor(rs);
    int rows = 0;
    while (cursor.Next(cells.data())) {
        // An empty cell adds nothing and its data is not read. The cell "100000" adds 55: length 6
        // plus 49 for '1'. The sum is added to, so the caller sets its start value.
        for (const Cell& c : cells) *sum += uint64_t(c.length) + (c.length ? uint8_t(c.data[0]) : 0);
        ++rows;
    }
    return rows;
}
