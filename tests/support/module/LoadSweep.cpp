// ModuleTest::SweepLoads: in every window, a load of another record fills what it fills whatever
// the clerk typed before, and a reload of the record on screen leaves the typing.
#include "ModuleTest.h"

#include "FieldChanges.h"

#include "Button.h"
#include "Clock.h"
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "TestUtil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

using namespace fieldchanges;

ModuleTest::LoadSweep ModuleTest::SweepLoads(const QList<ListPopUp>& popUps, const QList<RecordWay>& ways,
                                             const QList<FieldAction>& actions) {
    LoadSweep sweep;
    // What a window fills in as "now" is the same in every take.
    const Clock::Fixed now(QDateTime(Clock::Today(), QTime(10, 0)));
    // One way of `window` to record 1 from record 0, taken clean, over the program's writing and
    // over the clerk's changes.
    const auto sweepWay = [&](Dialog& window, const QString& where, const std::function<void(int record)>& reach,
                              bool keepsTyping, const FieldAction* action) -> int {
        const HWND windowHwnd = window.GetSafeHwnd();
        const auto alive = [windowHwnd] { return Wnd::FromHandle(windowHwnd) != nullptr; };
        MessageBoxHook boxes;
        PopupMenuHook menus;
        Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
        // The fields the clerk can change with record 0 on screen; a change that sends something
        // loads (a combo that chooses the record) and is left alone.
        reach(0);
        WaitIdle();
        if (!alive()) return 0;
        std::vector<HWND> changeable, fields;
        CollectChangeable(window, changeable);
        for (const HWND field : changeable) {
            const int mark = Mark();
            ChangeAsClerk(field);
            WaitIdle();
            if (!alive()) return 0;
            if (RequestsSince(mark).isEmpty()) fields.push_back(field);
        }
        if (fields.empty()) return 0;
        // What the clerk changed is not carried into the next take: the program writes it over.
        const auto forgetTyping = [&] {
            FocusAway(window);
            for (const HWND field : fields) WriteByProgram(field);
        };
        forgetTyping();

        struct Take {
            QStringList before;  // the fields as changed, before the way is taken
            QStringList after;
            QString sent;        // the action's request
        };
        enum class Change { kNone, kByProgram, kByClerk };
        // `cleanAfter`: the clean take's values, which the fields the way does not fill take back
        // before the action (what the clerk typed there goes with any record).
        const auto take = [&](Change change, const QStringList& cleanAfter = {}, const std::vector<bool>& filledBy = {}) {
            Take t;
            reach(0);
            WaitIdle();
            if (!alive()) return t;
            FocusAway(window);
            for (const HWND field : fields) {
                if (change == Change::kByProgram) WriteByProgram(field);
                if (change == Change::kByClerk) ChangeAsClerk(field);
                t.before << Shown(field);
            }
            WaitIdle();
            FocusAway(window);
            reach(1);
            WaitIdle();
            if (!alive()) return t;
            for (const HWND field : fields) t.after << Shown(field);
            if (action) {
                FocusAway(window);
                for (size_t i = 0; i < filledBy.size() && i < size_t(cleanAfter.size()); ++i) {
                    if (!filledBy[i]) Restore(fields[i], cleanAfter[i]);
                }
                const int mark = Mark();
                action->press(window);
                WaitIdle();
                for (const ParsedRequest& r : RequestsSince(mark, action->code)) {
                    QStringList params;
                    for (const QByteArray& p : r.params) params << testutil::FromGbk(p);
                    t.sent += QStringLiteral("%1(%2)").arg(r.code).arg(params.join(u','));
                }
            }
            if (alive()) forgetTyping();
            return t;
        };
        const Take clean = take(Change::kNone);
        const Take byProgram = take(Change::kByProgram);
        if (!alive() || clean.after.size() != qsizetype(fields.size()) || byProgram.after.size() != clean.after.size()) {
            return 0;
        }
        // Filled by the way: the program's value is gone and the clean one shows.
        std::vector<bool> filledBy(fields.size());
        for (size_t i = 0; i < fields.size(); ++i) {
            filledBy[i] = byProgram.before[i] != clean.after[i] && byProgram.after[i] == clean.after[i];
        }
        const Take byClerk = take(Change::kByClerk, clean.after, filledBy);
        if (!alive() || byClerk.after.size() != clean.after.size()) return 0;
        int filled = 0;
        QStringList wrong;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (!filledBy[i]) continue;
            ++filled;
            const QString expected = keepsTyping ? byClerk.before[i] : clean.after[i];
            if (byClerk.after[i] == expected) continue;
            Wnd* field = Wnd::FromHandle(fields[i]);
            wrong << QStringLiteral("%1 \"%2\" where %3 \"%4\"")
                         .arg(field ? layout::ControlName(*field) : QStringLiteral("?"), byClerk.after[i],
                              keepsTyping ? QStringLiteral("typed") : QStringLiteral("a clean load shows"), expected);
        }
        if (filled == 0) return 0;
        ++sweep.ways;
        sweep.fields += filled;
        sweep.checked << QStringLiteral("%1: %2 fields").arg(where).arg(filled);
        if (!wrong.isEmpty()) sweep.faults << where + QStringLiteral(" after typing: ") + wrong.join(QStringLiteral("; "));
        if (action && !keepsTyping && !clean.sent.isEmpty()) {
            ++sweep.actions;
            if (byClerk.sent != clean.sent) {
                sweep.faults << where + QStringLiteral(" after typing, the action sent [%1] where after a clean load [%2]")
                                            .arg(byClerk.sent, clean.sent);
            }
        }
        return filled;
    };

    // A way that finds nobody, taken there from each record: nothing of either record stays.
    const auto sweepNobody = [&](Dialog& window, const QString& where, const RecordWay& way) {
        const HWND windowHwnd = window.GetSafeHwnd();
        const auto alive = [windowHwnd] { return Wnd::FromHandle(windowHwnd) != nullptr; };
        MessageBoxHook boxes;
        PopupMenuHook menus;
        Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
        std::vector<HWND> fields;
        CollectFields(window, fields);
        const auto reached = [&](int record) {
            QStringList shown;
            if (!alive()) return shown;
            way.reach(window, record);
            WaitIdle();
            if (!alive()) return shown;
            for (const HWND field : fields) shown << Shown(field);
            return shown;
        };
        const QStringList first = reached(0);
        const QStringList nobodyAfterFirst = reached(2);
        const QStringList second = reached(1);
        const QStringList nobodyAfterSecond = reached(2);
        const qsizetype n = qsizetype(fields.size());
        if (first.size() != n || nobodyAfterFirst.size() != n || second.size() != n || nobodyAfterSecond.size() != n) {
            sweep.faults << where + QStringLiteral(" to nobody: the window went");
            return;
        }
        int records = 0;
        QStringList wrong;
        for (qsizetype i = 0; i < n; ++i) {
            Wnd* field = Wnd::FromHandle(fields[size_t(i)]);
            if (!field || first[i] == second[i]) continue;
            if (std::find(way.keptByNobody.begin(), way.keptByNobody.end(), field->GetDlgCtrlID()) != way.keptByNobody.end()) {
                continue;
            }
            ++records;
            if (nobodyAfterFirst[i] == nobodyAfterSecond[i]) continue;
            wrong << QStringLiteral("%1 \"%2\" after the first record, \"%3\" after the second")
                         .arg(layout::ControlName(*field), nobodyAfterFirst[i], nobodyAfterSecond[i]);
        }
        if (records == 0) {
            sweep.faults << where + QStringLiteral(" to nobody: the two records show the same");
            return;
        }
        sweep.nobodyFields += records;
        sweep.checked << QStringLiteral("%1 to nobody: %2 fields of a record").arg(where).arg(records);
        if (!wrong.isEmpty()) sweep.faults << where + QStringLiteral(" to nobody: ") + wrong.join(QStringLiteral("; "));
    };

    // Every way of a window: each list's second row by a click and by Down, and its listed ways.
    const auto sweepWindow = [&](Dialog& window, const QString& name) {
        const FieldAction* action = nullptr;
        for (const FieldAction& a : actions) {
            if (a.dialog ? a.dialog == &window.GetTemplate() : a.of && a.of(window)) action = &a;
        }
        std::vector<HWND> lists;
        for (Wnd* child : window.Children()) {
            if (auto* list = dynamic_cast<ListCtrl*>(child); list && list->IsWindowVisible() && list->IsWindowEnabled())
                lists.push_back(list->GetSafeHwnd());
        }
        const auto listOf = [](HWND hwnd) -> ListCtrl* {
            auto* list = dynamic_cast<ListCtrl*>(Wnd::FromHandle(hwnd));
            return list && list->IsWindowVisible() && list->GetItemCount() >= 2 ? list : nullptr;
        };
        for (const HWND hwnd : lists) {
            const ListCtrl* list = listOf(hwnd);
            if (!list) continue;
            const QString where = name + QStringLiteral(", list %1").arg(list->GetDlgCtrlID());
            sweepWay(window, where + QStringLiteral(" row 2 clicked"), [&](int record) {
                if (ListCtrl* l = listOf(hwnd)) ClickRow(*l, record);
            }, false, action);
            if (!listOf(hwnd) || window.ChoosesOnlyByClick(*listOf(hwnd))) continue;
            sweepWay(window, where + QStringLiteral(" Down"), [&](int record) {
                ListCtrl* l = listOf(hwnd);
                if (!l) return;
                if (record == 0) {
                    ClickRow(*l, 0);
                } else {
                    PressKey(*l, Qt::Key_Down);
                }
            }, false, action);
        }
        for (const RecordWay& way : ways) {
            if (way.dialog ? way.dialog != &window.GetTemplate() : !way.of || !way.of(window)) continue;
            const QString where = name + QStringLiteral(", ") + QString::fromUtf8(way.name);
            // A way listed for its window that fills nothing no longer reaches its record (one listed
            // for a family of pages may find a page with nothing to fill).
            if (sweepWay(window, where, [&](int record) { way.reach(window, record); }, way.keepsTyping, action) == 0 &&
                way.dialog) {
                sweep.faults << where + QStringLiteral(": fills no field the clerk changes");
            }
            if (way.findsNobody) sweepNobody(window, where, way);
        }
    };

    WalkShownWindowsAndPopUps(sweep, popUps, sweep.popUps, sweep.faults, sweepWindow);
    return sweep;
}
