/*
 * Folders come from the running executable's /proc link, read anew on each call, unless a
 * non-empty override, guarded by one mutex, replaces it.
 */
#include "AppPaths.h"

#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace {

std::mutex g_lock;
QString g_override;

}  // namespace

namespace AppPaths {

QString GetExeFolder() {
    {
        std::lock_guard guard(g_lock);
        if (!g_override.isEmpty()) return g_override;
    }
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    const qsizetype slash = exe.lastIndexOf(u'/');
    if (slash < 0) return exe;
    // For "/app" the slash is at 0, and left(0) would give an empty folder.
    return slash == 0 ? QStringLiteral("/") : exe.left(slash);
}

QString SourceFile(const QString& name) {
    QString folder = GetExeFolder();
    if (!folder.endsWith(u'/')) folder += u'/';
    return folder + QStringLiteral("source/") + name;
}

void SetExeFolderOverride(const QString& folder) {
    std::lock_guard guard(g_lock);
    // "/tmp/x//" is kept as "/tmp/x"; a lone "/" stays.
    g_override = folder;
    while (g_override.size() > 1 && g_override.endsWith(u'/')) g_override.chop(1);
}

}  // namespace AppPaths
