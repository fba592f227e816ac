// A one-fragment data reply that arrives on a channel still holding an unfinished message
// (or the rest of one already discarded) cannot be taken, but must still end its request:
// otherwise the busy state would wait for it for good while the link stays up.
#include "ServerDispatcher.h"

#include "ServerWire.h"
#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <zlib.h>

namespace {

using testutil::U32;

using testutil::Fragment;

class CountingHost : public ServerDispatcher::Host {
public:
    void OnServerLoginAsk() override { ++asks; }
    void OnServerLoginReply(const uint8_t*, int) override { ++logins; }
    std::vector<HWND> BroadcastTargets() override { return {}; }
    void OnDataReplyDone() override { ++done; }
    int asks = 0, logins = 0, done = 0;
};

BOOL Dispatch(ServerDispatcher& d, const QByteArray& payload) {
    return d.Dispatch(reinterpret_cast<const uint8_t*>(payload.constData()), int(payload.size()));
}

// A whole data reply as one part 2 on the channel (its window is gone: only the count shows).
QByteArray OneFragmentReply(uint32_t channel) {
    const QByteArray message = ServerWire::DataReply(0x7FFFFFF0, 1, 7051, QByteArray("\x01\0\0\0\x02\0\0\0id", 10));
    return Fragment(channel * 10 + 2, uint32_t(message.size()), message);
}

}  // namespace

TEST(DispatcherLeftover, OneFragmentReplyBehindAnUnfinishedMessageStillCounts) {
    struct Case {
        uint32_t firstWord;  // of the unfinished message
        int countedBefore;   // its own count when it is discarded (a data reply counts)
    } cases[] = {{wire::MSG_BROADCAST, 0}, {wire::MSG_LOGIN, 0}, {wire::MSG_LOGIN_ASK, 0}, {11034, 1}};
    for (const auto& c : cases) {
        for (uint32_t channel : {0u, 1u, 8u}) {
            SCOPED_TRACE(testing::Message() << c.firstWord << " on channel " << channel);
            CountingHost host;
            ServerDispatcher d(host);
            EXPECT_FALSE(Dispatch(d, Fragment(channel * 10, 100000, U32(c.firstWord) + QByteArray(60, '\0'))));
            EXPECT_EQ(d.Collected(int(channel)), 64);
            EXPECT_FALSE(Dispatch(d, OneFragmentReply(channel)));
            EXPECT_EQ(host.done, c.countedBefore + 1) << "the reply behind it ended its request";
            EXPECT_EQ(d.Collected(int(channel)), 0);
            // The channel works again for the next reply.
            EXPECT_TRUE(Dispatch(d, OneFragmentReply(channel)));
            EXPECT_EQ(host.done, c.countedBefore + 2);
            EXPECT_EQ(host.asks + host.logins, 0);
        }
    }
}

TEST(DispatcherLeftover, OneFragmentReplyEndingASkipStillCounts) {
    // A message too large for its channel is discarded at its first part and the rest of it
    // skipped; a one-fragment reply that comes instead of that rest ends the skip and counts.
    CountingHost host;
    ServerDispatcher d(host);
    d.SetReplyLimit(1000);
    EXPECT_FALSE(Dispatch(d, Fragment(10, 50000, U32(wire::MSG_BROADCAST) + QByteArray(100, '\0'))));
    EXPECT_EQ(host.done, 0);
    EXPECT_FALSE(Dispatch(d, Fragment(11, 50000, QByteArray(100, '\0')))) << "skipped";
    EXPECT_FALSE(Dispatch(d, OneFragmentReply(1)));
    EXPECT_EQ(host.done, 1);
    EXPECT_TRUE(Dispatch(d, OneFragmentReply(1)));
    EXPECT_EQ(host.done, 2);
}

TEST(DispatcherLeftover, LastPartOfADiscardedMessageIsNotCountedTwice) {
    // The ordinary end of a skip: the discarded message's own last part (its total is the
    // message's, not the fragment's) adds nothing to the count made at the discard.
    CountingHost host;
    ServerDispatcher d(host);
    d.SetReplyLimit(1000);
    EXPECT_FALSE(Dispatch(d, Fragment(20, 50000, U32(11034) + QByteArray(100, '\0'))));
    EXPECT_EQ(host.done, 1) << "the discarded data reply counts once";
    EXPECT_FALSE(Dispatch(d, Fragment(21, 50000, QByteArray(100, '\0'))));
    EXPECT_FALSE(Dispatch(d, Fragment(22, 50000, U32(11034) + QByteArray(100, '\0'))));
    EXPECT_EQ(host.done, 1);
}
