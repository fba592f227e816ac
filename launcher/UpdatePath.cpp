#include "UpdatePath.h"

#include "GbkText.h"

#include <QDir>

namespace {

// Checks that hold for both values. Decoded first: a GBK double-byte character may carry 0x5C
// ('\') as its second byte, which is no separator.
bool Acceptable(const QByteArray& gbk, const QString& text) {
    if (gbk.contains('\0')) return false;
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
