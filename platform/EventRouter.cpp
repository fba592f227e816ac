#include "EventRouter.h"

#include "HostWidget.h"
#include "QtTranslations.h"
#include "WindowActivation.h"
#include "Wnd.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace {

EventRouter* g_router = nullptr;
int g_depth = 0;
std::vector<QPointer<QWidget>> g_graveyard;

// The key press being delivered, to tell its first receiver from the parents it propagates to.
const QEvent* g_keyEvent = nullptr;
QPointer<QWidget> g_keyOrigin;
// The modifiers of the key press being offered to PreTranslateMessage, while it is.
std::optional<Qt::KeyboardModifiers> g_offeredModifiers;

struct RunningModal {
    unsigned serial = 0;
    QPointer<QWidget> modal;
    QPointer<QWidget> blocked;
    std::function<void()> end;
    bool wholeProgram = false;
    bool ending = false;
};
unsigned g_modalSerial = 0;
std::vector<RunningModal> g_modals;  // in the order their loops started
// The top-level window activated last.
QPointer<QWidget> g_lastActive;

// A new box ignores presses for the double-click interval after it shows: the second click of a
// double click that opened it lands on it, under the pointer, and would end it unseen.
struct FreshBox {
    QPointer<QWidget> window;
    QElapsedTimer shown;
    bool releaseDropped = false;  // the release of a dropped press is dropped too
};
std::vector<FreshBox> g_freshBoxes;

HCURSOR g_cursor = 0;
bool g_inCursorStep = false;
bool g_cursorSetInStep = false;
bool g_overrideActive = false;

Qt::CursorShape ShapeOf(HCURSOR cursor) {
    switch (int(cursor)) {
    case IDC_IBEAM: return Qt::IBeamCursor;
    case IDC_WAIT: return Qt::WaitCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_HAND: return Qt::PointingHandCursor;
    default: return Qt::ArrowCursor;
    }
}

void ShowOverride(HCURSOR cursor) {
    QCursor c(ShapeOf(cursor));
    if (g_overrideActive) {
        QGuiApplication::changeOverrideCursor(c);
    } else {
        QGuiApplication::setOverrideCursor(c);
        g_overrideActive = true;
    }
}

void ClearOverride() {
    if (!g_overrideActive) return;
    QGuiApplication::restoreOverrideCursor();
    g_overrideActive = false;
}

void Flush() {
    while (!g_graveyard.empty()) {
        std::vector<QPointer<QWidget>> dead;
        dead.swap(g_graveyard);
        for (auto& w : dead) delete w.data();
    }
}

bool IsInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        return true;
    default:
        return false;
    }
}

// Whether `object` is `root` or inside it, across windows (an owned pop-up is its owner's child).
bool WithinTree(const QObject* object, const QObject* root) {
    for (const QObject* o = object; o; o = o->parent()) {
        if (o == root) return true;
    }
    return false;
}

// Whether input to the widget is blocked by a window around it that the program disabled
// (EnableWindow(FALSE): the busy state).
bool IsDisabledByProgram(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (HostBase* h = HostBase::Of(w); h && h->inputDisabled) return true;
        if (w->isWindow()) break;
    }
    return false;
}

// The newest running modal window whose own tree holds `window` (the modal window itself, its
// controls, the pop-ups it owns): its place in the running order, -1 when none.
int NewestModalHolding(const QWidget* window) {
    for (int i = int(g_modals.size()) - 1; i >= 0; --i) {
        if (g_modals[size_t(i)].modal && WithinTree(window, g_modals[size_t(i)].modal)) return i;
    }
    return -1;
}

// A window blocked by a modal window over it, or disabled while another modal window runs (the
// top one, unless that is the window itself or holds it: the main window runs modally too).
QWidget* ModalFor(const QWidget* window) {
    if (QWidget* over = EventRouter::ModalOver(window)) return over;
    if (!IsDisabledByProgram(window)) return nullptr;
    QWidget* top = EventRouter::TopModal();
    return top && !WithinTree(window, top) ? top : nullptr;
}

// Asked of the window system directly: QWidget::activateWindow() takes a window whose transient
// parent is active for active already, and asks nothing.
void RequestActivation(QWidget* window) { WindowActivation::Request(window); }

// An activation or a press reached `window`: when a running modal window blocks it, the
// activation goes back to that window, once the window system's own activation is done.
void ReturnActivation(QWidget* window) {
    if (!ModalFor(window)) return;
    QMetaObject::invokeMethod(
        qApp,
        [blocked = QPointer<QWidget>(window)] {
            QWidget* modal = blocked ? ModalFor(blocked) : nullptr;
            if (!modal || !modal->isVisible()) return;
            // Another window activated meanwhile, one that nothing blocks, keeps the activation.
            QWidget* active = QApplication::activeWindow();
            // The modal window asked again even when Qt has it for active: the window manager may
            // have handed the activation back to the clicked window after Qt heard otherwise.
            if (active && active != modal && active != blocked && !ModalFor(active)) return;
            modal->raise();
            RequestActivation(modal);
        },
        Qt::QueuedConnection);
}

// A modal window ended over `under`: the activation goes to `under`, or to the modal window still
// over it, unless the clerk has pressed on a window that nothing blocks and that has it by then.
// The window system's own choice when the modal window goes (the window it activated last, often
// the main window) is not the one under the modal window, and may come before or after this.
void ActivateUnder(QPointer<QWidget> ended, QPointer<QWidget> under) {
    const unsigned presses = WindowActivation::Presses();
    QMetaObject::invokeMethod(
        qApp,
        [ended, under, presses] {
            // A window that has gone or hides meanwhile leaves the choice to the window system.
            if (!under || !under->isVisible()) return;
            QWidget* target = under;
            if (QWidget* over = ModalFor(target)) target = over;
            if (!target->isVisible()) return;
            QWidget* active = QApplication::activeWindow();
            if (active == target) return;
            if (presses != WindowActivation::Presses() && active && active != ended && active->isVisible() && !ModalFor(active)) return;
            RequestActivation(target);
        },
        Qt::QueuedConnection);
}

// The window system's activation reached `hidden` after it hid: a press on a dialog's button that
// hides it (关闭) asks for the dialog's activation, which comes back once the dialog has gone. The
// window manager keeps the window it had active and tells nothing more, while the keys go to the
// hidden window. The activation is asked again for the window the hidden one belongs to (its
// owner's), or the one active before it. Qt asks the window system for nothing when the window
// it takes for active (the hidden one) belongs to the window asked for, so the hidden one is let
// go of its owner for the request.
void ActivateInsteadOfHidden(QWidget* hidden) {
    QPointer<QWidget> before = g_lastActive;
    QMetaObject::invokeMethod(
        qApp,
        [hidden = QPointer<QWidget>(hidden), before] {
            QWidget* active = QApplication::activeWindow();
            if (!hidden || (active && active->isVisible())) return;  // the window system moved on meanwhile
            QWidget* heir = WindowActivation::Heir(hidden);
            QWidget* target = heir ? heir : before.data();
            if (!target || !target->isVisible()) return;
            if (QWidget* over = ModalFor(target); over && over->isVisible()) target = over;
            QWindow* stale = hidden->windowHandle();
            QWindow* ownerHandle = stale ? stale->transientParent() : nullptr;
            if (stale) stale->setTransientParent(nullptr);
            RequestActivation(target);
            if (stale) stale->setTransientParent(ownerHandle);
        },
        Qt::QueuedConnection);
}

// A press, double click or release that reaches the top-level `window`: true when it is dropped
// because the box has just shown.
bool DropsFreshBoxPress(const QWidget* window, QEvent::Type type) {
    if (g_freshBoxes.empty()) return false;
    const int interval = QApplication::doubleClickInterval();
    g_freshBoxes.erase(std::remove_if(g_freshBoxes.begin(), g_freshBoxes.end(),
                                      [interval](const FreshBox& b) {
                                          return !b.window || (!b.releaseDropped && b.shown.elapsed() >= interval);
                                      }),
                       g_freshBoxes.end());
    for (FreshBox& b : g_freshBoxes) {
        if (b.window != window) continue;
        if (type == QEvent::MouseButtonRelease) return std::exchange(b.releaseDropped, false);
        if (b.shown.elapsed() >= interval) return false;
        b.releaseDropped = true;
        return true;
    }
    return false;
}

// Mouse input that reaches the window system's window of a top-level widget, before Qt hands it
// to the widget beneath the pointer (a press gives the focus there first, a move the hover look).
bool IsWindowInput(QEvent::Type t) {
    switch (t) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
        return true;
    default:
        return false;
    }
}

// Input to the window of a blocked top-level window changes nothing in it: no focus, no hover,
// no pressed look; a press only gives the activation back to the modal window. A release goes
// on to the widget (where it is dropped), so that Qt ends a press made before the block.
bool FilterBlockedWindowInput(QWidget* window, QEvent* e) {
    switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        ReturnActivation(window);
        return true;
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
        return true;
    default:
        return false;
    }
}

// The window system's close (its close button, Alt+F4, a taskbar's Close) of a window that takes
// no input, blocked by a modal window or disabled by the program (the busy state, mid-order), is
// dropped, not kept for when the block ends: its own close button would take no click either.
// Where a modal window blocks it, the activation goes there, as for a press.
bool DropsCloseOfBlocked(QObject* watched, QEvent* e) {
    if (!e->spontaneous() || !watched->isWidgetType()) return false;
    auto* window = static_cast<QWidget*>(watched);
    if (!window->isWindow() || !EventRouter::IsInputBlocked(window)) return false;
    e->ignore();
    ReturnActivation(window);
    return true;
}

// A key that reaches a window blocked by a running modal window goes to that modal window: the
// keyboard is the modal window's from the moment it shows, as on the original platform, but the
// window system hands it its focus only a moment later (once it is mapped, or when the window
// manager activates it). Dropped there, the first Return or Esc typed at a new box would be lost.
// False when no modal window runs over it (the busy state alone): the key is dropped.
bool PassKeyToModal(QWidget* blocked, QEvent* e) {
    QWidget* modal = ModalFor(blocked);
    if (!modal || !modal->isVisible() || EventRouter::IsInputBlocked(modal)) return false;
    if (e->type() == QEvent::KeyPress) ReturnActivation(blocked);
    QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
    const auto* key = static_cast<const QKeyEvent*>(e);
    QKeyEvent passed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                     key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count(), key->device());
    QCoreApplication::sendEvent(target, &passed);
    return true;
}

// A window that is disabled cancels what it was doing: an open drop-down list or calendar of a
// window a modal window blocks closes, as it would not take the click that closes it.
void CloseBlockedPopUps() {
    while (QWidget* popup = QApplication::activePopupWidget()) {
        if (!EventRouter::ModalOver(popup)) break;
        popup->close();
        if (QApplication::activePopupWidget() == popup) break;
    }
}

// `root` ends: every modal window running over it or inside it ends, and those over them.
void EndModalsOf(const QWidget* root) {
    std::vector<const QWidget*> ended;
    auto endsWithRoot = [&](const RunningModal& m) {
        if (m.modal && WithinTree(m.modal, root)) return true;
        if (m.blocked && WithinTree(m.blocked, root)) return true;
        return m.blocked && std::find(ended.begin(), ended.end(), m.blocked.data()) != ended.end();
    };
    // In the order the loops started: a modal window over an ended one started after it.
    for (size_t i = 0; i < g_modals.size(); ++i) {
        RunningModal& m = g_modals[i];
        if (!endsWithRoot(m)) continue;
        if (m.modal) ended.push_back(m.modal);
        if (m.ending || !m.end) continue;
        m.ending = true;
        // A copy: ending may start or end other scopes.
        const std::function<void()> end = m.end;
        end();
    }
}

}  // namespace

EventRouter::ModalScope::ModalScope(QWidget* modal, QWidget* blocked, std::function<void()> end, Reach reach)
    : m_serial(++g_modalSerial) {
    g_modals.push_back(RunningModal{m_serial, modal, blocked ? blocked->window() : nullptr, std::move(end),
                                    reach == Reach::WholeProgram});
    if (modal) CloseBlockedPopUps();
    WindowActivation::KeepBlockedFromActivation();
}

void EventRouter::ModalScope::SetModal(QWidget* modal) {
    for (RunningModal& m : g_modals) {
        if (m.serial == m_serial) m.modal = modal;
    }
    if (modal) CloseBlockedPopUps();
    WindowActivation::KeepBlockedFromActivation();
}

EventRouter::ModalScope::~ModalScope() {
    // Scopes nest with their loops: the newest is this one.
    if (g_modals.empty()) return;
    const RunningModal ended = g_modals.back();
    g_modals.pop_back();
    // The window under it is the one activated last, whatever the window system reports meanwhile.
    if (ended.blocked && ended.blocked->isVisible()) g_lastActive = ended.blocked;
    WindowActivation::KeepBlockedFromActivation();
    // The window it belongs to: the one it blocked, or the pop-up of that one the clerk worked in.
    QWidget* heir = ended.modal ? WindowActivation::Heir(ended.modal) : nullptr;
    if (qApp) ActivateUnder(ended.modal, heir ? heir : ended.blocked.data());
}

QWidget* EventRouter::ModalOver(const QWidget* window) {
    if (!window) return nullptr;
    window = window->window();
    // A modal window for the whole program blocks every window but those over it: the modal
    // windows that started after it, with what they hold.
    const int holding = NewestModalHolding(window);
    std::vector<const QWidget*> reached{window};
    QWidget* top = nullptr;
    for (size_t i = 0; i < g_modals.size(); ++i) {
        const RunningModal& m = g_modals[i];
        if (!m.modal || WithinTree(window, m.modal)) continue;
        const bool blocks = m.wholeProgram ? int(i) > holding
                                           : m.blocked && std::find(reached.begin(), reached.end(), m.blocked.data()) != reached.end();
        if (!blocks) continue;
        reached.push_back(m.modal);
        top = m.modal;
    }
    return top;
}

QWidget* EventRouter::ModalFor(const QWidget* window) { return ::ModalFor(window); }

QWidget* EventRouter::TopModal() {
    for (auto it = g_modals.rbegin(); it != g_modals.rend(); ++it) {
        if (it->modal && it->modal->isVisible()) return it->modal;
    }
    return nullptr;
}

QWidget* EventRouter::ActiveOwner() {
    QWidget* window = QApplication::activeWindow();
    // A window that has just hidden (a box that ended) may still be reported active.
    if (window && !window->isVisible()) window = nullptr;
    if (!window && g_lastActive && g_lastActive->isVisible()) window = g_lastActive;
    if (!window) return nullptr;
    if (QWidget* modal = ModalFor(window); modal && modal->isVisible()) return modal;
    return window;
}

void EventRouter::HoldPressesAfterShow(QWidget* box) {
    if (!box) return;
    FreshBox fresh{box, {}, false};
    fresh.shown.start();
    g_freshBoxes.push_back(std::move(fresh));
}

void EventRouter::EndModalsWithin(const QWidget* window) {
    if (window) EndModalsOf(window);
}

void EventRouter::Ensure() {
    if (g_router || !qApp) return;
    g_router = new EventRouter;
    g_router->setParent(qApp);
    qApp->installEventFilter(g_router);
}

EventRouter::DepthGuard::DepthGuard() { ++g_depth; }

EventRouter::DepthGuard::~DepthGuard() {
    if (--g_depth == 0) Flush();
}

void EventRouter::Bury(QWidget* widget) {
    if (!widget) return;
    EndModalsOf(widget);
    if (widget->isWindow()) WindowActivation::HandOver(widget);
    widget->hide();
    if (g_depth > 0) {
        g_graveyard.emplace_back(widget);
    } else {
        delete widget;
    }
}

bool EventRouter::IsKeyOrigin(const QWidget* widget, const QEvent* e) {
    return e != g_keyEvent || g_keyOrigin == nullptr || g_keyOrigin == widget;
}

bool EventRouter::IsInputBlocked(const QWidget* widget) {
    return widget && (IsDisabledByProgram(widget) || ModalOver(widget->window()));
}

bool EventRouter::IsKeyHeld(UINT vk) {
    const Qt::KeyboardModifiers mods = g_offeredModifiers ? *g_offeredModifiers : QGuiApplication::keyboardModifiers();
    switch (vk) {
    case VK_SHIFT: return mods & Qt::ShiftModifier;
    case VK_CONTROL: return mods & Qt::ControlModifier;
    case VK_MENU: return mods & Qt::AltModifier;
    default: return false;
    }
}

UINT EventRouter::VirtualKeyOf(const QKeyEvent* e) {
    const int k = e->key();
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return UINT('A' + (k - Qt::Key_A));
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return UINT('0' + (k - Qt::Key_0));
    if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return VK_F1 + UINT(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_End: return VK_END;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    default: return 0;
    }
}

UINT EventRouter::CharOf(const QKeyEvent* e) {
    const int k = e->key();
    switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Delete: return 0;
    default: break;
    }
    if ((e->modifiers() & Qt::ControlModifier) && k >= Qt::Key_A && k <= Qt::Key_Z) {
        return UINT(k - Qt::Key_A + 1);
    }
    const QString text = e->text();
    if (text.isEmpty()) return 0;
    const char32_t ch = text.at(0).isHighSurrogate() && text.size() > 1
                            ? QChar::surrogateToUcs4(text.at(0), text.at(1))
                            : text.at(0).unicode();
    if (ch == 0x7F) return 0;
    return UINT(ch);
}

HCURSOR EventRouter::SetCursor(HCURSOR cursor) {
    HCURSOR previous = g_cursor;
    g_cursor = cursor;
    if (g_inCursorStep) {
        g_cursorSetInStep = true;
    } else if (cursor) {
        ShowOverride(cursor);
    } else {
        ClearOverride();
    }
    return previous;
}

void EventRouter::BeginCursorStep() {
    g_inCursorStep = true;
    g_cursorSetInStep = false;
}

void EventRouter::EndCursorStep(bool handled) {
    g_inCursorStep = false;
    if (!handled) {
        ClearOverride();
    } else if (g_cursorSetInStep) {
        if (g_cursor) ShowOverride(g_cursor); else ClearOverride();
    }
}

bool EventRouter::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (type == QEvent::WindowActivate) {
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
            auto* window = static_cast<QWidget*>(watched);
            if (!window->isVisible()) {
                ActivateInsteadOfHidden(window);
                return false;
            }
            g_lastActive = window;
            WindowActivation::NoteActivated(window);
            ReturnActivation(window);
        }
        return false;
    }
    if ((type == QEvent::Hide || type == QEvent::Show) && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()) {
        auto* window = static_cast<QWidget*>(watched);
        if (type == QEvent::Hide) WindowActivation::NoteHidden(window);
        else WindowActivation::KeepBlockedFromActivation();
        return false;
    }
    if (type == QEvent::Close) return DropsCloseOfBlocked(watched, e);
    if (watched->isWindowType() && IsWindowInput(type)) {
        auto* handle = static_cast<QWindow*>(watched);
        // The window system's window of a top-level widget, or of a native child inside one.
        QWidget* native = handle->handle() ? QWidget::find(handle->winId()) : nullptr;
        if (!native) return false;
        if (type == QEvent::MouseButtonPress && e->spontaneous()) WindowActivation::NotePress();
        QWidget* window = native->window();
        if (IsInputBlocked(window)) {
            if (type == QEvent::MouseMove) {
                // The cursor still follows the window beneath the pointer (the wait cursor of
                // the busy state).
                QWidget* under = native->childAt(static_cast<QMouseEvent*>(e)->position().toPoint());
                if (Wnd* w = Wnd::FromWidget(under ? under : native)) w->CursorStep();
            }
            return FilterBlockedWindowInput(window, e);
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) {
            return DropsFreshBoxPress(window, type);
        }
        return false;
    }
    if (type != QEvent::MouseMove && !IsInput(type)) return false;
    // A key press propagates within its own delivery, before any other input comes. Once other
    // input has come the press is over, and a later one may be made at the same address: taken
    // for the old one, a press in a list after typing in its cell editor (the editor a child of
    // the list) would never be offered to the dialog.
    if (type != QEvent::KeyPress) g_keyEvent = nullptr;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);

    if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonRelease) &&
        DropsFreshBoxPress(widget->window(), type)) {
        return true;
    }
    if (IsInputBlocked(widget)) {
        if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
            PassKeyToModal(widget->window(), e);
            return true;
        }
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) ReturnActivation(widget->window());
        // The cursor still follows the disabled window (the wait cursor of the busy state).
        if (type == QEvent::MouseMove) {
            if (Wnd* w = Wnd::FromWidget(widget)) w->CursorStep();
        }
        return true;
    }
    // Qt's edit menu is made on this event: its texts are Qt's own.
    if (type == QEvent::ContextMenu) QtTranslations::Needed();
    if (type != QEvent::KeyPress) return false;

    if (e == g_keyEvent && g_keyOrigin && widget != g_keyOrigin && widget->isAncestorOf(g_keyOrigin)) {
        return false;  // the same key press propagating to a parent: offered once already
    }
    g_keyEvent = e;
    g_keyOrigin = widget;

    Wnd* target = Wnd::FromWidget(widget);
    if (!target) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    MSG msg;
    msg.hwnd = target->GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = VirtualKeyOf(key);
    msg.lParam = key->isAutoRepeat() ? (1 << 30) : 0;
    DepthGuard depth;
    const std::optional<Qt::KeyboardModifiers> outerModifiers = g_offeredModifiers;
    g_offeredModifiers = key->modifiers() | (key->key() == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    const auto restore = qScopeGuard([&] { g_offeredModifiers = outerModifiers; });
    // Walk by handle: a handler may destroy windows on the way.
    HWND current = target->GetSafeHwnd();
    while (Wnd* w = Wnd::FromHandle(current)) {
        if (w->PreTranslateMessage(msg)) return true;
        if (!Wnd::FromHandle(current) || w->IsTopLevel() || !w->GetParent()) break;
        current = w->GetParent()->GetSafeHwnd();
    }
    return false;
}
