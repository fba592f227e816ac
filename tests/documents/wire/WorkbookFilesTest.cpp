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
