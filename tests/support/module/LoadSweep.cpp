// ModuleTest::SweepLoads: in every window, a load of another record fills what it fills whatever
// the clerk typed before, and a reload of the record on screen leaves the typing.
#include "ModuleTest.h"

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

#include <vector>

namespace {

// The controls of `window` a clerk changes, as they stand: edits that take typing, combo boxes
// with a choice, check boxes and radio buttons that change on a click, date pickers; visible and
// enabled. Windows inside it are their own.
void CollectChangeable(Wnd& window, std::vector<HWND>& fields) {
    for (Wnd* child : window.Children()) {
        if (dynamic_cast<Dialog*>(child) || !child->IsWindowVisible() || !child->IsWindowEnabled()) continue;
        if (auto* edit = dynamic_cast<Edit*>(child)) {
            const bool readOnly = edit->LineEdit() ? edit->LineEdit()->isReadOnly()
                                                   : !edit->TextEdit() || edit->TextEdit()->isReadOnly();
            if (!readOnly) fields.push_back(edit->GetSafeHwnd());
        } else if (auto* combo = dynamic_cast<ComboBox*>(child)) {
            if (combo->GetCount() >= 2 || combo->IsEditable()) fields.push_back(combo->GetSafeHwnd());
        } else if (auto* button = dynamic_cast<Button*>(child)) {
            const DWORD type = button->GetStyle() & BS_TYPEMASK;
            const bool changes = type == BS_AUTOCHECKBOX || type == BS_AUTO3STATE ||
                                 (type == BS_AUTORADIOBUTTON && button->GetCheck() != BST_CHECKED);
            if (changes) fields.push_back(button->GetSafeHwnd());
        } else if (dynamic_cast<DateTimeCtrl*>(child)) {
            fields.push_back(child->GetSafeHwnd());
        } else if (!dynamic_cast<ListCtrl*>(child) && !dynamic_cast<TreeCtrl*>(child)) {
            CollectChangeable(*child, fields);
        }
    }
}

// What a field shows; empty for one that is gone.
QString Shown(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field) return {};
    if (auto* combo = dynamic_cast<ComboBox*>(field)) return QStringLiteral("%1 ").arg(combo->GetCurSel()) + combo->GetWindowTextW();
    if (auto* button = dynamic_cast<Button*>(field)) return QString::number(button->GetCheck());
    if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) return picker->GetTime().toString(Qt::ISODate);
    return field->GetWindowTextW();
}

// A text other than the one shown that any edit takes.
QString OtherText(const QString& shown) { return shown == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"); }

// The field changed by the program (not the clerk's change), its focus elsewhere.
void WriteByProgram(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field) return;
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        if (combo->GetCount() >= 2) {
            combo->SetCurSel((combo->GetCurSel() + 1) % combo->GetCount());
        } else {
            combo->SetWindowTextW(OtherText(combo->GetWindowTextW()));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->SetCheck(button->GetCheck() == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->SetTime(picker->GetTime().addDays(1));
    } else {
        field->SetWindowTextW(OtherText(field->GetWindowTextW()));
    }
}

// The field changed as a clerk changes it: typed over, another entry chosen, clicked, or the
// picker's field stepped by Up.
void ChangeAsClerk(HWND hwnd) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field || !field->IsWindowVisible() || !field->IsWindowEnabled()) return;
    QApplication::setActiveWindow(field->GetWidget()->window());
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        QComboBox* box = combo->QtCombo();
        box->setFocus();
        if (combo->GetCount() >= 2) {
            box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        } else if (QLineEdit* line = box->lineEdit()) {
            line->selectAll();
            QTest::keyClicks(line, OtherText(line->text()));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->QtButton()->setFocus();
        QTest::mouseClick(button->QtButton(), Qt::LeftButton);
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->QtEdit()->setFocus();
        QTest::keyClick(picker->QtEdit(), Qt::Key_Up);
    } else if (auto* edit = dynamic_cast<Edit*>(field)) {
        if (QLineEdit* line = edit->LineEdit()) {
            line->setFocus();
            line->selectAll();
            QTest::keyClicks(line, OtherText(line->text()));
        } else if (QPlainTextEdit* box = edit->TextEdit()) {
            box->setFocus();
            box->selectAll();
            box->insertPlainText(OtherText(box->toPlainText()));
        }
    }
}

// The field set back by the program to what Shown told.
void Restore(HWND hwnd, const QString& shown) {
    Wnd* field = Wnd::FromHandle(hwnd);
    if (!field || Shown(hwnd) == shown) return;
    if (auto* combo = dynamic_cast<ComboBox*>(field)) {
        const int index = shown.section(u' ', 0, 0).toInt();
        if (index >= 0) {
            combo->SetCurSel(index);
        } else {
            combo->SetWindowTextW(shown.section(u' ', 1));
        }
    } else if (auto* button = dynamic_cast<Button*>(field)) {
        button->SetCheck(shown.toInt());
    } else if (auto* picker = dynamic_cast<DateTimeCtrl*>(field)) {
        picker->SetTime(QDateTime::fromString(shown, Qt::ISODate));
    } else {
        field->SetWindowTextW(shown);
    }
}

// The focus out of the window's fields, so that what the program writes is not taken as typed.
void FocusAway(Dialog& window) {
    if (QWidget* focus = window.GetWidget()->window()->focusWidget()) focus->clearFocus();
}

}  // namespace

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
