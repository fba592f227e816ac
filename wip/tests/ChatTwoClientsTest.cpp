// Users talking through the stand-in server, each on its own connection.
#include "ChatRoomTestBase.h"
#include "ChatTestClient.h"

#include "DataSet.h"
#include "DevServer.h"
#include "TestUtil.h"

#include <QDir>

namespace {

// Fixture with a server on the test data and three logged-in clients. Each client has its own
// settings, so a test can change one user's without touching the others'. The settings and the
// folder are declared before the clients, which hold pointers to the settings, and so outlive
// them.
class ChatTwoClientsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The skin stays loaded for the whole process, so only the first test that needs it loads
        // it.
        if (!SkinLibrary::IsLoaded()) {
            ASSERT_TRUE(SkinLibrary::Load(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/Skin.rcc"));
        }
        DataSet data;
        QString error;
        ASSERT_TRUE(DataSet::Load(QString::fromUtf8(TARNWICK_SOURCE_DIR) + "/devserver/data", &data, &error))
            << error.toStdString();
        server = std::make_unique<DevServer>(std::move(data));
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        // Nothing has written this file in the fresh folder, so Load has to succeed without it.
        for (ChatSettings* s : {&settingsA, &settingsB, &settingsC}) ASSERT_TRUE(s->Load(dir.filePath("none.htm")));
        a = std::make_unique<ChatTestClient>("10001", "517", Gbk("张明"), &settingsA);
        b = std::make_unique<ChatTestClient>("10003", "517", Gbk("王芳"), &settingsB);
        c = std::make_unique<ChatTestClient>("10002", "lh2024", Gbk("李华"), &settingsC);
        ASSERT_TRUE(a->Start(server->Port()));
        ASSERT_TRUE(b->Start(server->Port()));
        ASSERT_TRUE(c->Start(server->Port()));
    }
    void TearDown() override {
        a.reset();
        b.reset();
        c.reset();
        // TearDown also runs when an assertion in SetUp failed, perhaps before the server was
        // made. The clients are gone by now, so they disconnect before the server stops.
        if (server) server->Stop();
    }

    static QString Text(Comm_Chat& room) { return ChatHistoryText(room); }
    void Type(Comm_Chat& room, const char* to, const char* text) {
        room.AddresseeBox()->SetWindowTextW(U(to));
        room.InputBox()->SetWindowTextW(U(text));
        room.OnSend();
    }
    // Chat messages the server received with this inner code.
    QList<DevServer::Received> Received(uint32_t inner) {
        QList<DevServer::Received> out;
        for (const auto& r : server->Records()) {
            if (r.code != wire::MSG_BROADCAST) continue;
            // Bodies that do not parse as a chat message are skipped, so other broadcasts do not
            // disturb the counts.
            auto m = ChatMessage::Parse(r.BroadcastBody());
            if (m && m->code == inner) out.append(r);
        }
        return out;
    }

    QTemporaryDir dir;
    ChatSettings settingsA, settingsB, settingsC;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<ChatTestClient> a, b, c;
};

}  // namespace

TEST_F(ChatTwoClientsTest, PublicLineIsShownToEveryoneAndToTheSenderOnlyAfterTheRelay) {
    Comm_Chat& ra = a->AddRoom();
    Comm_Chat& rb = b->AddRoom();
    Type(ra, "  ", "大家好 /1001");
    EXPECT_EQ(ra.InputBox()->GetWindowTextW(), QString());
    EXPECT_EQ(Text(ra), QString());  // not shown on sending
    auto rec = server->WaitForCode(wire::MSG_BROADCAST);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->disposition, DevServer::Disposition::Relayed);
    // The frame as the server unscrambled it: kind 8, the room's handle, the message.
    const auto* p = reinterpret_cast<const uint8_t*>(rec->payload.constData());
    // The header is 48 bytes long; this check covers the reads at offsets 32 and 36.
    ASSERT_GE(rec->payload.size(), 48);
    EXPECT_EQ(wire::ReadU32(p + 32), 8u);
    EXPECT_EQ(wire::ReadU32(p + 36), ra.GetSafeHwnd());
    auto m = ChatMessage::Parse(rec->BroadcastBody());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, wire::MSG_CHAT_SAY);
    EXPECT_EQ(m->text, Gbk("大家好 /1001"));
    EXPECT_EQ(m->sender, Gbk("张明"));
    EXPECT_EQ(m->addressee, QByteArray());  // blanks trimmed
    // The sender's room fills from the relay just as the other one does, so both have to be waited
    // for.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(ra).isEmpty() && !Text(rb).isEmpty(); }));
    // The emoticon code has become a picture, leaving only the blank before it in the text; the
    // picture counts below find it.
    EXPECT_EQ(Text(ra), U("[我]对[所有人]说: 大家好 \n"));
    EXPECT_EQ(Text(rb), U("[张明]对[所有人]说: 大家好 \n"));
    EXPECT_EQ(ra.History()->GetPictureCount(), 1);
    EXPECT_EQ(rb.History()->GetPictureCount(), 1);
    // The receiver's list gains the sender's name, while the sender's own list stays empty.
    EXPECT_EQ(rb.AddresseeBox()->GetLBText(0), Gbk("张明"));
    EXPECT_EQ(ra.AddresseeBox()->GetCount(), 0);
    EXPECT_TRUE(Received(wire::MSG_CHAT_ECHO).isEmpty());
}

TEST_F(ChatTwoClientsTest, PrivateLineIsAnsweredOnceByTheFirstRoomAndShownAsReceipt) {
    Comm_Chat& a1 = a->AddRoom();
    Comm_Chat& a2 = a->AddRoom();
    Comm_Chat& b1 = b->AddRoom();
    Comm_Chat& b2 = b->AddRoom();
    Comm_Chat& c1 = c->AddRoom();
    Type(a1, " 王芳 ", "只给你");
    // Waiting for A's rooms is enough for B's too: A shows the line from B's receipt, which exists
    // only after the line reached B.
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(a1).isEmpty() && !Text(a2).isEmpty(); }));
    EXPECT_EQ(Text(b1), U("[张明]对[我]说: 只给你\n"));
    EXPECT_EQ(Text(b2), U("[张明]对[我]说: 只给你\n"));
    EXPECT_EQ(Text(a1), U("[我]对[王芳]说: 只给你\n"));
    EXPECT_EQ(Text(a2), U("[我]对[王芳]说: 只给你\n"));
    // Both of B's rooms saw the line; only the first (1035, not 1039) answered.
    const auto echoes = Received(wire::MSG_CHAT_ECHO);
    ASSERT_EQ(echoes.size(), 1);
    auto receipt = ChatMessage::Parse(echoes[0].BroadcastBody());
    EXPECT_EQ(receipt->text, Gbk("只给你"));
    // The receipt keeps the direction of the line it answers: B sends it, yet A's user remains the
    // sender and B's the addressee.
    EXPECT_EQ(receipt->sender, Gbk("张明"));
    EXPECT_EQ(receipt->addressee, Gbk("王芳"));
    const auto* p = reinterpret_cast<const uint8_t*>(echoes[0].payload.constData());
    EXPECT_EQ(wire::ReadU32(p + 36), b1.GetSafeHwnd());
    // The third user saw neither line nor receipt, though both reached it.
    ASSERT_TRUE(testutil::WaitUntil([&] { return c->Broadcasts() >= 2; }));
    EXPECT_EQ(Text(c1), QString());
    EXPECT_EQ(c1.AddresseeBox()->GetLBText(0), Gbk("张明"));
}

TEST_F(ChatTwoClientsTest, ShieldedPrivateLineAnswersWithTheShieldNotice) {
    QFile f(dir.filePath("shield.htm"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Shield]\r\nsecret=1\r\n");
    // Closing writes out the buffered text, so that Load finds it in the file.
    f.close();
    ASSERT_TRUE(settingsB.Load(f.fileName()));
    Comm_Chat& ra = a->AddRoom();
    Comm_Chat& rb = b->AddRoom();
    Type(ra, "王芳", "能看到吗");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(ra).isEmpty(); }));
    // The notice arrives in place of the text, so the sender does not see the words as delivered.
    EXPECT_EQ(Text(ra), U("[我]对[王芳]说: [对方已屏蔽私聊!]\n"));
    EXPECT_EQ(Text(rb), QString());
    // Lines for everyone still come through.
    Type(ra, "", "公开的");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(rb).isEmpty(); }));
    EXPECT_EQ(Text(rb), U("[张明]对[所有人]说: 公开的\n"));
}

TEST_F(ChatTwoClientsTest, LineToMyselfIsShownButItsReceiptNowhere) {
    Comm_Chat& ra = a->AddRoom();
    Comm_Chat& rb = b->AddRoom();
    Type(ra, "张明", "自言自语");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Received(wire::MSG_CHAT_ECHO).isEmpty(); }));
    // B must have received both the line and the receipt before its empty room proves anything.
    ASSERT_TRUE(testutil::WaitUntil([&] { return b->Broadcasts() >= 2; }));
    EXPECT_EQ(Text(ra), U("[我]对[我]说: 自言自语\n"));
    auto receipt = ChatMessage::Parse(Received(wire::MSG_CHAT_ECHO)[0].BroadcastBody());
    // The receipt names its sender with the word for "me", not with A's user name as in an
    // ordinary private line.
    EXPECT_EQ(receipt->sender, Gbk("我"));
    EXPECT_EQ(Text(rb), QString());
}

TEST_F(ChatTwoClientsTest, LongLinesAndAddresseesAreCut) {
    Comm_Chat& ra = a->AddRoom();
    b->AddRoom();
    // Each of these characters takes 2 bytes in GBK, so the loop ends at 300 characters, or 600
    // bytes.
    QString line;
    while (GbkText::FromUnicode(line).size() < 600) line += U("长");
    ra.AddresseeBox()->SetWindowTextW(U("王") + QString(60, QChar('x')));
    ra.InputBox()->SetWindowTextW(line);
    ra.OnSend();
    auto rec = server->WaitForCode(wire::MSG_BROADCAST);
    ASSERT_TRUE(rec);
    auto m = ChatMessage::Parse(rec->BroadcastBody());
    ASSERT_TRUE(m);
    // The limits count GBK bytes, not characters: 498 bytes are 249 whole characters of the line.
    // The addressee, 2 + 60 = 62 bytes as typed, is cut to 2 + 48 = 50.
    EXPECT_EQ(m->text.size(), 498);
    EXPECT_EQ(m->addressee, Gbk("王") + QByteArray(48, 'x'));
}
