// What the tests' own helpers promise the machine they run on: the FTP server runs as the user
// who runs the tests, on loopback only, with a password of its own, and ends with the test
// process; the runtime folder is private and made fresh; a private folder goes when its process
// is killed, and its watcher never removes what another made under its name.
#include "FtpClient.h"
#include "FtpTestServer.h"
#include "ProcessTable.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testutil::FtpTestServer;
using testutil::ListenersOn;
using testutil::WaitUntil;

namespace {

// The effective user a process runs as, from /proc.
long EffectiveUid(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            return ids.size() > 1 ? ids[1].toLong() : -1;
        }
    }
    return -1;
}

// What /proc shows of a process: its "cmdline" or its "environ" as it started.
QByteArray ProcFile(pid_t pid, const char* name) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Whether a process runs with `text` among its arguments (a folder's watcher names its folder).
bool SomeProcessNames(const QByteArray& text) {
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLong(&number));
        if (number && ProcFile(pid, "cmdline").split('\0').contains(text)) return true;
    }
    return false;
}

// A child process that makes a private folder (removing it itself when `removes`), tells its
// name and waits to be killed.
struct FolderChild {
    pid_t pid = -1;
    QByteArray folder;
};
FolderChild StartFolderChild(bool removes) {
    int said[2];
    if (pipe(said) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(said[0]);
        const std::string dir = testutil::PrivateFolder("tarnwick-watched");
        if (removes) rmdir(dir.c_str());
        const std::string line = dir + '\n';
        if (write(said[1], line.data(), line.size()) < 0) _exit(1);
        for (;;) pause();
    }
    close(said[1]);
    FolderChild child;
    child.pid = pid;
    char buf[512];
    ssize_t n = 0;
    while ((n = read(said[0], buf, sizeof buf)) > 0) {
        child.folder.append(buf, n);
        if (child.folder.endsWith('\n')) break;
    }
    close(said[0]);
    child.folder = child.folder.trimmed();
    return child;
}

void KillFolderChild(const FolderChild& child) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
}

}  // namespace

TEST(TestEnvironment, APrivateFolderGoesWithItsKilledProcessAndNothingMadeUnderItsNameSince) {
    {
        const FolderChild child = StartFolderChild(false);
        ASSERT_GT(child.pid, 0);
        ASSERT_TRUE(QFileInfo(QFile::decodeName(child.folder)).isDir()) << child.folder.toStdString();
        KillFolderChild(child);
        EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QFile::decodeName(child.folder)); }, 10000))
            << "the killed process's folder stays";
    }
    {
        // The process removes its folder itself; someone makes one of the same name: the watcher
        // leaves that alone when the process ends.
        const FolderChild child = StartFolderChild(true);
        ASSERT_GT(child.pid, 0);
        const QString folder = QFile::decodeName(child.folder);
        ASSERT_FALSE(QFileInfo::exists(folder));
        ASSERT_TRUE(QDir().mkdir(folder));
        testutil::WriteFile(folder + "/theirs", "theirs");
        KillFolderChild(child);
        EXPECT_TRUE(WaitUntil([&] { return !SomeProcessNames(child.folder); }, 10000)) << "the watcher does not end";
        EXPECT_TRUE(QFileInfo::exists(folder + "/theirs")) << "the watcher removed a folder it did not make";
        QDir(folder).removeRecursively();
    }
}

TEST(FtpTestServer, RunsAsTheTestsUserOnLoopbackOnlyWithAPasswordOfItsOwn) {
    FtpTestServer a, b;
    ASSERT_TRUE(a.Start()) << a.Error().toStdString();
    ASSERT_TRUE(b.Start()) << b.Error().toStdString();
    EXPECT_EQ(EffectiveUid(a.Pid()), long(geteuid()));
    EXPECT_EQ(ListenersOn(a.Port()), QList<QByteArray>{"0100007F"}) << "127.0.0.1 and nothing else";
    EXPECT_TRUE(QFile::decodeName(a.HostPath({})).startsWith(QDir::tempPath() + '/'));

    EXPECT_EQ(a.Password().size(), 40);
    EXPECT_NE(a.Password(), b.Password());
    const QByteArray commandLine = ProcFile(a.Pid(), "cmdline"), environment = ProcFile(a.Pid(), "environ");
    ASSERT_TRUE(commandLine.contains("python3")) << "/proc shows the server";
    ASSERT_FALSE(environment.isEmpty());
    EXPECT_FALSE(commandLine.contains(a.Password())) << "other users can read a command line";
    EXPECT_FALSE(environment.contains(a.Password())) << "the user's other programs and root can read it";
    ASSERT_TRUE(a.PutFile("a.bin", "abc"));
    FtpClient client;
    ASSERT_TRUE(client.SetServer("127.0.0.1", a.User(), b.Password(), a.Port()));
    EXPECT_EQ(client.GetRemoteFileSize("a.bin"), 0) << "another server's password is refused";
    ASSERT_TRUE(client.SetServer("127.0.0.1", a.User(), a.Password(), a.Port()));
    EXPECT_EQ(client.GetRemoteFileSize("a.bin"), 3);
    EXPECT_TRUE(a.ProtocolLog().contains("PASS ******"));
    EXPECT_FALSE(a.ProtocolLog().contains(a.Password()));

    const uint16_t port = a.Port();
    a.Stop();
    EXPECT_TRUE(ListenersOn(port).isEmpty());
}

TEST(FtpTestServer, EndsWithTheProcessThatStartedItEvenWhenThatIsKilled) {
    QProcess holder;
    holder.start(testutil::RunDir() + QStringLiteral("/" FTP_SERVER_HOLDER), {});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return holder.canReadLine() || holder.state() == QProcess::NotRunning; }, 30000));
    const QByteArray line = holder.readLine().trimmed();
    const qsizetype space = line.indexOf(' ');
    ASSERT_GT(space, 0) << line.toStdString() << holder.readAllStandardError().toStdString();
    const auto port = uint16_t(line.left(space).toUInt());
    const QString folder = QFileInfo(QFile::decodeName(line.mid(space + 1))).path();  // above what it serves
    ASSERT_FALSE(ListenersOn(port).isEmpty());
    ASSERT_TRUE(QFileInfo(folder).isDir());

    holder.kill();  // SIGKILL: the holder cleans nothing up itself
    ASSERT_TRUE(holder.waitForFinished());
    EXPECT_TRUE(WaitUntil([&] { return ListenersOn(port).isEmpty(); }, 10000)) << "still listening on " << port;
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(folder); }, 10000)) << folder.toStdString();
}

TEST(TestEnvironment, RuntimeFolderIsMadeFreshAndPrivate) {
    testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", QString());
    QList<QByteArray> made;
    for (int i = 0; i < 2; ++i) {
        qunsetenv("XDG_RUNTIME_DIR");
        testutil::PrepareTestEnvironment();
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        struct stat st {};
        ASSERT_EQ(lstat(dir.constData(), &st), 0) << dir.toStdString();
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << "a folder, not a link to one";
        EXPECT_EQ(st.st_uid, geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        made << dir;
    }
    EXPECT_NE(made[0], made[1]) << "made fresh each time, never one that exists already";
}
