/*
 * Lays out a page with a folder tree and carries the user's folder changes to the server and back.
 * RefreshPage asks for the tree, and OnReply passes that answer to DocFolderTree::Fill. A change
 * starts in the right-click menu or the in-place label edit, goes out through SendChange, and
 * returns through OnReply to OnChangeAnswer, which updates the single tree item. The two halves
 * share no record of the folder concerned, only the tree's selection, so the selection has to stay
 * put between request and answer.
 */
#include "Doc_Struct.h"

#include "DataExchange.h"
#include "Dlg_Input.h"
#include "DocFolderTree.h"
#include "GbkText.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

// TVS_EDITLABELS on the tree is what lets EditLabel open the in-place editor; without it the 编辑
// menu entry would do nothing and no TVN_ENDLABELEDIT would follow.
constexpr DlgItemTemplate kStructItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "文档设置->文档结构", ItemStyle::kLabel, 47, 30, 200, 12},
    {Doc_Struct::IDC_TREE, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS, 47, 48,
     150, 300},
    {-1, CtlKind::Static, "当前选择结点：", ItemStyle::kLabel, 202, 50, 56, 12},
    {Doc_Struct::IDC_NODE, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN, 260, 48, 110, 100},
    {-1, CtlKind::Static, "该结点子结点数：", ItemStyle::kLabel, 202, 69, 64, 12},
    {Doc_Struct::IDC_CHILD_COUNT, CtlKind::Edit, "", WS_VISIBLE | ES_AUTOHSCROLL | ES_READONLY, 268, 67, 40, 13},
    {-1, CtlKind::Static, "该结节点文件数：", ItemStyle::kLabel, 318, 69, 64, 12},
    {1002, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 384, 67, 40, 13},
    {1003, CtlKind::Button, "修改", ItemStyle::kButton, 202, 87, 36, 15},
    {1004, CtlKind::Button, "删除", ItemStyle::kButton, 242, 87, 36, 15},
    {1005, CtlKind::Button, "插入", ItemStyle::kButton, 282, 87, 36, 15},
    {1006, CtlKind::Button, "刷新", ItemStyle::kButton, 322, 87, 36, 15},
    {1007, CtlKind::Button, "<<", ItemStyle::kButton, 362, 87, 24, 15},
    {Doc_Struct::IDC_EXPAND, CtlKind::Button, "Button6", ItemStyle::kButton, 390, 87, 50, 15},
    {Doc_Struct::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 202, 108, 285, 240},
};

const MenuItemTemplate kFolderItems[] = {{Doc_Struct::ID_EDIT, "编辑"}, {Doc_Struct::ID_INSERT, "插入"}, {Doc_Struct::ID_DELETE, "删除"}};
// The single entry here is the submenu that OnTreeRightClick opens by index 0; an entry put before
// it would shift that index.
const SubMenuTemplate kFolderBar[] = {{"文档结构右击", kFolderItems}};

}  // namespace

const DialogTemplate Doc_Struct::kTemplate{247, WS_CHILD, "宋体", 9, 0, 0, 541, 357, "", PackedItems<kStructItems>};
const MenuTemplate Doc_Struct::kFolderMenu{248, kFolderBar};

Doc_Struct::Doc_Struct() : ModulePage(kTemplate) {
    // Widths and titles pair up by position, five of each, so a new column needs an entry in both.
    AddList(m_list, IDC_LIST,
            {.pickHeader = true,
             .gridLines = false,
             .fullRowSelect = true,
             .columns = {20, 120, 80, 80, 120},
             .titles = {" ", "名称", "大小", "类型", "修改日期"}});
    SetLook({.paper = true, .outlined = {IDC_CHILD_COUNT}, .framed = {IDC_LIST, IDC_TREE}, .reselected = {IDC_NODE}});
}

Doc_Struct::~Doc_Struct() = default;

void Doc_Struct::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Control(dx, IDC_NODE, m_node);
}

BOOL Doc_Struct::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Needs the base set-up to have succeeded first, as m_node and m_tree are bound to their
    // controls through DoDataExchange.
    m_node.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    ShareAppImages({&m_tree});
    return TRUE;
}

BOOL Doc_Struct::RefreshPage() {
    // Returns before the tree is filled; the folders arrive later in OnReply as MSG_FOLDER_TREE.
    DocFolderTree::Request(*this);
    return TRUE;
}

void Doc_Struct::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DocFolderTree::MSG_FOLDER_TREE:
        DocFolderTree::Fill(data, length, m_tree);
        break;
    case MSG_RENAME_FOLDER:
    case MSG_INSERT_FOLDER:
    case MSG_DELETE_FOLDER:
        OnChangeAnswer(code, data, length);
        break;
    default:
        break;
    }
}

// --- the menu and the changes ------------------------------------------------------------------

void Doc_Struct::OnTreeRightClick() {
    HTREEITEM item = TreeClick::ItemAtCursor(m_tree);
    // A click beside the folders opens no menu.
    if (!item) return;
    // OnChangeAnswer works on the selected item, so the clicked folder must become the selection
    // before any request is sent.
    m_tree.SelectItem(item);
    Point screen;
    GetCursorPos(&screen);
    // The flag stays held until the chosen action ends (the name dialog included).
    ModalFlagHold hold;
    switch (Menu::TrackSubMenu(kFolderMenu, 0, screen.x, screen.y, this)) {
    case ID_EDIT:
        // Only opens the editor; the rename request is sent from OnNotify once the edit ends.
        m_tree.EditLabel(item);
        break;
    case ID_INSERT: {
        Dlg_Input input(this);
        input.m_prompt = GbkText::FromUtf8("请输入文件夹名称：");
        // An item's data is its folder id, so the clicked folder becomes the parent of the new
        // one.
        if (input.DoModal() == IDOK) InsertFolder(int(m_tree.GetItemData(item)), input.m_value);
        break;
    }
    case ID_DELETE:
        // A folder with sub-folders stays, without a word.
        if (!m_tree.ItemHasChildren(item)) DeleteFolder(int(m_tree.GetItemData(item)));
        break;
    default:
        break;
    }
}

void Doc_Struct::SendChange(uint32_t code, std::initializer_list<QByteArray> params) {
    RequestBlock block = Request(code);
    // The parameters count by position: deleting folder 12 sends " 12", then the employee text
    // with a blank before it, then " 1".
    for (const QByteArray& p : params) block.AddParam(' ' + p);
    block.AddParam(" 1");
    Send(block);
}

void Doc_Struct::RenameFolder(int folderId, const QByteArray& name) {
    UpdateData(TRUE);
    // The last text carries its own quotes because, unlike the name, it does not pass through
    // SqlQuote.
    SendChange(MSG_RENAME_FOLDER, {QByteArray::number(folderId), SqlQuote(name), EmployeeText(), GbkText::FromUtf8("'修改树节点'")});
}

void Doc_Struct::InsertFolder(int parentId, const QByteArray& name) {
    UpdateData(TRUE);
    SendChange(MSG_INSERT_FOLDER, {QByteArray::number(parentId), SqlQuote(name), EmployeeText()});
}

void Doc_Struct::DeleteFolder(int folderId) {
    UpdateData(TRUE);
    SendChange(MSG_DELETE_FOLDER, {QByteArray::number(folderId), EmployeeText()});
}

void Doc_Struct::OnChangeAnswer(uint32_t code, const uint8_t* data, int length) {
    // Cell 0 the status (the new folder's id for an insert), cell 2 the stored name.
    const OutcomeRow row = ReadOutcome(data, length);
    // An answer without a row leaves the tree as it was.
    if (!row.hasRow) return;
    if (code == MSG_DELETE_FOLDER && row.Refused()) {
        ShowMessage(row.title, row.text);
        return;
    }
    // Refused renames and inserts show nothing. The answer acts on the selected folder.
    HTREEITEM selected = m_tree.GetSelectedItem();
    if (row.Refused() || !selected) return;
    switch (code) {
    case MSG_RENAME_FOLDER:
        // Shows the name the server returned, not the one typed.
        m_tree.SetItemText(selected, row.text);
        break;
    case MSG_INSERT_FOLDER:
        // The new id becomes the item's data: after an answer of 57, a later rename or delete of
        // this item sends " 57".
        m_tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, row.text, 0, 0, 0, 0,
                          LPARAM(row.result), selected, TVI_LAST);
        m_tree.Invalidate();
        break;
    case MSG_DELETE_FOLDER:
        m_tree.DeleteItem(selected);
        m_tree.Invalidate();
        break;
    default:
        break;
    }
}

// --- controls ------------------------------------------------------------------------------------

BOOL Doc_Struct::OnCommand(int id, int code) {
    if (id == IDC_EXPAND && code == BN_CLICKED) {
        TreeFiller::ExpandTree(&m_tree, m_tree.GetSelectedItem());
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL Doc_Struct::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && id == IDC_TREE && header->code == NM_RCLICK) {
        OnTreeRightClick();
        return TRUE;
    }
    if (header && id == IDC_TREE && header->code == TVN_ENDLABELEDIT) {
        const auto* info = reinterpret_cast<const NMTVDISPINFO*>(header);
        // The text is null when the user cancelled the edit, and then no request goes out.
        if (info->item.pszText) RenameFolder(int(m_tree.GetItemData(info->item.hItem)), QByteArray(info->item.pszText));
        // The label stays as it is until the server's answer names the folder.
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void Doc_Struct::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size message can come before the controls exist, and a minimised window reports a size of
    // zero; neither may move the controls.
    if (cx < 1 || cy < 1 || !m_tree.IsCreated() || !m_list.IsCreated()) return;
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, true, cx, cy);
    Invalidate();
}
