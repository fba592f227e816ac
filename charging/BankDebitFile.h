#pragma once
// The direct-debit file that the bank debit page hands to the bank and reads back: GBK text,
// no signature, every line written ends in CR LF. A header (title, export time, record count
// and amount, the bank's instructions), then one line per record:
//
//   ->|<id>|<column 1>|<column 2>|...|<last column>|CR LF
//
// A "|" inside a cell is written "$" (and read back as "$"). "|" is a character: a 0x7C that is
// the trail byte of a GBK character (鋦 is E4 7C) belongs to that character, for the writer and
// the reader alike.
//
// The reader takes bytes from outside (the bank's returned file): it never reads past a line,
// splits no more fields than the list has columns, and reads ids as the C library's atoi does.
#include "ListModel.h"
#include "PickedFile.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <string_view>
#include <vector>

namespace BankDebitFile {

// The three bytes that open a record line.
inline constexpr std::string_view kRecordStart{"->|", 3};

// --- writing ------------------------------------------------------------------------------
// The header: "银行代收单", the export time, "共 <count> 条代扣记录,合计金额￥<amount> " and the
// fixed instructions, each line ending in CR LF (blank lines between).
QByteArray Header(const QByteArray& exportTime, const QByteArray& count, const QByteArray& amount);
// The fixed instructions (lines 7 to 14 of the header, 470 bytes with their line ends).
QByteArray Instructions();
// The export time as the header shows it: local date and time, year first.
QByteArray ExportTime(const QDateTime& at);
// The cell with every "|" character written as "$".
QByteArray EscapeBars(const QByteArray& cell);
// A record line: the id, then cells[0..] (list columns 1 to the last), the one at `flagIndex`
// (-1 for none) written as "1".
QByteArray RecordLine(int id, const QList<QByteArray>& cells, int flagIndex);

// --- reading ------------------------------------------------------------------------------
// The fields of one line (without its LF): empty when the line does not begin with "->|" or no
// "|" closes a first field. At most `maxFields` fields are split; text after the last "|" is
// dropped. The views point into `line`.
std::vector<std::string_view> SplitRecord(std::string_view line, int maxFields);
// Every record of a file as rows of a list with `columns` columns: column 0 empty, the item
// data the id (field 0), column c field c while there is one; lines that are no record are
// skipped. A line is the bytes up to a LF (a CR before it stays part of the line).
ListRowBlock ReadRows(std::string_view file, int columns);

// --- files --------------------------------------------------------------------------------
// A returned file past this is no bank's for one meter book (some 100,000 records): refused,
// never read.
inline constexpr qint64 kReturnedFileBound = qint64(32) << 20;

// Opens the export in the chosen file itself (made, or an existing one emptied) and writes the
// header whole, on disk; false when the file cannot be made or opened (a folder, a pipe or a
// device) or the header is not written whole, and then no file made here is left.
bool CreateWithHeader(PickedFile::Writer& file, const QString& path, const QByteArray& header);
enum class Append {
    Written,     // the line is at the end of the file, on disk
    NotOpened,   // there is no export file being written
    NotWritten,  // the line was not written whole, or the file is no longer under its name; the
                 // file is cut back to its length before
};
Append AppendLine(PickedFile::Writer& file, const QByteArray& line);

}  // namespace BankDebitFile
