#include "InstanceLock.h"
#include "TestUtil.h"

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

using testutil::EnvGuard;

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
    EnvGuard tmpEnv("TMPDIR", tmp.path());
    const QByteArray name = UniqueName("path/with slash");
    EnvGuard env("XDG_RUNTIME_DIR", dir.path());
    const QString path = InstanceLock::LockPath(name);
    EXPECT_EQ(QFileInfo(path).absolutePath(), dir.path());
    InstanceLock lock;
    ASSERT_TRUE(lock.Acquire(name));
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(QFileInfo::exists(path));
}

// Where the lock goes, for a case of what is planted.
enum class LockIn { Runtime, Mine, Cache, Nowhere };

// The runtime folder is used only when it is the user's own (a folder, owned, mode 0700); else
// the lock goes to a folder of the user's own in the temporary folder, and where that one was
// made by somebody else or opened to others, to one in the user's cache folder; where that one
// is not the user's own either, the client runs without the lock. Nobody else can make the file
// or hold it, and nothing another user plants stops the client or switches the lock off.
TEST(InstanceLock, KeptOnlyInAFolderOfTheUsersOwn) {
    struct Case {
        const char* what;
        Planted runtime;  // what XDG_RUNTIME_DIR names (None: unset)
        Planted mine;     // what is at $TMPDIR/tarnwick-<uid> before the client starts
        Planted cache;    // what is at $XDG_CACHE_HOME/tarnwick-lock before the client starts
        LockIn in;
    };
    const Case cases[] = {
        {"no runtime folder", Planted::None, Planted::None, Planted::None, LockIn::Mine},
        {"runtime folder open to all", Planted::OurFolderOpenToAll, Planted::None, Planted::None, LockIn::Mine},
        {"runtime folder readable by all", Planted::OurFolderReadable, Planted::None, Planted::None, LockIn::Mine},
        {"runtime folder a link", Planted::LinkToOurFolder, Planted::None, Planted::None, LockIn::Mine},
        {"runtime folder shared, another's lock file in it", Planted::StickyWithForeignFile, Planted::None, Planted::None, LockIn::Mine},
        {"runtime folder another user's", Planted::OtherUsersFolder, Planted::None, Planted::None, LockIn::Mine},
        {"own folder made by another user", Planted::None, Planted::OtherUsersFolder, Planted::None, LockIn::Cache},
        {"own folder open to all", Planted::None, Planted::OurFolderOpenToAll, Planted::None, LockIn::Cache},
        {"own folder a link", Planted::None, Planted::LinkToOurFolder, Planted::None, LockIn::Cache},
        {"own folder shared, another's lock file in it", Planted::None, Planted::StickyWithForeignFile, Planted::None, LockIn::Cache},
        {"own folder another user's, cache folder too", Planted::None, Planted::OtherUsersFolder, Planted::OtherUsersFolder, LockIn::Nowhere},
        {"own folder open to all, cache folder a link", Planted::None, Planted::OurFolderOpenToAll, Planted::LinkToOurFolder, LockIn::Nowhere},
        {"own folder a link, cache folder readable by all", Planted::None, Planted::LinkToOurFolder, Planted::OurFolderReadable, LockIn::Nowhere},
    };
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir tmp;
        ASSERT_TRUE(tmp.isValid());
        const QString runtime = tmp.filePath(QStringLiteral("runtime"));
        const QString mine = tmp.path() + QStringLiteral("/tarnwick-") + QString::number(geteuid());
        const QString cacheHome = tmp.filePath(QStringLiteral("cache"));
        const QString cache = cacheHome + QStringLiteral("/tarnwick-lock");
        ASSERT_EQ(mkdir(QFile::encodeName(cacheHome).constData(), 0700), 0);
        if (!PlantLockFolder(runtime, c.runtime) || !PlantLockFolder(mine, c.mine) || !PlantLockFolder(cache, c.cache)) {
            ASSERT_NE(geteuid(), 0u) << "root plants every case";
            continue;  // another user's folder: only root can make one here
        }
        ++tried;
        EnvGuard tmpEnv("TMPDIR", tmp.path());
        EnvGuard cacheEnv("XDG_CACHE_HOME", cacheHome);
        EnvGuard env("XDG_RUNTIME_DIR", c.runtime == Planted::None ? QString() : runtime);
        const QByteArray name = QByteArray("IF_KORVEL_SYS_MAIN_MUTEX");
        const QString path = InstanceLock::LockPath(name);
        InstanceLock lock;
        EXPECT_TRUE(lock.Acquire(name)) << "the client ends at once";
        EXPECT_EQ(lock.Held(), c.in != LockIn::Nowhere);
        const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
        EXPECT_EQ(folder == runtime, c.in == LockIn::Runtime) << path.toStdString();
        EXPECT_EQ(folder == mine, c.in == LockIn::Mine) << path.toStdString();
        EXPECT_EQ(folder == cache, c.in == LockIn::Cache) << path.toStdString();
        EXPECT_EQ(path.isEmpty(), c.in == LockIn::Nowhere) << path.toStdString();
        if (c.in == LockIn::Mine || c.in == LockIn::Cache) {
            struct stat st {};
            ASSERT_EQ(lstat(QFile::encodeName(folder).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, geteuid());
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            EXPECT_TRUE(QFileInfo::exists(path));
        }
        lock.Release();
    }
    EXPECT_GE(tried, 10);
}

// With the temporary folder's name taken by another user (as root, a folder of "nobody"; else
// one of ours opened to all), the lock is in .cache of the home when XDG_CACHE_HOME is unset, and
// a second instance, another process, finds it there held.
TEST(InstanceLock, ATakenTemporaryNameStillLocksOutASecondInstance) {
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString mine = tmp.path() + QStringLiteral("/tarnwick-") + QString::number(geteuid());
    ASSERT_TRUE(PlantLockFolder(mine, geteuid() == 0 ? Planted::OtherUsersFolder : Planted::OurFolderOpenToAll));
    const QString home = tmp.filePath(QStringLiteral("home"));
    ASSERT_EQ(mkdir(QFile::encodeName(home).constData(), 0700), 0);
    EnvGuard tmpEnv("TMPDIR", tmp.path());
    EnvGuard runtimeEnv("XDG_RUNTIME_DIR", QString());
    EnvGuard cacheEnv("XDG_CACHE_HOME", QString());
    EnvGuard homeEnv("HOME", home);

    const QByteArray name = UniqueName("taken");
    EXPECT_EQ(InstanceLock::LockPath(name), home + QStringLiteral("/.cache/tarnwick-lock/") + QString::fromLatin1(name) + ".lock");
    InstanceLock first;
    ASSERT_TRUE(first.Acquire(name));
    ASSERT_TRUE(first.Held());
    // In another process: held there; once the first lets go, taken.
    for (const bool released : {false, true}) {
        if (released) first.Release();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            InstanceLock second;
            const bool ok = second.Acquire(name);
            _exit(!ok ? 2 : second.Held() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), released ? 1 : 0) << "0: not held, 1: held, 2: Acquire failed";
    }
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
