#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <utility>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A name of this test run only, so parallel runs never meet.
QByteArray UniqueName(const char* tag) {
    return QByteArray("TARNWICK_TEST_") + tag + '_' + QByteArray::number(getpid());
}

// Removes the lock file when the test ends.
struct LockFileCleanup {
    explicit LockFileCleanup(QByteArray n) : name(std::move(n)) {}
    ~LockFileCleanup() { QFile::remove(InstanceLock::LockPath(name)); }
    QByteArray name;
};

// Kills a forked child that is still running when the test ends, however it ends.
struct ChildGuard {
    explicit ChildGuard(pid_t p) : pid(p) {}
    ~ChildGuard() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    pid_t pid;
};

// Points XDG_RUNTIME_DIR at a private folder for one test, then puts it back.
class RuntimeDirGuard {
public:
    explicit RuntimeDirGuard(const QString& dir) : m_old(qgetenv("XDG_RUNTIME_DIR")), m_had(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        if (dir.isNull()) qunsetenv("XDG_RUNTIME_DIR"); else qputenv("XDG_RUNTIME_DIR", dir.toLocal8Bit());
    }
    ~RuntimeDirGuard() {
        if (m_had) qputenv("XDG_RUNTIME_DIR", m_old); else qunsetenv("XDG_RUNTIME_DIR");
    }
private:
    QByteArray m_old;
    bool m_had;
};

}  // namespace

TEST(InstanceLock, SecondHolderRunsWithoutTheLock) {
    const QByteArray name = UniqueName("two");
    LockFileCleanup cleanup(name);
    InstanceLock first, second;
    ASSERT_TRUE(first.Acquire(name));
    EXPECT_TRUE(first.Held());
    // The second instance still starts: Acquire succeeds without holding anything.
    EXPECT_TRUE(second.Acquire(name));
    EXPECT_FALSE(second.Held());
    first.Release();
    EXPECT_FALSE(first.Held());
    EXPECT_TRUE(second.Acquire(name));
    EXPECT_TRUE(second.Held());
}

TEST(InstanceLock, DestructorReleasesAndNamesAreIndependent) {
    const QByteArray a = UniqueName("a"), b = UniqueName("b");
    LockFileCleanup ca(a), cb(b);
    {
        InstanceLock la, lb;
        ASSERT_TRUE(la.Acquire(a));
        ASSERT_TRUE(lb.Acquire(b));
        EXPECT_TRUE(la.Held());
        EXPECT_TRUE(lb.Held());
    }
    InstanceLock again;
    ASSERT_TRUE(again.Acquire(a));
    EXPECT_TRUE(again.Held());
}

// Points TMPDIR at a folder for one test, then puts it back.
class TmpDirGuard {
public:
    explicit TmpDirGuard(const QString& dir) : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(dir));
    }
    ~TmpDirGuard() {
        if (m_had) qputenv("TMPDIR", m_old); else qunsetenv("TMPDIR");
    }
private:
    QByteArray m_old;
    bool m_had;
};

// What another local user could have made: a folder of that user (made here as root and given to
// "nobody"; as another user the test cannot), or one of ours opened to others.
enum class Planted { None, OurFolderOpenToAll, OurFolderReadable, LinkToOurFolder, StickyWithForeignFile, OtherUsersFolder };

constexpr uid_t kNobody = 65534;

// Makes `path` as the case says; false when this user cannot make it (not root).
bool PlantLockFolder(const QString& path, Planted how) {
    const QByteArray p = QFile::encodeName(path);
    switch (how) {
        case Planted::None:
            return true;
        case Planted::OurFolderOpenToAll:
            return mkdir(p.constData(), 0700) == 0 && chmod(p.constData(), 0777) == 0;
        case Planted::OurFolderReadable:
            return mkdir(p.constData(), 0755) == 0;
        case Planted::LinkToOurFolder:
            return mkdir((p + ".real").constData(), 0700) == 0 && symlink((p + ".real").constData(), p.constData()) == 0;
        case Planted::StickyWithForeignFile: {
            // A shared folder such as /tmp, with a lock file its maker keeps to itself.
            if (mkdir(p.constData(), 0700) != 0 || chmod(p.constData(), 01777) != 0) return false;
            const QByteArray file = p + '/' + QByteArray("IF_KORVEL_SYS_MAIN_MUTEX.lock");
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0400);
            if (fd < 0) return false;
            ::close(fd);
            return geteuid() != 0 || chown(file.constData(), kNobody, kNobody) == 0;
        }
        case Planted::OtherUsersFolder:
            if (geteuid() != 0) return false;
            return mkdir(p.constData(), 0700) == 0 && chown(p.constData(), kNobody, kNobody) == 0;
    }
    return false;
}

TEST(InstanceLock, LivesInTheRuntimeFolderWhenItIsTheUsersOwn) {
    QTemporaryDir dir, tmp;
    ASSERT_TRUE(dir.isValid() && tmp.isValid());
    TmpDirGuard tmpEnv(tmp.path());
    const QByteArray name = UniqueName("path/with slash");
    RuntimeDirGuard env(dir.path());
    const QString path = InstanceLock::LockPath(name);
    EXPECT_EQ(QFileInfo(path).absolutePath(), dir.path());
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(name));
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(QFileInfo::exists(path));
}

// The runtime folder is used only when it is the user's own (a folder, owned, mode 0700); else
// the lock goes to a folder of the user's own in the temporary folder, and where that one was
// made by somebody else or opened to others, the client runs without the lock: nobody else can
// make the file or hold it, and nothing another user plants stops the client.
TEST(InstanceLock, KeptOnlyInAFolderOfTheUsersOwn) {
    struct Case {
        const char* what;
        Planted runtime;  // what XDG_RUNTIME_DIR names (None: unset)
        Planted mine;     // what is at $TMPDIR/tarnwick-<uid> before the client starts
        bool inRuntime;   // the lock is in the runtime folder
        bool inMine;      // the lock is in $TMPDIR/tarnwick-<uid>
    };
    const Case cases[] = {
        {"no runtime folder", Planted::None, Planted::None, false, true},
        {"runtime folder open to all", Planted::OurFolderOpenToAll, Planted::None, false, true},
        {"runtime folder readable by all", Planted::OurFolderReadable, Planted::None, false, true},
        {"runtime folder a link", Planted::LinkToOurFolder, Planted::None, false, true},
        {"runtime folder shared, another's lock file in it", Planted::StickyWithForeignFile, Planted::None, false, true},
        {"runtime folder another user's", Planted::OtherUsersFolder, Planted::None, false, true},
        {"own folder made by another user", Planted::None, Planted::OtherUsersFolder, false, false},
        {"own folder open to all", Planted::None, Planted::OurFolderOpenToAll, false, false},
        {"own folder a link", Planted::None, Planted::LinkToOurFolder, false, false},
        {"own folder shared, another's lock file in it", Planted::None, Planted::StickyWithForeignFile, false, false},
    };
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString runtime = tmp.filePath(QStringLiteral("runtime"));
        const QString mine = tmp.path() + QStringLiteral("/tarnwick-") + QString::number(geteuid());
        if (!PlantLockFolder(runtime, c.runtime) || !PlantLockFolder(mine, c.mine)) {
            ASSERT_NE(geteuid(), 0u) << "root plants every case";
            continue;  // another user's folder: only root can make one here
        }
        ++tried;
        TmpDirGuard tmpEnv(tmp.path());
        RuntimeDirGuard env(c.runtime == Planted::None ? QString() : runtime);
        const QByteArray name = QByteArray("IF_KORVEL_SYS_MAIN_MUTEX");
        const QString path = InstanceLock::LockPath(name);
        InstanceLock lock;
        EXPECT_TRUE(lock.Acquire(name)) << "the client ends at once";
        EXPECT_EQ(lock.Held(), c.inRuntime || c.inMine);
        EXPECT_EQ(!path.isEmpty() && QFileInfo(path).absolutePath() == runtime, c.inRuntime) << path.toStdString();
        EXPECT_EQ(!path.isEmpty() && QFileInfo(path).absolutePath() == mine, c.inMine) << path.toStdString();
        if (c.inMine) {
            struct stat st {};
            ASSERT_EQ(lstat(QFile::encodeName(mine).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, geteuid());
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        }
        lock.Release();
    }
    EXPECT_GE(tried, 7);
}

TEST(InstanceLock, FailsOnlyWhenTheLockCannotBeMade) {
    InstanceLock lock;
    EXPECT_FALSE(lock.Acquire(QByteArray()));
    EXPECT_FALSE(lock.Acquire(QByteArray(300, 'x')));  // longer than a file name may be
    EXPECT_FALSE(lock.Held());
}

TEST(InstanceLock, AnotherProcessSeesTheLockHeld) {
    const QByteArray name = UniqueName("fork");
    LockFileCleanup cleanup(name);
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(name));
    ASSERT_TRUE(lock.Held());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        InstanceLock other;
        const bool ok = other.Acquire(name);
        _exit(!ok ? 2 : other.Held() ? 3 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: Acquire failed, 3: the child took a held lock";
}

TEST(InstanceLock, ACrashedHolderFreesTheLock) {
    const QByteArray name = UniqueName("crash");
    LockFileCleanup cleanup(name);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        InstanceLock held;
        const char c = held.Acquire(name) && held.Held() ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        for (;;) pause();  // hold it until killed
    }
    ChildGuard guard(child);
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    EXPECT_EQ(c, 'y');

    InstanceLock mine;
    EXPECT_TRUE(mine.Acquire(name));
    EXPECT_FALSE(mine.Held());

    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    guard.pid = 0;
    EXPECT_TRUE(WIFSIGNALED(status));

    EXPECT_TRUE(mine.Acquire(name));
    EXPECT_TRUE(mine.Held());
}
