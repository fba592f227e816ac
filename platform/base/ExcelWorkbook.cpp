#include "ExcelWorkbook.h"

#include "AppPaths.h"
#include "GbkText.h"
#include "ReaderLimits.h"
#include "SheetReading.h"
#include "WritablePages.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>


#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <cstring>
#include <new>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExcelWorkbook {

const char* const kDriverName = "Microsoft Excel Driver (*.xls)";

namespace {

// A reader that sends nothing for this long is taken for hung (looping on a hostile file).
constexpr int kXlsSilenceMs = 30000;
// All texts of a sheet together stay below this, whatever the file claims.
constexpr qsizetype kXlsMaxTexts = qsizetype(256) << 20;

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
        m_fieldsSeen = true;
        sheet.fields.reserve(count);
        for (uint32_t at = 0; at < size;) {
            const uint32_t length = qFromLittleEndian<uint32_t>(payload + at);
            sheet.fields << QByteArray(payload + at + 4, length);
            at += 4 + length;
        }
        return true;
    }
    if (count != sheet.fields.size()) return false;
    if (sheet.texts.size() + qsizetype(size) > kXlsMaxTexts) return false;
    // Grown by doubling, each new stretch made writable at once (ReadSheet makes room for about
    // what the file holds before the first record).
    if (sheet.texts.capacity() - sheet.texts.size() < qsizetype(size)) {
        sheet.texts.reserve(std::max<qsizetype>(sheet.texts.size() * 2 + qsizetype(size), 4 << 10));
        WritablePages::Prefault(sheet.texts.data() + sheet.texts.size(), size_t(sheet.texts.capacity() - sheet.texts.size()));
    }
    if (sheet.ends.capacity() - sheet.ends.size() < size_t(count)) {
        sheet.ends.reserve(std::max<size_t>(sheet.ends.size() * 2 + size_t(count), 1 << 10));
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
    // While the reader starts and opens the workbook (it sends nothing until then), the sheet's
    // texts, about half the file, and its offsets, an eighth, are made writable at once.
    const qsizetype expected = qsizetype(std::clamp<qint64>(fileSize, 0, kXlsMaxTexts));
    out.texts.reserve(std::max<qsizetype>(expected / 2, 64 << 10));
    WritablePages::Prefault(out.texts.data(), size_t(out.texts.capacity()));
    out.ends.reserve(size_t(std::max<qsizetype>(expected / 32, 4 << 10)));
    WritablePages::Prefault(out.ends.data(), out.ends.capacity() * sizeof(uint32_t));
    if (whileOpening) whileOpening();

    SheetFrames frames(&out);
    bool whole = false;  // the stream came to its end by itself
    size_t announced = 0;
    char buffer[64 * 1024];  // what a pipe holds
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, kXlsSilenceMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;  // silent too long, or poll failed
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) whole = true;
        bool fed = false;
        try {
            fed = n > 0 && frames.Feed(buffer, n);
        } catch (const std::bad_alloc&) {
            fed = false;  // no memory for the texts: as unreadable as a broken stream
        }
        if (!fed) break;
        if (onRecords && out.ends.size() != announced) {
            announced = out.ends.size();
            onRecords(out);
        }
    }
    ::close(fds[0]);
    started.pipe = -1;
    if (!whole) ::kill(pid, SIGKILL);
    const bool ended = ReaderEndedWell(pid);
    started.pid = -1;
    const SheetFrames::End end = frames.Ending();
    if (!whole || !ended || end == SheetFrames::End::None || end == SheetFrames::End::Unopened) return fail(unopened);
    if (end == SheetFrames::End::NoSheet) return fail(GbkText::FromUtf8("找不到子表 ") + sheetName);
    return true;
}

}  // namespace ExcelWorkbook
