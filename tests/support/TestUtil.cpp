#include "TestUtil.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QSpontaneKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testutil {

QImage ShownPixels(QWidget* w) {
    QWidget* top = w->window();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QPoint at = w->mapTo(top, QPoint(0, 0));
    QScreen* screen = top->screen();
    if (!screen) return QImage();
    return screen->grabWindow(top->winId(), at.x(), at.y(), w->width(), w->height()).toImage();
}

QImage PixelsPaintedUnderneathToo(QWidget* w) {
    QWidget* top = w->window();
    std::vector<QWidget*> opaque;
    for (QWidget* child : top->findChildren<QWidget*>()) {
        if (child->testAttribute(Qt::WA_OpaquePaintEvent)) opaque.push_back(child);
    }
    for (QWidget* child : opaque) child->setAttribute(Qt::WA_OpaquePaintEvent, false);
    top->repaint();
    QImage shot = ShownPixels(w);
    for (QWidget* child : opaque) child->setAttribute(Qt::WA_OpaquePaintEvent, true);
    return shot;
}

QString RunDir() {
    const QString copy = qEnvironmentVariable("TARNWICK_TEST_RUN_DIR");
    return copy.isEmpty() ? QString::fromUtf8(TARNWICK_RUN_DIR) : copy;
}

QString SourceDir() {
    const QString copy = qEnvironmentVariable("TARNWICK_TEST_SOURCE_DIR");
    return copy.isEmpty() ? QString::fromUtf8(TARNWICK_SOURCE_DIR) : copy;
}

QString ArtefactDir() {
    QString dir = qEnvironmentVariable("TARNWICK_TEST_ARTEFACTS");
    if (dir.isEmpty()) dir = RunDir() + "/../test-artefacts";
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
}

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

namespace {

QPoint InTopLevel(QWidget* w, QPoint pos) {
    QCursor::setPos(w->mapToGlobal(pos));
    return w->mapTo(w->window(), pos);
}

}  // namespace

void SystemMouseMove(QWidget* w, QPoint pos) {
    QWindow* window = w->window()->windowHandle();
    QTest::mouseMove(window, InTopLevel(w, pos));
    QCoreApplication::processEvents();
}

bool SystemClose(QWidget* window) {
    QCloseEvent close;
    // As QTest delivers its events: sendEvent would take the mark of the window system off.
    QSpontaneKeyEvent::setSpontaneous(&close);
    QCoreApplication::instance()->notify(window, &close);
    return close.isAccepted();
}

void SystemDrag(QWidget* w, QPoint from, QPoint to, bool cancel) {
    QWindow* window = w->window()->windowHandle();
    QTimer::singleShot(0, window, [w, window, to, cancel] {
        const QPoint end = InTopLevel(w, to);
        QTest::mouseMove(window, end);
        if (cancel) QTest::keyClick(window, Qt::Key_Escape);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, end);
    });
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, InTopLevel(w, from));
    QCoreApplication::processEvents();
}

QByteArray RandomBytes(qsizetype size, quint32 seed) {
    QByteArray data(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < size; ++i) data[i] = char(gen.bounded(256));
    return data;
}

namespace {

// The folders this process made; they go when it ends normally (the watchers take them after a
// kill), but not with a forked child that exits: they are its parent's.
std::vector<std::string>& MadePrivateFolders() {
    static std::vector<std::string> folders;
    return folders;
}
pid_t g_privateFoldersOwner = 0;

void RemovePrivateFolders() {
    if (getpid() != g_privateFoldersOwner) return;
    std::error_code ignored;
    for (const std::string& dir : MadePrivateFolders()) std::filesystem::remove_all(dir, ignored);
}

// Starts a process that removes `folder` once this process has ended, however it ended: it reads
// a pipe whose writing end only this process holds (close-on-exec: no program started from here
// keeps it) and sees its end when the kernel closes it. It has a process group of its own and
// ignores the signals of a terminal or a runner, so that what ends the tests does not end it.
// It holds the folder as its working folder (its inode stays the folder's) and removes the name
// only while it still is that folder: one this process removed itself, and whatever someone
// made under the same name since, it leaves alone (scripts/run-folder.sh watches the same way).
bool WatchFolder(const std::string& folder) {
    struct stat made {};
    if (lstat(folder.c_str(), &made) != 0) return false;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    const std::string id = std::to_string(made.st_dev) + ':' + std::to_string(made.st_ino);
    static const char kScript[] =
        "[ \"$(stat -c %d:%i .)\" = \"$1\" ] || exit 0; "
        "trap '' HUP INT TERM QUIT; while read -r _; do :; done; cd /; "
        "[ \"$(stat -c %d:%i -- \"$0\" 2>/dev/null)\" = \"$1\" ] && exec rm -rf -- \"$0\"";
    const char* argv[] = {"/bin/sh", "-c", kScript, folder.c_str(), id.c_str(), nullptr};
    const char* envp[] = {"PATH=/usr/bin:/bin", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // It starts in the folder: it holds it from before this returns, so that its inode cannot
    // be given to another folder in between.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, "/bin/sh", &actions, &attr, const_cast<char**>(argv), const_cast<char**>(envp));
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return false;
    }
    // The writing end stays open for the rest of the process.
    return true;
}

}  // namespace

std::string PrivateFolder(const char* prefix, const char* under) {
    const char* tmp = under ? under : std::getenv("TMPDIR");
    std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + '/' + prefix + "-XXXXXX";
    if (!mkdtemp(dir.data())) return {};
    if (MadePrivateFolders().empty()) {
        g_privateFoldersOwner = getpid();
        std::atexit(RemovePrivateFolders);
    }
    MadePrivateFolders().push_back(dir);
    if (!WatchFolder(dir)) {
        std::filesystem::remove(dir);
        MadePrivateFolders().pop_back();
        return {};
    }
    return dir;
}

void PrepareTestEnvironment() {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The suite's own fonts: those scripts/install-deps installs and no other of the machine,
    // so that what a test measures and paints does not depend on what else the desktop has.
    // The programs the tests start inherit it.
    setenv("FONTCONFIG_FILE", QFile::encodeName(SourceDir() + QStringLiteral("/tests/support/fonts.conf")).constData(), 1);
    // One folder of this process for what it and the programs it starts keep: the runtime folder
    // when the session has none (a fixed name in a shared folder could be another user's) and the
    // temporary files, so that a killed test leaves none of them behind.
    const std::string mine = PrivateFolder("tarnwick-test");
    if (mine.empty()) return;  // Qt then warns and goes on without one
    const std::string tmp = mine + "/tmp";
    if (mkdir(tmp.c_str(), 0700) == 0) setenv("TMPDIR", tmp.c_str(), 1);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        const std::string runtime = mine + "/runtime";
        if (mkdir(runtime.c_str(), 0700) == 0) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    // What the programs of a test would keep in the user's folders (the X server's shader cache,
    // Qt's settings and caches) stays in the test's folder too.
    for (const auto& [variable, name] : {std::pair{"XDG_CACHE_HOME", "/cache"}, std::pair{"XDG_CONFIG_HOME", "/config"},
                                         std::pair{"XDG_DATA_HOME", "/data"}}) {
        const std::string folder = mine + name;
        if (mkdir(folder.c_str(), 0700) == 0) setenv(variable, folder.c_str(), 1);
    }
}

}  // namespace testutil
