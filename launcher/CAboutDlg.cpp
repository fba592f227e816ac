#include "CAboutDlg.h"

#include "ProgramIcon.h"

#include <QLabel>

namespace {

// Styles of the compiled template that the platform's table does not name.
constexpr DWORD kDsModalFrame = 0x80;
constexpr DWORD kSsIcon = 0x03;
constexpr DWORD kSsNoPrefix = 0x80;
constexpr int kIdcStatic = 0xFFFF;

const DlgItemTemplate kItems[] = {
    {CAboutDlg::kIconId, CtlKind::Static, "", WS_VISIBLE | kSsIcon, 11, 17, 20, 20},
    {kIdcStatic, CtlKind::Static, "Brevantis 1.0 版", WS_VISIBLE | SS_LEFT | kSsNoPrefix, 40, 10, 119, 8},
    {kIdcStatic, CtlKind::Static, "Ostrellan 客户端更新程序", WS_VISIBLE | SS_LEFT, 40, 25, 119, 8},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 178, 7, 50, 14},
};

}  // namespace

const DialogTemplate CAboutDlg::kTemplate{
    100, WS_POPUP | WS_CAPTION | WS_SYSMENU | kDsModalFrame, "宋体", 9, 0, 0, 235, 55, "关于 Brevantis", kItems};

BOOL CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // An icon static shows the icon at its own size from its top-left corner.
    if (Wnd* icon = GetDlgItem(kIconId)) {
        if (auto* label = qobject_cast<QLabel*>(icon->GetWidget())) {
            const int size = GetSystemMetrics(SM_CXICON);
            label->setPixmap(ProgramIcon::Pixmap(size));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->resize(size, GetSystemMetrics(SM_CYICON));
        }
    }
    GetWidget()->setWindowIcon(ProgramIcon::Load());
    return TRUE;
}
