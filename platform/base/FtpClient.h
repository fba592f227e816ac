#pragma once
// File transfer with an FTP server: one upload or download at a time on a worker thread, plus a
// synchronous delete and size query. Built on libcurl, opened with the first use; passive
// mode, binary unless ASCII is asked for, port 21 unless told otherwise. Without libcurl every
// request fails (a transfer ends with CURLE_FAILED_INIT).
//
// A transfer reports through one callback, on the worker thread, in this order: Started once
// (value: total size, 0 when unknown), Progress any number of times (value: bytes done; only
// when the total is known; an upload's reaches the total only once the server confirmed the
// data), Ended once (value: 0 on success, else a libcurl error code). The
// numbers are the wParam and lParam of the client's progress message, so the caller only has
// to post them to its window. The callback must not destroy or restart the client.
//
// Remote paths are written as the server supplies them, "\folder\file" or "file", in GBK; the
// leading backslash names the folder the account logs in to, and the bytes of every name go
// to the server as they are.
#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

struct FtpTransferJob;

class FtpClient {
public:
    enum Notify : unsigned { NotifyStarted = 0, NotifyProgress = 1, NotifyEnded = 2 };
    enum TransferType : unsigned { TypeDefault = 0, TypeAscii = 1, TypeBinary = 2 };
    using NotifyFn = std::function<void(unsigned notify, long long value)>;

    FtpClient();
    virtual ~FtpClient();
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    // False when host, user or password is empty, the port is 0, any of them holds CR, LF or
    // NUL, or the host is no host name or address. The values are kept whole.
    bool SetServer(const QByteArray& host, const QByteArray& user, const QByteArray& password,
                   uint16_t port = 21);

    // Start a transfer on the worker. False (and no callback) when the server is not set, a
    // path is empty, the remote path names no file (it ends in a separator), names "." or ".."
    // in any part, or it (or a download's local one) holds CR, LF or NUL, the type
    // is not 0, 1 or 2, notify is empty, a transfer is still running, or (upload) the local
    // file cannot be opened or is no regular file. Only the remote path goes on the wire: an
    // upload's local name may hold any byte a file name can.
    // An upload sends the file as it was when opened, or fails: a file whose size, modification
    // or change time is not what it was at the opening, on the way or at the end, ends the
    // upload with CURLE_READ_ERROR. It is stored under a name of its own in the remote folder
    // (".tarnwick-<time>-<random>.part") and renamed onto the remote name after its last byte
    // (RNFR, RNTO): the remote name holds the earlier file, whole, until the new one is
    // complete, and never a part. Where the server renames nothing onto an existing file, that
    // file is first renamed aside (".tarnwick-<time>-<random>[-<name as hex>].old") and deleted
    // once the new one holds the name; every failure once it is aside (a refusal, no answer, an
    // abort) puts it back, on a session of its own, before anything else. A rename that went
    // out unanswered is followed by a look (on a session of its own) whether the new file holds
    // the name: the upload succeeded exactly when it does. Where the server renames nothing at
    // all, the file is sent again straight under the remote name, as the server's own clients
    // store: what such a server kept of a failed upload stays under the name.
    // Before the file goes, what uploads left in the folder under names of their own past an
    // age (a client killed on the way) goes: an earlier file whose name is empty goes back
    // under it, anything else is deleted.
    // Every command after the data waits seconds for its answer, not the transfer's minute. A
    // failed or aborted upload deletes its part again before Ended is reported; a part the
    // server kept (it died or stopped answering) stays under that name of its own.
    // A download lands in a temporary file beside localFile and replaces localFile only when
    // complete: a failed or aborted download leaves localFile as it was, and a localFile that
    // is a folder, a pipe or a device fails the download without being opened.
    bool Download(NotifyFn notify, const QByteArray& remoteFile, const QString& localFile,
                  unsigned type = TypeDefault);
    bool Upload(NotifyFn notify, const QByteArray& remoteFile, const QString& localFile,
                unsigned type = TypeDefault);

    // Deletes the remote file at once, on the calling thread, waiting seconds at most; true
    // when the server deleted it.
    bool Delete(const QByteArray& remoteFile);

    // Ends the running transfer early; the worker still reports Ended. Returns 1.
    int Abort();
    // Aborts and waits for the worker. The destructor calls it.
    void Close();
    // Aborts and leaves the worker to end on its own (its clean-up has bounded waits of its
    // own): for a window, which must not wait for the network. The client is idle afterwards.
    void Leave();
    bool IsBusy() const;

    // Tests: the waits for a server that stopped answering (connection, answer, a transfer
    // that stalls), in seconds; 0 gives back the normal minute.
    static void SetServerWaitOverride(int seconds);

    // Size of the remote file in bytes, 0 when it cannot be read (synchronous, seconds at most).
    long long GetRemoteFileSize(const QByteArray& remoteFile);
    // Size of a local file in bytes, -1 when it cannot be opened or is no regular file.
    static long long GetLocalFileSize(const QString& localFile);

    // "\folder\file" from a folder (blanks trimmed at both ends) and a file name; the file name
    // alone when the folder is empty.
    static QByteArray RemotePath(const QByteArray& folder, const QByteArray& file);

private:
    struct Server {
        QByteArray host, user, password;
        uint16_t port = 21;
    };

    bool Start(std::unique_ptr<FtpTransferJob> job, const QByteArray& remoteFile);
    bool Valid() const;

    Server m_server;
    std::thread m_worker;
    std::shared_ptr<FtpTransferJob> m_job;  // shared with its worker, which may outlive the client
};
