#pragma once
// An exact decimal quantity that a Money price is multiplied by: a water volume, a count of
// material with decimals. It is read from text exactly as Money::Parse reads an amount (the C
// library's atof on the leading part: leading white space, an optional sign, digits with an
// optional decimal point and an optional exponent; the first other character ends the number,
// and a text without digits reads 0) and held the same way: 18 places, places beyond the 18th
// dropped, values beyond 10^19 saturating.
#include <QByteArray>

class Quantity {
public:
    Quantity() = default;

    static Quantity Parse(const QByteArray& text);
    static Quantity Parse(const char* text);

private:
    friend class Money;  // multiplies by the units
    using Units = __int128;
    explicit Quantity(Units units) : m_units(units) {}

    Units m_units = 0;  // 10^-18
};
