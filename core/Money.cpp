#include "Money.h"

#include <cctype>
#include <cstring>

namespace {

using Units = __int128;

constexpr int kPlaces = 18;

constexpr Units Pow10(int n) {
    Units v = 1;
    for (int i = 0; i < n; ++i) v *= 10;
    return v;
}

constexpr Units kOne = Pow10(kPlaces);    // one yuan
constexpr Units kCent = Pow10(kPlaces - 2);
// 10^19 yuan: far beyond any amount, and two of them still add within 128 bits.
constexpr Units kLimit = Pow10(kPlaces + 19);

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Division rounding toward minus infinity.
Units FloorDiv(Units a, Units b) {
    Units q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

Money::Units Money::Saturate(Units value) {
    if (value > kLimit) return kLimit;
    if (value < -kLimit) return -kLimit;
    return value;
}

Money Money::Parse(const QByteArray& text) { return Parse(text.constData()); }

Money Money::Parse(const char* text) {
    if (!text) return Money();
    const char* p = text;
    while (IsSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // The digits as one run with the position of the decimal point; digits past the 18th
    // place are dropped, leading ones saturate.
    Units digits = 0;
    int scale = 0;  // digits taken after the point
    bool any = false;
    bool big = false;
    int intDigits = 0;
    while (IsDigit(*p)) {
        any = true;
        if (!big) {
            digits = digits * 10 + (*p - '0');
            if (digits != 0) ++intDigits;
            if (intDigits > 19) big = true;
        }
        ++p;
    }
    if (*p == '.') {
        const char* q = p + 1;
        if (IsDigit(*q) || any) {
            p = q;
            while (IsDigit(*p)) {
                any = true;
                if (!big && scale < kPlaces) {
                    digits = digits * 10 + (*p - '0');
                    ++scale;
                }
                ++p;
            }
        }
    }
    if (!any) return Money();
    int exponent = 0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        bool expNegative = false;
        if (*q == '+' || *q == '-') {
            expNegative = *q == '-';
            ++q;
        }
        if (IsDigit(*q)) {
            long e = 0;
            while (IsDigit(*q)) {
                if (e < 100000) e = e * 10 + (*q - '0');
                ++q;
            }
            exponent = int(expNegative ? -e : e);
        }
    }
    if (big) return Money(negative ? -kLimit : kLimit);
    // value = digits * 10^(exponent - scale), in units of 10^-18.
    const int shift = kPlaces + exponent - scale;
    Units units = digits;
    if (shift >= 0) {
        for (int i = 0; i < shift; ++i) {
            units *= 10;
            if (units > kLimit) {
                units = kLimit;
                break;
            }
        }
    } else {
        for (int i = 0; i < -shift && units != 0; ++i) units /= 10;
    }
    return Money(Saturate(negative ? -units : units));
}

Money Money::Yuan(long long whole) { return Money(Saturate(Units(whole) * kOne)); }

Money Money::RoundedToCent() const {
    const Units magnitude = m_units < 0 ? -m_units : m_units;
    const Units cents = (magnitude + kCent / 2) / kCent;
    const Units rounded = cents * kCent;
    return Money(m_units < 0 ? -rounded : rounded);
}

QByteArray Money::Format() const {
    const Units rounded = RoundedToCent().m_units;
    const bool negative = rounded < 0;
    Units cents = (negative ? -rounded : rounded) / kCent;
    const int fraction = int(cents % 100);
    Units whole = cents / 100;
    QByteArray digits;
    do {
        digits.prepend(char('0' + int(whole % 10)));
        whole /= 10;
    } while (whole != 0);
    QByteArray out;
    if (negative) out += '-';
    out += digits;
    out += '.';
    out += char('0' + fraction / 10);
    out += char('0' + fraction % 10);
    return out;
}

Money Money::Floor() const { return Money(FloorDiv(m_units, kOne) * kOne); }

Money Money::Ceil() const { return Money(-FloorDiv(-m_units, kOne) * kOne); }

Money Money::operator+(const Money& other) const { return Money(Saturate(m_units + other.m_units)); }

Money Money::operator-(const Money& other) const { return Money(Saturate(m_units - other.m_units)); }

Money Money::operator-() const { return Money(-m_units); }

Money Money::operator*(const Quantity& quantity) const {
    using Magnitude = unsigned __int128;
    const bool negative = (m_units < 0) != (quantity.m_units < 0);
    const Magnitude a = m_units < 0 ? Magnitude(-m_units) : Magnitude(m_units);
    const Magnitude b = quantity.m_units < 0 ? Magnitude(-quantity.m_units) : Magnitude(quantity.m_units);
    // a * b / 10^18 can need over 240 bits; split both at 10^18 so that no partial product leaves
    // 128 bits: (ah 10^18 + al)(bh 10^18 + bl) / 10^18 = ah bh 10^18 + ah bl + al bh + al bl / 10^18,
    // where only the last term has a fraction (the places beyond the 18th, dropped).
    const Magnitude one = kOne;
    const Magnitude limit = kLimit;
    const Magnitude ah = a / one, al = a % one;
    const Magnitude bh = b / one, bl = b % one;
    const Magnitude wholes = ah * bh;  // each at most 10^19
    Units units = kLimit;
    if (wholes <= limit / one) {
        const Magnitude product = wholes * one + ah * bl + al * bh + al * bl / one;
        if (product < limit) units = Units(product);
    }
    return Money(negative ? -units : units);
}
