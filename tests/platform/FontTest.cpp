/*
 * Checks that font requests in the Windows manner (face name, height, weight, LOGFONT) end up as
 * the intended Qt fonts. MakeFont is tested directly, and the Font class through CreateFont,
 * GetLogFont and GetQFont, with GBK bytes as the face name. The results depend on the fonts
 * fontconfig finds, so one test compares that list with a fixed set of files; the expected
 * families and pixel widths elsewhere rest on it. The last test lends out the application font,
 * which the whole process shares, and compares the state before, during and after the loan. A
 * QApplication must exist, because widgets are built and text is measured.
 */
#include "Font.h"

#include "GbkText.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

// Counts the font changes Qt announces to widgets.
class FontChangeCounter : public QObject {
public:
    // One total for all the objects the filter is installed on; it is not reset, so a test reads
    // it as the sum since installation.
    int changes = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Both kinds count: ApplicationFontChange announces a new application font, FontChange a
        // change to the widget's own font.
        if (watched->isWidgetType() && (e->type() == QEvent::FontChange || e->type() == QEvent::ApplicationFontChange)) {
            ++changes;
        }
        // False lets the event go on to the widget, so counting does not alter how it reacts.
        return false;
    }
};

}  // namespace

TEST(Font, WindowsFacesAreSubstitutedByInstalledOnes) {
    struct Case {
        const char* face;
        const char* family;
    } cases[] = {
        {"宋体", "AR PL UMing CN"},
        {"SimSun", "AR PL UMing CN"},
        {"新宋体", "AR PL UMing CN"},
        {"微软雅黑", "WenQuanYi Zen Hei"},
        {"黑体", "WenQuanYi Zen Hei"},
        {"", "WenQuanYi Zen Hei"},
        // Liberation Sans has Arial's metrics (fonts-liberation2, which the suite's fonts hold).
        {"arial", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Times New Roman", "Liberation Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
    };
    for (const Case& c : cases) {
        const QFont font = MakeFont(QString::fromUtf8(c.face), 12, 400);
        EXPECT_EQ(font.family(), QString::fromUtf8(c.family)) << c.face;
        // QFont::family() merely repeats the requested name, even if no such font exists.
        // QFontInfo reports the font that was matched, so a substitute that is not installed fails
        // here.
        EXPECT_EQ(QFontInfo(font).family(), QString::fromUtf8(c.family)) << c.face << ": really installed";
    }
}

TEST(Font, TheSuiteSeesOnlyTheFontsThatInstallDepsInstalls) {
    // Whatever else the machine (or the user's own font folders) holds: an office suite's
    // Liberation or Carlito, another CJK face. tests/scripts runs this with such a font added.
    const QStringList ours = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",     "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",         "/usr/share/fonts/truetype/arphic/uming.ttc",
    };
    Font::SubstituteFamily(QStringLiteral("Arial"));  // fontconfig read as the client reads it
    // A pattern with no properties matches every font; the object set then limits what is returned
    // for each to its file path.
    FcPattern* any = FcPatternCreate();
    FcObjectSet* files = FcObjectSetBuild(FC_FILE, nullptr);
    FcFontSet* listed = FcFontList(nullptr, any, files);
    ASSERT_NE(listed, nullptr);
    QStringList seen;
    for (int i = 0; i < listed->nfont; ++i) {
        FcChar8* file = nullptr;
        if (FcPatternGetString(listed->fonts[i], FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to the pattern, so it is copied into a QString before the font
            // set is destroyed below.
            seen << QString::fromUtf8(reinterpret_cast<const char*>(file));
        }
    }
    FcFontSetDestroy(listed);
    FcObjectSetDestroy(files);
    FcPatternDestroy(any);
    // A .ttc collection holds several faces and is listed once for each, all with the same path.
    seen.removeDuplicates();
    // The comparison runs both ways: first nothing beyond the expected files, then none of them
    // absent.
    for (const QString& file : seen) {
        const bool liberation2 = file.startsWith(QStringLiteral("/usr/share/fonts/truetype/liberation2/Liberation"));
        EXPECT_TRUE(ours.contains(file) || liberation2) << file.toStdString() << " is not one of the suite's fonts";
    }
    EXPECT_TRUE(seen.contains(QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf")))
        << "fonts-liberation2 is not installed (scripts/install-deps installs it)";
    for (const QString& file : ours) EXPECT_TRUE(seen.contains(file)) << file.toStdString() << " is missing";
}

TEST(Font, TheSongStandInHasTheOriginalsHalfWidthDigits) {
    // At 12 px the original face's half-width glyphs are 6 px: a date is 60 px, as the
    // templates' narrow date pickers expect.
    const QFontMetrics song(MakeFont(QStringLiteral("宋体"), 12, 400));
    // Ten half-width characters of 6 px each: 10 x 6 = 60.
    EXPECT_EQ(song.horizontalAdvance(QStringLiteral("2026-12-15")), 60);
    EXPECT_EQ(song.horizontalAdvance(QStringLiteral("0000-00-00")), 60);
    // A width alone could come from a fallback font; inFont rules that out.
    EXPECT_TRUE(song.inFont(QChar(0x5F20))) << "张 is drawn by the face itself";
    // Two full-width characters of 12 px each: 2 x 12 = 24.
    EXPECT_EQ(song.horizontalAdvance(QStringLiteral("张三")), 24);
}

TEST(Font, TheBackgroundStartLeavesFacesAndGbkTextAsBefore) {
    // The start-up reads the font configuration and opens the GBK converters on a thread of its
    // own; text converted meanwhile and a face looked up after it come out as always.
    Font::LoadConfigurationInBackground();
    const QByteArray song("\xCB\xCE\xCC\xE5");  // 宋体
    // Nothing waits for the background thread; repeating the conversions gives them a chance to
    // overlap with its work.
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(GbkText::ToUnicode(song), QStringLiteral("宋体"));
        ASSERT_EQ(GbkText::FromUnicode(QStringLiteral("宋体")), song);
    }
    Font font;
    ASSERT_TRUE(font.CreateFont(12, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, song));
    EXPECT_EQ(font.GetQFont().family(), QString("AR PL UMing CN"));
    EXPECT_EQ(font.GetQFont().styleStrategy(), QFont::NoAntialias) << "a 12 px Song face is drawn from its bitmaps";
}

TEST(Font, HeightWeightAndStyle) {
    // After height and weight come italic and underline, so this asks for underline without
    // italic.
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
    // Built from a plain char pointer, the QByteArray ends at the first NUL, so this also relies
    // on the field being terminated.
    EXPECT_EQ(QByteArray(lf.lfFaceName), face);
    EXPECT_EQ(font.GetQFont().family(), QString("AR PL UMing CN"));
    EXPECT_TRUE(font.GetQFont().strikeOut());

    Font copy;
    ASSERT_TRUE(copy.CreateFontIndirect(lf));
    EXPECT_EQ(copy.GetQFont(), font.GetQFont());

    // A face longer than the field is cut at a whole character.
    Font longFace;
    // Forty 0xB0 bytes are twenty two-byte GBK characters. GDI's face field has 32 bytes, 31
    // without the terminator; a cut there would split the sixteenth character, so 30 bytes
    // (fifteen characters) remain.
    longFace.CreateFont(12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, QByteArray(40, '\xB0'));
    longFace.GetLogFont(&lf);
    EXPECT_EQ(QByteArray(lf.lfFaceName).size(), 30);
    font.DeleteObject();
    EXPECT_TRUE(font.IsNull());
    EXPECT_FALSE(font.GetLogFont(&lf));
}

TEST(Font, ALoanGivesTheApplicationFontBackAndTouchesNoOtherWindow) {
    const QFont app = QGuiApplication::font();
    const QFont song = MakeFont(QStringLiteral("宋体"), 12, 400);
    // If the two fonts were equal, lending one would change nothing and the checks below would
    // prove nothing.
    ASSERT_NE(song, app);
    QWidget other;
    auto* shown = new QLabel(QStringLiteral("Quillora"), &other);
    other.show();
    // The message box and label class fonts are recorded before the loan, as the reference for the
    // last two checks.
    const QFont boxFont = QMessageBox(QMessageBox::Warning, "t", "x").font();
    const QFont labelClassFont = QApplication::font("QLabel");
    FontChangeCounter counter;
    // Installed after show(), so events from showing the window are not counted.
    other.installEventFilter(&counter);
    shown->installEventFilter(&counter);
    // Declared after its parent window, so it is destroyed first and detaches itself; in the
    // opposite order the window would delete the label and this pointer would delete it again.
    std::unique_ptr<QLabel> madeMeanwhile;
    {
        // The loan lasts as long as this object: the closing brace ends it, and the checks after
        // the block see the font given back.
        const Font::ApplicationFontLoan loan(song);
        const QFont lent;  // what a new text layout starts from
        EXPECT_EQ(lent.family(), song.family());
        EXPECT_EQ(lent.pixelSize(), song.pixelSize());
        EXPECT_EQ(lent.styleStrategy(), song.styleStrategy());
        EXPECT_EQ(QFontInfo(lent).family(), QFontInfo(song).family());
        madeMeanwhile = std::make_unique<QLabel>(QStringLiteral("0"), &other);
    }
    other.removeEventFilter(&counter);
    shown->removeEventFilter(&counter);

    EXPECT_EQ(QGuiApplication::font(), app);
    // Equality compares the fonts' attributes; isCopyOf also demands that both share the same
    // internal data.
    EXPECT_TRUE(QGuiApplication::font().isCopyOf(app)) << "the very same font is given back";
    EXPECT_EQ(QGuiApplication::font().resolveMask(), app.resolveMask());
    EXPECT_EQ(QFont(), app);
    EXPECT_EQ(counter.changes, 0) << "no window that was there was told of a font change";
    EXPECT_EQ(shown->font(), other.font());
    EXPECT_EQ(madeMeanwhile->font(), other.font()) << "a child made meanwhile takes its parent's font";
    // The resolve mask records which attributes were set explicitly instead of inherited. Matching
    // its sibling's mask shows that the loan pinned nothing on the new label.
    EXPECT_EQ(madeMeanwhile->font().resolveMask(), shown->font().resolveMask());
    EXPECT_EQ(QApplication::font("QLabel"), labelClassFont);
    EXPECT_EQ(QMessageBox(QMessageBox::Warning, "t", "x").font(), boxFont) << "message boxes look as before";
}
