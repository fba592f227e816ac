#pragma once
// Wire bytes built by hand in tests, on the protocol's own writers: little-endian u32 fields and
// length-prefixed result cells.
#include "WireBytes.h"

#include <QByteArray>

#include <cstdint>

namespace testutil {

inline QByteArray U32(uint32_t v) {
    QByteArray b;
    wire::AppendU32(b, v);
    return b;
}

// A cell: its u32 length, then its bytes.
inline void PutCell(QByteArray& out, const QByteArray& bytes) { wire::AppendCell(out, bytes); }
inline QByteArray CellBytes(const QByteArray& bytes) {
    QByteArray out;
    PutCell(out, bytes);
    return out;
}

// A fragment of a server message, unframed: its type, the whole message's size, two zero words,
// then its share of the bytes.
inline QByteArray Fragment(uint32_t type, uint32_t total, const QByteArray& bytes) {
    return U32(type) + U32(total) + U32(0) + U32(0) + bytes;
}

}  // namespace testutil
