#include "CUpdaterDlg.h"

#include "CAboutDlg.h"
#include "CUpdaterApp.h"
#include "Dc.h"
#include "GbkText.h"
#include "LauncherSettings.h"
#include "MessageBoxHook.h"
#include "ProgramIcon.h"
#include "UpdateChecker.h"

#include <QPainter>
#include <QProcess>
#include <QWidget>

namespace {

// The worker's completion, posted to the dialog.
constexpr UINT kWmCheckDone = WM_USER + 101;

constexpr DlgItemTemplate kUpdaterItems[] = {
    {IDC_STATIC, CtlKind::Static, "系统正在初始化，请稍侯...", WS_VISIBLE | SS_LEFT, 35, 14, 101, 8},
};

}  // namespace

// No caption and no system menu; the application-window extended style only gives it a taskbar
// button, which a top-level window without an owner has here anyway.
const DialogTemplate CUpdaterDlg::kTemplate{
    102, WS_POPUP | WS_VISIBLE | DS_MODALFRAME, "宋体", 9, 0, 0, 171, 35, "", PackedItems<kUpdaterItems>};

CUpdaterDlg::CUpdaterDlg(const CUpdaterApp& app, Wnd* parent)
    : Dialog(kTemplate, parent), m_app(app), m_icon(ProgramIcon::Load()) {}

CUpdaterDlg::~CUpdaterDlg() {
    if (m_worker.joinable()) m_worker.join();
}

BOOL CUpdaterDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // The about item (string 101) goes into the system menu only when the window has one. The
    // wait window's template gives it none, so no item is added; the about box stays reachable
    // as system command 16 (OnSysCommand).
    GetWidget()->setWindowIcon(m_icon);
    SetTimer(kTimerId, kTimerMs);
    return TRUE;
}

void CUpdaterDlg::OnTimer(UINT_PTR id) {
    if (id == kTimerId) {
        // Once only: the launcher never repeats a check.
        KillTimer(kTimerId);
        RunUpdateThenLaunch();
    }
    Dialog::OnTimer(id);
}

void CUpdaterDlg::RunUpdateThenLaunch() {
    if (m_checking) return;
    m_checking = true;
    const QByteArray base = LauncherSettings::UpdateBaseAddress(m_app.GetAppFolder());
    const HWND self = GetSafeHwnd();
    m_worker = std::thread([this, base, self] {
        UpdateChecker checker(m_app, base);
        m_checkResult = checker.CheckAndDownloadUpdates();
        m_listFetchFailed = checker.ListFetchFailed();
        m_listText = checker.ListFetchText();
        ::PostMessage(self, kWmCheckDone);
    });
}

void CUpdaterDlg::OnCheckDone() {
    if (m_worker.joinable()) m_worker.join();
    m_checking = false;
    FinishUpdateThenLaunch(m_checkResult, m_listFetchFailed, m_listText);
    // The timer handler's closing step: the library's OK processing, not the empty override.
    Dialog::OnOK();
}

int CUpdaterDlg::FinishUpdateThenLaunch(int result, bool listFetchFailed, const QByteArray& listText) {
    if (listFetchFailed) {
        // What arrived of the list, captioned with the launcher's name (the application's).
        AfxMessageBox(listText, MB_OK | MB_ICONEXCLAMATION);
    }
    if (result == 0) {
        MessageBox(this, GbkText::FromUtf8(kFailedText), kFailedCaption,
                   MB_ICONEXCLAMATION | MB_OK);
        Dialog::OnCancel();
        return 0;
    }
    // Straight to the program: no shell, no arguments, the launcher's working folder; whether it
    // started is not looked at.
    QProcess::startDetached(m_app.GetAppFolder() + QLatin1Char('/') + QStringLiteral(TARNWICK_CLIENT_EXE), {});
    EndDialog(IDOK);
    return 1;
}

void CUpdaterDlg::OnOK() {
    // Enter leaves the window open.
}

void CUpdaterDlg::OnCancel() {
    // While the check runs the window is as good as blocked: nothing cancels it half-way.
    if (m_checking) return;
    Dialog::OnCancel();
}

LRESULT CUpdaterDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == kWmCheckDone) {
        OnCheckDone();
        return 0;
    }
    if (msg == WM_SYSCOMMAND) {
        OnSysCommand(UINT(wParam), lParam);
        return 0;
    }
    return Dialog::WindowProc(msg, wParam, lParam);
}

void CUpdaterDlg::OnSysCommand(UINT id, LPARAM lParam) {
    if ((id & 0xFFF0) == kAboutCommand) {
        CAboutDlg about(this);
        about.DoModal();
        return;
    }
    Dialog::WindowProc(WM_SYSCOMMAND, id, lParam);
}

BOOL CUpdaterDlg::OnEraseBkgnd(Dc& dc) {
    Dialog::OnEraseBkgnd(dc);
    // The modal frame of a caption-less dialog: a raised double edge.
    const Rect r = GetClientRect();
    const int w = r.Width(), h = r.Height();
    const COLORREF light = RGB(255, 255, 255), face = RGB(227, 227, 227), shadow = RGB(160, 160, 160),
                   dark = RGB(105, 105, 105);
    dc.FillSolidRect(0, 0, w, 1, face);
    dc.FillSolidRect(0, 0, 1, h, face);
    dc.FillSolidRect(0, h - 1, w, 1, dark);
    dc.FillSolidRect(w - 1, 0, 1, h, dark);
    dc.FillSolidRect(1, 1, w - 2, 1, light);
    dc.FillSolidRect(1, 1, 1, h - 2, light);
    dc.FillSolidRect(1, h - 2, w - 2, 1, shadow);
    dc.FillSolidRect(w - 2, 1, 1, h - 2, shadow);
    return TRUE;
}

void CUpdaterDlg::OnPaint(Dc& dc) {
    if (GetWidget() && GetWidget()->isMinimized()) {
        // Minimised: the program icon centred in the client area.
        const Rect r = GetClientRect();
        const int cx = GetSystemMetrics(SM_CXICON), cy = GetSystemMetrics(SM_CYICON);
        const int x = (r.Width() - cx + 1) / 2;
        const int y = (r.Height() - cy + 1) / 2;
        if (QPainter* p = dc.Painter()) p->drawPixmap(x, y, m_icon.pixmap(cx, cy));
        return;
    }
    Dialog::OnPaint(dc);
}
