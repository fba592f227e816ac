#include "CRuntime.h"

#include <gtest/gtest.h>

#include <QList>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstdint>
#include <limits>

TEST(CRuntime, AtoiFollowsTheCLibrary) {
    struct Case { const char* text; int32_t expected; } cases[] = {
        {"0", 0},
        {"42", 42},
        {"  \t\n\v\f\r17", 17},
        {"+8", 8},
        {"-8", -8},
        {"12abc", 12},
        {"3.9", 3},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-5", 0},
        {"- 5", 0},
        {"007", 7},
        {"1 2", 1},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", INT32_MAX},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
        {"-99999999999999999999999999x", INT32_MIN},
        {"\xB5\xC7" "5", 0},  // a hanzi is not a blank
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRuntime::Atoi(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_EQ(CRuntime::Atoi(QByteArray(c.text)), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(CRuntime::Atoi(static_cast<const char*>(nullptr)), 0);
    // An embedded NUL ends the text as it does for a C string.
    EXPECT_EQ(CRuntime::Atoi(QByteArray("12\0" "34", 5)), 12);
}

TEST(CRuntime, AtofReadsTheLeadingNumber) {
    struct Case { const char* text; double expected; } cases[] = {
        {"1.5", 1.5},
        {"  -2.25xyz", -2.25},
        {"+.5", 0.5},
        {"1e3", 1000.0},
        {"12,5", 12.0},
        {"abc", 0.0},
        {"", 0.0},
        {"100.10", 100.10},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(CRuntime::Atof(c.text), c.expected) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(CRuntime::Atof(QByteArray(c.text)), c.expected) << '"' << c.text << '"';
    }
    EXPECT_EQ(CRuntime::Atof(static_cast<const char*>(nullptr)), 0.0);
}

TEST(CRuntime, AtofIgnoresTheUsersLocale) {
    // Under a locale with a decimal comma, "3.75" must still read as 3.75. Build one privately
    // when none is installed (glibc reads LOCPATH at each setlocale call).
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray oldPath = qgetenv("LOCPATH");
    const bool haveLocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    if (!haveLocale) {
        const QString target = dir.path() + "/de_DE.UTF-8";
        ASSERT_EQ(QProcess::execute("localedef", {"-i", "de_DE", "-f", "UTF-8", target}), 0)
            << "localedef could not build de_DE.UTF-8";
        qputenv("LOCPATH", dir.path().toLocal8Bit());
        ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    }
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    EXPECT_DOUBLE_EQ(std::strtod("3,75", nullptr), 3.75);  // the C library itself now reads commas

    EXPECT_DOUBLE_EQ(CRuntime::Atof("3.75"), 3.75);
    EXPECT_DOUBLE_EQ(CRuntime::Atof("3,75"), 3.0);

    std::setlocale(LC_NUMERIC, "C");
    if (oldPath.isNull()) qunsetenv("LOCPATH"); else qputenv("LOCPATH", oldPath);
}

TEST(CRuntime, TrimBlanksTakesSpacesOnly) {
    const struct {
        QByteArray text;
        QByteArray trimmed;
    } cases[] = {
        {"", ""}, {"   ", ""}, {"  12 ", "12"}, {"a b", "a b"}, {"\t12 ", "\t12"}, {" 12\r\n", "12\r\n"},
        {"\xD5\xC5 ", "\xD5\xC5"},  // 张: a trail byte is never taken for a blank
        {" \xA1\xA1 ", "\xA1\xA1"},  // the full-width space is a character, not a blank
    };
    for (const auto& c : cases) EXPECT_EQ(CRuntime::TrimBlanks(c.text), c.trimmed) << c.text.toStdString();
}

TEST(CRuntime, MbsCmpComparesUnsignedBytes) {
    struct Case { QByteArray a; QByteArray b; int sign; } cases[] = {
        {"abc", "abc", 0},
        {"abc", "abd", -1},
        {"abd", "abc", 1},
        {"ab", "abc", -1},
        {"", "", 0},
        {"", "a", -1},
        {"z", "\xB0\xA1", -1},               // ASCII sorts before any hanzi
        {"\xB0\xA1", "\xB0\xA2", -1},        // 啊 before 阿 (GBK code order)
        {"\xB3\xC2", "\xD5\xC5", -1},        // 陈 (chen) before 张 (zhang)
        {"\xCD\xF5", "\xC0\xEE", 1},         // 王 (wang) after 李 (li)
        {"A", "a", -1},
    };
    for (const auto& c : cases) {
        const int r = CRuntime::MbsCmp(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.a.toHex().constData() << " vs " << c.b.toHex().constData();
    }
    // Sorting with it gives the order the users know: by pinyin for common hanzi.
    QList<QByteArray> names{"\xD5\xC5\xC8\xFD", "\xC0\xEE\xCB\xC4", "\xB3\xC2\xCE\xE5", "Zoe"};
    std::sort(names.begin(), names.end(),
              [](const QByteArray& a, const QByteArray& b) { return CRuntime::MbsCmp(a, b) < 0; });
    EXPECT_EQ(names, (QList<QByteArray>{"Zoe", "\xB3\xC2\xCE\xE5", "\xC0\xEE\xCB\xC4", "\xD5\xC5\xC8\xFD"}));
}

TEST(CRuntime, MbsUpperLeavesTrailBytesAlone) {
    struct Case { QByteArray in; QByteArray out; } cases[] = {
        {"abcXYZ123", "ABCXYZ123"},
        {"", ""},
        // 0x81 0x61 is one double-byte character whose trail looks like 'a'.
        {"\x81" "a", "\x81" "a"},
        {"a\x81" "ab", "A\x81" "aB"},
        {"\xB5\xC7z", "\xB5\xC7Z"},
        // A lone lead byte at the end is just a byte.
        {"x\xB5", "X\xB5"},
        // Bytes above 0x7F that are not lead bytes, and non-letters, stay.
        {"\x80" "a{}", "\x80" "A{}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CRuntime::MbsUpper(c.in), c.out) << c.in.toHex().constData();
    }
}

TEST(CRuntime, NoCaseComparisons) {
    EXPECT_TRUE(CRuntime::EqualsNoCase("Abc", "aBC"));
    EXPECT_TRUE(CRuntime::EqualsNoCase("", ""));
    EXPECT_FALSE(CRuntime::EqualsNoCase("abc", "abcd"));
    EXPECT_TRUE(CRuntime::EqualsNoCase("\xB5\xC7x", "\xB5\xC7X"));
    // The trail byte 'a' of 0x81 0x61 is not folded: it differs from 0x81 'A'.
    EXPECT_FALSE(CRuntime::EqualsNoCase("\x81" "a", "\x81" "A"));

    EXPECT_TRUE(CRuntime::StartsWithNoCase("Hello", "hE"));
    EXPECT_TRUE(CRuntime::StartsWithNoCase("Hello", ""));
    EXPECT_TRUE(CRuntime::StartsWithNoCase("\xB5\xC7\xC2\xBC", "\xB5\xC7"));
    EXPECT_FALSE(CRuntime::StartsWithNoCase("He", "Hello"));
    EXPECT_FALSE(CRuntime::StartsWithNoCase("\x81" "ab", "\x81" "A"));
    EXPECT_FALSE(CRuntime::StartsWithNoCase("xHello", "hello"));
}
