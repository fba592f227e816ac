/*
 * Does the pages' FTP work: a transfer in a modal dialog, a save-as download built on that
 * transfer, and a remote delete. A download settles the local path in the save dialog first, then
 * runs the transfer, and opens or shows the file when the result is IDOK. The functions here keep
 * no state between calls, so each call brings its own server, login and paths.
 */
#include "FtpTransfers.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "CRuntime.h"
#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "FileDialog.h"
#include "FtpClient.h"
#include "GbkText.h"
#include "ModalFlagHold.h"

#include <QEventLoop>

#include <atomic>
#include <thread>

// The two Chinese texts are held as UTF-8; the message box call below converts them to GBK.
const char* const FtpTransfers::kDownloadFailedTitle = "失败";
const char* const FtpTransfers::kDownloadFailedText = "  下载失败";
const char* const FtpTransfers::kSaveFilter = "All Files (*.*)|*.*||";

namespace {


}  // namespace

// Remembers the last separator and returns what follows it: "a/b\c.txt" has its last separator at
// index 3 and gives "c.txt". Without a separator cut stays -1 and the whole name is kept; a name
// that ends in a separator gives an empty result.
QByteArray FtpTransfers::BaseName(const QByteArray& name) {
    qsizetype cut = -1;
    bool trail = false;
    // Scan as GBK: a trail byte may equal '\\' and must not end a component.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (trail) {
            trail = false;
            continue;
        }
        if (GbkText::IsLeadByte(c)) {
            trail = true;
            continue;
        }
        if (c == '/' || c == '\\') cut = i;
    }
    QByteArray base = name.mid(cut + 1);
    if (base == "." || base == "..") base.clear();
    return base;
}

int FtpTransfers::TransferFile(const QByteArray& user, const QByteArray& password,
                               const QByteArray& server, const QByteArray& port, const QByteArray& remoteFolder,
                               const QByteArray& remoteFile, const QString& localPath, const QByteArray& caption,
                               int download) {
    // Declared before the dialog, so the flag is held until DoModal has returned and the dialog is
    // gone.
    ModalFlagHold hold;
    Dlg_Transfer dlg(AfxGetMainWnd());
    dlg.m_user = user;
    dlg.m_password = password;
    dlg.m_host = server;
    dlg.m_port = port;
    dlg.m_remoteFolder = remoteFolder;
    dlg.m_remoteFile = remoteFile;
    dlg.m_localPath = localPath;
    dlg.m_caption = caption;
    dlg.m_direction = download ? 1 : 0;
    return dlg.DoModal();
}

void FtpTransfers::DownloadFileAs(const QByteArray& user, const QByteArray& password,
                                  const QByteArray& server, const QByteArray& port, const QByteArray& remoteFolder,
                                  const QByteArray& remoteFile, const QByteArray& defaultName,
                                  const QByteArray& caption, BOOL open) {
    QString path;
    {
        // This block ends the hold and the file dialog before TransferFile takes a hold of its
        // own.
        ModalFlagHold hold;
        FileDialog dialog(FALSE, QByteArray(), BaseName(defaultName), OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY,
                          kSaveFilter, AfxGetMainWnd());
        if (dialog.DoModal() != IDOK) return;
        path = dialog.GetPathName();
    }
    if (path.isEmpty()) return;
    const int result = TransferFile(user, password, server, port, remoteFolder, remoteFile, path, caption, 1);
    if (result == IDOK) {
        // A program or script is not started: its folder is shown instead.
        if (!open || !DesktopShell::OpenDocument(path)) DesktopShell::ShowInFolder(path);
        return;
    }
    if (CKORVELDlg* main = AfxGetMainWnd()) main->ShowMessage(GbkText::FromUtf8(kDownloadFailedTitle), GbkText::FromUtf8(kDownloadFailedText), TRUE);
}

BOOL FtpTransfers::DeleteFtpFile(const QByteArray& user, const QByteArray& password, const QByteArray& server,
                                 const QByteArray& port, const QByteArray& remoteFolder, const QByteArray& remoteFile) {
    const int32_t number = CRuntime::Atoi(port);
    // Checked before the narrowing to uint16_t, which would turn 65557 into 21.
    if (number <= 0 || number > 65535) return FALSE;
    FtpClient client;
    if (!client.SetServer(server, user, password, uint16_t(number))) return FALSE;
    // The delete waits for the server on a thread of its own, within the client's command wait;
    // this thread turns its loop meanwhile (the heartbeat goes on) and keeps the clerk's input
    // for later, as a reading does.
    const QByteArray remote = FtpClient::RemotePath(remoteFolder, remoteFile);
    std::atomic<bool> deleted = false;
    QEventLoop loop;
    std::thread worker([&] {
        deleted = client.Delete(remote);
        // Queued, so a delete that finishes before exec() starts still ends the loop; a direct
        // quit at that moment would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker uses client, remote, deleted and loop by reference, so it must end before they go
    // out of scope.
    worker.join();  // its last step was the quit
    return deleted ? TRUE : FALSE;
}
