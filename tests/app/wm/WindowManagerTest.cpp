// What the window manager decides, on a real X display with openbox, as a clerk meets it: a click
// on the main window while a box is open over it leaves the box on top (the manager's stacking
// order says so) with the keyboard, so that Return ends it; a click on the main window leaves a
// modeless step dialog above it. Clicks and keys come through the XTEST extension, as a user's.
#include "DesktopFixture.h"
#include "Dlg_Message.h"
#include "MainLink.h"

#include <QTimer>

#include <memory>

namespace {

using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::Gbk;
using testutil::WaitUntil;

}  // namespace

TEST_F(WindowManagerTest, AClickOnTheMainWindowLeavesTheBoxOnTopAndReturnEndsIt) {
    QWidget* main = Main();
    struct Seen {
        bool managed = false;
        bool aboveBefore = false;
        bool clickReached = false;
        bool aboveAfter = false;
        bool activeAfter = false;
        bool closedByTest = false;
    };
    auto seen = std::make_shared<Seen>();
    MessageBoxHook::Pause shown;
    Dialog::ScopedOpenHook hook([&](Dialog& dialog) {
        if (!dynamic_cast<Dlg_Message*>(&dialog)) return;
        const HWND boxHwnd = dialog.GetSafeHwnd();
        QPointer<QWidget> box = dialog.GetWidget();
        // From the box's own loop, as the clerk meets it.
        QMetaObject::invokeMethod(
            qApp,
            [this, main, box, boxHwnd, seen] {
                seen->managed = WaitUntil([&] { return box && Managed(box); }, 10000);
                if (!seen->managed) return;
                seen->aboveBefore = WaitUntil([&] { return Above(box, main); }, 5000);
                seen->clickReached = ClickBeside(main, {box});
                // The box is back on top and stays there, and it is the window the manager made
                // active, with the program's keyboard.
                const auto onTop = [&] { return box && Above(box, main); };
                seen->aboveAfter = WaitUntil(onTop, 3000) && HoldsFor(onTop, 200);
                seen->activeAfter = WaitUntil([&] { return box && KeyboardIn(box); }, 3000);
                probe.PressKey(kDesktopReturnKey);
                // A box that the key did not end is closed, so the test goes on.
                QTimer::singleShot(3000, qApp, [boxHwnd, seen] {
                    if (auto* d = dynamic_cast<Dialog*>(Wnd::FromHandle(boxHwnd))) {
                        seen->closedByTest = true;
                        d->EndDialog(IDOK);
                    }
                });
            },
            Qt::QueuedConnection);
    });
    // Returns once the box has ended, by the key or by the test.
    MainLink::ShowMessage(Gbk("提示"), Gbk("  提交成功!"), TRUE);
    EXPECT_TRUE(seen->managed) << "the box was not shown";
    EXPECT_TRUE(seen->aboveBefore);
    EXPECT_TRUE(seen->clickReached) << "the click did not reach the main window";
    EXPECT_TRUE(seen->aboveAfter) << "the click raised the main window over the box";
    EXPECT_TRUE(seen->activeAfter) << "the box lost the keyboard to the main window";
    EXPECT_FALSE(seen->closedByTest) << "Return did not end the box";
}

TEST_F(WindowManagerTest, AClickOnTheMainWindowLeavesAModelessStepDialogAboveIt) {
    YKBZ_StepDialog* step = OpenStepOf<YKBZ_StepDialog>(70, 2024003, 1, 301);
    ASSERT_NE(step, nullptr);
    QWidget* dialog = step->GetWidget();
    ASSERT_TRUE(WaitUntil([&] { return Managed(dialog); }, 10000)) << "the step dialog is not managed";
    ASSERT_TRUE(WaitUntil([&] { return Above(dialog, Main()); }, 5000));
    // The dialog has taken the activation it asked for when it opened, before the clerk clicks.
    ASSERT_TRUE(WaitUntil([&] { return Active(dialog); }, 5000));
    ASSERT_TRUE(ClickBeside(Main(), {dialog})) << "the click did not reach the main window";
    // The main window took the click: it is the active one, and nothing blocks it; the step
    // dialog stays above it.
    EXPECT_TRUE(WaitUntil([&] { return KeyboardIn(Main()); }, 3000));
    EXPECT_TRUE(WaitUntil([&] { return Above(dialog, Main()); }, 3000) && HoldsFor([&] { return Above(dialog, Main()); }, 200))
        << "the click raised the main window over the step dialog";
    EXPECT_TRUE(step->IsWindowVisible());
}
