#include "DevUser.h"

#include "GbkText.h"
#include "WireProtocol.h"

namespace {

// A 50-byte text field: at most 49 bytes, so the client always finds a terminating zero.
void PutText(QByteArray& record, int offset, const QString& text) {
    const QByteArray gbk = GbkText::CutToBytes(GbkText::FromUnicode(text), 49);
    record.replace(offset, gbk.size(), gbk);
}

void PutI32(QByteArray& record, int offset, int32_t v) {
    wire::WriteU32(reinterpret_cast<uint8_t*>(record.data()) + offset, uint32_t(v));
}

}  // namespace

QByteArray DevUser::PasswordGbk() const { return GbkText::FromUnicode(password); }

QByteArray DevUser::Record() const {
    QByteArray r(wire::kUserRecord, '\0');
    PutI32(r, 0, number);
    PutText(r, 4, name);
    PutText(r, 54, password);
    PutI32(r, 104, unit);
    PutText(r, 108, unitName);
    PutText(r, 158, position);
    return r;
}
