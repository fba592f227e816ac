#include "CUpdaterApp.h"

#include "CUpdaterDlg.h"
#include "ElfVersionNote.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#ifndef TARNWICK_CLIENT_EXE
#error "TARNWICK_CLIENT_EXE must name the client executable"
#endif

CUpdaterApp::CUpdaterApp() : m_modulePath(ModuleFileName()) {}

CUpdaterApp::CUpdaterApp(QString modulePath) : m_modulePath(std::move(modulePath)) {}

QString CUpdaterApp::ModuleFileName() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return {};
    return QFile::decodeName(QByteArray(buf, int(n)));
}

QString CUpdaterApp::GetAppFolder() const {
    const qsizetype slash = m_modulePath.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? m_modulePath : m_modulePath.left(slash);
}

QString CUpdaterApp::ClientExePath() const {
    const qsizetype slash = m_modulePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return {};
    return m_modulePath.left(slash + 1) + QStringLiteral(TARNWICK_CLIENT_EXE);
}

int CUpdaterApp::GetClientExeSize() const {
    const QString path = ClientExePath();
    if (path.isEmpty()) return -1;
    // Non-blocking, so that a FIFO in the client's place cannot hang the launcher.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    int size = -1;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        size = st.st_size > INT_MAX ? INT_MAX : int(st.st_size);
    ::close(fd);
    return size;
}

QByteArray CUpdaterApp::GetClientExeVersion() const {
    const QString path = ClientExePath();
    if (path.isEmpty()) return {};
    QByteArray version = ElfVersionNote::Read(path);
    version.replace(" ", "");
    return version;
}

int CUpdaterApp::InitInstance() {
    // The application's own message boxes are captioned with the launcher's file name without
    // its extension.
    QCoreApplication::setApplicationName(QFileInfo(m_modulePath).completeBaseName());
    // The 3-D dialog look: dialogs on the button face colour.
    SetDialogBkColor(RGB(240, 240, 240));
    CUpdaterDlg dlg(*this);
    Wnd::SetMainWnd(&dlg);
    dlg.DoModal();  // its result is not looked at
    Wnd::SetMainWnd(nullptr);
    return FALSE;
}
