#pragma once
// The line and cell rules of the data set's text files (see data/README.md): tab-separated
// cells, '#' comment lines, blank lines skipped, and a few backslash escapes inside cells.
#include <QString>
#include <QStringList>

class TsvText {
public:
    struct Line {
        int number = 0;  // 1-based, for error messages
        QString text;    // without its line break
    };

    // The lines that carry content: comments and blank lines are left out.
    static QList<Line> ContentLines(const QString& text);
    // Splits a line at tabs and resolves the escapes; false with an error on a bad escape.
    static bool SplitCells(const QString& line, QStringList* cells, QString* error);
    // Resolves \\ \t \n \r \s \# \@ in one piece of text.
    static bool Unescape(const QString& text, QString* out, QString* error);
    // Reads a UTF-8 file; false with an error when it cannot be read or is not UTF-8.
    static bool ReadUtf8File(const QString& path, QString* text, QString* error);
};
