#pragma once
// The FTP operations of the pages (they use the main window's modal-dialog flag, its skinned
// message box, and it owns the dialogs): run one transfer in the transfer dialog,
// download a file to a place the user picks and then open or show it, and delete a remote
// file. Server, user, password and port come from the page as the platform server sent them
// (GBK; the port as decimal text); remote paths are "\folder\file", or the file alone when
// the folder is blank.
//
// A downloaded file is never run: "open" hands it to the desktop's viewer for its type, and a
// program or script is shown in its folder instead. The name proposed in the save dialog is
// the base name of what the server suggested, never a path.
#include "WinTypes.h"

#include <QByteArray>
#include <QString>

class FtpTransfers {
public:
    static const char* const kDownloadFailedTitle;  // "失败"
    static const char* const kDownloadFailedText;   // "  下载失败"
    static const char* const kSaveFilter;           // "All Files (*.*)|*.*||"

    // Runs the transfer dialog modally with the modal flag held; IDOK when the transfer
    // completed, IDCANCEL when it failed to start, failed on the way or was aborted.
    static int TransferFile(const QByteArray& user, const QByteArray& password,
                            const QByteArray& server, const QByteArray& port, const QByteArray& remoteFolder,
                            const QByteArray& remoteFile, const QString& localPath, const QByteArray& caption,
                            int download);
    // Asks for a local file name (save dialog, the proposed name's base name), downloads to it,
    // then opens it (open) or shows it in its folder; "  下载失败" when the download fails.
    static void DownloadFileAs(const QByteArray& user, const QByteArray& password,
                               const QByteArray& server, const QByteArray& port, const QByteArray& remoteFolder,
                               const QByteArray& remoteFile, const QByteArray& defaultName,
                               const QByteArray& caption, BOOL open);
    // Deletes the remote file at once; TRUE when the server deleted it.
    static BOOL DeleteFtpFile(const QByteArray& user, const QByteArray& password, const QByteArray& server,
                              const QByteArray& port, const QByteArray& remoteFolder, const QByteArray& remoteFile);

    // The last path component of a suggested name ('/' and '\' both end a component); empty for
    // "." and "..".
    static QByteArray BaseName(const QByteArray& name);
};
