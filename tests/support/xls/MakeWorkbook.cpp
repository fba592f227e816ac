// Makes a one-sheet workbook ("Sheet1") from a readable table (UTF-8, tab-separated, numbers
// marked as XlsWriter's SheetFromTable reads them): make_workbook <table> <workbook.xls>.
#include "XlsWriter.h"

#include <QFile>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_workbook <table.tsv> <workbook.xls>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_workbook: cannot read %s\n", argv[1]);
        return 1;
    }
    xls::Workbook workbook;
    workbook.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QString::fromUtf8(in.readAll()));
    const QByteArray bytes = xls::Write(workbook);
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_workbook: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
