#pragma once
// The role assignment page: the module's roles; for the chosen role its permissions (shown,
// never saved here) and the employees who hold it; for the chosen employee the extra
// permissions, which "保存" saves. "增加" opens Perm_StaffPick to add employees to the role,
// "删除" removes the chosen employee. The hosting frame writes the ten request codes (index
// meanings in PermRequestCodes.h).
#include "ModulePage.h"
#include "PermRequestCodes.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"

class Perm_RoleAssign : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 281
    static constexpr int kRoleListId = 1010;
    static constexpr int kStaffListId = 1014;
    static constexpr int kRoleTreeId = 1009;
    static constexpr int kExtraTreeId = 1116;

    Perm_RoleAssign();

    BOOL RefreshPage() override;
    void SetRequestCodes(const uint32_t* codes, int count) override;
    // Employees of the selected role reloaded, its permissions ticked again.
    void RefreshRole();

    SkinListCtrl& RoleList() { return m_roleList; }
    SkinListCtrl& StaffList() { return m_staffList; }
    TreeCtrl& RoleTree() { return m_roleTree; }
    TreeCtrl& ExtraTree() { return m_extraTree; }
    const PermRequestCodes::RoleAssign& Codes() const { return m_codes; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnStaffClick();
    void OnAdd();
    void OnRemove();
    void OnSaveExtra();

    PermRequestCodes::RoleAssign m_codes{};
    BOOL m_roleSort = 1;
    BOOL m_staffSort = 1;
    int m_roleRow = -1;
    int m_staffRow = -1;
    SkinListCtrl m_roleList;
    SkinListCtrl m_staffList;
    TreeCtrl m_extraTree;
    TreeCtrl m_roleTree;
};
