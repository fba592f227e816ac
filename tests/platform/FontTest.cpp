#include "Font.h"

#include "GbkText.h"

#include <QFontInfo>
#include <gtest/gtest.h>

TEST(Font, WindowsFacesAreSubstitutedByInstalledOnes) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"宋体", "WenQuanYi Zen Hei"},
        {"SimSun", "WenQuanYi Zen Hei"},
        {"微软雅黑", "WenQuanYi Zen Hei"},
        {"", "WenQuanYi Zen Hei"},
        {"arial", "DejaVu Sans"},
        {"Arial", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        const QFont font = MakeFont(QString::fromUtf8(c.face), 12, 400);
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family)) << c.face;
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << c.face << ": really installed";
    }
}

TEST(Font, HeightWeightAndStyle) {
    const QFont bold = MakeFont(QStringLiteral("宋体"), 16, 700, false, true);
    EXPECT_EQ(bold.pixelSize(), 16);
    EXPECT_EQ(bold.weight(), QFont::Bold);
    EXPECT_TRUE(bold.underline());
    EXPECT_FALSE(bold.italic());
    const QFont normal = MakeFont(QStringLiteral("宋体"), -12, 0, true);
    EXPECT_EQ(normal.pixelSize(), 12) << "the height's sign does not matter";
    EXPECT_EQ(normal.weight(), QFont::Normal) << "weight 0 is normal";
    EXPECT_TRUE(normal.italic());
}

TEST(Font, LogFontRoundTripKeepsTheGbkFace) {
    const QByteArray face("\xCB\xCE\xCC\xE5");  // 宋体
    Font font;
    EXPECT_TRUE(font.IsNull());
    ASSERT_TRUE(font.CreateFont(12, 0, 0, 0, FW_BOLD, 0, 1, 1, 0, 0, 0, 0, 0, face));
    EXPECT_FALSE(font.IsNull());
    LOGFONT lf;
    ASSERT_TRUE(font.GetLogFont(&lf));
    EXPECT_EQ(lf.lfHeight, 12);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(QByteArray(lf.lfFaceName), face);
    EXPECT_EQ(font.GetQFont().family(), QString("WenQuanYi Zen Hei"));
    EXPECT_TRUE(font.GetQFont().strikeOut());

    Font copy;
    ASSERT_TRUE(copy.CreateFontIndirect(lf));
    EXPECT_EQ(copy.GetQFont(), font.GetQFont());

    // A face longer than the field is cut at a whole character.
    Font longFace;
    longFace.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QByteArray(40, '\xB0'));
    longFace.GetLogFont(&lf);
    EXPECT_EQ(QByteArray(lf.lfFaceName).size(), 30);
    font.DeleteObject();
    EXPECT_TRUE(font.IsNull());
    EXPECT_FALSE(font.GetLogFont(&lf));
}
