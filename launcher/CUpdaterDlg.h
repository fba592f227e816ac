#pragma once
// The wait window, template 102: caption-less, "系统正在初始化，请稍侯...". 200 ms after it
// appears it runs the update check once; on success it starts the client from the launcher's
// folder, on failure it shows the failure message; either way it ends. Esc before the check
// ends it without a check; Enter does nothing.
//
// The check's network work runs on a worker thread so that the window keeps painting; the
// window behaves as if it were blocked meanwhile (Esc and closing are ignored), and everything
// after the check (messages, the client's start) happens on the GUI thread as before.
#include "Dialog.h"

#include <QByteArray>
#include <QIcon>

#include <thread>

class CUpdaterApp;

class CUpdaterDlg : public Dialog {
public:
    static const DialogTemplate kTemplate;
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerMs = 200;
    static constexpr UINT kAboutCommand = 0x0010;
    // String 101, the about item of the system menu.
    static constexpr const char kAboutItemText[] = "关于 Brevantis(&A)...";
    static constexpr const char kFailedText[] = "服务器连接失败，请检查网络，稍侯再试33，谢谢!";
    static constexpr const char kFailedCaption[] = "failed";

    explicit CUpdaterDlg(const CUpdaterApp& app, Wnd* parent = nullptr);
    ~CUpdaterDlg() override;

    // Starts the update check; its outcome is handled by FinishUpdateThenLaunch.
    void RunUpdateThenLaunch();
    // Acts on the check's result: 0 shows the failure message and cancels the dialog; otherwise
    // starts the client and ends the dialog with OK. Returns the result.
    int FinishUpdateThenLaunch(int result, bool listFetchFailed, const QByteArray& listText);

    bool IsChecking() const { return m_checking; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    bool IsProgramWindow() const override { return true; }
    void OnOK() override;
    void OnCancel() override;
    void OnTimer(UINT_PTR id) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnPaint(Dc& dc) override;
    void OnSysCommand(UINT id, LPARAM lParam);

private:
    void OnCheckDone();

    const CUpdaterApp& m_app;
    QIcon m_icon;
    std::thread m_worker;
    bool m_checking = false;
    // Written by the worker before it posts its completion, read on the GUI thread after.
    int m_checkResult = 0;
    bool m_listFetchFailed = false;
    QByteArray m_listText;
};
