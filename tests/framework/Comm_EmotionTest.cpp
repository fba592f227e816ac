#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Comm_Emotion.h"
#include "Dialog.h"
#include "TestUtil.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

class Comm_EmotionTest : public ChatRoomTestBase {
protected:
    // Runs the picker from the room's emoticon button with `act` answering it.
    void Pick(const std::function<void(Comm_Emotion&)>& act) {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* picker = dynamic_cast<Comm_Emotion*>(&d);
            ASSERT_NE(picker, nullptr);
            act(*picker);
        });
        room->OnEmoticon();
    }
    // The centre of a cell of the shipped 24 x 24 grid.
    static Point Centre(int cell) { return Point{(cell % 8) * 24 + 12, (cell / 8) * 24 + 12}; }
};

TEST_F(Comm_EmotionTest, ClickOnACellAppendsItsCodeAndTheChatShowsThatCell) {
    room->InputBox()->SetWindowTextW(U("你好"));
    Rect placed;
    Pick([&](Comm_Emotion& p) {
        placed = p.GetWindowRect();
        EXPECT_EQ(p.ToolTipText(), U("选择表情"));
        p.OnMouseMove(0, Centre(3));
        EXPECT_EQ(p.m_hover, 3);
        EXPECT_EQ(p.ToolTipText(), U("惊讶/1003"));
        p.OnLButtonDown(MK_LBUTTON, Centre(3));
        p.OnLButtonUp(0, Centre(3));
    });
    // The picker sat above the button, its bottom-left corner on the button's top-left.
    Rect button = room->GetDlgItem(1004)->GetWindowRect();
    EXPECT_EQ(placed.left, button.left);
    EXPECT_EQ(placed.bottom, button.top);
    EXPECT_EQ(placed.Width(), 192);
    EXPECT_EQ(placed.Height(), 96);
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("你好/1003"));
    EXPECT_FALSE(room->InputBox()->QtCombo()->lineEdit()->hasSelectedText());
    Deliver(wire::MSG_CHAT_SAY, "你好/1003", "李华", "");
    ASSERT_EQ(room->History()->GetPictureCount(), 1);
    EXPECT_EQ(room->History()->GetPicture(0), Comm_Chat::InsertEmoticon(3));
}

TEST_F(Comm_EmotionTest, PressAndReleaseOnDifferentCellsClosesNothing) {
    bool stillOpen = false;
    Pick([&](Comm_Emotion& p) {
        p.OnLButtonDown(MK_LBUTTON, Centre(3));
        p.OnLButtonUp(0, Centre(4));
        stillOpen = p.IsCreated() && p.m_result.isEmpty();
        p.OnLButtonUp(0, Point{500, 500});  // beyond the grid: no cell
        EXPECT_TRUE(p.m_result.isEmpty());
        p.OnLButtonDown(MK_LBUTTON, Point{500, 500});  // keeps the pressed cell
        EXPECT_EQ(p.m_pressed, 3);
        p.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), QString());
}

TEST_F(Comm_EmotionTest, HoverRepaintsOnlyWhenTheCellChanges) {
    Pick([&](Comm_Emotion& p) {
        p.OnMouseMove(0, Centre(9));
        const int after = p.RepaintCount();
        p.OnMouseMove(0, Point{Centre(9).x + 5, Centre(9).y - 5});
        EXPECT_EQ(p.RepaintCount(), after);
        EXPECT_EQ(p.m_hover, 9);
        p.OnMouseMove(0, Centre(31));
        EXPECT_EQ(p.RepaintCount(), after + 1);
        EXPECT_EQ(p.m_hover, 31);
        EXPECT_EQ(p.ToolTipText(), U("再见/1031"));
        p.OnMouseMove(0, Point{500, 10});  // outside: the highlight stays
        EXPECT_EQ(p.m_hover, 31);
        // The frame is drawn around the hover cell.
        const QImage shot = p.GetWidget()->grab().toImage();
        EXPECT_EQ(shot.pixelColor(7 * 24, 3 * 24 + 5), QColor(Qt::black));
        p.EndDialog(IDCANCEL);
    });
}

TEST_F(Comm_EmotionTest, EnterEndsWithAnEmptyResultAndEscChangesNothing) {
    room->InputBox()->SetWindowTextW(U("原文"));
    Pick([&](Comm_Emotion& p) {
        MSG enter{p.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        p.PreTranslateMessage(enter);
    });
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("原文"));
    Pick([&](Comm_Emotion& p) {
        MSG esc{p.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
        p.PreTranslateMessage(esc);
    });
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("原文"));
}

TEST_F(Comm_EmotionTest, TipsShorterThanTheGridAndMissingSettings) {
    QTemporaryDir run;
    QDir(run.path()).mkpath("source");
    AppPaths::SetExeFolderOverride(run.path());
    QFile::copy(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/emotion.bmp", run.filePath("source/emotion.bmp"));
    {
        QFile f(run.filePath("source/emotion.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk("[BMP]\r\nwidth=192\r\nheight=96\r\n[emotion]\r\nwidth=24\r\nheight=24\r\nHorizontal=8\r\nVertical=4\r\n"
                    "Tip0=微笑/1000   \r\nTip1=没有代码\r\n"));
    }
    room->InputBox()->SetWindowTextW(QString());
    Pick([&](Comm_Emotion& p) {
        EXPECT_EQ(p.m_tips.size(), 2);
        p.OnMouseMove(0, Centre(5));
        EXPECT_EQ(p.ToolTipText(), QString());  // beyond the tips
        p.OnLButtonDown(MK_LBUTTON, Centre(0));
        p.OnLButtonUp(0, Centre(0));
    });
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("/1000"));  // trailing blanks gone
    Pick([&](Comm_Emotion& p) {
        p.OnLButtonDown(MK_LBUTTON, Centre(1));
        p.OnLButtonUp(0, Centre(1));
    });
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("/1000"));  // a tip without "/" inserts nothing
    // Without [emotion] width the picker closes at once; without [BMP] the button does nothing.
    {
        QFile f(run.filePath("source/emotion.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[BMP]\r\nwidth=192\r\nheight=96\r\n");
    }
    int opened = 0;
    Pick([&](Comm_Emotion&) { ++opened; });
    EXPECT_EQ(opened, 0);
    QFile::remove(run.filePath("source/emotion.htm"));
    Pick([&](Comm_Emotion&) { ++opened; });
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("/1000"));
    AppPaths::SetExeFolderOverride(QString());
}
