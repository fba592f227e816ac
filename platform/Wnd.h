#pragma once
// A window object of the client. Every window gets a 32-bit handle from one registry; handles
// travel in request blocks and come back in replies, so a message addressed to a handle whose
// window is gone is simply dropped. Handles are never reused within a process.
//
// A Wnd owns a QWidget once created (Create, or Dialog::Create/DoModal) until DestroyWindow or
// its destructor. Qt events reach the virtual handlers below (translated, GUI thread only);
// WindowProc receives the client's own messages and WM_COMMAND, WM_NOTIFY, WM_TIMER and WM_CLOSE,
// which it hands on to OnCommand, OnNotify, OnTimer and OnClose. Texts are GBK bytes at this API
// (QByteArray) and QString inside; the ...W variants take and give what the user sees.
//
// Default processing: a handler that wants the Qt class's own behaviour for the event (the edit
// inserting a typed character, the button pressing) calls the base class's handler, which calls
// Default(). The default runs once the handler has returned; a handler that does not call its
// base swallows the event. OnKeyDown's default goes on to OnChar when the key types a character.
//
// Windows that are not controls (dialogs, pages, custom windows) are disabled without Qt's
// disabling: EnableWindow(FALSE) blocks mouse and keyboard input to the window and all its
// children but leaves their look and the keyboard focus alone, and top-level pop-ups (modal
// dialogs, modeless editors) stay usable. Controls are disabled the Qt way (greyed); one that has
// the keyboard focus hands it to its window meanwhile, never to another control, and takes it
// back when enabled, unless the user put it elsewhere.
#include "WinTypes.h"

#include <QByteArray>
#include <QColor>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

class QWidget;
class QEvent;
class QPaintEvent;
class HostBase;
class Dc;
class Font;

class KeptPicture;

class Wnd {
public:
    Wnd();
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }

    // The system's own messages (WM_NET_REPLY, WM_NET_DATA, ...) and the standard ones listed
    // above arrive here. Overrides call the base for what they do not handle.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // Sees WM_KEYDOWN before the focused control does, first for the focused control, then
    // for each parent up to the top-level window. TRUE swallows the key.
    virtual BOOL PreTranslateMessage(MSG& msg);

    // Whether a reply (WM_NET_REPLY) to this window, or to a window around it within its
    // top-level window, is being handled: what that handler writes is never the user's input.
    bool IsTakingReply() const;
    // The innermost such reply is a load (the default: its writes fill the fields and forget
    // what the user typed), or answers a request marked to keep the window's typing (SendReply
    // with keepsTyping: a reload of the record on screen, or an action's answer whose refusal
    // leaves the form as it was).
    bool IsTakingLoad() const;
    bool IsTakingReload() const;
    // The window whose reply is being handled innermost, or nullptr.
    static Wnd* TakingReply();

    // The live window behind a handle, or nullptr. GUI thread only.
    static Wnd* FromHandle(HWND hwnd);
    // The window a widget belongs to (the widget's own or its nearest ancestor's within its
    // top-level window), or nullptr.
    static Wnd* FromWidget(const QWidget* widget);

    // --- creation -------------------------------------------------------------------------
    // A child window (WS_CHILD, rect in the parent's client coordinates) or a pop-up (rect in
    // screen coordinates, parent as owner). WS_VISIBLE shows it, WS_DISABLED disables it.
    BOOL Create(DWORD style, const Rect& rect, Wnd* parent, int id = 0, const QByteArray& text = {});
    // The same with the text as the user sees it.
    BOOL CreateWindowW(DWORD style, const Rect& rect, Wnd* parent, int id, const QString& text);
    virtual BOOL DestroyWindow();
    bool IsCreated() const { return m_widget != nullptr; }
    QWidget* GetWidget() const { return m_widget; }
    // Takes over the widget of the parent's child control `id` (which must be of a kind this
    // class can drive), as the original platform's subclassing did. The control's id, style and
    // place among the parent's children carry over; the object that held it before lets go.
    BOOL SubclassDlgItem(int id, Wnd* parent);

    // --- family ---------------------------------------------------------------------------
    Wnd* GetParent() const { return m_parent; }
    Wnd* GetTopLevel();
    bool IsTopLevel() const;
    int GetDlgCtrlID() const { return m_id; }
    DWORD GetStyle() const;
    Wnd* GetDlgItem(int id) const;
    template <class T>
    T* GetDlgItemAs(int id) const { return dynamic_cast<T*>(GetDlgItem(id)); }
    // Child windows in creation order (pop-ups owned by this window are not children).
    const std::vector<Wnd*>& Children() const { return m_children; }

    // --- state ----------------------------------------------------------------------------
    BOOL ShowWindow(int cmd);          // previous visibility
    BOOL IsWindowVisible() const;      // this window and all its parents shown
    BOOL EnableWindow(BOOL enable = TRUE);  // previous state: TRUE if it was disabled
    BOOL IsWindowEnabled() const;

    // --- geometry -------------------------------------------------------------------------
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const Rect& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(Rect* rect) const;  // screen coordinates
    Rect GetWindowRect() const;
    void GetClientRect(Rect* rect) const;  // (0, 0, width, height)
    Rect GetClientRect() const;
    void ScreenToClient(Point* pt) const;
    void ScreenToClient(Rect* rect) const;
    void ClientToScreen(Point* pt) const;
    void ClientToScreen(Rect* rect) const;
    // Centres a pop-up over its owner (or the given window), or on the screen's work area.
    void CenterWindow(Wnd* alternateOwner = nullptr);

    // --- text -----------------------------------------------------------------------------
    void SetWindowText(const QByteArray& gbk);
    QByteArray GetWindowText() const;
    void GetWindowText(QByteArray& gbk) const { gbk = GetWindowText(); }
    int GetWindowTextLength() const;  // GBK bytes
    virtual void SetWindowTextW(const QString& text);
    virtual QString GetWindowTextW() const;
    void SetDlgItemText(int id, const QByteArray& gbk);
    QByteArray GetDlgItemText(int id) const;

    // --- fonts ----------------------------------------------------------------------------
    // The font object must outlive its use by the window, as on the original platform.
    void SetFont(const Font* font, BOOL redraw = TRUE);
    const Font* GetFont() const { return m_font; }  // nullptr until SetFont

    // --- painting -------------------------------------------------------------------------
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const Rect* rect, BOOL erase = TRUE);  // nullptr: the whole window
    void UpdateWindow();  // paints now what is invalid

    // --- focus and capture ----------------------------------------------------------------
    Wnd* SetFocus();  // previous focus window
    static Wnd* GetFocus();
    Wnd* SetCapture();
    static Wnd* GetCapture();
    static BOOL ReleaseCapture();

    // --- timers ---------------------------------------------------------------------------
    // Starts (or restarts) timer `id`; every period WindowProc gets WM_TIMER with wParam = id
    // and passes it to OnTimer. 0 when the window has no widget.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    // The period of a running timer in milliseconds; 0 when it does not run.
    UINT TimerPeriod(UINT_PTR id) const;

    // --- messages -------------------------------------------------------------------------
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // The application's main window: the default owner of modal dialogs and message boxes.
    static void SetMainWnd(Wnd* wnd);
    static Wnd* GetMainWnd();

protected:
    // --- handlers translated from Qt events -----------------------------------------------
    // The background step: the default fills the client area with the dialog background
    // colour (controls: nothing). Most skin painting happens here. Return TRUE when erased.
    virtual BOOL OnEraseBkgnd(Dc& dc);
    // The paint step after the background; controls' default paints the Qt look.
    virtual void OnPaint(Dc& dc);
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnLButtonDown(UINT flags, Point pt);
    virtual void OnLButtonUp(UINT flags, Point pt);
    virtual void OnLButtonDblClk(UINT flags, Point pt);
    virtual void OnMouseMove(UINT flags, Point pt);
    virtual BOOL OnMouseWheel(UINT flags, short delta, Point screenPt);
    // Asked on a left press (screen coordinates). HTCAPTION drags the window; HTTRANSPARENT
    // passes the press to the parent. Default HTCLIENT.
    virtual UINT OnNcHitTest(Point screenPt);
    // Asked as the mouse moves over `wnd` (this window or one of its children), the innermost
    // window first, then each parent; TRUE when it set the cursor with SetCursor.
    virtual BOOL OnSetCursor(Wnd* wnd, UINT hitTest, UINT message);
    virtual void OnSetFocus(Wnd* oldWnd);
    virtual void OnKillFocus(Wnd* newWnd);
    // The key's virtual-key code; the default goes on to OnChar (and the Qt handling).
    virtual void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    // The typed character: its Unicode value, control characters as ASCII codes (8 backspace,
    // 13 Enter, 27 Esc, Ctrl+letter 1..26).
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    // --- handlers of messages (through WindowProc) ----------------------------------------
    // A control notification (code) or a command with no control (code 0). TRUE when handled.
    virtual BOOL OnCommand(int id, int code);
    virtual BOOL OnNotify(int id, NMHDR* header, LRESULT* result);
    // A child's own notification, shown to the child before its parent handles it.
    virtual BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual void OnClose();    // default: DestroyWindow
    virtual void OnDestroy();  // the window is going away (its children first)

    // Asks for the Qt class's own handling of the event being handled (see above).
    void Default();

    // For a child window whose paint always covers all of it with opaque colour (a fill of its
    // client, checked at every paint): from its first such paint on, Qt no longer paints its
    // parents beneath it. Only for windows whose covering does not depend on their state.
    void MarkOpaqueWhenCovered() { m_mayMarkOpaque = true; }

    // For a control whose erase and paint steps paint nothing but a function of what it writes
    // into `look` and of the pixels beneath it: TRUE, and its picture is kept and shown again
    // instead of the two steps while both are unchanged (KeptPicture). Default: FALSE.
    virtual bool PictureLook(QByteArray* look);

    // The Qt widget for this kind of window. Controls override it; the widget must be a
    // HostWidget. Child windows get a plain widget, pop-ups a top-level one.
    virtual QWidget* CreateWidget(QWidget* parentWidget, DWORD style);
    // The geometry a new window really takes for the requested one (combo boxes keep their
    // drop height aside). Default: as requested.
    virtual Rect AdjustCreateRect(const Rect& requested) { return requested; }
    // Whether this class can drive the widget (SubclassDlgItem). Default: any widget.
    virtual bool CanAdopt(QWidget* widget) const;
    // Called once the widget is attached (created or adopted).
    virtual void OnAttach() {}
    // Controls are disabled the Qt way (greyed); other windows only block input.
    virtual bool IsControl() const { return false; }

    // Takes ownership of a child window object (template-made controls).
    void Own(std::unique_ptr<Wnd> child);
    HostBase* Host() const { return m_host; }
    void SetStyleRaw(DWORD style) { m_style = style; }

    // Gives up the handle early (a window being destroyed before its object).
    void ReleaseHandle();

private:
    friend bool DispatchHostEvent(HostBase* host, QEvent* e);
    friend class HostBase;
    friend class EventRouter;

    bool HandleMouse(QEvent* e);
    bool HandleKey(QEvent* e);
    void HandlePaint(QPaintEvent* e);
    void PaintSteps(QPaintEvent* e);
    void KeepOpaque(bool coveredWhole);
    bool HandleTimer(int qtTimerId);
    void CursorStep();
    void Detach();  // forgets the widget (destroyed or handed over) and the handle
    void DetachTree();
    void ApplyEnabled(bool enable);

    HWND m_hwnd = 0;
    QWidget* m_widget = nullptr;
    HostBase* m_host = nullptr;
    Wnd* m_parent = nullptr;
    std::vector<Wnd*> m_children;
    std::vector<std::unique_ptr<Wnd>> m_owned;
    std::vector<std::pair<UINT_PTR, int>> m_timers;  // our id, Qt's id
    const Font* m_font = nullptr;
    int m_id = 0;
    DWORD m_style = 0;
    bool m_updatePending = false;
    bool m_mayMarkOpaque = false;
    bool m_markedOpaque = false;  // Qt told that nothing beneath shows through (KeepOpaque)
    std::unique_ptr<KeptPicture> m_keptPicture;  // for PictureLook
    QByteArray m_keptLook;
};

// True while the handle names a live window.
bool IsWindow(HWND hwnd);

// Runs the window's WindowProc now. From another thread it blocks until the GUI thread has run
// it. A handle without a live window returns 0 and runs nothing.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Hands a reply to its window as SendMessage(WM_NET_REPLY) does (which is a load);
// `keepsTyping` says the request it answers was marked to keep the window's unsaved typing.
LRESULT SendReply(HWND hwnd, WPARAM block, LPARAM length, bool keepsTyping);

// Queues the message for the GUI thread; it is dropped if the window is gone by then.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Cursors: a standard cursor by its IDC_ id; SetCursor shows it over the window under the mouse
// (answer OnSetCursor with TRUE to keep it) and returns the previous one.
HCURSOR LoadStandardCursor(int idc);
HCURSOR SetCursor(HCURSOR cursor);
BOOL GetCursorPos(Point* pt);

// The screen: its work area (without task bars) and sizes.
Rect GetWorkArea();
int GetSystemMetrics(int index);

// Qt conversions.
inline QRect ToQRect(const Rect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }
inline QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
inline Rect FromQRect(const QRect& r) { return Rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
