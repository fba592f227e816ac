#include "WindowActivation.h"

#include "EventRouter.h"
#include "Wnd.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The top-level windows in the order the window system activated them, the newest last.
std::vector<QPointer<QWidget>> g_activated;
constexpr size_t kActivatedKept = 32;

unsigned g_clerkPresses = 0;

bool OnWindowSystem() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Whether `object` is `root` or inside it, across windows (an owned pop-up is its owner's child).
bool Within(const QObject* object, const QObject* root) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == root) return true;
    }
    return false;
}

// The window that owns the top-level `window` (its parent's window), nullptr for none.
QWidget* OwnerOf(const QWidget* window) {
    return window && window->parentWidget() ? window->parentWidget()->window() : nullptr;
}

// The program's own top-level windows that the window manager activates (not menus, drop-down
// lists or tool tips, nor a window made to take no focus).
bool ManagedWindow(const QWidget* w) {
    const Qt::WindowType type = w->windowType();
    return type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen && !(w->windowFlags() & Qt::WindowDoesNotAcceptFocus);
}

// Whether `window`, or a window it owns, holds the activation.
bool HoldsActivation(const QWidget* window) {
    QWidget* active = QApplication::activeWindow();
    return active && Within(active, window);
}

void SetTakesNoActivation(QWidget* window, bool none) {
    QWindow* handle = window->windowHandle();
    if (!handle || bool(handle->flags() & Qt::WindowDoesNotAcceptFocus) == none) return;
    handle->setFlag(Qt::WindowDoesNotAcceptFocus, none);
}

}  // namespace

namespace WindowActivation {

void KeepBlockedFromActivation() {
    if (!qApp || !OnWindowSystem()) return;
    QWidget* active = QApplication::activeWindow();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || !ManagedWindow(w)) continue;
        SetTakesNoActivation(w, w != active && EventRouter::IsInputBlocked(w));
    }
}

void Request(QWidget* window) {
    if (!window) return;
    if (ManagedWindow(window)) SetTakesNoActivation(window, false);
    if (QWindow* handle = window->windowHandle()) handle->requestActivate();
}

QWidget* Heir(const QWidget* hidden) {
    QWidget* owner = OwnerOf(hidden);
    while (owner && !owner->isVisible()) owner = OwnerOf(owner);
    if (!owner) return nullptr;
    // The owner, or the pop-up of the owner's the clerk activated after it.
    QWidget* heir = owner;
    for (auto it = g_activated.rbegin(); it != g_activated.rend(); ++it) {
        QWidget* w = *it;
        if (!w) continue;
        if (w == owner) break;
        if (!w->isVisible() || Within(w, hidden) || !Within(w, owner)) continue;
        heir = w;
        break;
    }
    if (QWidget* modal = EventRouter::ModalFor(heir); modal && modal->isVisible()) heir = modal;
    return heir;
}

void HandOver(QWidget* window) {
    if (!window || !window->isWindow() || !window->isVisible() || !HoldsActivation(window)) return;
    QWidget* heir = Heir(window);
    if (!heir) return;
    Request(heir);
}

void NoteHidden(QWidget* window) {
    // The program's own windows hand the activation over before they hide; a window hidden by
    // other means (Qt's own dialogs) has it asked for its heir once it has gone, unless the
    // clerk pressed on a window meanwhile.
    if (Wnd::FromWidget(window) || !HoldsActivation(window)) return;
    QWidget* heir = Heir(window);
    if (!heir) return;
    QMetaObject::invokeMethod(
        qApp,
        [heir = QPointer<QWidget>(heir), presses = g_clerkPresses] {
            if (heir && heir->isVisible() && presses == g_clerkPresses && QApplication::activeWindow() != heir) Request(heir);
        },
        Qt::QueuedConnection);
}

void NoteActivated(QWidget* window) {
    std::erase_if(g_activated, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    g_activated.emplace_back(window);
    if (g_activated.size() > kActivatedKept) g_activated.erase(g_activated.begin());
    KeepBlockedFromActivation();
}

void NotePress() { ++g_clerkPresses; }

unsigned Presses() { return g_clerkPresses; }

}  // namespace WindowActivation
