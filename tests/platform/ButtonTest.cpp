/*
 * Checks Button, a Win32-style button over a Qt widget, by creating buttons in a host window and
 * driving them through mouse events and direct calls. CommandHost records each notification as an
 * id and code pair, which the tests compare with what was clicked. The painting tests grab the
 * widgets into images and compare pixels. Hosts are declared before their buttons, so the buttons
 * are destroyed first.
 */
#include "Button.h"

#include "CommandHost.h"
#include "Dc.h"
#include "Gbk.h"
#include "KeptPaintCheck.h"
#include "KeptPicture.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <array>

namespace {

using testutil::CommandHost;
using testutil::Gbk;

// A skinned button as the core paints them: the face from the erase step or DrawItem.
class FaceButton : public Button {
public:
    // Erase and draw calls are counted apart because a disabled button still gets the first but
    // not the second. A test zeroes both before the paint it wants to measure.
    int erases = 0;
    int draws = 0;
    // Item state of the latest DrawItem, kept so a test can look at flags such as ODS_SELECTED
    // after the paint.
    UINT lastState = 0;

protected:
    // Returns TRUE without painting, so whatever colour appears comes from DrawItem or from the
    // parent beneath.
    BOOL OnEraseBkgnd(Dc&) override {
        ++erases;
        return TRUE;
    }
    void DrawItem(Dc& dc, const DrawItemInfo& info) override {
        ++draws;
        lastState = info.itemState;
        // Pure red is used by nothing else in the window, so one sampled pixel tells whether
        // DrawItem ran.
        dc.FillSolidRect(info.rcItem, RGB(255, 0, 0));
    }
};

constexpr DWORD kTabStop = WS_VISIBLE | WS_TABSTOP;

}  // namespace

TEST(Button, PushButtonsClickAndNotify) {
    CommandHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr));
    host.ShowWindow(SW_SHOW);
    Button ok, plain;
    ASSERT_TRUE(ok.Create(Gbk("确定"), kTabStop | BS_DEFPUSHBUTTON, Rect{10, 10, 80, 35}, &host, IDOK));
    ASSERT_TRUE(plain.Create(Gbk("取消"), kTabStop, Rect{90, 10, 160, 35}, &host, IDCANCEL));
    // The cast gives null if the widget is no QPushButton, so this line also relies on the style
    // having chosen that widget class.
    EXPECT_TRUE(qobject_cast<QPushButton*>(ok.GetWidget())->isDefault());
    EXPECT_FALSE(qobject_cast<QPushButton*>(plain.GetWidget())->isDefault());
    EXPECT_EQ(ok.GetButtonStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
    // Changing the style on the live button has to reach the Qt widget too, not just the stored
    // style bits.
    ok.SetButtonStyle(BS_PUSHBUTTON);
    EXPECT_FALSE(qobject_cast<QPushButton*>(ok.GetWidget())->isDefault());
    EXPECT_EQ(ok.GetButtonStyle() & BS_TYPEMASK, BS_PUSHBUTTON);

    // One button is clicked by a mouse event and the other by a direct call; both routes have to
    // notify the parent once, in this order.
    QTest::mouseClick(ok.GetWidget(), Qt::LeftButton);
    plain.Click();
    const std::vector<std::pair<int, int>> expected{{IDOK, int(BN_CLICKED)}, {IDCANCEL, int(BN_CLICKED)}};
    EXPECT_EQ(host.commands, expected);

    plain.EnableWindow(FALSE);
    EXPECT_FALSE(plain.IsWindowEnabled());
    // Both routes are tried again while disabled, so the list has to stay at the two entries from
    // before.
    plain.Click();
    QTest::mouseClick(plain.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(host.commands.size(), 2u) << "a disabled button takes no clicks";
}

TEST(Button, CheckBoxesToggleOnClickButNotOnSetCheck) {
    CommandHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr));
    host.ShowWindow(SW_SHOW);
    Button autoBox, leftText, manual, three;
    ASSERT_TRUE(autoBox.Create(Gbk("扣款"), kTabStop | BS_AUTOCHECKBOX, Rect{10, 10, 100, 30}, &host, 1059));
    // BS_LEFTTEXT shows as a right-to-left layout, which moves the box to the right of its text.
    ASSERT_TRUE(leftText.Create(Gbk("全选"), kTabStop | BS_AUTOCHECKBOX | BS_LEFTTEXT, Rect{10, 40, 100, 60}, &host, 1064));
    ASSERT_TRUE(manual.Create(Gbk("手动"), kTabStop | BS_CHECKBOX, Rect{10, 70, 100, 90}, &host, 1062));
    ASSERT_TRUE(three.Create(Gbk("三态"), kTabStop | BS_AUTO3STATE, Rect{10, 100, 100, 120}, &host, 1063));
    EXPECT_EQ(leftText.GetWidget()->layoutDirection(), Qt::RightToLeft) << "text left of the box";
    EXPECT_EQ(autoBox.GetWidget()->layoutDirection(), Qt::LeftToRight);

    autoBox.SetCheck(BST_CHECKED);
    EXPECT_EQ(autoBox.GetCheck(), BST_CHECKED);
    EXPECT_TRUE(host.commands.empty()) << "SetCheck does not notify";
    // The box was checked silently above, so this click unchecks it and produces the first
    // notification in the list.
    QTest::mouseClick(autoBox.GetWidget(), Qt::LeftButton);
    EXPECT_EQ(autoBox.GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(host.commands.back(), std::make_pair(1059, int(BN_CLICKED)));

    // Without the AUTO style the click only notifies; the state stays until the owner calls
    // SetCheck.
    manual.Click();
    EXPECT_EQ(manual.GetCheck(), BST_UNCHECKED) << "a plain check box waits for its owner";
    EXPECT_EQ(host.commands.back(), std::make_pair(1062, int(BN_CLICKED)));

    three.SetCheck(BST_INDETERMINATE);
    EXPECT_EQ(three.GetCheck(), BST_INDETERMINATE);
    three.Click();
    EXPECT_EQ(three.GetCheck(), BST_CHECKED);
}

TEST(Button, RadioGroupsRunFromOneWsGroupToTheNext) {
    CommandHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 400, 200}, nullptr));
    host.ShowWindow(SW_SHOW);
    Button r[6];
    // WS_GROUP on 0 and 3 makes two groups, 0 to 2 and 3 to 5. Creation order matters, because a
    // group runs on until the next button with that style.
    const DWORD styles[6] = {WS_GROUP, 0, 0, WS_GROUP, 0, 0};
    for (int i = 0; i < 6; ++i) {
        // Only the last button is not automatic, so one group mixes both kinds.
        const DWORD type = i == 5 ? BS_RADIOBUTTON : BS_AUTORADIOBUTTON;
        ASSERT_TRUE(r[i].Create(QByteArray::number(i), kTabStop | styles[i] | type, Rect{10 + 60 * i, 10, 60 + 60 * i, 30},
                                &host, 1065 + i));
    }
    // One choice in each group, so a click in the first can be seen to leave the second alone.
    r[0].SetCheck(BST_CHECKED);
    r[3].SetCheck(BST_CHECKED);
    QTest::mouseClick(r[1].GetWidget(), Qt::LeftButton);
    EXPECT_EQ(r[0].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(r[1].GetCheck(), BST_CHECKED);
    EXPECT_EQ(r[2].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(r[3].GetCheck(), BST_CHECKED) << "the next group keeps its choice";
    QTest::mouseClick(r[1].GetWidget(), Qt::LeftButton);
    EXPECT_EQ(r[1].GetCheck(), BST_CHECKED) << "clicking the checked radio keeps it checked";
    r[4].Click();
    EXPECT_EQ(r[3].GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(r[4].GetCheck(), BST_CHECKED);
    // Neither checks itself nor clears button 4, yet it still notifies: its id is 1065 + 5 = 1070.
    r[5].Click();
    EXPECT_EQ(r[5].GetCheck(), BST_UNCHECKED) << "a plain radio waits for its owner";
    EXPECT_EQ(r[4].GetCheck(), BST_CHECKED);
    EXPECT_EQ(host.commands.back(), std::make_pair(1070, int(BN_CLICKED)));
}

TEST(Button, OwnerDrawPaintsItsFaceAndNothingWhenDisabled) {
    CommandHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 100, 60}, nullptr));
    host.ShowWindow(SW_SHOW);
    FaceButton face;
    ASSERT_TRUE(face.Create("", WS_VISIBLE | BS_OWNERDRAW, Rect{10, 10, 50, 40}, &host, 1005));
    EXPECT_TRUE(face.IsOwnerDraw());
    QImage img = host.GetWidget()->grab().toImage();
    // The button covers 10 to 50 across and 10 to 40 down, so (20, 20) lies on its face and (5, 5)
    // below on the bare parent.
    EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 0, 0)) << "the face DrawItem painted";
    EXPECT_EQ(img.pixelColor(5, 5), QColor(255, 255, 255));
    EXPECT_GT(face.erases, 0);
    EXPECT_EQ(face.lastState & ODS_SELECTED, 0u);

    face.EnableWindow(FALSE);
    // Zeroed after disabling, so the counts belong to the next grab and not to earlier paints.
    face.draws = 0;
    face.erases = 0;
    img = host.GetWidget()->grab().toImage();
    EXPECT_EQ(face.draws, 0) << "a disabled owner-draw button gets no DrawItem";
    EXPECT_GT(face.erases, 0) << "its erase step still runs";
    EXPECT_EQ(img.pixelColor(20, 20), QColor(255, 255, 255)) << "nothing painted: the parent shows";
    QTest::mouseClick(face.GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(host.commands.empty()) << "and no clicks";
    face.EnableWindow(TRUE);
    QTest::mouseClick(face.GetWidget(), Qt::LeftButton);
    // Exactly one entry: the click made while disabled was dropped, not held back until the button
    // was enabled.
    EXPECT_EQ(host.commands.size(), 1u);
}

// Buttons show the picture they keep only where painting them anew shows the same pixels: after
// each change of check state, enabled state, focus, the mouse, a press, text or what lies
// beneath, the first paint and the ones after it equal a paint with nothing kept.
TEST(Button, KeptButtonPicturesShowWhatPaintingTheButtonAnewShows) {
    // A parent whose colour can be changed, so the test can alter what lies beneath the buttons
    // without touching them.
    testutil::ColourGround ground;
    ASSERT_TRUE(ground.Create(WS_POPUP, Rect{0, 0, 300, 120}, nullptr));
    struct KeptButtonCase {
        const char* text;
        DWORD style;
        Rect rect;
    };
    // The last two reach out of the window on either side: only their part within it is painted.
    const std::array<KeptButtonCase, 8> keptButtonCases{{
        {"查询", BS_PUSHBUTTON, Rect{10, 10, 76, 33}},
        {"确定", BS_DEFPUSHBUTTON, Rect{90, 10, 156, 33}},
        {"模糊查询", BS_AUTOCHECKBOX, Rect{10, 45, 100, 63}},
        {"三态", BS_AUTO3STATE, Rect{110, 45, 180, 63}},
        {"单选", BS_AUTORADIOBUTTON | WS_GROUP, Rect{10, 75, 90, 93}},
        {"左文", BS_AUTOCHECKBOX | BS_LEFTTEXT, Rect{110, 75, 200, 93}},
        {"右出", BS_PUSHBUTTON, Rect{260, 10, 330, 33}},
        {"左出", BS_AUTOCHECKBOX, Rect{-30, 100, 60, 118}},
    }};
    // Sized from the case table, so index i means the same button in both; the steps below pick
    // buttons by that index.
    std::array<Button, keptButtonCases.size()> buttons;
    for (size_t i = 0; i < buttons.size(); ++i) {
        ASSERT_TRUE(buttons[i].Create(Gbk(keptButtonCases[i].text), kTabStop | keptButtonCases[i].style,
                                      keptButtonCases[i].rect, &ground, int(1000 + i)));
    }
    QWidget* top = ground.GetWidget();
    top->show();
    // Painting before the window is exposed could miss the first real paint, so the test waits for
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(top));

    testutil::KeptPaintCheck check(top, int(buttons.size()));

    buttons[2].SetCheck(1);
    buttons[7].SetCheck(1);
    check.Changed("checked");
    buttons[3].SetCheck(2);
    check.Changed("third state");
    buttons[4].SetCheck(1);
    check.Changed("radio chosen");
    buttons[0].EnableWindow(FALSE);
    check.Changed("disabled");
    buttons[1].SetWindowText(Gbk("取消"));
    buttons[6].SetWindowText(Gbk("右边"));
    check.Changed("another text");
    // Set on the Qt button directly, which shows the pressed look without a click or a
    // notification.
    buttons[1].QtButton()->setDown(true);
    check.Changed("pressed");
    buttons[1].QtButton()->setDown(false);
    check.Changed("released");
    ground.color = RGB(230, 240, 255);
    check.Changed("another colour beneath");
    // Focus and the mouse may or may not change this style's look; they must not show a stale one.
    buttons[5].SetFocus();
    check.Repainted("focused");
    // The pointer arrives while button 0 is still disabled, and enabling it then has to bring up
    // the right look with no further mouse move.
    testutil::SystemMouseMove(buttons[0].GetWidget(), QPoint(5, 5));
    buttons[0].EnableWindow(TRUE);
    check.Repainted("under the mouse");
    // The point (280, 110) lies on none of the eight buttons, so no button stays under the mouse.
    testutil::SystemMouseMove(top, QPoint(280, 110));
    check.Paint("the mouse gone");
}

// A push button shows the focus as the system's push button does, however the focus came: a
// dotted rectangle three pixels inside its face, every other pixel of it inverted, drawn only
// while the button has the focus.
TEST(Button, APushButtonDrawsItsFocusRectangleOnlyWithTheFocus) {
    CommandHost host;
    ASSERT_TRUE(host.Create(WS_POPUP, Rect{0, 0, 180, 60}, nullptr));
    host.ShowWindow(SW_SHOW);
    // Qt gives keyboard focus only within the active window, so without this the waits for
    // hasFocus would fail.
    QApplication::setActiveWindow(host.GetWidget());
    Button cancel, ok;
    ASSERT_TRUE(cancel.Create(Gbk("取消"), kTabStop | BS_PUSHBUTTON, Rect{10, 10, 80, 34}, &host, IDCANCEL));
    ASSERT_TRUE(ok.Create(Gbk("确定"), kTabStop | BS_DEFPUSHBUTTON, Rect{90, 10, 160, 34}, &host, IDOK));
    // Grabs only the OK button, in one fixed pixel format, so two pictures can be compared pixel
    // by pixel.
    auto face = [&ok] { return ok.GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    cancel.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return cancel.GetWidget()->hasFocus(); }));
    // The reference picture is taken while the other button has the focus, so focus is the only
    // difference between the two.
    const QImage without = face();
    ok.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return ok.GetWidget()->hasFocus(); }));
    const QImage with = face();
    ASSERT_EQ(with.size(), without.size());
    // For a 70 by 24 face the ring runs from (3, 3) to (66, 20).
    const QRect ring = with.rect().adjusted(3, 3, -3, -3);
    int inverted = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x) {
            // The contains test is needed because a pixel such as (3, 0) shares the ring's left
            // column but lies above the ring.
            const bool onRing = (x == ring.left() || x == ring.right() || y == ring.top() || y == ring.bottom()) &&
                                ring.contains(x, y);
            // The mask drops the top byte, which carries no colour in RGB32.
            const QRgb before = without.pixel(x, y) & 0xFFFFFF, after = with.pixel(x, y) & 0xFFFFFF;
            // Even sums pick every other pixel: (3, 3) is inverted, (4, 3) is not. Every other
            // pixel of the face has to stay the same.
            if (onRing && (x + y) % 2 == 0) {
                EXPECT_EQ(after, before ^ 0xFFFFFF) << x << "," << y;
                ++inverted;
            } else {
                EXPECT_EQ(after, before) << x << "," << y;
            }
            // Stops at the first wrong pixel, as a shifted ring would otherwise report a failure
            // for each of its pixels.
            if (HasFailure()) return;
        }
    }
    // Guards against a loop that never met the ring. The 64 by 18 outline has 160 pixels, of which
    // 80 have an even sum.
    EXPECT_GT(inverted, 60);
    // The focus gone, so is the rectangle.
    cancel.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return !ok.GetWidget()->hasFocus(); }));
    EXPECT_EQ(face(), without);
}
