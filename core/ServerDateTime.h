#pragma once
// The date-and-time cells the server sends, read one way wherever a page shows them in a date
// picker: "Y-M-D" with an optional time of day "h:m" or "h:m:s" after one or more blanks, the
// seconds perhaps with a fraction (dropped); the date's parts separated by "-" or by "/" (the
// same both times); leading zeros optional; white space around the whole allowed. A date that
// does not exist, a time out of range or anything more does not read, and the caller takes its
// own default (usually Clock::Now()).
#include <QByteArray>
#include <QDateTime>

#include <optional>

namespace ServerDateTime {

std::optional<QDateTime> Read(const QByteArray& text);

// Read, or `fallback` when the text does not read.
QDateTime ReadOr(const QByteArray& text, const QDateTime& fallback);

}  // namespace ServerDateTime
