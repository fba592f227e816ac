/*
 * Shows a department tree with a list of rows beside it and lets the tree be edited on the server.
 * RefreshPage requests the tree and OnReply passes the answer to OnTreeReply; a left click then
 * requests the rows of the clicked node, which fill the page list. A right click opens the
 * editor's menu, whose commands come back through the constructor's callbacks. Modify takes two
 * steps: it requests the department list first, and OnModifyChoices opens the chooser when that
 * answer arrives.
 */
#include "RSDA_DeptTree.h"

#include "DataExchange.h"
#include "DictRequests.h"
#include "Dlg_Choose.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

// The combo box has no WS_VISIBLE: it serves as storage for names and ids, not as a control to
// operate.
constexpr DlgItemTemplate kDeptTreeItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统管理->部门结构设置", WS_VISIBLE | SS_LEFT, 67, 63, 120, 8},
    {RSDA_DeptTree::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 67, 79, 352, 12},
    {RSDA_DeptTree::IDC_TREE, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 67, 95, 174, 186},
    {RSDA_DeptTree::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 245, 94, 178, 187},
    {RSDA_DeptTree::IDC_CHOICES, CtlKind::ComboBox, "", CBS_DROPDOWNLIST | WS_VSCROLL, 7, 7, 48, 101},
};

const SubMenuTemplate kDeptTreeMenuBar[] = {{"部门结构", TreeNodeEditor::kMenuItems}};

}  // namespace

const DialogTemplate RSDA_DeptTree::kTemplate{275, WS_CHILD, "宋体", 9, 0, 0, 437, 317, "",
                                              PackedItems<kDeptTreeItems>};
const MenuTemplate RSDA_DeptTree::kMenu{276, kDeptTreeMenuBar};

RSDA_DeptTree::RSDA_DeptTree()
    : ModulePage(kTemplate),
      m_editor(*this, m_tree,
               TreeNodeEditor::Setup{
                   .menu = &kMenu,
                   .codes = {MSG_MODIFY_NODE, MSG_INSERT_NODE, MSG_DELETE_NODE, MSG_NODE_UP, MSG_NODE_DOWN},
                   .insert =
                       [this](HTREEITEM item) {
                           // The text "61094" repeats the value of MSG_DEPT_LIST and has to follow
                           // it if that changes. Here the chosen id comes back directly, with -1
                           // for no choice, unlike modify, which goes on in OnModifyChoices.
                           const int chosen = m_editor.ChooseFromServerList("选择插入的部门名称：", "部门列表：", "61094");
                           if (chosen != -1) m_editor.InsertNode(int(m_tree.GetItemData(item)), chosen);
                       },
                   // The hidden list holds the choices; it is filled from the department list
                   // first, since nothing else fills it.
                   .modify = [this](HTREEITEM) { SendSimple(MSG_DEPT_LIST, 2); },
                   .reload = [this] { RefreshPage(); },
               }) {
    AddList(m_list, IDC_LIST, {.multiSelect = true});
    // FillPageList names no list when the node rows arrive, so the target is set here.
    SetPageList(m_list);
    SetLook({.paper = true, .framed = {IDC_TREE, IDC_LIST}});
}

RSDA_DeptTree::~RSDA_DeptTree() = default;

void RSDA_DeptTree::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CHOICES, m_choices);
    DDX_Control(dx, IDC_TREE, m_tree);
    DDX_Text(dx, IDC_PATH, m_path);
}

BOOL RSDA_DeptTree::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    ShareAppImages({&m_tree});
    return TRUE;
}

BOOL RSDA_DeptTree::RefreshPage() { return DictRequests::RequestDeptTree(this); }

// Sends three parameters: the node's number with a leading blank, then two that are a single
// blank. Item data 12 goes out as " 12", " ", " ". UpdateData(TRUE) also reads the path edit back
// into m_path, so a new path must be on screen before this is called.
BOOL RSDA_DeptTree::RequestNodeList(int itemData) {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_NODE_ROWS);
    block.AddParam(" " + QByteArray::number(itemData));
    block.AddParam(" ");
    block.AddParam(" ");
    return Send(block);
}

void RSDA_DeptTree::OnReply(uint32_t code, const uint8_t* data, int length) {
    // The editor sees each reply first; a code it reports as handled never reaches the switch.
    if (m_editor.OnReply(code, data, length)) return;
    switch (code) {
    case DictRequests::MSG_DEPT_TREE:
        OnTreeReply(data, length);
        break;
    case MSG_NODE_ROWS:
        FillPageList(data, length);
        break;
    case MSG_DEPT_LIST:
        OnModifyChoices(data, length);
        break;
    default:
        break;
    }
}

// Selecting the root does not request its rows, because OnNotify reacts to clicks and not to
// selection changes. Without a root the function ends early and the path stays as it was.
void RSDA_DeptTree::OnTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    HTREEITEM root = m_tree.GetRootItem();
    if (!root) return;
    // The top of the structure is the company, whatever the server calls it.
    m_tree.SetItemText(root, GbkText::FromUtf8("公司"));
    // Comes after the renaming, so the path read next is the new root text.
    m_tree.SelectItem(root);
    m_path = m_tree.GetItemText(root);
    UpdateData(FALSE);
}

void RSDA_DeptTree::OnTreeClick() {
    HTREEITEM item = TreeClick::ChooseAtCursor(m_tree, m_path);
    if (!item) return;
    // Has to come before the request: RequestNodeList begins with UpdateData(TRUE), which would
    // otherwise overwrite the new path with the old text still in the edit.
    UpdateData(FALSE);
    RequestNodeList(int(m_tree.GetItemData(item)));
}

void RSDA_DeptTree::OnModifyChoices(const uint8_t* data, int length) {
    ResultReader::FillComboFromResult(data, length, &m_choices, &m_scratch);
    // The node the menu was opened on: the busy state kept it selected.
    HTREEITEM item = m_tree.GetSelectedItem();
    if (!item) return;
    Dlg_Choose dlg(this);
    // Name and id are taken from the same index, so each choice keeps its own id.
    for (int i = 0; i < m_choices.GetCount(); ++i) dlg.SetChoice(m_choices.GetLBText(i), int(m_choices.GetItemData(i)));
    dlg.m_mode = 0;
    dlg.m_presetText = m_tree.GetItemText(item);
    dlg.m_prompt = GbkText::FromUtf8("选择新的部门名称");
    // Two ways to leave without a change: the dialog was not confirmed, or it was confirmed with
    // no department chosen (-1).
    if (RunModal(dlg) != IDOK || dlg.m_chosenId == -1) return;
    m_editor.ModifyNode(int(m_tree.GetItemData(item)), dlg.m_chosenId);
}

BOOL RSDA_DeptTree::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Both kinds of click on the tree end here with TRUE; the rest goes to the base class.
    if (header && id == IDC_TREE && (header->code == NM_CLICK || header->code == NM_RCLICK)) {
        if (result) *result = 0;
        if (header->code == NM_CLICK) OnTreeClick();
        else m_editor.OnRightClick();
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void RSDA_DeptTree::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Early size messages can come before the controls exist, so both are checked before either is
    // stretched.
    if (cx <= 0 || cy <= 0 || !m_tree.IsCreated() || !m_list.IsCreated()) return;
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, true, cx, cy);
    Invalidate();
}
