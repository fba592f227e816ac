#include "PhoneListText.h"

#include <cstring>

namespace {

bool IsDelimiter(char c) { return c == ' ' || c == '\t' || c == '\n'; }

QByteArrayView WithoutTrailingBreaks(QByteArrayView piece) {
    while (!piece.isEmpty() && (piece.back() == '\r' || piece.back() == '\n')) piece.chop(1);
    return piece;
}

// The first `wanted` pieces of the line, as strtok with " \t\n" finds them; how many there are.
int Pieces(const char* begin, const char* end, QByteArrayView* pieces, int wanted) {
    int found = 0;
    const char* p = begin;
    while (p < end && found < wanted) {
        while (p < end && IsDelimiter(*p)) ++p;
        if (p == end) break;
        const char* start = p;
        while (p < end && !IsDelimiter(*p)) ++p;
        pieces[found++] = QByteArrayView(start, p - start);
    }
    return found;
}

}  // namespace

void PhoneListText::ForEach(QByteArrayView bytes, const Take& take) {
    const char* data = bytes.data();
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
        QByteArrayView pieces[2];
        if (Pieces(data + lineStart, data + stop, pieces, 2) == 2) {
            const QByteArrayView name = WithoutTrailingBreaks(pieces[0]);
            const QByteArrayView mobile = WithoutTrailingBreaks(pieces[1]);
            // A piece of carriage returns alone is no name or number.
            if (!name.isEmpty() && !mobile.isEmpty()) take(name, mobile);
        }
        lineStart = next;
    }
}

QList<PhoneListText::Entry> PhoneListText::Read(const QByteArray& bytes) {
    QList<Entry> entries;
    ForEach(bytes, [&entries](QByteArrayView name, QByteArrayView mobile) {
        entries.append(Entry{name.toByteArray(), mobile.toByteArray()});
    });
    return entries;
}

void PhoneListText::Stream::Feed(QByteArrayView piece) {
    const qsizetype lastBreak = piece.lastIndexOf('\n');
    if (lastBreak < 0) {
        m_open.append(piece);
        return;
    }
    qsizetype from = 0;
    if (!m_open.isEmpty()) {
        // The open line ends in this piece.
        from = piece.indexOf('\n') + 1;
        m_open.append(piece.first(from));
        ForEach(m_open, m_take);
        m_open.clear();
    }
    ForEach(piece.sliced(from, lastBreak + 1 - from), m_take);
    m_open.append(piece.sliced(lastBreak + 1));
}

void PhoneListText::Stream::End() {
    ForEach(m_open, m_take);
    m_open.clear();
}
