// The launcher's update list "update.htm" on any text, read the way the update check reads it
// (version, size, address, entry count, then name/from/to of every entry), and every entry's
// local path resolved: a value never spans a line end, a search never starts inside a GBK
// character, and a resolved file always lies inside the launcher's folder.
#include "FuzzSupport.h"
#include "UpdateList.h"
#include "UpdatePath.h"
#include "CRuntime.h"

#include <QByteArray>
#include <QString>

namespace {

const QString kRoot = QStringLiteral("/opt/ostrellan");

// Whether pos is a character boundary of text when walking from `from`.
bool OnBoundary(const QByteArray& text, int from, int pos) {
    int i = from;
    while (i < pos) i += (uint8_t(text[i]) >= 0x81 && uint8_t(text[i]) <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    return i == pos;
}

bool Find(const UpdateList& list, const QByteArray& key, int from, QByteArray* value, int* pos) {
    int end = -1;
    if (!list.FindValue(key, from, value, &end)) return false;
    const QByteArray& text = list.Text();
    FUZZ_CHECK(end >= from && end + 2 <= text.size());
    FUZZ_CHECK(text.mid(end, 2) == "\r\n");
    FUZZ_CHECK(!value->startsWith(' ') && !value->endsWith(' '));
    const int keyPos = list.Find(key, from);
    FUZZ_CHECK(keyPos >= from && OnBoundary(text, from, keyPos));
    // The value ends at the first line end found by whole characters (a "\r\n" whose '\r'
    // is the second byte of a double-byte character is inside the value).
    const int start = keyPos + int(key.size());
    FUZZ_CHECK(end >= start && OnBoundary(text, start, end));
    FUZZ_CHECK(value->size() <= end - start);
    *pos = end;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= 5000) return 0;  // the checker refuses a list that does not fit its buffer
    // The checker reads the list up to its first zero byte.
    const UpdateList list(QByteArray(reinterpret_cast<const char*>(data), int(strnlen(reinterpret_cast<const char*>(data), size))));
    QByteArray version, fileSize, url, count;
    int pos = 0;
    if (!Find(list, "update_version=", 0, &version, &pos)) return 0;
    if (!Find(list, "update_filesize=", pos, &fileSize, &pos)) return 0;
    if (!Find(list, "update_url=", pos, &url, &pos)) return 0;
    if (!Find(list, "update_size=", pos, &count, &pos)) return 0;
    const int n = CRuntime::Atoi(count);
    int entry = 0;
    for (int i = 0; i < n && i < 200; ++i) {
        const QByteArray k = QByteArray::number(i);
        QByteArray name, from, to;
        if (!Find(list, "update_name" + k + "=", entry, &name, &entry)) return 0;
        if (!Find(list, "update_from" + k + "=", entry, &from, &entry)) return 0;
        if (!Find(list, "update_to" + k + "=", entry, &to, &entry)) return 0;
        QString folder, file;
        if (!UpdatePath::Resolve(kRoot, to, name, &folder, &file)) continue;
        FUZZ_CHECK(folder == kRoot || folder.startsWith(kRoot + '/'));
        FUZZ_CHECK(file.startsWith(kRoot + '/') && file.startsWith(folder + '/'));
        FUZZ_CHECK(!file.contains(QLatin1String("/../")) && !file.endsWith(QLatin1String("/..")));
        FUZZ_CHECK(!file.contains(QLatin1Char('\0')) && !file.contains(QLatin1Char(':')));
    }
    return 0;
}
