#include "Dlg_Transfer.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"

namespace {

constexpr DlgItemTemplate kTransferItems[] = {
    {1001, CtlKind::Edit, "", WS_VISIBLE | ES_MULTILINE | ES_READONLY, 20, 36, 200, 36},
    {1112, CtlKind::Progress, "", WS_VISIBLE, 20, 76, 200, 9},
    {1003, CtlKind::Button, "中止", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 120, 94, 48, 15},
    {1004, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 216, 12, 13, 13},
    {1005, CtlKind::Button, "完成", WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON, 172, 94, 48, 15},
};

}  // namespace

const DialogTemplate Dlg_Transfer::kTemplate{267, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 240, 124, "",
                                             PackedItems<kTransferItems>};

const char* const Dlg_Transfer::kStatusFormat = "正在传送...\r\n文件大小:%1字节 已传送:%2字节\r\n速率:%3字节/秒 用时%4秒";

Dlg_Transfer::Dlg_Transfer(Wnd* parent) : SkinDialog(kTemplate, parent, 1004) {}

Dlg_Transfer::~Dlg_Transfer() {
    // The worker may still be cleaning up after an abort: it ends on its own, and what it still
    // posts finds no window.
    m_ftp.Leave();
}

QByteArray Dlg_Transfer::FormatStatus(unsigned long long total, unsigned long long done, long long elapsedSeconds) {
    const unsigned long long elapsed = elapsedSeconds < 1 ? 1 : static_cast<unsigned long long>(elapsedSeconds);
    const QString text = QString::fromUtf8(kStatusFormat)
                             .arg(total)
                             .arg(done)
                             .arg(done / elapsed)
                             .arg(elapsed);
    return GbkText::FromUnicode(text);
}

void Dlg_Transfer::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Control(dx, 1112, m_progress);
}

BOOL Dlg_Transfer::OnInitDialog() {
    m_frameTitle = m_caption;
    // Without its close button the dialog could not be closed while it waits: no transfer then.
    if (!SkinDialog::OnInitDialog() || !StartTransfer()) EndDialog(IDCANCEL);
    return TRUE;
}

BOOL Dlg_Transfer::StartTransfer() {
    const int32_t port = CRuntime::Atoi(m_port);
    if (port <= 0 || port > 65535) return FALSE;
    if (!m_ftp.SetServer(m_host, m_user, m_password, uint16_t(port))) return FALSE;
    m_startTime = time(nullptr);
    m_progress.SetRange(0, 100);
    m_progress.SetPos(0);
    const QByteArray remote = FtpClient::RemotePath(m_remoteFolder, m_remoteFile);
    const HWND self = GetSafeHwnd();
    // The worker only posts; the dialog's handle is looked up when each message is delivered.
    FtpClient::NotifyFn notify = [self](unsigned what, long long value) {
        ::PostMessage(self, WM_FTP_NOTIFY, WPARAM(what), LPARAM(value));
    };
    const bool started = m_direction == 1 ? m_ftp.Download(notify, remote, m_localPath, FtpClient::TypeDefault)
                                          : m_ftp.Upload(notify, remote, m_localPath, FtpClient::TypeDefault);
    if (!started) return FALSE;
    m_started = true;
    SetTimer(kTimer, kTimerMs);
    return TRUE;
}

LRESULT Dlg_Transfer::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg != WM_FTP_NOTIFY) return Dialog::WindowProc(msg, wParam, lParam);
    switch (wParam) {
    case FtpClient::NotifyStarted:
        m_bytesDone = 0;
        m_totalSize = lParam > 0 ? static_cast<unsigned long long>(lParam) : 0;
        break;
    case FtpClient::NotifyProgress:
        m_bytesDone = lParam > 0 ? static_cast<unsigned long long>(lParam) : 0;
        break;
    case FtpClient::NotifyEnded:
        KillTimer(kTimer);
        KillTimer(kAbortTimer);
        m_endCode = lParam;
        // A transfer that failed on the way is no success, whatever it had done.
        if (IsModal() && IsCreated()) EndDialog(lParam == 0 ? IDOK : IDCANCEL);
        break;
    default:
        break;
    }
    return 0;
}

void Dlg_Transfer::UpdateStatus() {
    const double total = m_totalSize == 0 ? 1.0 : double(m_totalSize);
    m_progress.SetPos(int(double(m_bytesDone) / total * 100.0));
    const long long elapsed = static_cast<long long>(time(nullptr) - m_startTime);
    m_status = FormatStatus(m_totalSize, m_bytesDone, elapsed);
    SetDlgItemText(1001, m_status);
}

void Dlg_Transfer::OnTimer(UINT_PTR id) {
    if (id == kTimer) UpdateStatus();
    // The worker has not told in time how the aborted transfer ended: a failure.
    if (id == kAbortTimer) {
        KillTimer(kAbortTimer);
        if (IsModal() && IsCreated()) EndDialog(IDCANCEL);
    }
}

// The worker is told and the dialog waits a moment for its word (an upload whose last rename
// went out may yet have succeeded), never for the network: it ends within the bound whatever
// the server does.
void Dlg_Transfer::Abort() {
    KillTimer(kTimer);
    if (!m_started || m_aborting) {
        if (!m_started && IsModal() && IsCreated()) EndDialog(IDCANCEL);
        return;
    }
    m_aborting = true;
    m_ftp.Abort();
    SetTimer(kAbortTimer, kAbortWaitMs);
}

BOOL Dlg_Transfer::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && (id == 1003 || id == 1004)) {
        Abort();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDOK) return TRUE;  // Enter does not end a transfer
    return SkinDialog::OnCommand(id, code);
}

void Dlg_Transfer::OnCancel() { Abort(); }
