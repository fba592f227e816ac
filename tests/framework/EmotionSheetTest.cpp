/*
 * Checks how a bitmap of emotion pictures is cut into cells and how the settings file beside it is
 * read. The file gives the grid, the size of the picker and one tip per cell; the part of a tip
 * from its last slash is the code of that cell. Cells are numbered row by row from 0, and the same
 * numbering links a tip, a cut picture and a point under the mouse. Most tests use a small painted
 * sheet or a temporary folder, while the first one reads the sample in the run folder.
 */
#include "EmotionSheet.h"

#include "AppPaths.h"
#include "Gbk.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;
using testutil::WriteFile;

// A 3 x 2 sheet of 10 x 8 cells, each cell filled with its own colour.
QImage ColourSheet(int horizontal = 3, int vertical = 2, int w = 10, int h = 8) {
    // With the defaults the sheet is 30 x 16 pixels and has cells 0 to 5.
    QImage sheet(horizontal * w, vertical * h, QImage::Format_RGB32);
    for (int n = 0; n < horizontal * vertical; ++n) {
        // The painter lives for one cell only, so none is still active on the sheet when it is
        // returned.
        QPainter p(&sheet);
        // Cell 4 gets column 1, row 1 and the colour (80, 175, 28). The colours stay in 0..255 up
        // to n = 12, so a larger sheet would need another formula.
        p.fillRect((n % horizontal) * w, (n / horizontal) * h, w, h, QColor(20 * n, 255 - 20 * n, 7 * n));
    }
    return sheet;
}

}  // namespace

TEST(EmotionSheetTest, ShippedSampleIsAWholeGridWithACodeForEveryCell) {
    const QString dir = QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/";
    const EmotionSheet::Grid g = EmotionSheet::ReadGrid(dir + "emotion.htm");
    ASSERT_TRUE(g.IsUsable());
    const QImage sheet = EmotionSheet::LoadPicture(dir + "emotion.bmp");
    ASSERT_FALSE(sheet.isNull());
    // Equality, not just enough room: the cells must cover the bitmap without a rest at the right
    // or the bottom.
    EXPECT_EQ(sheet.width(), g.horizontal * g.cellWidth);
    EXPECT_EQ(sheet.height(), g.vertical * g.cellHeight);
    const Size picker = EmotionSheet::ReadPickerSize(dir + "emotion.htm");
    EXPECT_EQ(picker.cx, sheet.width());
    EXPECT_EQ(picker.cy, sheet.height());
    const QList<QByteArray> tips = EmotionSheet::ReadTips(g.CellCount(), dir + "emotion.htm");
    ASSERT_EQ(tips.size(), g.CellCount());
    for (int n = 0; n < tips.size(); ++n) {
        // The codes count up with the cells: cell 0 has /1000, cell 1 has /1001.
        EXPECT_EQ(EmotionSheet::CodeFromTip(tips[n]), "/" + QByteArray::number(1000 + n));
        EXPECT_FALSE(EmotionSheet::CutCell(sheet, g, n).isNull()) << n;
    }
    EXPECT_EQ(tips[0], Gbk("微笑/1000"));
}

TEST(EmotionSheetTest, CellsAreCutRowByRow) {
    const QImage sheet = ColourSheet();
    const EmotionSheet::Grid g{10, 8, 3, 2};
    // Cell 4 lies in column 4 % 3 = 1 and row 4 / 3 = 1, so its corners are sheet pixels (10, 8)
    // and (19, 15).
    for (int n = 0; n < 6; ++n) {
        const QImage cell = EmotionSheet::CutCell(sheet, g, n);
        ASSERT_EQ(cell.size(), QSize(10, 8)) << n;
        EXPECT_EQ(cell.pixel(0, 0), sheet.pixel((n % 3) * 10, (n / 3) * 8)) << n;
        EXPECT_EQ(cell.pixel(9, 7), sheet.pixel((n % 3) * 10 + 9, (n / 3) * 8 + 7)) << n;
    }
}

// A cell that does not lie wholly inside both the grid and the bitmap gives a null image. In the 4
// x 3 grid, cell 3 would start at x = 30, just past the 30 pixel wide sheet. The huge cells check
// that the position is not computed with an overflow that lands inside again.
TEST(EmotionSheetTest, NoPictureOutsideTheGridOrTheBitmap) {
    const QImage sheet = ColourSheet();
    struct Case {
        const char* name;
        EmotionSheet::Grid grid;
        int cell;
    } cases[] = {
        {"first cell", {10, 8, 3, 2}, 0},
        {"last cell", {10, 8, 3, 2}, 5},
        {"one past the grid", {10, 8, 3, 2}, 6},
        {"far past the grid", {10, 8, 3, 2}, 8999},
        {"negative cell", {10, 8, 3, 2}, -1},
        {"Horizontal 0", {10, 8, 0, 2}, 0},
        {"Horizontal -1", {10, 8, -1, 2}, 0},
        {"Vertical 0", {10, 8, 3, 0}, 0},
        {"width missing", {-1, 8, 3, 2}, 0},
        {"grid larger than the bitmap", {10, 8, 4, 3}, 3},
        {"last row beyond the bitmap", {10, 8, 3, 3}, 6},
        {"cells larger than the bitmap", {100, 100, 1, 1}, 0},
        {"huge cells", {0x7FFFFFFF, 0x7FFFFFFF, 2, 2}, 3},
    };
    // Matched to the cases by index, so a new case needs its entry at the same place here.
    const bool expected[] = {true, true, false, false, false, false, false, false, false, false, false, false, false};
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(!EmotionSheet::CutCell(sheet, cases[i].grid, cases[i].cell).isNull(), expected[i]) << cases[i].name;
    }
    EXPECT_TRUE(EmotionSheet::CutCell(QImage(), {10, 8, 3, 2}, 0).isNull());
}

TEST(EmotionSheetTest, CellUnderAPointExcludesRightAndBottomEdges) {
    const EmotionSheet::Grid g{10, 8, 3, 2};
    EXPECT_EQ(EmotionSheet::CellAt(g, {0, 0}), 0);
    EXPECT_EQ(EmotionSheet::CellAt(g, {9, 7}), 0);
    EXPECT_EQ(EmotionSheet::CellAt(g, {10, 7}), 1);
    EXPECT_EQ(EmotionSheet::CellAt(g, {9, 8}), 3);
    // Column 29 / 10 = 2 and row 15 / 8 = 1 give cell 1 * 3 + 2 = 5. One pixel further, x = 30 or
    // y = 16, is outside.
    EXPECT_EQ(EmotionSheet::CellAt(g, {29, 15}), 5);
    EXPECT_EQ(EmotionSheet::CellAt(g, {30, 0}), -1);
    EXPECT_EQ(EmotionSheet::CellAt(g, {0, 16}), -1);
    EXPECT_EQ(EmotionSheet::CellAt(g, {-1, 0}), -1);
    EXPECT_EQ(EmotionSheet::CellAt({10, 8, 0, 2}, {1, 1}), -1);
}

TEST(EmotionSheetTest, TipsStopAtTheFirstEmptyOneAndAtTheGrid) {
    QTemporaryDir dir;
    const QString path = dir.filePath("emotion.htm");
    // Tip2 is empty, so Tip3 is not reached although it has text. The width, height and grid keys
    // are left out on purpose for the checks of -1 below.
    WriteFile(path, Gbk("[emotion]\r\nTip0=a/1000\r\nTip1=b/1001\r\nTip2=\r\nTip3=d/1003\r\n"));
    EXPECT_EQ(EmotionSheet::ReadTips(6, path).size(), 2);
    EXPECT_EQ(EmotionSheet::ReadTips(1, path).size(), 1);
    EXPECT_TRUE(EmotionSheet::ReadTips(0, path).isEmpty());
    const EmotionSheet::Grid missing = EmotionSheet::ReadGrid(path);
    EXPECT_EQ(missing.cellWidth, -1);
    EXPECT_EQ(missing.horizontal, -1);
    EXPECT_EQ(EmotionSheet::ReadPickerSize(path), (Size{-1, -1}));
}

// Blanks after the code are dropped, and a tip without a slash has an empty code.
TEST(EmotionSheetTest, CodeIsTheTipFromItsLastSlash) {
    EXPECT_EQ(EmotionSheet::CodeFromTip(Gbk("大笑/1003")), "/1003");
    EXPECT_EQ(EmotionSheet::CodeFromTip(Gbk("大笑/1003   ")), "/1003");
    EXPECT_EQ(EmotionSheet::CodeFromTip("a/b/1007"), "/1007");
    EXPECT_EQ(EmotionSheet::CodeFromTip(Gbk("没有斜线")), "");
    EXPECT_EQ(EmotionSheet::CodeFromTip(""), "");
}

TEST(EmotionSheetTest, CellPictureReadsTheFilesOfTheRunFolder) {
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("source");
    // The override is global to the program, so it is taken back at the end for the tests that
    // follow.
    AppPaths::SetExeFolderOverride(dir.path());
    EXPECT_TRUE(EmotionSheet::CellPicture(0).isNull());  // nothing there yet
    ColourSheet().save(dir.filePath("source/emotion.bmp"), "BMP");
    EXPECT_TRUE(EmotionSheet::CellPicture(0).isNull());  // no grid yet
    WriteFile(dir.filePath("source/emotion.htm"), "[emotion]\r\nwidth=10\r\nheight=8\r\nHorizontal=3\r\nVertical=2\r\n");
    // Works after two failed calls with the same folder, so a failure must not be remembered.
    EXPECT_EQ(EmotionSheet::CellPicture(4).size(), QSize(10, 8));
    EXPECT_TRUE(EmotionSheet::CellPicture(6).isNull());
    AppPaths::SetExeFolderOverride(QString());
}
