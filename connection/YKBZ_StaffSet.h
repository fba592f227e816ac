#pragma once
// The two staff settings of the module, one dialog configured by its twin row: the surveyors
// (查勘员设置, YKBZ_SurveyorSet) and the constructors (施工员设置, YKBZ_ConstructorSet) whom the
// survey and the installation offer. It asks for the employees (7051) and then its staff list;
// 修 改, 插 入 and 删 除 send the chosen employee and the selected row with their mode, without
// reading the answer, and the staff list is asked again. A row click marks the row and chooses
// the employee it names: the equal name first, else the first name it begins.
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "YKBZ_EditDialog.h"

#include <cstdint>

class YKBZ_StaffSet : public YKBZ_EditDialog {
public:
    struct Row {
        const DialogTemplate* dialogTemplate;
        const char* caption;  // UTF-8
        uint32_t listCode;    // the staff list (simple request)
        uint32_t saveCode;    // {row id, employee id, mode}
    };
    static const DialogTemplate kSurveyorTemplate;     // IDD 163
    static const DialogTemplate kConstructorTemplate;  // IDD 158
    static const Row kSurveyorSet;
    static const Row kConstructorSet;
    static constexpr COLORREF kSettingsBackground = 0xFFE1BE;

    // Controls.
    static constexpr int IDC_MODIFY = 1003;
    static constexpr int IDC_INSERT = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_CLOSE = 1006;
    static constexpr int IDC_CLOSE_SMALL = 1007;
    static constexpr int IDC_STAFF = 1010;
    static constexpr int IDC_EMPLOYEE = 1012;

    explicit YKBZ_StaffSet(const Row& row);
    ~YKBZ_StaffSet() override;

    const Row& SetRow() const { return m_row; }
    SkinComboBox& EmployeeCombo() { return m_employee; }
    SkinListCtrl& Staff() { return m_staff; }
    int CurrentRow() const { return m_currentRow; }

    BOOL RequestStaffList();

protected:
    BOOL SetupEditorControls() override;
    void StartEditor() override;
    void OnEditorReply(uint32_t code, const uint8_t* data, int length) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    BOOL OnEraseBkgnd(Dc& dc) override;
    void OnMouseMove(UINT flags, Point pt) override;

private:
    // 修 改 (mode 0), 插 入 (1), 删 除 (2); silent when a choice is missing.
    void SaveStaff(int mode);

    const Row& m_row;
    SkinComboBox m_employee;
    SkinListCtrl m_staff;
    int m_currentRow = -1;
};
