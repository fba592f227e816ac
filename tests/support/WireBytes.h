#pragma once
// Wire bytes built by hand: little-endian u32 fields and length-prefixed result cells.
#include "WireProtocol.h"

#include <QByteArray>

#include <cstdint>

namespace testutil {

inline QByteArray U32(uint32_t v) {
    QByteArray b(4, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}

// A cell: its u32 length, then its bytes.
inline QByteArray CellBytes(const QByteArray& bytes) { return U32(uint32_t(bytes.size())) + bytes; }
inline void PutCell(QByteArray& out, const QByteArray& bytes) { out += CellBytes(bytes); }

}  // namespace testutil
