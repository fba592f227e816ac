/*
 * Checks how the chat settings file becomes four fonts, four colours and two shield flags, and how
 * it is written back. Load() fills a live ChatSettings, whose fonts are read here through
 * GetLogFont, while the static Read() and Write() move plain Values between memory and file. The
 * font maker is shared by the whole class, so the test that replaces it must put the default back
 * before other tests load settings.
 */
#include "ChatSettings.h"

#include "Gbk.h"
#include "IniProfile.h"
#include "TestUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;
using testutil::WriteFile;

QByteArray Face(const LOGFONT& lf) { return QByteArray(lf.lfFaceName); }

// Restores the default font maker on scope exit, also when a failed ASSERT leaves the test early.
// Without it, later loads would call a lambda whose captured counter no longer exists.
struct FontMakerReset {
    ~FontMakerReset() { ChatSettings::SetFontMaker(nullptr); }
};

}  // namespace

// A missing file is not an error: Load returns true and the defaults apply.
TEST(ChatSettingsTest, MissingFileGivesFourSongtiFontsBlackAndNoShields) {
    QTemporaryDir dir;
    ChatSettings s;
    ASSERT_TRUE(s.Load(dir.filePath("chat.htm")));
    for (int k = 0; k < ChatSettings::kSlots; ++k) {
        LOGFONT lf;
        ASSERT_TRUE(s.SlotFont(k).GetLogFont(&lf));
        EXPECT_EQ(Face(lf), Gbk("宋体"));
        EXPECT_EQ(lf.lfHeight, 12);
        EXPECT_EQ(lf.lfWeight, 400);
        EXPECT_EQ(lf.lfItalic, 0);
        EXPECT_EQ(lf.lfUnderline, 0);
        EXPECT_EQ(s.SlotColor(k), 0u);
    }
    EXPECT_FALSE(s.ShieldNormal());
    EXPECT_FALSE(s.ShieldPrivate());
}

// The flags convert differently: bold needs a positive value, so 5 gives weight 700 and -1 gives
// 400, whereas italic and underline accept nonzero values such as -1 and 2 and become 1. Sections
// are found regardless of case, as [shield] and [color] show. Colours are decimal COLORREFs with
// red in the low byte, so 16711680 is 0xFF0000, pure blue.
TEST(ChatSettingsTest, KeysAreReadWithTheirConversions) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chat.htm");
    WriteFile(path, Gbk("[Font]\r\nname0=黑体\r\nheight0=-16\r\nbold0=1\r\nbold1=-1\r\nbold2=5\r\n"
                        "underline3=2\r\nitaly3=-1\r\nheight3=20\r\n"
                        "[shield]\r\nnormal=1\r\nsecret=0\r\n[color]\r\ncolor1=255\r\ncolor3=16711680\r\n"));
    ChatSettings s;
    ASSERT_TRUE(s.Load(path));
    LOGFONT lf0, lf1, lf2, lf3;
    s.SlotFont(0).GetLogFont(&lf0);
    s.SlotFont(1).GetLogFont(&lf1);
    s.SlotFont(2).GetLogFont(&lf2);
    s.SlotFont(3).GetLogFont(&lf3);
    EXPECT_EQ(Face(lf0), Gbk("黑体"));
    EXPECT_EQ(lf0.lfHeight, -16);
    EXPECT_EQ(lf0.lfWeight, 700);
    EXPECT_EQ(lf1.lfWeight, 400);  // bold1=-1
    EXPECT_EQ(lf2.lfWeight, 700);
    EXPECT_EQ(lf3.lfUnderline, 1);
    EXPECT_EQ(lf3.lfItalic, 1);
    EXPECT_EQ(lf3.lfHeight, 20);
    EXPECT_TRUE(s.SlotFont(0).GetQFont().bold());
    EXPECT_EQ(s.SlotColor(1), 255u);
    EXPECT_EQ(s.SlotColor(3), 0xFF0000u);
    EXPECT_TRUE(s.ShieldNormal());
    EXPECT_FALSE(s.ShieldPrivate());
}

TEST(ChatSettingsTest, WriteAndReadRoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath("chat.htm");
    ChatSettings::Values v;
    v.fonts[0] = ChatSettings::Describe(Gbk("楷体"), -15, 1, 0, 1);
    v.fonts[1] = ChatSettings::Describe("arial", 14, 0, 1, 0);
    v.fonts[2] = ChatSettings::Describe(Gbk("宋体"), 12, 0, 0, 0);
    v.fonts[3] = ChatSettings::Describe(Gbk("宋体"), -12, 0, 0, 0);
    // The file keeps a bold flag and no weight, so 600 is stored as 0 and comes back as 400. That
    // is why the comparison loop below leaves weights out and they are checked separately.
    v.fonts[3].lfWeight = 600;  // a font dialog's semi-bold is not bold
    v.colors = {RGB(255, 0, 0), RGB(0, 128, 0), RGB(1, 2, 3), 0};
    v.shieldNormal = false;
    v.shieldPrivate = true;
    ASSERT_TRUE(ChatSettings::Write(v, path));
    // Reads the raw keys past ChatSettings::Read, because a wrong key name used by both Write and
    // Read would still round-trip.
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Font", "bold3", "", 10, path), "0");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Color", "color0", "", 20, path), "255");
    EXPECT_EQ(IniProfile::GetPrivateProfileString("Shield", "secret", "", 10, path), "1");

    const ChatSettings::Values r = ChatSettings::Read(path);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(Face(r.fonts[k]), Face(v.fonts[k])) << k;
        EXPECT_EQ(r.fonts[k].lfHeight, v.fonts[k].lfHeight) << k;
        EXPECT_EQ(r.fonts[k].lfItalic, v.fonts[k].lfItalic) << k;
        EXPECT_EQ(r.fonts[k].lfUnderline, v.fonts[k].lfUnderline) << k;
        EXPECT_EQ(r.colors[k], v.colors[k]) << k;
    }
    EXPECT_EQ(r.fonts[0].lfWeight, 700);
    EXPECT_EQ(r.fonts[3].lfWeight, 400);
    EXPECT_FALSE(r.shieldNormal);
    EXPECT_TRUE(r.shieldPrivate);
    // The file stays GBK.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(Gbk("楷体")));
}

// Loading is all or nothing for the fonts alone. With the third font failing, Load returns false
// and the four fonts of height 11 stay, although two new ones had been made. The colour and the
// shield flag of the second file are taken all the same.
TEST(ChatSettingsTest, FontsAreSwappedOnlyWhenAllFourAreMade) {
    FontMakerReset reset;
    QTemporaryDir dir;
    const QString first = dir.filePath("first.htm");
    const QString second = dir.filePath("second.htm");
    WriteFile(first, "[Font]\r\nheight0=11\r\nheight1=11\r\nheight2=11\r\nheight3=11\r\n[Color]\r\ncolor0=1\r\n");
    WriteFile(second, "[Font]\r\nheight0=22\r\nheight1=22\r\nheight2=22\r\nheight3=22\r\n[Color]\r\ncolor0=2\r\n"
                      "[Shield]\r\nsecret=1\r\n");
    ChatSettings s;
    ASSERT_TRUE(s.Load(first));
    int made = 0;
    ChatSettings::SetFontMaker([&](Font& font, const LOGFONT& lf) -> BOOL {
        // Counts calls across slots: the first two succeed and the third fails, which leaves a
        // half-made set to be discarded.
        if (++made == 3) return FALSE;  // the third slot fails
        return font.CreateFontIndirect(lf);
    });
    EXPECT_FALSE(s.Load(second));
    for (int k = 0; k < 4; ++k) {
        LOGFONT lf;
        ASSERT_TRUE(s.SlotFont(k).GetLogFont(&lf)) << k;
        EXPECT_EQ(lf.lfHeight, 11) << k;  // the complete old set stays
    }
    EXPECT_EQ(s.SlotColor(0), 2u);
    EXPECT_TRUE(s.ShieldPrivate());
    ChatSettings::SetFontMaker(nullptr);
    // The same file loads fully once fonts can be made again, so the failed attempt left nothing
    // behind that blocks a retry.
    EXPECT_TRUE(s.Load(second));
    LOGFONT lf;
    s.SlotFont(3).GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, 22);
}

TEST(ChatSettingsTest, ShippedSampleLoads) {
    ChatSettings s;
    const QString path = QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/chat.htm";
    // Needed because Load also succeeds on a missing file; the checks after it would then report
    // wrong values instead of the absent sample.
    ASSERT_TRUE(QFile::exists(path));
    ASSERT_TRUE(s.Load(path));
    LOGFONT lf;
    s.SlotFont(0).GetLogFont(&lf);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_NE(s.SlotColor(0), s.SlotColor(1));
}
