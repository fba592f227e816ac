/*
 * Extracts the text of one named note from an ELF file by parsing its bytes directly. Read and
 * ReadBytes wrap their input in a Source, and ReadFrom hands that to an Elf. ReadHeader must
 * succeed before FindNote, because it sets the word size, byte order and table positions that the
 * later reads depend on. FindNote tries the section table, then the program header table, and both
 * pass their note regions to ScanNotes. A failure ends in an empty QByteArray, so callers cannot
 * tell a damaged file from one without the note.
 */
#include "ElfVersionNote.h"

#include <QFile>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kShtNote = 7;
constexpr uint32_t kPtNote = 4;
// Notes are a few dozen bytes; a larger region is not worth reading for ours.
constexpr uint64_t kMaxNoteRegion = 1u << 20;
// A version text is short; anything longer is not a version.
constexpr uint32_t kMaxDesc = 256;

// Bounded random access to the file's bytes: every read is checked against the size.
class Source {
public:
    virtual ~Source() = default;
    virtual uint64_t Size() const = 0;
    // Fills all n bytes or returns false. The range is not compared with Size() here, so callers
    // go through Read, which does that first.
    virtual bool ReadRaw(uint64_t offset, void* dst, size_t n) const = 0;
    bool Read(uint64_t offset, void* dst, size_t n) const {
        // Subtracting from Size() instead of adding to offset keeps a huge offset from wrapping
        // round, and the first test keeps the subtraction from going below zero. With 100 bytes,
        // offset 96 and n 8 fail because 8 > 4.
        if (offset > Size() || n > Size() - offset) return false;
        return ReadRaw(offset, dst, n);
    }
};

class MemorySource : public Source {
public:
    explicit MemorySource(const QByteArray& bytes) : m_bytes(bytes) {}
    uint64_t Size() const override { return uint64_t(m_bytes.size()); }
    bool ReadRaw(uint64_t offset, void* dst, size_t n) const override {
        std::memcpy(dst, m_bytes.constData() + offset, n);
        return true;
    }

private:
    // A reference, not a copy: the byte array must outlive this object.
    const QByteArray& m_bytes;
};

class FileSource : public Source {
public:
    FileSource(int fd, uint64_t size) : m_fd(fd), m_size(size) {}
    uint64_t Size() const override { return m_size; }
    bool ReadRaw(uint64_t offset, void* dst, size_t n) const override {
        auto* out = static_cast<char*>(dst);
        while (n > 0) {
            const ssize_t r = ::pread(m_fd, out, n, off_t(offset));
            if (r < 0 && errno == EINTR) continue;
            // Zero means the file ended early, for instance because it shrank after its size was
            // taken; a partial read counts as failure.
            if (r <= 0) return false;
            out += r;
            offset += uint64_t(r);
            n -= size_t(r);
        }
        return true;
    }

private:
    int m_fd;
    uint64_t m_size;
};

// The header fields the reader needs, in the file's own byte order and word size.
class Elf {
public:
    explicit Elf(const Source& src) : m_src(src) {}

    bool ReadHeader() {
        unsigned char ident[16];
        if (!m_src.Read(0, ident, sizeof ident)) return false;
        if (ident[0] != 0x7F || ident[1] != 'E' || ident[2] != 'L' || ident[3] != 'F') return false;
        if (ident[4] != 1 && ident[4] != 2) return false;
        if (ident[5] != 1 && ident[5] != 2) return false;
        m_is64 = ident[4] == 2;
        m_bigEndian = ident[5] == 2;
        uint64_t phoff = 0, shoff = 0, phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
        // U decodes with m_bigEndian, so both flags must be set before these reads. The offsets
        // differ because addresses and file offsets take 8 bytes in a 64-bit header and 4 in a
        // 32-bit one.
        const bool ok = m_is64 ? (U(32, 8, &phoff) && U(40, 8, &shoff) && U(54, 2, &phentsize) &&
                                  U(56, 2, &phnum) && U(58, 2, &shentsize) && U(60, 2, &shnum))
                               : (U(28, 4, &phoff) && U(32, 4, &shoff) && U(42, 2, &phentsize) &&
                                  U(44, 2, &phnum) && U(46, 2, &shentsize) && U(48, 2, &shnum));
        if (!ok) return false;
        m_phoff = phoff;
        m_shoff = shoff;
        m_phentsize = phentsize;
        m_phnum = phnum;
        m_shentsize = shentsize;
        m_shnum = shnum;
        return true;
    }

    // The note from the note sections; failing that, from the note segments (a file whose
    // section headers were stripped still has its program headers).
    QByteArray FindNote() const {
        QByteArray found;
        if (FromSections(&found) || FromSegments(&found)) return found;
        return {};
    }

private:
    bool U(uint64_t offset, int width, uint64_t* out) const {
        unsigned char b[8];
        if (!m_src.Read(offset, b, size_t(width))) return false;
        uint64_t v = 0;
        for (int i = 0; i < width; ++i) {
            // Takes the most significant byte first in either order. For the little-endian bytes
            // 34 12 (hex), index runs 1, 0 and v becomes 0x12, then 0x1234.
            const int index = m_bigEndian ? i : width - 1 - i;
            v = (v << 8) | b[index];
        }
        *out = v;
        return true;
    }

    static bool Add(uint64_t a, uint64_t b, uint64_t* out) {
        if (a > UINT64_MAX - b) return false;
        *out = a + b;
        return true;
    }

    // A table that does not lie wholly inside the file is damaged: none of it is trusted.
    bool TableFits(uint64_t offset, uint64_t count, uint64_t entrySize) const {
        uint64_t end = 0;
        // The division keeps count * entrySize from overflowing. entrySize must not be zero; both
        // callers ensure this by rejecting entries shorter than need first. Ten entries of 56
        // bytes at offset 64 end at 624, which must not exceed the file size.
        return count <= UINT64_MAX / entrySize && Add(offset, count * entrySize, &end) && end <= m_src.Size();
    }

    bool FromSections(QByteArray* found) const {
        const uint64_t need = m_is64 ? 64 : 40;
        // Entries longer than need are accepted, since the loop steps by the size the file
        // declares. An empty table skips the loop and leaves the search to the segments.
        if (m_shoff == 0 || m_shentsize < need || !TableFits(m_shoff, m_shnum, m_shentsize)) return false;
        for (uint64_t i = 0; i < m_shnum; ++i) {
            uint64_t base = 0;
            if (!Add(m_shoff, i * m_shentsize, &base)) return false;
            uint64_t type = 0, offset = 0, size = 0, align = 0;
            const bool ok = m_is64 ? (U(base + 4, 4, &type) && U(base + 24, 8, &offset) &&
                                      U(base + 32, 8, &size) && U(base + 48, 8, &align))
                                   : (U(base + 4, 4, &type) && U(base + 16, 4, &offset) &&
                                      U(base + 20, 4, &size) && U(base + 32, 4, &align));
            if (!ok) return false;
            if (type != kShtNote) continue;
            // A region that is malformed or has no match does not end the search; the next note
            // section is tried.
            if (ScanNotes(offset, size, align, found)) return true;
        }
        return false;
    }

    bool FromSegments(QByteArray* found) const {
        const uint64_t need = m_is64 ? 56 : 32;
        if (m_phoff == 0 || m_phentsize < need || !TableFits(m_phoff, m_phnum, m_phentsize)) return false;
        for (uint64_t i = 0; i < m_phnum; ++i) {
            uint64_t base = 0;
            if (!Add(m_phoff, i * m_phentsize, &base)) return false;
            uint64_t type = 0, offset = 0, size = 0, align = 0;
            // The size read is the segment's length in the file, not in memory, because the notes
            // are read from the file.
            const bool ok = m_is64 ? (U(base, 4, &type) && U(base + 8, 8, &offset) &&
                                      U(base + 32, 8, &size) && U(base + 48, 8, &align))
                                   : (U(base, 4, &type) && U(base + 4, 4, &offset) &&
                                      U(base + 16, 4, &size) && U(base + 28, 4, &align));
            if (!ok) return false;
            if (type != kPtNote) continue;
            if (ScanNotes(offset, size, align, found)) return true;
        }
        return false;
    }

    // Walks the notes of one region: namesz, descsz, type, then name and descriptor, each
    // padded to the region's alignment (4, or 8 for 8-aligned note regions).
    bool ScanNotes(uint64_t offset, uint64_t size, uint64_t align, QByteArray* found) const {
        // Twelve bytes are the three words that head a note. The upper bound caps the allocation
        // below, whose size comes from the file.
        if (size < 12 || size > kMaxNoteRegion) return false;
        std::vector<unsigned char> region(size_t(size), 0);
        if (!m_src.Read(offset, region.data(), region.size())) return false;
        const uint64_t pad = align == 8 ? 8 : 4;
        auto word = [&](uint64_t at) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) v = (v << 8) | region[size_t(at + uint64_t(m_bigEndian ? i : 3 - i))];
            return v;
        };
        // Rounds up to a multiple of pad. With a 9-byte name at the region's start, the name ends
        // at 21 and the descriptor begins at 24; a 6-byte descriptor ends at 30, so the next note
        // begins at 32.
        auto roundUp = [pad](uint64_t v) { return (v + pad - 1) / pad * pad; };
        const uint64_t nameLen = sizeof ElfVersionNote::kNoteName;  // with its NUL
        for (uint64_t at = 0; at + 12 <= size;) {
            const uint64_t namesz = word(at), descsz = word(at + 4), type = word(at + 8);
            const uint64_t nameAt = at + 12;
            const uint64_t descAt = roundUp(nameAt + namesz);
            const uint64_t next = roundUp(descAt + descsz);
            // Must precede the access to name and descriptor. The name ends at or before descAt,
            // so this one test covers both. next may still lie past the end, which the loop
            // condition catches.
            if (descAt > size || descsz > size - descAt) return false;
            // Comparing the lengths first keeps memcmp inside the name. The length includes the
            // NUL, so a longer name with the same beginning does not match.
            if (namesz == nameLen && type == ElfVersionNote::kNoteType &&
                std::memcmp(&region[size_t(nameAt)], ElfVersionNote::kNoteName, size_t(nameLen)) == 0) {
                const auto* desc = reinterpret_cast<const char*>(&region[size_t(descAt)]);
                const size_t limit = size_t(descsz < kMaxDesc ? descsz : kMaxDesc);
                *found = QByteArray(desc, int(::strnlen(desc, limit)));
                return true;
            }
            if (next <= at) return false;
            at = next;
        }
        return false;
    }

    const Source& m_src;
    bool m_is64 = false;
    bool m_bigEndian = false;
    uint64_t m_phoff = 0, m_shoff = 0, m_phentsize = 0, m_phnum = 0, m_shentsize = 0, m_shnum = 0;
};

QByteArray ReadFrom(const Source& src) {
    Elf elf(src);
    if (!elf.ReadHeader()) return {};
    return elf.FindNote();
}

}  // namespace

QByteArray ElfVersionNote::ReadBytes(const QByteArray& image) {
    return ReadFrom(MemorySource(image));
}

QByteArray ElfVersionNote::Read(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // Non-blocking, so that a FIFO in the client's place cannot hang the launcher.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};
    QByteArray result;
    struct stat st {};
    // Checking the open descriptor rather than the path ensures that the file tested is the one
    // read. The size taken here bounds every later read.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) result = ReadFrom(FileSource(fd, uint64_t(st.st_size)));
    ::close(fd);
    return result;
}
