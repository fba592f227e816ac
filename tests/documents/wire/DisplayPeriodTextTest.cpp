// The display period's texts as the server writes them into the announcement's cells 13 and 14,
// read by the announcement pages: outside bytes.
#include "ServerDateTime.h"

#include <QDateTime>

#include <gtest/gtest.h>

// Each text goes through ServerDateTime::Read: a row with a valid date must give exactly that
// value, and a row left as {} must give nothing. Missing times and seconds count as zero, and a
// fraction is dropped, not rounded, so 23:59:59.997 stays at 23:59:59 on the same day. Mixed
// separators, impossible dates, hour 24 and trailing characters refuse the whole text.
TEST(DisplayPeriodText, TextsTheServerWrites) {
    const struct {
        const char* text;
        QDateTime expected;  // invalid: not read
    } cases[] = {
        {"2009-3-5 8:0:0", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0))},
        {"2009-03-05 08:00:00", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0))},
        {"2009/3/5 8:00:07", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 7))},
        {"2009-03-05 23:59:59.997", QDateTime(QDate(2009, 3, 5), QTime(23, 59, 59))},
        {"2009-3-5", QDateTime(QDate(2009, 3, 5), QTime(0, 0, 0))},
        {"  2012-2-29 0:0:0 ", QDateTime(QDate(2012, 2, 29), QTime(0, 0, 0))},
        {"2009-3-5  8:0:0", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0))},
        {"2009-3-5 8:0", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0))},
        {"\t2009-3-5 8:0:0\r\n", QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0))},
        {"", {}},
        {"abc", {}},
        {"2009-2-29", {}},
        {"2009-13-1", {}},
        {"2009-3-5 24:0:0", {}},
        {"2009-3/5", {}},
        {"2009-3-5 8:0:0x", {}},
        {"20090-3-5", {}},
        {"2009-3-5 8:0:0.", {}},
        {"2009-3-5 8:0.5", {}},
        {"2009-3-5 8:0:0.1234567890", {}},
        {"-2009-3-5", {}},
    };
    for (const auto& c : cases) {
        const std::optional<QDateTime> read = ServerDateTime::Read(c.text);
        // A row's {} makes a default QDateTime, which is invalid, so this test picks the branch.
        if (c.expected.isValid()) {
            // Stops the test on an empty result, which the next line would dereference.
            ASSERT_TRUE(read.has_value()) << c.text;
            EXPECT_EQ(*read, c.expected) << c.text;
        } else {
            EXPECT_FALSE(read.has_value()) << c.text;
        }
    }
}
