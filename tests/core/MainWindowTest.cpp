// The main window booted for real and logged in to the stand-in server: module switcher,
// layout, busy state, requests, broadcasts, heartbeat, reconnect and re-login.
#include "CKORVELDlg.h"

#include "App.h"
#include "ClientTest.h"
#include "DevServer.h"
#include "Dialog.h"
#include "Dlg_Date.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "ServerWire.h"
#include "SilentListener.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <QApplication>
#include <QWidget>
#include <QElapsedTimer>
#include <QFile>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::FromGbk;
using testutil::U32;

// A module window of the tests' own: records what the main window sends it.
class TestModule : public Dialog {
public:
    // Holds no controls, just a child window that the main window can place between its bars.
    static const DialogTemplate kTemplate;
    explicit TestModule(Wnd* parent) : Dialog(kTemplate, parent) { ++s_created; }
    ~TestModule() override { ++s_deleted; }

    // The four recorded messages end here with 0 and never reach Dialog; everything else takes the
    // normal dialog path. For broadcasts and replies wParam is the address of the bytes and lParam
    // their count. QByteArray copies them, so what a test reads later does not depend on the
    // sender's buffer.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        switch (msg) {
        case WM_BUSY: busy.push_back(int(lParam)); return 0;
        case WM_NET_BROADCAST:
            broadcasts.push_back(QByteArray(reinterpret_cast<const char*>(wParam), int(lParam)));
            return 0;
        case WM_SELECT_BROADCAST: selections.push_back({wParam, lParam}); return 0;
        case WM_NET_REPLY:
            replies.push_back(QByteArray(reinterpret_cast<const char*>(wParam), int(lParam)));
            // Read while the reply is being delivered, because the flag belongs to that one
            // delivery. Both vectors grow together, so reloads[i] always speaks for replies[i].
            reloads.push_back(IsTakingReload());
            return 0;
        default: return Dialog::WindowProc(msg, wParam, lParam);
        }
    }

    // One entry per WM_BUSY received: 1 when a request goes out, 0 when the last awaited reply is
    // in. Two overlapping requests give {1, 1, 0}.
    std::vector<int> busy;
    std::vector<QByteArray> broadcasts;
    std::vector<std::pair<WPARAM, LPARAM>> selections;
    std::vector<QByteArray> replies;
    std::vector<bool> reloads;  // per reply: its request was marked to keep the typing
    static inline int s_created = 0;
    // Shared by all module types and not reset between tests, so a test takes the value first and
    // compares the difference.
    static inline int s_deleted = 0;
};
// The 100 x 100 size is only a starting value: the main window's layout stretches an open module
// to the full client width between launcher and status bar.
const DialogTemplate TestModule::kTemplate{254, WS_CHILD, "宋体", 9, 0, 0, 100, 100, "", {}};

// The module types add nothing to TestModule. They are separate so that dynamic_cast can tell
// which registered number a slot's window came from.
class ChargingModule : public TestModule {
public:
    using TestModule::TestModule;
};
class InvoiceModule : public TestModule {
public:
    using TestModule::TestModule;
};
class ServiceModule : public TestModule {
public:
    using TestModule::TestModule;
};
// Stands in for ServiceModule where a test needs a window whose exact class is not the one the
// kind test names.
class ServiceModuleDerived : public ServiceModule {
public:
    using ServiceModule::ServiceModule;
};

// Registers the tests' modules for the test's lifetime.
class Modules {
public:
    // Must run before Boot(), since the main window opens module 8 while starting. Numbers left
    // out here, such as 1 and 4, are the ones the tests use as unregistered.
    Modules() {
        ModuleRegistry::Register<ChargingModule>(3);
        ModuleRegistry::Register<InvoiceModule>(5);
        ModuleRegistry::Register<ServiceModule>(8);
    }
    ~Modules() { ModuleRegistry::Clear(); }
};

// Slots fill in the order modules are opened: 8 is in slot 0 after start-up, then ShowModule(3)
// and ShowModule(5) take 1 and 2. The result is null for an empty slot or a window that is no
// TestModule, and callers use it unchecked, so the index must belong to a module already opened.
TestModule* Slot(CKORVELDlg& main, int i) { return dynamic_cast<TestModule*>(main.GetModuleSlot(i)); }

// A table for replies.
QByteArray Table() { return ResultSetBuilder({"id", "name"}).AddRow({"1", "x"}).ToWire(); }

class MainWindowTest : public ClientTest {
protected:
    // Sends something through the connection and waits for the server to record it, so that
    // everything the client sent before it has arrived.
    void Settle() {
        // Settle works because one connection delivers in order: once the marker is recorded,
        // whatever was sent earlier has been recorded too. That makes "nothing was sent" something
        // a test can check without sleeping.
        Hold(4242);  // the marker gets no reply: it must not pop a loading entry
        // Taken before the send, so that a second Settle in the same test waits for its own marker
        // and not for the earlier one.
        const int from = Server().RecordCount();
        const RequestBlock marker = RequestBlock::CodeOnly(1, 0, 4242);
        // Wrapping puts 32 bytes around the block, so the buffer is the largest block plus 32 and
        // the send below passes the marker's size plus 32.
        uint8_t payload[RequestBlock::kMaxSize + 32];
        RequestBlock::WrapRequest(marker.Data(), marker.Size(), payload, wire::kDefaultScrambleMask);
        // Goes straight to the connection and not through SendRequest, so no loading entry is
        // pushed and the busy state under test stays as it was.
        ASSERT_TRUE(client->app().Net().Send(payload, marker.Size() + 32));
        ASSERT_TRUE(Server().WaitForRequest(4242, 5000, from));
    }
    // Compares the outer message code, such as MSG_HEARTBEAT or MSG_REQUEST, over all records the
    // server has kept. A request's own code, such as 7051, is in r.request->code and is not
    // counted here; every request, the Settle marker included, counts as MSG_REQUEST.
    int Count(uint32_t code) {
        const auto records = Server().Records();
        return int(std::count_if(records.begin(), records.end(), [&](const auto& r) { return r.code == code; }));
    }
    // Holds the replies to a request code until the test answers them.
    void Hold(uint32_t code) {
        // Replaces the server's default answer for this code. The request is still recorded, so a
        // test can wait for it and later answer it with SendReply, or restore the default answer
        // with ClearHandler.
        Server().SetHandler(code, [](const ParsedRequest&) { return DevReply::NoReply(); });
    }

    // A member, so the registrations exist before the test body calls Boot(). As part of the
    // derived fixture it is destroyed before the members of ClientTest.
    Modules modules;
};

}  // namespace

TEST_F(MainWindowTest, BootsLoggedInWithBothBarsAndTheServiceModule) {
    // Boot() checks with fatal assertions, which by themselves leave only Boot(). This wrapper
    // ends the test as well, so nothing below runs on a client that did not start.
    ASSERT_NO_FATAL_FAILURE(Boot());
    CKORVELDlg& main = Main();
    EXPECT_EQ(client->app().User().number, 10001);
    EXPECT_EQ(FromGbk(client->app().User().Name()), QStringLiteral("张明"));
    EXPECT_EQ(client->app().Net().GetNotifyWindow(), main.GetSafeHwnd()) << "frames now go to the main window";
    EXPECT_EQ(FromGbk(main.GetWindowText()), QStringLiteral("Ostrellan"));
    EXPECT_TRUE(main.GetLauncher().IsWindowVisible());
    EXPECT_TRUE(main.GetStatusBar().IsWindowVisible());
    EXPECT_TRUE(main.IsMaximized());
    const Rect work = GetWorkArea();
    EXPECT_EQ(main.GetWindowRect(), work);
    // For a work area of 1920 x 1040 this gives left 560, top 245, right 1360 and bottom 795.
    const Rect saved{(work.Width() - 800) / 2, (work.Height() - 550) / 2, (work.Width() - 800) / 2 + 800,
                     (work.Height() - 550) / 2 + 550};
    EXPECT_EQ(main.SavedRect(), saved) << "the centred 800 x 550 rectangle is what restoring gives";

    // Module 8 opened at start-up, between the bars.
    ASSERT_EQ(main.OpenModuleCount(), 1);
    auto* service = dynamic_cast<ServiceModule*>(main.GetModuleSlot(0));
    ASSERT_NE(service, nullptr);
    EXPECT_TRUE(service->IsWindowVisible());
    const Rect client = main.GetClientRect();
    Rect r = service->GetWindowRect();
    // Window rectangles are in screen coordinates, while the layout is defined from the client
    // area's corner, so each one is converted before comparing.
    main.ScreenToClient(&r);
    // The launcher takes the top 77 pixels and the status bar the bottom 29. With a client height
    // of 1000 the module spans 77 to 971.
    EXPECT_EQ(r, (Rect{0, 77, client.Width(), client.Height() - 29}));
    Rect bar = main.GetStatusBar().GetWindowRect();
    main.ScreenToClient(&bar);
    EXPECT_EQ(bar, (Rect{0, client.Height() - 29, client.Width(), client.Height()}));
    Rect top = main.GetLauncher().GetWindowRect();
    main.ScreenToClient(&top);
    EXPECT_EQ(top, (Rect{0, 0, client.Width(), 77}));

    EXPECT_TRUE(main.GetWidget()->grab().toImage().save(testutil::ArtefactDir() + "/main-window.png"));
}

TEST_F(MainWindowTest, ShowModuleReusesHidesAndRefuses) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    CKORVELDlg& main = Main();
    ASSERT_EQ(main.OpenModuleCount(), 1);
    // The kind test registered for 8 recognises the window in slot 0, so no second one is created.
    EXPECT_TRUE(main.ShowModule(8)) << "the second call only shows it again";
    EXPECT_EQ(main.OpenModuleCount(), 1);

    // These take slots 1 and 2 behind module 8. Showing one hides the module that was visible
    // before, but leaves it open.
    EXPECT_TRUE(main.ShowModule(3));
    EXPECT_TRUE(main.ShowModule(5));
    ASSERT_EQ(main.OpenModuleCount(), 3);
    auto* charging = dynamic_cast<ChargingModule*>(main.GetModuleSlot(1));
    auto* invoices = dynamic_cast<InvoiceModule*>(main.GetModuleSlot(2));
    ASSERT_TRUE(charging && invoices);
    EXPECT_FALSE(charging->IsWindowVisible());
    EXPECT_TRUE(invoices->IsWindowVisible());
    EXPECT_TRUE(main.ShowModule(3));
    EXPECT_TRUE(charging->IsWindowVisible());
    EXPECT_FALSE(invoices->IsWindowVisible());
    EXPECT_EQ(main.OpenModuleCount(), 3) << "both windows stay in their slots";

    // Every refused call hides the visible module before it fails, so each round ends by showing
    // module 3 again. Without that, the next round's visibility check would pass whatever the call
    // did.
    for (int number : {0, 10, -1}) {
        EXPECT_FALSE(main.ShowModule(number)) << number;
        EXPECT_FALSE(charging->IsWindowVisible()) << "the visible module was hidden first";
        EXPECT_TRUE(main.ShowModule(3));
    }
    // A refusal uses up no slot: three windows are still open afterwards.
    EXPECT_FALSE(main.ShowModule(4)) << "no module registered for 4";
    EXPECT_FALSE(main.ShowModule(1));
    EXPECT_EQ(main.OpenModuleCount(), 3);
}

TEST_F(MainWindowTest, KindTestAcceptsDerivedClasses) {
    // Replaces the fixture's entry for 8, and has to do so before Boot(), which opens that module.
    // The factory makes the derived class while the kind test asks for the base. A comparison of
    // exact types would miss the open window, and ShowModule(8) would create a second.
    ModuleRegistry::Register(8, ModuleRegistry::Entry{
                                    [] { return std::unique_ptr<Dialog>(new ServiceModuleDerived(nullptr)); },
                                    [](const Wnd* w) { return dynamic_cast<const ServiceModule*>(w) != nullptr; }});
    ASSERT_NO_FATAL_FAILURE(Boot());
    EXPECT_NE(dynamic_cast<ServiceModuleDerived*>(Main().GetModuleSlot(0)), nullptr);
    EXPECT_TRUE(Main().ShowModule(8));
    EXPECT_EQ(Main().OpenModuleCount(), 1);
}

TEST_F(MainWindowTest, AllSlotsTakenTheFirstWindowMakesRoom) {
    // A module whose kind test never matches gets a new window every time.
    ModuleRegistry::Register(2, ModuleRegistry::Entry{[] { return std::unique_ptr<Dialog>(new TestModule(nullptr)); },
                                                      [](const Wnd*) { return false; }});
    ASSERT_NO_FATAL_FAILURE(Boot());
    CKORVELDlg& main = Main();
    while (main.OpenModuleCount() < CKORVELDlg::kSlotCount) ASSERT_TRUE(main.ShowModule(2));
    // Handles are kept, not pointers: the object in slot 0 is deleted by the next ShowModule, but
    // a handle can still be passed to IsWindow afterwards.
    const HWND first = main.GetModuleSlot(0)->GetSafeHwnd();
    const HWND second = main.GetModuleSlot(1)->GetSafeHwnd();
    const int deleted = TestModule::s_deleted;
    // With every slot full and a kind test that never matches, the call has to evict. Slot 0 is
    // destroyed and filled again, and slot 1 keeps its window, so the others do not move up.
    EXPECT_TRUE(main.ShowModule(2));
    EXPECT_EQ(TestModule::s_deleted, deleted + 1);
    EXPECT_FALSE(IsWindow(first)) << "the window of slot 0 was destroyed";
    ASSERT_NE(main.GetModuleSlot(0), nullptr);
    EXPECT_NE(main.GetModuleSlot(0)->GetSafeHwnd(), first) << "and its slot reused";
    EXPECT_EQ(main.GetModuleSlot(1)->GetSafeHwnd(), second);
    // Full again: an unknown number still frees slot 0 before it is refused.
    EXPECT_FALSE(main.ShowModule(12));
    // The room was made before the number was looked up, so a refused call on a full table costs
    // the window in slot 0 and leaves the slot empty.
    EXPECT_EQ(main.GetModuleSlot(0), nullptr);
}

TEST_F(MainWindowTest, ClosingDestroysEveryModuleWindow) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Main().ShowModule(3);
    Main().ShowModule(5);
    std::vector<HWND> handles;
    // Collected before the main window goes, because the module objects are deleted with it. The
    // open count serves as the index limit since the slots have been filled from 0 without gaps.
    for (int i = 0; i < Main().OpenModuleCount(); ++i) handles.push_back(Main().GetModuleSlot(i)->GetSafeHwnd());
    const int deleted = TestModule::s_deleted;
    Main().DestroyWindow();
    // Three deletions: module 8 from start-up, then 3 and 5.
    EXPECT_EQ(TestModule::s_deleted, deleted + 3);
    for (HWND h : handles) EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(Main().OpenModuleCount(), 0);
}

TEST_F(MainWindowTest, BroadcastsReachThreeModulesRelabelledAfterTheFirst) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Main().ShowModule(3);
    Main().ShowModule(5);
    ASSERT_EQ(Main().OpenModuleCount(), 3);
    // A broadcast is a 4-byte message code followed by its content. The chat line keeps its code
    // for slot 0, and the later windows get the same text under MSG_CHAT_SAY_COPY, so only one of
    // them sees it as the original.
    const QByteArray say = U32(wire::MSG_CHAT_SAY) + QByteArray("hello");
    ASSERT_EQ(Server().PushBroadcast(say), 1);
    // Waits for the last slot, which relies on windows being served in slot order: when slot 2 has
    // its copy, slots 0 and 1 have theirs.
    ASSERT_TRUE(WaitUntil([&] { return Slot(Main(), 2)->broadcasts.size() == 1; }));
    EXPECT_EQ(Slot(Main(), 0)->broadcasts.at(0), say) << "the first window sees the chat line";
    EXPECT_EQ(Slot(Main(), 1)->broadcasts.at(0), U32(wire::MSG_CHAT_SAY_COPY) + QByteArray("hello"));
    EXPECT_EQ(Slot(Main(), 2)->broadcasts.at(0), U32(wire::MSG_CHAT_SAY_COPY) + QByteArray("hello"));

    // The counter-case: an echo is not relabelled, so all three windows receive identical bytes.
    const QByteArray echo = U32(wire::MSG_CHAT_ECHO) + QByteArray("receipt");
    ASSERT_EQ(Server().PushBroadcast(echo), 1);
    ASSERT_TRUE(WaitUntil([&] { return Slot(Main(), 2)->broadcasts.size() == 2; }));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Slot(Main(), i)->broadcasts.at(1), echo);
    // Broadcasts answer no request, so they must neither push nor pop a loading entry.
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 0);
}

TEST_F(MainWindowTest, SelectionGoesToTheVisibleModuleOnly) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Main().ShowModule(3);
    // Two 16-bit values in one parameter, 40 in the high word and 25 in the low: 40 * 65536 + 25 =
    // 2621465. It has to arrive unchanged.
    const WPARAM packed = WPARAM((uint32_t(40) << 16) | 25);
    ::SendMessage(Main().GetSafeHwnd(), WM_SELECT_BROADCAST, packed, 16044);
    // ShowModule(3) hid slot 0, so only slot 1 may get the selection. SendMessage returns after
    // the message is handled, so no wait is needed.
    EXPECT_TRUE(Slot(Main(), 0)->selections.empty());
    ASSERT_EQ(Slot(Main(), 1)->selections.size(), 1u);
    EXPECT_EQ(Slot(Main(), 1)->selections[0].first, packed);
    EXPECT_EQ(Slot(Main(), 1)->selections[0].second, 16044);
}

TEST_F(MainWindowTest, SimpleRequestCarriesTheEmployeeNumberAndTheReplyComesBack) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    const int from = Server().RecordCount();
    EXPECT_TRUE(Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1));
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 1);
    EXPECT_FALSE(Main().IsWindowEnabled()) << "busy while the reply is awaited";
    auto rec = Server().WaitForRequest(7051, 5000, from);
    ASSERT_TRUE(rec);
    // Six 32-bit words, 24 bytes: the kind passed as 1, the handle of the window that wants the
    // reply, two zeros, the request code and the logged-in user's number. The handle travels to
    // the server and back, which is how the reply finds its window.
    EXPECT_EQ(rec->request->block, U32(1) + U32(page->GetSafeHwnd()) + U32(0) + U32(0) + U32(7051) + U32(10001));
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 1; }));
    // The reply handed to a window begins with the request code, so a window can tell its answers
    // apart.
    EXPECT_EQ(wire::ReadU32(reinterpret_cast<const uint8_t*>(page->replies[0].constData())), 7051u);
    ASSERT_TRUE(client->WaitIdle());
    EXPECT_TRUE(Main().IsWindowEnabled());
}

// A request marked to keep the window's typing goes out byte for byte as an unmarked one; each
// reply reaches the window as a load or a reload by its own request's mark, also with a load and
// a reload of the same code in flight at once.
TEST_F(MainWindowTest, EachReplyIsALoadOrAReloadByItsOwnRequestsMarkTheWireIsTheSame) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    Hold(7051);
    const int from = Server().RecordCount();
    // Builds a new block at each call, so KeepTyping() marks just the one it is called on.
    const auto block = [&] { return RequestBlock(1, page->GetSafeHwnd(), 7051).AddParam("1005"); };
    EXPECT_TRUE(Main().SendRequest(block()));
    EXPECT_TRUE(Main().SendRequest(block().KeepTyping()));
    EXPECT_TRUE(Main().SendRequest(block()));
    auto first = Server().WaitForRequest(7051, 5000, from);
    ASSERT_TRUE(first);
    // Searching from the previous match's index plus one makes each wait find a different record,
    // though all three requests carry the same code.
    auto second = Server().WaitForRequest(7051, 5000, first->index + 1);
    ASSERT_TRUE(second);
    auto third = Server().WaitForRequest(7051, 5000, second->index + 1);
    ASSERT_TRUE(third);
    EXPECT_EQ(first->payload, second->payload) << "the mark never goes on the wire";
    EXPECT_EQ(second->request->block, block().Bytes());
    // Unmarked requests are tracked too: three are in flight although only one keeps the typing.
    // Each reply takes one entry off, so leaving out the unmarked ones would shift marks onto the
    // wrong replies.
    EXPECT_EQ(Main().Dispatcher().Marks().InFlight(), 3u);
    for (const auto& rec : {first, second, third}) {
        ASSERT_TRUE(Server().SendReply(rec->client, *rec->request, DevReply::RawResult(Table())));
    }
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 3; }));
    // Same code and same window for all three, so a mark stored per code or per window could not
    // give this mixed result.
    EXPECT_EQ(page->reloads, (std::vector<bool>{false, true, false}));
    EXPECT_EQ(Main().Dispatcher().Marks().InFlight(), 0u);
    ASSERT_TRUE(client->WaitIdle());
}

TEST_F(MainWindowTest, RequestsUpTo6964BytesAreSentLargerOnesRefused) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    RequestBlock block(1, page->GetSafeHwnd(), 7777);
    // One parameter costs 24 bytes besides its own content, so 6940 bytes of text make a block of
    // 6964. The assertion on the size below guards that sum.
    block.AddParam(QByteArray(6964 - 24, 'p'));
    ASSERT_EQ(block.Size(), 6964);
    const int from = Server().RecordCount();
    EXPECT_TRUE(Main().SendRequest(block));
    auto rec = Server().WaitForRequest(7777, 5000, from);
    ASSERT_TRUE(rec);
    // 6964 bytes of block plus the 32 of wrapping. Another 4 bytes of framing bring it to 7000.
    EXPECT_EQ(rec->payload.size(), 6996) << "a 7000-byte frame";
    EXPECT_EQ(rec->request->block, block.Bytes());
    ASSERT_TRUE(client->WaitIdle());

    RequestBlock big(1, page->GetSafeHwnd(), 7778);
    big.AddParam(QByteArray(6965 - 24, 'p'));
    ASSERT_EQ(big.Size(), 6965);
    // One byte over the limit. The refusal has to come before the loading entry is pushed, since
    // no reply would ever take that entry off again.
    EXPECT_FALSE(Main().SendRequest(big));
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 0) << "the busy state does not change";
    EXPECT_TRUE(Main().IsWindowEnabled());
    // Flushes the connection, so the count below would include the large request had it been sent.
    Settle();
    EXPECT_EQ(Count(wire::MSG_REQUEST), 2) << "7777 and the marker only";
}

TEST_F(MainWindowTest, BusyStackHoldsUntilTheLastReplyAndKeepsTheFocus) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    // Both replies are held back, so the test decides when each loading entry ends.
    Hold(7051);
    QWidget* focusBefore = QApplication::focusWidget();
    const int from = Server().RecordCount();
    Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
    Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 2);
    EXPECT_FALSE(Main().IsWindowEnabled());
    EXPECT_EQ(Main().CurrentCursor(), HCURSOR(IDC_WAIT));
    EXPECT_EQ(QApplication::focusWidget(), focusBefore) << "disabling moves no focus";
    EXPECT_EQ(page->busy, (std::vector<int>{1, 1}));
    EXPECT_EQ(FromGbk(Main().GetStatusBar().StateText()), QStringLiteral("正在加载 网络数据 ,请稍侯..."));

    auto first = Server().WaitForRequest(7051, 5000, from);
    ASSERT_TRUE(first);
    auto second = Server().WaitForRequest(7051, 5000, first->index + 1);
    ASSERT_TRUE(second);
    // Answers only the first request. The count falls from 2 to 1, and window, cursor and text
    // must stay busy, because they follow the count and not the single reply.
    ASSERT_TRUE(Server().SendReply(first->client, *first->request, DevReply::RawResult(Table())));
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 1; }));
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 1);
    EXPECT_FALSE(Main().IsWindowEnabled()) << "one reply still awaited";
    EXPECT_EQ(FromGbk(Main().GetStatusBar().StateText()), QStringLiteral("正在加载 网络数据 ,请稍侯..."));

    ASSERT_TRUE(Server().SendReply(second->client, *second->request, DevReply::RawResult(Table())));
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 2; }));
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 0);
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_EQ(Main().CurrentCursor(), HCURSOR(IDC_ARROW));
    EXPECT_EQ(FromGbk(Main().GetStatusBar().StateText()), QStringLiteral("就绪"));
    // The first reply told the module nothing; the single 0 came when the count reached zero.
    EXPECT_EQ(page->busy, (std::vector<int>{1, 1, 0}));
}

TEST_F(MainWindowTest, BrokenReplyAndReplyToAClosedWindowStillEndTheBusyState) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    // Announces fewer bytes than the stream inflates to.
    Server().SetHandler(7051, [](const ParsedRequest& r) {
        QByteArray m = ServerWire::DataReply(r.handle, r.kind, r.code, QByteArray(5000, 'z'));
        // The 32-bit word at byte 16 is the announced length. The data inflates to 5000 bytes, so
        // writing 4000 there makes the reply inconsistent while its window, kind and code stay
        // readable.
        wire::WriteU32(reinterpret_cast<uint8_t*>(m.data()) + 16, 4000);
        return DevReply::RawMessage(m);
    });
    Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
    // The broken reply is not passed to the module, yet it still has to remove its loading entry,
    // or the main window would stay disabled.
    ASSERT_TRUE(client->WaitIdle());
    EXPECT_TRUE(page->replies.empty());
    EXPECT_TRUE(Main().IsWindowEnabled());

    // A window that closes before its reply arrives.
    Main().ShowModule(3);
    TestModule* gone = Slot(Main(), 1);
    Hold(7050);
    const int from = Server().RecordCount();
    Main().SendSimpleRequest(7050, gone->GetSafeHwnd(), 1);
    auto rec = Server().WaitForRequest(7050, 5000, from);
    ASSERT_TRUE(rec);
    // Read before the window is destroyed, as the handle is needed for the IsWindow check
    // afterwards.
    const HWND goneHandle = gone->GetSafeHwnd();
    // Only the window goes away here. The object must outlive it, because its list of replies is
    // read at the end.
    gone->DestroyWindow();
    EXPECT_FALSE(IsWindow(goneHandle));
    ASSERT_TRUE(Server().SendReply(rec->client, *rec->request, DevReply::RawResult(Table())));
    ASSERT_TRUE(client->WaitIdle());
    EXPECT_TRUE(gone->replies.empty());
    EXPECT_TRUE(page->replies.empty());
}

TEST_F(MainWindowTest, HeartbeatCadenceAndTheBusyRule) {
    LoggedInClient::Options options;
    // Beats every 20 ms so that the test need not wait out the normal five-second period.
    options.heartbeatMs = 20;
    ASSERT_NO_FATAL_FAILURE(Boot(options));
    ASSERT_TRUE(WaitUntil([&] { return Count(wire::MSG_HEARTBEAT) >= 3; }));
    auto hb = Server().WaitForCode(wire::MSG_HEARTBEAT);
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->payload, U32(wire::MSG_HEARTBEAT)) << "the code word alone";

    // A reply awaited: the timer runs, no heartbeat goes out.
    Hold(7051);
    Main().SendSimpleRequest(7051, Slot(Main(), 0)->GetSafeHwnd(), 1);
    ASSERT_FALSE(Main().IsWindowEnabled());
    // Brings in the heartbeats sent before the request, so that the count taken next is final and
    // a late arrival is not mistaken for a new beat.
    Settle();
    const int before = Count(wire::MSG_HEARTBEAT);
    const int ticks = Main().HeartbeatTicks();
    // Five more ticks prove that the timer is still firing. The Settle after it then shows that
    // those ticks sent nothing.
    ASSERT_TRUE(WaitUntil([&] { return Main().HeartbeatTicks() >= ticks + 5; }));
    Settle();
    EXPECT_EQ(Count(wire::MSG_HEARTBEAT), before);
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 1) << "the stack stays while the link is up";

    // A page's modal dialog holds the window disabled: heartbeats go on.
    Main().SetModalFlag(TRUE);
    // The request is still unanswered and the window still disabled; only the modal flag has
    // changed. So the flag alone lets the heartbeats through.
    ASSERT_TRUE(WaitUntil([&] { return Count(wire::MSG_HEARTBEAT) >= before + 2; }));
    Main().SetModalFlag(FALSE);
}

TEST_F(MainWindowTest, LinkDownEachHeartbeatEmptiesTheStack) {
    LoggedInClient::Options options;
    options.heartbeatMs = 20;
    ASSERT_NO_FATAL_FAILURE(Boot(options));
    Hold(7051);
    Main().SendSimpleRequest(7051, Slot(Main(), 0)->GetSafeHwnd(), 1);
    Main().SendRequest(RequestBlock::Simple(1, Slot(Main(), 0)->GetSafeHwnd(), 7051, 10001).KeepTyping());
    ASSERT_EQ(Main().GetStatusBar().LoadingCount(), 2);
    ASSERT_EQ(Main().Dispatcher().Marks().InFlight(), 2u);
    ASSERT_TRUE(Server().CloseClient(client->ClientId()));
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    // No reply can arrive on a closed link, so the next heartbeat tick that finds it down clears
    // the whole stack, here two entries, together with the marks.
    ASSERT_TRUE(WaitUntil([&] { return Main().GetStatusBar().LoadingCount() == 0; }));
    EXPECT_EQ(Main().Dispatcher().Marks().InFlight(), 0u) << "their replies never come";
    EXPECT_TRUE(Main().IsWindowEnabled());
    // The heartbeat never reconnects.
    const int ticks = Main().HeartbeatTicks();
    // Three ticks on a dead link, and the client is still offline: reconnecting is left to a
    // failed send.
    ASSERT_TRUE(WaitUntil([&] { return Main().HeartbeatTicks() >= ticks + 3; }));
    EXPECT_FALSE(client->app().Net().IsConnected());
    EXPECT_EQ(Server().Clients().size(), 0);
}

TEST_F(MainWindowTest, FailedSendReconnectsAndLogsInAgainTheRequestIsLost) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    ASSERT_TRUE(Server().CloseClient(client->ClientId()));
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    // Records message boxes and answers them, so an unexpected prompt shows up as a count and does
    // not stop the test.
    MessageBoxHook boxes;
    const int from = Server().RecordCount();
    // The send fails, and the reconnect happens inside this call, which is why the connection can
    // be checked straight after it. The result is TRUE although the request itself was lost.
    EXPECT_TRUE(Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1));
    EXPECT_EQ(boxes.Count(), 0) << "the reconnect worked: no prompt";
    EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 0) << "no entry for the lost request";
    EXPECT_TRUE(client->app().Net().IsConnected());
    // The server asks again and the stored user logs in.
    auto login = Server().WaitForCode(wire::MSG_LOGIN, 5000, from);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->LoginNumber(), QByteArray("10001"));
    EXPECT_EQ(login->LoginPassword(), QByteArray("517"));
    EXPECT_EQ(login->disposition, DevServer::Disposition::LoginAccepted);
    ASSERT_TRUE(Server().WaitForClients([](const auto& c) { return c.size() == 1 && c[0].loggedIn; }));
    Settle();
    // Only records made since the failed send are searched. Heartbeats and logins carry no parsed
    // request, so the pointer is tested before its code is read.
    for (const auto& r : Server().Records().mid(from)) {
        EXPECT_FALSE(r.request && r.request->code == 7051) << "the failed request is not sent again";
    }
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_EQ(Main().GetResult(), IDCANCEL) << "still running (nothing ended it)";
    // The result code cannot settle this: the reconnect prompt test reads the same IDCANCEL after
    // the window was cancelled. Visibility is what tells the two apart.
    EXPECT_TRUE(Main().IsWindowVisible());

    // Requests work again.
    EXPECT_TRUE(Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1));
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 1; }));
}

// The marks of requests whose replies a closed link lost go with the reconnect: the next
// connection's replies carry their own requests' marks.
TEST_F(MainWindowTest, AReconnectForgetsTheMarksOfTheRepliesItLost) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    Hold(7050);
    const int from = Server().RecordCount();
    // This marked request never gets its reply, so its mark is the one that could be left behind.
    Main().SendRequest(RequestBlock::Simple(1, page->GetSafeHwnd(), 7050, 10001).KeepTyping());
    ASSERT_TRUE(Server().WaitForRequest(7050, 5000, from));
    ASSERT_TRUE(Server().CloseClient(client->ClientId()));
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    MessageBoxHook boxes;
    EXPECT_TRUE(Main().SendSimpleRequest(7050, page->GetSafeHwnd(), 1));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Main().Dispatcher().Marks().InFlight(), 0u) << "the new connection awaits nothing";
    ASSERT_TRUE(Server().WaitForClients([](const auto& c) { return c.size() == 1 && c[0].loggedIn; }));
    ASSERT_TRUE(client->WaitIdle());
    // Gives 7050 back to the server's default answer, so the next request gets a real reply.
    Server().ClearHandler(7050);
    Main().SendSimpleRequest(7050, page->GetSafeHwnd(), 1);
    ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == 1; }));
    // A leftover mark from the lost request would be taken by this first reply and report true.
    EXPECT_EQ(page->reloads, std::vector<bool>{false});
}

TEST_F(MainWindowTest, ReconnectPromptYesKeepsRunningNoEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    // With the server stopped the reconnect fails as well, which is what brings up the question.
    Server().Stop();
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    {
        MessageBoxHook boxes;
        // Queued ahead of the send, because the box opens and must be answered before that call
        // returns.
        boxes.PushAnswer(IDYES);
        EXPECT_TRUE(Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1)) << "always TRUE";
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络异常中断,请检查网络连接,是否等待?"));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("网络中断"));
        EXPECT_EQ(boxes.Last().flags & MB_TYPEMASK, UINT(MB_YESNO));
        EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        EXPECT_TRUE(Main().IsWindowVisible()) << "Yes: running without a connection";
        EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 0);

        RequestBlock block(1, page->GetSafeHwnd(), 7051);
        boxes.PushAnswer(IDYES);
        // The two calls report the same failure differently: SendSimpleRequest gives TRUE,
        // SendRequest gives FALSE. The answer to the question does not change that, as the No case
        // shows.
        EXPECT_FALSE(Main().SendRequest(block)) << "a failed reconnect answers FALSE";
        boxes.PushAnswer(IDNO);
        EXPECT_FALSE(Main().SendRequest(block));
        EXPECT_EQ(boxes.Count(), 3);
    }
    EXPECT_EQ(Main().GetResult(), IDCANCEL);
    EXPECT_FALSE(Main().IsWindowVisible()) << "No: the main window is cancelled";
}

TEST_F(MainWindowTest, TheReconnectQuestionIsOwnedByTheTopModalWindow) {
    // A modal dialog's request finds the connection gone: the question is modal over the dialog,
    // so no click on the dialog hides it while it waits.
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    Server().Stop();
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    MessageBoxHook boxes;
    boxes.PushAnswer(IDYES);
    Dlg_Date dialog(&Main());
    HWND dialogHwnd = 0;
    // DoModal blocks, so the work is done from a hook that runs when the dialog opens. It sends
    // while the dialog is up and then ends it, which lets DoModal return.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        // Saved now, as the handle is compared only after the dialog has closed.
        dialogHwnd = d.GetSafeHwnd();
        Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
        d.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络异常中断,请检查网络连接,是否等待?"));
    ASSERT_NE(dialogHwnd, HWND(0));
    EXPECT_EQ(boxes.Last().owner, dialogHwnd);
    // Without a modal window over it, the main window owns it.
    boxes.PushAnswer(IDYES);
    Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().owner, Main().GetSafeHwnd());
}

TEST_F(MainWindowTest, TheHeartbeatOfTheClientAsShippedBeatsEveryFiveSeconds) {
    LoggedInClient::Options options;
    // Zero leaves the normal period in place. The test reads the timer's period and does not wait
    // for a beat.
    options.heartbeatMs = 0;
    ASSERT_NO_FATAL_FAILURE(Boot(options));
    EXPECT_EQ(Main().TimerPeriod(CKORVELDlg::kHeartbeatTimer), 5000u);
}

TEST_F(MainWindowTest, AReconnectToAServerThatNeverAnswersPromptsWithinTheBound) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    TestModule* page = Slot(Main(), 0);
    SilentListener silent;
    ASSERT_TRUE(silent.IsReady());
    // The server goes away and its address now drops every attempt silently.
    QFile cfg(client->CfgPath());
    ASSERT_TRUE(cfg.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cfg.write(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n").arg(silent.Port()).toLatin1());
    cfg.close();
    Server().Stop();
    ASSERT_TRUE(WaitUntil([&] { return !client->app().Net().IsConnected(); }));
    // Each connection attempt may wait 300 ms. The ten-second limit below is kept wide for slow
    // machines; it only has to show that the call does not hang.
    client->app().Net().SetConnectTimeout(300);
    MessageBoxHook boxes;
    boxes.PushAnswer(IDYES);
    QElapsedTimer waited;
    waited.start();
    EXPECT_TRUE(Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1));
    EXPECT_LT(waited.elapsed(), 10000);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络异常中断,请检查网络连接,是否等待?"));
    EXPECT_TRUE(Main().IsWindowVisible()) << "Yes: running without a connection";
}

TEST_F(MainWindowTest, ReLoginRefusedOrUnsentEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    {
        // The server asks again; the stored password no longer holds.
        client->app().User().SetPassword("wrong");
        MessageBoxHook boxes;
        // The server's new login request is answered with the stored password and refused. That
        // ends in the caption with 2; a login that cannot be sent ends in the one with 1.
        ASSERT_TRUE(Server().AskLogin(client->ClientId()));
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络通讯失败!系统正在关闭!"));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("网络中断2"));
        EXPECT_FALSE(Main().IsWindowVisible());
    }
    {
        // With the connection closed the login message cannot go out, so ReLogin() fails before
        // the server is involved.
        client->app().Net().Close();
        MessageBoxHook boxes;
        EXPECT_FALSE(Main().ReLogin());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络通讯失败!系统正在关闭!"));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("网络中断1"));
    }
}

TEST_F(MainWindowTest, ReLoginAcceptedEmptiesTheStackAndKeepsTheRecord) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Hold(7051);
    Main().SendRequest(RequestBlock::Simple(1, Slot(Main(), 0)->GetSafeHwnd(), 7051, 10001).KeepTyping());
    ASSERT_EQ(Main().GetStatusBar().LoadingCount(), 1);
    MessageBoxHook boxes;
    const int from = Server().RecordCount();
    ASSERT_TRUE(Server().AskLogin(client->ClientId()));
    auto login = Server().WaitForCode(wire::MSG_LOGIN, 5000, from);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->LoginNumber(), QByteArray("10001"));
    // The reply to 7051 is still being held, so it is the accepted login that empties the stack,
    // and the mark goes with it.
    ASSERT_TRUE(WaitUntil([&] { return Main().GetStatusBar().LoadingCount() == 0; }));
    EXPECT_EQ(Main().Dispatcher().Marks().InFlight(), 0u);
    EXPECT_TRUE(Main().IsWindowEnabled());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(client->app().User().number, 10001);
}

TEST_F(MainWindowTest, PartialLoginRecordIsARefusal) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    MessageBoxHook boxes;
    // Shorter than a full user record, but its first four bytes do hold a number, 99999. Had the
    // client copied what was there, the user's number would now be 99999 and not 10001.
    QByteArray record(100, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(record.data()), 99999);
    ASSERT_TRUE(Server().SendMessage(client->ClientId(), ServerWire::LoginAccepted(record), 0));
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("网络中断2"));
    EXPECT_EQ(client->app().User().number, 10001) << "nothing taken from the partial record";
}

TEST_F(MainWindowTest, MaximiseAndRestoreByHand) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    CKORVELDlg& main = Main();
    const Rect work = GetWorkArea();
    // Read while maximised, because this is the rectangle that the first toggle must restore.
    const Rect saved = main.SavedRect();
    main.ToggleMaximize();
    EXPECT_FALSE(main.IsMaximized());
    EXPECT_EQ(main.GetWindowRect(), saved);
    // Layout follows the new size.
    Rect bar = main.GetStatusBar().GetWindowRect();
    main.ScreenToClient(&bar);
    EXPECT_EQ(bar, (Rect{0, 550 - 29, 800, 550}));
    // Position and size, not corners: 10 + 900 and 20 + 600 give the right edge 910 and bottom 620
    // expected at the end. The move is made while restored, so it replaces the remembered
    // rectangle.
    main.MoveWindow(10, 20, 900, 600);
    main.ToggleMaximize();
    EXPECT_TRUE(main.IsMaximized());
    EXPECT_EQ(main.GetWindowRect(), work);
    main.ToggleMaximize();
    EXPECT_EQ(main.GetWindowRect(), (Rect{10, 20, 910, 620})) << "the last restored rectangle";
}

TEST_F(MainWindowTest, EnterAndEscAreSwallowedAndAltSpaceLeadsToTheAboutBox) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    MSG enter{Main().GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    MSG esc{Main().GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    // TRUE means the key was consumed. Otherwise dialog handling would turn Enter into OK and Esc
    // into Cancel, and either could close the main window.
    EXPECT_TRUE(Main().PreTranslateMessage(enter));
    EXPECT_TRUE(Main().PreTranslateMessage(esc));
    EXPECT_TRUE(Main().IsWindowVisible());

    int aboutTemplate = 0;
    QString caption;
    // The about box is modal, so the hook has to close it or the SendMessage below would not
    // return. It stores what it saw for the checks afterwards; a template id still 0 would mean
    // that no dialog opened.
    Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
        aboutTemplate = dlg.GetTemplateId();
        caption = dlg.GetWindowTextW();
        dlg.EndDialog(IDOK);
    });
    ::SendMessage(Main().GetSafeHwnd(), WM_SYSCOMMAND, CKORVELDlg::kAboutCommand, 0);
    EXPECT_EQ(aboutTemplate, 100);
    EXPECT_EQ(caption, QStringLiteral("关于 KORVEL"));
}
