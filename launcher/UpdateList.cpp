/*
 * Looks up "key=value" lines in the list text without splitting it first. FindValue uses Find for
 * both the key and the line end.
 */
#include "UpdateList.h"

#include <cstring>

namespace {

bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

int UpdateList::Find(const QByteArray& needle, int from) const {
    const int size = int(m_text.size());
    const int n = int(needle.size());
    if (from < 0 || from > size) return -1;
    // Stepping over whole characters prevents a match that starts at the second byte of a pair,
    // which can equal an ASCII letter. from must therefore be a character boundary.
    for (int pos = from; pos + n <= size;) {
        if (std::memcmp(m_text.constData() + pos, needle.constData(), size_t(n)) == 0) return pos;
        // A lead byte and the byte after it are one character.
        pos += (IsLeadByte(static_cast<unsigned char>(m_text[pos])) && pos + 1 < size) ? 2 : 1;
    }
    return -1;
}

bool UpdateList::FindValue(const QByteArray& key, int from, QByteArray* value, int* lineEnd) const {
    const int keyPos = Find(key, from);
    if (keyPos < 0) return false;
    const int start = keyPos + int(key.size());
    const int end = Find(QByteArrayLiteral("\r\n"), start);
    // A last line without CR LF has no value. On failure neither output is changed.
    if (end < 0) return false;
    int first = start;
    int last = end;
    while (first < last && m_text[first] == ' ') ++first;
    while (last > first && m_text[last - 1] == ' ') --last;
    if (value) *value = m_text.mid(first, last - first);
    if (lineEnd) *lineEnd = end;
    return true;
}
