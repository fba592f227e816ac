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

}  // namespace testutil
