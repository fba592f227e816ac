#pragma once
// The document browse page (文档中心->文档浏览): the document folders as a tree on the left, the
// documents of the clicked folder on the right with the shell's icons for their types. A right
// click on a document opens or downloads it by FTP with the access data (the ticket) that the
// server hands out for that one transfer; the transfer itself is the core's (FtpTransfers: the
// proposed name cut to its base name, a temporary file until the transfer completes, and a
// downloaded program is never run). The ticket is used once and never kept, logged or shown.
// 创建文档 on the blank opens the document-creation window for the selected folder; the page
// owns that window and destroys it with itself.
#include "ModulePage.h"
#include "PopupMenu.h"
#include "SkinListCtrl.h"
#include "TreeCtrl.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class Doc_Create;

class Doc_Browse : public ModulePage {
public:
    static const DialogTemplate kTemplate;  // IDD 246
    static constexpr int kFunctionId = 21524;

    static constexpr int IDC_PATH = 1001;
    static constexpr int IDC_TREE = 1009;
    static constexpr int IDC_LIST = 1010;

    static constexpr uint32_t MSG_FILE_LIST = 22154;
    static constexpr uint32_t MSG_OPEN_TICKET = 22164;
    static constexpr uint32_t MSG_DOWNLOAD_TICKET = 22174;

    // The menus: 264 beside the documents, 265 on a document.
    static const MenuTemplate kBlankMenu;
    static const MenuTemplate kRowMenu;
    static constexpr UINT ID_CREATE_DOCUMENT = 32789;
    static constexpr UINT ID_OPEN_DOCUMENT = 32790;
    static constexpr UINT ID_DOWNLOAD_DOCUMENT = 32791;
    static constexpr UINT ID_UPDATE_DOCUMENT = 32793;
    static constexpr UINT ID_DELETE_DOCUMENT = 32794;

    Doc_Browse();
    ~Doc_Browse() override;

    // The frame's refresh step: the folder tree (result 1).
    BOOL RefreshPage() override;

    // A click on the tree at the cursor: the folder under it, its path and its documents.
    void OnFolderClick();
    // A right click on the list at the cursor: the menu for a document or for the blank.
    void OnListRightClick();
    // 22164 or 22174 for the document in `row`; FALSE and nothing sent for a row not in the list.
    BOOL RequestTicket(int row, uint32_t code);
    // 创建文档: a new creation window for the selected folder (an earlier one goes); FALSE when
    // no folder, or one whose id is below 1, is selected.
    BOOL CreateDocument();
    // The creation window, or nullptr before the first 创建文档.
    Doc_Create* CreationWindow() const { return m_create.get(); }

    TreeCtrl& Tree() { return m_tree; }
    SkinListCtrl& List() { return m_list; }
    QByteArray Path() const { return m_path; }

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    void OnFolderTree(const uint8_t* data, int length);
    void OnTicket(uint32_t code, const uint8_t* data, int length);

    void CloseCreationWindow();

    std::unique_ptr<Doc_Create> m_create;
    SkinListCtrl m_list;
    TreeCtrl m_tree;
    QByteArray m_path;
};
