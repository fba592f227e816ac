// ModuleTest::SweepRefusals: in every window, an action the server refuses leaves the record on
// screen whole: every field as it was before the action, or every field as the refusal leaves
// it when the clerk typed nothing; never the clerk's typing beside emptied values.
#include "ModuleTest.h"

#include "FieldChanges.h"

#include "Button.h"
#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"

#include <QApplication>
#include <QSet>
#include <QWidget>

#include <vector>

using namespace fieldchanges;

namespace {

// The push buttons of `window` that act on its record: visible, enabled, not the ones that
// close it. Windows inside it are their own.
void CollectActionButtons(Wnd& window, std::vector<int>& ids) {
    static const QStringList kClosing = {QStringLiteral("关闭"), QStringLiteral("取消"), QStringLiteral("退出"),
                                         QStringLiteral("返回")};
    for (Wnd* child : window.Children()) {
        if (dynamic_cast<Dialog*>(child) || !child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
        if (auto* button = dynamic_cast<Button*>(child)) {
            const DWORD type = button->GetStyle() & BS_TYPEMASK;
            const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
            const int id = button->GetDlgCtrlID();
            if (push && id > 0 && id != IDCANCEL && !kClosing.contains(button->GetWindowTextW().trimmed())) ids.push_back(id);
        } else if (!dynamic_cast<ListCtrl*>(child) && !dynamic_cast<TreeCtrl*>(child)) {
            CollectActionButtons(*child, ids);
        }
    }
}

QStringList Snapshot(const std::vector<HWND>& fields) {
    QStringList shown;
    for (const HWND field : fields) shown << Shown(field);
    return shown;
}

// The visible top-level windows, to end those an action opens.
QSet<QWidget*> VisibleTopLevels() {
    QSet<QWidget*> windows;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible()) windows.insert(w);
    }
    return windows;
}

void EndOpenedSince(const QSet<QWidget*>& before) {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || before.contains(w)) continue;
        if (auto* dialog = dynamic_cast<Dialog*>(Wnd::FromWidget(w))) {
            dialog->EndDialog(IDCANCEL);
        } else {
            w->hide();
        }
    }
}

}  // namespace

ModuleTest::RefusalSweep ModuleTest::SweepRefusals(const QList<ListPopUp>& popUps, const QList<RecordWay>& ways,
                                                   const QList<FieldAction>& actions) {
    RefusalSweep sweep;
    DevServer& server = client.Server();
    const Clock::Fixed now(QDateTime(Clock::Today(), QTime(10, 0)));

    const auto sweepWindow = [&](Dialog& window, const QString& name) {
        const HWND windowHwnd = window.GetSafeHwnd();
        const auto alive = [windowHwnd] {
            Wnd* w = Wnd::FromHandle(windowHwnd);
            return w && w->IsWindowVisible();
        };
        MessageBoxHook boxes;
        PopupMenuHook menus;
        FileDialog::Hook files;
        Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });

        // The record on screen: the window's listed way to a record, else its first list's first
        // row, else what it shows.
        std::function<void()> reach;
        for (const RecordWay& way : ways) {
            if (way.keepsTyping) continue;
            if (way.dialog ? way.dialog != &window.GetTemplate() : !way.of || !way.of(window)) continue;
            reach = [&window, &way] { way.reach(window, 0); };
            break;
        }
        for (Wnd* child : window.Children()) {
            auto* list = dynamic_cast<ListCtrl*>(child);
            if (reach || !list || !list->IsWindowVisible() || !list->IsWindowEnabled()) continue;
            const HWND listHwnd = list->GetSafeHwnd();
            reach = [listHwnd] {
                auto* l = dynamic_cast<ListCtrl*>(Wnd::FromHandle(listHwnd));
                if (l && l->IsWindowVisible() && l->GetItemCount() > 0) ClickRow(*l, 0);
            };
        }
        if (!reach) reach = [] {};

        // The actions: each push button, and the window's listed action.
        std::vector<std::pair<QString, std::function<void()>>> presses;
        std::vector<int> buttons;
        CollectActionButtons(window, buttons);
        for (const int id : buttons) {
            presses.emplace_back(QStringLiteral("button %1").arg(id), [&window, id] { Click(window, id); });
        }
        for (const FieldAction& a : actions) {
            if (a.dialog ? a.dialog == &window.GetTemplate() : a.of && a.of(window)) {
                presses.emplace_back(QStringLiteral("its action"), [&window, &a] { a.press(window); });
            }
        }

        // The press with the server refusing every action; true when it refused one.
        const auto refusedPress = [&](const std::function<void()>& press) {
            const QSet<QWidget*> before = VisibleTopLevels();
            const int refused = server.Refusals();
            server.SetRefusingActions(true);
            press();
            WaitIdle();
            server.SetRefusingActions(false);
            WaitIdle();
            EndOpenedSince(before);
            return server.Refusals() > refused;
        };

        // The fields the clerk changes without consequence (nothing sent, no other field
        // changed), found once the window has an action the server refuses.
        std::vector<HWND> typing;
        bool typingFound = false;
        const auto findTyping = [&](const std::vector<HWND>& fields) {
            typingFound = true;
            std::vector<HWND> changeable;
            CollectChangeable(window, changeable);
            for (const HWND field : changeable) {
                reach();
                WaitIdle();
                if (!alive()) return;
                FocusAway(window);
                const QStringList before = Snapshot(fields);
                const int mark = Mark();
                ChangeAsClerk(field);
                WaitIdle();
                if (!alive()) return;
                const QStringList after = Snapshot(fields);
                bool others = false;
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (fields[i] != field && before[i] != after[i]) others = true;
                }
                if (RequestsSince(mark).isEmpty() && !others) typing.push_back(field);
                FocusAway(window);
                WriteByProgram(field);
            }
        };
        const auto forgetTyping = [&] {
            FocusAway(window);
            for (const HWND field : typing) WriteByProgram(field);
        };

        for (const auto& [what, press] : presses) {
            if (!alive()) return;
            const QString where = name + QStringLiteral(", ") + what;
            reach();
            WaitIdle();
            if (!alive()) return;
            FocusAway(window);
            std::vector<HWND> fields;
            CollectFields(window, fields);
            if (fields.empty()) continue;
            if (!refusedPress(press) || !alive()) continue;
            if (!typingFound) findTyping(fields);
            if (!alive()) return;
            if (typing.empty()) continue;

            // Over the program's writing: which fields the refusal writes, and what it leaves
            // there (as its Part leaves them).
            reach();
            WaitIdle();
            if (!alive()) return;
            FocusAway(window);
            const QStringList start = Snapshot(typing);
            for (const HWND field : typing) WriteByProgram(field);
            const QStringList programBefore = Snapshot(fields);
            const bool programRefused = refusedPress(press);
            if (!alive()) return;
            const QStringList programAfter = Snapshot(fields);
            forgetTyping();
            if (!programRefused) continue;

            // Over the clerk's changes, made from where the program's writing started.
            reach();
            WaitIdle();
            if (!alive()) return;
            FocusAway(window);
            for (size_t i = 0; i < typing.size(); ++i) Restore(typing[i], start[int(i)]);
            for (const HWND field : typing) ChangeAsClerk(field);
            WaitIdle();
            FocusAway(window);
            const QStringList typedBefore = Snapshot(fields);
            const bool refused = refusedPress(press);
            if (!alive()) return;
            const QStringList typedAfter = Snapshot(fields);
            forgetTyping();
            if (!refused) continue;
            ++sweep.actions;
            sweep.fields += int(fields.size());
            sweep.checked << QStringLiteral("%1: %2 fields").arg(where).arg(fields.size());
            // Whole: every field as before, or every field the refusal writes as it writes it
            // over the program's values and every other field as before.
            if (typedAfter == typedBefore) continue;
            QStringList wrong;
            for (size_t i = 0; i < fields.size(); ++i) {
                const bool written = programBefore[int(i)] != programAfter[int(i)];
                const QString expected = written ? programAfter[int(i)] : typedBefore[int(i)];
                if (typedAfter[int(i)] == expected) continue;
                Wnd* field = Wnd::FromHandle(fields[i]);
                wrong << QStringLiteral("%1 \"%2\" where %3 \"%4\" (before \"%5\")")
                             .arg(field ? layout::ControlName(*field) : QStringLiteral("?"), typedAfter[int(i)],
                                  written ? QStringLiteral("the refusal writes") : QStringLiteral("it was"), expected,
                                  typedBefore[int(i)]);
            }
            if (wrong.isEmpty()) continue;
            sweep.faults << where + QStringLiteral(" refused over typing leaves a record of two halves: ") +
                                wrong.join(QStringLiteral("; "));
        }
    };

    const ShownTemplates shown = WalkShownWindows(sweep, sweepWindow);
    if (!shown.shown) return sweep;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    for (const ListPopUp& popUp : popUps) {
        SCOPED_TRACE(popUp.name);
        const QString name = QStringLiteral("pop-up ") + QString::fromUtf8(popUp.name);
        const bool opened = SweepPopUp(popUp, [&](Dialog& dialog) {
            ++sweep.popUps;
            sweepWindow(dialog, name);
        });
        if (!opened) sweep.faults << name + QStringLiteral(": did not open");
    }
    return sweep;
}
