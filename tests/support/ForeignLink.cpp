#include "ForeignLink.h"

#include "SmallFileSystem.h"
#include "TiedProgram.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

namespace {

// Mounts the link $1 itself (a copy of it, not followed) over the file $2, says so, and holds it:
// open_tree and move_mount, which mount(8) does not offer here.
constexpr const char* kBinder =
    "exec /usr/bin/python3 -c '\n"
    "import ctypes, os, sys\n"
    "libc = ctypes.CDLL(None, use_errno=True)\n"
    "tree = libc.syscall(428, -100, os.fsencode(sys.argv[1]), 0x1 | 0x100 | 0x80000)\n"
    "if tree < 0 or libc.syscall(429, tree, b\"\", -100, os.fsencode(sys.argv[2]), 0x4) < 0:\n"
    "    sys.exit(\"not mounted: \" + os.strerror(ctypes.get_errno()))\n"
    "print(\"mounted\", flush=True)\n"
    "os.execv(\"/bin/sleep\", [\"sleep\", \"infinity\"])\n"
    "' \"$1\" \"$2\"";

// One of the system's links, root's, naming a file by its whole path (so that it names the same
// file wherever it is mounted).
QByteArray SystemLink() {
    QList<QByteArray> candidates{"/lib64/ld-linux-x86-64.so.2", "/etc/localtime"};
    for (const QString& name : QDir(QStringLiteral("/etc/alternatives")).entryList(QDir::System | QDir::Files, QDir::Name)) {
        candidates << QFile::encodeName(QStringLiteral("/etc/alternatives/") + name);
    }
    for (const QByteArray& candidate : candidates) {
        struct stat link {}, target {};
        if (::lstat(candidate.constData(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid != 0) continue;
        char text[4096];
        const ssize_t n = ::readlink(candidate.constData(), text, sizeof text);
        if (n > 0 && text[0] == '/' && ::stat(candidate.constData(), &target) == 0 && S_ISREG(target.st_mode)) return candidate;
    }
    return {};
}

}  // namespace

ForeignLink::ForeignLink(const QString& folder, const QString& name, const QString& target) {
    const QString path = folder + '/' + name;
    const QByteArray native = QFile::encodeName(path);
    if (::geteuid() == 0) {
        if (::symlink(QFile::encodeName(target).constData(), native.constData()) != 0 ||
            ::lchown(native.constData(), kSomeoneElse, kSomeoneElse) != 0) {
            m_why = QStringLiteral("no link could be made in %1").arg(folder);
            return;
        }
        m_path = path;
        m_folder = folder;
        return;
    }
    const QByteArray system = SystemLink();
    if (system.isEmpty()) {
        m_why = QStringLiteral("no link of another user's can be made without root, and the system has none to lend");
        return;
    }
    const int mountPoint = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (mountPoint < 0) {
        m_why = QStringLiteral("no file to mount the link over");
        return;
    }
    ::close(mountPoint);
    QString why;
    m_pid = HoldMounted(kBinder, {system.toStdString(), native.toStdString()}, &why);
    if (m_pid < 0) {
        ::unlink(native.constData());
        m_why = QStringLiteral("no link of another user's can be made without root, nor mounted: ") + why;
        return;
    }
    m_mountPoint = native;
    m_folder = QStringLiteral("/proc/%1/root").arg(m_pid) + folder;
    m_path = m_folder + '/' + name;
}

ForeignLink::~ForeignLink() {
    if (m_pid <= 0) return;
    // The mount goes with the child; the file it covered goes after it.
    tied::End(m_pid, 2000);
    ::unlink(m_mountPoint.constData());
}

}  // namespace testutil
