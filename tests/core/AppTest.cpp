// The application object's settings, instance lock, connection and skin, against real files
// in a folder of the test's own and the stand-in server over loopback TCP.
#include "App.h"

#include "AppFolder.h"
#include "AppPaths.h"
#include "CKORVELDlg.h"
#include "Dialog.h"
#include "Login.h"
#include "MessageBoxHook.h"
#include "SkinLibrary.h"
#include "DevServer.h"
#include "Gbk.h"
#include "GbkText.h"
#include "InstanceLock.h"
#include "SilentListener.h"
#include "TestUtil.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>


using testutil::WaitUntil;

namespace {

using testutil::Gbk;

// Stands in for the window that receives the connection's notifications, so that App can connect
// without a login dialog or main window.
class Sink : public Wnd {
public:
    LRESULT WindowProc(UINT msg, WPARAM, LPARAM lParam) override {
        if (msg == WM_NET_DATA) {
            const auto* info = reinterpret_cast<const NetDataInfo*>(lParam);
            // Copies the bytes, so a stored frame does not depend on the message's buffer after
            // this call returns.
            frames.push_back(QByteArray(reinterpret_cast<const char*>(info->data), int(info->length)));
        }
        // Nothing is passed on to Wnd, so no message gets default handling here.
        return 0;
    }
    std::vector<QByteArray> frames;
};

}  // namespace

// No cfg file is written, so each reader has to fall back by itself. Both font weights then come
// out as 400, and the user number is -1, the same value ExitInstance leaves behind.
TEST(AppSettings, MissingCfgGivesTheDefaults) {
    AppFolder folder;
    App app;
    EXPECT_EQ(App::CfgPath(), folder.Source("cfg.htm"));
    EXPECT_EQ(app.ReadServerAddress(), QByteArray("127.0.0.1"));
    EXPECT_EQ(app.ReadServerPort(), 8899);
    EXPECT_EQ(app.ReadDefaultPassword(), QByteArray()) << "no password is built in";
    EXPECT_EQ(app.ReadReplyLimit(), 64 * 1024 * 1024);
    EXPECT_TRUE(app.LoadFontSettings());
    EXPECT_EQ(app.m_ListHeight, 12);
    EXPECT_EQ(app.m_DlgHeight, 12);
    EXPECT_EQ(GbkText::ToUnicode(app.m_ListName), QStringLiteral("宋体"));
    EXPECT_EQ(GbkText::ToUnicode(app.m_DlgName), QStringLiteral("宋体"));
    EXPECT_EQ(App::FontWeightFor(app.m_ListWeight), 400);
    EXPECT_EQ(App::FontWeightFor(app.m_DlgWeight), 400);
    EXPECT_EQ(app.User().number, -1);
}

// The limit counts GBK bytes, not characters. Sixty characters of two bytes make 120 bytes; 49
// would end in the middle of the 25th, so 24 whole ones remain. The 52 letters of DlgName lose
// their last three, and the sixty digits of the address become 49.
TEST(AppSettings, ValuesAreCutTo49Characters) {
    AppFolder folder;
    const QString longName = QString(60, QChar(u'字'));  // 2 GBK bytes each
    folder.WriteCfg("[Svr]\r\nlink=" + QString(60, u'1') + "\r\nport=8899\r\n[Font]\r\nListName=" + longName +
                    "\r\nDlgName=abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\r\n");
    App app;
    EXPECT_EQ(app.ReadServerAddress(), QByteArray(49, '1'));
    app.LoadFontSettings();
    EXPECT_EQ(app.m_ListName, Gbk(QString(24, QChar(u'字')))) << "48 bytes: the 49th would split a character";
    EXPECT_EQ(app.m_DlgName, QByteArray("abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvw"));
}

// Numbers are read as atoi reads them: " 2x" gives 2 because reading stops at the x, and "abc"
// gives 0. FontWeightFor then turns the settings above 0 in this table into 700, and 0 and -1 into
// 400.
TEST(AppSettings, FontWeightsAndNumbersFollowTheCLibrary) {
    struct Case {
        const char* value;
        int setting;
        int weight;
    } cases[] = {
        {"1", 1, 700}, {"700", 700, 700}, {" 2x", 2, 700}, {"0", 0, 400},
        {"-1", -1, 400}, {"abc", 0, 400}, {"", 0, 400},
    };
    for (const auto& c : cases) {
        AppFolder folder;
        folder.WriteCfg(QString("[Font]\r\nListWeight=%1\r\nDlgWeight=%1\r\nListHeight=%1\r\n").arg(c.value));
        App app;
        app.LoadFontSettings();
        EXPECT_EQ(app.m_ListWeight, c.setting) << c.value;
        EXPECT_EQ(app.m_DlgWeight, c.setting) << c.value;
        // A height that is present is taken as read, even 0 or -1; the default of 12 is for a
        // missing key.
        EXPECT_EQ(app.m_ListHeight, c.setting) << c.value;
        EXPECT_EQ(App::FontWeightFor(app.m_ListWeight), c.weight) << c.value;
        EXPECT_EQ(App::FontWeightFor(app.m_DlgWeight), c.weight) << c.value;
    }
}

// The limit is written in megabytes and returned in bytes, so 8 becomes 8388608. A value that is
// not a number, not above 0 or too large gives the default of 64 MB instead of being cut to the
// nearest bound.
TEST(AppSettings, DefaultPasswordAndReplyLimitComeFromCfg) {
    AppFolder folder;
    folder.WriteCfg("[custom]\r\nDefaultPassword=517\r\n[Svr]\r\nMaxReplyMB=8\r\n");
    App app;
    EXPECT_EQ(app.ReadDefaultPassword(), QByteArray("517"));
    EXPECT_EQ(app.ReadReplyLimit(), 8 * 1024 * 1024);
    // 5000 MB would be 5242880000 bytes, more than a 32-bit int can hold.
    for (const char* bad : {"0", "-5", "abc", "5000"}) {
        folder.WriteCfg(QString("[Svr]\r\nMaxReplyMB=%1\r\n").arg(bad));
        // The same App object is asked after each rewrite of the file, so the limit is read from
        // the file on each call and not kept from the first.
        EXPECT_EQ(app.ReadReplyLimit(), 64 * 1024 * 1024) << bad;
    }
}

// The mask must be a whole number from 0 to 255, decimal or with 0x, and spaces around it are
// ignored: 0x33 and 51 mean the same. Reading is stricter than for the font numbers: "12x" is not
// taken as 12 but gives the default. 0 is a valid mask and must not be mistaken for a missing one.
TEST(AppSettings, ScrambleMaskIsASettingWithTheBuiltInDefault) {
    AppFolder folder;
    const struct {
        const char* line;  // nullptr: no key
        int mask;
    } cases[] = {
        {nullptr, 0x5A}, {"mask=0x33", 0x33}, {"mask=51", 51}, {"mask= 0x0a ", 0x0A}, {"mask=0", 0},
        {"mask=255", 255}, {"mask=0xFF", 255}, {"mask=256", 0x5A}, {"mask=-1", 0x5A}, {"mask=abc", 0x5A},
        {"mask=", 0x5A}, {"mask=0x1FF", 0x5A}, {"mask=12x", 0x5A},
    };
    for (const auto& c : cases) {
        folder.WriteCfg(QString("[Svr]\r\nport=8899\r\n") + (c.line ? QString(c.line) + "\r\n" : QString()));
        App app;
        // The cast makes gtest compare and print the mask as a number.
        EXPECT_EQ(int(app.ReadScrambleMask()), c.mask) << (c.line ? c.line : "no key");
    }
}

// The result of CreateInstanceMutex tells whether start-up may go on, not whether the lock was
// taken; HoldsInstanceMutex tells that. Both objects live in one process, so the lock has to tell
// holders apart within a process too.
TEST(AppInstance, SecondInstanceRunsWithoutTheLock) {
    // A runtime folder of our own, so that parallel test processes do not share the lock.
    QTemporaryDir runtime;
    testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    {
        App first;
        App second;
        EXPECT_EQ(App::Instance(), &first) << "the first object is the application";
        EXPECT_EQ(AfxGetApp(), &first);
        EXPECT_TRUE(first.CreateInstanceMutex());
        EXPECT_TRUE(first.HoldsInstanceMutex());
        EXPECT_TRUE(second.CreateInstanceMutex()) << "a second instance still starts";
        EXPECT_FALSE(second.HoldsInstanceMutex());
        EXPECT_TRUE(InstanceLock::LockPath(App::kMutexName).startsWith(runtime.path()));
    }
    // The block destroyed second and then first, and neither called ExitInstance, so destruction
    // alone has to give up the lock and clear the application pointer.
    EXPECT_EQ(App::Instance(), nullptr);
    // The lock went with its holder: a new instance takes it.
    App third;
    EXPECT_TRUE(third.CreateInstanceMutex());
    EXPECT_TRUE(third.HoldsInstanceMutex());
}

TEST(AppInstance, ALockFilePlantedByAnotherUserDoesNotStopTheClient) {
    // A shared folder as the runtime folder, with the lock's file made first by somebody else
    // (root gives it to "nobody"; another user, a file we cannot write), and our folder in the
    // temporary folder opened to all: the client starts all the same, and holds its lock in
    // its cache folder, which only it can reach.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray shared = QFile::encodeName(tmp.filePath(QStringLiteral("shared")));
    ASSERT_EQ(mkdir(shared.constData(), 0700), 0);
    // The mode is set by chmod because mkdir's mode is reduced by the umask. The sticky bit lets a
    // file be deleted or renamed only by its owner, the folder's owner or root.
    ASSERT_EQ(chmod(shared.constData(), 01777), 0);
    const QByteArray planted = shared + "/" + QByteArray(App::kMutexName) + ".lock";
    // O_EXCL makes sure the file is a new one, and mode 0400 leaves it without write permission
    // even for its owner.
    const int fd = ::open(planted.constData(), O_WRONLY | O_CREAT | O_EXCL, 0400);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // Root is not held back by mode bits, so under root the file is given to another owner
    // instead; 65534 is the usual id of "nobody".
    if (geteuid() == 0) ASSERT_EQ(chown(planted.constData(), 65534, 65534), 0);
    const QByteArray mine = QFile::encodeName(tmp.path()) + "/tarnwick-" + QByteArray::number(geteuid());
    ASSERT_EQ(mkdir(mine.constData(), 0700), 0);
    // The client's folder in the temporary folder exists already but is writable by everyone, so
    // it must be passed over as well. That leaves the cache folder, which does not exist yet.
    ASSERT_EQ(chmod(mine.constData(), 0777), 0);

    const QString cache = tmp.filePath(QStringLiteral("cache"));
    testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", QFile::decodeName(shared));
    testutil::EnvGuard tmpEnv("TMPDIR", tmp.path());
    testutil::EnvGuard cacheEnv("XDG_CACHE_HOME", cache);
    App app;
    EXPECT_TRUE(app.CreateInstanceMutex()) << "the client would end here without a word";
    EXPECT_TRUE(app.HoldsInstanceMutex());
    // The path shows which folder was chosen; holding a lock alone would not tell it from one in
    // the shared folder.
    EXPECT_EQ(QFileInfo(InstanceLock::LockPath(App::kMutexName)).absolutePath(), cache + QStringLiteral("/tarnwick-lock"))
        << "a lock in a folder others can reach";
}

// The link must be an address of four dotted numbers. The port is the running server's own, so
// each failure comes from the address alone.
TEST(AppConnect, HostNameInLinkDoesNotConnect) {
    DevServer server;
    ASSERT_TRUE(server.Start());
    AppFolder folder;
    Sink sink;
    for (const char* link : {"localhost", "devserver.example", "127.1", "127.0.0.1.5"}) {
        folder.WriteCfg(QString("[Svr]\r\nlink=%1\r\nport=%2\r\n").arg(link).arg(server.Port()));
        App app;
        EXPECT_FALSE(app.ConnectServer(sink.GetSafeHwnd())) << link;
        EXPECT_FALSE(app.Net().IsConnected()) << link;
    }
    EXPECT_EQ(server.Clients().size(), 0);
    // The same port with a dotted address connects, and a second call keeps the connection.
    folder.WriteCfg(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n").arg(server.Port()));
    App app;
    ASSERT_TRUE(app.ConnectServer(sink.GetSafeHwnd()));
    ASSERT_TRUE(server.WaitForClientCount(1));
    EXPECT_TRUE(app.ConnectServer(sink.GetSafeHwnd()));
    // Waiting for the server's first frame also gives a second connection, if one were opened,
    // time to reach the count below.
    EXPECT_TRUE(WaitUntil([&] { return !sink.frames.empty(); })) << "the server asks for the login";
    EXPECT_EQ(server.Clients().size(), 1) << "no second connection";
}

// A failed connect must leave nothing behind that blocks the next one: the same App and window are
// used for both attempts.
TEST(AppConnect, FailedConnectTriesAgainNextTime) {
    AppFolder folder;
    DevServer server;
    ASSERT_TRUE(server.Start());
    // The port is taken while the server runs and the server is then stopped, so the first attempt
    // meets a port where nobody listens.
    const uint16_t port = server.Port();
    server.Stop();
    folder.WriteCfg(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n").arg(port));
    App app;
    Sink sink;
    EXPECT_FALSE(app.ConnectServer(sink.GetSafeHwnd()));
    EXPECT_FALSE(app.Net().IsConnected());
    // The second server is bound to the same port, because the cfg file is not rewritten between
    // the attempts.
    DevServer again(DataSet(), DevServer::Options{"127.0.0.1", port});
    ASSERT_TRUE(again.Start());
    EXPECT_TRUE(app.ConnectServer(sink.GetSafeHwnd()));
}

TEST(AppConnect, AConnectThatGetsNoAnswerFailsWithinTheBound) {
    SilentListener silent;
    ASSERT_TRUE(silent.IsReady());
    AppFolder folder;
    folder.WriteCfg(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n").arg(silent.Port()));
    App app;
    // Shortened so that the test need not wait out the shipped bound.
    app.Net().SetConnectTimeout(300);
    Sink sink;
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(app.ConnectServer(sink.GetSafeHwnd()));
    // A little under the 300 ms set above, to allow for timer rounding. A connect refused at once
    // would fail this check, so it also proves that the listener stayed silent.
    EXPECT_GE(waited.elapsed(), 250) << "it waited for the answer";
    EXPECT_LT(waited.elapsed(), 10000) << "and gave up at the bound";
    EXPECT_FALSE(app.Net().IsConnected());
    // The client as shipped gives a connect 21 seconds.
    EXPECT_EQ(NetClient().ConnectTimeout(), 21000);
    // Zero does not mean no waiting or endless waiting; it brings back the default.
    app.Net().SetConnectTimeout(0);
    EXPECT_EQ(app.Net().ConnectTimeout(), NetClient::kConnectTimeoutMs);
}

// --- skin and start-up ---------------------------------------------------------------------

namespace {

// Links the skin instead of copying it. A failing ASSERT leaves just this function, so the calling
// test records the failure but runs on.
void LinkSkin(const AppFolder& folder, const QString& rcc) {
    ASSERT_TRUE(QFile::link(rcc, folder.Source("Skin.rcc")));
}

}  // namespace

// Compares each image in the list pixel by pixel with the skin's own bitmap. Pure white must
// become fully transparent and any other colour stay fully opaque, so 0xFEFEFE keeps an alpha of
// 255.
TEST(AppSkin, LoadsTheImageListWithWhiteTransparent) {
    AppFolder folder;
    LinkSkin(folder, QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"));
    App app;
    MessageBoxHook boxes;
    ASSERT_TRUE(app.S_LoadSource());
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_EQ(app.ImageList().size(), App::kImageCount);
    for (int i = 0; i < App::kImageCount; ++i) {
        const QImage bitmap = SkinLibrary::Bitmap(App::kImageNames[i]);
        const QImage& image = app.ImageList()[i];
        // Equal sizes are asserted first because the loops run over the bitmap's size and read the
        // image at the same points.
        ASSERT_EQ(image.size(), bitmap.size()) << App::kImageNames[i];
        bool sawWhite = false;
        for (int y = 0; y < bitmap.height(); ++y) {
            for (int x = 0; x < bitmap.width(); ++x) {
                // The mask drops the alpha byte, so the colour alone decides.
                const bool white = (bitmap.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
                sawWhite |= white;
                EXPECT_EQ(qAlpha(image.pixel(x, y)), white ? 0 : 255) << App::kImageNames[i] << " " << x << "," << y;
            }
        }
        // An image without white would pass the loop without having tested transparency at all.
        EXPECT_TRUE(sawWhite) << App::kImageNames[i] << " has a transparent background";
    }
    // ExitInstance must both unload the skin and empty the list.
    app.ExitInstance();
    EXPECT_FALSE(SkinLibrary::IsLoaded());
    EXPECT_TRUE(app.ImageList().isEmpty());
}

// The number at the end of the message tells the two failures apart: 1 when the skin file itself
// cannot be loaded, 2 when it loads but a bitmap of the image list is absent.
TEST(AppSkin, MissingSkinOrImageListBitmapStopsWithItsMessage) {
    {
        AppFolder folder;  // no Skin.rcc at all
        App app;
        MessageBoxHook boxes;
        EXPECT_FALSE(app.S_LoadSource());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("error: App::S_LoadSource 1"));
    }
    {
        AppFolder folder;
        LinkSkin(folder, QStringLiteral(TARNWICK_SKIN_NO_IMG9_RCC));
        App app;
        MessageBoxHook boxes;
        EXPECT_FALSE(app.S_LoadSource());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("error: App::S_LoadSource 2"));
        EXPECT_TRUE(app.ImageList().isEmpty()) << "the list stays empty";
        // The whole start-up stops there: no login dialog opens.
        int dialogs = 0;
        // Counts dialogs and cancels them at once, so that a login opened by mistake shows up as a
        // wrong count instead of blocking the test.
        Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
            ++dialogs;
            dlg.EndDialog(IDCANCEL);
        });
        QTemporaryDir runtime;
        testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(dialogs, 0);
        // One box from the direct call of S_LoadSource and one from InitInstance, which loads the
        // skin again and stops there.
        EXPECT_EQ(boxes.Count(), 2);
        app.ExitInstance();
    }
}

// InitInstance does not return until both dialogs have ended, so the test drives them from the
// open hook: it logs in when the login opens and closes the main window as soon as that opens.
// What can be seen only while they run is checked or noted there.
TEST(AppStartup, LoginThenMainWindowThenShutDown) {
    DataSet data;
    QString error;
    ASSERT_TRUE(DataSet::Load(testutil::SampleDataDir(), &data, &error));
    DevServer server(data);
    ASSERT_TRUE(server.Start());
    AppFolder folder;
    LinkSkin(folder, QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"));
    folder.WriteCfg(QString("[Svr]\r\nport=%1\r\n[custom]\r\nDefaultPassword=517\r\nuser0=10001\r\n").arg(server.Port()));
    QTemporaryDir runtime;
    testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", runtime.path());

    App app;
    std::vector<int> opened;
    bool mainWasRunning = false;
    // The step after the login runs once, when the login has closed and before the main window.
    std::vector<int> openedAtAfterLogin;
    int afterLoginRuns = 0;
    app.SetAfterLogin([&] {
        ++afterLoginRuns;
        // Copied at this moment, so the later comparison shows that the login had opened by then
        // and the main window had not.
        openedAtAfterLogin = opened;
        EXPECT_EQ(AfxGetMainWnd(), nullptr);
        EXPECT_EQ(app.User().number, 10001) << "the login has succeeded";
    });
    Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
        opened.push_back(dlg.GetTemplateId());
        if (auto* login = dynamic_cast<Login*>(&dlg)) {
            // The fields as the start-up left them: the last user and the delivered password.
            EXPECT_EQ(login->GetDlgItem(1001)->GetWindowText(), QByteArray("10001"));
            EXPECT_EQ(login->GetDlgItem(1002)->GetWindowText(), QByteArray("517"));
            login->OnLogin();
        } else if (auto* main = dynamic_cast<CKORVELDlg*>(&dlg)) {
            // By the time the main window opens, the connection's notifications must already go to
            // it and no longer to the login, or it would miss the server's replies.
            mainWasRunning = AfxGetMainWnd() == main && main->IsWindowVisible() && app.User().number == 10001 &&
                             app.Net().GetNotifyWindow() == main->GetSafeHwnd();
            EXPECT_TRUE(app.HoldsInstanceMutex());
            EXPECT_TRUE(SkinLibrary::IsLoaded());
            EXPECT_EQ(app.m_DlgHeight, 12);
            main->EndDialog(IDOK);  // the launcher's close button
        }
    });
    EXPECT_FALSE(app.InitInstance()) << "always FALSE: the process ends when it returns";
    // The return value is the same as after a cancelled login or a missing skin, so the checks
    // below tell the outcomes apart.
    EXPECT_EQ(opened, (std::vector<int>{129, 102}));
    EXPECT_EQ(afterLoginRuns, 1);
    EXPECT_EQ(openedAtAfterLogin, (std::vector<int>{129}));
    EXPECT_TRUE(mainWasRunning);
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    EXPECT_EQ(app.ExitInstance(), 0);
    EXPECT_FALSE(app.Net().IsConnected());
    EXPECT_FALSE(SkinLibrary::IsLoaded());
    EXPECT_FALSE(app.HoldsInstanceMutex());
    EXPECT_EQ(app.User().number, -1) << "the record and its password are wiped";
    EXPECT_TRUE(app.User().Password().isEmpty());
    // The server must see the client leave, which shows that the connection was really closed and
    // not just marked so.
    ASSERT_TRUE(server.WaitForClientCount(0));
}

// No server is started and no cfg is written here; the login opens all the same, and cancelling it
// must skip both the step after the login and the main window.
TEST(AppStartup, CancelledLoginEndsTheProcess) {
    AppFolder folder;
    // Still needed, because without a skin the start-up stops before the login opens.
    LinkSkin(folder, QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"));
    QTemporaryDir runtime;
    testutil::EnvGuard runtimeEnv("XDG_RUNTIME_DIR", runtime.path());
    App app;
    std::vector<int> opened;
    bool afterLoginRan = false;
    app.SetAfterLogin([&] { afterLoginRan = true; });
    Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
        opened.push_back(dlg.GetTemplateId());
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(opened, (std::vector<int>{129})) << "no main window after a cancelled login";
    EXPECT_FALSE(afterLoginRan) << "nor what follows a login";
    app.ExitInstance();
}
