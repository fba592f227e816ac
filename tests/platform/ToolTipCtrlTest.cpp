/*
 * Checks when a tool tip comes and goes over a small bar of three buttons, two with a text and one
 * without. The tests that want a tip send made-up enter, move, leave and press events straight to
 * a button's widget and then poll ShownText, since a tip appears only after the initial delay of
 * 150 ms. Each test builds its own Bar, so no tip state passes between them.
 */
#include "ToolTipCtrl.h"

#include "Button.h"
#include "Gbk.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

// Sends the enter and then a move one pixel on, both with matching global positions, so the widget
// sees a mouse arrive and settle while the real cursor stays elsewhere.
void Enter(QWidget* w) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))));
    QApplication::sendEvent(w, &enter);
    QMouseEvent move(QEvent::MouseMove, QPointF(6, 6), QPointF(w->mapToGlobal(QPoint(6, 6))), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void Leave(QWidget* w) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
}

// The host is declared first, so it is destroyed last, after the buttons and the tip control
// created on it. `plain` is deliberately never added as a tool.
struct Bar {
    Wnd host;
    Button pwd, exit, plain;
    ToolTipCtrl tips;
    Bar() {
        QCursor::setPos(900, 700);  // away from the bar: only the events the test sends count
        EXPECT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 80}, nullptr));
        EXPECT_TRUE(pwd.Create("PWD", WS_VISIBLE, Rect{10, 10, 60, 60}, &host, 1012));
        EXPECT_TRUE(exit.Create("EXIT", WS_VISIBLE, Rect{70, 10, 120, 60}, &host, 1011));
        EXPECT_TRUE(plain.Create("-", WS_VISIBLE, Rect{130, 10, 150, 30}, &host, 1003));
        host.ShowWindow(SW_SHOW);
        EXPECT_TRUE(tips.Create(&host));
        tips.Activate(TRUE);
        EXPECT_TRUE(tips.AddTool(&pwd, Gbk("修改密码")));
        EXPECT_TRUE(tips.AddTool(&exit, Gbk("退出")));
        tips.SetDelayTime(TTDT_AUTOMATIC, 150);
    }
    bool Shows(const char* utf8, int timeoutMs = 3000) {
        return testutil::WaitUntil([&] { return tips.ShownText() == QString::fromUtf8(utf8); }, timeoutMs);
    }
};

}  // namespace

TEST(ToolTipCtrl, DelaysFollowTheAutomaticRule) {
    Bar bar;
    // All three follow from the automatic delay of 150 set in Bar: initial 150, autopop ten times
    // that, 1500, and reshow a fifth, 30.
    EXPECT_EQ(bar.tips.GetDelayTime(TTDT_INITIAL), 150);
    EXPECT_EQ(bar.tips.GetDelayTime(TTDT_AUTOPOP), 1500);
    EXPECT_EQ(bar.tips.GetDelayTime(TTDT_RESHOW), 30);
    bar.tips.SetDelayTime(TTDT_AUTOPOP, 4000);
    EXPECT_EQ(bar.tips.GetDelayTime(TTDT_AUTOPOP), 4000);
    EXPECT_EQ(bar.tips.GetToolCount(), 2);
    EXPECT_EQ(bar.tips.GetToolText(&bar.exit), QString::fromUtf8("退出"));
    EXPECT_TRUE(bar.tips.GetToolText(&bar.plain).isEmpty());
    ToolTipCtrl loose;
    EXPECT_FALSE(loose.AddTool(&bar.pwd, "x")) << "not created";
}

TEST(ToolTipCtrl, RestingOnAToolShowsItsTextUntilTheMouseLeaves) {
    Bar bar;
    // With the derived autopop of 1500 ms the tip could end by itself; a minute leaves the mouse
    // as the only cause.
    bar.tips.SetDelayTime(TTDT_AUTOPOP, 60000);
    Enter(bar.pwd.GetWidget());
    ASSERT_TRUE(bar.Shows("修改密码"));
    Leave(bar.pwd.GetWidget());
    EXPECT_TRUE(bar.tips.ShownText().isEmpty());
    EXPECT_TRUE(testutil::WaitUntil([] { return !QToolTip::isVisible(); }));

    Enter(bar.exit.GetWidget());
    ASSERT_TRUE(bar.Shows("退出"));
    // A press ends it too.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(bar.exit.GetWidget()->mapToGlobal(QPoint(5, 5))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar.exit.GetWidget(), &press);
    EXPECT_TRUE(bar.tips.ShownText().isEmpty());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5),
                        QPointF(bar.exit.GetWidget()->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar.exit.GetWidget(), &release);
}

TEST(ToolTipCtrl, NoTipForWindowsWithoutOneDisabledToolsOrAnInactiveControl) {
    Bar bar;
    Enter(bar.plain.GetWidget());
    // Waits 500 ms, over three times the initial delay, so a tip that was wrongly due would have
    // appeared by then.
    EXPECT_FALSE(testutil::WaitUntil([&] { return !bar.tips.ShownText().isEmpty(); }, 500)) << "no tool";

    bar.pwd.EnableWindow(FALSE);
    Enter(bar.pwd.GetWidget());
    EXPECT_FALSE(testutil::WaitUntil([&] { return !bar.tips.ShownText().isEmpty(); }, 500)) << "disabled";
    bar.pwd.EnableWindow(TRUE);

    bar.tips.Activate(FALSE);
    Enter(bar.exit.GetWidget());
    EXPECT_FALSE(testutil::WaitUntil([&] { return !bar.tips.ShownText().isEmpty(); }, 500)) << "inactive";
    bar.tips.Activate(TRUE);
    // Ends the stay begun while inactive, so the next enter is a fresh one.
    Leave(bar.exit.GetWidget());
    Enter(bar.exit.GetWidget());
    EXPECT_TRUE(bar.Shows("退出"));
}
