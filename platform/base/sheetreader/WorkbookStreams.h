#pragma once
// The sheet reader's reading of a workbook file, without Qt and without any library beside
// iconv: the file is a compound file (a small file system of sectors) holding the workbook as a
// stream of BIFF records, Excel 97 ("Workbook", BIFF8) or Excel 5 ("Book", BIFF5/7, texts in the
// file's code page). Where a file holds both copies the Excel 97 one is read. A workbook
// encrypted under the default password is decrypted (WorkbookCipher.h). Everything here reads
// bytes from outside: every offset, length and chain is checked against the file, so a hostile
// file gives nothing or the unopened end, never a read out of bounds or a loop; a damaged one
// (a text, record, chain or table that does not hold together) ends unopened before any row.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace SheetReading {

// Reads the sheet whose GBK name, ASCII letters lowered, is `wanted` of the workbook in `file`
// (its `size` bytes) and hands its frames (SheetReading.h) to `flush` in pieces of about 64 KB,
// the end frame last. The sheet's first row that holds a value gives the field names, every
// later row up to the last one with a value is a record. A cell reads as the driver wrote it:
// a number as WriteNumber writes it, or as a date ("2026-01-05"), a time ("08:30:00") or both
// where its format is one; a boolean as the number 1 or 0; a text in GBK; an error or an empty
// cell as nothing. A formula cell reads as its stored result does. How the reading ended: the
// end frame's byte.
char ReadWorkbookSheet(const char* file, size_t size, const std::string& wanted,
                       const std::function<void(const std::string& frames)>& flush);

// Opens every converter the reading may use on the calling thread (GBK's, and one from each
// code page an Excel 5 workbook may name): iconv loads a conversion's module from a file when
// it is first opened, and the reader opens no file once it reads.
void OpenConverters();

// The kind of a number format's text (the first of its sections): what its digits show.
enum class NumberFormatKind { Number, Date, Time, DateTime };
NumberFormatKind FormatKind(const std::string& format);

// A serial day number (days since 1899-12-30; Excel's 1900-02-29 kept for serial 60; with
// `from1904` since 1904-01-01, the days before it negative) as the driver wrote it for `kind`
// (not Number), into `out` (room for 32 bytes): its length, 0 where the number is no day of the
// years 1900 to 9999 (in a 1904-dated file, from the Gregorian calendar's first day, 1582-10-15,
// as LibreOffice shows its dates).
int WriteDateTime(double serial, NumberFormatKind kind, bool from1904, char* out);

}  // namespace SheetReading
