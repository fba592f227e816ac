// ModuleTest::SweepRefusals: in every window, an action the server refuses leaves the record on
// screen whole: every field as it was before the action, or every field as the refusal leaves
// it when the clerk typed nothing; never the clerk's typing beside emptied values.
#include "ModuleTest.h"

#include "FieldChanges.h"

#include "Button.h"
#include "ComboBox.h"
#include "Clock.h"
#include "FileDialog.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace fieldchanges;

namespace {

// A loaded machine may take its time over a refusal and the reloads it starts: the sweep waits
// for the client to be idle, however long that takes within this.
constexpr int kRefusalIdleMs = 30000;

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

// The record's values as the clerk reads them: an editable combo box by its text alone (which
// list entry a program's text leaves highlighted is no value of the record).
QStringList RecordValues(const std::vector<HWND>& fields) {
    QStringList values;
    for (const HWND field : fields) {
        auto* combo = dynamic_cast<ComboBox*>(Wnd::FromHandle(field));
        values << (combo && combo->IsEditable() ? combo->GetWindowTextW() : Shown(field));
    }
    return values;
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

        // The ways to put a record on screen: the window's listed way to a record, each list's
        // first row, and what it shows. Each action takes the first under which the server
        // refuses it.
        std::vector<std::function<void()>> reaches;
        for (const RecordWay& way : ways) {
            if (way.keepsTyping) continue;
            if (way.dialog ? way.dialog != &window.GetTemplate() : !way.of || !way.of(window)) continue;
            reaches.push_back([&window, &way] { way.reach(window, 0); });
            break;
        }
        for (Wnd* child : window.Children()) {
            auto* list = dynamic_cast<ListCtrl*>(child);
            if (!list || !list->IsWindowVisible() || !list->IsWindowEnabled()) continue;
            const HWND listHwnd = list->GetSafeHwnd();
            reaches.push_back([listHwnd] {
                auto* l = dynamic_cast<ListCtrl*>(Wnd::FromHandle(listHwnd));
                if (l && l->IsWindowVisible() && l->GetItemCount() > 0) ClickRow(*l, 0);
            });
        }
        if (reaches.empty()) reaches.push_back([] {});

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
            // Qt's own modal choosers (colour, font) an action opens are cancelled as they run.
            QTimer chooserCloser;
            chooserCloser.setInterval(50);
            QObject::connect(&chooserCloser, &QTimer::timeout, [] {
                auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (chooser && !Wnd::FromWidget(chooser)) chooser->reject();
            });
            chooserCloser.start();
            server.SetRefusingActions(true);
            press();
            WaitIdle(kRefusalIdleMs);
            server.SetRefusingActions(false);
            WaitIdle(kRefusalIdleMs);
            EndOpenedSince(before);
            return server.Refusals() > refused;
        };

        // The fields the clerk changes without consequence (nothing sent, no other field
        // changed), found once the window has an action the server refuses.
        std::function<void()> reach;
        std::vector<HWND> typing;
        bool typingFound = false;
        const auto findTyping = [&](const std::vector<HWND>& fields) {
            typingFound = true;
            std::vector<HWND> changeable;
            CollectChangeable(window, changeable);
            for (const HWND field : changeable) {
                reach();
                WaitIdle(kRefusalIdleMs);
                if (!alive()) return;
                FocusAway(window);
                const QStringList before = RecordValues(fields);
                const int mark = Mark();
                ChangeAsClerk(field);
                WaitIdle(kRefusalIdleMs);
                if (!alive()) return;
                const QStringList after = RecordValues(fields);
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
            std::vector<HWND> fields;
            QStringList cleanBefore;
            bool refusedOnce = false;
            for (const std::function<void()>& candidate : reaches) {
                reach = candidate;
                reach();
                WaitIdle(kRefusalIdleMs);
                if (!alive()) return;
                FocusAway(window);
                fields.clear();
                CollectFields(window, fields);
                if (fields.empty()) break;
                cleanBefore = RecordValues(fields);
                refusedOnce = refusedPress(press);
                if (!alive()) return;
                if (refusedOnce) break;
            }
            const QStringList cleanAfter = RecordValues(fields);
            if (!refusedOnce) continue;
            // The clerk's fields are found once, under the first record an action was refused for.
            if (!typingFound) findTyping(fields);
            if (!alive()) return;
            if (typing.empty()) continue;

            // Over the program's writing: which fields the refusal writes, and what it leaves
            // there (as its Part leaves them).
            reach();
            WaitIdle(kRefusalIdleMs);
            if (!alive()) return;
            FocusAway(window);
            const QStringList start = Snapshot(typing);
            for (const HWND field : typing) WriteByProgram(field);
            const QStringList programBefore = RecordValues(fields);
            const bool programRefused = refusedPress(press);
            if (!alive()) return;
            const QStringList programAfter = RecordValues(fields);
            forgetTyping();
            if (!programRefused) continue;

            // Over the clerk's changes, made from where the program's writing started: to every
            // such field, then to the first alone and to the last alone (the others keep the
            // record's values).
            std::vector<std::vector<HWND>> takes = {typing, {typing.front()}};
            if (typing.size() > 1) takes.push_back({typing.back()});
            bool counted = false;
            for (const std::vector<HWND>& changed : takes) {
                reach();
                WaitIdle(kRefusalIdleMs);
                if (!alive()) return;
                FocusAway(window);
                for (size_t i = 0; i < typing.size(); ++i) Restore(typing[i], start[int(i)]);
                for (const HWND field : changed) ChangeAsClerk(field);
                WaitIdle(kRefusalIdleMs);
                FocusAway(window);
                const QStringList typedBefore = RecordValues(fields);
                const bool refused = refusedPress(press);
                if (!alive()) return;
                const QStringList typedAfter = RecordValues(fields);
                forgetTyping();
                if (!refused) continue;
                if (!counted) {
                    counted = true;
                    ++sweep.actions;
                    sweep.fields += int(fields.size());
                    sweep.checked << QStringLiteral("%1: %2 fields").arg(where).arg(fields.size());
                }
                // The same record as over the program's values: the fields nobody changed show
                // what they showed then (a refusal listed under a typed choice may have left
                // another record for the way to reach).
                bool sameRecord = true;
                for (size_t i = 0; i < fields.size(); ++i) {
                    const bool changeable = std::find(typing.begin(), typing.end(), fields[i]) != typing.end();
                    if (!changeable && typedBefore[int(i)] != programBefore[int(i)]) sameRecord = false;
                }
                if (!sameRecord) continue;
                // Whole: every field as before, or every field the refusal writes as it writes
                // it over the program's values and every other field as before.
                if (typedAfter == typedBefore) continue;
                const auto typedAt = std::find(fields.begin(), fields.end(), changed.front());
                const QString typedText =
                    changed.size() == 1 && typedAt != fields.end() ? typedBefore[int(typedAt - fields.begin())] : QString();
                QStringList wrong;
                for (size_t i = 0; i < fields.size(); ++i) {
                    // A field the refusal fills from the one field typed (a reload by the
                    // number typed) shows what was typed there.
                    if (!typedText.isEmpty() && fields[i] != changed.front() && typedAfter[int(i)] == typedText &&
                        typedAfter[int(i)] != typedBefore[int(i)]) {
                        continue;
                    }
                    // Written by the refusal over the program's values or over the record's.
                    const bool written = programBefore[int(i)] != programAfter[int(i)] ||
                                         cleanBefore[int(i)] != cleanAfter[int(i)];
                    const QString expected = written ? programAfter[int(i)] : typedBefore[int(i)];
                    if (typedAfter[int(i)] == expected) continue;
                    Wnd* field = Wnd::FromHandle(fields[i]);
                    wrong << QStringLiteral("%1 \"%2\" where %3 \"%4\" (before \"%5\"; over the program's \"%6\" "
                                            "it left \"%7\", over the record's \"%8\" \"%9\")")
                                 .arg(field ? layout::ControlName(*field) : QStringLiteral("?"), typedAfter[int(i)],
                                      written ? QStringLiteral("the refusal writes") : QStringLiteral("it was"), expected,
                                      typedBefore[int(i)], programBefore[int(i)], programAfter[int(i)],
                                      cleanBefore[int(i)], cleanAfter[int(i)]);
                }
                if (wrong.isEmpty()) continue;
                Wnd* first = Wnd::FromHandle(changed.front());
                const QString over = changed.size() == typing.size()
                                         ? QStringLiteral("every field")
                                         : (first ? layout::ControlName(*first) : QStringLiteral("?")) + QStringLiteral(" alone");
                sweep.faults << where + QStringLiteral(" refused over typing in %1 leaves a record of two halves: ").arg(over) +
                                    wrong.join(QStringLiteral("; "));
                break;
            }
        }
    };

    WalkShownWindowsAndPopUps(sweep, popUps, sweep.popUps, sweep.faults, sweepWindow);
    return sweep;
}
