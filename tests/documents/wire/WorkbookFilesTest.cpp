// Workbooks as office programs write them (workbooks/, made by make-workbooks.sh with
// LibreOffice, Gnumeric and xlwt): the sheet reader's rows against what LibreOffice reads from
// the same files (its CSV conversion, cells as shown), and the same rows on every read.
#include "ExcelWorkbook.h"
#include "Gbk.h"
#include "GbkText.h"
#include "SheetReading.h"
#include "WorkbookStreams.h"

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QtEndian>

#include <vector>

#include <gtest/gtest.h>

namespace {

using testutil::Gbk;

QString WorkbookFile(const QString& name) { return QStringLiteral(TARNWICK_WORKBOOK_FILES "/") + name; }

// A CSV file as LibreOffice writes it (commas, double quotes, UTF-8): its rows of cells, the
// empty rows at its end left out.
QList<QStringList> CsvRows(const QString& name) {
    QFile file(WorkbookFile(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row << cell;
            cell.clear();
        } else if (c == '\n') {
            row << cell;
            rows << row;
            row.clear();
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    if (!cell.isEmpty() || !row.isEmpty()) rows << (row << cell);
    const auto empty = [](const QStringList& r) { return std::all_of(r.begin(), r.end(), [](const QString& c) { return c.isEmpty(); }); };
    while (!rows.isEmpty() && empty(rows.last())) rows.removeLast();
    return rows;
}

// The reader's cell as LibreOffice shows it: the same text, or the same number (the reader
// writes every number with a decimal, "13800000001.0", as the driver did).
bool SameCell(const QByteArray& read, const QString& shown) {
    if (read == GbkText::FromUnicode(shown)) return true;
    bool readNumber = false;
    bool shownNumber = false;
    const double a = read.toDouble(&readNumber);
    const double b = shown.toDouble(&shownNumber);
    return readNumber && shownNumber && a == b;
}

}  // namespace

TEST(WorkbookFiles, TheReaderReadsWhatLibreOfficeReadsAndTheSameOnEveryRead) {
    const struct {
        const char* file;
        const char* sheet;
        const char* shown;  // what LibreOffice reads
    } cases[] = {
        // Excel 5 in code page 936: phones, texts and a date as formula results, a sheet with a
        // Chinese name. LibreOffice turns those texts into others; what it reads from the
        // workbook's Excel 97 copy, saved by the same program at once, stands for them.
        {"phones-excel5.xls", "Sheet1$", "phones-both-Sheet1.csv"},
        {"phones-excel5.xls", "欠费名单$", "phones-both-Sheet2.csv"},
        // Both copies in one small file, in the compound file's mini stream.
        {"phones-both.xls", "Sheet1$", "phones-both-Sheet1.csv"},
        {"phones-both.xls", "欠费名单$", "phones-both-Sheet2.csv"},
        // Typed dates and times beside formulas giving them in the same formats.
        {"dates-libreoffice.xls", "Sheet1$", "dates-libreoffice-Sheet1.csv"},
        {"dates-gnumeric.xls", "Sheet1$", "dates-gnumeric-Sheet1.csv"},
        // Texts of 20,000 characters (Chinese and Latin) going on in CONTINUE records, and
        // texts after them.
        {"long-text-libreoffice.xls", "Sheet1$", "long-text-libreoffice-Sheet1.csv"},
        {"long-text-xlwt.xls", "Sheet1$", "long-text-xlwt-Sheet1.csv"},
        {"text-continued.xls", "Sheet1$", "text-continued-Sheet1.csv"},
        // Saved by LibreOffice with the workbook's structure protected, without and with a
        // password: encrypted (RC4) under the default password, which every office program
        // opens without asking.
        {"protected-structure.xls", "Sheet1$", "protected-structure-Sheet1.csv"},
        {"protected-structure-password.xls", "Sheet1$", "protected-structure-password-Sheet1.csv"},
        // The other forms of that encryption, over several 1,024-byte blocks: XOR obfuscation,
        // RC4 and CryptoAPI RC4 with a 128-bit key (the tests' writer; LibreOffice reads them).
        {"default-password-xor.xls", "Sheet1$", "default-password-xor-Sheet1.csv"},
        {"default-password-rc4.xls", "Sheet1$", "default-password-rc4-Sheet1.csv"},
        {"default-password-cryptoapi128.xls", "Sheet1$", "default-password-cryptoapi128-Sheet1.csv"},
        // Every date and time format of the PRC table by its number alone, and a 1904-dated
        // file's days before 1904: each cell's kind as LibreOffice in a Chinese setting tells it.
        {"chinese-formats.xls", "Sheet1$", "chinese-formats-Sheet1.csv"},
        {"dates-1904.xls", "Sheet1$", "dates-1904-Sheet1.csv"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.sheet);
        const QList<QStringList> shown = CsvRows(QString::fromUtf8(c.shown));
        ASSERT_GE(shown.size(), 2);
        ExcelWorkbook::Sheet first;
        // Read in this process too, as the fuzz target reads: the same rows.
        {
            QByteArray wanted = Gbk(c.sheet);
            wanted.chop(1);
            SheetReading::AsciiLower(wanted.data(), size_t(wanted.size()));
            QFile file(WorkbookFile(QString::fromUtf8(c.file)));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            ExcelWorkbook::SheetFrames frames(&first);
            bool fed = true;
            const char how = SheetReading::ReadWorkbookSheet(bytes.constData(), size_t(bytes.size()), wanted.toStdString(),
                                                             [&](const std::string& piece) { fed = frames.Feed(piece.data(), qsizetype(piece.size())) && fed; });
            ASSERT_TRUE(fed);
            ASSERT_EQ(how, SheetReading::kEndRead);
            ASSERT_EQ(frames.Ending(), ExcelWorkbook::SheetFrames::End::Read);
        }
        for (int read = 0; read < 10; ++read) {
            ExcelWorkbook::Sheet sheet;
            QByteArray error;
            ASSERT_TRUE(ExcelWorkbook::ReadSheet(WorkbookFile(QString::fromUtf8(c.file)), Gbk(c.sheet), &sheet, &error))
                << read << " " << error.constData();
            // Every read as the one in this process.
            ASSERT_EQ(sheet.fields, first.fields) << read;
            ASSERT_EQ(sheet.texts, first.texts) << read;
            ASSERT_EQ(sheet.ends, first.ends) << read;
            if (read > 0) continue;
            // The header: LibreOffice's first row, its cells with a text the fields.
            QList<qsizetype> columns;
            QList<QByteArray> fields;
            for (qsizetype col = 0; col < shown[0].size(); ++col) {
                if (shown[0][col].isEmpty()) continue;
                columns << col;
                fields << GbkText::FromUnicode(shown[0][col]);
            }
            ASSERT_EQ(sheet.fields, fields);
            ASSERT_EQ(sheet.RecordCount(), shown.size() - 1);
            for (qsizetype r = 0; r < sheet.RecordCount(); ++r) {
                for (qsizetype f = 0; f < columns.size(); ++f) {
                    const QString cell = columns[f] < shown[r + 1].size() ? shown[r + 1][columns[f]] : QString();
                    EXPECT_TRUE(SameCell(sheet.Cell(r, f).toByteArray(), cell))
                        << "row " << r << " field " << f << ": " << GbkText::ToUnicode(sheet.Cell(r, f).toByteArray()).left(40).toStdString()
                        << " / " << cell.left(40).toStdString();
                }
            }
        }
    }
}

TEST(WorkbookFiles, AWorkbookWithAnOpenPasswordStaysUnopened) {
    // LibreOffice's encryption under a password of the user's: the verifier tells the default
    // password is not the file's, and nothing of it is sent.
    QFile file(WorkbookFile(QStringLiteral("open-password.xls")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    std::string sent;
    const char how = SheetReading::ReadWorkbookSheet(bytes.constData(), size_t(bytes.size()), "sheet1",
                                                     [&](const std::string& piece) { sent += piece; });
    EXPECT_EQ(how, SheetReading::kEndUnopened);
    EXPECT_EQ(sent, std::string("E\x01\0\0\0\x01", 6)) << "the end frame alone";
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    EXPECT_FALSE(ExcelWorkbook::ReadSheet(file.fileName(), Gbk("Sheet1$"), &sheet, &error));
    EXPECT_EQ(error, Gbk("无法打开工作簿"));
    EXPECT_TRUE(sheet.fields.isEmpty());
}

namespace {

// A workbook file and its "Workbook" stream mapped onto it: where each byte of the stream lies
// in the file (through its chain of sectors, or of mini sectors in the mini stream), its records,
// and where the allocation tables name each of its sectors' successors.
class StreamMap {
public:
    explicit StreamMap(const QByteArray& bytes) : file(bytes) {
        const uint32_t miniCutoff = U32(0x38);
        for (uint32_t s = U32(0x30); s != kEnd; s = Fat(s)) {
            for (int e = 0; e < 4; ++e) {
                const qsizetype entry = Offset(s) + e * 128;
                if (e == 0 && m_root < 0) m_root = entry;
                if (file.mid(entry, 18) == QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0\0\0", 18)) m_entry = entry;
            }
        }
        if (m_entry < 0) return;
        const uint32_t size = U32(m_entry + 120);
        if (size >= miniCutoff) {
            for (uint32_t s = U32(m_entry + 116); s != kEnd && at.size() < size; s = Fat(s)) {
                sectors.push_back(s);
                for (int k = 0; k < 512 && at.size() < size; ++k) at.push_back(Offset(s) + k);
            }
        } else {
            std::vector<qsizetype> container;  // the mini stream's bytes in the file
            for (uint32_t s = U32(m_root + 116); s != kEnd; s = Fat(s)) {
                for (int k = 0; k < 512; ++k) container.push_back(Offset(s) + k);
            }
            for (uint32_t m = U32(m_entry + 116); m != kEnd && at.size() < size; m = U32(MiniFatEntry(m))) {
                sectors.push_back(m);
                for (int k = 0; k < 64 && at.size() < size; ++k) at.push_back(container[size_t(m) * 64 + size_t(k)]);
            }
            mini = true;
        }
        for (qsizetype p : at) stream.append(file[p]);
        for (qsizetype r = 0; r + 4 <= stream.size();) {
            const uint16_t size16 = qFromLittleEndian<uint16_t>(stream.constData() + r + 2);
            records.push_back({qFromLittleEndian<uint16_t>(stream.constData() + r), r, size16});
            r += 4 + size16;
        }
    }

    struct Record {
        uint16_t type;
        qsizetype at;  // its header's place in the stream
        uint16_t size;
    };
    // The `nth` record (from 0) of `type`.
    Record Find(uint16_t type, int nth = 0) const {
        for (const Record& r : records) {
            if (r.type == type && nth-- == 0) return r;
        }
        ADD_FAILURE() << "no record " << type;
        return {0, 0, 0};
    }
    // The last record of `type`.
    Record Last(uint16_t type) const {
        Record last{0, 0, 0};
        for (const Record& r : records) {
            if (r.type == type) last = r;
        }
        return last;
    }
    // The file with the stream's byte `streamAt` set to `value` (16 bits, little-endian).
    QByteArray With16(qsizetype streamAt, uint16_t value) const {
        QByteArray out = file;
        out[at[size_t(streamAt)]] = char(value & 0xFF);
        out[at[size_t(streamAt + 1)]] = char(value >> 8);
        return out;
    }
    uint16_t Get16(qsizetype streamAt) const { return qFromLittleEndian<uint16_t>(stream.constData() + streamAt); }
    // The file with the successor of the stream's sector `n` (of its chain) made `to`.
    QByteArray WithNext(size_t n, uint32_t to) const {
        QByteArray out = file;
        qToLittleEndian(to, out.data() + (mini ? MiniFatEntry(sectors[n]) : FatEntry(sectors[n])));
        return out;
    }

    QByteArray file;
    std::vector<qsizetype> at;
    QByteArray stream;
    std::vector<Record> records;
    std::vector<uint32_t> sectors;
    bool mini = false;

private:
    static constexpr uint32_t kEnd = 0xFFFFFFFE;
    uint32_t U32(qsizetype offset) const { return qFromLittleEndian<uint32_t>(file.constData() + offset); }
    static qsizetype Offset(uint32_t sector) { return (qsizetype(sector) + 1) * 512; }
    qsizetype FatEntry(uint32_t sector) const { return Offset(U32(0x4C + 4 * qsizetype(sector / 128))) + 4 * (sector % 128); }
    uint32_t Fat(uint32_t sector) const { return U32(FatEntry(sector)); }
    qsizetype MiniFatEntry(uint32_t miniSector) const {
        uint32_t s = U32(0x3C);
        for (uint32_t k = 0; k < miniSector / 128; ++k) s = Fat(s);
        return Offset(s) + 4 * (miniSector % 128);
    }
    qsizetype m_root = -1;
    qsizetype m_entry = -1;
};

QByteArray FileBytes(const char* name) {
    QFile file(WorkbookFile(QString::fromUtf8(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

}  // namespace

TEST(WorkbookFiles, ADamagedWorkbookIsRefusedWholeBeforeAnyRowIsSent) {
    constexpr uint16_t kSst = 0x00FC, kContinue = 0x003C, kLabelSst = 0x00FD, kEof = 0x000A, kBoundSheet = 0x0085,
                       kFormat = 0x041E, kFilePass = 0x002F, kNumber = 0x0203, kNoKind = 0x0FFF;
    // LibreOffice's file of long shared texts, Gnumeric's small one in the mini stream,
    // LibreOffice's encrypted one.
    const StreamMap texts(FileBytes("long-text-libreoffice.xls"));
    const StreamMap small(FileBytes("phones-both.xls"));
    const StreamMap encrypted(FileBytes("protected-structure.xls"));
    ASSERT_FALSE(texts.mini);
    ASSERT_GE(texts.sectors.size(), 4u);
    ASSERT_TRUE(small.mini);
    ASSERT_GE(small.sectors.size(), 3u);
    const StreamMap::Record sst = texts.Find(kSst);
    const StreamMap::Record label = texts.Find(kLabelSst);
    const StreamMap::Record pass = encrypted.Find(kFilePass);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* sheet;
    } cases[] = {
        {"a shared text longer than its table", texts.With16(sst.at + 12, 0xFFFF), "sheet1"},
        {"a shared-text table shorter than its count", texts.With16(sst.at + 8, uint16_t(texts.Get16(sst.at + 8) + 1)), "sheet1"},
        {"the table's CONTINUE record gone", texts.With16(texts.Find(kContinue).at, kNoKind), "sheet1"},
        {"a cell naming a shared text the table has not", texts.With16(label.at + 4 + 6, 5000), "sheet1"},
        {"a cell record too short for its kind", texts.With16(label.at, kNumber), "sheet1"},
        {"a sheet without its end", texts.With16(texts.Last(kEof).at, kNoKind), "sheet1"},
        {"a sheet name longer than its record", texts.With16(texts.Find(kBoundSheet).at + 4 + 6, 0xFFFF), "sheet1"},
        {"a format text longer than its record", texts.With16(texts.Find(kFormat).at + 4 + 2, 0xFFFF), "sheet1"},
        {"a stream's chain that comes back to its first sector", texts.WithNext(2, texts.sectors[0]), "sheet1"},
        {"a mini-stream chain that loops before its end", small.WithNext(1, small.sectors[0]), "sheet1"},
        {"an encryption verifier the default password does not give", encrypted.With16(pass.at + 4 + 22, uint16_t(encrypted.Get16(pass.at + 4 + 22) ^ 1)), "sheet1"},
    };
    // Unpatched, each reads.
    for (const StreamMap* map : {&texts, &small, &encrypted}) {
        EXPECT_EQ(SheetReading::ReadWorkbookSheet(map->file.constData(), size_t(map->file.size()), "sheet1", [](const std::string&) {}),
                  SheetReading::kEndRead);
    }
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, texts.file);
        std::string sent;
        const char how = SheetReading::ReadWorkbookSheet(c.bytes.constData(), size_t(c.bytes.size()), c.sheet,
                                                         [&](const std::string& piece) { sent += piece; });
        EXPECT_EQ(how, SheetReading::kEndUnopened);
        EXPECT_EQ(sent, std::string("E\x01\0\0\0\x01", 6)) << "the end frame alone, no row before it";
        // Through the reader program: the error text and nothing read.
        const QString path = dir.filePath(QStringLiteral("damaged.xls"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        ExcelWorkbook::Sheet sheet;
        QByteArray error;
        int announced = 0;
        EXPECT_FALSE(ExcelWorkbook::ReadSheet(path, Gbk("Sheet1$"), &sheet, &error, [&](const ExcelWorkbook::Sheet&) { ++announced; }));
        EXPECT_EQ(error, Gbk("无法打开工作簿"));
        EXPECT_TRUE(sheet.fields.isEmpty());
        EXPECT_EQ(sheet.RecordCount(), 0);
        EXPECT_EQ(announced, 0);
    }
}
