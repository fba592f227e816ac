#include "ServerDateTime.h"

namespace {

// Reads 1 to `maxDigits` decimal digits at pos.
bool Number(const QByteArray& s, qsizetype& pos, int maxDigits, int& value) {
    value = 0;
    int digits = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        if (++digits > maxDigits) return false;
        value = value * 10 + (s[pos] - '0');
        ++pos;
    }
    return digits > 0;
}

bool Take(const QByteArray& s, qsizetype& pos, char c) {
    if (pos >= s.size() || s[pos] != c) return false;
    ++pos;
    return true;
}

}  // namespace

std::optional<QDateTime> ServerDateTime::Read(const QByteArray& text) {
    const QByteArray s = text.trimmed();
    qsizetype pos = 0;
    int year = 0, month = 0, day = 0;
    if (!Number(s, pos, 4, year) || pos >= s.size()) return std::nullopt;
    const char separator = s[pos];
    if (separator != '-' && separator != '/') return std::nullopt;
    ++pos;
    if (!Number(s, pos, 2, month) || !Take(s, pos, separator) || !Number(s, pos, 2, day)) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid()) return std::nullopt;
    if (pos == s.size()) return QDateTime(date, QTime(0, 0, 0));

    // The time after one or more blanks.
    if (s[pos] != ' ') return std::nullopt;
    while (pos < s.size() && s[pos] == ' ') ++pos;
    int hour = 0, minute = 0, second = 0;
    if (!Number(s, pos, 2, hour) || !Take(s, pos, ':') || !Number(s, pos, 2, minute) || !Take(s, pos, ':') ||
        !Number(s, pos, 2, second)) {
        return std::nullopt;
    }
    if (pos < s.size() && s[pos] == '.') {
        ++pos;
        int fraction = 0;
        if (!Number(s, pos, 9, fraction)) return std::nullopt;
    }
    if (pos != s.size()) return std::nullopt;
    const QTime time(hour, minute, second);
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}
