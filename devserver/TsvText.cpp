/*
 * Reads the data set's text files in steps: load and decode the file, pick out the content lines,
 * split them into cells and resolve the escapes. The functions share no state, and those that can
 * fail return false with a message and leave their result untouched.
 */
#include "TsvText.h"

#include <QFile>
#include <QStringDecoder>

QList<TsvText::Line> TsvText::ContentLines(const QString& text) {
    QList<Line> out;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        // The line is kept untrimmed because leading and trailing tabs stand for empty cells. A
        // line of tabs alone counts as blank and is skipped.
        QString line = lines[i];
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.startsWith(QLatin1Char('#'))) continue;
        if (line.trimmed().isEmpty()) continue;
        // The number comes from the position in the whole file, so skipped lines still count.
        out.append({i + 1, line});
    }
    return out;
}

bool TsvText::Unescape(const QString& text, QString* out, QString* error) {
    QString r;
    r.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('\\')) {
            r.append(c);
            continue;
        }
        if (i + 1 >= text.size()) {
            *error = QStringLiteral("a lone backslash at the end of a cell (write \\\\ for one)");
            return false;
        }
        // The escaped character is consumed together with its backslash, so \\t gives a backslash
        // and a "t", not a tab.
        const QChar e = text[++i];
        switch (e.unicode()) {
        case '\\': r.append(QLatin1Char('\\')); break;
        case 't': r.append(QLatin1Char('\t')); break;
        case 'n': r.append(QLatin1Char('\n')); break;
        case 'r': r.append(QLatin1Char('\r')); break;
        case 's': r.append(QLatin1Char(' ')); break;
        case '#': r.append(QLatin1Char('#')); break;
        case '@': r.append(QLatin1Char('@')); break;
        default:
            *error = QStringLiteral("unknown escape \\%1").arg(e);
            return false;
        }
    }
    *out = r;
    return true;
}

bool TsvText::SplitCells(const QString& line, QStringList* cells, QString* error) {
    QStringList out;
    // Splitting comes before unescaping, so a \t escape puts a tab inside a cell without starting
    // a new one.
    for (const QString& raw : line.split(QLatin1Char('\t'))) {
        QString cell;
        if (!Unescape(raw, &cell, error)) return false;
        out.append(cell);
    }
    *cells = out;
    return true;
}

bool TsvText::ReadUtf8File(const QString& path, QString* text, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("%1: cannot read: %2").arg(path, f.errorString());
        return false;
    }
    const QByteArray bytes = f.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        *error = QStringLiteral("%1: not UTF-8 text").arg(path);
        return false;
    }
    // A byte order mark left in place would hide a '#' or '@' at the start of the first line.
    if (decoded.startsWith(QChar(0xFEFF))) decoded.remove(0, 1);
    *text = decoded;
    return true;
}
