// The README's run command, on a machine without a display: it starts the stand-in server, a
// virtual display of its own and the client; when the run is killed (SIGKILL: no clean-up of its
// own runs), at any moment of its start too, the server stops listening, and no server, display,
// client or folder of it stays. The run starts from a copy of the built programs, so that the
// port it writes into the client's cfg.htm is the copy's. With its port held by another program,
// the run starts no client and ends with its line, and nothing connects to that program; when
// its server ends, the run ends with its line, the client and display with it, and a program
// that takes the port next gets no connection. Every run is tied to the test that starts it: a
// killed test leaves none running.
#include "ProcessTable.h"
#include "TestUtil.h"
#include "TiedProgram.h"
#include "VirtualDisplay.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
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
using testutil::ProcessesWithEnvironment;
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

// How long what a run started may take to end once it is told to, or once its owner is killed:
// on a loaded machine the kernel has been seen to hold a process it has just made (the folder's
// watcher running rm) for more than ten seconds. The waits end as soon as it has gone.
constexpr int kGoneWithinMs = 60000;
// How long a run may take to come up: a loaded machine was seen to need over a minute.
constexpr int kUpWithinMs = 180000;

// A loopback socket bound to *port, or to a port the kernel picks when it is 0, listening when
// `listens`; it sets *port. -1 when the port cannot be had.
int LoopbackSocket(bool listens, quint16* port) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return -1;
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    at.sin_port = htons(*port);
    socklen_t size = sizeof at;
    if (::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0 || (listens && ::listen(s, 16) != 0)) {
        ::close(s);
        return -1;
    }
    *port = ntohs(at.sin_port);
    return s;
}

// A port free now: the kernel's pick for a socket bound and closed again.
quint16 FreePort() {
    quint16 port = 0;
    const int probe = LoopbackSocket(false, &port);
    if (probe < 0) return 0;
    ::close(probe);
    return port;
}

// scripts/run-built on the programs in `bin`, as from a user's shell without a display or a
// session's runtime folder, its temporary folder `runs`, its server on `port`. It ends with the
// test, however the test ends. What it and its programs say goes to a file beside the programs
// (RunSaid), not to a pipe that would break under them when the test ends.
void StartRun(QProcess& run, const QTemporaryDir& bin, const QTemporaryDir& runs, quint16 port) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "XDG_RUNTIME_DIR", "QT_QPA_PLATFORM"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("TMPDIR"), runs.path());
    env.insert(QStringLiteral("TARNWICK_PORT"), QString::number(port));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.setStandardOutputFile(bin.filePath(QStringLiteral("said")));
    run.setChildProcessModifier(tied::EndWithThisProcess());
    run.start(QStringLiteral("bash"), {QStringLiteral(TARNWICK_SOURCE_DIR "/scripts/run-built"), bin.path()});
}

// What the run and its programs have said.
QByteArray RunSaid(const QTemporaryDir& bin) {
    QFile said(bin.filePath(QStringLiteral("said")));
    return said.open(QIODevice::ReadOnly) ? said.readAll() : QByteArray();
}

// What a folder holds, for a message.
QString LeftIn(const QString& folder) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) found << it.next();
    return found.join(QStringLiteral(", "));
}

// The processes of a run, whatever they are now and whoever their parent: every program the run
// starts carries its temporary folder in the environment it was started with.
QList<qint64> ProcessesOfTheRun(const QTemporaryDir& runs) {
    return ProcessesWithEnvironment("TMPDIR=" + QFile::encodeName(runs.path()));
}

// The programs with their state and arguments, for a message.
QByteArray RunningPrograms(const QList<qint64>& pids) {
    QByteArray names;
    for (qint64 pid : pids) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QByteArray line = cmdline.open(QIODevice::ReadOnly) ? cmdline.readAll() : QByteArray();
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid)), wchan(QStringLiteral("/proc/%1/wchan").arg(pid));
        const QByteArray state = stat.open(QIODevice::ReadOnly) ? stat.readAll().mid(0, 80) : QByteArray();
        const QByteArray waits = wchan.open(QIODevice::ReadOnly) ? wchan.readAll() : QByteArray();
        names += QByteArray::number(pid) + " " + RunningProgram(pid) + " {" + state + "} waits in " + waits + " [" +
                 line.replace('\0', ' ').trimmed().left(60) + "]; ";
    }
    return names;
}

// The run's server, display and client have started (the programs by name); WaitUntilUp waits
// for that and its server listening.
bool AllStarted(const QMap<QByteArray, qint64>& started) {
    return started.contains("devserver") && started.contains("Xvfb") && started.contains("Tarnwick");
}
bool WaitUntilUp(const QProcess& run, quint16 port, QMap<QByteArray, qint64>* started) {
    return WaitUntil(
        [&] {
            *started = RunScriptChildren(run.processId());
            return ListeningOn(port) && AllStarted(*started);
        },
        kUpWithinMs);
}

// Nothing ever connected to the listening socket `listener` (its queue is empty); it is closed.
void ExpectNoConnectionReached(int listener, const char* holder) {
    const int reached = ::accept(listener, nullptr, nullptr);
    EXPECT_LT(reached, 0) << "a connection reached " << holder;
    EXPECT_EQ(errno, EAGAIN);
    if (reached >= 0) ::close(reached);
    ::close(listener);
}

// A run of copies of the built programs on a free port, up: its server listening, its display
// and its client started.
struct RunThatIsUp {
    QTemporaryDir bin, runs;
    quint16 port = 0;
    QProcess run;
    QMap<QByteArray, qint64> started;

    void Start() {
        ASSERT_TRUE(bin.isValid() && runs.isValid());
        ASSERT_NO_FATAL_FAILURE(CopyTheBuiltPrograms(bin));
        port = FreePort();
        ASSERT_NE(port, 0);
        StartRun(run, bin, runs, port);
        ASSERT_TRUE(run.waitForStarted());
        ASSERT_TRUE(WaitUntilUp(run, port, &started)) << RunSaid(bin).toStdString();
    }
    // Nothing of the run is left: no program it started, no process of its own, no folder.
    void ExpectNothingLeft() const {
        for (auto it = started.cbegin(); it != started.cend(); ++it) {
            EXPECT_TRUE(WaitUntil([&] { return RunningProgram(it.value()).isEmpty(); }, kGoneWithinMs)) << it.key().toStdString();
        }
        EXPECT_TRUE(WaitUntil([&] { return ProcessesOfTheRun(runs).isEmpty(); }, kGoneWithinMs)) << "a process of the run stays";
        EXPECT_TRUE(WaitUntil([&] { return QDir(runs.path()).isEmpty(); }, kGoneWithinMs)) << "the run's folder stays";
    }
};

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
    ASSERT_TRUE(run.waitForFinished(60000)) << RunSaid(bin).toStdString();
    const QByteArray said = RunSaid(bin);
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(run.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("run: devserver does not listen on port " + QByteArray::number(port) +
                              "; the client is not started\n"))
        << said.toStdString();
    ExpectNoConnectionReached(other, "the other program");
    EXPECT_TRUE(WaitUntil([&] { return QDir(runs.path()).isEmpty(); }, kGoneWithinMs)) << "the run's folder stays";
}

TEST(RunScript, AKilledRunLeavesNoServerDisplayClientOrFolder) {
    RunThatIsUp up;
    ASSERT_NO_FATAL_FAILURE(up.Start());
    // The run's display is of its own: a high number, no socket file under /tmp.
    const QStringList folders = QDir(up.runs.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    QFile number(up.runs.filePath(folders[0] + "/display"));
    ASSERT_TRUE(number.open(QIODevice::ReadOnly));
    const QByteArray display = number.readAll().trimmed();
    EXPECT_GE(display.toInt(), VirtualDisplay::kLowestNumber);
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X11-unix/X" + display));
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X" + display + "-lock"));

    ::kill(pid_t(up.run.processId()), SIGKILL);
    ASSERT_TRUE(up.run.waitForFinished(kGoneWithinMs));
    EXPECT_TRUE(WaitUntil([&] { return !ListeningOn(up.port); }, kGoneWithinMs)) << "still listening on " << up.port;
    up.ExpectNothingLeft();
}

// Killed at any moment of its start (its folder being made, its server starting and saying its
// port, its display starting), the run leaves no process and no folder.
TEST(RunScript, KilledAtAnyMomentOfItsStartItLeavesNothing) {
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    ASSERT_NO_FATAL_FAILURE(CopyTheBuiltPrograms(bin));
    for (int at = 0; at <= 200; at += 5) {
        SCOPED_TRACE(testing::Message() << "killed " << at << " ms after its start");
        QTemporaryDir runs;
        ASSERT_TRUE(runs.isValid());
        const quint16 port = FreePort();
        ASSERT_NE(port, 0);
        QProcess run;
        QElapsedTimer since;
        since.start();
        StartRun(run, bin, runs, port);
        ASSERT_TRUE(run.waitForStarted());
        // The moment of the kill itself, not a wait for anything.
        while (since.elapsed() < at) QThread::usleep(200);
        ::kill(pid_t(run.processId()), SIGKILL);
        ASSERT_TRUE(run.waitForFinished(kGoneWithinMs));
        EXPECT_TRUE(WaitUntil([&] { return ProcessesOfTheRun(runs).isEmpty(); }, kGoneWithinMs))
            << "still running: " << RunningPrograms(ProcessesOfTheRun(runs)).toStdString();
        EXPECT_TRUE(WaitUntil([&] { return QDir(runs.path()).isEmpty(); }, kGoneWithinMs))
            << "the run's folder stays: " << LeftIn(runs.path()).toStdString();
        EXPECT_TRUE(WaitUntil([&] { return !ListeningOn(port); }, kGoneWithinMs)) << "still listening on " << port;
        if (HasFailure()) break;
    }
}

// When its server ends, the run ends within seconds with its line, the client and the display
// with it: a program that takes the port as soon as the server has let it go gets no connection.
TEST(RunScript, EndsWithItsServerAndNothingOfItReachesTheNextHolderOfThePort) {
    RunThatIsUp up;
    ASSERT_NO_FATAL_FAILURE(up.Start());

    ::kill(pid_t(up.started.value("devserver")), SIGKILL);
    int other = -1;
    quint16 port = up.port;
    ASSERT_TRUE(WaitUntil([&] { return (other = LoopbackSocket(true, &port)) >= 0; }, kGoneWithinMs)) << "the port stays taken";
    ASSERT_TRUE(up.run.waitForFinished(kGoneWithinMs)) << "the run goes on without its server";
    const QByteArray said = RunSaid(up.bin);
    EXPECT_EQ(up.run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(up.run.exitCode(), 1);
    EXPECT_TRUE(said.contains("run: devserver has ended; the client ends with it\n")) << said.toStdString();
    up.ExpectNothingLeft();
    // Nothing of the run is left to connect now, and nothing did.
    ExpectNoConnectionReached(other, "the port's next holder");
}

// This test program killed while a run it started is up (the run of
// AKilledRunLeavesNoServerDisplayClientOrFolder, in a second process of this program, stopped
// before it ends the run itself): the run, its server, display and client end, and the run's
// folder goes with the program's own temporary folder.
TEST(RunScript, AKilledTestLeavesNoRunBehind) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    test.setProcessEnvironment(env);
    test.setStandardOutputFile(QProcess::nullDevice());
    test.setStandardErrorFile(QProcess::nullDevice());
    test.setChildProcessModifier(tied::EndWithThisProcess());
    test.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=RunScript.AKilledRunLeavesNoServerDisplayClientOrFolder")});
    ASSERT_TRUE(test.waitForStarted());
    const qint64 tester = test.processId();

    // The run, and the other test stopped as soon as it has started it: the run comes up alone.
    qint64 runBuilt = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (qint64 child : ChildrenOf(tester)) {
                if (RunningProgram(child) == "bash") runBuilt = child;
            }
            return runBuilt != 0;
        },
        kUpWithinMs))
        << "the test started no run";
    ::kill(pid_t(tester), SIGSTOP);
    QMap<QByteArray, qint64> started;
    ASSERT_TRUE(WaitUntil(
        [&] {
            started = RunScriptChildren(runBuilt);
            return AllStarted(started);
        },
        kUpWithinMs))
        << "the run did not come up";
    started.insert("bash", runBuilt);

    ::kill(pid_t(tester), SIGKILL);
    ASSERT_TRUE(test.waitForFinished(kGoneWithinMs));
    EXPECT_EQ(test.exitStatus(), QProcess::CrashExit);
    for (auto it = started.cbegin(); it != started.cend(); ++it) {
        const bool ended = WaitUntil([&] { return RunningProgram(it.value()) != it.key(); }, kGoneWithinMs);
        EXPECT_TRUE(ended) << it.key().toStdString() << " outlives the test";
        // Nothing tied it to the test: it is ended here, so that a failure leaves nothing either.
        if (!ended) ::kill(pid_t(it.value()), SIGKILL);
    }
    EXPECT_TRUE(WaitUntil([&] { return QDir(tmp.path()).isEmpty(); }, kGoneWithinMs)) << "a folder of the run or the test stays";
}
