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
// deadline (it is then killed, and nothing of what it sent is kept). A reader that sent its end
// frame and does not end within a moment is ended, and what it sent is kept. Whatever the reader
// starts ends with the reading (ReaderKeeper).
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
// a caller that worked on its records as they came keeps nothing of them either. A reading the
// clerk ended (the box of a long reading, ReadingWait) is false with an empty error text and an
// empty sheet, and its caller keeps nothing of it either and shows nothing.
// `onRecords`, when given, is called while the reading goes on, each time more records came,
// with the sheet as read so far: the caller works on them while the reader reads the rest.
// `whileOpening`, when given, is called once the reader has started, before anything it sends
// is taken: the caller prepares while the reader opens the workbook.
// On the application's thread the reader's output is taken in slices from a local event loop
// that leaves out user input until the reading ends: windows paint, timers and the connection
// go on meanwhile; a reading that lasts more than a moment shows the box (ReadingWait) whose
// 取消 ends it at once. An exception of a callback ends the reading (the reader killed) and is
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
// The reading's keeper program (ReaderKeeper) started with it: the one beside the running
// program, else, for a reader named by an override, the one beside that reader; empty when there
// is none (a read then ends in the error text and starts nothing).
QString KeeperProgram();
// The reader gets no variable of this process's environment; only tests name a folder of iconv
// modules for it (GCONV_PATH). An empty text ends the override.
void SetReaderConverterFolderOverride(const QByteArray& folder);

// A number as the driver wrote it: at least one decimal, at most 15 significant digits, never
// in exponent form (501 gives "501.0", 125.5 "125.5").
QByteArray NumberText(double value);

// The frames the sheet reader sends (SheetReading.h), taken apart as they arrive: a record's
// texts go into the sheet as they come, nothing is gathered twice, and a frame whose length its
// kind cannot have is refused once its head is in.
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
    // Beyond what the sheet holds this process takes no more than this for it: the pages made
    // writable ahead of the texts and of the ends, each at most kAhead, and a small block that
    // is copied once when the sheet outgrows it (see MakeRoom).
    static constexpr qsizetype kAhead = qsizetype(4) << 20;
    static constexpr qsizetype kSmallRoom = qsizetype(1) << 20;

    explicit SheetFrames(Sheet* sheet) : m_sheet(sheet) {}
    // Room made before anything comes, for a sheet of about `texts` bytes of texts and `cells`
    // cells (at most kAhead of each made writable now).
    void Prepare(qsizetype texts, size_t cells);
    // Takes the next bytes of the stream; false once it is malformed (and from then on).
    bool Feed(const char* data, qsizetype size);
    // How the reading ended; None until a well-formed end frame came.
    End Ending() const { return m_broken ? End::None : m_end; }
    // The stream went past one of the bounds above (and counts as broken).
    bool PastBound() const { return m_pastBound; }
    // The bytes the sheet holds of what came, as the bounds count them.
    qsizetype Held() const { return m_held; }

private:
    // A frame's head is in: whether its kind may come now with that length.
    bool Begin();
    // Bytes of the frame's payload (at most what is left of it); false when malformed.
    bool TakePayload(const char* data, uint32_t size);
    // A text's length is in: whether it fits the frame, and where its bytes go.
    bool BeginText();
    // The frame's payload is in.
    bool Finish();
    // The sheet's blocks can take `texts` more bytes and `cells` more ends: grown by doubling up
    // to kSmallRoom, beyond that reserved once at the most the bounds let them hold (address
    // space only, never copied again), and made writable at most kAhead beyond what they hold.
    void MakeRoom(qsizetype texts, size_t cells);
    bool Malformed() {
        if (m_sheet && m_kind == kRecord) m_sheet->texts.truncate(m_recordTextsAt);
        m_broken = true;
        return false;
    }
    bool PastTheBound() {
        m_pastBound = true;
        return Malformed();
    }

    Sheet* m_sheet;
    bool m_broken = false;
    bool m_pastBound = false;
    bool m_fieldsSeen = false;
    qsizetype m_held = 0;
    End m_end = End::None;
    // The frame being taken: its head, then its payload; in it, a text's length, then its bytes.
    char m_head[5] = {};
    int m_headHave = 0;
    char m_kind = 0;
    uint32_t m_size = 0;  // the payload's length
    uint32_t m_left = 0;  // what is still to come of it
    char m_length[4] = {};
    int m_lengthHave = 0;
    uint32_t m_textLeft = 0;
    bool m_inText = false;
    QList<QByteArray> m_names;       // a fields frame's texts
    std::vector<uint32_t> m_cellEnds;  // a record's ends, in the sheet's texts
    qsizetype m_recordTextsAt = 0;     // where the record's texts begin
    qsizetype m_textsWritable = 0;     // texts made writable up to here
    size_t m_endsWritable = 0;         // ends made writable up to here
};

}  // namespace ExcelWorkbook
