/*
 * Describes the collector page to its base class SFXX_RoutePage: a dialog template with three
 * lists and two move buttons, and a Setup naming the request codes and control ids. No behaviour
 * is added here, so a change in how books are listed or moved starts in the base class.
 */
#include "SFXX_CollectorRoutes.h"

namespace {

using CR = SFXX_CollectorRoutes;

// The ids here and in kSetup must agree; 1029, the label over the unassigned list, is written as a
// plain number in both.
constexpr DlgItemTemplate kCollectorRoutesItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "线路管理->催收线路管理", ItemStyle::kLabel, 65, 60, 89, 8},
    {1011, CtlKind::Static, "员工:", ItemStyle::kLabel, 68, 75, 21, 8},
    {CR::IDC_EMPLOYEES, CtlKind::ListCtrl, "", ItemStyle::kReport, 67, 90, 349, 121},
    {1028, CtlKind::Static, "表册:", ItemStyle::kLabel, 68, 217, 21, 8},
    {CR::IDC_BOOKS, CtlKind::ListCtrl, "", ItemStyle::kReport, 69, 227, 132, 110},
    {CR::IDC_OUT, CtlKind::Button, ">>", ItemStyle::kButton, 213, 263, 19, 14},
    {CR::IDC_IN, CtlKind::Button, "<<", ItemStyle::kButton, 213, 287, 19, 14},
    {1029, CtlKind::Static, "无催收员表册:", ItemStyle::kLabel, 242, 217, 53, 8},
    {CR::IDC_UNASSIGNED, CtlKind::ListCtrl, "", ItemStyle::kReport, 241, 227, 132, 107},
};

}  // namespace

const DialogTemplate SFXX_CollectorRoutes::kTemplate{216, WS_CHILD, "宋体", 9, 0, 0, 457, 402, "",
                                                     PackedItems<kCollectorRoutesItems>};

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
