#include "GbkText.h"
#include "SheetReading.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

TEST(GbkText, KnownBytesBothWays) {
    EXPECT_EQ(GbkText::FromUnicode(QStringLiteral(u"宋体")), QByteArray("\xCB\xCE\xCC\xE5"));
    EXPECT_EQ(GbkText::FromUnicode(QStringLiteral(u"登录")), QByteArray("\xB5\xC7\xC2\xBC"));
    EXPECT_EQ(GbkText::ToUnicode(QByteArray("\xB5\xC7\xC2\xBC")), QStringLiteral(u"登录"));
    EXPECT_EQ(GbkText::FromUnicode(QStringLiteral(u"€")), QByteArray("\x80"));
    EXPECT_EQ(GbkText::ToUnicode(QByteArray("abc")), QStringLiteral("abc"));
}

TEST(GbkText, BadBytesAndUnmappableCharacters) {
    // A lone lead byte at the end cannot be decoded; the rest still is.
    EXPECT_EQ(GbkText::ToUnicode(QByteArray("ab\xB5")), QString("ab") + QChar(0xFFFD));
    // An emoji (a surrogate pair) has no GBK form: one '?' for the whole character.
    EXPECT_EQ(GbkText::FromUnicode(QString::fromUtf8("a\xF0\x9F\x98\x80" "b")), QByteArray("a?b"));
}

TEST(GbkText, CutNeverSplitsACharacter) {
    // "a" + 登 + 录: bytes a B5 C7 C2 BC
    const QByteArray s("a\xB5\xC7\xC2\xBC");
    struct Case { int max; int expected; } cases[] = {
        {0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 5}, {-1, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkText::CutToBytes(s, c.max).size(), c.expected) << "max " << c.max;
    }
    // 47 ASCII bytes then a double-byte character across byte 48: cut to 47.
    QByteArray across = QByteArray(47, 'x') + "\xB5\xC7";
    EXPECT_EQ(GbkText::CutToBytes(across, 48), QByteArray(47, 'x'));
}

TEST(GbkText, TheSheetReadersEncoderConvertsAsTheClientDoes) {
    // The sheet reader has no Qt: its UTF-8 to GBK must give what the client's way through
    // UTF-16 gives, for every text a workbook can hold.
    const char* const texts[] = {
        "SJHM", "户名", "欠费名单", "a€b", "半角ｶﾅ", "€", "a\xF0\x9F\x98\x80" "b", "\xE2\x82\xAC\xE2\x82\xAC",
        "ÄÖÜ äöü ß", "Ελληνικά", "한국어", "\xEF\xBB\xBF" "bom", "a\xEF\xBB\xBF" "b", "\xEF\xBB\xBF\xEF\xBB\xBF", "\xEF\xBF\xBF", "\xF4\x8F\xBF\xBF", "tab\there",
        "", "\xE4\xB8\x80" "\xF0\xA0\x80\x80" "\xE4\xB8\x80",
    };
    SheetReading::GbkEncoder encoder;
    for (const char* text : texts) {
        std::string out;
        encoder.Append(text, std::strlen(text), &out);
        EXPECT_EQ(QByteArray::fromStdString(out), GbkText::FromUnicode(QString::fromUtf8(text))) << text;
    }
}

TEST(GbkText, TheSheetReaderLowersOnlyAsciiLetters) {
    // 乊 in GBK is 81 59: its second byte looks like a 'Y' and stays as it is.
    QByteArray name = GbkText::FromUtf8("Sheet乊户名ABC") + "Z";
    ASSERT_TRUE(name.contains("\x81\x59"));
    SheetReading::AsciiLower(name.data(), size_t(name.size()));
    EXPECT_EQ(name, GbkText::FromUtf8("sheet乊户名abc") + "z");
    QByteArray pair("\x81" "A" "B", 3);  // a lead byte takes the next byte with it
    SheetReading::AsciiLower(pair.data(), size_t(pair.size()));
    EXPECT_EQ(pair, QByteArray("\x81" "A" "b", 3));
}
