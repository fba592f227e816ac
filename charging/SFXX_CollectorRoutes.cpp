#include "SFXX_CollectorRoutes.h"

namespace {

constexpr DWORD kCollectorRoutesText = WS_VISIBLE | SS_LEFT;
constexpr DWORD kCollectorRoutesButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCollectorRoutesList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS;

using CR = SFXX_CollectorRoutes;

const DlgItemTemplate kCollectorRoutesItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "线路管理->催收线路管理", kCollectorRoutesText, 65, 60, 89, 8},
    {1011, CtlKind::Static, "员工:", kCollectorRoutesText, 68, 75, 21, 8},
    {CR::IDC_EMPLOYEES, CtlKind::ListCtrl, "", kCollectorRoutesList, 67, 90, 349, 121},
    {1028, CtlKind::Static, "表册:", kCollectorRoutesText, 68, 217, 21, 8},
    {CR::IDC_BOOKS, CtlKind::ListCtrl, "", kCollectorRoutesList, 69, 227, 132, 110},
    {CR::IDC_OUT, CtlKind::Button, ">>", kCollectorRoutesButton, 213, 263, 19, 14},
    {CR::IDC_IN, CtlKind::Button, "<<", kCollectorRoutesButton, 213, 287, 19, 14},
    {1029, CtlKind::Static, "无催收员表册:", kCollectorRoutesText, 242, 217, 53, 8},
    {CR::IDC_UNASSIGNED, CtlKind::ListCtrl, "", kCollectorRoutesList, 241, 227, 132, 107},
};

}  // namespace

const DialogTemplate SFXX_CollectorRoutes::kTemplate{216, WS_CHILD, "宋体", 9, 0, 0, 457, 402, "", kCollectorRoutesItems};

// The unassigned books go out with " -1 ".
const SFXX_RoutePage::Setup SFXX_CollectorRoutes::kSetup{
    .employeesCode = MSG_COLLECTORS,
    .booksCode = MSG_COLLECTOR_BOOKS,
    .unassignedCode = MSG_BOOKS_WITHOUT_COLLECTOR,
    .moveOutCode = MSG_COLLECTOR_BOOK_OUT,
    .moveInCode = MSG_COLLECTOR_BOOK_IN,
    .unassignedAll = true,
    .unassignedList = IDC_UNASSIGNED,
    .unassignedLabel = 1029,
    .outButton = IDC_OUT,
    .inButton = IDC_IN,
};
