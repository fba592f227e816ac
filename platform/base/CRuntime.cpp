#include "CRuntime.h"

#include "GbkText.h"

#include <clocale>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One C locale for the whole process, so strtod never sees the user's decimal comma.
locale_t CLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return loc;
}

}  // namespace

namespace CRuntime {

int32_t Atoi(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Accumulate as a negative number: INT32_MIN has no positive counterpart.
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 - (*p - '0');
        if (value < INT32_MIN) {
            value = INT32_MIN - int64_t(1);  // saturated; keep reading digits without overflow
        }
    }
    if (negative) return value < INT32_MIN ? INT32_MIN : int32_t(value);
    if (value < -int64_t(INT32_MAX)) return INT32_MAX;
    return int32_t(-value);
}

int32_t Atoi(const QByteArray& text) { return Atoi(text.constData()); }

double Atof(const char* text) {
    if (!text) return 0.0;
    return strtod_l(text, nullptr, CLocale());
}

double Atof(const QByteArray& text) { return Atof(text.constData()); }

int MbsCmp(const QByteArray& a, const QByteArray& b) {
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const auto x = uint8_t(a[i]);
        const auto y = uint8_t(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

QByteArray MbsUpper(const QByteArray& text) {
    QByteArray out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const auto c = uint8_t(out[i]);
        if (GbkText::IsLeadByte(c) && i + 1 < out.size()) {
            ++i;  // the trail byte may look like an ASCII letter ("\x81\x61"): leave it
        } else if (c >= 'a' && c <= 'z') {
            out[i] = char(c - 'a' + 'A');
        }
    }
    return out;
}

bool EqualsNoCase(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && MbsUpper(a) == MbsUpper(b);
}

bool StartsWithNoCase(const QByteArray& text, const QByteArray& prefix) {
    if (prefix.size() > text.size()) return false;
    // Fold the text as a whole so its character boundaries decide what is a trail byte.
    return MbsUpper(text).startsWith(MbsUpper(prefix));
}

QByteArray TrimBlanks(const QByteArray& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.mid(begin, end - begin);
}

void WipeSecret(QByteArray& secret) {
    volatile char* bytes = secret.data();
    for (qsizetype i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

}  // namespace CRuntime
