// ModuleTest::SweepBlockedCloses: a window that takes no input, busy or under a box, takes no close
// from the window system either.
#include "ModuleTest.h"

#include "Dialog.h"
#include "EventRouter.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

namespace {

// The real box of the whole program on show, nullptr when none is.
QMessageBox* ShownBox() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) return box;
    }
    return nullptr;
}

}  // namespace

ModuleTest::BlockedCloseSweep ModuleTest::SweepBlockedCloses(const QList<ListPopUp>& popUps) {
    BlockedCloseSweep sweep;
    auto sweepWindow = [&](Dialog& window, const QString& name) {
        Wnd* top = Wnd::FromWidget(window.GetWidget()->window());
        if (!top) {
            sweep.faults << name + QStringLiteral(": its top-level window is none of the program's");
            return;
        }
        const HWND topHwnd = top->GetSafeHwnd(), windowHwnd = window.GetSafeHwnd();
        // Whether the window and its top-level window are still there, shown, after a close.
        auto stillThere = [&](const QString& how) {
            QCoreApplication::processEvents();
            Wnd* t = Wnd::FromHandle(topHwnd);
            Wnd* w = Wnd::FromHandle(windowHwnd);
            if (t && w && t->IsWindowVisible() && w->IsWindowVisible()) return true;
            sweep.faults << name + QStringLiteral(": the close ") + how + QStringLiteral(" ended or hid it");
            return false;
        };
        MessageBoxHook asked;
        // Disabled by the program, as the busy state disables the main window.
        top->EnableWindow(FALSE);
        testutil::SystemClose(top->GetWidget());
        ++sweep.closes;
        const bool afterBusy = stillThere(QStringLiteral("while disabled"));
        if (Wnd* t = Wnd::FromHandle(topHwnd)) t->EnableWindow(TRUE);
        if (!afterBusy) return;
        // Under a box of the whole program.
        bool closed = false;
        {
            MessageBoxHook::Pause shown;
            QTimer::singleShot(0, qApp, [&] {
                QPointer<QMessageBox> box;
                testutil::WaitUntil([&] { return (box = ShownBox()) != nullptr; }, 5000);
                if (Wnd* t = Wnd::FromHandle(topHwnd)) {
                    testutil::SystemClose(t->GetWidget());
                    closed = true;
                }
                if (box) box->done(0);
            });
            AfxMessageBox("  ?", MB_OK);
        }
        if (!closed) {
            sweep.faults << name + QStringLiteral(": the box did not show");
            return;
        }
        ++sweep.closes;
        if (!stillThere(QStringLiteral("under a box"))) return;
        for (const MessageBoxHook::Shown& box : asked.Records()) {
            sweep.faults << name + QStringLiteral(": a dropped close asked \"") + box.Text() + QStringLiteral("\"");
        }
    };
    WalkShownWindowsAndPopUps(sweep, popUps, sweep.popUps, sweep.faults, sweepWindow);
    return sweep;
}
