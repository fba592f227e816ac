#pragma once
// A window object of the client. Every window gets a 32-bit handle from one registry; handles
// travel in request blocks and come back in replies, so a message addressed to a handle whose
// window is gone is simply dropped. Handles are never reused within a process.
#include "WinTypes.h"



class QWidget;

class Wnd {
public:
    Wnd();
    virtual ~Wnd();
    Wnd(const Wnd&) = delete;
    Wnd& operator=(const Wnd&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }

    // The system's own messages (WM_NET_REPLY, WM_NET_DATA, ...) and any standard one a window
    // overrides arrive here. The default handles nothing and returns 0.
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

    // The live window behind a handle, or nullptr. GUI thread only.
    static Wnd* FromHandle(HWND hwnd);

protected:
    // Gives up the handle early (a window being destroyed before its object).
    void ReleaseHandle();

private:
    HWND m_hwnd = 0;
};

// True while the handle names a live window.
bool IsWindow(HWND hwnd);

// Runs the window's WindowProc now. From another thread it blocks until the GUI thread has run
// it. A handle without a live window returns 0 and runs nothing.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Queues the message for the GUI thread; it is dropped if the window is gone by then.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
