#include "InstanceLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

InstanceLock::~InstanceLock() { Release(); }

QString InstanceLock::LockPath(const QByteArray& name) {
    // Percent-encoding keeps any name inside the folder ('/' becomes %2F) and distinct.
    const QString file = QString::fromLatin1(name.toPercentEncoding());
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir()) return runtime + '/' + file + ".lock";
    return QStringLiteral("/tmp/") + file + '.' + QString::number(getuid()) + ".lock";
}

bool InstanceLock::Acquire(const QByteArray& name) {
    Release();
    if (name.isEmpty()) return false;
    const QByteArray path = QFile::encodeName(LockPath(name));
    // Close-on-exec: a program we start must not inherit, and so keep, our lock.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
