#pragma once
// The tests' sheet reader gone bad (hostile_sheet_reader, HostileReader.cpp), started by the
// client in place of the real one: what it is to do is the file it is given as the workbook.
#include <QByteArray>
#include <QFile>
#include <QString>

namespace hostile {

struct Plan {
    const char* text;    // the file's text, which the program reads
    bool lastsLong;      // ends only by the reading's deadline, which the test shortens
    const char* what;
};

// Records of a phone and 255 empty cells, one past the bound, then at the bound (read whole).
inline constexpr Plan kCells{"cells 65537", false, "a record past the records a sheet holds, each of 256 cells"};
inline constexpr Plan kCellsAtTheBound{"cells 65536", false, "the records a sheet holds, each of 256 cells"};
inline constexpr Plan kBytes{"bytes 257", false, "records of 1 MB past the bytes a sheet holds"};
inline constexpr Plan kTrickle{"trickle 20", true, "a record sent one byte every 20 ms, a minute long"};
inline constexpr Plan kLinger{"linger", true, "a whole sheet, then the output closed and the reader waiting for ever"};
inline constexpr Plan kFlood{"flood", false, "records of 256 texts of 4 KB, for as long as they are read"};
inline constexpr Plan kOrphan{"orphan", false, "a whole sheet from a reader that leaves a process holding its output"};
inline constexpr Plan kStall{"stall", true, "one record, then nothing: the reader waits for ever, and leaves a process in a session of its own"};
inline constexpr Plan kHang{"hang", true, "a whole sheet, then the reader waiting for ever with its output open"};
inline constexpr Plan kDaemon{"daemon", false, "a whole sheet from a reader that leaves a process in a session of its own"};
inline constexpr Plan kEndAnnounced{"announce E", true, "an end frame announcing 64 MB, and nothing after its head"};
inline constexpr Plan kUnknownAnnounced{"announce X", true, "a frame of no kind announcing 64 MB, and nothing after its head"};

// The plan written as `path`; `path`, or an empty text when it cannot be written.
inline QString Write(const Plan& plan, const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(plan.text) < 0) return {};
    return path;
}

}  // namespace hostile
