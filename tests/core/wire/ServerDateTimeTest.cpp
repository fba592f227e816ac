// The one reader of the date-and-time cells the server sends.
#include "ServerDateTime.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* text;
    QDateTime expected;  // invalid: does not read
};

// An omitted time means midnight. An impossible date here would give an invalid QDateTime, which
// silently turns the row into one that expects a refusal.
QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

}  // namespace

// The accepted rows share one shape: a four-digit year, month and day of one or two digits, the
// same separator twice, then optionally hours and minutes with or without seconds. Spaces around
// the text are ignored, and 2023-02-29 is refused although its digits are well formed, because
// that year has no such day.
TEST(ServerDateTime, ReadsDatesWithAnOptionalTimeOfDay) {
    const Case cases[] = {
        {"2009-03-05", At(2009, 3, 5)},
        {"2009-3-5", At(2009, 3, 5)},
        {"2009/3/5", At(2009, 3, 5)},
        {"2009-3-5 8:07", At(2009, 3, 5, 8, 7)},
        {"2009-03-05 08:07:09", At(2009, 3, 5, 8, 7, 9)},
        {"2009-3-5   23:59:59", At(2009, 3, 5, 23, 59, 59)},
        {"  2024-02-29 0:0:0  ", At(2024, 2, 29)},
        {"2009-3-5 ", At(2009, 3, 5)},
        // Does not read.
        {"", {}},
        {"   ", {}},
        {"2009", {}},
        {"2009-3", {}},
        {"2009-3/5", {}},
        {"2009.3.5", {}},
        {"2009-13-1", {}},
        {"2023-02-29", {}},
        {"2009-0-5", {}},
        {"0-1-1", {}},
        {"12009-1-1", {}},
        {"2009-001-05", {}},
        {"2009-3-5 24:00", {}},
        {"2009-3-5 12:60", {}},
        {"2009-3-5 12:30:60", {}},
        {"2009-3-5 12", {}},
        {"2009-3-5 12:", {}},
        {"2009-3-5 12:30:", {}},
        {"2009-3-5T12:30", {}},
        {"2009-3-5 12:30 PM", {}},
        {"2009-3-5x", {}},
        {"昨天", {}},
        {"-2009-3-5", {}},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> read = ServerDateTime::Read(QByteArray(c.text));
        if (c.expected.isValid()) {
            // ASSERT ends the test on an empty optional, since the next line dereferences it.
            ASSERT_TRUE(read.has_value()) << c.text;
            EXPECT_EQ(*read, c.expected) << c.text;
        } else {
            EXPECT_FALSE(read.has_value()) << c.text;
        }
    }
    // Differs from the date read below, so a returned fallback cannot pass for a parsed value.
    const QDateTime fallback = At(2001, 1, 1, 1, 1, 1);
    EXPECT_EQ(ServerDateTime::ReadOr("坏", fallback), fallback);
    EXPECT_EQ(ServerDateTime::ReadOr("2002-2-2", fallback), At(2002, 2, 2));
}
