// Dlg_Date's calendar on a clerk's desktop: a real X display (Xvfb) whose windows a window
// manager (openbox) frames and places. The outer test starts both and runs this program's inner
// test there on Qt's xcb platform; the inner test opens the calendar and reads the X server's own
// screen: the picker is where the client thinks it is, and the calendar, in Chinese, lies right
// under it with the right edges meeting.
#include "Dlg_Date.h"

#include "DateTimeCtrl.h"
#include "Gbk.h"
#include "PickerCalendar.h"
#include "SkinFixture.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/prctl.h>

namespace {

constexpr const char* kDateOnXVariable = "TARNWICK_DATE_CALENDAR_ON_X";

// The share of `part`'s pixels that `screen` shows at `at`, over the rows above `rows`.
double ScreenShowsShare(const QImage& screen, const QImage& part, QPoint at, int rows) {
    qint64 same = 0, all = 0;
    for (int y = 0; y < rows && y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QPoint p = at + QPoint(x, y);
            if (!screen.rect().contains(p)) continue;
            ++all;
            same += (screen.pixel(p) & 0xFFFFFF) == (part.pixel(x, y) & 0xFFFFFF) ? 1 : 0;
        }
    }
    return all == 0 ? 0.0 : double(same) / double(all);
}

QImage ScreenNow() {
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The programs this test starts end with it, however it ends.
void EndWithDateTest(QProcess& process) {
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

void StopDateTestProgram(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

using DateCalendarOnX = SkinFixture;

}  // namespace

// Runs only inside the outer test, on its display.
TEST_F(DateCalendarOnX, InnerTheCalendarOpensRightAlignedUnderThePicker) {
    if (qEnvironmentVariableIsEmpty(kDateOnXVariable)) GTEST_SKIP() << "runs on the outer test's display";
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        QWidget* window = d.GetWidget();
        // The window manager has framed, placed and activated the dialog, and the screen shows
        // it where the client thinks it is.
        ASSERT_TRUE(testutil::WaitUntil([&] { return window->isActiveWindow(); }, 10000)) << "never activated";
        const QImage drawn = SkinFixture::Grab(window);
        ASSERT_TRUE(testutil::WaitUntil(
            [&] { return ScreenShowsShare(ScreenNow(), drawn, window->mapToGlobal(QPoint(0, 0)), drawn.height()) > 0.95; },
            10000))
            << "the screen does not show the dialog where the client has it";

        auto* picker = d.GetDlgItemAs<DateTimeCtrl>(1013);
        ASSERT_NE(picker, nullptr);
        const QWidget* edit = picker->GetWidget();
        const QRect pickerOnScreen(edit->mapToGlobal(QPoint(0, 0)), edit->size());
        QWidget* popup = testutil::OpenCalendar(*picker);
        ASSERT_NE(popup, nullptr) << "the drop button opens the calendar";
        const QImage calendarDrawn = SkinFixture::Grab(popup);
        QImage screen;
        ASSERT_TRUE(testutil::WaitUntil(
            [&] {
                screen = ScreenNow();
                return ScreenShowsShare(screen, calendarDrawn, popup->geometry().topLeft(), calendarDrawn.height()) > 0.95;
            },
            10000))
            << "the screen does not show the calendar where the client put it";
        const QRect dialogOnScreen(window->mapToGlobal(QPoint(0, 0)), window->size());
        const QRect shown = (dialogOnScreen | popup->geometry()).adjusted(-10, -10, 10, 10) & screen.rect();
        screen.copy(shown).save(QDir(testutil::ArtefactDir()).filePath(QStringLiteral("Dlg_Date-calendar-on-x.png")));

        // The screen shows the dialog, and so the picker, where the client has them, and the
        // calendar where the client put it: right under the picker, the right edges meeting.
        EXPECT_EQ(popup->geometry().right(), pickerOnScreen.right());
        EXPECT_EQ(popup->geometry().top(), pickerOnScreen.bottom());
        EXPECT_EQ(testutil::ReadCalendar(*popup).month, QStringLiteral("六月"));
        EXPECT_TRUE(testutil::CloseCalendar(*popup));
        d.EndDialog(IDCANCEL);
    });
    Dlg_Date dlg;
    dlg.m_title = testutil::Gbk("请选择日期");
    dlg.m_date = QDateTime(QDate(2024, 6, 18), QTime(9, 0, 0));
    dlg.DoModal();
}

TEST(DateCalendarOnXDisplay, TheCalendarOpensRightAlignedUnderThePickerWithAWindowManager) {
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
    ASSERT_FALSE(xvfb.isEmpty()) << "Xvfb (Debian package xvfb)";
    ASSERT_FALSE(openbox.isEmpty()) << "openbox (Debian package openbox)";
    ASSERT_FALSE(xprop.isEmpty()) << "xprop (Debian package x11-utils)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A display of its own: the server picks a free number and writes it to fd 3.
    const QString numberFile = folder.filePath(QStringLiteral("display"));
    QProcess display;
    EndWithDateTest(display);
    display.start(QStringLiteral("/bin/sh"),
                  {QStringLiteral("-c"),
                   QStringLiteral("exec \"$0\" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>\"$1\""), xvfb,
                   numberFile});
    ASSERT_TRUE(display.waitForStarted(5000));
    QByteArray number;
    ASSERT_TRUE(testutil::WaitUntil(
        [&] {
            QFile f(numberFile);
            if (f.open(QIODevice::ReadOnly)) number = f.readAll().trimmed();
            return !number.isEmpty();
        },
        15000))
        << "the virtual display did not start";

    // Everything the programs write for themselves stays in the test's folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(number));
    env.insert(QStringLiteral("HOME"), folder.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    QProcess manager;
    EndWithDateTest(manager);
    manager.setProcessEnvironment(env);
    manager.setProcessChannelMode(QProcess::MergedChannels);
    manager.start(openbox, {QStringLiteral("--sm-disable")});
    ASSERT_TRUE(manager.waitForStarted(5000));
    // The manager is at work once it names its check window on the root.
    ASSERT_TRUE(testutil::WaitUntil(
        [&] {
            QProcess ask;
            ask.setProcessEnvironment(env);
            ask.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
            return ask.waitForFinished(5000) && ask.readAllStandardOutput().contains("window id");
        },
        15000))
        << "openbox did not start: " << manager.readAll().toStdString();

    QProcess inner;
    EndWithDateTest(inner);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(kDateOnXVariable), QStringLiteral("1"));
    inner.setProcessEnvironment(env);
    inner.setProcessChannelMode(QProcess::MergedChannels);
    inner.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DateCalendarOnX.InnerTheCalendarOpensRightAlignedUnderThePicker")});
    ASSERT_TRUE(inner.waitForStarted(5000));
    const bool finished = inner.waitForFinished(120000);
    const QByteArray output = inner.readAll();
    EXPECT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(inner.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the inner test ran, not skipped: " << output.toStdString();
    StopDateTestProgram(inner);
    StopDateTestProgram(manager);
    StopDateTestProgram(display);
}
