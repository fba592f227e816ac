/*
 * Drives Wnd and some of its controls through a Win32-style interface and checks the Qt widgets
 * beneath. The first tests need only a handle, so they send and post messages to windows that have
 * no widget. The later ones create windows whose overridden handlers append to public fields, feed
 * them synthetic Qt events or direct calls, and compare the records with exact values. Sent
 * messages and size reports are checked at once, while posted messages, timers and repaints need
 * the event loop to run first. Focus, capture, the override cursor and the dialog background are
 * shared by the whole process, so a test that changes them can affect the next one.
 */
#include "Wnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace {

// Keeps the last message and answers it without calling Wnd::WindowProc, so no other handler runs.
// The tests never call Create on it, since a constructed window already has a handle.
class RecordingWnd : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        lastMsg = msg;
        lastW = w;
        lastL = l;
        ++calls;
        // Any value but 0 would do: SendMessage to a dead handle gives 0, so 42 proves that this
        // handler ran.
        return 42;
    }
    UINT lastMsg = 0;
    WPARAM lastW = 0;
    LPARAM lastL = 0;
    // A plain int is enough for the cross-thread test, because the polling loop and the handler
    // both run on the GUI thread.
    int calls = 0;
};

}  // namespace

TEST(Wnd, HandlesAreUniqueAndNeverReused) {
    HWND first;
    {
        // The inner scope ends this window before b is constructed, which gives a reused number
        // its chance to show up. If b took over the value in first, the SendMessage below would
        // reach b and return 42.
        RecordingWnd a;
        first = a.GetSafeHwnd();
        EXPECT_NE(first, 0u);
        EXPECT_TRUE(IsWindow(first));
    }
    EXPECT_FALSE(IsWindow(first));
    RecordingWnd b;
    EXPECT_NE(b.GetSafeHwnd(), first);
    EXPECT_EQ(SendMessage(first, WM_USER), 0) << "a message to a dead handle runs nothing";
    EXPECT_EQ(b.calls, 0);
}

TEST(Wnd, SendMessageFromAnotherThreadRunsOnGuiThreadAndBlocks) {
    RecordingWnd w;
    LRESULT result = 0;
    // The lambda writes to the test's locals by reference, so t must be joined before they go out
    // of scope.
    std::thread t([&] { result = SendMessage(w.GetSafeHwnd(), WM_NET_DATA, 7, 9); });
    // The worker blocks until the GUI thread runs the handler.
    while (w.calls == 0) QCoreApplication::processEvents();
    // The loop ends as soon as the handler has counted the call, which can be before the reply is
    // back in the worker. Joining first makes sure that result is written and may be read here.
    t.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(w.lastMsg, WM_NET_DATA);
    EXPECT_EQ(w.lastW, 7u);
    EXPECT_EQ(w.lastL, 9);
}

TEST(Wnd, PostedMessageToClosedWindowIsDropped) {
    // On the heap, so that the window can be deleted while its message still waits in the queue.
    auto* w = new RecordingWnd;
    HWND h = w->GetSafeHwnd();
    // TRUE says only that the message was queued. The delete on the next line means it will find
    // no window.
    EXPECT_TRUE(PostMessage(h, WM_LOGIN_OK));
    delete w;
    QCoreApplication::processEvents();  // must not touch the deleted window
    // The second half posts to a living window, to show that the first message was dropped for its
    // dead handle and not because posting never delivers.
    RecordingWnd live;
    EXPECT_TRUE(PostMessage(live.GetSafeHwnd(), WM_LOGIN_OK, 1, 2));
    EXPECT_EQ(live.calls, 0) << "posted, not run at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(live.calls, 1);
    EXPECT_EQ(live.lastMsg, WM_LOGIN_OK);
}

// --- windows with widgets ------------------------------------------------------------------

#include "Button.h"
#include "Dc.h"
#include "Dialog.h"
#include "Edit.h"
#include "Gbk.h"
#include "Static.h"
#include "TestUtil.h"
#include "WndActivation.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <QWidget>

#include <vector>

namespace {

using testutil::Gbk;
using testutil::SendMouse;

// The last two arguments are the button that changed and the buttons held after the change, so a
// press names the left button twice.
void Press(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
// Qt leaves the button just released out of the held buttons, hence NoButton at the end.
void Release(QWidget* w, QPoint pos) { SendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
// No button changes during a move. The default is a plain hover; pass the left button for a drag.
void Move(QWidget* w, QPoint pos, Qt::MouseButtons buttons = Qt::NoButton) {
    SendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
// A move to a screen position, as the pointer reports it while the window itself moves.
void MoveTo(QWidget* w, QPoint global, Qt::MouseButtons buttons) {
    // The local point is worked out anew from where the window is now. With the window at (100,
    // 100), screen (150, 135) is local (50, 35); once the window is at (130, 125), screen (180,
    // 140) is local (50, 15).
    SendMouse(w, QEvent::MouseMove, w->mapFromGlobal(global), Qt::NoButton, buttons);
}

using testutil::ShowActive;

// A top-level window that records what reaches its handlers.
class ProbeWnd : public Wnd {
public:
    struct MouseCall {
        // Points at a string literal, so copies of the record stay valid. Compare it by content
        // with EXPECT_STREQ, not by address.
        const char* what;
        UINT flags;
        Point pt;
    };
    std::vector<MouseCall> mouse;
    std::vector<UINT_PTR> timers;
    std::vector<std::pair<int, int>> commands;
    // Erase and paint share one list so that their order can be checked, not just their number.
    std::vector<std::string> paintSteps;
    std::vector<Size> sizes;
    UINT captionHeight = 0;  // OnNcHitTest answers HTCAPTION above this many pixels
    bool transparent = false;
    int setCursorCalls = 0;
    HCURSOR cursorAnswer = 0;  // OnSetCursor sets it and answers TRUE when not 0
    // Used only while customErase is set; otherwise Wnd's own erase fills the background.
    COLORREF eraseColor = 0;
    bool customErase = false;
    std::vector<MSG> preTranslated;
    bool swallowEnter = false;
    std::vector<UINT> keys;
    std::vector<UINT> chars;
    Wnd* lastKillFocusNew = reinterpret_cast<Wnd*>(1);

    using Wnd::Default;

protected:
    BOOL OnEraseBkgnd(Dc& dc) override {
        paintSteps.push_back("erase");
        if (!customErase) return Wnd::OnEraseBkgnd(dc);
        dc.FillSolidRect(GetClientRect(), eraseColor);
        return TRUE;
    }
    void OnPaint(Dc& dc) override {
        paintSteps.push_back("paint");
        Wnd::OnPaint(dc);
    }
    // Records without calling the base, and the timer and mouse handlers below do the same, so the
    // lists hold just what was delivered.
    void OnSize(UINT, int cx, int cy) override { sizes.push_back(Size{cx, cy}); }
    void OnTimer(UINT_PTR id) override { timers.push_back(id); }
    void OnLButtonDown(UINT f, Point p) override { mouse.push_back({"down", f, p}); }
    void OnLButtonUp(UINT f, Point p) override { mouse.push_back({"up", f, p}); }
    void OnLButtonDblClk(UINT f, Point p) override { mouse.push_back({"dblclk", f, p}); }
    void OnMouseMove(UINT f, Point p) override { mouse.push_back({"move", f, p}); }
    // The point comes in screen coordinates, so it is compared with the window rectangle and not
    // the client one. With the top at 100 and captionHeight 50, y 110 is caption and y 220 is
    // client. The cast keeps the sum signed: added to a UINT, a negative top would turn into a
    // huge number.
    UINT OnNcHitTest(Point screen) override {
        if (transparent) return HTTRANSPARENT;
        Rect r = GetWindowRect();
        if (captionHeight && screen.y < r.top + int(captionHeight)) return HTCAPTION;
        return HTCLIENT;
    }
    BOOL OnSetCursor(Wnd*, UINT, UINT) override {
        ++setCursorCalls;
        // FALSE means that no cursor was set here, and the question then goes on to the parent
        // window.
        if (!cursorAnswer) return FALSE;
        ::SetCursor(cursorAnswer);
        return TRUE;
    }
    BOOL OnCommand(int id, int code) override {
        commands.emplace_back(id, code);
        // Each command counts as handled, so nothing is passed on to the base class.
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG& msg) override {
        // Stored before the decision, so a swallowed key is on record too. TRUE keeps the key from
        // the focused control.
        preTranslated.push_back(msg);
        return swallowEnter && msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN;
    }
    void OnKeyDown(UINT vk, UINT r, UINT f) override {
        keys.push_back(vk);
        Wnd::OnKeyDown(vk, r, f);
    }
    void OnChar(UINT ch, UINT r, UINT f) override {
        chars.push_back(ch);
        Wnd::OnChar(ch, r, f);
    }
    void OnKillFocus(Wnd* next) override { lastKillFocusNew = next; }
};

// An edit that records its keys and can refuse characters.
class ProbeEdit : public Edit {
public:
    std::vector<UINT> keys;
    std::vector<UINT> chars;
    // Starts as a marker that is never dereferenced, so a call with a null window can be told from
    // no call at all.
    Wnd* killedFor = reinterpret_cast<Wnd*>(1);
    bool refuseLetters = false;

protected:
    void OnKeyDown(UINT vk, UINT r, UINT f) override {
        keys.push_back(vk);
        Edit::OnKeyDown(vk, r, f);
    }
    void OnChar(UINT ch, UINT r, UINT f) override {
        // Recorded before the refusal, so a refused letter still shows in chars. Returning without
        // Edit::OnChar is what keeps it out of the text.
        chars.push_back(ch);
        if (refuseLetters && ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))) return;
        Edit::OnChar(ch, r, f);
    }
    void OnKillFocus(Wnd* next) override { killedFor = next; }
};

// Has no WS_VISIBLE, so a window made with it stays hidden until ShowWindow or ShowActive.
constexpr DWORD kPopup = WS_POPUP;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

}  // namespace

TEST(Wnd, CreateOwnsWidgetAndDestroyWindowEndsItAndItsChildren) {
    ProbeWnd top;
    const HWND beforeCreate = top.GetSafeHwnd();
    ASSERT_TRUE(top.Create(kPopup, Rect{100, 80, 400, 280}, nullptr));
    EXPECT_EQ(top.GetSafeHwnd(), beforeCreate) << "a constructed window keeps its handle when created";
    ProbeWnd child;
    ASSERT_TRUE(child.Create(kChild, Rect{10, 10, 60, 40}, &top, 1001));
    EXPECT_EQ(child.GetParent(), &top);
    EXPECT_EQ(top.GetDlgItem(1001), &child);
    EXPECT_EQ(child.GetWidget()->parentWidget(), top.GetWidget());
    EXPECT_TRUE(top.IsTopLevel());
    EXPECT_FALSE(child.IsTopLevel());
    EXPECT_EQ(child.GetTopLevel(), &top);

    // A QPointer turns null when its object is deleted, so the test can see the widgets go without
    // touching freed memory.
    QPointer<QWidget> topWidget = top.GetWidget();
    QPointer<QWidget> childWidget = child.GetWidget();
    // Read before DestroyWindow, since afterwards the old numbers are needed to show that they no
    // longer name a window.
    const HWND topHandle = top.GetSafeHwnd();
    const HWND childHandle = child.GetSafeHwnd();
    // Destroying the parent ends the child's window as well, although the C++ object child lives
    // on until the test returns.
    EXPECT_TRUE(top.DestroyWindow());
    EXPECT_TRUE(topWidget.isNull());
    EXPECT_TRUE(childWidget.isNull());
    EXPECT_FALSE(top.IsCreated());
    EXPECT_FALSE(child.IsCreated());
    EXPECT_FALSE(IsWindow(topHandle));
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(top.GetDlgItem(1001), nullptr);
    // With no widget left there is nothing to destroy, so a second call reports FALSE and does no
    // harm.
    EXPECT_FALSE(top.DestroyWindow());

    // Created again, a window gets a new handle: replies to the old one are dropped.
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 100, 100}, nullptr));
    EXPECT_NE(top.GetSafeHwnd(), topHandle);
    EXPECT_EQ(SendMessage(topHandle, WM_NET_REPLY), 0);
}

TEST(Wnd, DestructorDestroysTheWidget) {
    QPointer<QWidget> widget;
    {
        // Left to go out of scope without DestroyWindow, so the destructor alone has to delete the
        // widget.
        ProbeWnd w;
        ASSERT_TRUE(w.Create(kPopup, Rect{0, 0, 50, 50}, nullptr));
        widget = w.GetWidget();
    }
    EXPECT_TRUE(widget.isNull());
}

TEST(Wnd, ShowHideAndVisibilityFollowsParents) {
    ProbeWnd top, child;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    ASSERT_TRUE(child.Create(kChild, Rect{0, 0, 20, 20}, &top, 5));
    EXPECT_FALSE(top.IsWindowVisible());
    EXPECT_FALSE(child.IsWindowVisible()) << "a shown child of a hidden parent is not visible";
    EXPECT_TRUE(child.GetStyle() & WS_VISIBLE);
    // ShowWindow returns whether the window was visible before the call, not whether it succeeded:
    // FALSE for this first show, TRUE for the later hide of a visible child.
    EXPECT_FALSE(top.ShowWindow(SW_SHOW));
    EXPECT_TRUE(top.IsWindowVisible());
    EXPECT_TRUE(child.IsWindowVisible());
    EXPECT_TRUE(child.ShowWindow(SW_HIDE));
    EXPECT_FALSE(child.IsWindowVisible());
    EXPECT_FALSE(child.GetStyle() & WS_VISIBLE);
    EXPECT_FALSE(child.ShowWindow(SW_SHOW));
    EXPECT_TRUE(child.IsWindowVisible());
}

TEST(Wnd, GeometryAndCoordinateMapping) {
    ProbeWnd top, child;
    ASSERT_TRUE(top.Create(kPopup, Rect{100, 80, 400, 280}, nullptr));
    ASSERT_TRUE(child.Create(kChild, Rect{0, 0, 10, 10}, &top, 7));
    top.ShowWindow(SW_SHOW);
    // MoveWindow takes a place and a size, while Rect holds edges. In a parent at (100, 80), the
    // child starts at screen (110, 100) and ends at (110 + 50, 100 + 40) = (160, 140).
    child.MoveWindow(10, 20, 50, 40);
    EXPECT_EQ(child.GetWindowRect(), (Rect{110, 100, 160, 140}));
    EXPECT_EQ(child.GetClientRect(), (Rect{0, 0, 50, 40}));
    EXPECT_EQ(top.GetWindowRect(), (Rect{100, 80, 400, 280}));

    Point p{115, 105};
    // The conversion happens in place: (115 - 110, 105 - 100) gives (5, 5), and ClientToScreen
    // must undo it exactly.
    child.ScreenToClient(&p);
    EXPECT_EQ(p, (Point{5, 5}));
    child.ClientToScreen(&p);
    EXPECT_EQ(p, (Point{115, 105}));
    Rect r = child.GetWindowRect();
    top.ScreenToClient(&r);
    EXPECT_EQ(r, (Rect{10, 20, 60, 60})) << "a child's place in its parent, the pages' margin trick";

    // SWP_NOSIZE makes the two zeros count for nothing, so the 50 by 40 size stays: left 100 + 30
    // = 130, top 80 + 31 = 111, right 180, bottom 151.
    child.SetWindowPos(HWND_TOP, 30, 31, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_EQ(child.GetWindowRect(), (Rect{130, 111, 180, 151}));
    // Here the position zeros are ignored instead: the corner stays at (130, 111), and the new
    // size gives right 200 and bottom 131.
    child.SetWindowPos(HWND_TOP, 0, 0, 70, 20, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(child.GetWindowRect(), (Rect{130, 111, 200, 131}));
}

TEST(Wnd, SizeIsReportedAtOnceEvenWhileHidden) {
    ProbeWnd top, child;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 300, 200}, nullptr));
    ASSERT_TRUE(child.Create(WS_CHILD, Rect{0, 0, 10, 10}, &top, 3));
    ASSERT_FALSE(child.sizes.empty()) << "creation reports the first size";
    // Drops the report from creation, so the count below belongs to MoveWindow alone.
    child.sizes.clear();
    child.MoveWindow(0, 0, 120, 90);
    // No events are processed in between, so the report has to come from within MoveWindow. Qt
    // itself holds back the resize event of a hidden widget until it is shown.
    ASSERT_EQ(child.sizes.size(), 1u);
    EXPECT_EQ(child.sizes[0], (Size{120, 90}));
    top.ShowWindow(SW_SHOW);
    child.ShowWindow(SW_SHOW);
    // Showing makes Qt deliver the resize event it held back, which must not reach OnSize as a
    // second report.
    EXPECT_EQ(child.sizes.size(), 1u) << "showing does not report the same size again";
}

TEST(Wnd, WindowTextIsGbkAtTheApi) {
    ProbeWnd top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 100, 100}, nullptr, 0, Gbk("登录")));
    EXPECT_EQ(top.GetWindowTextW(), QString::fromUtf8("登录"));
    EXPECT_EQ(top.GetWindowText(), QByteArray("\xB5\xC7\xC2\xBC"));
    // The length counts GBK bytes, not characters: two characters of two bytes each make 4.
    EXPECT_EQ(top.GetWindowTextLength(), 4);
    top.SetWindowText(Gbk("Ostrellan"));
    EXPECT_EQ(top.GetWidget()->windowTitle(), QString("Ostrellan"));
}

TEST(Wnd, PaintRunsEraseThenPaintAndDefaultEraseUsesDialogBackground) {
    ProbeWnd w;
    ASSERT_TRUE(w.Create(kPopup, Rect{0, 0, 40, 30}, nullptr));
    // grab() paints the widget at once, even while it is hidden, so neither a show nor the event
    // loop is needed.
    QImage img = w.GetWidget()->grab().toImage();
    EXPECT_EQ(w.paintSteps, (std::vector<std::string>{"erase", "paint"}));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(255, 255, 255));

    SetDialogBkColor(RGB(10, 20, 30), RGB(0, 0, 0));
    img = w.GetWidget()->grab().toImage();
    EXPECT_EQ(img.pixelColor(5, 5), QColor(10, 20, 30));
    // The colour is not tied to this window, so it is put back here. Otherwise later windows that
    // use the default erase would come out in (10, 20, 30).
    SetDialogBkColor();

    w.customErase = true;
    w.eraseColor = RGB(255, 0, 0);
    img = w.GetWidget()->grab().toImage();
    // (39, 29) is the last pixel of a 40 by 30 window, so the fill must reach right up to the
    // edges, which Rect itself leaves out.
    EXPECT_EQ(img.pixelColor(39, 29), QColor(255, 0, 0)) << "COLORREF 0x0000FF is red";
}

TEST(Wnd, UpdateWindowPaintsInvalidAreaNow) {
    ProbeWnd w;
    ASSERT_TRUE(w.Create(kPopup, Rect{0, 0, 40, 30}, nullptr));
    ShowActive(w);
    // Lets the paints caused by showing finish, so they are not mistaken for the work of
    // UpdateWindow.
    QApplication::processEvents();
    w.paintSteps.clear();
    w.UpdateWindow();
    EXPECT_TRUE(w.paintSteps.empty()) << "nothing invalid, nothing painted";
    // Invalidate only marks the area. The paint has to happen inside UpdateWindow, as no events
    // run before the check.
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_EQ(w.paintSteps, (std::vector<std::string>{"erase", "paint"}));
}

// A child that asks to be marked opaque: it fills all of itself, or only a corner once told to
// stop covering.
class CoverWnd : public Wnd {
public:
    // Asked for in the constructor, before there is a widget. The mark itself comes only after a
    // paint.
    CoverWnd() { MarkOpaqueWhenCovered(); }
    bool covers = true;
    int erases = 0;

protected:
    // Answers TRUE whether it fills everything or just the corner, so the return value does not
    // tell if the window is covered.
    BOOL OnEraseBkgnd(Dc& dc) override {
        ++erases;
        if (covers) dc.FillSolidRect(GetClientRect(), RGB(0, 0, 255));
        else dc.FillSolidRect(Rect{0, 0, 5, 5}, RGB(0, 255, 0));
        return TRUE;
    }
};

TEST(Wnd, AChildThatCoversItselfIsShownWithoutItsParentPaintedBeneathUntilItStops) {
    ProbeWnd top;
    top.customErase = true;
    top.eraseColor = RGB(255, 0, 0);
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 60, 50}, nullptr));
    CoverWnd child;
    ASSERT_TRUE(child.Create(kChild, Rect{10, 10, 40, 30}, &top, 1));
    // The control case: it paints itself just as fully as child, so a mark on it would mean that
    // windows are marked without asking.
    ProbeWnd plain;  // fills itself too, but never asked
    plain.customErase = true;
    plain.eraseColor = RGB(0, 0, 255);
    ASSERT_TRUE(plain.Create(kChild, Rect{45, 10, 55, 20}, &top, 2));
    ShowActive(top);
    QWidget* shownTop = top.GetWidget();
    // Two steps are one erase and one paint, so both children have been painted once before their
    // marks are checked.
    ASSERT_TRUE(testutil::WaitUntil([&] { return child.erases > 0 && plain.paintSteps.size() >= 2; }));
    EXPECT_TRUE(child.GetWidget()->testAttribute(Qt::WA_OpaquePaintEvent)) << "marked after its first paint";
    EXPECT_FALSE(plain.GetWidget()->testAttribute(Qt::WA_OpaquePaintEvent));

    // Finishes the paints still waiting, so that anything in paintSteps after the clear comes from
    // the child's own repaint.
    QApplication::processEvents();
    top.paintSteps.clear();
    child.Invalidate();
    child.UpdateWindow();
    EXPECT_TRUE(top.paintSteps.empty()) << "the parent is not painted beneath it";
    QImage shown = testutil::ShownPixels(shownTop);
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(0, 0, 255));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(shown, testutil::PixelsPaintedUnderneathToo(shownTop));

    // Painting only a corner now: unmarked, and the parent shows again around the corner, not
    // the blue of the paint before.
    child.covers = false;
    child.Invalidate();
    // (30, 25) is (20, 15) inside the child, well outside its 5 by 5 corner, so red there must
    // come from the parent. The wait allows for more than one paint before the change shows.
    ASSERT_TRUE(testutil::WaitUntil([&] { return testutil::ShownPixels(shownTop).pixelColor(30, 25) == QColor(255, 0, 0); }));
    EXPECT_FALSE(child.GetWidget()->testAttribute(Qt::WA_OpaquePaintEvent));
    shown = testutil::ShownPixels(shownTop);
    // (11, 11) is (1, 1) inside the child, so it lies in the green corner.
    EXPECT_EQ(shown.pixelColor(11, 11), QColor(0, 255, 0));
    EXPECT_EQ(shown, testutil::PixelsPaintedUnderneathToo(shownTop));
}

TEST(Wnd, TimersReachOnTimerByIdUntilKilled) {
    ProbeWnd w;
    EXPECT_EQ(w.SetTimer(1, 10), 0u) << "no widget, no timer";
    ASSERT_TRUE(w.Create(kPopup, Rect{0, 0, 40, 30}, nullptr));
    EXPECT_EQ(w.SetTimer(7, 5), 7u);
    EXPECT_EQ(w.SetTimer(8, 5), 8u);
    // Two calls show that the timer repeats and does not fire just once.
    ASSERT_TRUE(testutil::WaitUntil([&] { return std::count(w.timers.begin(), w.timers.end(), 7) >= 2; }));
    EXPECT_TRUE(w.KillTimer(7));
    EXPECT_FALSE(w.KillTimer(7));
    const auto sevens = std::count(w.timers.begin(), w.timers.end(), 7);
    const auto eights = std::count(w.timers.begin(), w.timers.end(), 8);
    // Timer 8 serves as the clock. Both timers run every 5 ms, so a timer 7 still alive would have
    // fired while 8 fired three more times; no fixed sleep is needed.
    ASSERT_TRUE(testutil::WaitUntil([&] { return std::count(w.timers.begin(), w.timers.end(), 8) >= eights + 3; }));
    EXPECT_EQ(std::count(w.timers.begin(), w.timers.end(), 7), sevens) << "a killed timer stays quiet";
    // Setting an id again replaces its timer rather than adding one.
    EXPECT_EQ(w.SetTimer(8, 5), 8u);
    // One KillTimer must be enough. Had the second SetTimer added a timer under the same id, the
    // next call would find it and return TRUE.
    EXPECT_TRUE(w.KillTimer(8));
    EXPECT_FALSE(w.KillTimer(8));
}

TEST(Wnd, MouseEventsReachHandlersInClientCoordinates) {
    ProbeWnd w;
    ASSERT_TRUE(w.Create(kPopup, Rect{50, 50, 250, 150}, nullptr));
    w.ShowWindow(SW_SHOW);
    QWidget* q = w.GetWidget();
    Move(q, {5, 6});
    Press(q, {10, 20});
    Move(q, {11, 21}, Qt::LeftButton);
    Release(q, {12, 22});
    // Sent by itself, without the press that goes before a real double click, so exactly five
    // calls are expected.
    SendMouse(q, QEvent::MouseButtonDblClick, {12, 22}, Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(w.mouse.size(), 5u);
    EXPECT_STREQ(w.mouse[0].what, "move");
    EXPECT_EQ(w.mouse[0].flags, 0u);
    // The window stands at (50, 50) on the screen, so a handler given screen coordinates would
    // report (55, 56) here.
    EXPECT_EQ(w.mouse[0].pt, (Point{5, 6}));
    EXPECT_STREQ(w.mouse[1].what, "down");
    EXPECT_EQ(w.mouse[1].pt, (Point{10, 20}));
    EXPECT_EQ(w.mouse[1].flags, MK_LBUTTON);
    EXPECT_STREQ(w.mouse[2].what, "move");
    EXPECT_EQ(w.mouse[2].flags, MK_LBUTTON);
    EXPECT_STREQ(w.mouse[3].what, "up");
    EXPECT_EQ(w.mouse[3].pt, (Point{12, 22}));
    EXPECT_STREQ(w.mouse[4].what, "dblclk");
}

TEST(Wnd, MouseOverStaticsAndTransparentChildrenReachesTheParent) {
    ProbeWnd top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    top.ShowWindow(SW_SHOW);
    Static label;
    ASSERT_TRUE(label.Create(Gbk("标签"), WS_VISIBLE, Rect{20, 20, 80, 40}, &top, 1000));
    // Qt delivers mouse events over a static to the window below it, as the original did.
    EXPECT_EQ(top.GetWidget()->childAt(QPoint(30, 25)), nullptr);

    ProbeWnd pane;
    ASSERT_TRUE(pane.Create(kChild, Rect{100, 20, 180, 80}, &top, 1001));
    pane.transparent = true;
    // The event goes straight to the pane's widget, so Qt's search for a child plays no part: only
    // the HTTRANSPARENT answer can send it on. The pane's corner (100, 20) plus (5, 5) gives (105,
    // 25) in the parent.
    Press(pane.GetWidget(), {5, 5});
    EXPECT_TRUE(pane.mouse.empty());
    ASSERT_EQ(top.mouse.size(), 1u);
    EXPECT_STREQ(top.mouse[0].what, "down");
    EXPECT_EQ(top.mouse[0].pt, (Point{105, 25}));
}

TEST(Wnd, CaptionHitTestDragsACaptionlessWindow) {
    ProbeWnd w;
    w.captionHeight = 50;
    ASSERT_TRUE(w.Create(kPopup, Rect{100, 100, 400, 300}, nullptr));
    w.ShowWindow(SW_SHOW);
    QWidget* q = w.GetWidget();

    Press(q, {20, 10});  // screen (120, 110)
    // The pointer went from (120, 110) to (150, 135), that is by (30, 25), so the corner goes from
    // (100, 100) to (130, 125) and the size stays the same.
    MoveTo(q, {150, 135}, Qt::LeftButton);
    EXPECT_EQ(w.GetWindowRect(), (Rect{130, 125, 430, 325}));
    // The whole way from the press is (60, 30), which puts the corner at (160, 130). Measuring
    // from the press again but adding to the moved window would overshoot.
    MoveTo(q, {180, 140}, Qt::LeftButton);
    EXPECT_EQ(w.GetWindowRect(), (Rect{160, 130, 460, 330})) << "moved by the drag";
    Release(q, q->mapFromGlobal(QPoint(180, 140)));
    EXPECT_TRUE(w.mouse.empty()) << "a caption drag is no client click";

    // Below the strip the body does not drag; it gets the client press.
    Press(q, {20, 120});
    Move(q, {60, 160}, Qt::LeftButton);
    Release(q, {60, 160});
    EXPECT_EQ(w.GetWindowRect(), (Rect{160, 130, 460, 330}));
    ASSERT_FALSE(w.mouse.empty());
    EXPECT_STREQ(w.mouse[0].what, "down");
}

TEST(Wnd, SetCursorAsksTheChainAndTheAnswerShows) {
    ProbeWnd top, child;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    ASSERT_TRUE(child.Create(kChild, Rect{10, 10, 60, 60}, &top, 1));
    top.ShowWindow(SW_SHOW);
    top.cursorAnswer = LoadStandardCursor(IDC_WAIT);
    // The child answers FALSE because its cursorAnswer is 0, so the parent is asked and sets the
    // cursor.
    Move(child.GetWidget(), {5, 5});
    EXPECT_EQ(child.setCursorCalls, 1) << "the window under the mouse is asked first";
    EXPECT_EQ(top.setCursorCalls, 1);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);

    top.cursorAnswer = LoadStandardCursor(IDC_ARROW);
    // A changed answer has no effect by itself; the next mouse move asks again.
    Move(child.GetWidget(), {6, 6});
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);

    top.cursorAnswer = 0;  // nobody sets it: the widget's own cursor shows again
    Move(child.GetWidget(), {7, 7});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(Wnd, KeysGoThroughOnKeyDownAndOnCharAndHandlersCanRefuse) {
    ProbeWnd top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    ProbeEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER | WS_TABSTOP, Rect{10, 10, 150, 30}, &top, 1001));
    ShowActive(top);
    edit.SetFocus();
    QTest::keyClicks(edit.GetWidget(), "a1");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("a1"));
    // Key codes for letters are the capitals whatever is typed, while OnChar gets the character
    // itself, so "a" is recorded as 'A' in keys and 'a' in chars.
    EXPECT_EQ(edit.keys, (std::vector<UINT>{'A', '1'}));
    EXPECT_EQ(edit.chars, (std::vector<UINT>{'a', '1'}));

    edit.refuseLetters = true;
    QTest::keyClicks(edit.GetWidget(), "b2");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("a12"));
    QTest::keyClick(edit.GetWidget(), Qt::Key_Backspace);
    // Backspace arrives as character 8 as well as a key, so a filter in OnChar must let it through
    // or deleting stops working.
    EXPECT_EQ(edit.chars.back(), 8u);
    EXPECT_EQ(edit.GetWindowText(), QByteArray("a1"));
    QTest::keyClick(edit.GetWidget(), Qt::Key_Left);
    EXPECT_EQ(edit.keys.back(), VK_LEFT);
    EXPECT_EQ(edit.chars.back(), 8u) << "an arrow types no character";
    EXPECT_TRUE(top.keys.empty()) << "keys go to the focused window only";
}

TEST(Wnd, PreTranslateMessageSeesKeysBeforeTheFocusedControl) {
    ProbeWnd top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    ProbeEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 30}, &top, 1001));
    ShowActive(top);
    edit.SetFocus();
    top.swallowEnter = true;
    QTest::keyClick(edit.GetWidget(), Qt::Key_Return);
    // A key click is a press and a release, yet only one record is expected: the release is not
    // offered here.
    ASSERT_EQ(top.preTranslated.size(), 1u);
    EXPECT_EQ(top.preTranslated[0].message, WM_KEYDOWN);
    EXPECT_EQ(top.preTranslated[0].wParam, VK_RETURN);
    EXPECT_EQ(top.preTranslated[0].hwnd, edit.GetSafeHwnd()) << "the message names the focused control";
    EXPECT_TRUE(edit.keys.empty()) << "swallowed before the control saw it";

    QTest::keyClick(edit.GetWidget(), Qt::Key_Escape);
    EXPECT_EQ(top.preTranslated.size(), 2u);
    EXPECT_EQ(top.preTranslated[1].wParam, VK_ESCAPE);
    EXPECT_EQ(edit.keys, (std::vector<UINT>{VK_ESCAPE})) << "not swallowed: the control gets it";
}

TEST(Wnd, FocusMovesAndKillFocusNamesTheNewWindow) {
    ProbeWnd top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    ProbeEdit a, b;
    ASSERT_TRUE(a.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 30}, &top, 1001));
    ASSERT_TRUE(b.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 40, 150, 60}, &top, 1002));
    Static label;
    ASSERT_TRUE(label.Create("", WS_VISIBLE, Rect{10, 70, 50, 80}, &top, 1000));
    ShowActive(top);
    a.SetFocus();
    EXPECT_EQ(Wnd::GetFocus(), &a);
    // SetFocus returns the window that had the focus before, not the one that gets it.
    EXPECT_EQ(b.SetFocus(), &a);
    EXPECT_EQ(Wnd::GetFocus(), &b);
    EXPECT_EQ(a.killedFor, &b);
    label.SetFocus();  // pages give the focus to their title static
    EXPECT_EQ(Wnd::GetFocus(), &label);
    EXPECT_EQ(b.killedFor, &label);
}

TEST(Wnd, CaptureIsHeldUntilReleasedOrDestroyed) {
    ProbeWnd w;
    ASSERT_TRUE(w.Create(kPopup, Rect{0, 0, 50, 50}, nullptr));
    w.ShowWindow(SW_SHOW);
    // Returns the previous holder, and null means that nobody had the capture.
    EXPECT_EQ(w.SetCapture(), nullptr);
    EXPECT_EQ(Wnd::GetCapture(), &w);
    EXPECT_TRUE(Wnd::ReleaseCapture());
    EXPECT_EQ(Wnd::GetCapture(), nullptr);
    w.SetCapture();
    // Destroyed while it holds the capture. If the capture stayed, GetCapture would go on naming a
    // window that has no widget.
    w.DestroyWindow();
    EXPECT_EQ(Wnd::GetCapture(), nullptr);
}

TEST(Wnd, WindowProcGetsTheClientsMessagesAndRoutesCommands) {
    struct Receiver : ProbeWnd {
        std::vector<UINT> seen;
        // Stands ahead of the normal routing: one message is answered here, and the others go down
        // to ProbeWnd, where handlers such as OnCommand and OnTimer are reached.
        LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
            seen.push_back(msg);
            if (msg == WM_NET_REPLY) return LRESULT(w + 1);
            return ProbeWnd::WindowProc(msg, w, l);
        }
    } r;
    ASSERT_TRUE(r.Create(kPopup, Rect{0, 0, 50, 50}, nullptr));
    // 41 goes in and 42 comes back, so both the parameter and the return value pass through
    // SendMessage unchanged.
    EXPECT_EQ(r.SendMessage(WM_NET_REPLY, 41), 42);
    // The low word is the control id and the high word the notification code, so OnCommand gets
    // (1003, 0).
    r.SendMessage(WM_COMMAND, MAKEWPARAM(1003, 0), 0);
    ASSERT_EQ(r.commands.size(), 1u);
    EXPECT_EQ(r.commands[0], std::make_pair(1003, 0));
    // No timer is running: the message alone, with the id in wParam, must lead to OnTimer(9) once
    // the event loop delivers it.
    EXPECT_TRUE(r.PostMessage(WM_TIMER, 9));
    ASSERT_TRUE(testutil::WaitUntil([&] { return !r.timers.empty(); }));
    EXPECT_EQ(r.timers[0], 9u);
}

TEST(Wnd, BusyStateBlocksInputKeepsFocusAndLeavesPopupsUsable) {
    ProbeWnd main;
    ASSERT_TRUE(main.Create(kPopup, Rect{0, 0, 300, 200}, nullptr));
    ProbeEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 30}, &main, 1001));
    Button button;
    ASSERT_TRUE(button.Create(Gbk("确定"), WS_VISIBLE | WS_TABSTOP, Rect{10, 50, 80, 75}, &main, 1003));
    ShowActive(main);
    edit.SetFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit.GetWidget());

    EXPECT_FALSE(main.EnableWindow(FALSE)) << "returns FALSE: it was enabled";
    EXPECT_FALSE(main.IsWindowEnabled());
    EXPECT_TRUE(edit.IsWindowEnabled()) << "children keep their own state";
    EXPECT_TRUE(edit.GetWidget()->isEnabled()) << "and their look";
    EXPECT_EQ(QApplication::focusWidget(), edit.GetWidget()) << "the focus stays where it was";

    QTest::keyClicks(edit.GetWidget(), "x");
    EXPECT_EQ(edit.GetWindowText(), QByteArray()) << "no typing into a disabled window";
    QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
    EXPECT_TRUE(main.commands.empty()) << "no clicks either";
    Press(main.GetWidget(), {200, 150});
    EXPECT_TRUE(main.mouse.empty());

    // The wait cursor still follows the disabled window.
    main.cursorAnswer = LoadStandardCursor(IDC_WAIT);
    // The edit sets no cursor of its own, so the question climbs to main, which must still answer
    // while it is disabled.
    Move(edit.GetWidget(), {3, 3});
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    main.cursorAnswer = 0;

    // A pop-up the disabled window owns still works.
    ProbeWnd popup;
    // With WS_POPUP the last argument is an owner, not a parent the window sits inside, so main's
    // disabled state must not spread to it.
    ASSERT_TRUE(popup.Create(kPopup | WS_VISIBLE, Rect{50, 50, 250, 150}, &main));
    ProbeEdit popupEdit;
    // The same id as the edit in main, which is fine because each belongs to another parent. Its
    // change notice must not turn up in main.commands.
    ASSERT_TRUE(popupEdit.Create(WS_VISIBLE | WS_TABSTOP, Rect{10, 10, 150, 30}, &popup, 1001));
    QTest::keyClicks(popupEdit.GetWidget(), "ok");
    EXPECT_EQ(popupEdit.GetWindowText(), QByteArray("ok"));
    Press(popup.GetWidget(), {100, 80});
    EXPECT_EQ(popup.mouse.size(), 1u);

    EXPECT_TRUE(main.EnableWindow(TRUE)) << "returns TRUE: it was disabled";
    EXPECT_TRUE(main.IsWindowEnabled());
    QTest::keyClicks(edit.GetWidget(), "y");
    EXPECT_EQ(edit.GetWindowText(), QByteArray("y"));
    QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
    // Only the input after enabling is listed: one change for "y" and one click. The blocked "x"
    // and the first click must not have been saved up and delivered late. The int casts match the
    // pair's type inside braces.
    const std::vector<std::pair<int, int>> expected{{1001, int(EN_CHANGE)}, {1003, int(BN_CLICKED)}};
    EXPECT_EQ(main.commands, expected);
}

TEST(Wnd, AWindowMayDestroyItsParentFromItsOwnClick) {
    struct Killer : ProbeWnd {
        BOOL OnCommand(int, int) override {
            // Runs while the button is still handling its own mouse release, so the button's
            // widget has to outlive this call even though its parent is being destroyed.
            DestroyWindow();
            return TRUE;
        }
    } top;
    ASSERT_TRUE(top.Create(kPopup, Rect{0, 0, 200, 100}, nullptr));
    Button button;
    ASSERT_TRUE(button.Create(Gbk("关闭"), WS_VISIBLE, Rect{10, 10, 80, 30}, &top, 1005));
    top.ShowWindow(SW_SHOW);
    // Taken before the click, because the button has no widget to ask for afterwards.
    QPointer<QWidget> widget = button.GetWidget();
    QTest::mouseClick(button.GetWidget(), Qt::LeftButton);
    EXPECT_FALSE(top.IsCreated());
    EXPECT_FALSE(button.IsCreated());
    EXPECT_TRUE(widget.isNull()) << "deleted once the click's handling was over";
}

TEST(Wnd, WheelGoesToTheWindowUnderTheMouseAndOnToItsParentByDefault) {
    struct Wheel : ProbeWnd {
        std::vector<short> deltas;
        std::vector<Point> points;
        bool handle = false;
        BOOL OnMouseWheel(UINT flags, short delta, Point pt) override {
            deltas.push_back(delta);
            points.push_back(pt);
            if (handle) return TRUE;
            // The base call passes the wheel on to the parent; returning TRUE before it stops the
            // wheel at this window.
            return Wnd::OnMouseWheel(flags, delta, pt);
        }
    } top, child;
    ASSERT_TRUE(top.Create(kPopup, Rect{100, 100, 300, 200}, nullptr));
    ASSERT_TRUE(child.Create(kChild, Rect{10, 10, 60, 60}, &top, 1));
    top.ShowWindow(SW_SHOW);
    auto wheel = [&](short delta) {
        QWidget* w = child.GetWidget();
        // The event carries both a local and a global position. The handler must report the global
        // one: 100 for the parent, 10 for the child and 5 inside it make 115.
        QWheelEvent e(QPointF(5, 5), QPointF(w->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QSpontaneKeyEvent::setSpontaneous(&e);  // as from the pointer: Qt propagates only those
        qApp->notify(w, &e);
    };
    wheel(-WHEEL_DELTA);
    EXPECT_EQ(child.deltas, (std::vector<short>{-120}));
    EXPECT_EQ(child.points[0], (Point{115, 115})) << "screen coordinates";
    // Exactly one record: if Qt's own propagation and Wnd's forwarding both reached the parent, it
    // would scroll twice.
    EXPECT_EQ(top.deltas, (std::vector<short>{-120})) << "unhandled, it goes on to the parent";
    child.handle = true;
    wheel(WHEEL_DELTA);
    EXPECT_EQ(child.deltas.size(), 2u);
    EXPECT_EQ(top.deltas.size(), 1u);
}
