#pragma once
// The C library's number reading and the GBK byte-string comparisons the client relies on.
// Numbers never depend on the user's locale; comparisons treat bytes as unsigned, so GBK text
// sorts in its code order (common hanzi by pinyin) and case folding touches ASCII letters only.
#include <QByteArray>

#include <cstdint>

namespace CRuntime {

// atoi: leading blanks, an optional sign, decimal digits; the first other character ends the
// number and no digits reads 0. Out-of-range values stop at INT32_MIN / INT32_MAX.
int32_t Atoi(const char* text);
int32_t Atoi(const QByteArray& text);

// atof: strtod's syntax, always in the C locale (the decimal point is '.'); no number reads 0.
double Atof(const char* text);
double Atof(const QByteArray& text);

// The text without the blanks (spaces, nothing else) at either end. A tab or a line break is
// part of the text, as it was for the client's string class.
QByteArray TrimBlanks(const QByteArray& text);

// _mbscmp: byte-wise comparison as unsigned bytes; <0, 0 or >0.
int MbsCmp(const QByteArray& a, const QByteArray& b);

// _mbsupr: ASCII letters upper-cased; both bytes of a double-byte character are left as they are.
QByteArray MbsUpper(const QByteArray& text);

// Case-insensitive equality and prefix test with MbsUpper's folding.
bool EqualsNoCase(const QByteArray& a, const QByteArray& b);
bool StartsWithNoCase(const QByteArray& text, const QByteArray& prefix);

// Overwrites a secret's bytes (a password typed in) before it is emptied, so that the freed
// memory no longer holds it.
void WipeSecret(QByteArray& secret);

}  // namespace CRuntime
