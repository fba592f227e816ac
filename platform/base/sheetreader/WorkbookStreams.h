#pragma once
// What the sheet reader takes from a workbook file beside FreeXL, without FreeXL: the file is a
// compound file (a small file system of sectors) holding the workbook as a stream of BIFF
// records. Everything here reads bytes from outside: every offset, length and chain is checked
// against the file, so a hostile file gives nothing, never a read out of bounds or a loop.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace SheetReading {

// A file that holds both an Excel 97 copy of its workbook (stream "Workbook") and an Excel 5
// copy ("Book", whose texts may be in another code page): FreeXL reads the first of the two
// it meets in the directory's first sector. Where that is not "Workbook", its directory entry
// is made to name the "Workbook" stream's sectors, in the file's bytes in memory. True when
// the bytes were changed.
bool PreferWorkbookStream(char* file, size_t size);

// One formula cell's stored result, as the sheet reader sends a cell: a number as WriteNumber
// writes it (a boolean as the number 1 or 0), or a text in UTF-8. An error or an empty text
// gives no cell.
struct FormulaCell {
    uint32_t row;
    uint16_t column;
    bool text;  // `value` is UTF-8 (else ASCII digits)
    std::string value;
};

// The stored results of the formula cells of sheet `sheet` (its place among the workbook's
// sheets, as FreeXL counts them) of the Excel 97 "Workbook" stream in `file`, sorted by row and
// column (a later record for the same cell wins). Empty when the file holds no such stream or
// no such sheet.
std::vector<FormulaCell> FormulaResults(const char* file, size_t size, unsigned sheet);

// The cell of `cells` (sorted) at `row` and `column`; null when there is none.
const FormulaCell* FindFormulaCell(const std::vector<FormulaCell>& cells, uint32_t row, uint16_t column);

}  // namespace SheetReading
