// 中止 of an upload clicked as a clerk clicks it, on a desktop with a window manager: at the moment
// the earlier file is moved aside on a server that renames nothing onto a file, the server silent
// there. The transfer dialog goes within 3 s, the main window's heartbeat never stops, and the
// record's name holds the earlier file.
#include "DesktopFixture.h"
#include "CKORVELDlg.h"
#include "Dlg_Transfer.h"
#include "FtpTestServer.h"
#include "FtpTransfers.h"
#include "Gbk.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

using desktop_test::WindowManagerTest;
using testutil::FtpTestServer;
using testutil::WaitUntil;

// A fixture of its own, so that the run of the FTP suites as an unprivileged user takes only this
// test of the desktop suite.
class TransferDesktopTest : public WindowManagerTest {};

TEST_F(TransferDesktopTest, AnAbortClickedAtTheMoveAsideEndsWithinThreeSecondsAndTheNameHoldsTheEarlierFile) {
    FtpTestServer server(FtpTestServer::Options{.rename = FtpTestServer::Options::Rename::OntoNothing});
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("contracts"));
    const QByteArray earlier = testutil::RandomBytes(100 * 1024, 30);
    ASSERT_TRUE(server.PutFile("contracts/c.pdf", earlier));
    // The earlier file moved aside, the server's answer to that held for good.
    ASSERT_TRUE(server.SetFault({.kind = FtpTestServer::Fault::Kind::Stall, .verb = "RNTO", .nth = 2}));
    QTemporaryDir local;
    ASSERT_TRUE(local.isValid());
    {
        QFile f(local.filePath("contract.pdf"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(testutil::RandomBytes(200 * 1024, 31)), 200 * 1024);
    }

    // The heartbeat every 100 ms; the longest time the window's thread went without one is kept.
    client.MainWnd().SetTimer(CKORVELDlg::kHeartbeatTimer, 100);
    struct Seen {
        bool managed = false;
        bool clicked = false;
        int heartbeatsAtPress = 0;
        QElapsedTimer sincePress;
    };
    auto seen = std::make_shared<Seen>();
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    int ticks = client.MainWnd().HeartbeatTicks();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (client.MainWnd().HeartbeatTicks() == ticks) return;
        ticks = client.MainWnd().HeartbeatTicks();
        if (seen->sincePress.isValid()) longestGap = std::max(longestGap, sinceTick.elapsed());
        sinceTick.restart();
    });
    watch.start(10);

    Dialog::ScopedOpenHook hook([this, seen, &server](Dialog& d) {
        if (!dynamic_cast<Dlg_Transfer*>(&d)) return;
        QPointer<QWidget> window = d.GetWidget();
        QPointer<QWidget> abort = d.GetDlgItem(1003)->GetWidget();
        QMetaObject::invokeMethod(
            qApp,
            [this, seen, window, abort, &server] {
                seen->managed = WaitUntil([&] { return window && Managed(window) && Active(window); }, 10000);
                if (!seen->managed || !WaitUntil([&] { return server.ProtocolLog().contains("-> (held) "); }, 30000))
                    return;
                seen->heartbeatsAtPress = client.Server().RecordCount();
                seen->sincePress.start();
                seen->clicked = abort && ClickOn(abort);
            },
            Qt::QueuedConnection);
    });
    const int result = FtpTransfers::TransferFile(server.User(), server.Password(), "127.0.0.1",
                                                  QByteArray::number(server.Port()), "contracts", "c.pdf",
                                                  local.filePath("contract.pdf"), testutil::Gbk("合同管理 "), 0);
    ASSERT_TRUE(seen->managed) << "the dialog was not shown";
    ASSERT_TRUE(seen->clicked) << "the click did not reach 中止";
    const qint64 took = seen->sincePress.elapsed();
    EXPECT_LT(took, 3000) << "中止 held the program";
    EXPECT_EQ(result, IDCANCEL);
    // The heartbeat went on while the transfer ended, and reached the server.
    ASSERT_TRUE(WaitUntil([&] { return client.Server().RecordCount() > seen->heartbeatsAtPress; }, 5000));
    EXPECT_LT(longestGap, 1000) << "the heartbeat stopped";
    EXPECT_TRUE(WaitUntil([&] { return server.ReadFile("contracts/c.pdf") == earlier; }, 20000))
        << server.ProtocolLog().toStdString();
    EXPECT_TRUE(WaitUntil([&] { return server.List("contracts") == QList<QByteArray>{"c.pdf"}; }, 20000))
        << "nothing of the upload's own beside it";
}

}  // namespace
