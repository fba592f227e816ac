// A phone-list text file on any bytes, as the SMS order page reads it: every entry is made of
// two non-empty pieces without blanks, tabs, line feeds or a trailing carriage return, found in
// the input in order, and never more entries than lines; read in pieces as a file comes (cut
// where the first byte says), it gives the same entries.
#include "FuzzSupport.h"
#include "PhoneListText.h"

#include <QByteArray>

namespace {

bool CleanPiece(const QByteArray& piece) {
    if (piece.isEmpty() || piece.endsWith('\r')) return false;
    for (char c : piece) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\0') return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024) return 0;
    // Its own copy, so that a read past the given length is seen by the sanitizer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    const QList<PhoneListText::Entry> entries = PhoneListText::Read(bytes);
    FUZZ_CHECK(entries.size() <= bytes.count('\n') + 1);
    qsizetype from = 0;
    for (const PhoneListText::Entry& e : entries) {
        FUZZ_CHECK(CleanPiece(e.name) && CleanPiece(e.mobile));
        from = bytes.indexOf(e.name, from);
        FUZZ_CHECK(from >= 0);
        from = bytes.indexOf(e.mobile, from + e.name.size());
        FUZZ_CHECK(from >= 0);
        from += e.mobile.size();
    }
    if (!bytes.isEmpty()) {
        const qsizetype piece = 1 + uint8_t(bytes[0]) % 61;
        QList<PhoneListText::Entry> streamed;
        PhoneListText::Stream stream([&streamed](QByteArrayView name, QByteArrayView mobile) {
            streamed.append({name.toByteArray(), mobile.toByteArray()});
        });
        for (qsizetype at = 0; at < bytes.size(); at += piece) {
            // Each piece its own copy, so that a read past it is seen too.
            const QByteArray part = bytes.sliced(at, std::min(piece, bytes.size() - at));
            stream.Feed(part);
        }
        stream.End();
        FUZZ_CHECK(streamed == entries);
    }
    return 0;
}
