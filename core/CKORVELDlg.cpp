/*
 * Runs the session after the login, from the first module window to the closing of the dialog. A
 * request goes out through SendBlock, which notes it with the dispatcher and pushes a loading
 * entry; its reply comes in as WM_NET_DATA, passes through WindowProc to the dispatcher, and
 * OnDataReplyDone pops the entry. When a send fails, PromptReconnect connects again, and the
 * server's login request is answered by ReLogin and completed in OnLoginReply. Module windows fill
 * m_slots from the front, and several loops stop at the first empty slot, so a gap would hide the
 * windows behind it.
 */
#include "CKORVELDlg.h"

#include "App.h"
#include "Dlg_About.h"
#include "Dlg_Message.h"
#include "EventRouter.h"
#include "GbkText.h"
#include "LoginBlock.h"
#include "MessageBoxHook.h"
#include "ModalFlagHold.h"
#include "ModuleRegistry.h"
#include "PressHold.h"
#include "RequestBlock.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QShortcut>
#include <QWidget>

namespace {

int g_heartbeatMs = CKORVELDlg::kDefaultHeartbeatMs;


}  // namespace

// A visible pop-up without caption and without controls; it places itself on the work area.
const DialogTemplate CKORVELDlg::kTemplate{102, WS_POPUP | WS_VISIBLE, "宋体", 9, 0, 0, 533, 366, "", {}};

CKORVELDlg::CKORVELDlg(Wnd* parent) : Dialog(kTemplate, parent), m_launcher(nullptr), m_statusBar(nullptr) {}

CKORVELDlg::~CKORVELDlg() { DestroyModules(); }

// Zero or a negative period restores the default, so SetHeartbeatPeriod(0) gives 5000 ms. A timer
// that already runs keeps its period, because InitMainWindow reads the value once.
void CKORVELDlg::SetHeartbeatPeriod(int ms) { g_heartbeatMs = ms > 0 ? ms : kDefaultHeartbeatMs; }

int CKORVELDlg::HeartbeatPeriod() { return g_heartbeatMs; }

// --- opening -------------------------------------------------------------------------------

BOOL CKORVELDlg::OnInitDialog() {
    Dialog::OnInitDialog();

    // The window has no caption and so no system menu to click: Alt+Space opens it.
    m_menuShortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), GetWidget());
    m_menuShortcut->setContext(Qt::WindowShortcut);
    // The handler keeps the window handle instead of a pointer and looks the window up at each
    // press; when the lookup yields no CKORVELDlg, nothing happens.
    QObject::connect(m_menuShortcut, &QShortcut::activated, GetWidget(), [hwnd = GetSafeHwnd()] {
        if (auto* self = dynamic_cast<CKORVELDlg*>(Wnd::FromHandle(hwnd))) self->ShowSystemMenu();
    });

    const QImage icon = SkinLibrary::Bitmap("ICON_128");
    if (!icon.isNull()) GetWidget()->setWindowIcon(QIcon(QPixmap::fromImage(icon)));

    if (!InitMainWindow()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

BOOL CKORVELDlg::InitMainWindow() {
    App* app = AfxGetApp();
    if (app) {
        // From now on every frame of the connection the login dialog opened comes here.
        app->Net().SetNotifyWindow(GetSafeHwnd());
        m_dispatcher.SetReplyLimit(app->ReadReplyLimit());
    }
    // The two bars must exist before the window is sized below, since the layout moves only bars
    // that are already created.
    if (!F_CreateSubWnd()) return FALSE;
    m_arrowCursor = LoadStandardCursor(IDC_ARROW);
    m_waitCursor = LoadStandardCursor(IDC_WAIT);
    m_currentCursor = m_arrowCursor;

    const Rect work = GetWorkArea();
    // Places the normal-size window first, so that ToggleMaximize saves this rectangle as the one
    // to restore. On a work area of 1920 x 1040 it lies at (560, 245).
    MoveWindow((work.Width() - 800) / 2, (work.Height() - 550) / 2, 800, 550, FALSE);
    ToggleMaximize();
    SetWindowText("Ostrellan");
    SetTimer(kHeartbeatTimer, UINT(g_heartbeatMs));
    // The result is not checked: the main window opens even when the start module is not
    // registered. Modules must therefore be registered before this dialog runs.
    ShowModule(kStartModule);
    return TRUE;
}

BOOL CKORVELDlg::F_CreateSubWnd() {
    if (!m_launcher.Create(this)) {
        AfxMessageBox("error: CKORVELDlg::F_CreateSubWnd 1");
        return FALSE;
    }
    m_launcher.ShowWindow(SW_SHOW);
    if (!m_statusBar.Create(this)) {
        AfxMessageBox("error: CKORVELDlg::F_CreateSubWnd 2");
        return FALSE;
    }
    m_statusBar.ShowWindow(SW_SHOW);
    return TRUE;
}

// --- geometry ------------------------------------------------------------------------------

void CKORVELDlg::ToggleMaximize() {
    if (m_maximized) {
        MoveWindow(m_savedRect);
    } else {
        // The rectangle is taken before the move; afterwards it would be the work area itself and
        // there would be nothing to go back to.
        m_savedRect = GetWindowRect();
        MoveWindow(GetWorkArea());
    }
    m_maximized = !m_maximized;
    Invalidate();
}

// Takes the same path as a system command, so OnSysCommand is the one place that minimises.
void CKORVELDlg::MinimizeMainWindow() { SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0); }

void CKORVELDlg::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    if (cx < 1 || cy < 1) return;  // minimised
    LayoutChildren(cx, cy);
}

// The modules get what the bars leave. With a client area of 1920 x 1040 the launcher takes y 0 to
// 77, the modules start at 77 with a height of 934 (1040 - 77 - 29), and the status bar starts at
// 1011. Hidden modules are sized too, so they fit when they are shown again.
void CKORVELDlg::LayoutChildren(int width, int height) {
    if (m_launcher.IsCreated()) m_launcher.MoveWindow(0, 0, width, m_launcherHeight);
    if (m_statusBar.IsCreated()) m_statusBar.MoveWindow(0, height - m_statusHeight, width, m_statusHeight);
    for (const auto& module : m_slots) {
        if (!module) break;
        module->MoveWindow(0, m_launcherHeight, width, height - m_launcherHeight - m_statusHeight, FALSE);
    }
    Invalidate();
}

// --- module switcher -----------------------------------------------------------------------

BOOL CKORVELDlg::ShowModule(int number) {
    // One pass hides the open windows and finds the first empty slot: with slots 0 to 2 in use,
    // all three are hidden and freeSlot becomes 3.
    int freeSlot = -1;
    for (int i = 0; i < kSlotCount; ++i) {
        if (!m_slots[size_t(i)]) {
            freeSlot = i;
            break;
        }
        m_slots[size_t(i)]->ShowWindow(SW_HIDE);
    }
    if (freeSlot < 0) {
        // Every slot taken: the oldest window makes room.
        m_slots[0]->DestroyWindow();
        m_slots[0].reset();
        freeSlot = 0;
    }
    if (number < 1 || number > 9) return FALSE;
    const ModuleRegistry::Entry* entry = ModuleRegistry::Find(number);
    if (!entry) return FALSE;

    Dialog* shown = nullptr;
    for (const auto& module : m_slots) {
        if (!module) break;
        // An open window is recognised by its class through the registry entry; the slots do not
        // record module numbers.
        if (entry->isKind && entry->isKind(module.get())) {
            shown = module.get();
            break;
        }
    }
    if (!shown) {
        std::unique_ptr<Dialog> created = entry->create ? entry->create() : nullptr;
        if (!created || !created->Create(this)) {
            // A window that exists although Create reported failure is destroyed before its object
            // goes; the slot stays empty.
            if (created && created->IsCreated()) created->DestroyWindow();
            return FALSE;
        }
        shown = created.get();
        // The slot takes ownership. The dialog object itself does not move, so `shown` stays
        // valid.
        m_slots[size_t(freeSlot)] = std::move(created);
    }
    shown->ShowWindow(SW_SHOW);
    // A window just created has not been through a layout yet, so the current client size is
    // applied at once.
    const Rect client = GetClientRect();
    LayoutChildren(client.Width(), client.Height());
    return TRUE;
}

Wnd* CKORVELDlg::GetModuleSlot(int index) const {
    return index >= 0 && index < kSlotCount ? m_slots[size_t(index)].get() : nullptr;
}

int CKORVELDlg::OpenModuleCount() const {
    int n = 0;
    while (n < kSlotCount && m_slots[size_t(n)]) ++n;
    return n;
}

void CKORVELDlg::RelaySelection(WPARAM wParam, LPARAM lParam) {
    for (const auto& module : m_slots) {
        if (!module) break;
        if (module->IsWindowVisible()) ::SendMessage(module->GetSafeHwnd(), WM_SELECT_BROADCAST, wParam, lParam);
    }
}

// Skips empty slots instead of stopping at one, so a window behind a gap is destroyed as well. A
// second call finds nothing to do, which lets both DestroyWindow and the destructor use it.
void CKORVELDlg::DestroyModules() {
    for (auto& module : m_slots) {
        if (!module) continue;
        if (module->IsCreated()) module->DestroyWindow();
        module.reset();
    }
}

BOOL CKORVELDlg::DestroyWindow() {
    // The modules were created with this window as parent, so they go first, while it still
    // exists.
    DestroyModules();
    return Dialog::DestroyWindow();
}

// --- busy state ----------------------------------------------------------------------------

void CKORVELDlg::SetBusy(const QByteArray& what, BOOL busy) {
    if (busy) m_statusBar.PushLoading(what);
    else m_statusBar.PopLoading();
}

// Disabling the window blocks input while replies are awaited, and it is also what OnHeartbeat
// tests to hold back its frame.
void CKORVELDlg::OnBusy(int flag) {
    if (flag) {
        m_currentCursor = m_waitCursor;
        EnableWindow(FALSE);
    } else {
        m_currentCursor = m_arrowCursor;
        EnableWindow(TRUE);
        // Every answer, its message and the reloads it started are handled: the buttons pressed
        // for them take presses again once a double click's second press would be over.
        PressHold::ReleaseAll();
    }
    ::SetCursor(m_currentCursor);
    // Hidden modules are told as well, so one shown later has not missed a change of the busy
    // state.
    for (const auto& module : m_slots) {
        if (module) ::SendMessage(module->GetSafeHwnd(), WM_BUSY, 0, LPARAM(flag));
    }
}

BOOL CKORVELDlg::OnSetCursor(Wnd*, UINT, UINT) {
    ::SetCursor(m_currentCursor);
    return TRUE;
}

// --- messages ------------------------------------------------------------------------------

LRESULT CKORVELDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_NET_DATA:
        // The frame description is read through the pointer during this call, so it must stay
        // valid until the call returns; a null pointer is ignored.
        if (lParam) DispatchServerMessage(*reinterpret_cast<const NetDataInfo*>(lParam));
        return 0;
    case WM_SELECT_BROADCAST:
        RelaySelection(wParam, lParam);
        return 0;
    case WM_BUSY:
        OnBusy(int(lParam));
        return 0;
    case WM_SYSCOMMAND:
        OnSysCommand(UINT(wParam));
        return 0;
    default:
        return Dialog::WindowProc(msg, wParam, lParam);
    }
}

BOOL CKORVELDlg::PreTranslateMessage(MSG& msg) {
    // TRUE ends the message here, so neither key reaches the base class handling, where a dialog
    // commonly takes them as OK and Cancel.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

void CKORVELDlg::OnSysCommand(UINT id) {
    // The low four bits of a system command are not part of its number: 0xF023 is masked to 0xF020
    // and still minimises.
    if ((id & 0xFFF0) == kAboutCommand) {
        Dlg_About about(this);
        about.DoModal();
    } else if ((id & 0xFFF0) == SC_MINIMIZE) {
        if (GetWidget()) GetWidget()->showMinimized();
    }
}

void CKORVELDlg::ShowSystemMenu() {
    // No menu opens while the window is disabled, so the about box cannot come up from here during
    // a wait.
    if (!GetWidget() || !IsWindowEnabled()) return;
    QMenu menu(GetWidget());
    QAction* about = menu.addAction(QStringLiteral("关于 KORVEL(&A)..."));
    const QAction* chosen = menu.exec(GetWidget()->mapToGlobal(QPoint(0, 0)));
    // A menu closed without a choice returns null, which never equals `about`.
    if (chosen == about) SendMessage(WM_SYSCOMMAND, kAboutCommand, 0);
}

void CKORVELDlg::OnTimer(UINT_PTR id) {
    if (id == kHeartbeatTimer) OnHeartbeat();
    else Dialog::OnTimer(id);
}

// --- connection ----------------------------------------------------------------------------

BOOL CKORVELDlg::DispatchServerMessage(const NetDataInfo& info) { return m_dispatcher.Dispatch(info); }

void CKORVELDlg::OnServerLoginAsk() { ReLogin(); }

void CKORVELDlg::OnServerLoginReply(const uint8_t* message, int length) { OnLoginReply(message, length); }

std::vector<HWND> CKORVELDlg::BroadcastTargets() {
    std::vector<HWND> targets;
    for (const auto& module : m_slots) {
        if (!module) break;
        // Handles are copied out, so the caller's list does not depend on the slots afterwards.
        targets.push_back(module->GetSafeHwnd());
    }
    return targets;
}

// Balances the one entry that SendBlock pushed for the request; the empty text is not used when
// popping.
void CKORVELDlg::OnDataReplyDone() { SetBusy(QByteArray(), FALSE); }

// Both must go together: replies lost with the connection will never pop their loading entries,
// nor use up the notes kept for their requests.
void CKORVELDlg::ForgetRepliesInFlight() {
    m_statusBar.ResetLoading();
    m_dispatcher.ForgetRequestsInFlight();
}

void CKORVELDlg::OnHeartbeat() {
    ++m_heartbeatTicks;
    // The launcher's connection light follows the link.
    if (m_launcher.IsCreated()) m_launcher.Invalidate();
    App* app = AfxGetApp();
    if (!app || !app->Net().IsConnected()) {
        ForgetRepliesInFlight();
        return;
    }
    // A reply is awaited: no heartbeat, unless a page's modal dialog holds the window disabled.
    if (!IsWindowEnabled() && !m_modalFlag) return;
    uint8_t payload[4];
    wire::WriteU32(payload, wire::MSG_HEARTBEAT);
    wire::Scramble(payload, sizeof payload, app->Net().ScrambleMask());
    // A failed heartbeat clears the waiting state without asking the user anything; the question
    // comes with the next request that cannot be sent.
    if (!app->Net().Send(payload, int(sizeof payload))) ForgetRepliesInFlight();
}

BOOL CKORVELDlg::SendRequest(const void* block, int length) { return SendBlock(block, length, false); }

BOOL CKORVELDlg::SendRequest(const RequestBlock& block) { return SendBlock(block.Data(), block.Size(), block.KeepsTyping()); }

BOOL CKORVELDlg::SendBlock(const void* block, int length, bool keepsTyping) {
    // The upper limit protects the fixed buffer below, which has room for the largest block, the
    // four-byte message code and the filler. A null block is accepted only with length 0.
    if (length < 0 || length > RequestBlock::kMaxSize || (length > 0 && !block)) return FALSE;
    App* app = AfxGetApp();
    if (!app) return FALSE;
    uint8_t payload[RequestBlock::kMaxSize + 4 + wire::kRequestFiller];
    RequestBlock::WrapRequest(static_cast<const uint8_t*>(block), length, payload, app->Net().ScrambleMask());
    if (app->Net().Send(payload, length + 4 + wire::kRequestFiller)) {
        // Noted before anything else runs, so that no reply can come before its request.
        m_dispatcher.RequestSent(static_cast<const uint8_t*>(block), length, keepsTyping);
        static const QByteArray networkData = GbkText::FromUtf8("网络数据");
        SetBusy(networkData, TRUE);
        // The button pressed for this request takes no second press until the answer is in.
        PressHold::HoldPress();
        return TRUE;
    }
    return PromptReconnect();
}

BOOL CKORVELDlg::SendSimpleRequest(uint32_t code, HWND replyWnd, uint32_t kind) {
    const App* app = AfxGetApp();
    // Without an application object the number is -1, but SendBlock then refuses the request, so
    // that value is never sent.
    const RequestBlock block = RequestBlock::Simple(kind, replyWnd, code, app ? app->User().number : -1);
    SendRequest(block);
    return TRUE;
}

BOOL CKORVELDlg::PromptReconnect() {
    App* app = AfxGetApp();
    if (app && app->ConnectServer(GetSafeHwnd())) {
        // A new connection starts with empty channels; the server now asks for the login.
        m_dispatcher.Reset();
        return TRUE;
    }
    // Owned by the top modal window (the dialog whose request failed), so that no click on it
    // hides the question while it waits.
    Wnd* owner = FromWidget(EventRouter::TopModal());
    if (!owner || !owner->IsCreated()) owner = this;
    const int answer = MessageBox(owner, GbkText::FromUtf8("网络异常中断,请检查网络连接,是否等待?"), GbkText::FromUtf8("网络中断"),
                                  MB_YESNO | MB_ICONEXCLAMATION);
    // After a yes the window stays open and nothing is retried here; the next request that fails
    // to go out tries to connect again. Any other answer ends the main window.
    if (answer != IDYES) EndDialog(IDCANCEL);
    return FALSE;
}

BOOL CKORVELDlg::ReLogin() {
    App* app = AfxGetApp();
    BOOL sent = FALSE;
    if (app) {
        // The login is repeated from the stored user record, with the number as decimal text, so
        // the record must keep its password for the whole session.
        const LoginBlock block(QByteArray::number(app->User().number), app->User().Password());
        sent = app->SendLogin(block);
    }
    if (!sent) {
        MessageBox(this, GbkText::FromUtf8("网络通讯失败!系统正在关闭!"), GbkText::FromUtf8("网络中断1"), MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
    }
    return sent;
}

BOOL CKORVELDlg::OnLoginReply(const uint8_t* message, int length) {
    EnableWindow(TRUE);
    App* app = AfxGetApp();
    // The whole message is passed on, since StoreUserRecord reads the result word at offset 4 and
    // the record from offset 8.
    if (app && app->StoreUserRecord(message, length)) {
        // Requests sent over the old connection get no reply on this one, so their loading entries
        // are dropped once the login is good.
        ForgetRepliesInFlight();
        return TRUE;
    }
    MessageBox(this, GbkText::FromUtf8("网络通讯失败!系统正在关闭!"), GbkText::FromUtf8("网络中断2"), MB_OK | MB_ICONEXCLAMATION);
    EndDialog(IDCANCEL);
    return FALSE;
}

// --- message box ---------------------------------------------------------------------------

int CKORVELDlg::ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold) {
    // The guard lives until this function returns, so the flag covers the whole time the box is
    // open and heartbeats continue although the window may be disabled.
    ModalFlagHold held(hold ? this : nullptr);
    // As a box asked for without an owner, the message belongs to the active window (the one the
    // clerk works in, whichever window an answer is for) and blocks the whole program: a pop-up
    // the busy state leaves usable (a step dialog, an editor) takes no press until it is closed,
    // and its end gives the clerk's window the keyboard back.
    Wnd* owner = FromWidget(EventRouter::ActiveOwner());
    if (!owner || !owner->IsTopLevel()) owner = this;
    return Dlg_Message::Show(owner, title, text);
}
