/*
 * Sets a text cursor's selection from character offsets and reads it back in ascending order.
 */
#include "TextCursorRange.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

void TextCursorRange::Select(QTextCursor& cursor, int start, int end) {
    // characterCount includes the closing paragraph separator: "abc" counts 4, so length is 3.
    const int length = cursor.document()->characterCount() - 1;
    if (end < 0 || end > length) end = length;
    cursor.setPosition(std::min(start, length));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
}

void TextCursorRange::Get(const QTextCursor& cursor, int& start, int& end) {
    start = cursor.selectionStart();
    end = cursor.selectionEnd();
}
