#pragma once
// The client's main window: a borderless pop-up that fills the screen's work area, with the
// launcher bar across the top, the status bar across the bottom and the module windows in
// between. It runs modally after a good login until the process ends.
//
// It receives every frame of the connection and dispatches it (ServerDispatcher), keeps the
// link alive with a heartbeat, reconnects and logs in again when the link breaks, turns the
// status bar's loading stack into the busy state of the whole client, owns the 128 module
// slots and the module switcher, and relays function-tree selections to the visible module.
// Pages reach it through AfxGetMainWnd() (the framework's MainLink wraps it) for the shared
// operations: SendRequest, SendSimpleRequest, ShowMessage, SetBusy and SetModalFlag. The
// result-table readers, the tree functions, the skin painting and the FTP transfers are not
// its business: they are called directly (ResultReader, TreeFiller, SkinPainter, FtpTransfers).
#include "Dialog.h"
#include "DialogTemplate.h"
#include "Dlg_Launcher.h"
#include "Dlg_StatusBar.h"
#include "ServerDispatcher.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class RequestBlock;
class QShortcut;

class CKORVELDlg : public Dialog, public ServerDispatcher::Host {
public:
    static const DialogTemplate kTemplate;  // IDD 102
    static constexpr int kSlotCount = 128;
    static constexpr int kLauncherHeight = 77;
    static constexpr int kStatusHeight = 29;
    static constexpr UINT_PTR kHeartbeatTimer = 1124;
    static constexpr int kDefaultHeartbeatMs = 5000;
    static constexpr int kStartModule = 8;  // customer service opens at start-up
    static constexpr UINT kAboutCommand = 16;
    static constexpr UINT SC_MINIMIZE = 0xF020;

    explicit CKORVELDlg(Wnd* parent = nullptr);
    ~CKORVELDlg() override;

    // The heartbeat period of main windows opened from now on (tests shorten it).
    static void SetHeartbeatPeriod(int ms);
    static int HeartbeatPeriod();

    // --- shared operations ----------------------------------------------------------------
    // Wraps the block into MSG_REQUEST, scrambles and sends it, and pushes a loading entry.
    // A block above 6964 bytes is refused (FALSE, nothing changes). A block that cannot be
    // sent leads to the reconnect prompt: TRUE after a successful reconnect (the request is
    // lost, no loading entry), FALSE after a failed one.
    // A block's mark (RequestBlock::KeepTyping) goes with it to the reply (RequestMarks).
    BOOL SendRequest(const void* block, int length);
    BOOL SendRequest(const RequestBlock& block);
    // The simple request {kind, reply window, 0, 0, code, employee number}; always TRUE.
    BOOL SendSimpleRequest(uint32_t code, HWND replyWnd, uint32_t kind);
    // The skinned message box; with hold set the modal flag is held while it shows.
    // IDOK for "确定", IDCANCEL for "关闭" or its close button.
    int ShowMessage(const QByteArray& title, const QByteArray& text, BOOL hold = TRUE);
    // busy: push a loading entry made from `what`; otherwise pop one.
    void SetBusy(const QByteArray& what, BOOL busy);

    // Set while a page shows a modal dialog, a menu or a file transfer: the heartbeat goes on.
    void SetModalFlag(BOOL flag) { m_modalFlag = flag; }
    BOOL GetModalFlag() const { return m_modalFlag; }

    // --- module switcher ------------------------------------------------------------------
    // Shows module 1-9: hides the visible module, reuses an open window of the module's
    // class or creates one in the first free slot. FALSE for other numbers, for a module no
    // one registered, or when the window cannot be created.
    BOOL ShowModule(int number);
    Wnd* GetModuleSlot(int index) const;
    int OpenModuleCount() const;  // slots in use, up to the first empty one

    // --- window ---------------------------------------------------------------------------
    void ToggleMaximize();
    BOOL IsMaximized() const { return m_maximized; }
    const Rect& SavedRect() const { return m_savedRect; }
    void MinimizeMainWindow();
    void LayoutChildren(int width, int height);
    BOOL F_CreateSubWnd();
    Dlg_Launcher& GetLauncher() { return m_launcher; }
    Dlg_StatusBar& GetStatusBar() { return m_statusBar; }
    HCURSOR CurrentCursor() const { return m_currentCursor; }
    // Heartbeat timer ticks so far (tests count them instead of waiting on the clock).
    int HeartbeatTicks() const { return m_heartbeatTicks; }

    // --- connection -----------------------------------------------------------------------
    BOOL DispatchServerMessage(const NetDataInfo& info);
    ServerDispatcher& Dispatcher() { return m_dispatcher; }
    BOOL ReLogin();
    BOOL OnLoginReply(const uint8_t* message, int length);
    BOOL PromptReconnect();
    void OnHeartbeat();
    void RelaySelection(WPARAM wParam, LPARAM lParam);
    void OnBusy(int flag);

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG& msg) override;
    BOOL DestroyWindow() override;

protected:
    BOOL OnInitDialog() override;
    bool IsProgramWindow() const override { return true; }
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnSetCursor(Wnd* wnd, UINT hitTest, UINT message) override;
    void OnSysCommand(UINT id);

    // ServerDispatcher::Host
    void OnServerLoginAsk() override;
    void OnServerLoginReply(const uint8_t* message, int length) override;
    std::vector<HWND> BroadcastTargets() override;
    void OnDataReplyDone() override;

private:
    BOOL SendBlock(const void* block, int length, bool keepsTyping);
    // The connection lost what was in flight: the busy state and the requests' marks go.
    void ForgetRepliesInFlight();
    BOOL InitMainWindow();
    void ShowSystemMenu();
    void DestroyModules();

    BOOL m_modalFlag = FALSE;
    std::array<std::unique_ptr<Dialog>, kSlotCount> m_slots;
    Dlg_Launcher m_launcher;
    Dlg_StatusBar m_statusBar;
    ServerDispatcher m_dispatcher{*this};
    HCURSOR m_currentCursor = 0;
    HCURSOR m_arrowCursor = 0;
    HCURSOR m_waitCursor = 0;
    int m_launcherHeight = kLauncherHeight;
    int m_statusHeight = kStatusHeight;
    Rect m_savedRect{0, 0, 800, 550};
    BOOL m_maximized = FALSE;
    QShortcut* m_menuShortcut = nullptr;
    int m_heartbeatTicks = 0;
};
