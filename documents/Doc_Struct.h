#pragma once
// The folder structure page (文档设置->文档结构): the document folders as a tree in which the
// user renames a folder in place, inserts a sub-folder or deletes a folder without sub-folders,
// from the tree's right-click menu. Each change is a request; the tree changes only when the
// server's answer arrives, and then at the folder selected at that moment (the busy state keeps
// the user from choosing another one meanwhile). The node box, the two count fields, the file
// list and the buttons other than "Button6" carry nothing yet.
#include "ModulePage.h"
#include "PopupMenu.h"
#include "SkinComboBox.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"

#include <QByteArray>

#include <cstdint>
#include <initializer_list>

class Doc_Struct : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 247
    static constexpr int kFunctionId = 21044;

    static constexpr int IDC_CHILD_COUNT = 1001;
    static constexpr int IDC_EXPAND = 1008;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_NODE = 1012;

    static constexpr uint32_t MSG_RENAME_FOLDER = 21054;
    static constexpr uint32_t MSG_INSERT_FOLDER = 21064;
    static constexpr uint32_t MSG_DELETE_FOLDER = 21074;

    // Menu 248 on a folder.
    static const MenuTemplate kFolderMenu;
    static constexpr UINT ID_INSERT = 32771;
    static constexpr UINT ID_DELETE = 32772;
    static constexpr UINT ID_EDIT = 32773;

    Doc_Struct();
    ~Doc_Struct() override;

    // The frame's refresh step: the folder tree (result 1).
    BOOL RefreshPage() override;

    // A right click on the tree at the cursor: the folder under it is selected and its menu runs.
    void OnTreeRightClick();
    void RenameFolder(int folderId, const QByteArray& name);
    void InsertFolder(int parentId, const QByteArray& name);
    void DeleteFolder(int folderId);

    TreeCtrl& Tree() { return m_tree; }
    SkinListCtrl& List() { return m_list; }
    SkinComboBox& NodeBox() { return m_node; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The change request with one blank before each parameter and " 1" last.
    void SendChange(uint32_t code, std::initializer_list<QByteArray> params);
    void OnChangeAnswer(uint32_t code, const uint8_t* data, int length);

    SkinComboBox m_node;
    SkinListCtrl m_list;
    TreeCtrl m_tree;
};
