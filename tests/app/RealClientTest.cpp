// The client program itself, as the build delivers it and as a user starts it: on a virtual X
// display, from a folder of its own whose cfg.htm names the stand-in server, the last user and
// the delivered password. The Enter key in the login dialog logs in; the main window then
// covers the screen with its bars.
#include "DevServer.h"
#include "ElfVersionNote.h"
#include "LoggedInClient.h"
#include "TestUtil.h"
#include "TiedProgram.h"
#include "VirtualDisplay.h"
#include "WireProtocol.h"
#include "XDisplayProbe.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <set>


using testutil::WaitUntil;

namespace {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 900;
constexpr unsigned long kReturnKey = 0xff0d;

// The screen of a virtual display started with a screen file: an XWD file that the server keeps
// current. Null when it cannot be read.
QImage ReadScreen(const QString& fbDir) {
    QFile file(fbDir + "/Xvfb_screen0");
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 100) return {};
    auto word = [&](int i) { return qFromBigEndian<quint32>(bytes.constData() + 4 * i); };
    const quint32 headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7);
    const quint32 bitsPerPixel = word(11), bytesPerLine = word(12), colours = word(19);
    const qint64 start = qint64(headerSize) + qint64(colours) * 12;
    if (bitsPerPixel != 32 || byteOrder != 0 || width == 0 || height == 0 ||
        start + qint64(bytesPerLine) * height > bytes.size()) {
        return {};
    }
    QImage image(int(width), int(height), QImage::Format_RGB32);
    for (int y = 0; y < int(height); ++y) {
        const auto* line = reinterpret_cast<const uchar*>(bytes.constData() + start + qint64(y) * bytesPerLine);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < int(width); ++x) out[x] = 0xFF000000u | qFromLittleEndian<quint32>(line + 4 * x);
    }
    return image;
}

// Share of the area that is not black (a window not painted yet shows the black root).
double PaintedShare(const QImage& image, const QRect& area) {
    qint64 painted = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) painted += (image.pixel(x, y) & 0xFFFFFF) != 0;
    }
    return area.isEmpty() ? 0.0 : double(painted) / double(qint64(area.width()) * area.height());
}

int DistinctColours(const QImage& image, const QRect& area) {
    std::set<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) colours.insert(image.pixel(x, y));
    }
    return int(colours.size());
}

// Stops a program this test started, and waits for it.
void Stop(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

}  // namespace

TEST(RealClient, CarriesTheFileVersionTheLauncherCompares) {
    const QString client = QStringLiteral(TARNWICK_CLIENT_PATH);
    EXPECT_EQ(QFileInfo(client).fileName(), QStringLiteral("Tarnwick"));
    EXPECT_EQ(ElfVersionNote::Read(client), QByteArray("1, 0, 1, 1"));
}

TEST(RealClient, LogsInOnAVirtualDisplayAndShowsTheMainWindowWithItsBars) {
    DataSet data;
    QString error;
    ASSERT_TRUE(LoggedInClient::LoadSampleData(&data, &error)) << error.toStdString();
    DevServer server(data);
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();

    // The client's own folder: the program and its source/ folder, with its own cfg.htm.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString exe = folder.filePath(QFileInfo(QStringLiteral(TARNWICK_CLIENT_PATH)).fileName());
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARNWICK_CLIENT_PATH), exe));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("source")));
    const QDir built(QStringLiteral(TARNWICK_RUN_DIR "/source"));
    for (const QString& name : built.entryList(QDir::Files)) {
        if (name != QLatin1String("cfg.htm")) ASSERT_TRUE(QFile::copy(built.filePath(name), folder.filePath("source/" + name)));
    }
    {
        QFile cfg(folder.filePath(QStringLiteral("source/cfg.htm")));
        ASSERT_TRUE(cfg.open(QIODevice::WriteOnly));
        cfg.write(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n[custom]\r\nDefaultPassword=517\r\nuser0=10001\r\n")
                      .arg(server.Port())
                      .toLatin1());
    }
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("runtime")));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // A display of its own, which keeps its screen in a file.
    VirtualDisplay display;
    VirtualDisplay::Options options;
    options.width = kScreenWidth;
    options.height = kScreenHeight;
    options.screenFile = true;
    std::string displayError;
    ASSERT_TRUE(display.Start(options, &displayError)) << displayError;
    const QString fbDir = QString::fromStdString(display.ScreenFolder());
    const QByteArray displayName = QByteArray::fromStdString(display.Display());

    QProcess client;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : display.Environment()) env.insert(QString::fromStdString(name), QString::fromStdString(value));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    client.setProcessEnvironment(env);
    client.setChildProcessModifier(tied::EndWithThisProcess());
    client.start(exe, {});
    ASSERT_TRUE(client.waitForStarted(5000));

    qputenv("XAUTHORITY", QFile::encodeName(QString::fromStdString(display.XAuthority())));
    XDisplayProbe probe;
    ASSERT_TRUE(probe.Open(displayName, &error)) << error.toStdString();

    // The login dialog opens first, smaller than the screen, and nothing is sent before the
    // user confirms.
    ASSERT_TRUE(WaitUntil([&] { return !probe.ViewableTopLevels().isEmpty(); }, 30000)) << "no window on show";
    const QRect login = probe.ViewableTopLevels().first();
    EXPECT_LT(login.width(), kScreenWidth);
    EXPECT_EQ(server.Clients().size(), 0) << "the client connects only when the user confirms";
    // The web page engine is not loaded to show the login dialog: it comes with the first page.
    {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(client.processId()));
        ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
        EXPECT_FALSE(maps.readAll().contains("libQt6WebEngineCore")) << "the engine was loaded at start";
    }
    // Painted: its background bitmap, clock, edits and buttons.
    QImage loginScreen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            loginScreen = ReadScreen(fbDir);
            const QRect area = login.intersected(loginScreen.rect());
            return !loginScreen.isNull() && PaintedShare(loginScreen, area) > 0.9 &&
                   DistinctColours(loginScreen, area) > 20;
        },
        30000))
        << "the login dialog was not painted";
    EXPECT_TRUE(loginScreen.copy(login).save(testutil::ArtefactDir() + "/real-login-dialog.png"));

    // Enter confirms: connect, answer the server's ask with 10001 and the delivered password.
    QDeadlineTimer nextPress(0);
    auto loggedIn = [&] {
        for (const auto& r : server.Records()) {
            if (r.disposition == DevServer::Disposition::LoginAccepted) return true;
        }
        if (nextPress.hasExpired() && client.state() == QProcess::Running) {
            probe.PressKey(kReturnKey);
            nextPress.setRemainingTime(1000);
        }
        return false;
    };
    ASSERT_TRUE(WaitUntil(loggedIn, 30000)) << "no login reached the server";
    const auto login10001 = server.WaitForCode(wire::MSG_LOGIN);
    ASSERT_TRUE(login10001);
    EXPECT_EQ(login10001->LoginNumber(), QByteArray("10001"));
    EXPECT_EQ(login10001->LoginPassword(), QByteArray("517"));

    // The main window fills the screen (there is no task bar here).
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QList<QRect> shown = probe.ViewableTopLevels();
            return shown.contains(QRect(0, 0, kScreenWidth, kScreenHeight));
        },
        30000))
        << "the main window did not open over the screen";
    // Its bars are painted: the launcher's buttons across the top and the status bar's texts
    // along the bottom, over a plain module area between them.
    QImage screen;
    ASSERT_TRUE(WaitUntil(
        [&] {
            screen = ReadScreen(fbDir);
            return !screen.isNull() && PaintedShare(screen, screen.rect()) > 0.9 &&
                   DistinctColours(screen, QRect(0, 0, 640, 77)) > 20 &&
                   DistinctColours(screen, QRect(0, kScreenHeight - 29, kScreenWidth, 29)) > 5;
        },
        30000));
    EXPECT_TRUE(screen.save(testutil::ArtefactDir() + "/real-main-window.png"));
    EXPECT_EQ(client.state(), QProcess::Running);
    EXPECT_EQ(server.Clients().size(), 1);

    probe.Close();
    Stop(client);
    display.Stop();
}
