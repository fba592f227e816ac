// The devserver program as a newcomer runs it: options, the port line on stdout, one log line
// per connection and request on stderr, and never a password in the log.
#include "RawWireClient.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(TARNWICK_RUN_DIR "/devserver");

}  // namespace

TEST(DevServerProgram, ServesTheSampleDataAndLogsWithoutPasswords) {
    QProcess p;
    p.start(kProgram, {"--port", "0", "--data", testutil::SampleDataDir(), "--fragment-size", "20", "--channel", "1", "--bind", "127.0.0.1",
                       "--mask", "0x33"});
    ASSERT_TRUE(p.waitForStarted(10000)) << p.errorString().toStdString();
    QByteArray out;
    while (!out.contains('\n')) {
        ASSERT_TRUE(p.waitForReadyRead(10000)) << "no port line; stderr: " << p.readAllStandardError().toStdString();
        out += p.readAllStandardOutput();
    }
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(R"(^devserver listening on 127\.0\.0\.1:(\d+)\n)"))
                                          .match(QString::fromUtf8(out));
    ASSERT_TRUE(m.hasMatch()) << out.toStdString();
    const uint16_t port = uint16_t(m.captured(1).toUInt());
    ASSERT_GT(port, 0);

    {
        RawWireClient c;
        c.SetMask(0x33);
        ASSERT_TRUE(c.Connect(port));
        ASSERT_TRUE(c.LogIn("10002", "lh2024"));
        ASSERT_TRUE(c.SendRequest(RawWireClient::SimpleBlock(1, 1, 7051, 10002)));
        const auto reply = c.ReadMessage();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->channel, 1);
        EXPECT_GE(reply->fragments.size(), 2);
        for (const auto& f : reply->fragments) EXPECT_LE(f.bytes.size(), 20);
        EXPECT_EQ(wire::ReadU32(reinterpret_cast<const uint8_t*>(reply->bytes.constData()) + 20), 7051u);
    }

    p.terminate();  // SIGTERM: the server stops cleanly
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    EXPECT_TRUE(log.contains(QStringLiteral("client 1 connected from 127.0.0.1:"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("client 1: login 10002 accepted"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("client 1: request 7051 kind 1, simple, employee 10002"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("client 1 closed"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("lh2024"))) << log.toStdString();
}

TEST(DevServerProgram, BadOptionsAndDataAreReported) {
    struct Case { QStringList args; int exitCode; QString message; } cases[] = {
        {{"--port", "70000"}, 2, QStringLiteral("bad option --port 70000")},
        {{"--channel", "4"}, 2, QStringLiteral("bad option --channel 4")},
        {{"--fragment-size", "6981"}, 2, QStringLiteral("bad option --fragment-size 6981")},
        {{"--data"}, 2, QStringLiteral("--data needs a value")},
        {{"--mask", "256"}, 2, QStringLiteral("bad option --mask 256")},
        {{"--mask", "0x5Z"}, 2, QStringLiteral("bad option --mask 0x5Z")},
        {{"--port", "0", "--data", "/nonexistent/devserver-data"}, 1, QStringLiteral("no such folder")},
        {{"--port", "0", "--data", testutil::SampleDataDir(), "--bind", "localhost"}, 1, QStringLiteral("no dotted IPv4 address")},
    };
    for (const auto& c : cases) {
        QProcess p;
        p.start(kProgram, c.args);
        ASSERT_TRUE(p.waitForFinished(10000)) << c.args.join(' ').toStdString();
        EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
    }
}

// --ready-fd names a descriptor the caller opened for writing: the port line goes there and the
// descriptor is closed, the server listening on. A descriptor not open (or open for reading
// only) is refused before anything is opened, so the line can never land on, nor the close hit,
// a file or socket of the server's own.
TEST(DevServerProgram, ReadyFdMustBeOpenForWriting) {
    constexpr int kFd = 5;
    struct Case { const char* what; int (*open)(int* keep); bool refused; };
    const Case cases[] = {
        {"not open", [](int*) { return -1; }, true},
        {"open for reading only", [](int*) { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }, true},
        {"a pipe's write end", [](int* keep) {
             int ends[2];
             if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
             *keep = ends[0];
             return ends[1];
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int readEnd = -1;
        const int given = c.open(&readEnd);
        QProcess p;
        // In the child: the descriptor at kFd, or kFd closed.
        p.setChildProcessModifier([given] {
            if (given >= 0) ::dup2(given, kFd); else ::close(kFd);
        });
        p.start(kProgram, {"--port", "0", "--data", testutil::SampleDataDir(), "--ready-fd", QString::number(kFd)});
        ASSERT_TRUE(p.waitForStarted(10000));
        if (given >= 0) ::close(given);
        if (c.refused) {
            ASSERT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), 2);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            EXPECT_TRUE(err.contains(QStringLiteral("devserver: --ready-fd 5: descriptor 5 is not open for writing\n")))
                << err.toStdString();
            EXPECT_EQ(p.readAllStandardOutput(), QByteArray()) << "it listened";
            continue;
        }
        // The port line, then the end of the pipe.
        QByteArray line;
        for (;;) {
            pollfd ready{readEnd, POLLIN, 0};
            ASSERT_EQ(::poll(&ready, 1, 10000), 1) << "no port line";
            char buffer[64];
            const ssize_t n = ::read(readEnd, buffer, sizeof buffer);
            ASSERT_GE(n, 0);
            if (n == 0) break;
            line.append(buffer, n);
        }
        ::close(readEnd);
        ASSERT_TRUE(line.endsWith('\n')) << line.toStdString();
        const uint16_t port = uint16_t(line.trimmed().toUInt());
        ASSERT_GT(port, 0) << line.toStdString();
        // Its listening socket is whole: a client is asked for its login.
        RawWireClient client;
        ASSERT_TRUE(client.Connect(port));
        const auto ask = client.ReadMessage();
        ASSERT_TRUE(ask);
        EXPECT_EQ(ask->Code(), wire::MSG_LOGIN_ASK);
        p.terminate();
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
    }
}
