#include "UpdatePath.h"

#include "GbkText.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks that hold for both values. Decoded first: a GBK double-byte character may carry 0x5C
// ('\') as its second byte, which is no separator.
bool Acceptable(const QByteArray& gbk, const QString& text) {
    // No GBK trail byte is below 0x40, nor 0x7F: a control byte is a control character.
    for (const char ch : gbk) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F) return false;
    }
    if (text.contains(QLatin1String(".."))) return false;
    if (text.contains(QLatin1Char(':'))) return false;
    return true;
}

bool IsInside(const QString& path, const QString& root, bool allowRoot) {
    if (path == root) return allowRoot;
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

}  // namespace

bool UpdatePath::Resolve(const QString& appFolder, const QByteArray& updateTo,
                         const QByteArray& updateName, QString* folder, QString* file) {
    QString to = GbkText::ToUnicode(updateTo);
    const QString name = GbkText::ToUnicode(updateName);
    if (!Acceptable(updateTo, to) || !Acceptable(updateName, name)) return false;
    if (name.isEmpty() || name == QLatin1String(".")) return false;
    if (name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char('/'))) return false;
    to.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!to.isEmpty() && !to.startsWith(QLatin1Char('/'))) return false;

    const QString root = QDir::cleanPath(appFolder);
    const QString localFolder = QDir::cleanPath(root + to);
    const QString localFile = QDir::cleanPath(localFolder + QLatin1Char('/') + name);
    if (!IsInside(localFolder, root, true) || !IsInside(localFile, root, false)) return false;
    if (folder) *folder = localFolder;
    if (file) *file = localFile;
    return true;
}

int UpdatePath::OpenFolder(const QString& appFolder, const QString& folder) {
    const QString root = QDir::cleanPath(appFolder);
    const QString target = QDir::cleanPath(folder);
    if (!IsInside(target, root, true)) return -1;
    // The launcher's own folder is where it was installed, links and all.
    int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    const QStringList levels = target.mid(root.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QByteArray name = QFile::encodeName(levels[i]);
        constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = ::openat(fd, name.constData(), kFlags);
        if (next < 0 && errno == ENOENT && i == levels.size() - 1) {
            // Made here and opened again without following: a link raced in is refused too.
            if (::mkdirat(fd, name.constData(), 0777) == 0 || errno == EEXIST) next = ::openat(fd, name.constData(), kFlags);
        }
        ::close(fd);
        if (next < 0) return -1;
        fd = next;
    }
    return fd;
}
