#include "App.h"

#include "AppPaths.h"
#include "CKORVELDlg.h"
#include "Dialog.h"
#include "Dlg_Reading.h"
#include "FtpClient.h"
#include "GbkText.h"
#include "Login.h"
#include "MessageBoxHook.h"
#include "QtTranslations.h"
#include "ResultReader.h"
#include "CRuntime.h"
#include "IniProfile.h"
#include "LoginBlock.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstring>

namespace {

App* g_app = nullptr;

}  // namespace

const char* const App::kImageNames[App::kImageCount] = {
    "IDB_TREE_IMG1", "IDB_TREE_IMG2", "IDB_TREE_IMG11", "IDB_TREE_IMG12", "IDB_LIST_IMG1",
    "IDB_LIST_IMG2", "IDB_LIST_IMG3",  "IDB_LIST_IMG4",  "IDB_LIST_IMG5", "IDB_LIST_IMG6",
    "IDB_LIST_IMG7", "IDB_LIST_IMG8",  "IDB_LIST_IMG9",
};

App::App() {
    if (!g_app) {
        g_app = this;
        // A long reading (a workbook, a picked file) shows its box, whose 取消 ends it.
        Dlg_Reading::Install();
    }
}

App::~App() {
    m_user.Wipe();
    if (g_app == this) {
        g_app = nullptr;
        ReadingWait::SetBox({});
    }
}

App* App::Instance() { return g_app; }

App* AfxGetApp() { return g_app; }

CKORVELDlg* AfxGetMainWnd() { return g_app ? g_app->GetMainWnd() : nullptr; }

// --- settings ------------------------------------------------------------------------------

QString App::CfgPath() { return AppPaths::SourceFile(QStringLiteral("cfg.htm")); }

QByteArray App::ReadSetting(const char* section, const char* key, const char* def) const {
    return IniProfile::GetPrivateProfileString(section, key, def, kSettingBuffer, CfgPath());
}

QByteArray App::ReadServerAddress() const { return ReadSetting("Svr", "link", "127.0.0.1"); }

int App::ReadServerPort() const { return CRuntime::Atoi(ReadSetting("Svr", "port", "8899")); }

uint8_t App::ReadScrambleMask() const {
    const QByteArray text = ReadSetting("Svr", "mask", "").trimmed();
    bool ok = false;
    const int value = text.toInt(&ok, 0);
    return ok && value >= 0 && value <= 255 ? uint8_t(value) : wire::kDefaultScrambleMask;
}

QByteArray App::ReadDefaultPassword() const { return ReadSetting("custom", "DefaultPassword", ""); }

int App::ReadReplyLimit() const {
    int mib = CRuntime::Atoi(ReadSetting("Svr", "MaxReplyMB", "64"));
    if (mib < 1 || mib > 1024) mib = kDefaultReplyLimitMiB;
    return mib * 1024 * 1024;
}

BOOL App::LoadFontSettings() {
    // The six values from one read of the file, each as a read of its own would give it.
    const QByteArray cfg = IniProfile::ReadContent(CfgPath());
    const auto font = [&cfg](const char* key, const char* def) {
        return IniProfile::GetProfileString(cfg, "Font", key, def, kSettingBuffer);
    };
    m_ListHeight = CRuntime::Atoi(font("ListHeight", "12"));
    m_ListName = font("ListName", "\xCB\xCE\xCC\xE5");  // 宋体
    m_ListWeight = CRuntime::Atoi(font("ListWeight", "0"));
    m_DlgHeight = CRuntime::Atoi(font("DlgHeight", "12"));
    m_DlgName = font("DlgName", "\xCB\xCE\xCC\xE5");
    m_DlgWeight = CRuntime::Atoi(font("DlgWeight", "0"));
    return TRUE;
}

// --- start-up steps ------------------------------------------------------------------------

BOOL App::StartSockets() {
    // Writing to a socket the peer has closed must fail with an error, not end the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    return ::sigaction(SIGPIPE, &ignore, nullptr) == 0 ? TRUE : FALSE;
}

BOOL App::CreateInstanceMutex() {
    return m_instanceLock.Acquire(kMutexName) ? TRUE : FALSE;
}

BOOL App::LoadImageList() {
    m_imageList.clear();
    m_imagesPending = false;
    // Every picture must be there before the login shows; decoding them waits for the first
    // window that draws with them.
    for (const char* name : kImageNames) {
        if (!SkinLibrary::HasBitmap(name)) return FALSE;
    }
    m_imagesPending = true;
    return TRUE;
}

const QList<QImage>& App::ImageList() const {
    if (!m_imagesPending) return m_imageList;
    m_imagesPending = false;
    QList<QImage> images;
    for (const char* name : kImageNames) {
        QImage bitmap = SkinLibrary::Bitmap(name);
        if (bitmap.isNull()) return m_imageList;
        // White is the transparent colour of every image-list picture.
        QImage image = bitmap.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] & 0xFFFFFFu) == 0xFFFFFFu) row[x] = 0;
            }
        }
        images.append(image);
    }
    m_imageList = images;
    return m_imageList;
}

// --- connection and login ------------------------------------------------------------------

BOOL App::ConnectServer(HWND notifyWnd) {
    if (m_net.IsConnected()) return TRUE;
    m_net.Close();
    const QByteArray address = ReadServerAddress();
    const int port = ReadServerPort();
    sockaddr_in server{};
    if (!ParseIPv4(address, &server)) return FALSE;  // never resolved as a host name
    server.sin_port = htons(uint16_t(port));
    m_net.SetScrambleMask(ReadScrambleMask());
    return m_net.Connect(server, notifyWnd);
}

BOOL App::SendLogin(const LoginBlock& block) {
    uint8_t payload[4 + LoginBlock::kSize];
    wire::WriteU32(payload, wire::MSG_LOGIN);
    std::memcpy(payload + 4, &block, LoginBlock::kSize);
    wire::Scramble(payload, sizeof payload, m_net.ScrambleMask());
    const BOOL sent = m_net.Send(payload, int(sizeof payload));
    auto* volatile bytes = payload;
    for (size_t i = 0; i < sizeof payload; ++i) bytes[i] = 0;
    return sent;
}

void App::SortListByColumn(ListCtrl* list, int column, BOOL* descending) {
    ResultReader::SortListByColumn(list, column, descending);
}

BOOL App::StoreUserRecord(const uint8_t* reply, int length) {
    if (!reply || length < 8) return FALSE;
    if (wire::ReadU32(reply + 4) == 0) return FALSE;
    if (length - 8 < UserRecord::kSize) return FALSE;
    m_user = UserRecord::FromWire(reply + 8);
    return TRUE;
}

void App::SetMainWnd(CKORVELDlg* wnd) {
    m_mainWnd = wnd;
    Wnd::SetMainWnd(wnd);  // the default owner of message boxes and dialogs
}

// --- start-up and shut-down ----------------------------------------------------------------

BOOL App::InitInstance() {
    // Qt's own dialogs speak Chinese; loaded with the first of them, not before the login.
    QtTranslations::InstallWhenNeeded();
    if (!StartSockets()) {
        AfxMessageBox(GbkText::FromUtf8("SOCKET初始化失败!"));
        return FALSE;
    }
    if (!CreateInstanceMutex()) return FALSE;
    if (!S_LoadSource()) return FALSE;
    Login::DecodePicturesAhead();
    LoadFontSettings();
    SetDialogBkColor(RGB(255, 255, 255), RGB(0, 0, 0));

    {
        Login login;
        if (login.DoModal() != IDOK) return FALSE;
    }
    if (m_afterLogin) m_afterLogin();
    CKORVELDlg main;
    SetMainWnd(&main);
    main.DoModal();
    SetMainWnd(nullptr);
    return FALSE;
}

BOOL App::S_LoadSource() {
    SkinLibrary::Unload();
    m_skinLoaded = false;
    if (!SkinLibrary::Load(AppPaths::SourceFile(QStringLiteral("Skin.rcc")))) {
        AfxMessageBox("error: App::S_LoadSource 1");
        return FALSE;
    }
    m_skinLoaded = true;
    if (!LoadImageList()) {
        AfxMessageBox("error: App::S_LoadSource 2");
        return FALSE;
    }
    return TRUE;
}

int App::ExitInstance() {
    m_net.Close();
    // A transfer's window may have left its worker putting an earlier file back: a moment for
    // it, bounded as its own waits are.
    FtpClient::WaitForWorkersLeft(15000);
    m_imageList.clear();
    m_imagesPending = false;
    if (m_skinLoaded) SkinLibrary::Unload();
    m_skinLoaded = false;
    m_instanceLock.Release();
    m_user.Wipe();
    return 0;
}
