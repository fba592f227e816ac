/*
 * Wraps Qt and POSIX calls in small helpers that do not depend on each other. Nothing is thrown on
 * failure: a read gives empty bytes, a mode query gives (mode_t)-1, and a failed write shows only
 * when the file is looked at. ScopedEnv alone carries state, from its constructor to its
 * destructor.
 */
#include "LauncherTestUtil.h"

#include <QFile>

#include <arpa/inet.h>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace launchertest {

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

mode_t FileMode(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) return mode_t(-1);
    return st.st_mode & 0777;
}

mode_t FreshFileMode(const QString& folder) {
    const QByteArray probe = QFile::encodeName(folder + "/.mode-probe");
    // O_EXCL insists on a new file; an existing one would keep its old mode and ignore the 0666.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) return mode_t(-1);
    struct stat st {};
    ::fstat(fd, &st);
    ::close(fd);
    ::unlink(probe.constData());
    return st.st_mode & 0777;
}

uint16_t FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    // The port stays 0, so the kernel picks a free one, which getsockname then reports.
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

ScopedEnv::ScopedEnv(const char* name, const QByteArray& value) : m_name(name) {
    const char* old = std::getenv(name);
    // Keeps a variable set to an empty string apart from one that was not set, so the destructor
    // restores the right state.
    m_had = old != nullptr;
    if (m_had) m_old = old;
    if (value.isNull()) ::unsetenv(name);
    else ::setenv(name, value.constData(), 1);
}

ScopedEnv::~ScopedEnv() {
    if (m_had) ::setenv(m_name.constData(), m_old.constData(), 1);
    else ::unsetenv(m_name.constData());
}

}  // namespace launchertest
