#pragma once
// The selection of a multi-line text control as character offsets, as the edit controls take
// and give it: SetSel's rule (start clamped to the text, an end of -1 or past the text meaning
// its end) and GetSel's (from, to).
class QTextCursor;

class TextCursorRange {
public:
    // Selects [start, end) under the rule; start must not be negative.
    static void Select(QTextCursor& cursor, int start, int end);
    static void Get(const QTextCursor& cursor, int& start, int& end);
};
