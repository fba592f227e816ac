/*
 * Builds quoted text parameters by cutting first and doubling quotes afterwards, so the limit
 * counts the text's own bytes and not the added quotes. Date texts go through one function that
 * joins the parts without padding, such as '2024-3-5 0:0:0'.
 */
#include "SqlLiteral.h"

#include "GbkText.h"

#include <QDate>
#include <QTime>

#include <algorithm>

namespace SqlLiteral {

QByteArray Clip(const QByteArray& text, int limit) {
    // Text is cut at its first NUL as a C string would be, then to the limit.
    int len = int(qstrnlen(text.constData(), size_t(text.size())));
    return QByteArray(text.constData(), GbkText::BoundaryAtMost(text.constData(), len, limit));
}

QByteArray Day(const QDate& day, const char* time) {
    return "'" + QByteArray::number(day.year()) + '-' + QByteArray::number(day.month()) + '-' +
           QByteArray::number(day.day()) + ' ' + time + "'";
}

QByteArray DoubleQuotes(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size() + 8);
    // Going byte by byte is enough for GBK, as the second byte of a character is never 0x27.
    for (char c : text) {
        out.append(c);
        if (c == '\'') out.append('\'');
    }
    return out;
}

QByteArray Quote(const QByteArray& text, int limit) {
    return '\'' + DoubleQuotes(Clip(text, limit)) + '\'';
}

int QuotedSize(QByteArrayView text, int limit) {
    const int len = int(qstrnlen(text.data(), size_t(text.size())));
    const int cut = GbkText::BoundaryAtMost(text.data(), len, limit);
    // Must stay in step with Quote: "O'Brien" with limit 4 is cut to "O'Br" and counts 2 + 4 + 1 =
    // 7.
    return 2 + cut + int(std::count(text.data(), text.data() + cut, '\''));
}

QByteArray DateTime(const QDate& date, const QTime& time) {
    const QByteArray clock = QByteArray::number(time.hour()) + ':' + QByteArray::number(time.minute()) + ':' +
                             QByteArray::number(time.second());
    return Day(date, clock.constData());
}

}  // namespace SqlLiteral
