// What the window manager decides, on a real X display with openbox, as a clerk meets it: a click
// on the main window while a box is open over it leaves the box on top (the manager's stacking
// order says so) with the keyboard, so that Return ends it; a click on the main window leaves a
// modeless step dialog above it. Clicks and keys come through the XTEST extension, as a user's.
#include "ConnectionFixture.h"
#include "Dlg_Message.h"
#include "MainLink.h"
#include "VirtualDesktop.h"
#include "XDisplayProbe.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using connection_test::ConnectionTest;
using testutil::Gbk;
using testutil::WaitUntil;

constexpr unsigned long kDesktopReturnKey = 0xff0d;

// Records the presses that reach a top-level window and its children.
class DesktopPressWatch : public QObject {
public:
    explicit DesktopPressWatch(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~DesktopPressWatch() override { qApp->removeEventFilter(this); }
    int presses = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == m_window) {
            ++presses;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

// Where `window` is on screen.
QRect DesktopFrameOf(const QWidget* window) { return window->frameGeometry(); }

// A point of `under` on the screen that `over` does not cover, near the status bar first.
QPoint DesktopPointBeside(const QWidget* under, const QWidget* over) {
    const QRect u = DesktopFrameOf(under).intersected(QRect(0, 0, VirtualDesktop::kWidth, VirtualDesktop::kHeight));
    const QRect o = DesktopFrameOf(over);
    const QPoint candidates[] = {
        {u.left() + u.width() / 2, u.bottom() - 8},
        {u.left() + 8, u.bottom() - 8},
        {u.left() + 8, u.top() + u.height() / 2},
        {u.right() - 8, u.top() + u.height() / 2},
    };
    for (const QPoint& p : candidates) {
        if (u.contains(p) && !o.contains(p)) return p;
    }
    return {};
}

// Index of a window in the stacking order (bottom first), -1 when the manager does not list it.
int DesktopLevel(const QList<unsigned long>& stacking, const QWidget* window) {
    return int(stacking.indexOf(static_cast<unsigned long>(window->winId())));
}

class WindowManagerTest : public ConnectionTest {
protected:
    void SetUp() override {
        ConnectionTest::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(probe.Open(qgetenv("DISPLAY"), &error)) << error.toStdString();
        ASSERT_TRUE(probe.WindowManagerRuns());
        ASSERT_TRUE(WaitUntil([&] { return Managed(Main()); }, 10000)) << "the main window is not managed";
    }
    void TearDown() override {
        probe.Close();
        ConnectionTest::TearDown();
    }
    QWidget* Main() { return client.MainWnd().GetWidget(); }
    // Mapped and listed by the window manager.
    bool Managed(const QWidget* window) {
        QCoreApplication::processEvents();
        return window->isVisible() && DesktopLevel(probe.StackingOrder(), window) >= 0;
    }
    // `top` is above `bottom` in the window manager's stacking order.
    bool Above(const QWidget* top, const QWidget* bottom) {
        const QList<unsigned long> stacking = probe.StackingOrder();
        const int t = DesktopLevel(stacking, top), b = DesktopLevel(stacking, bottom);
        return t >= 0 && b >= 0 && t > b;
    }
    // Clicks `under` where `over` leaves it free and waits until the press has reached it (the
    // manager has then handled the click), then a moment longer for what follows it.
    bool ClickBeside(QWidget* under, QWidget* over) {
        const QPoint at = DesktopPointBeside(under, over);
        if (at.isNull()) return false;
        DesktopPressWatch watch(under);
        if (!probe.ClickAt(at.x(), at.y())) return false;
        const bool reached = WaitUntil([&] { return watch.presses > 0; }, 5000);
        QTest::qWait(300);
        return reached;
    }

    XDisplayProbe probe;
};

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
                seen->clickReached = ClickBeside(main, box);
                // The box is back on top, and the window the manager made active.
                WaitUntil([&] { return box && Above(box, main) && probe.ActiveWindow() == box->winId(); }, 3000);
                QTest::qWait(200);
                seen->aboveAfter = box && Above(box, main);
                seen->activeAfter = box && probe.ActiveWindow() == box->winId();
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
    ASSERT_TRUE(ClickBeside(Main(), dialog)) << "the click did not reach the main window";
    EXPECT_TRUE(Above(dialog, Main())) << "the click raised the main window over the step dialog";
    // The main window took the click: it is the active one, and nothing blocks it.
    EXPECT_TRUE(WaitUntil([&] { return probe.ActiveWindow() == Main()->winId(); }, 3000));
    EXPECT_TRUE(step->IsWindowVisible());
}
