#pragma once
// vsftpd started by a test on its own loopback port: one local account, chrooted to a private
// folder, passive mode on loopback, every FTP command logged. Needs root (vsftpd checks its
// config owner and switches users) and the vsftpd package; without either Start() fails with
// a message that says so, it never skips.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <sys/types.h>

namespace testutil {

class VsftpdServer {
public:
    struct Options {
        long maxRateBytesPerSecond = 0;  // 0: as fast as it goes
        QStringList extraConfig;         // further "key=value" lines for vsftpd.conf
    };

    // The account the server accepts. The password is longer than 31 bytes on purpose.
    static QByteArray User();
    static QByteArray Password();

    VsftpdServer();
    explicit VsftpdServer(Options options);
    ~VsftpdServer();
    VsftpdServer(const VsftpdServer&) = delete;
    VsftpdServer& operator=(const VsftpdServer&) = delete;

    // Creates the account if needed (idempotent), writes the config and starts vsftpd.
    bool Start();
    // Kills the listener and every session it forked, at once (also "the server dies").
    void Stop();
    bool Running() const { return m_pid > 0; }

    uint16_t Port() const { return m_port; }
    QString Error() const { return m_error; }
    // Everything vsftpd logged so far: one line per FTP command and reply.
    QByteArray ProtocolLog() const;

    // Paths are relative to the folder the account logs in to, '/'-separated raw bytes (GBK
    // names stay GBK on disk).
    QByteArray HostPath(const QByteArray& relative) const;
    bool PutFile(const QByteArray& relative, const QByteArray& data) const;
    bool MakeFolder(const QByteArray& relative) const;
    bool Exists(const QByteArray& relative) const;
    QByteArray ReadFile(const QByteArray& relative) const;
    // Names in a folder, raw bytes.
    QList<QByteArray> List(const QByteArray& relative = {}) const;

private:
    bool EnsureAccount();
    bool Launch();
    bool ChownToAccount(const QByteArray& path) const;

    Options m_options;
    QTemporaryDir m_dir;
    QByteArray m_base;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    pid_t m_pid = 0;
    uint16_t m_port = 0;
    QString m_error;
};

}  // namespace testutil
