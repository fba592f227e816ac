#include "ExcelWorkbook.h"

#include "AppPaths.h"
#include "GbkText.h"
#include "ReaderLimits.h"
#include "SheetReading.h"
#include "WritablePages.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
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

// Waits for the reader; true when it ended by itself with status 0.
bool ReaderEndedWell(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A started reader and the end of its pipe: however the reading ends (an exception of the
// caller's callback included), the pipe is closed and the reader ended and waited for.
struct StartedReader {
    pid_t pid = -1;
    int pipe = -1;
    ~StartedReader() {
        if (pipe >= 0) ::close(pipe);
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ReaderEndedWell(pid);
        }
    }
};

// The reader's output taken as it comes: its frames checked into the sheet, the caller told of
// new records, and once the stream is whole, whether the reader ended well.
class ReaderOutput {
public:
    enum class Outcome { Going, Ended, Unopened, PastBound };

    ReaderOutput(StartedReader& reader, Sheet& sheet, const std::function<void(const Sheet&)>& onRecords)
        : m_reader(reader), m_sheet(sheet), m_frames(&sheet), m_onRecords(onRecords) {}

    // Takes what the pipe holds, for one slice at most; false once the reading is over.
    bool Slice();
    // The reading ends now (`why`: past its deadline or a bound, or unreadable): the reader is
    // killed and waited for.
    void Stop(Outcome why);

    bool Whole() const { return m_whole; }
    Outcome Result() const { return m_outcome; }
    SheetFrames::End Ending() const { return m_frames.Ending(); }
    const std::exception_ptr& Thrown() const { return m_thrown; }

private:
    StartedReader& m_reader;
    Sheet& m_sheet;
    SheetFrames m_frames;
    const std::function<void(const Sheet&)>& m_onRecords;
    size_t m_announced = 0;
    bool m_whole = false;  // the stream came to its end by itself
    Outcome m_outcome = Outcome::Going;
    std::exception_ptr m_thrown;  // the callback's
};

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
            m_whole = true;
            break;
        }
        bool fed = false;
        try {
            fed = m_frames.Feed(buffer, n);
        } catch (const std::bad_alloc&) {
            Stop(Outcome::PastBound);  // no memory for the texts: as past a bound
            return false;
        }
        if (!fed) {
            Stop(m_frames.PastBound() ? Outcome::PastBound : Outcome::Unopened);
            return false;
        }
        if (m_onRecords && m_sheet.ends.size() != m_announced) {
            m_announced = m_sheet.ends.size();
            try {
                m_onRecords(m_sheet);
            } catch (...) {
                m_thrown = std::current_exception();
                Stop(Outcome::Unopened);
                return false;
            }
        }
        if (std::chrono::steady_clock::now() >= until) return true;
    }
    // The stream is whole; the reading is once the reader ended by itself, with status 0.
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_reader.pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0) return true;  // it closed its output and is about to end
    m_reader.pid = -1;
    m_outcome = r > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Ended : Outcome::Unopened;
    return false;
}

void ReaderOutput::Stop(Outcome why) {
    if (m_outcome != Outcome::Going) return;
    m_outcome = why;
    if (m_reader.pid > 0) {
        ::kill(m_reader.pid, SIGKILL);
        ReaderEndedWell(m_reader.pid);
        m_reader.pid = -1;
    }
}

// Takes the reader's output until the reading is over or `deadline` passed.
void TakeOutput(ReaderOutput& output, int pipe, const QDeadlineTimer& deadline) {
    using Outcome = ReaderOutput::Outcome;
    const QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread()) {
        // In slices from a loop of its own that keeps user input for later: windows paint and
        // answer, timers and the connection go on, and nothing the user does starts anything
        // until the reading is over.
        QEventLoop loop;
        QSocketNotifier readable(qintptr(pipe), QSocketNotifier::Read);
        QTimer ending;  // the reader closed its output: whether it ended
        ending.setInterval(kEndPollMs);
        QTimer late;
        late.setSingleShot(true);
        late.setTimerType(Qt::PreciseTimer);
        const auto over = [&] {
            readable.setEnabled(false);
            ending.stop();
            late.stop();
            loop.quit();
        };
        QObject::connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            if (!output.Slice()) {
                over();
            } else if (output.Whole()) {
                readable.setEnabled(false);
                ending.start();
            }
        });
        QObject::connect(&ending, &QTimer::timeout, &loop, [&] {
            if (!output.Slice()) over();
        });
        QObject::connect(&late, &QTimer::timeout, &loop, [&] {
            output.Stop(Outcome::PastBound);
            over();
        });
        late.start(int(std::clamp<qint64>(deadline.remainingTime(), 0, std::numeric_limits<int>::max())));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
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

// The reader's environment: only what it uses (iconv's module folder where one is named, and
// a sanitizer's settings in such builds), nothing of the desktop session.
std::vector<QByteArray> ReaderEnvironment() {
    static const char* const kKept[] = {
        "GCONV_PATH",
#ifdef TARNWICK_ADDRESS_SANITIZER
        "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS",
#endif
    };
    std::vector<QByteArray> out;
    for (const char* name : kKept) {
        if (const char* value = ::getenv(name)) out.push_back(QByteArray(name) + '=' + value);
    }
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

bool SheetFrames::Feed(const char* data, qsizetype size) {
    if (m_broken) return false;
    if (size <= 0) return true;
    // Whole frames are taken where they lie; only a frame cut by the pipe waits in m_pending.
    if (m_pending.isEmpty()) {
        const qsizetype used = TakeFrames(data, size);
        if (used < 0) return false;
        m_pending.append(data + used, size - used);
        return true;
    }
    m_pending.append(data, size);
    const qsizetype used = TakeFrames(m_pending.constData(), m_pending.size());
    if (used < 0) return false;
    m_pending.remove(0, used);
    return true;
}

qsizetype SheetFrames::TakeFrames(const char* data, qsizetype size) {
    qsizetype at = 0;
    while (size - at >= 5) {
        const char* frame = data + at;
        const uint32_t length = qFromLittleEndian<uint32_t>(frame + 1);
        const bool fits = length <= kMaxPayload;
        // A frame that would take the sheet past what it may hold is refused before its
        // payload is gathered (a record's payload is what the sheet keeps of it, to the byte).
        if (fits && (frame[0] == kRecord || frame[0] == kFields) && m_held + qsizetype(length) > kMaxHeld) {
            m_broken = m_pastBound = true;
            return -1;
        }
        if (fits && size - at - 5 < qsizetype(length)) break;  // the rest is still on its way
        if (!fits || !Take(frame[0], frame + 5, length)) {
            m_broken = true;
            return -1;
        }
        at += 5 + qsizetype(length);
    }
    return at;
}

bool SheetFrames::Take(char kind, const char* payload, uint32_t size) {
    if (m_end != End::None) return false;  // nothing after the end
    if (kind == kEnd) {
        if (size != 1) return false;
        switch (payload[0]) {
        case SheetReading::kEndRead: m_end = End::Read; return true;
        case SheetReading::kEndUnopened: m_end = End::Unopened; return true;
        case SheetReading::kEndNoSheet: m_end = End::NoSheet; return true;
        default: return false;
        }
    }
    if (kind != kFields && kind != kRecord) return false;
    if ((kind == kFields) == m_fieldsSeen) return false;  // fields once, and before any record
    // The texts first checked, then taken: a malformed frame leaves the sheet as it was.
    qsizetype count = 0;
    for (uint32_t at = 0; at < size; ++count) {
        if (size - at < 4) return false;
        const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
        if (length > size - at - 4) return false;
        if (kind == kFields && length == 0) return false;  // an empty header cell makes no field
        at += 4 + length;
    }
    Sheet& sheet = *m_sheet;
    if (kind == kFields) {
        if (count == 0) return false;
        if (count > kMaxFields) {
            m_pastBound = true;
            return false;
        }
        m_fieldsSeen = true;
        m_held += qsizetype(size);
        sheet.fields.reserve(count);
        for (uint32_t at = 0; at < size;) {
            const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
            sheet.fields << QByteArray(payload + at + 4, length);
            at += 4 + length;
        }
        return true;
    }
    if (count != sheet.fields.size()) return false;
    if (sheet.RecordCount() >= kMaxRecords) {
        m_pastBound = true;
        return false;
    }
    m_held += qsizetype(size);
    // Grown by doubling, never past what the bounds let the sheet hold, each new stretch made
    // writable at once (ReadSheet makes room for about what the file holds before the first
    // record).
    const qsizetype textsNeeded = sheet.texts.size() + qsizetype(size) - 4 * count;
    if (sheet.texts.capacity() < textsNeeded) {
        sheet.texts.reserve(std::clamp<qsizetype>(sheet.texts.size() * 2 + qsizetype(size), 4 << 10, std::max(kMaxHeld, textsNeeded)));
        WritablePages::Prefault(sheet.texts.data() + sheet.texts.size(), size_t(sheet.texts.capacity() - sheet.texts.size()));
    }
    if (sheet.ends.capacity() - sheet.ends.size() < size_t(count)) {
        const size_t most = size_t(kMaxRecords * sheet.fields.size());
        sheet.ends.reserve(std::clamp<size_t>(sheet.ends.size() * 2 + size_t(count), 1 << 10, std::max(most, sheet.ends.size() + size_t(count))));
        WritablePages::Prefault(sheet.ends.data() + sheet.ends.size(), (sheet.ends.capacity() - sheet.ends.size()) * sizeof(uint32_t));
    }
    // The record's texts in one piece of the block: lengths out, bytes copied.
    const qsizetype from = sheet.texts.size();
    sheet.texts.resize(from + qsizetype(size) - 4 * count);
    char* to = sheet.texts.data() + from;
    uint32_t end = uint32_t(from);
    for (uint32_t at = 0; at < size;) {
        const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
        std::memcpy(to, payload + at + 4, length);
        to += length;
        end += length;
        sheet.ends.push_back(end);
        at += 4 + length;
    }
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

void SetReaderProgramOverride(const QString& path) { ReaderOverride() = path; }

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
    // The reader gets the pipe as its output, nothing else of this process, and signals as a
    // new program has them. A reader that cannot be started ends like one that cannot read.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 34)
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
#endif
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGCHLD, SIGUSR1, SIGUSR2, SIGXFSZ}) {
        sigaddset(&defaults, sig);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    StartedReader started;
    started.pipe = fds[0];
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, reader.constData(), &actions, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) return fail(unopened);
    started.pid = pid;
    // One deadline for everything from here on, however the reader spreads what it sends.
    const QDeadlineTimer deadline(ReadingDeadlineMs(), Qt::PreciseTimer);
    // While the reader starts and opens the workbook (it sends nothing until then), the sheet's
    // texts, about half the file, and its offsets, an eighth, are made writable at once.
    const qsizetype expected = qsizetype(std::clamp<qint64>(fileSize, 0, SheetFrames::kMaxHeld));
    out.texts.reserve(std::max<qsizetype>(expected / 2, 64 << 10));
    WritablePages::Prefault(out.texts.data(), size_t(out.texts.capacity()));
    out.ends.reserve(size_t(std::max<qsizetype>(expected / 32, 4 << 10)));
    WritablePages::Prefault(out.ends.data(), out.ends.capacity() * sizeof(uint32_t));
    if (whileOpening) whileOpening();

    ReaderOutput output(started, out, onRecords);
    TakeOutput(output, fds[0], deadline);
    ::close(fds[0]);
    started.pipe = -1;
    if (output.Thrown()) std::rethrow_exception(output.Thrown());
    switch (output.Result()) {
    case ReaderOutput::Outcome::Ended: break;
    case ReaderOutput::Outcome::PastBound:
        out = {};  // nothing of a reading past a bound is kept
        return fail(unopened);
    default: return fail(unopened);
    }
    const SheetFrames::End end = output.Ending();
    if (end == SheetFrames::End::None || end == SheetFrames::End::Unopened) return fail(unopened);
    if (end == SheetFrames::End::NoSheet) return fail(GbkText::FromUtf8("找不到子表 ") + sheetName);
    return true;
}

}  // namespace ExcelWorkbook
