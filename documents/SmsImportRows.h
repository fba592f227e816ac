#pragma once
// How the phone-list import makes its rows from a workbook's records: the mobile number from
// the named column, cut before its last "." (a number read with decimals keeps its integer
// part), and a personal message from the order page's template, whose "$$C$$" placeholders take
// the value of field C as it stands and whose "&&C&&" placeholders take it cut before its last
// "." (the "$$" form wins: a field whose "$$" form is present is never looked up as "&&").
#include <QByteArray>
#include <QList>

namespace SmsImportRows {

// The text before its last ".", or the text when it has none.
QByteArray CutAtLastDot(const QByteArray& text);
// The first field whose name equals `name` byte for byte; -1 when none does.
int PhoneField(const QList<QByteArray>& fields, const QByteArray& name);
// The message for one record: every field but the phone's, in field order, each replacement
// working on the message as the earlier fields left it.
QByteArray Message(const QByteArray& messageTemplate, const QList<QByteArray>& fields,
                   const QList<QByteArray>& record, int phoneField);
// The record's mobile number; empty when the record makes no row.
QByteArray Phone(const QList<QByteArray>& record, int phoneField);

}  // namespace SmsImportRows
