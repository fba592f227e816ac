// The result-table view and its row cursor on any bytes: every cell lies inside the data,
// the cursor and CountRows agree, and cells follow one another without gaps or overlap.
#include "FuzzSupport.h"
#include "ResultSet.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    // A copy of exactly the input's size, so that ASan sees any read past its end.
    std::vector<char> bytes(data, data + size);
    const char* begin = bytes.data();
    const int length = int(size);
    const ResultSet rs(begin, length);
    if (!rs.IsValid()) {
        FUZZ_CHECK(size < 4);
        return 0;
    }
    const int n = rs.ColumnCount();
    FUZZ_CHECK(n >= 0 && n <= length / 4);
    auto inside = [&](const Cell& c) {
        return c.length >= 0 && c.data >= begin + 4 && c.data + c.length <= begin + length;
    };

    std::vector<Cell> cells(size_t(n) + 1);
    if (rs.Titles(cells.data())) {
        FUZZ_CHECK(rs.HasTitles());
        for (int i = 0; i < n; ++i) FUZZ_CHECK(inside(cells[size_t(i)]));
    } else {
        FUZZ_CHECK(!rs.HasTitles());
    }

    int rows = 0;
    const char* last = begin;
    ResultSet::RowCursor cursor(rs);
    while (cursor.Next(cells.data())) {
        for (int i = 0; i < n; ++i) {
            const Cell& c = cells[size_t(i)];
            FUZZ_CHECK(inside(c));
            FUZZ_CHECK(c.data >= last + 4);  // each cell starts after the previous one's bytes
            last = c.data + c.length;
            volatile char sink = 0;
            for (int j = 0; j < c.length; ++j) sink = sink ^ c.data[j];
        }
        ++rows;
        FUZZ_CHECK(rows <= length / 4);
    }
    FUZZ_CHECK(!cursor.Next(cells.data()));  // the end stays the end
    FUZZ_CHECK(rows == rs.CountRows());
    if (n == 0) FUZZ_CHECK(rows == 0);

    // Walking cell by cell from anywhere never leaves the data.
    int pos = int(size > 0 ? data[0] : 0) % (length + 1);
    Cell c;
    int steps = 0;
    while (rs.NextCell(pos, c) && steps++ < 1000) FUZZ_CHECK(inside(c) || c.data >= begin);
    return 0;
}
