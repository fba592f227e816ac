#pragma once
// The route pages of the charging frame (抄表线路管理 and 催收线路管理) assign meter books to
// employees, each in its own role: the employees that can hold the role at the top, the books
// of the chosen employee at the bottom left and the books without an employee in the role at
// the bottom right. ">>" gives the selected books of the employee up, "<<" gives the selected
// unassigned books to the employee, one request per book, each sent when the previous one was
// answered; after the last book, or after a refusal (the server's message first), both book
// lists empty and the employees are listed again. The server keeps the assignments.
//
// The pages differ only in template, the unassigned list's and the buttons' ids and the
// request codes: a Setup per page.
//
// The chosen employee: a click on a row (NM_CLICK) marks it with ">" and lists its books; a
// selection the user moves with the keys or the right button counts as such a click, so that
// "<<" never gives books to an employee whose books are not the ones shown.
#include "ModulePage.h"
#include "SkinListCtrl.h"

#include <cstdint>

class SFXX_RoutePage : public ModulePage {
public:
    static constexpr int IDC_EMPLOYEES = 1010;
    static constexpr int IDC_BOOKS = 1014;
    // The unassigned books are asked for with this request kind.
    static constexpr uint32_t kUnassignedKind = 2;

    struct Setup {
        uint32_t employeesCode;
        uint32_t booksCode;
        uint32_t unassignedCode;
        uint32_t moveOutCode;
        uint32_t moveInCode;
        // The unassigned books are asked for with " -1 " (else the code alone).
        bool unassignedAll;
        int unassignedList;
        // The label over the unassigned books, which moves with the list.
        int unassignedLabel;
        int outButton;
        int inButton;
    };

    SFXX_RoutePage(const DialogTemplate& tpl, const Setup& setup);
    ~SFXX_RoutePage() override;

    // The employee list, code only.
    BOOL RefreshPage() override;
    // The books of employee `id` (" %d ").
    BOOL RequestEmployeeBooks(int id);
    // The books without an employee in the page's role.
    BOOL RequestUnassignedBooks();
    // ">>" and "<<": from the first selected book of their list on.
    void MoveBooksOut();
    void MoveBooksIn();
    void MoveNextBookOut();
    void MoveNextBookIn();

    // State, for the module and its tests.
    const Setup& Config() const { return m_setup; }
    SkinListCtrl& Employees() { return m_employees; }
    SkinListCtrl& Books() { return m_books; }
    SkinListCtrl& Unassigned() { return m_unassigned; }
    int CurrentEmployee() const { return m_employeeRow; }

protected:
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void OnEmployeeClick();
    // The selected employee's id; -1 without one.
    int SelectedEmployee() const;
    // The move is over (or refused): both book lists empty and the employees come again.
    void EndMove();
    void OnMoveReply(const uint8_t* data, int length, void (SFXX_RoutePage::*next)());

    const Setup m_setup;

    int m_outCursor = 0;
    int m_inCursor = 0;

    int m_employeeRow = -1;
    int m_bookRow = -1;
    int m_unassignedRow = -1;

    SkinListCtrl m_employees;
    SkinListCtrl m_books;
    SkinListCtrl m_unassigned;
};
