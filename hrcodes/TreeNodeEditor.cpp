/*
 * Turns a right click on a tree node into a server request and applies the answer to the tree. The
 * menu command goes through RunCommand, either to the page's own callbacks or straight to a node
 * request, and all node requests are built in SendNodeRequest. Nothing in the tree changes when a
 * request is sent; OnReply does that once the server has answered. The link between the two halves
 * is the tree's selection, which the right click sets and OnReply reads back.
 */
#include "TreeNodeEditor.h"

#include "CRuntime.h"
#include "Dlg_MultiChoose.h"
#include "GbkText.h"
#include "MainLink.h"
#include "ModalFlagHold.h"
#include "ModulePage.h"
#include "OutcomeRow.h"
#include "RequestBlock.h"
#include "TreeClick.h"

namespace {

const MenuItemTemplate kTreeNodeMenuItems[] = {
    {TreeNodeEditor::ID_INSERT, "插入"}, {TreeNodeEditor::ID_DELETE, "删除"}, {TreeNodeEditor::ID_MODIFY, "修改"},
    kMenuSeparator,
    {TreeNodeEditor::ID_UP, "向上"},     {TreeNodeEditor::ID_DOWN, "向下"},
};

}  // namespace

const std::span<const MenuItemTemplate> TreeNodeEditor::kMenuItems{kTreeNodeMenuItems};

TreeNodeEditor::TreeNodeEditor(ModulePage& page, TreeCtrl& tree, Setup setup)
    : m_page(page), m_tree(tree), m_setup(std::move(setup)) {}

void TreeNodeEditor::OnRightClick() {
    HTREEITEM item = TreeClick::ItemAtCursor(m_tree);
    if (!item || !m_setup.menu) return;
    // Selected before the menu opens, because OnReply changes the selected node and not the one a
    // request named.
    m_tree.SelectItem(item);
    Point screen;
    GetCursorPos(&screen);
    UINT command = 0;
    {
        // The heartbeat goes on while the menu is open.
        ModalFlagHold hold;
        command = Menu::TrackSubMenu(*m_setup.menu, 0, screen.x, screen.y, &m_page);
    }
    RunCommand(command, item);
}

// A command outside the five ids reaches the default case and sends nothing.
void TreeNodeEditor::RunCommand(UINT command, HTREEITEM item) {
    const int data = int(m_tree.GetItemData(item));
    switch (command) {
    case ID_INSERT:
        if (m_setup.insert) m_setup.insert(item);
        break;
    case ID_MODIFY:
        if (m_setup.modify) m_setup.modify(item);
        break;
    case ID_DELETE:
        // Only leaves go, and only once the user agrees.
        if (m_tree.ItemHasChildren(item)) break;
        if (MainLink::ShowMessage(GbkText::FromUtf8("确定"), GbkText::FromUtf8("  你确定要删除?"), TRUE) == IDOK) {
            DeleteNode(data);
        }
        break;
    case ID_UP:
        MoveNodeUp(data);
        break;
    case ID_DOWN:
        MoveNodeDown(data);
        break;
    default:
        break;
    }
}

// The dialog's m_codes works both ways: it takes the request code in and holds the chosen id after
// OK. The empty check must stay ahead of the access to its first element.
int TreeNodeEditor::ChooseFromServerList(const char* title, const char* label, const char* code) {
    Dlg_MultiChoose dlg(&m_page);
    dlg.m_title = GbkText::FromUtf8(title);
    dlg.m_kind = 2;
    dlg.m_labels = {GbkText::FromUtf8(label)};
    dlg.m_codes = {QByteArray(code)};
    if (ModalFlagHold::DoModal(dlg) != IDOK || dlg.m_codes.isEmpty() || dlg.m_codes[0] == "-1") return -1;
    return CRuntime::Atoi(dlg.m_codes[0]);
}

BOOL TreeNodeEditor::SendNodeRequest(uint32_t code, std::initializer_list<int> values) {
    m_page.UpdateData(TRUE);
    RequestBlock block(MainLink::kDefaultKind, m_page.GetSafeHwnd(), code);
    // Inserting choice 5 under node 12 sends " 12", " 5" and " 1"; deleting node 12 sends " 12"
    // and " 1".
    for (int v : values) block.AddParam(" " + QByteArray::number(v));
    // The server's constant last parameter.
    block.AddParam(" 1");
    return MainLink::Send(block);
}

BOOL TreeNodeEditor::ModifyNode(int itemData, int chosenId) {
    return SendNodeRequest(m_setup.codes.modify, {itemData, chosenId});
}
BOOL TreeNodeEditor::InsertNode(int itemData, int chosenId) {
    return SendNodeRequest(m_setup.codes.insert, {itemData, chosenId});
}
BOOL TreeNodeEditor::DeleteNode(int itemData) { return SendNodeRequest(m_setup.codes.remove, {itemData}); }
BOOL TreeNodeEditor::MoveNodeUp(int itemData) { return SendNodeRequest(m_setup.codes.up, {itemData}); }
BOOL TreeNodeEditor::MoveNodeDown(int itemData) { return SendNodeRequest(m_setup.codes.down, {itemData}); }

bool TreeNodeEditor::OnReply(uint32_t code, const uint8_t* data, int length) {
    const Codes& c = m_setup.codes;
    if (code != c.modify && code != c.insert && code != c.remove && code != c.up && code != c.down) return false;
    // A row shorter than three cells reads the missing ones as empty text.
    const OutcomeRow row = OutcomeRow::Read(data, length, &m_scratch);
    if (!row.hasRow) return true;
    // Moves are handled ahead of the refusal check, so their message appears whatever the status,
    // and the reload replaces any local reordering.
    if (code == c.up || code == c.down) {
        MainLink::ShowMessage(row.title, row.text, TRUE);
        if (row.result > 0 && m_setup.reload) m_setup.reload();
        return true;
    }
    if (row.Refused()) {
        MainLink::ShowMessage(row.title, row.text, TRUE);
        return true;
    }
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (!selected) return true;
    if (code == c.modify) {
        m_tree.SetItemText(selected, row.text);
    } else if (code == c.insert) {
        // The status is stored as the new node's item data, which RunCommand later sends as that
        // node's id; a status of 57 makes later requests name node 57.
        m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, row.text, 2, 3, 0, 0,
                          LPARAM(row.result), selected, TVI_LAST);
        m_tree.Invalidate();
    } else {
        m_tree.DeleteItem(selected);
        m_tree.Invalidate();
    }
    return true;
}
