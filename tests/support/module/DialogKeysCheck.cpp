/*
 * Simulates key presses in a shown window and collects in a Walk each outcome that differs from
 * the expected one. WalkGroups works out the next button of a group itself, presses an arrow key,
 * then compares the focus and the radio checks with that. EnterOnEachButton tabs to a push button,
 * presses Return and compares what CommandLog recorded with a single click. Both send keys to the
 * top-level window, not to a control, so that window is made active and the focus set first.
 */
#include "DialogKeysCheck.h"

#include "Button.h"
#include "LayoutCheck.h"
#include "ListCtrl.h"
#include "TabRingCheck.h"
#include "Wnd.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace dialogkeys {
namespace {

// `w` must not be null, as its style is read before the cast.
bool ArrowTarget(const Wnd* w) {
    const DWORD s = w->GetStyle();
    return dynamic_cast<const Button*>(w) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

// The child of `window` that holds the widget (itself or in a window inside it), or nullptr.
Wnd* HoldingChild(const Wnd& window, const QWidget* widget) {
    // Climbs from the innermost Wnd through its parents until one sits directly in `window`. The
    // climb ends at a top-level window, so it does not run on into that window's own parent.
    for (Wnd* w = Wnd::FromWidget(widget); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (w->GetParent() == &window) return w;
    }
    return nullptr;
}

QString FocusName(const Wnd& window, const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    if (Wnd* child = HoldingChild(window, widget)) return layout::ControlName(*child);
    if (Wnd* other = Wnd::FromWidget(widget)) return layout::ControlName(*other) + QStringLiteral(" outside the window");
    return QStringLiteral("a %1 of no window").arg(QString::fromLatin1(widget->metaObject()->className()));
}

// The group's next (or previous) button from `at`, round its ends; `at` itself when alone.
size_t NextInGroup(const std::vector<Wnd*>& children, size_t first, size_t end, size_t at, bool back) {
    const size_t size = end - first;
    for (size_t step = 1; step < size; ++step) {
        // Adding size - step goes back by step without the unsigned value passing below zero. With
        // first 4, end 8 and at 6, step 1 gives 4 + (2 + 1) % 4 = 7 forwards and 4 + (2 + 3) % 4 =
        // 5 backwards.
        const size_t i = first + (at - first + (back ? size - step : step)) % size;
        if (ArrowTarget(children[i])) return i;
    }
    return at;
}

const char* KeyName(Qt::Key key) {
    switch (key) {
    case Qt::Key_Up: return "Up";
    case Qt::Key_Down: return "Down";
    case Qt::Key_Left: return "Left";
    default: return "Right";
    }
}

}  // namespace

BOOL CommandLog::OnCommand(int id, int code) {
    // Logged before the base class handles it, so commands set off by that handling come later in
    // the list.
    commands.emplace_back(id, code);
    return Dialog::OnCommand(id, code);
}

BOOL CommandLog::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // iItem is read only for NM_CLICK, since other notifications may carry a shorter structure
    // than NMITEMACTIVATE.
    if (header && header->code == NM_CLICK) clicks.emplace_back(id, reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem);
    return Dialog::OnNotify(id, header, result);
}

Walk WalkGroups(Wnd& window, const QString& name) {
    Walk walk;
    QWidget* top = window.GetWidget()->window();
    QApplication::setActiveWindow(top);
    const std::vector<Wnd*> children = window.Children();  // a click may change the window's own list
    size_t first = 0;
    while (first < children.size()) {
        size_t end = first + 1;
        while (end < children.size() && !(children[end]->GetStyle() & WS_GROUP)) ++end;
        size_t start = first;
        while (start < end && !ArrowTarget(children[start])) ++start;
        if (start < end) {
            ++walk.groups;
            int buttons = 0;
            for (size_t i = first; i < end; ++i) buttons += ArrowTarget(children[i]) ? 1 : 0;
            // Round the group forwards with Down and Right, then backwards with Up and Left.
            for (const bool back : {false, true}) {
                children[start]->SetFocus();
                size_t at = start;
                // One press more than there are buttons: with three, the third press wraps to the
                // start and the fourth begins a second round. A lone button gets both keys of the
                // direction and must keep the focus.
                for (int step = 0; step < buttons + 1; ++step) {
                    const Qt::Key key = back ? (step % 2 ? Qt::Key_Left : Qt::Key_Up) : (step % 2 ? Qt::Key_Right : Qt::Key_Down);
                    const size_t expected = NextInGroup(children, first, end, at, back);
                    const QString from = layout::ControlName(*children[at]);
                    // The handle is taken before the key, because the click may destroy the
                    // control; the pointer is looked up afresh from it afterwards.
                    const HWND targetHandle = children[expected]->GetSafeHwnd();
                    const auto* reached = dynamic_cast<const Button*>(children[expected]);
                    // A radio button the key checks tells its window, which may move the focus on.
                    const bool clicks = reached && (reached->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON &&
                                        reached->GetCheck() != BST_CHECKED;
                    QTest::keyClick(top->windowHandle(), key);
                    ++walk.keys;
                    Wnd* target = Wnd::FromHandle(targetHandle);
                    if (!target) break;  // what the click did ended it
                    const QWidget* now = QApplication::focusWidget();
                    const Wnd* holder = now ? HoldingChild(window, now) : nullptr;
                    // The focus must be on a visible widget of this top-level window, inside a
                    // child of `window`. A child other than the target passes only if the key
                    // checked a radio button.
                    if (!now || !now->isVisible() || now->window() != top || !holder || (holder != target && !clicks)) {
                        walk.faults << QStringLiteral("%1: %2 from %3 went to %4, not to %5")
                                           .arg(name, QLatin1String(KeyName(key)), from, FocusName(window, now),
                                                layout::ControlName(*target));
                        break;
                    }
                    const auto* radio = dynamic_cast<const Button*>(target);
                    if (radio && (radio->GetStyle() & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
                        for (size_t i = first; i < end; ++i) {
                            const auto* other = dynamic_cast<const Button*>(children[i]);
                            if (!other || !other->IsRadio()) continue;
                            const bool checked = other->GetCheck() == BST_CHECKED;
                            // Both an unchecked target and a second checked radio button in the
                            // group are faults.
                            if (checked != (i == expected)) {
                                walk.faults << QStringLiteral("%1: %2 to %3 left %4 %5")
                                                   .arg(name, QLatin1String(KeyName(key)), layout::ControlName(*target),
                                                        layout::ControlName(*other),
                                                        checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
                            }
                        }
                    }
                    at = expected;
                    // Where the click moved the focus on, it is put back, so that the next key
                    // starts from the button at `at`.
                    if (holder != target) target->SetFocus();
                }
            }
        }
        first = end;
    }
    return walk;
}

Walk EnterOnEachButton(CommandLog& dialog, const QString& name) {
    Walk walk;
    const auto show = [&dialog] {
        dialog.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(dialog.GetWidget()->window());
    };
    show();
    // A stop's place in this list is the number of Tabs that should reach it from the first stop.
    const QList<Wnd*> stops = tabring::TabStops(dialog);
    for (int index = 0; index < stops.size(); ++index) {
        auto* button = dynamic_cast<Button*>(stops[index]);
        if (!button || !button->IsPushButton()) continue;
        ++walk.groups;
        show();
        stops.front()->SetFocus();
        QWindow* window = dialog.GetWidget()->window()->windowHandle();
        for (int tab = 0; tab < index; ++tab) {
            QTest::keyClick(window, Qt::Key_Tab);
            ++walk.keys;
        }
        if (Wnd::GetFocus() != button) {
            walk.faults << QStringLiteral("%1: Tab did not reach %2").arg(name, layout::ControlName(*button));
            continue;
        }
        // Drops what showing the dialog and moving the focus reported, so that the log holds only
        // what Enter causes.
        dialog.commands.clear();
        QTest::keyClick(window, Qt::Key_Return);
        ++walk.keys;
        const std::vector<std::pair<int, int>> click = {{button->GetDlgCtrlID(), int(BN_CLICKED)}};
        // The whole list is compared, so a missing, repeated or additional command is a fault too.
        if (dialog.commands != click) {
            QStringList told;
            for (const auto& [id, code] : dialog.commands) told << QStringLiteral("%1/%2").arg(id).arg(code);
            walk.faults << QStringLiteral("%1: Enter on %2 told the window [%3], not its click")
                               .arg(name, layout::ControlName(*button), told.join(QStringLiteral(", ")));
        }
    }
    return walk;
}

}  // namespace dialogkeys
