#pragma once
// openssl's test server on a loopback port with a fresh self-signed certificate for 127.0.0.1,
// answering GET /<name> with the file <name> of its folder as it stands: a whole HTTP reply.
// It ends with the test even when the test is killed.
#include <QByteArray>
#include <QProcess>
#include <QString>

class TlsTestServer {
public:
    explicit TlsTestServer(const QString& folder) : m_folder(folder) {}
    ~TlsTestServer();
    TlsTestServer(const TlsTestServer&) = delete;
    TlsTestServer& operator=(const TlsTestServer&) = delete;

    // False (with the reason) when openssl is missing or the server does not come up.
    bool Start(QString* why);
    // The whole reply to GET /<name>; name may hold folders, which are made.
    void Reply(const QString& name, const QByteArray& reply) const;
    void Redirect(const QString& name, const QByteArray& location) const;
    QByteArray Address(const QByteArray& target) const;
    QString Cert() const { return m_folder + "/cert.pem"; }

private:
    QString Key() const { return m_folder + "/key.pem"; }
    QString m_folder;
    QProcess m_process;
    quint16 m_port = 0;
};

// The launcher trusts the test server's certificate for the scope.
class ScopedTlsTrust {
public:
    explicit ScopedTlsTrust(const QString& pem);
    ~ScopedTlsTrust();
    ScopedTlsTrust(const ScopedTlsTrust&) = delete;
    ScopedTlsTrust& operator=(const ScopedTlsTrust&) = delete;
};
