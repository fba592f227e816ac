#pragma once
// An FTP server started by a test (Debian's python3-pyftpdlib): it runs as the user who runs the
// test, on 127.0.0.1 only, with one virtual user whose password is made afresh for each server
// and handed to it on a pipe (neither its command line nor its environment shows it), and
// serves a folder inside its own temporary folder. Passive transfers on loopback ports the
// kernel picks; name bytes travel unchanged (GBK names stay GBK on disk); every command and
// reply logged. It ends with the test process, even when that one is killed; start it from the
// thread that keeps it (the main thread), as the kernel ties the two together by thread.
// Without Debian's python3 and the package Start() fails with a message that says so.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <sys/types.h>

namespace testutil {

class FtpTestServer {
public:
    struct Options {
        long maxRateBytesPerSecond = 0;  // data connections: 0 as fast as they go
        bool refuseSize = false;         // SIZE answered "550 Permission denied."
        // An upload's data is no longer read once this many bytes came (0: never), until
        // ReleaseUploads(): the test changes things while the upload is surely under way.
        long holdUploadsAfterBytes = 0;
        // An upload's data connection is closed by the server, with "426", once this many bytes
        // came (0: never); what came stays in the file.
        long stopUploadsAfterBytes = 0;
        // How the server renames (RNFR, RNTO): onto any name; onto no file that is there (as a
        // server on Windows: "550"); not at all ("502"); RNFR taken but every RNTO refused (an
        // account without the right to rename: "550 Permission denied.").
        enum class Rename { Anything, OntoNothing, None, Forbidden };
        Rename rename = Rename::Anything;
        // The reply that confirms an upload ("226"), once all its data came and its data
        // connection closed, is held back until ReleaseUploads().
        bool holdUploadReply = false;
        // A listing (NLST) shows the names that begin with a dot only when "-a" asks for them,
        // as vsftpd does; else it shows every name and takes "-a" for a name, as most servers.
        bool dotNamesOnAsk = false;
    };

    // What the server does at a chosen command: the `nth` one with this verb ("RNTO") since the
    // fault was set, counted over all sessions. Refuse answers "550 Refused." and does nothing;
    // Stall does it and holds its final answer `seconds` (0: for good; a transfer's data still
    // goes); Freeze stops the server (SIGSTOP) as the command comes, before it does anything,
    // until Thaw(); Die ends it there.
    struct Fault {
        enum class Kind { None, Refuse, Stall, Freeze, Die };
        Kind kind = Kind::None;
        QByteArray verb;
        int nth = 1;
        int seconds = 0;
    };

    FtpTestServer();
    explicit FtpTestServer(Options options);
    ~FtpTestServer();
    FtpTestServer(const FtpTestServer&) = delete;
    FtpTestServer& operator=(const FtpTestServer&) = delete;

    // The account the server accepts. The password is longer than 31 bytes on purpose.
    QByteArray User() const { return "tester"; }
    QByteArray Password() const { return m_password; }

    // Starts the server, also again after Stop() (on another port, with the files it had).
    bool Start();
    // Kills the server and its connections at once (also "the server dies"), frozen or not.
    void Stop();
    // Stops the server where it is (SIGSTOP): it keeps its connections and answers nothing until
    // Thaw() (SIGCONT) or Stop(). False when it could not be stopped.
    bool Freeze();
    void Thaw();
    bool Running() const { return m_pid > 0; }
    // Sets (or, with Kind::None, clears) the fault; it holds from the next command on.
    bool SetFault(const Fault& fault) const;
    // Whether the server stopped itself at a Freeze fault (Thaw() lets it go on).
    bool FrozenByFault();
    // Whether it ended at a Die fault (Stop() then Start() bring it back, with its files).
    bool DiedByFault() const;
    // How many commands with this verb the server has received so far.
    int Received(const QByteArray& verb) const;
    pid_t Pid() const { return m_pid; }

    uint16_t Port() const { return m_port; }
    QString Error() const { return m_error; }
    // Whether an upload is held (holdUploadsAfterBytes: the server reads none of it;
    // holdUploadReply: its reply) until ReleaseUploads(). Each upload is held once; the server
    // clears both marks as it goes on (UploadHeld() false again), and the next upload is held anew.
    bool UploadHeld() const;
    bool ReleaseUploads() const;

    // Every command ("<- ") and reply ("-> ") so far, one a line; the password is not shown.
    QByteArray ProtocolLog() const;

    // Paths are relative to the folder the user logs in to, '/'-separated raw bytes.
    QByteArray HostPath(const QByteArray& relative) const;
    bool PutFile(const QByteArray& relative, const QByteArray& data) const;
    bool MakeFolder(const QByteArray& relative) const;
    bool Exists(const QByteArray& relative) const;
    QByteArray ReadFile(const QByteArray& relative) const;
    // Names in a folder, raw bytes.
    QList<QByteArray> List(const QByteArray& relative = {}) const;

private:
    QByteArray ServerLog() const;

    Options m_options;
    QTemporaryDir m_dir;
    QByteArray m_base;
    QByteArray m_password;
    pid_t m_pid = 0;
    bool m_frozen = false;
    uint16_t m_port = 0;
    QString m_error;
};

// Every command of an upload replacing an earlier file that a server can meet badly, on a
// server that renames onto a file and on one that does not (the earlier file moves aside there):
// the verb and which one of it the server receives, and whether the new file holds the name once
// the server has done it.
struct FtpUploadStep {
    const char* what;
    FtpTestServer::Options::Rename rename;
    const char* verb;
    int nth;
    bool placed;
};
inline constexpr FtpUploadStep kFtpUploadSteps[] = {
    {"the listing", FtpTestServer::Options::Rename::Anything, "NLST", 1, false},
    {"the data", FtpTestServer::Options::Rename::Anything, "STOR", 1, false},
    {"the rename's RNFR", FtpTestServer::Options::Rename::Anything, "RNFR", 1, false},
    {"the rename's RNTO", FtpTestServer::Options::Rename::Anything, "RNTO", 1, true},
    {"the rename refused onto the file", FtpTestServer::Options::Rename::OntoNothing, "RNTO", 1, false},
    {"the move aside's RNFR", FtpTestServer::Options::Rename::OntoNothing, "RNFR", 2, false},
    {"the move aside's RNTO", FtpTestServer::Options::Rename::OntoNothing, "RNTO", 2, false},
    {"the part's RNFR", FtpTestServer::Options::Rename::OntoNothing, "RNFR", 3, false},
    {"the part's RNTO onto the name", FtpTestServer::Options::Rename::OntoNothing, "RNTO", 3, true},
    {"the earlier file's delete", FtpTestServer::Options::Rename::OntoNothing, "DELE", 1, true},
};

}  // namespace testutil
