// The login dialog against the stand-in server: fields, the connect-then-ask order, the
// validity rules, refusals and retries, keys, and the dialog's own reassembly.
#include "Login.h"

#include "App.h"
#include "AppPaths.h"
#include "DevServer.h"
#include "Edit.h"
#include "Gbk.h"
#include "GbkText.h"
#include "IniProfile.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "ServerWire.h"
#include "SkinLibrary.h"
#include "TestUtil.h"
#include "WireProtocol.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using testutil::WaitUntil;

namespace {

// Differs from IDOK and IDCANCEL, so the result of Run tells a dialog that ended itself from one
// that Run had to close.
constexpr int kStillOpen = 99;

using testutil::Gbk;

// Counts the frames the dialog handles, so a test knows the server's ask has been answered.
class ObservedLogin : public Login {
public:
    using Login::OnNcHitTest;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        // Counted before the base class handles the frame, so a frame that ends the dialog is
        // counted too. These are frames, not whole messages: a reply split into fragments would
        // add several.
        if (msg == WM_NET_DATA) ++frames;
        return Login::WindowProc(msg, wParam, lParam);
    }
    int frames = 0;
};

// Gives each test its own server, its own program folder with a linked skin file and a fresh
// settings file, and an App loaded from that folder. Tests talk to the dialog through Run, and
// check the outcome in the server's records, the settings file and the App.
class LoginTest : public ::testing::Test {
protected:
    void SetUp() override {
        DataSet data;
        QString error;
        ASSERT_TRUE(LoggedInClient::LoadSampleData(&data, &error)) << error.toStdString();
        server = std::make_unique<DevServer>(data);
        ASSERT_TRUE(server->Start());
        ASSERT_TRUE(QDir(folder.path()).mkpath("source"));
        ASSERT_TRUE(QFile::link(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc"), folder.path() + "/source/Skin.rcc"));
        AppPaths::SetExeFolderOverride(folder.path());
        // Needs both the running server, whose port goes into the file, and the source folder made
        // above. It must also come before the App loads its sources.
        WriteCfg("");
        app = std::make_unique<App>();
        MessageBoxHook quiet;
        ASSERT_TRUE(app->S_LoadSource());
    }
    void TearDown() override {
        // The App shuts down while the override still points at the test's folder. The override
        // outlives the fixture, so it is cleared last for the next test.
        app->ExitInstance();
        app.reset();
        AppPaths::SetExeFolderOverride(QString());
    }

    QString Cfg() const { return folder.path() + "/source/cfg.htm"; }
    // Replaces the whole file, so a user0 remembered by an earlier login is gone as well. The
    // server section is always written first; the extra text has to open a section of its own, as
    // in "[custom]\r\nuser0=10100\r\n". The port is filled in before that text is appended, so a
    // percent sign in it stays as it is.
    void WriteCfg(const QString& more) {
        QFile f(Cfg());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(Gbk(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n").arg(server->Port()) + more));
    }
    QByteArray User0() const { return IniProfile::GetPrivateProfileString("custom", "user0", "<none>", 256, Cfg()); }

    // Runs the dialog modally; the scenario runs once it shows. A dialog still open after the
    // scenario is ended with kStillOpen (one that ended itself never runs its loop, and the
    // queued end goes with its window).
    int Run(const std::function<void(ObservedLogin&)>& scenario) {
        // The cast relies on the ObservedLogin created below being the dialog that opens while
        // this hook is in place.
        Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
            auto& login = static_cast<ObservedLogin&>(dlg);
            scenario(login);
            // A scenario may already have closed the window, for example by ending the dialog with
            // IDCANCEL; its own result must then stand.
            if (IsWindow(login.GetSafeHwnd())) {
                QTimer::singleShot(0, login.GetWidget(), [&login] { login.EndDialog(kStillOpen); });
            }
        });
        ObservedLogin login;
        return login.DoModal();
    }
    // 1001 is the employee number field and 1002 the password field. The bytes are set as given,
    // so tests can enter values that break the rules.
    static void Type(ObservedLogin& login, const QByteArray& number, const QByteArray& password) {
        login.GetDlgItem(1001)->SetWindowText(number);
        login.GetDlgItem(1002)->SetWindowText(password);
    }
    // Confirms and waits until the server's ask has been answered (or the dialog ended).
    void ConfirmAndConnect(ObservedLogin& login) {
        // Meant for the first confirm of a dialog: frames is never reset, so on a later call the
        // wait would pass at once. A failed assertion here leaves just this helper, and the
        // scenario goes on.
        login.OnLogin();
        ASSERT_TRUE(WaitUntil([&] { return login.frames >= 1; })) << "the login ask arrives";
    }
    // Counts the login messages the server has recorded since it started, refused ones included
    // and across several dialogs of one test. A message still on its way is not in the records
    // yet, so tests first wait for something that comes after it.
    int Logins() {
        int n = 0;
        for (const auto& r : server->Records()) n += r.code == wire::MSG_LOGIN;
        return n;
    }

    // Members are destroyed in reverse order, so the server goes before the folder. TearDown has
    // released the App by then.
    QTemporaryDir folder;
    std::unique_ptr<DevServer> server;
    std::unique_ptr<App> app;
};

}  // namespace

// The stored text is shown as the number it starts with: " 10200xyz" gives 10200, while "abc" and
// a missing key both give 0.
TEST_F(LoginTest, EmployeeNumberFieldStartsFromUser0) {
    struct Case {
        const char* cfg;
        const char* shown;
    } cases[] = {
        {"[custom]\r\nuser0=10100\r\n", "10100"},
        {"[custom]\r\nuser0=abc\r\n", "0"},
        {"", "0"},
        {"[custom]\r\nuser0= 10200xyz\r\n", "10200"},
    };
    for (const auto& c : cases) {
        WriteCfg(c.cfg);
        QByteArray shown;
        Run([&](ObservedLogin& login) {
            shown = login.GetDlgItem(1001)->GetWindowText();
            login.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(shown, QByteArray(c.shown)) << c.cfg;
    }
}

TEST_F(LoginTest, PasswordStartsFromTheSettingAndIsMasked) {
    WriteCfg("[custom]\r\nDefaultPassword=517\r\n");
    QByteArray shown;
    bool masked = false;
    Run([&](ObservedLogin& login) {
        shown = login.GetDlgItem(1002)->GetWindowText();
        auto* edit = dynamic_cast<Edit*>(login.GetDlgItem(1002));
        // The null checks turn a missing or different control into masked == false, a plain test
        // failure instead of a crash.
        masked = edit && edit->LineEdit() && edit->LineEdit()->echoMode() == QLineEdit::Password;
        login.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(shown, QByteArray("517"));
    EXPECT_TRUE(masked);

    // Writing the file again drops the DefaultPassword key, so the second dialog has no setting to
    // start from.
    WriteCfg("");
    Run([&](ObservedLogin& login) {
        shown = login.GetDlgItem(1002)->GetWindowText();
        login.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(shown.isEmpty()) << "no password is built in";
}

// The first confirm opens the connection and sends nothing. The login message goes out when the
// server's ask arrives, built from what the fields hold then: 10003 is confirmed, 10001 is typed
// before the ask is handled, and the server must record 10001 alone.
TEST_F(LoginTest, FirstConfirmConnectsOnlyTheAskSendsTheFieldsOfThatMoment) {
    const int result = Run([&](ObservedLogin& login) {
        Type(login, "10003", "517");
        login.OnLogin();
        EXPECT_TRUE(app->Net().IsConnected());
        EXPECT_EQ(Logins(), 0) << "nothing sent before the server asks";
        // The server's ask is posted to the notify window, so the dialog has to be that window
        // before waiting makes sense.
        EXPECT_EQ(app->Net().GetNotifyWindow(), login.GetSafeHwnd());
        // Changed before the ask is handled: the new values go out.
        Type(login, "10001", "517");
        ASSERT_TRUE(WaitUntil([&] { return login.GetResult() == IDOK; }));
    });
    EXPECT_EQ(result, IDOK);
    auto rec = server->WaitForCode(wire::MSG_LOGIN);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->LoginNumber(), QByteArray("10001"));
    EXPECT_EQ(Logins(), 1);
    EXPECT_EQ(app->User().number, 10001);
    EXPECT_EQ(User0(), QByteArray("10001")) << "remembered for the next start";
    EXPECT_TRUE(app->Net().IsConnected()) << "the connection stays for the main window";
}

// The rules at their edges: the number must be at least 10000, and each field must be under 50
// bytes. 44 zeros and "10001" make 49 bytes and are sent exactly as typed; one more zero makes 50
// and nothing goes out. No box tells the user about a rejected field.
TEST_F(LoginTest, InvalidFieldsSendNothingSilently) {
    struct Case {
        QByteArray number;
        QByteArray password;
        bool sent;
    } cases[] = {
        {"9999", "517", false},
        {"10000", "517", true},
        {"abc", "517", false},
        {QByteArray(44, '0') + "10001", "517", true},   // 49 bytes
        {QByteArray(45, '0') + "10001", "517", false},  // 50 bytes
        {"10001", QByteArray(49, 'p'), true},
        {"10001", QByteArray(50, 'p'), false},
    };
    MessageBoxHook boxes;
    Run([&](ObservedLogin& login) {
        // 9999 breaks the number rule, so the ask is answered with nothing. The connection is then
        // open and each confirm below either sends at once or not at all.
        Type(login, "9999", "517");
        ConfirmAndConnect(login);
        int expected = 0;
        for (const auto& c : cases) {
            // Taken before the confirm, so the wait below cannot be satisfied by the login of an
            // earlier case.
            const int from = server->RecordCount();
            Type(login, c.number, c.password);
            login.OnLogin();
            if (c.sent) {
                ++expected;
                auto rec = server->WaitForCode(wire::MSG_LOGIN, 5000, from);
                ASSERT_TRUE(rec) << c.number.constData();
                EXPECT_EQ(rec->LoginNumber(), c.number);
                EXPECT_EQ(rec->LoginPassword(), c.password);
                // Refused (no such user or password): wait for the box before the next case.
                ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == expected || login.GetResult() == IDOK; }));
            }
        }
        // A last valid login shows that nothing else went out in between.
        Type(login, "10002", "lh2024");
        login.OnLogin();
        ASSERT_TRUE(WaitUntil([&] { return login.GetResult() == IDOK; }));
        // A case that sends nothing leaves nothing to wait for. The last login travels behind
        // anything sent earlier on the same connection, so once it is accepted the count is final:
        // three sent cases and this one make 4.
        EXPECT_EQ(Logins(), expected + 1);
    });
    for (const auto& box : boxes.Records()) {
        EXPECT_EQ(box.Caption(), QStringLiteral("提示"));
        EXPECT_EQ(box.Text(), DevServer::LoginRefusedText());
    }
}

// user0 is written and the App's user set when a login is accepted, not when it is tried. After
// the refusal the file still says 10100 and the user number is still -1; the second try then
// stores 10001.
TEST_F(LoginTest, RefusalKeepsUser0AndTheDialogOpenForAnotherTry) {
    WriteCfg("[custom]\r\nuser0=10100\r\n");
    MessageBoxHook boxes;
    const int result = Run([&](ObservedLogin& login) {
        Type(login, "10001", "wrong");
        ConfirmAndConnect(login);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Last().Text(), DevServer::LoginRefusedText());
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        // The mask keeps the icon bits and leaves the button choice out of the comparison.
        EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
        EXPECT_EQ(User0(), QByteArray("10100")) << "unchanged after a refusal";
        EXPECT_TRUE(login.IsWindowVisible());
        EXPECT_EQ(app->User().number, -1);
        // The next confirm sends on the open connection.
        Type(login, "10001", "517");
        login.OnLogin();
        ASSERT_TRUE(WaitUntil([&] { return login.GetResult() == IDOK; }));
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(server->Clients().size(), 1) << "one connection for both tries";
    EXPECT_EQ(User0(), QByteArray("10001"));
}

// The wrong password is deliberate: each login sent by Enter ends in one refusal box, so the box
// count shows that the key worked while the dialog stays open.
TEST_F(LoginTest, EnterInEitherEditLogsInEscCancels) {
    MessageBoxHook boxes;
    int result = Run([&](ObservedLogin& login) {
        Type(login, "10001", "wrong");
        QWidget* number = login.GetDlgItem(1001)->GetWidget();
        number->setFocus();
        // The key click is handled before it returns, so the connection can be checked on the next
        // line without waiting.
        QTest::keyClick(number, Qt::Key_Return);
        EXPECT_TRUE(app->Net().IsConnected()) << "Enter confirmed: the connection opened";
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
        EXPECT_TRUE(login.IsWindowVisible()) << "Enter does not end the dialog";
        QWidget* password = login.GetDlgItem(1002)->GetWidget();
        password->setFocus();
        QTest::keyClick(password, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; })) << "the second Enter sent again";
        EXPECT_TRUE(login.IsWindowVisible());
        QTest::keyClick(password, Qt::Key_Escape);
    });
    EXPECT_EQ(result, IDCANCEL) << "Esc cancels";
    // One login for each Enter; Esc added none.
    EXPECT_EQ(Logins(), 2);

    // A second dialog on the same App. Its close button, control 1007, is pressed by sending the
    // command message a click would produce.
    result = Run([&](ObservedLogin& login) { static_cast<Wnd&>(login).SendMessage(WM_COMMAND, MAKEWPARAM(1007, BN_CLICKED), 0); });
    EXPECT_EQ(result, IDCANCEL) << "the close button";
}

TEST_F(LoginTest, UnreachableServerShowsTheFailureAndCancels) {
    // The settings file still names the port the server had, but nothing listens there now, so the
    // connect itself fails. The dialog then ends by itself, which is why Run returns IDCANCEL and
    // not kStillOpen.
    server->Stop();
    MessageBoxHook boxes;
    const int result = Run([&](ObservedLogin& login) {
        Type(login, "10001", "517");
        login.OnLogin();
    });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("连接服务器失败!"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, UINT(MB_ICONEXCLAMATION));
}

// The server is up on the configured port, so the failure comes from the name: link has to be a
// numeric address.
TEST_F(LoginTest, HostNameInLinkDoesNotConnect) {
    WriteCfg("");
    QFile f(Cfg());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QString("[Svr]\r\nlink=localhost\r\nport=%1\r\n").arg(server->Port()).toLatin1());
    // Closing flushes the text to disk before the dialog reads the file.
    f.close();
    MessageBoxHook boxes;
    EXPECT_EQ(Run([&](ObservedLogin& login) { login.OnLogin(); }), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("连接服务器失败!"));
    EXPECT_EQ(server->Clients().size(), 0);
}

TEST_F(LoginTest, SendFailureKeepsTheDialog) {
    MessageBoxHook boxes;
    Run([&](ObservedLogin& login) {
        Type(login, "10001", "517");
        // The fields are valid and the connection is closed, so the send is what fails.
        // SendLoginFromFields is called directly because OnLogin would open a connection first.
        app->Net().Close();
        EXPECT_FALSE(login.SendLoginFromFields());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("网络通讯失败!请检查网络!"));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("登录失败"));
        EXPECT_TRUE(login.IsWindowVisible());
    });
}

TEST_F(LoginTest, PartialOrShortLoginRepliesAreNoLogin) {
    MessageBoxHook boxes;
    Run([&](ObservedLogin& login) {
        // With no login of its own under way, the dialog sees just the replies this test sends.
        Type(login, "9999", "517");  // the ask is answered with nothing
        ConfirmAndConnect(login);
        const int client = server->Clients().front().id;
        // Seven bytes: shorter than the reply's fixed words, dropped.
        ASSERT_TRUE(server->SendMessage(client, ServerWire::LoginAccepted(QByteArray()).left(7), 0));
        // The ask was frame 1, so frame 2 is the short reply. Waiting for it first gives the check
        // for no box a meaning.
        ASSERT_TRUE(WaitUntil([&] { return login.frames >= 2; }));
        EXPECT_EQ(boxes.Count(), 0);
        // ok set but only 207 bytes of the record.
        QByteArray record(207, '\0');
        // The record has a valid number and a name, so its length is the one thing wrong with it.
        // The user must still stay unset.
        wire::WriteU32(reinterpret_cast<uint8_t*>(record.data()), 10001);
        record.replace(4, 4, "Name");
        ASSERT_TRUE(server->SendMessage(client, ServerWire::LoginAccepted(record), 0));
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  登录失败,服务器应答不完整!"));
        EXPECT_EQ(app->User().number, -1);
        EXPECT_TRUE(login.IsWindowVisible());
    });
    EXPECT_EQ(User0(), QByteArray("<none>"));
}

// Feeds hand-made fragments to the dialog's reassembly. Type 0 starts a message, 1 continues it
// and 2 ends it; true comes back when the last part brings the collected bytes to the announced
// total. Otherwise the result is false, and a message that cannot be right leaves the buffer
// empty.
TEST_F(LoginTest, ReassemblyIsBoundedAndOnlyTheLastPartCompletes) {
    auto frag = [](uint32_t type, uint32_t total, const QByteArray& bytes) {
        // Of the 16 header bytes, type and total fill the first 8; the rest stay zero.
        QByteArray p(16, '\0');
        wire::WriteU32(reinterpret_cast<uint8_t*>(p.data()), type);
        wire::WriteU32(reinterpret_cast<uint8_t*>(p.data()) + 4, total);
        return p + bytes;
    };
    auto feed = [](NetBuffer& buffer, const QByteArray& payload) {
        // info points into the payload without copying it, so it is good for this one call.
        NetDataInfo info{0, 0, reinterpret_cast<const uint8_t*>(payload.constData()), uint32_t(payload.size())};
        return Login::ReassembleLoginReply(info, buffer);
    };
    NetBuffer buffer;
    EXPECT_FALSE(feed(buffer, frag(0, 10, "abcde")));
    EXPECT_EQ(buffer.Used(), 5);
    EXPECT_FALSE(feed(buffer, frag(1, 10, "fg")));
    // 5 + 2 + 3 bytes make the announced 10. The finished message stays in the buffer, and the
    // caller has to clear it once it has been read.
    EXPECT_TRUE(feed(buffer, frag(2, 10, "hij")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.Data()), buffer.Used()), QByteArray("abcdefghij"));
    buffer.ClearPrefix(buffer.Used());
    // Type 0 starts over.
    feed(buffer, frag(0, 4, "xx"));
    EXPECT_FALSE(feed(buffer, frag(0, 4, "yy")));
    EXPECT_TRUE(feed(buffer, frag(2, 4, "zz")));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.Data()), buffer.Used()), QByteArray("yyzz"));
    buffer.ClearPrefix(buffer.Used());
    // Wrong total at the last part: cleared.
    feed(buffer, frag(0, 9, "abc"));
    // 3 + 2 = 5 bytes against an announced 9.
    EXPECT_FALSE(feed(buffer, frag(2, 9, "de")));
    EXPECT_EQ(buffer.Used(), 0);
    // More than announced, or a total beyond a login message: never collected.
    EXPECT_FALSE(feed(buffer, frag(0, 3, "abcd")));
    EXPECT_EQ(buffer.Used(), 0);
    // 6000 bytes are far below the announced total, so it is the total that gets this part
    // refused.
    EXPECT_FALSE(feed(buffer, frag(1, 0xFFFFFFF0u, QByteArray(6000, 'q'))));
    EXPECT_EQ(buffer.Used(), 0);
    // Short payloads clear.
    feed(buffer, frag(0, 9, "abc"));
    // One byte short of the 16-byte header. The "abc" collected before it goes too, so a later
    // part cannot be joined to it.
    EXPECT_FALSE(feed(buffer, QByteArray(15, '\0')));
    EXPECT_EQ(buffer.Used(), 0);
}

TEST_F(LoginTest, TopStripDragsExceptTheCloseCorner) {
    Run([&](ObservedLogin& login) {
        const Rect w = login.GetWindowRect();
        EXPECT_EQ(w.Width(), 432) << "sized to the background picture";
        EXPECT_EQ(w.Height(), 300);
        struct Case {
            int x, y;
            UINT hit;
        } cases[] = {
            {5, 5, HTCAPTION}, {w.Width() - 51, 29, HTCAPTION}, {w.Width() - 50, 5, HTCLIENT},
            {5, 30, HTCLIENT}, {200, 150, HTCLIENT},
        };
        for (const auto& c : cases) {
            // The hit test takes screen positions, so the window's corner is added. At a width of
            // 432, x = 381 is the last column that drags and 382 the first of the close corner; y
            // = 29 is the last row of the strip and 30 is already below it.
            EXPECT_EQ(login.OnNcHitTest(Point{w.left + c.x, w.top + c.y}), c.hit) << c.x << "," << c.y;
        }
        EXPECT_EQ(GbkText::ToUnicode(login.GetWindowText()), QStringLiteral("Ostrellan"));
        EXPECT_TRUE(login.GetWidget()->grab().toImage().save(testutil::ArtefactDir() + "/login-dialog.png"));
        login.EndDialog(IDCANCEL);
    });
}

TEST_F(LoginTest, MissingBackgroundStopsWithItsMessage) {
    // SetUp has loaded the skin, so it is unloaded here to leave the dialog without its background
    // picture. The scenario does nothing: had the dialog opened normally, Run would return
    // kStillOpen.
    SkinLibrary::Unload();
    MessageBoxHook boxes;
    EXPECT_EQ(Run([](ObservedLogin&) {}), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("error : Login::S_Init()"));
}
