#include "XlsWriter.h"

#include <QCryptographicHash>
#include <QHash>
#include <QStringEncoder>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <memory>
#include <vector>

namespace xls {

namespace {

constexpr int kSector = 512;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatMark = 0xFFFFFFFD;
// Streams below this size live in the mini stream (in sectors of kMiniSector bytes), or are
// padded to it.
constexpr int kMiniCutoff = 4096;
constexpr int kMiniSector = 64;

void Put16(QByteArray& b, uint16_t v) {
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}
void Put32(QByteArray& b, uint32_t v) {
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}
void Set32(QByteArray& b, int at, uint32_t v) { qToLittleEndian(v, b.data() + at); }

void Record(QByteArray& out, uint16_t type, const QByteArray& body) {
    Put16(out, type);
    Put16(out, uint16_t(body.size()));
    out += body;
}

// The BOF record's body; `biff8` for Excel 97, else Excel 5's shorter one.
QByteArray Bof(uint16_t kind, bool biff8 = true) {
    QByteArray b;
    Put16(b, biff8 ? 0x0600 : 0x0500);
    Put16(b, kind);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    if (biff8) {
        Put32(b, 0);
        Put32(b, 0x06);
    }
    return b;
}

// The sheet's DIMENSIONS record: its rows and its widest row's columns (Excel 97 counts rows in
// 32 bits, Excel 5 in 16).
void Dimensions(QByteArray& s, const Sheet& sheet, bool biff8) {
    int columns = 0;
    for (const Row& row : sheet.rows) columns = std::max(columns, int(row.size()));
    QByteArray dim;
    if (biff8) {
        Put32(dim, 0);
        Put32(dim, uint32_t(sheet.rows.size()));
    } else {
        Put16(dim, 0);
        Put16(dim, uint16_t(sheet.rows.size()));
    }
    Put16(dim, 0);
    Put16(dim, uint16_t(columns));
    Put16(dim, 0);
    Record(s, 0x0200, dim);
}

// A number cell after its row, column and format (`head`): RK for an integer, NUMBER for a
// double; nothing for any other cell.
void NumberCell(QByteArray& s, QByteArray head, const Cell& cell) {
    if (const auto* i = std::get_if<int>(&cell)) {
        Put32(head, (uint32_t(*i) << 2) | 0x02);
        Record(s, 0x027E, head);  // RK, an integer
        return;
    }
    const auto* formatted = std::get_if<Formatted>(&cell);
    if (const auto* d = formatted ? &formatted->value : std::get_if<double>(&cell)) {
        char bytes[8];
        std::memcpy(bytes, d, 8);
        head.append(bytes, 8);
        Record(s, 0x0203, head);  // NUMBER
    }
}

// UTF-16 characters, little-endian.
QByteArray Utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) Put16(b, c.unicode());
    return b;
}

QByteArray Xf(bool style, uint16_t format = 0) {
    QByteArray b;
    Put16(b, 0);                            // font
    Put16(b, format);                       // General, or a built-in format
    Put16(b, style ? 0xFFF5 : 0x0001);      // style XF (parent 0xFFF) or a locked cell XF
    Put16(b, 0x0020);                       // alignment: bottom
    b.append(12, '\0');
    return b;
}

// A text in one byte per character where every character fits, as writers store them.
bool Narrow(const QString& text) {
    for (QChar c : text) {
        if (c.unicode() > 0xFF) return false;
    }
    return true;
}

// The formula's tokens: the constant it gives.
QByteArray FormulaTokens(const Formula& f) {
    QByteArray t;
    switch (f.kind) {
    case Formula::Kind::Number: {
        t.append('\x1F');  // ptgNum
        char bytes[8];
        std::memcpy(bytes, &f.number, 8);
        t.append(bytes, 8);
        break;
    }
    case Formula::Kind::Text: {
        const QString shown = f.text.left(255);
        t.append('\x17');  // ptgStr
        t.append(char(shown.size()));
        t.append('\x01');
        t += Utf16(shown);
        break;
    }
    case Formula::Kind::Boolean:
        t.append('\x1D');  // ptgBool
        t.append(char(f.boolean ? 1 : 0));
        break;
    case Formula::Kind::Error:
        t.append('\x1C');  // ptgErr
        t.append(char(f.error));
        break;
    }
    return t;
}

// A FORMULA record with its stored result, and for a text the STRING record after it (its
// characters going on in CONTINUE records past 2,000, each piece saying how they are stored).
void FormulaRecords(QByteArray& s, QByteArray cell, const Formula& f) {
    QByteArray result(8, '\0');
    if (f.kind == Formula::Kind::Number) {
        std::memcpy(result.data(), &f.number, 8);
    } else {
        result[0] = char(f.kind == Formula::Kind::Text ? 0 : f.kind == Formula::Kind::Boolean ? 1 : 2);
        result[2] = char(f.kind == Formula::Kind::Boolean ? (f.boolean ? 1 : 0) : f.error);
        result[6] = result[7] = char(0xFF);
    }
    cell += result;
    Put16(cell, 0x0002);  // calculate on open
    Put32(cell, 0);
    const QByteArray tokens = FormulaTokens(f);
    Put16(cell, uint16_t(tokens.size()));
    cell += tokens;
    Record(s, 0x0006, cell);
    if (f.kind != Formula::Kind::Text) return;
    constexpr int kPiece = 2000;
    const bool narrow = Narrow(f.text);
    const auto chars = [&](int from) {
        QByteArray b;
        b.append(narrow ? '\0' : '\x01');
        const QString piece = f.text.mid(from, kPiece);
        b += narrow ? piece.toLatin1() : Utf16(piece);
        return b;
    };
    QByteArray string;
    Put16(string, uint16_t(f.text.size()));
    Record(s, 0x0207, string + chars(0));
    for (int from = kPiece; from < f.text.size(); from += kPiece) Record(s, 0x003C, chars(from));
}

// The shared-text table (SST) of `texts`, its characters going on in CONTINUE records where a
// record is full (each piece then starting with its option byte), as Excel breaks it.
void SharedTexts(QByteArray& globals, const QStringList& texts, int uses) {
    constexpr int kMaxBody = 8224;
    QList<QByteArray> bodies;
    QByteArray body;
    Put32(body, uint32_t(uses));
    Put32(body, uint32_t(texts.size()));
    for (const QString& text : texts) {
        if (body.size() + 5 > kMaxBody) {  // a text's header and first character stay together
            bodies << body;
            body.clear();
        }
        Put16(body, uint16_t(text.size()));
        body.append('\x01');
        for (qsizetype at = 0; at < text.size();) {
            const qsizetype room = (kMaxBody - body.size()) / 2;
            if (room <= 0) {
                bodies << body;
                body = QByteArray(1, '\x01');
                continue;
            }
            const qsizetype n = std::min(room, text.size() - at);
            body += Utf16(text.mid(at, n));
            at += n;
        }
    }
    bodies << body;
    Record(globals, 0x00FC, bodies[0]);
    for (qsizetype i = 1; i < bodies.size(); ++i) Record(globals, 0x003C, bodies[i]);
}

// The number formats the sheets show numbers in: the workbook's own by their code (numbered
// from 164, as writers number them), and the cell XF of each format's number.
struct Formats {
    QHash<QString, uint16_t> own;
    QHash<uint16_t, uint16_t> xf;
    uint16_t Number(const Formatted& f) const { return f.code.isEmpty() ? f.format : own.value(f.code); }
    uint16_t Xf(const Formatted& f) const { return xf.value(Number(f)); }
};

// A sheet's texts as LABEL records, or as LABELSST records pointing into `shared` when given;
// numbers in a format with the XF `formats` gives that format.
QByteArray SheetStream(const Sheet& sheet, const Formats& formats, const QHash<QString, int>* shared = nullptr) {
    QByteArray s;
    Record(s, 0x0809, Bof(0x0010));
    Dimensions(s, sheet, true);
    constexpr uint16_t kCellXf = 15;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            QByteArray b;
            Put16(b, uint16_t(r));
            Put16(b, uint16_t(c));
            const auto* formatted = std::get_if<Formatted>(&row[c]);
            Put16(b, formatted ? formats.Xf(*formatted) : kCellXf);
            if (const auto* text = std::get_if<QString>(&row[c]); text && shared) {
                Put32(b, uint32_t(shared->value(*text)));
                Record(s, 0x00FD, b);  // LABELSST
            } else if (text) {
                Put16(b, uint16_t(text->size()));
                b.append('\x01');
                b += Utf16(*text);
                Record(s, 0x0204, b);  // LABEL
            } else if (const auto* f = std::get_if<Formula>(&row[c])) {
                FormulaRecords(s, b, *f);
            } else {
                NumberCell(s, b, row[c]);
            }
        }
    }
    Record(s, 0x000A, {});
    return s;
}

// A text of the Excel 5 copy in its code page: in 1252 as a writer that had no other stores it
// (a '?' for each character past ASCII), in another page through Qt's converter of it.
QByteArray Excel5Text(const QString& text, uint16_t page) {
    if (page != 1252) {
        QStringEncoder encoder(page == 10000 ? QByteArray("macintosh") : "cp" + QByteArray::number(page));
        if (encoder.isValid()) return encoder.encode(text);
    }
    QByteArray b;
    for (QChar c : text) b.append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    return b;
}

// The globals ended with a BOUNDSHEET record of each sheet (its name in UTF-16 for Excel 97, in
// the copy's code page for Excel 5) and the EOF, then the sheets, each record pointing at its sheet's
// BOF.
QByteArray WithSheets(QByteArray globals, const Workbook& wb, const QList<QByteArray>& sheets, bool biff8) {
    QList<int> boundAt;
    for (const Sheet& sheet : wb.sheets) {
        QByteArray b;
        Put32(b, 0);
        b.append('\0');
        b.append('\0');
        if (biff8) {
            b.append(char(sheet.name.size()));
            b.append('\x01');
            b += Utf16(sheet.name);
        } else {
            const QByteArray name = Excel5Text(sheet.name, wb.excel5CodePage);
            b.append(char(name.size()));
            b += name;
        }
        boundAt << int(globals.size()) + 4;
        Record(globals, 0x0085, b);
    }
    Record(globals, 0x000A, {});
    QByteArray stream = globals;
    for (int i = 0; i < sheets.size(); ++i) {
        Set32(stream, boundAt[i], uint32_t(stream.size()));
        stream += sheets[i];
    }
    return stream;
}

// The Excel 5 copy: the same sheets, BIFF5, texts in its code page, no formula cells.
QByteArray Excel5Stream(const Workbook& wb) {
    QByteArray globals;
    Record(globals, 0x0809, Bof(0x0005, false));
    QByteArray codepage;
    Put16(codepage, wb.excel5CodePage);
    Record(globals, 0x0042, codepage);
    QList<QByteArray> sheets;
    for (const Sheet& sheet : wb.sheets) {
        QByteArray s;
        Record(s, 0x0809, Bof(0x0010, false));
        Dimensions(s, sheet, false);
        for (int r = 0; r < sheet.rows.size(); ++r) {
            for (int c = 0; c < sheet.rows[r].size(); ++c) {
                const Cell& cell = sheet.rows[r][c];
                QByteArray b;
                Put16(b, uint16_t(r));
                Put16(b, uint16_t(c));
                Put16(b, 0);
                if (const auto* text = std::get_if<QString>(&cell)) {
                    const QByteArray bytes = Excel5Text(*text, wb.excel5CodePage);
                    Put16(b, uint16_t(bytes.size()));
                    Record(s, 0x0204, b + bytes);
                } else {
                    NumberCell(s, b, cell);
                }
            }
        }
        Record(s, 0x000A, {});
        sheets << s;
    }
    return WithSheets(globals, wb, sheets, false);
}

// Encryption under the default password, written here from the file format's documentation
// on its own (MD5 and SHA-1 are Qt's), so that the reader's decryption is checked against a
// second reading of the same documents; LibreOffice opens what this writes.
using Password = Workbook::DefaultPassword;

QByteArray Md5Of(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }
QByteArray Sha1Of(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha1); }

class Rc4 {
public:
    explicit Rc4(const QByteArray& key) {
        for (int i = 0; i < 256; ++i) s[i] = uint8_t(i);
        for (int i = 0, j = 0; i < 256; ++i) {
            j = (j + s[i] + uint8_t(key[i % key.size()])) & 0xFF;
            std::swap(s[i], s[j]);
        }
    }
    uint8_t Next() {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        return s[(s[i] + s[j]) & 0xFF];
    }
    QByteArray Apply(QByteArray b) {
        for (char& c : b) c = char(uint8_t(c) ^ Next());
        return b;
    }

private:
    uint8_t s[256];
    int i = 0;
    int j = 0;
};

QByteArray DefaultPasswordUtf16() { return Utf16(QStringLiteral("VelvetSweatshop")); }
const QByteArray kSalt = QByteArray::fromHex("0f1e2d3c4b5a69788796a5b4c3d2e1f0");

// The RC4 key of stream block `block` for the form `form`.
QByteArray BlockKey(Password form, uint32_t block) {
    QByteArray number;
    Put32(number, block);
    if (form == Password::Rc4) {
        const QByteArray h0 = Md5Of(DefaultPasswordUtf16());
        QByteArray buffer;
        for (int i = 0; i < 16; ++i) buffer += h0.left(5) + kSalt;
        return Md5Of(Md5Of(buffer).left(5) + number);
    }
    const QByteArray hash = Sha1Of(Sha1Of(kSalt + DefaultPasswordUtf16()) + number);
    return form == Password::CryptoApi40 ? hash.left(5) + QByteArray(11, '\0') : hash.left(16);
}

// XOR obfuscation's values for the default password: its key, its verifier and the 16 bytes
// the data is XORed with.
constexpr uint16_t kXorKey = 0xB359;
constexpr uint16_t kXorVerifier = 0x9A0A;
constexpr uint8_t kXorArray[16] = {0x87, 0x6B, 0x9A, 0xE2, 0x1E, 0xE3, 0x05, 0x62, 0x1E, 0x69, 0x96, 0x60, 0x98, 0x6E, 0x94, 0x04};

// The FILEPASS record's body for `form`.
QByteArray FilePass(Password form) {
    QByteArray b;
    if (form == Password::Xor) {
        Put16(b, 0);
        Put16(b, kXorKey);
        Put16(b, kXorVerifier);
        return b;
    }
    const QByteArray verifier = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    Rc4 rc4(BlockKey(form, 0));
    Put16(b, 1);
    if (form == Password::Rc4) {
        Put16(b, 1);
        Put16(b, 1);
        // The verifier and its hash in one run of the key stream, in that order.
        b += kSalt + rc4.Apply(verifier);
        b += rc4.Apply(Md5Of(verifier));
        return b;
    }
    Put16(b, 4);
    Put16(b, 2);
    Put32(b, 0x04);  // CryptoAPI
    QByteArray header;
    Put32(header, 0x04);
    Put32(header, 0);
    Put32(header, 0x6801);  // RC4
    Put32(header, 0x8004);  // SHA-1
    Put32(header, form == Password::CryptoApi40 ? 40 : 128);
    Put32(header, 1);  // the RSA full provider
    Put32(header, 0);
    Put32(header, 0);
    header += Utf16(QStringLiteral("Microsoft Enhanced Cryptographic Provider v1.0")) + QByteArray(2, '\0');
    Put32(b, uint32_t(header.size()));
    b += header;
    Put32(b, 16);
    b += kSalt + rc4.Apply(verifier);
    Put32(b, 20);
    b += rc4.Apply(Sha1Of(verifier));
    return b;
}

// The records after the FILEPASS record encrypted in place: their bodies, not their headers,
// nor the bodies of the records that stay plain, nor a BOUNDSHEET's first 4 bytes.
void Encrypt(QByteArray& stream, Password form) {
    bool after = false;
    uint32_t block = UINT32_MAX;
    std::unique_ptr<Rc4> rc4;
    int rc4At = 0;
    const auto keyByte = [&](int at) {
        if (uint32_t(at / 1024) != block || at < rc4At) {
            block = uint32_t(at / 1024);
            rc4 = std::make_unique<Rc4>(BlockKey(form, block));
            rc4At = int(block) * 1024;
        }
        uint8_t k = 0;
        while (rc4At <= at) {
            k = rc4->Next();
            ++rc4At;
        }
        return k;
    };
    for (int at = 0; at + 4 <= stream.size();) {
        const uint16_t type = qFromLittleEndian<uint16_t>(stream.constData() + at);
        const int size = qFromLittleEndian<uint16_t>(stream.constData() + at + 2);
        const int body = at + 4;
        const bool plain = type == 0x0809 || type == 0x002F || type == 0x0194 || type == 0x0195 || type == 0x00E1 ||
                           type == 0x0196 || type == 0x0138;
        if (after && !plain) {
            for (int i = type == 0x0085 ? 4 : 0; i < size; ++i) {
                const int p = body + i;
                const uint8_t v = uint8_t(stream[p]);
                stream[p] = char(form == Password::Xor ? uint8_t(uint8_t(v << 5 | v >> 3) ^ kXorArray[(p + size) % 16])
                                                       : uint8_t(v ^ keyByte(p)));
            }
        }
        if (type == 0x002F) after = true;
        at = body + size;
    }
}

QByteArray WorkbookStream(const Workbook& wb) {
    QByteArray globals;
    Record(globals, 0x0809, Bof(0x0005));
    if (wb.defaultPassword != Password::None) Record(globals, 0x002F, FilePass(wb.defaultPassword));
    if (wb.encrypted) {
        QByteArray pass;
        Put16(pass, 0);  // XOR obfuscation
        Put16(pass, 0x1234);
        Put16(pass, 0x5678);
        Record(globals, 0x002F, pass);
    }
    QByteArray codepage;
    Put16(codepage, 1200);
    Record(globals, 0x0042, codepage);
    QByteArray datemode;
    Put16(datemode, wb.from1904 ? 1 : 0);
    Record(globals, 0x0022, datemode);
    for (int i = 0; i < 15; ++i) Record(globals, 0x00E0, Xf(true));
    Record(globals, 0x00E0, Xf(false));
    // A format record for each format of the workbook's own, then a cell XF for each format a
    // number is shown in.
    Formats formats;
    for (const Sheet& sheet : wb.sheets) {
        for (const Row& row : sheet.rows) {
            for (const Cell& cell : row) {
                const auto* formatted = std::get_if<Formatted>(&cell);
                if (!formatted || formatted->code.isEmpty() || formats.own.contains(formatted->code)) continue;
                const uint16_t number = uint16_t(164 + formats.own.size());
                formats.own.insert(formatted->code, number);
                QByteArray b;
                Put16(b, number);
                Put16(b, uint16_t(formatted->code.size()));
                b.append('\x01');
                b += Utf16(formatted->code);
                Record(globals, 0x041E, b);
            }
        }
    }
    for (const Sheet& sheet : wb.sheets) {
        for (const Row& row : sheet.rows) {
            for (const Cell& cell : row) {
                const auto* formatted = std::get_if<Formatted>(&cell);
                if (!formatted || formats.xf.contains(formats.Number(*formatted))) continue;
                formats.xf.insert(formats.Number(*formatted), uint16_t(16 + formats.xf.size()));
                Record(globals, 0x00E0, Xf(false, formats.Number(*formatted)));
            }
        }
    }
    QHash<QString, int> shared;
    if (wb.sharedTexts) {
        QStringList texts;
        int uses = 0;
        for (const Sheet& sheet : wb.sheets) {
            for (const Row& row : sheet.rows) {
                for (const Cell& cell : row) {
                    const auto* text = std::get_if<QString>(&cell);
                    if (!text) continue;
                    ++uses;
                    if (shared.contains(*text)) continue;
                    shared.insert(*text, int(texts.size()));
                    texts << *text;
                }
            }
        }
        SharedTexts(globals, texts, uses);
    }
    // The sheet records point at their sheet's BOF: their size first, then the offsets.
    QList<QByteArray> sheets;
    for (const Sheet& sheet : wb.sheets) sheets << SheetStream(sheet, formats, wb.sharedTexts ? &shared : nullptr);
    QByteArray stream = WithSheets(globals, wb, sheets, true);
    if (wb.defaultPassword != Password::None) Encrypt(stream, wb.defaultPassword);
    return stream;
}

}  // namespace

QByteArray Write(const Workbook& workbook) {
    // The streams in directory order (what follows a stream's last EOF is never read as a
    // sheet). Small ones go into the mini stream when asked, else are padded out of it.
    QList<std::pair<QString, QByteArray>> streams;
    if (workbook.excel5Copy || !workbook.excel97) streams << std::pair{QStringLiteral("Book"), Excel5Stream(workbook)};
    if (workbook.excel97) streams << std::pair{QStringLiteral("Workbook"), WorkbookStream(workbook)};
    const auto sectorsOf = [](qsizetype bytes, int size) { return int((bytes + size - 1) / size); };
    QByteArray mini;  // the mini stream: the small streams' mini sectors, one chain after the other
    std::vector<uint32_t> miniNext;
    QList<int> firsts;  // each stream's first sector (a mini sector for a small one)
    QList<bool> small;
    int streamSectors = 0;
    for (auto& [name, stream] : streams) {
        const bool inMini = workbook.smallStreams && stream.size() < kMiniCutoff;
        small << inMini;
        if (inMini) {
            const int first = int(mini.size() / kMiniSector);
            const int count = sectorsOf(stream.size(), kMiniSector);
            firsts << first;
            for (int i = 0; i < count; ++i) miniNext.push_back(i + 1 < count ? uint32_t(first + i + 1) : kEnd);
            mini += stream;
            if (mini.size() % kMiniSector) mini.append(kMiniSector - mini.size() % kMiniSector, '\0');
            continue;
        }
        firsts << -1;
        if (stream.size() < kMiniCutoff) stream.append(kMiniCutoff - stream.size(), '\0');
        streamSectors += sectorsOf(stream.size(), kSector);
    }
    const int miniFatSectors = sectorsOf(qsizetype(miniNext.size()) * 4, kSector);
    const int miniSectors = sectorsOf(mini.size(), kSector);
    const int others = 1 + miniFatSectors + miniSectors + streamSectors;  // the directory and the rest
    int fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + others) ++fatSectors;
    if (fatSectors > 109) return {};
    const int dirSector = fatSectors;
    const int miniFatStart = dirSector + 1;
    const int miniStart = miniFatStart + miniFatSectors;

    QByteArray header;
    header.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    header.append(16, '\0');
    Put16(header, 0x003E);
    Put16(header, 0x0003);
    Put16(header, 0xFFFE);
    Put16(header, 9);
    Put16(header, 6);
    header.append(6, '\0');
    Put32(header, 0);
    Put32(header, uint32_t(fatSectors));
    Put32(header, uint32_t(dirSector));
    Put32(header, 0);
    Put32(header, kMiniCutoff);
    Put32(header, miniFatSectors > 0 ? uint32_t(miniFatStart) : kEnd);
    Put32(header, uint32_t(miniFatSectors));
    Put32(header, kEnd);
    Put32(header, 0);
    for (int i = 0; i < 109; ++i) Put32(header, i < fatSectors ? uint32_t(i) : kFree);

    // After the directory: the mini table, the mini stream, then each large stream's sectors,
    // one chain after the other.
    std::vector<uint32_t> next(size_t(fatSectors * (kSector / 4)), kFree);
    for (int i = 0; i < fatSectors; ++i) next[size_t(i)] = kFatMark;
    next[size_t(dirSector)] = kEnd;
    const auto chain = [&next](int first, int count) {
        for (int i = 0; i < count; ++i) next[size_t(first + i)] = i + 1 < count ? uint32_t(first + i + 1) : kEnd;
    };
    chain(miniFatStart, miniFatSectors);
    chain(miniStart, miniSectors);
    int sector = miniStart + miniSectors;
    for (int i = 0; i < streams.size(); ++i) {
        if (small[i]) continue;
        const int count = sectorsOf(streams[i].second.size(), kSector);
        firsts[i] = sector;
        chain(sector, count);
        sector += count;
    }
    QByteArray fat;
    for (uint32_t v : next) Put32(fat, v);
    QByteArray miniFat;
    for (uint32_t v : miniNext) Put32(miniFat, v);
    if (miniFat.size() % kSector) {
        for (qsizetype i = miniFat.size() % kSector; i < kSector; i += 4) Put32(miniFat, kFree);
    }

    const auto entry = [](const QString& name, uint8_t type, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
        QByteArray e = Utf16(name);
        e.append(64 - e.size(), '\0');
        Put16(e, name.isEmpty() ? 0 : uint16_t((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        Put32(e, kFree);
        Put32(e, right);
        Put32(e, child);
        e.append(16 + 4 + 16, '\0');
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    // The root holds the mini stream; its child is the first stream, each stream's right sibling
    // the next (names of increasing length, as the directory's order wants them).
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, kFree, 1, mini.isEmpty() ? kEnd : uint32_t(miniStart), uint32_t(mini.size()));
    for (int i = 0; i < streams.size(); ++i) {
        const uint32_t right = i + 1 < streams.size() ? uint32_t(i + 2) : kFree;
        dir += entry(streams[i].first, 2, right, kFree, uint32_t(firsts[i]), uint32_t(streams[i].second.size()));
    }
    while (dir.size() < kSector) dir += entry({}, 0, kFree, kFree, 0, 0);

    const auto pad = [](QByteArray& b) {
        if (b.size() % kSector) b.append(kSector - b.size() % kSector, '\0');
    };
    QByteArray file = header;
    file += fat;
    file += dir;
    file += miniFat;
    file += mini;
    pad(file);
    for (int i = 0; i < streams.size(); ++i) {
        if (small[i]) continue;
        file += streams[i].second;
        pad(file);
    }
    return file;
}

Sheet SheetFromTable(const QString& name, const QString& table) {
    Sheet sheet{name, {}};
    for (const QString& line : table.split('\n')) {
        QString l = line;
        if (l.endsWith('\r')) l.chop(1);
        if (l.isEmpty()) continue;
        Row row;
        for (const QString& cell : l.split('\t')) {
            if (cell.isEmpty()) row << Empty{};
            else if (cell.startsWith(QLatin1String("#n:"))) row << cell.mid(3).toInt();
            else if (cell.startsWith(QLatin1String("#d:"))) row << cell.mid(3).toDouble();
            else if (cell.startsWith(QLatin1String("#c")) && cell.lastIndexOf(':') > 2)
                row << Formatted{cell.mid(cell.lastIndexOf(':') + 1).toDouble(), 0, cell.mid(2, cell.lastIndexOf(':') - 2)};
            else if (cell.startsWith(QLatin1String("#b")) && cell.indexOf(':') > 2)
                row << Formatted{cell.mid(cell.indexOf(':') + 1).toDouble(), uint16_t(cell.mid(2, cell.indexOf(':') - 2).toUInt())};
            else if (cell.startsWith(QLatin1String("#fn:"))) row << Formula::Number(cell.mid(4).toDouble());
            else if (cell.startsWith(QLatin1String("#ft:"))) row << Formula::Text(cell.mid(4));
            else if (cell.startsWith(QLatin1String("#fb:"))) row << Formula::Boolean(cell.mid(4).toInt() != 0);
            else if (cell.startsWith(QLatin1String("#fe:"))) row << Formula::Error(uint8_t(cell.mid(4).toInt()));
            else row << cell;
        }
        sheet.rows << row;
    }
    return sheet;
}

}  // namespace xls
