#pragma once
// The right-click editing of a structure tree (the department structure, the cabinet
// structure): a page owns one, gives it the request codes, its menu table and what 插入 and
// 修改 choose, and passes it the tree's right clicks and the replies.
//
// The menu opens on the node under the cursor, which becomes the selected node (a click beside
// the nodes shows nothing). 插入 and 修改 are the page's (choosers differ); 删除 asks first
// and leaves a node with children alone; 向上 and 向下 go at once. Every node request names
// the node by its item data, puts a blank before each parameter and ends with " 1".
//
// The answers act on the node selected when they arrive (the busy state keeps the user from
// choosing another meanwhile): a refusal (status below 0) shows the server's message and
// changes nothing; otherwise 修改 renames the node to cell 2, 插入 adds a last child (text
// cell 2, images 2 and 3, item data the status; neither selected nor expanded to) and 删除
// removes the node. A move answer always shows its message and reloads the tree when the
// status is above 0. An answer without a row does nothing.
#include "NetBuffer.h"
#include "PopupMenu.h"
#include "TreeCtrl.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>

class ModulePage;

class TreeNodeEditor {
public:
    static constexpr UINT ID_INSERT = 32802;
    static constexpr UINT ID_DELETE = 32803;
    static constexpr UINT ID_MODIFY = 32804;
    static constexpr UINT ID_UP = 32856;
    static constexpr UINT ID_DOWN = 32857;
    // The entries both structure menus show.
    static const std::span<const MenuItemTemplate> kMenuItems;

    struct Codes {
        uint32_t modify = 0;
        uint32_t insert = 0;
        uint32_t remove = 0;
        uint32_t up = 0;
        uint32_t down = 0;
    };
    struct Setup {
        const MenuTemplate* menu = nullptr;
        Codes codes;
        // 插入 and 修改 on the node: the page chooses and sends InsertNode or ModifyNode.
        std::function<void(HTREEITEM)> insert;
        std::function<void(HTREEITEM)> modify;
        // The whole tree loaded again (a move the server made).
        std::function<void()> reload;
    };

    TreeNodeEditor(ModulePage& page, TreeCtrl& tree, Setup setup);

    // A right click on the tree: the menu on the node under the cursor.
    void OnRightClick();
    // A chooser loading its one list with `code` (kind 2): the integer value of the chosen id,
    // or -1 when it was cancelled or nothing was chosen.
    int ChooseFromServerList(const char* title, const char* label, const char* code);

    BOOL ModifyNode(int itemData, int chosenId);
    BOOL InsertNode(int itemData, int chosenId);
    BOOL DeleteNode(int itemData);
    BOOL MoveNodeUp(int itemData);
    BOOL MoveNodeDown(int itemData);

    // An answer to one of the node requests; false for any other code.
    bool OnReply(uint32_t code, const uint8_t* data, int length);

private:
    void RunCommand(UINT command, HTREEITEM item);
    BOOL SendNodeRequest(uint32_t code, std::initializer_list<int> values);

    ModulePage& m_page;
    TreeCtrl& m_tree;
    Setup m_setup;
    NetBuffer m_scratch;
};
