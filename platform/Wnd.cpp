/*
 * Runs windows programmed in the Win32 manner on Qt widgets: a Wnd is found by its handle in a
 * registry and, while created, drives one widget whose host points back at it. Qt events enter
 * through DispatchHostEvent and reach the On... handlers by way of the Handle... methods; a
 * handler that calls Default() sets a flag in the current dispatch record, and Qt's own handling
 * follows once the handler has returned. Messages go by handle to WindowProc on the GUI thread. A
 * handler may destroy its own window, so the code after a handler call checks the host's owner or
 * the handle again before it touches the window. A window ends with OnDestroy first, then
 * DetachTree, which cuts it and its children off from their widgets.
 */
#include "Wnd.h"

#include <QAbstractEventDispatcher>

#include "Dc.h"
#include "Dialog.h"
#include "EventRouter.h"
#include "FocusSelection.h"
#include "Font.h"
#include "GbkText.h"
#include "HostWidget.h"
#include "KeptPicture.h"
#include "WindowActivation.h"
#include "WindowChrome.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QThread>
#include <QTimerEvent>
#include <QWheelEvent>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>

namespace {

// Handles are counted up and never reused, so a late reply can never reach a newer window.
std::atomic<HWND> g_nextHandle{0x10000};
// The mutex is not recursive: nothing that looks up a handle (FromHandle, IsWindow) may be called
// while it is held. It covers the map alone, not the use of a Wnd found in it.
std::mutex g_registryLock;  // the registry is read from other threads (IsWindow, SendMessage)
std::unordered_map<HWND, Wnd*>& Registry() {
    // A static inside the function, so the map exists as soon as the first Wnd is constructed,
    // even one constructed during the start-up of another source file.
    static std::unordered_map<HWND, Wnd*> map;
    return map;
}

bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    // Without an application object the caller counts as being on the GUI thread, so SendNow
    // delivers directly instead of queueing to an object that does not exist.
    return !app || QThread::currentThread() == app->thread();
}

// The replies being handled, innermost last: the window each is for, and whether the request
// it answers was marked to keep that window's typing.
struct ReplyTaken {
    // A handle rather than a pointer: the window may be destroyed while it handles its reply, and
    // its handle then matches no other window.
    HWND hwnd;
    bool keepsTyping;
};
std::vector<ReplyTaken> g_takingReply;

// The pop-ups made with an owner: when the owner's window ends first (its widget's deletion may
// wait until no event is handled, a box's loop included), they forget it.
std::vector<Wnd*> g_ownedPopUps;

// Must run on the GUI thread. A handle whose window has gone gives 0 without an error, so late
// messages are dropped here. Only WM_NET_REPLY is recorded in g_takingReply, for as long as
// WindowProc runs.
LRESULT Deliver(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool keepsTyping = false) {
    Wnd* wnd = Wnd::FromHandle(hwnd);
    if (!wnd) return 0;
    if (msg != WM_NET_REPLY) return wnd->WindowProc(msg, wParam, lParam);
    g_takingReply.push_back({hwnd, keepsTyping});
    // The destructor takes the entry off however WindowProc is left, an exception included;
    // without it IsTakingReply would stay true for good.
    struct Done {
        ~Done() { g_takingReply.pop_back(); }
    } done;
    return wnd->WindowProc(msg, wParam, lParam);
}

// The innermost reply being handled for `wnd` or a window around it within its top-level
// window, or nullptr.
const ReplyTaken* ReplyFor(const Wnd* wnd) {
    for (auto it = g_takingReply.rbegin(); it != g_takingReply.rend(); ++it) {
        // The walk ends after the top-level window, so a pop-up does not count as handling its
        // owner's reply. With a reply for a page and, nested in it, one for a box, an edit field
        // on the page fails to match the box's entry and then matches the page's.
        for (const Wnd* w = wnd; w; w = w->IsTopLevel() ? nullptr : w->GetParent()) {
            if (w->GetSafeHwnd() == it->hwnd) return &*it;
        }
    }
    return nullptr;
}

// Both are kept as handles, so GetMainWnd and GetCapture give nullptr once the window has gone. A
// window destroyed and created again has a new handle and is the main window again only after
// another SetMainWnd.
HWND g_mainHwnd = 0;
HWND g_captureHwnd = 0;

// The event being handled, so that a handler's Default() can ask for the Qt handling.
struct Dispatch {
    // Compared in Default() and not dereferenced, so it does no harm that the window may be gone
    // before its record is.
    const Wnd* wnd;
    bool wantDefault;
    Dispatch* previous;
};
// The innermost record. The records live on the stack of the methods that dispatch, linked through
// `previous`, as one handler can cause another event to be handled inside it.
Dispatch* g_dispatch = nullptr;

// Puts its record on the chain for its own lifetime. Scopes have to end in the reverse order of
// their making, and WantDefault() has to be read before the scope closes, which is why the callers
// copy it into a local.
class DispatchScope {
public:
    explicit DispatchScope(const Wnd* wnd) : m_d{wnd, false, g_dispatch} { g_dispatch = &m_d; }
    ~DispatchScope() { g_dispatch = m_d.previous; }
    bool WantDefault() const { return m_d.wantDefault; }

private:
    Dispatch m_d;
};

// A window being dragged by its caption area.
struct Drag {
    // Clears itself if the widget is deleted in the middle of a drag.
    QPointer<QWidget> widget;
    QPoint startGlobal;
    QPoint startPos;
};
Drag g_drag;

// Qt leaves the released button out of buttons(), so OnLButtonUp gets flags without MK_LBUTTON
// while OnLButtonDown gets them with it.
UINT MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    UINT flags = 0;
    if (buttons & Qt::LeftButton) flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton) flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) flags |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) flags |= MK_SHIFT;
    if (mods & Qt::ControlModifier) flags |= MK_CONTROL;
    return flags;
}

// The original platform sized a window synchronously, shown or not; Qt defers the resize event
// of a hidden widget until it is shown.
void SendPendingResize(QWidget* w) {
    if (!w->testAttribute(Qt::WA_PendingResizeEvent)) return;
    // Cleared before the event is sent, so that Qt does not send the same resize a second time
    // when the widget is shown. The event takes the usual way through DispatchHostEvent, so OnSize
    // runs before this function returns and may destroy the window.
    w->setAttribute(Qt::WA_PendingResizeEvent, false);
    QResizeEvent e(w->size(), QSize());
    QCoreApplication::sendEvent(w, &e);
}

}  // namespace

// --- HostBase ------------------------------------------------------------------------------

HostBase* HostBase::Of(const QObject* object) {
    // A cast from one base of the host widget across to the other; a plain Qt widget, which has no
    // HostBase, gives nullptr.
    return object ? dynamic_cast<HostBase*>(const_cast<QObject*>(object)) : nullptr;
}

// Ends the window from the widget's side: the same OnDestroy and DetachTree as in DestroyWindow,
// but the widget is not handed to EventRouter::Bury. The owner is copied first because Detach
// clears the field; a second call finds no owner and does nothing.
void HostBase::WidgetGone() {
    if (!owner) return;
    Wnd* wnd = owner;
    wnd->OnDestroy();
    wnd->DetachTree();
    owner = nullptr;
}

// --- registry and messages -----------------------------------------------------------------

Wnd::Wnd() : m_hwnd(g_nextHandle.fetch_add(1)) {
    // A Wnd is registered from its construction, before it has a widget, so IsWindow is already
    // true for it and messages reach its WindowProc.
    std::lock_guard lock(g_registryLock);
    Registry()[m_hwnd] = this;
}

// The derived part is already destroyed here, so the OnDestroy that runs is Wnd's empty one. A
// derived class that needs its own OnDestroy has to be ended by DestroyWindow earlier.
Wnd::~Wnd() {
    Wnd::DestroyWindow();
    // DestroyWindow returns early for a Wnd without a widget and leaves its handle registered; the
    // registry would then keep a pointer to a deleted object.
    ReleaseHandle();
}

// The handle is spent for good: CreateWindowW and SubclassDlgItem take a new number when they find
// 0, so a message still queued for the earlier window cannot arrive at the new one.
void Wnd::ReleaseHandle() {
    if (!m_hwnd) return;
    std::lock_guard lock(g_registryLock);
    Registry().erase(m_hwnd);
    m_hwnd = 0;
}

Wnd* Wnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    std::lock_guard lock(g_registryLock);
    auto it = Registry().find(hwnd);
    return it == Registry().end() ? nullptr : it->second;
}

// Finds the window that a widget belongs to, also from a part deep inside a composite control.
// Hosts whose window has been detached are passed over in favour of the next one out.
Wnd* Wnd::FromWidget(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (HostBase* h = HostBase::Of(w); h && h->owner) return h->owner;
        // Stops at the top-level widget: a pop-up's parent widget is its owner's window, which
        // must not answer for the pop-up.
        if (w->isWindow()) break;
    }
    return nullptr;
}

bool IsWindow(HWND hwnd) { return Wnd::FromHandle(hwnd) != nullptr; }

// Also nullptr when the window has been destroyed while its reply is still being handled, since
// its handle is then no longer registered.
Wnd* Wnd::TakingReply() { return g_takingReply.empty() ? nullptr : FromHandle(g_takingReply.back().hwnd); }

bool Wnd::IsTakingReply() const { return ReplyFor(this) != nullptr; }

// True for a reply sent without keepsTyping, IsTakingReload for one sent with it. Both look at the
// innermost matching reply alone, and both are false when no reply is being handled for this
// window.
bool Wnd::IsTakingLoad() const {
    const ReplyTaken* reply = ReplyFor(this);
    return reply && !reply->keepsTyping;
}

bool Wnd::IsTakingReload() const {
    const ReplyTaken* reply = ReplyFor(this);
    return reply && reply->keepsTyping;
}

namespace {

LRESULT SendNow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool keepsTyping) {
    if (OnGuiThread()) return Deliver(hwnd, msg, wParam, lParam, keepsTyping);
    LRESULT result = 0;
    // The calling thread waits until the GUI thread's event loop has run the call, which is what
    // makes the captures by reference valid. The caller must hold nothing that the GUI thread may
    // be waiting for, or both stop. The handle is looked up in Deliver, on the GUI thread.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result = Deliver(hwnd, msg, wParam, lParam, keepsTyping); },
        Qt::BlockingQueuedConnection);
    return result;
}

}  // namespace

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return SendNow(hwnd, msg, wParam, lParam, false); }

LRESULT SendReply(HWND hwnd, WPARAM block, LPARAM length, bool keepsTyping) {
    return SendNow(hwnd, WM_NET_REPLY, block, length, keepsTyping);
}

// TRUE means queued, not handled. The handle is looked up again on delivery, so the message is
// lost if the window ends first, and anything that wParam or lParam points to must live until
// then.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* app = QCoreApplication::instance();
    if (!app || !IsWindow(hwnd)) return FALSE;
    // Deliver's keepsTyping stays at its default here, so a WM_NET_REPLY that is posted counts as
    // a load and not as a reload.
    QMetaObject::invokeMethod(
        app, [=] { Deliver(hwnd, msg, wParam, lParam); }, Qt::QueuedConnection);
    return TRUE;
}

LRESULT Wnd::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hwnd, msg, wParam, lParam);
}

BOOL Wnd::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hwnd, msg, wParam, lParam);
}

LRESULT Wnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_COMMAND: {
        // The control that sent the command is asked first; if its OnChildNotify returns TRUE, its
        // result is the answer and this window's OnCommand is not called. The test against `this`
        // keeps a window from notifying itself as its own child.
        if (Wnd* child = FromHandle(HWND(lParam)); child && child != this) {
            LRESULT result = 0;
            if (child->OnChildNotify(msg, wParam, lParam, &result)) return result;
        }
        // The low word is the control's id and the high word the notification code: wParam
        // 0x000203E9 gives id 1001 and code 2.
        return OnCommand(int(LOWORD(wParam)), int(HIWORD(wParam)));
    }
    case WM_NOTIFY: {
        // lParam is a pointer that has to stay valid while it is handled, so a header on the
        // sender's stack is for SendMessage and not for PostMessage.
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (!header) return 0;
        LRESULT result = 0;
        if (Wnd* child = FromHandle(header->hwndFrom); child && child != this) {
            if (child->OnChildNotify(msg, wParam, lParam, &result)) return result;
        }
        // The answer is what OnNotify writes to `result`; its BOOL is not used. A value that the
        // child wrote before declining is still there if OnNotify leaves it alone.
        OnNotify(int(wParam), header, &result);
        return result;
    }
    case WM_TIMER:
        OnTimer(UINT_PTR(wParam));
        return 0;
    case WM_CLOSE:
        OnClose();
        return 0;
    // WM_NET_REPLY ends up here too: a window that wants its replies has to take them in its own
    // WindowProc.
    default:
        return 0;
    }
}

BOOL Wnd::PreTranslateMessage(MSG&) { return FALSE; }

void Wnd::SetMainWnd(Wnd* wnd) { g_mainHwnd = wnd ? wnd->GetSafeHwnd() : 0; }
Wnd* Wnd::GetMainWnd() { return FromHandle(g_mainHwnd); }

// --- creation ------------------------------------------------------------------------------

BOOL Wnd::Create(DWORD style, const Rect& rect, Wnd* parent, int id, const QByteArray& text) {
    return CreateWindowW(style, rect, parent, id, GbkText::ToUnicode(text));
}

QWidget* Wnd::CreateWidget(QWidget* parentWidget, DWORD style) {
    Qt::WindowFlags flags;
    if (!(style & WS_CHILD)) {
        // An owned pop-up stays above its owner: a dialog-type window, which Qt gives its owner's
        // window as transient parent when it is made (X writes WM_TRANSIENT_FOR only for dialog
        // types), so that a window manager stacks it above the owner, however the owner is
        // clicked. Ownership and geometry are as for any top-level window.
        flags = parentWidget ? Qt::Dialog : Qt::Window;
        // WS_CAPTION is made of more than one bit, so all of them must be set; a style with just a
        // border has one of them and still gets no title bar.
        if ((style & WS_CAPTION) != WS_CAPTION) flags |= Qt::FramelessWindowHint;
    }
    // An override must also return a widget that is a HostBase; CreateWindowW deletes any other
    // and fails.
    return new HostWidget<QWidget>(parentWidget, flags);
}

// An override refuses widgets its class cannot drive; SubclassDlgItem asks before it changes
// anything, so a refusal leaves the old control as it was.
bool Wnd::CanAdopt(QWidget*) const { return true; }

// Makes the widget and ties it to this object. It fails without side effects on the window if
// there is already a widget, no application, or, for a child, no created parent. Handlers can run
// before it returns, so a derived class must have its members ready before calling it.
BOOL Wnd::CreateWindowW(DWORD style, const Rect& rect, Wnd* parent, int id, const QString& text) {
    if (m_widget || !QCoreApplication::instance()) return FALSE;
    const bool child = style & WS_CHILD;
    if (child && (!parent || !parent->m_widget)) return FALSE;
    EventRouter::Ensure();
    // The handle from the constructor is used the first time; after a DestroyWindow it is 0 and a
    // new one is taken.
    if (!m_hwnd) {
        m_hwnd = g_nextHandle.fetch_add(1);
        std::lock_guard lock(g_registryLock);
        Registry()[m_hwnd] = this;
    }
    QWidget* parentWidget = nullptr;
    if (child) {
        parentWidget = parent->m_widget;
    } else if (parent && parent->IsCreated()) {
        // The widget's owner is the top-level window around `parent`, while m_parent below keeps
        // `parent` itself. An owner not created yet gives a pop-up without a parent widget.
        parentWidget = parent->GetTopLevel()->m_widget;
    }
    QWidget* widget = CreateWidget(parentWidget, style);
    HostBase* host = HostBase::Of(widget);
    if (!host) {
        delete widget;
        return FALSE;
    }
    m_widget = widget;
    m_host = host;
    // From here on the widget's events come to this object, so this has to follow m_widget and
    // m_host, which the handlers use.
    host->owner = this;
    // Visibility and the disabled state are left out because they change later; GetStyle works
    // them out from the widget each time.
    m_style = style & ~(WS_VISIBLE | WS_DISABLED);
    m_id = id;
    m_parent = parent;
    if (child) parent->m_children.push_back(this);
    else if (parent) g_ownedPopUps.push_back(this);
    widget->setMouseTracking(true);
    widget->setGeometry(ToQRect(AdjustCreateRect(rect)));
    if (!text.isEmpty()) SetWindowTextW(text);
    OnAttach();
    if (style & WS_DISABLED) ApplyEnabled(false);
    // Comes after OnAttach, so OnSize finds the window attached, and before the window is shown,
    // so its contents are laid out by then.
    SendPendingResize(widget);
    if (!m_widget) return FALSE;  // OnSize destroyed it
    if (style & WS_VISIBLE) {
        widget->show();
    } else if (child) {
        // Qt shows a child along with its parent unless it was hidden explicitly, so a child made
        // without WS_VISIBLE would otherwise appear when the parent does.
        widget->hide();
    }
    return TRUE;
}

// The child object then lives until this window is detached: DetachTree deletes all that is in
// m_owned, so pointers to it must not be kept beyond that.
void Wnd::Own(std::unique_ptr<Wnd> child) { m_owned.push_back(std::move(child)); }

BOOL Wnd::DestroyWindow() {
    if (!m_widget) return FALSE;
    QWidget* widget = m_widget;
    OnDestroy();
    // Comparing with the widget from before also covers an OnDestroy that destroyed the window and
    // created it anew: the new widget is left alone.
    if (m_widget != widget) return TRUE;  // OnDestroy destroyed it already
    DetachTree();
    // The widget is handed over instead of being deleted here, because this may run inside one of
    // its own events, and the code further up still reads the host. The children's widgets lie
    // inside it and need no burial of their own.
    EventRouter::Bury(widget);
    return TRUE;
}

void Wnd::DetachTree() {
    // A copy, because each child's Detach takes it out of m_children while the loop runs.
    const std::vector<Wnd*> children = m_children;
    for (Wnd* child : children) {
        // The OnDestroy of an earlier child may already have ended this one; it must not get a
        // second OnDestroy.
        if (!child->m_widget) continue;
        child->OnDestroy();
        child->DetachTree();
    }
    Detach();
    // Template-made controls are only useful with their widgets.
    std::vector<std::unique_ptr<Wnd>> owned;
    // Moved to a local first, so that m_owned is already empty while the destructors run. These
    // objects have lost their widgets in the loop above, so their DestroyWindow has nothing left
    // to do.
    owned.swap(m_owned);
}

void Wnd::Detach() {
    // Has to come before ReleaseHandle, which sets m_hwnd to 0 and would leave the mouse grabbed
    // for a window that no longer gets its events.
    if (m_hwnd && g_captureHwnd == m_hwnd) {
        if (m_widget) m_widget->releaseMouse();
        g_captureHwnd = 0;
    }
    if (m_widget && g_drag.widget == m_widget) g_drag = Drag{};
    // Events that still reach the widget now go straight to Qt's handling.
    if (m_host) m_host->owner = nullptr;
    if (m_parent) {
        auto& siblings = m_parent->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    std::erase(g_ownedPopUps, this);
    // A pop-up outlives the Wnd that owns it, and GetParent or CenterWindow would otherwise follow
    // a dead pointer.
    for (Wnd* popUp : g_ownedPopUps) {
        if (popUp->m_parent == this) popUp->m_parent = nullptr;
    }
    m_widget = nullptr;
    m_host = nullptr;
    m_parent = nullptr;
    // Just the list is dropped. The widget's Qt timers may tick until it is deleted, but with no
    // owner such a tick goes to NativeEvent.
    m_timers.clear();
    ReleaseHandle();
}

// Puts this object in the place of the control `id` of `parent`: the widget stays, with its state,
// and the Wnd that drove it is replaced. This object must not have a widget yet, and the control
// must be a direct child of `parent`.
BOOL Wnd::SubclassDlgItem(int id, Wnd* parent) {
    Wnd* old = parent ? parent->GetDlgItem(id) : nullptr;
    if (!old || old == this || !old->m_widget || m_widget) return FALSE;
    if (!CanAdopt(old->m_widget)) return FALSE;
    if (!m_hwnd) {
        m_hwnd = g_nextHandle.fetch_add(1);
        std::lock_guard lock(g_registryLock);
        Registry()[m_hwnd] = this;
    }
    m_widget = old->m_widget;
    m_host = old->m_host;
    m_host->owner = this;
    m_id = old->m_id;
    m_style = old->m_style;
    m_font = old->m_font;
    m_parent = parent;
    // Replaced in place and not removed and appended, so the order of the children, which
    // GetDlgItem searches by, stays the same.
    std::replace(parent->m_children.begin(), parent->m_children.end(), old, this);
    // Child windows belong to the window, not to the object that drove it (a list's header).
    m_children = std::move(old->m_children);
    old->m_children.clear();
    for (Wnd* child : m_children) child->m_parent = this;
    for (Wnd* popUp : g_ownedPopUps) {
        if (popUp->m_parent == old) popUp->m_parent = this;
    }
    for (auto& owned : old->m_owned) m_owned.push_back(std::move(owned));
    old->m_owned.clear();
    // Timers are not taken over: their ids have a meaning for the old object alone, and a tick
    // would reach the new one as an unknown timer.
    for (auto& [ourId, qtId] : old->m_timers) m_widget->killTimer(qtId);
    old->m_timers.clear();
    // The old object has to let go of the widget before it is deleted below; otherwise its
    // destructor would destroy the widget just taken over.
    old->m_widget = nullptr;
    old->m_host = nullptr;
    old->m_parent = nullptr;
    // Messages sent to the control's old handle are dropped from now on; the control answers to
    // this object's handle.
    old->ReleaseHandle();
    auto owned = std::find_if(parent->m_owned.begin(), parent->m_owned.end(),
                              [old](const std::unique_ptr<Wnd>& p) { return p.get() == old; });
    // This deletes `old` if the parent owned it, so nothing may use it afterwards. An object owned
    // elsewhere lives on without a widget.
    if (owned != parent->m_owned.end()) parent->m_owned.erase(owned);
    OnAttach();
    return TRUE;
}

// --- family and state ----------------------------------------------------------------------

Wnd* Wnd::GetTopLevel() {
    Wnd* w = this;
    while (!w->IsTopLevel() && w->m_parent) w = w->m_parent;
    return w;
}

// A created pop-up has an m_parent as well, so the widget decides; before creation the lack of a
// parent has to do.
bool Wnd::IsTopLevel() const { return m_widget ? m_widget->isWindow() : m_parent == nullptr; }

DWORD Wnd::GetStyle() const {
    DWORD style = m_style;
    // isHidden() is about this window's own state: a shown child of a hidden parent has WS_VISIBLE
    // here, while IsWindowVisible is false for it.
    if (m_widget && !m_widget->isHidden()) style |= WS_VISIBLE;
    if (m_widget && !IsWindowEnabled()) style |= WS_DISABLED;
    return style;
}

// Searches direct children, not grandchildren; where an id occurs twice, the one created first is
// found.
Wnd* Wnd::GetDlgItem(int id) const {
    for (Wnd* child : m_children) {
        if (child->m_id == id) return child;
    }
    return nullptr;
}

// Returns whether the window was shown before the call, not whether the call worked.
BOOL Wnd::ShowWindow(int cmd) {
    if (!m_widget) return FALSE;
    const BOOL wasVisible = !m_widget->isHidden();
    switch (cmd) {
    case SW_HIDE:
        // Must precede hide(): HandOver does nothing for a window that is no longer visible or has
        // lost the activation.
        if (m_widget->isWindow()) WindowActivation::HandOver(m_widget);
        m_widget->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        m_widget->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        m_widget->showMaximized();
        break;
    case SW_RESTORE:
        m_widget->showNormal();
        break;
    case SW_SHOWNA:
    case SW_SHOWNOACTIVATE:
        m_widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
        m_widget->show();
        // Taken off again at once, or a later SW_SHOW would also come up without the activation.
        m_widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
        break;
    default:
        m_widget->show();
        if (m_widget->isWindow()) {
            m_widget->raise();
            // A window that takes no input takes no activation either.
            if (!EventRouter::IsInputBlocked(m_widget)) m_widget->activateWindow();
        }
        break;
    }
    return wasVisible;
}

BOOL Wnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }

namespace {

// A control disabled while it held the keyboard focus, and the window that holds the focus for it
// meanwhile. Qt would hand the focus to the next control, often another button, where a key
// meant for the fields presses it; the control's window keeps the focus instead (no button is
// pressed, no field typed into), and the control takes it back when it is enabled again, unless
// the user put it elsewhere meanwhile.
struct ParkedFocus {
    HWND control;
    QPointer<QWidget> park;
};
std::vector<ParkedFocus> g_parkedFocus;

}  // namespace

void Wnd::ApplyEnabled(bool enable) {
    if (!m_widget) return;
    if (!IsControl()) {
        // The widget of a window that is not a control stays enabled for Qt, and only the flag in
        // the host changes, so its controls are not greyed.
        m_host->inputDisabled = !enable;
        if (m_widget->isWindow()) WindowActivation::KeepBlockedFromActivation();
        return;
    }
    // isEnabled() also counts the parents. A control disabled while its parent is disabled already
    // reads as disabled, yet setEnabled(false) has to be called: it records the control's own
    // state, which keeps it disabled when the parent is enabled again.
    if (m_widget->isEnabled() == enable) {
        m_widget->setEnabled(enable);
        return;
    }
    const HWND self = m_hwnd;
    QPointer<QWidget> park;
    for (const ParkedFocus& p : g_parkedFocus) {
        if (p.control == self) park = p.park;
    }
    // The control's own entry goes in either case, its park having been read above. Entries whose
    // park widget or control no longer exists are cleared out on the way.
    std::erase_if(g_parkedFocus, [self](const ParkedFocus& p) { return p.control == self || !p.park || !FromHandle(p.control); });
    if (!enable) {
        // The focus within the control's window, which is known even while that window is not the
        // active one; QApplication::focusWidget() would miss it then.
        QWidget* focus = m_widget->window()->focusWidget();
        if (focus && (focus == m_widget || m_widget->isAncestorOf(focus))) {
            Wnd* holder = GetParent();
            while (holder && holder->IsControl()) holder = holder->GetParent();
            QWidget* holderWidget = holder && holder->m_widget ? holder->m_widget : m_widget->window();
            if (holderWidget != m_widget) {
                // Has to happen before setEnabled(false), which makes Qt move the focus on by
                // itself.
                holderWidget->setFocus(Qt::OtherFocusReason);
                g_parkedFocus.push_back(ParkedFocus{self, holderWidget});
            }
        }
        m_widget->setEnabled(false);
        return;
    }
    m_widget->setEnabled(true);
    // The park still holding its window's focus is the sign that nobody moved it meanwhile. The
    // control is enabled first because a disabled widget does not take the focus.
    if (park && park->window()->focusWidget() == park && m_widget->isVisible()) m_widget->setFocus(Qt::OtherFocusReason);
}

BOOL Wnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    const BOOL wasDisabled = !IsWindowEnabled();
    ApplyEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL Wnd::IsWindowEnabled() const {
    if (!m_widget) return FALSE;
    // The control's own flag, not isEnabled(): a control in a disabled parent is still reported as
    // enabled, and EnableWindow returns the same view of its former state.
    if (IsControl()) return !m_widget->testAttribute(Qt::WA_ForceDisabled);
    // A top-level window is disabled while a modal window runs over it, as the owner of a modal
    // dialog or box is.
    return !m_host->inputDisabled && !(m_widget->isWindow() && EventRouter::ModalOver(m_widget));
}

// --- geometry ------------------------------------------------------------------------------

namespace {

// A pop-up of fixed size keeps it fixed at the size the program gives it: the size hints change
// first, so that a window manager does not hold the window to the old size.
void KeepFixedAt(QWidget* widget, int width, int height) {
    if (WindowChrome::IsFixedSize(widget)) widget->setFixedSize(std::max(0, width), std::max(0, height));
}

}  // namespace

void Wnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    if (!m_widget) return;
    // Qt itself also holds a widget within its minimum and maximum size: a pop-up fixed at 300 x
    // 200 and asked for 400 x 250 would stay at 300 x 200 if the limits did not change first.
    KeepFixedAt(m_widget, width, height);
    m_widget->setGeometry(x, y, std::max(0, width), std::max(0, height));
    SendPendingResize(m_widget);
}

void Wnd::MoveWindow(const Rect& rect, BOOL repaint) {
    MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

// The SWP_NO... flags each switch a step off, so flags of 0 move, resize and restack. Showing
// comes last, so that the window appears at its new place and size.
BOOL Wnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    if (!m_widget) return FALSE;
    if (!(flags & SWP_NOMOVE)) m_widget->move(x, y);
    if (!(flags & SWP_NOSIZE)) {
        KeepFixedAt(m_widget, cx, cy);
        m_widget->resize(std::max(0, cx), std::max(0, cy));
        SendPendingResize(m_widget);
    }
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOP) {
            m_widget->raise();
        } else if (insertAfter == HWND_BOTTOM) {
            m_widget->lower();
        } else if (Wnd* after = FromHandle(insertAfter); after && after->m_widget) {
            m_widget->stackUnder(after->m_widget);
        }
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) ShowWindow(SW_HIDE);
    return TRUE;
}

void Wnd::GetWindowRect(Rect* rect) const { *rect = GetWindowRect(); }

Rect Wnd::GetWindowRect() const {
    if (!m_widget) return {};
    // A top-level window is measured with the frame of the window manager, so it can be larger
    // than GetClientRect; a child has no such frame and gets its own size in screen coordinates.
    if (m_widget->isWindow()) return FromQRect(m_widget->frameGeometry());
    return FromQRect(QRect(m_widget->mapToGlobal(QPoint(0, 0)), m_widget->size()));
}

void Wnd::GetClientRect(Rect* rect) const { *rect = GetClientRect(); }

Rect Wnd::GetClientRect() const {
    if (!m_widget) return {};
    return Rect{0, 0, m_widget->width(), m_widget->height()};
}

void Wnd::ScreenToClient(Point* pt) const {
    if (!m_widget) return;
    const QPoint p = m_widget->mapFromGlobal(QPoint(pt->x, pt->y));
    *pt = Point{p.x(), p.y()};
}

void Wnd::ScreenToClient(Rect* rect) const {
    Point tl{rect->left, rect->top};
    ScreenToClient(&tl);
    // The rectangle is shifted as a whole and keeps its size. With the client origin at (500,
    // 300), the rectangle (510, 320)-(610, 350) has its corner mapped to (10, 20), is shifted by
    // (-500, -300) and becomes (10, 20)-(110, 50).
    rect->OffsetRect(tl.x - rect->left, tl.y - rect->top);
}

void Wnd::ClientToScreen(Point* pt) const {
    if (!m_widget) return;
    const QPoint p = m_widget->mapToGlobal(QPoint(pt->x, pt->y));
    *pt = Point{p.x(), p.y()};
}

void Wnd::ClientToScreen(Rect* rect) const {
    Point tl{rect->left, rect->top};
    ClientToScreen(&tl);
    rect->OffsetRect(tl.x - rect->left, tl.y - rect->top);
}

void Wnd::CenterWindow(Wnd* alternateOwner) {
    if (!m_widget) return;
    const QSize size = m_widget->frameGeometry().size();
    QRect area;
    if (!m_widget->isWindow()) {
        area = QRect(QPoint(0, 0), m_widget->parentWidget()->size());
        // A child is centred in its parent's coordinates and not held to the work area. For a 50 x
        // 30 child in a 200 x 100 parent, center() is (99, 49) and the child goes to (74, 34).
        m_widget->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
        return;
    }
    const QRect work = ToQRect(GetWorkArea());
    Wnd* owner = alternateOwner ? alternateOwner : (m_parent ? m_parent->GetTopLevel() : nullptr);
    // An owner that is hidden has no useful place on the screen, so the window is centred on the
    // work area then, as it is without an owner.
    if (owner && owner->m_widget && owner->m_widget->isVisible() && owner != this) {
        area = owner->m_widget->frameGeometry();
    } else {
        area = work;
    }
    QPoint topLeft(area.left() + (area.width() - size.width()) / 2,
                   area.top() + (area.height() - size.height()) / 2);
    // Keep it on the work area, as the original did.
    topLeft.setX(std::clamp(topLeft.x(), work.left(), std::max(work.left(), work.right() + 1 - size.width())));
    // QRect's bottom() is the last row inside, hence the + 1. On a work area of rows 0 to 767, a
    // window 200 high may start at row 568 at the lowest. For one 800 high that limit would be
    // -32; std::max raises it to 0, which keeps the bounds of clamp in order and the title bar on
    // the screen.
    topLeft.setY(std::clamp(topLeft.y(), work.top(), std::max(work.top(), work.bottom() + 1 - size.height())));
    m_widget->move(topLeft);
}

// --- text and fonts ------------------------------------------------------------------------

void Wnd::SetWindowText(const QByteArray& gbk) { SetWindowTextW(GbkText::ToUnicode(gbk)); }

QByteArray Wnd::GetWindowText() const { return GbkText::FromUnicode(GetWindowTextW()); }

// Counts GBK bytes and not characters: a Chinese character counts as two.
int Wnd::GetWindowTextLength() const { return int(GetWindowText().size()); }

void Wnd::SetWindowTextW(const QString& text) {
    if (m_widget) m_widget->setWindowTitle(text);
}

QString Wnd::GetWindowTextW() const { return m_widget ? m_widget->windowTitle() : QString(); }

void Wnd::SetDlgItemText(int id, const QByteArray& gbk) {
    if (Wnd* item = GetDlgItem(id)) item->SetWindowText(gbk);
}

QByteArray Wnd::GetDlgItemText(int id) const {
    Wnd* item = GetDlgItem(id);
    return item ? item->GetWindowText() : QByteArray();
}

void Wnd::SetFont(const Font* font, BOOL) {
    // The pointer is kept, not a copy, so the Font has to outlive its use by this window and by
    // one that takes the control over in SubclassDlgItem. A null font leaves the widget's present
    // font in place.
    m_font = font;
    if (m_widget && font) m_widget->setFont(font->GetQFont());
}

// --- painting ------------------------------------------------------------------------------

void Wnd::Invalidate(BOOL) {
    if (!m_widget) return;
    m_widget->update();
    // Remembers that a repaint is due, so that UpdateWindow repaints at once when there is
    // something to repaint and otherwise costs nothing.
    m_updatePending = true;
}

void Wnd::InvalidateRect(const Rect* rect, BOOL erase) {
    if (!rect) return Invalidate(erase);
    if (!m_widget) return;
    m_widget->update(ToQRect(*rect));
    m_updatePending = true;
}

void Wnd::UpdateWindow() {
    if (!m_widget || !m_updatePending) return;
    m_updatePending = false;
    // repaint() paints before it returns, the whole widget and not just the invalid part. For a
    // hidden window the mark is simply dropped, as showing it paints it anyway.
    if (m_widget->isVisible()) m_widget->repaint();
}

// --- focus, capture, timers ----------------------------------------------------------------

Wnd* Wnd::SetFocus() {
    Wnd* previous = GetFocus();
    if (!m_widget) return previous;
    QWidget* window = m_widget->window();
    // The focus activates the window it goes to, unless that takes no input (a modal window runs
    // over it, or it is busy): then it is its focus when it is active again, and the keyboard
    // stays where the clerk works.
    if (window->isVisible() && !window->isActiveWindow() && !EventRouter::IsInputBlocked(window)) {
        window->activateWindow();
    }
    m_widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

// nullptr when the focus is outside the program's windows. A focused inner part of a control gives
// the control's Wnd.
Wnd* Wnd::GetFocus() { return FromWidget(QApplication::focusWidget()); }

Wnd* Wnd::SetCapture() {
    Wnd* previous = GetCapture();
    // One window has the capture at a time; the former holder's grab is released before the new
    // one starts.
    if (previous && previous != this) ReleaseCapture();
    if (!m_widget) return previous;
    m_widget->grabMouse();
    g_captureHwnd = m_hwnd;
    return previous;
}

Wnd* Wnd::GetCapture() { return FromHandle(g_captureHwnd); }

BOOL Wnd::ReleaseCapture() {
    if (Wnd* w = GetCapture(); w && w->m_widget) w->m_widget->releaseMouse();
    g_captureHwnd = 0;
    return TRUE;
}

UINT_PTR Wnd::SetTimer(UINT_PTR id, UINT elapseMs) {
    if (!m_widget) return 0;
    // Setting a timer with an id already in use replaces it, so m_timers holds an id once and
    // KillTimer can stop at its first match.
    KillTimer(id);
    // At least 1 ms: Qt runs a timer of 0 at every pass of the event loop, which would keep the
    // processor busy.
    const int qtId = m_widget->startTimer(int(std::max<UINT>(elapseMs, 1)));
    if (!qtId) return 0;
    m_timers.emplace_back(id, qtId);
    return id;
}

BOOL Wnd::KillTimer(UINT_PTR id) {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](auto& t) { return t.first == id; });
    if (it == m_timers.end()) return FALSE;
    if (m_widget) m_widget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

// m_timers holds no periods, so the event dispatcher is asked for the one Qt has registered. 0
// means that no such timer runs.
UINT Wnd::TimerPeriod(UINT_PTR id) const {
    auto it = std::find_if(m_timers.begin(), m_timers.end(), [id](auto& t) { return t.first == id; });
    if (it == m_timers.end() || !m_widget) return 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(m_widget->thread());
    if (!dispatcher) return 0;
    for (const auto& timer : dispatcher->registeredTimers(m_widget)) {
        if (timer.timerId == it->second) return UINT(timer.interval);
    }
    return 0;
}

bool Wnd::HandleTimer(int qtTimerId) {
    for (auto& [id, qtId] : m_timers) {
        if (qtId == qtTimerId) {
            WindowProc(WM_TIMER, WPARAM(id), 0);
            // Leaves the loop at once: OnTimer may have set or killed timers or destroyed the
            // window, and the loop's place in m_timers is no longer valid.
            return true;
        }
    }
    // A timer the widget started for itself; the caller passes it on to Qt.
    return false;
}

// --- default handlers ----------------------------------------------------------------------

void Wnd::Default() {
    // Only sets a mark, so whatever a handler does after calling Default() still happens before
    // Qt's handling. The innermost record of this window is the one meant; outside an event there
    // is none and the call has no effect.
    for (Dispatch* d = g_dispatch; d; d = d->previous) {
        if (d->wnd == this) {
            d->wantDefault = true;
            return;
        }
    }
}

BOOL Wnd::OnEraseBkgnd(Dc& dc) {
    dc.FillSolidRect(GetClientRect(), DialogBkColor());
    return TRUE;
}

// The handlers that call Default() here let Qt's widget act as usual; an override that does not
// call it, or the base version, takes the event away from the widget.
void Wnd::OnPaint(Dc&) { Default(); }
void Wnd::OnSize(UINT, int, int) {}
void Wnd::OnTimer(UINT_PTR) {}
void Wnd::OnLButtonDown(UINT, Point) { Default(); }
void Wnd::OnLButtonUp(UINT, Point) { Default(); }
void Wnd::OnLButtonDblClk(UINT, Point) { Default(); }
void Wnd::OnMouseMove(UINT, Point) { Default(); }
BOOL Wnd::OnMouseWheel(UINT, short, Point) {
    Default();
    // HandleMouse does not read this value; whether Qt handles the wheel depends on Default()
    // alone.
    return FALSE;
}
UINT Wnd::OnNcHitTest(Point) { return HTCLIENT; }
// FALSE makes CursorStep go on to the parent window.
BOOL Wnd::OnSetCursor(Wnd*, UINT, UINT) { return FALSE; }
void Wnd::OnSetFocus(Wnd*) {}
void Wnd::OnKillFocus(Wnd*) {}
void Wnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void Wnd::OnChar(UINT, UINT, UINT) { Default(); }
BOOL Wnd::OnCommand(int, int) { return FALSE; }
BOOL Wnd::OnNotify(int, NMHDR*, LRESULT*) { return FALSE; }
BOOL Wnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }
void Wnd::OnClose() { DestroyWindow(); }
void Wnd::OnDestroy() {}

// --- Qt event translation ------------------------------------------------------------------

bool DispatchHostEvent(HostBase* host, QEvent* e) {
    Wnd* wnd = host->owner;
    if (!wnd) return host->NativeEvent(e);
    // The handlers below may destroy the window, and `host` is read after them, so the widget has
    // to last until the event is done.
    EventRouter::DepthGuard depth;
    QWidget* widget = host->Widget();
    switch (e->type()) {
    case QEvent::Paint:
        wnd->HandlePaint(static_cast<QPaintEvent*>(e));
        return true;
    case QEvent::Resize: {
        // Qt's handling comes first, so that the widget's own parts have their new places when
        // OnSize runs.
        const bool result = host->NativeEvent(e);
        if (host->owner == wnd) {
            const QSize size = static_cast<QResizeEvent*>(e)->size();
            const UINT type = widget->isMinimized()   ? SIZE_MINIMIZED
                              : widget->isMaximized() ? SIZE_MAXIMIZED
                                                      : SIZE_RESTORED;
            wnd->OnSize(type, size.width(), size.height());
        }
        return result;
    }
    case QEvent::Timer:
        if (wnd->HandleTimer(static_cast<QTimerEvent*>(e)->timerId())) return true;
        return host->NativeEvent(e);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (!widget->isEnabled()) return host->NativeEvent(e);
        return wnd->HandleMouse(e);
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Tab and Backtab stay with Qt, which moves the focus with them; OnKeyDown does not see
        // them on this path.
        if (!widget->isEnabled() || !EventRouter::IsKeyOrigin(widget, e) || key == Qt::Key_Tab ||
            key == Qt::Key_Backtab) {
            return host->NativeEvent(e);
        }
        return wnd->HandleKey(e);
    }
    case QEvent::FocusIn: {
        const bool result = FocusSelection::NativeEvent(host, e);
        // A menu or drop-down list that opens and closes moves the focus with PopupFocusReason;
        // the handlers are spared that, here and in FocusOut, as the window keeps its focus in
        // their terms.
        if (host->owner == wnd && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            wnd->OnSetFocus(nullptr);
        }
        return result;
    }
    case QEvent::FocusOut: {
        const bool result = FocusSelection::NativeEvent(host, e);
        if (host->owner == wnd && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
            wnd->OnKillFocus(Wnd::FromWidget(QApplication::focusWidget()));
        }
        return result;
    }
    case QEvent::Close:
        if (widget->isWindow()) {
            // Ignored, so that Qt does not hide the window itself; WM_CLOSE leads to OnClose,
            // which may destroy the window or leave it open.
            e->ignore();
            wnd->SendMessage(WM_CLOSE);
            return true;
        }
        return host->NativeEvent(e);
    case QEvent::WindowActivate:
    case QEvent::Show:
        return FocusSelection::NativeEvent(host, e);
    default:
        return host->NativeEvent(e);
    }
}

void Wnd::HandlePaint(QPaintEvent* e) {
    QByteArray look;
    // The kept picture is for classes whose PictureLook returns true. Windows that may be marked
    // opaque are left out, since KeepOpaque needs the coverage that PaintSteps measures at each
    // paint.
    if (m_host->owner == this && !m_mayMarkOpaque && KeptPicture::Enabled() && PictureLook(&look)) {
        m_updatePending = false;
        if (!m_keptPicture) m_keptPicture = std::make_unique<KeptPicture>();
        // The comparison tells whether the picture still matches the window's state. m_keptLook
        // changes only when Paint returns true; otherwise the next paint is compared with the
        // former look again.
        if (m_keptPicture->Paint(m_widget, e->region(), look == m_keptLook, [&] { PaintSteps(e); })) {
            m_keptLook = std::move(look);
        }
        return;
    }
    PaintSteps(e);
}

// An override returns true and writes everything the window's appearance depends on: a state
// missing from these bytes would not count as a changed look.
bool Wnd::PictureLook(QByteArray*) { return false; }

void Wnd::PaintSteps(QPaintEvent* e) {
    // Host and handle are copied because a handler may destroy the window, which clears both
    // members.
    HostBase* host = m_host;
    const HWND self = m_hwnd;
    // Cleared before the handlers run, so that an Invalidate they make counts for the next
    // UpdateWindow.
    m_updatePending = false;
    bool wantDefault = false;
    bool coveredWhole = false;
    {
        Dc dc(m_widget);
        DispatchScope scope(this);
        OnEraseBkgnd(dc);
        if (host->owner == this) OnPaint(dc);
        coveredWhole = dc.CoveredWhole();
        // The Dc ends before Qt's handling below, because a widget takes one painter at a time.
        dc.End();
        wantDefault = scope.WantDefault();
    }
    // Qt paints on top of what OnEraseBkgnd and OnPaint have drawn.
    if (wantDefault && host->owner == this) host->NativeEvent(e);
    if (m_mayMarkOpaque && FromHandle(self) == this) KeepOpaque(coveredWhole);
}

// A child window whose paint covered all of it with opaque colour is marked opaque, so that
// Qt does not paint its parents beneath it first (a page over its frame over the module window:
// the same pixels filled three times). Known from the paint before; a window that stops covering
// itself is unmarked at once and what lies beneath it painted again.
void Wnd::KeepOpaque(bool coveredWhole) {
    QWidget* widget = m_widget;
    // m_markedOpaque is true only for a mark set by this method. A widget opaque by its class
    // leaves it false, so when it is not covered this returns here and the class's own attribute
    // is not removed.
    if (!widget || widget->isWindow() || coveredWhole == m_markedOpaque) return;
    if (coveredWhole) {
        // A widget that Qt already paints opaque is left as its class set it.
        if (widget->testAttribute(Qt::WA_OpaquePaintEvent)) return;
        widget->setAttribute(Qt::WA_OpaquePaintEvent, true);
        m_markedOpaque = true;
        return;
    }
    widget->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_markedOpaque = false;
    if (QWidget* parent = widget->parentWidget()) parent->update(widget->geometry());
}

void Wnd::CursorStep() {
    EventRouter::BeginCursorStep();
    bool handled = false;
    const HWND self = m_hwnd;
    for (Wnd* w = this; w;) {
        // Asks the window under the pointer and then its parents up to the top-level one, until
        // one returns TRUE; each is told the window where the search began.
        if (w->OnSetCursor(this, HTCLIENT, WM_MOUSEMOVE)) {
            handled = true;
            break;
        }
        // The handle is checked before `w` is used again, as the handler may have destroyed the
        // window and its links to the parents.
        if (!FromHandle(self) || w->IsTopLevel()) break;
        w = w->m_parent;
    }
    EventRouter::EndCursorStep(handled);
}

bool Wnd::HandleMouse(QEvent* e) {
    HostBase* host = m_host;
    if (e->type() == QEvent::Wheel) {
        auto* we = static_cast<QWheelEvent*>(e);
        const QPoint g = we->globalPosition().toPoint();
        bool wantDefault = false;
        {
            DispatchScope scope(this);
            // The wheel handler gets screen coordinates, unlike the other mouse handlers, which
            // get client ones. One notch of an ordinary wheel is 120 here, positive away from the
            // user.
            OnMouseWheel(MouseFlags(we->buttons(), we->modifiers()), short(we->angleDelta().y()),
                         Point{g.x(), g.y()});
            wantDefault = scope.WantDefault();
        }
        if (wantDefault && host->owner == this) return host->NativeEvent(e);
        e->accept();
        return true;
    }

    auto* me = static_cast<QMouseEvent*>(e);
    const QPoint local = me->position().toPoint();
    const QPoint global = me->globalPosition().toPoint();
    const Point pt{local.x(), local.y()};
    const UINT flags = MouseFlags(me->buttons(), me->modifiers());
    const bool left = me->button() == Qt::LeftButton;
    bool wantDefault = false;

    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        if (!left) return host->NativeEvent(e);
        const UINT hit = OnNcHitTest(Point{global.x(), global.y()});
        if (host->owner != this) return true;
        if (hit == HTTRANSPARENT) {
            // An ignored event with a false return lets Qt offer the press to the parent widget,
            // so the window behaves as if it were not there.
            e->ignore();
            return false;
        }
        if (hit == HTCAPTION) {
            // A press on the caption area begins a drag and does not reach OnLButtonDown.
            g_drag = Drag{m_widget, global, m_widget->pos()};
            e->accept();
            return true;
        }
        DispatchScope scope(this);
        OnLButtonDown(flags, pt);
        wantDefault = scope.WantDefault();
        break;
    }
    case QEvent::MouseButtonRelease: {
        if (!left) return host->NativeEvent(e);
        // The release that ends a drag is used up here, as its press was not reported either.
        if (g_drag.widget && g_drag.widget == m_widget) {
            g_drag = Drag{};
            e->accept();
            return true;
        }
        DispatchScope scope(this);
        OnLButtonUp(flags, pt);
        wantDefault = scope.WantDefault();
        break;
    }
    // Qt sends this in place of the second press, so a double click gives OnLButtonDown,
    // OnLButtonUp, OnLButtonDblClk, OnLButtonUp. There is no hit test here.
    case QEvent::MouseButtonDblClick: {
        if (!left) return host->NativeEvent(e);
        DispatchScope scope(this);
        OnLButtonDblClk(flags, pt);
        wantDefault = scope.WantDefault();
        break;
    }
    default: {  // MouseMove
        if (g_drag.widget && g_drag.widget == m_widget && (me->buttons() & Qt::LeftButton)) {
            // Reckoned from the start and not from the last move, so errors do not add up: pressed
            // at (500, 300) with the window at (400, 280), the pointer at (530, 310) puts the
            // window at (430, 290).
            m_widget->move(g_drag.startPos + (global - g_drag.startGlobal));
            e->accept();
            return true;
        }
        CursorStep();
        // An OnSetCursor handler may have destroyed the window; the event then counts as handled.
        if (host->owner != this) return true;
        DispatchScope scope(this);
        OnMouseMove(flags, pt);
        wantDefault = scope.WantDefault();
        break;
    }
    }
    if (wantDefault && host->owner == this) host->NativeEvent(e);
    e->accept();  // mouse messages go to one window, never on to its parent
    return true;
}

bool Wnd::HandleKey(QEvent* e) {
    HostBase* host = m_host;
    auto* ke = static_cast<QKeyEvent*>(e);
    // Bit 14 tells the handlers that the key was already down, as Win32 does for a repeated key.
    const UINT flags = ke->isAutoRepeat() ? 0x4000 : 0;
    {
        DispatchScope scope(this);
        OnKeyDown(EventRouter::VirtualKeyOf(ke), 1, flags);
        // The key goes on to OnChar only if OnKeyDown asked for the default; an override that
        // keeps the key also suppresses its character.
        if (host->owner != this || !scope.WantDefault()) {
            e->accept();
            return true;
        }
    }
    if (const UINT ch = EventRouter::CharOf(ke)) {
        DispatchScope scope(this);
        OnChar(ch, 1, flags);
        if (host->owner != this || !scope.WantDefault()) {
            e->accept();
            return true;
        }
    }
    // Reached when each handler that was called asked for the default. A key without a character,
    // such as an arrow, comes here straight from OnKeyDown.
    host->NativeEvent(e);
    e->accept();  // keys go to the focused window only
    return true;
}

// --- cursors and the screen ----------------------------------------------------------------

HCURSOR LoadStandardCursor(int idc) { return HCURSOR(idc); }

HCURSOR SetCursor(HCURSOR cursor) { return EventRouter::SetCursor(cursor); }

BOOL GetCursorPos(Point* pt) {
    const QPoint p = QCursor::pos();
    *pt = Point{p.x(), p.y()};
    return TRUE;
}

Rect GetWorkArea() {
    QScreen* screen = QGuiApplication::primaryScreen();
    // The primary screen less panels and docks; GetSystemMetrics below gives the whole screen.
    // Both fall back to 800 x 600 when there is no screen.
    return screen ? FromQRect(screen->availableGeometry()) : Rect{0, 0, 800, 600};
}

int GetSystemMetrics(int index) {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen ? screen->geometry() : QRect(0, 0, 800, 600);
    switch (index) {
    case SM_CXSCREEN: return g.width();
    case SM_CYSCREEN: return g.height();
    case SM_CXICON:
    case SM_CYICON: return 32;
    // An index not listed gives 0, which a caller cannot tell from a measured value.
    default: return 0;
    }
}
