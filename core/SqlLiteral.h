#pragma once
// Parameter texts that the server places into SQL: cut to the field's byte limit (never
// splitting a GBK character), single quotes doubled, enclosed in quotes.
#include <QByteArray>

class QDate;
class QTime;

namespace SqlLiteral {

constexpr int kShort = 48;
constexpr int kLong = 498;
constexpr int kMemo = 4998;

// "'...'" of at most `limit` bytes of the text, every ' doubled after the cut.
QByteArray Quote(const QByteArray& text, int limit);
// The size of Quote(text, limit), without making it.
int QuotedSize(QByteArrayView text, int limit);
// The text cut to `limit` bytes; no quotes, no doubling.
QByteArray Clip(const QByteArray& text, int limit);
// Every ' doubled, for user values that a page places inside filter text itself.
QByteArray DoubleQuotes(const QByteArray& text);
// "'Y-M-D <time>'" of the day, month and day without leading zeros: a day range is sent from
// the first day's "0:0:0" (or "0:0:1") to the last day's "23:59:59".
QByteArray Day(const QDate& day, const char* time);
// The same with a time of day from a picker, written "h:m:s" without leading zeros.
QByteArray DateTime(const QDate& date, const QTime& time);

}  // namespace SqlLiteral

inline QByteArray SqlQuote(const QByteArray& text) { return SqlLiteral::Quote(text, SqlLiteral::kShort); }
inline QByteArray SqlQuoteLong(const QByteArray& text) { return SqlLiteral::Quote(text, SqlLiteral::kLong); }
inline QByteArray SqlQuoteMemo(const QByteArray& text) { return SqlLiteral::Quote(text, SqlLiteral::kMemo); }
inline QByteArray ClipText(const QByteArray& text) { return SqlLiteral::Clip(text, SqlLiteral::kShort); }
inline QByteArray ClipTextLong(const QByteArray& text) { return SqlLiteral::Clip(text, SqlLiteral::kLong); }
