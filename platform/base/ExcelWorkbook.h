#pragma once
// Our stand-in for the ODBC Excel driver the phone-list import was designed on: the list of
// installed drivers (one built-in reader, for the Excel 97-2003 and Excel 5 .xls files)
// and one sheet of a workbook, opened read-only by its path and its sheet name, as field names
// and records of texts (GBK), as the driver gave them.
//
// The path and the sheet are a path and a name, never parts of a query or a connect string.
// The file is only read. A file that is no readable workbook (one encrypted under a password
// of its own included; one under the default password is read), or a broken one, ends in an
// error text, never a crash: it is read in a program of its own, the
// sheet reader (a fault in reading a hostile file stays there), which sends the texts back
// over a pipe in frames that this process checks before it takes them; a reader
// that cannot be started, crashes, is killed or sends anything malformed ends in the error
// text, and so does one that sends more than a sheet holds or takes longer than the reading's
// deadline (it is then killed, and nothing of what it sent is kept).
#include "SheetReading.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace ExcelWorkbook {

// The built-in reader's name, as the driver list names it.
extern const char* const kDriverName;

// The installed drivers as the ODBC installer lists them: each name ended by a NUL, an empty
// name (a second NUL) ending the list. False when the list cannot be given.
bool InstalledDrivers(QByteArray* list);

struct Sheet {
    // Field names in column order (GBK); a column whose header cell is empty has no field.
    QList<QByteArray> fields;
    // Every record's texts, one per field, one after the other; cell i ends at ends[i].
    QByteArray texts;
    std::vector<uint32_t> ends;

    qsizetype RecordCount() const { return fields.isEmpty() ? 0 : qsizetype(ends.size()) / fields.size(); }
    // The text of `field` in `record` (both in range).
    QByteArrayView Cell(qsizetype record, qsizetype field) const {
        const size_t at = size_t(record * fields.size() + field);
        const uint32_t begin = at == 0 ? 0 : ends[at - 1];
        return QByteArrayView(texts.constData() + begin, qsizetype(ends[at] - begin));
    }
    QList<QByteArray> Record(qsizetype record) const;
};

// Reads the sheet `sheetName` (GBK; the name before a final "$", letters compared without
// regard to ASCII case) of the workbook at `path`. The sheet's first row that holds a value
// gives the field names, every later row is a record. False with the error's text (GBK):
// "无法打开工作簿", or "找不到子表 " and the name; `sheet` then holds what was read, except
// after a reading past a bound (SheetFrames' bounds, the deadline): `sheet` is then empty, and
// a caller that worked on its records as they came keeps nothing of them either.
// `onRecords`, when given, is called while the reading goes on, each time more records came,
// with the sheet as read so far: the caller works on them while the reader reads the rest.
// `whileOpening`, when given, is called once the reader has started, before anything it sends
// is taken: the caller prepares while the reader opens the workbook.
// On the application's thread the reader's output is taken in slices from a local event loop
// that leaves out user input until the reading ends: windows paint, timers and the connection
// go on meanwhile. An exception of a callback ends the reading (the reader killed) and is
// thrown on from here.
bool ReadSheet(const QString& path, const QByteArray& sheetName, Sheet* sheet, QByteArray* error,
               const std::function<void(const Sheet&)>& onRecords = {}, const std::function<void()>& whileOpening = {});

// The whole reading, from the reader's start to its end, takes no longer: a large workbook
// reads in well under a second, and the reader's own CPU time is bounded alike.
constexpr int kReadingDeadlineMs = 60000;
// The deadline in use: kReadingDeadlineMs, or what tests set (0 or less ends the override).
int ReadingDeadlineMs();
void SetReadingDeadlineOverride(int ms);

// The sheet reader program started for each read: the one beside the running program, and no
// other (without it a read ends in the error text and starts nothing). Tests, benchmarks and
// fuzz targets that run from other folders name theirs; an empty text ends the override.
QString ReaderProgram();
void SetReaderProgramOverride(const QString& path);

// A number as the driver wrote it: at least one decimal, at most 15 significant digits, never
// in exponent form (501 gives "501.0", 125.5 "125.5").
QByteArray NumberText(double value);

// The frames the sheet reader sends (SheetReading.h), taken apart as they arrive.
class SheetFrames {
public:
    enum class End { None, Read, Unopened, NoSheet };
    static constexpr char kFields = SheetReading::kFields;
    static constexpr char kRecord = SheetReading::kRecord;
    static constexpr char kEnd = SheetReading::kEnd;
    // A frame's payload is never longer (the texts of one BIFF row are far shorter).
    static constexpr uint32_t kMaxPayload = 64u << 20;
    // What one sheet may hold, whatever the reader sends: the records and fields of a sheet of
    // the largest workbook (65,536 rows of 256 columns), and the bytes this process keeps of
    // them, each cell counted with its text and its 4-byte end (an empty cell is not free).
    static constexpr qsizetype kMaxRecords = 65536;
    static constexpr qsizetype kMaxFields = 256;
    static constexpr qsizetype kMaxHeld = qsizetype(256) << 20;

    explicit SheetFrames(Sheet* sheet) : m_sheet(sheet) {}
    // Takes the next bytes of the stream; false once it is malformed (and from then on).
    bool Feed(const char* data, qsizetype size);
    // How the reading ended; None until a well-formed end frame came.
    End Ending() const { return m_broken ? End::None : m_end; }
    // The stream went past one of the bounds above (and counts as broken).
    bool PastBound() const { return m_pastBound; }
    // The bytes the sheet holds of what came, as the bounds count them.
    qsizetype Held() const { return m_held; }

private:
    // The whole frames at the start of `data`: how many bytes they took; -1 when malformed.
    qsizetype TakeFrames(const char* data, qsizetype size);
    // One whole frame; false when it is malformed.
    bool Take(char kind, const char* payload, uint32_t size);

    Sheet* m_sheet;
    QByteArray m_pending;
    bool m_broken = false;
    bool m_pastBound = false;
    bool m_fieldsSeen = false;
    qsizetype m_held = 0;
    End m_end = End::None;
};

}  // namespace ExcelWorkbook
