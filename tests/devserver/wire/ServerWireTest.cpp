/*
 * Checks the bytes of the messages a server sends. A message is built whole, as a login step, a
 * data reply or a broadcast, and Fragment cuts such bytes into numbered frames that a receiver can
 * join again. Expected words are written with the raw client's helper or read back at fixed
 * offsets, so the layout itself is tested and not just a round trip.
 */
#include "ServerWire.h"

#include "RawWireClient.h"
#include "WireProtocol.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// Does not check the length, so callers make sure first that the word lies inside the bytes.
uint32_t U32At(const QByteArray& b, int offset) {
    return wire::ReadU32(reinterpret_cast<const uint8_t*>(b.constData()) + offset);
}

// The bytes repeat only after 256, so pieces that are lost, doubled or swapped change the joined
// message.
QByteArray Pattern(int n) {
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i) b[i] = char(i * 7 + 3);
    return b;
}

}  // namespace

// The type word is ten times the channel plus 0 for the first frame, 1 for a middle one and 2 for
// the last; a lone frame counts as the last. So 250 bytes in pieces of 100 on channel 3 give 30,
// 31 and 32.
TEST(ServerWire, FragmentsCarryPartsTotalAndPieces) {
    struct Case { int size; int channel; int fragment; QList<uint32_t> types; } cases[] = {
        {1, 0, 100, {2}},
        {100, 1, 100, {12}},
        {101, 2, 100, {20, 22}},
        {250, 3, 100, {30, 31, 32}},
        {400, 8, 100, {80, 81, 81, 82}},
        {7000, 0, 6980, {0, 2}},
        {6980, 0, 99999, {2}},  // sizes beyond a frame are clamped to one frame's worth
        {3, 0, 0, {0, 1, 2}},   // and below one byte to one byte
    };
    for (const auto& c : cases) {
        const QByteArray message = Pattern(c.size);
        const QList<QByteArray> frames = ServerWire::Fragment(message, c.channel, c.fragment);
        // Has to stop the test on a mismatch, since the loop indexes the types by frame number.
        ASSERT_EQ(frames.size(), c.types.size()) << c.size << "/" << c.fragment;
        QByteArray joined;
        for (int i = 0; i < frames.size(); ++i) {
            const QByteArray& f = frames[i];
            // The header is five words, 20 bytes. The length word includes them, so a frame with a
            // 1-byte piece says 21.
            ASSERT_GE(f.size(), 20);
            EXPECT_LE(f.size(), wire::kMaxFrame);
            EXPECT_EQ(U32At(f, 0), uint32_t(f.size())) << "length word counts itself";
            EXPECT_EQ(U32At(f, 4), c.types[i]);
            EXPECT_EQ(U32At(f, 8), uint32_t(c.size));
            EXPECT_EQ(U32At(f, 12), uint32_t(i));
            EXPECT_EQ(U32At(f, 16), uint32_t(frames.size()));
            joined += f.mid(20);
        }
        EXPECT_EQ(joined, message) << c.size;
    }
}

TEST(ServerWire, LoginMessages) {
    EXPECT_EQ(ServerWire::LoginAsk(), RawWireClient::U32(1025));
    const QByteArray record(208, 'r');
    EXPECT_EQ(ServerWire::LoginAccepted(record), RawWireClient::U32(1026) + RawWireClient::U32(1) + record);
    // The refusal text ends with a zero byte, which is why the expected bytes give their length
    // explicitly.
    EXPECT_EQ(ServerWire::LoginRefused("no"), RawWireClient::U32(1026) + RawWireClient::U32(0) + QByteArray("no\0", 3));
}

TEST(ServerWire, DataReplyHeaderAndStream) {
    const QByteArray result = Pattern(3000);
    // A 24-byte header comes before the zlib stream: the handle at 4, the size before compression
    // at 16 and the code at 20. The first word must differ from the words that open login messages
    // and broadcasts, or a client could not tell them apart.
    const QByteArray m = ServerWire::DataReply(0x11223344, 2, 7051, result);
    ASSERT_GT(m.size(), 24);
    EXPECT_EQ(U32At(m, 0), ServerWire::kDataReplyWord);
    EXPECT_NE(U32At(m, 0), 1025u);
    EXPECT_NE(U32At(m, 0), 1026u);
    EXPECT_NE(U32At(m, 0), 1034u);
    EXPECT_EQ(U32At(m, 4), 0x11223344u);
    EXPECT_EQ(U32At(m, 16), 3000u);
    EXPECT_EQ(U32At(m, 20), 7051u);
    QByteArray out(3000, '\0');
    uLongf outLen = 3000;
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &outLen,
                         reinterpret_cast<const Bytef*>(m.constData()) + 24, uLong(m.size() - 24)), Z_OK);
    EXPECT_EQ(outLen, 3000u);
    EXPECT_EQ(out, result);

    // An empty result still carries a valid stream.
    const QByteArray empty = ServerWire::DataReply(1, 1, 9, QByteArray());
    EXPECT_EQ(U32At(empty, 16), 0u);
    Bytef dummy[1];
    // Goes in as the room in the buffer and comes back as the number of bytes written, here 0.
    uLongf dummyLen = sizeof dummy;
    EXPECT_EQ(uncompress(dummy, &dummyLen, reinterpret_cast<const Bytef*>(empty.constData()) + 24, uLong(empty.size() - 24)), Z_OK);
    EXPECT_EQ(dummyLen, 0u);
}

// The body starts at byte 48: the message word, 28 zero bytes, then a block header of four words
// with 8 and 77 in the first two.
TEST(ServerWire, BroadcastLayout) {
    const QByteArray m = ServerWire::Broadcast(8, 77, "body");
    EXPECT_EQ(m, RawWireClient::U32(1034) + QByteArray(28, '\0') + RawWireClient::U32(8) + RawWireClient::U32(77) +
                     RawWireClient::U32(0) + RawWireClient::U32(0) + "body");
}
