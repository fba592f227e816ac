// The INI reader on any file contents: the lookup never fails to terminate, a found value is
// one line's text, trimmed, and the cut to a caller's buffer never splits a GBK character.
// Input: buffer size byte, section, NUL, key, NUL, then the file's contents.
#include "FuzzSupport.h"
#include "GbkText.h"
#include "IniProfile.h"

#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Settings files are short; long inputs add nothing but allocations.
    if (size < 1 || size > 2048) return 0;
    const int bufferSize = data[0];
    QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype s = rest.indexOf('\0');
    const QByteArray section = s < 0 ? QByteArray() : rest.left(s);
    if (s >= 0) rest = rest.mid(s + 1);
    const qsizetype k = rest.indexOf('\0');
    const QByteArray key = k < 0 ? QByteArray("link") : rest.left(k);
    const QByteArray content = k < 0 ? rest : rest.mid(k + 1);

    QByteArray value;
    if (IniProfile::FindValue(content, section.isEmpty() ? QByteArray("Svr") : section, key, &value)) {
        FUZZ_CHECK(!value.contains('\n'));
        FUZZ_CHECK(content.contains(value));
        FUZZ_CHECK(value.size() <= content.size());
        if (bufferSize > 0) {
            const QByteArray cut = GbkText::CutToBytes(value, bufferSize - 1);
            FUZZ_CHECK(cut.size() <= bufferSize - 1);
            FUZZ_CHECK(value.startsWith(cut));
            // Whole characters only: walking the cut by characters lands exactly on its end.
            qsizetype i = 0;
            while (i < cut.size()) i += GbkText::IsLeadByte(uint8_t(cut[i])) && i + 1 < value.size() ? 2 : 1;
            FUZZ_CHECK(i == cut.size());
        }
    }
    return 0;
}
