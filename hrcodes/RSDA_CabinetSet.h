#pragma once
// The archive cabinets (系统管理->库柜设置), a settings page of the HR module: the cabinet list
// with one record per cabinet (a code table of its own, with dates, model, maker and four
// flags), and below it the cabinet structure as a tree edited through its right-click menu
// (TreeNodeEditor). Showing the page loads the tree first and the cabinets after it.
#include "CodeTablePage.h"
#include "NumberEdit.h"
#include "PopupMenu.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"
#include "TreeNodeEditor.h"

#include <QByteArray>

#include <cstdint>

class RSDA_CabinetSet : public CodeTablePage {
public:
    static const DialogTemplate kTemplate;  // IDD 314
    static const MenuTemplate kMenu;        // 281
    static constexpr int kFunctionId = 64024;

    static constexpr uint32_t MSG_CABINET_LIST = 64034;
    static constexpr uint32_t MSG_CABINET_SAVE = 64044;
    static constexpr uint32_t MSG_MODIFY_NODE = 64064;
    static constexpr uint32_t MSG_INSERT_NODE = 64074;
    static constexpr uint32_t MSG_CABINET_CHOICES = 64084;  // asked by the choosers
    static constexpr uint32_t MSG_NODE_UP = 64094;
    static constexpr uint32_t MSG_NODE_DOWN = 64104;
    static constexpr uint32_t MSG_DELETE_NODE = 64114;

    static constexpr int IDC_ID = 1001;
    static constexpr int IDC_NAME = 1002;
    static constexpr int IDC_SAVE = 1003;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_USE_DATE = 1013;
    static constexpr int IDC_STRUCT_LIST = 1014;
    static constexpr int IDC_MODEL = 1015;
    static constexpr int IDC_TYPE = 1016;
    static constexpr int IDC_MAKER = 1017;
    static constexpr int IDC_DEVICE = 1018;
    static constexpr int IDC_REMARK = 1019;
    static constexpr int IDC_PATH = 1020;
    static constexpr int IDC_VALID = 1022;
    static constexpr int IDC_SCRAP_DATE = 1049;
    static constexpr int IDC_LABEL = 1059;
    static constexpr int IDC_APPLIED = 1064;
    static constexpr int IDC_ARCHIVE = 1113;

    static const CodeTableSheet& PageSheet();

    RSDA_CabinetSet();
    ~RSDA_CabinetSet() override;

    // The cabinet tree; its reply loads the cabinets.
    BOOL RefreshPage() override;

    TreeCtrl& Tree() { return m_tree; }
    SkinListCtrl& StructureList() { return m_structure; }
    TreeNodeEditor& Editor() { return m_editor; }
    const QByteArray& Path() const { return m_path; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnOtherReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnTreeReply(const uint8_t* data, int length);

    NumberEdit m_idEdit;
    SkinListCtrl m_structure;
    TreeCtrl m_tree;
    QByteArray m_path;
    TreeNodeEditor m_editor;
};
