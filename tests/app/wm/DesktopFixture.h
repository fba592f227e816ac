#pragma once
// The suite's fixture: the logged-in client (the new-connection module's fixture) on the suite's
// desktop, with a probe that looks at the display from outside as a user at that screen would:
// which windows the window manager lists, stacks and makes active, clicks and keys through XTEST.
#include "ConnectionFixture.h"
#include "Dialog.h"
#include "PressHold.h"
#include "VirtualDesktop.h"
#include "XDisplayProbe.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <initializer_list>
#include <optional>

namespace desktop_test {

using testutil::WaitUntil;

constexpr unsigned long kDesktopReturnKey = 0xff0d;
constexpr unsigned long kDesktopEscapeKey = 0xff1b;

// Records the presses and releases that reach a top-level window (the window system's window,
// where a blocked window drops them) and its children; without a window, those that reach any
// window of the program.
class DesktopPressWatch : public QObject {
public:
    explicit DesktopPressWatch(QWidget* window = nullptr) : m_window(window), m_any(!window) {
        qApp->installEventFilter(this);
    }
    ~DesktopPressWatch() override { qApp->removeEventFilter(this); }
    int presses = 0;
    int releases = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        const bool press = e->type() == QEvent::MouseButtonPress;
        if ((!press && e->type() != QEvent::MouseButtonRelease) || (!m_any && !m_window)) return false;
        int& count = press ? presses : releases;
        if (watched->isWidgetType() && (m_any || static_cast<QWidget*>(watched)->window() == m_window)) ++count;
        if (watched->isWindowType()) {
            // The window of the top-level widget or of a native child of it.
            auto* handle = static_cast<QWindow*>(watched);
            const QWidget* owner = handle->handle() ? QWidget::find(handle->winId()) : nullptr;
            if (owner && (m_any || owner->window() == m_window)) ++count;
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    bool m_any;
};

// Records the key presses that reach the program from the window system (before a blocked window
// drops them).
class DesktopKeyWatch : public QObject {
public:
    DesktopKeyWatch() { qApp->installEventFilter(this); }
    ~DesktopKeyWatch() override { qApp->removeEventFilter(this); }
    int keys = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && e->spontaneous()) ++keys;
        return false;
    }
};

// What a top-level window covers on the screen: its frame, and at least its client area. Qt
// reads the frame's margins from the window system, and while the window manager re-parents a
// window they can be briefly wrong (a frame of 1 x 1 over a client area of 300 x 150).
inline QRect DesktopCover(const QWidget* window) {
    return window->frameGeometry().united(window->geometry());
}

// A point of `under`'s client area on the screen that none of `over` covers, near the status bar
// first.
inline QPoint DesktopPointBeside(const QWidget* under, std::initializer_list<const QWidget*> over) {
    const QRect u = under->geometry().intersected(QRect(0, 0, VirtualDesktop::kWidth, VirtualDesktop::kHeight));
    const QPoint candidates[] = {
        {u.left() + u.width() / 2, u.bottom() - 8},
        {u.left() + 8, u.bottom() - 8},
        {u.left() + 8, u.top() + u.height() / 2},
        {u.right() - 8, u.top() + u.height() / 2},
        {u.right() - 8, u.bottom() - 8},
    };
    for (const QPoint& p : candidates) {
        bool covered = !u.contains(p);
        for (const QWidget* o : over) covered |= o && DesktopCover(o).contains(p);
        if (!covered) return p;
    }
    return {};
}

// Index of a window in the stacking order (bottom first), -1 when the manager does not list it.
inline int DesktopLevel(const QList<unsigned long>& stacking, const QWidget* window) {
    return int(stacking.indexOf(static_cast<unsigned long>(window->winId())));
}

class WindowManagerTest : public connection_test::ConnectionTest {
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
    // The module window stays where the main window lays it out: below the launcher bar, whose
    // buttons the clerk clicks.
    void PlaceModule(CWnd_YKBZ&) override {}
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
    // The window manager made `window` the active one.
    bool Active(const QWidget* window) {
        QCoreApplication::processEvents();
        return window && probe.ActiveWindow() == static_cast<unsigned long>(window->winId());
    }
    // The window manager made `window` active and the program has taken the activation there (its
    // focus window), so that the focus read inside it is the one the activation gave. The window
    // manager's word comes first: what the program reads of the focus lags it.
    bool KeyboardIn(const QWidget* window) {
        return Active(window) && window && QGuiApplication::focusWindow() == window->windowHandle();
    }
    // Whether `pred` holds at every look for `ms`, once it holds: what must stay so (a window that
    // keeps the keyboard, a box that stays on top) is watched for that long, not read once after a
    // sleep.
    static bool HoldsFor(const std::function<bool()>& pred, int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (!pred()) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        return pred();
    }
    // The actions the window manager offers for `window` (_NET_WM_ALLOWED_ACTIONS), read once it
    // has set the window up: it offers every window it manages a close.
    QStringList AllowedActions(const QWidget* window) {
        QStringList actions;
        WaitUntil(
            [&] {
                actions = probe.AtomsOf(window->winId(), "_NET_WM_ALLOWED_ACTIONS");
                return actions.contains(QStringLiteral("_NET_WM_ACTION_CLOSE"));
            },
            5000);
        return actions;
    }
    // The size of `window` and the limits of its size hints (false when it sets none), read once
    // the limits hold it at that size when it is `fixed`.
    bool SizeLimitsOf(const QWidget* window, bool fixed, QSize* size, QSize* minimum, QSize* maximum) {
        bool limits = false;
        WaitUntil(
            [&] {
                *size = window->size();
                limits = probe.SizeLimits(window->winId(), minimum, maximum);
                return !fixed || (limits && *minimum == *size && *maximum == *size);
            },
            5000);
        return limits;
    }
    // Clicks `under` where none of `over` covers it and waits until the click has reached it (the
    // manager has then handled it); what follows it the caller waits for.
    bool ClickBeside(QWidget* under, std::initializer_list<const QWidget*> over) {
        const QPoint at = DesktopPointBeside(under, over);
        return !at.isNull() && ClickReaching(under->window(), at);
    }
    // Clicks `widget` at `at` (its middle when not given) through the desktop and waits until the
    // click has reached its window; false for a point off the screen or one where another window
    // or widget covers it (the click would not be on it). A window the window manager has just
    // mapped may still be moved: the point is taken once the widget is what the screen shows there.
    bool ClickOn(QWidget* widget, std::optional<QPoint> at = {}) {
        QPoint screen;
        const bool shown = WaitUntil([&] {
            screen = widget->mapToGlobal(at.value_or(widget->rect().center()));
            return QRect(0, 0, VirtualDesktop::kWidth, VirtualDesktop::kHeight).contains(screen) && Uncovered(widget, screen);
        }, 2000);
        return shown && ClickReaching(widget->window(), screen);
    }
    // `widget`, or a child of it, is what the screen shows at `screen` (asked of the display).
    static bool Uncovered(const QWidget* widget, QPoint screen) {
        const QWidget* shown = QApplication::widgetAt(screen);
        return shown && (shown == widget || widget->isAncestorOf(shown));
    }
    // A click in the middle of control `id` of `page` through the desktop; true once it has
    // reached the page's window.
    bool ClickControl(Wnd& page, int id) { return ClickOn(page.GetDlgItem(id)->GetWidget()); }
    // A click of its own on button `id` through the desktop, once the last press no longer holds it.
    bool Press(Wnd& window, int id) {
        const HWND button = window.GetDlgItem(id)->GetSafeHwnd();
        return WaitUntil([button] { return !PressHold::IsHeld(button); }, 5000) && ClickControl(window, id);
    }
    // Runs `body` from inside `dialog`'s own modal loop, as the clerk meets it, once the window
    // manager has made it active, then ends it; false when the dialog never ran it.
    bool InsideModal(Dialog& dialog, const std::function<void()>& body) {
        bool ran = false;
        Dialog::ScopedOpenHook opened([&](Dialog& d) {
            if (&d != &dialog || ran) return;
            ran = true;
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    [&] {
                        QWidget* window = dialog.GetWidget();
                        ASSERT_TRUE(WaitUntil([&] { return Managed(window) && Active(window); }, 10000));
                        body();
                    }();
                    dialog.EndDialog(IDCANCEL);
                },
                Qt::QueuedConnection);
        });
        dialog.DoModal();
        return ran;
    }
    // A click in field `id`, its old text erased (End, then Backspace) and `keys` typed on the
    // desktop's keyboard (ASCII: their keysyms).
    bool TypeInto(Wnd& page, int id, const char* keys) {
        if (!ClickControl(page, id)) return false;
        Wnd* field = page.GetDlgItem(id);
        if (!WaitUntil([&] { return field->GetWidget()->hasFocus(); }, 5000)) return false;
        constexpr unsigned long kEnd = 0xff57, kBackspace = 0xff08;
        if (!probe.PressKey(kEnd)) return false;
        for (qsizetype i = field->GetWindowTextW().size(); i > 0; --i) {
            if (!probe.PressKey(kBackspace)) return false;
        }
        if (!WaitUntil([&] { return field->GetWindowTextW().isEmpty(); }, 5000)) return false;
        for (const char* k = keys; *k; ++k) {
            if (!probe.PressKey(static_cast<unsigned char>(*k))) return false;
        }
        return WaitUntil([&] { return field->GetWindowTextW() == QString::fromLatin1(keys); }, 5000);
    }

    // Return on the desktop's keyboard for the active `box` (Qt's or a skinned one); a box that key
    // did not end is closed 3 s later, so that the test goes on, and `*closedByTest` set.
    void ReturnThenCloseIfShown(QWidget* box, bool* closedByTest) {
        probe.PressKey(kDesktopReturnKey);
        QTimer::singleShot(3000, qApp, [window = QPointer<QWidget>(box), closedByTest] {
            if (!window || !window->isVisible()) return;
            *closedByTest = true;
            if (auto* qtBox = qobject_cast<QMessageBox*>(window.data())) qtBox->reject();
            else if (auto* d = dynamic_cast<Dialog*>(Wnd::FromWidget(window))) d->EndDialog(IDCANCEL);
        });
    }

    // Clicks the screen at `at` and waits until the press and its release have reached the
    // top-level `window` (any window of the program when none is named) and been handled: what the
    // click does (a button acts on its release) has been done.
    bool ClickReaching(QWidget* window, QPoint at) {
        DesktopPressWatch watch(window);
        return probe.ClickAt(at.x(), at.y()) && WaitUntil([&] { return watch.presses > 0 && watch.releases > 0; }, 5000);
    }
    // Presses a key on the desktop's keyboard and waits until it has reached the program.
    bool KeyReaching(unsigned long keysym) {
        DesktopKeyWatch watch;
        return probe.PressKey(keysym) && WaitUntil([&] { return watch.keys > 0; }, 5000);
    }

    XDisplayProbe probe;
};

}  // namespace desktop_test
