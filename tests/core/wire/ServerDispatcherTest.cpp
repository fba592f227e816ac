// The server-message dispatcher fed by a real connection to the stand-in server: frames come
// over loopback TCP, through NetClient's receive thread, into the dispatcher on the GUI thread.
#include "ServerDispatcher.h"

#include "App.h"
#include "DevServer.h"
#include "NetClient.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "ServerWire.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <zlib.h>

#include <functional>
#include <memory>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::U32;

uint32_t U32AtOffset(const QByteArray& b, int offset) {
    return wire::ReadU32(reinterpret_cast<const uint8_t*>(b.constData()) + offset);
}

// One fragment payload: header (type, total, two words) and the bytes.
using testutil::Fragment;

QByteArray Deflate(const QByteArray& bytes) {
    uLongf size = compressBound(uLong(bytes.size()));
    QByteArray out(qsizetype(size), '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.constData()),
             uLong(bytes.size()));
    out.resize(qsizetype(size));
    return out;
}

// A data reply with a header of our choosing around a zlib stream.
QByteArray ReplyMessage(HWND target, uint32_t announced, uint32_t code, const QByteArray& stream) {
    return U32(ServerWire::kDataReplyWord) + U32(target) + U32(1) + U32(0) + U32(announced) + U32(code) + stream;
}

// Bytes that zlib cannot shrink, so that a reply of n bytes needs n / 6980 fragments.
QByteArray NoisePattern(int n, int seed = 0) {
    QByteArray b(n, '\0');
    uint32_t x = 2463534242u + uint32_t(seed) * 7919u;
    for (int i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b[i] = char(x & 0xFF);
    }
    return b;
}

// A window that records what the dispatcher delivers to it.
class Receiver : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        const auto* bytes = reinterpret_cast<const char*>(wParam);
        if (msg == WM_NET_REPLY) {
            replies.push_back(QByteArray(bytes, int(lParam)));
            reloads.push_back(IsTakingReload());
            if (onReply) onReply(wParam, lParam);
        } else if (msg == WM_NET_BROADCAST) {
            broadcasts.push_back(QByteArray(bytes, int(lParam)));
        }
        return 0;
    }
    std::vector<QByteArray> replies;
    std::vector<bool> reloads;  // per reply: its request was marked to keep the typing
    std::vector<QByteArray> broadcasts;
    std::function<void(WPARAM, LPARAM)> onReply;
};

class RecordingHost : public ServerDispatcher::Host {
public:
    void OnServerLoginAsk() override { ++loginAsks; }
    void OnServerLoginReply(const uint8_t* message, int length) override {
        loginReplies.push_back(QByteArray(reinterpret_cast<const char*>(message), length));
    }
    std::vector<HWND> BroadcastTargets() override { return targets; }
    void OnDataReplyDone() override { ++done; }

    int loginAsks = 0;
    int done = 0;
    std::vector<QByteArray> loginReplies;
    std::vector<HWND> targets;
};

// Passes every frame of the connection to the dispatcher, as the main window does.
class FrameWindow : public Wnd {
public:
    explicit FrameWindow(ServerDispatcher& d) : dispatcher(d) {}
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
        if (msg == WM_NET_DATA) {
            ++frames;
            dispatched += dispatcher.Dispatch(*reinterpret_cast<const NetDataInfo*>(lParam));
        }
        return 0;
    }
    ServerDispatcher& dispatcher;
    int frames = 0;
    int dispatched = 0;
};

class ServerDispatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.Start());
        sockaddr_in addr{};
        ASSERT_TRUE(ParseIPv4("127.0.0.1", &addr));
        addr.sin_port = htons(server.Port());
        ASSERT_TRUE(net.Connect(addr, frameWnd.GetSafeHwnd()));
        ASSERT_TRUE(server.WaitForClientCount(1));
        client = server.Clients().front().id;
        // The server asks for the login as soon as the connection is made.
        ASSERT_TRUE(WaitUntil([&] { return host.loginAsks == 1; }));
    }

    // Sends the payloads as frames, then a login ask on channel 8 as a marker, and waits for
    // the marker: everything before it has been through the dispatcher.
    void SendAndSettle(const std::vector<QByteArray>& payloads) {
        const int asks = host.loginAsks;
        for (const auto& p : payloads) ASSERT_TRUE(server.SendFrame(client, p));
        ASSERT_TRUE(server.SendMessage(client, ServerWire::LoginAsk(), 8));
        ASSERT_TRUE(WaitUntil([&] { return host.loginAsks == asks + 1; }));
    }

    void SendMessageAndSettle(const QByteArray& message, int channel) {
        const int asks = host.loginAsks;
        ASSERT_TRUE(server.SendMessage(client, message, channel));
        ASSERT_TRUE(server.SendMessage(client, ServerWire::LoginAsk(), 8));
        ASSERT_TRUE(WaitUntil([&] { return host.loginAsks == asks + 1; }));
    }

    DevServer server;
    RecordingHost host;
    ServerDispatcher dispatcher{host};
    FrameWindow frameWnd{dispatcher};
    NetClient net;
    int client = 0;
};

}  // namespace

TEST_F(ServerDispatcherTest, DataReplyReachesTheWindowAsCodeAndInflatedResult) {
    Receiver page;
    ResultSetBuilder table({"id", "名称"});
    table.AddRow({"7", "张明"}).AddRow({"9", "李华"});
    const QByteArray result = table.ToWire();
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, result), 0);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(U32AtOffset(page.replies[0], 0), 7051u);
    EXPECT_EQ(page.replies[0].mid(4), result);
    EXPECT_EQ(host.done, 1) << "one loading entry popped";
}

TEST_F(ServerDispatcherTest, EmptyResultDeliversOnlyTheCode) {
    Receiver page;
    LPARAM length = -1;
    page.onReply = [&](WPARAM, LPARAM l) { length = l; };
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 32034, QByteArray()), 0);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(U32AtOffset(page.replies[0], 0), 32034u);
    EXPECT_EQ(host.done, 1);
}

TEST_F(ServerDispatcherTest, LargeReplyInManyFragmentsOnEveryChannel) {
    Receiver page;
    const QByteArray result = NoisePattern(300000, 3);  // dozens of fragments
    for (int channel : {0, 1, 2, 3, 8}) {
        page.replies.clear();
        SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 16024 + channel, result), channel);
        ASSERT_EQ(page.replies.size(), 1u) << "channel " << channel;
        EXPECT_EQ(U32AtOffset(page.replies[0], 0), uint32_t(16024 + channel));
        EXPECT_TRUE(page.replies[0].mid(4) == result) << "channel " << channel;
        EXPECT_EQ(dispatcher.Collected(channel), 0) << "the channel is empty between messages";
    }
    EXPECT_EQ(host.done, 5);
}

TEST_F(ServerDispatcherTest, SmallFragmentsUsePartsZeroOneAndTwo) {
    Receiver page;
    ASSERT_TRUE(server.SetFragmentBytes(7));
    const QByteArray result = ResultSetBuilder({"id"}).AddRow({"1"}).ToWire();
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 51024, result), 2);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].mid(4), result);
}

TEST_F(ServerDispatcherTest, PartOneAndTwoOnAnEmptyChannelAreCollected) {
    Receiver page;
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, "abc");
    const uint32_t total = uint32_t(message.size());
    // A single part 2 whose total equals its own length is a whole message.
    SendAndSettle({Fragment(2, total, message)});
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].mid(4), QByteArray("abc"));
    // Part 1 then part 2 without a part 0: the part 1 starts the collection.
    SendAndSettle({Fragment(31, total, message.left(10)), Fragment(32, total, message.mid(10))});
    ASSERT_EQ(page.replies.size(), 2u);
    EXPECT_EQ(page.replies[1].mid(4), QByteArray("abc"));
    EXPECT_EQ(frameWnd.dispatched, 2 + 3) << "two replies and three login asks";
}

TEST_F(ServerDispatcherTest, InterleavedChannelsAreReassembledApart) {
    Receiver a, b;
    const QByteArray ma = ServerWire::DataReply(a.GetSafeHwnd(), 1, 111, NoisePattern(4000, 1));
    const QByteArray mb = ServerWire::DataReply(b.GetSafeHwnd(), 1, 222, NoisePattern(5000, 2));
    const auto fa = ServerWire::Fragment(ma, 1, 1500);
    const auto fb = ServerWire::Fragment(mb, 2, 1300);
    ASSERT_GE(fa.size(), 3);
    ASSERT_GE(fb.size(), 3);
    std::vector<QByteArray> payloads;
    for (qsizetype i = 0; i < std::max(fa.size(), fb.size()); ++i) {
        if (i < fb.size()) payloads.push_back(fb[i].mid(4));
        if (i < fa.size()) payloads.push_back(fa[i].mid(4));
    }
    SendAndSettle(payloads);
    ASSERT_EQ(a.replies.size(), 1u);
    ASSERT_EQ(b.replies.size(), 1u);
    EXPECT_EQ(a.replies[0].mid(4), NoisePattern(4000, 1));
    EXPECT_EQ(b.replies[0].mid(4), NoisePattern(5000, 2));
    EXPECT_EQ(host.done, 2);
}

TEST_F(ServerDispatcherTest, FragmentsOfOtherTypesChangeNoBuffer) {
    Receiver page;
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, NoisePattern(3000));
    const uint32_t total = uint32_t(message.size());
    // A message begun on channel 0; the bad types between its parts must not touch it.
    std::vector<QByteArray> payloads = {Fragment(0, total, message.left(100))};
    const uint32_t badTypes[] = {5, 9, 42, 83, 43, 90, 100, 0xFFFFFFFFu, 0x80000000u, uint32_t(-10)};
    for (uint32_t type : badTypes) payloads.push_back(Fragment(type, total, message.mid(100, 50)));
    SendAndSettle(payloads);
    EXPECT_EQ(dispatcher.Collected(0), 100);
    for (int ch : {1, 2, 3, 8}) EXPECT_EQ(dispatcher.Collected(ch), 0);
    EXPECT_EQ(host.done, 0);
    SendAndSettle({Fragment(2, total, message.mid(100))});
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].mid(4), NoisePattern(3000));
}

TEST_F(ServerDispatcherTest, PayloadShorterThanTheFragmentHeaderIsIgnored) {
    SendAndSettle({QByteArray(), QByteArray(15, '\x02')});
    for (int ch : {0, 1, 2, 3, 8}) EXPECT_EQ(dispatcher.Collected(ch), 0);
    EXPECT_EQ(host.done, 0);
    EXPECT_EQ(frameWnd.frames, 1 + 3);
}

TEST_F(ServerDispatcherTest, WrongTotalDiscardsTheMessageAndStillCountsTheReply) {
    Receiver page;
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, "abc");
    const uint32_t total = uint32_t(message.size());
    // The last part announces more than was collected.
    SendAndSettle({Fragment(10, total + 5, message.left(8)), Fragment(12, total + 5, message.mid(8))});
    EXPECT_TRUE(page.replies.empty());
    EXPECT_EQ(dispatcher.Collected(1), 0) << "what was collected is dropped";
    EXPECT_EQ(host.done, 1) << "the busy state must not stick";
    // A login ask with a wrong total is dropped without popping anything.
    SendAndSettle({Fragment(12, 99, ServerWire::LoginAsk())});
    EXPECT_EQ(host.done, 1);
    // The channel works again.
    SendAndSettle({Fragment(12, total, message)});
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(host.done, 2);
}

TEST_F(ServerDispatcherTest, ChannelCollectingMoreThanItsTotalIsDiscardedOnce) {
    Receiver page;
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, NoisePattern(2000));
    const uint32_t total = uint32_t(message.size());
    // The header claims 30 bytes, the fragments carry far more; the rest of that message is
    // skipped up to its last part and counted once.
    std::vector<QByteArray> payloads = {Fragment(20, 30, message.left(20)), Fragment(21, 30, message.mid(20, 40)),
                                        Fragment(21, 30, message.mid(60, 40)), Fragment(22, 30, message.mid(100))};
    SendAndSettle(payloads);
    EXPECT_TRUE(page.replies.empty());
    EXPECT_EQ(dispatcher.Collected(2), 0);
    EXPECT_EQ(host.done, 1);
    SendAndSettle({Fragment(20, total, message.left(700)), Fragment(22, total, message.mid(700))});
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].mid(4), NoisePattern(2000));
    EXPECT_EQ(host.done, 2);
}

TEST_F(ServerDispatcherTest, TotalBeyondTheLimitIsNeverCollected) {
    Receiver page;
    dispatcher.SetReplyLimit(10000);
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, NoisePattern(100));
    SendAndSettle({Fragment(30, 2000000000u, message.left(50)), Fragment(31, 2000000000u, message.mid(50))});
    EXPECT_EQ(dispatcher.Collected(3), 0);
    EXPECT_EQ(host.done, 1);
}

TEST_F(ServerDispatcherTest, ReplyInflatingBeyondItsAnnouncedLengthIsNotDelivered) {
    Receiver page;
    const QByteArray result = NoisePattern(5000);
    // Announced 4000, inflates to 5000.
    SendMessageAndSettle(ReplyMessage(page.GetSafeHwnd(), 4000, 7051, Deflate(result)), 0);
    EXPECT_TRUE(page.replies.empty());
    EXPECT_EQ(host.done, 1);
    // Announced exactly: delivered.
    SendMessageAndSettle(ReplyMessage(page.GetSafeHwnd(), 5000, 7051, Deflate(result)), 0);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].mid(4), result);
    // Announced more than it inflates to: delivered with its real length.
    SendMessageAndSettle(ReplyMessage(page.GetSafeHwnd(), 9000, 7051, Deflate(result)), 0);
    ASSERT_EQ(page.replies.size(), 2u);
    EXPECT_EQ(page.replies[1].size(), 4 + 5000);
    // After a large reply the buffer is larger than a small announced length; the limit is
    // still the announced length.
    SendMessageAndSettle(ReplyMessage(page.GetSafeHwnd(), 100, 7051, Deflate(NoisePattern(200))), 0);
    EXPECT_EQ(page.replies.size(), 2u);
    EXPECT_EQ(host.done, 4);
}

TEST_F(ServerDispatcherTest, BrokenOrShortRepliesAreDroppedAndCounted) {
    Receiver page;
    const HWND h = page.GetSafeHwnd();
    struct Case {
        const char* what;
        QByteArray message;
    } cases[] = {
        {"not a zlib stream", ReplyMessage(h, 100, 7051, "this is no zlib stream")},
        {"cut-off stream", ReplyMessage(h, 5000, 7051, Deflate(NoisePattern(5000)).left(40))},
        {"no stream at all", ReplyMessage(h, 0, 7051, QByteArray())},
        {"23 bytes", ReplyMessage(h, 0, 7051, QByteArray()).left(23)},
        {"4 bytes", U32(5555)},
        {"2 bytes", QByteArray("\x01\x02", 2)},
    };
    int expected = 0;
    for (const auto& c : cases) {
        SendMessageAndSettle(c.message, 3);
        ++expected;
        EXPECT_TRUE(page.replies.empty()) << c.what;
        EXPECT_EQ(host.done, expected) << c.what;
    }
}

TEST_F(ServerDispatcherTest, AnnouncedLengthAboveTheLimitIsDiscarded) {
    Receiver page;
    dispatcher.SetReplyLimit(64 * 1024);
    const QByteArray big = NoisePattern(64 * 1024 + 1);
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, big), 1);
    EXPECT_TRUE(page.replies.empty());
    EXPECT_EQ(host.done, 1);
    EXPECT_LT(dispatcher.InflateCapacity(), 64 * 1024) << "nothing was reserved for it";
    // A huge announced length with a tiny stream allocates nothing either.
    SendMessageAndSettle(ReplyMessage(page.GetSafeHwnd(), 0xFFFFFFF0u, 7051, Deflate("x")), 1);
    EXPECT_EQ(host.done, 2);
    EXPECT_LT(dispatcher.InflateCapacity(), 64 * 1024);
    // At the limit: delivered.
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, big.left(64 * 1024)), 1);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_EQ(page.replies[0].size(), 4 + 64 * 1024);
}

TEST_F(ServerDispatcherTest, ReplyForAClosedWindowIsDroppedAndCounted) {
    HWND gone;
    {
        Receiver page;
        gone = page.GetSafeHwnd();
    }
    Receiver later;  // a window made afterwards never gets the old handle
    EXPECT_NE(later.GetSafeHwnd(), gone);
    SendMessageAndSettle(ServerWire::DataReply(gone, 1, 7051, "abc"), 0);
    EXPECT_TRUE(later.replies.empty());
    EXPECT_EQ(host.done, 1);
    SendMessageAndSettle(ServerWire::DataReply(0, 1, 7051, "abc"), 0);
    EXPECT_EQ(host.done, 2);
}

TEST_F(ServerDispatcherTest, BroadcastRelayRelabelsChatLinesAfterTheFirstWindow) {
    Receiver w1, w2, w3;
    host.targets = {w1.GetSafeHwnd(), w2.GetSafeHwnd(), w3.GetSafeHwnd()};
    const QByteArray say = U32(wire::MSG_CHAT_SAY) + QByteArray("line one");
    EXPECT_EQ(server.PushBroadcast(say), 0) << "not logged in yet: the server relays nothing";
    SendMessageAndSettle(ServerWire::Broadcast(8, 0, say), 0);
    ASSERT_EQ(w1.broadcasts.size(), 1u);
    ASSERT_EQ(w2.broadcasts.size(), 1u);
    ASSERT_EQ(w3.broadcasts.size(), 1u);
    EXPECT_EQ(U32AtOffset(w1.broadcasts[0], 0), wire::MSG_CHAT_SAY);
    EXPECT_EQ(U32AtOffset(w2.broadcasts[0], 0), wire::MSG_CHAT_SAY_COPY);
    EXPECT_EQ(U32AtOffset(w3.broadcasts[0], 0), wire::MSG_CHAT_SAY_COPY);
    for (const auto* w : {&w1, &w2, &w3}) EXPECT_EQ(w->broadcasts[0].mid(4), QByteArray("line one"));

    const QByteArray echo = U32(wire::MSG_CHAT_ECHO) + QByteArray("receipt");
    SendMessageAndSettle(ServerWire::Broadcast(8, 0, echo), 2);
    for (const auto* w : {&w1, &w2, &w3}) {
        ASSERT_EQ(w->broadcasts.size(), 2u);
        EXPECT_EQ(w->broadcasts[1], echo);
    }
    EXPECT_EQ(host.done, 0) << "broadcasts are no data replies";
}

TEST_F(ServerDispatcherTest, BroadcastWithNoWindowOrTooShortReachesNobody) {
    Receiver w1;
    SendMessageAndSettle(ServerWire::Broadcast(8, 0, U32(wire::MSG_CHAT_SAY) + "x"), 0);  // no targets
    host.targets = {w1.GetSafeHwnd()};
    // 51 bytes: the header and three bytes of an inner code.
    SendMessageAndSettle(ServerWire::Broadcast(8, 0, QByteArray("\x0b\x04\x00", 3)), 0);
    EXPECT_TRUE(w1.broadcasts.empty());
    // 52 bytes: exactly the inner code.
    SendMessageAndSettle(ServerWire::Broadcast(8, 0, U32(wire::MSG_CHAT_SAY)), 0);
    ASSERT_EQ(w1.broadcasts.size(), 1u);
    EXPECT_EQ(w1.broadcasts[0], U32(wire::MSG_CHAT_SAY));
    EXPECT_EQ(host.done, 0);
}

TEST_F(ServerDispatcherTest, LoginRepliesGoToTheHostShortOnesAreDropped) {
    SendMessageAndSettle(ServerWire::LoginRefused("no"), 0);
    ASSERT_EQ(host.loginReplies.size(), 1u);
    EXPECT_EQ(host.loginReplies[0], ServerWire::LoginRefused("no"));
    SendMessageAndSettle(U32(wire::MSG_LOGIN) + QByteArray("\x01\x00\x00", 3), 0);  // 7 bytes
    EXPECT_EQ(host.loginReplies.size(), 1u);
    EXPECT_EQ(host.done, 0);
}

TEST_F(ServerDispatcherTest, DeliveredBlockSurvivesAFrameDispatchedInsideItsHandler) {
    // A reply handler may run a nested event loop in which another frame is dispatched; the
    // block being delivered must stay as it was.
    Receiver page, other;
    const QByteArray first = NoisePattern(20000, 5);
    const QByteArray inner = ServerWire::DataReply(other.GetSafeHwnd(), 1, 999, NoisePattern(90000, 6));
    bool intact = false;
    page.onReply = [&](WPARAM w, LPARAM l) {
        const QByteArray before(reinterpret_cast<const char*>(w), int(l));
        for (const auto& frame : ServerWire::Fragment(inner, 0, 6980)) {
            const QByteArray payload = frame.mid(4);
            dispatcher.Dispatch(reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()));
        }
        intact = QByteArray(reinterpret_cast<const char*>(w), int(l)) == before;
    };
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 111, first), 0);
    ASSERT_EQ(page.replies.size(), 1u);
    EXPECT_TRUE(intact);
    ASSERT_EQ(other.replies.size(), 1u);
    EXPECT_EQ(other.replies[0].mid(4), NoisePattern(90000, 6));
    EXPECT_EQ(host.done, 2);
    // Both channel 0 and the inflate buffer are usable afterwards.
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 112, "ok"), 0);
    ASSERT_EQ(page.replies.size(), 2u);
    EXPECT_EQ(page.replies[1].mid(4), QByteArray("ok"));
}

TEST_F(ServerDispatcherTest, ResetDropsPartialMessages) {
    Receiver page;
    const QByteArray message = ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, NoisePattern(3000));
    SendAndSettle({Fragment(0, uint32_t(message.size()), message.left(500))});
    EXPECT_EQ(dispatcher.Collected(0), 500);
    dispatcher.Reset();
    EXPECT_EQ(dispatcher.Collected(0), 0);
    // A one-part message after the reset is whole again.
    SendMessageAndSettle(message, 0);
    ASSERT_EQ(page.replies.size(), 1u);
}

TEST_F(ServerDispatcherTest, LargeReplyBufferIsReleasedAfterDeliverySmallOnesAreReused) {
    Receiver page;
    const QByteArray small = NoisePattern(20000);
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, small), 1);
    ASSERT_EQ(page.replies.size(), 1u);
    const int kept = dispatcher.InflateCapacity();
    EXPECT_GE(kept, 20000 + 5) << "an ordinary reply's block stays for the next one";

    const QByteArray big = NoisePattern(3 * ServerDispatcher::kKeepCapacity);
    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, big), 1);
    ASSERT_EQ(page.replies.size(), 2u);
    EXPECT_EQ(page.replies[1].mid(4), big) << "delivered whole before the block goes";
    EXPECT_LE(dispatcher.InflateCapacity(), ServerDispatcher::kKeepCapacity);
    EXPECT_EQ(dispatcher.Collected(1), 0);

    SendMessageAndSettle(ServerWire::DataReply(page.GetSafeHwnd(), 1, 7051, small), 1);
    ASSERT_EQ(page.replies.size(), 3u);
    EXPECT_EQ(page.replies[2].mid(4), small);
    EXPECT_EQ(host.done, 3);
}

// Each reply ends the oldest request of its window and code in flight and carries that
// request's mark, whatever else is in flight for other codes and windows; a reply that no
// request awaits is a load.
TEST_F(ServerDispatcherTest, EachReplyCarriesTheMarkOfItsOwnRequest) {
    Receiver page;
    Receiver other;
    const auto sent = [&](const Receiver& to, uint32_t code, bool keep) {
        RequestBlock block(1, to.GetSafeHwnd(), code);
        block.AddParam("1005");
        if (keep) block.KeepTyping();
        dispatcher.RequestSent(block.Data(), block.Size(), block.KeepsTyping());
    };
    sent(page, 7051, false);  // a load
    sent(page, 7051, true);   // a reload of the same code behind it
    sent(page, 7052, true);
    sent(other, 7051, true);
    sent(page, 7051, false);
    EXPECT_EQ(dispatcher.Marks().InFlight(), 5u);
    const HWND h = page.GetSafeHwnd();
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7052, "a"), 0);
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7051, "b"), 1);
    SendMessageAndSettle(ServerWire::DataReply(other.GetSafeHwnd(), 1, 7051, "c"), 2);
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7051, "d"), 0);
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7051, "e"), 0);
    EXPECT_EQ(page.reloads, (std::vector<bool>{true, false, true, false}));
    EXPECT_EQ(other.reloads, std::vector<bool>{true});
    EXPECT_EQ(dispatcher.Marks().InFlight(), 0u);
    // Not awaited (a second answer, or one after the marks were forgotten): a load.
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7052, "f"), 0);
    sent(page, 7051, true);
    dispatcher.Reset();
    EXPECT_EQ(dispatcher.Marks().InFlight(), 0u);
    SendMessageAndSettle(ServerWire::DataReply(h, 1, 7051, "g"), 0);
    EXPECT_EQ(page.reloads, (std::vector<bool>{true, false, true, false, false, false}));
    EXPECT_FALSE(page.IsTakingReply()) << "outside a delivery";
}

// A reply that is not delivered (unreadable, too large, cut short, on a channel holding another
// message, for a window that is gone) still ends its own request: the next reply of that
// window and code carries the next request's mark, and no entry is left behind.
TEST_F(ServerDispatcherTest, DroppedRepliesStillEndTheirOwnRequests) {
    dispatcher.SetReplyLimit(10000);
    Receiver page;
    const HWND h = page.GetSafeHwnd();
    const uint32_t code = 7051;
    const QByteArray message = ServerWire::DataReply(h, 1, code, NoisePattern(2000));
    const uint32_t total = uint32_t(message.size());
    const QByteArray held = ServerWire::DataReply(h, 1, 7099, NoisePattern(3000));
    const QByteArray broken = ReplyMessage(h, 100, code, "this is no zlib stream");
    const QByteArray tooLarge = ReplyMessage(h, 20000, code, Deflate("x"));
    struct Case {
        const char* what;
        std::vector<QByteArray> payloads;
        int requestsEnded;  // the dropped reply's and, where one was held, the held one's
    } cases[] = {
        {"not a zlib stream", {Fragment(2, uint32_t(broken.size()), broken)}, 1},
        {"announced above the limit", {Fragment(12, uint32_t(tooLarge.size()), tooLarge)}, 1},
        {"the last part announces more than collected",
         {Fragment(10, total + 5, message.left(8)), Fragment(12, total + 5, message.mid(8))}, 1},
        {"more collected than announced",
         {Fragment(20, 30, message.left(20)), Fragment(21, 30, message.mid(20, 40)), Fragment(22, 30, message.mid(60))}, 1},
        {"total beyond the limit", {Fragment(30, 2000000000u, message.left(50)), Fragment(32, 2000000000u, message.mid(50))}, 1},
        {"a whole reply behind an unfinished one",
         {Fragment(0, uint32_t(held.size()), held.left(100)), Fragment(2, total, message)}, 2},
    };
    for (const auto& c : cases) {
        page.reloads.clear();
        dispatcher.Reset();
        if (c.requestsEnded == 2) {
            RequestBlock first(1, h, 7099);
            dispatcher.RequestSent(first.Data(), first.Size(), true);
        }
        RequestBlock marked(1, h, code);
        dispatcher.RequestSent(marked.Data(), marked.Size(), true);
        RequestBlock load(1, h, code);
        dispatcher.RequestSent(load.Data(), load.Size(), false);
        const int done = host.done;
        SendAndSettle(c.payloads);
        EXPECT_EQ(host.done, done + c.requestsEnded) << c.what;
        EXPECT_TRUE(page.reloads.empty()) << c.what;
        EXPECT_EQ(dispatcher.Marks().InFlight(), 1u) << c.what;
        SendMessageAndSettle(ServerWire::DataReply(h, 1, code, "ok"), 3);
        EXPECT_EQ(page.reloads, std::vector<bool>{false}) << c.what << ": the load's own reply";
        EXPECT_EQ(dispatcher.Marks().InFlight(), 0u) << c.what;
    }
    // A window that is gone gets no reply; its marks go with the next request sent.
    auto gone = std::make_unique<Receiver>();
    RequestBlock toGone(1, gone->GetSafeHwnd(), code);
    dispatcher.RequestSent(toGone.Data(), toGone.Size(), true);
    const HWND goneHandle = gone->GetSafeHwnd();
    gone.reset();
    RequestBlock next(1, h, code);
    dispatcher.RequestSent(next.Data(), next.Size(), false);
    EXPECT_EQ(dispatcher.Marks().InFlight(), 1u);
    SendMessageAndSettle(ServerWire::DataReply(goneHandle, 1, code, "late"), 0);
    SendMessageAndSettle(ServerWire::DataReply(h, 1, code, "ok"), 0);
    EXPECT_EQ(page.reloads, (std::vector<bool>{false, false}));
    EXPECT_EQ(dispatcher.Marks().InFlight(), 0u);
}
