#pragma once
// What the sheet reader program (`tarnwick-sheet-reader`, which the client starts for every
// read, so that whatever a hostile file does to the reading stays in that process) and the
// client share, without Qt: the frames one sheet is sent in, the number texts, the GBK texts.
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
// per character, a byte order mark at the start is dropped. For one thread; the converter is
// opened with the first text that needs it and kept for the thread's life (an open loads the
// conversion's module anew once the last converter using it was closed).
class GbkEncoder {
public:
    void Append(const char* utf8, size_t size, std::string* out);
};

// A converter from `from` to `to` (iconv names) of the calling thread, kept for the thread's
// life; (iconv_t)-1 when iconv has no such conversion.
void* ThreadConverter(const char* to, const char* from);

}  // namespace SheetReading
