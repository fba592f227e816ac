/*
 * Lays out a small fixed about box and, when it opens, fills its icon static and window icon from
 * the program icon.
 */
#include "CAboutDlg.h"

#include "ProgramIcon.h"

#include <QLabel>

namespace {

constexpr DlgItemTemplate kAboutItems[] = {
    {CAboutDlg::kIconId, CtlKind::Static, "", WS_VISIBLE | SS_ICON, 11, 17, 20, 20},
    {IDC_STATIC, CtlKind::Static, "Brevantis 1.0 版", WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 40, 10, 119, 8},
    {IDC_STATIC, CtlKind::Static, "Ostrellan 客户端更新程序", WS_VISIBLE | SS_LEFT, 40, 25, 119, 8},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 178, 7, 50, 14},
};

}  // namespace

const DialogTemplate CAboutDlg::kTemplate{
    100, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, "宋体", 9, 0, 0, 235, 55, "关于 Brevantis",
    PackedItems<kAboutItems>};

BOOL CAboutDlg::OnInitDialog() {
    Dialog::OnInitDialog();
    // An icon static shows the icon at its own size from its top-left corner.
    if (Wnd* icon = GetDlgItem(kIconId)) {
        // The cast gives null when the control's widget is not a label, and the picture is then
        // skipped while the window icon is still set.
        if (auto* label = qobject_cast<QLabel*>(icon->GetWidget())) {
            const int size = GetSystemMetrics(SM_CXICON);
            label->setPixmap(ProgramIcon::Pixmap(size));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            // Replaces the size laid out from the template's 20 by 20 dialog units, so the label
            // matches the system icon size in pixels.
            label->resize(size, GetSystemMetrics(SM_CYICON));
        }
    }
    GetWidget()->setWindowIcon(ProgramIcon::Load());
    return TRUE;
}
