#pragma once
// The modal file-transfer dialog (a skinned small dialog with the caller's caption in its title
// band and the close button 1004): it runs one download or upload on the FTP client's worker,
// shows the size, the bytes done, the rate and the time taken every second with a progress
// bar, and offers "中止". The worker only posts WM_FTP_NOTIFY (0 started with the total size,
// 1 progress with the bytes done, 2 ended with the result) to the dialog's handle; a message
// that arrives after the dialog is gone is dropped.
//
// Results: IDOK when the transfer completed (also one aborted after its last step went out,
// when the worker learns within the dialog's short wait that it took); IDCANCEL when it could
// not start, when the user aborted, and when it started and then failed (the caller then shows
// its failure text). A download lands in a temporary file and takes the local path only when
// complete. 中止, the close button and Esc end the dialog within seconds whatever the server
// does: the worker is told, and ends its clean-up on its own after the dialog has gone.
#include "DialogTemplate.h"
#include "FtpClient.h"
#include "ProgressCtrl.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QString>

#include <ctime>

class Dlg_Transfer : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // 267
    static constexpr UINT_PTR kTimer = 1;
    static constexpr UINT kTimerMs = 1000;
    // After 中止 or a close: how long the dialog waits for the worker's word on the outcome.
    static constexpr UINT_PTR kAbortTimer = 2;
    static constexpr UINT kAbortWaitMs = 2000;
    static const char* const kStatusFormat;  // UTF-8; shown as "正在传送...\r\n文件大小:..."

    explicit Dlg_Transfer(Wnd* parent = nullptr);
    ~Dlg_Transfer() override;

    // Inputs, as TransferFile sets them (GBK; the port as decimal text).
    int m_direction = 1;  // 1 download, 0 upload
    QByteArray m_remoteFile;
    QByteArray m_caption;
    QByteArray m_user;
    QByteArray m_password;
    QByteArray m_host;
    QByteArray m_port;
    QByteArray m_remoteFolder;
    QString m_localPath;

    // State, for the status text.
    unsigned long long m_totalSize = 0;
    unsigned long long m_bytesDone = 0;
    time_t m_startTime = 0;
    QByteArray m_status;
    long long m_endCode = -1;  // the worker's result once it ended; 0 is success

    // The text the timer writes: "%u" fields for total, done, rate and seconds.
    static QByteArray FormatStatus(unsigned long long total, unsigned long long done, long long elapsedSeconds);

    FtpClient& Client() { return m_ftp; }
    ProgressCtrl& Progress() { return m_progress; }
    // One tick of the status timer (tests call it instead of waiting a second).
    void UpdateStatus();

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnTimer(UINT_PTR id) override;
    void OnCancel() override;

private:
    BOOL StartTransfer();
    void Abort();

    FtpClient m_ftp;
    ProgressCtrl m_progress;
    bool m_started = false;
    bool m_aborting = false;
};
