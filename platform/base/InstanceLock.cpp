#include "InstanceLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder opened when it is the user's own: a folder itself (no link followed), owned by this
// user, closed to group and others. -1 when it is not.
int OpenOwnFolder(const QString& folder) {
    if (folder.isEmpty() || !folder.startsWith('/')) return -1;
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 07777) != 0700) {
        ::close(fd);
        return -1;
    }
    return fd;
}

QString FileName(const QByteArray& name) {
    // Percent-encoding keeps any name inside the folder ('/' becomes %2F) and distinct.
    return QString::fromLatin1(name.toPercentEncoding()) + QStringLiteral(".lock");
}

// The folder when it is the user's own (made 0700 when missing), else empty.
QString OwnFolder(const QString& folder) {
    if (folder.isEmpty() || !folder.startsWith('/')) return {};
    ::mkdir(QFile::encodeName(folder).constData(), 0700);
    const int fd = OpenOwnFolder(folder);
    if (fd < 0) return {};
    ::close(fd);
    return folder;
}

// The user's cache folder: $XDG_CACHE_HOME when it is an absolute path, else .cache in the home
// (none without a home: Qt gives "/" then).
QString CacheHome() {
    const QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.startsWith('/')) return cache;
    const QString home = QDir::homePath();
    return home.startsWith('/') && home != QLatin1String("/") ? home + QStringLiteral("/.cache") : QString();
}

}  // namespace

InstanceLock::~InstanceLock() { Release(); }

QString InstanceLock::LockFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    int fd = OpenOwnFolder(runtime);
    if (fd >= 0) {
        ::close(fd);
        return runtime;
    }
    // A folder of the user's own in the shared temporary folder, made 0700 when missing.
    const QString folder = OwnFolder(QDir::tempPath() + QStringLiteral("/tarnwick-") + QString::number(::geteuid()));
    if (!folder.isEmpty()) return folder;
    // Its name is known to every local user: one that another user made first, or that is open
    // to others or a link, is not used. The lock then goes to the user's cache folder, which
    // only the user can write to, so that it is still taken and every instance finds it there.
    const QString cache = CacheHome();
    if (cache.isEmpty()) return {};
    ::mkdir(QFile::encodeName(cache).constData(), 0700);
    return OwnFolder(cache + QStringLiteral("/tarnwick-lock"));
}

QString InstanceLock::LockPath(const QByteArray& name) {
    const QString folder = LockFolder();
    return folder.isEmpty() ? QString() : folder + '/' + FileName(name);
}

bool InstanceLock::Acquire(const QByteArray& name) {
    Release();
    if (name.isEmpty()) return false;
    const QString folder = LockFolder();
    // No folder of the user's own: run without the lock, as a second instance does.
    const int dir = OpenOwnFolder(folder);
    if (dir < 0) return true;
    // Close-on-exec: a program we start must not inherit, and so keep, our lock.
    const int fd = ::openat(dir, QFile::encodeName(FileName(name)).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    ::close(dir);
    if (fd < 0) return false;
    int r;
    do {
        r = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (r != 0 && errno == EINTR);
    if (r == 0) {
        m_fd = fd;
        return true;
    }
    const bool heldElsewhere = errno == EWOULDBLOCK;
    ::close(fd);
    return heldElsewhere;
}

void InstanceLock::Release() {
    if (m_fd < 0) return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
}
