/*
 * Builds SQL text by appending fragments to one byte string, each with at most one placeholder
 * replaced. The appending calls return the object itself, so they chain, and the order of the
 * calls is the order of the text.
 */
#include "SF_DA_Clause.h"

#include "SqlLiteral.h"

// Only the first placeholder is replaced and the inserted value is not searched again, so a "%s"
// typed by the user stays as it is.
SF_DA_Clause& SF_DA_Clause::Fill(const char* part, const char* placeholder, const QByteArray& value) {
    const QByteArray text(part);
    const int at = text.indexOf(placeholder);
    if (at < 0) {
        m_text += text;
        return *this;
    }
    m_text += text.left(at);
    m_text += value;
    m_text += text.mid(at + 2);
    return *this;
}

SF_DA_Clause& SF_DA_Clause::Text(const char* part, const QByteArray& value) { return Fill(part, "%s", Quadrupled(value)); }

SF_DA_Clause& SF_DA_Clause::Number(const char* part, int value) { return Fill(part, "%d", QByteArray::number(value)); }

SF_DA_Clause& SF_DA_Clause::Column(const char* part, const char* column) { return Fill(part, "%s", QByteArray(column)); }

SF_DA_Clause& SF_DA_Clause::Fixed(const char* part) {
    m_text += part;
    return *this;
}

QByteArray SF_DA_Clause::Literal(const QByteArray& text) { return "' " + SqlLiteral::DoubleQuotes(text) + " '"; }

QByteArray SF_DA_Clause::Quoted(const QByteArray& text) { return '\'' + SqlLiteral::DoubleQuotes(text) + '\''; }

// A quote (0x27) is never the second byte of a GBK character, so the bytes can be doubled as
// they are.
QByteArray SF_DA_Clause::Quadrupled(const QByteArray& text) {
    // The outer literal halves the quotes once and the inner literal once more: a'b travels as
    // a''''b, becomes a''b in the clause and a'b as the value.
    return SqlLiteral::DoubleQuotes(SqlLiteral::DoubleQuotes(text));
}
