/*
 * Collects the old password, the new one and its repetition. The exchange copies the edits into
 * the three fields, which the caller must read while the dialog object still exists, since the
 * destructor wipes them.
 */
#include "Dlg_Password.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"

namespace {

// Shared by the three edits so that each one masks its text.
constexpr DWORD kSecret = WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD;

constexpr DlgItemTemplate kPasswordItems[] = {
    {-1, CtlKind::Static, "请输入原密码：", WS_VISIBLE | SS_RIGHT, 14, 42, 64, 10},
    {1001, CtlKind::Edit, "", kSecret, 82, 40, 100, 12},
    {-1, CtlKind::Static, "请输入新密码：", WS_VISIBLE | SS_RIGHT, 14, 60, 64, 10},
    {1002, CtlKind::Edit, "", kSecret, 82, 58, 100, 12},
    {-1, CtlKind::Static, "再次确认新密码：", WS_VISIBLE | SS_RIGHT, 8, 78, 70, 10},
    {1015, CtlKind::Edit, "", kSecret, 82, 76, 100, 12},
    {1000, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 14, 94, 170, 8},
    {1004, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 86, 106, 45, 14},
    {1005, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 136, 106, 45, 14},
    {1003, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 175, 13, 13, 13},
};

}  // namespace

const DialogTemplate Dlg_Password::kTemplate{285, WS_POPUP, "宋体", 9, 0, 0, 200, 128, "", PackedItems<kPasswordItems>};

Dlg_Password::Dlg_Password(Wnd* parent) : SkinDialog(kTemplate, parent, 1003, 1004, 1005) {
    // Set once here, as GBK; the base class paints it with the frame.
    m_frameTitle = GbkText::FromUtf8("修改密码:");
}

Dlg_Password::~Dlg_Password() {
    // Runs however the dialog ended. Freeing a QByteArray does not clear its bytes, so they are
    // wiped first.
    CRuntime::WipeSecret(m_oldPassword);
    CRuntime::WipeSecret(m_newPassword);
    CRuntime::WipeSecret(m_newPassword2);
}

void Dlg_Password::DoDataExchange(DataExchange& dx) {
    // The new password and its repetition are not compared, so differing entries still reach the
    // caller.
    DDX_Text(dx, 1001, m_oldPassword);
    DDX_Text(dx, 1002, m_newPassword);
    DDX_Text(dx, 1015, m_newPassword2);
}

BOOL Dlg_Password::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);  // the frame with the title "修改密码:"
    // The shared edit style has no border, so the outlines are painted here, after the base has
    // drawn the background.
    for (int id : {1001, 1002, 1015}) OutlineControl(dc, *this, id);
    return TRUE;
}
