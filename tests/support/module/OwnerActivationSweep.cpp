// ModuleTest::SweepOwnerActivation: every pop-up, opened as a clerk opens it from the window the
// clerk works in, gives the activation back to that window when Esc ends it.
#include "ModuleTest.h"

#include "Dialog.h"
#include "MessageBoxHook.h"
#include "PopupMenu.h"
#include "TestUtil.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <vector>

namespace {

// The top-level windows in the order they were activated, the newest last.
class ActivationTrail : public QObject {
public:
    ActivationTrail() {
        if (QWidget* active = QApplication::activeWindow()) m_trail.emplace_back(active);
        qApp->installEventFilter(this);
    }
    ~ActivationTrail() override { qApp->removeEventFilter(this); }
    // The window activated last before `window` took the activation, still shown; nullptr for none.
    QWidget* Before(const QWidget* window) const {
        for (auto it = m_trail.rbegin(); it != m_trail.rend(); ++it) {
            QWidget* w = *it;
            if (w && w != window && w->isVisible() && !window->isAncestorOf(w)) return w;
        }
        return nullptr;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::WindowActivate || !watched->isWidgetType()) return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!window->isWindow() || !window->isVisible()) return false;
        std::erase_if(m_trail, [window](const QPointer<QWidget>& w) { return !w || w == window; });
        m_trail.emplace_back(window);
        return false;
    }

private:
    std::vector<QPointer<QWidget>> m_trail;
};

QString TitleOf(const QWidget* window) {
    if (!window) return QStringLiteral("no window");
    const Wnd* w = Wnd::FromWidget(window);
    return w ? QStringLiteral("%1 (%2)").arg(typeid(*w).name(), window->windowTitle()) : window->metaObject()->className();
}

}  // namespace

ModuleTest::OwnerActivationSweep ModuleTest::SweepOwnerActivation(const QList<ListPopUp>& popUps) {
    OwnerActivationSweep sweep;
    if (!Module() && !OpenModule()) {
        sweep.faults << QStringLiteral("the module did not open");
        return sweep;
    }
    MessageBoxHook boxes;
    PopupMenuHook menus;
    ActivationTrail trail;
    for (const ListPopUp& popUp : popUps) {
        const QString name = QStringLiteral("pop-up ") + QString::fromUtf8(popUp.name);
        QPointer<QWidget> opener;
        bool openerSeen = false;
        bool active = false;
        const bool opened = SweepPopUp(popUp, [&](Dialog& dialog) {
            ++sweep.popUps;
            QWidget* window = dialog.GetWidget();
            active = testutil::WaitUntil([&] { return QApplication::activeWindow() == window; }, 5000);
            opener = trail.Before(window);
            openerSeen = opener;
            // Esc, as the clerk ends it.
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && focus->window() == window ? focus : window, Qt::Key_Escape);
            WaitIdle();
        });
        if (!opened) {
            sweep.faults << name + QStringLiteral(": did not open");
            continue;
        }
        if (!active) {
            sweep.faults << name + QStringLiteral(": did not take the activation");
            continue;
        }
        if (!openerSeen) {
            sweep.unchecked << name;
            continue;
        }
        // The way it was opened ended the window it was opened from as well (a dialog the sweep
        // answered on the way).
        if (!opener || !opener->isVisible()) {
            sweep.openerEnded << name;
            continue;
        }
        ++sweep.checked;
        if (!testutil::WaitUntil([&] { return opener && QApplication::activeWindow() == opener; }, 5000)) {
            sweep.faults << name + QStringLiteral(": ended, the activation went to %1, not back to %2")
                                       .arg(TitleOf(QApplication::activeWindow()), TitleOf(opener));
        }
    }
    return sweep;
}
