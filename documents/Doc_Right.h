#pragma once
// The rights dialog of a new document (文档权限设置): who may view it and who may modify it. The
// departments come from the server, the staff of a department with a click on it; the arrow
// buttons copy departments and staff into the four right lists (an id stands once in a list)
// or take them out again, and the 全部允许 and 例外 boxes of each side say what the lists mean
// (the creation window reads them). 确定 hands back the ids of the four lists in row order;
// 取消, the close button and Esc hand back nothing. Its requests are of kind 3 to the dialog's
// own window, so a late reply after it closed is dropped.
#include "NetBuffer.h"
#include "SkinDialog.h"
#include "SkinListCtrl.h"

#include <QByteArray>
#include <QList>

#include <cstdint>

class Doc_Right : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 269
    static constexpr uint32_t kKind = 3;
    static constexpr uint32_t MSG_DEPARTMENTS = 22034;
    static constexpr uint32_t MSG_STAFF = 22044;

    static constexpr int IDC_VIEW_ADD_DEPARTMENTS = 1003;
    static constexpr int IDC_VIEW_ADD_STAFF = 1004;
    static constexpr int IDC_MODIFY_ADD_DEPARTMENTS = 1005;
    static constexpr int IDC_MODIFY_ADD_STAFF = 1006;
    static constexpr int IDC_CLOSE = 1007;
    static constexpr int IDC_CONFIRM = 1008;
    static constexpr int IDC_CANCEL = 1009;
    static constexpr int IDC_VIEW_DEPARTMENTS = 1010;
    static constexpr int IDC_DEPARTMENTS = 1011;
    static constexpr int IDC_VIEW_REMOVE_DEPARTMENTS = 1012;
    static constexpr int IDC_VIEW_REMOVE_STAFF = 1013;
    static constexpr int IDC_VIEW_STAFF = 1014;
    static constexpr int IDC_MODIFY_REMOVE_DEPARTMENTS = 1015;
    static constexpr int IDC_MODIFY_REMOVE_STAFF = 1016;
    static constexpr int IDC_VIEW_EXCEPT = 1022;
    static constexpr int IDC_STAFF = 1048;
    static constexpr int IDC_MODIFY_EXCEPT = 1059;
    static constexpr int IDC_VIEW_ALL = 1064;
    static constexpr int IDC_MODIFY_DEPARTMENTS = 1073;
    static constexpr int IDC_MODIFY_STAFF = 1081;
    static constexpr int IDC_MODIFY_ALL = 1113;

    explicit Doc_Right(Wnd* parent = nullptr);
    ~Doc_Right() override;

    // The result: the ids ("%d") of each right list, filled by 确定.
    QList<QByteArray> m_viewDepartments;
    QList<QByteArray> m_viewStaff;
    QList<QByteArray> m_modifyDepartments;
    QList<QByteArray> m_modifyStaff;
    // The boxes: view 全部允许 starts set.
    int m_viewAll = 1;
    int m_modifyAll = 0;
    int m_viewExcept = 0;
    int m_modifyExcept = 0;

    SkinListCtrl& Departments() { return m_departments; }
    SkinListCtrl& Staff() { return m_staff; }
    SkinListCtrl& ViewDepartments() { return m_viewDepartmentList; }
    SkinListCtrl& ViewStaff() { return m_viewStaffList; }
    SkinListCtrl& ModifyDepartments() { return m_modifyDepartmentList; }
    SkinListCtrl& ModifyStaff() { return m_modifyStaffList; }
    // The set-up failed (a skin bitmap or a list) and ended the dialog before any request.
    bool EndedInInit() const { return m_endedInInit; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // 确定: the four lists' ids, then the end with OK.
    void OnOK() override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;

private:
    // The staff of the department in `row` of the departments list; nothing beside the rows.
    void OnDepartmentClick(int row);
    // The selected rows of `source` at the end of `target`, each id once.
    static void AddSelected(ListCtrl& source, ListCtrl& target);
    static void RemoveSelected(ListCtrl& target);
    static QList<QByteArray> Ids(const ListCtrl& list);

    NetBuffer m_scratch;
    int m_viewDepartmentRow = -1;
    int m_viewStaffRow = -1;
    int m_departmentRow = -1;
    int m_staffRow = -1;
    int m_modifyDepartmentRow = -1;
    int m_modifyStaffRow = -1;
    SkinListCtrl m_viewDepartmentList;
    SkinListCtrl m_viewStaffList;
    SkinListCtrl m_departments;
    SkinListCtrl m_staff;
    SkinListCtrl m_modifyDepartmentList;
    SkinListCtrl m_modifyStaffList;
    bool m_endedInInit = false;
};
