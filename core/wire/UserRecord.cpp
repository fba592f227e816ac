/*
 * Copies a 208-byte login record into fixed text fields, reads those fields bounded, and replaces
 * or erases the password in place.
 */
#include "UserRecord.h"

#include "GbkText.h"
#include "WireProtocol.h"

#include <cstring>

namespace {

// memset that the optimiser may not drop: the password must really leave memory.
void SecureZero(void* p, size_t n) {
    auto* volatile bytes = static_cast<volatile uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) bytes[i] = 0;
}

}  // namespace

static_assert(sizeof(UserRecord) == UserRecord::kSize, "the record is read and kept as 208 bytes");

// The caller must supply all 208 bytes. Each field starts where the last ends: 4 + 50 = 54, 54 +
// 50 = 104, 104 + 4 = 108, 108 + 50 = 158.
UserRecord UserRecord::FromWire(const uint8_t* bytes) {
    UserRecord r;
    r.number = int32_t(wire::ReadU32(bytes));
    std::memcpy(r.name, bytes + 4, kTextSize);
    std::memcpy(r.password, bytes + 54, kTextSize);
    r.unit = int32_t(wire::ReadU32(bytes + 104));
    std::memcpy(r.text1, bytes + 108, kTextSize);
    std::memcpy(r.text2, bytes + 158, kTextSize);
    return r;
}

QByteArray UserRecord::Text(const char (&field)[kTextSize]) {
    const void* end = std::memchr(field, 0, kTextSize);
    const int n = end ? int(static_cast<const char*>(end) - field) : kTextSize;
    return QByteArray(field, n);
}

void UserRecord::SetPassword(const QByteArray& gbk) {
    // At most 49 bytes are kept, so the zeroed field still ends in a zero.
    const QByteArray cut = GbkText::CutToBytes(gbk, kTextSize - 1);
    SecureZero(password, kTextSize);
    std::memcpy(password, cut.constData(), size_t(cut.size()));
}

void UserRecord::Wipe() {
    SecureZero(this, sizeof *this);
    number = -1;
}
