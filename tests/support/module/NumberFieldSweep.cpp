// ModuleTest::SweepNumberFields: a number refused by the data exchange stops every other window
// while its box is up, ends the press that ran the exchange (no other box, nothing sent), and gives
// the keyboard back to the refused field once the box ends.
#include "ModuleTest.h"

#include "Button.h"
#include "Dialog.h"
#include "Dlg_Message.h"
#include "Edit.h"
#include "EventRouter.h"
#include "GbkText.h"
#include "LayoutCheck.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <typeinfo>
#include <vector>

namespace {

// The prompts of a refused whole number and of a refused number.
bool IsRefusal(const MessageBoxHook::Shown& box) {
    return box.Text() == QStringLiteral("请输入一个整数。") || box.Text() == QStringLiteral("请输入一个数字。");
}

// Whether `control` is its window's focused control (also while the window is not active).
bool FocusedIn(Wnd& control) {
    QWidget* widget = control.GetWidget();
    QWidget* focus = widget->window()->focusWidget();
    return focus && (focus == widget || widget->isAncestorOf(focus));
}

// The edits of the window itself (its data exchange names its own controls), by handle.
std::vector<HWND> OwnEdits(Dialog& window) {
    std::vector<HWND> edits;
    for (Wnd* child : window.Children()) {
        auto* edit = dynamic_cast<Edit*>(child);
        if (!edit || !edit->IsWindowVisible() || !edit->IsWindowEnabled() || (edit->GetStyle() & ES_READONLY)) continue;
        edits.push_back(edit->GetSafeHwnd());
    }
    return edits;
}

// The push buttons that may run the exchange: OK first, then the others in their order; not those
// that only end the window (cancel, close, the title band's close without a text).
std::vector<int> ActionButtons(Dialog& window) {
    static const QStringList kClosers = {QStringLiteral("关闭"), QStringLiteral("取消"), QStringLiteral("退出"),
                                         QStringLiteral("返回")};
    std::vector<int> ids;
    for (Wnd* child : window.Children()) {
        auto* button = dynamic_cast<Button*>(child);
        if (!button || !button->IsPushButton() || !button->IsWindowVisible() || !button->IsWindowEnabled()) continue;
        const int id = button->GetDlgCtrlID();
        const QString text = button->GetWindowTextW().remove(QLatin1Char('&')).trimmed();
        if (id == IDCANCEL || text.isEmpty() || kClosers.contains(text)) continue;
        if (id == IDOK) ids.insert(ids.begin(), id);
        else ids.push_back(id);
    }
    return ids;
}

// The windows of the program on show, other than `box`, that take input while it is up.
QStringList WindowsTakingInputBeside(const QWidget* box) {
    QStringList taking;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == box || !w->isVisible() || w->testAttribute(Qt::WA_TransparentForMouseEvents)) continue;
        if (w->windowType() == Qt::ToolTip) continue;
        if (!EventRouter::IsInputBlocked(w)) {
            const QString title = w->windowTitle();
            taking << (title.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : title);
        }
    }
    return taking;
}

// The refusal's box is ended by Return as the keyboard gives it (to the window with the focus),
// once the window system has given it the focus; a box the key does not reach or end is closed by
// the test. Before the key, every other window of the program on show must take no input. A
// skinned message or a modal dialog that follows the refusal (a handler that went on after its
// refused exchange) is noted and ended.
class ReturnEndsBoxes {
public:
    ReturnEndsBoxes()
        : m_skinned([this](Dialog& d) {
              auto* message = dynamic_cast<Dlg_Message*>(&d);
              after << (message ? GbkText::ToUnicode(message->m_text).trimmed()
                                : QString::fromLatin1(typeid(d).name()));
              d.EndDialog(message ? IDOK : IDCANCEL);
          }) {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (!box || !box->isVisible() || m_seen.contains(box)) continue;
                m_seen << box;
                ++refusals;
                Later(box);
            }
        });
        m_poll.start(10);
    }
    int refusals = 0;
    bool closedByTest = false;
    QStringList takingInput;  // windows that took input beside a refusal's box
    QStringList after;        // skinned messages (their texts) and dialogs shown meanwhile

private:
    void Later(QMessageBox* shown) {
        QPointer<QMessageBox> box = shown;
        QMetaObject::invokeMethod(
            qApp,
            [this, box] {
                const bool focused = testutil::WaitUntil(
                    [&] { return !box || QGuiApplication::focusWindow() == box->windowHandle(); }, 5000);
                if (!box) return;
                takingInput << WindowsTakingInputBeside(box);
                if (focused) QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
                if (!box || !box->isVisible()) return;
                closedByTest = true;
                box->reject();
            },
            Qt::QueuedConnection);
    }

    Dialog::ScopedOpenHook m_skinned;
    QTimer m_poll;
    QList<QWidget*> m_seen;
};

}  // namespace

ModuleTest::NumberFieldSweep ModuleTest::SweepNumberFields(const QList<ListPopUp>& popUps) {
    NumberFieldSweep sweep;
    const auto sweepWindow = [&](Dialog& window, const QString& name) {
        const HWND windowHwnd = window.GetSafeHwnd();
        const auto alive = [windowHwnd] { return Wnd::FromHandle(windowHwnd) != nullptr; };
        const auto liveEdit = [](HWND h) { return dynamic_cast<Edit*>(Wnd::FromHandle(h)); };
        for (HWND editHwnd : OwnEdits(window)) {
            Edit* edit = liveEdit(editHwnd);
            if (!alive() || !edit) break;
            const int id = edit->GetDlgCtrlID();
            const QByteArray before = edit->GetWindowText();
            const QString where = name + QStringLiteral(": field %1").arg(id);
            // Which fields the exchange refuses as numbers: a letter in each, the exchange run quietly.
            bool number = false;
            {
                MessageBoxHook quiet;
                edit->SetWindowText("x");
                WaitIdle();
                if (alive() && liveEdit(editHwnd)) {
                    window.UpdateData(TRUE);
                    for (const MessageBoxHook::Shown& box : quiet.Records()) number |= IsRefusal(box);
                    number = number && liveEdit(editHwnd) && FocusedIn(*liveEdit(editHwnd));
                }
            }
            if (!alive() || !(edit = liveEdit(editHwnd))) break;
            if (!number) {
                edit->SetWindowText(before);
                WaitIdle();
                continue;
            }
            ++sweep.fields;
            // The action that runs the exchange: the first button whose press refuses the letter.
            int action = 0;
            for (int button : ActionButtons(window)) {
                MessageBoxHook quiet;
                if (!(edit = liveEdit(editHwnd))) break;
                if (edit->GetWindowText() != "x") edit->SetWindowText("x");
                Click(window, button);
                WaitIdle();
                if (!alive()) break;
                bool refused = false;
                for (const MessageBoxHook::Shown& box : quiet.Records()) refused |= IsRefusal(box);
                if (refused && liveEdit(editHwnd) && FocusedIn(*liveEdit(editHwnd))) {
                    action = button;
                    break;
                }
            }
            if (!alive() || !(edit = liveEdit(editHwnd))) {
                sweep.faults << where + QStringLiteral(": the window ended before a button ran the exchange");
                break;
            }
            if (!action) {
                sweep.faults << where + QStringLiteral(": refused by the exchange, but no button runs it");
                edit->SetWindowText(before);
                WaitIdle();
                continue;
            }
            // A clerk's letter typed, the action pressed, the box ended by Return, and digits typed.
            QWidget* top = window.GetWidget()->window();
            QApplication::setActiveWindow(top);
            testutil::WaitUntil([&] { return top->isActiveWindow(); });
            Type(window, id, QStringLiteral("x"));
            int refusals = 0;
            bool closedByTest = false;
            QStringList takingInput, after;
            const int mark = Mark();
            {
                MessageBoxHook::Pause shown;
                ReturnEndsBoxes ending;
                Click(window, action);
                const auto ended = [&] {
                    return ending.refusals > 0 && !qobject_cast<QMessageBox*>(QApplication::activeWindow());
                };
                testutil::WaitUntil(ended, 5000);
                refusals = ending.refusals;
                closedByTest = ending.closedByTest;
                takingInput = ending.takingInput;
                after = ending.after;
            }
            // What the window system does once the box has gone, then the keyboard's digits.
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
            const bool askerActive = QApplication::activeWindow() == top;
            QWindow* keyboard = QGuiApplication::focusWindow();
            if (keyboard) {
                QTest::keyClick(keyboard, '5');
                QTest::keyClick(keyboard, '7');
            }
            if (!alive() || !(edit = liveEdit(editHwnd))) {
                sweep.faults << where + QStringLiteral(": the window ended with the refusal");
                break;
            }
            const QString shows = edit->GetWindowTextW();
            // One refusal, one box: the handler whose exchange refused goes no further.
            const bool sent = SentSince(mark);
            sweep.checked << where + QStringLiteral(" by button %1").arg(action);
            if (!after.isEmpty()) {
                sweep.faults << where + QStringLiteral(": after the refusal by button %1 came %2")
                                            .arg(action)
                                            .arg(after.join(QStringLiteral(", ")));
            }
            if (sent) {
                sweep.faults << where + QStringLiteral(": the refused press of button %1 sent %2")
                                            .arg(action)
                                            .arg(CodesSince(mark).first());
            }
            if (!takingInput.isEmpty()) {
                sweep.faults << where + QStringLiteral(": beside the box %1 took input").arg(takingInput.join(", "));
            }
            if (refusals != 1) {
                sweep.faults << where + QStringLiteral(": %1 refusals shown by button %2").arg(refusals).arg(action);
            } else if (closedByTest) {
                sweep.faults << where + QStringLiteral(": Return did not end the box");
            } else if (!askerActive) {
                sweep.faults << where + QStringLiteral(": the window that asked is not active after the box");
            } else if (shows != QStringLiteral("57")) {
                const Wnd* with = keyboard ? Wnd::FromWidget(QApplication::focusWidget()) : nullptr;
                sweep.faults << where + QStringLiteral(": the digits typed after the box went to %1 in %2; the field "
                                                       "shows '%3'")
                                            .arg(with ? layout::ControlName(*with) : QStringLiteral("nothing"))
                                            .arg(keyboard ? keyboard->title() : QStringLiteral("no window"))
                                            .arg(shows);
            }
            edit->SetWindowText(before);
            WaitIdle();
        }
    };
    WalkShownWindowsAndPopUps(sweep, popUps, sweep.popUps, sweep.faults, sweepWindow);
    return sweep;
}
