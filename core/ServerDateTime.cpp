/*
 * Reads a date with an optional time by moving a scanner once from left to right over the trimmed
 * text. A part that does not fit ends the read with nullopt, and so do characters left over at the
 * end. For example "2024/3/5 7:05" gives 7:05:00 on 5 March 2024.
 */
#include "ServerDateTime.h"

namespace ServerDateTime {

namespace {

class Scanner {
public:
    // Keeps only a reference, so the text must outlive the scanner; Read holds the trimmed copy in
    // a local.
    explicit Scanner(const QByteArray& text) : m_text(text) {}

    bool AtEnd() const { return m_pos >= m_text.size(); }
    char Peek() const { return AtEnd() ? '\0' : m_text[m_pos]; }
    bool Take(char c) {
        if (Peek() != c) return false;
        ++m_pos;
        return true;
    }
    int SkipBlanks() {
        int n = 0;
        while (Peek() == ' ' || Peek() == '\t') {
            ++m_pos;
            ++n;
        }
        return n;
    }
    // 1 to maxDigits decimal digits.
    bool Number(int maxDigits, int* value) {
        int digits = 0;
        int v = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            // One digit too many fails at once instead of being left for the next part; at up to 9
            // digits the value also fits an int.
            if (++digits > maxDigits) return false;
            v = v * 10 + (Peek() - '0');
            ++m_pos;
        }
        *value = v;
        return digits > 0;
    }

private:
    const QByteArray& m_text;
    qsizetype m_pos = 0;
};

}  // namespace

std::optional<QDateTime> Read(const QByteArray& text) {
    const QByteArray trimmed = text.trimmed();
    Scanner s(trimmed);
    int year = 0;
    int month = 0;
    int day = 0;
    if (!s.Number(4, &year)) return std::nullopt;
    const char sep = s.Peek();
    if (sep != '-' && sep != '/') return std::nullopt;
    s.Take(sep);
    if (!s.Number(2, &month) || !s.Take(sep) || !s.Number(2, &day)) return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid() || year < 1) return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    // Without a blank no time is tried, so "2024-3-5x" reaches the last AtEnd check with the x
    // left and fails.
    if (s.SkipBlanks() > 0 && !s.AtEnd()) {
        if (!s.Number(2, &hour) || !s.Take(':') || !s.Number(2, &minute)) return std::nullopt;
        if (s.Take(':')) {
            if (!s.Number(2, &second)) return std::nullopt;
            int fraction = 0;
            // The digits are checked, then dropped: "7:05:09.25" gives 7:05:09, while a point
            // without digits fails.
            if (s.Take('.') && !s.Number(9, &fraction)) return std::nullopt;
        }
    }
    if (!s.AtEnd()) return std::nullopt;
    const QTime time(hour, minute, second);
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

QDateTime ReadOr(const QByteArray& text, const QDateTime& fallback) { return Read(text).value_or(fallback); }

}  // namespace ServerDateTime
