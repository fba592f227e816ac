// A date-time cell on any bytes, as the announcement pages read the display period: a text it
// takes is a valid date and time, and written back in its long form it reads the same.
#include "FuzzSupport.h"
#include "ServerDateTime.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const QByteArray text(reinterpret_cast<const char*>(data), int(size));
    const auto read = ServerDateTime::Read(text);
    if (!read) return 0;
    FUZZ_CHECK(read->isValid());
    const QByteArray again = read->toString(QStringLiteral("yyyy-M-d H:m:s")).toLatin1();
    const auto reread = ServerDateTime::Read(again);
    FUZZ_CHECK(reread && *reread == *read);
    return 0;
}
