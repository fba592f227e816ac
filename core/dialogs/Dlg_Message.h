#pragma once
// The client's skinned message box: a title in bold in the title band and a text in the normal
// font, word-wrapped inside its rectangle and cut at its bottom. "确定" ends it with IDOK;
// "关闭" (the default button), the close button and Esc end it with IDCANCEL. Centred on the
// screen.
//
// Show is what the main window's ShowMessage runs. Like every message box it goes through the
// message-box hook first (MessageBoxHook: recorded and answered there, as a box with "确定"
// and "关闭" where "关闭" is the default), and otherwise runs the dialog modally over the whole
// program (nothing but it takes input while it runs), which the dialog open hook can answer.
#include "SkinDialog.h"

#include <QByteArray>

class Dlg_Message : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 211
    // How the box reports to the message-box hook: OK and Cancel, the second the default.
    static constexpr UINT kHookFlags = MB_OKCANCEL | MB_DEFBUTTON2;

    explicit Dlg_Message(Wnd* parent = nullptr);

    // title and text are GBK. IDOK for "确定", IDCANCEL otherwise.
    static int Show(Wnd* owner, const QByteArray& title, const QByteArray& text);

    QByteArray m_title;
    QByteArray m_text;

protected:
    // The text painted bold in the title band names the window.
    QByteArray PopUpTitle() const override { return m_title.isEmpty() ? SkinDialog::PopUpTitle() : m_title; }
    // A new box takes no press for the double-click interval: the second click of the double
    // click that opened it would end it unseen.
    BOOL OnInitDialog() override;
    BOOL OnEraseBkgnd(Dc& dc) override;
};
