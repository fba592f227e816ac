// The embedded web view on a display without a graphics card (Xvfb, as a virtual machine or a
// remote desktop gives): once the staff detail page of 人事档案 → 基本信息 has shown its page,
// the launcher bar and the status bar still show the skin's colours on the screen, read from
// the display server as a user at that screen sees them.
#include "CWebBrowser2.h"
#include "CWnd_RSDA.h"
#include "ModuleTest.h"
#include "RSDA_StaffList.h"
#include "ResultSetBuilder.h"
#include "TestUtil.h"
#include "VirtualDesktop.h"
#include "WebEngineSupport.h"
#include "XDisplayProbe.h"

#include <QHash>
#include <QSignalSpy>
#include <QWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testutil::WaitUntil;

// A loopback port that nothing listens on: one the system handed out and that was given back.
quint16 ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    quint16 port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0) {
        port = ntohs(a.sin_port);
    }
    close(s);
    return port;
}

// What a part of the screen shows, told apart as a user tells it.
struct ScreenLook {
    bool read = false;
    QRgb common = 0;         // the colour most pixels have
    double black = 0;        // the share of pure black pixels
    int colours = 0;         // distinct colours
    int dark = 0;            // pixels as dark as a page's text
};

ScreenLook LookOf(const QImage& shot) {
    ScreenLook look;
    if (shot.isNull()) return look;
    look.read = true;
    QHash<QRgb, int> counts;
    int blacks = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QRgb p = shot.pixel(x, y) & 0xffffff;
            ++counts[p];
            blacks += p == 0 ? 1 : 0;
            look.dark += qGray(p) < 96 ? 1 : 0;
        }
    }
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            look.common = it.key();
        }
    }
    look.black = double(blacks) / double(shot.width() * shot.height());
    look.colours = int(counts.size());
    return look;
}

class WebViewPaintTest : public ModuleTest {
protected:
    WebViewPaintTest() : ModuleTest(CWnd_RSDA::Table()) {}

    void SetUp() override {
        ModuleTest::SetUp();
        if (HasFatalFailure()) return;
        QString error;
        ASSERT_TRUE(probe.Open(qgetenv("DISPLAY"), &error)) << error.toStdString();
    }
    void TearDown() override {
        probe.Close();
        ModuleTest::TearDown();
    }
    // What the screen shows where `w` lies (its part on the screen).
    ScreenLook OnScreen(QWidget* w) {
        QCoreApplication::processEvents();
        const QRect screen(0, 0, VirtualDesktop::kWidth, VirtualDesktop::kHeight);
        return LookOf(probe.ScreenPixels(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersected(screen)));
    }

    XDisplayProbe probe;
};

}  // namespace

TEST_F(WebViewPaintTest, TheBarsKeepTheSkinsColoursBesideTheShownPage) {
    ASSERT_TRUE(WebBrowser::HasViewFactory()) << "the suite installs the client's page engine";
    // A detail address on a port nobody listens on: the engine shows its own error page.
    const quint16 closedPort = ClosedPort();
    ASSERT_NE(closedPort, 0);
    const QString address = QStringLiteral("http://127.0.0.1:%1/rsda/yg_detail.aspx").arg(closedPort);
    client.Server().SetHandler(RSDA_StaffList::MSG_STAFF_DETAIL, [address](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"地址"}).AddRow({address}));
    });

    auto* roster = ShowPage<RSDA_StaffList>(RSDA_StaffList::kFunctionId);
    ASSERT_NE(roster, nullptr);
    QWidget* launcher = client.MainWnd().GetLauncher().GetWidget();
    QWidget* status = client.MainWnd().GetStatusBar().GetWidget();
    ScreenLook launcherBefore, statusBefore;
    ASSERT_TRUE(WaitUntil(
        [&] {
            launcherBefore = OnScreen(launcher);
            statusBefore = OnScreen(status);
            return launcherBefore.read && statusBefore.read && launcherBefore.colours > 1 && statusBefore.colours > 1;
        },
        10000))
        << "the bars are not on the screen";

    HTREEITEM dept = FindTreeItem(roster->Tree(), QStringLiteral("营业所"));
    ASSERT_NE(dept, nullptr);
    ClickTreeItem(roster->Tree(), dept);
    ASSERT_TRUE(WaitIdle());
    ASSERT_GT(roster->List().GetItemCount(), 0);
    ClickRow(roster->List(), 0);
    ASSERT_TRUE(WaitIdle());
    WebPageView* view = roster->Browser().View();
    ASSERT_NE(view, nullptr) << "the engine made no view";
    QWidget* engine = nullptr;
    for (QWidget* child : view->findChildren<QWidget*>()) {
        if (qstrcmp(child->metaObject()->className(), "QWebEngineView") == 0) engine = child;
    }
    ASSERT_NE(engine, nullptr);
    QSignalSpy finished(engine, SIGNAL(loadFinished(bool)));
    ASSERT_TRUE(WaitUntil([&] { return finished.count() > 0; }, 60000)) << "the page never finished";
    // The engine's page is on the screen: its heading's dark text on its white.
    const auto saveScreen = [&] {
        probe.ScreenPixels(QRect(client.MainWnd().GetWidget()->frameGeometry()))
            .save(testutil::ArtefactDir() + QStringLiteral("/web-view-beside-the-bars.png"));
    };
    if (!WaitUntil([&] { return OnScreen(view).dark > 300; }, 30000)) {
        saveScreen();
        FAIL() << "the page is not on the screen";
    }

    // The window holding the view is still drawn as a raster window, as a display without a
    // graphics card can draw it; the engine's OpenGL path would have made it an OpenGL window.
    QWindow* mainWindow = client.MainWnd().GetWidget()->window()->windowHandle();
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(mainWindow->surfaceType(), QSurface::RasterSurface);

    // The bars painted again after it, as every later change paints them.
    launcher->update();
    status->update();
    ScreenLook launcherAfter, statusAfter;
    const auto asBefore = [&] {
        launcherAfter = OnScreen(launcher);
        statusAfter = OnScreen(status);
        return launcherAfter.common == launcherBefore.common && statusAfter.common == statusBefore.common &&
               launcherAfter.black <= launcherBefore.black + 0.05 && statusAfter.black <= statusBefore.black + 0.05;
    };
    EXPECT_TRUE(WaitUntil(asBefore, 10000))
        << "launcher bar: most pixels " << std::hex << launcherAfter.common << " (was " << launcherBefore.common
        << "), black " << launcherAfter.black << "; status bar: most pixels " << statusAfter.common << " (was "
        << statusBefore.common << "), black " << statusAfter.black;
    saveScreen();
}
