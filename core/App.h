#pragma once
// The client's one application object. It starts the process in a fixed order (socket layer,
// instance lock, skin library with the shared image list, font settings), runs the login
// dialog and then the main window modally, and tears everything down when the main window
// closes. It owns what every other part of the client reaches through it: the connection,
// the logged-in user's record, the image list, the font settings and the settings file
// cfg.htm ("<folder of the executable>/source/cfg.htm", GBK).
#include "InstanceLock.h"
#include "NetClient.h"
#include "UserRecord.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class CKORVELDlg;
class ListCtrl;
struct LoginBlock;

class App {
public:
    static constexpr const char* kMutexName = "IF_KORVEL_SYS_MAIN_MUTEX";
    // Values of [Svr] and [Font] are read into 50-byte buffers: at most 49 characters count.
    static constexpr int kSettingBuffer = 50;
    static constexpr int kUser0Buffer = 256;
    static constexpr int kImageCount = 13;
    // The largest data reply (uncompressed) the client accepts unless cfg.htm says otherwise.
    static constexpr int kDefaultReplyLimitMiB = 64;

    // The image list, in index order; the tree and list fillers use these indices.
    static const char* const kImageNames[kImageCount];

    App();
    virtual ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // The application object of the process (the first one constructed), or nullptr.
    static App* Instance();

    // The start-up sequence; always FALSE (the process ends when it returns, after
    // ExitInstance has run).
    virtual BOOL InitInstance();
    // What the start-up does once the login has succeeded, before the main window is built
    // (the program registers its modules there: the login needs none of them).
    void SetAfterLogin(std::function<void()> step) { m_afterLogin = std::move(step); }
    // The shut-down sequence: connection, skin library and image list, instance lock, and the
    // stored password wiped.
    virtual int ExitInstance();

    // --- settings (cfg.htm) ---------------------------------------------------------------
    static QString CfgPath();
    QByteArray ReadServerAddress() const;   // [Svr] link, default "127.0.0.1"
    int ReadServerPort() const;             // [Svr] port, default "8899"
    // [Svr] mask, the byte that scrambles what the client sends: decimal ("90") or hexadecimal
    // ("0x5A"), 0 to 255; missing or anything else gives the default 0x5A.
    uint8_t ReadScrambleMask() const;
    // The password the login dialog starts with: [custom] DefaultPassword, empty by default.
    QByteArray ReadDefaultPassword() const;
    // [Svr] MaxReplyMB in bytes (64 MiB by default; 1 to 1024 MiB).
    int ReadReplyLimit() const;
    // The six [Font] keys into the font fields; always TRUE.
    BOOL LoadFontSettings();
    // A weight setting above 0 gives a bold font (700), any other a normal one (400).
    static int FontWeightFor(int setting) { return setting > 0 ? 700 : 400; }

    // --- start-up steps -------------------------------------------------------------------
    // The socket layer's own preparation (a peer that closes must not kill the process).
    BOOL StartSockets();
    // Takes the instance lock; a second instance runs on without it. FALSE only when the
    // lock cannot be made at all.
    BOOL CreateInstanceMutex();
    bool HoldsInstanceMutex() const { return m_instanceLock.Held(); }
    // Loads "<exe folder>/source/Skin.rcc" and checks the image list; shows
    // "error: App::S_LoadSource 1" / "… 2" and returns FALSE on failure.
    BOOL S_LoadSource();
    // Checks that the 13 image-list bitmaps are in the skin; FALSE (and the list empty) when
    // any is missing.
    BOOL LoadImageList();
    // The image list, white (0xFFFFFF) transparent, decoded on the first call after
    // LoadImageList; empty before it, after a failed one and after ExitInstance.
    const QList<QImage>& ImageList() const;

    // --- connection and login -------------------------------------------------------------
    // TRUE at once while connected; otherwise connects to [Svr] link:port with notifyWnd as
    // the receiver of frames. A link that is not a dotted IPv4 address does not connect.
    BOOL ConnectServer(HWND notifyWnd);
    NetClient& Net() { return m_net; }
    // [1026][block], scrambled, as one frame.
    BOOL SendLogin(const LoginBlock& block);
    // From a reassembled login reply: FALSE when the ok word is 0, or when fewer than 208
    // bytes follow it (a partial record is never taken); else the record is stored.
    BOOL StoreUserRecord(const uint8_t* reply, int length);
    UserRecord& User() { return m_user; }
    const UserRecord& User() const { return m_user; }

    // --- main window ----------------------------------------------------------------------
    CKORVELDlg* GetMainWnd() const { return m_mainWnd; }
    void SetMainWnd(CKORVELDlg* wnd);

    // --- lists ----------------------------------------------------------------------------
    // The column sort that pages call from a list's column click (ResultReader): with two rows
    // or more the flag flips first, then the rows sort by the column's GBK bytes.
    void SortListByColumn(ListCtrl* list, int column, BOOL* descending);

    // --- font settings (read once at start-up) ----------------------------------------------
    int m_DlgWeight = 0;
    QByteArray m_DlgName;   // GBK
    int m_DlgHeight = 0;
    int m_ListWeight = 0;
    QByteArray m_ListName;  // GBK
    int m_ListHeight = 0;

private:
    QByteArray ReadSetting(const char* section, const char* key, const char* def) const;

    InstanceLock m_instanceLock;
    mutable QList<QImage> m_imageList;
    mutable bool m_imagesPending = false;  // checked, not decoded yet
    std::function<void()> m_afterLogin;
    bool m_skinLoaded = false;
    NetClient m_net;
    UserRecord m_user;
    CKORVELDlg* m_mainWnd = nullptr;
};

// The application object and its main window, as pages reach them.
App* AfxGetApp();
CKORVELDlg* AfxGetMainWnd();
