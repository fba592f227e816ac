/*
 * Decides whether a local path may be handed to QDesktopServices, and turns server text into a
 * checked web URL. Both openers work in the same order: make the path absolute, settle whether it
 * is refused, give the request to the current hook if there is one, and otherwise start the
 * desktop's handler. A hook therefore sees the same verdict a real run would act on. The hook
 * pointer is a plain global with no lock.
 */
#include "DesktopShell.h"

#include "GbkText.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>
#include <QUrl>

namespace {

// The innermost live hook, not owned; while it is null, accepted requests reach the desktop.
DesktopShell::Hook* g_desktopShellHook = nullptr;

// Types that run something when opened, and the types derived from them (every script type
// derives from application/x-executable in the shared MIME database).
const char* const kRunnableTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-msi",
    "application/x-ms-shortcut",
    "application/x-bat",
    "application/x-java-archive",
    "application/java-archive",
    "application/x-perl",
    "application/x-ruby",
    "application/x-php",
    "application/javascript",
    "text/javascript",
    "text/x-python",
    "text/x-python3",
    "application/x-python-bytecode",
    "application/x-csh",
    "application/x-appimage",
    "application/vnd.flatpak.ref",
    "application/vnd.appimage",
};

// Names whose meaning on some desktop is "run this", whatever the content looks like.
const char* const kRunnableSuffixes[] = {
    "exe", "com", "bat", "cmd", "scr", "pif", "msi", "msp", "vbs", "vbe", "js", "jse", "wsf", "wsh", "ps1",
    "psm1", "hta", "cpl", "lnk", "reg", "jar", "sh", "bash", "zsh", "csh", "ksh", "py", "pyc", "pl", "rb",
    "php", "run", "desktop", "appimage", "flatpakref", "command",
};

// inherits() also accepts the named type itself, so one entry covers a type and its descendants.
bool IsRunnableType(const QMimeType& type) {
    if (!type.isValid()) return false;
    for (const char* name : kRunnableTypes) {
        if (type.inherits(QString::fromLatin1(name))) return true;
    }
    return false;
}

}  // namespace

// Hooks nest like a stack: each keeps the one before it and its destructor puts that back, so they
// must be destroyed in reverse order of construction.
DesktopShell::Hook::Hook() : m_previous(g_desktopShellHook) { g_desktopShellHook = this; }
DesktopShell::Hook::~Hook() { g_desktopShellHook = m_previous; }

bool DesktopShell::IsProgramOrScript(const QString& path) {
    const QFileInfo info(path);
    // Only the part after the last dot counts, in lower case: "report.pdf.EXE" gives "exe".
    const QString suffix = info.suffix().toLower();
    for (const char* s : kRunnableSuffixes) {
        if (suffix == QLatin1String(s)) return true;
    }
    if (info.exists()) {
        if (info.isExecutable() && !info.isDir()) return true;
        // Bits for other users count too: with mode 0610 the owner cannot execute the file, but
        // the group bit still matches.
        if (info.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther)) return true;
    }
    const QMimeDatabase db;
    if (IsRunnableType(db.mimeTypeForFile(path, QMimeDatabase::MatchExtension))) return true;
    // Content matching has to read the file, so it needs one that exists; it catches a shell
    // script renamed to "notes.txt" by its "#!" line.
    if (info.exists() && IsRunnableType(db.mimeTypeForFile(path, QMimeDatabase::MatchContent))) return true;
    return false;
}

bool DesktopShell::OpenDocument(const QString& path) {
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // The order matters: the program check runs only for an existing regular file, so folders and
    // missing paths are refused before it.
    const bool refused = path.isEmpty() || !QFileInfo(absolute).isFile() || IsProgramOrScript(absolute);
    if (g_desktopShellHook) {
        g_desktopShellHook->m_requests.push_back({Hook::Kind::Document, absolute, refused});
        return !refused;
    }
    if (refused) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

bool DesktopShell::ShowInFolder(const QString& path) {
    // "/a/b/c.txt" gives "/a/b". Only that folder has to exist, not the file.
    const QString folder = QFileInfo(QFileInfo(path).absoluteFilePath()).absolutePath();
    const bool refused = path.isEmpty() || !QFileInfo(folder).isDir();
    if (g_desktopShellHook) {
        g_desktopShellHook->m_requests.push_back({Hook::Kind::Folder, folder, refused});
        return !refused;
    }
    if (refused) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

bool DesktopShell::IsWebAddress(const QByteArray& gbk, QUrl* url) {
    const QString text = GbkText::ToUnicode(gbk).trimmed();
    if (text.isEmpty()) return false;
    const QUrl parsed(text, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        parsed.host().isEmpty()) {
        return false;
    }
    if (url) *url = parsed;
    return true;
}
