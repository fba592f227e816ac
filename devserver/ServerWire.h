#pragma once
// What the server puts on the wire: frames (u32 length counting itself, then the payload, not
// scrambled), each payload a 16-byte fragment header and a piece of a message; and the
// messages themselves: login ask, login reply, data reply, broadcast.
#include <QByteArray>
#include <QList>

#include <cstdint>

class ServerWire {
public:
    // The most message bytes one fragment can carry: a frame of 7000 bytes less the length
    // word and the fragment header.
    static constexpr int kMaxFragmentBytes = 7000 - 4 - 16;
    // The first word of every data reply; anything but 1025, 1026 and 1034 would do.
    static constexpr uint32_t kDataReplyWord = 11034;

    // A frame: the length word and the payload.
    static QByteArray Frame(const QByteArray& payload);
    // The frames that carry one message on a channel: a single part 2 when it fits in one
    // fragment, else part 0, parts 1 and a last part 2. Every header holds the message's total
    // length; its last two words hold the fragment's index and the number of fragments.
    static QList<QByteArray> Fragment(const QByteArray& message, int channel, int fragmentBytes);
    static bool IsValidChannel(int channel) {
        return channel == 0 || channel == 1 || channel == 2 || channel == 3 || channel == 8;
    }

    static QByteArray LoginAsk();
    static QByteArray LoginAccepted(const QByteArray& userRecord);
    // [1026][0][text][NUL]
    static QByteArray LoginRefused(const QByteArray& textGbk);
    // [word][handle][kind][0][uncompressed length][code][zlib stream of the result bytes].
    static QByteArray DataReply(uint32_t handle, uint32_t kind, uint32_t code, const QByteArray& result);
    // A broadcast as the server sends it: [1034][28 zero bytes][kind][handle][0][0][body].
    static QByteArray Broadcast(uint32_t kind, uint32_t handle, const QByteArray& body);
};
