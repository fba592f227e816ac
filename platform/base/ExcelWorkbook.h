#pragma once
// Our stand-in for the ODBC Excel driver the phone-list import was designed on: the list of
// installed drivers (one built-in reader, FreeXL underneath, for the Excel 97-2003 .xls files)
// and one sheet of a workbook, opened read-only by its path and its sheet name, as field names
// and records of texts (GBK), as the driver gave them.
//
// The path and the sheet are a path and a name, never parts of a query or a connect string.
// The file is only read. A file that is no readable workbook (an encrypted one included), or a
// broken one, ends in an error text, never a crash.
#include <QByteArray>
#include <QList>
#include <QString>

namespace ExcelWorkbook {

// The built-in reader's name, as the driver list names it.
extern const char* const kDriverName;

// The installed drivers as the ODBC installer lists them: each name ended by a NUL, an empty
// name (a second NUL) ending the list. False when the list cannot be given.
bool InstalledDrivers(QByteArray* list);

struct Sheet {
    // Field names in column order (GBK); a column whose header cell is empty has no field.
    QList<QByteArray> fields;
    // For each record, one text per field.
    QList<QList<QByteArray>> records;
};

// Reads the sheet `sheetName` (GBK; the name before a final "$", letters compared without
// regard to ASCII case) of the workbook at `path`. The sheet's first row that holds a value
// gives the field names, every later row is a record. False with the error's text (GBK):
// "无法打开工作簿", or "找不到子表 " and the name; `sheet` then holds what was read.
bool ReadSheet(const QString& path, const QByteArray& sheetName, Sheet* sheet, QByteArray* error);

// A number as the driver wrote it: at least one decimal, at most 15 significant digits, never
// in exponent form (501 gives "501.0", 125.5 "125.5").
QByteArray NumberText(double value);

}  // namespace ExcelWorkbook
