/*
 * Checks the table that carries results, from filling it to its bytes and back. On the wire it is
 * a column count, then titles and cells, each led by its length, with no row count. The reader
 * therefore has to derive the rows from the bytes that follow the titles, and refuses a table
 * whose cells do not fill the last row.
 */
#include "ResultSetBuilder.h"

#include "GbkText.h"
#include "TestWireBytes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using testutil::CellBytes;
using testutil::U32;

}  // namespace

TEST(ResultSetBuilder, WireBytesAreCountTitlesThenRowsInGbk) {
    ResultSetBuilder t(QStringList{QStringLiteral("id"), QStringLiteral(u"姓名")});
    t.AddRow({QStringLiteral("10001"), QStringLiteral(u"张明")});
    // A null string is written like an empty one, as a cell of length 0.
    t.AddRow({QStringLiteral("7"), QString()});
    const QByteArray expected = U32(2) + CellBytes("id") + CellBytes("\xD0\xD5\xC3\xFB") + CellBytes("10001") +
                                CellBytes("\xD5\xC5\xC3\xF7") + CellBytes("7") + CellBytes("");
    EXPECT_EQ(t.ToWire(), expected);
    EXPECT_EQ(t.ColumnCount(), 2);
    EXPECT_EQ(t.RowCount(), 2);
    EXPECT_EQ(t.Cell(0, 1), QStringLiteral(u"张明"));
    EXPECT_EQ(t.Title(1), QStringLiteral(u"姓名"));
}

TEST(ResultSetBuilder, ShortRowsArePaddedLongRowsRefused) {
    ResultSetBuilder t(QStringList{"a", "b", "c"});
    t.AddRow({"1"});
    EXPECT_EQ(t.Rows().first(), (QList<QByteArray>{"1", "", ""}));
    // A row that is too long is refused as a whole: the count below stays 1.
    EXPECT_THROW(t.AddRow({"1", "2", "3", "4"}), std::invalid_argument);
    EXPECT_EQ(t.RowCount(), 1);
}

// The leading blanks of the text belong to the message and must not be trimmed.
TEST(ResultSetBuilder, OutcomeRowHoldsNumberTitleText) {
    const ResultSetBuilder t = ResultSetBuilder::Outcome(-1, QStringLiteral(u"提示"), QStringLiteral(u"  操作失败!"));
    ASSERT_EQ(t.ColumnCount(), 3);
    ASSERT_EQ(t.RowCount(), 1);
    EXPECT_EQ(t.CellGbk(0, 0), QByteArray("-1"));
    EXPECT_EQ(t.Cell(0, 1), QStringLiteral(u"提示"));
    EXPECT_EQ(t.Cell(0, 2), QStringLiteral(u"  操作失败!"));
}

TEST(ResultSetBuilder, ReadsBackWhatItWrites) {
    ResultSetBuilder t(QStringList{"id", "text"});
    // AddRowGbk takes the bytes as they are, even where they are not valid GBK. The length 3 is
    // given because a C string would end at the leading zero byte.
    t.AddRowGbk({"1", QByteArray("\x00\xFF\x81", 3)});
    t.AddRow({"2", QStringLiteral(u"水费")});
    ResultSetBuilder back;
    ASSERT_TRUE(ResultSetBuilder::FromWire(t.ToWire(), &back));
    EXPECT_EQ(back, t);

    ResultSetBuilder empty(QStringList{"id"});
    // Reads into the table that still holds two rows, so the reader must replace the old contents
    // and not add to them.
    ASSERT_TRUE(ResultSetBuilder::FromWire(empty.ToWire(), &back));
    EXPECT_EQ(back.ColumnCount(), 1);
    EXPECT_EQ(back.RowCount(), 0);
}

// Each case breaks one rule of the format. With 0 columns, bytes behind the count cannot be
// divided into rows. A huge count must fail because its titles are not there.
TEST(ResultSetBuilder, StrictReaderRefusesBrokenTables) {
    const QByteArray good = U32(2) + CellBytes("a") + CellBytes("b") + CellBytes("1") + CellBytes("2");
    struct Case { const char* what; QByteArray bytes; } cases[] = {
        {"nothing", QByteArray()},
        {"count only partly there", U32(2).left(3)},
        {"a title missing", U32(2) + CellBytes("a")},
        {"a trailing partial row", good + CellBytes("3")},
        {"a cell running past the end", U32(1) + CellBytes("a") + U32(10) + "abc"},
        {"a huge column count", U32(0xFFFFFFFF) + CellBytes("a")},
        {"bytes behind a table of no columns", U32(0) + "x"},
    };
    for (const auto& c : cases) {
        ResultSetBuilder out;
        EXPECT_FALSE(ResultSetBuilder::FromWire(c.bytes, &out)) << c.what;
    }
    // The counterpart: the unbroken bytes the trailing case is built on are accepted, as 2 titles
    // and 1 row.
    ResultSetBuilder out;
    EXPECT_TRUE(ResultSetBuilder::FromWire(good, &out));
    EXPECT_EQ(out.RowCount(), 1);
}
