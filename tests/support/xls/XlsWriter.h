#pragma once
// A small writer of Excel 97-2003 workbooks (BIFF8 in a compound file), for the tests, the
// benchmark, the fuzz seeds and the sample workbook the build makes from a readable table. It
// writes what the phone-list import reads: sheets of text cells and numbers, stored as integers
// (RK) or as doubles (NUMBER), formula cells with their stored results (FORMULA, and STRING for
// a text), numbers in built-in formats, and empty cells; optionally a password mark (FILEPASS)
// of a password no one knows, which makes the workbook one that cannot be read, or encryption
// under the default password, and an Excel 5 copy beside the Excel 97 one, as dual-format
// workbooks hold it; small streams in the mini stream or padded out of it.
#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace xls {

// A formula cell as a spreadsheet program saves it: the formula (here always the constant it
// gives) and its stored result, a number, a text, a boolean or an error code (0x07 #DIV/0!,
// 0x2A #N/A).
struct Formula {
    enum class Kind { Number, Text, Boolean, Error };
    Kind kind = Kind::Number;
    double number = 0;
    QString text;
    bool boolean = false;
    uint8_t error = 0;

    static Formula Number(double v) { return {Kind::Number, v, {}, false, 0}; }
    static Formula Text(const QString& v) { return {Kind::Text, 0, v, false, 0}; }
    static Formula Boolean(bool v) { return {Kind::Boolean, 0, {}, v, 0}; }
    static Formula Error(uint8_t code) { return {Kind::Error, 0, {}, false, code}; }
};

// A number shown in the built-in number format `format`, which the file names by its number
// alone, without a format record (as Excel writes its locale's date and time formats), or, where
// `code` is given, in that format of the workbook's own (a format record, as a format the user
// typed is saved).
struct Formatted {
    double value = 0;
    uint16_t format = 0;
    QString code;
};

// An empty cell, a text, an integer (stored as RK), a double (stored as NUMBER), a formula or a
// number in a built-in format.
struct Empty {};
using Cell = std::variant<Empty, QString, int, double, Formula, Formatted>;
using Row = QList<Cell>;

struct Sheet {
    QString name;
    QList<Row> rows;
};

struct Workbook {
    QList<Sheet> sheets;
    bool encrypted = false;
    // Also an Excel 5 copy of the sheets (stream "Book", before "Workbook" in the directory),
    // its texts stored in code page 1252 by a writer that had no other: every character past
    // ASCII (Chinese) a '?'. Formula cells are left out of it.
    bool excel5Copy = false;
    // The Excel 5 copy's code page where it is another one, its texts stored in it (through
    // Qt's converter of that page; what the page lacks is that converter's stand-in).
    uint16_t excel5CodePage = 1252;
    // Without it, the Excel 5 copy is the workbook's only stream (an Excel 5 workbook).
    bool excel97 = true;
    // Streams smaller than 4,096 bytes kept in the compound file's mini stream, as office
    // programs keep them (else they are padded to that size).
    bool smallStreams = false;
    // Texts kept once in the shared-text table, their characters going on in CONTINUE records
    // where a record is full, each cell naming its text there (else each cell holds its own).
    bool sharedTexts = false;
    // Dates counted from 1904-01-01 (DATEMODE 1), as Mac workbooks count them.
    bool from1904 = false;
    // Encrypted under the default password that writers use where no open password was given,
    // in one of its forms: XOR obfuscation, RC4, or CryptoAPI RC4 with a 40-bit or a 128-bit key.
    enum class DefaultPassword { None, Xor, Rc4, CryptoApi40, CryptoApi128 };
    DefaultPassword defaultPassword = DefaultPassword::None;
};

// The file's bytes; empty when the workbook does not fit the writer's limits (about 7 MB).
QByteArray Write(const Workbook& workbook);

// A readable table as a sheet: tab-separated lines, the first the header; a cell "#n:..." is
// stored as an integer, "#d:..." as a double, "#b31:..." as a double in built-in format 31,
// "#c<format>:..." as a double in the workbook's own format <format> (up to the last ':'),
// "#fn:...", "#ft:...", "#fb:1" (or 0) and "#fe:7" as a formula with that number, text, boolean
// or error code as its result, an empty cell stays empty, anything else is text.
Sheet SheetFromTable(const QString& name, const QString& table);

}  // namespace xls
