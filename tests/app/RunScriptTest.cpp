// The README's run command, on a machine without a display: it starts the stand-in server, a
// virtual display of its own and the client; when the run is killed (SIGKILL: no clean-up of its
// own runs), the server stops listening, and no server, display, client or folder of it stays.
// The run starts from a copy of the built programs, so that the port it writes into the
// client's cfg.htm is the copy's. With its port held by another program, the run starts no
// client and ends with its line, and nothing connects to that program.
#include "ProcessTable.h"
#include "TestUtil.h"
#include "VirtualDisplay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testutil::ChildrenOf;
using testutil::ListeningOn;
using testutil::RunningProgram;
using testutil::WaitUntil;

// The programs the run has started, by name.
QMap<QByteArray, qint64> RunScriptChildren(qint64 script) {
    QMap<QByteArray, qint64> named;
    for (qint64 child : ChildrenOf(script)) named.insert(RunningProgram(child), child);
    return named;
}

// A copy of the built client, devserver and the run folder's source/ in `bin`.
void CopyTheBuiltPrograms(const QTemporaryDir& bin) {
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_CLIENT_PATH), bin.filePath(QStringLiteral("Tarnwick"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_DEVSERVER_PATH), bin.filePath(QStringLiteral("devserver"))));
    ASSERT_TRUE(QDir(bin.path()).mkpath(QStringLiteral("source")));
    const QDir built(QStringLiteral(TARNWICK_RUN_DIR "/source"));
    for (const QString& name : built.entryList(QDir::Files)) {
        ASSERT_TRUE(QFile::copy(built.filePath(name), bin.filePath("source/" + name)));
    }
}

// A loopback socket bound to a port the kernel picks, listening when `listens`; its port.
int LoopbackSocket(bool listens, quint16* port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return -1;
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0 || (listens && ::listen(s, 16) != 0)) {
        ::close(s);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return s;
}

// scripts/run-built on the programs in `bin`, as from a user's shell without a display or a
// session's runtime folder, its temporary folder `runs`, its server on `port`.
void StartRun(QProcess& run, const QTemporaryDir& bin, const QTemporaryDir& runs, quint16 port) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("TMPDIR"), runs.path());
    env.insert(QStringLiteral("TARNWICK_PORT"), QString::number(port));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QStringLiteral("bash"), {QStringLiteral(TARNWICK_SOURCE_DIR "/scripts/run-built"), bin.path()});
}

}  // namespace

TEST(RunScript, APortHeldByAnotherProgramStartsNoClientAndConnectsToNothing) {
    QTemporaryDir bin, runs;
    ASSERT_TRUE(bin.isValid() && runs.isValid());
    ASSERT_NO_FATAL_FAILURE(CopyTheBuiltPrograms(bin));
    quint16 port = 0;
    const int other = LoopbackSocket(true, &port);
    ASSERT_GE(other, 0);

    QProcess run;
    StartRun(run, bin, runs, port);
    ASSERT_TRUE(run.waitForStarted());
    ASSERT_TRUE(run.waitForFinished(60000)) << run.readAll().toStdString();
    const QByteArray said = run.readAll();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(run.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("run: devserver does not listen on port " + QByteArray::number(port) +
                              "; the client is not started\n"))
        << said.toStdString();
    // Nothing ever connected to the other program: its queue is empty.
    const int reached = ::accept(other, nullptr, nullptr);
    EXPECT_LT(reached, 0) << "a connection reached the other program";
    EXPECT_EQ(errno, EAGAIN);
    if (reached >= 0) ::close(reached);
    ::close(other);
    EXPECT_TRUE(WaitUntil([&] { return QDir(runs.path()).isEmpty(); }, 10000)) << "the run's folder stays";
}

TEST(RunScript, AKilledRunLeavesNoServerDisplayClientOrFolder) {
    QTemporaryDir bin, runs;
    ASSERT_TRUE(bin.isValid() && runs.isValid());
    ASSERT_NO_FATAL_FAILURE(CopyTheBuiltPrograms(bin));
    // A port free now: the kernel's pick for a socket bound and closed again.
    quint16 port = 0;
    const int probe = LoopbackSocket(false, &port);
    ASSERT_GE(probe, 0);
    ::close(probe);

    QProcess run;
    StartRun(run, bin, runs, port);
    ASSERT_TRUE(run.waitForStarted());
    QMap<QByteArray, qint64> started;
    const bool allUp = WaitUntil(
        [&] {
            started = RunScriptChildren(run.processId());
            return ListeningOn(port) && started.contains("devserver") && started.contains("Xvfb") &&
                   started.contains("Tarnwick");
        },
        60000);
    ASSERT_TRUE(allUp) << run.readAll().toStdString();
    // The run's display is of its own: a high number, no socket file under /tmp.
    const QStringList folders = QDir(runs.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    QFile number(runs.filePath(folders[0] + "/display"));
    ASSERT_TRUE(number.open(QIODevice::ReadOnly));
    const QByteArray display = number.readAll().trimmed();
    EXPECT_GE(display.toInt(), VirtualDisplay::kLowestNumber);
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X11-unix/X" + display));
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X" + display + "-lock"));

    ::kill(pid_t(run.processId()), SIGKILL);
    ASSERT_TRUE(run.waitForFinished(10000));
    EXPECT_TRUE(WaitUntil([&] { return !ListeningOn(port); }, 10000)) << "still listening on " << port;
    for (auto it = started.cbegin(); it != started.cend(); ++it) {
        EXPECT_TRUE(WaitUntil([&] { return RunningProgram(it.value()).isEmpty(); }, 10000)) << it.key().toStdString();
    }
    EXPECT_TRUE(WaitUntil([&] { return QDir(runs.path()).isEmpty(); }, 10000)) << "the run's folder stays";
}
