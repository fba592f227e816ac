#include "PickedFile.h"

#include "GbkText.h"
#include "ReadingWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

// A read that has not ended after this long (a share that stopped answering) is given up; its
// thread ends whenever the system lets it.
constexpr int kPickedReadDeadlineMs = 60000;
constexpr qint64 kPickedReadChunk = 1 << 20;

// Opened without waiting for a pipe's other end; -1 unless it is a regular file.
int OpenRegular(const QString& path, struct stat* st) {
    if (path.isEmpty()) return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        return -1;
    }
    // A regular file reads the same either way; cleared so that a read never returns EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

PickedFile::ReadGate& Gate() {
    static PickedFile::ReadGate gate;
    return gate;
}

// What the reading thread and the waiting caller share; the caller may have stopped waiting.
struct PickedRead {
    std::mutex lock;
    bool done = false;
    ReadingWait* waiting = nullptr;  // set only while the caller waits on it
    PickedFile::Contents result;
    // What the box shows, and the caller's end of the wait (the clerk ended it, or it was given
    // up): the thread reads no further piece.
    std::atomic<qint64> read{0};
    std::atomic<qint64> size{0};
    std::atomic<bool> abandoned{false};
};

// `job`, when given, is told of the bytes read and stops the reading once it is abandoned;
// `gate` is called before each piece.
PickedFile::Contents ReadNow(const QString& path, qint64 bound, PickedRead* job = nullptr,
                             const PickedFile::ReadGate& gate = {}) {
    PickedFile::Contents out;
    struct stat st {};
    const int fd = OpenRegular(path, &st);
    if (fd < 0) return out;
    if (job) job->size = qint64(st.st_size);
    if (st.st_size > bound) {
        ::close(fd);
        out.outcome = PickedFile::Outcome::TooLarge;
        return out;
    }
    // One byte past the bound tells a file that grew since it was looked at.
    QByteArray bytes;
    qint64 done = 0;
    bool failed = false;
    for (;;) {
        if (done == bytes.size()) {
            const qint64 room = qMin<qint64>(bound + 1, qMax<qint64>(done + kPickedReadChunk, qint64(st.st_size) + 1));
            if (room <= done) break;
            bytes.resize(room);
        }
        if (gate) gate(done);
        if (job && job->abandoned) {
            failed = true;
            break;
        }
        // In pieces, so that the box shows how far the reading came.
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(qMin<qint64>(bytes.size() - done, kPickedReadChunk)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += n;
        if (job) job->read = done;
    }
    ::close(fd);
    if (failed) return out;
    if (done > bound) {
        out.outcome = PickedFile::Outcome::TooLarge;
        return out;
    }
    bytes.resize(done);
    bytes.squeeze();
    out.outcome = PickedFile::Outcome::Read;
    out.bytes = std::move(bytes);
    return out;
}

}  // namespace

PickedFile::Contents PickedFile::Read(const QString& path, qint64 bound) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return ReadNow(path, bound, nullptr, Gate());
    auto job = std::make_shared<PickedRead>();
    // The user's input waits: nothing the user does starts while the file is read, but for the
    // box a long reading shows, whose 取消 ends the reading at once.
    ReadingWait wait(ReadingWait::Kind::File, [job] { return ReadingWait::Count{job->read.load(), job->size.load()}; });
    job->waiting = &wait;
    try {
        std::thread([job, path, bound, gate = Gate()] {
            Contents contents = ReadNow(path, bound, job.get(), gate);
            std::lock_guard guard(job->lock);
            job->result = std::move(contents);
            job->done = true;
            if (ReadingWait* waiting = job->waiting) {
                QMetaObject::invokeMethod(waiting->Context(), [waiting] { waiting->Over(); }, Qt::QueuedConnection);
            }
        }).detach();
    } catch (...) {
        job->waiting = nullptr;
        return ReadNow(path, bound, nullptr, Gate());
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, wait.Context(), [&wait] { wait.Over(); });
    deadline.start(kPickedReadDeadlineMs);
    const bool kept = wait.Run();
    std::lock_guard guard(job->lock);
    job->waiting = nullptr;
    if (!job->done) job->abandoned = true;
    if (!kept) return {Outcome::Cancelled, {}};
    if (!job->done) return {};
    return std::move(job->result);
}

void PickedFile::SetReadGate(ReadGate gate) { Gate() = std::move(gate); }

QByteArray PickedFile::TooLargeText(qint64 bound) {
    return GbkText::FromUtf8("  文件超过") + QByteArray::number(bound >> 20) + GbkText::FromUtf8("MB,未导入.");
}

PickedFile PickedFile::Open(const QString& path) {
    PickedFile file;
    struct stat st {};
    file.m_fd = OpenRegular(path, &st);
    if (file.m_fd >= 0) file.m_size = st.st_size;
    return file;
}

qint64 PickedFile::SizeOf(const QString& path) {
    const PickedFile file = Open(path);
    return file.IsOpen() ? file.Size() : -1;
}

PickedFile::~PickedFile() {
    if (m_fd >= 0) ::close(m_fd);
}

PickedFile::PickedFile(PickedFile&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_size(other.m_size), m_done(other.m_done) {}

PickedFile& PickedFile::operator=(PickedFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_done = other.m_done;
    }
    return *this;
}

qint64 PickedFile::ReadSome(char* data, qint64 max) {
    if (m_fd < 0) return -1;
    const qint64 want = qMin(max, m_size - m_done);
    if (want <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(m_fd, data, size_t(want));
        if (n < 0 && errno == EINTR) continue;
        if (n > 0) m_done += n;
        return n;
    }
}

// --- writing ----------------------------------------------------------------------------------

PickedFile::Writer::~Writer() { Abandon(); }

bool PickedFile::Writer::Create(const QString& target) {
    Abandon();
    if (target.isEmpty()) return false;
    QByteArray final = QFile::encodeName(target);
    struct stat st {};
    const bool exists = ::stat(final.constData(), &st) == 0;
    // A file the user may not write is not replaced behind its back either.
    if (exists && (!S_ISREG(st.st_mode) || ::access(final.constData(), W_OK) != 0)) return false;
    struct stat link {};
    if (!exists) {
        // Missing is fine; a link to nothing or a folder that cannot be looked into is not.
        if (errno != ENOENT || ::lstat(final.constData(), &link) == 0) return false;
    } else if (::lstat(final.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
        final = QFile::encodeName(QFileInfo(target).canonicalFilePath());
        if (final.isEmpty()) return false;
    }
    const qsizetype slash = final.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray() : final.left(slash + 1);
    const QByteArray name = final.mid(slash + 1);
    if (name.isEmpty()) return false;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray temp = folder + '.' + name + '.' +
                                QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".part";
        const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        // A file replaced keeps who may read it.
        if (exists) (void)::fchmod(fd, st.st_mode & 07777);
        m_fd = fd;
        m_size = 0;
        m_temp = temp;
        m_target = final;
        return true;
    }
    return false;
}

bool PickedFile::Writer::Write(const char* data, qint64 size) {
    if (m_fd < 0) return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    if (done == size) {
        m_size += size;
        return true;
    }
    if (done > 0 && ::ftruncate(m_fd, m_size) == 0) (void)::lseek(m_fd, m_size, SEEK_SET);
    return false;
}

bool PickedFile::Writer::Commit() {
    if (m_fd < 0) return false;
    const bool synced = ::fsync(m_fd) == 0;
    const bool closed = ::close(m_fd) == 0;
    m_fd = -1;
    if (!synced || !closed || ::rename(m_temp.constData(), m_target.constData()) != 0) {
        ::unlink(m_temp.constData());
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    return true;
}

void PickedFile::Writer::Abandon() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) ::unlink(m_temp.constData());
    m_temp.clear();
    m_size = 0;
}
