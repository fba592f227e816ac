#include "ResultSet.h"

#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::CellBytes;
using testutil::U32;

QByteArray Table(uint32_t n, const std::vector<QByteArray>& cells) {
    QByteArray out = U32(n);
    for (const auto& c : cells) out += CellBytes(c);
    return out;
}

}  // namespace

TEST(ResultSet, TrailingPartialRowIsNotARow) {
    // N = 3, titles + 7 data cells: two rows, the seventh cell ignored.
    QByteArray t = Table(3, {"id", "a", "b", "1", "x", "y", "2", "p", "q", "3"});
    ResultSet rs(t.constData(), int(t.size()));
    ASSERT_TRUE(rs.IsValid());
    EXPECT_EQ(rs.ColumnCount(), 3);
    EXPECT_EQ(rs.CountRows(), 2);
    Cell cells[3];
    ResultSet::RowCursor cur(rs);
    ASSERT_TRUE(cur.Next(cells));
    EXPECT_EQ(cells[1].bytes(), QByteArray("x"));
    ASSERT_TRUE(cur.Next(cells));
    EXPECT_EQ(cells[0].bytes(), QByteArray("2"));
    EXPECT_FALSE(cur.Next(cells));
}

TEST(ResultSet, HostileLengthsNeverReadPastTheEnd) {
    QByteArray titlesOnly = Table(2, {"id", "name"});
    ResultSet empty(titlesOnly.constData(), int(titlesOnly.size()));
    EXPECT_TRUE(empty.HasTitles());
    EXPECT_EQ(empty.CountRows(), 0);

    // A cell announcing more bytes than remain stops the reading.
    QByteArray bad = Table(2, {"id", "name", "1"}) + U32(1000) + "abc";
    ResultSet rs(bad.constData(), int(bad.size()));
    EXPECT_EQ(rs.CountRows(), 0);

    // Titles running past the end: valid count, no titles, no rows.
    QByteArray cut = U32(5) + CellBytes("id");
    ResultSet noTitles(cut.constData(), int(cut.size()));
    EXPECT_FALSE(noTitles.HasTitles());
    EXPECT_EQ(noTitles.CountRows(), 0);

    // An absurd column count is bounded by what the bytes can hold.
    QByteArray huge = U32(0xFFFFFFFFu) + CellBytes("x");
    ResultSet h(huge.constData(), int(huge.size()));
    EXPECT_LE(h.ColumnCount(), huge.size() / 4);
    EXPECT_EQ(h.CountRows(), 0);

    ResultSet none(nullptr, 0);
    EXPECT_FALSE(none.IsValid());
    QByteArray three("abc");
    EXPECT_FALSE(ResultSet(three.constData(), 3).IsValid());
}
