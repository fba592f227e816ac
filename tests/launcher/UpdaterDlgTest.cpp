/*
 * Drives the launcher's wait dialog from start to end against a local HTTP server and a small fake
 * client in a temporary folder. The fixture writes an ini that points at the server; a test then
 * installs a client, serves an update list and runs the dialog. Because the modal run blocks, a
 * test acts and looks through an open hook that is called while the dialog is up, and checks what
 * it gathered afterwards. Three traces tell the outcome: the requests the server logged, the
 * message boxes recorded, and whether started.txt appeared beside the client.
 */
#include "CAboutDlg.h"
#include "CUpdaterApp.h"
#include "CUpdaterDlg.h"
#include "GbkText.h"
#include "LauncherTestUtil.h"
#include "LocalHttpServer.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using launchertest::FileMode;
using launchertest::ReadAll;
using launchertest::WriteFile;

namespace {

const QString kFailed = QString::fromUtf8("服务器连接失败，请检查网络，稍侯再试33，谢谢!");

// The test framework builds a fresh fixture for each test, so the request log starts empty and the
// app folder holds just the ini until a test adds to it.
class UpdaterDlg : public ::testing::Test {
protected:
    void SetUp() override {
        // The application name is process-wide; it is saved so that whatever a test leaves there
        // does not reach later tests.
        savedName = QCoreApplication::applicationName();
        appFolder = root.filePath("app");
        ASSERT_TRUE(QDir().mkpath(appFolder));
        // No file of this name is created. Its folder locates the ini and the client, and its base
        // name turns up as the caption of a message box.
        app = std::make_unique<CUpdaterApp>(appFolder + "/ostrellan");
        clientBytes = ReadAll(QString::fromUtf8(LAUNCHER_FAKE_CLIENT));
        ASSERT_FALSE(clientBytes.isEmpty());
        PointAt(server.BaseUrl() + "/update_go");
    }
    void TearDown() override { QCoreApplication::setApplicationName(savedName); }

    void PointAt(const QByteArray& base) {
        WriteFile(appFolder + "/ostrellan.htm", "[Update]\r\nurl=" + base + "\r\n");
    }
    // A newly written file has no execute bits, so they are added here; without them the client
    // could not be started.
    void InstallClient() {
        WriteFile(ClientPath(), clientBytes);
        ::chmod(QFile::encodeName(ClientPath()).constData(), 0755);
    }
    QString ClientPath() const { return appFolder + "/" TARNWICK_CLIENT_EXE; }
    QString StartedFile() const { return appFolder + "/started.txt"; }
    // A list that agrees with the fake client: the version its note gives, its true byte count,
    // and update_size=0, so there is no file to fetch and the client can be started at once.
    QByteArray CurrentList() const {
        return "update_version=1,0,1,1\r\nupdate_filesize=" + QByteArray::number(clientBytes.size()) +
               "\r\nupdate_url=" + server.BaseUrl() + "/files\r\nupdate_size=0\r\n";
    }
    void ServeList(const QByteArray& text, int status = 200) {
        server.SetBody("/update_go/update.htm", text, status);
    }
    // The client runs as a process of its own, so its file is polled for up to 10 seconds instead
    // of being looked for once when the dialog has ended.
    bool ClientStarted() { return testutil::WaitUntil([&] { return QFile::exists(StartedFile()); }, 10000); }

    LocalHttpServer server;
    QTemporaryDir root;
    QString appFolder;
    std::unique_ptr<CUpdaterApp> app;
    QByteArray clientBytes;
    QString savedName;
};

// Returns the text of the first child with id 0xFFFF, or an empty string if there is none. The id
// is not unique, as the about box has two such texts, so the children are walked in order.
QString StaticText(Dialog& d) {
    for (Wnd* c : d.Children())
        if (c->GetDlgCtrlID() == 0xFFFF) return c->GetWindowTextW();
    return {};
}

}  // namespace

TEST_F(UpdaterDlg, CurrentClientIsStartedAfterOneFetchWithoutArguments) {
    InstallClient();
    ServeList(CurrentList());
    MessageBoxHook boxes;
    // These start values cannot pass the checks below, so a hook that never ran would make the
    // test fail.
    int requestsWhenShown = -1;
    bool shownAndFrameless = false;
    QString text;
    QSize size;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        ASSERT_EQ(d.GetTemplateId(), 102);
        requestsWhenShown = int(server.Requests().size());
        shownAndFrameless = d.GetWidget()->isVisible() &&
                            (d.GetWidget()->windowFlags() & Qt::FramelessWindowHint) && d.GetWidget()->isWindow();
        text = StaticText(d);
        size = d.GetWidget()->size();
        EXPECT_FALSE(d.GetWidget()->windowIcon().isNull()) << "icon 128";
        EXPECT_EQ(Wnd::GetMainWnd(), &d);
    });
    EXPECT_EQ(app->InitInstance(), FALSE);
    EXPECT_EQ(requestsWhenShown, 0) << "the check waits for the timer";
    EXPECT_TRUE(shownAndFrameless);
    EXPECT_EQ(text, QString::fromUtf8("系统正在初始化，请稍侯..."));
    EXPECT_EQ(size, QSize(257, 53)) << "171 x 35 dialog units of 宋体 9 pt";
    ASSERT_TRUE(ClientStarted());
    // A count of 1 is the program name alone. The client renames the finished file into place, so
    // once it exists it can be read whole.
    const QByteArray started = ReadAll(StartedFile());
    EXPECT_TRUE(started.startsWith("argc=1\n")) << started.constData();
    EXPECT_TRUE(started.contains("cwd=" + QFile::encodeName(QDir::currentPath()) + "\n"))
        << "no working folder of its own: the launcher's";
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(server.Requests().size(), 1) << "one check, one fetch";
    EXPECT_EQ(Wnd::GetMainWnd(), nullptr);
}

TEST_F(UpdaterDlg, EscBeforeTheFirstTickEndsWithoutCheckOrClient) {
    InstallClient();
    ServeList(CurrentList());
    MessageBoxHook boxes;
    // The key arrives while no check is running, so it is obeyed; once a check is under way the
    // same key is refused.
    Dialog::ScopedOpenHook hook([](Dialog& d) { QTest::keyClick(d.GetWidget(), Qt::Key_Escape); });
    CUpdaterDlg dlg(*app);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(server.Requests().size(), 0);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(QFile::exists(StartedFile()));
}

TEST_F(UpdaterDlg, EnterDoesNothing) {
    InstallClient();
    ServeList(CurrentList());
    MessageBoxHook boxes;
    bool stillOpen = false;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        // Return and the keypad's Enter are separate keys in Qt, so both are tried. The final IDOK
        // cannot show what ended the dialog, so the state is noted right after the keys, including
        // that neither of them set off a request.
        QTest::keyClick(d.GetWidget(), Qt::Key_Return);
        QTest::keyClick(d.GetWidget(), Qt::Key_Enter);
        stillOpen = d.IsCreated() && d.GetWidget()->isVisible() && server.Requests().isEmpty();
    });
    CUpdaterDlg dlg(*app);
    EXPECT_EQ(dlg.DoModal(), IDOK) << "ended by the check, not by Enter";
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(server.Requests().size(), 1);
    EXPECT_TRUE(ClientStarted());
}

TEST_F(UpdaterDlg, NothingCancelsTheCheckHalfWay) {
    InstallClient();
    ServeList(CurrentList());
    // Must come before the dialog runs: the server logs the request and then withholds the answer,
    // which stops the check in the middle of its fetch.
    server.Hold();
    MessageBoxHook boxes;
    bool blocked = false;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& dlg = static_cast<CUpdaterDlg&>(d);
        // No request has gone out when the hook begins, so the timer has to fire during this wait.
        // One logged request means that the fetch is under way and held.
        ASSERT_TRUE(testutil::WaitUntil([&] { return server.Requests().size() == 1; }, 10000));
        EXPECT_TRUE(dlg.IsChecking());
        // Three ways out are tried: the key, the close message and Qt's own close. The dialog must
        // refuse each of them and still be created, visible and checking.
        QTest::keyClick(d.GetWidget(), Qt::Key_Escape);
        d.SendMessage(WM_CLOSE);
        d.GetWidget()->close();
        blocked = d.IsCreated() && d.GetWidget()->isVisible() && dlg.IsChecking();
        // The answer goes out only after this; the check then completes as usual and the client
        // starts.
        server.Release();
    });
    CUpdaterDlg dlg(*app);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(blocked);
    EXPECT_TRUE(ClientStarted());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(UpdaterDlg, FailedListFetchShowsWhatArrivedThenTheFailureMessage) {
    InstallClient();
    // cut is the number of body bytes to send, with -1 for the whole body; dead picks a port with
    // no listener.
    struct Case { const char* name; int status; int cut; bool dead; QByteArray body; QString shown; };
    // The version line takes 24 bytes and the two characters take 2 each in GBK, so 28 of the
    // body's 49 bytes are sent in the cut case. The expected text shows that the part that arrived
    // is decoded from GBK for the box.
    const QByteArray partial = "update_version=1,0,1,1\r\n" + GbkText::FromUnicode(QString::fromUtf8("说明"));
    const Case cases[] = {
        {"404", 404, -1, false, "<html>Not Found</html>", ""},
        {"500", 500, -1, false, "<html>Server Error</html>", ""},
        {"cut short", 200, int(partial.size()), false, partial + "\r\nupdate_filesize=1\r\n",
         QString::fromUtf8("update_version=1,0,1,1\r\n说明")},
        {"unreachable", 200, -1, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LocalHttpServer::Reply reply;
        reply.status = c.status;
        reply.body = c.body;
        reply.cutAfter = c.cut;
        server.Set("/update_go/update.htm", reply);
        quint16 deadPort = 0;
        // A short-lived server obtains a free port and gives it up at the end of this block, which
        // leaves a port number nobody listens on.
        if (c.dead) {
            LocalHttpServer gone;
            deadPort = gone.Port();
        }
        PointAt(c.dead ? "http://127.0.0.1:" + QByteArray::number(deadPort) + "/update_go"
                       : server.BaseUrl() + "/update_go");
        MessageBoxHook boxes;
        // The handle is noted while the dialog is up, because its boxes are examined only after
        // InitInstance has returned.
        HWND dialog = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) { dialog = d.GetSafeHwnd(); });
        EXPECT_EQ(app->InitInstance(), FALSE);
        // This has to stop the test on failure, since the two records are indexed right below.
        ASSERT_EQ(boxes.Count(), 2);
        // The order matters: the text that arrived comes first, then the general failure message.
        // The body of an error page is not shown, so for a 404 the first box appears with empty
        // text.
        const auto& first = boxes.Records()[0];
        EXPECT_EQ(first.Text(), c.shown);
        EXPECT_EQ(first.Caption(), QString("ostrellan")) << "the launcher's file name without extension";
        EXPECT_EQ(first.flags, UINT(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(first.owner, dialog);
        const auto& second = boxes.Records()[1];
        EXPECT_EQ(second.Text(), kFailed);
        EXPECT_EQ(second.caption, QByteArray("failed"));
        EXPECT_EQ(second.flags, UINT(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(second.owner, dialog);
        EXPECT_FALSE(QFile::exists(StartedFile())) << "an older client is not started";
    }
}

TEST_F(UpdaterDlg, OtherFailuresShowOnlyTheFailureMessage) {
    InstallClient();
    server.SetBody("/files/a.txt", "<html>gone</html>", 404);
    // The list itself arrives whole in these cases, so the box with the fetched text stays away
    // and a single box is left. Each list fails at a later stage: reading it, downloading a file
    // or placing one.
    const QByteArray lists[] = {
        "update_filesize=1\r\nupdate_version=1\r\n",  // incomplete
        "update_version=2\r\nupdate_filesize=1\r\nupdate_url=" + server.BaseUrl() +
            "/files\r\nupdate_size=1\r\nupdate_name0=a.txt\r\nupdate_from0=\r\nupdate_to0=\r\n",  // download fails
        "update_version=2\r\nupdate_filesize=1\r\nupdate_url=" + server.BaseUrl() +
            "/files\r\nupdate_size=1\r\nupdate_name0=a.txt\r\nupdate_from0=\r\nupdate_to0=\\..\\x\r\n",  // refused path
        "update_version=2\r\nupdate_filesize=1\r\nupdate_url=" + server.BaseUrl() +
            "/files\r\nupdate_size=1\r\nupdate_name0=a\x1B\t\x01.txt\r\nupdate_from0=\r\nupdate_to0=\r\n",  // control characters
        "update_version=2\r\nupdate_filesize=1\r\nupdate_url=" + server.BaseUrl() +
            "/files\r\nupdate_size=1\r\nupdate_name0=b.txt\r\nupdate_from0=\r\nupdate_to0=\\planted\r\n",  // a linked folder
    };
    // This file is served successfully, so in the last case it is not a missing download that
    // makes the update fail.
    server.SetBody("/files/b.txt", "through the link");
    // The link's target lies beside the app folder but still under the temporary root, so a file
    // written through the link would be noticed here and removed with the rest.
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside));
    ASSERT_TRUE(QFile::link(outside, appFolder + "/planted"));
    for (const QByteArray& list : lists) {
        SCOPED_TRACE(list.toStdString());
        ServeList(list);
        MessageBoxHook boxes;
        CUpdaterDlg dlg(*app);
        // A successful run ends with IDOK too, so the result does not tell success from failure;
        // the box and the absent started.txt do.
        EXPECT_EQ(dlg.DoModal(), IDOK) << "cancelled, then the timer's own OK processing";
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), kFailed);
        EXPECT_EQ(boxes.Last().Caption(), QString("failed"));
        EXPECT_FALSE(QFile::exists(StartedFile()));
        EXPECT_TRUE(QDir(outside).isEmpty()) << "nothing went through the link";
    }
}

TEST_F(UpdaterDlg, AfterAFailureTheNextStartChecksAgain) {
    InstallClient();
    ServeList("<html>down</html>", 503);
    {
        // The inner scope ends this recorder before the next one is made, so the count of 0 below
        // concerns the second start alone.
        MessageBoxHook boxes;
        app->InitInstance();
        EXPECT_EQ(boxes.Count(), 2);
    }
    ServeList(CurrentList());
    MessageBoxHook boxes;
    app->InitInstance();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(ClientStarted());
    // One fetch for each start: the 503 is not retried within the first run, and the second run
    // does not rely on what the first one got.
    EXPECT_EQ(server.CountFor("/update_go/update.htm"), 2);
}

TEST_F(UpdaterDlg, DownloadedClientIsExecutableAndStarted) {
    // No client is installed beforehand, so the file, its execute bit and the start all have to
    // come from the download. With from and to left empty, the file lands directly in the app
    // folder.
    server.SetBody("/files/" TARNWICK_CLIENT_EXE, clientBytes);
    ServeList("update_version=1,0,1,1\r\nupdate_filesize=" + QByteArray::number(clientBytes.size()) +
              "\r\nupdate_url=" + server.BaseUrl() + "/files\r\nupdate_size=1\r\nupdate_name0=" TARNWICK_CLIENT_EXE
              "\r\nupdate_from0=\r\nupdate_to0=\r\n");
    MessageBoxHook boxes;
    app->InitInstance();
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(ReadAll(ClientPath()), clientBytes);
    // 0100 is the owner's execute bit.
    EXPECT_NE(FileMode(ClientPath()) & 0100, 0u);
    EXPECT_TRUE(ClientStarted());
}

TEST_F(UpdaterDlg, SystemCommandSixteenOpensTheAboutBox) {
    InstallClient();
    ServeList(CurrentList());
    MessageBoxHook boxes;
    int aboutOpened = 0;
    QStringList aboutTexts;
    QString aboutCaption, okText;
    bool iconShown = false, hasCaption = false;
    // One hook serves both dialogs, told apart by template id. The about box opens while the wait
    // dialog's call of this hook is still running, so the hook is entered again from inside
    // itself.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (d.GetTemplateId() == 100) {
            ++aboutOpened;
            aboutCaption = d.GetWidget()->windowTitle();
            hasCaption = !(d.GetWidget()->windowFlags() & Qt::FramelessWindowHint);
            // The box opens twice, so without clearing, the list would hold four texts instead of
            // the two expected below.
            aboutTexts.clear();
            for (Wnd* c : d.Children())
                if (c->GetDlgCtrlID() == 0xFFFF) aboutTexts << c->GetWindowTextW();
            okText = d.GetDlgItem(IDOK)->GetWindowTextW();
            auto* icon = qobject_cast<QLabel*>(d.GetDlgItem(CAboutDlg::kIconId)->GetWidget());
            iconShown = icon && !icon->pixmap().isNull();
            // The box is modal: unless it is closed here, the SendMessage that opened it does not
            // return.
            QTest::keyClick(d.GetWidget(), Qt::Key_Return);  // the default button 确定
            return;
        }
        auto& dlg = static_cast<CUpdaterDlg&>(d);
        dlg.SendMessage(WM_SYSCOMMAND, 0x0010);
        // 0x0013 with its low four bits cleared is 0x0010, the same command, so the box opens a
        // second time. 0x0020 stays a different command, which leaves the total at two.
        dlg.SendMessage(WM_SYSCOMMAND, 0x0013);  // the low four bits are the system's own
        dlg.SendMessage(WM_SYSCOMMAND, 0x0020);  // not ours: default processing
        EXPECT_TRUE(dlg.IsCreated());
        QTest::keyClick(d.GetWidget(), Qt::Key_Escape);
    });
    CUpdaterDlg dlg(*app);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(aboutOpened, 2);
    EXPECT_EQ(aboutCaption, QString::fromUtf8("关于 Brevantis"));
    EXPECT_TRUE(hasCaption);
    ASSERT_EQ(aboutTexts.size(), 2);
    EXPECT_EQ(aboutTexts[0], QString::fromUtf8("Brevantis 1.0 版"));
    EXPECT_FALSE(aboutTexts[1].isEmpty());
    EXPECT_EQ(okText, QString::fromUtf8("确定"));
    EXPECT_TRUE(iconShown);
    EXPECT_EQ(server.Requests().size(), 0);
}

TEST_F(UpdaterDlg, AboutBoxEndsWithItsButtons) {
    for (const auto& keyAndResult : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
        const Qt::Key key = keyAndResult.first;
        // The hook lives for one pass, so the key of one pass is not sent to the box of the next.
        Dialog::ScopedOpenHook hook([key](Dialog& d) { QTest::keyClick(d.GetWidget(), key); });
        CAboutDlg about;
        EXPECT_EQ(about.DoModal(), keyAndResult.second);
    }
    Dialog::ScopedOpenHook hook([](Dialog& d) {
        QTest::mouseClick(d.GetDlgItem(IDOK)->GetWidget(), Qt::LeftButton);
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
}

TEST_F(UpdaterDlg, MinimisedWindowShowsTheProgramIcon) {
    InstallClient();
    ServeList(CurrentList());
    MessageBoxHook boxes;
    // Counts pixels whose blue exceeds their red by more than 40. Greys have equal channels and
    // never count: (200,200,200) gives 0, while (60,60,160), with a difference of 100, gives 1.
    auto bluish = [](const QImage& img) {
        int n = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.blue() > c.red() + 40 ? 1 : 0;
            }
        return n;
    };
    int normal = -1, minimised = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        // grab makes the widget paint itself into a pixmap, so what it draws can be examined even
        // while the window is minimised.
        const QImage shown = d.GetWidget()->grab().toImage();
        shown.save(testutil::ArtefactDir() + "/launcher-wait-window.png");
        normal = bluish(shown);
        d.GetWidget()->showMinimized();
        minimised = bluish(d.GetWidget()->grab().toImage());
        QTest::keyClick(d.GetWidget(), Qt::Key_Escape);
    });
    CUpdaterDlg dlg(*app);
    dlg.DoModal();
    // The zero is the control: the normal window has no bluish pixel, so those counted after
    // minimising come from what is painted in that state.
    EXPECT_EQ(normal, 0);
    EXPECT_GT(minimised, 50);
}
