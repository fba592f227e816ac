/*
 * Shows the login dialog and carries out the login exchange with the server. Confirming opens the
 * connection, or sends the fields when it is already open; after a connect, the server's request
 * arrives as WM_NET_DATA and leads to the same send. Fragments gather in m_buffer until a message
 * is whole, and its first word then picks the handler. A stored user record posts WM_LOGIN_OK,
 * which ends the dialog with IDOK. S_Init has to succeed first, because it loads the pictures and
 * attaches the buttons that the painting and mouse code use.
 */
#include "Login.h"

#include "App.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "Edit.h"
#include "Font.h"
#include "GbkText.h"
#include "IniProfile.h"
#include "LoginBlock.h"
#include "MessageBoxHook.h"
#include "Pen.h"
#include "SkinLibrary.h"
#include "WireProtocol.h"

#include <QDateTime>
#include <QTime>

#include <cstring>

namespace {


// Positions follow the background picture (1.5 px per dialog unit).
constexpr DlgItemTemplate kLoginItems[] = {
    {1000, CtlKind::Static, "", SS_LEFT, 16, 30, 120, 24},
    {1001, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 96, 100, 112, 14},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 96, 122, 112, 14},
    {1003, CtlKind::Button, "登录", WS_TABSTOP | BS_OWNERDRAW, 218, 100, 44, 36},
    {1004, CtlKind::Button, "", BS_OWNERDRAW, 16, 152, 256, 12},
    {1005, CtlKind::Button, "", BS_OWNERDRAW, 16, 164, 256, 12},
    {1006, CtlKind::Button, "", BS_OWNERDRAW, 16, 176, 256, 12},
    {1007, CtlKind::Button, "X", BS_OWNERDRAW, 272, 4, 12, 12},
};

}  // namespace

// The size given here is provisional: S_Init resizes the window to the background picture.
const DialogTemplate Login::kTemplate{129, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 288, 200, "",
                                      PackedItems<kLoginItems>};

// The password is set before the window exists; UpdateData(FALSE) in OnInitDialog then copies it
// into the edit.
Login::Login(Wnd* parent) : Dialog(kTemplate, parent) {
    // The password field starts with the configured default password.
    if (const App* app = AfxGetApp()) m_password = app->ReadDefaultPassword();
}

Login::~Login() { WipePassword(); }

// Overwrites the characters before clear(), which alone drops the bytes without zeroing them.
void Login::WipePassword() {
    if (!m_password.isEmpty()) {
        std::memset(m_password.data(), 0, size_t(m_password.size()));
        m_password.clear();
    }
}

// The edit is emptied before the base call, since the control no longer exists after it.
BOOL Login::DestroyWindow() {
    KillTimer(kClockTimer);
    // The typed password leaves the edit control with the window.
    if (Wnd* edit = GetDlgItem(1002)) edit->SetWindowText(QByteArray());
    return Dialog::DestroyWindow();
}

// Runs in both directions: UpdateData(FALSE) fills the edits from the members, UpdateData(TRUE)
// reads them back.
void Login::DoDataExchange(DataExchange& dx) {
    Dialog::DoDataExchange(dx);
    DDX_Text(dx, 1001, m_number);
    DDX_Text(dx, 1002, m_password);
}

BOOL Login::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!S_Init()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    const QByteArray user0 = IniProfile::GetPrivateProfileString("custom", "user0", "", App::kUser0Buffer,
                                                                 App::CfgPath());
    // Passing through a number normalises the stored text: "010023" is shown as "10023".
    m_number = QByteArray::number(CRuntime::Atoi(user0));
    UpdateData(FALSE);
    return TRUE;
}

namespace {

LOGFONT LineFont(bool underline) {
    LOGFONT lf;
    lf.lfHeight = 12;
    lf.lfWeight = FW_NORMAL;
    lf.lfUnderline = underline ? 1 : 0;
    const QByteArray face = GbkText::FromUtf8("宋体");
    std::memcpy(lf.lfFaceName, face.constData(), size_t(face.size()));
    return lf;
}

// Shared by DecodePicturesAhead and S_Init, so that the pictures decoded early are the ones the
// dialog asks for.
constexpr const char* kLoginBackground = "IDB_LOGIN_BK";
constexpr const char* kLoginButton = "IDB_LOGIN_OK";
constexpr const char* kLoginCloseButton = "IDB_SYS_CLOSE";

}  // namespace

void Login::DecodePicturesAhead() { SkinLibrary::DecodeAhead({kLoginBackground, kLoginButton, kLoginCloseButton}); }

// Loads the pictures, sizes the window and attaches the controls. FALSE makes OnInitDialog end the
// dialog with IDCANCEL, so a missing picture or control means no login window.
BOOL Login::S_Init() {
    m_background = SkinLibrary::Bitmap(kLoginBackground);
    if (m_background.isNull()) {
        AfxMessageBox("error : Login::S_Init()");
        return FALSE;
    }
    // The top left corner stays; the size becomes the picture's, because OnEraseBkgnd draws it
    // unscaled from 0,0.
    const Rect at = GetWindowRect();
    MoveWindow(at.left, at.top, m_background.width(), m_background.height());

    // The template creates these controls without WS_VISIBLE. They are shown once their bitmap is
    // loaded and the button object is attached.
    if (!m_loginButton.LoadStateBitmap(kLoginButton) || !m_loginButton.SubclassDlgItem(1003, this)) return FALSE;
    if (!m_closeButton.LoadStateBitmap(kLoginCloseButton) || !m_closeButton.SubclassDlgItem(1007, this)) return FALSE;
    m_loginButton.ShowWindow(SW_SHOW);
    m_closeButton.ShowWindow(SW_SHOW);

    const COLORREF grey = RGB(131, 136, 149);
    const LOGFONT underlined = LineFont(true);
    const LOGFONT plain = LineFont(false);
    m_moreLine.SetTextStyle(&underlined, grey, 0xFF00FF, 0xFFFF00, 0x161616);
    m_moreLine.m_caption = GbkText::FromUtf8("单击这里可以了解更多。");
    // The same grey for all four colours keeps this line and the next from changing colour; the
    // first line gets four different ones.
    m_aboutLine.SetTextStyle(&plain, grey, grey, grey, grey);
    m_aboutLine.m_caption = GbkText::FromUtf8("  本软件有助于更好地管理企业信息资源。");
    m_noticeLine.SetTextStyle(&plain, grey, grey, grey, grey);
    m_noticeLine.m_caption = GbkText::FromUtf8("  请使用本人工号登录,用毕请退出系统。");
    if (!m_moreLine.SubclassDlgItem(1004, this) || !m_aboutLine.SubclassDlgItem(1005, this) ||
        !m_noticeLine.SubclassDlgItem(1006, this)) {
        return FALSE;
    }
    m_moreLine.ShowWindow(SW_SHOW);
    m_aboutLine.ShowWindow(SW_SHOW);
    m_noticeLine.ShowWindow(SW_SHOW);

    // The clock shows hours and minutes, so a tick every 5 seconds keeps it at most about that far
    // behind.
    SetTimer(kClockTimer, 5000);
    SetWindowText("Ostrellan");
    return TRUE;
}

// --- painting and moving -------------------------------------------------------------------

BOOL Login::OnEraseBkgnd(Dc& dc) {
    if (m_background.isNull()) return Dialog::OnEraseBkgnd(dc);
    dc.BitBlt(0, 0, m_background.width(), m_background.height(), m_background, 0, 0);
    const int oldMode = dc.SetBkMode(TRANSPARENT);

    // Control 1000 is never made visible; its rectangle marks where the time is drawn on the
    // background.
    if (const Wnd* clock = GetDlgItem(1000)) {
        Rect r = clock->GetWindowRect();
        ScreenToClient(&r);
        Font font;
        font.CreateFont(32, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "arial");
        const Font* old = dc.SelectObject(&font);
        // A COLORREF holds blue in the high byte: 0x251703 is red 3, green 23, blue 37.
        dc.SetTextColor(0x251703);
        const QTime now = QTime::currentTime();
        dc.TextOutW(r.left, r.top, QStringLiteral("%1时%2分").arg(now.hour()).arg(now.minute()));
        // The old font goes back before the local one is destroyed at the end of this block.
        dc.SelectObject(old);
    }

    Pen frame(PS_SOLID, 1, 0xAAAAAA);
    const Pen* oldPen = dc.SelectObject(&frame);
    // Without a brush the rectangles below are outlines and leave the background inside them as it
    // is.
    dc.SelectStockObject(NULL_BRUSH);
    for (int id : {1001, 1002}) {
        const Wnd* edit = GetDlgItem(id);
        if (!edit) continue;
        Rect r = edit->GetWindowRect();
        ScreenToClient(&r);
        // The frame lies just outside the edit. Rectangle excludes its right and bottom edge, so
        // an edit spanning x from 10 up to 20 gets frame columns at 9 and 20.
        dc.Rectangle(r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
    }
    dc.SelectObject(oldPen);

    Font brand;
    brand.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    const Font* oldFont = dc.SelectObject(&brand);
    const QByteArray name = "Quillora";
    const int x = (GetClientRect().Width() - dc.GetTextExtent(name).cx) / 2;
    dc.SetTextColor(0xDEDEDE);
    // The light copy, one pixel right and down, must come first so that the dark text lies over
    // it.
    dc.TextOut(x + 1, 5, name);
    dc.SetTextColor(0x161616);
    dc.TextOut(x, 4, name);
    dc.SelectObject(oldFont);
    dc.SetBkMode(oldMode);
    return TRUE;
}

void Login::OnTimer(UINT_PTR id) {
    if (id != kClockTimer) return Dialog::OnTimer(id);
    if (const Wnd* clock = GetDlgItem(1000)) {
        Rect r = clock->GetWindowRect();
        ScreenToClient(&r);
        // Invalidating just the clock's area makes OnEraseBkgnd draw the new time there.
        InvalidateRect(&r);
    }
}

UINT Login::OnNcHitTest(Point screenPt) {
    // The top 30 pixels drag the window, except where the close button sits.
    Rect strip = GetWindowRect();
    strip.bottom = strip.top + 30;
    strip.right -= 50;
    // HTCAPTION lets the system move the window. With a 432-pixel-wide window, the strip covers x
    // 0 to 381 and y 0 to 29.
    return strip.PtInRect(screenPt) ? HTCAPTION : HTCLIENT;
}

void Login::OnMouseMove(UINT flags, Point pt) {
    // The dialog gets mouse moves when the pointer is over none of its child controls, so a hover
    // flag still set here is out of date.
    if (m_loginButton.HoverFlag()) m_loginButton.ClearHover();
    if (m_closeButton.HoverFlag()) m_closeButton.ClearHover();
    if (m_moreLine.HoverFlag()) m_moreLine.ClearHover();
    Dialog::OnMouseMove(flags, pt);
}

// --- keys and commands ---------------------------------------------------------------------

BOOL Login::PreTranslateMessage(MSG& msg) {
    // Enter is taken before the focused control sees it, so it confirms from either field.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        OnLogin();
        return TRUE;
    }
    return Dialog::PreTranslateMessage(msg);
}

BOOL Login::OnCommand(int id, int code) {
    switch (id) {
    case 1003:
        OnLogin();
        return TRUE;
    case 1007:
        OnCancel();
        return TRUE;
    case 1004:
        return TRUE;  // the "learn more" line does nothing
    default:
        return Dialog::OnCommand(id, code);
    }
}

void Login::OnLogin() {
    App* app = AfxGetApp();
    if (!app) return;
    if (app->Net().IsConnected()) {
        SendLoginFromFields();
        return;
    }
    // A failed connect closes the dialog instead of offering another try, unlike a refused login.
    if (!app->ConnectServer(GetSafeHwnd())) {
        MessageBox(this, GbkText::FromUtf8("连接服务器失败!"), GbkText::FromUtf8("失败"), MB_OK | MB_ICONEXCLAMATION);
        EndDialog(IDCANCEL);
    }
    // Connected: the server asks for the login, which answers it.
}

BOOL Login::SendLoginFromFields() {
    // Reads the edits at the moment of sending, so changes typed while the connection was being
    // opened count.
    if (!UpdateData(TRUE)) return FALSE;
    // "9999" is refused and "10000" passes. The lengths count GBK bytes and must stay below
    // kFieldSize before the block is built.
    if (CRuntime::Atoi(m_number) < 10000 || m_number.size() >= LoginBlock::kFieldSize ||
        m_password.size() >= LoginBlock::kFieldSize) {
        return FALSE;
    }
    const LoginBlock block(m_number, m_password);
    App* app = AfxGetApp();
    if (!app || !app->SendLogin(block)) {
        MessageBox(this, GbkText::FromUtf8("网络通讯失败!请检查网络!"), GbkText::FromUtf8("登录失败"), MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// --- the login exchange --------------------------------------------------------------------

BOOL Login::ReassembleLoginReply(const NetDataInfo& info, NetBuffer& buffer) {
    // A fragment starts with two words, its type and the whole message's length, and the payload
    // follows. This check also keeps n below from going negative.
    if (!info.data || info.length < uint32_t(wire::kFragmentHeader)) {
        buffer.ClearPrefix(buffer.Used());
        return FALSE;
    }
    const uint32_t type = wire::ReadU32(info.data);
    const uint32_t total = wire::ReadU32(info.data + 4);
    const int n = int(info.length) - wire::kFragmentHeader;
    // Type 0 starts a message and drops any unfinished one. For a total of 100, a type 0 piece of
    // 60 bytes returns FALSE, and a type 2 piece of 40 then completes it.
    if (type == 0) buffer.ClearPrefix(buffer.Used());
    // Never more than the message announces, and never a message longer than a login one.
    if (int64_t(buffer.Used()) + n > int64_t(total) || total > uint32_t(kMaxMessage) ||
        !buffer.Append(info.data + wire::kFragmentHeader, size_t(n))) {
        buffer.ClearPrefix(buffer.Used());
        return FALSE;
    }
    if (type != 2) return FALSE;
    // The last fragment must reach the announced length exactly; 90 bytes of 100 are thrown away.
    if (uint32_t(buffer.Used()) == total) return TRUE;
    buffer.ClearPrefix(buffer.Used());
    return FALSE;
}

LRESULT Login::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_DATA) {
        const auto* info = reinterpret_cast<const NetDataInfo*>(lParam);
        if (info && ReassembleLoginReply(*info, m_buffer)) {
            const uint8_t* message = m_buffer.Data();
            const int length = m_buffer.Used();
            const uint32_t code = length >= 4 ? wire::ReadU32(message) : 0;
            if (code == wire::MSG_LOGIN_ASK) SendLoginFromFields();
            else if (code == wire::MSG_LOGIN) HandleLoginReply(message, length);
            // The handlers read the message in place, so the buffer is cleared after they return.
            m_buffer.ClearPrefix(m_buffer.Used());
        }
        return 0;
    }
    // Posted by HandleLoginReply, not called, so the dialog ends after the reply's handler has
    // returned and the buffer is cleared.
    if (msg == WM_LOGIN_OK) {
        EndDialog(IDOK);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

BOOL Login::HandleLoginReply(const uint8_t* message, int length) {
    if (!message || length < 8) return FALSE;  // shorter than the reply's fixed words
    App* app = AfxGetApp();
    if (app && app->StoreUserRecord(message, length)) {
        PostMessage(WM_LOGIN_OK);
        // Keeps the number for OnInitDialog, which reads the same key to fill the field next time.
        IniProfile::WritePrivateProfileString("custom", "user0", m_number, App::CfgPath());
        return TRUE;
    }
    QByteArray text;
    // The second word tells a refusal (0) from an answer whose record could not be stored.
    if (wire::ReadU32(message + 4) == 0) {
        // The refusal text ends at its zero byte, or with the message.
        const auto* begin = reinterpret_cast<const char*>(message + 8);
        const void* zero = std::memchr(begin, 0, size_t(length - 8));
        // Without a zero byte the text runs to the end: 12 bytes for a 20-byte message, none for
        // one of 8.
        text = QByteArray(begin, zero ? int(static_cast<const char*>(zero) - begin) : length - 8);
    } else {
        // A good answer that lacks part of the record is no login.
        text = GbkText::FromUtf8("  登录失败,服务器应答不完整!");
    }
    MessageBox(this, text, GbkText::FromUtf8("提示"), MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}
