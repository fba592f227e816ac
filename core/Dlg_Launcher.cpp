/*
 * Drives a bar of skinned buttons from tables keyed by control id: set-up attaches a strip to each
 * control, and a click is looked up again to become a window command, a module switch or a
 * password change. The password change spans two messages. ChangePassword checks the input, keeps
 * the new password and sends the request; WindowProc later hands the reply to OnPasswordReply,
 * which gives the password to the session only when the server reports success.
 */
#include "Dlg_Launcher.h"

#include "App.h"
#include "CKORVELDlg.h"
#include "CRuntime.h"
#include "Dc.h"
#include "Dlg_Password.h"
#include "Font.h"
#include "GbkText.h"
#include "ModalFlagHold.h"
#include "RequestBlock.h"
#include "ResultSet.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"

#include <QImage>

#include <algorithm>
#include <vector>

namespace {

// Every button is owner-drawn from a skin strip; the template texts only identify them.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;

constexpr DlgItemTemplate kLauncherItems[] = {
    {1003, CtlKind::Button, "-", kButton, 512, 9, 12, 12},
    {1004, CtlKind::Button, "口", kButton, 527, 9, 12, 12},
    {1005, CtlKind::Button, "X", kButton, 542, 9, 12, 12},
    {1006, CtlKind::Button, "客户档案", kButton | WS_DISABLED, 7, 7, 9, 9},
    {1075, CtlKind::Button, "KF", kButton, 22, 15, 35, 35},
    {1008, CtlKind::Button, "收费", kButton, 65, 15, 35, 35},
    {1007, CtlKind::Button, "业扩", kButton, 108, 15, 35, 35},
    {1010, CtlKind::Button, "维修", kButton, 151, 15, 35, 35},
    {1009, CtlKind::Button, "票据", kButton, 194, 15, 35, 35},
    {1071, CtlKind::Button, "人事档案", kButton, 237, 15, 35, 35},
    {1013, CtlKind::Button, "dxpt", kButton, 280, 15, 35, 35},
    {1012, CtlKind::Button, "PWD", kButton, 323, 15, 35, 35},
    {1011, CtlKind::Button, "EXIT", kButton, 366, 15, 35, 35},
    {1014, CtlKind::Button, "doc", (kButton & ~WS_VISIBLE) | WS_DISABLED, 418, 15, 35, 35},
};

struct ButtonInfo {
    int id;
    const char* strip;
    int module;        // ShowModule number, 0 for the others
    const char* tip;   // nullptr: no tooltip
};

// A button needs a row here, an item in kLauncherItems and an id in kButtonIds. Rows 1006 and 1075
// share one strip but open different modules, 1 and 8.
const ButtonInfo kInfo[] = {
    {1003, "IDB_SYS_MIN", 0, nullptr},
    {1004, "IDB_SYS_MAX", 0, nullptr},
    {1005, "IDB_SYS_CLOSE", 0, nullptr},
    {1006, "IDB_BTN_KHDA", 1, nullptr},
    {1075, "IDB_BTN_KHDA", 8, "客户档案"},
    {1008, "IDB_BTN_YYSF", 3, "营业收费"},
    {1007, "IDB_BTN_YKBZ", 2, "业扩报装"},
    {1010, "IDB_BTN_CHGL", 4, "日常维护"},
    {1009, "IDB_BTN_BILL", 5, "票据管理"},
    {1071, "IDB_BTN_EMPLOEE", 9, "人事与档案管理"},
    {1013, "IDB_BTN_DXPT", 7, "短信平台"},
    {1012, "IDB_BTN_PWD", 0, "修改密码"},
    {1011, "IDB_BTN_EXIT", 0, "退出"},
    {1014, "IDB_BTN_DOCUMENT", 6, "文档中心"},
};

// nullptr means that the id is no button of the bar, which is how OnCommand knows to leave a
// command to the base class.
const ButtonInfo* InfoOf(int id) {
    for (const ButtonInfo& info : kInfo) {
        if (info.id == id) return &info;
    }
    return nullptr;
}



// Letters and digits only; an empty password passes.
bool IsPlainPassword(const QByteArray& bytes) {
    // A GBK double-byte character fails at its first byte, which is 0x81 or above and so in none
    // of the three ranges, whether char is signed or not.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

}  // namespace

const DialogTemplate Dlg_Launcher::kTemplate{130, WS_CHILD, "宋体", 9, 0, 0, 562, 76, "", PackedItems<kLauncherItems>};

// Entry i belongs to m_buttons[i], so SetUp and GetButton agree on which object skins which
// control. With an entry too few, the array would end in id 0, for which StripOf gives nullptr.
const std::array<int, Dlg_Launcher::kButtonCount> Dlg_Launcher::kButtonIds{
    1075, 1006, 1007, 1009, 1010, 1011, 1012, 1013, 1014, 1008, 1003, 1004, 1005, 1071};

Dlg_Launcher::Dlg_Launcher(Wnd* parent) : Dialog(kTemplate, parent) {}

Dlg_Launcher::~Dlg_Launcher() { ForgetPendingPassword(); }

const char* Dlg_Launcher::StripOf(int id) {
    const ButtonInfo* info = InfoOf(id);
    return info ? info->strip : nullptr;
}

int Dlg_Launcher::ModuleOf(int id) {
    const ButtonInfo* info = InfoOf(id);
    return info ? info->module : 0;
}

BitmapButton* Dlg_Launcher::GetButton(int id) {
    for (size_t i = 0; i < kButtonIds.size(); ++i) {
        if (kButtonIds[i] == id) return &m_buttons[i];
    }
    return nullptr;
}

// The parent is the fallback while AfxGetMainWnd gives nothing. The cast yields nullptr for a
// parent of another type, so callers test the result.
CKORVELDlg* Dlg_Launcher::Main() const {
    if (CKORVELDlg* main = AfxGetMainWnd()) return main;
    return dynamic_cast<CKORVELDlg*>(GetParent());
}

// --- set-up --------------------------------------------------------------------------------

BOOL Dlg_Launcher::OnInitDialog() {
    Dialog::OnInitDialog();
    if (!SetUp()) {
        EndDialog(IDCANCEL);
        return FALSE;
    }
    return TRUE;
}

BOOL Dlg_Launcher::SetUp() {
    for (size_t i = 0; i < kButtonIds.size(); ++i) {
        BitmapButton& button = m_buttons[i];
        if (!button.LoadStateBitmap(StripOf(kButtonIds[i]))) return FALSE;
        if (!button.SubclassDlgItem(kButtonIds[i], this)) return FALSE;
        // This also shows 1014, which the template creates hidden; it stays disabled.
        button.ShowWindow(SW_SHOW);
    }
    if (!m_toolTip.Create(this)) return FALSE;
    m_toolTip.Activate(TRUE);
    for (const ButtonInfo& info : kInfo) {
        // Runs after the loop above, so that each tool refers to a button already attached to its
        // control.
        if (info.tip) m_toolTip.AddTool(GetButton(info.id), GbkText::FromUtf8(info.tip));
    }
    m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 150);
    return TRUE;
}

// The tooltip control watches its buttons itself; only the two keys need the bar.
BOOL Dlg_Launcher::PreTranslateMessage(MSG& msg) {
    // TRUE marks the key as handled. Otherwise Enter and Escape would reach the dialog's default
    // handling, which ends a dialog with OK or Cancel.
    if (msg.message == WM_KEYDOWN && (msg.wParam == VK_ESCAPE || msg.wParam == VK_RETURN)) return TRUE;
    return Dialog::PreTranslateMessage(msg);
}

void Dlg_Launcher::OnSize(UINT type, int cx, int cy) {
    Dialog::OnSize(type, cx, cy);
    const int width = GetClientRect().Width();
    const int ids[] = {1003, 1004, 1005};
    for (int k = 0; k < 3; ++k) {
        Wnd* button = GetDlgItem(ids[k]);
        if (!button) continue;
        const Rect r = button->GetClientRect();
        const int w = r.Width();
        // Packs the three buttons against the right edge with one pixel after each. With a bar
        // 1000 wide and buttons 20 wide, they start at 937, 958 and 979, and the last one ends at
        // 999.
        button->MoveWindow(width - (3 - k) * w - (3 - k), 3, w, r.Height());
    }
    Invalidate(TRUE);
}

// --- painting ------------------------------------------------------------------------------

BOOL Dlg_Launcher::OnEraseBkgnd(Dc& dc) {
    App* app = AfxGetApp();
    const bool online = app && app->Net().IsConnected();
    const QImage left = SkinLibrary::Bitmap(online ? "IDB_T_BK_L" : "IDB_T_BK_L2");
    const QImage middle = SkinLibrary::Bitmap("IDB_T_BK_M");
    const QImage right = SkinLibrary::Bitmap("IDB_T_BK_R");
    if (left.isNull() || middle.isNull() || right.isNull()) return FALSE;

    const int width = GetClientRect().Width();
    dc.BitBlt(0, 0, left.width(), left.height(), left, 0, 0);
    // One copy more than fits, so that the pieces always reach the right piece.
    const int copies = (width - right.width() - left.width()) / middle.width() + 1;
    // The surplus copy runs under the right piece, so that piece must be drawn last. With width
    // 1000 and pieces of 200, 70 and 100, the 11 copies reach 970 and the right piece covers from
    // 900 on. A bar too narrow for any copy gives a count of zero or less and the loop is skipped.
    for (int i = 0; i < copies; ++i) {
        dc.BitBlt(left.width() + i * middle.width(), 0, middle.width(), middle.height(), middle, 0, 0);
    }
    dc.BitBlt(width - right.width(), 0, right.width(), right.height(), right, 0, 0);

    static const Font brandFont = [] {
        Font f;
        f.CreateFont(16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
        return f;
    }();
    const QByteArray brand = "Quillora";
    const Font* oldFont = dc.SelectObject(&brandFont);
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    const COLORREF oldColor = dc.SetTextColor(0xDEDEDE);
    const int x = (width - dc.GetTextExtent(brand).cx) / 2;
    // The light copy, one pixel right and down, goes first and the dark text over it, which makes
    // the brand look engraved.
    dc.TextOut(x + 1, 5, brand);
    dc.SetTextColor(0x161616);
    dc.TextOut(x, 4, brand);
    dc.SetTextColor(oldColor);
    dc.SetBkMode(oldMode);
    dc.SelectObject(oldFont);
    return TRUE;
}

// --- mouse ---------------------------------------------------------------------------------

void Dlg_Launcher::OnMouseMove(UINT flags, Point pt) {
    for (BitmapButton& button : m_buttons) {
        if (button.HoverFlag()) button.ClearHover();
    }
    Dialog::OnMouseMove(flags, pt);
}

// The main window follows on release, by the distance between press and release.
void Dlg_Launcher::OnLButtonDown(UINT flags, Point pt) {
    m_dragStart = pt;
    CKORVELDlg* main = Main();
    // The capture brings the release back to the bar even when the pointer has left it by then.
    if (main && !main->IsMaximized()) SetCapture();
    Dialog::OnLButtonDown(flags, pt);
}

void Dlg_Launcher::OnLButtonUp(UINT flags, Point pt) {
    CKORVELDlg* main = Main();
    if (main && !main->IsMaximized()) {
        ReleaseCapture();
        const Rect r = main->GetWindowRect();
        // Both points are client coordinates of a bar that stays put during the drag, so their
        // difference is the screen distance. Press at (50, 10), release at (80, 5): a window at
        // (200, 100) goes to (230, 95).
        main->MoveWindow(r.left + pt.x - m_dragStart.x, r.top + pt.y - m_dragStart.y, r.Width(), r.Height());
    }
    Dialog::OnLButtonUp(flags, pt);
}

// --- commands ------------------------------------------------------------------------------

BOOL Dlg_Launcher::OnCommand(int id, int code) {
    if (code != int(BN_CLICKED) || !InfoOf(id)) return Dialog::OnCommand(id, code);
    CKORVELDlg* main = Main();
    if (!main) return TRUE;
    switch (id) {
    case 1003: main->MinimizeMainWindow(); break;
    case 1004: main->ToggleMaximize(); break;
    case 1005:
    // The qualified call runs the base class handler directly, passing by any OnOK that the main
    // window's class may define.
    case 1011: main->Dialog::OnOK(); break;  // the main window's modal run ends with IDOK
    case 1012:
        UpdateData(TRUE);
        ChangePassword();
        break;
    // The ids left for this case are the rows of kInfo with a module number other than 0. A new
    // button without a module needs its own case above.
    default: main->ShowModule(ModuleOf(id)); break;
    }
    return TRUE;
}

// --- change password -----------------------------------------------------------------------

void Dlg_Launcher::ChangePassword() {
    CKORVELDlg* main = Main();
    App* app = AfxGetApp();
    if (!main || !app) return;

    Dlg_Password dlg(this);
    if (ModalFlagHold::DoModal(dlg, main) != IDOK) return;

    if (dlg.m_newPassword != dlg.m_newPassword2) {
        main->ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("   新密码必须相同."), TRUE);
        return;
    }
    if (!IsPlainPassword(dlg.m_newPassword)) {
        main->ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("   密码只能包含：0~9、字母A(a)~Z(a)."), TRUE);
        return;
    }
    QByteArray oldLiteral = SqlQuote(dlg.m_oldPassword);
    QByteArray newLiteral = SqlQuote(dlg.m_newPassword);
    // An earlier password still waiting is wiped before its place is reused. The new one is stored
    // before the request goes out, so that the reply finds it.
    ForgetPendingPassword();
    m_pendingPassword = ClipText(dlg.m_newPassword);
    m_passwordPending = true;

    RequestBlock block(1, GetSafeHwnd(), MSG_CHANGE_PASSWORD);
    block.AddParam(QByteArray::number(app->User().number))
        .AddParam(oldLiteral)
        .AddParam(newLiteral)
        .AddParam("''")
        .AddParam("1");
    // The literals hold both passwords in clear, so they are wiped once the block is built instead
    // of living until the function returns.
    CRuntime::WipeSecret(oldLiteral);
    CRuntime::WipeSecret(newLiteral);
    main->SendRequest(block);
}

LRESULT Dlg_Launcher::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        const int length = int(lParam);
        // The reply starts with a four-byte message code and the result table follows: a block of
        // 100 bytes passes 96 on. The length test comes first, so that the code is not read from a
        // shorter block.
        if (block && length >= 4 && wire::ReadU32(block) == MSG_CHANGE_PASSWORD) {
            OnPasswordReply(block + 4, length - 4);
        }
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

void Dlg_Launcher::OnPasswordReply(const uint8_t* table, int length) {
    CKORVELDlg* main = Main();
    if (!main) return;
    // The last data row: result, title, text.
    const ResultSet rs(reinterpret_cast<const char*>(table), length);
    const int columns = rs.IsValid() ? rs.ColumnCount() : 0;
    QByteArray cells[3];
    bool haveRow = false;
    // Three cells are read from each row, so fewer columns count as no answer. The upper limit
    // bounds the row buffer, whose size comes from the reply itself.
    if (columns >= 3 && columns <= 4096) {
        std::vector<Cell> row(static_cast<size_t>(columns));
        ResultSet::RowCursor cursor(rs);
        while (cursor.Next(row.data())) {
            for (int i = 0; i < 3; ++i) cells[i] = row[size_t(i)].bytes();
            haveRow = true;
        }
    }
    if (!haveRow) {
        main->ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), TRUE);
        return;
    }
    // Each cell through the scratch buffer, as a C string.
    auto text = [this](const QByteArray& cell) {
        m_buffer.ClearPrefix(int(cell.size()) + 2);
        m_buffer.Append(cell.constData(), size_t(cell.size()));
        return QByteArray(reinterpret_cast<const char*>(m_buffer.Data()));
    };
    const int result = CRuntime::Atoi(text(cells[0]));
    main->ShowMessage(text(cells[1]), text(cells[2]), TRUE);
    // Only a positive result changes the session's password, and only while a change is waiting. A
    // refusal shows the server's text and drops the kept password.
    if (result > 0 && m_passwordPending) {
        if (App* app = AfxGetApp()) app->User().SetPassword(m_pendingPassword);
    }
    ForgetPendingPassword();
}

void Dlg_Launcher::ForgetPendingPassword() {
    // The flag is separate from the bytes because an empty new password is allowed: the bytes
    // alone could not tell a waiting change from none.
    CRuntime::WipeSecret(m_pendingPassword);
    m_passwordPending = false;
}
