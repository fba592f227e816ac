/*
 * Makes a one-day key and certificate with openssl, runs s_server over the same folder as a child
 * process and polls it until a fetch succeeds. Replies are files in that folder, so a test can add
 * or replace them while the server runs. Start() has to succeed before Address() is of use,
 * because the port is 0 until then. The trust scope only hands the launcher a certificate path and
 * clears it again.
 */
#include "TlsTestServer.h"

#include "HttpFetch.h"
#include "LauncherTestUtil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <curl/curl.h>

#include <csignal>
#include <sys/prctl.h>

TlsTestServer::~TlsTestServer() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished();
    }
}

bool TlsTestServer::Start(QString* why) {
    const QString openssl = QStandardPaths::findExecutable("openssl");
    if (openssl.isEmpty()) {
        *why = "openssl is not installed";
        return false;
    }
    QProcess gen;
    // The addresses hold a bare IP, so the certificate needs it as an IP entry in subjectAltName
    // for the host check to pass.
    gen.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", Key(), "-out", Cert(),
                        "-subj", "/CN=127.0.0.1", "-days", "1", "-addext", "subjectAltName=IP:127.0.0.1"});
    if (!gen.waitForFinished(60000) || gen.exitCode() != 0) {
        *why = "no certificate: " + QString::fromLocal8Bit(gen.readAllStandardError());
        return false;
    }
    // Written before the server starts, so the polling below has a reply to fetch.
    Reply("ping", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\npong");
    m_port = launchertest::FreeLoopbackPort();
    // s_server looks up requested names relative to its working directory, so this must come
    // before start().
    m_process.setWorkingDirectory(m_folder);
    // No listener is left behind when the test is killed.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_process.start(openssl, {"s_server", "-accept", QString("127.0.0.1:%1").arg(m_port), "-cert", Cert(),
                              "-key", Key(), "-HTTP", "-quiet"});
    if (!m_process.waitForStarted()) {
        *why = "openssl s_server did not start";
        return false;
    }
    // Up and speaking TLS when an unchecked fetch gets the ping.
    const QByteArray ping = Address("/ping");
    auto unchecked = [&] {
        CURL* c = curl_easy_init();
        curl_easy_setopt(c, CURLOPT_URL, ping.constData());
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 0L);
        // Drops the body; returning less than s * n would make libcurl report a write error.
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        const CURLcode rc = curl_easy_perform(c);
        curl_easy_cleanup(c);
        return rc == CURLE_OK;
    };
    QElapsedTimer waited;
    waited.start();
    while (!unchecked()) {
        // A server that died, say because its port was taken, ends the wait without using up the
        // 20 seconds.
        if (waited.elapsed() > 20000 || m_process.state() == QProcess::NotRunning) {
            *why = "openssl s_server did not answer";
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

void TlsTestServer::Reply(const QString& name, const QByteArray& reply) const {
    const QString path = m_folder + "/" + name;
    QDir().mkpath(QFileInfo(path).path());
    launchertest::WriteFile(path, reply);
}

void TlsTestServer::Redirect(const QString& name, const QByteArray& location) const {
    Reply(name, "HTTP/1.0 302 Found\r\nLocation: " + location + "\r\nContent-Length: 0\r\n\r\n");
}

QByteArray TlsTestServer::Address(const QByteArray& target) const {
    return "https://127.0.0.1:" + QByteArray::number(m_port) + target;
}

ScopedTlsTrust::ScopedTlsTrust(const QString& pem) { SetTrustedCertificatesForTesting(QFile::encodeName(pem)); }

ScopedTlsTrust::~ScopedTlsTrust() { SetTrustedCertificatesForTesting(QByteArray()); }
