#pragma once
// The box of a long reading (ReadingWait): a skinned small dialog over the active window with
// what is being read in bold, how far it came (records of a workbook, bytes of a file, with the
// bar), and "取消". 取消, Esc and the close button end the reading at once; Enter ends nothing
// (a key typed for the window under it while the reading went on is delivered to the box). It
// ends by itself when the reading is over. While it shows, the user's input goes to it alone.
//
// Install() makes it the box every reading shows (App does, as the client starts).
#include "DialogTemplate.h"
#include "ProgressCtrl.h"
#include "ReadingWait.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class Dlg_Reading : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // 276
    static constexpr int IDC_TITLE = 1000;
    static constexpr int IDC_STATUS = 1011;
    static constexpr int IDC_PROGRESS = 1112;
    static constexpr int IDC_CLOSE = 1005;
    static constexpr UINT_PTR kTimer = 1;
    static constexpr UINT kTimerMs = 200;

    // `wait` is the reading's; none for a window of the template alone.
    explicit Dlg_Reading(Wnd* parent = nullptr, ReadingWait* wait = nullptr);
    ~Dlg_Reading() override;

    // Runs the box over the active window until the reading is over or the clerk ends it: true
    // when the clerk ended it.
    static bool Run(ReadingWait& wait);
    static void Install();

    // The texts the box shows for what came so far (GBK).
    static QByteArray TitleText(ReadingWait::Kind kind);
    static QByteArray StatusText(ReadingWait::Kind kind, ReadingWait::Count count);
    const QByteArray& Status() const { return m_status; }
    ProgressCtrl& Progress() { return m_progress; }
    // One tick of the progress timer.
    void UpdateProgress();

    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    QByteArray PopUpTitle() const override { return m_title; }
    void OnTimer(UINT_PTR id) override;

private:
    ReadingWait* m_wait;
    ProgressCtrl m_progress;
    QByteArray m_title;
    QByteArray m_status;
    std::unique_ptr<QObject> m_inputFilter;  // while it shows: the user's input to it alone
};
