#pragma once
// The modal chooser of Perm_RoleAssign that adds employees to a role: the departments, the
// staff of the clicked department, and the chosen employees, filled from the staff (">>" 1008)
// or from whole departments (">>" 1006, one request per department, each after the previous
// reply). "确定" sends one add request per chosen employee, each after the previous answer;
// a refusal (result below 0) stops there and ends the dialog, an answer without an outcome
// row stops and leaves the dialog open. All requests are of kind 2 to the dialog's window, so
// a reply that arrives after the dialog closed finds no window and is dropped.
#include "NetBuffer.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"

#include <QByteArray>

#include <array>
#include <cstdint>

class Perm_StaffPick : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 283
    static constexpr int kDeptListId = 1010;
    static constexpr int kStaffListId = 1011;
    static constexpr int kChosenListId = 1014;

    explicit Perm_StaffPick(Wnd* parent = nullptr);

    // 0 employees of the chosen departments, 1 department list, 2 employees of one department,
    // 3 add an employee to a role.
    std::array<uint32_t, 4> m_pickCodes{};
    QByteArray m_roleName;
    int m_roleId = -1;

    SkinListCtrl& DeptList() { return m_deptList; }
    SkinListCtrl& StaffList() { return m_staffList; }
    SkinListCtrl& ChosenList() { return m_chosenList; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // Enter confirms like "确定".
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    void OnDeptClick();
    void StaffToChosen();
    void DeptsToChosen();
    void RequestNextDept();
    void RemoveChosen();
    void AddNext();
    void OnAddAnswer(const uint8_t* data, int length);

    BOOL m_deptSort = 1;
    BOOL m_chosenSort = 1;
    BOOL m_staffSort = 1;
    int m_deptIter = 0;
    int m_addIter = 0;
    NetBuffer m_scratch;
    int m_deptRow = -1;
    int m_chosenRow = -1;
    int m_staffRow = -1;
    SkinListCtrl m_deptList;
    SkinListCtrl m_chosenList;
    SkinListCtrl m_staffList;
};
