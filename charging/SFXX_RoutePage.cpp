/*
 * Moves meter books between an employee and the list of unassigned ones, one server request per
 * selected book. A click on an employee empties both book lists and asks for their contents again;
 * OnReply fills each list by comparing the reply with the codes in the page's Setup. The two
 * buttons start a walk over the selection of their own list, and OnMoveReply sends the next move
 * only after the previous one is answered. A walk that runs to its end or is refused goes through
 * EndMove, which asks for the employees again.
 */
#include "SFXX_RoutePage.h"

#include "ResultReader.h"
#include "SkinDialog.h"

#include <algorithm>

namespace {

const ListSetup kRouteEmployeeSetup{.pickHeader = true, .textBackground = RGB(225, 255, 255)};
const ListSetup kRouteBookSetup{.pickHeader = true, .multiSelect = true, .textBackground = RGB(225, 255, 255)};

// Puts a blank on each side: 7 becomes " 7 " and -1 becomes " -1 ".
QByteArray RouteBlankInt(int value) { return " " + QByteArray::number(value) + " "; }

}  // namespace

SFXX_RoutePage::SFXX_RoutePage(const DialogTemplate& tpl, const Setup& setup) : ModulePage(tpl), m_setup(setup) {
    AddList(m_employees, IDC_EMPLOYEES, kRouteEmployeeSetup);
    AddList(m_books, IDC_BOOKS, kRouteBookSetup);
    AddList(m_unassigned, setup.unassignedList, kRouteBookSetup);
    SortOnHeaderClick(m_employees);
    SortOnHeaderClick(m_books);
    SortOnHeaderClick(m_unassigned);
    SetLook({.paper = true});
}

SFXX_RoutePage::~SFXX_RoutePage() = default;

// --- loading ----------------------------------------------------------------------------

BOOL SFXX_RoutePage::RefreshPage() { return SendCodeOnly(m_setup.employeesCode); }

BOOL SFXX_RoutePage::RequestEmployeeBooks(int id) {
    return Send(Request(m_setup.booksCode).AddParam(RouteBlankInt(id)));
}

BOOL SFXX_RoutePage::RequestUnassignedBooks() {
    if (!m_setup.unassignedAll) return SendCodeOnly(m_setup.unassignedCode, kUnassignedKind);
    return Send(Request(m_setup.unassignedCode, kUnassignedKind).AddParam(RouteBlankInt(-1)));
}

void SFXX_RoutePage::OnEmployeeClick() {
    if (!TakeSelectedAsCurrent(m_employees, &m_employeeRow)) {
        // The unassigned books stay: they belong to no employee.
        m_employeeRow = -1;
        m_books.DeleteAllItems();
        return;
    }
    // Emptied before the requests go out, so no books of the previous employee are shown, or can
    // be moved, while the replies are under way.
    m_books.DeleteAllItems();
    m_unassigned.DeleteAllItems();
    RequestEmployeeBooks(int(LPARAM(m_employees.GetItemData(m_employeeRow))));
    RequestUnassignedBooks();
}

void SFXX_RoutePage::OnReply(uint32_t code, const uint8_t* data, int length) {
    // The codes come from the Setup and are not constants, so this is a chain of comparisons and
    // not a switch. Each code needs a value of its own, or the earlier branch takes the reply.
    if (code == m_setup.employeesCode) {
        ResultReader::FillListFromResult(data, length, &m_employees, &m_scratch, &m_employeeRow);
        m_books.DeleteAllItems();
        m_unassigned.DeleteAllItems();
    } else if (code == m_setup.booksCode) {
        ResultReader::FillListFromResult(data, length, &m_books, &m_scratch, &m_bookRow);
    } else if (code == m_setup.unassignedCode) {
        ResultReader::FillListFromResult(data, length, &m_unassigned, &m_scratch, &m_unassignedRow);
    } else if (code == m_setup.moveOutCode) {
        OnMoveReply(data, length, &SFXX_RoutePage::MoveNextBookOut);
    } else if (code == m_setup.moveInCode) {
        OnMoveReply(data, length, &SFXX_RoutePage::MoveNextBookIn);
    }
}

// --- moves ------------------------------------------------------------------------------

int SFXX_RoutePage::SelectedEmployee() const {
    const int row = m_employees.GetNextItem(-1, LVNI_SELECTED);
    return row < 0 ? -1 : int(LPARAM(m_employees.GetItemData(row)));
}

void SFXX_RoutePage::MoveBooksOut() {
    // The position is 0 when no book is selected; MoveNextBookOut then goes straight to EndMove
    // and sends no move.
    m_outCursor = m_books.GetFirstSelectedItemPosition();
    MoveNextBookOut();
}

void SFXX_RoutePage::MoveBooksIn() {
    m_inCursor = m_unassigned.GetFirstSelectedItemPosition();
    MoveNextBookIn();
}

void SFXX_RoutePage::EndMove() {
    m_outCursor = 0;
    m_inCursor = 0;
    m_books.DeleteAllItems();
    m_unassigned.DeleteAllItems();
    SendCodeOnly(m_setup.employeesCode);
}

void SFXX_RoutePage::MoveNextBookOut() {
    // Without a selected employee the walk stops where it is, with no reload.
    if (m_employees.GetNextItem(-1, LVNI_SELECTED) < 0) {
        m_outCursor = 0;
        return;
    }
    if (m_outCursor == 0) {
        EndMove();
        return;
    }
    // GetNextSelectedItem also advances the cursor, to 0 after the last selected book; that is how
    // the call made from the last reply finds the end.
    const int row = m_books.GetNextSelectedItem(m_outCursor);
    RequestBlock block = Request(m_setup.moveOutCode);
    // -1 stands in the place where MoveNextBookIn sends the employee, so the book is left without
    // one.
    block.AddInt(-1);
    block.AddInt(int(LPARAM(m_books.GetItemData(row))));
    block.AddParam("''");
    block.AddParam("12");
    Send(block);
}

void SFXX_RoutePage::MoveNextBookIn() {
    if (m_employees.GetNextItem(-1, LVNI_SELECTED) < 0) {
        m_inCursor = 0;
        return;
    }
    if (m_inCursor == 0) {
        EndMove();
        return;
    }
    const int row = m_unassigned.GetNextSelectedItem(m_inCursor);
    RequestBlock block = Request(m_setup.moveInCode);
    block.AddInt(SelectedEmployee());
    block.AddInt(int(LPARAM(m_unassigned.GetItemData(row))));
    block.AddParam("''");
    block.AddParam("11");
    Send(block);
}

void SFXX_RoutePage::OnMoveReply(const uint8_t* data, int length, void (SFXX_RoutePage::*next)()) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) {
        m_outCursor = 0;
        m_inCursor = 0;
        return;
    }
    if (outcome.Refused()) {
        ShowMessage(outcome.title, outcome.text, TRUE);
        EndMove();
        return;
    }
    (this->*next)();
}

// --- messages, buttons and layout ---------------------------------------------------------

BOOL SFXX_RoutePage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == m_setup.outButton) {
            MoveBooksOut();
            return TRUE;
        }
        if (id == m_setup.inButton) {
            MoveBooksIn();
            return TRUE;
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL SFXX_RoutePage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_EMPLOYEES && header && header->code == NM_CLICK) {
        OnEmployeeClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SFXX_RoutePage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId)) return;
    for (const SkinListCtrl* list : {&m_employees, &m_books, &m_unassigned}) {
        if (!list->IsCreated()) return;
    }
    const int m = SkinDialog::ChildRect(*this, kHeadingId).left;
    StretchToMargins(IDC_EMPLOYEES, true, false, cx, cy);

    Rect books = SkinDialog::ChildRect(*this, IDC_BOOKS);
    books.left = m;
    // Splits the width between the margins, less a gap of 40, into two equal halves. With cx 800
    // and a margin of 55, (800 - 110 - 40) / 2 = 325, so the books end at 380 and the unassigned
    // ones run from 420 to 745. The outer max keeps this list at least 40 wide in a narrow window.
    books.right = std::max(m + (cx - 2 * m - 40) / 2, m + 40);
    books.bottom = std::max(FrameBottom() - 10, books.top + 100);
    m_books.MoveWindow(books, FALSE);

    Rect unassigned = SkinDialog::ChildRect(*this, m_setup.unassignedList);
    unassigned.left = books.right + 40;
    unassigned.right = std::max(cx - m, unassigned.left);
    unassigned.bottom = books.bottom;
    m_unassigned.MoveWindow(unassigned, FALSE);

    for (int id : {m_setup.outButton, m_setup.inButton}) {
        Wnd* button = GetDlgItem(id);
        if (!button) continue;
        const Rect r = SkinDialog::ChildRect(*this, id);
        // The buttons sit in the middle of the gap of 40: 10 free, 20 for the button, 10 free.
        button->MoveWindow(books.right + 10, r.top, 20, r.Height(), FALSE);
    }
    if (Wnd* label = GetDlgItem(m_setup.unassignedLabel)) {
        const Rect r = SkinDialog::ChildRect(*this, m_setup.unassignedLabel);
        label->MoveWindow(unassigned.left, r.top, r.Width(), r.Height(), FALSE);
    }
    Invalidate();
}
