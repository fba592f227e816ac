// ModuleTest::SweepListRows: in every window with a list, pages and pop-ups alike, a key that
// moves a list's selection chooses the row as a click on it does. ModuleTest::SweepDownFromChosenRows:
// the keys go on from the row a list shows chosen, whoever chose it.
#include "ModuleTest.h"

#include "Button.h"
#include "ComboBox.h"
#include "DateTimeCtrl.h"
#include "DialogKeysCheck.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "TestUtil.h"

#include <QApplication>
#include <QDateTime>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// What the window shows, control by control: texts, checks, combo choices, every list's cells
// and selection, the tree's selection.
void CollectShown(const Wnd& window, QStringList& shown) {
    // Children are read in the order Children() gives, and the snapshots hold no position of their
    // own, so SweepListRows can compare two of them entry by entry only while a window keeps its
    // controls in the same order.
    for (const Wnd* child : window.Children()) {
        const QString name = QString::number(child->GetDlgCtrlID());
        if (const auto* list = dynamic_cast<const ListCtrl*>(child)) {
            QStringList selected;
            // The search starts before row 0 at -1 and goes on from each row found, until a
            // negative result ends it. A list with rows 0 and 2 chosen gives "selected 0,2", and
            // one with nothing chosen gives an empty tail.
            for (int row = list->GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list->GetNextItem(row, LVNI_SELECTED)) {
                selected << QString::number(row);
            }
            shown << name + QStringLiteral(" selected ") + selected.join(u',');
            // Cells from row 200 on stay out of the snapshot. The line for the selection above has
            // no such limit, so a chosen row 250 still shows up there.
            for (int row = 0; row < list->GetItemCount() && row < 200; ++row) {
                QStringList cells;
                for (int c = 0; c < list->GetColumnCount(); ++c) cells << list->GetItemTextW(row, c);
                shown << name + QStringLiteral(" row ") + cells.join(u'|');
            }
            // The continue here and in the branches below keeps a control of a known kind from
            // also getting the plain text line, and keeps the walk out of its inner children.
            continue;
        }
        if (const auto* tree = dynamic_cast<const TreeCtrl*>(child)) {
            shown << name + QStringLiteral(" tree ") + tree->GetItemTextW(tree->GetSelectedItem());
            continue;
        }
        if (const auto* combo = dynamic_cast<const ComboBox*>(child)) {
            // Index and text both go in: typed text can differ while the index stays the same, and
            // two choices can have the same text.
            shown << name + QStringLiteral(" combo %1 ").arg(combo->GetCurSel()) + combo->GetWindowTextW();
            continue;
        }
        if (const auto* picker = dynamic_cast<const DateTimeCtrl*>(child)) {
            // Qt::ISODate writes no milliseconds, so two times within the same second count as
            // equal.
            shown << name + QStringLiteral(" picker ") + picker->GetTime().toString(Qt::ISODate);
            continue;
        }
        if (const auto* button = dynamic_cast<const Button*>(child)) {
            shown << name + QStringLiteral(" button %1 ").arg(button->GetCheck()) + button->GetWindowTextW();
            continue;
        }
        // A window of no kind tested above gives its text and is then searched in turn, which
        // brings in the controls of child dialogs. Their ids carry no mark of the parent.
        shown << name + QStringLiteral(" text ") + child->GetWindowTextW();
        CollectShown(*child, shown);
    }
}

// The requests since the take began (code and parameters), the boxes shown, what the window was
// told (where it keeps that) and the window as it shows.
struct Outcome {
    // One entry per request, written as code(parameters), each parameter in hex so that bytes in
    // whatever encoding compare exactly.
    QStringList sent;
    QStringList boxes;
    // Stays empty when the sweep passes no function for it or the window is gone after the press,
    // so two such takes compare as equal.
    QStringList told;
    QStringList shown;
};

// Whether the template holds a list.
bool HoldsList(const DialogTemplate& dialog) {
    return std::any_of(dialog.items.begin(), dialog.items.end(),
                       [](const DlgItemTemplate& item) { return item.kind == CtlKind::ListCtrl; });
}

// Gives every list of a window made from its template alone three rows to move through.
void FillLists(Dialog& dialog) {
    for (Wnd* child : dialog.Children()) {
        auto* list = dynamic_cast<ListCtrl*>(child);
        if (!list) continue;
        // A list that came with columns keeps them; one without any gets a column, since the rows
        // need a cell to show.
        if (list->GetColumnCount() == 0) list->InsertColumn(0, "row", LVCFMT_LEFT, 80);
        // Counting starts at the rows already there: a list with one row gets "2" and "3", and one
        // with three or more is left alone. Three rows also meet the minimum of two that the sweep
        // asks for.
        for (int row = list->GetItemCount(); row < 3; ++row) list->InsertItem(row, QByteArray::number(row + 1));
    }
}

}  // namespace

// Goes through three groups in turn: the pages and windows the module shows, the listed pop-ups,
// and last the template dialogs that hold a list and were in neither group. Each list is driven
// twice from the same starting row, and the two outcomes must match.
ModuleTest::ListRowSweep ModuleTest::SweepListRows(const QList<layout::NamedTemplate>& dialogs,
                                                  const QList<ListPopUp>& popUps) {
    ListRowSweep sweep;
    // Each list of `window` with two rows or more: row 1 taken from row 0 by a click and by Down.
    const auto sweepLists = [&](Dialog& window, const QString& name, const std::function<QStringList()>& told) {
        // Handles are kept instead of pointers because a click can close the window or destroy a
        // list. Each turn looks its list up again and passes over one that is gone.
        std::vector<HWND> lists;
        for (Wnd* child : window.Children()) {
            if (auto* list = dynamic_cast<ListCtrl*>(child)) lists.push_back(list->GetSafeHwnd());
        }
        const HWND windowHwnd = window.GetSafeHwnd();
        for (const HWND hwnd : lists) {
            auto* list = dynamic_cast<ListCtrl*>(Wnd::FromHandle(hwnd));
            if (!list || !Wnd::FromHandle(windowHwnd) || !list->IsWindowVisible() || !list->IsWindowEnabled() ||
                list->GetItemCount() < 2) {
                continue;
            }
            const QString where = name + QStringLiteral(", list %1").arg(list->GetDlgCtrlID());
            // Such a list has no key to compare with the click, so it is counted apart. The pop-up
            // pass below adds both counts when it asks whether a list was found.
            if (window.ChoosesOnlyByClick(*list)) {
                ++sweep.clickOnly;
                continue;
            }
            ++sweep.lists;
            // Both takes begin with row 0 clicked, so that going to row 1 is a real change each
            // time. The wait before Mark() keeps the requests of that first click out of the
            // comparison.
            const auto takeRowOne = [&](const std::function<void()>& take) {
                ClickRow(*list, 0);
                WaitIdle();
                MessageBoxHook boxes;
                const int mark = Mark();
                // What the window was told earlier stays in its log, so only the entries past this
                // count belong to the take: with 3 before and 4 after, mid(3) gives the new one.
                const qsizetype toldBefore = told ? told().size() : 0;
                take();
                WaitIdle();
                Outcome outcome;
                for (const ParsedRequest& r : RequestsSince(mark)) {
                    QStringList params;
                    for (const QByteArray& p : r.params) params << QString::fromLatin1(p.toHex());
                    outcome.sent << QStringLiteral("%1(%2)").arg(r.code).arg(params.join(u','));
                }
                for (const MessageBoxHook::Shown& box : boxes.Records()) outcome.boxes << box.Text();
                // The told function reads from the window itself, so it is called only while the
                // window still exists.
                if (told && Wnd::FromHandle(windowHwnd)) outcome.told = told().mid(toldBefore);
                if (Wnd::FromHandle(windowHwnd)) CollectShown(window, outcome.shown);
                return outcome;
            };
            const Outcome clicked = takeRowOne([&] { ClickRow(*list, 1); });
            // The click may have closed the window or left the list with fewer than two rows. Then
            // there is no second take and no fault, though the list stays counted.
            if (!Wnd::FromHandle(hwnd) || list->GetItemCount() < 2) continue;
            const Outcome keyed = takeRowOne([&] { PressKey(*list, Qt::Key_Down); });
            const auto differ = [&](const QStringList& byKey, const QStringList& byClick, const char* what) {
                // A fault carries both sides: if the click sent 5001(31) and the key nothing, it
                // reads "Down sent [], a click on the row [5001(31)]".
                if (byKey == byClick) return;
                sweep.faults << where + QStringLiteral(": Down %1 [%2], a click on the row [%3]")
                                            .arg(QLatin1String(what), byKey.join(u' '), byClick.join(u' '));
            };
            differ(keyed.sent, clicked.sent, "sent");
            differ(keyed.boxes, clicked.boxes, "showed");
            differ(keyed.told, clicked.told, "told the window");
            // The loop runs to the longer snapshot, and value(i) gives an empty string past the
            // end of the shorter, so a missing entry counts as a difference. Only the first one is
            // reported, because one extra row shifts everything after it.
            for (int i = 0; i < std::max(keyed.shown.size(), clicked.shown.size()); ++i) {
                const QString byKey = keyed.shown.value(i), byClick = clicked.shown.value(i);
                if (byKey == byClick) continue;
                sweep.faults << where + QStringLiteral(": after Down \"%1\", after a click on the row \"%2\"").arg(byKey, byClick);
                break;
            }
        }
    };

    const ShownTemplates shown = WalkShownWindows(sweep, [&](Dialog& window, const QString& name) {
        sweepLists(window, name, {});
    });
    if (!shown.shown) return sweep;
    MessageBoxHook boxes;
    PopupMenuHook menus;
    QList<const DialogTemplate*> swept = shown.pages + shown.windows;

    for (const ListPopUp& popUp : popUps) {
        SCOPED_TRACE(popUp.name);
        // Noted even when the pop-up then fails to open: the failure becomes a fault of its own,
        // and the template is not made a second time in the last group.
        swept << popUp.dialog;
        const QString name = QStringLiteral("pop-up ") + QLatin1String(popUp.name);
        const bool opened = SweepPopUp(popUp, [&](Dialog& dialog) {
            ++sweep.popUps;
            // The sum from before the pop-up's lists are driven. If it is 8 before and still 8
            // after, no list was visible, enabled and at least two rows long, and that is a fault.
            const int driven = sweep.lists + sweep.clickOnly;
            sweepLists(dialog, name, {});
            if (sweep.lists + sweep.clickOnly == driven) sweep.faults << name + QStringLiteral(": no list of two rows");
        });
        if (!opened) sweep.faults << name + QStringLiteral(": did not open");
    }

    // From here on a dialog opened by a click or a key is ended with IDCANCEL as it opens.
    Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
    QList<layout::NamedTemplate> withLists;
    for (const layout::NamedTemplate& named : dialogs) {
        if (named.dialog && HoldsList(*named.dialog)) withLists << named;
    }
    MakeEveryDialog(withLists, swept, [&](const layout::NamedTemplate& named, Dialog& dialog) {
        ++sweep.dialogs;
        // The cast is unchecked and holds because MakeEveryDialog makes its dialogs as CommandLog.
        // A change of class there must be carried over here.
        auto& log = static_cast<dialogkeys::CommandLog&>(dialog);
        FillLists(log);
        dialog.ShowWindow(SW_SHOW);
        sweepLists(dialog, QStringLiteral("dialog ") + QLatin1String(named.name), [&log] {
            QStringList told;
            for (const auto& [id, row] : log.clicks) told << QStringLiteral("NM_CLICK %1 row %2").arg(id).arg(row);
            return told;
        });
    });
    return sweep;
}

// In each window Down is pressed after the window shows, after a click in each list, after each
// record way for records 0 and 1, and after each action. Selection and current row must then both
// be on the row after the chosen one.
ModuleTest::ChosenRowSweep ModuleTest::SweepDownFromChosenRows(const QList<ListPopUp>& popUps,
                                                               const QList<RecordWay>& ways,
                                                               const QList<FieldAction>& actions) {
    ChosenRowSweep sweep;
    // Gives null for a list that is gone, hidden, disabled, short of two rows or open to several
    // selected rows, since the check reads one selected row. It is asked again after each key,
    // which may have changed any of this.
    const auto singleList = [](HWND hwnd) -> ListCtrl* {
        auto* list = dynamic_cast<ListCtrl*>(Wnd::FromHandle(hwnd));
        if (!list || !list->View() || !list->IsWindowVisible() || !list->IsWindowEnabled()) return nullptr;
        if (list->View()->selectionMode() != QAbstractItemView::SingleSelection) return nullptr;
        return list->GetItemCount() >= 2 ? list : nullptr;
    };
    const auto sweepWindow = [&](Dialog& window, const QString& name) {
        const HWND windowHwnd = window.GetSafeHwnd();
        const auto alive = [windowHwnd] { return Wnd::FromHandle(windowHwnd) != nullptr; };
        MessageBoxHook boxes;
        PopupMenuHook menus;
        Dialog::ScopedOpenHook modal([](Dialog& d) { d.EndDialog(IDCANCEL); });
        std::vector<HWND> lists;
        for (Wnd* child : window.Children()) {
            if (dynamic_cast<ListCtrl*>(child)) lists.push_back(child->GetSafeHwnd());
        }
        // Down in each list (or the one named) that shows a row chosen after `step`.
        const auto downAfter = [&](const QString& step, HWND only = 0) {
            for (const HWND hwnd : lists) {
                if (!alive()) return;
                if (only && hwnd != only) continue;
                ListCtrl* list = singleList(hwnd);
                if (!list) continue;
                const int chosen = list->GetNextItem(-1, LVNI_SELECTED);
                if (chosen < 0) continue;
                ++sweep.checks;
                // Down on the last row stays there: with 5 rows, row 3 leads to row 4, and row 4
                // to row 4 again.
                const int expected = std::min(chosen + 1, list->GetItemCount() - 1);
                PressKey(*list, Qt::Key_Down);
                WaitIdle();
                // If the key closed the window or left the list unfit for the check, there is
                // nothing to compare. The press has been counted all the same.
                list = alive() ? singleList(hwnd) : nullptr;
                if (!list) continue;
                const int selected = list->GetNextItem(-1, LVNI_SELECTED);
                const int current = list->GetNextItem(-1, LVNI_FOCUSED);
                if (selected == expected && current == expected) continue;
                sweep.faults << QStringLiteral("%1, list %2, after %3: row %4 shown chosen, Down selected row %5 with row %6 current")
                                    .arg(name)
                                    .arg(list->GetDlgCtrlID())
                                    .arg(step)
                                    .arg(chosen)
                                    .arg(selected)
                                    .arg(current);
            }
        };
        downAfter(QStringLiteral("its showing"));
        for (const HWND hwnd : lists) {
            ListCtrl* list = alive() ? singleList(hwnd) : nullptr;
            if (!list) continue;
            // The last row but one, so that Down has somewhere to go: row 3 of 5, or row 0 of 2.
            const int row = list->GetItemCount() - 2;
            ClickRow(*list, row);
            WaitIdle();
            downAfter(QStringLiteral("a click on row %1").arg(row), hwnd);
        }
        for (const RecordWay& way : ways) {
            // A way that names a dialog applies only to a window made from that very template
            // object, compared by address. One without a dialog is asked through its own test, and
            // with neither it applies nowhere. The actions below are matched likewise.
            if (way.dialog ? way.dialog != &window.GetTemplate() : !way.of || !way.of(window)) continue;
            for (int record : {0, 1}) {
                if (!alive()) return;
                way.reach(window, record);
                WaitIdle();
                downAfter(QString::fromUtf8(way.name) + QStringLiteral(" (record %1)").arg(record));
            }
        }
        for (const FieldAction& action : actions) {
            if (action.dialog ? action.dialog != &window.GetTemplate() : !action.of || !action.of(window)) continue;
            if (!alive()) return;
            action.press(window);
            WaitIdle();
            downAfter(QStringLiteral("its action"));
        }
    };
    WalkShownWindowsAndPopUps(sweep, popUps, sweep.popUps, sweep.faults, sweepWindow);
    return sweep;
}
