// A pop-up stays above its owner and a modal window keeps the keyboard: an owned pop-up, modal or
// not, is shown with its owner's window as transient parent (what a window manager stacks by);
// an activation of, or a press on, a window that a modal dialog or box blocks gives the
// activation back to the top modal window over it, through a dialog over a dialog, and Return
// then reaches that window; a window that nothing blocks keeps its activation. Activations come
// as the window system's (QWindow::requestActivate), keys as the keyboard's (to the focus window).
#include "Button.h"
#include "Dialog.h"
#include "EventRouter.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

using testutil::WaitUntil;

constexpr DlgItemTemplate kModalBoxItems[] = {
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 10, 50, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 70, 10, 50, 14},
};
const DialogTemplate kModalBox{252, WS_POPUP, "宋体", 9, 0, 0, 140, 40, "", PackedItems<kModalBoxItems>};
const DialogTemplate kModalOwner{253, WS_POPUP | WS_VISIBLE, "宋体", 9, 0, 0, 400, 300, "", {}};

class ModalBoxDlg : public Dialog {
public:
    explicit ModalBoxDlg(Wnd* parent = nullptr, const DialogTemplate& t = kModalBox) : Dialog(t, parent) {}
};

QWindow* WindowOf(Wnd& w) { return w.GetWidget()->windowHandle(); }

// The window system activates `window`, as for a click on it; true once the focus has settled on
// `expected` (the activations that follow handled).
bool ActivatedSettlesOn(QWidget* window, QWindow* expected) {
    bool seen = false;
    const QMetaObject::Connection watch = QObject::connect(
        qApp, &QGuiApplication::focusWindowChanged, [&seen, window](QWindow* w) { seen |= w == window->windowHandle(); });
    window->windowHandle()->requestActivate();
    WaitUntil([&] { return seen; }, 2000);
    QObject::disconnect(watch);
    const bool settled = WaitUntil([&] { return QGuiApplication::focusWindow() == expected; }, 2000);
    QTest::qWait(50);  // and stays there
    return settled && QGuiApplication::focusWindow() == expected;
}

// Return as the keyboard gives it: to the window that has the focus.
void PressReturnOnFocusWindow() {
    if (QWindow* focus = QGuiApplication::focusWindow()) QTest::keyClick(focus, Qt::Key_Return);
}

// The real box on show, once one shows; nullptr when none does.
QMessageBox* WaitForShownBox() {
    QMessageBox* box = nullptr;
    WaitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        }
        return box != nullptr;
    });
    return box;
}

// Cancels a dialog that is still open (by its handle: it may be gone).
void ModalEndIfOpen(HWND h) {
    if (auto* d = dynamic_cast<Dialog*>(Wnd::FromHandle(h))) d->EndDialog(IDCANCEL);
}

}  // namespace

TEST(ModalWindows, AnOwnedPopUpIsItsOwnersTransientWindowModalOrNot) {
    ModalBoxDlg main(nullptr, kModalOwner);
    ASSERT_TRUE(main.Create(nullptr));
    testutil::ShowActive(main);
    EXPECT_EQ(WindowOf(main)->transientParent(), nullptr) << "a window without owner stands alone";

    ModalBoxDlg modeless(&main);
    ASSERT_TRUE(modeless.Create(&main));
    modeless.ShowWindow(SW_SHOW);
    EXPECT_EQ(modeless.GetWidget()->windowType(), Qt::Dialog);
    EXPECT_EQ(WindowOf(modeless)->transientParent(), WindowOf(main));
    // Still a top-level window placed in screen coordinates, centred on its owner.
    main.MoveWindow(100, 50, 600, 400);
    ModalBoxDlg placed(&main);
    ASSERT_TRUE(placed.Create(&main));
    EXPECT_EQ(placed.GetWindowRect().left, 100 + (600 - placed.GetWindowRect().Width()) / 2);

    QWindow* modalParent = nullptr;
    bool shown = false;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            shown = d.IsWindowVisible();
            modalParent = WindowOf(d)->transientParent();
            d.EndDialog(IDOK);
        });
        ModalBoxDlg box(&modeless);
        EXPECT_EQ(box.DoModal(), IDOK);
    }
    EXPECT_TRUE(shown);
    EXPECT_EQ(modalParent, WindowOf(modeless)) << "a modal box over a pop-up belongs to the pop-up";
}

TEST(ModalWindows, AnActivationOrPressOnABlockedWindowGoesBackToTheTopModalDialog) {
    ModalBoxDlg main(nullptr, kModalOwner);
    ASSERT_TRUE(main.Create(nullptr));
    testutil::ShowActive(main);
    // A window of its own, which no modal dialog blocks.
    ModalBoxDlg other(nullptr);
    ASSERT_TRUE(other.Create(nullptr));
    other.ShowWindow(SW_SHOW);

    ModalBoxDlg outer(&main);
    ModalBoxDlg inner(&outer);
    int innerResult = 0;
    bool toOuter = false, toInnerFromMain = false, toInnerFromOuter = false, pressToInner = false;
    bool otherKept = false, outerBackAfterInner = false;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        QMetaObject::invokeMethod(
            qApp,
            [&, opened = &d] {
                if (opened == &outer) {
                    toOuter = ActivatedSettlesOn(main.GetWidget(), WindowOf(outer));
                    innerResult = inner.DoModal();
                    outerBackAfterInner = ActivatedSettlesOn(main.GetWidget(), WindowOf(outer));
                    PressReturnOnFocusWindow();
                    QTimer::singleShot(500, qApp, [h = outer.GetSafeHwnd()] { ModalEndIfOpen(h); });
                    return;
                }
                toInnerFromMain = ActivatedSettlesOn(main.GetWidget(), WindowOf(inner));
                toInnerFromOuter = ActivatedSettlesOn(outer.GetWidget(), WindowOf(inner));
                otherKept = ActivatedSettlesOn(other.GetWidget(), WindowOf(other));
                // A press on the blocked main window, with no window active.
                QApplication::setActiveWindow(nullptr);
                QWidget* w = main.GetWidget();
                QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5),
                                                               w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                                                               Qt::LeftButton, Qt::NoModifier));
                pressToInner = WaitUntil([&] { return QGuiApplication::focusWindow() == WindowOf(inner); }, 2000);
                PressReturnOnFocusWindow();
                // A dialog still open is closed, so the test goes on.
                QTimer::singleShot(500, qApp, [h = inner.GetSafeHwnd()] { ModalEndIfOpen(h); });
            },
            Qt::QueuedConnection);
    });
    const int outerResult = outer.DoModal();
    EXPECT_TRUE(toOuter);
    EXPECT_TRUE(toInnerFromMain) << "the box over the dialog over the main window";
    EXPECT_TRUE(toInnerFromOuter);
    EXPECT_TRUE(otherKept) << "a window no modal dialog blocks keeps its activation";
    EXPECT_TRUE(pressToInner);
    EXPECT_EQ(innerResult, IDOK) << "Return reached the box";
    EXPECT_TRUE(outerBackAfterInner) << "once the box is closed the dialog is the top one";
    EXPECT_EQ(outerResult, IDOK);
    EXPECT_EQ(EventRouter::ModalOver(main.GetWidget()), nullptr) << "nothing blocks the main window any more";
    // An activation of the main window now stays with it.
    EXPECT_TRUE(ActivatedSettlesOn(main.GetWidget(), WindowOf(main)));
}

TEST(ModalWindows, AMessageBoxTakesTheActivationBackFromItsOwner) {
    ModalBoxDlg main(nullptr, kModalOwner);
    ASSERT_TRUE(main.Create(nullptr));
    testutil::ShowActive(main);
    MessageBoxHook::Pause shown;
    bool backToBox = false;
    QTimer::singleShot(0, qApp, [&] {
        QPointer<QMessageBox> box = WaitForShownBox();
        if (!box) return;
        backToBox = ActivatedSettlesOn(main.GetWidget(), box->windowHandle());
        PressReturnOnFocusWindow();
        // A box still open is closed, so the test goes on.
        QTimer::singleShot(500, qApp, [box] {
            if (box) box->reject();
        });
    });
    EXPECT_EQ(MessageBox(&main, "?", "?", MB_OKCANCEL), IDOK);
    EXPECT_TRUE(backToBox);
}

namespace {

// Counts the closes that reach it (WM_CLOSE), and takes none.
class CloseCountDlg : public Dialog {
public:
    explicit CloseCountDlg(Wnd* parent = nullptr, const DialogTemplate& t = kModalOwner) : Dialog(t, parent) {}
    int closes = 0;

protected:
    void OnClose() override { ++closes; }
};

}  // namespace

TEST(ModalWindows, AWindowThatTakesNoInputTakesNoClose) {
    // The window system's close (close button, Alt+F4) of a window blocked or busy is dropped and
    // not kept for later; once the window takes input again, it takes a close.
    CloseCountDlg main;
    ASSERT_TRUE(main.Create(nullptr));
    testutil::ShowActive(main);
    CloseCountDlg popUp(&main, kModalBox);
    ASSERT_TRUE(popUp.Create(&main));
    popUp.ShowWindow(SW_SHOW);
    MessageBoxHook::Pause shown;

    enum class Block { kBusy, kModalDialog, kOwnedBox, kProgramBox };
    const struct {
        Block block;
        CloseCountDlg* closed;
        const char* name;
    } cases[] = {
        {Block::kBusy, &main, "the main window disabled by the program (busy)"},
        {Block::kModalDialog, &main, "the main window under a modal dialog"},
        {Block::kOwnedBox, &main, "the main window under its box"},
        {Block::kOwnedBox, &popUp, "a pop-up under its box"},
        {Block::kProgramBox, &popUp, "a pop-up under a box of the whole program"},
        {Block::kProgramBox, &main, "the main window under a box of the whole program"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CloseCountDlg& window = *c.closed;
        window.closes = 0;
        bool ran = false;
        auto tryClose = [&] {
            ran = true;
            testutil::SystemClose(window.GetWidget());
        };
        switch (c.block) {
        case Block::kBusy:
            window.EnableWindow(FALSE);
            tryClose();
            window.EnableWindow(TRUE);
            break;
        case Block::kModalDialog: {
            ModalBoxDlg dialog(&window);
            Dialog::ScopedOpenHook opened([&](Dialog& d) {
                QTimer::singleShot(0, qApp, [&] {
                    tryClose();
                    d.EndDialog(IDCANCEL);
                });
            });
            dialog.DoModal();
            break;
        }
        case Block::kOwnedBox:
        case Block::kProgramBox:
            QTimer::singleShot(0, qApp, [&] {
                QPointer<QMessageBox> box = WaitForShownBox();
                if (!box) return;
                tryClose();
                box->done(0);
            });
            if (c.block == Block::kOwnedBox) MessageBox(&window, "?", "?", MB_OK);
            else AfxMessageBox("?", MB_OK);
            break;
        }
        EXPECT_TRUE(ran);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.closes, 0) << "the close reached the blocked window";
        EXPECT_TRUE(window.IsWindowVisible());
        // Unblocked, it takes the close again.
        testutil::SystemClose(window.GetWidget());
        EXPECT_EQ(window.closes, 1);
    }
}
