/*
 * Checks the text that goes into SQL statements: quoted literals, clipped plain text and date
 * literals. Quote shortens the source bytes to a limit first and then doubles each quote, so the
 * result can be longer than the limit. The default limits seen here are 48, 498 and 4998 source
 * bytes, and the cut respects two-byte GBK characters.
 */
#include "SqlLiteral.h"

#include <QDate>
#include <QTime>

#include <gtest/gtest.h>

TEST(SqlLiteral, QuoteCutsFirstThenDoublesQuotes) {
    EXPECT_EQ(SqlQuote("it's"), QByteArray("'it''s'"));
    EXPECT_EQ(SqlQuote(""), QByteArray("''"));
    EXPECT_EQ(SqlQuote(QByteArray(60, 'a')), "'" + QByteArray(48, 'a') + "'");
    // The limit counts bytes before doubling: all 48 quotes survive and become 96.
    EXPECT_EQ(SqlQuote(QByteArray(48, '\'')), "'" + QByteArray(96, '\'') + "'");
    EXPECT_EQ(SqlQuoteLong(QByteArray(600, 'b')).size(), 498 + 2);
    EXPECT_EQ(SqlQuoteMemo(QByteArray(6000, 'c')).size(), 4998 + 2);
}

TEST(SqlLiteral, QuotedSizeIsTheSizeOfTheQuotedText) {
    const QByteArray texts[] = {"", "it's", QByteArray(60, 'a'), QByteArray(48, '\''), QByteArray(47, 'x') + "\xB5\xC7" + "tail",
                                QByteArray(46, 'x') + "\xB5\xC7'", QByteArray("ab\0''cd", 7), QByteArray(47, '\'') + "\xB5\xC7"};
    for (const QByteArray& text : texts) {
        // Limits 0 and 1 put the cut at the very start of the text, where off-by-one errors in the
        // size would show.
        for (const int limit : {SqlLiteral::kShort, SqlLiteral::kLong, 0, 1}) {
            EXPECT_EQ(SqlLiteral::QuotedSize(text, limit), SqlLiteral::Quote(text, limit).size()) << text.toHex().constData() << " " << limit;
        }
    }
}

TEST(SqlLiteral, CutNeverSplitsAGbkCharacter) {
    // 47 ASCII bytes then 登 (B5 C7) across byte 48: the character is dropped whole.
    QByteArray text = QByteArray(47, 'x') + "\xB5\xC7" + "tail";
    EXPECT_EQ(SqlQuote(text), "'" + QByteArray(47, 'x') + "'");
    EXPECT_EQ(ClipText(text), QByteArray(47, 'x'));
    // 46 + 2 bytes end exactly at 48, so the character stays and only the z goes.
    QByteArray fits = QByteArray(46, 'x') + "\xB5\xC7";
    EXPECT_EQ(ClipText(fits + "z"), fits);
}

TEST(SqlLiteral, ClipKeepsQuotesAsTheyAre) {
    EXPECT_EQ(ClipText("O'Brien"), QByteArray("O'Brien"));
    EXPECT_EQ(ClipTextLong(QByteArray(500, 'q')).size(), 498);
    // An existing pair is not taken as already escaped: each quote doubles, so two become four.
    EXPECT_EQ(SqlLiteral::DoubleQuotes("a'b''c"), QByteArray("a''b''''c"));
}

TEST(SqlLiteral, DaysHaveNoLeadingZerosAndTakeTheGivenTime) {
    EXPECT_EQ(SqlLiteral::Day(QDate(2009, 5, 7), "0:0:0"), QByteArray("'2009-5-7 0:0:0'"));
    EXPECT_EQ(SqlLiteral::Day(QDate(2024, 12, 31), "23:59:59"), QByteArray("'2024-12-31 23:59:59'"));
    EXPECT_EQ(SqlLiteral::Day(QDate(2010, 10, 1), "0:0:1"), QByteArray("'2010-10-1 0:0:1'"));
    EXPECT_EQ(SqlLiteral::DateTime(QDate(2009, 3, 5), QTime(8, 0, 7)), QByteArray("'2009-3-5 8:0:7'"));
    EXPECT_EQ(SqlLiteral::DateTime(QDate(2024, 12, 31), QTime(23, 59, 59)), QByteArray("'2024-12-31 23:59:59'"));
}
