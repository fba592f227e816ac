// Fault drills through the real main window, logged in to the stand-in server: the server
// closes in the middle of a reply, sends an impossible length word or garbage, stops reading,
// goes away and comes back, or closes while a reply handler sends its follow-up request. The
// client never crashes, never hangs, and the busy state (the loading stack that disables the
// window) always ends; afterwards requests work again.
#include "CKORVELDlg.h"

#include "App.h"
#include "ClientTest.h"
#include "DevServer.h"
#include "Dialog.h"
#include "IniProfile.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "ServerWire.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::U32;

QByteArray FramedFragment(uint32_t type, uint32_t total, const QByteArray& bytes) {
    return ServerWire::Frame(testutil::Fragment(type, total, bytes));
}

// A module window that records its replies and may answer one with a follow-up request.
class DrillPage : public Dialog {
public:
    static const DialogTemplate kTemplate;
    explicit DrillPage(Wnd* parent) : Dialog(kTemplate, parent) {}
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_NET_REPLY) {
            replies.push_back(QByteArray(reinterpret_cast<const char*>(wParam), int(lParam)));
            if (onReply) onReply(replies.back());
            return 0;
        }
        return Dialog::WindowProc(msg, wParam, lParam);
    }
    std::vector<QByteArray> replies;
    std::function<void(const QByteArray&)> onReply;
};
const DialogTemplate DrillPage::kTemplate{254, WS_CHILD, "宋体", 9, 0, 0, 100, 100, "", {}};

class MainWindowFaultDrill : public ClientTest {
protected:
    MainWindowFaultDrill() { ModuleRegistry::Register<DrillPage>(8); }
    ~MainWindowFaultDrill() override { ModuleRegistry::Clear(); }

    void Boot(int fragmentBytes = 0, int channel = 0) {
        LoggedInClient::Options options;
        options.heartbeatMs = 20;  // a broken link is noticed at the next tick
        options.fragmentBytes = fragmentBytes;
        options.channel = channel;
        ClientTest::Boot(options);
        if (HasFatalFailure()) return;
        page = dynamic_cast<DrillPage*>(Main().GetModuleSlot(0));
        ASSERT_NE(page, nullptr);
    }
    NetClient& Net() { return client->app().Net(); }
    void Hold(uint32_t code) { Server().SetHandler(code, [](const ParsedRequest&) { return DevReply::NoReply(); }); }

    // The busy state has ended: no entry on the loading stack, the window takes input again.
    void ExpectIdle() {
        ASSERT_TRUE(client->WaitIdle(10000)) << "busy state stuck at " << Main().GetStatusBar().LoadingCount();
        EXPECT_TRUE(Main().IsWindowEnabled());
    }

    // Requests work (again): one goes out, possibly after a reconnect and a re-login, and its
    // reply reaches the page. With repliesMayBeLost, replies that meet leftovers of garbage on
    // their channel may be dropped (a well-behaved server never leaves any), but each such
    // request still ends its busy state and the next ones come through.
    void ExpectWorking(bool repliesMayBeLost = false) {
        MessageBoxHook boxes;
        boxes.PushAnswer(IDYES);
        for (int attempt = 0; attempt < 3; ++attempt) {
            const size_t before = page->replies.size();
            const int from = Server().RecordCount();
            Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
            // A request lost to a reconnect is not sent again: ask once more when logged in.
            if (Server().WaitForRequest(7051, 2000, from)) {
                if (repliesMayBeLost && !WaitUntil([&] { return page->replies.size() == before + 1; }, 1000)) {
                    ExpectIdle();
                    continue;
                }
                ASSERT_TRUE(WaitUntil([&] { return page->replies.size() == before + 1; }));
                ExpectIdle();
                EXPECT_EQ(boxes.Count(), 0) << "no message box on the way";
                EXPECT_TRUE(Main().IsWindowVisible()) << "the client still runs";
                return;
            }
            ASSERT_TRUE(Server().WaitForClients([](const auto& c) { return c.size() == 1 && c[0].loggedIn; }));
            ExpectIdle();
        }
        FAIL() << "no request reached the server";
    }

    // A request that the server holds: one entry on the loading stack.
    ParsedRequest HeldRequest(uint32_t code) {
        Hold(code);
        const int from = Server().RecordCount();
        Main().SendSimpleRequest(code, page->GetSafeHwnd(), 1);
        EXPECT_EQ(Main().GetStatusBar().LoadingCount(), 1);
        EXPECT_FALSE(Main().IsWindowEnabled());
        auto rec = Server().WaitForRequest(code, 5000, from);
        EXPECT_TRUE(rec && rec->request);
        return rec && rec->request ? *rec->request : ParsedRequest();
    }

    // The frames of a large table reply, as the server would send them.
    QList<QByteArray> ReplyFrames(const ParsedRequest& request, int rows, int channel, int fragmentBytes) {
        ResultSetBuilder t(QStringList{"id", "name"});
        for (int i = 0; i < rows; ++i) t.AddRow({QString::number(i), QStringLiteral("户%1").arg(i)});
        QList<QByteArray> frames;
        for (const QByteArray& p : ServerWire::Fragment(ServerWire::DataReply(request.handle, request.kind, request.code, t.ToWire()), channel, fragmentBytes))
            frames.push_back(ServerWire::Frame(p));
        return frames;
    }

    DrillPage* page = nullptr;
};

}  // namespace

TEST_F(MainWindowFaultDrill, ServerClosesInTheMiddleOfAReply) {
    // The reply goes on channel 2 in small fragments; after the reconnect the next reply on
    // that channel is a single fragment, which must not be appended to the cut one.
    ASSERT_NO_FATAL_FAILURE(Boot(6980, 2));
    const ParsedRequest request = HeldRequest(9101);
    const QList<QByteArray> frames = ReplyFrames(request, 3000, 2, 500);
    ASSERT_GT(frames.size(), 6);
    QByteArray cut;
    for (int i = 0; i < 5; ++i) cut += frames[i];
    cut += frames[5].left(100);
    ASSERT_TRUE(Server().SendRaw(client->ClientId(), cut));
    ASSERT_TRUE(Server().CloseClient(client->ClientId()));
    ASSERT_TRUE(WaitUntil([&] { return !Net().IsConnected(); }));
    ExpectIdle();
    EXPECT_TRUE(page->replies.empty());
    ExpectWorking();
}

TEST_F(MainWindowFaultDrill, ImpossibleLengthWordEndsTheLinkAndTheBusyState) {
    for (uint32_t word : {7001u, 3u}) {
        SCOPED_TRACE(word);
        ASSERT_NO_FATAL_FAILURE(Boot());
        HeldRequest(9102);
        ASSERT_TRUE(Server().SendRaw(client->ClientId(), U32(word) + QByteArray(7200, 'x')));
        ASSERT_TRUE(WaitUntil([&] { return !Net().IsConnected(); }));
        ExpectIdle();
        ExpectWorking();
        client.reset();
    }
}

TEST_F(MainWindowFaultDrill, GarbageAfterLoginNeverCrashesAndNeverSticks) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        ASSERT_NO_FATAL_FAILURE(Boot());
        MessageBoxHook boxes;  // a garbage login reply may show a box: answer it at once
        std::mt19937 rng(seed);
        QByteArray garbage;
        for (int i = 0; i < 60; ++i) {
            QByteArray bytes(int(rng() % 200), '\0');
            for (auto& ch : bytes) ch = char(rng());
            const uint32_t types[] = {0, 1, 2, 10, 11, 12, 20, 22, 30, 32, 80, 81, 82, 5, 42};
            const uint32_t type = types[rng() % 15];
            const uint32_t total = rng() % 2 ? uint32_t(bytes.size()) : rng() % 100000;
            garbage += FramedFragment(type, total, bytes);
        }
        ASSERT_TRUE(Server().SendRaw(client->ClientId(), garbage));
        // Then ordinary work: a held request, answered.
        const ParsedRequest request = HeldRequest(9103);
        ResultSetBuilder t(QStringList{"id"});
        t.AddRow({"1"});
        Server().SendReply(client->ClientId(), request, DevReply::Of(t));
        ExpectIdle();
        if (!Main().IsWindowVisible()) continue;  // a garbage re-login refusal ended the client
        ExpectWorking(true);
        client.reset();
    }
}

TEST_F(MainWindowFaultDrill, ReplyAfterAnUnfinishedMessageOnItsChannelStillEndsTheBusyState) {
    // The server starts a message on channel 0 and never finishes it (its first word says
    // broadcast); the next reply on that channel comes as one fragment and cannot be taken.
    // It must still count as answered.
    for (uint32_t first : {wire::MSG_BROADCAST, wire::MSG_LOGIN, wire::MSG_LOGIN_ASK, 11034u}) {
        SCOPED_TRACE(first);
        ASSERT_NO_FATAL_FAILURE(Boot());
        const ParsedRequest request = HeldRequest(9104);
        ASSERT_TRUE(Server().SendRaw(client->ClientId(), FramedFragment(0, 100000, U32(first) + QByteArray(60, '\0'))));
        ResultSetBuilder t(QStringList{"id"});
        t.AddRow({"1"});
        ASSERT_TRUE(Server().SendReply(client->ClientId(), request, DevReply::Of(t)));
        ExpectIdle();
        ExpectWorking();
        client.reset();
    }
}

TEST_F(MainWindowFaultDrill, ServerThatStopsReadingEndsInAReconnectNotAHang) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    Net().SetSendStallLimit(300);
    ASSERT_TRUE(Server().SetReading(client->ClientId(), false));
    const int stalled = client->ClientId();
    // Full-size requests until the stalled send gives up; that send's failure reconnects
    // (the server still accepts) and the new connection logs in again.
    MessageBoxHook boxes;
    QByteArray big(6900, 'q');
    RequestBlock block(1, page->GetSafeHwnd(), 9105);
    block.AddParam(big);
    int sent = 0;
    while (Net().IsConnected() && client->ClientId() == stalled) {
        ASSERT_LT(++sent, 100000) << "the server kept reading";
        Main().SendRequest(block);
        if (Server().Clients().size() > 1) break;
    }
    ASSERT_TRUE(Server().WaitForClients([&](const auto& c) {
        for (const auto& info : c)
            if (info.id != stalled && info.loggedIn) return true;
        return false;
    }, 10000));
    EXPECT_EQ(boxes.Count(), 0) << "the reconnect worked without a prompt";
    ExpectIdle();
    Server().SetReading(stalled, true);
    Server().CloseClient(stalled);
    ExpectWorking();
}

TEST_F(MainWindowFaultDrill, ServerDropsAndComesBackReconnectPromptAndReLogin) {
    ASSERT_NO_FATAL_FAILURE(Boot());
    HeldRequest(9106);
    Server().Stop();
    ASSERT_TRUE(WaitUntil([&] { return !Net().IsConnected(); }));
    ExpectIdle();
    {
        // Down: the next request finds no server and asks; "yes" keeps the client running.
        MessageBoxHook boxes;
        boxes.PushAnswer(IDYES);
        Main().SendSimpleRequest(7051, page->GetSafeHwnd(), 1);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络异常中断,请检查网络连接,是否等待?"));
        EXPECT_TRUE(Main().IsWindowVisible());
        ExpectIdle();
    }
    // Back (on a new port, which cfg.htm now names): the next request reconnects, the server
    // asks for the login and the stored user logs in again.
    ASSERT_TRUE(Server().Start());
    ASSERT_TRUE(IniProfile::WritePrivateProfileString("Svr", "port", QByteArray::number(Server().Port()), client->CfgPath()));
    ExpectWorking();
    auto login = Server().WaitForCode(wire::MSG_LOGIN);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->disposition, DevServer::Disposition::LoginAccepted);
}

TEST_F(MainWindowFaultDrill, ServerClosesWhileAReplyHandlerSendsItsFollowUp) {
    // Rounds vary the moment of the close against the handler's send: right behind the reply
    // (the follow-up may still be taken by the socket), or once the client has seen the end
    // (the follow-up's send fails and reconnects from inside the delivery).
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        ASSERT_NO_FATAL_FAILURE(Boot());
        MessageBoxHook boxes;
        boxes.PushAnswer(IDYES);
        Hold(9108);
        int followUps = 0;
        page->onReply = [&](const QByteArray& reply) {
            if (wire::ReadU32(reinterpret_cast<const uint8_t*>(reply.constData())) != 9107) return;
            if (round % 2) {
                WaitUntil([&] { return Server().Clients().isEmpty(); });
            }
            ++followUps;
            Main().SendSimpleRequest(9108, page->GetSafeHwnd(), 1);
            Main().SendSimpleRequest(9108, page->GetSafeHwnd(), 1);
        };
        const ParsedRequest request = HeldRequest(9107);
        ResultSetBuilder t(QStringList{"id"});
        t.AddRow({"1"});
        Server().SetFragmentBytes(1 + round * 7);
        ASSERT_TRUE(Server().SendReply(client->ClientId(), request, DevReply::Of(t)));
        ASSERT_TRUE(Server().CloseClient(client->ClientId()));
        ASSERT_TRUE(WaitUntil([&] { return followUps == 1; }));
        ExpectIdle();
        page->onReply = nullptr;
        Server().ClearHandler(9108);
        Server().SetFragmentBytes(ServerWire::kMaxFragmentBytes);
        EXPECT_TRUE(Main().IsWindowVisible());
        ExpectWorking();
        client.reset();
    }
}
