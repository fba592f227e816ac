#pragma once
// The department structure (系统管理->部门结构设置), a settings page of the HR module: the
// company's departments as a tree, the path of the clicked department above it and the rows
// the server lists for it beside it. The tree's right-click menu edits the structure on the
// server (TreeNodeEditor): 插入 a department chosen from the department list, 删除 a leaf,
// 修改 the department a node names, 向上 and 向下.
#include "ModulePage.h"
#include "PopupMenu.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"
#include "TreeNodeEditor.h"

#include <QByteArray>

#include <cstdint>

class RSDA_DeptTree : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 275
    static const MenuTemplate kMenu;        // 276
    static constexpr int kFunctionId = 61074;

    static constexpr int IDC_PATH = 1001;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;
    // Hidden: the choices of 修改.
    static constexpr int IDC_CHOICES = 1012;

    static constexpr uint32_t MSG_DEPT_LIST = 61094;  // (id, name), asked with kind 2
    static constexpr uint32_t MSG_MODIFY_NODE = 61104;
    static constexpr uint32_t MSG_INSERT_NODE = 61114;
    static constexpr uint32_t MSG_DELETE_NODE = 61124;
    static constexpr uint32_t MSG_NODE_UP = 61134;
    static constexpr uint32_t MSG_NODE_DOWN = 61144;
    static constexpr uint32_t MSG_NODE_ROWS = 61154;

    RSDA_DeptTree();
    ~RSDA_DeptTree() override;

    // The department tree (61084, the code alone).
    BOOL RefreshPage() override;
    // The rows of the department a node names.
    BOOL RequestNodeList(int itemData);

    TreeCtrl& Tree() { return m_tree; }
    SkinListCtrl& List() { return m_list; }
    SkinComboBox& Choices() { return m_choices; }
    TreeNodeEditor& Editor() { return m_editor; }
    const QByteArray& Path() const { return m_path; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnTreeReply(const uint8_t* data, int length);
    void OnTreeClick();
    // 修改: the department list first, then the chooser over it.
    void OnModifyChoices(const uint8_t* data, int length);

    SkinListCtrl m_list;
    SkinComboBox m_choices;
    TreeCtrl m_tree;
    QByteArray m_path;
    TreeNodeEditor m_editor;
};
