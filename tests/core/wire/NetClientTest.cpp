/*
 * Runs NetClient against a TestPeer over real loopback TCP and judges it by what the peer receives
 * and what a notify window is told. A frame travels from the peer's Send through the client's
 * receive thread to the GUI thread, where FrameSink records it as a WM_NET_DATA message. That last
 * step needs running events, so the choice of wait decides the outcome: WaitUntil lets frames be
 * delivered, SpinUntil holds them back. Tests that look for extra or late frames run events once
 * more before they compare. Connections are accepted before a test asks for the client's
 * descriptor, which is found through the port the peer saw.
 */
#include "NetClient.h"

#include "TestPeer.h"
#include "TestUtil.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <QCoreApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

using testutil::WaitUntil;

namespace {

using testutil::U32;

// The length word counts its own four bytes: "first" goes out with 9, an empty payload with 4, and
// 6996 bytes with 7000, the largest frame used here.
QByteArray Frame(const QByteArray& payload) { return U32(uint32_t(payload.size() + 4)) + payload; }

// Bytes depend on both position and seed, so a shifted, cut or swapped frame compares unequal.
// With seed 0 the bytes start 1, 32, 63; as 31 is odd, the sequence repeats only after 256 bytes.
QByteArray Pattern(int n, int seed = 0) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char((i * 31 + seed * 17 + 1) & 0xFF);
    return b;
}

// Receives WM_NET_DATA and records every frame.
class FrameSink : public Wnd {
public:
    // Runs on the GUI thread, once for each frame. The bytes are copied into a QByteArray, so the
    // records stay readable after the handler has returned.
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg != WM_NET_DATA) return 0;
        const auto* info = reinterpret_cast<const NetDataInfo*>(lParam);
        EXPECT_EQ(wParam, 0u);
        frames.push_back(QByteArray(reinterpret_cast<const char*>(info->data), int(info->length)));
        sockets.push_back(info->socket);
        reserved.push_back(info->reserved);
        // Called last, when the frame is already in the vectors: a callback that closes or
        // reconnects the client, or counts the frames, sees the current one included.
        if (onFrame) onFrame(*info);
        return 0;
    }
    std::vector<QByteArray> frames;
    std::vector<SOCKET> sockets;
    std::vector<uint32_t> reserved;
    // Optional; when empty, frames are only recorded. It runs inside the delivery, so it can act
    // on the client in the middle of a hand-over.
    std::function<void(const NetDataInfo&)> onFrame;
};

// Bytes that arrived in the socket and were not read yet.
int Unread(int fd) {
    // A failed ioctl gives -1, which never equals the 0 that callers wait for, so a bad descriptor
    // cannot pass as a drained socket.
    int n = -1;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

// Waits without running the GUI thread's events (so no frame can be handed over meanwhile).
bool SpinUntil(const std::function<bool()>& pred, int timeoutMs = 5000) {
    // The predicate may depend only on other threads or the kernel, since whatever needs GUI
    // events stands still here. It is asked once more after the deadline, so a change during the
    // last sleep still counts.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > until) return pred();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

sockaddr_in UnusedLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel pick a free one at bind, and getsockname then writes the
    // chosen number into addr.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);  // nothing listens there now: a connect is refused
    return addr;
}

// The entries are links such as those of sockets and pipes, whose targets are not real paths; QDir
// lists them only with the System filter. The descriptor used for the listing may be counted too,
// so results are for comparing with each other, not as absolute numbers.
int OpenDescriptors() {
    return int(QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size());
}

// Connects the client to the peer with the sink as notify window, and waits for the accept.
bool ConnectAndAccept(NetClient& client, FrameSink& sink, TestPeer& peer) {
    // Connect can succeed before the peer has accepted, because the kernel completes the handshake
    // by itself. The peer's ClientPort is used only after this wait.
    if (!client.Connect(peer.Address(), sink.GetSafeHwnd())) return false;
    return WaitUntil([&] { return peer.Accepted(); });
}

// Members are destroyed in reverse order, so the client goes before the sink whose window it
// notifies. A peer local to a test body is gone before both.
class NetClientTest : public ::testing::Test {
protected:
    bool ConnectTo(TestPeer& peer) { return ConnectAndAccept(client, sink, peer); }
    // The client's own socket of its connection to the peer.
    static int ClientSocket(const TestPeer& peer) { return TestPeer::LocalSocketByPort(peer.ClientPort()); }

    FrameSink sink;
    NetClient client;
};

}  // namespace

// Success fills in the family and the address and nothing else; failure must leave the whole
// structure as it was.
TEST(ParseIPv4, AcceptsOnlyDottedQuads) {
    const char* good[] = {"127.0.0.1", "192.168.1.10", "0.0.0.0", "255.255.255.255"};
    for (const char* text : good) {
        sockaddr_in addr{};
        // Set before the call, so that a parser which cleared or overwrote the port would be
        // noticed.
        addr.sin_port = htons(4321);
        ASSERT_TRUE(ParseIPv4(text, &addr)) << text;
        EXPECT_EQ(addr.sin_family, AF_INET);
        EXPECT_EQ(addr.sin_port, htons(4321)) << "the port is left alone";
        char back[INET_ADDRSTRLEN];
        // Turning the address back into text checks the value and its network byte order in one
        // step.
        EXPECT_STREQ(inet_ntop(AF_INET, &addr.sin_addr, back, sizeof back), text);
    }
    // Some of these, such as "127.1" and "0x7f.0.0.1", are accepted by the looser inet_aton. The
    // last entry holds 14 bytes with a NUL after a valid address, so the parser has to respect the
    // array's length and not stop at the NUL.
    const QByteArray bad[] = {
        "", "localhost", "server.example.com", "1.2.3", "1.2.3.4.5", "256.0.0.1", " 127.0.0.1",
        "127.0.0.1 ", "127.1", "0x7f.0.0.1", "127.0.0.1:80", "::1", "-1.0.0.1",
        QByteArray("127.0.0.1\0junk", 14),
    };
    for (const QByteArray& text : bad) {
        sockaddr_in addr{};
        // A nonzero fill shows up even a field that was set to zero before the parser gave up.
        std::memset(&addr, 0x5C, sizeof addr);
        sockaddr_in before = addr;
        EXPECT_FALSE(ParseIPv4(text, &addr)) << text.toStdString();
        EXPECT_EQ(std::memcmp(&addr, &before, sizeof addr), 0) << "unchanged on failure";
    }
}

// Follows one client through a refused connect, a good one, and a refused one again. A refusal
// must neither spoil the next attempt nor leave the earlier connection standing.
TEST_F(NetClientTest, FailedConnectLeavesTheClientClosed) {
    const sockaddr_in refused = UnusedLoopbackPort();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Connect(refused, sink.GetSafeHwnd()));
    EXPECT_FALSE(client.IsConnected());
    EXPECT_FALSE(client.Send("x", 1));

    // The next attempt tries again.
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    EXPECT_TRUE(client.IsConnected());
    EXPECT_EQ(client.GetNotifyWindow(), sink.GetSafeHwnd());

    // A failed connect closes what was open before it.
    EXPECT_FALSE(client.Connect(refused, sink.GetSafeHwnd()));
    EXPECT_FALSE(client.IsConnected());
    // The peer has to see the end as well: IsConnected alone could turn false while the old socket
    // stayed open.
    EXPECT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }));
}

// Covers the smallest and the largest payload, each followed by one of another size, so bytes left
// over from a long frame would show in a shorter one behind it.
TEST_F(NetClientTest, DeliversFramesOfEverySizeInOrder) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    const std::vector<QByteArray> payloads = {
        Pattern(0), Pattern(1, 1), Pattern(6996, 2), Pattern(100, 3), Pattern(6996, 4), Pattern(5, 5),
    };
    QByteArray burst;
    for (const auto& p : payloads) burst += Frame(p);
    // The frames take 4, 5, 7000, 104, 7000 and 9 bytes, 14122 in all, so the two largest start at
    // offsets 9 and 7113.
    peer.Send(burst);  // one write: several frames arrive in one read
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == payloads.size(); }));
    // Found from outside, through the port the peer saw, and then compared with the socket number
    // that each message carried.
    const int fd = ClientSocket(peer);
    ASSERT_GE(fd, 0);
    for (size_t i = 0; i < payloads.size(); ++i) {
        EXPECT_EQ(sink.frames[i], payloads[i]) << "frame " << i;
        EXPECT_EQ(sink.sockets[i], fd);
        EXPECT_EQ(sink.reserved[i], 0u);
    }
    EXPECT_EQ(sink.frames[2].size(), 6996) << "a frame of exactly 7000 bytes";
    EXPECT_TRUE(client.IsConnected());
}

TEST_F(NetClientTest, TwoFramesInOneReadAreBothDeliveredInOrder) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    const int fd = ClientSocket(peer);
    std::vector<size_t> countsSeen;
    // The handler notes how many frames are recorded at each call. Counts of 1 and 2 mean one
    // message for each frame, and the second not recorded before the first was handled.
    sink.onFrame = [&](const NetDataInfo&) { countsSeen.push_back(sink.frames.size()); };
    peer.Send(Frame("first") + Frame("second"));
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 2; }));
    EXPECT_EQ(sink.frames[0], QByteArray("first"));
    EXPECT_EQ(sink.frames[1], QByteArray("second"));
    EXPECT_EQ(countsSeen, (std::vector<size_t>{1, 2}));
    EXPECT_EQ(Unread(fd), 0);
}

// Cuts the byte stream at chosen offsets, so the receiver must keep partial length words and
// partial payloads from one read to the next.
TEST(NetClientSplit, FramesAndLengthWordsSplitAcrossReads) {
    // Each chunk is in the client's socket and read before the next is sent; a frame is
    // delivered exactly when its last byte has been read.
    struct Case {
        const char* name;
        std::vector<QByteArray> payloads;
        std::vector<int> cuts;  // offsets in the stream where one chunk ends and the next starts
    } cases[] = {
        {"length word split 2+2", {Pattern(50)}, {2}},
        {"length word split 1+2+1", {Pattern(50)}, {1, 3, 4}},
        {"frame split in three reads", {Pattern(6996)}, {4, 3000, 6999}},
        {"frames straddling reads", {Pattern(10), Pattern(6996, 1), Pattern(20, 2)}, {17, 2014, 7015, 7018}},
        {"empty payload split", {Pattern(0), Pattern(3)}, {3, 5}},
    };
    // Each case gets its own peer, sink and client, so nothing half received carries over into the
    // next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer peer;
        FrameSink sink;
        NetClient client;
        ASSERT_TRUE(ConnectAndAccept(client, sink, peer));
        const int fd = TestPeer::LocalSocketByPort(peer.ClientPort());
        ASSERT_GE(fd, 0);

        QByteArray stream;
        std::vector<int> frameEnds;
        for (const auto& p : c.payloads) {
            stream += Frame(p);
            // Offset just behind each frame. For payloads of 10, 6996 and 20 bytes these are 14,
            // 7014 and 7038.
            frameEnds.push_back(int(stream.size()));
        }
        std::vector<int> cuts = c.cuts;
        // The end of the stream is the last cut, so the final chunk goes through the same checks
        // as the others.
        cuts.push_back(int(stream.size()));
        int from = 0;
        int actions = 0;
        for (int cut : cuts) {
            peer.Send(stream.mid(from, cut - from));
            ++actions;
            // Both halves are needed: an empty socket alone is also what one sees before the chunk
            // has been sent. Going on too early could merge two chunks into one read and lose the
            // split under test.
            ASSERT_TRUE(WaitUntil([&] { return peer.ActionsDone() == actions && Unread(fd) == 0; }));
            // A frame counts once its end is at or before the cut. With ends 14, 7014 and 7038,
            // the cuts 17, 2014, 7015, 7018 and 7038 give 1, 1, 2, 2 and 3 frames.
            size_t complete = 0;
            for (int end : frameEnds) complete += end <= cut ? 1 : 0;
            ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == complete; })) << "after byte " << cut;
            // Reaching the count is not enough; running events again would bring out a frame
            // delivered too early or twice.
            QCoreApplication::processEvents();
            EXPECT_EQ(sink.frames.size(), complete) << "after byte " << cut;
            from = cut;
        }
        ASSERT_EQ(sink.frames.size(), c.payloads.size());
        for (size_t i = 0; i < c.payloads.size(); ++i) EXPECT_EQ(sink.frames[i], c.payloads[i]);
        EXPECT_TRUE(client.IsConnected());
    }
}

// Valid words run from 4, the word's own size, to 7000. The list takes the nearest values outside,
// 3 and 7001, and large ones that turn negative when read as signed.
TEST(NetClientBadInput, LengthWordsThatCannotDescribeAFrameEndTheConnection) {
    const uint32_t words[] = {7001, 3, 0, 1, 65536, 0x80000000u, 0xFFFFFFFFu};
    for (uint32_t word : words) {
        SCOPED_TRACE(word);
        TestPeer peer;
        FrameSink sink;
        NetClient client;
        ASSERT_TRUE(client.Connect(peer.Address(), sink.GetSafeHwnd()));
        // The good frame in front must still arrive. The valid one behind must not, because after
        // a bad length the receiver has no way to tell where the next frame starts.
        peer.Send(Frame("ok") + U32(word) + QByteArray(16, 'x') + Frame("late"));
        ASSERT_TRUE(WaitUntil([&] { return !client.IsConnected(); }));
        EXPECT_TRUE(WaitUntil([&] { return peer.ClientClosed(); })) << "the peer sees the end";
        QCoreApplication::processEvents();
        ASSERT_EQ(sink.frames.size(), 1u);
        EXPECT_EQ(sink.frames[0], QByteArray("ok"));
        EXPECT_FALSE(client.Send("x", 1));
    }
}

// Whole frames received before the end are delivered and a partial one is dropped without notice.
// In the first case the word 100 promises 96 payload bytes, but only 50 come.
TEST(NetClientBadInput, PeerClosingMidFrameEndsTheConnectionCleanly) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::vector<QByteArray> delivered;
    } cases[] = {
        {"inside the payload", U32(100) + Pattern(50), {}},
        {"inside the length word", U32(100).left(2), {}},
        {"after a whole frame", Frame("whole") + U32(7000) + Pattern(6000), {"whole"}},
        {"between frames", Frame("a") + Frame("b"), {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestPeer peer;
        FrameSink sink;
        NetClient client;
        ASSERT_TRUE(client.Connect(peer.Address(), sink.GetSafeHwnd()));
        peer.Send(c.bytes);
        // The close follows the data directly, so the client must hand over what it has read
        // before it reports the connection as ended.
        peer.CloseConnection();
        ASSERT_TRUE(WaitUntil([&] { return !client.IsConnected(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(sink.frames, c.delivered);
        EXPECT_FALSE(client.Send("x", 1));
    }
}

TEST(NetClientBadInput, GarbageNeverCrashes) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SCOPED_TRACE(seed);
        // The fixed seeds give the same bytes in every run, so a failing seed can be repeated.
        std::mt19937 rng(seed);
        QByteArray garbage;
        // Plausible frames first, then noise: the frames arrive, the noise ends the connection.
        int plausible = int(rng() % 5);
        std::vector<QByteArray> expected;
        for (int i = 0; i < plausible; ++i) {
            // The remainder lies between 0 and 6996, which is the full range of valid payload
            // sizes.
            QByteArray p = Pattern(int(rng() % 6997), int(seed));
            expected.push_back(p);
            garbage += Frame(p);
        }
        QByteArray noise(40000, '\0');
        for (auto& ch : noise) ch = char(rng());
        // Byte 3 is the high byte of the little-endian word, so the word is at least 0x80000000
        // whatever the other three hold, and no noise can pass as a frame.
        noise[3] = char(0x80);  // make the first noise word an impossible length
        garbage += noise;

        TestPeer peer;
        FrameSink sink;
        NetClient client;
        ASSERT_TRUE(client.Connect(peer.Address(), sink.GetSafeHwnd()));
        peer.Send(garbage);
        ASSERT_TRUE(WaitUntil([&] { return !client.IsConnected(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(sink.frames, expected);
    }
}

TEST_F(NetClientTest, SendFramesUpToTheLimitAndRefusesLarger) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    struct Case { int n; bool sent; } cases[] = {
        {0, true}, {1, true}, {6996, true}, {6997, false}, {7000, false}, {-1, false}, {5, true},
    };
    QByteArray expected;
    for (const auto& c : cases) {
        // The raw size goes to Send, while the pattern is clamped to zero because a byte array of
        // -1 bytes makes no sense. The size is also the seed, so each payload has its own bytes.
        const QByteArray payload = Pattern(std::max(c.n, 0), c.n);
        EXPECT_EQ(client.Send(payload.constData(), c.n), c.sent ? TRUE : FALSE) << c.n;
        // Only accepted payloads are expected at the peer. The 5-byte one comes after three
        // refusals and shows that these left no stray bytes in the stream.
        if (c.sent) expected += Frame(payload);
    }
    EXPECT_TRUE(client.IsConnected()) << "a refused size has no side effects";
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().size() >= expected.size(); }));
    EXPECT_EQ(peer.Received(), expected);
    // The 6996-byte payload went out as one frame of exactly 7000 bytes, length word unscrambled.
    const QByteArray received = peer.Received();
    // The empty frame and the one-byte frame before it take 4 + 5 bytes, so the length word is at
    // 9 and the payload at 13.
    EXPECT_EQ(received.mid(9, 4), U32(7000));
    EXPECT_EQ(received.mid(13, 6996), Pattern(6996, 6996));

    client.Close();
    EXPECT_FALSE(client.Send("late", 4));
    EXPECT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }));
    EXPECT_EQ(peer.Received(), expected) << "nothing sent after Close";
}

// Two threads send through one client without any lock of their own, so keeping each frame in one
// piece is up to Send.
TEST_F(NetClientTest, ConcurrentSendersNeverInterleaveFrames) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    constexpr int kPerThread = 300;
    // Gives sizes from 1 to 6996, such as 1, 198 and 395 for the first three. No payload is empty,
    // so its first byte always names the sender, and the size can be checked against the frame's
    // number.
    auto length = [](int i) { return 1 + (i * 197) % 6996; };
    auto sender = [&](char tag) {
        for (int i = 0; i < kPerThread; ++i) {
            const QByteArray payload(length(i), tag);
            EXPECT_TRUE(client.Send(payload.constData(), int(payload.size())));
        }
    };
    std::thread a(sender, 'A');
    std::thread b(sender, 'B');
    a.join();
    b.join();
    // Each round adds one frame from both senders, each with a four-byte length word.
    qsizetype total = 0;
    for (int i = 0; i < kPerThread; ++i) total += 2 * (4 + length(i));
    ASSERT_TRUE(WaitUntil([&] { return peer.Received().size() >= total; }));
    const QByteArray stream = peer.Received();
    ASSERT_EQ(stream.size(), total);
    int next[2] = {0, 0};
    qsizetype off = 0;
    while (off < stream.size()) {
        ASSERT_LE(off + 4, stream.size());
        const uint32_t len = wire::ReadU32(reinterpret_cast<const uint8_t*>(stream.constData() + off));
        // The shortest frame here is 4 + 1 bytes. The check also keeps the subtraction below from
        // wrapping and makes sure the walk moves forward.
        ASSERT_GE(len, 5u);
        ASSERT_LE(off + qsizetype(len), stream.size());
        const QByteArray payload = stream.mid(off + 4, len - 4);
        const char tag = payload[0];
        ASSERT_TRUE(tag == 'A' || tag == 'B');
        EXPECT_EQ(payload, QByteArray(payload.size(), tag)) << "a frame mixed with another";
        // Counts the frames of this sender only. The two may alternate in any way, but the sizes
        // of one sender must follow its own sequence.
        int& i = next[tag - 'A'];
        EXPECT_EQ(int(len) - 4, length(i)) << "frames of one sender in order";
        ++i;
        off += len;
    }
    EXPECT_EQ(next[0], kPerThread);
    EXPECT_EQ(next[1], kPerThread);
}

TEST(NetClientStall, PeerThatStopsReadingBreaksTheLinkAfterTheBound) {
    TestPeer peer(4096);
    peer.SetReading(false);
    FrameSink sink;
    NetClient client;
    // Shortens the wait from the 30 s that the next test relies on, so that a stalled Send gives
    // up soon.
    client.SetSendStallLimit(200);
    ASSERT_TRUE(ConnectAndAccept(client, sink, peer));
    const QByteArray payload = Pattern(6996);
    int sent = 0;
    bool failed = false;
    // The limit only stops the loop if Send never fails; 100000 frames would be 700 MB, far more
    // than the socket buffers should hold.
    while (sent < 100000) {
        if (!client.Send(payload.constData(), int(payload.size()))) {
            failed = true;
            break;
        }
        ++sent;
    }
    ASSERT_TRUE(failed) << "the socket's buffers should have filled up";
    EXPECT_GT(sent, 0);
    EXPECT_FALSE(client.IsConnected()) << "a stalled link counts as broken";
    EXPECT_FALSE(client.Send("x", 1));

    // What went out before the stall is intact, and then the peer sees the end.
    peer.SetReading(true);
    ASSERT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }, 20000));
    const QByteArray stream = peer.Received();
    // At least, not exactly: the frame that failed may have gone out in part, and those bytes
    // follow the complete ones.
    ASSERT_GE(stream.size(), qsizetype(sent) * 7000);
    // All frames are 7000 bytes long, so frame i starts at i * 7000. Comparing one in 97 keeps the
    // check quick.
    for (int i = 0; i < sent; i += 97) {
        ASSERT_EQ(stream.mid(qsizetype(i) * 7000, 7000), Frame(payload)) << "frame " << i;
    }
}

TEST(NetClientStall, CloseEndsASendThatWaitsOnAStalledPeer) {
    TestPeer peer(4096);
    peer.SetReading(false);
    FrameSink sink;
    NetClient client;  // the full 30 s bound: only Close can end the wait in time
    ASSERT_TRUE(ConnectAndAccept(client, sink, peer));
    using Clock = std::chrono::steady_clock;
    // Kept as a plain tick count, so that the sender can store it and this thread can read it
    // atomically. Starting from now avoids seeing a stall before the first Send.
    std::atomic<int64_t> lastSuccess{Clock::now().time_since_epoch().count()};
    std::atomic<bool> finished{false};
    std::atomic<int> sent{0};
    std::thread sender([&] {
        const QByteArray payload = Pattern(6996);
        while (sent < 100000 && client.Send(payload.constData(), int(payload.size()))) {
            ++sent;
            lastSuccess = Clock::now().time_since_epoch().count();
        }
        finished = true;
    });
    // Stalled: no Send has come back for several retry periods.
    const bool stalled = SpinUntil([&] {
        // Half a second without a successful Send counts as stalled. A sender that has finished
        // ends the wait too, so an early failure is reported at once and not after 20 s.
        const auto since = Clock::now() - Clock::time_point(Clock::duration(lastSuccess.load()));
        return finished || since > std::chrono::milliseconds(500);
    }, 20000);
    EXPECT_TRUE(stalled);
    EXPECT_FALSE(finished) << "the send should still be waiting for the peer";
    client.Close();  // from the GUI thread, not held up by the send lock
    // The 5 s allowed here are well below the 30 s bound, so passing shows that Close ended the
    // wait and not the send's own limit.
    EXPECT_TRUE(SpinUntil([&] { return finished.load(); }));
    // Joined before the locals that the thread uses go out of scope.
    sender.join();
    EXPECT_GT(sent.load(), 0);
    EXPECT_FALSE(client.IsConnected());
}

TEST_F(NetClientTest, CloseInsideTheHandlerStopsFurtherFrames) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    // Closes the client from within the delivery of the first frame, while the two behind it may
    // already have been read from the socket.
    sink.onFrame = [&](const NetDataInfo&) { client.Close(); };
    peer.Send(Frame("one") + Frame("two") + Frame("three"));
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 1 && peer.ClientClosed(); }));
    EXPECT_FALSE(client.IsConnected());
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.frames, std::vector<QByteArray>{"one"});

    // The client is ready for the next connection.
    sink.onFrame = nullptr;
    TestPeer next;
    ASSERT_TRUE(ConnectTo(next));
    next.Send(Frame("hello"));
    // "one" is still recorded from the first connection, so the new frame is the second entry.
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 2; }));
    EXPECT_EQ(sink.frames[1], QByteArray("hello"));
}

// Replaces the connection while a frame of the old one is being handled, once through Close and
// once by Connect alone. The rest of the old connection must not touch the new one.
TEST(NetClientReconnect, ReconnectInsideTheHandlerKeepsTheNewConnectionWorking) {
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "Close then Connect" : "Connect alone");
        TestPeer oldPeer;
        TestPeer newPeer;
        FrameSink sink;
        NetClient client;
        bool reconnected = false;
        sink.onFrame = [&](const NetDataInfo&) {
            // Only the first frame reconnects; otherwise each frame from the new peer would start
            // another connection.
            if (reconnected) return;
            reconnected = true;
            if (closeFirst) client.Close();
            EXPECT_TRUE(client.Connect(newPeer.Address(), sink.GetSafeHwnd()));
        };
        ASSERT_TRUE(client.Connect(oldPeer.Address(), sink.GetSafeHwnd()));
        oldPeer.Send(Frame("old 1") + Frame("old 2"));
        ASSERT_TRUE(WaitUntil([&] { return newPeer.Accepted() && oldPeer.ClientClosed(); }));
        EXPECT_TRUE(client.IsConnected());

        newPeer.Send(Frame("new 1"));
        ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 2; }));
        EXPECT_EQ(sink.frames[0], QByteArray("old 1"));
        EXPECT_EQ(sink.frames[1], QByteArray("new 1")) << "the old connection's second frame is dropped";
        const int newFd = TestPeer::LocalSocketByPort(newPeer.ClientPort());
        EXPECT_EQ(sink.sockets[1], newFd);
        // The numbers must differ even after Close. If the old descriptor were released too early,
        // the new socket could get the same number and be mistaken for the old one.
        EXPECT_NE(sink.sockets[0], sink.sockets[1]);

        ASSERT_TRUE(client.Send("ping", 4));
        newPeer.Send(Frame("new 2"));
        // "ping" makes a frame of 4 + 4 = 8 bytes.
        ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 3 && newPeer.Received().size() >= 8; }));
        EXPECT_EQ(sink.frames[2], QByteArray("new 2"));
        EXPECT_EQ(newPeer.Received(), Frame("ping")) << "only our frame reached the new socket";
        EXPECT_TRUE(oldPeer.Received().isEmpty());
        EXPECT_FALSE(newPeer.ClientClosed());
        EXPECT_TRUE(client.IsConnected());
    }
}

TEST_F(NetClientTest, CloseWhileTheThreadWaitsForTheGuiThread) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    const int fd = ClientSocket(peer);
    ASSERT_GE(fd, 0);
    peer.Send(Frame("never handled"));
    // Without running events: the receive thread reads the frame and waits for the hand-over.
    ASSERT_TRUE(SpinUntil([&] { return peer.ActionsDone() == 1 && Unread(fd) == 0; }));
    // Called on the very thread that the receive thread is waiting for, so Close has to cancel the
    // hand-over; waiting for it to be handled would block both.
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    ASSERT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.frames.empty()) << "a cancelled hand-over delivers nothing";
    client.Close();  // harmless when closed
    EXPECT_FALSE(client.IsConnected());
}

// Here the receive thread sits in a read with nothing coming, so Close itself has to wake it.
TEST_F(NetClientTest, CloseWhileTheThreadWaitsForData) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    EXPECT_TRUE(client.IsConnected());
    client.Close();
    EXPECT_FALSE(client.IsConnected());
    EXPECT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }));
    EXPECT_FALSE(client.Send("x", 1));
}

TEST(NetClientLifetime, DestroyingTheClientWithAFramePendingDeliversNothing) {
    TestPeer peer;
    // Declared before the client, so the window still exists when the client is destroyed, and a
    // stray delivery would be recorded.
    FrameSink sink;
    auto client = std::make_unique<NetClient>();
    ASSERT_TRUE(client->Connect(peer.Address(), sink.GetSafeHwnd()));
    ASSERT_TRUE(WaitUntil([&] { return peer.Accepted(); }));
    const int fd = TestPeer::LocalSocketByPort(peer.ClientPort());
    peer.Send(Frame("pending"));
    // Once the socket is drained the receive thread has the frame, and as no events ran, it cannot
    // have been delivered.
    ASSERT_TRUE(SpinUntil([&] { return peer.ActionsDone() == 1 && Unread(fd) == 0; }));
    client.reset();  // joins the ended thread; must not hang
    ASSERT_TRUE(WaitUntil([&] { return peer.ClientClosed(); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.frames.empty());
}

TEST_F(NetClientTest, NotifyWindowTakesOverTheConnection) {
    TestPeer peer;
    ASSERT_TRUE(ConnectTo(peer));
    peer.Send(Frame("to the login dialog"));
    // The first frame has to be handled before the switch, or it might go to the new window.
    ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == 1; }));
    FrameSink mainWindow;
    client.SetNotifyWindow(mainWindow.GetSafeHwnd());
    EXPECT_EQ(client.GetNotifyWindow(), mainWindow.GetSafeHwnd());
    peer.Send(Frame("to the main window"));
    ASSERT_TRUE(WaitUntil([&] { return mainWindow.frames.size() == 1; }));
    EXPECT_EQ(mainWindow.frames[0], QByteArray("to the main window"));
    EXPECT_EQ(sink.frames.size(), 1u);
}

TEST(NetClientLifetime, ConnectionsLeaveNoDescriptorsBehind) {
    // Closed by us, ended by the peer, or left open for the next Connect to close.
    auto cycle = [](NetClient& client, FrameSink& sink, int mode) {
        TestPeer peer;
        ASSERT_TRUE(ConnectAndAccept(client, sink, peer));
        // The sink is shared by several cycles, so the test waits for one frame more than before
        // and not for a fixed number.
        const size_t before = sink.frames.size();
        peer.Send(Frame("x"));
        ASSERT_TRUE(WaitUntil([&] { return sink.frames.size() == before + 1; }));
        if (mode == 0) {
            client.Close();
        } else if (mode == 1) {
            peer.CloseConnection();
            ASSERT_TRUE(WaitUntil([&] { return !client.IsConnected(); }));
        }
    };
    {
        // One full cycle before counting, so that descriptors opened once on first use are part of
        // the starting number.
        NetClient warm;
        FrameSink sink;
        cycle(warm, sink, 0);
    }
    const int before = OpenDescriptors();
    {
        NetClient client;
        FrameSink sink;
        // Twelve cycles run each of the three endings four times. The last has mode 2, so it
        // leaves an open connection for the destructor to close.
        for (int i = 0; i < 12; ++i) cycle(client, sink, i % 3);
    }
    EXPECT_TRUE(WaitUntil([&] { return OpenDescriptors() == before; }))
        << OpenDescriptors() << " open, " << before << " before";
}
