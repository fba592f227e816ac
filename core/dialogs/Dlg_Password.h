#pragma once
// The change-password dialog: the old password, the new one and its repetition, in masked
// edits. "确定" takes the three fields and ends with IDOK; "取消", the close button and Esc end
// it with IDCANCEL. The dialog checks nothing: the launcher bar checks the new password and
// talks to the server. The fields are wiped when the dialog goes.
#include "SkinDialog.h"

#include <QByteArray>

class Dlg_Password : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 285

    explicit Dlg_Password(Wnd* parent = nullptr);
    ~Dlg_Password() override;

    // GBK, as typed.
    QByteArray m_oldPassword;
    QByteArray m_newPassword;
    QByteArray m_newPassword2;

protected:
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
};
