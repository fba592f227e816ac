#include "WorkbookStreams.h"

#include "SheetReading.h"

#include <algorithm>
#include <cstring>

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
// sector number is checked against the file and every chain is cut at as many steps as the
// table has entries, so a loop or a sector past the end ends the chain.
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

    // The stream of the entry at `entry`; false when its sectors are not all in the file.
    bool Stream(size_t entry, std::string* out) const {
        const unsigned char* e = m_file + entry;
        const uint32_t start = Get32(e + 116);
        const size_t size = Get32(e + 120);  // the high half is not used by version 3 files
        if (size > m_size) return false;
        out->clear();
        if (size < m_miniCutoff) {
            std::string mini;
            if (m_entries.empty() || !Chain(m_fat, Get32(m_file + m_entries[0] + 116), m_sectorSize, nullptr, SIZE_MAX, &mini)) return false;
            return Chain(m_miniFat, start, 64, &mini, size, out) && out->size() == size;
        }
        return Chain(m_fat, start, m_sectorSize, nullptr, size, out) && out->size() == size;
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
    // Sector `id`, whole in the file; null when it is not.
    const unsigned char* Sector(uint32_t id) const {
        if (size_t(id) >= m_size / m_sectorSize) return nullptr;
        const size_t at = Offset(id);
        return at + m_sectorSize <= m_size ? m_file + at : nullptr;
    }
    // The sectors of the chain from `start` in `table`, each whole in the file.
    bool Sectors(const Table& table, uint32_t start, std::vector<uint32_t>* out) const {
        out->clear();
        for (uint32_t id = start; id != kEndOfChain; id = table[id]) {
            if (id >= table.size() || out->size() >= table.size() || !Sector(id)) return false;
            out->push_back(id);
        }
        return true;
    }
    // The bytes of the chain from `start` in `table` of sectors of `sectorSize` bytes, taken
    // from `container` (the file when null), up to `size` bytes.
    bool Chain(const Table& table, uint32_t start, size_t sectorSize, const std::string* container, size_t size,
               std::string* out) const {
        out->clear();
        size_t steps = 0;
        for (uint32_t id = start; id != kEndOfChain && out->size() < size; id = table[id]) {
            if (id >= table.size() || ++steps > table.size()) return false;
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
    Records(const std::string& stream, size_t at) : m_stream(stream), m_at(at) {}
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
    uint16_t type = 0;
    uint16_t size = 0;
    const unsigned char* body = nullptr;

private:
    const std::string& m_stream;
    size_t m_at;
};

constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kSharedFormula = 0x04BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;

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

// A formula's text result, gathered from its STRING record and the CONTINUE records after it:
// characters of one byte (the first 256 code points) or two (UTF-16), each piece saying which.
class TextResult {
public:
    void Start(uint16_t characters) {
        m_left = characters;
        m_units.clear();
    }
    // One piece: its option byte, then characters; false when nothing more is wanted.
    bool Take(const unsigned char* piece, size_t size) {
        if (m_left == 0 || size < 1) return m_left > 0;
        const bool wide = piece[0] & 0x01;
        const size_t width = wide ? 2 : 1;
        const size_t n = std::min<size_t>(m_left, (size - 1) / width);
        for (size_t i = 0; i < n; ++i) m_units.push_back(wide ? Get16(piece + 1 + 2 * i) : piece[1 + i]);
        m_left -= n;
        return m_left > 0;
    }
    std::string Utf8() const {
        std::string out;
        for (size_t i = 0; i < m_units.size(); ++i) {
            uint32_t code = m_units[i];
            if (code >= 0xD800 && code <= 0xDBFF && i + 1 < m_units.size() && m_units[i + 1] >= 0xDC00 && m_units[i + 1] <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (m_units[++i] - 0xDC00);
            } else if (code >= 0xD800 && code <= 0xDFFF) {
                code = 0xFFFD;  // half a pair
            }
            AppendUtf8(code, &out);
        }
        return out;
    }

private:
    size_t m_left = 0;
    std::vector<uint16_t> m_units;
};

}  // namespace

bool PreferWorkbookStream(char* file, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(file);
    const CompoundFile cf(bytes, size);
    if (!cf.Ok()) return false;
    const size_t workbook = FindStream(cf, bytes, "Workbook");
    if (workbook == SIZE_MAX) return false;
    // FreeXL's choice: the first entry of the first sector named either way.
    const size_t first = std::min(cf.EntriesPerSector(), cf.Entries().size());
    for (size_t i = 0; i < first; ++i) {
        const size_t entry = cf.Entries()[i];
        if (!cf.Named(entry, "Workbook") && !cf.Named(entry, "Book")) continue;
        if (entry == workbook || std::memcmp(file + entry + 116, file + workbook + 116, 12) == 0) return false;
        // Its sectors and size become the "Workbook" stream's.
        std::memcpy(file + entry + 116, file + workbook + 116, 12);
        return true;
    }
    return false;
}

std::vector<FormulaCell> FormulaResults(const char* file, size_t size, unsigned sheet) {
    std::vector<FormulaCell> cells;
    const auto* bytes = reinterpret_cast<const unsigned char*>(file);
    const CompoundFile cf(bytes, size);
    if (!cf.Ok()) return cells;
    const size_t entry = FindStream(cf, bytes, "Workbook");
    std::string stream;
    if (entry == SIZE_MAX || !cf.Stream(entry, &stream)) return cells;
    // The workbook's globals: an Excel 97 BOF first, then the sheets' places in the stream.
    Records globals(stream, 0);
    if (!globals.Next() || globals.type != kBof || globals.size < 4 || Get16(globals.body) != 0x0600) return cells;
    std::vector<uint32_t> sheets;
    while (globals.Next() && globals.type != kEof) {
        if (globals.type == kBoundSheet && globals.size >= 4) sheets.push_back(Get32(globals.body));
    }
    if (sheet >= sheets.size()) return cells;
    Records records(stream, sheets[sheet]);
    if (!records.Next() || records.type != kBof) return cells;
    // A chart's substream may lie inside a sheet's: only the sheet's own records count.
    int depth = 1;
    bool pending = false;  // a text result's STRING record is still to come
    bool inText = false;   // its characters go on in CONTINUE records
    uint32_t pendingRow = 0;
    uint16_t pendingColumn = 0;
    TextResult text;
    const auto endText = [&] {
        if (inText) {
            std::string value = text.Utf8();
            if (!value.empty()) cells.push_back({pendingRow, pendingColumn, true, std::move(value)});
        }
        inText = false;
    };
    while (depth > 0 && records.Next()) {
        if (records.type == kContinue) {
            if (inText && !text.Take(records.body, records.size)) endText();
            continue;
        }
        endText();
        if (records.type == kBof) {
            ++depth;
            continue;
        }
        if (records.type == kEof) {
            --depth;
            continue;
        }
        if (depth != 1) continue;
        if (records.type == kString && pending && records.size >= 3) {
            pending = false;
            inText = true;
            text.Start(Get16(records.body));
            if (!text.Take(records.body + 2, size_t(records.size) - 2)) endText();
            continue;
        }
        // What may stand between a formula and its text.
        if (records.type == kSharedFormula || records.type == kArray || records.type == kTable) continue;
        pending = false;
        if (records.type != kFormula || records.size < 20) continue;
        const unsigned char* b = records.body;
        const uint32_t row = Get16(b);
        const uint16_t column = Get16(b + 2);
        const unsigned char* result = b + 6;
        if (Get16(result + 6) == 0xFFFF) {
            switch (result[0]) {
            case 0:  // a text, in the STRING record that follows
                pending = true;
                pendingRow = row;
                pendingColumn = column;
                break;
            case 1: {  // a boolean, as the number 1 or 0
                char number[400];
                cells.push_back({row, column, false, std::string(number, size_t(WriteNumber(result[2] ? 1 : 0, number)))});
                break;
            }
            default:  // an error or an empty text: no value
                break;
            }
            continue;
        }
        double value;
        std::memcpy(&value, result, sizeof value);
        char number[400];
        const int length = WriteNumber(value, number);
        if (length > 0) cells.push_back({row, column, false, std::string(number, size_t(length))});
    }
    endText();
    // Sorted, the last record for a cell kept.
    std::stable_sort(cells.begin(), cells.end(), [](const FormulaCell& a, const FormulaCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    std::vector<FormulaCell> kept;
    kept.reserve(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i + 1 < cells.size() && cells[i + 1].row == cells[i].row && cells[i + 1].column == cells[i].column) continue;
        kept.push_back(std::move(cells[i]));
    }
    return kept;
}

const FormulaCell* FindFormulaCell(const std::vector<FormulaCell>& cells, uint32_t row, uint16_t column) {
    const auto at = std::lower_bound(cells.begin(), cells.end(), std::pair{row, column}, [](const FormulaCell& c, const std::pair<uint32_t, uint16_t>& key) {
        return c.row != key.first ? c.row < key.first : c.column < key.second;
    });
    return at != cells.end() && at->row == row && at->column == column ? &*at : nullptr;
}

}  // namespace SheetReading
