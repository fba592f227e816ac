#pragma once
// The update list "update.htm": GBK text of "key=value\r\n" pairs. A key is found by a
// case-sensitive, double-byte aware search from a given position; its value runs to the next
// "\r\n", which must exist, and is trimmed of blanks (the character ' ' only).
#include <QByteArray>

#include <utility>

class UpdateList {
public:
    explicit UpdateList(QByteArray text) : m_text(std::move(text)) {}

    // Looks for the first occurrence of key at or after from. On success gives the trimmed
    // value and the position of the "\r\n" that ends it (where the next key is searched from).
    // A missing key or a value without its "\r\n" gives false.
    bool FindValue(const QByteArray& key, int from, QByteArray* value, int* lineEnd) const;

    // Position of the first occurrence of needle at or after from, walking whole GBK characters
    // so that a match never starts on the second byte of a double-byte character; -1 if none.
    int Find(const QByteArray& needle, int from) const;

    const QByteArray& Text() const { return m_text; }

private:
    QByteArray m_text;
};
