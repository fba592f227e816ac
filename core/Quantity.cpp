#include "Quantity.h"

#include "Money.h"

Quantity Quantity::Parse(const QByteArray& text) { return Parse(text.constData()); }

// One reader for amounts and quantities, so that both read a text alike.
Quantity Quantity::Parse(const char* text) { return Quantity(Money::Parse(text).m_units); }
