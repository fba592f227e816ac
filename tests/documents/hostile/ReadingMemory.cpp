// What a reading costs the client in memory, measured in a process of its own: started by the
// tests as `reading_memory READER WORKBOOK`, it reads the workbook's first sheet with READER as
// the sheet reader, on its application's thread as the import does, and prints
//   read=0|1 records=N before=KB peak=KB
// where `before` is what the process held before the reading and `peak` the most it held while
// reading (the peak is set back to what it holds just before).
#include "ExcelWorkbook.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// A line of /proc/self/status in KB ("VmRSS", "VmHWM"); -1 when there is none.
long StatusKb(const char* name) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(QByteArray(name) + ':')) return line.mid(qsizetype(std::strlen(name)) + 1).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) return 2;
    ExcelWorkbook::SetReaderProgramOverride(QFile::decodeName(argv[1]));
    const QString workbook = QFile::decodeName(argv[2]);
    // The peak starts again from what the process holds now.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    clear.close();
    const long before = std::max(StatusKb("VmRSS"), StatusKb("VmHWM"));
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    const bool read = ExcelWorkbook::ReadSheet(workbook, "Sheet1$", &sheet, &error);
    std::printf("read=%d records=%lld before=%ld peak=%ld\n", read ? 1 : 0, (long long)sheet.RecordCount(), before, StatusKb("VmHWM"));
    return 0;
}
