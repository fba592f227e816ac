// The pictures follow the rules of the code that paints them: strip layout, transparent
// colours, sizes that fit the bars, pieces that meet without seams.
#include "SkinLibrary.h"
#include "SkinNames.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class SkinArtTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_SKIN_RCC))); }
    void TearDown() override { SkinLibrary::Unload(); }

    static QImage Cell(const QImage& strip, int state) {
        int w = strip.width() / 4;
        return strip.copy(state * w, 0, w, strip.height());
    }
};

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kYellow = 0xFFFFFF00u;  // COLORREF 0x00FFFF: red and green full, blue 0

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST_F(SkinArtTest, FourStateStripsHaveFourDistinctCells) {
    std::vector<const char*> strips(skinnames::kFourState.begin(), skinnames::kFourState.end());
    strips.push_back(skinnames::kComboButton);
    strips.push_back(skinnames::kFindButton);
    for (const char* name : strips) {
        SCOPED_TRACE(name);
        QImage strip = SkinLibrary::Bitmap(name);
        ASSERT_FALSE(strip.isNull());
        EXPECT_EQ(strip.width() % 4, 0);
        EXPECT_GE(strip.width() / 4, 8);
        QImage normal = Cell(strip, 0), hover = Cell(strip, 1), pressed = Cell(strip, 2), disabled = Cell(strip, 3);
        EXPECT_NE(normal, hover);
        EXPECT_NE(normal, pressed);
        EXPECT_NE(hover, pressed);
        EXPECT_NE(normal, disabled);
    }
}

TEST_F(SkinArtTest, ImageListPicturesAreSixteenSquareOnAWhiteKey) {
    for (const char* name : skinnames::kImageList) {
        SCOPED_TRACE(name);
        QImage img = SkinLibrary::Bitmap(name);
        ASSERT_EQ(img.size(), QSize(16, 16));
        int white = 0, ink = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) (img.pixel(x, y) == kWhite ? white : ink)++;
        // Background keyed out with white, a real picture on it.
        EXPECT_EQ(img.pixel(0, 0), kWhite);
        EXPECT_GE(white, 16);
        EXPECT_GE(ink, 40);
    }
    // Thirteen different pictures.
    QList<QImage> seen;
    for (const char* name : skinnames::kImageList) {
        QImage img = SkinLibrary::Bitmap(name);
        for (const QImage& other : seen) EXPECT_NE(img, other) << name;
        seen << img;
    }
}

TEST_F(SkinArtTest, TreeItemPicturesUseTheWhiteKeyToo) {
    for (const char* name : {"IDB_TREE_ICON1", "IDB_TREE_ICON2"}) {
        SCOPED_TRACE(name);
        QImage img = SkinLibrary::Bitmap(name);
        ASSERT_EQ(img.size(), QSize(16, 16));
        EXPECT_EQ(img.pixel(0, 0), kWhite);
        EXPECT_EQ(img.pixel(15, 15), kWhite);
        EXPECT_NE(img.pixel(8, 8), kWhite);
    }
}

TEST_F(SkinArtTest, ExpandButtonsAreElevenSquareOnTheYellowMask) {
    QImage expand = SkinLibrary::Bitmap("IDB_TREE_EXPAND");
    QImage collapse = SkinLibrary::Bitmap("IDB_TREE_COLLAPSE");
    ASSERT_EQ(expand.size(), QSize(11, 11));
    ASSERT_EQ(collapse.size(), expand.size());
    EXPECT_NE(expand, collapse);
    for (const QImage& img : {expand, collapse}) {
        int masked = 0;
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 11; ++x) {
                QRgb v = img.pixel(x, y);
                if (v == kYellow) {
                    ++masked;
                    continue;
                }
                // No blended fringe: a pixel is either the mask or clearly not it.
                EXPECT_GT(Distance(v, kYellow), 120) << x << "," << y;
            }
        }
        EXPECT_EQ(img.pixel(0, 0), kYellow);
        EXPECT_EQ(img.pixel(10, 10), kYellow);
        EXPECT_NE(img.pixel(5, 5), kYellow);
        EXPECT_GE(masked, 20);
    }
    // "+" for a collapsed item (the first bitmap), "-" for an expanded one.
    EXPECT_NE(expand.pixel(5, 3), collapse.pixel(5, 3));
    EXPECT_EQ(expand.pixel(3, 5), collapse.pixel(3, 5));
}

TEST_F(SkinArtTest, LauncherPiecesFitTheBarAndTileWithoutSeams) {
    const int barHeight = 77;  // the main window gives the launcher bar 77 pixels
    QImage left = SkinLibrary::Bitmap("IDB_T_BK_L");
    QImage left2 = SkinLibrary::Bitmap("IDB_T_BK_L2");
    QImage mid = SkinLibrary::Bitmap("IDB_T_BK_M");
    QImage right = SkinLibrary::Bitmap("IDB_T_BK_R");
    for (const QImage& piece : {left, left2, mid, right}) EXPECT_EQ(piece.height(), barHeight);
    EXPECT_EQ(left.size(), left2.size());
    EXPECT_NE(left, left2);  // the connection light shows the link state
    for (int y = 0; y < barHeight; ++y) {
        SCOPED_TRACE(y);
        QRgb m = mid.pixel(0, y);
        EXPECT_EQ(mid.pixel(mid.width() - 1, y), m);
        EXPECT_EQ(left.pixel(left.width() - 1, y), m);
        EXPECT_EQ(left2.pixel(left2.width() - 1, y), m);
        EXPECT_LE(Distance(right.pixel(0, y), m), 6);
    }
    // Module buttons sit at y 22 on the bar: their resting cell carries the bar's own rows.
    for (const char* name : {"IDB_BTN_KHDA", "IDB_BTN_YYSF", "IDB_BTN_EXIT"}) {
        QImage normal = Cell(SkinLibrary::Bitmap(name), 0);
        EXPECT_LE(normal.height(), barHeight - 22) << name;
        for (int y = 0; y < normal.height(); ++y) EXPECT_EQ(normal.pixel(0, y), mid.pixel(0, 22 + y)) << name;
    }
    // System buttons at y 3, 12 x 12 dialog units.
    for (const char* name : {"IDB_SYS_MIN", "IDB_SYS_MAX", "IDB_SYS_CLOSE"}) {
        QImage normal = Cell(SkinLibrary::Bitmap(name), 0);
        EXPECT_EQ(normal.size(), QSize(18, 18)) << name;
        EXPECT_EQ(normal.pixel(0, 0), mid.pixel(0, 3)) << name;
    }
}

TEST_F(SkinArtTest, StatusBarPiecesFitTheBar) {
    const int statusHeight = 29;
    QImage left = SkinLibrary::Bitmap("IDB_B_BK_L");
    QImage mid = SkinLibrary::Bitmap("IDB_B_BK_M");
    QImage right = SkinLibrary::Bitmap("IDB_B_BK_R");
    for (const QImage& piece : {left, mid, right}) EXPECT_EQ(piece.height(), statusHeight);
    // The grip square at the right end is as wide as the bar is high.
    EXPECT_EQ(right.width(), statusHeight);
    for (int y = 0; y < statusHeight; ++y) {
        EXPECT_EQ(mid.pixel(0, y), mid.pixel(mid.width() - 1, y));
        EXPECT_EQ(left.pixel(left.width() - 1, y), mid.pixel(0, y));
        EXPECT_EQ(right.pixel(0, y), mid.pixel(0, y));
    }
}

TEST_F(SkinArtTest, ModuleBorderPiecesAgree) {
    QSize lt = SkinLibrary::BitmapSize("IDB_SUB_L_T_BK"), lm = SkinLibrary::BitmapSize("IDB_SUB_L_M_BK"),
          lb = SkinLibrary::BitmapSize("IDB_SUB_L_B_BK"), tl = SkinLibrary::BitmapSize("IDB_SUB_T_L_BK"),
          tm = SkinLibrary::BitmapSize("IDB_SUB_T_M_BK"), bm = SkinLibrary::BitmapSize("IDB_SUB_B_M_BK"),
          rt = SkinLibrary::BitmapSize("IDB_SUB_R_T_BK"), rm = SkinLibrary::BitmapSize("IDB_SUB_R_M_BK"),
          rb = SkinLibrary::BitmapSize("IDB_SUB_R_B_BK"), brand = SkinLibrary::BitmapSize("IDB_MY_BRAND");
    EXPECT_EQ(lt.width(), lm.width());
    EXPECT_EQ(lb.width(), lm.width());
    EXPECT_EQ(rt.width(), rm.width());
    EXPECT_EQ(rb.width(), rm.width());
    EXPECT_EQ(lt.height(), tm.height());
    EXPECT_EQ(tl.height(), tm.height());
    EXPECT_EQ(rt.height(), tm.height());
    EXPECT_EQ(lb.height(), bm.height());
    EXPECT_EQ(rb.height(), bm.height());
    // Tool buttons (50 x 14 dialog units at y 27) sit in the top band, above the content.
    QSize tool = SkinLibrary::BitmapSize("IDB_TOOL_MODIFY_BAT");
    EXPECT_GE(tm.height(), 40 + tool.height());
    // The title piece spans the left pane (180 pixels) and the brand fits in the band.
    EXPECT_EQ(tl.width(), 180);
    EXPECT_LE(brand.height(), tm.height());
    // The title band continues from the title piece into the stretched middle piece.
    QImage tlImg = SkinLibrary::Bitmap("IDB_SUB_T_L_BK");
    QImage tmImg = SkinLibrary::Bitmap("IDB_SUB_T_M_BK");
    for (int y = 25; y < tm.height(); ++y) EXPECT_EQ(tlImg.pixel(tl.width() - 1, y), tmImg.pixel(0, y)) << y;
    // Tool buttons at rest carry the band's rows where they sit.
    QImage toolCell = Cell(SkinLibrary::Bitmap("IDB_TOOL_MODIFY_BAT"), 0);
    EXPECT_EQ(toolCell.pixel(0, 0), tmImg.pixel(0, 40));
}

TEST_F(SkinArtTest, StretchedPiecesAreUniformAlongTheStretch) {
    // Pieces stretched sideways must not change along x; those stretched up and down not along y.
    for (const char* name : {"IDB_SUB_T_M_BK", "IDB_SUB_B_M_BK", "IDB_DLG_COLORTITLE", "IDB_LISTHEADER_N",
                             "IDB_LISTHEADER_D", "IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_TREE_ITEM_M"}) {
        QImage img = SkinLibrary::Bitmap(name);
        for (int y = 0; y < img.height(); ++y)
            for (int x = 1; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), img.pixel(0, y)) << name;
    }
    for (const char* name : {"IDB_SUB_L_M_BK", "IDB_SUB_R_M_BK"}) {
        QImage img = SkinLibrary::Bitmap(name);
        for (int y = 1; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y), img.pixel(x, 0)) << name;
    }
    // Header separators become a one-pixel line.
    EXPECT_EQ(SkinLibrary::BitmapSize("IDB_LISTHEADER_SEP").width(), 1);
    EXPECT_EQ(SkinLibrary::BitmapSize("IDB_LISTHEADER_SEP2").width(), 1);
}

TEST_F(SkinArtTest, LoginBackgroundIsLightWhereTheDialogDrawsDarkText) {
    QImage bk = SkinLibrary::Bitmap("IDB_LOGIN_BK");
    ASSERT_EQ(bk.size(), QSize(432, 300));
    // Clock (dark 0x251703 text) at (24, 45), brand (0x161616) centred at y 4, text lines
    // (RGB(131, 136, 149)) from y 228: all on light ground.
    auto light = [&](QRect r) {
        for (int y = r.top(); y <= r.bottom(); y += 3)
            for (int x = r.left(); x <= r.right(); x += 3)
                if (qGray(bk.pixel(x, y)) < 200) return false;
        return true;
    };
    EXPECT_TRUE(light(QRect(24, 45, 180, 36)));
    EXPECT_TRUE(light(QRect(160, 4, 112, 20)));
    EXPECT_TRUE(light(QRect(24, 228, 384, 54)));
    // Behind the two edits and the login button: plain white.
    for (QRect r : {QRect(144, 150, 168, 21), QRect(144, 183, 168, 21), QRect(327, 150, 66, 54)})
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) ASSERT_EQ(bk.pixel(x, y), kWhite) << x << "," << y;
    // The login button's corners blend with that white.
    QImage ok = Cell(SkinLibrary::Bitmap("IDB_LOGIN_OK"), 0);
    EXPECT_EQ(ok.size(), QSize(66, 54));
    EXPECT_EQ(ok.pixel(0, 0), kWhite);
}

TEST_F(SkinArtTest, FlowBackgroundIsLargeEnoughForTheNineSteps) {
    QImage bk = SkinLibrary::Bitmap("IDB_YK_FLOW_BK");
    EXPECT_GE(bk.width(), 740);
    EXPECT_GE(bk.height(), 336);
}

}  // namespace
