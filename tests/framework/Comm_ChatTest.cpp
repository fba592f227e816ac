/*
 * Feeds chat messages to a room and checks what reaches its history, input box and addressee list.
 * Deliver passes on a message made from a code, text, sender and addressee; the tests then read
 * the controls back, since a message that is shown and one that is ignored both return 0. Text and
 * pictures pile up in the history during a test, so the tests either build up the expected text or
 * clear the history between cases. The last two tests swap the program folder and the font maker,
 * which are set through static calls, and put them back themselves.
 */
#include "ChatRoomTestBase.h"

#include "AppPaths.h"
#include "Comm_L.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QDir>

#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>

namespace {

constexpr uint32_t kSay = wire::MSG_CHAT_SAY;
// A copy follows the rules of a spoken line here: shown when it is public, dropped when it is
// addressed to somebody else.
constexpr uint32_t kCopy = wire::MSG_CHAT_SAY_COPY;
// An echo is a receipt, so its sender decides: it is shown when that is my own name and dropped
// otherwise.
constexpr uint32_t kEcho = wire::MSG_CHAT_ECHO;

}  // namespace

class Comm_ChatTest : public ChatRoomTestBase {};

TEST_F(Comm_ChatTest, LinesTakeTheirStyleFontAndColour) {
    struct Case {
        uint32_t code;
        const char* text;
        const char* sender;
        const char* addressee;
        const char* shown;
        // The expected style slot: 0 for the administrator, public or private, 1 for public lines
        // including mine, 2 for my private line to another, 3 for a private line to me. The
        // administrator's slot wins over the private one.
        int slot;
    } cases[] = {
        {kSay, "大家好", "李华", "", "[李华]对[所有人]说: 大家好", 1},
        {kSay, "悄悄话", "李华", "张明", "[李华]对[我]说: 悄悄话", 3},
        {kSay, "公告", "系统管理员", "", "[系统管理员]对[所有人]说: 公告", 0},
        {kSay, "管理员私信", "系统管理员", "张明", "[系统管理员]对[我]说: 管理员私信", 0},
        {kCopy, "复本", "王芳", "", "[王芳]对[所有人]说: 复本", 1},
        {kSay, "我说的", "张明", "", "[我]对[所有人]说: 我说的", 1},
        {kEcho, "回执内容", "张明", "王芳", "[我]对[王芳]说: 回执内容", 2},
    };
    QString expected;
    for (const Case& c : cases) {
        EXPECT_EQ(Deliver(c.code, c.text, c.sender, c.addressee), 0);
        expected += U(c.shown) + "\n";
        // Only the message itself is looked up: indexOf finds the mark before it, and 3 skips that
        // character, the colon and the blank.
        EXPECT_EQ(ColorOf(U(c.shown).mid(U(c.shown).indexOf(U("说: ")) + 3)), Q(kSlotColors[c.slot])) << c.shown;
    }
    // Compared once after the loop, so the order of the lines and the single line end after each
    // are checked too.
    EXPECT_EQ(HistoryText(), expected);
    bool bold = false, italic = false;
    ColorOf(U("公告"), &bold, &italic);
    EXPECT_TRUE(bold);  // bold0=1
    ColorOf(U("悄悄话"), &bold, &italic);
    EXPECT_FALSE(bold);
    EXPECT_TRUE(italic);  // italy3=1
}

TEST_F(Comm_ChatTest, LinesForOthersAndReceiptsOfOthersShowNothing) {
    Deliver(kSay, "给王芳的", "李华", "王芳");
    Deliver(kCopy, "给王芳的", "李华", "王芳");
    Deliver(kEcho, "别人的回执", "李华", "王芳");
    EXPECT_EQ(HistoryText(), QString());
    Deliver(kSay, "x", "李华", "张明 ");  // names compare byte for byte
    EXPECT_EQ(HistoryText(), QString());
}

TEST_F(Comm_ChatTest, MessagesWithoutThreeCellsOrOfOtherCodesAreIgnored) {
    // Text and sender are still whole, so the absent third cell alone must make the room ignore
    // the message.
    const QByteArray two = ChatMessage(kSay, "a", Gbk("李华"), "").Body().chopped(4);  // addressee cell gone
    EXPECT_EQ(room->OnBroadcast(reinterpret_cast<const uint8_t*>(two.constData()), int(two.size())), 0);
    // Well formed with three cells, so nothing but its code can be the reason it is ignored.
    const QByteArray other = ChatMessage(1040, "a", Gbk("李华"), "").Body();
    EXPECT_EQ(room->OnBroadcast(reinterpret_cast<const uint8_t*>(other.constData()), int(other.size())), 0);
    EXPECT_EQ(room->OnBroadcast(nullptr, 0), 0);
    // Three bytes are fewer than a uint32_t code takes, so the length has to be checked before a
    // code is read.
    const uint8_t code[3] = {0x0B, 0x04, 0};
    EXPECT_EQ(room->OnBroadcast(code, 3), 0);
    EXPECT_EQ(HistoryText(), QString());
    // Ignored messages must not record their sender either, unlike valid lines meant for others,
    // whose senders are remembered.
    EXPECT_EQ(room->AddresseeBox()->GetCount(), 0);
}

TEST_F(Comm_ChatTest, ReceivedTextIsShownAsTextNeverAsMarkup) {
    // (A slash starts an emoticon code, so the markup here has none.)
    Deliver(kSay, "<b>粗<i>斜 <img src=x> &amp; &lt; <a href='x'>链接 <br>", "李华", "");
    // Tags and entities come back character for character; "&amp;" is not turned into "&".
    EXPECT_EQ(HistoryText(), U("[李华]对[所有人]说: <b>粗<i>斜 <img src=x> &amp; &lt; <a href='x'>链接 <br>\n"));
    EXPECT_EQ(room->History()->GetPictureCount(), 0);
}

TEST_F(Comm_ChatTest, ShieldsDropTheirLinesAndOnlyMyOwnLinesEmptyTheInput) {
    // Here normal drops public lines and secret drops private ones; both are on, so each kind can
    // be tried in one room.
    Reload("[Shield]\r\nnormal=1\r\nsecret=1\r\n");
    // Others' lines, shown or shielded, leave what is typed.
    room->InputBox()->SetWindowTextW(U("正在输入"));
    Deliver(kSay, "公开", "李华", "");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("正在输入"));
    Deliver(kSay, "私聊", "李华", "张明");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("正在输入"));
    EXPECT_EQ(HistoryText(), QString());
    // The administrator's lines and my receipts are never shielded.
    Deliver(kSay, "通知", "系统管理员", "张明");
    Deliver(kSay, "全体通知", "系统管理员", "");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("正在输入"));
    // My name as the sender makes this a receipt. It is private, yet secret=1 does not drop it,
    // and it empties the input as my own line would.
    Deliver(kEcho, "[对方已屏蔽私聊!]", "张明", "李华");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), QString());  // my receipt
    EXPECT_EQ(HistoryText(), U("[系统管理员]对[我]说: 通知\n[系统管理员]对[所有人]说: 全体通知\n"
                               "[我]对[李华]说: [对方已屏蔽私聊!]\n"));
    // My own line empties it, shielded or not.
    room->InputBox()->SetWindowTextW(U("正在输入"));
    Deliver(kSay, "我说的", "张明", "");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), QString());
    // A line for someone else leaves the input alone.
    room->InputBox()->SetWindowTextW(U("保留"));
    Deliver(kSay, "别人的", "李华", "王芳");
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("保留"));
}

TEST_F(Comm_ChatTest, AddresseeListKeepsTwentyRecentSendersWithoutPrefixes) {
    ComboBox* box = room->AddresseeBox();
    // The zero padding gives user01 to user20, so none of these names begins another, as user1
    // would begin user10. That matters because a sender whose name begins a listed one is not
    // added.
    for (int i = 1; i <= 20; ++i) Deliver(kSay, "x", QString("user%1").arg(i, 2, 10, QChar('0')).toUtf8().constData(), "");
    ASSERT_EQ(box->GetCount(), 20);
    EXPECT_EQ(box->GetLBText(0), "user20");
    EXPECT_EQ(box->GetLBText(19), "user01");
    // user05 is still among the twenty after user21 pushes out user01, so the rebuilt list
    // contains the name chosen.
    box->SetWindowTextW(U("user05"));
    Deliver(kSay, "x", "user21", "");
    ASSERT_EQ(box->GetCount(), 20);
    EXPECT_EQ(box->GetLBText(0), "user21");
    EXPECT_EQ(box->GetLBText(19), "user02");  // the oldest left
    EXPECT_EQ(box->GetWindowTextW(), U("user05"));  // the addressee chosen stays through the rebuild
    // Known senders, a sender that begins a listed name (any letter case), and my own name
    // change nothing; also senders of lines for others are remembered.
    box->SetWindowTextW(U("typed"));
    Deliver(kSay, "x", "user10", "");
    // Begins user10 to user19 when case is ignored, so it counts as known and is not added.
    Deliver(kSay, "x", "USER1", "");
    Deliver(kSay, "x", "张明", "");
    EXPECT_EQ(box->GetLBText(0), "user21");
    EXPECT_EQ(box->GetWindowTextW(), U("typed"));
    // Not addressed to me, so the history shows nothing, but the sender still moves in at the top
    // and the count stays at twenty.
    Deliver(kSay, "x", "王芳", "李华");
    EXPECT_EQ(box->GetLBText(0), Gbk("王芳"));
    EXPECT_EQ(box->GetCount(), 20);
}

TEST_F(Comm_ChatTest, EmoticonCodesBecomePicturesWithinTheGrid) {
    // The shipped sheet: 8 x 4 cells, codes 1000 to 1031.
    struct Case {
        // A slash with four digits from 1000 up is taken out whole, even where the sheet has no
        // cell (1032, 9999). Otherwise only the slash goes and what follows stays as text: "1/2/3"
        // becomes "12/3", the second slash included. Exactly four digits are used, so "/10055" is
        // picture 1005 and a "5".
        const char* text;
        const char* shown;
        int pictures;
    } cases[] = {
        {"看/1005这个", "看这个", 1},
        {"a/0999b", "a0999b", 0},
        {"结尾/", "结尾", 0},
        {"/1000/1031", "", 2},
        {"/1032越界", "越界", 0},
        {"/9999", "", 0},
        {"/10", "10", 0},
        {"/1007x/1007", "x", 2},
        {"/10055", "5", 1},
        {"1/2/3", "12/3", 0},
        {"/10笑", "10笑", 0},
    };
    for (const Case& c : cases) {
        // Clears pictures as well as text; without it the two left by "/1000/1031" would spoil the
        // next case, which expects none.
        room->History()->SetWindowTextW(QString());
        Deliver(kSay, c.text, "李华", "");
        EXPECT_EQ(HistoryText(), U("[李华]对[所有人]说: ") + U(c.shown) + "\n") << c.text;
        EXPECT_EQ(room->History()->GetPictureCount(), c.pictures) << c.text;
    }
    room->History()->SetWindowTextW(QString());
    Deliver(kSay, "/1005", "李华", "");
    ASSERT_EQ(room->History()->GetPictureCount(), 1);
    // Cells count from zero, so code 1005 is cell 1005 - 1000 = 5.
    EXPECT_EQ(room->History()->GetPicture(0), Comm_Chat::InsertEmoticon(5));
    EXPECT_EQ(room->History()->GetPicture(0).size(), QSize(24, 24));
}

TEST_F(Comm_ChatTest, EnterSendsAndEscIsSwallowed) {
    room->InputBox()->SetWindowTextW(U("要发的"));
    MSG esc{room->InputBox()->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    // TRUE means the key was dealt with and goes no further, so Esc cannot reach the dialog's
    // default handling and close the room.
    EXPECT_TRUE(room->PreTranslateMessage(esc));
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), U("要发的"));
    // Enter comes from the addressee box here, yet it sends what the input box holds.
    MSG enter{room->AddresseeBox()->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(room->PreTranslateMessage(enter));
    // No connection: nothing goes out, the input is emptied all the same.
    EXPECT_EQ(room->InputBox()->GetWindowTextW(), QString());
    MSG other{room->InputBox()->GetSafeHwnd(), WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(room->PreTranslateMessage(other));
}

TEST_F(Comm_ChatTest, LayoutFollowsTheRoomsSize) {
    room->MoveWindow(0, 0, 300, 400);
    // GetWindowRect answers in screen coordinates, so each rectangle is converted before it is
    // compared with the room's own 300 x 400 area.
    const Rect input = [&] { Rect r = room->InputBox()->GetWindowRect(); room->ScreenToClient(&r); return r; }();
    Rect history = room->History()->GetWindowRect();
    room->ScreenToClient(&history);
    Rect send = room->GetDlgItem(1003)->GetWindowRect();
    room->ScreenToClient(&send);
    Rect addressee = room->AddresseeBox()->GetWindowRect();
    room->ScreenToClient(&addressee);
    Rect title = room->GetDlgItem(1000)->GetWindowRect();
    room->ScreenToClient(&title);
    // The side margin is taken from the title, so the checks hold whatever its width. Vertically
    // the controls stack up from the bottom with gaps of 2: send ends at 398, then input, then
    // addressee, and the history fills the rest up to the title.
    const int m = title.left;
    EXPECT_EQ(send.bottom, 400 - 2);
    EXPECT_EQ(input.bottom, send.top - 2);
    EXPECT_EQ(input.right, 300 - m);
    EXPECT_EQ(addressee.bottom, input.top - 2);
    EXPECT_EQ(history.left, m);
    EXPECT_EQ(history.right, 300 - m);
    EXPECT_EQ(history.top, title.Height() + 2);
    EXPECT_EQ(history.bottom, addressee.top - 2);
}

TEST_F(Comm_ChatTest, GridWithoutColumnsOrRowsGivesNoPictures) {
    // The sheet with a grid that cannot place a cell: the code's characters go, no picture comes.
    QTemporaryDir run;
    ASSERT_TRUE(QDir(run.path()).mkpath("source"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TARNWICK_RUN_DIR) + "/source/emotion.bmp", run.filePath("source/emotion.bmp")));
    AppPaths::SetExeFolderOverride(run.path());
    // Zero columns, zero rows, a negative count and a missing Vertical must all end the same way.
    for (const char* grid : {"Horizontal=0\r\nVertical=4\r\n", "Horizontal=8\r\nVertical=0\r\n",
                             "Horizontal=-3\r\nVertical=4\r\n", "Horizontal=8\r\n"}) {
        QFile f(run.filePath("source/emotion.htm"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[emotion]\r\nwidth=24\r\nheight=24\r\n") + grid);
        // Closing writes out the buffered text, so the grid is on disk before the line is
        // delivered.
        f.close();
        room->History()->SetWindowTextW(QString());
        Deliver(kSay, "看/1000这/1005个", "李华", "");
        EXPECT_EQ(HistoryText(), U("[李华]对[所有人]说: 看这个\n")) << grid;
        EXPECT_EQ(room->History()->GetPictureCount(), 0) << grid;
    }
    // Done while the temporary folder still exists; it is deleted when the test returns.
    AppPaths::SetExeFolderOverride(QString());
}

TEST_F(Comm_ChatTest, PaneWhoseChatRoomCannotStartShowsItsErrorAndNothingElse) {
    // A font that cannot be made keeps the chat room from starting; the pane cancels itself.
    ChatSettings::SetFontMaker([](Font&, const LOGFONT& lf) { return lf.lfHeight != 12 ? TRUE : FALSE; });
    MessageBoxHook boxes;
    Comm_L pane;
    const BOOL created = pane.Create(host.get());
    // Put back before the checks, because a failing ASSERT leaves the test at once and would skip
    // it.
    ChatSettings::SetFontMaker(nullptr);
    EXPECT_FALSE(created);
    // ASSERT rather than EXPECT, since the next line reads the first record.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: Comm_L::S_CreateSubWnd 2"));
    EXPECT_FALSE(pane.Chat().IsCreated());
    EXPECT_FALSE(pane.Tree().IsWindowVisible());
}
