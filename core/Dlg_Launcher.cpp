#include "Dlg_Launcher.h"

namespace {

// Every button is owner-drawn from a skin strip; the template texts only identify them.
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW;

const DlgItemTemplate kItems[] = {
    {1003, CtlKind::Button, "-", kButton, 512, 9, 12, 12},
    {1004, CtlKind::Button, "口", kButton, 527, 9, 12, 12},
    {1005, CtlKind::Button, "X", kButton, 542, 9, 12, 12},
    {1006, CtlKind::Button, "客户档案", kButton | WS_DISABLED, 7, 7, 9, 9},
    {1075, CtlKind::Button, "KF", kButton, 22, 15, 35, 35},
    {1008, CtlKind::Button, "收费", kButton, 65, 15, 35, 35},
    {1007, CtlKind::Button, "业扩", kButton, 108, 15, 35, 35},
    {1010, CtlKind::Button, "维修", kButton, 151, 15, 35, 35},
    {1009, CtlKind::Button, "票据", kButton, 194, 15, 35, 35},
    {1071, CtlKind::Button, "人事档案", kButton, 237, 15, 35, 35},
    {1013, CtlKind::Button, "dxpt", kButton, 280, 15, 35, 35},
    {1012, CtlKind::Button, "PWD", kButton, 323, 15, 35, 35},
    {1011, CtlKind::Button, "EXIT", kButton, 366, 15, 35, 35},
    {1014, CtlKind::Button, "doc", (kButton & ~WS_VISIBLE) | WS_DISABLED, 418, 15, 35, 35},
};

}  // namespace

const DialogTemplate Dlg_Launcher::kTemplate{130, WS_CHILD, "宋体", 9, 0, 0, 562, 76, "", kItems};
