// The stand-in server over real loopback sockets, driven by a bare client that frames and
// scrambles by hand.
#include "DevServer.h"

#include "Gbk.h"
#include "RawWireClient.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QRandomGenerator>
#include <QTimer>

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <zlib.h>

#include <cerrno>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using Disposition = DevServer::Disposition;
using U = RawWireClient;


// The offset is in bytes and nothing is checked against the size, so a caller has to know that
// offset + 4 bytes are there. Decode tests for 24 bytes before its first read.
uint32_t U32At(const QByteArray& b, int offset) {
    return wire::ReadU32(reinterpret_cast<const uint8_t*>(b.constData()) + offset);
}

using testutil::Gbk;

// A data reply taken apart by hand: header words, then the stream inflated with plain zlib.
struct DecodedReply {
    // Six words in wire order at offsets 0, 4, 8, 12, 16 and 20, which puts the compressed stream
    // at offset 24. length is the size the server claims for the inflated result, not the size of
    // the stream.
    uint32_t word = 0, handle = 0, word8 = 0, word12 = 0, length = 0, code = 0;
    // Sized by what zlib really produced, so Table can hold it against the claimed length.
    QByteArray result;
    bool inflated = false;
};

// Copies the six header words, then inflates what follows them. Nothing is asserted here: a
// message under 24 bytes comes back with zeros and inflated false, and it is the caller, often
// through Table, that turns this into a test failure.
DecodedReply Decode(const QByteArray& message) {
    DecodedReply r;
    if (message.size() < 24) return r;
    r.word = U32At(message, 0);
    r.handle = U32At(message, 4);
    r.word8 = U32At(message, 8);
    r.word12 = U32At(message, 12);
    r.length = U32At(message, 16);
    r.code = U32At(message, 20);
    // One byte more than the claimed length. A stream that inflates to exactly one byte too many
    // still fits and shows up as a size mismatch in Table; one that is longer still makes
    // uncompress fail. The extra byte also keeps the buffer from being empty when the length is 0.
    QByteArray out(qsizetype(r.length) + 1, '\0');
    uLongf outLen = uLongf(out.size());
    r.inflated = uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                            reinterpret_cast<const Bytef*>(message.constData()) + 24, uLong(message.size() - 24)) == Z_OK;
    // uncompress has put the real output size into outLen, so the spare byte is cut off again. A
    // 10-byte result is inflated into 11 bytes and trimmed back to 10.
    out.resize(qsizetype(outLen));
    r.result = out;
    return r;
}

// Checks a decoded reply and parses it into a table. The checks are EXPECT because gtest's ASSERT
// macros return without a value and so can't be used in a function that returns one; after a
// failure the caller goes on with whatever table came out.
ResultSetBuilder Table(const DecodedReply& r) {
    ResultSetBuilder t;
    EXPECT_TRUE(r.inflated);
    EXPECT_EQ(r.result.size(), qsizetype(r.length));
    EXPECT_TRUE(ResultSetBuilder::FromWire(r.result, &t));
    return t;
}

// Builds a chat body as the inner code followed by text, sender and addressee, in that order, each
// led by its length. The length counts GBK bytes, not characters: 张明 is written as 4. An empty
// string is a zero length word with nothing behind it, so ("spam", "x", "") takes 4 + 8 + 5 + 4 =
// 21 bytes.
QByteArray ChatBody(uint32_t inner, const QString& text, const QString& sender, const QString& addressee) {
    QByteArray body = U::U32(inner);
    for (const QString& s : {text, sender, addressee}) {
        const QByteArray g = Gbk(s);
        body += U::U32(uint32_t(g.size())) + g;
    }
    return body;
}

// gtest builds a new fixture for each test, so data_ is loaded afresh and a table replaced in one
// test is not seen by the next. The server is not started in SetUp, which lets a test change data_
// or choose options first.
class DevServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a data set
        // that failed to load.
        ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data_, &error)) << error.toStdString();
    }

    DevServer& Start() { return Start(DevServer::Options()); }
    // The reference points into server_ and lasts until the fixture ends or Start is called again,
    // which replaces the server. A failed start is reported by EXPECT, since a function returning
    // a reference can't use ASSERT, and the test then carries on.
    DevServer& Start(DevServer::Options options) {
        server_ = std::make_unique<DevServer>(data_, options);
        QString error;
        EXPECT_TRUE(server_->Start(&error)) << error.toStdString();
        return *server_;
    }

    // A raw client connected and logged in as 10001.
    std::unique_ptr<RawWireClient> LoggedIn(const QByteArray& number = "10001", const QByteArray& password = "517") {
        auto c = std::make_unique<RawWireClient>();
        EXPECT_TRUE(c->Connect(server_->Port()));
        // LogIn has to consume both the login ask and the login reply: the tests take the next
        // message they read as the answer to their own request.
        EXPECT_TRUE(c->LogIn(number, password));
        return c;
    }

    // The id the server gave the connection whose local port is the client's.
    int IdOf(const RawWireClient& c) {
        // On loopback the client's local port is the peer port the server sees, which makes it a
        // key both sides share. getsockname returns it in network byte order, hence ntohs before
        // the comparison.
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        getsockname(c.Fd(), reinterpret_cast<sockaddr*>(&addr), &len);
        const uint16_t port = ntohs(addr.sin_port);
        // Stays -1 if the wait gives up before the connection is listed, so a result above 0 means
        // it was found.
        int id = -1;
        // A client's connect can succeed before the server has accepted the connection, so one
        // look at the list might miss it. The predicate is tried until the port turns up, and
        // leaves the id behind as a side effect.
        server_->WaitForClients([&](const QList<DevServer::ClientInfo>& list) {
            for (const auto& info : list)
                if (info.peerPort == port) id = info.id;
            return id >= 0;
        });
        return id;
    }

    // Declared before server_ and therefore destroyed after it, so the data set outlives the
    // server that was built from it.
    DataSet data_;
    std::unique_ptr<DevServer> server_;
};

// Reads a bare fragment instead of a whole message so that the type and total words of the
// fragment header can be checked too.
TEST_F(DevServerTest, AsksForTheLoginOnConnect) {
    DevServer& server = Start();
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    const auto f = c.ReadFragment();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, 2u);  // channel 0, a single last part
    EXPECT_EQ(f->total, 4u);
    EXPECT_EQ(f->bytes, U::U32(1025));
    ASSERT_TRUE(server.WaitForClientCount(1));
    EXPECT_FALSE(server.Clients().first().loggedIn);
    // An employee of -1 stands for nobody logged in; the next test sees it become the number of
    // the accepted user.
    EXPECT_EQ(server.Clients().first().employee, -1);
}

// Compares the accepted login reply with bytes put together by hand, then looks at what the server
// recorded and at the state it keeps for the connection.
TEST_F(DevServerTest, GoodLoginByteForByte) {
    DevServer& server = Start();
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.ReadMessage());
    ASSERT_TRUE(c.SendLogin("10001", "517"));
    const auto f = c.ReadFragment();
    ASSERT_TRUE(f);
    // The record is a number word, two 50-byte fields, another word and two more 50-byte fields: 4
    // + 50 + 50 + 4 + 50 + 50 = 208. Each text is filled up with zeros to 50 bytes, so the 4 GBK
    // bytes of 张明 take 46 zeros and the 6 bytes of 营业所 take 44.
    QByteArray record = U::U32(10001) + QByteArray("\xD5\xC5\xC3\xF7") + QByteArray(46, '\0') +  // 张明
                        QByteArray("517") + QByteArray(47, '\0') + U::U32(101) +
                        Gbk(QStringLiteral(u"营业所")) + QByteArray(44, '\0') + Gbk(QStringLiteral(u"收费员")) + QByteArray(44, '\0');
    // Tests the hand-built expectation itself, so a wrong padding count is found here and not as
    // an unclear mismatch further down.
    ASSERT_EQ(record.size(), 208);
    const QByteArray expected = U::U32(1026) + U::U32(1) + record;
    EXPECT_EQ(f->type, 2u);
    EXPECT_EQ(f->total, uint32_t(expected.size()));
    EXPECT_EQ(f->bytes, expected);

    const auto r = server.WaitForCode(1026);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->disposition, Disposition::LoginAccepted);
    EXPECT_EQ(r->LoginNumber(), QByteArray("10001"));
    EXPECT_EQ(r->LoginPassword(), QByteArray("517"));
    // The recorded payload keeps its code word: 4 + 50 for the number + 50 for the password.
    // LoginNumber and LoginPassword return those fields without the zero padding.
    EXPECT_EQ(r->payload.size(), 104);
    ASSERT_TRUE(server.WaitForClients([](const QList<DevServer::ClientInfo>& l) { return l.size() == 1 && l[0].loggedIn; }));
    EXPECT_EQ(server.Clients().first().employee, 10001);
}

TEST_F(DevServerTest, RefusedLoginsByteForByteAndTheUserMayTryAgain) {
    DevServer& server = Start();
    // A refusal has the same code as an acceptance and differs in the second word, 0 instead of 1.
    // The GBK text that follows ends with one zero byte.
    const QByteArray refusal = U::U32(1026) + U::U32(0) + Gbk(DevServer::LoginRefusedText()) + QByteArray(1, '\0');
    // The number must match as a whole, so neither a tail nor a leading blank is forgiven, and a
    // password that is merely the beginning of the right one fails as well. The refusal is the
    // same in each case and does not tell which part was wrong.
    struct Case { const char* what; QByteArray number; QByteArray password; } cases[] = {
        {"wrong password", "10001", "518"},
        {"another user's password", "10002", "517"},
        {"unknown user", "99999", "517"},
        {"number with a tail", "10001x", "517"},
        {"number with a blank", " 10001", "517"},
        {"empty number", "", "517"},
        {"password prefix", "10002", "lh202"},
    };
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.ReadMessage());
    // All attempts go over one connection, which shows that a refusal does not close it.
    for (const auto& k : cases) {
        ASSERT_TRUE(c.SendLogin(k.number, k.password));
        const auto m = c.ReadMessage();
        ASSERT_TRUE(m) << k.what;
        EXPECT_EQ(m->bytes, refusal) << k.what;
    }
    // A login block cut short is refused the same way.
    ASSERT_TRUE(c.SendPayload(U::U32(1026) + QByteArray("10001") + QByteArray(45, '\0')));
    const auto shortReply = c.ReadMessage();
    ASSERT_TRUE(shortReply);
    EXPECT_EQ(shortReply->bytes, refusal);

    ASSERT_TRUE(c.SendLogin("10002", "lh2024"));
    const auto good = c.ReadMessage();
    ASSERT_TRUE(good);
    // Offset 4 holds the outcome and offset 8 the first word of the record, the employee number.
    EXPECT_EQ(U32At(good->bytes, 4), 1u);
    EXPECT_EQ(U32At(good->bytes, 8), 10002u);

    int refused = 0;
    for (const auto& r : server.Records()) refused += r.disposition == Disposition::LoginRefused;
    // The seven cases plus the block that was cut short make 8; the accepted login at the end must
    // not be counted.
    EXPECT_EQ(refused, int(std::size(cases)) + 1);
}

TEST_F(DevServerTest, HeartbeatIsRecordedAndNeverAnswered) {
    DevServer& server = Start();
    auto c = LoggedIn();
    ASSERT_TRUE(c->SendHeartbeat());
    ASSERT_TRUE(c->SendHeartbeat());
    ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 5, 7051, 10001)));
    // The first thing back is the reply to the request: the heartbeats got nothing.
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(Decode(m->bytes).code, 7051u);

    const auto hb = server.WaitForCode(1027);
    ASSERT_TRUE(hb);
    EXPECT_EQ(hb->payload, U::U32(1027));
    EXPECT_EQ(hb->disposition, Disposition::Recorded);
    // The search begins just past the first heartbeat's index. Without that start it would find
    // the same record again and prove nothing about the second one.
    EXPECT_TRUE(server.WaitForCode(1027, 5000, hb->index + 1));
}

TEST_F(DevServerTest, SimpleRequestIsParsedRecordedAndAnsweredFromTheDataSet) {
    DevServer& server = Start();
    auto c = LoggedIn();
    // The handle is a value unlikely to turn up by accident, so finding it in the reply and in the
    // record shows that it was carried through and not filled in.
    ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 0x00C0FFEE, 7051, 10001)));
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    const DecodedReply reply = Decode(m->bytes);
    EXPECT_EQ(reply.word, ServerWire::kDataReplyWord);
    EXPECT_EQ(reply.handle, 0x00C0FFEEu);
    EXPECT_EQ(reply.code, 7051u);
    const ResultSetBuilder table = Table(reply);
    EXPECT_EQ(table, data_.Table(7051)->Sections().first().table);
    // A check against a literal, beside the comparison with the data set: it would notice if both
    // tables were empty or their text had been decoded wrongly in the same way.
    EXPECT_EQ(table.Cell(0, 1), QStringLiteral(u"张明"));

    const auto r = server.WaitForRequest(7051);
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->request);
    EXPECT_EQ(r->disposition, Disposition::Answered);
    EXPECT_EQ(r->request->form, ParsedRequest::Form::Simple);
    EXPECT_EQ(r->request->kind, 1u);
    EXPECT_EQ(r->request->handle, 0x00C0FFEEu);
    EXPECT_EQ(r->request->employee, 10001);
    // A request payload is the code 11034, 28 zero bytes and then the block, which therefore
    // starts at offset 32. The record holds it unscrambled and without the frame's length word.
    EXPECT_EQ(r->payload, U::U32(11034) + QByteArray(28, '\0') + U::SimpleBlock(1, 0x00C0FFEE, 7051, 10001));
}

TEST_F(DevServerTest, ParametersReachTheHandlerByteForByte) {
    DevServer& server = Start();
    std::mutex lock;  // the handler runs on the server thread
    std::vector<ParsedRequest> seen;
    // The handler keeps a copy of the parsed request for the checks below and answers with the
    // number of parameters, so the reply also depends on what reached it.
    server.SetHandler(51134, [&](const ParsedRequest& r) {
        std::lock_guard guard(lock);
        seen.push_back(r);
        ResultSetBuilder t(QStringList{"id", "n"});
        t.AddRow({"1", QString::number(r.params.size())});
        return DevReply::Of(t);
    });
    auto c = LoggedIn();
    // Chosen for what might get changed on the way: GBK bytes in quotes, a doubled quote, an empty
    // value and plain text with blanks. The empty one must still count, so the reply says 4.
    const QList<QByteArray> params = {Gbk(QStringLiteral(u"'张明'")), "'it''s'", "", "2024-1-1 0:0:0"};
    ASSERT_TRUE(c->SendRequest(U::RequestBlock(2, 9, 51134, params)));
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    const ResultSetBuilder t = Table(Decode(m->bytes));
    EXPECT_EQ(t.CellGbk(0, 1), QByteArray("4"));
    // The vector is written on the server thread, so it is read under the same lock even though
    // the reply has already arrived.
    std::lock_guard guard(lock);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].form, ParsedRequest::Form::Params);
    EXPECT_EQ(seen[0].params, params);
    EXPECT_EQ(seen[0].kind, 2u);
    // Param counts from 1 and decodes GBK, whereas params is indexed from 0 and holds raw bytes:
    // Param(1) is the text of params[0].
    EXPECT_EQ(seen[0].Param(1), QStringLiteral(u"'张明'"));
}

// Changes channel and fragment size while the client stays connected; each new setting must hold
// for the very next reply. The last case sends one byte per fragment.
TEST_F(DevServerTest, SmallFragmentsUseParts012OnTheChosenChannel) {
    DevServer& server = Start();
    auto c = LoggedIn();
    struct Case { int channel; int fragment; } cases[] = {{3, 100}, {1, 37}, {8, 120}, {0, 64}, {2, 1}};
    for (const auto& k : cases) {
        ASSERT_TRUE(server.SetChannel(k.channel));
        ASSERT_TRUE(server.SetFragmentBytes(k.fragment));
        ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 3, 16024)));
        const auto m = c->ReadMessage();
        ASSERT_TRUE(m);
        // Division rounded up: 250 bytes in pieces of 100 give (250 + 99) / 100 = 3.
        const int expectedCount = int((m->bytes.size() + k.fragment - 1) / k.fragment);
        // With fewer than three fragments there would be no middle one, and part 1 would go
        // untested.
        ASSERT_GE(expectedCount, 3) << "the tree reply must need several fragments";
        ASSERT_EQ(m->fragments.size(), expectedCount);
        for (int i = 0; i < m->fragments.size(); ++i) {
            const auto& f = m->fragments[i];
            // Part 0 opens a message, 1 continues it and 2 ends it. Channel and part share one
            // number, channel * 10 + part, so channel 3 sends 30, 31, ..., 32 and channel 0 sends
            // 0, 1, ..., 2.
            const int part = i == 0 ? 0 : (i == expectedCount - 1 ? 2 : 1);
            EXPECT_EQ(f.type, uint32_t(k.channel * 10 + part)) << i;
            // Each fragment repeats the size of the whole message, not its own.
            EXPECT_EQ(f.total, uint32_t(m->bytes.size())) << i;
            EXPECT_LE(f.bytes.size(), k.fragment);
        }
        const ResultSetBuilder tree = Table(Decode(m->bytes));
        EXPECT_EQ(tree.ColumnCount(), 5);
        EXPECT_EQ(tree, data_.Table(16024)->Sections().first().table);
    }
    EXPECT_FALSE(server.SetChannel(4));
    EXPECT_FALSE(server.SetChannel(-1));
    EXPECT_FALSE(server.SetFragmentBytes(0));
    EXPECT_FALSE(server.SetFragmentBytes(ServerWire::kMaxFragmentBytes + 1));
    // The refused calls must leave the old setting alone: 2 is the channel of the last case in the
    // loop.
    EXPECT_EQ(server.Channel(), 2);
}

TEST_F(DevServerTest, ReplyLargerThanOneFrameIsSplitIntoFullFrames) {
    DevServer& server = Start();
    // Random cells barely compress, so the reply needs several 7000-byte frames.
    ResultSetBuilder big(QStringList{"id", "blob"});
    // A fixed seed gives the same blobs on each run, so the compressed size and the number of
    // frames don't vary between runs.
    QRandomGenerator rng(20240601);
    for (int i = 0; i < 50; ++i) {
        QByteArray blob(1000, '\0');
        for (auto& b : blob) b = char(rng.bounded(256));
        big.AddRowGbk({QByteArray::number(i), blob});
    }
    // The handler refers to big itself, so big has to stay alive for as long as a request for
    // 90004 can arrive.
    server.SetHandler(90004, [&](const ParsedRequest&) { return DevReply::Of(big); });
    auto c = LoggedIn();
    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 90004)));
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    // 50 rows of 1000 bytes are 50000 bytes, a little over 7 times the 6980 that fit in one frame.
    // Asking for 6 leaves some room for what compression saves.
    ASSERT_GE(m->fragments.size(), 6);
    EXPECT_EQ(m->fragments.first().type, 0u);
    EXPECT_EQ(m->fragments.last().type, 2u);
    for (int i = 0; i < m->fragments.size(); ++i) {
        const auto& f = m->fragments[i];
        if (i > 0 && i + 1 < m->fragments.size()) EXPECT_EQ(f.type, 1u);
        EXPECT_EQ(f.total, uint32_t(m->bytes.size()));
        // Every frame but the last is a full 7000 bytes: length word, header, 6980 bytes.
        if (i + 1 < m->fragments.size()) EXPECT_EQ(f.bytes.size() + 16 + 4, wire::kMaxFrame);
        else EXPECT_LE(f.bytes.size() + 16 + 4, wire::kMaxFrame);
    }
    // The blobs contain arbitrary byte values, so equality also shows that cells pass through the
    // table format, zlib and the reassembly unchanged.
    EXPECT_EQ(Table(Decode(m->bytes)), big);
}

// A message that fits in one fragment is marked as a last part, never as a first one: the types
// here are 2, 12, 22, 32 and 82.
TEST_F(DevServerTest, OneFragmentMessageIsASinglePart2OnEveryChannel) {
    DevServer& server = Start();
    auto c = LoggedIn();
    for (int channel : {0, 1, 2, 3, 8}) {
        ASSERT_TRUE(server.SetChannel(channel));
        ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
        const auto m = c->ReadMessage();
        ASSERT_TRUE(m);
        ASSERT_EQ(m->fragments.size(), 1) << channel;
        EXPECT_EQ(m->fragments[0].type, uint32_t(channel * 10 + 2));
        EXPECT_EQ(m->fragments[0].total, uint32_t(m->bytes.size()));
        EXPECT_EQ(m->channel, channel);
        EXPECT_EQ(Decode(m->bytes).code, 7051u);
    }
}

// The configured channel applies to data replies only, while the configured fragment size applies
// to the login reply as well: 216 bytes leave as four pieces of 50 and one of 16, all on channel
// 0.
TEST_F(DevServerTest, LoginExchangeStaysOnChannel0) {
    DevServer::Options options;
    options.channel = 3;
    options.fragmentBytes = 50;
    DevServer& server = Start(options);
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    const auto ask = c.ReadMessage();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->fragments.size(), 1);
    EXPECT_EQ(ask->fragments[0].type, 2u);
    ASSERT_TRUE(c.SendLogin("10001", "517"));
    const auto reply = c.ReadMessage();
    ASSERT_TRUE(reply);
    QList<uint32_t> types;
    for (const auto& f : reply->fragments) types.append(f.type);
    EXPECT_EQ(types, (QList<uint32_t>{0, 1, 1, 1, 2}));  // 216 bytes in pieces of 50
    EXPECT_EQ(reply->bytes.size(), 216);
    ASSERT_TRUE(c.SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    const auto data = c.ReadMessage();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->channel, 3);
}

TEST_F(DevServerTest, BroadcastReachesEveryLoggedInClientTheSenderIncluded) {
    DevServer& server = Start();
    auto a = LoggedIn("10001", "517");
    auto b = LoggedIn("10002", "lh2024");
    RawWireClient outsider;  // connected, never logged in
    ASSERT_TRUE(outsider.Connect(server.Port()));
    ASSERT_TRUE(outsider.ReadMessage());
    // Makes sure the server knows all three connections before anything is broadcast, so that the
    // outsider is passed over for not being logged in and not for being unknown.
    ASSERT_TRUE(server.WaitForClientCount(3));

    const QByteArray body = ChatBody(1035, QStringLiteral(u"大家好 /1005"), QStringLiteral(u"张明"), QString());
    ASSERT_TRUE(a->SendBroadcast(8, 4242, body));
    // The header is 4 + 28 + 16 = 48 bytes, with the two values given to SendBroadcast at offsets
    // 32 and 36. The body follows at offset 48, which is where the mid(48) below cuts.
    const QByteArray expected = U::U32(1034) + QByteArray(28, '\0') + U::U32(8) + U::U32(4242) + U::U32(0) + U::U32(0) + body;
    for (RawWireClient* c : {a.get(), b.get()}) {
        const auto m = c->ReadMessage();
        ASSERT_TRUE(m);
        EXPECT_EQ(m->bytes, expected);
        EXPECT_EQ(m->bytes.mid(48), body);
    }
    const auto r = server.WaitForCode(1034);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->disposition, Disposition::Relayed);
    EXPECT_EQ(r->BroadcastBody(), body);

    // The outsider got nothing: the next thing it reads is a login ask sent after the relay.
    ASSERT_TRUE(server.AskLogin(IdOf(outsider)));
    const auto next = outsider.ReadMessage();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->Code(), 1025u);

    // Nor is its own broadcast relayed: a's next message is one pushed afterwards.
    ASSERT_TRUE(outsider.SendBroadcast(8, 1, ChatBody(1035, "spam", "x", "")));
    // Waits until the server has judged the outsider's broadcast before pushing another one. If
    // the first had been relayed, it would be ahead of the pushed one in a's stream.
    const auto refused = server.WaitForRecord([](const DevServer::Received& rec) { return rec.disposition == Disposition::NotLoggedIn; });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->code, 1034u);
    // The return value counts the clients that were sent to: a and b, but not the outsider.
    EXPECT_EQ(server.PushBroadcast(ChatBody(1036, "echo", "y", "z")), 2);
    const auto pushed = a->ReadMessage();
    ASSERT_TRUE(pushed);
    EXPECT_EQ(pushed->bytes.mid(48), ChatBody(1036, "echo", "y", "z"));
    EXPECT_EQ(U32At(pushed->bytes, 32), 8u);
}

TEST_F(DevServerTest, ShortBroadcastIsNotRelayed) {
    DevServer& server = Start();
    auto a = LoggedIn();
    // 4 + 20 = 24 bytes, half of the 48-byte header a broadcast needs.
    ASSERT_TRUE(a->SendPayload(U::U32(1034) + QByteArray(20, '\0')));
    const auto r = server.WaitForCode(1034);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->disposition, Disposition::Malformed);
    // A sender gets its own broadcasts back, so a relayed one would be read here first. That the
    // data reply comes next also shows that the connection survived the malformed message.
    ASSERT_TRUE(a->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    const auto m = a->ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(Decode(m->bytes).code, 7051u);
}

TEST_F(DevServerTest, UnknownCodeGetsAnEmptyTable) {
    DevServer& server = Start();
    auto c = LoggedIn();
    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 77, 99994)));
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    const DecodedReply reply = Decode(m->bytes);
    EXPECT_EQ(reply.code, 99994u);
    EXPECT_EQ(reply.handle, 77u);
    ASSERT_TRUE(reply.inflated);
    // The empty table spelled out: one column, a name of 2 bytes, the name id and no rows, 10
    // bytes in all. The client thus gets a table it can parse instead of silence.
    EXPECT_EQ(reply.result, U::U32(1) + U::U32(2) + QByteArray("id"));
    // A request code without a table still counts as Answered; Unknown is kept for message codes
    // the server does not handle.
    EXPECT_EQ(server.WaitForRequest(99994)->disposition, Disposition::Answered);
}

TEST_F(DevServerTest, DataSetRulesChooseTheTable) {
    ReplyTable rules;
    QString error;
    ASSERT_TRUE(ReplyTable::Parse(QStringLiteral(u"@when 1~张\nid\t户名\n1\t张三\n2\t张丽\n"
                                                 u"@when 1='0100231'\nid\t户名\n1\t张三\n"
                                                 u"@default\nid\t户名\n"),
                                  QStringLiteral("51134.tsv"), &rules, &error)) << error.toStdString();
    // Put in place before Start, so the server is built from a data set that already has the
    // rules.
    data_.SetTable(51134, rules);
    Start();
    auto c = LoggedIn();
    // One case for each rule: '%张%' contains 张 and takes the first table with 2 rows, '0100231'
    // matches the second with 1 row, and '0100232' matches neither and falls to the default.
    struct Case { QString param; int rows; } cases[] = {
        {QStringLiteral(u"'%张%'"), 2},
        {QStringLiteral("'0100231'"), 1},
        {QStringLiteral("'0100232'"), 0},
    };
    for (const auto& k : cases) {
        ASSERT_TRUE(c->SendRequest(U::RequestBlock(1, 1, 51134, {Gbk(k.param)})));
        const auto m = c->ReadMessage();
        ASSERT_TRUE(m);
        const ResultSetBuilder t = Table(Decode(m->bytes));
        // The default has no rows but still has its header line, so two columns are expected in
        // each case.
        EXPECT_EQ(t.ColumnCount(), 2) << k.param.toStdString();
        EXPECT_EQ(t.RowCount(), k.rows) << k.param.toStdString();
    }
}

TEST_F(DevServerTest, RequestsBeforeLoginAreRecordedButNotAnswered) {
    DevServer& server = Start();
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.ReadMessage());
    ASSERT_TRUE(c.SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    ASSERT_TRUE(c.SendLogin("10001", "517"));
    // The reply to the login comes first: the request got nothing.
    const auto m = c.ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Code(), 1026u);
    const auto r = server.WaitForRequest(7051);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->disposition, Disposition::NotLoggedIn);
    // The block is parsed even though it is not answered, so a test can look into a request that
    // came too early.
    EXPECT_EQ(r->request->employee, 10001);

    // After a refused login the connection counts as logged out again.
    ASSERT_TRUE(c.SendLogin("10001", "bad"));
    ASSERT_TRUE(c.ReadMessage());
    ASSERT_TRUE(c.SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    ASSERT_TRUE(c.SendLogin("10001", "517"));
    const auto again = c.ReadMessage();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Code(), 1026u);
    // Starting after the first record's index finds the second early request; the user had been
    // logged in between the two, and only the refused login took that away.
    EXPECT_EQ(server.WaitForRequest(7051, 5000, r->index + 1)->disposition, Disposition::NotLoggedIn);
}

TEST_F(DevServerTest, MalformedRequestBlockIsRecordedNotAnswered) {
    DevServer& server = Start();
    auto c = LoggedIn();
    // The length word promises 50 bytes but only 5 follow. The code in front is still readable,
    // which is why WaitForRequest can find the record by 7051.
    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 7051) + U::U32(50) + "short"));
    ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    const auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    const auto first = server.WaitForRequest(7051);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->disposition, Disposition::Malformed);
    // The sound request that followed on the same connection was answered, so a bad block costs
    // only itself. Bad framing, in the next test, costs the connection.
    EXPECT_EQ(server.WaitForRequest(7051, 5000, first->index + 1)->disposition, Disposition::Answered);
}

TEST_F(DevServerTest, GarbageDropsOnlyTheClientThatSentIt) {
    DevServer& server = Start();
    auto good = LoggedIn();
    // A length word counts its own 4 bytes and may reach 7000. So 7001 is too long, 0 and 3 are
    // too short, and 4 leaves no payload; 7 leaves 3 bytes, less than a code. The letters of GET
    // and the blank, read as a length, are far beyond 7000 in either byte order.
    struct Case { const char* what; QByteArray bytes; } cases[] = {
        {"length word 7001", U::U32(7001) + QByteArray(7001 - 4, 'x')},
        {"length word 3", U::U32(3) + "abcdefgh"},
        {"length word 0", U::U32(0)},
        {"empty payload", U::U32(4)},
        {"payload without a whole code", U::U32(7) + "abc"},
        {"text instead of frames", "GET / HTTP/1.1\r\nHost: x\r\n\r\n"},
    };
    for (const auto& k : cases) {
        RawWireClient bad;
        ASSERT_TRUE(bad.Connect(server.Port()));
        ASSERT_TRUE(bad.ReadMessage());
        ASSERT_TRUE(server.WaitForClientCount(2)) << k.what;
        // Taken while the good client has nothing outstanding, its last reply having been read, so
        // only the garbage itself could raise the count before it is compared.
        const int before = server.RecordCount();
        bad.SendRaw(k.bytes);  // the server may close before it has taken everything
        EXPECT_TRUE(bad.WaitForClose()) << k.what;
        EXPECT_TRUE(server.WaitForClientCount(1)) << k.what;
        EXPECT_EQ(server.RecordCount(), before) << k.what;
        // After each bad connection the good one must still be served, which shows that the damage
        // stayed with its sender.
        ASSERT_TRUE(good->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
        const auto m = good->ReadMessage();
        ASSERT_TRUE(m) << k.what;
        EXPECT_EQ(Decode(m->bytes).code, 7051u) << k.what;
    }
}

TEST_F(DevServerTest, PeerClosingInTheMiddleOfAFrameIsDroppedQuietly) {
    DevServer& server = Start();
    auto good = LoggedIn();
    const int before = server.RecordCount();
    {
        RawWireClient half;
        ASSERT_TRUE(half.Connect(server.Port()));
        // Without this wait the later wait for one client could succeed before the server had
        // noticed the half-open one at all.
        ASSERT_TRUE(server.WaitForClientCount(2));
        // Announces a frame of 40 bytes, 36 of them payload, and delivers 10.
        ASSERT_TRUE(half.SendRaw(U::U32(40) + QByteArray(10, 'x')));
        half.Close();
    }
    EXPECT_TRUE(server.WaitForClientCount(1));
    ASSERT_TRUE(good->SendHeartbeat());
    ASSERT_TRUE(good->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    // The heartbeat gets no reply, but it was sent ahead of the request, so once the request's
    // answer is here both have been recorded and the count can be compared.
    ASSERT_TRUE(good->ReadMessage());
    // Only the good client's two messages were recorded.
    EXPECT_EQ(server.RecordCount(), before + 2);
}

TEST_F(DevServerTest, UnknownMessageCodeIsRecordedAndIgnored) {
    DevServer& server = Start();
    auto c = LoggedIn();
    ASSERT_TRUE(c->SendPayload(U::U32(4711) + "tail"));
    const auto r = server.WaitForCode(4711);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->disposition, Disposition::Unknown);
    // The payload is recorded whole, code word included, even when the server has no use for the
    // message.
    EXPECT_EQ(r->payload, U::U32(4711) + "tail");
    EXPECT_EQ(server.Clients().size(), 1);
}

TEST_F(DevServerTest, FramesOfTheLargestSizeAreRead) {
    DevServer& server = Start();
    auto c = LoggedIn();
    // 7000-byte frame: [11034][28][block of 6964 bytes].
    const QByteArray param(6964 - 24, 'p');
    const QByteArray block = U::RequestBlock(1, 1, 90006, {param});
    // Confirms the sum behind the test: the block adds 24 bytes around its single parameter, so 24
    // + 6940 = 6964.
    ASSERT_EQ(block.size(), 6964);
    ASSERT_TRUE(c->SendRequest(block));
    const auto r = server.WaitForRequest(90006);
    ASSERT_TRUE(r);
    // The 7000-byte frame without its 4-byte length word, or 4 + 28 + 6964.
    EXPECT_EQ(r->payload.size(), 6996);
    EXPECT_EQ(r->request->params.first(), param);
    ASSERT_TRUE(c->ReadMessage());
}

TEST_F(DevServerTest, HandlerRepliesRawResultRawMessageOrLater) {
    DevServer& server = Start();
    // RawResult replaces only the inflated content: the server still compresses it and adds the
    // header, so Decode succeeds although the three bytes need not form a table. The explicit 3 is
    // needed because a plain C string would end at the first zero byte.
    server.SetHandler(90011, [](const ParsedRequest&) { return DevReply::RawResult(QByteArray("\x05\x00\x00", 3)); });
    // RawMessage goes out exactly as given, with no header added and nothing compressed, so a
    // reply that can't be inflated can be sent on purpose.
    server.SetHandler(90012, [](const ParsedRequest&) { return DevReply::RawMessage(U::U32(4242) + QByteArray(20, '\0') + "not zlib"); });
    server.SetHandler(90013, [](const ParsedRequest&) { return DevReply::NoReply(); });
    auto c = LoggedIn();

    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 90011)));
    auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    DecodedReply raw = Decode(m->bytes);
    EXPECT_TRUE(raw.inflated);
    EXPECT_EQ(raw.result, QByteArray("\x05\x00\x00", 3));

    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 90012)));
    m = c->ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, U::U32(4242) + QByteArray(20, '\0') + "not zlib");

    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 6, 90013)));
    // A held request is settled without an answer. Its record keeps the connection id and the
    // parsed request, which are what SendReply needs to answer later.
    const auto held = server.WaitForRequest(90013);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->disposition, Disposition::Held);
    ASSERT_TRUE(server.SendReply(held->client, *held->request, DevReply::Of(ResultSetBuilder::Outcome(1, "t", "done"))));
    m = c->ReadMessage();
    ASSERT_TRUE(m);
    const DecodedReply later = Decode(m->bytes);
    EXPECT_EQ(later.code, 90013u);
    // The late reply takes code and handle from the stored request, so the client can match it as
    // if it had come at once.
    EXPECT_EQ(later.handle, 6u);
    EXPECT_EQ(Table(later).CellGbk(0, 2), QByteArray("done"));

    server.ClearHandler(90011);
    ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 90011)));
    m = c->ReadMessage();
    ASSERT_TRUE(m);
    // Without its handler the code falls back to the data set, which has no table for it.
    EXPECT_EQ(Table(Decode(m->bytes)), DataSet::EmptyTable());
}

// A handler's effect never shows before the request's record: the watcher and the handler find
// the request recorded (still being handled), and a wait offers it only once it is settled.
TEST_F(DevServerTest, ARequestIsRecordedBeforeItsWatcherAndHandlerRun) {
    DevServer& server = Start();
    // The defaults are values the checks below reject, so a watcher or handler that never ran
    // fails the test instead of passing unnoticed.
    struct Seen {
        int count = -1;
        uint32_t code = 0;
        Disposition disposition = Disposition::Recorded;
    };
    std::mutex lock;
    Seen byWatcher, byHandler;
    // Looks at the last record, because the request being handled must be the newest one. It calls
    // Records from inside the watcher and the handler, so the server must allow that call while it
    // is handling a request.
    auto look = [&server](Seen& seen) {
        const QList<DevServer::Received> records = server.Records();
        seen.count = int(records.size());
        if (records.isEmpty() || !records.last().request) return;
        seen.code = records.last().request->code;
        seen.disposition = records.last().disposition;
    };
    server.SetRequestWatcher([&](const ParsedRequest&) {
        std::lock_guard guard(lock);
        look(byWatcher);
    });
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered" : "held");
        // answered is captured by value because the handler stays installed after the pass that
        // set it, when the loop variable is gone.
        server.SetHandler(90021, [&, answered](const ParsedRequest&) {
            std::lock_guard guard(lock);
            look(byHandler);
            return answered ? DevReply::Of(ResultSetBuilder::Outcome(1, "t", "ok")) : DevReply::NoReply();
        });
        auto c = LoggedIn();
        // Taken after the login, so the wait skips that record and also the request of the first
        // pass, which has the same code.
        const int from = server.RecordCount();
        ASSERT_TRUE(c->SendRequest(U::CodeOnlyBlock(1, 1, 90021)));
        const auto r = server.WaitForRequest(90021, 5000, from);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->disposition, answered ? Disposition::Answered : Disposition::Held);
        // index is the position in Records. The stored entry has itself moved on from Handling to
        // its final state; no second record is added for the outcome.
        EXPECT_EQ(server.Records().value(r->index).disposition, r->disposition);
        std::lock_guard guard(lock);
        for (const Seen* seen : {&byWatcher, &byHandler}) {
            // A count of index + 1 means that this record was already there, and was the last one,
            // when the callback looked.
            EXPECT_EQ(seen->count, r->index + 1);
            EXPECT_EQ(seen->code, 90021u);
            EXPECT_EQ(seen->disposition, Disposition::Handling);
        }
    }
    EXPECT_STREQ(ToString(Disposition::Handling), "handling");
}

TEST_F(DevServerTest, DrillsSendRawBytesFramesAndCloseClients) {
    DevServer& server = Start();
    auto c = LoggedIn();
    const int id = IdOf(*c);
    // IdOf gives -1 when it finds nothing, and the drills below would then aim at no client.
    ASSERT_GT(id, 0);

    // A crafted frame (a fragment of type 42) arrives exactly as given.
    const QByteArray payload = U::U32(42) + U::U32(3) + U::U32(0) + U::U32(0) + "abc";
    // SendFrame takes the payload with its four header words, type 42 and total 3 among them, and
    // does not check them against the channel scheme.
    ASSERT_TRUE(server.SendFrame(id, payload));
    auto f = c->ReadFragment();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->type, 42u);
    EXPECT_EQ(f->bytes, QByteArray("abc"));

    // Raw bytes: a frame split across two sends is still one frame.
    const QByteArray frame = ServerWire::Frame(U::U32(2) + U::U32(4) + U::U32(0) + U::U32(0) + U::U32(1025));
    // The cut after 3 bytes falls inside the 4-byte length word, so the client has to join the
    // pieces before it even knows the frame's size.
    ASSERT_TRUE(server.SendRaw(id, frame.left(3)));
    ASSERT_TRUE(server.SendRaw(id, frame.mid(3)));
    auto m = c->ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Code(), 1025u);

    // A message on a chosen channel, fragmented with the current size.
    ASSERT_TRUE(server.SetFragmentBytes(3));
    // Seven bytes in pieces of 3 make fragments of 3, 3 and 1.
    ASSERT_TRUE(server.SendMessage(id, "abcdefg", 8));
    m = c->ReadMessage();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->bytes, QByteArray("abcdefg"));
    EXPECT_EQ(m->fragments.size(), 3);
    EXPECT_EQ(m->channel, 8);

    // A 7001 length word goes out as it is, then the connection is closed.
    ASSERT_TRUE(server.SendRaw(id, U::U32(7001)));
    ASSERT_TRUE(server.CloseClient(id));
    EXPECT_TRUE(c->WaitForClose());
    EXPECT_TRUE(server.WaitForClientCount(0));
    // Once the connection is gone its id is no longer valid, and calls that use it return false,
    // as they do for an id that was never given out.
    EXPECT_FALSE(server.SendRaw(id, "x"));
    EXPECT_FALSE(server.CloseClient(id));
    EXPECT_FALSE(server.AskLogin(9999));
}

TEST_F(DevServerTest, AskLoginAgainLogsTheClientOutUntilItAnswers) {
    DevServer& server = Start();
    auto c = LoggedIn();
    const int id = IdOf(*c);
    ASSERT_TRUE(server.AskLogin(id));
    const auto ask = c->ReadMessage();
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->bytes, U::U32(1025));
    // Asking again takes the login away at once, not when the client answers.
    EXPECT_FALSE(server.Clients().first().loggedIn);

    // Sent while logged out, so it must get no reply: the message read next has to be the one for
    // the login that follows it.
    ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    ASSERT_TRUE(c->SendLogin("10001", "517"));
    const auto reply = c->ReadMessage();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->Code(), 1026u);
    EXPECT_EQ(server.WaitForRequest(7051)->disposition, Disposition::NotLoggedIn);
    ASSERT_TRUE(c->SendRequest(U::SimpleBlock(1, 1, 7051, 10001)));
    const auto data = c->ReadMessage();
    ASSERT_TRUE(data);
    EXPECT_EQ(Decode(data->bytes).code, 7051u);
}

// Checks that SetReading(false) really causes back pressure: the client writes until its socket is
// full, nothing is recorded meanwhile, and no byte is lost when reading starts again.
TEST_F(DevServerTest, StoppedReadingFillsTheClientsSendBuffer) {
    DevServer::Options options;
    options.socketBufferBytes = 4096;
    DevServer& server = Start(options);
    RawWireClient c;
    ASSERT_TRUE(c.Connect(server.Port()));
    ASSERT_TRUE(c.ReadMessage());
    const int small = 4096;
    // A small send buffer on the client, together with the small socket buffers asked of the
    // server, fills after little data. The kernel treats the size as a hint, so the test counts
    // what was really accepted.
    setsockopt(c.Fd(), SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    const int id = IdOf(c);
    ASSERT_TRUE(server.SetReading(id, false));
    EXPECT_FALSE(server.Clients().first().reading);

    // Full 7000-byte frames (requests before login: recorded, never answered) until the
    // socket will take no more.
    QByteArray frame;
    {
        // The block is 24 + 6940 = 6964 bytes, so the payload is 4 + 28 + 6964 = 6996 and the
        // frame 7000. It is built by hand because the loop below must send parts of a frame
        // without blocking.
        QByteArray payload = U::U32(11034) + QByteArray(28, '\0') + U::RequestBlock(1, 1, 90007, {QByteArray(6940, 'q')});
        QByteArray scrambled = payload;
        wire::Scramble(reinterpret_cast<uint8_t*>(scrambled.data()), size_t(scrambled.size()), wire::kDefaultScrambleMask);
        // The length word is sent in the clear and counts itself; only the payload is scrambled.
        frame = U::U32(uint32_t(payload.size() + 4)) + scrambled;
    }
    ASSERT_EQ(frame.size(), 7000);
    qint64 sentBytes = 0;
    bool wouldBlock = false;
    // The 64 MiB limit ends the loop if the server goes on reading, and the check on wouldBlock
    // then fails the test.
    while (sentBytes < 64LL * 1024 * 1024) {
        // send may take just part of a frame, so the next call goes on from the byte where the
        // last one stopped. After 17500 bytes the offset is 3500, the middle of the third frame.
        const qsizetype offset = qsizetype(sentBytes % frame.size());
        // MSG_DONTWAIT turns a full buffer into EAGAIN instead of a hang, and MSG_NOSIGNAL turns a
        // closed connection into an error instead of a SIGPIPE that would end the test program.
        const ssize_t n = send(c.Fd(), frame.constData() + offset, size_t(frame.size() - offset), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wouldBlock = true;
            break;
        }
        ASSERT_GT(n, 0);
        sentBytes += n;
    }
    EXPECT_TRUE(wouldBlock) << "the server kept reading";
    EXPECT_EQ(server.RecordCount(), 0);

    // Reading again takes in everything; finish the frame that was cut off.
    ASSERT_TRUE(server.SetReading(id, true));
    // The rest of a cut frame has to follow, or the server would go on waiting for it and the last
    // frame would never be recorded. It is sent only after reading is back on, because the socket
    // was full until then.
    const qsizetype offset = qsizetype(sentBytes % frame.size());
    if (offset != 0) {
        ASSERT_TRUE(c.SendRaw(frame.mid(offset)));
        sentBytes += frame.size() - offset;
    }
    // Exact after the completion above: 17500 + 3500 = 21000 bytes are 3 frames.
    const int frames = int(sentBytes / frame.size());
    // Indexes start at 0 and this client never logged in, so the last frame has index frames - 1.
    // The longer limit allows for all the queued data to be read.
    ASSERT_TRUE(server.WaitForRecord([&](const DevServer::Received& r) { return r.index == frames - 1; }, 20000));
    EXPECT_EQ(server.RecordCount(), frames);
    EXPECT_EQ(server.Records().last().disposition, Disposition::NotLoggedIn);
}

TEST_F(DevServerTest, WaitingKeepsTheGuiEventLoopRunning) {
    DevServer& server = Start();
    auto c = LoggedIn();
    // The heartbeat goes out from a timer on this (the GUI) thread; the wait must let it fire.
    QTimer::singleShot(0, [&] { c->SendHeartbeat(); });
    // A timer of 0 ms fires only when control returns to the event loop, so a wait that merely
    // blocked this thread would run into its 5 seconds and fail.
    EXPECT_TRUE(server.WaitForCode(1027, 5000));
}

TEST_F(DevServerTest, StopClosesConnectionsAndKeepsTheRecord) {
    DevServer& server = Start();
    auto a = LoggedIn();
    auto b = LoggedIn("10003", "517");
    ASSERT_TRUE(a->SendHeartbeat());
    ASSERT_TRUE(server.WaitForCode(1027));
    // Stop ends the connections but leaves the server object usable: its records can still be
    // read, and sending to clients reports 0 or false.
    server.Stop();
    EXPECT_FALSE(server.IsRunning());
    EXPECT_TRUE(a->WaitForClose());
    EXPECT_TRUE(b->WaitForClose());
    EXPECT_TRUE(server.Clients().isEmpty());
    EXPECT_EQ(server.RecordCount(), 3);  // two logins and the heartbeat
    EXPECT_EQ(server.PushBroadcast("x"), 0);
    EXPECT_FALSE(server.SendRaw(1, "x"));
    server.Stop();  // harmless twice
}

TEST_F(DevServerTest, StartRefusesABadAddress) {
    DevServer::Options options;
    // A host name is not looked up; the address must be written as dotted numbers.
    options.bindAddress = "localhost";
    DevServer server(data_, options);
    QString error;
    EXPECT_FALSE(server.Start(&error));
    EXPECT_TRUE(error.contains("no dotted IPv4 address")) << error.toStdString();

    // A port already taken is reported too.
    DevServer& first = Start();
    DevServer::Options same;
    // Takes the port the running server really has, so the second bind is sure to collide with it.
    same.port = first.Port();
    DevServer second(data_, same);
    EXPECT_FALSE(second.Start(&error));
    EXPECT_TRUE(error.contains("cannot bind")) << error.toStdString();
}

}  // namespace
