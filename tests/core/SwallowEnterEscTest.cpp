/*
 * Checks that Enter and Esc key presses are stopped before they can press a default button or
 * close a dialog, while other keys still reach the focused control. The first test puts single
 * messages to the static check. The second opens a modal pop-up, creates a page inside it and
 * types into the page, then ends the pop-up itself. The third does the same for a plain window
 * with an edit, both by calling PreTranslateMessage directly and through Qt key events.
 */
#include "SwallowEnterEsc.h"

#include "Button.h"
#include "Dialog.h"
#include "Edit.h"
#include "GbkText.h"
#include "TestUtil.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The default button and the cancel button give a key that slips past the page something to act
// on: Enter or Esc would then close the pop-up.
constexpr DlgItemTemplate kPopupItems[] = {
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 80, 50, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 70, 80, 50, 14},
};
const DialogTemplate kPopup{310, WS_POPUP, "宋体", 9, 0, 0, 220, 100, "", PackedItems<kPopupItems>};

constexpr DlgItemTemplate kSwallowItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 0, 0, 10, 10},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | WS_BORDER, 5, 5, 100, 12},
    {1002, CtlKind::Button, "保存", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 5, 40, 14},
};
const DialogTemplate kPage{311, WS_CHILD | WS_VISIBLE, "宋体", 9, 5, 5, 200, 60, "", PackedItems<kSwallowItems>};

// A page as the modules build them.
class SwallowPage : public SwallowEnterEsc<Dialog> {
public:
    SwallowPage() : SwallowEnterEsc<Dialog>(kPage) {}
    std::vector<int> commands;

protected:
    // Notes the click and then hands it to the base class, so that recording does not change how
    // the page behaves.
    BOOL OnCommand(int id, int code) override {
        if (code == int(BN_CLICKED)) commands.push_back(id);
        return SwallowEnterEsc<Dialog>::OnCommand(id, code);
    }
};

// A module window: a plain window that holds a page.
class ModuleWnd : public SwallowEnterEsc<Wnd> {};

}  // namespace

// Both the message and the key must match: the same keys arriving as WM_CHAR or WM_KEYUP are let
// through.
TEST(SwallowEnterEsc, RecognisesOnlyEnterAndEscKeyPresses) {
    struct Case {
        UINT message;
        WPARAM key;
        bool swallowed;
    } cases[] = {{WM_KEYDOWN, VK_RETURN, true},  {WM_KEYDOWN, VK_ESCAPE, true}, {WM_KEYDOWN, VK_TAB, false},
                 {WM_KEYDOWN, 'A', false},       {WM_KEYDOWN, VK_SPACE, false}, {WM_CHAR, VK_RETURN, false},
                 {WM_KEYUP, VK_ESCAPE, false}};
    for (const Case& c : cases) {
        MSG msg;
        msg.message = c.message;
        msg.wParam = c.key;
        EXPECT_EQ(SwallowEnterEsc<Dialog>::IsEnterOrEsc(msg), c.swallowed) << c.message << " " << c.key;
    }
}

TEST(SwallowEnterEsc, InAPageEnterPressesNoButtonAndEscClosesNothing) {
    SwallowPage page;
    int result = 0;
    // The hook is given the open dialog while DoModal is still running, so the steps below act on
    // a live pop-up.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        ASSERT_TRUE(page.Create(&d));
        // The keys are sent to QApplication::focusWidget(), which is null unless a window of the
        // application is active.
        QApplication::setActiveWindow(d.GetWidget());
        page.GetDlgItem(1001)->SetFocus();
        QTest::keyClicks(QApplication::focusWidget(), "12");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(d.IsCreated() && d.IsWindowVisible()) << "the pop-up around the page is still open";
        EXPECT_TRUE(page.IsWindowVisible());
        EXPECT_TRUE(page.commands.empty()) << "no button pressed";
        EXPECT_EQ(page.GetDlgItemText(1001), QByteArray("12")) << "other keys still type";

        // On the page's own focused button neither key presses it, nor anything else.
        page.GetDlgItem(1002)->SetFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(page.commands.empty());
        EXPECT_TRUE(d.IsCreated() && d.IsWindowVisible());
        // 7 is neither IDOK nor IDCANCEL, so getting it back from DoModal shows that this call,
        // and no key, closed the pop-up.
        d.EndDialog(7);
    });
    Dialog popup(kPopup);
    result = popup.DoModal();
    EXPECT_EQ(result, 7);
}

TEST(SwallowEnterEsc, AModuleWindowSwallowsForItsChildren) {
    ModuleWnd module;
    ASSERT_TRUE(module.Create(WS_POPUP, Rect{0, 0, 400, 200}, nullptr));
    Edit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 200, 30}, &module, 1001));
    module.ShowWindow(SW_SHOW);
    QApplication::setActiveWindow(module.GetWidget());
    edit.SetFocus();
    MSG enter;
    enter.message = WM_KEYDOWN;
    enter.wParam = VK_RETURN;
    // TRUE means that the message has been dealt with and must not be passed on to the focused
    // control.
    EXPECT_TRUE(module.PreTranslateMessage(enter));
    MSG letter = enter;
    letter.wParam = 'A';
    EXPECT_FALSE(module.PreTranslateMessage(letter));
    QTest::keyClicks(edit.GetWidget(), "ab");
    QTest::keyClick(edit.GetWidget(), Qt::Key_Return);
    EXPECT_EQ(edit.GetWindowText(), QByteArray("ab"));
}
