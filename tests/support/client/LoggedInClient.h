#pragma once
// The client booted for real and logged in to the stand-in server, for tests that drive the
// client's windows: the server runs in-process on an ephemeral loopback port with the sample
// data set; the client runs from a folder of its own (cfg.htm pointing at the server, the
// skin), logs in through the real login dialog and opens the real main window, modeless, so
// that the test body keeps the event loop (testutil::WaitUntil, DevServer::WaitFor...).
//
//   LoggedInClient client;
//   ASSERT_TRUE(client.Start());
//   client.MainWnd().SendSimpleRequest(7051, page.GetSafeHwnd(), 1);
//   auto request = client.Server().WaitForRequest(7051);
//
// Register module windows (ModuleRegistry) before Start when the test wants module 8 to open
// at start-up.
#include "App.h"
#include "CKORVELDlg.h"
#include "DevServer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace testutil {
// The sample user a logged-in client logs in as.
inline constexpr int kEmployee = 10001;
}  // namespace testutil

class LoggedInClient {
public:
    struct Options {
        QByteArray number = QByteArray::number(testutil::kEmployee);
        QByteArray password = "517";
        // The main window's heartbeat; long by default so that heartbeats do not mix into
        // what a test looks at. Tests of the heartbeat shorten it; 0 keeps the client's own.
        int heartbeatMs = 3600 * 1000;
        // Fragment size and channel of the server's replies (0: the server's default size).
        int fragmentBytes = 0;
        int channel = 0;
        // Extra lines for cfg.htm (GBK-encodable text), e.g. "[Svr]\r\nMaxReplyMB=1\r\n".
        QString extraCfg;
        // The scramble mask in the client's cfg.htm ([Svr] mask; below 0: no key, the default)
        // and the server's (below 0: the client's).
        int mask = -1;
        int serverMask = -1;
    };

    LoggedInClient();
    explicit LoggedInClient(Options options);
    ~LoggedInClient();
    LoggedInClient(const LoggedInClient&) = delete;
    LoggedInClient& operator=(const LoggedInClient&) = delete;

    // Starts the server, logs in and opens the main window; false with the reason.
    bool Start(QString* error = nullptr);

    // Whether Start went through: the main window is open.
    bool Started() const { return m_started; }

    App& app() { return *m_app; }
    DevServer& Server() { return *m_server; }
    CKORVELDlg& MainWnd() { return *m_main; }
    // The server's id of the client's connection (the latest one after a reconnect).
    int ClientId() const;
    // The folder the client runs from (its source/ holds cfg.htm and the skin).
    QString Folder() const { return m_folder.path(); }
    QString CfgPath() const;

    // Waits until no request is awaited (the loading stack is empty). The bound is there for a
    // client that never gets idle; a busy machine (sanitizers, starved cores) may take seconds.
    bool WaitIdle(int timeoutMs = 30000);

    // The sample data set of the stand-in server.
    static bool LoadSampleData(DataSet* data, QString* error);

private:
    Options m_options;
    QTemporaryDir m_folder;
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<App> m_app;
    std::unique_ptr<CKORVELDlg> m_main;
    bool m_started = false;
};
