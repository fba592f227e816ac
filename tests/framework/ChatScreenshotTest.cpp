/*
 * Renders the chat page to PNG files in the artefact folder and checks a few pixels, picture
 * counts and texts beside them. The first test feeds a room hosted on its own through direct
 * messages, so its history is complete when Deliver returns. The second goes through a logged-in
 * client and its test server, where the tree and the chat lines arrive later and have to be waited
 * for.
 */
#include "ChatRoomTestBase.h"
#include "ChatTestModules.h"

#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "LoggedInClient.h"
#include "TestUtil.h"

#include <QDir>

class ChatScreenshotTest : public ChatRoomTestBase {};

TEST_F(ChatScreenshotTest, RoomWithStyledLinesAndEmoticons) {
    // Replaces the fixture's test colours and fonts with the shipped settings, so that the picture
    // shows the real styles.
    ASSERT_TRUE(settings.Load(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/chat.htm"));
    room->MoveWindow(0, 0, 270, 330);
    // The host is resized as well because the picture is grabbed from it, not from the room.
    host->MoveWindow(0, 0, 270, 330);
    Deliver(wire::MSG_CHAT_SAY, "今天下午三点开例会 /1000", "系统管理员", "");
    Deliver(wire::MSG_CHAT_SAY, "大家好/1001/1014", "李华", "");
    Deliver(wire::MSG_CHAT_ECHO, "表册已经交了/1028", "张明", "王芳");
    Deliver(wire::MSG_CHAT_SAY, "收到，谢谢/1005", "王芳", "张明");
    room->InputBox()->SetWindowTextW(U("好的/1028"));
    // The four lines bring 1 + 2 + 1 + 1 pictures; the code typed into the input box does not
    // count towards the history.
    ASSERT_EQ(room->History()->GetPictureCount(), 5);
    const QImage shot = host->GetWidget()->grab().toImage();
    const QString file = QDir(testutil::ArtefactDir()).filePath("chat_room.png");
    ASSERT_TRUE(shot.save(file));
    // The white room with its title band at the top.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 60).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(shot.pixelColor(shot.width() / 2, 5).rgb() & 0xFFFFFF, 0xFFFFFFu);
}

// The real client's module window: the left pane with the function tree loaded from the server
// and the chat room below it, its lines relayed by the server in the four styles.
TEST(ChatModuleScreenshotTest, ModuleWindowWithTreeAndChat) {
    LoggedInClient client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(chattest::CopyChatData(client.Folder()));
    // Registered before the module is shown, since opening it starts the loading of the tree from
    // this server.
    chattest::Register(client.Server());
    ASSERT_TRUE(client.MainWnd().ShowModule(6));
    ModuleWnd* module = dynamic_cast<ModuleWnd*>(client.MainWnd().GetModuleSlot(0));
    ASSERT_NE(module, nullptr);
    Comm_L& pane = module->Pane();
    ASSERT_TRUE(testutil::WaitUntil([&] { return pane.Tree().Nodes().size() == 5; }));
    module->MoveWindow(0, 0, 1000, 680, TRUE);

    auto push = [&](uint32_t code, const char* text, const char* sender, const char* addressee) {
        client.Server().PushBroadcast(ChatMessage(code, Gbk(text), Gbk(sender), Gbk(addressee)).Body());
    };
    push(wire::MSG_CHAT_SAY, "今天下午三点开例会 /1000", "系统管理员", "");
    push(wire::MSG_CHAT_SAY, "大家好/1001", "李华", "");
    push(wire::MSG_CHAT_ECHO, "表册已经交了/1028", "张明", "王芳");
    push(wire::MSG_CHAT_SAY, "收到，谢谢/1005", "王芳", "张明");
    Comm_Chat& chat = pane.Chat();
    // Each shown line ends in a line break, so four breaks mean that the last pushed line is
    // complete.
    ASSERT_TRUE(testutil::WaitUntil([&] { return ChatHistoryText(chat).count('\n') == 4; }));
    // An empty addressee is shown as 所有人 and the user's own name as 我. The first line keeps the
    // space that stood before its picture.
    EXPECT_EQ(ChatHistoryText(chat), U("[系统管理员]对[所有人]说: 今天下午三点开例会 \n[李华]对[所有人]说: 大家好\n"
                                       "[我]对[王芳]说: 表册已经交了\n[王芳]对[我]说: 收到，谢谢\n"));
    EXPECT_EQ(chat.History()->GetPictureCount(), 4);
    chat.InputBox()->SetWindowTextW(U("好的/1028"));

    const QImage shot = module->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("module_window_chat.png")));
    // The pane's bar between tree and chat: its edge lines in 0xA9A9A9.
    Rect tree = pane.Tree().GetWindowRect();
    // The tree's rectangle is in screen coordinates while the grabbed image starts at the module's
    // client origin.
    module->ScreenToClient(&tree);
    EXPECT_EQ(shot.pixelColor(tree.left + 3, tree.bottom).rgb() & 0xFFFFFF, 0xA9A9A9u);
    EXPECT_EQ(shot.pixelColor(tree.left + 3, tree.bottom + 9).rgb() & 0xFFFFFF, 0xA9A9A9u);
    chattest::Unregister();
}
