#pragma once
// The chat room below the function tree of every module window: history, addressee box, input
// box and the send, emoticon and settings buttons. A line goes out as a broadcast straight
// through the connection (no loading entry, no reply awaited) and is shown only when the
// server's relay comes back (a line for everyone) or when the addressee's receipt arrives (a
// private line).
//
// Its left pane creates it as a child dialog (Create(pane)) and hands it every broadcast body
// the module window receives: SendMessage(WM_NET_BROADCAST, body pointer, length) or
// OnBroadcast(body, length). Only the first module window gets a chat line as 1035; it alone
// answers private lines with a receipt. Received text is always shown as text, and a body
// without its three cells is ignored. Going out, the addressee is cut to the user record's
// 50-byte name field and a receipt's quoted text to what one frame holds, at a whole
// character; an automatic receipt never asks the user anything. The input box is emptied by
// the user's own line and its receipt only, and the addressee box keeps its text when a new
// sender joins its list: a colleague's line never takes away what the user is typing.
#include "BitmapButton.h"
#include "ChatMessage.h"
#include "Dialog.h"
#include "DialogTemplate.h"
#include "Font.h"
#include "SkinComboBox.h"
#include "ToolTipCtrl.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

class ChatSettings;
class ComboBox;
class NetClient;
class RichEdit;

class Comm_Chat : public Dialog {
public:
    static const DialogTemplate kTemplate;  // 135
    static constexpr int kMaxAddressees = 20;

    enum Style { StyleAdmin = 1, StyleEveryone = 2, StyleMyReceipt = 3, StyleToMe = 4 };

    explicit Comm_Chat(Wnd* parent = nullptr);
    ~Comm_Chat() override;

    // Where lines go and who "我" is. By default the application's connection and logged-in
    // user; tests host rooms of several users in one process.
    void SetConnection(NetClient* net) { m_net = net; }
    void SetUserName(const QByteArray& gbk) { m_userName = gbk; m_userNameSet = true; }
    // The settings this room shows its lines with (by default the set shared by all rooms).
    void SetSettings(ChatSettings* settings) { m_settings = settings; }
    QByteArray UserName() const;
    NetClient* Connection() const;
    ChatSettings& Settings() const;

    // A broadcast body as the main window relays it (inner code first). 1 when it was a chat
    // message that could be read.
    int OnBroadcast(const uint8_t* body, int length);

    void OnSend();
    // Builds and sends one chat frame when the connection is up. Always 1.
    int SendChatMessage(const QByteArray& text, const QByteArray& sender, const QByteArray& addressee,
                        uint32_t innerCode);
    BOOL OnChatSay(const uint8_t* cells, int length, bool primary);
    BOOL OnChatEcho(const uint8_t* cells, int length);
    // Shows one line in the style's font and colour, emoticon codes as pictures.
    void AppendChatLine(int style, const QByteArray& line);
    void OnEmoticon();
    void OnChatSettings();
    // One cell of the emoticon sheet, or a null image.
    static QImage InsertEmoticon(int cell);

    RichEdit* History() const;
    ComboBox* AddresseeBox() const;
    ComboBox* InputBox() const;
    const ToolTipCtrl& ToolTips() const { return m_toolTip; }

    BOOL PreTranslateMessage(MSG& msg) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    void OnSize(UINT type, int cx, int cy) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    BOOL SetUp();
    void RememberSender(const QByteArray& sender);
    void WriteText(const QByteArray& gbk);

    NetClient* m_net = nullptr;
    QByteArray m_userName;
    bool m_userNameSet = false;
    ChatSettings* m_settings = nullptr;
    ToolTipCtrl m_toolTip;
    Font m_titleFont;
    BitmapButton m_buttons[4];  // send, emoticon, settings, the one without a function
    SkinComboBox m_addressee;
    SkinComboBox m_input;
};
