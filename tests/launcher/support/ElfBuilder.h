/*
 * Assembles ELF files field by field, with the word size and byte order fixed at construction and
 * followed by each integer written. Note builds one padded note entry; Image wraps a run of such
 * entries in headers, so that a program header and a section header both describe the same bytes.
 * The field getters give positions in the finished header, which a caller can hand to PutAt to
 * overwrite a single field.
 */
#pragma once
// Little ELF images built by hand, in either word size and byte order, for the tests of the
// client's version note.
#include <QByteArray>

#include <cstdint>

class ElfBuilder {
public:
    ElfBuilder(bool is64, bool bigEndian) : m_is64(is64), m_big(bigEndian) {}

    void Put(QByteArray& out, uint64_t v, int width) const {
        for (int i = 0; i < width; ++i) {
            // With width 4, 0x0102 becomes 02 01 00 00 in little-endian order and 00 00 01 02 in
            // big-endian order.
            const int shift = m_big ? (width - 1 - i) * 8 : i * 8;
            out.append(char((v >> shift) & 0xFF));
        }
    }
    // Replaces width bytes with width bytes, so the offsets stored elsewhere in the image stay
    // valid.
    void PutAt(QByteArray& out, int at, uint64_t v, int width) const {
        QByteArray b;
        Put(b, v, width);
        out.replace(at, width, b);
    }

    // The stored name size counts the closing zero, the padding is left out of both sizes. For
    // "Tarnwick" with align 4 the size is 9; 12 header bytes plus 9 make 21, padded to 24 before
    // the text starts.
    QByteArray Note(const QByteArray& name, uint32_t type, const QByteArray& desc, int align = 4) const {
        QByteArray n;
        Put(n, uint64_t(name.size()) + 1, 4);
        Put(n, uint64_t(desc.size()), 4);
        Put(n, type, 4);
        n += name;
        n += '\0';
        while (n.size() % align) n += '\0';
        n += desc;
        while (n.size() % align) n += '\0';
        return n;
    }

    // Header, one program header, the note region, then a null and a note section header.
    QByteArray Image(const QByteArray& notes, bool sections = true, bool segments = true, int align = 4) const {
        const int ehsize = m_is64 ? 64 : 52, phentsize = m_is64 ? 56 : 32, shentsize = m_is64 ? 64 : 40;
        const int phoff = ehsize, noteOff = phoff + phentsize;
        int shoff = noteOff + int(notes.size());
        // Rounds up to a multiple of 8: 121 becomes 128, and 128 stays.
        shoff = (shoff + 7) / 8 * 8;
        QByteArray img;
        img += "\x7F" "ELF";
        img += char(m_is64 ? 2 : 1);
        img += char(m_big ? 2 : 1);
        img += char(1);
        img += QByteArray(9, '\0');
        Put(img, 2, 2);                      // e_type EXEC
        Put(img, m_is64 ? 62 : 3, 2);        // e_machine
        Put(img, 1, 4);                      // e_version
        const int w = m_is64 ? 8 : 4;
        Put(img, 0, w);                      // e_entry
        // A table that is switched off gets offset 0 and count 0. Its bytes remain in the image,
        // but the header no longer leads to them.
        Put(img, segments ? phoff : 0, w);   // e_phoff
        Put(img, sections ? shoff : 0, w);   // e_shoff
        Put(img, 0, 4);                      // e_flags
        Put(img, ehsize, 2);
        Put(img, phentsize, 2);
        Put(img, segments ? 1 : 0, 2);
        Put(img, shentsize, 2);
        Put(img, sections ? 2 : 0, 2);
        Put(img, 0, 2);                      // e_shstrndx
        // program header
        if (m_is64) {
            // The flags come second in a 64-bit program header but next to last in a 32-bit one,
            // so the two forms are written separately.
            Put(img, 4, 4); Put(img, 4, 4);
            Put(img, noteOff, 8); Put(img, 0, 8); Put(img, 0, 8);
            Put(img, notes.size(), 8); Put(img, notes.size(), 8); Put(img, align, 8);
        } else {
            Put(img, 4, 4); Put(img, noteOff, 4); Put(img, 0, 4); Put(img, 0, 4);
            Put(img, notes.size(), 4); Put(img, notes.size(), 4); Put(img, 4, 4); Put(img, align, 4);
        }
        img += notes;
        while (img.size() < shoff) img += '\0';
        img += QByteArray(shentsize, '\0');  // null section
        Put(img, 1, 4);                      // sh_name
        Put(img, 7, 4);                      // SHT_NOTE
        Put(img, 2, w);                      // SHF_ALLOC
        Put(img, 0, w);                      // sh_addr
        Put(img, noteOff, w);
        Put(img, notes.size(), w);
        Put(img, 0, 4); Put(img, 0, 4);
        Put(img, align, w);
        Put(img, 0, w);
        return img;
    }

    // Byte positions in the ELF header; they differ because addresses and offsets take 8 bytes in
    // the 64-bit form and 4 in the other. Width fits the two offset fields, while the count and
    // entry size take 2 bytes.
    int ShoffField() const { return m_is64 ? 40 : 32; }
    int ShnumField() const { return m_is64 ? 60 : 48; }
    int ShentsizeField() const { return m_is64 ? 58 : 46; }
    int PhoffField() const { return m_is64 ? 32 : 28; }
    int Width() const { return m_is64 ? 8 : 4; }

private:
    bool m_is64;
    bool m_big;
};

