#pragma once
// Writing the protocol's byte forms, shared by the client and the stand-in server: the 32-bit
// little-endian word, the cell (its byte count as a word, then the bytes) and the broadcast
// message (code, filler, kind, handle, two zero words, then the body).
#include "WireProtocol.h"

#include <QByteArray>
#include <QByteArrayView>

namespace wire {

inline void AppendU32(QByteArray& out, uint32_t v) {
    uint8_t b[4];
    WriteU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

inline void AppendCell(QByteArray& out, QByteArrayView cell) {
    AppendU32(out, uint32_t(cell.size()));
    out.append(cell);
}

inline QByteArray BroadcastMessage(uint32_t kind, uint32_t handle, const QByteArray& body) {
    QByteArray m;
    m.reserve(kRequestFiller + 24 + body.size());
    AppendU32(m, MSG_BROADCAST);
    m.append(QByteArray(kRequestFiller, '\0'));
    AppendU32(m, kind);
    AppendU32(m, handle);
    AppendU32(m, 0);
    AppendU32(m, 0);
    m.append(body);
    return m;
}

}  // namespace wire
