// Users talking through the stand-in server, each on its own connection: 张明 on the real client
// (logged in through the login dialog, main window, module windows with their left panes), and
// 王芳 and 李华 on clients of their own with chat rooms standing for their module windows.
#include "ChatRoomTestBase.h"
#include "ChatTestClient.h"
#include "ChatTestModules.h"

#include "AppPaths.h"
#include "CKORVELDlg.h"
#include "Dialog.h"
#include "Comm_L.h"
#include "ModuleTest.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

namespace {

class ChatTwoClientsTest : public ModuleTest {
protected:
    ChatTwoClientsTest() : ModuleTest(chattest::FirstTable()) {}
    void SetUp() override {
        ModuleTest::SetUp();
        ASSERT_TRUE(chattest::CopyChatData(client.Folder()));
        WriteClientSettings("");
        chattest::Register(client.Server());
        // Every chat room reads the client's chat.htm when it starts.
        for (ChatSettings* s : {&settingsB, &settingsC}) ASSERT_TRUE(s->Load(dir.filePath("none.htm")));
        b = std::make_unique<ChatTestClient>("10003", "517", Gbk("王芳"), &settingsB);
        c = std::make_unique<ChatTestClient>("10002", "lh2024", Gbk("李华"), &settingsC);
        ASSERT_TRUE(b->Start(client.Server().Port()));
        ASSERT_TRUE(c->Start(client.Server().Port()));
    }
    void TearDown() override {
        b.reset();
        c.reset();
        ModuleTest::TearDown();
        chattest::Unregister();
    }

    // The real client's chat.htm (read by every chat room that starts from now on).
    void WriteClientSettings(const QByteArray& text) {
        QFile f(client.Folder() + "/source/chat.htm");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }
    // Opens the module and returns the chat room of its left pane.
    Comm_Chat* OpenRoom(int number) {
        ModuleWnd* m = OpenModule(number);
        return m ? &m->Pane().Chat() : nullptr;
    }

    static QString Text(Comm_Chat& room) { return ChatHistoryText(room); }
    static void Type(Comm_Chat& room, const char* to, const char* text) {
        room.AddresseeBox()->SetWindowTextW(U(to));
        room.InputBox()->SetWindowTextW(U(text));
        room.OnSend();
    }
    // Chat messages the server received with this inner code, in order.
    QList<DevServer::Received> Received(uint32_t inner) {
        QList<DevServer::Received> out;
        for (const auto& r : client.Server().Records()) {
            if (r.code != wire::MSG_BROADCAST) continue;
            auto m = ChatMessage::Parse(r.BroadcastBody());
            if (m && m->code == inner) out.append(r);
        }
        return out;
    }
    static uint32_t HandleIn(const DevServer::Received& r) {
        return wire::ReadU32(reinterpret_cast<const uint8_t*>(r.payload.constData()) + 36);
    }

    QTemporaryDir dir;  // the real client is 张明, 10001
    ChatSettings settingsB, settingsC;
    std::unique_ptr<ChatTestClient> b, c;
};

}  // namespace

TEST_F(ChatTwoClientsTest, PublicLineIsShownToEveryoneAndToTheSenderOnlyAfterTheRelay) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    Comm_Chat& rb = b->AddRoom();
    ASSERT_TRUE(client.WaitIdle());
    const int loadingBefore = client.MainWnd().GetStatusBar().LoadingCount();
    Type(*ra, "  ", "大家好 /1001");
    // Sent: the input is empty, no loading entry, and nothing is shown before the relay.
    EXPECT_EQ(ra->InputBox()->GetWindowTextW(), QString());
    EXPECT_EQ(client.MainWnd().GetStatusBar().LoadingCount(), loadingBefore);
    EXPECT_EQ(Text(*ra), QString());
    auto rec = client.Server().WaitForCode(wire::MSG_BROADCAST);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->disposition, DevServer::Disposition::Relayed);
    // The frame as the server unscrambled it: [1034][28 zero][8][the room's handle][0][0].
    const auto* p = reinterpret_cast<const uint8_t*>(rec->payload.constData());
    ASSERT_GE(rec->payload.size(), 48);
    EXPECT_EQ(rec->payload.left(32), QByteArray("\x0A\x04\0\0", 4) + QByteArray(28, '\0'));
    EXPECT_EQ(wire::ReadU32(p + 32), 8u);
    EXPECT_EQ(wire::ReadU32(p + 36), ra->GetSafeHwnd());
    EXPECT_EQ(wire::ReadU32(p + 40), 0u);
    EXPECT_EQ(wire::ReadU32(p + 44), 0u);
    auto m = ChatMessage::Parse(rec->BroadcastBody());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->code, wire::MSG_CHAT_SAY);
    EXPECT_EQ(m->text, Gbk("大家好 /1001"));
    EXPECT_EQ(m->sender, Gbk("张明"));
    EXPECT_EQ(m->addressee, QByteArray());  // blanks trimmed
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(*ra).isEmpty() && !Text(rb).isEmpty(); }));
    EXPECT_EQ(Text(*ra), U("[我]对[所有人]说: 大家好 \n"));
    EXPECT_EQ(Text(rb), U("[张明]对[所有人]说: 大家好 \n"));
    EXPECT_EQ(ra->History()->GetPictureCount(), 1);
    EXPECT_EQ(rb.History()->GetPictureCount(), 1);
    EXPECT_EQ(rb.AddresseeBox()->GetLBText(0), Gbk("张明"));
    EXPECT_EQ(ra->AddresseeBox()->GetCount(), 0);  // my own name is not remembered
    EXPECT_TRUE(Received(wire::MSG_CHAT_ECHO).isEmpty());
    EXPECT_EQ(client.MainWnd().GetStatusBar().LoadingCount(), loadingBefore);
}

TEST_F(ChatTwoClientsTest, PrivateLineToTheRealClientIsAnsweredOnceByItsFirstModuleWindow) {
    Comm_Chat* a1 = OpenRoom(6);
    Comm_Chat* a2 = OpenRoom(7);
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(a2, nullptr);
    ASSERT_NE(a1, a2);
    Comm_Chat& b1 = b->AddRoom();
    Comm_Chat& c1 = c->AddRoom();
    Type(b1, "张明", "表册交了吗");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(b1).isEmpty(); }));
    // Both module windows show the line; only the first (1035, the second got 1039) answered.
    EXPECT_EQ(Text(*a1), U("[王芳]对[我]说: 表册交了吗\n"));
    EXPECT_EQ(Text(*a2), U("[王芳]对[我]说: 表册交了吗\n"));
    EXPECT_EQ(Text(b1), U("[我]对[张明]说: 表册交了吗\n"));
    const auto echoes = Received(wire::MSG_CHAT_ECHO);
    ASSERT_EQ(echoes.size(), 1);
    EXPECT_EQ(HandleIn(echoes[0]), a1->GetSafeHwnd());
    auto receipt = ChatMessage::Parse(echoes[0].BroadcastBody());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->text, Gbk("表册交了吗"));
    EXPECT_EQ(receipt->sender, Gbk("王芳"));
    EXPECT_EQ(receipt->addressee, Gbk("张明"));
    // The third user saw neither the line nor the receipt, though both reached it.
    ASSERT_TRUE(testutil::WaitUntil([&] { return c->Broadcasts() >= 2; }));
    EXPECT_EQ(Text(c1), QString());
    EXPECT_EQ(c1.AddresseeBox()->GetLBText(0), Gbk("王芳"));
    // The sender's name went into both of the real client's addressee lists.
    EXPECT_EQ(a1->AddresseeBox()->GetLBText(0), Gbk("王芳"));
    EXPECT_EQ(a2->AddresseeBox()->GetLBText(0), Gbk("王芳"));
}

TEST_F(ChatTwoClientsTest, PrivateLineFromTheRealClientIsShownAsReceiptInEachOfItsRooms) {
    Comm_Chat* a1 = OpenRoom(6);
    Comm_Chat* a2 = OpenRoom(7);
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(a2, nullptr);
    Comm_Chat& b1 = b->AddRoom();
    Comm_Chat& b2 = b->AddRoom();
    Type(*a2, " 王芳 ", "只给你");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(*a1).isEmpty() && !Text(*a2).isEmpty(); }));
    EXPECT_EQ(Text(b1), U("[张明]对[我]说: 只给你\n"));
    EXPECT_EQ(Text(b2), U("[张明]对[我]说: 只给你\n"));
    EXPECT_EQ(Text(*a1), U("[我]对[王芳]说: 只给你\n"));
    EXPECT_EQ(Text(*a2), U("[我]对[王芳]说: 只给你\n"));
    const auto says = Received(wire::MSG_CHAT_SAY);
    ASSERT_EQ(says.size(), 1);
    EXPECT_EQ(HandleIn(says[0]), a2->GetSafeHwnd());  // sent by the room it was typed in
    EXPECT_EQ(ChatMessage::Parse(says[0].BroadcastBody())->addressee, Gbk("王芳"));
    const auto echoes = Received(wire::MSG_CHAT_ECHO);
    ASSERT_EQ(echoes.size(), 1);
    EXPECT_EQ(HandleIn(echoes[0]), b1.GetSafeHwnd());

    // Only spaces are blanks: a tab typed or pasted into the addressee stays part of it.
    Type(*a2, "\t王芳 ", "带制表符");
    ASSERT_TRUE(testutil::WaitUntil([&] { return Received(wire::MSG_CHAT_SAY).size() == 2; }));
    EXPECT_EQ(ChatMessage::Parse(Received(wire::MSG_CHAT_SAY)[1].BroadcastBody())->addressee, "\t" + Gbk("王芳"));
}

TEST_F(ChatTwoClientsTest, ShieldedPrivateLineAnswersWithTheShieldNotice) {
    Comm_Chat& rb = b->AddRoom();
    WriteClientSettings("[Shield]\r\nsecret=1\r\n");
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    ra->InputBox()->SetWindowTextW(U("正在输入"));
    Type(rb, "张明", "能看到吗");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(rb).isEmpty(); }));
    EXPECT_EQ(Text(rb), U("[我]对[张明]说: [对方已屏蔽私聊!]\n"));
    EXPECT_EQ(Text(*ra), QString());
    EXPECT_EQ(ra->InputBox()->GetWindowTextW(), U("正在输入"));  // a colleague's line leaves it
    auto receipt = ChatMessage::Parse(Received(wire::MSG_CHAT_ECHO).value(0).BroadcastBody());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->text, Gbk("[对方已屏蔽私聊!]"));
    // Lines for everyone still come through.
    Type(rb, "", "公开的");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(*ra).isEmpty(); }));
    EXPECT_EQ(Text(*ra), U("[王芳]对[所有人]说: 公开的\n"));
}

TEST_F(ChatTwoClientsTest, LineToMyselfIsShownButItsReceiptNowhere) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    Comm_Chat& rb = b->AddRoom();
    Type(*ra, "张明", "自言自语");
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Received(wire::MSG_CHAT_ECHO).isEmpty(); }));
    ASSERT_TRUE(testutil::WaitUntil([&] { return b->Broadcasts() >= 2; }));
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(*ra).isEmpty(); }));
    EXPECT_EQ(Text(*ra), U("[我]对[我]说: 自言自语\n"));
    auto receipt = ChatMessage::Parse(Received(wire::MSG_CHAT_ECHO)[0].BroadcastBody());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->sender, Gbk("我"));
    EXPECT_EQ(Text(rb), QString());
}

TEST_F(ChatTwoClientsTest, LongLinesAndAddresseesAreCutAtWholeCharacters) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    b->AddRoom();
    QString line;
    while (GbkText::FromUnicode(line).size() < 600) line += U("长");
    ra->AddresseeBox()->SetWindowTextW(U("王") + QString(47, QChar('x')) + U("芳芳"));
    ra->InputBox()->SetWindowTextW(line);
    ra->OnSend();
    auto rec = client.Server().WaitForCode(wire::MSG_BROADCAST);
    ASSERT_TRUE(rec);
    auto m = ChatMessage::Parse(rec->BroadcastBody());
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text.size(), 498);
    // 2 + 47 bytes, and the next character would end at byte 51: cut before it.
    EXPECT_EQ(m->addressee, Gbk("王") + QByteArray(47, 'x'));
}

TEST_F(ChatTwoClientsTest, ReceiptOfALineTooLongForOneFrameQuotesItCutAndAsksNothing) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    QByteArray text;
    while (text.size() < 9000) text += Gbk("长") + "x";
    MessageBoxHook boxes;
    const int from = client.Server().RecordCount();
    ASSERT_EQ(client.Server().PushBroadcast(ChatMessage(wire::MSG_CHAT_SAY, text, Gbk("王芳"), Gbk("张明")).Body()), 3);
    auto rec = client.Server().WaitForCode(wire::MSG_BROADCAST, 5000, from);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->disposition, DevServer::Disposition::Relayed);
    EXPECT_LE(rec->payload.size(), wire::kMaxPayload);
    EXPECT_EQ(HandleIn(*rec), ra->GetSafeHwnd());
    auto receipt = ChatMessage::Parse(rec->BroadcastBody());
    ASSERT_TRUE(receipt);
    EXPECT_EQ(receipt->code, wire::MSG_CHAT_ECHO);
    EXPECT_TRUE(text.startsWith(receipt->text));
    EXPECT_GT(receipt->text.size(), 6800);
    EXPECT_FALSE(GbkText::ToUnicode(receipt->text).contains(QChar(0xFFFD)));  // never half a character
    EXPECT_EQ(boxes.Count(), 0);
    // The line itself is shown whole.
    EXPECT_EQ(ra->History()->GetWindowText().size(), Gbk("[王芳]对[我]说: ").size() + text.size() + 2);
}

TEST_F(ChatTwoClientsTest, PickerAndSettingsRunWithTheMainWindowsModalFlagSet) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    CKORVELDlg& main = client.MainWnd();
    ASSERT_FALSE(main.GetModalFlag());
    int opened = 0;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            ++opened;
            EXPECT_TRUE(main.GetModalFlag()) << "the heartbeat must go on while the pop-up is open";
            d.EndDialog(IDCANCEL);
        });
        ra->OnEmoticon();
        EXPECT_FALSE(main.GetModalFlag());
        ra->OnChatSettings();
        EXPECT_FALSE(main.GetModalFlag());
    }
    EXPECT_EQ(opened, 2);
}

TEST_F(ChatTwoClientsTest, EnterInTheInputOfAModuleWindowsChatSendsTheLine) {
    Comm_Chat* ra = OpenRoom(6);
    ASSERT_NE(ra, nullptr);
    ASSERT_TRUE(client.WaitIdle());
    ra->InputBox()->SetWindowTextW(U("回车发送"));
    QWidget* edit = ra->InputBox()->QtCombo()->lineEdit();
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    auto rec = client.Server().WaitForCode(wire::MSG_BROADCAST);
    ASSERT_TRUE(rec);
    EXPECT_EQ(ChatMessage::Parse(rec->BroadcastBody())->text, Gbk("回车发送"));
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Text(*ra).isEmpty(); }));
    EXPECT_EQ(Text(*ra), U("[我]对[所有人]说: 回车发送\n"));
    // Esc changes nothing and closes nothing.
    ra->InputBox()->SetWindowTextW(U("留着"));
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(ra->InputBox()->GetWindowTextW(), U("留着"));
    EXPECT_TRUE(ra->IsWindowVisible());
}

// A line half typed stays while colleagues talk, in the input and in the addressee box, and
// goes with the clerk's own line, sent from another module window, and with its receipt.
TEST_F(ChatTwoClientsTest, AHalfTypedLineSurvivesAColleaguesLineAndGoesWithMyOwnLineAndItsReceipt) {
    Comm_Chat* a1 = OpenRoom(6);
    Comm_Chat* a2 = OpenRoom(7);
    ASSERT_NE(a1, nullptr);
    ASSERT_NE(a2, nullptr);
    Comm_Chat& b1 = b->AddRoom();
    ASSERT_TRUE(client.WaitIdle());
    // The clerk types into the first room's boxes.
    ModuleTest::Type(*a1, 1014, U("李华"));
    ModuleTest::Type(*a1, 1012, U("下午开会"));
    // A colleague's line for everyone, then one for me: both shown, the typing stays.
    int lines = 0;
    for (const char* to : {"", "张明"}) {
        Type(b1, to, "收到");
        ++lines;
        ASSERT_TRUE(testutil::WaitUntil([&] { return Text(*a1).count(QLatin1Char('\n')) == lines; })) << to;
        EXPECT_EQ(a1->InputBox()->GetWindowTextW(), U("下午开会")) << to;
        EXPECT_EQ(a1->AddresseeBox()->GetWindowTextW(), U("李华")) << to;
    }
    EXPECT_EQ(a1->AddresseeBox()->GetLBText(0), Gbk("王芳"));  // the new sender joined the list
    // My own line for everyone, sent from the second room, empties the first room's input.
    Type(*a2, "", "马上到");
    ASSERT_TRUE(testutil::WaitUntil([&] { return Text(*a1).endsWith(U("[我]对[所有人]说: 马上到\n")); }));
    EXPECT_EQ(a1->InputBox()->GetWindowTextW(), QString());
    // My private line goes to nobody's room but the addressee's; its receipt empties mine.
    ModuleTest::Type(*a1, 1012, U("再打一行"));
    Type(*a2, "王芳", "文件在桌上");
    ASSERT_TRUE(testutil::WaitUntil([&] { return Text(*a1).endsWith(U("[我]对[王芳]说: 文件在桌上\n")); }));
    EXPECT_EQ(a1->InputBox()->GetWindowTextW(), QString());
    EXPECT_EQ(Text(b1).count(U("文件在桌上")), 1);
}
