#include "WorkbookStreams.h"

#include "SheetReading.h"
#include "WorkbookCipher.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace SheetReading {

namespace {

constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr size_t kEntrySize = 128;

uint16_t Get16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// An allocation table read where it lies: its sectors' places in the file, each whole.
class Table {
public:
    Table(const unsigned char* file, size_t sectorSize) : m_file(file), m_perSector(sectorSize / 4) {}
    void Add(size_t offset) { m_sectors.push_back(offset); }
    size_t size() const { return m_sectors.size() * m_perSector; }
    uint32_t operator[](size_t i) const { return Get32(m_file + m_sectors[i / m_perSector] + 4 * (i % m_perSector)); }

private:
    const unsigned char* m_file;
    size_t m_perSector;
    std::vector<size_t> m_sectors;
};

// A compound file read in place: its allocation tables, its directory and its streams. Every
// sector number is checked against the file and every chain against itself: a chain that comes
// back to a sector it passed (a loop, wherever it starts) or names a sector past the end does
// not hold together, and its stream is not read.
class CompoundFile {
public:
    CompoundFile(const unsigned char* file, size_t size) : m_file(file), m_size(size), m_fat(file, 512), m_miniFat(file, 512) {
        m_ok = Open();
    }

    bool Ok() const { return m_ok; }
    // The directory entries, as offsets of their 128 bytes in the file.
    const std::vector<size_t>& Entries() const { return m_entries; }
    // How many entries the directory's first sector holds.
    size_t EntriesPerSector() const { return m_sectorSize / kEntrySize; }

    // Whether the entry at `entry` is named `name` (ASCII).
    bool Named(size_t entry, const char* name) const {
        const unsigned char* e = m_file + entry;
        const size_t length = std::strlen(name);
        const uint16_t bytes = Get16(e + 64);
        if (bytes != (length + 1) * 2) return false;
        for (size_t i = 0; i < length; ++i) {
            if (Get16(e + 2 * i) != static_cast<unsigned char>(name[i])) return false;
        }
        return Get16(e + 2 * length) == 0;
    }
    static bool IsStream(const unsigned char* entry) { return entry[66] == 2; }

    // The stream of the entry at `entry`, in `view`: where it lies in the file when its
    // sectors follow one another there (as writers mostly place them), else copied into
    // `copy`. False when its sectors are not all in the file.
    bool Stream(size_t entry, std::string* copy, std::string_view* view) const {
        const unsigned char* e = m_file + entry;
        const uint32_t start = Get32(e + 116);
        const size_t size = Get32(e + 120);  // the high half is not used by version 3 files
        if (size > m_size) return false;
        copy->clear();
        bool ok;
        if (size < m_miniCutoff) {
            std::string mini;
            if (m_entries.empty() || !Chain(m_fat, Get32(m_file + m_entries[0] + 116), m_sectorSize, nullptr, SIZE_MAX, &mini)) return false;
            ok = Chain(m_miniFat, start, 64, &mini, size, copy) && copy->size() == size;
        } else {
            const unsigned char* run = Run(start, size);
            if (run) {
                *view = std::string_view(reinterpret_cast<const char*>(run), size);
                return true;
            }
            ok = Chain(m_fat, start, m_sectorSize, nullptr, size, copy) && copy->size() == size;
        }
        *view = *copy;
        return ok;
    }

private:
    bool Open() {
        if (m_size < 512 || std::memcmp(m_file, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) return false;
        const uint16_t shift = Get16(m_file + 0x1E);
        if ((shift != 9 && shift != 12) || Get16(m_file + 0x20) != 6) return false;
        m_sectorSize = size_t(1) << shift;
        m_fat = Table(m_file, m_sectorSize);
        m_miniFat = Table(m_file, m_sectorSize);
        m_miniCutoff = Get32(m_file + 0x38);
        const size_t sectors = m_size / m_sectorSize;  // no table can name more sectors than the file has
        // The table's sectors: 109 named in the header, the rest in a chain of sectors of their own.
        std::vector<uint32_t> fatSectors;
        const size_t fatCount = Get32(m_file + 0x2C);
        if (fatCount > sectors) return false;
        for (size_t i = 0; i < 109 && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(m_file + 0x4C + 4 * i));
        uint32_t more = Get32(m_file + 0x44);
        for (size_t steps = 0; fatSectors.size() < fatCount; ++steps) {
            const unsigned char* s = Sector(more);
            if (!s || steps > sectors) return false;
            const size_t perSector = m_sectorSize / 4 - 1;
            for (size_t i = 0; i < perSector && fatSectors.size() < fatCount; ++i) fatSectors.push_back(Get32(s + 4 * i));
            more = Get32(s + 4 * perSector);
        }
        for (uint32_t id : fatSectors) {
            if (!Sector(id)) return false;
            m_fat.Add(Offset(id));
        }
        // The directory.
        std::vector<uint32_t> chain;
        if (!Sectors(m_fat, Get32(m_file + 0x30), &chain)) return false;
        for (uint32_t id : chain) {
            const size_t at = Offset(id);
            for (size_t e = 0; e < m_sectorSize / kEntrySize; ++e) m_entries.push_back(at + e * kEntrySize);
        }
        if (m_entries.empty()) return false;
        // The small streams' table, when there is one.
        const uint32_t miniStart = Get32(m_file + 0x3C);
        if (miniStart != kEndOfChain && Sectors(m_fat, miniStart, &chain)) {
            for (uint32_t id : chain) m_miniFat.Add(Offset(id));
        }
        return true;
    }

    size_t Offset(uint32_t id) const { return (size_t(id) + 1) * m_sectorSize; }
    // The `size` bytes of the chain from `start` where its sectors follow one another in the
    // file; null when they do not.
    const unsigned char* Run(uint32_t start, size_t size) const {
        const size_t count = (size + m_sectorSize - 1) / m_sectorSize;
        if (count == 0 || !Sector(start) || Offset(start) + size > m_size) return nullptr;
        uint32_t id = start;
        for (size_t i = 1; i < count; ++i) {
            if (id >= m_fat.size() || m_fat[id] != id + 1) return nullptr;
            ++id;
        }
        return m_file + Offset(start);
    }
    // Sector `id`, whole in the file; null when it is not.
    const unsigned char* Sector(uint32_t id) const {
        if (size_t(id) >= m_size / m_sectorSize) return nullptr;
        const size_t at = Offset(id);
        return at + m_sectorSize <= m_size ? m_file + at : nullptr;
    }
    // The sectors of the chain from `start` in `table`, each whole in the file.
    bool Sectors(const Table& table, uint32_t start, std::vector<uint32_t>* out) const {
        out->clear();
        std::vector<bool> seen(table.size());
        for (uint32_t id = start; id != kEndOfChain; id = table[id]) {
            if (id >= table.size() || seen[id] || !Sector(id)) return false;
            seen[id] = true;
            out->push_back(id);
        }
        return true;
    }
    // The bytes of the chain from `start` in `table` of sectors of `sectorSize` bytes, taken
    // from `container` (the file when null), up to `size` bytes.
    bool Chain(const Table& table, uint32_t start, size_t sectorSize, const std::string* container, size_t size,
               std::string* out) const {
        out->clear();
        std::vector<bool> seen(table.size());
        for (uint32_t id = start; id != kEndOfChain && out->size() < size; id = table[id]) {
            if (id >= table.size() || seen[id]) return false;
            seen[id] = true;
            const size_t want = std::min(sectorSize, size - out->size());
            if (container) {
                const size_t at = size_t(id) * sectorSize;
                if (at >= container->size() || container->size() - at < want) return false;
                out->append(*container, at, want);
            } else {
                const unsigned char* s = Sector(id);
                if (!s) return false;
                out->append(reinterpret_cast<const char*>(s), want);
            }
        }
        return size == SIZE_MAX || out->size() == size;
    }

    const unsigned char* m_file;
    size_t m_size;
    size_t m_sectorSize = 512;
    size_t m_miniCutoff = 4096;
    Table m_fat;
    Table m_miniFat;
    std::vector<size_t> m_entries;
    bool m_ok = false;
};

// The first stream entry named `name`, or SIZE_MAX.
size_t FindStream(const CompoundFile& cf, const unsigned char* file, const char* name) {
    for (size_t entry : cf.Entries()) {
        if (CompoundFile::IsStream(file + entry) && cf.Named(entry, name)) return entry;
    }
    return SIZE_MAX;
}

// BIFF records one after another, each whole in the stream.
class Records {
public:
    Records(std::string_view stream, size_t at) : m_stream(stream), m_at(at) {}
    bool Next() {
        if (m_at > m_stream.size() || m_stream.size() - m_at < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.data() + m_at);
        type = Get16(p);
        size = Get16(p + 2);
        if (m_stream.size() - m_at - 4 < size) return false;
        body = p + 4;
        m_at += 4 + size_t(size);
        return true;
    }
    // Where the next record starts.
    size_t At() const { return m_at; }
    uint16_t type = 0;
    uint16_t size = 0;
    const unsigned char* body = nullptr;

private:
    std::string_view m_stream;
    size_t m_at;
};


constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kCodePage = 0x0042;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kRichLabel = 0x00D6;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;

// A sheet's columns: BIFF8 and Excel 5 have 256.
constexpr uint16_t kLastColumn = 255;

// The fewest bytes a cell record of kind `type` holds (its row, column and format, and what
// follows them); 0 for a record of no cell kind.
size_t CellRecordSize(uint16_t type) {
    switch (type) {
    case kNumber: return 14;
    case kRk: return 10;
    case kMulRk: return 12;
    case kLabel:
    case kRichLabel: return 8;
    case kLabelSst: return 10;
    case kBoolErr: return 8;
    case kFormula: return 20;
    default: return 0;
    }
}

// The texts of all cells together stay below this, whatever the file claims; and the cells
// below as many as a sheet has (65,536 rows of 256 columns), however often a file repeats them.
constexpr size_t kMaxTexts = size_t(512) << 20;
constexpr size_t kMaxCells = size_t(65536) * 256;
// What one sheet's frames may add up to: a shared text is sent once for every cell showing it,
// so a small file can ask for far more (the client takes at most 256 MB of texts).
constexpr size_t kMaxFrames = size_t(192) << 20;
// One frame's texts stay below this (the client takes frames of at most 64 MB).
constexpr size_t kMaxFrame = size_t(48) << 20;

void AppendUtf8(uint32_t code, std::string* out) {
    if (code < 0x80) {
        out->push_back(char(code));
    } else if (code < 0x800) {
        out->push_back(char(0xC0 | code >> 6));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out->push_back(char(0xE0 | code >> 12));
        out->push_back(char(0x80 | (code >> 6 & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    } else {
        out->push_back(char(0xF0 | code >> 18));
        out->push_back(char(0x80 | (code >> 12 & 0x3F)));
        out->push_back(char(0x80 | (code >> 6 & 0x3F)));
        out->push_back(char(0x80 | (code & 0x3F)));
    }
}

// The code pages a workbook's CODEPAGE record may name that iconv has, by iconv's name; any
// other, and a missing record, reads as Windows' Western one.
struct CodePage {
    uint16_t page;
    const char* name;
};
constexpr CodePage kCodePages[] = {
    {367, "ASCII"}, {437, "CP437"}, {720, "CP720"}, {737, "CP737"}, {775, "CP775"}, {850, "CP850"},
    {852, "CP852"}, {855, "CP855"}, {857, "CP857"}, {858, "CP858"}, {860, "CP860"}, {861, "CP861"},
    {862, "CP862"}, {863, "CP863"}, {864, "CP864"}, {865, "CP865"}, {866, "CP866"}, {869, "CP869"},
    {874, "CP874"}, {932, "CP932"}, {936, "CP936"}, {949, "CP949"}, {950, "CP950"}, {1250, "CP1250"},
    {1251, "CP1251"}, {1253, "CP1253"}, {1254, "CP1254"}, {1255, "CP1255"}, {1256, "CP1256"},
    {1257, "CP1257"}, {1258, "CP1258"}, {1361, "JOHAB"}, {10000, "MACINTOSH"}, {32768, "MACINTOSH"},
};
constexpr const char* kWesternPage = "CP1252";

const char* CodePageName(uint16_t page) {
    for (const CodePage& known : kCodePages) {
        if (known.page == page) return known.name;
    }
    return kWesternPage;
}

// Pieces of a record and the CONTINUE records after it, read as one: texts may go on from one
// to the next, and where their characters do, the next piece starts with a byte that says how
// wide they are there.
class Pieces {
public:
    void Clear() {
        m_parts.clear();
        m_part = 0;
        m_at = 0;
    }
    void Add(const unsigned char* data, size_t size) { m_parts.emplace_back(data, size); }
    bool Byte(uint8_t* value) {
        if (!Settle()) return false;
        *value = m_parts[m_part].first[m_at++];
        return true;
    }
    bool U16(uint16_t* value) {
        uint8_t lo, hi;
        if (!Byte(&lo) || !Byte(&hi)) return false;
        *value = uint16_t(lo | hi << 8);
        return true;
    }
    bool U32(uint32_t* value) {
        uint16_t lo, hi;
        if (!U16(&lo) || !U16(&hi)) return false;
        *value = uint32_t(lo) | uint32_t(hi) << 16;
        return true;
    }
    bool Skip(size_t n) {
        while (n > 0) {
            if (!Settle()) return false;
            const size_t take = std::min(n, m_parts[m_part].second - m_at);
            m_at += take;
            n -= take;
        }
        return true;
    }
    // `count` characters, one or two bytes wide as `wide` says, into `units`.
    bool Chars(size_t count, bool wide, std::vector<uint16_t>* units) {
        units->clear();
        while (count > 0) {
            if (m_part >= m_parts.size()) return false;
            const size_t size = m_parts[m_part].second;
            if (m_at >= size) {
                // The next piece: its first byte says how wide its characters are.
                if (++m_part >= m_parts.size() || m_parts[m_part].second == 0) return false;
                wide = m_parts[m_part].first[0] & 0x01;
                m_at = 1;
                continue;
            }
            const size_t width = wide ? 2 : 1;
            const size_t n = std::min(count, (size - m_at) / width);
            if (n == 0) {  // half a character: the characters go on in the next piece
                m_at = size;
                continue;
            }
            const unsigned char* p = m_parts[m_part].first + m_at;
            for (size_t i = 0; i < n; ++i) units->push_back(wide ? Get16(p + 2 * i) : p[i]);
            m_at += n * width;
            count -= n;
        }
        return true;
    }
    // A Unicode string: its character count (16 bits, or 8 when `shortCount`), its option
    // byte, its characters, its formatting runs and extra bytes skipped.
    bool String(bool shortCount, std::vector<uint16_t>* units) {
        uint16_t count = 0;
        uint8_t options = 0;
        if (shortCount) {
            uint8_t c;
            if (!Byte(&c)) return false;
            count = c;
        } else if (!U16(&count)) {
            return false;
        }
        if (!Byte(&options)) return false;
        uint16_t runs = 0;
        uint32_t extra = 0;
        if ((options & 0x08) && !U16(&runs)) return false;
        if ((options & 0x04) && !U32(&extra)) return false;
        return Chars(count, options & 0x01, units) && Skip(size_t(runs) * 4 + extra);
    }

private:
    // At a byte to read: false when none is left.
    bool Settle() {
        while (m_part < m_parts.size() && m_at >= m_parts[m_part].second) ++m_part, m_at = 0;
        return m_part < m_parts.size();
    }

    std::vector<std::pair<const unsigned char*, size_t>> m_parts;
    size_t m_part = 0;
    size_t m_at = 0;
};

// Texts of the workbook, decoded and put into GBK as the client would put them: UTF-16 units
// (Excel 97) or bytes in the workbook's code page (Excel 5).
class TextCoder {
public:
    void SetCodePage(uint16_t page) {
        m_pageName = CodePageName(page);
        m_pageOpened = false;
    }

    void Units(const std::vector<uint16_t>& units, std::string* out) {
        bool ascii = true;
        for (uint16_t u : units) ascii = ascii && u < 0x80;
        if (ascii) {
            for (uint16_t u : units) out->push_back(char(u));
            return;
        }
        m_utf8.clear();
        for (size_t i = 0; i < units.size(); ++i) {
            uint32_t code = units[i];
            if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
            } else if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;  // half a pair
            }
            AppendUtf8(code, &m_utf8);
        }
        m_gbk.Append(m_utf8.data(), m_utf8.size(), out);
    }

    void Bytes(const unsigned char* bytes, size_t size, std::string* out) {
        bool ascii = true;
        for (size_t i = 0; i < size && ascii; ++i) ascii = bytes[i] < 0x80;
        if (ascii) {
            out->append(reinterpret_cast<const char*>(bytes), size);
            return;
        }
        if (!m_pageOpened) {
            m_pageOpened = true;
            m_page = iconv_t(ThreadConverter("UTF-8", m_pageName));
        }
        m_utf8.clear();
        char* in = reinterpret_cast<char*>(const_cast<unsigned char*>(bytes));
        size_t left = size;
        if (m_page != iconv_t(-1)) iconv(m_page, nullptr, nullptr, nullptr, nullptr);
        char buffer[1024];
        while (left > 0) {
            if (m_page != iconv_t(-1)) {
                char* o = buffer;
                size_t room = sizeof buffer;
                const size_t r = iconv(m_page, &in, &left, &o, &room);
                m_utf8.append(buffer, sizeof buffer - room);
                if (r != size_t(-1) || errno == E2BIG) continue;
                iconv(m_page, nullptr, nullptr, nullptr, nullptr);
            }
            // A byte the code page has no character for: one '?'.
            m_utf8.push_back('?');
            ++in;
            --left;
        }
        m_gbk.Append(m_utf8.data(), m_utf8.size(), out);
    }

private:
    const char* m_pageName = "CP1252";
    bool m_pageOpened = false;
    iconv_t m_page = iconv_t(-1);
    GbkEncoder m_gbk;
    std::string m_utf8;
};

// Frames gathered and handed on in pieces.
class FrameWriter {
public:
    explicit FrameWriter(const std::function<void(const std::string&)>& flush) : m_flush(flush) {}
    void Begin(char kind) {
        m_frameAt = m_buffer.size();
        m_buffer.push_back(kind);
        m_buffer.append(4, '\0');
    }
    // False once the frame has grown past kMaxFrame.
    bool Text(const char* data, size_t size) {
        PutLength(uint32_t(size));
        m_buffer.append(data, size);
        return m_buffer.size() - m_frameAt <= kMaxFrame;
    }
    // The bytes of the frames so far.
    size_t Total() const { return m_flushed + m_buffer.size(); }
    void Finish() {
        const uint32_t size = uint32_t(m_buffer.size() - m_frameAt - 5);
        for (int i = 0; i < 4; ++i) m_buffer[m_frameAt + 1 + size_t(i)] = char(size >> (8 * i) & 0xFF);
        if (m_buffer.size() >= kFlushAt) Flush();
    }
    // The frame begun is dropped and the reading ends unread.
    char Refuse() {
        m_buffer.resize(m_frameAt);
        return End(kEndUnopened);
    }
    char End(char how) {
        Begin(kEnd);
        m_buffer.push_back(how);
        Finish();
        Flush();
        return how;
    }

private:
    // Small enough that the client takes the first records while later ones are read.
    static constexpr size_t kFlushAt = 64 * 1024;

    void PutLength(uint32_t value) {
        for (int i = 0; i < 4; ++i) m_buffer.push_back(char(value >> (8 * i) & 0xFF));
    }
    void Flush() {
        if (!m_buffer.empty()) m_flush(m_buffer);
        m_flushed += m_buffer.size();
        m_buffer.clear();
    }

    const std::function<void(const std::string&)>& m_flush;
    std::string m_buffer;
    size_t m_frameAt = 0;
    size_t m_flushed = 0;
};

// One cell with a value: its text in the workbook's texts.
struct Cell {
    uint32_t row;
    uint16_t column;
    uint32_t at;
    uint32_t size;
};

// The workbook's globals and the cells of one of its sheets.
class Book {
public:
    // The stream: false when it is no workbook this reads (one encrypted under a password of its
    // own included) or a damaged one.
    bool Open(const unsigned char* file, size_t size) {
        const CompoundFile cf(file, size);
        if (!cf.Ok()) return false;
        // The Excel 97 copy where there is one, else the Excel 5 one; a damaged Excel 97 copy
        // is refused, not passed over for the other.
        size_t entry = FindStream(cf, file, "Workbook");
        if (entry == SIZE_MAX) entry = FindStream(cf, file, "Book");
        return entry != SIZE_MAX && cf.Stream(entry, &m_copy, &m_stream) && Globals();
    }

    size_t SheetCount() const { return m_sheets.size(); }
    const std::string& SheetName(size_t i) const { return m_sheets[i].name; }

    // The cells with a value of sheet `i`, sorted by row and column (a later record for a cell
    // wins). False when its records cannot be found, when any of them does not hold together
    // (a record too short for its kind, a text longer than its records, a shared text the table
    // has not, a sheet without its end), or when its texts grow past every bound: a damaged
    // sheet is refused whole, before any of its rows is sent.
    bool ReadCells(size_t i, std::vector<Cell>* cells) {
        cells->clear();
        // About one cell, and one number's text, for every 14 bytes of cell records: taken at
        // once instead of grown step by step (for a large sheet).
        if (m_stream.size() > (size_t(1) << 20)) {
            cells->reserve(m_stream.size() / 14);
            m_texts.reserve(m_texts.size() + m_stream.size());
        }
        Records records(m_stream, m_sheets[i].at);
        if (!records.Next() || records.type != kBof) return false;
        int depth = 1;  // a chart's substream may lie inside a sheet's
        bool pending = false;  // a text result's STRING record is still to come
        bool inText = false;   // its characters may go on in CONTINUE records
        uint32_t pendingRow = 0;
        uint16_t pendingColumn = 0;
        const auto endText = [&] {
            if (!inText) return true;
            inText = false;
            if (!m_pieces.String(false, &m_units)) return false;
            const size_t at = m_texts.size();
            m_coder.Units(m_units, &m_texts);
            Add(cells, pendingRow, pendingColumn, at);
            return true;
        };
        while (depth > 0 && records.Next()) {
            if (records.type == kContinue) {
                if (inText) m_pieces.Add(records.body, records.size);
                continue;
            }
            if (!endText()) return false;
            if (m_texts.size() > kMaxTexts || cells->size() > kMaxCells) return false;
            if (records.type == kBof) {
                ++depth;
                continue;
            }
            if (records.type == kEof) {
                --depth;
                continue;
            }
            if (depth != 1) continue;
            const unsigned char* b = records.body;
            const size_t n = records.size;
            if (records.type == kString) {
                if (!pending) continue;
                pending = false;
                if (m_biff8) {
                    m_pieces.Clear();
                    m_pieces.Add(b, n);
                    inText = true;
                } else {
                    if (n < 2 || Get16(b) > n - 2) return false;
                    const size_t at = m_texts.size();
                    m_coder.Bytes(b + 2, Get16(b), &m_texts);
                    Add(cells, pendingRow, pendingColumn, at);
                }
                continue;
            }
            // What may stand between a formula and its text.
            if (records.type == kSharedFormula || records.type == kArray || records.type == kTable) continue;
            pending = false;
            // A record of a cell kind too short for its fields does not hold together; a cell
            // past the sheet's last column is no cell of the sheet.
            const size_t least = CellRecordSize(records.type);
            if (n < least) return false;
            if (least > 0 && Get16(b + 2) > kLastColumn) continue;
            switch (records.type) {
            case kNumber:
                Number(cells, Get16(b), Get16(b + 2), Get16(b + 4), Double(b + 6));
                break;
            case kRk:
                Number(cells, Get16(b), Get16(b + 2), Get16(b + 4), Rk(Get32(b + 6)));
                break;
            case kMulRk: {
                // The row, the first column, six bytes for each cell, the last column.
                if ((n - 6) % 6 != 0) return false;
                const uint32_t row = Get16(b);
                const uint16_t first = Get16(b + 2);
                const size_t count = (n - 6) / 6;
                for (size_t k = 0; k < count && first + k <= kLastColumn; ++k) {
                    Number(cells, row, uint16_t(first + k), Get16(b + 4 + 6 * k), Rk(Get32(b + 6 + 6 * k)));
                }
                break;
            }
            case kLabel:
            case kRichLabel: {
                const size_t at = m_texts.size();
                if (m_biff8) {
                    m_pieces.Clear();
                    m_pieces.Add(b + 6, n - 6);
                    if (!m_pieces.String(false, &m_units)) return false;
                    m_coder.Units(m_units, &m_texts);
                } else {
                    if (Get16(b + 6) > n - 8) return false;
                    m_coder.Bytes(b + 8, Get16(b + 6), &m_texts);
                }
                Add(cells, Get16(b), Get16(b + 2), at);
                break;
            }
            case kLabelSst: {
                const uint32_t index = Get32(b + 6);
                if (index >= m_shared.size()) return false;
                if (m_shared[index].second > 0) cells->push_back({Get16(b), Get16(b + 2), m_shared[index].first, m_shared[index].second});
                break;
            }
            case kBoolErr:
                if (b[7] == 0) Number(cells, Get16(b), Get16(b + 2), kNoFormat, b[6] ? 1 : 0);
                break;
            case kFormula: {
                const uint32_t row = Get16(b);
                const uint16_t column = Get16(b + 2);
                const unsigned char* result = b + 6;
                if (Get16(result + 6) != 0xFFFF) {
                    Number(cells, row, column, Get16(b + 4), Double(result));
                } else if (result[0] == 0) {  // a text, in the STRING record that follows
                    pending = true;
                    pendingRow = row;
                    pendingColumn = column;
                } else if (result[0] == 1) {  // a boolean, as the number 1 or 0
                    Number(cells, row, column, kNoFormat, result[2] ? 1 : 0);
                }  // an error or an empty text: no value
                break;
            }
            default:
                break;
            }
        }
        // The records ran out before the sheet's end.
        if (depth > 0 || !endText()) return false;
        if (m_texts.size() > kMaxTexts) return false;
        // Sorted, the last record for a cell kept.
        const auto before = [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; };
        if (!std::is_sorted(cells->begin(), cells->end(), before)) std::stable_sort(cells->begin(), cells->end(), before);
        size_t kept = 0;
        for (size_t k = 0; k < cells->size(); ++k) {
            if (k + 1 < cells->size() && !before((*cells)[k], (*cells)[k + 1])) continue;
            (*cells)[kept++] = (*cells)[k];
        }
        cells->resize(kept);
        return true;
    }

    const std::string& Texts() const { return m_texts; }

private:
    static constexpr uint16_t kNoFormat = 0xFFFF;

    struct SheetPlace {
        uint32_t at;
        std::string name;  // GBK
    };

    static double Double(const unsigned char* p) {
        double value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    // An RK number: 30 bits of an integer or the high bits of a double, perhaps a hundredth.
    static double Rk(uint32_t rk) {
        double value;
        if (rk & 0x02) {
            value = double(int32_t(rk) >> 2);
        } else {
            const uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return rk & 0x01 ? value / 100 : value;
    }

    // The text from `at` to the end of the texts as the cell's, unless it is empty.
    static void AddText(std::vector<Cell>* cells, uint32_t row, uint16_t column, size_t at, size_t end) {
        if (end > at) cells->push_back({row, column, uint32_t(at), uint32_t(end - at)});
    }
    void Add(std::vector<Cell>* cells, uint32_t row, uint16_t column, size_t at) { AddText(cells, row, column, at, m_texts.size()); }

    // A number cell with the format of XF `xf`.
    void Number(std::vector<Cell>* cells, uint32_t row, uint16_t column, uint16_t xf, double value) {
        char text[400];
        int length = 0;
        const NumberFormatKind kind = xf != kNoFormat && xf < m_xfKinds.size() ? m_xfKinds[xf] : NumberFormatKind::Number;
        if (kind != NumberFormatKind::Number) length = WriteDateTime(value, kind, m_from1904, text);
        if (length == 0) length = WriteNumber(value, text);
        if (length <= 0) return;
        const size_t at = m_texts.size();
        m_texts.append(text, size_t(length));
        Add(cells, row, column, at);
    }

    // The workbook's globals: its version, code page, formats, sheets and shared texts. False
    // when it is no workbook this reads, or when a record of it does not hold together (a text
    // longer than its record, a shared-text table shorter than its count, no end).
    bool Globals() {
        m_sheets.clear();
        m_shared.clear();
        m_texts.clear();
        m_xfKinds.clear();
        Records globals(m_stream, 0);
        if (!globals.Next() || globals.type != kBof || globals.size < 4) return false;
        const uint16_t version = Get16(globals.body);
        if (version != 0x0600 && version != 0x0500) return false;
        m_biff8 = version == 0x0600;
        std::vector<std::pair<uint16_t, NumberFormatKind>> formats;
        std::vector<uint16_t> xfFormats;
        bool inSst = false;
        bool decrypted = false;
        std::string name;
        // Every text the table counts, each whole.
        const auto endSst = [&] {
            if (!inSst) return true;
            inSst = false;
            uint32_t count = 0;
            if (!m_pieces.Skip(4) || !m_pieces.U32(&count)) return false;
            for (uint32_t k = 0; k < count && m_texts.size() <= kMaxTexts; ++k) {
                if (!m_pieces.String(false, &m_units)) return false;
                const size_t at = m_texts.size();
                m_coder.Units(m_units, &m_texts);
                m_shared.emplace_back(uint32_t(at), uint32_t(m_texts.size() - at));
            }
            return true;
        };
        bool ended = false;
        while (globals.Next()) {
            if (globals.type == kContinue) {
                if (inSst) m_pieces.Add(globals.body, globals.size);
                continue;
            }
            if (!endSst()) return false;
            if (globals.type == kEof) {
                ended = true;
                break;
            }
            const unsigned char* b = globals.body;
            const size_t n = globals.size;
            switch (globals.type) {
            case kFilePass:
                // The records after it are encrypted: read on with the default password, as
                // office programs open such a file; another password ends the reading.
                if (decrypted || !Decrypt(globals.At(), b, n)) return false;
                decrypted = true;
                globals = Records(m_stream, globals.At());
                break;
            case kCodePage:
                if (n < 2) return false;
                m_coder.SetCodePage(Get16(b));
                break;
            case kDateMode:
                if (n < 2) return false;
                m_from1904 = Get16(b) == 1;
                break;
            case kFormat: {
                if (n < 3) return false;
                std::string text;
                if (m_biff8) {
                    m_pieces.Clear();
                    m_pieces.Add(b + 2, n - 2);
                    if (!m_pieces.String(false, &m_units)) return false;
                    for (uint16_t u : m_units) text.push_back(u < 0x80 ? char(u) : '?');
                } else {
                    if (b[2] > n - 3) return false;
                    text.assign(reinterpret_cast<const char*>(b + 3), b[2]);
                }
                formats.emplace_back(Get16(b), FormatKind(text));
                break;
            }
            case kXf:
                if (n < 4) return false;
                xfFormats.push_back(Get16(b + 2));
                break;
            case kBoundSheet:
                if (n < 7) return false;
                name.clear();
                if (m_biff8) {
                    m_pieces.Clear();
                    m_pieces.Add(b + 6, n - 6);
                    if (!m_pieces.String(true, &m_units)) return false;
                    m_coder.Units(m_units, &name);
                } else {
                    if (b[6] > n - 7) return false;
                    m_coder.Bytes(b + 7, b[6], &name);
                }
                m_sheets.push_back({Get32(b), name});
                break;
            case kSst:
                if (m_biff8) {
                    m_pieces.Clear();
                    m_pieces.Add(b, n);
                    inSst = true;
                }
                break;
            default:
                break;
            }
        }
        if (!ended) return false;
        // Each XF's kind: its format's own text where the file has one, else the built-in one.
        m_xfKinds.reserve(xfFormats.size());
        for (uint16_t format : xfFormats) {
            NumberFormatKind kind = BuiltInKind(format);
            for (const auto& [id, own] : formats) {
                if (id == format) kind = own;
            }
            m_xfKinds.push_back(kind);
        }
        return true;
    }

    // The records after the encryption record (which ends at `from`), decrypted in a copy of
    // the stream that the reading goes on in.
    bool Decrypt(size_t from, const unsigned char* filePass, size_t size) {
        const std::string record(reinterpret_cast<const char*>(filePass), size);
        if (m_stream.data() != m_copy.data() || m_stream.size() != m_copy.size()) m_copy.assign(m_stream);
        if (!DecryptWorkbookRecords(&m_copy, from, reinterpret_cast<const unsigned char*>(record.data()), record.size(), m_biff8)) {
            return false;
        }
        m_stream = m_copy;
        return true;
    }

    // The formats without a format record: the international ones, and the dates and times of
    // the PRC table that Excel in a Chinese setting writes (yyyy"年"m"月"d"日", h"时"mm"分" and
    // their kin).
    static NumberFormatKind BuiltInKind(uint16_t format) {
        if ((format >= 14 && format <= 17) || (format >= 27 && format <= 31) || format == 36 || (format >= 50 && format <= 54) ||
            format == 57 || format == 58) {
            return NumberFormatKind::Date;
        }
        if ((format >= 18 && format <= 21) || (format >= 32 && format <= 35) || (format >= 45 && format <= 47) || format == 55 ||
            format == 56) {
            return NumberFormatKind::Time;
        }
        if (format == 22) return NumberFormatKind::DateTime;
        return NumberFormatKind::Number;
    }

    std::string m_copy;         // the stream, where its sectors are not one run in the file
    std::string_view m_stream;  // the stream, in the file or in m_copy
    bool m_biff8 = true;
    bool m_from1904 = false;
    std::vector<SheetPlace> m_sheets;
    std::vector<std::pair<uint32_t, uint32_t>> m_shared;  // the shared texts in m_texts
    std::vector<NumberFormatKind> m_xfKinds;
    std::string m_texts;
    TextCoder m_coder;
    Pieces m_pieces;
    std::vector<uint16_t> m_units;
};

// Days from 1970-01-01 to the civil date: the inverse of the usual days-from-civil.
void CivilFromDays(int64_t days, int* year, int* month, int* day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    *day = int(doy - (153 * mp + 2) / 5 + 1);
    *month = int(mp < 10 ? mp + 3 : mp - 9);
    *year = int(yoe + era * 400 + (*month <= 2 ? 1 : 0));
}

void Put(char*& o, int value, int digits) {
    for (int i = digits - 1; i >= 0; --i) {
        o[i] = char('0' + value % 10);
        value /= 10;
    }
    o += digits;
}

}  // namespace

void OpenConverters() {
    ThreadConverter("GBK", "UTF-8");
    for (const CodePage& known : kCodePages) ThreadConverter("UTF-8", known.name);
    ThreadConverter("UTF-8", kWesternPage);
}

NumberFormatKind FormatKind(const std::string& format) {
    bool date = false;
    bool time = false;
    char last = 0;  // the last date or time letter
    const auto lower = [&format](size_t i) { return char(std::tolower(static_cast<unsigned char>(format[i]))); };
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = lower(i);
        if (c == ';') break;  // the first section says it
        if (c == '"') {  // a quoted text
            const size_t end = format.find('"', i + 1);
            if (end == std::string::npos) break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {  // the next character is shown as it is
            ++i;
        } else if (c == '[') {
            // A colour, a condition or a locale; [h], [mm] and [ss] are elapsed times.
            const size_t end = format.find(']', i + 1);
            if (end == std::string::npos) break;
            if (end > i + 1 && format.find_first_not_of("hHmMsS", i + 1) == end) time = true;
            i = end;
        } else if (c == 'g' && i + 7 <= format.size() && lower(i + 1) == 'e' && lower(i + 2) == 'n') {
            i += 6;  // General
        } else if (c == 'y' || c == 'd') {
            date = true;
            last = c;
        } else if (c == 'h' || c == 's') {
            time = true;
            last = c;
        } else if (c == 'm') {
            // A minute after an hour or before a second, else a month.
            size_t k = i;
            while (k < format.size() && lower(k) == 'm') ++k;
            size_t next = k;
            while (next < format.size() && std::strchr(" :.", format[next])) ++next;
            if (last == 'h' || (next < format.size() && lower(next) == 's')) {
                time = true;
            } else {
                date = true;
            }
            last = 'm';
            i = k - 1;
        } else if (c == 'a') {
            // AM/PM and A/P: a time of day; aaa and aaaa: the day of the week (as ddd and dddd).
            std::string word;
            for (size_t k = i; k < format.size() && k < i + 5; ++k) word.push_back(lower(k));
            size_t run = i;
            while (run < format.size() && lower(run) == 'a') ++run;
            if (word == "am/pm") {
                time = true;
                i += 4;
            } else if (word.compare(0, 3, "a/p") == 0) {
                time = true;
                i += 2;
            } else if (run - i >= 3) {
                date = true;
                last = 'd';
                i = run - 1;
            }
        }
    }
    if (date && time) return NumberFormatKind::DateTime;
    if (date) return NumberFormatKind::Date;
    if (time) return NumberFormatKind::Time;
    return NumberFormatKind::Number;
}

int WriteDateTime(double serial, NumberFormatKind kind, bool from1904, char* out) {
    // A 1904-dated file's numbers below 0 are the days before its first, as LibreOffice shows
    // them (the time of day counted forward from the day's start).
    if (!std::isfinite(serial) || serial >= 2958466 || serial < (from1904 ? -2958466.0 : 0.0)) return 0;
    // Whole seconds, rounded: 23:59:59.6 is the next day's midnight.
    int64_t seconds = std::llround(serial * 86400.0);
    int64_t days = seconds / 86400;
    seconds %= 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    if (kind == NumberFormatKind::Date) days = int64_t(std::floor(serial));
    int year, month, day;
    if (from1904) {
        CivilFromDays(days - 24107, &year, &month, &day);  // 1904-01-01 is day 0
    } else if (days == 60) {
        year = 1900, month = 2, day = 29;  // the day Excel's 1900 has and the calendar has not
    } else {
        CivilFromDays(days - 25569 + (days < 60 ? 1 : 0), &year, &month, &day);
    }
    // LibreOffice shows the days before the Gregorian calendar's first in the Julian one.
    const bool beforeGregorian = year < 1582 || (year == 1582 && (month < 10 || (month == 10 && day < 15)));
    if (kind != NumberFormatKind::Time && ((from1904 ? beforeGregorian : year < 1900) || year > 9999)) return 0;
    char* o = out;
    if (kind != NumberFormatKind::Time) {
        Put(o, year, 4);
        *o++ = '-';
        Put(o, month, 2);
        *o++ = '-';
        Put(o, day, 2);
    }
    if (kind == NumberFormatKind::DateTime) *o++ = ' ';
    if (kind != NumberFormatKind::Date) {
        Put(o, int(seconds / 3600), 2);
        *o++ = ':';
        Put(o, int(seconds / 60 % 60), 2);
        *o++ = ':';
        Put(o, int(seconds % 60), 2);
    }
    return int(o - out);
}

char ReadWorkbookSheet(const char* file, size_t size, const std::string& wanted,
                       const std::function<void(const std::string& frames)>& flush) {
    FrameWriter out(flush);
    Book book;
    if (!file || !book.Open(reinterpret_cast<const unsigned char*>(file), size)) return out.End(kEndUnopened);
    size_t found = SIZE_MAX;
    std::string name;
    for (size_t i = 0; i < book.SheetCount() && found == SIZE_MAX; ++i) {
        name = book.SheetName(i);
        AsciiLower(name.data(), name.size());
        if (name == wanted) found = i;
    }
    if (found == SIZE_MAX) return out.End(kEndNoSheet);
    std::vector<Cell> cells;
    if (!book.ReadCells(found, &cells)) return out.End(kEndUnopened);
    if (cells.empty()) return out.End(kEndRead);
    const std::string& texts = book.Texts();
    // The first row with a value is the header: its cells are the fields.
    const uint32_t header = cells.front().row;
    std::vector<uint16_t> fields;
    size_t k = 0;
    out.Begin(kFields);
    for (; k < cells.size() && cells[k].row == header; ++k) {
        fields.push_back(cells[k].column);
        if (!out.Text(texts.data() + cells[k].at, cells[k].size)) return out.Refuse();
    }
    out.Finish();
    // Every later row up to the last one with a value is a record: its fields' cells.
    const uint32_t lastRow = cells.back().row;
    for (uint32_t row = header + 1; row <= lastRow; ++row) {
        out.Begin(kRecord);
        for (uint16_t column : fields) {
            while (k < cells.size() && (cells[k].row < row || (cells[k].row == row && cells[k].column < column))) ++k;
            const bool here = k < cells.size() && cells[k].row == row && cells[k].column == column;
            if (!out.Text(here ? texts.data() + cells[k].at : nullptr, here ? cells[k].size : 0)) return out.Refuse();
        }
        out.Finish();
        if (out.Total() > kMaxFrames) return out.End(kEndUnopened);
    }
    return out.End(kEndRead);
}

}  // namespace SheetReading
