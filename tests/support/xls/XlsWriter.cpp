#include "XlsWriter.h"

#include <QStringList>
#include <QtEndian>

#include <cstring>

namespace xls {

namespace {

constexpr int kSector = 512;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatMark = 0xFFFFFFFD;
// Streams below this size would live in the mini stream, which the writer does not make.
constexpr int kMiniCutoff = 4096;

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

QByteArray Bof(uint16_t kind) {
    QByteArray b;
    Put16(b, 0x0600);
    Put16(b, kind);
    Put16(b, 0x0DBB);
    Put16(b, 0x07CC);
    Put32(b, 0);
    Put32(b, 0x06);
    return b;
}

// UTF-16 characters, little-endian.
QByteArray Utf16(const QString& s) {
    QByteArray b;
    for (QChar c : s) Put16(b, c.unicode());
    return b;
}

QByteArray Xf(bool style) {
    QByteArray b;
    Put16(b, 0);                            // font
    Put16(b, 0);                            // format: General
    Put16(b, style ? 0xFFF5 : 0x0001);      // style XF (parent 0xFFF) or a locked cell XF
    Put16(b, 0x0020);                       // alignment: bottom
    b.append(12, '\0');
    return b;
}

QByteArray SheetStream(const Sheet& sheet) {
    QByteArray s;
    Record(s, 0x0809, Bof(0x0010));
    int columns = 0;
    for (const Row& row : sheet.rows) columns = std::max(columns, int(row.size()));
    QByteArray dim;
    Put32(dim, 0);
    Put32(dim, uint32_t(sheet.rows.size()));
    Put16(dim, 0);
    Put16(dim, uint16_t(columns));
    Put16(dim, 0);
    Record(s, 0x0200, dim);
    constexpr uint16_t kCellXf = 15;
    for (int r = 0; r < sheet.rows.size(); ++r) {
        const Row& row = sheet.rows[r];
        for (int c = 0; c < row.size(); ++c) {
            QByteArray b;
            Put16(b, uint16_t(r));
            Put16(b, uint16_t(c));
            Put16(b, kCellXf);
            if (const auto* text = std::get_if<QString>(&row[c])) {
                Put16(b, uint16_t(text->size()));
                b.append('\x01');
                b += Utf16(*text);
                Record(s, 0x0204, b);  // LABEL
            } else if (const auto* i = std::get_if<int>(&row[c])) {
                Put32(b, (uint32_t(*i) << 2) | 0x02);
                Record(s, 0x027E, b);  // RK, an integer
            } else if (const auto* d = std::get_if<double>(&row[c])) {
                char bytes[8];
                std::memcpy(bytes, d, 8);
                b.append(bytes, 8);
                Record(s, 0x0203, b);  // NUMBER
            }
        }
    }
    Record(s, 0x000A, {});
    return s;
}

QByteArray WorkbookStream(const Workbook& wb) {
    QByteArray globals;
    Record(globals, 0x0809, Bof(0x0005));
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
    Put16(datemode, 0);
    Record(globals, 0x0022, datemode);
    for (int i = 0; i < 15; ++i) Record(globals, 0x00E0, Xf(true));
    Record(globals, 0x00E0, Xf(false));
    // The sheet records point at their sheet's BOF: their size first, then the offsets.
    QList<QByteArray> sheets;
    for (const Sheet& sheet : wb.sheets) sheets << SheetStream(sheet);
    QList<int> boundAt;
    for (const Sheet& sheet : wb.sheets) {
        QByteArray b;
        Put32(b, 0);
        b.append('\0');
        b.append('\0');
        b.append(char(sheet.name.size()));
        b.append('\x01');
        b += Utf16(sheet.name);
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

}  // namespace

QByteArray Write(const Workbook& workbook) {
    QByteArray stream = WorkbookStream(workbook);
    // Kept out of the mini stream; what follows the last EOF is never read as a sheet.
    if (stream.size() < kMiniCutoff) stream.append(kMiniCutoff - stream.size(), '\0');
    const int streamSectors = int((stream.size() + kSector - 1) / kSector);
    int fatSectors = 1;
    while (fatSectors * (kSector / 4) < fatSectors + 1 + streamSectors) ++fatSectors;
    if (fatSectors > 109) return {};
    const int dirSector = fatSectors;
    const int firstStream = fatSectors + 1;
    const int total = firstStream + streamSectors;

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
    Put32(header, kEnd);
    Put32(header, 0);
    Put32(header, kEnd);
    Put32(header, 0);
    for (int i = 0; i < 109; ++i) Put32(header, i < fatSectors ? uint32_t(i) : kFree);

    QByteArray fat;
    for (int i = 0; i < fatSectors * (kSector / 4); ++i) {
        uint32_t v = kFree;
        if (i < fatSectors) v = kFatMark;
        else if (i == dirSector) v = kEnd;
        else if (i >= firstStream && i < total) v = i + 1 < total ? uint32_t(i + 1) : kEnd;
        Put32(fat, v);
    }

    const auto entry = [](const QString& name, uint8_t type, uint32_t child, uint32_t start, uint32_t size) {
        QByteArray e = Utf16(name);
        e.append(64 - e.size(), '\0');
        Put16(e, name.isEmpty() ? 0 : uint16_t((name.size() + 1) * 2));
        e.append(char(type));
        e.append(char(1));  // black
        Put32(e, kFree);
        Put32(e, kFree);
        Put32(e, child);
        e.append(16 + 4 + 16, '\0');
        Put32(e, start);
        Put32(e, size);
        Put32(e, 0);
        return e;
    };
    QByteArray dir = entry(QStringLiteral("Root Entry"), 5, 1, kEnd, 0);
    dir += entry(QStringLiteral("Workbook"), 2, kFree, uint32_t(firstStream), uint32_t(stream.size()));
    dir += entry({}, 0, kFree, 0, 0);
    dir += entry({}, 0, kFree, 0, 0);

    QByteArray file = header;
    file += fat;
    file += dir;
    file += stream;
    if (file.size() % kSector) file.append(kSector - file.size() % kSector, '\0');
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
            else row << cell;
        }
        sheet.rows << row;
    }
    return sheet;
}

}  // namespace xls
