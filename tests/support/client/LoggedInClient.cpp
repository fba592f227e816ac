/*
 * Boots a server and a client inside the test process, one step after another, and takes them down
 * in the opposite order. Start loads the sample data, starts the server, writes a cfg.htm carrying
 * the server's port, and then brings up the App, the login dialog and the main window. Each step
 * needs the one before it, and the first that fails ends Start with its reason. The exe folder,
 * heartbeat period and reading moment are process-wide overrides, which the destructor puts back
 * for the next test.
 */
#include "LoggedInClient.h"

#include "AppPaths.h"
#include "Button.h"
#include "Dialog.h"
#include "GbkText.h"
#include "Login.h"
#include "MessageBoxHook.h"
#include "ReadingWait.h"
#include "TestUtil.h"

#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

LoggedInClient::LoggedInClient() : LoggedInClient(Options()) {}

LoggedInClient::LoggedInClient(Options options) : m_options(std::move(options)) {
    // The box of a long reading shows only where a test asks for it (ReadingWait's moment): a
    // hook that answers every dialog would otherwise end a reading the loaded machine made slow.
    ReadingWait::SetMomentOverride(-1);
}

LoggedInClient::~LoggedInClient() {
    // Each part is checked on its own, because a failed Start leaves only the first few made. The
    // window goes first, while the App and the server it works with still exist.
    if (m_main) {
        if (m_main->IsCreated()) m_main->DestroyWindow();
        m_main.reset();
    }
    if (m_app) {
        // The App holds a plain pointer to the window destroyed above, so it is cleared before
        // ExitInstance runs.
        m_app->SetMainWnd(nullptr);
        m_app->ExitInstance();
        m_app.reset();
    }
    if (m_server) m_server->Stop();
    CKORVELDlg::SetHeartbeatPeriod(CKORVELDlg::kDefaultHeartbeatMs);
    AppPaths::SetExeFolderOverride(QString());
    ReadingWait::ClearMomentOverride();
}

bool LoggedInClient::LoadSampleData(DataSet* data, QString* error) {
    return DataSet::Load(testutil::SampleDataDir(), data, error);
}

QString LoggedInClient::CfgPath() const { return m_folder.path() + "/source/cfg.htm"; }

int LoggedInClient::ClientId() const {
    const auto clients = m_server->Clients();
    // The last entry is taken as the current connection; -1 means that no client is connected.
    return clients.isEmpty() ? -1 : clients.back().id;
}

bool LoggedInClient::WaitIdle(int timeoutMs) {
    return testutil::WaitUntil([&] { return m_main && m_main->GetStatusBar().LoadingCount() == 0; }, timeoutMs);
}

bool LoggedInClient::Start(QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    DataSet data;
    QString loadError;
    if (!LoadSampleData(&data, &loadError)) return fail(loadError);
    DevServer::Options serverOptions;
    if (m_options.fragmentBytes > 0) serverOptions.fragmentBytes = m_options.fragmentBytes;
    serverOptions.channel = m_options.channel;
    // With mask 0x5a and serverMask -1 both sides use 0x5a; a serverMask of 0x11 makes them differ
    // on purpose. With both below 0 the server's own default stays.
    if (m_options.serverMask >= 0) {
        serverOptions.scrambleMask = uint8_t(m_options.serverMask);
    } else if (m_options.mask >= 0) {
        serverOptions.scrambleMask = uint8_t(m_options.mask);
    }
    m_server = std::make_unique<DevServer>(data, serverOptions);
    QString serverError;
    if (!m_server->Start(&serverError)) return fail("devserver: " + serverError);

    // The client's folder: cfg.htm pointing at the server, and the skin beside it.
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkpath("source")) return fail("no folder");
    QFile cfg(CfgPath());
    if (!cfg.open(QIODevice::WriteOnly)) return fail("cannot write cfg.htm");
    // Two hex digits, padded with zero: mask 10 gives "mask=0x0a". Below 0 the line is left out
    // altogether.
    const QString mask = m_options.mask >= 0 ? QString("mask=0x%1\r\n").arg(m_options.mask, 2, 16, QChar('0')) : QString();
    // extraCfg lands after [custom], so lines without a section header of their own belong to that
    // section.
    cfg.write(GbkText::FromUnicode(QString("[Svr]\r\nlink=127.0.0.1\r\nport=%1\r\n%2[custom]\r\nDefaultPassword=517\r\n")
                                       .arg(m_server->Port())
                                       .arg(mask) +
                                   m_options.extraCfg));
    // Closing flushes the text to disk before the App reads it.
    cfg.close();
    const QString skin = testutil::RunDir() + QStringLiteral("/source/Skin.rcc");
    // An existing link is not overwritten, so a second Start on the same object fails here.
    if (!QFile::link(skin, m_folder.path() + "/source/Skin.rcc")) return fail("cannot link the skin");
    AppPaths::SetExeFolderOverride(m_folder.path());

    m_app = std::make_unique<App>();
    if (App::Instance() != m_app.get()) return fail("another App object is alive");
    {
        MessageBoxHook boxes;
        if (!m_app->StartSockets() || !m_app->S_LoadSource()) return fail("start-up failed");
    }
    m_app->LoadFontSettings();
    SetDialogBkColor(RGB(255, 255, 255), RGB(0, 0, 0));

    // The real login dialog, filled and confirmed as a user does.
    int loginResult = -1;
    QString boxText;
    {
        MessageBoxHook boxes;
        // DoModal blocks below, so the fields are filled from this hook as the dialog opens; other
        // dialogs pass through untouched.
        Dialog::ScopedOpenHook hook([&](Dialog& dlg) {
            auto* login = dynamic_cast<Login*>(&dlg);
            if (!login) return;
            login->GetDlgItem(1001)->SetWindowText(m_options.number);
            login->GetDlgItem(1002)->SetWindowText(m_options.password);
            login->OnLogin();
            // A login that does not come through must not keep the test waiting for ever; a
            // loaded machine was seen to take over ten seconds for one that does.
            QTimer::singleShot(60000, login->GetWidget(), [login] { login->EndDialog(IDCANCEL); });
        });
        Login login;
        loginResult = login.DoModal();
        // Read while the hook is in scope, so that a refused login reports the text of its last
        // box.
        if (boxes.Count() > 0) boxText = boxes.Last().Text();
    }
    if (loginResult != IDOK) return fail("login failed: " + boxText);

    CKORVELDlg::SetHeartbeatPeriod(m_options.heartbeatMs);
    m_main = std::make_unique<CKORVELDlg>();
    m_app->SetMainWnd(m_main.get());
    if (!m_main->Create(nullptr)) return fail("the main window did not open");
    // Set only after every step went through, so Started() stays false on any failure.
    m_started = true;
    return true;
}
