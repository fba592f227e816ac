/*
 * Runs the emoticon picker on its own, without a chat room, and checks its result code and the
 * emoticon code it leaves in m_result. Pick places the picker, installs a hook that plays the
 * user's part while the dialog is open, and returns what DoModal gives. Whatever depends on the
 * live window is therefore checked inside the hook, and the outcome after Pick returns. IDOK alone
 * does not mean that an emoticon was chosen, as Enter gives it with an empty result.
 */
#include "AppPaths.h"
#include "Comm_Emotion.h"
#include "Dialog.h"
#include "GbkText.h"
#include "SkinLibrary.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The emoticon settings hold Chinese tips in GBK, so test files are written through this rather
// than as UTF-8.
QByteArray Gbk(const char* utf8) { return GbkText::FromUnicode(QString::fromUtf8(utf8)); }
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// The centre of a cell of the shipped 24 x 24 grid, 8 cells a row.
Point Centre(int cell) { return Point{(cell % 8) * 24 + 12, (cell / 8) * 24 + 12}; }

// Runs a picker placed above a button at (100, 300) with `act` answering it; its result code.
int Pick(Comm_Emotion& picker, const std::function<void(Comm_Emotion&)>& act, int* opened = nullptr) {
    // 192 x 96 is the whole grid, 8 x 24 by 4 x 24; its bottom edge lies on the button's top at y
    // = 300.
    picker.m_placement = Rect{100, 300 - 96, 100 + 192, 300};
    // Must be in place before DoModal, which does not return until the dialog ends; it is removed
    // when Pick returns.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (opened) ++*opened;
        act(static_cast<Comm_Emotion&>(d));
    });
    return picker.DoModal();
}

}  // namespace

TEST(Comm_EmotionPickerTest, ClickOnACellReturnsItsCode) {
    Comm_Emotion picker;
    Rect placed;
    const int result = Pick(picker, [&](Comm_Emotion& p) {
        // Taken while the window is open and compared after the dialog has ended.
        placed = p.GetWindowRect();
        EXPECT_EQ(p.ToolTipText(), U("选择表情"));
        p.OnMouseMove(0, Centre(3));
        EXPECT_EQ(p.m_hover, 3);
        // The tip is the settings entry as written; the result is just its part from the slash on,
        // "/1003".
        EXPECT_EQ(p.ToolTipText(), U("惊讶/1003"));
        p.OnLButtonDown(MK_LBUTTON, Centre(3));
        p.OnLButtonUp(0, Centre(3));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(picker.m_result, "/1003");
    EXPECT_EQ(placed, (Rect{100, 204, 292, 300}));
}

TEST(Comm_EmotionPickerTest, PressAndReleaseOnDifferentCellsClosesNothing) {
    Comm_Emotion picker;
    bool stillOpen = false;
    const int result = Pick(picker, [&](Comm_Emotion& p) {
        p.OnLButtonDown(MK_LBUTTON, Centre(3));
        p.OnLButtonUp(0, Centre(4));
        p.OnLButtonUp(0, Point{500, 500});  // beyond the grid: no cell
        p.OnLButtonDown(MK_LBUTTON, Point{500, 500});  // keeps the pressed cell
        // Neither the two releases nor the press outside the grid changed the cell remembered from
        // the first press.
        EXPECT_EQ(p.m_pressed, 3);
        stillOpen = p.m_result.isEmpty();
        // None of the clicks ended the dialog, so the hook has to, or DoModal would go on waiting.
        p.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(picker.m_result.isEmpty());
}

TEST(Comm_EmotionPickerTest, HoverRepaintsOnlyWhenTheCellChangesAndFramesIt) {
    Comm_Emotion picker;
    Pick(picker, [&](Comm_Emotion& p) {
        p.OnMouseMove(0, Centre(9));
        // The baseline is read after the first hover, so paints from opening do not count.
        const int after = p.RepaintCount();
        // Moves from (36, 36) to (41, 31), still inside cell 9, which spans 24 to 47 both ways.
        p.OnMouseMove(0, Point{Centre(9).x + 5, Centre(9).y - 5});
        EXPECT_EQ(p.RepaintCount(), after);
        p.OnMouseMove(0, Centre(31));
        EXPECT_EQ(p.RepaintCount(), after + 1);
        EXPECT_EQ(p.m_hover, 31);
        EXPECT_EQ(p.ToolTipText(), U("再见/1031"));
        p.OnMouseMove(0, Point{500, 10});  // outside: the highlight stays
        EXPECT_EQ(p.m_hover, 31);
        const QImage shot = p.GetWidget()->grab().toImage();
        // Cell 31 is column 7, row 3, so it spans x 168 to 191. The frame lies on the cell's own
        // outermost pixels: these two checks read its left and right edges at y = 77.
        EXPECT_EQ(shot.pixelColor(7 * 24, 3 * 24 + 5), QColor(Qt::black));
        EXPECT_EQ(shot.pixelColor(8 * 24 - 1, 3 * 24 + 5), QColor(Qt::black));
        p.EndDialog(IDCANCEL);
    });
}

TEST(Comm_EmotionPickerTest, EnterEndsWithAnEmptyResultAndEscCancels) {
    Comm_Emotion a;
    EXPECT_EQ(Pick(a, [](Comm_Emotion& p) {
                  MSG enter{p.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
                  p.PreTranslateMessage(enter);
              }),
              IDOK);
    EXPECT_TRUE(a.m_result.isEmpty());
    Comm_Emotion b;
    EXPECT_EQ(Pick(b, [](Comm_Emotion& p) {
                  MSG esc{p.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
                  p.PreTranslateMessage(esc);
              }),
              IDCANCEL);
}

TEST(Comm_EmotionPickerTest, FewTipsTrailingBlanksTipsWithoutCodeAndMissingGrid) {
    QTemporaryDir run;
    QDir(run.path()).mkpath("source");
    AppPaths::SetExeFolderOverride(run.path());
    QFile::copy(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/emotion.bmp", run.filePath("source/emotion.bmp"));
    {
        // The inner block closes the file at its end, so the settings are on disk before the
        // picker reads them.
        QFile f(run.filePath("source/emotion.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk("[BMP]\r\nwidth=192\r\nheight=96\r\n[emotion]\r\nwidth=24\r\nheight=24\r\nHorizontal=8\r\n"
                    "Vertical=4\r\nTip0=微笑/1000   \r\nTip1=没有代码\r\n"));
    }
    Comm_Emotion first;
    EXPECT_EQ(Pick(first, [](Comm_Emotion& p) {
                  EXPECT_EQ(p.m_tips.size(), 2);
                  p.OnMouseMove(0, Centre(5));
                  // Without a tip of its own the cell shows nothing; it does not fall back to the
                  // general tip seen before any hover.
                  EXPECT_EQ(p.ToolTipText(), QString());  // beyond the tips
                  p.OnLButtonDown(MK_LBUTTON, Centre(0));
                  p.OnLButtonUp(0, Centre(0));
              }),
              IDOK);
    EXPECT_EQ(first.m_result, "/1000");
    Comm_Emotion second;
    EXPECT_EQ(Pick(second, [](Comm_Emotion& p) {
                  p.OnLButtonDown(MK_LBUTTON, Centre(1));
                  p.OnLButtonUp(0, Centre(1));
              }),
              IDOK);
    // The click still ends the dialog with IDOK, but a tip without a slash has no code to return.
    EXPECT_TRUE(second.m_result.isEmpty());
    {
        QFile f(run.filePath("source/emotion.htm"));
        // Truncate drops the old [emotion] section, leaving a sheet size but no grid.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[BMP]\r\nwidth=192\r\nheight=96\r\n");
    }
    int opened = 0;
    Comm_Emotion third;
    // The hook may do nothing because it must not run: the picker cancels itself, and the counter
    // proves that it was not opened.
    EXPECT_EQ(Pick(third, [](Comm_Emotion&) {}, &opened), IDCANCEL);
    EXPECT_EQ(opened, 0);  // closed before it was shown
    AppPaths::SetExeFolderOverride(QString());
}
