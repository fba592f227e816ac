// Fault drills against the stand-in server, through the real connection: the server closes in
// the middle of a reply, sends impossible length words or garbage, stops reading, goes away and
// comes back, or closes while a reply handler sends its follow-up request. The client must
// never crash, hang or deadlock, and must be able to connect and log in again afterwards.
#include "DevServer.h"
#include "NetBuffer.h"
#include "NetClient.h"
#include "RawWireClient.h"
#include "ServerWire.h"
#include "TestUtil.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

using testutil::WaitUntil;

namespace {


uint32_t U32At(const uint8_t* p) { return wire::ReadU32(p); }

// A small client on the real connection: it reassembles the server's fragments per channel,
// answers the login ask, and inflates data replies. Requests in flight are counted as the
// busy state counts them: one up per request sent, one down per data reply that arrives or
// when the connection is found broken.
class DrillClient : public Wnd {
public:
    struct Reply {
        uint32_t code = 0;
        uint32_t handle = 0;
        QByteArray result;
    };

    bool Connect(uint16_t port) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (auto& [channel, buffer] : channels) buffer->Clear();
        loggedIn = false;
        return net.Connect(addr, GetSafeHwnd());
    }

    bool SendPayload(QByteArray payload) {
        wire::Scramble(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()), wire::kDefaultScrambleMask);
        return net.Send(payload.constData(), int(payload.size()));
    }
    bool SendLogin() {
        QByteArray block(wire::kLoginBlock, '\0');
        block.replace(0, 5, "10001");
        block.replace(50, 3, "517");
        return SendPayload(RawWireClient::U32(wire::MSG_LOGIN) + block);
    }
    // A request for the code; the reply comes back to this window's handle.
    bool SendRequest(uint32_t code) {
        ++inFlight;
        const QByteArray block = RawWireClient::SimpleBlock(1, GetSafeHwnd(), code, 10001);
        if (SendPayload(RawWireClient::U32(wire::MSG_REQUEST) + QByteArray(wire::kRequestFiller, '\0') + block)) return true;
        // Not sent: the request is not in flight; the connection is checked by the caller.
        --inFlight;
        return false;
    }

    // The connection was found broken: nothing that was asked will come back.
    void Broken() { inFlight = 0; }

    LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
        if (msg != WM_NET_DATA) return 0;
        ++frames;
        const auto* info = reinterpret_cast<const NetDataInfo*>(lParam);
        if (info->length < wire::kFragmentHeader) return 0;
        const uint32_t type = U32At(info->data);
        const uint32_t channel = type / 10, part = type % 10;
        auto it = channels.find(channel);
        if (it == channels.end() || part > 2) return 0;
        NetBuffer& buf = *it->second;
        if (part == 0) buf.Clear();
        if (!buf.Append(info->data + wire::kFragmentHeader, info->length - wire::kFragmentHeader)) return 0;
        if (part != 2) return 0;
        if (U32At(info->data + 4) != uint32_t(buf.Used())) {
            buf.Clear();
            ++dropped;
            return 0;
        }
        Deliver(buf.Data(), buf.Used());
        buf.Clear();
        return 0;
    }

    NetClient net;
    std::map<uint32_t, std::unique_ptr<NetBuffer>> channels = [] {
        std::map<uint32_t, std::unique_ptr<NetBuffer>> m;
        for (uint32_t c : {0u, 1u, 2u, 3u, 8u}) m[c] = std::make_unique<NetBuffer>();
        return m;
    }();
    bool loggedIn = false;
    int asks = 0;
    int frames = 0;
    int dropped = 0;
    int inFlight = 0;
    std::vector<Reply> replies;
    std::function<void(const Reply&)> onReply;

private:
    void Deliver(const uint8_t* m, int n) {
        if (n < 4) return;
        const uint32_t code = U32At(m);
        if (code == wire::MSG_LOGIN_ASK) {
            ++asks;
            SendLogin();
            return;
        }
        if (code == wire::MSG_LOGIN) {
            loggedIn = n >= 8 && U32At(m + 4) != 0;
            return;
        }
        if (code == wire::MSG_BROADCAST || n < wire::kReplyHeader) return;
        Reply r;
        r.handle = U32At(m + 4);
        r.code = U32At(m + 20);
        const uint32_t length = U32At(m + 16);
        if (inFlight > 0) --inFlight;
        if (length > 64u * 1024 * 1024) return;
        QByteArray out(qsizetype(length) + 1, '\0');
        uLongf outLen = uLongf(out.size());
        if (uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen, m + 24, uLong(n - 24)) != Z_OK) return;
        out.resize(qsizetype(outLen));
        r.result = out;
        replies.push_back(r);
        if (onReply) onReply(r);  // a copy: the handler may run events that deliver more
    }
};

class FaultDrillTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data_, &error)) << error.toStdString();
        StartServer(0);
    }

    void StartServer(uint16_t port) {
        DevServer::Options options;
        options.port = port;
        options.fragmentBytes = 1000;
        options.channel = 2;
        server_ = std::make_unique<DevServer>(data_, options);
        QString error;
        ASSERT_TRUE(server_->Start(&error)) << error.toStdString();
    }

    // Connected and logged in; returns the server's id of the connection.
    int LogIn(DrillClient& client) {
        const int before = server_->RecordCount();
        EXPECT_TRUE(client.Connect(server_->Port()));
        EXPECT_TRUE(WaitUntil([&] { return client.loggedIn; }));
        int id = -1;
        server_->WaitForClients([&](const QList<DevServer::ClientInfo>& list) {
            for (const auto& c : list)
                if (c.loggedIn) id = c.id;
            return id > 0;
        });
        EXPECT_TRUE(server_->WaitForCode(wire::MSG_LOGIN, 5000, before));
        return id;
    }

    // The connection works: a request is answered with the sample table.
    void ExpectWorking(DrillClient& client) {
        const size_t before = client.replies.size();
        ASSERT_TRUE(client.SendRequest(7051));
        ASSERT_TRUE(WaitUntil([&] { return client.replies.size() == before + 1; }));
        EXPECT_EQ(client.replies.back().code, 7051u);
        EXPECT_EQ(client.replies.back().handle, client.GetSafeHwnd());
        EXPECT_FALSE(client.replies.back().result.isEmpty());
        EXPECT_EQ(client.inFlight, 0);
    }

    // The connection has ended on the client's side and the server has let it go; what was
    // asked is given up, as the main window does when it finds the link broken.
    void ExpectEnded(DrillClient& client) {
        ASSERT_TRUE(WaitUntil([&] { return !client.net.IsConnected(); }));
        EXPECT_TRUE(server_->WaitForClientCount(0));
        EXPECT_FALSE(client.SendRequest(7051)) << "a closed connection sends nothing";
        client.Broken();
        EXPECT_EQ(client.inFlight, 0);
    }

    // The frames of a data reply as the server would send them.
    QList<QByteArray> ReplyFrames(uint32_t handle, uint32_t code, int rows) {
        ResultSetBuilder t(QStringList{"id", "name"});
        for (int i = 0; i < rows; ++i) t.AddRow({QString::number(i), QStringLiteral("row %1").arg(i)});
        QList<QByteArray> frames;
        for (const QByteArray& p : ServerWire::Fragment(ServerWire::DataReply(handle, 1, code, t.ToWire()), 2, 1000))
            frames.push_back(ServerWire::Frame(p));
        return frames;
    }

    DataSet data_;
    std::unique_ptr<DevServer> server_;
};

QByteArray Word(uint32_t v) { return RawWireClient::U32(v); }

}  // namespace

TEST_F(FaultDrillTest, ServerClosesInTheMiddleOfAReply) {
    struct Case {
        const char* name;
        int frames;    // whole frames of the reply sent before the close
        int extra;     // and this many bytes of the next frame
    } cases[] = {
        {"after the first fragment", 1, 0},
        {"inside a length word", 2, 2},
        {"inside a fragment header", 3, 10},
        {"inside a fragment's bytes", 4, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DrillClient client;
        const int id = LogIn(client);
        ASSERT_GT(id, 0);
        server_->SetHandler(9001, [](const ParsedRequest&) { return DevReply::NoReply(); });
        ASSERT_TRUE(client.SendRequest(9001));
        ASSERT_TRUE(server_->WaitForRequest(9001));
        const QList<QByteArray> frames = ReplyFrames(client.GetSafeHwnd(), 9001, 2000);
        ASSERT_GT(frames.size(), c.frames + 1);
        QByteArray bytes;
        for (int i = 0; i < c.frames; ++i) bytes += frames[i];
        bytes += frames[c.frames].left(c.extra);
        ASSERT_TRUE(server_->SendRaw(id, bytes));
        ASSERT_TRUE(server_->CloseClient(id));
        ExpectEnded(client);
        EXPECT_TRUE(client.replies.empty()) << "a cut reply is never delivered";

        // Reconnected, the next replies arrive whole, whatever the cut reply left behind.
        server_->ClearHandler(9001);
        LogIn(client);
        ExpectWorking(client);
        server_->ClearRecords();
    }
}

TEST_F(FaultDrillTest, ImpossibleLengthWordEndsTheConnectionAndTheClientComesBack) {
    for (uint32_t word : {7001u, 3u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        DrillClient client;
        const int id = LogIn(client);
        ExpectWorking(client);
        const int frames = client.frames;
        ASSERT_TRUE(server_->SendRaw(id, Word(word) + QByteArray(7100, 'z')));
        ExpectEnded(client);
        EXPECT_EQ(client.frames, frames) << "nothing of the bad frame is handed on";
        LogIn(client);
        ExpectWorking(client);
    }
}

TEST_F(FaultDrillTest, GarbageAfterLoginNeverCrashes) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        DrillClient client;
        const int id = LogIn(client);
        // Frames of plausible size with random payloads (random fragment types, totals and
        // reply headers), then raw noise.
        QByteArray garbage;
        for (int i = 0; i < 40; ++i) {
            QByteArray payload(int(rng() % 300), '\0');
            for (auto& ch : payload) ch = char(rng());
            if (payload.size() >= 4 && rng() % 2) {
                // A valid fragment type so that reassembly and delivery see it.
                const uint32_t types[] = {0, 1, 2, 10, 12, 22, 32, 80, 82};
                const uint32_t t = types[rng() % 9];
                for (int b = 0; b < 4; ++b) payload[b] = char(t >> (8 * b));
            }
            garbage += ServerWire::Frame(payload);
        }
        QByteArray noise(5000, '\0');
        for (auto& ch : noise) ch = char(rng());
        garbage += noise;
        ASSERT_TRUE(server_->SendRaw(id, garbage));
        // Either the noise ends the connection or it is still waiting for the rest of a frame;
        // the server closing settles it.
        ASSERT_TRUE(server_->CloseClient(id));
        ExpectEnded(client);
        LogIn(client);
        ExpectWorking(client);
    }
}

TEST_F(FaultDrillTest, ServerThatStopsReadingBreaksTheLinkAfterTheBoundedWait) {
    server_->Stop();
    DevServer::Options options;
    options.socketBufferBytes = 4096;
    server_ = std::make_unique<DevServer>(data_, options);
    ASSERT_TRUE(server_->Start());
    DrillClient client;
    client.net.SetSendStallLimit(300);
    const int id = LogIn(client);
    ASSERT_TRUE(server_->SetReading(id, false));
    // Full-size requests until the socket takes no more; the stalled send gives up, closes
    // the connection and returns.
    int sent = 0;
    QByteArray payload = Word(wire::MSG_REQUEST) + QByteArray(wire::kRequestFiller, '\0') +
                         RawWireClient::RequestBlock(1, client.GetSafeHwnd(), 9002, {QByteArray(6900, 'q')});
    while (client.SendPayload(payload)) {
        ++sent;
        ASSERT_LT(sent, 100000) << "the server kept reading";
    }
    EXPECT_FALSE(client.net.IsConnected());
    client.Broken();
    EXPECT_TRUE(server_->SetReading(id, true) || server_->Clients().isEmpty());
    EXPECT_TRUE(server_->WaitForClientCount(0, 10000));
    LogIn(client);
    ExpectWorking(client);
}

TEST_F(FaultDrillTest, ServerDropsAndComesBackOnTheSamePort) {
    DrillClient client;
    LogIn(client);
    ExpectWorking(client);
    const uint16_t port = server_->Port();
    server_->Stop();
    ASSERT_TRUE(WaitUntil([&] { return !client.net.IsConnected(); }));
    EXPECT_FALSE(client.SendRequest(7051));
    EXPECT_FALSE(client.Connect(port)) << "nobody listens while the server is down";
    EXPECT_FALSE(client.net.IsConnected());

    StartServer(port);
    ASSERT_EQ(server_->Port(), port);
    LogIn(client);
    ExpectWorking(client);
}

TEST_F(FaultDrillTest, ServerClosesWhileTheReplyHandlerSendsItsFollowUp) {
    // Each round: the reply comes, the server closes right behind it, and the reply's handler
    // sends the follow-up request on a connection that is going or gone. Rounds vary the
    // moment of the close against the handler's send.
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        DrillClient client;
        const int id = LogIn(client);
        server_->SetHandler(9003, [](const ParsedRequest&) { return DevReply::NoReply(); });
        bool followUpSent = false, handled = false;
        client.onReply = [&](const DrillClient::Reply& r) {
            if (r.code != 9003) return;
            handled = true;
            followUpSent = client.SendRequest(9004);
            if (!followUpSent && !client.net.IsConnected()) client.Broken();
        };
        ASSERT_TRUE(client.SendRequest(9003));
        const auto request = server_->WaitForRequest(9003);
        ASSERT_TRUE(request);
        ResultSetBuilder t(QStringList{"id"});
        t.AddRow({"1"});
        // The reply goes out in small fragments; the close follows it at once, or a little
        // later, as the round says.
        server_->SetFragmentBytes(1 + round * 50);
        ASSERT_TRUE(server_->SendReply(id, *request->request, DevReply::Of(t)));
        if (round % 2) ASSERT_TRUE(server_->CloseClient(id));
        ASSERT_TRUE(WaitUntil([&] { return handled; }));
        if (round % 2 == 0) ASSERT_TRUE(server_->CloseClient(id));
        ASSERT_TRUE(WaitUntil([&] { return !client.net.IsConnected(); }));
        client.Broken();
        EXPECT_EQ(client.inFlight, 0);
        server_->SetFragmentBytes(1000);
        server_->ClearHandler(9003);
        LogIn(client);
        ExpectWorking(client);
    }
}

TEST_F(FaultDrillTest, HandlerThatReconnectsWhenItsFollowUpFailsKeepsWorking) {
    // The follow-up fails because the server has already gone; the handler reconnects from
    // inside its own delivery and the new connection logs in and answers.
    DrillClient client;
    const int id = LogIn(client);
    server_->SetHandler(9005, [](const ParsedRequest&) { return DevReply::NoReply(); });
    int reconnects = 0;
    client.onReply = [&](const DrillClient::Reply& r) {
        if (r.code != 9005) return;
        ASSERT_TRUE(WaitUntil([&] { return server_->Clients().isEmpty(); }));
        // The peer's end may not be noticed by the first send; keep sending until it is.
        for (int i = 0; i < 50 && client.SendRequest(9006); ++i) {
        }
        EXPECT_FALSE(client.net.IsConnected());
        client.Broken();
        ++reconnects;
        EXPECT_TRUE(client.Connect(server_->Port()));
    };
    ASSERT_TRUE(client.SendRequest(9005));
    const auto request = server_->WaitForRequest(9005);
    ASSERT_TRUE(request);
    ResultSetBuilder t(QStringList{"id"});
    ASSERT_TRUE(server_->SendReply(id, *request->request, DevReply::Of(t)));
    ASSERT_TRUE(server_->CloseClient(id));
    ASSERT_TRUE(WaitUntil([&] { return reconnects == 1 && client.loggedIn; }));
    client.onReply = nullptr;
    server_->ClearHandler(9005);
    ExpectWorking(client);
}
