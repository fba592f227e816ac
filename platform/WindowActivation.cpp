#include "WindowActivation.h"

#include "EventRouter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// The top-level windows in the order the window system activated them, the newest last.
std::vector<QPointer<QWidget>> g_activated;
constexpr size_t kActivatedKept = 32;

unsigned g_presses = 0;

// A window that held the activation has hidden: the window manager's own choice of another
// window shown before it, made this soon after, goes to the heir instead.
struct HandedOver {
    QPointer<QWidget> hidden;
    QPointer<QWidget> heir;
    std::vector<QPointer<QWidget>> shownBefore;
    unsigned presses = 0;
    QElapsedTimer since;
};
std::optional<HandedOver> g_handedOver;
constexpr qint64 kWindowManagerChoiceMs = 1500;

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
    HandedOver handed{window, heir, {}, g_presses, {}};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != heir && !Within(w, window)) handed.shownBefore.emplace_back(w);
    }
    handed.since.start();
    g_handedOver = std::move(handed);
    Request(heir);
}

void NoteHidden(QWidget* window) {
    if (g_handedOver && g_handedOver->hidden == window) return;
    if (!HoldsActivation(window)) return;
    // A window hidden by other means than the program's (Qt's own boxes): the activation is asked
    // for its heir once it has gone.
    QWidget* heir = Heir(window);
    if (!heir) return;
    HandedOver handed{window, heir, {}, g_presses, {}};
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w != heir && !Within(w, window)) handed.shownBefore.emplace_back(w);
    }
    handed.since.start();
    g_handedOver = std::move(handed);
    QMetaObject::invokeMethod(
        qApp,
        [heir = QPointer<QWidget>(heir), presses = g_presses] {
            if (!heir || !heir->isVisible() || presses != g_presses) return;
            if (QApplication::activeWindow() != heir) Request(heir);
        },
        Qt::QueuedConnection);
}

void NoteActivated(QWidget* window) {
    std::erase_if(g_activated, [window](const QPointer<QWidget>& w) { return !w || w == window; });
    g_activated.emplace_back(window);
    if (g_activated.size() > kActivatedKept) g_activated.erase(g_activated.begin());
    KeepBlockedFromActivation();
    if (!g_handedOver) return;
    HandedOver& handed = *g_handedOver;
    if (handed.since.elapsed() > kWindowManagerChoiceMs || handed.presses != g_presses || !handed.heir ||
        !handed.heir->isVisible()) {
        g_handedOver.reset();
        return;
    }
    if (window == handed.heir) return;
    // Only the window manager's choice among the windows shown before: a window shown since (a box
    // the program opened) keeps it.
    const bool shownBefore = std::any_of(handed.shownBefore.begin(), handed.shownBefore.end(),
                                         [window](const QPointer<QWidget>& w) { return w == window; });
    if (!shownBefore || EventRouter::TopModal() == window) return;
    QMetaObject::invokeMethod(
        qApp,
        [heir = handed.heir, presses = g_presses] {
            if (heir && heir->isVisible() && presses == g_presses && QApplication::activeWindow() != heir) Request(heir);
        },
        Qt::QueuedConnection);
}

void NotePress() { ++g_presses; }

}  // namespace WindowActivation
