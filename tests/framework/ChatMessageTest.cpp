/*
 * Checks the byte layout that chat messages are sent in and read back from. Body() gives the
 * message code and three length-prefixed cells, Payload() puts a 48-byte head before that body,
 * and Parse() takes a body, so the tests drop the head with mid(48) before parsing. The later
 * tests cover the shortening that happens on the way to a frame: an addressee over 50 bytes and a
 * text too long for one frame are cut between GBK characters, while fields within the limits pass
 * unchanged.
 */
#include "ChatMessage.h"

#include "Gbk.h"
#include "GbkText.h"
#include "TestWireBytes.h"

#include <gtest/gtest.h>

namespace {

using testutil::CellBytes;
using testutil::Gbk;
using testutil::U32;

}  // namespace

TEST(ChatMessageTest, BodyIsCodeThenThreeLengthPrefixedCells) {
    ChatMessage m(wire::MSG_CHAT_SAY, "hi", Gbk("张三"), "");
    EXPECT_EQ(m.Body(), U32(1035) + CellBytes("hi") + CellBytes(Gbk("张三")) + CellBytes(""));
}

// The head holds 1034 at offset 0, zeros through offset 31, 8 at offset 32 and Payload's argument
// at offset 36; two zero words end it at byte 48.
TEST(ChatMessageTest, PayloadHasTheBroadcastHeadOfFortyEightBytes) {
    ChatMessage m(wire::MSG_CHAT_ECHO, "t", "s", "a");
    const QByteArray p = m.Payload(0x1234);
    ASSERT_EQ(p.size(), 48 + m.Body().size());
    const auto* b = reinterpret_cast<const uint8_t*>(p.constData());
    EXPECT_EQ(wire::ReadU32(b), 1034u);
    EXPECT_EQ(p.mid(4, 28), QByteArray(28, '\0'));
    EXPECT_EQ(wire::ReadU32(b + 32), 8u);
    EXPECT_EQ(wire::ReadU32(b + 36), 0x1234u);
    EXPECT_EQ(wire::ReadU32(b + 40), 0u);
    EXPECT_EQ(wire::ReadU32(b + 44), 0u);
    EXPECT_EQ(p.mid(48), m.Body());
}

// 77 stands among the codes because Parse hands back a code it has no special knowledge of instead
// of refusing it. The "/1003" in the text must come back as plain bytes.
TEST(ChatMessageTest, ParseRoundTripsEveryInnerCode) {
    for (uint32_t code : {1035u, 1036u, 1039u, 77u}) {
        ChatMessage m(code, Gbk("你好 /1003"), Gbk("李四"), Gbk("王五"));
        auto parsed = ChatMessage::Parse(m.Body());
        ASSERT_TRUE(parsed) << code;
        EXPECT_EQ(parsed->code, code);
        EXPECT_EQ(parsed->text, m.text);
        EXPECT_EQ(parsed->sender, m.sender);
        EXPECT_EQ(parsed->addressee, m.addressee);
    }
}

// The whole body is 4 + 7 + 6 + 7 = 24 bytes, so "third cell cut" is 23. The two giant lengths are
// negative when held in a signed 32-bit integer: from offset 8, 0xFFFFFFF0 would then end at -8
// and slip past a plain "end <= size" check.
TEST(ChatMessageTest, ParseRefusesBodiesWithoutThreeWholeCells) {
    const QByteArray whole = U32(1035) + CellBytes("abc") + CellBytes("me") + CellBytes("you");
    struct Case {
        const char* name;
        QByteArray body;
    } cases[] = {
        {"empty", QByteArray()},
        {"code cut", U32(1035).left(3)},
        {"code only", U32(1035)},
        {"one cell", U32(1035) + CellBytes("abc")},
        {"two cells", U32(1035) + CellBytes("abc") + CellBytes("me")},
        {"third cell cut", whole.left(whole.size() - 1)},
        {"length word cut", U32(1035) + CellBytes("abc") + CellBytes("me") + U32(3).left(2)},
        {"length past the end", U32(1035) + U32(0xFFFFFFF0u) + "abc"},
        {"huge length", U32(1035) + U32(0x80000000u) + CellBytes("x") + CellBytes("y")},
    };
    for (const Case& c : cases) EXPECT_FALSE(ChatMessage::Parse(c.body)) << c.name;
    EXPECT_TRUE(ChatMessage::Parse(whole));
    // Bytes after the third cell are not part of the message.
    auto extra = ChatMessage::Parse(whole + CellBytes("more") + "zz");
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->addressee, "you");
    // A null pointer is refused even when the size given with it is not zero.
    EXPECT_FALSE(ChatMessage::Parse(nullptr, 12));
}

TEST(ChatMessageTest, AddresseeIsCutToTheNameFieldOnACharacterBoundary) {
    // 49 ASCII bytes and then a two-byte character: the character does not fit in 50 bytes.
    const QByteArray addressee = QByteArray(49, 'a') + Gbk("张") + "bbb";
    ChatMessage m(wire::MSG_CHAT_SAY, "x", "me", addressee);
    auto parsed = ChatMessage::Parse(m.Payload(1).mid(48));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->addressee, QByteArray(49, 'a'));
    // The counterpart case: 48 + 2 bytes fill the field exactly, so the character stays and just
    // the "c" goes.
    const QByteArray fifty = QByteArray(48, 'a') + Gbk("张") + "c";
    ChatMessage m2(wire::MSG_CHAT_SAY, "x", "me", fifty);
    m2.FitToFrame();
    EXPECT_EQ(m2.addressee, QByteArray(48, 'a') + Gbk("张"));
}

TEST(ChatMessageTest, ReceiptOfAHugeTextIsCutToFitOneFrame) {
    // A line received through the relay may be longer than one frame can carry back.
    QByteArray text;
    while (text.size() < 9000) text += Gbk("长") + "x";
    // The text is 3000 repeats of a three-byte pattern, so a cut made at an arbitrary byte could
    // land inside a two-byte character.
    ChatMessage receipt(wire::MSG_CHAT_ECHO, text, Gbk("发送人"), Gbk("我自己"));
    const QByteArray payload = receipt.Payload(7);
    EXPECT_LE(payload.size(), wire::kMaxPayload);
    auto parsed = ChatMessage::Parse(payload.mid(48));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(text.startsWith(parsed->text));
    // A lower bound, so that a cut throwing away far more than the frame requires fails too.
    EXPECT_GT(parsed->text.size(), 6800);
    // Never half a character: the cut text converts back without a replacement character.
    EXPECT_FALSE(GbkText::ToUnicode(parsed->text).contains(QChar(0xFFFD)));
    EXPECT_EQ(parsed->sender, Gbk("发送人"));
    EXPECT_EQ(parsed->addressee, Gbk("我自己"));
}

// Names of exactly 50 bytes sit on the limit and must not lose their last byte.
TEST(ChatMessageTest, ShortMessagesAreSentUntouched) {
    const QByteArray line(498, 'z');
    ChatMessage m(wire::MSG_CHAT_SAY, line, QByteArray(50, 'n'), QByteArray(50, 'a'));
    auto parsed = ChatMessage::Parse(m.Payload(1).mid(48));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->text, line);
    EXPECT_EQ(parsed->sender.size(), 50);
    EXPECT_EQ(parsed->addressee.size(), 50);
}
