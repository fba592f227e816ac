#pragma once
// A money amount held exactly: a signed decimal with 18 places, so that amounts read from the
// fields' texts and from the server add up to what the cashier sees, and are rounded once, to
// the cent, only where they are shown or sent ("%.2f" form).
//
// Reading follows the C library's atof on the leading part of the text: leading white space,
// an optional sign, digits with an optional decimal point and an optional exponent; the first
// other character ends the number, and a text without digits reads 0. Places beyond the 18th
// are dropped (they never change a cent). Values beyond 10^19 yuan saturate.
#include <QByteArray>

#include "Quantity.h"

class Money {
public:
    Money() = default;

    static Money Parse(const QByteArray& text);
    static Money Parse(const char* text);
    static Money Yuan(long long whole);

    // "%.2f" form: rounded to the cent, halves away from zero; zero is "0.00", never "-0.00".
    QByteArray Format() const;
    // Rounded to the cent as Format rounds.
    Money RoundedToCent() const;
    // The next whole yuan at or above the amount (ceil), and at or below it (floor).
    Money Ceil() const;
    Money Floor() const;

    Money operator+(const Money& other) const;
    Money operator-(const Money& other) const;
    Money operator-() const;
    // A unit price times a quantity, computed exactly. Like Parse the product keeps 18 places,
    // dropping the rest toward zero, which never changes a cent; it is rounded only where it is
    // shown (Format, RoundedToCent: exact halves away from zero). A product beyond 10^19 yuan
    // saturates at 10^19 yuan with the product's sign, as sums do.
    Money operator*(const Quantity& quantity) const;
    Money& operator+=(const Money& other) { return *this = *this + other; }

    bool operator==(const Money& other) const { return m_units == other.m_units; }
    bool operator!=(const Money& other) const { return m_units != other.m_units; }
    bool operator<(const Money& other) const { return m_units < other.m_units; }
    bool operator<=(const Money& other) const { return m_units <= other.m_units; }
    bool operator>(const Money& other) const { return m_units > other.m_units; }
    bool operator>=(const Money& other) const { return m_units >= other.m_units; }

    bool IsNegative() const { return m_units < 0; }
    bool IsPositive() const { return m_units > 0; }

private:
    using Units = __int128;
    friend class Quantity;  // reads its texts with Parse
    explicit Money(Units units) : m_units(units) {}
    static Units Saturate(Units value);

    Units m_units = 0;  // 10^-18 yuan
};
