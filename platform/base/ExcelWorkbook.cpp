#include "ExcelWorkbook.h"

#include "AppPaths.h"
#include "GbkText.h"
#include "ReaderKeeper.h"
#include "ReaderLimits.h"
#include "ReadingWait.h"
#include "SheetReading.h"
#include "WritablePages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExcelWorkbook {

const char* const kDriverName = "Microsoft Excel Driver (*.xls)";

namespace {

// On the application's thread a slice of the reading lasts no longer, so that its event loop
// paints and answers between slices.
constexpr std::chrono::milliseconds kSlice{8};
// A reader that closed its output is looked at this often until it ended (at once, as a rule).
constexpr int kEndPollMs = 2;
// A reader that sent its end frame and has not ended this long after is ended: what it sent is
// whole.
constexpr std::chrono::milliseconds kEndGrace{1000};

int& DeadlineOverride() {
    static int ms = 0;
    return ms;
}

// ASCII letters lowered, every other byte kept (GBK's second bytes included).
QByteArray AsciiLower(const QByteArray& gbk) {
    QByteArray out = gbk;
    SheetReading::AsciiLower(out.data(), size_t(out.size()));
    return out;
}

QString& ReaderOverride() {
    static QString path;
    return path;
}

// A started reader (its keeper, ReaderKeeper) and the end of its pipe: however the reading ends
// (an exception of the caller's callback included), the pipe is closed and the reader ended with
// every process it started, all of them waited for.
struct StartedReader {
    ReaderKeeper::Started keeper;
    int pipe = -1;
    ~StartedReader() {
        if (pipe >= 0) ::close(pipe);
        End();
    }
    void End() { ReaderKeeper::End(keeper); }
    bool Running() const { return keeper.keeper > 0; }
};

// The reader's output taken as it comes: its frames checked into the sheet, the caller told of
// new records, and once the stream is whole (its end frame came, or the pipe's end), whether
// the reader ended well.
class ReaderOutput {
public:
    enum class Outcome { Going, Ended, Unopened, PastBound, Cancelled };

    ReaderOutput(StartedReader& reader, Sheet& sheet, const std::function<void(const Sheet&)>& onRecords)
        : m_reader(reader), m_sheet(sheet), m_frames(&sheet), m_onRecords(onRecords) {}

    SheetFrames& Frames() { return m_frames; }
    // Takes what the pipe holds, for one slice at most; false once the reading is over.
    bool Slice();
    // The reading ends now (`why`: past its deadline or a bound, unreadable, or ended by the
    // clerk): the reader and what it started are killed and waited for.
    void Stop(Outcome why);
    // The records the sheet holds so far.
    qsizetype Records() const { return m_sheet.RecordCount(); }
    // See ReaderKeeper::OpenEnd.
    int OpenEnd() const { return ReaderKeeper::OpenEnd(m_reader.keeper); }

    // Nothing more is taken from the pipe: what is left is the reader's end.
    bool Whole() const { return m_whole; }
    Outcome Result() const { return m_outcome; }
    SheetFrames::End Ending() const { return m_frames.Ending(); }
    const std::exception_ptr& Thrown() const { return m_thrown; }

private:
    // Feeds `n` bytes to the frames and tells the caller of new records; false once the
    // reading is over.
    bool Take(const char* data, ssize_t n);

    StartedReader& m_reader;
    Sheet& m_sheet;
    SheetFrames m_frames;
    const std::function<void(const Sheet&)>& m_onRecords;
    qsizetype m_announced = 0;
    bool m_whole = false;
    bool m_closed = false;  // the pipe's end came
    std::chrono::steady_clock::time_point m_endCame{};  // when the end frame came
    Outcome m_outcome = Outcome::Going;
    std::exception_ptr m_thrown;  // the callback's
};

bool ReaderOutput::Take(const char* data, ssize_t n) {
    bool fed = false;
    try {
        fed = m_frames.Feed(data, n);
    } catch (const std::bad_alloc&) {
        Stop(Outcome::PastBound);  // no memory for the texts: as past a bound
        return false;
    }
    if (!fed) {
        Stop(m_frames.PastBound() ? Outcome::PastBound : Outcome::Unopened);
        return false;
    }
    if (m_onRecords && m_sheet.RecordCount() != m_announced) {
        m_announced = m_sheet.RecordCount();
        try {
            m_onRecords(m_sheet);
        } catch (...) {
            m_thrown = std::current_exception();
            Stop(Outcome::Unopened);
            return false;
        }
    }
    return true;
}

bool ReaderOutput::Slice() {
    if (m_outcome != Outcome::Going) return false;
    const auto until = std::chrono::steady_clock::now() + kSlice;
    char buffer[64 * 1024];  // what a pipe holds
    while (!m_whole) {
        const ssize_t n = ::read(m_reader.pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;  // the rest is on its way
        if (n < 0) {
            Stop(Outcome::Unopened);
            return false;
        }
        if (n == 0) {
            m_whole = m_closed = true;
            break;
        }
        if (!Take(buffer, n)) return false;
        // After the end frame nothing more is waited for (a process the reader left behind may
        // hold the pipe open).
        if (m_frames.Ending() != SheetFrames::End::None) {
            m_whole = true;
            m_endCame = std::chrono::steady_clock::now();
        }
        if (std::chrono::steady_clock::now() >= until) return true;
    }
    // The stream is whole; the reading is once the reader ended by itself, with status 0, or,
    // past its end frame, once it was given a short while to end.
    siginfo_t info{};
    int r;
    do {
        r = ::waitid(P_PID, id_t(m_reader.keeper.keeper), &info, WEXITED | WNOHANG | WNOWAIT);
    } while (r < 0 && errno == EINTR);
    const bool going = r == 0 && info.si_pid == 0;
    const bool endFrame = m_frames.Ending() != SheetFrames::End::None;
    if (going && !(endFrame && std::chrono::steady_clock::now() - m_endCame >= kEndGrace)) return true;
    const bool well = going || (r == 0 && info.si_code == CLD_EXITED && info.si_status == 0);
    // What it wrote after its end breaks the stream.
    const ssize_t after = m_closed ? 0 : ::read(m_reader.pipe, buffer, sizeof buffer);
    if (after > 0 && !Take(buffer, after)) return false;
    m_reader.End();
    m_outcome = well ? Outcome::Ended : Outcome::Unopened;
    return false;
}

void ReaderOutput::Stop(Outcome why) {
    if (m_outcome != Outcome::Going) return;
    m_outcome = why;
    m_reader.End();
}

// Takes the reader's output until the reading is over or `deadline` passed.
void TakeOutput(ReaderOutput& output, int pipe, const QDeadlineTimer& deadline) {
    using Outcome = ReaderOutput::Outcome;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // In slices from a wait that keeps user input for later: windows paint and answer, timers
        // and the connection go on, and nothing the user does starts anything until the reading
        // is over, but for the box a long reading shows, whose 取消 ends it at once.
        ReadingWait wait(ReadingWait::Kind::Workbook, [&output] { return ReadingWait::Count{output.Records(), 0}; });
        QSocketNotifier readable(qintptr(pipe), QSocketNotifier::Read);
        QTimer ending;  // the reader closed its output: whether it ended
        ending.setInterval(kEndPollMs);
        // The keeper's end, seen as it comes: the reader's end is the keeper's.
        const int endFd = output.OpenEnd();
        const auto closeEnd = qScopeGuard([endFd] {
            if (endFd >= 0) ::close(endFd);
        });
        std::optional<QSocketNotifier> ended;
        if (endFd >= 0) ended.emplace(qintptr(endFd), QSocketNotifier::Read);
        QTimer late;
        late.setSingleShot(true);
        late.setTimerType(Qt::PreciseTimer);
        const auto quiet = [&] {
            readable.setEnabled(false);
            if (ended) ended->setEnabled(false);
            ending.stop();
            late.stop();
        };
        const auto over = [&] {
            quiet();
            wait.Over();
        };
        QObject::connect(&readable, &QSocketNotifier::activated, wait.Context(), [&] {
            if (!output.Slice()) {
                over();
            } else if (output.Whole()) {
                readable.setEnabled(false);
                ending.start();
            }
        });
        QObject::connect(&ending, &QTimer::timeout, wait.Context(), [&] {
            if (!output.Slice()) over();
        });
        if (ended) {
            QObject::connect(&*ended, &QSocketNotifier::activated, wait.Context(), [&] {
                // Taken as the pipe's end would be: what is left in the pipe first.
                ended->setEnabled(false);
                if (!output.Slice()) {
                    over();
                } else if (output.Whole()) {
                    readable.setEnabled(false);
                    ending.start();
                }
            });
        }
        QObject::connect(&late, &QTimer::timeout, wait.Context(), [&] {
            output.Stop(Outcome::PastBound);
            over();
        });
        late.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max())));
        if (!wait.Run()) {
            // The clerk ended it: nothing of it is kept.
            quiet();
            output.Stop(Outcome::Cancelled);
        }
        return;
    }
    // Elsewhere the thread only waits for the reader.
    while (output.Slice()) {
        const qint64 left = deadline.remainingTime();
        if (left == 0) {
            output.Stop(Outcome::PastBound);
            return;
        }
        const int wait = int(std::min<qint64>(left, output.Whole() ? kEndPollMs : std::numeric_limits<int>::max()));
        pollfd p{pipe, POLLIN, 0};
        ::poll(&p, output.Whole() ? 0 : 1, wait);
    }
}

QByteArray& ConverterFolderOverride() {
    static QByteArray folder;
    return folder;
}

// The reader's environment: only what it uses (iconv's module folder where a test names one, and
// a sanitizer's settings in such builds), nothing of the desktop session.
std::vector<QByteArray> ReaderEnvironment() {
    std::vector<QByteArray> out;
    if (!ConverterFolderOverride().isEmpty()) out.push_back("GCONV_PATH=" + ConverterFolderOverride());
#ifdef TARNWICK_ADDRESS_SANITIZER
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
        if (const char* value = ::getenv(name)) out.push_back(QByteArray(name) + '=' + value);
    }
#endif
    return out;
}

}  // namespace

// --- frames ---------------------------------------------------------------------------------

QList<QByteArray> Sheet::Record(qsizetype record) const {
    QList<QByteArray> out;
    if (record < 0 || record >= RecordCount()) return out;
    out.reserve(fields.size());
    for (qsizetype f = 0; f < fields.size(); ++f) out << Cell(record, f).toByteArray();
    return out;
}

void SheetFrames::Prepare(qsizetype texts, size_t cells) {
    MakeRoom(std::clamp<qsizetype>(texts, 0, kAhead), std::min(cells, size_t(kAhead / 4)));
}

void SheetFrames::MakeRoom(qsizetype texts, size_t cells) {
    Sheet& sheet = *m_sheet;
    const qsizetype textsNeeded = sheet.texts.size() + texts;
    if (sheet.texts.capacity() < textsNeeded) {
        sheet.texts.reserve(textsNeeded <= kSmallRoom ? std::max(textsNeeded, std::clamp<qsizetype>(2 * sheet.texts.capacity(), 4 << 10, kSmallRoom))
                                                      : std::max(textsNeeded, kMaxHeld));
        m_textsWritable = sheet.texts.size();
    }
    if (textsNeeded > m_textsWritable) {
        const qsizetype to = std::min(sheet.texts.capacity(), textsNeeded + kAhead);
        WritablePages::Prefault(sheet.texts.data() + m_textsWritable, size_t(to - m_textsWritable));
        m_textsWritable = to;
    }
    const size_t endsNeeded = sheet.ends.size() + cells;
    if (sheet.ends.capacity() < endsNeeded) {
        const size_t small = size_t(kSmallRoom / 4);
        const size_t most = size_t(kMaxRecords * kMaxFields);
        sheet.ends.reserve(endsNeeded <= small ? std::max(endsNeeded, std::clamp<size_t>(2 * sheet.ends.capacity(), 1 << 10, small))
                                               : std::max(endsNeeded, most));
        m_endsWritable = sheet.ends.size();
    }
    if (endsNeeded > m_endsWritable) {
        const size_t to = std::min(sheet.ends.capacity(), endsNeeded + size_t(kAhead / 4));
        WritablePages::Prefault(sheet.ends.data() + m_endsWritable, (to - m_endsWritable) * sizeof(uint32_t));
        m_endsWritable = to;
    }
}

bool SheetFrames::Feed(const char* data, qsizetype size) {
    if (m_broken) return false;
    while (size > 0) {
        if (m_headHave < 5) {
            const int n = int(std::min<qsizetype>(5 - m_headHave, size));
            std::memcpy(m_head + m_headHave, data, size_t(n));
            m_headHave += n;
            data += n;
            size -= n;
            if (m_headHave < 5) return true;
            if (!Begin()) return false;
        } else {
            const uint32_t n = uint32_t(std::min<qsizetype>(m_left, size));
            if (!TakePayload(data, n)) return false;
            data += n;
            size -= n;
        }
        if (m_left == 0 && !Finish()) return false;
    }
    return true;
}

bool SheetFrames::Begin() {
    m_kind = m_head[0];
    m_size = m_left = qFromLittleEndian<uint32_t>(m_head + 1);
    m_lengthHave = 0;
    m_inText = false;
    m_recordTextsAt = m_sheet->texts.size();
    if (m_end != End::None) return Malformed();  // nothing after the end
    if (m_kind == kEnd) return m_size == 1 ? true : Malformed();
    if (m_kind != kFields && m_kind != kRecord) return Malformed();
    if ((m_kind == kFields) == m_fieldsSeen) return Malformed();  // fields once, and before any record
    // Fields and records are what the sheet keeps of them, to the byte: one past the bound, or a
    // record too many, is refused before its payload comes.
    const Sheet& sheet = *m_sheet;
    if (m_held + qsizetype(m_size) > kMaxHeld || (m_kind == kRecord && sheet.RecordCount() >= kMaxRecords)) return PastTheBound();
    if (m_size > kMaxPayload) return Malformed();
    if (m_kind == kFields) {
        if (m_size == 0) return Malformed();  // no field at all
        m_names.clear();
        return true;
    }
    if (m_size < 4 * uint32_t(sheet.fields.size())) return Malformed();  // a length for every text
    m_cellEnds.clear();
    return true;
}

bool SheetFrames::TakePayload(const char* data, uint32_t size) {
    if (m_kind == kEnd) {
        switch (data[0]) {
        case SheetReading::kEndRead: m_end = End::Read; break;
        case SheetReading::kEndUnopened: m_end = End::Unopened; break;
        case SheetReading::kEndNoSheet: m_end = End::NoSheet; break;
        default: return Malformed();
        }
        m_left = 0;
        return true;
    }
    while (size > 0) {
        if (!m_inText) {
            const int n = int(std::min<uint32_t>(4 - uint32_t(m_lengthHave), size));
            std::memcpy(m_length + m_lengthHave, data, size_t(n));
            m_lengthHave += n;
            data += n;
            size -= uint32_t(n);
            m_left -= uint32_t(n);
            if (m_lengthHave < 4) return true;
            if (!BeginText()) return false;
            continue;
        }
        const uint32_t n = std::min(m_textLeft, size);
        if (m_kind == kFields) {
            m_names.last().append(data, n);
        } else {
            MakeRoom(n, 0);
            m_sheet->texts.append(data, n);
        }
        data += n;
        size -= n;
        m_left -= n;
        m_textLeft -= n;
        if (m_textLeft == 0) {
            if (m_kind == kRecord) m_cellEnds.push_back(uint32_t(m_sheet->texts.size()));
            m_inText = false;
            m_lengthHave = 0;
        }
    }
    return true;
}

bool SheetFrames::BeginText() {
    m_textLeft = qFromLittleEndian<uint32_t>(m_length);
    if (m_textLeft > m_left) return Malformed();  // longer than its frame
    m_inText = true;
    if (m_kind == kFields) {
        if (m_textLeft == 0) return Malformed();  // an empty header cell makes no field
        if (m_names.size() == kMaxFields) return PastTheBound();
        m_names.append(QByteArray());
        m_names.last().reserve(qsizetype(m_textLeft));
        return true;
    }
    if (qsizetype(m_cellEnds.size()) == m_sheet->fields.size()) return Malformed();  // a text too many
    if (m_textLeft == 0) {
        m_cellEnds.push_back(uint32_t(m_sheet->texts.size()));
        m_inText = false;
        m_lengthHave = 0;
    }
    return true;
}

bool SheetFrames::Finish() {
    m_headHave = 0;
    if (m_kind == kEnd) return true;
    if (m_inText || m_lengthHave != 0) return Malformed();  // a text cut by the frame's end
    Sheet& sheet = *m_sheet;
    if (m_kind == kFields) {
        sheet.fields = std::move(m_names);
        m_names = {};
        m_fieldsSeen = true;
    } else {
        if (qsizetype(m_cellEnds.size()) != sheet.fields.size()) return Malformed();  // a text too few
        MakeRoom(0, m_cellEnds.size());
        sheet.ends.insert(sheet.ends.end(), m_cellEnds.begin(), m_cellEnds.end());
    }
    m_held += qsizetype(m_size);
    return true;
}

// --- the driver -----------------------------------------------------------------------------

QString ReaderProgram() {
    if (!ReaderOverride().isEmpty()) return ReaderOverride();
    // Beside the program and nowhere else: a folder of the build, or any other that someone
    // may create, is never asked.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/tarnwick-sheet-reader");
}

QString KeeperProgram() {
    const QString name = QStringLiteral("/tarnwick-reader-keeper");
    const auto there = [&name](const QString& folder) {
        const QFileInfo keeper(folder + name);
        return !folder.isEmpty() && keeper.isFile() && keeper.isExecutable() ? keeper.filePath() : QString();
    };
    // Beside the program, as the reader; a reader named elsewhere (tests, benchmarks) may have
    // its keeper beside it.
    QString keeper = there(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    if (keeper.isEmpty() && !ReaderOverride().isEmpty()) keeper = there(QFileInfo(ReaderOverride()).absolutePath());
    return keeper;
}

void SetReaderProgramOverride(const QString& path) { ReaderOverride() = path; }

void SetReaderConverterFolderOverride(const QByteArray& folder) { ConverterFolderOverride() = folder; }

int ReadingDeadlineMs() { return DeadlineOverride() > 0 ? DeadlineOverride() : kReadingDeadlineMs; }

void SetReadingDeadlineOverride(int ms) { DeadlineOverride() = std::max(ms, 0); }

bool InstalledDrivers(QByteArray* list) {
    if (!list) return false;
    *list = QByteArray(kDriverName) + '\0' + '\0';
    return true;
}

QByteArray NumberText(double value) {
    char text[400];
    return QByteArray(text, SheetReading::WriteNumber(value, text));
}

bool ReadSheet(const QString& path, const QByteArray& sheetName, Sheet* sheet, QByteArray* error,
               const std::function<void(const Sheet&)>& onRecords, const std::function<void()>& whileOpening) {
    Sheet discard;
    Sheet& out = sheet ? *sheet : discard;
    out = {};
    const auto fail = [&](const QByteArray& text) {
        if (error) *error = text;
        return false;
    };
    const QByteArray unopened = GbkText::FromUtf8("无法打开工作簿");
    const QByteArray encodedPath = QFile::encodeName(path);
    const qint64 fileSize = QFileInfo(path).size();
    QByteArray wanted = sheetName;
    if (wanted.endsWith('$')) wanted.chop(1);
    wanted = AsciiLower(wanted);

    // Without a reader program nothing is started.
    const QString program = ReaderProgram();
    const QFileInfo programInfo(program);
    if (program.isEmpty() || !programInfo.isFile() || !programInfo.isExecutable()) return fail(unopened);
    const QByteArray reader = QFile::encodeName(program);
    const QString keeperProgram = KeeperProgram();
    if (keeperProgram.isEmpty()) return fail(unopened);
    const QByteArray keeper = QFile::encodeName(keeperProgram);
    const QByteArray wantedHex = wanted.toHex();
    char* const argv[] = {const_cast<char*>(reader.constData()), const_cast<char*>(encodedPath.constData()),
                          const_cast<char*>(wantedHex.constData()), nullptr};
    const std::vector<QByteArray> environment = ReaderEnvironment();
    std::vector<char*> envp;
    for (const QByteArray& entry : environment) envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return fail(unopened);
    // Room for many records, so that the reader goes on while this process works on earlier
    // ones (a smaller pipe only means more waiting).
    ::fcntl(fds[0], F_SETPIPE_SZ, 1 << 20);
    // This end is read as far as it holds something, never waited on by a read.
    ::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    // The reader gets the pipe as its output, nothing else of this process, signals as a new
    // program has them, and a process group of its own; it runs below a keeper of its own, which
    // ends it, and whatever it started, with the reading. A reader that cannot be started ends
    // like one that cannot read.
    StartedReader started;
    started.pipe = fds[0];
    const bool spawned = ReaderKeeper::Start(keeper.constData(), reader.constData(), argv, envp.data(), fds[1], &started.keeper);
    ::close(fds[1]);
    if (!spawned) return fail(unopened);
    // One deadline for everything from here on, however the reader spreads what it sends.
    const QDeadlineTimer deadline(ReadingDeadlineMs(), Qt::PreciseTimer);
    // While the reader starts and opens the workbook (it sends nothing until then), room for the
    // sheet's texts, about half the file, and its ends, a 32nd.
    ReaderOutput output(started, out, onRecords);
    const qsizetype expected = qsizetype(std::clamp<qint64>(fileSize, 0, SheetFrames::kMaxHeld));
    output.Frames().Prepare(std::max<qsizetype>(expected / 2, 64 << 10), size_t(std::max<qsizetype>(expected / 32, 4 << 10)));
    if (whileOpening) whileOpening();

    TakeOutput(output, fds[0], deadline);
    ::close(fds[0]);
    started.pipe = -1;
    if (output.Thrown()) std::rethrow_exception(output.Thrown());
    switch (output.Result()) {
    case ReaderOutput::Outcome::Ended: break;
    case ReaderOutput::Outcome::PastBound:
        out = {};  // nothing of a reading past a bound is kept
        return fail(unopened);
    case ReaderOutput::Outcome::Cancelled:
        out = {};  // nor of one the clerk ended
        return fail({});
    default: return fail(unopened);
    }
    const SheetFrames::End end = output.Ending();
    if (end == SheetFrames::End::None || end == SheetFrames::End::Unopened) return fail(unopened);
    if (end == SheetFrames::End::NoSheet) return fail(GbkText::FromUtf8("找不到子表 ") + sheetName);
    return true;
}

}  // namespace ExcelWorkbook
