#include "Dlg_Password.h"

#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"

namespace {

constexpr DWORD kVis = WS_VISIBLE;
constexpr DWORD kSecret = kVis | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;

const DlgItemTemplate kItems[] = {
    {-1, CtlKind::Static, "请输入原密码：", kVis | SS_RIGHT, 14, 42, 64, 10},
    {1001, CtlKind::Edit, "", kSecret, 82, 40, 100, 12},
    {-1, CtlKind::Static, "请输入新密码：", kVis | SS_RIGHT, 14, 60, 64, 10},
    {1002, CtlKind::Edit, "", kSecret, 82, 58, 100, 12},
    {-1, CtlKind::Static, "再次确认新密码：", kVis | SS_RIGHT, 8, 78, 70, 10},
    {1015, CtlKind::Edit, "", kSecret, 82, 76, 100, 12},
    {1000, CtlKind::Static, "", kVis | SS_LEFT, 14, 94, 170, 8},
    {1004, CtlKind::Button, "确定", kVis | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 106, 45, 14},
    {1005, CtlKind::Button, "取消", kVis | WS_TABSTOP, 136, 106, 45, 14},
    {1003, CtlKind::Button, "", kVis | BS_OWNERDRAW, 175, 13, 13, 13},
};

void Wipe(QByteArray& secret) {
    volatile char* bytes = secret.data();
    for (qsizetype i = 0; i < secret.size(); ++i) bytes[i] = 0;
    secret.clear();
}

}  // namespace

const DialogTemplate Dlg_Password::kTemplate{285, WS_POPUP, "宋体", 9, 0, 0, 200, 128, "", kItems};

Dlg_Password::Dlg_Password(Wnd* parent) : SkinDialog(kTemplate, parent, 1003, 1004, 1005) {
    m_frameTitle = GbkText::FromUtf8("修改密码:");
}

Dlg_Password::~Dlg_Password() {
    Wipe(m_oldPassword);
    Wipe(m_newPassword);
    Wipe(m_newPassword2);
}

void Dlg_Password::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, 1001, m_oldPassword);
    DDX_Text(dx, 1002, m_newPassword);
    DDX_Text(dx, 1015, m_newPassword2);
}

BOOL Dlg_Password::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);  // the frame with the title "修改密码:"
    for (int id : {1001, 1002, 1015}) OutlineControl(dc, *this, id);
    return TRUE;
}
