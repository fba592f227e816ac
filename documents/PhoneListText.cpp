#include "PhoneListText.h"

#include <cstring>

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

QByteArray WithoutTrailingBreaks(QByteArray piece) {
    while (!piece.isEmpty() && (piece.endsWith('\r') || piece.endsWith('\n'))) piece.chop(1);
    return piece;
}

// The first `wanted` pieces of the line, as strtok with " \t\n" finds them.
QList<QByteArray> Pieces(const char* begin, const char* end, int wanted) {
    QList<QByteArray> pieces;
    const char* p = begin;
    while (p < end && pieces.size() < wanted) {
        while (p < end && IsDelimiter(*p)) ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !IsDelimiter(*p)) ++p;
        pieces.append(QByteArray(start, int(p - start)));
    }
    return pieces;
}

}  // namespace

QList<PhoneListText::Entry> PhoneListText::Read(const QByteArray& bytes) {
    QList<Entry> entries;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    qsizetype lineStart = 0;
    while (lineStart < size) {
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        const qsizetype next = lineEnd < 0 ? size : lineEnd + 1;
        if (lineEnd < 0) lineEnd = size;
        // A text read: CR LF is one line break, and a NUL ends what the line says.
        qsizetype stop = lineEnd;
        if (stop > lineStart && data[stop - 1] == '\r') --stop;
        const void* nul = std::memchr(data + lineStart, '\0', size_t(stop - lineStart));
        if (nul) stop = static_cast<const char*>(nul) - data;
        const QList<QByteArray> pieces = Pieces(data + lineStart, data + stop, 2);
        if (pieces.size() == 2) {
            Entry e{WithoutTrailingBreaks(pieces[0]), WithoutTrailingBreaks(pieces[1])};
            // A piece of carriage returns alone is no name or number.
            if (!e.name.isEmpty() && !e.mobile.isEmpty()) entries.append(e);
        }
        lineStart = next;
    }
    return entries;
}
