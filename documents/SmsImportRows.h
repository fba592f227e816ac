#pragma once
// How the phone-list import makes its rows from a workbook's records: the mobile number from
// the named column, cut before its last "." (a number read with decimals keeps its integer
// part), and a personal message from the order page's template, whose "$$C$$" placeholders take
// the value of field C as it stands and whose "&&C&&" placeholders take it cut before its last
// "." (the "$$" form wins: a field whose "$$" form is present is never looked up as "&&").
#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <optional>
#include <string>
#include <vector>

namespace SmsImportRows {

// The text before its last ".", or the text when it has none.
QByteArray CutAtLastDot(const QByteArray& text);
QByteArrayView CutAtLastDot(QByteArrayView text);
// The first field whose name equals `name` byte for byte; -1 when none does.
int PhoneField(const QList<QByteArray>& fields, const QByteArray& name);
// No message is longer: far beyond any real short message (the server takes its first 498 bytes),
// and values that hold placeholders cannot grow one without end.
constexpr qsizetype kMaxMessage = qsizetype(64) << 10;
// All messages of one import together stay below this (a sheet of 65,535 records of messages
// near kMaxMessage would otherwise fill gigabytes).
constexpr qsizetype kMaxImportMessages = qsizetype(128) << 20;

// The message for one record: every field but the phone's, in field order, each replacement
// working on the message as the earlier fields left it. Nothing when the message would pass
// kMaxMessage at any replacement (the template counted as the first message).
std::optional<QByteArray> Message(const QByteArray& messageTemplate, const QList<QByteArray>& fields,
                   const QList<QByteArray>& record, int phoneField);
// The record's mobile number; empty when the record makes no row.
QByteArray Phone(const QList<QByteArray>& record, int phoneField);

// Message for many records of one sheet. Where the template allows, the message is laid out
// once: which placeholder stands where after every replacement, as template pieces and value
// slots. A record is then filled into that layout, unless one of its values holds a '$' or '&'
// (a value could then make a placeholder of its own, or the template could make one around a
// value): such a record's message is built step by step, replacement after replacement.
class MessageMaker {
public:
    MessageMaker(const QByteArray& messageTemplate, const QList<QByteArray>& fields, int phoneField);
    // The message for a record given as one text per field (`count` of them; missing ones are
    // empty); nothing when it would pass kMaxMessage. Valid until the next call and while the
    // maker lives.
    std::optional<QByteArrayView> Make(const QByteArrayView* values, qsizetype count);

    // The message built replacement after replacement, never from the layout: what Make gives.
    std::optional<QByteArrayView> MakeStepByStep(const QByteArrayView* values, qsizetype count);

private:
    struct Placeholder {
        qsizetype field;
        QByteArray exact;  // $$C$$
        QByteArray whole;  // &&C&&
    };
    // A piece of the laid-out message: template bytes [from, to), or (field >= 0) the field's
    // value, cut before its last "." when `cut`, the value of slot field `slot`.
    struct Piece {
        qsizetype field;
        bool cut;
        qsizetype from;
        qsizetype to;
        size_t slot = 0;
    };
    // Lays the message out; false when the template may join a placeholder around a value.
    bool LayOut();

    QByteArray m_template;
    std::vector<Placeholder> m_placeholders;
    bool m_laidOut = false;
    std::vector<Piece> m_layout;
    // The fields whose values the layout takes, in the order they are replaced: how many places
    // each has and how long its placeholder is, so that the message's length after each
    // replacement is known before it is made.
    struct SlotField {
        qsizetype field;
        qsizetype places;
        qsizetype placeholder;
        bool cut;
    };
    std::vector<SlotField> m_slotFields;
    std::vector<QByteArrayView> m_slotValues;  // the record's, as the layout takes them
    // Plain strings: appending to them costs no more than the copy.
    std::string m_message;
    std::string m_spare;
};

}  // namespace SmsImportRows
