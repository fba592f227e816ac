/*
 * Builds the byte strings the server sends. The message functions each return a whole message
 * starting with its code word; Fragment then cuts a message into pieces, puts a header before each
 * and wraps them with Frame. The functions keep no state.
 */
#include "ServerWire.h"

#include "WireBytes.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace {

using wire::AppendU32;

}  // namespace

QByteArray ServerWire::Frame(const QByteArray& payload) {
    QByteArray f;
    f.reserve(payload.size() + 4);
    // The length includes its own 4 bytes: a payload of 10 gives 14.
    AppendU32(f, uint32_t(payload.size() + 4));
    f.append(payload);
    return f;
}

QList<QByteArray> ServerWire::Fragment(const QByteArray& message, int channel, int fragmentBytes) {
    // A size out of range is pulled into it, so 0 becomes 1 and the division below is defined.
    const int size = std::clamp(fragmentBytes, 1, kMaxFragmentBytes);
    const qsizetype total = message.size();
    // Rounds up: 15000 bytes at 6980 give 3 fragments of 6980, 6980 and 1040. An empty message
    // still gets one frame, holding just the header.
    const qsizetype count = std::max<qsizetype>(1, (total + size - 1) / size);
    QList<QByteArray> frames;
    frames.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        // The last-fragment test comes first so that a lone fragment is part 2, not part 0. On
        // channel 3 the first words are 30, 31 and 32.
        const int part = i == count - 1 ? 2 : (i == 0 ? 0 : 1);
        QByteArray payload;
        AppendU32(payload, uint32_t(channel * 10 + part));
        AppendU32(payload, uint32_t(total));
        AppendU32(payload, uint32_t(i));
        AppendU32(payload, uint32_t(count));
        payload.append(message.mid(i * size, size));
        frames.append(Frame(payload));
    }
    return frames;
}

QByteArray ServerWire::LoginAsk() {
    QByteArray m;
    AppendU32(m, wire::MSG_LOGIN_ASK);
    return m;
}

QByteArray ServerWire::LoginAccepted(const QByteArray& userRecord) {
    QByteArray m;
    AppendU32(m, wire::MSG_LOGIN);
    AppendU32(m, 1);
    m.append(userRecord);
    return m;
}

QByteArray ServerWire::LoginRefused(const QByteArray& textGbk) {
    QByteArray m;
    AppendU32(m, wire::MSG_LOGIN);
    AppendU32(m, 0);
    m.append(textGbk);
    m.append('\0');
    return m;
}

QByteArray ServerWire::DataReply(uint32_t handle, uint32_t kind, uint32_t code, const QByteArray& result) {
    // compressBound gives the worst-case size, so the buffer is large enough even for data that
    // does not shrink. compress2 then replaces packedSize with the real length, and the resize
    // cuts off the unused tail.
    uLongf packedSize = compressBound(uLong(result.size()));
    QByteArray packed(qsizetype(packedSize), '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                             reinterpret_cast<const Bytef*>(result.constData()), uLong(result.size()),
                             Z_DEFAULT_COMPRESSION);
    if (rc != Z_OK) throw std::runtime_error("zlib compress2 failed");
    packed.resize(qsizetype(packedSize));
    QByteArray m;
    m.reserve(wire::kReplyHeader + packed.size());
    AppendU32(m, kDataReplyWord);
    AppendU32(m, handle);
    AppendU32(m, kind);
    AppendU32(m, 0);
    // This is the length before compression, which a zlib stream does not record itself.
    AppendU32(m, uint32_t(result.size()));
    AppendU32(m, code);
    m.append(packed);
    return m;
}

QByteArray ServerWire::Broadcast(uint32_t kind, uint32_t handle, const QByteArray& body) {
    return wire::BroadcastMessage(kind, handle, body);
}
