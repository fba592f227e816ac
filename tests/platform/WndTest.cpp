#include "Wnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <thread>

namespace {

class RecordingWnd : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
        lastMsg = msg;
        lastW = w;
        lastL = l;
        ++calls;
        return 42;
    }
    UINT lastMsg = 0;
    WPARAM lastW = 0;
    LPARAM lastL = 0;
    int calls = 0;
};

}  // namespace

TEST(Wnd, HandlesAreUniqueAndNeverReused) {
    HWND first;
    {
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
    std::thread t([&] { result = SendMessage(w.GetSafeHwnd(), WM_NET_DATA, 7, 9); });
    // The worker blocks until the GUI thread runs the handler.
    while (w.calls == 0) QCoreApplication::processEvents();
    t.join();
    EXPECT_EQ(result, 42);
    EXPECT_EQ(w.lastMsg, WM_NET_DATA);
    EXPECT_EQ(w.lastW, 7u);
    EXPECT_EQ(w.lastL, 9);
}

TEST(Wnd, PostedMessageToClosedWindowIsDropped) {
    auto* w = new RecordingWnd;
    HWND h = w->GetSafeHwnd();
    EXPECT_TRUE(PostMessage(h, WM_LOGIN_OK));
    delete w;
    QCoreApplication::processEvents();  // must not touch the deleted window
    RecordingWnd live;
    EXPECT_TRUE(PostMessage(live.GetSafeHwnd(), WM_LOGIN_OK, 1, 2));
    EXPECT_EQ(live.calls, 0) << "posted, not run at once";
    QCoreApplication::processEvents();
    EXPECT_EQ(live.calls, 1);
    EXPECT_EQ(live.lastMsg, WM_LOGIN_OK);
}
