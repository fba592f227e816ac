// Makes a one-sheet workbook ("Sheet1") from a readable table (UTF-8, tab-separated, numbers
// marked as XlsWriter's SheetFromTable reads them):
//   make_workbook [--1904] [--default-password xor|rc4|cryptoapi40|cryptoapi128] <table> <workbook.xls>
// --1904 counts its dates from 1904; --default-password encrypts it under the default password
// in that form.
#include "XlsWriter.h"

#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    xls::Workbook workbook;
    using Password = xls::Workbook::DefaultPassword;
    int arg = 1;
    // The last two arguments are kept for the table and the workbook, so argv[++arg] stays in
    // range. With "--default-password xor t w" argc is 5: the form is read at 2 and the loop ends
    // at 3, leaving two. An unknown form moves arg past the end, which the count below turns into
    // the usage message.
    for (; arg + 2 < argc; ++arg) {
        if (std::strcmp(argv[arg], "--1904") == 0) {
            workbook.from1904 = true;
        } else if (std::strcmp(argv[arg], "--default-password") == 0) {
            const char* form = argv[++arg];
            if (std::strcmp(form, "xor") == 0) workbook.defaultPassword = Password::Xor;
            else if (std::strcmp(form, "rc4") == 0) workbook.defaultPassword = Password::Rc4;
            else if (std::strcmp(form, "cryptoapi40") == 0) workbook.defaultPassword = Password::CryptoApi40;
            else if (std::strcmp(form, "cryptoapi128") == 0) workbook.defaultPassword = Password::CryptoApi128;
            else arg = argc;
        } else {
            break;
        }
    }
    // An unknown option stops the loop with more than two arguments left, so it ends here too.
    if (argc - arg != 2) {
        std::fprintf(stderr, "usage: make_workbook [--1904] [--default-password xor|rc4|cryptoapi40|cryptoapi128] <table.tsv> <workbook.xls>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[arg]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "make_workbook: cannot read %s\n", argv[arg]);
        return 1;
    }
    workbook.sheets << xls::SheetFromTable(QStringLiteral("Sheet1"), QString::fromUtf8(in.readAll()));
    const QByteArray bytes = xls::Write(workbook);
    QFile out(QString::fromLocal8Bit(argv[arg + 1]));
    // The empty result, which xls::Write gives when the file would need more than 109 FAT sectors,
    // is tested before the open, since opening for writing would already truncate an existing
    // workbook.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "make_workbook: cannot write %s\n", argv[arg + 1]);
        return 1;
    }
    return 0;
}
