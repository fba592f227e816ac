// A push button whose press started work with an answer to come takes no further press until the
// work is over and the double-click interval after its last press has passed, however the press
// comes (mouse, Enter, Click); other buttons and check boxes keep working, and the button keeps
// its look.
#include "PressHold.h"

#include "Button.h"
#include "Dialog.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int kPressHoldSend = 1005;
constexpr int kPressHoldOther = 1006;
constexpr int kPressHoldCheck = 1007;
constexpr int kPressHoldOpen = 1008;

constexpr DlgItemTemplate kPressHoldItems[] = {
    {kPressHoldSend, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP, 10, 10, 50, 14},
    {kPressHoldOther, CtlKind::Button, "刷新", WS_VISIBLE | WS_TABSTOP, 70, 10, 50, 14},
    {kPressHoldCheck, CtlKind::Button, "锁定", WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 10, 30, 50, 10},
    {kPressHoldOpen, CtlKind::Button, "新增", WS_VISIBLE | WS_TABSTOP, 70, 30, 50, 14},
};
const DialogTemplate kPressHoldTemplate{251, WS_POPUP, "宋体", 9, 0, 0, 150, 60, "", PackedItems<kPressHoldItems>};

// Its 保存 and 锁定 start work (as a send does); 新增 opens a modal twin whose 保存 does.
class PressHoldDlg : public Dialog {
public:
    explicit PressHoldDlg(Wnd* parent = nullptr) : Dialog(kPressHoldTemplate, parent) {}
    std::vector<int> pressed;
    std::vector<int> innerPressed;
    bool heldInPress = false;

protected:
    BOOL OnCommand(int id, int code) override {
        if (code != int(BN_CLICKED)) return Dialog::OnCommand(id, code);
        pressed.push_back(id);
        if (id == kPressHoldSend || id == kPressHoldCheck) heldInPress = PressHold::HoldPress();
        if (id == kPressHoldOpen) {
            PressHoldDlg inner(this);
            Dialog::ScopedOpenHook hook([](Dialog& d) {
                auto& twin = static_cast<PressHoldDlg&>(d);
                twin.GetDlgItemAs<Button>(kPressHoldSend)->Click();
                twin.GetDlgItemAs<Button>(kPressHoldSend)->Click();
                d.EndDialog(IDOK);
            });
            inner.DoModal();
            innerPressed = inner.pressed;
        }
        return TRUE;
    }
};

// The platform's double-click interval, for the scope's lifetime.
class PressHoldInterval {
public:
    explicit PressHoldInterval(int ms) : m_previous(QApplication::doubleClickInterval()) {
        QApplication::setDoubleClickInterval(ms);
    }
    ~PressHoldInterval() { QApplication::setDoubleClickInterval(m_previous); }

private:
    int m_previous;
};

void PressHoldWaitPastDoubleClick() { QTest::qWait(QApplication::doubleClickInterval() + 20); }

class PressHoldTest : public ::testing::Test {
protected:
    void TearDown() override { PressHold::ReleaseAll(); }
};

}  // namespace

TEST_F(PressHoldTest, AHeldButtonTakesNoPressByMouseEnterOrClickUntilReleased) {
    PressHoldDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testutil::ShowActive(dlg);
    auto* send = dlg.GetDlgItemAs<Button>(kPressHoldSend);
    ASSERT_NE(send, nullptr);

    QTest::mouseClick(send->QtButton(), Qt::LeftButton);
    EXPECT_TRUE(dlg.heldInPress);
    EXPECT_TRUE(PressHold::IsHeld(send->GetSafeHwnd()));
    // Dropped however it comes; the button keeps its look.
    QTest::mouseClick(send->QtButton(), Qt::LeftButton);
    send->Click();
    testutil::FocusIn(send);
    QTest::keyClick(send->GetWidget(), Qt::Key_Return);
    EXPECT_EQ(dlg.pressed, std::vector<int>{kPressHoldSend});
    EXPECT_TRUE(send->IsWindowEnabled());
    // Another button presses as before.
    dlg.GetDlgItemAs<Button>(kPressHoldOther)->Click();
    EXPECT_EQ(dlg.pressed, (std::vector<int>{kPressHoldSend, kPressHoldOther}));

    PressHold::ReleaseAll();
    PressHoldWaitPastDoubleClick();
    send->Click();
    EXPECT_EQ(dlg.pressed, (std::vector<int>{kPressHoldSend, kPressHoldOther, kPressHoldSend}));
}

TEST_F(PressHoldTest, AButtonStaysHeldForTheDoubleClickIntervalEvenWhenTheWorkEndsFirst) {
    PressHoldInterval interval(1500);
    PressHoldDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testutil::ShowActive(dlg);
    auto* send = dlg.GetDlgItemAs<Button>(kPressHoldSend);
    const HWND h = send->GetSafeHwnd();

    // The work is over at once, before the second press of a double click comes.
    send->Click();
    PressHold::ReleaseAll();
    EXPECT_TRUE(PressHold::IsHeld(h));
    EXPECT_EQ(PressHold::HeldCount(), 1);
    QTest::mouseClick(send->QtButton(), Qt::LeftButton);
    EXPECT_EQ(dlg.pressed, std::vector<int>{kPressHoldSend});
    // Each press dropped in the interval starts it again: a triple click presses once.
    QTest::qWait(900);
    send->Click();
    QTest::qWait(900);
    send->Click();
    EXPECT_EQ(dlg.pressed, std::vector<int>{kPressHoldSend});
    // Once the interval is over a press is a press of its own.
    QTest::qWait(1600);
    EXPECT_FALSE(PressHold::IsHeld(h));
    EXPECT_EQ(PressHold::HeldCount(), 0);
    send->Click();
    EXPECT_EQ(dlg.pressed, (std::vector<int>{kPressHoldSend, kPressHoldSend}));

    // A release long after the press frees the button at once, as before.
    PressHold::ReleaseAll();
    QTest::qWait(1600);
    PressHold::ReleaseAll();
    EXPECT_FALSE(PressHold::IsHeld(h));
    // A held button whose window is gone is not counted.
    send->Click();
    dlg.DestroyWindow();
    EXPECT_EQ(PressHold::HeldCount(), 0);
}

TEST_F(PressHoldTest, OnlyThePushButtonBeingPressedIsHeld) {
    EXPECT_FALSE(PressHold::HoldPress()) << "outside a press nothing is held";
    EXPECT_EQ(PressHold::HeldCount(), 0);

    PressHoldDlg dlg;
    ASSERT_TRUE(dlg.Create(nullptr));
    testutil::ShowActive(dlg);
    // A check box follows every click, so that its state and its handling never part.
    auto* check = dlg.GetDlgItemAs<Button>(kPressHoldCheck);
    check->Click();
    check->Click();
    EXPECT_EQ(dlg.pressed, (std::vector<int>{kPressHoldCheck, kPressHoldCheck}));
    EXPECT_FALSE(dlg.heldInPress);
    EXPECT_EQ(PressHold::HeldCount(), 0);

    // A press inside a press: the innermost button is the one held.
    dlg.pressed.clear();
    dlg.GetDlgItemAs<Button>(kPressHoldOpen)->Click();
    EXPECT_EQ(dlg.innerPressed, std::vector<int>{kPressHoldSend}) << "its second press was dropped";
    EXPECT_EQ(PressHold::HeldCount(), 0) << "the held button went with its dialog";
    EXPECT_FALSE(PressHold::IsHeld(dlg.GetDlgItem(kPressHoldOpen)->GetSafeHwnd()));
    dlg.GetDlgItemAs<Button>(kPressHoldOpen)->Click();
    EXPECT_EQ(dlg.pressed, (std::vector<int>{kPressHoldOpen, kPressHoldOpen}));
}
