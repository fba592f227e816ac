#pragma once
// The bar across the top of the main window, created from template 130 as a child of the
// main window. It paints the skin's title band with the connection light (the left piece shows
// whether the link is up; the main window repaints the bar on every heartbeat) and the brand,
// carries the module buttons that open modules through the main window's switcher, the
// change-password and exit buttons and the minimise, maximise and close buttons, drags the
// main window (it follows on release), and runs the change-password exchange with the server.
//
// Buttons 1006 and 1014 (modules 1 and 6) are disabled in the template and nothing enables
// them: a disabled skinned button draws nothing and takes no clicks.
#include "BitmapButton.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "NetBuffer.h"
#include "ToolTipCtrl.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class CKORVELDlg;

class Dlg_Launcher : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 130
    static constexpr uint32_t MSG_CHANGE_PASSWORD = 93024;
    static constexpr int kButtonCount = 14;
    // The buttons in the order the set-up prepares them.
    static const std::array<int, kButtonCount> kButtonIds;

    explicit Dlg_Launcher(Wnd* parent = nullptr);
    ~Dlg_Launcher() override;

    // The skinned button with the id, or nullptr.
    BitmapButton* GetButton(int id);
    // The strip a button shows, and its module number (0 for the others).
    static const char* StripOf(int id);
    static int ModuleOf(int id);
    ToolTipCtrl& GetToolTip() { return m_toolTip; }
    // The new password of the change in progress (cut to 48 bytes); empty when none waits.
    const QByteArray& PendingPassword() const { return m_pendingPassword; }

    // The change-password flow of button 1012: the dialog, the local checks, the request.
    void ChangePassword();

    BOOL PreTranslateMessage(MSG& msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnMouseMove(UINT flags, Point pt) override;
    void OnLButtonDown(UINT flags, Point pt) override;
    void OnLButtonUp(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

private:
    BOOL SetUp();
    CKORVELDlg* Main() const;
    void OnPasswordReply(const uint8_t* block, int length);
    void ForgetPendingPassword();

    NetBuffer m_buffer;             // scratch for the cells of the password reply
    QByteArray m_pendingPassword;
    bool m_passwordPending = false;
    ToolTipCtrl m_toolTip;
    std::array<BitmapButton, kButtonCount> m_buttons;  // in kButtonIds order
    Point m_dragStart;
};
