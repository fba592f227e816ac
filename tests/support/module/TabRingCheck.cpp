#include "TabRingCheck.h"

#include "Button.h"
#include "LayoutCheck.h"
#include "Wnd.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <vector>

namespace tabring {
namespace {

bool IsStop(const Wnd* w) {
    const DWORD s = w->GetStyle();
    return (s & WS_TABSTOP) && (s & WS_VISIBLE) && !(s & WS_DISABLED);
}

const Button* AsRadio(const Wnd* w) {
    const auto* button = dynamic_cast<const Button*>(w);
    return button && button->IsRadio() ? button : nullptr;
}

// The child of `window` that holds the widget (itself or in a window inside it), or nullptr.
Wnd* ChildHolding(const Wnd& window, const QWidget* widget) {
    for (Wnd* w = Wnd::FromWidget(widget); w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
        if (w->GetParent() == &window) return w;
    }
    return nullptr;
}

QString Describe(const Wnd& window, const QWidget* widget) {
    if (!widget) return QStringLiteral("nothing");
    QString where;
    if (Wnd* child = ChildHolding(window, widget)) {
        where = layout::ControlName(*child);
    } else if (Wnd* other = Wnd::FromWidget(widget)) {
        where = QStringLiteral("%1 outside the window").arg(layout::ControlName(*other));
    } else {
        where = QStringLiteral("a %1 of no window").arg(QString::fromLatin1(widget->metaObject()->className()));
    }
    if (!widget->isVisible()) where += QStringLiteral(" (hidden)");
    return where;
}

}  // namespace

QList<Wnd*> TabStops(const Wnd& window) {
    const std::vector<Wnd*>& children = window.Children();
    std::vector<int> groupOf(children.size(), 0);
    for (size_t i = 1; i < children.size(); ++i) {
        groupOf[i] = groupOf[i - 1] + ((children[i]->GetStyle() & WS_GROUP) ? 1 : 0);
    }
    // A radio group with a stop among its buttons is one stop, where its checked button stands
    // (one that can take the focus), else where its first radio stop stands.
    const size_t none = children.size();
    const size_t groups = children.empty() ? 0 : size_t(groupOf.back()) + 1;
    std::vector<size_t> firstStop(groups, none), checkedAt(groups, none);
    for (size_t i = 0; i < children.size(); ++i) {
        const Button* radio = AsRadio(children[i]);
        if (!radio) continue;
        const size_t g = size_t(groupOf[i]);
        if (IsStop(radio) && firstStop[g] == none) firstStop[g] = i;
        if (radio->GetCheck() == BST_CHECKED && checkedAt[g] == none) checkedAt[g] = i;
    }
    QList<Wnd*> stops;
    for (size_t i = 0; i < children.size(); ++i) {
        Wnd* child = children[i];
        if (!AsRadio(child)) {
            if (IsStop(child)) stops << child;
            continue;
        }
        const size_t g = size_t(groupOf[i]);
        if (firstStop[g] == none) continue;
        const DWORD checkedStyle = checkedAt[g] != none ? children[checkedAt[g]]->GetStyle() : 0;
        const bool checkedTakes = checkedAt[g] != none && (checkedStyle & WS_VISIBLE) && !(checkedStyle & WS_DISABLED);
        if (i == (checkedTakes ? checkedAt[g] : firstStop[g])) stops << child;
    }
    return stops;
}

Walk WalkRing(Wnd& window, const QString& name) {
    Walk walk;
    const QList<Wnd*> stops = TabStops(window);
    walk.stops = int(stops.size());
    if (stops.isEmpty()) return walk;
    QWidget* top = window.GetWidget()->window();
    QApplication::setActiveWindow(top);
    // Round the ring forwards, then backwards, each from the first stop.
    for (const bool back : {false, true}) {
        stops.front()->SetFocus();
        if (ChildHolding(window, QApplication::focusWidget()) != stops.front()) {
            walk.faults << QStringLiteral("%1: the first tab stop %2 takes no focus").arg(name, layout::ControlName(*stops.front()));
            return walk;
        }
        const int count = int(stops.size());
        for (int step = 1; step <= count; ++step) {
            const QString from = Describe(window, QApplication::focusWidget());
            // As the window system hands the key over: to the window, which gives it to its focus.
            if (back) {
                QTest::keyClick(top->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
            } else {
                QTest::keyClick(top->windowHandle(), Qt::Key_Tab);
            }
            ++walk.keys;
            const int expected = back ? (count - step % count) % count : step % count;
            const QWidget* now = QApplication::focusWidget();
            if (!now || !now->isVisible() || now->window() != top || ChildHolding(window, now) != stops[expected]) {
                walk.faults << QStringLiteral("%1: %2 %3 of %4 from %5 went to %6, not to %7")
                                   .arg(name, back ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"))
                                   .arg(step)
                                   .arg(count)
                                   .arg(from, Describe(window, now), layout::ControlName(*stops[expected]));
                break;
            }
        }
    }
    return walk;
}

}  // namespace tabring
