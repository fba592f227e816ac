#pragma once
// One sheet of a workbook read with FreeXL and sent as frames, without Qt: the whole life of
// the sheet reader program (`tarnwick-sheet-reader`), which the client starts for every read,
// so that whatever FreeXL does on a hostile file stays in that process. What both sides share
// (the frame kinds, the number texts, the GBK sheet names) lives here too.
//
// The frames: a kind byte, a 32-bit little-endian payload length and the payload. 'F' the
// field names, 'R' one record (one text per field), each text a 32-bit length and its bytes;
// 'E' the end, one byte: how the reading ended. Fields come once and first, records after
// them, the end last.
#include <cstddef>
#include <string>

namespace SheetReading {

constexpr char kFields = 'F';
constexpr char kRecord = 'R';
constexpr char kEnd = 'E';
// How the reading ended, as the end frame says.
enum : char { kEndRead = 0, kEndUnopened = 1, kEndNoSheet = 2 };

// A number as the driver wrote it, into `out` (room for 400 bytes): at least one decimal, at
// most 15 significant digits, never in exponent form. Its length; 0 when not finite.
int WriteNumber(double value, char* out);
// The same text by the general conversion alone, without WriteNumber's shortcuts for whole
// numbers and short decimals (which must give what it gives).
int WriteNumberInFull(double value, char* out);

// ASCII letters of a GBK text lowered in place, every other byte kept (GBK's second bytes
// included).
void AsciiLower(char* gbk, size_t size);

// UTF-8 to GBK as the client converts (through UTF-16): what GBK cannot hold becomes one '?'
// per character, a byte order mark at the start is dropped. For one thread; the converter is opened with the first text that needs it.
class GbkEncoder {
public:
    GbkEncoder() = default;
    ~GbkEncoder();
    GbkEncoder(const GbkEncoder&) = delete;
    GbkEncoder& operator=(const GbkEncoder&) = delete;
    void Append(const char* utf8, size_t size, std::string* out);

private:
    void* m_cd = nullptr;
};

// Reads the sheet whose GBK name, ASCII letters lowered, is `wanted` of the workbook at `path`
// and writes its frames to `fd`; then ends the process (status 1 when the reader of `fd` went
// away). The sheet's first row that holds a value gives the field names, every later row is a
// record; a formula cell gives its stored result, read from `file` (the file's `size` bytes,
// as FreeXL reads them; null when they are not in memory, and formula cells stay empty). Only
// the reader program has it (SheetToPipe.cpp, with FreeXL).
[[noreturn]] void ReadToPipe(int fd, const char* path, const std::string& wanted, const char* file, size_t size);

}  // namespace SheetReading
