#pragma once
// The login dialog, the first window the user sees. Confirming opens the connection (with
// this dialog as the receiver of frames); the server then asks for the login, which goes out
// with the fields of that moment. A good reply stores the user record, remembers the employee
// number in cfg.htm ([custom] user0) and ends the dialog with IDOK; a refusal shows the
// server's text and leaves the dialog open for another try.
#include "BitmapButton.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "NetBuffer.h"
#include "NetClient.h"
#include "TextButton.h"

#include <QByteArray>
#include <QImage>

class Login : public Dialog {
public:
    static const DialogTemplate kTemplate;  // IDD 129
    static constexpr UINT_PTR kClockTimer = 1;
    // Before the main window exists only the login exchange arrives; nothing longer is kept.
    static constexpr int kMaxMessage = 64 * 1024;

    explicit Login(Wnd* parent = nullptr);
    ~Login() override;

    // Starts decoding the dialog's pictures off the GUI thread, once the skin is loaded, so that
    // they are ready when the dialog is built.
    static void DecodePicturesAhead();

    // Button 1003 and the Enter key: connect first, or send the login on an open connection.
    void OnLogin();
    // Sends the login from the fields when they are valid: employee number 10000 or more,
    // number and password shorter than 50 bytes. Invalid input sends nothing, silently.
    BOOL SendLoginFromFields();
    // Collects the fragments of the login exchange into the buffer; TRUE when a message is
    // complete.
    static BOOL ReassembleLoginReply(const NetDataInfo& info, NetBuffer& buffer);
    BOOL HandleLoginReply(const uint8_t* message, int length);

    BOOL PreTranslateMessage(MSG& msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    BOOL DestroyWindow() override;

    QByteArray m_number;    // edit 1001, GBK
    QByteArray m_password;  // edit 1002, GBK; never written anywhere

protected:
    BOOL OnInitDialog() override;
    bool IsProgramWindow() const override { return true; }
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnTimer(UINT_PTR id) override;
    UINT OnNcHitTest(Point screenPt) override;
    void OnMouseMove(UINT flags, Point pt) override;
    BOOL OnCommand(int id, int code) override;

private:
    BOOL S_Init();
    void WipePassword();

    QImage m_background;
    BitmapButton m_loginButton;  // 1003
    BitmapButton m_closeButton;  // 1007
    TextButton m_moreLine;       // 1004
    TextButton m_aboutLine;      // 1005
    TextButton m_noticeLine;     // 1006
    NetBuffer m_buffer;
};
