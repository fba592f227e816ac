/*
 * Defines the layout and the settings of the page that moves meter books between an employee and
 * the list of books without a reader. There is no logic here: kSetup hands request codes and
 * control ids to SFXX_RoutePage, which works from them.
 */
#include "SFXX_ReaderRoutes.h"

namespace {

using RR = SFXX_ReaderRoutes;

// The label id 1030 is repeated as unassignedLabel in kSetup, so the two must change together; the
// list and button ids are shared through the class constants.
constexpr DlgItemTemplate kReaderRoutesItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "线路管理->抄表线路管理", ItemStyle::kLabel, 80, 68, 89, 8},
    {1028, CtlKind::Static, "员工:", ItemStyle::kLabel, 81, 85, 21, 8},
    {RR::IDC_EMPLOYEES, CtlKind::ListCtrl, "", ItemStyle::kReport, 83, 96, 375, 117},
    {1029, CtlKind::Static, "表册:", ItemStyle::kLabel, 86, 223, 21, 8},
    {RR::IDC_BOOKS, CtlKind::ListCtrl, "", ItemStyle::kReport, 87, 238, 149, 152},
    {RR::IDC_OUT, CtlKind::Button, ">>", ItemStyle::kButton, 245, 249, 19, 14},
    {RR::IDC_IN, CtlKind::Button, "<<", ItemStyle::kButton, 245, 270, 19, 14},
    {1030, CtlKind::Static, "无抄表员表册:", ItemStyle::kLabel, 270, 223, 53, 8},
    {RR::IDC_UNASSIGNED, CtlKind::ListCtrl, "", ItemStyle::kReport, 272, 238, 149, 154},
};

}  // namespace

const DialogTemplate SFXX_ReaderRoutes::kTemplate{215, WS_CHILD, "宋体", 9, 0, 0, 546, 556, "",
                                                  PackedItems<kReaderRoutesItems>};

// The unassigned books go out as the code alone.
const SFXX_RoutePage::Setup SFXX_ReaderRoutes::kSetup{
    .employeesCode = MSG_READERS,
    .booksCode = MSG_READER_BOOKS,
    .unassignedCode = MSG_BOOKS_WITHOUT_READER,
    .moveOutCode = MSG_READER_BOOK_OUT,
    .moveInCode = MSG_READER_BOOK_IN,
    .unassignedAll = false,
    .unassignedList = IDC_UNASSIGNED,
    .unassignedLabel = 1030,
    .outButton = IDC_OUT,
    .inButton = IDC_IN,
};
