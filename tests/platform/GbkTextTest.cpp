#include "GbkText.h"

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
