#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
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

TEST(InstanceLock, LivesInTheRuntimeFolderElseTmp) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray name = UniqueName("path/with slash");
    {
        RuntimeDirGuard env(dir.path());
        const QString path = InstanceLock::LockPath(name);
        EXPECT_EQ(QFileInfo(path).absolutePath(), dir.path());
        InstanceLock lock;
        ASSERT_TRUE(lock.Acquire(name));
        EXPECT_TRUE(lock.Held());
        EXPECT_TRUE(QFileInfo::exists(path));
    }
    {
        RuntimeDirGuard env(QString{});
        const QString path = InstanceLock::LockPath(name);
        EXPECT_TRUE(path.startsWith("/tmp/"));
        EXPECT_TRUE(path.contains(QString::number(getuid())));
        EXPECT_EQ(QFileInfo(path).absolutePath(), "/tmp");
        InstanceLock lock;
        ASSERT_TRUE(lock.Acquire(name));
        EXPECT_TRUE(lock.Held());
        lock.Release();
        QFile::remove(path);
    }
    {
        RuntimeDirGuard env(dir.path() + "/missing");
        EXPECT_TRUE(InstanceLock::LockPath(name).startsWith("/tmp/"));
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
