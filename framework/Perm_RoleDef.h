#pragma once
// The role definition page, shared by every module that manages its own permissions: the
// module's roles, and for the chosen role its id, name, remark, validity and the permissions
// ticked in the module's permission tree. "保存" sends the role with the ticked set; a role id
// that a row of the list carries saves an existing role (mode "1"), any other id a new one
// ("2"). The hosting frame writes the three request codes: 0 role list, 1 save, 2 tree.
#include "ModulePage.h"
#include "PermRequestCodes.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"

#include <QByteArray>

class Perm_RoleDef : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 280
    static constexpr int kListId = 1010;
    static constexpr int kTreeId = 1009;

    Perm_RoleDef();

    BOOL RefreshPage() override;
    void SetRequestCodes(const uint32_t* codes, int count) override;
    BOOL RequestRoleList();
    // The role-row marker of the role being edited.
    static constexpr const char* kMarker = "->";

    SkinListCtrl& RoleList() { return m_list; }
    TreeCtrl& PermTree() { return m_tree; }
    const PermRequestCodes::RoleDef& Codes() const { return m_codes; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnPermTree(const uint8_t* data, int length);
    void OnRoleList(const uint8_t* data, int length);
    void OnSaveAnswer(const uint8_t* data, int length);
    void OnRoleClick();
    void OnSave();
    void ClearRole();

    PermRequestCodes::RoleDef m_codes{};
    BOOL m_sortDescending = 1;
    SkinListCtrl m_list;
    TreeCtrl m_tree;
    int m_valid = 0;
    QByteArray m_roleId;
    QByteArray m_roleName;
    QByteArray m_remark;
};
