/*
 * Shows the document folders as a tree and the files of the clicked folder as a list. Refreshing
 * the page requests the tree, a click on a folder requests its files, and a row's menu requests a
 * ticket for opening or downloading; OnReply receives the three kinds of answer. Folder and
 * document ids travel as item data of the tree and the list. A ticket's last row supplies the
 * transfer's login and file names, and a reply without a row is shown as a missing permission. The
 * page also owns at most one document creation window.
 */
#include "Doc_Browse.h"

#include "DataExchange.h"
#include "DocFolderTree.h"
#include "Doc_Create.h"
#include "FtpTransfers.h"
#include "GbkText.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "ShellIcons.h"
#include "TreeClick.h"

namespace {


constexpr DlgItemTemplate kBrowseItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "文档中心->文档浏览", WS_VISIBLE | SS_LEFT, 47, 30, 200, 12},
    {Doc_Browse::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 47, 46, 440, 13},
    {Doc_Browse::IDC_TREE, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 47,
     66, 130, 400},
    {Doc_Browse::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 182, 66, 305, 400},
};

const MenuItemTemplate kBlankItems[] = {{Doc_Browse::ID_CREATE_DOCUMENT, "创建文档"}};
const SubMenuTemplate kBlankBar[] = {{"文档浏览空白处右击", kBlankItems}};
const MenuItemTemplate kRowItems[] = {
    {Doc_Browse::ID_OPEN_DOCUMENT, "文档打开"},   {Doc_Browse::ID_DOWNLOAD_DOCUMENT, "文档下载"}, kMenuSeparator,
    {Doc_Browse::ID_UPDATE_DOCUMENT, "文档更新"}, {Doc_Browse::ID_DELETE_DOCUMENT, "文档删除"},
};
const SubMenuTemplate kRowBar[] = {{"文档浏览选中右击", kRowItems}};

// How the two tickets differ.
struct TicketUse {
    uint32_t code;
    const char* refusal;  // under "权限" when the reply has no row
    const char* caption;  // of the transfer dialog; the trailing blank is the system's
    BOOL open;            // open the file, or show it in its folder
};
// The order matters: OnTicket takes entry 0 for the open ticket and entry 1 for the download, by
// position and not by looking at the code field.
const TicketUse kTicketUses[] = {
    {Doc_Browse::MSG_OPEN_TICKET, "  您没有查看权限.", "文档中心->文档打开 ", TRUE},
    {Doc_Browse::MSG_DOWNLOAD_TICKET, "  您没有下载权限.", "文档中心->文档下载 ", FALSE},
};

}  // namespace

const DialogTemplate Doc_Browse::kTemplate{246, WS_CHILD, "宋体", 9, 0, 0, 533, 640, "", PackedItems<kBrowseItems>};
const MenuTemplate Doc_Browse::kBlankMenu{264, kBlankBar};
const MenuTemplate Doc_Browse::kRowMenu{265, kRowBar};

Doc_Browse::Doc_Browse() : ModulePage(kTemplate) {
    AddList(m_list, IDC_LIST,
            {.pickHeader = true,
             .gridLines = false,
             .fullRowSelect = true,
             .columns = {20, 120, 80, 80, 120},
             .titles = {" ", "名称", "大小", "类型", "修改日期"}});
    SetLook({.paper = true, .framed = {IDC_LIST, IDC_TREE}});
}

// The creation window has this page as its parent, so it is closed here while the page's own
// members still exist.
Doc_Browse::~Doc_Browse() { CloseCreationWindow(); }

// Safe to call at any time: without a window object it does nothing, and an object whose window
// was never created is only released. An existing window is destroyed before its object, which
// must still be there to handle the closing messages.
void Doc_Browse::CloseCreationWindow() {
    if (!m_create) return;
    if (m_create->IsCreated()) m_create->DestroyWindow();
    m_create.reset();
}

// Opens a creation window for the selected folder. The result is FALSE when no folder is selected,
// its id is below 1 or the window cannot be created.
BOOL Doc_Browse::CreateDocument() {
    HTREEITEM folder = m_tree.GetSelectedItem();
    if (!folder) return FALSE;
    const int folderId = int(m_tree.GetItemData(folder));
    if (folderId < 1) return FALSE;
    // Any earlier creation window goes first, together with what was entered in it, so m_create
    // holds only the newest one.
    CloseCreationWindow();
    m_create = std::make_unique<Doc_Create>();
    // On failure m_create keeps the object without a window; the next call of CloseCreationWindow
    // releases it.
    if (!m_create->Create(this)) return FALSE;
    // A window whose set-up failed stays closed.
    if (m_create->EndedInInit()) return TRUE;
    m_create->ShowWindow(SW_SHOW);
    m_create->RequestEmployees();
    m_create->SetFolderId(folderId);
    return TRUE;
}

void Doc_Browse::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Text(dx, IDC_PATH, m_path);
}

BOOL Doc_Browse::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // The base class must have set up the dialog first, because the list and tree windows have to
    // exist before images can be given to them.
    m_list.SetImageList(ShellIcons::SmallImageList(), LVSIL_SMALL);
    ShareAppImages({&m_tree});
    return TRUE;
}

// Only asks for the tree. The result is TRUE whatever the send returned, and the tree changes when
// the answer reaches OnFolderTree.
BOOL Doc_Browse::RefreshPage() {
    DocFolderTree::Request(*this);
    return TRUE;
}

void Doc_Browse::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DocFolderTree::MSG_FOLDER_TREE:
        OnFolderTree(data, length);
        break;
    case MSG_FILE_LIST:
        ResultReader::FillFileListFromResult(data, length, &m_list, &m_scratch, &m_currentRow, 1);
        break;
    case MSG_OPEN_TICKET:
    case MSG_DOWNLOAD_TICKET:
        OnTicket(code, data, length);
        break;
    default:
        break;
    }
}

// Selecting the first folder here sends no file request, because only NM_CLICK leads to
// OnFolderClick. An empty tree leaves m_path and the path box as they were.
void Doc_Browse::OnFolderTree(const uint8_t* data, int length) {
    DocFolderTree::Fill(data, length, m_tree);
    // The first top folder is the current one; its documents come with a click.
    if (HTREEITEM first = m_tree.GetRootItem()) {
        m_tree.SelectItem(first);
        m_path = m_tree.GetItemText(first);
        UpdateData(FALSE);
    }
}

void Doc_Browse::OnFolderClick() {
    // A click that hits no folder gives null and sends nothing. Otherwise the path box is updated
    // from m_path before the folder's files are requested.
    HTREEITEM item = TreeClick::ChooseAtCursor(m_tree, m_path);
    if (!item) return;
    UpdateData(FALSE);
    RequestBlock block = Request(MSG_FILE_LIST);
    block.AddInt(int(m_tree.GetItemData(item)));
    Send(block);
}

void Doc_Browse::OnListRightClick() {
    Point screen;
    GetCursorPos(&screen);
    Point inList = screen;
    m_list.ScreenToClient(&inList);
    // The result is negative on the blank part of the list, which selects the menu with only the
    // create command. On a row, for example 0, the document menu opens instead.
    const int row = m_list.HitTest(inList);
    UINT command = 0;
    {
        // The hold covers just the menu and is released at the end of this block, before a command
        // opens a message box or a window.
        ModalFlagHold hold;
        command = Menu::TrackSubMenu(row < 0 ? kBlankMenu : kRowMenu, 0, screen.x, screen.y, this);
    }
    switch (command) {
    case ID_OPEN_DOCUMENT:
        RequestTicket(row, MSG_OPEN_TICKET);
        break;
    case ID_DOWNLOAD_DOCUMENT:
        RequestTicket(row, MSG_DOWNLOAD_TICKET);
        break;
    case ID_UPDATE_DOCUMENT:
        AfxMessageBox(GbkText::FromUtf8("文档更新"));
        break;
    case ID_DELETE_DOCUMENT:
        AfxMessageBox(GbkText::FromUtf8("文档删除"));
        break;
    case ID_CREATE_DOCUMENT:
        CreateDocument();
        break;
    default:
        break;
    }
}

BOOL Doc_Browse::RequestTicket(int row, uint32_t code) {
    // Refuses a row outside the present list, including the negative one of a click on the blank
    // part, before its item data is read as the document id.
    if (row < 0 || row >= m_list.GetItemCount()) return FALSE;
    RequestBlock block = Request(code);
    block.AddInt(int(m_list.GetItemData(row)));
    Send(block);
    return TRUE;
}

void Doc_Browse::OnTicket(uint32_t code, const uint8_t* data, int length) {
    // OnReply passes only the two ticket codes, so everything that is not the open ticket is the
    // download.
    const TicketUse& use = code == MSG_OPEN_TICKET ? kTicketUses[0] : kTicketUses[1];
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        ShowMessage(GbkText::FromUtf8("权限"), GbkText::FromUtf8(use.refusal));
        return;
    }
    // User, password, host, port, folder; the file on the server and the name proposed for it.
    FtpTransfers::DownloadFileAs(cells.value(0), cells.value(1), cells.value(2), cells.value(3), cells.value(4),
                                 cells.value(6), cells.value(7), GbkText::FromUtf8(use.caption), use.open);
}

BOOL Doc_Browse::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // A left click counts only in the tree and a right click only in the list; other notifications
    // go on to the base class.
    if (header && id == IDC_TREE && header->code == NM_CLICK) {
        OnFolderClick();
        return TRUE;
    }
    if (header && id == IDC_LIST && header->code == NM_RCLICK) {
        OnListRightClick();
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void Doc_Browse::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Both windows must exist because both are stretched below; a size message during creation may
    // come before either of them.
    if (cx < 1 || cy < 1 || !m_tree.IsCreated() || !m_list.IsCreated()) return;
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, true, cx, cy);
    Invalidate();
}
