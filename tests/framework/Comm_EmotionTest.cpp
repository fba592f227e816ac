#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Comm_Emotion.h"
#include "Dialog.h"
#include "TestUtil.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>

namespace {

// The centre of a cell of the shipped 24 x 24 grid, 8 cells a row.
Point Centre(int cell) { return Point{(cell % 8) * 24 + 12, (cell / 8) * 24 + 12}; }

// What one run of the picker showed. The code and result are seen only when it runs on its own.
struct Picked {
    int code = -2;
    QByteArray result;
    int opened = 0;  // times the picker was shown
};

// The parameter (Via), how the picker is opened: on its own above a button at (100, 300), or
// from a chat room's emoticon button (which appends the picked code to the room's input box).
class Comm_EmotionTest : public ChatRoomTestBase, public ::testing::WithParamInterface<Via> {
protected:
    bool InRoom() const { return GetParam() == Via::Room; }

    // Runs the picker with `act` answering it.
    Picked Pick(const std::function<void(Comm_Emotion&)>& act) {
        Picked out;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            ++out.opened;
            auto* picker = dynamic_cast<Comm_Emotion*>(&d);
            ASSERT_NE(picker, nullptr);
            act(*picker);
        });
        if (InRoom()) {
            room->OnEmoticon();
            return out;
        }
        Comm_Emotion picker;
        picker.m_placement = Rect{100, 300 - 96, 100 + 192, 300};
        out.code = picker.DoModal();
        out.result = picker.m_result;
        return out;
    }
    QString Input() { return room->InputBox()->GetWindowTextW(); }
};

}  // namespace

TEST_P(Comm_EmotionTest, ClickOnACellEndsWithItsCode) {
    room->InputBox()->SetWindowTextW(U("你好"));
    Rect placed;
    const Picked picked = Pick([&](Comm_Emotion& p) {
        placed = p.GetWindowRect();
        EXPECT_EQ(p.ToolTipText(), U("选择表情"));
        p.OnMouseMove(0, Centre(3));
        EXPECT_EQ(p.m_hover, 3);
        EXPECT_EQ(p.ToolTipText(), U("惊讶/1003"));
        p.OnLButtonDown(MK_LBUTTON, Centre(3));
        p.OnLButtonUp(0, Centre(3));
    });
    EXPECT_EQ(picked.opened, 1);
    if (!InRoom()) {
        EXPECT_EQ(picked.code, IDOK);
        EXPECT_EQ(picked.result, "/1003");
        EXPECT_EQ(placed, (Rect{100, 204, 292, 300}));
        return;
    }
    // The picker sat above the button, its bottom-left corner on the button's top-left.
    Rect button = room->GetDlgItem(1004)->GetWindowRect();
    EXPECT_EQ(placed.left, button.left);
    EXPECT_EQ(placed.bottom, button.top);
    EXPECT_EQ(placed.Width(), 192);
    EXPECT_EQ(placed.Height(), 96);
    // The code went to the input box and the chat shows that cell.
    EXPECT_EQ(Input(), U("你好/1003"));
    EXPECT_FALSE(room->InputBox()->QtCombo()->lineEdit()->hasSelectedText());
    Deliver(wire::MSG_CHAT_SAY, "你好/1003", "李华", "");
    ASSERT_EQ(room->History()->GetPictureCount(), 1);
    EXPECT_EQ(room->History()->GetPicture(0), Comm_Chat::InsertEmoticon(3));
}

TEST_P(Comm_EmotionTest, PressAndReleaseOnDifferentCellsClosesNothing) {
    bool stillOpen = false;
    const Picked picked = Pick([&](Comm_Emotion& p) {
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
    if (InRoom()) {
        EXPECT_EQ(Input(), QString());
    } else {
        EXPECT_EQ(picked.code, IDCANCEL);
        EXPECT_TRUE(picked.result.isEmpty());
    }
}

TEST_P(Comm_EmotionTest, HoverRepaintsOnlyWhenTheCellChangesAndFramesIt) {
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
        EXPECT_EQ(shot.pixelColor(8 * 24 - 1, 3 * 24 + 5), QColor(Qt::black));
        p.EndDialog(IDCANCEL);
    });
}

TEST_P(Comm_EmotionTest, EnterEndsWithAnEmptyResultAndEscCancels) {
    room->InputBox()->SetWindowTextW(U("原文"));
    const Picked entered = Pick([](Comm_Emotion& p) {
        MSG enter{p.GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
        p.PreTranslateMessage(enter);
    });
    EXPECT_EQ(Input(), U("原文"));
    const Picked escaped = Pick([](Comm_Emotion& p) {
        MSG esc{p.GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
        p.PreTranslateMessage(esc);
    });
    EXPECT_EQ(Input(), U("原文"));
    if (!InRoom()) {
        EXPECT_EQ(entered.code, IDOK);
        EXPECT_TRUE(entered.result.isEmpty());
        EXPECT_EQ(escaped.code, IDCANCEL);
    }
}

TEST_P(Comm_EmotionTest, FewTipsTrailingBlanksTipsWithoutCodeAndMissingGrid) {
    QTemporaryDir run;
    QDir(run.path()).mkpath("source");
    AppPaths::SetExeFolderOverride(run.path());  // the fixture puts it back
    QFile::copy(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/emotion.bmp", run.filePath("source/emotion.bmp"));
    const QString htm = run.filePath("source/emotion.htm");
    {
        QFile f(htm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Gbk("[BMP]\r\nwidth=192\r\nheight=96\r\n[emotion]\r\nwidth=24\r\nheight=24\r\nHorizontal=8\r\n"
                    "Vertical=4\r\nTip0=微笑/1000   \r\nTip1=没有代码\r\n"));
    }
    room->InputBox()->SetWindowTextW(QString());
    const Picked first = Pick([](Comm_Emotion& p) {
        EXPECT_EQ(p.m_tips.size(), 2);
        p.OnMouseMove(0, Centre(5));
        EXPECT_EQ(p.ToolTipText(), QString());  // beyond the tips
        p.OnLButtonDown(MK_LBUTTON, Centre(0));
        p.OnLButtonUp(0, Centre(0));
    });
    if (InRoom()) {
        EXPECT_EQ(Input(), U("/1000"));  // trailing blanks gone
    } else {
        EXPECT_EQ(first.code, IDOK);
        EXPECT_EQ(first.result, "/1000");  // trailing blanks gone
    }
    const Picked second = Pick([](Comm_Emotion& p) {
        p.OnLButtonDown(MK_LBUTTON, Centre(1));
        p.OnLButtonUp(0, Centre(1));
    });
    if (InRoom()) {
        EXPECT_EQ(Input(), U("/1000"));  // a tip without "/" inserts nothing
    } else {
        EXPECT_EQ(second.code, IDOK);
        EXPECT_TRUE(second.result.isEmpty());
    }
    // Without [emotion] width the picker closes before it is shown.
    {
        QFile f(htm);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[BMP]\r\nwidth=192\r\nheight=96\r\n");
    }
    const Picked noGrid = Pick([](Comm_Emotion&) {});
    EXPECT_EQ(noGrid.opened, 0);
    if (!InRoom()) EXPECT_EQ(noGrid.code, IDCANCEL);
    if (InRoom()) {
        // Without [BMP] the room's button does nothing at all.
        QFile::remove(htm);
        EXPECT_EQ(Pick([](Comm_Emotion&) {}).opened, 0);
        EXPECT_EQ(Input(), U("/1000"));
    }
}

INSTANTIATE_TEST_SUITE_P(Opened, Comm_EmotionTest, ::testing::Values(Via::Alone, Via::Room),
                         [](const ::testing::TestParamInfo<Via>& info) {
                             return std::string(info.param == Via::Alone ? "Alone" : "FromTheRoom");
                         });
