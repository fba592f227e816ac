#pragma once
// A small writer of Excel 97-2003 workbooks (BIFF8 in a compound file), for the tests, the
// benchmark, the fuzz seeds and the sample workbook the build makes from a readable table. It
// writes what the phone-list import reads: sheets of text cells and numbers, stored as integers
// (RK) or as doubles (NUMBER), and empty cells; optionally a password mark (FILEPASS), which
// makes the workbook one that cannot be read.
#include <QByteArray>
#include <QList>
#include <QString>

#include <variant>

namespace xls {

// An empty cell, a text, an integer (stored as RK) or a double (stored as NUMBER).
struct Empty {};
using Cell = std::variant<Empty, QString, int, double>;
using Row = QList<Cell>;

struct Sheet {
    QString name;
    QList<Row> rows;
};

struct Workbook {
    QList<Sheet> sheets;
    bool encrypted = false;
};

// The file's bytes; empty when the workbook does not fit the writer's limits (about 7 MB).
QByteArray Write(const Workbook& workbook);

// A readable table as a sheet: tab-separated lines, the first the header; a cell "#n:..." is
// stored as an integer, "#d:..." as a double, an empty cell stays empty, anything else is text.
Sheet SheetFromTable(const QString& name, const QString& table);

}  // namespace xls
