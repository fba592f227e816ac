/*
 * Fills one chat room with styled lines and emoticons, saves a picture of its host window as
 * chat_room.png among the test artefacts, and checks two pixels of that picture.
 */
#include "ChatRoomTestBase.h"

#include "TestUtil.h"

#include <QDir>

class ChatScreenshotTest : public ChatRoomTestBase {};

TEST_F(ChatScreenshotTest, RoomWithStyledLinesAndEmoticons) {
    ASSERT_TRUE(settings.Load(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/chat.htm"));
    room->MoveWindow(0, 0, 270, 330);
    host->MoveWindow(0, 0, 270, 330);
    Deliver(wire::MSG_CHAT_SAY, "今天下午三点开例会 /1000", "系统管理员", "");
    Deliver(wire::MSG_CHAT_SAY, "大家好/1001/1014", "李华", "");
    Deliver(wire::MSG_CHAT_ECHO, "表册已经交了/1028", "张明", "王芳");
    Deliver(wire::MSG_CHAT_SAY, "收到，谢谢/1005", "王芳", "张明");
    room->InputBox()->SetWindowTextW(U("好的/1028"));
    // One picture for each code in the delivered lines: 1 + 2 + 1 + 1 = 5. The code left in the
    // input box is not in the history and adds none.
    ASSERT_EQ(room->History()->GetPictureCount(), 5);
    const QImage shot = host->GetWidget()->grab().toImage();
    const QString file = QDir(testutil::ArtefactDir()).filePath("chat_room.png");
    ASSERT_TRUE(shot.save(file));
    // The white room with its title band at the top.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 60).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(shot.pixelColor(shot.width() / 2, 5).rgb() & 0xFFFFFF, 0xFFFFFFu);
}
