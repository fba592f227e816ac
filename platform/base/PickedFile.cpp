#include "PickedFile.h"

#include "GbkText.h"
#include "PathWalk.h"
#include "ReadingWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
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
    // Run in the wait's context once the thread is done.
    std::function<void()> finished;
};

// `job`, when given, is told of the bytes read and stops the reading once it is abandoned;
// `gate` is called before each piece. With `take`, each piece goes to it instead of being kept.
PickedFile::Contents ReadNow(const QString& path, qint64 bound, PickedRead* job = nullptr,
                             const PickedFile::ReadGate& gate = {}, const PickedFile::Taker& take = {}) {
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
    qint64 done = 0;   // bytes read
    qint64 kept = 0;   // of them in `bytes`: all of them, or with `take` those of the piece
    bool failed = false;
    bool stopped = false;
    for (;;) {
        if (take) {
            if (bytes.isEmpty()) bytes.resize(qMin<qint64>(kPickedReadChunk, qint64(st.st_size) + 1));
            kept = 0;
        } else if (kept == bytes.size()) {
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
        const ssize_t n = ::read(fd, bytes.data() + kept, size_t(qMin<qint64>(bytes.size() - kept, kPickedReadChunk)));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failed = true;
        if (n <= 0) break;
        done += n;
        kept += n;
        if (done > bound) break;
        if (take && !take(QByteArrayView(bytes.constData(), kept))) {
            stopped = true;
            break;
        }
        // What the box shows: read, and taken.
        if (job) job->read = done;
    }
    ::close(fd);
    if (failed) return out;
    if (done > bound) {
        out.outcome = PickedFile::Outcome::TooLarge;
        return out;
    }
    if (take) {
        out.outcome = stopped || !take(QByteArrayView()) ? PickedFile::Outcome::Stopped : PickedFile::Outcome::Read;
        return out;
    }
    bytes.resize(done);
    bytes.squeeze();
    out.outcome = PickedFile::Outcome::Read;
    out.bytes = std::move(bytes);
    return out;
}

// Read's wait around a reading on a thread of its own; `land` as ReadInPieces has it.
PickedFile::Contents ReadWaiting(const QString& path, qint64 bound, const PickedFile::Taker& take,
                                 const PickedFile::Lander& land = {}) {
    // Off the application's thread, or without a thread to read on: read and landed here.
    const auto here = [&] {
        PickedFile::Contents contents = ReadNow(path, bound, nullptr, Gate(), take);
        if (land && contents.outcome == PickedFile::Outcome::Read) {
            while (!land()) {
            }
        }
        return contents;
    };
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return here();
    auto job = std::make_shared<PickedRead>();
    // The user's input waits: nothing the user does starts while the file is read, but for the
    // box a long reading shows, whose 取消 ends the reading at once.
    ReadingWait wait(ReadingWait::Kind::File, [job] { return ReadingWait::Count{job->read.load(), job->size.load()}; });
    QTimer deadline;
    std::function<void()> landStep;
    job->finished = [&] {
        deadline.stop();
        bool landing = false;
        {
            std::lock_guard guard(job->lock);
            landing = land && job->result.outcome == PickedFile::Outcome::Read;
        }
        if (!landing) {
            wait.Over();
            return;
        }
        // A step a turn: what is queued for the wait's context comes after the paints due.
        landStep = [&] {
            if (land()) {
                wait.Over();
            } else {
                QTimer::singleShot(0, wait.Context(), [&] { landStep(); });
            }
        };
        landStep();
    };
    job->waiting = &wait;
    try {
        std::thread([job, path, bound, gate = Gate(), take] {
            PickedFile::Contents contents = ReadNow(path, bound, job.get(), gate, take);
            std::lock_guard guard(job->lock);
            job->result = std::move(contents);
            job->done = true;
            if (ReadingWait* waiting = job->waiting) {
                QMetaObject::invokeMethod(waiting->Context(), [job] { job->finished(); }, Qt::QueuedConnection);
            }
        }).detach();
    } catch (...) {
        job->waiting = nullptr;
        job->finished = {};
        return here();
    }
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, wait.Context(), [&wait] { wait.Over(); });
    deadline.start(kPickedReadDeadlineMs);
    const bool kept = wait.Run();
    std::lock_guard guard(job->lock);
    job->waiting = nullptr;
    job->finished = {};
    if (!job->done) job->abandoned = true;
    if (!kept) return {PickedFile::Outcome::Cancelled, {}};
    if (!job->done) return {};
    return std::move(job->result);
}

}  // namespace

PickedFile::Contents PickedFile::Read(const QString& path, qint64 bound) { return ReadWaiting(path, bound, {}); }

PickedFile::Outcome PickedFile::ReadInPieces(const QString& path, qint64 bound, Taker take, Lander land) {
    if (!take) return Outcome::NotOpened;
    return ReadWaiting(path, bound, take, land).outcome;
}

void PickedFile::SetReadGate(ReadGate gate) { Gate() = std::move(gate); }

QByteArray PickedFile::TooLargeText(qint64 bound) {
    return GbkText::FromUtf8("  文件超过") + QByteArray::number(bound >> 20) + GbkText::FromUtf8("MB,未导入.");
}

PickedFile PickedFile::Open(const QString& path) {
    PickedFile file;
    struct stat st {};
    file.m_fd = OpenRegular(path, &st);
    if (file.m_fd >= 0) {
        file.m_size = st.st_size;
        file.m_modified = st.st_mtim;
        file.m_changed = st.st_ctim;
    }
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
    : m_fd(std::exchange(other.m_fd, -1)),
      m_size(other.m_size),
      m_done(other.m_done),
      m_modified(other.m_modified),
      m_changed(other.m_changed) {}

PickedFile& PickedFile::operator=(PickedFile&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_size = other.m_size;
        m_done = other.m_done;
        m_modified = other.m_modified;
        m_changed = other.m_changed;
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

bool PickedFile::Rewind() {
    if (m_fd < 0 || ::lseek(m_fd, 0, SEEK_SET) != 0) return false;
    m_done = 0;
    return true;
}

bool PickedFile::Unchanged() const {
    struct stat st {};
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0) return false;
    const auto same = [](const struct timespec& a, const struct timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return st.st_size == m_size && same(st.st_mtim, m_modified) && same(st.st_ctim, m_changed);
}

// --- writing ----------------------------------------------------------------------------------

namespace {

// The existing file of `place` opened for writing without waiting, without following a link and
// without emptying it; -1 unless it is a regular file, still the one the walk found, which the
// rules of a shared folder let `user` save over (and, unless `replaceable`, write through).
int OpenForWriting(const PathWalk::Place& place, uid_t user, bool replaceable, struct stat* st) {
    if (!S_ISREG(place.entry.st_mode) || !PathWalk::MaySaveOver(place.folderStat, place.entry, user) ||
        (!replaceable && !PathWalk::MayWriteThrough(place.folderStat, place.entry))) {
        errno = EACCES;
        return -1;
    }
    const int fd = ::openat(place.folder, place.name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_dev != place.entry.st_dev || st->st_ino != place.entry.st_ino) {
        ::close(fd);
        errno = EAGAIN;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// The folder of `place`, to make names in and to sync; one that may not be read is still good
// for names.
int OpenFolder(const PathWalk::Place& place) {
    const int fd = ::openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? fd : ::fcntl(place.folder, F_DUPFD_CLOEXEC, 0);
}

// A short name of our own: it fits in every folder, whatever the target's name.
QByteArray TempName() {
    return ".tarnwick-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

// The mode a file made now gets: 0666 without the umask (read without changing it, which would
// change it for every thread).
mode_t NewFileMode() {
    mode_t mask = 022;
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char text[4096];
        const ssize_t n = ::read(fd, text, sizeof text - 1);
        ::close(fd);
        if (n > 0) {
            const QByteArray status(text, qsizetype(n));
            const qsizetype at = status.indexOf("\nUmask:");
            if (at >= 0) {
                bool ok = false;
                const uint value = status.mid(at + 7, status.indexOf('\n', at + 1) - at - 7).trimmed().toUInt(&ok, 8);
                if (ok) mask = mode_t(value & 0777);
            }
        }
    }
    return 0666 & ~mask;
}

// A file of our own that nobody else sees: unnamed in the temporary folder, or, where there is
// none to write to, in memory.
int ScratchFile() {
    QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        folder += "/tarnwick-XXXXXX";
        fd = ::mkostemp(folder.data(), O_CLOEXEC);
        if (fd >= 0) ::unlink(folder.constData());
    }
    return fd >= 0 ? fd : ::memfd_create("tarnwick-copy", MFD_CLOEXEC);
}

// `size` bytes from the start of one file to the start of another; false on any error.
bool CopyBytes(int from, int to, qint64 size) {
    static constexpr qint64 kChunk = 1 << 20;
    QByteArray buffer(int(qMin(kChunk, qMax<qint64>(size, 1))), Qt::Uninitialized);
    for (qint64 at = 0; at < size;) {
        const ssize_t n = ::pread(from, buffer.data(), size_t(qMin<qint64>(buffer.size(), size - at)), off_t(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        for (ssize_t put = 0; put < n;) {
            const ssize_t w = ::pwrite(to, buffer.constData() + put, size_t(n - put), off_t(at + put));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return false;
            put += w;
        }
        at += n;
    }
    return true;
}

// The first `size` bytes of the file open for writing at `fd`, copied to a scratch file, read
// through a descriptor of the same file; -1 when they cannot be.
int KeepAside(int fd, qint64 size) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const int reading = ::open(self.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat a {}, b {};
    if (reading < 0) return -1;
    int copy = -1;
    if (::fstat(fd, &a) == 0 && ::fstat(reading, &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino) {
        copy = ScratchFile();
        if (copy >= 0 && !(CopyBytes(reading, copy, size) && ::fdatasync(copy) == 0)) {
            ::close(copy);
            copy = -1;
        }
    }
    ::close(reading);
    return copy;
}

// Room on disk for the file at `fd` (as `st` tells it) to hold `size` bytes, reserved without
// changing it, so that writing them cannot run out of room half-way. Where the file system
// reserves nothing, its free room must cover what the file may need beyond its blocks now, with
// a margin for the file system's own blocks.
bool ReserveRoom(int fd, const struct stat& st, qint64 size) {
    if (size <= 0 || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, off_t(size)) == 0) return true;
    if (errno != EOPNOTSUPP && errno != ENOSYS) return false;  // no room, over the quota, ...
    struct statvfs fs {};
    if (::fstatvfs(fd, &fs) != 0) return false;
    const qint64 block = qint64(fs.f_frsize ? fs.f_frsize : fs.f_bsize);
    if (block <= 0) return false;
    const qint64 needed = (size + block - 1) / block * block - qint64(st.st_blocks) * 512;
    return needed <= 0 || qint64(fs.f_bavail) * block >= needed + needed / 64 + 16 * block;
}

}  // namespace

PickedFile::Writer::~Writer() { Abandon(); }

bool PickedFile::Writer::Create(const QString& target) {
    Abandon();
    const QByteArray path = QFile::encodeName(target);
    PathWalk::Place place;
    const uid_t user = PathWalk::FileUser();
    if (!PathWalk::Resolve(path, &place, user)) return false;
    struct stat st {};
    // A file with other names in a shared folder is not written through, but its name may be
    // given to the copy.
    if (place.exists && (m_target = OpenForWriting(place, user, true, &st)) < 0) return false;
    m_shared = PathWalk::IsShared(place.folderStat);
    m_name = place.name;
    if ((m_folder = OpenFolder(place)) < 0 || !Stage(m_target >= 0)) {
        Close();
        return false;
    }
    m_size = 0;
    return true;
}

// The copy: unnamed in the target's folder where the system has unnamed files, else under a short
// name of its own there; never readable by others. Where the folder takes no new file and the
// target is there, the copy is made in the temporary folder (or in memory), to be written into
// the target.
bool PickedFile::Writer::Stage(bool tempFolderToo) {
    int fd = ::openat(m_folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        for (int attempt = 0; attempt < 16; ++attempt) {
            const QByteArray name = TempName();
            fd = ::openat(m_folder, name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) m_temp = name;
            if (fd >= 0 || errno != EEXIST) break;
        }
    }
    if (fd >= 0) {
        m_fd = fd;
        m_inFolder = true;
        return true;
    }
    if (!tempFolderToo) return false;
    fd = ScratchFile();
    m_fd = fd;
    m_inFolder = false;
    return fd >= 0;
}

bool PickedFile::Writer::CreateRecord(const QString& target) {
    Abandon();
    const QByteArray path = QFile::encodeName(target);
    const uid_t user = PathWalk::FileUser();
    struct stat st {};
    int fd = -1;
    bool made = false;
    PathWalk::Place place;
    for (int attempt = 0; fd < 0 && attempt < 4; ++attempt) {
        if (!PathWalk::Resolve(path, &place, user)) return false;
        if (place.exists) {
            fd = OpenForWriting(place, user, false, &st);
            if (fd < 0) return false;
            break;
        }
        fd = ::openat(place.folder, place.name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                      0666);
        if (fd >= 0) {
            made = ::fstat(fd, &st) == 0;
            if (!made) {
                ::close(fd);
                return false;
            }
        } else if (errno != EEXIST) {
            return false;  // else made meanwhile: walked to again, and taken as if it had been there
        }
    }
    if (fd < 0) return false;
    if (!made && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    m_record = true;
    m_made = made;
    m_path = path;
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = 0;
    if (made) {
        // Its name is on disk as well before anything is announced.
        const int dir = ::openat(place.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            (void)::fsync(dir);
            ::close(dir);
        }
    }
    return true;
}

bool PickedFile::Writer::StillNamed(PathWalk::Place* place) const {
    PathWalk::Place found;
    if (!place) place = &found;
    return PathWalk::Resolve(m_path, place) && place->exists && place->entry.st_dev == m_dev && place->entry.st_ino == m_ino;
}

bool PickedFile::Writer::Write(const char* data, qint64 size) {
    if (m_fd < 0) return false;
    // A record moved or removed since it was opened is not written behind the user's back.
    if (m_record && !StillNamed()) return false;
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    if (done == size && (!m_record || ::fdatasync(m_fd) == 0)) {
        m_size += size;
        return true;
    }
    if (::ftruncate(m_fd, m_size) == 0) (void)::lseek(m_fd, m_size, SEEK_SET);
    return false;
}

bool PickedFile::Writer::Commit() {
    if (m_fd < 0) return false;
    const bool done = m_record ? ::fsync(m_fd) == 0 : PutInPlace();
    Close();
    return done;
}

bool PickedFile::Writer::PutInPlace() {
    if (::fsync(m_fd) != 0) return false;
    if (m_target < 0) {
        // A new file: linked in under its name, then given the mode a new file gets.
        if (!m_inFolder || !LinkIn(false)) return false;
        (void)::fchmod(m_fd, NewFileMode());
        (void)::fsync(m_folder);
        return true;
    }
    struct stat was {};
    if (::fstat(m_target, &was) != 0) return false;
    if (KeepsWhatItWas() && LinkIn(true)) {
        // The copy had no more than its owner's rights until it took the name.
        (void)::fchmod(m_fd, was.st_mode & 07777);
        (void)::fsync(m_folder);
        return true;
    }
    // A file with other names in a shared folder is not written through: anybody may have
    // linked someone's file there.
    if (m_shared && was.st_nlink > 1) return false;
    return WriteInto(m_target);
}

// Whether the copy can take the target's name and be what the target was: the same owner and
// group, no other link (in a shared folder, where other links are not followed, any number), no
// extended attribute (an ACL, a label), and the name still the file that was checked.
bool PickedFile::Writer::KeepsWhatItWas() {
    struct stat target {}, named {}, copy {};
    if (!m_inFolder || ::fstat(m_target, &target) != 0 || (target.st_nlink != 1 && !m_shared)) return false;
    if (::fstatat(m_folder, m_name.constData(), &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != target.st_dev ||
        named.st_ino != target.st_ino) {
        return false;
    }
    const ssize_t attributes = ::flistxattr(m_target, nullptr, 0);
    if (attributes > 0 || (attributes < 0 && errno != ENOTSUP)) return false;
    if (::fstat(m_fd, &copy) != 0) return false;
    if (copy.st_uid != target.st_uid || copy.st_gid != target.st_gid) {
        if (::fchown(m_fd, target.st_uid, target.st_gid) != 0) return false;
    }
    return true;
}

// The complete copy under the target's name: beside nothing (`replace` false) or in place of it.
bool PickedFile::Writer::LinkIn(bool replace) {
    if (!m_temp.isEmpty()) {
        bool moved = replace ? ::renameat(m_folder, m_temp.constData(), m_folder, m_name.constData()) == 0
                             : ::renameat2(m_folder, m_temp.constData(), m_folder, m_name.constData(), RENAME_NOREPLACE) == 0;
        if (moved) {
            m_temp.clear();
            return true;
        }
        // A file system that cannot refuse to replace in a rename still links.
        return !replace && errno == EINVAL && ::linkat(m_folder, m_temp.constData(), m_folder, m_name.constData(), 0) == 0;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    auto link = [&](const QByteArray& name) {
        return ::linkat(AT_FDCWD, self.constData(), m_folder, name.constData(), AT_SYMLINK_FOLLOW) == 0 ||
               (errno == ENOENT && ::linkat(m_fd, "", m_folder, name.constData(), AT_EMPTY_PATH) == 0);
    };
    if (!replace) return link(m_name);
    // An unnamed copy takes a short name of its own first: a rename is what replaces at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QByteArray name = TempName();
        if (link(name)) {
            if (::renameat(m_folder, name.constData(), m_folder, m_name.constData()) == 0) return true;
            (void)::unlinkat(m_folder, name.constData(), 0);
            return false;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The complete copy written into the target itself, which keeps everything it is but its bytes.
// Before a byte of it changes, the room the new content needs is reserved and its old content is
// kept aside; a write that still fails puts the old content back (and its times). So the file is
// the old one or the new one, a full disk included; only a kill while the bytes are written
// leaves a mix.
bool PickedFile::Writer::WriteInto(int fd) {
    struct stat was {};
    if (::fstat(fd, &was) != 0) return false;
    const qint64 oldSize = qint64(was.st_size);
    // The old content first: what cannot be kept aside is not written over.
    const int old = KeepAside(fd, oldSize);
    if (old < 0) return false;
    bool done = false;
    if (ReserveRoom(fd, was, m_size)) {
        done = CopyBytes(m_fd, fd, m_size) && ::ftruncate(fd, off_t(m_size)) == 0 && ::fsync(fd) == 0;
        if (!done) (void)CopyBytes(old, fd, oldSize);
    }
    if (!done) {
        // Also gives back the room reserved past its end.
        (void)::ftruncate(fd, off_t(oldSize));
        const struct timespec times[2] = {was.st_atim, was.st_mtim};
        (void)::futimens(fd, times);
        (void)::fsync(fd);
    }
    ::close(old);
    return done;
}

void PickedFile::Writer::Abandon() {
    // A record made here that never took a byte goes again, when it is still this one.
    PathWalk::Place place;
    if (m_record && m_made && m_size == 0 && m_fd >= 0 && StillNamed(&place)) {
        (void)::unlinkat(place.folder, place.name.constData(), 0);
    }
    Close();
}

void PickedFile::Writer::Close() {
    if (!m_temp.isEmpty() && m_folder >= 0) (void)::unlinkat(m_folder, m_temp.constData(), 0);
    for (int* fd : {&m_fd, &m_target, &m_folder}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
    m_record = m_made = m_inFolder = m_shared = false;
    m_size = 0;
    m_name.clear();
    m_path.clear();
    m_temp.clear();
    m_dev = m_ino = 0;
}
