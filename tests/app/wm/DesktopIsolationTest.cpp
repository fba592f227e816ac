// The suite's desktop is its own and leaves nothing behind: a display number far above people's,
// reachable only with its cookie and not over a socket file under /tmp; and when the process that
// owns it ends by a signal (a kill that no clean-up of its own survives), no display server, no
// window manager, no socket and no folder of it stay.
#include "ProcessTable.h"
#include "TestUtil.h"
#include "VirtualDesktop.h"
#include "XDisplayProbe.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryFile>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using testutil::RunningProgram;
using testutil::UnixSocketOpen;
using testutil::WaitUntil;

// Connects a probe to `display` with the cookies of `xauthority` (this process's XAUTHORITY is
// put back after).
bool DesktopOpensWith(const QByteArray& display, const QByteArray& xauthority) {
    const QByteArray saved = qgetenv("XAUTHORITY");
    qputenv("XAUTHORITY", xauthority);
    XDisplayProbe probe;
    QString error;
    const bool opened = probe.Open(display, &error);
    probe.Close();
    qputenv("XAUTHORITY", saved);
    return opened;
}

class DesktopOwnerEnds : public ::testing::TestWithParam<int> {};

TEST_P(DesktopOwnerEnds, LeavesNoServerSocketOrFolder) {
    QProcess owner;
    owner.start(QStringLiteral(DESKTOP_HOLDER), {});
    ASSERT_TRUE(owner.waitForStarted());
    ASSERT_TRUE(WaitUntil([&] { return owner.canReadLine() || owner.state() == QProcess::NotRunning; }, 60000));
    const QList<QByteArray> fields = owner.readLine().trimmed().split(' ');
    ASSERT_EQ(fields.size(), 4) << owner.readAllStandardError().toStdString();
    const QByteArray display = fields[0];
    const int xvfb = fields[1].toInt(), openbox = fields[2].toInt();
    const QByteArray folder = fields[3];
    const QByteArray number = display.mid(1);

    // Its own: a number far above people's displays, no socket file or lock under /tmp, a
    // private folder, and only a client with its cookie gets in.
    EXPECT_GE(number.toInt(), VirtualDisplay::kLowestNumber);
    EXPECT_EQ(RunningProgram(xvfb), "Xvfb");
    EXPECT_EQ(RunningProgram(openbox), "openbox");
    EXPECT_TRUE(UnixSocketOpen("@/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(UnixSocketOpen("/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X" + number + "-lock"));
    struct stat st {};
    ASSERT_EQ(lstat(folder.constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    QTemporaryFile noCookie;
    ASSERT_TRUE(noCookie.open());
    EXPECT_FALSE(DesktopOpensWith(display, QFile::encodeName(noCookie.fileName()))) << "opened without the cookie";
    EXPECT_TRUE(DesktopOpensWith(display, folder + "/Xauthority"));

    ASSERT_EQ(::kill(pid_t(owner.processId()), GetParam()), 0);
    ASSERT_TRUE(owner.waitForFinished(10000));
    EXPECT_EQ(owner.exitStatus(), QProcess::CrashExit) << "ended by the signal, not by a clean-up of its own";

    EXPECT_TRUE(WaitUntil([&] { return RunningProgram(xvfb).isEmpty(); }, 10000)) << "Xvfb still runs";
    EXPECT_TRUE(WaitUntil([&] { return RunningProgram(openbox).isEmpty(); }, 10000)) << "openbox still runs";
    EXPECT_TRUE(WaitUntil([&] { return !UnixSocketOpen("@/tmp/.X11-unix/X" + number); }, 10000));
    EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QFile::decodeName(folder)); }, 10000)) << folder.toStdString();
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X11-unix/X" + number));
    EXPECT_FALSE(QFileInfo::exists("/tmp/.X" + number + "-lock"));
}

INSTANTIATE_TEST_SUITE_P(Signals, DesktopOwnerEnds, ::testing::Values(SIGKILL, SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGKILL ? "Kill" : info.param == SIGTERM ? "Term" : "Interrupt");
                         });

}  // namespace
