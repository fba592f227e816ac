/*
 * Shows the archives of a cabinet node, the item tree of the selected archive, and the menus that
 * change both. A menu command is looked up in a table (ArchiveEdits, ItemEdits or kDepotMoves),
 * its input is asked in a dialog, and one request goes out with the record's id. Nothing is
 * changed locally: OnReply routes the answer by its code, the outcome is shown, and the list or
 * the item tree is requested again. So a new command needs its menu entry, its table row and its
 * code in OnActionReply.
 */
#include "RSDA_ArchiveDepot.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "Dlg_Choose.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_Input2.h"
#include "Dlg_MultiChoose.h"
#include "Dlg_TreeChoose.h"
#include "FilterBuilder.h"
#include "GbkText.h"
#include "PopupMenu.h"
#include "RSDA_ArchiveItemNew.h"
#include "RSDA_ArchiveNew.h"
#include "RSDA_FilterDlg.h"
#include "RSDA_RelatedList.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"
#include "TreeClick.h"
#include "TreeFiller.h"

#include <QDate>
#include <QDateTime>

#include <algorithm>
#include <initializer_list>

namespace {

// The gaps of 6 dialog units right of the cabinet tree (63 + 148 = 211, the list at 217) and above
// the item tree (88 + 150 = 238, the item tree at 244) leave page surface where the splitter
// strips can be pressed. LVS_SINGLESEL lets the code below take the first selected row as the only
// one.
constexpr DlgItemTemplate kDepotItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "档案管理->基本信息", WS_VISIBLE | SS_LEFT, 63, 38, 73, 8},
    {RSDA_ArchiveDepot::IDC_FILTER, CtlKind::Button, "筛选", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 152, 36, 50, 14},
    {RSDA_ArchiveDepot::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 63, 58,
     399, 12},
    {RSDA_ArchiveDepot::IDC_CABINETS, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 63, 73, 148, 219},
    {RSDA_ArchiveDepot::IDC_FIRST, CtlKind::Button, "|<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 217, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_PREV, CtlKind::Button, "<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 238, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_NEXT, CtlKind::Button, ">", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 259, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_LAST, CtlKind::Button, ">|", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 280, 74, 18, 12},
    {RSDA_ArchiveDepot::IDC_COUNT, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | ES_READONLY,
     389, 74, 71, 12},
    {RSDA_ArchiveDepot::IDC_LIST, CtlKind::ListCtrl, "",
     WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 217, 88, 245, 150},
    {RSDA_ArchiveDepot::IDC_ITEMS, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT, 217, 244, 148, 48},
};

QByteArray DepotText(const char* utf8) { return GbkText::FromUtf8(utf8); }

}  // namespace

const DialogTemplate RSDA_ArchiveDepot::kTemplate{315, WS_CHILD, "宋体", 9, 0, 0, 587, 406, "",
                                                  PackedItems<kDepotItems>};

// Built at the first call and handed out by reference afterwards. The texts stay UTF-8 here;
// OnFilter converts them when it fills the filter dialog. The 件内_ captions are conditions on the
// items inside an archive, the others on the archive itself.
const QList<const char*>& RSDA_ArchiveDepot::FilterCaptions() {
    static const QList<const char*> captions = {
        "档案归属对象", "档案类型",      "档案标题",      "类号",          "卷号",        "顺序号",
        "保密等级",     "创建日期",      "创建人",        "创建备注",      "保管期限",    "借出",
        "借出日期",     "借出人",        "借出备注",      "件内_名称",     "件内_档案类型", "件内_类号",
        "件内_卷号",    "件内_顺序号",   "件内_保密等级", "件内_分类",     "件内_份数",   "件内_页数",
        "件内_保管期限", "件内_创建日期", "件内_创建人",  "件内_创建备注", "件内_借出",   "件内_借出日期",
        "件内_借出人",  "件内_借出备注"};
    return captions;
}

// With readBeforePaging each paging step first reads the edits back into m_path and m_count. Code
// here that changes m_path must therefore call UpdateData(FALSE) before it pages, or the change is
// lost.
RSDA_ArchiveDepot::RSDA_ArchiveDepot()
    : KeysetTreePage(kTemplate,
                     Setup{.pager = {MSG_ARCHIVE_PAGE, kCountFormat, kMaxPageBody},
                           .buildFilter = BuildArchiveFilter,
                           .filterCaptions = FilterCaptions,
                           .paneId = IDC_ITEMS,
                           .readBeforePaging = true},
                     {}) {
    SetLook({.paper = true, .framed = {IDC_CABINETS, IDC_LIST, IDC_ITEMS}});
}

RSDA_ArchiveDepot::~RSDA_ArchiveDepot() = default;

// The base binds the cabinet tree, the path and the count; it knows the pane only by its id, so
// the item tree is bound here.
void RSDA_ArchiveDepot::DoDataExchange(DataExchange& dx) {
    KeysetTreePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_ITEMS, m_items);
}

BOOL RSDA_ArchiveDepot::OnInitDialog() {
    if (!KeysetTreePage::OnInitDialog()) return FALSE;
    // Done after the base's initialisation, when both trees are bound to their windows.
    ShareAppImages({&m_tree, &m_items});
    return TRUE;
}

// Asks for the cabinet tree only. Its answer selects the root without requesting rows, so the list
// is not refilled by a refresh alone.
BOOL RSDA_ArchiveDepot::RefreshPage() { return DictRequests::RequestCabinetTree(this); }

// The item tree is emptied before the row is looked up, so it never shows the items of an archive
// that is no longer selected. Without a selected row it stays empty and FALSE is returned;
// otherwise the archive's id goes out as the one parameter, id 57 as " 57".
BOOL RSDA_ArchiveDepot::RequestArchiveItems() {
    UpdateData(TRUE);
    m_items.DeleteAllItems();
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    return Send(Request(MSG_ITEM_TREE).AddParam(" " + QByteArray::number(int(m_list.GetItemData(row)))));
}

// The replies that fill a control are handled here; all other codes are taken as outcomes of
// actions and go on to OnActionReply, which ignores those it does not know.
void RSDA_ArchiveDepot::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_CABINET_TREE: OnTreeReply(data, length); return;
    case MSG_ARCHIVE_LIST:
    case MSG_ARCHIVE_PAGE: OnArchiveListReply(data, length); return;
    case MSG_ITEM_TREE: OnItemTreeReply(data, length); return;
    default: break;
    }
    OnActionReply(code, data, length);
}

void RSDA_ArchiveDepot::OnArchiveListReply(const uint8_t* data, int length) {
    // The items belong to a row of the page being replaced. They go even when the answer holds no
    // complete row and the list itself stays as it was; the next click on a row brings them back.
    m_items.DeleteAllItems();
    OnListPageReply(data, length);
}

void RSDA_ArchiveDepot::OnItemTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_items);
    // Selecting the root gives the item edits a target at once, since SendItemEdit takes the
    // selected item. An empty answer leaves nothing selected.
    if (HTREEITEM root = m_items.GetRootItem()) m_items.SelectItem(root);
}

BOOL RSDA_ArchiveDepot::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // The branches below read header->code, so a null header goes straight to the base.
    if (!header) return KeysetTreePage::OnNotify(id, header, result);
    if (id == IDC_CABINETS && header->code == NM_RCLICK) {
        OnCabinetRightClick();
    } else if (id == IDC_LIST && header->code == NM_CLICK) {
        // The items follow the selection, not the click position: a click that leaves no row
        // selected only empties the item tree.
        RequestArchiveItems();
    } else if (id == IDC_LIST && header->code == NM_RCLICK) {
        OnListRightClick();
    } else if (id == IDC_ITEMS && header->code == NM_RCLICK) {
        OnItemTreeRightClick();
    } else {
        // A left click on the cabinet tree also ends up here: the base shows the path and asks for
        // the first page.
        return KeysetTreePage::OnNotify(id, header, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void RSDA_ArchiveDepot::OnSize(UINT type, int cx, int cy) {
    KeysetTreePage::OnSize(type, cx, cy);
    // Sizes can arrive before the controls exist, and with zero extents when the window is
    // minimised; both leave the layout alone.
    if (cx <= 0 || cy <= 0 || !m_tree.IsCreated() || !m_list.IsCreated() || !m_items.IsCreated()) return;
    StretchToMargins(IDC_CABINETS, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, false, cx, cy);
    StretchToMargins(IDC_ITEMS, true, true, cx, cy);
    // Read only after the list has been stretched, because the path and the count are aligned on
    // its new right edge. With that edge at 800, a path starting at 100 becomes 700 wide.
    const Rect list = SkinDialog::ChildRect(*this, IDC_LIST);
    if (Wnd* path = GetDlgItem(IDC_PATH)) {
        const Rect r = SkinDialog::ChildRect(*this, IDC_PATH);
        path->MoveWindow(r.left, r.top, list.right - r.left, r.Height(), FALSE);
    }
    // The count keeps its width, its right edge on the list's.
    if (Wnd* count = GetDlgItem(IDC_COUNT)) {
        const Rect r = SkinDialog::ChildRect(*this, IDC_COUNT);
        count->MoveWindow(list.right - r.Width(), r.top, r.Width(), r.Height(), FALSE);
    }
    // The path and the count were moved without repainting, so the page is redrawn once at the
    // end.
    Invalidate();
}

// --- actions ------------------------------------------------------------------------------

namespace {

using AD = RSDA_ArchiveDepot;

// Menu 316, the cabinet tree's.
const MenuItemTemplate kDepotCabinetItems[] = {{AD::ID_ARCHIVE_NEW, "新增"}};
const SubMenuTemplate kDepotCabinetBar[] = {{"结构右击", kDepotCabinetItems}};

// Menu 320, the archive list's.
const MenuItemTemplate kDepotListEditItems[] = {
    {AD::ID_OWNER, "档案归属"},       {AD::ID_TITLE, "档案标题"},       {AD::ID_CREATED, "创建日期"},
    {AD::ID_CREATOR, "创建人"},       {AD::ID_CREATE_NOTE, "创建备注"}, {AD::ID_DECLASSIFIED, "解密日期"},
    {AD::ID_DECLASSIFIER, "解密人"},  {AD::ID_DECLASSIFY_NOTE, "解密备注"}, {AD::ID_CLASS_NO, "类号"},
    {AD::ID_VOLUME_NO, "卷号"},       {AD::ID_ORDER_NO, "顺序号"},      {AD::ID_KEEP_MONTHS, "保管期限(月)"},
    {AD::ID_SECRET_LEVEL, "保密等级"}, {AD::ID_TYPE, "档案类型"},       {AD::ID_RESPONSIBLE, "责任者"},
    {AD::ID_MEDIUM, "载体"},          {AD::ID_DOC_NO, "文号"},          kMenuSeparator,
    {AD::ID_FILE, "归档"},            {AD::ID_UNFILE, "取消归档"},      {AD::ID_FILED, "归档日期"},
};
const MenuItemTemplate kDepotListMoveItems[] = {{AD::ID_MOVE_INSIDE, "内部移交"}, {AD::ID_MOVE_OUT, "向外移交"}};
const MenuItemTemplate kDepotListLendItems[] = {{AD::ID_LEND, "借出"}, {AD::ID_RETURN, "归还"}};
const SubMenuTemplate kDepotListLend{"借阅", kDepotListLendItems};
const MenuItemTemplate kDepotListReadItems[] = {{AD::ID_CONSULT, "查阅"}, MenuSubItem(kDepotListLend)};
const SubMenuTemplate kDepotListEdit{"编辑", kDepotListEditItems};
const SubMenuTemplate kDepotListMove{"移交", kDepotListMoveItems};
const SubMenuTemplate kDepotListRead{"借(查)阅", kDepotListReadItems};
// Except for 责任者, the entries under 编辑 have their rows in ArchiveEdits; the entries of the other
// submenus, 销毁 and 删除 have theirs in kDepotMoves. RunListCommand searches in that order, and an id
// found in neither table does nothing.
const MenuItemTemplate kDepotListItems[] = {
    MenuSubItem(kDepotListEdit), MenuSubItem(kDepotListMove), MenuSubItem(kDepotListRead),
    {AD::ID_DESTROY, "销毁"},    {AD::ID_DELETE, "删除"},
};
const SubMenuTemplate kDepotListBar[] = {{"结构右击", kDepotListItems}};

// Menu 318, the item tree's.
const MenuItemTemplate kDepotItemEditItems[] = {
    {AD::ID_ITEM_NAME, "档案名称"},        {AD::ID_ITEM_TYPE, "档案类型"},       {AD::ID_ITEM_SECRET_LEVEL, "保密等级"},
    {AD::ID_ITEM_CATEGORY, "分类"},        {AD::ID_ITEM_CLASS_NO, "类号"},       {AD::ID_ITEM_VOLUME_NO, "卷号"},
    {AD::ID_ITEM_ORDER_NO, "顺序号"},      {AD::ID_ITEM_COPIES, "份数"},         {AD::ID_ITEM_PAGES, "页数"},
    {AD::ID_ITEM_KEEP_MONTHS, "保管期限(月)"}, {AD::ID_ITEM_CREATED, "创建日期"}, {AD::ID_ITEM_CREATOR, "创建人"},
    {AD::ID_ITEM_CREATE_NOTE, "创建备注"}, {AD::ID_ITEM_DECLASSIFIED, "解密日期"}, {AD::ID_ITEM_DECLASSIFIER, "解密人"},
    {AD::ID_ITEM_DECLASSIFY_NOTE, "解密备注"}, {AD::ID_ITEM_LABEL, "设置标签"}, {AD::ID_ITEM_RESPONSIBLE, "责任者"},
    {AD::ID_ITEM_MEDIUM, "载体"},          {AD::ID_ITEM_DOC_NO, "文号"},         kMenuSeparator,
    {AD::ID_ITEM_FILE, "归档"},            {AD::ID_ITEM_UNFILE, "取消归档"},     {AD::ID_ITEM_FILED, "归档日期"},
};
const MenuItemTemplate kDepotItemLendItems[] = {{AD::ID_ITEM_LEND, "借出"}, {AD::ID_ITEM_RETURN, "归还"}};
const SubMenuTemplate kDepotItemLend{"借阅", kDepotItemLendItems};
const MenuItemTemplate kDepotItemReadItems[] = {{AD::ID_ITEM_CONSULT, "查阅"}, MenuSubItem(kDepotItemLend)};
const MenuItemTemplate kDepotItemOrderItems[] = {
    {AD::ID_ITEM_UP, "向上"}, {AD::ID_ITEM_DOWN, "向下"}, {AD::ID_ITEM_CUT, "剪切"}, {AD::ID_ITEM_PASTE, "粘贴"}};
const SubMenuTemplate kDepotItemEdit{"编辑", kDepotItemEditItems};
const SubMenuTemplate kDepotItemRead{"查(借)阅", kDepotItemReadItems};
const SubMenuTemplate kDepotItemOrder{"调整", kDepotItemOrderItems};
// 编辑 is served by ItemEdits except for 责任者, which RunItemCommand handles itself together with 件内新增
// and the entries under 调整. The remaining commands fall through to RunMove.
const MenuItemTemplate kDepotItemItems[] = {
    {AD::ID_ITEM_NEW, "件内新增"},  MenuSubItem(kDepotItemEdit),    MenuSubItem(kDepotItemRead),
    {AD::ID_ITEM_DESTROY, "销毁"},  {AD::ID_ITEM_DELETE, "删除"},   MenuSubItem(kDepotItemOrder),
};
const SubMenuTemplate kDepotItemBar[] = {{"结构右击", kDepotItemItems}};

using EI = AD::EditInput;
using EV = AD::EditValue;

// One move, lending, destruction or deletion: both menus' ids (0: not in that menu), how the
// input is asked and what goes where.
enum class DepotMoveInput { TreeChoice, Pair, Note, Confirm };
struct DepotMove {
    UINT listCommand;
    // 0 marks a move that exists for archives only. It cannot match by accident, because both menu
    // handlers drop command 0 (menu closed without a choice) before anything is looked up.
    UINT itemCommand;
    DepotMoveInput input;
    const char* title;
    // For Pair the caption of the first input, for Confirm the question itself; TreeChoice and
    // Note do not read it.
    const char* label1;
    const char* label2;
    uint32_t code;
    // Sent with the request as the name of the operation, so it is data for the server and not
    // just a caption.
    const char* kindText;
};
// The codes are shared by both menus: lending an archive and lending an item send the same
// MSG_LEND and differ in the record class, 1 or 2, that RunMove passes on.
const DepotMove kDepotMoves[] = {
    {AD::ID_MOVE_INSIDE, 0, DepotMoveInput::TreeChoice, "内部移交  请选择目标位置：", nullptr, nullptr, AD::MSG_MOVE_INSIDE,
     "内部移交"},
    {AD::ID_MOVE_OUT, 0, DepotMoveInput::Pair, "向外移交", "移交对象：", "移交备注：", AD::MSG_MOVE_OUT, "向外移交"},
    {AD::ID_CONSULT, AD::ID_ITEM_CONSULT, DepotMoveInput::Pair, "查阅", "查阅人：", "备注：", AD::MSG_CONSULT, "查阅"},
    {AD::ID_LEND, AD::ID_ITEM_LEND, DepotMoveInput::Pair, "借出", "借出对象：", "备注：", AD::MSG_LEND, "借出"},
    {AD::ID_RETURN, AD::ID_ITEM_RETURN, DepotMoveInput::Pair, "归还", "归还人：", "备注：", AD::MSG_RETURN, "归还"},
    {AD::ID_DESTROY, AD::ID_ITEM_DESTROY, DepotMoveInput::Note, "档案销毁  请输入销毁备注：", nullptr, nullptr,
     AD::MSG_DESTROY, "销毁"},
    {AD::ID_DELETE, AD::ID_ITEM_DELETE, DepotMoveInput::Confirm, "删除提示", "  您确定要删除档案?", nullptr,
     AD::MSG_DELETE, "删除"},
};

// Writes the day without leading zeros and with a fixed midnight: 5 March 2024 becomes "2024-3-5
// 0:0:0". The quotes are added later by EditBlock.
QByteArray DepotDayText(const QDate& d) {
    return QString::asprintf("%d-%d-%d 0:0:0", d.year(), d.month(), d.day()).toLatin1();
}

bool DepotCodeIn(uint32_t code, std::initializer_list<uint32_t> codes) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

}  // namespace

const MenuTemplate RSDA_ArchiveDepot::kCabinetMenu{316, kDepotCabinetBar};
const MenuTemplate RSDA_ArchiveDepot::kListMenu{320, kDepotListBar};
const MenuTemplate RSDA_ArchiveDepot::kItemMenu{318, kDepotItemBar};

// A row holds the command, the kind of input, the prompt, the label and list request of a Choice,
// the edit's request code, how the value is sent, the field number and whether the short quoting
// is used. 档案标题 thus asks for a text and sends it with 66094 as field 2. A code added here must
// also be listed in OnActionReply, or its answer is dropped without a message and without a
// reload.
const QList<RSDA_ArchiveDepot::FieldEdit>& RSDA_ArchiveDepot::ArchiveEdits() {
    static const QList<FieldEdit> edits = {
        {ID_OWNER, EI::Choice, "变更档案归属 请选择新的档案归属", "档案归属对象：", 66584, 66084, EV::Id, 1, true},
        {ID_TITLE, EI::Text, "变更档案标题  请输入新的档案标题：", nullptr, 0, 66094, EV::Text, 2, false},
        {ID_CREATED, EI::Date, "变更创建日期  请输入新的创建日期：", nullptr, 0, 66104, EV::Text, 3, true},
        {ID_CREATOR, EI::Text, "变更创建人  请输入新的创建人：", nullptr, 0, 66114, EV::Text, 4, true},
        {ID_CREATE_NOTE, EI::Text, "变更创建备注  请输入新的创建备注：", nullptr, 0, 66124, EV::Text, 5, false},
        {ID_DECLASSIFIED, EI::Date, "变更解密日期  请输入新的解密日期：", nullptr, 0, 66134, EV::Text, 6, true},
        {ID_DECLASSIFIER, EI::Text, "变更解密人  请输入新的解密人：", nullptr, 0, 66144, EV::Text, 7, true},
        {ID_DECLASSIFY_NOTE, EI::Text, "变更解密备注  请输入新的解密备注：", nullptr, 0, 66154, EV::Text, 8, false},
        {ID_CLASS_NO, EI::Text, "变更类号  请输入新的类号：", nullptr, 0, 66164, EV::Text, 9, true},
        {ID_VOLUME_NO, EI::Text, "变更卷号  请输入新的卷号：", nullptr, 0, 66174, EV::Text, 10, true},
        {ID_ORDER_NO, EI::Text, "变更顺序号  请输入新的顺序号：", nullptr, 0, 66184, EV::Integer, 11, true},
        {ID_KEEP_MONTHS, EI::Text, "变更保管期限(月)  请输入新的保管期限(月)：", nullptr, 0, 66194, EV::Integer, 12, true},
        {ID_SECRET_LEVEL, EI::Choice, "变更保密等级 请选择新的保密等级", "保密等级：", 66034, 66204, EV::Id, 13, true},
        {ID_TYPE, EI::Choice, "变更档案类型 请选择新的档案类型", "档案类型列表：", 66039, 66089, EV::Id, 14, true},
        {ID_MEDIUM, EI::Choice, "变更档案载体 请选择新的档案载体", "档案载体列表：", 66764, 66774, EV::Id, 15, true},
        {ID_DOC_NO, EI::Text, "变更文号  请输入新的文号：", nullptr, 0, 66794, EV::Text, 16, true},
        {ID_FILE, EI::Text, "归档  请输入归档备注：", nullptr, 0, 67024, EV::Text, 17, false},
        {ID_UNFILE, EI::Text, "取消归档  请输入取消的原因：", nullptr, 0, 67034, EV::Text, 18, false},
        {ID_FILED, EI::Date, "变更归档日期  请输入新的归档日期：", nullptr, 0, 67044, EV::Text, 19, true},
    };
    return edits;
}

// The same row layout as ArchiveEdits, but with its own codes, field numbers and quoting flags: 类号
// is field 9 with short quoting there and field 5 with long quoting here. Rows must not be copied
// across without changing them.
const QList<RSDA_ArchiveDepot::FieldEdit>& RSDA_ArchiveDepot::ItemEdits() {
    static const QList<FieldEdit> edits = {
        {ID_ITEM_NAME, EI::Text, "变更档案名称  请输入新的档案名称：", nullptr, 0, 66304, EV::Text, 1, false},
        {ID_ITEM_TYPE, EI::Choice, "变更档案类型 请选择新的档案类型", "档案类型列表：", 66039, 66314, EV::Id, 2, true},
        {ID_ITEM_SECRET_LEVEL, EI::Choice, "变更保密等级 请选择新的保密等级", "保密等级：", 66034, 66324, EV::Id, 3, true},
        {ID_ITEM_CATEGORY, EI::Choice, "变更分类 请选择新的分类", "分类：", 66289, 66334, EV::Id, 4, true},
        {ID_ITEM_CLASS_NO, EI::Text, "变更类号  请输入新的类号：", nullptr, 0, 66344, EV::Text, 5, false},
        {ID_ITEM_VOLUME_NO, EI::Text, "变更卷号  请输入新的卷号：", nullptr, 0, 66354, EV::Text, 6, false},
        {ID_ITEM_ORDER_NO, EI::Text, "变更顺序号  请输入新的顺序号：", nullptr, 0, 66364, EV::Integer, 7, true},
        {ID_ITEM_COPIES, EI::Text, "变更份数  请输入份数：", nullptr, 0, 66374, EV::Integer, 8, true},
        {ID_ITEM_PAGES, EI::Text, "变更页数  请输入页数：", nullptr, 0, 66384, EV::Integer, 9, true},
        {ID_ITEM_KEEP_MONTHS, EI::Text, "变更保管期限  请输入新的保管期限(以月为单位)：", nullptr, 0, 66394, EV::Integer, 10,
         true},
        {ID_ITEM_CREATED, EI::Date, "变更创建日期  请输入新的创建日期：", nullptr, 0, 66404, EV::Text, 11, true},
        {ID_ITEM_CREATOR, EI::Text, "变更创建人  请输入新的创建人：", nullptr, 0, 66414, EV::Text, 12, true},
        {ID_ITEM_CREATE_NOTE, EI::Text, "变更创建备注  请输入新的创建备注：", nullptr, 0, 66424, EV::Text, 13, false},
        {ID_ITEM_DECLASSIFIED, EI::Date, "变更解密日期  请输入新的解密日期：", nullptr, 0, 66434, EV::Text, 14, true},
        {ID_ITEM_DECLASSIFIER, EI::Text, "变更解密人  请输入新的解密人：", nullptr, 0, 66444, EV::Text, 15, true},
        {ID_ITEM_DECLASSIFY_NOTE, EI::Text, "变更解密备注  请输入新的解密备注：", nullptr, 0, 66454, EV::Text, 16, false},
        {ID_ITEM_LABEL, EI::Label, "设置标签 是否设为标签:", nullptr, 0, 66464, EV::Id, 17, true},
        {ID_ITEM_MEDIUM, EI::Choice, "变更档案载体 请选择新的档案载体", "档案载体列表：", 66764, 66784, EV::Id, 18, true},
        {ID_ITEM_DOC_NO, EI::Text, "变更文号  请输入新的文号：", nullptr, 0, 66804, EV::Text, 19, false},
        {ID_ITEM_FILE, EI::Text, "归档  请输入新的归档备注：", nullptr, 0, 67054, EV::Text, 20, true},
        {ID_ITEM_UNFILE, EI::Text, "取消归档  请输入取消的原因：", nullptr, 0, 67064, EV::Text, 21, true},
        {ID_ITEM_FILED, EI::Date, "变更归档日期  请输入新的归档日期：", nullptr, 0, 67074, EV::Text, 22, true},
    };
    return edits;
}

// Sorts the answers by what has to be reloaded: the list for archives, the item tree for items and
// their order. The first group also holds the codes of the moves, which items share, so the answer
// to an item's lending or deletion goes back to the first page and empties the item tree as well.
// The item edits from 66304 to 66464 lie 10 apart and are tested by remainder: 66334 is 30 past
// the start and matches, 66339 does not.
void RSDA_ArchiveDepot::OnActionReply(uint32_t code, const uint8_t* data, int length) {
    if (DepotCodeIn(code, {66084, 66089, 66094, 66104, 66114, 66124, 66134, 66144, 66154, 66164, 66174, 66184, 66194,
                           66204, 66774, 66794, 67024, 67034, 67044, MSG_MOVE_INSIDE, MSG_MOVE_OUT, MSG_CONSULT,
                           MSG_LEND, MSG_RETURN, MSG_DESTROY, MSG_DELETE})) {
        OnArchiveEditReply(data, length);
    } else if ((code >= 66304 && code <= 66464 && (code - 66304) % 10 == 0) ||
               DepotCodeIn(code, {66784, 66804, 67054, 67064, 67074})) {
        OnItemEditReply(data, length);
    } else if (DepotCodeIn(code, {MSG_ITEM_UP, MSG_ITEM_DOWN, MSG_ITEM_PASTE})) {
        OnItemOrderReply(data, length);
    }
}

void RSDA_ArchiveDepot::OnCabinetRightClick() {
    HTREEITEM item = TreeClick::ChooseAtCursor(m_tree, m_path);
    if (!item) return;
    // Written to the edit now because OnFirstPage below reads the edits back into m_path; without
    // this the path of the node chosen before would return.
    UpdateData(FALSE);
    Point cursor;
    GetCursorPos(&cursor);
    UINT command = 0;
    {
        // The hold lives only as long as the menu is open; the block ends it before the chosen
        // command runs its own dialog.
        ModalFlagHold hold;
        command = Menu::TrackSubMenu(kCabinetMenu, 0, cursor.x, cursor.y, this);
    }
    // Closing the menu without a choice ends here and leaves the list as it is.
    if (command != ID_ARCHIVE_NEW) return;
    RSDA_ArchiveNew::Open(this, int(m_tree.GetItemData(item)), m_path, 2);
    // Whatever the dialog ended with, the list starts again from the node.
    OnFirstPage();
}

// Opens the list's menu for the row under the cursor. The menu needs the cursor in screen
// coordinates, the hit test in those of the list, hence the two points. A right click beside the
// rows shows no menu and only empties the item tree.
void RSDA_ArchiveDepot::OnListRightClick() {
    Point cursor;
    GetCursorPos(&cursor);
    Point inList = cursor;
    m_list.ScreenToClient(&inList);
    const int row = m_list.HitTest(inList);
    if (row < 0) {
        m_items.DeleteAllItems();
        return;
    }
    UINT command = 0;
    {
        ModalFlagHold hold;
        command = Menu::TrackSubMenu(kListMenu, 0, cursor.x, cursor.y, this);
    }
    if (command) RunListCommand(command, row);
}

// Looks for the command among the field edits first, then among the rest. An edit does not use
// row: SendArchiveEdit takes the row selected when the input is finished. Cancelled input sends
// nothing.
void RSDA_ArchiveDepot::RunListCommand(UINT command, int row) {
    for (const FieldEdit& e : ArchiveEdits()) {
        if (e.command != command) continue;
        QByteArray text;
        // The value an edit without a number sends; ReadEditInput fills either text or number and
        // leaves the other neutral.
        int number = -1;
        if (ReadEditInput(e, &text, &number)) SendArchiveEdit(e.code, text, number, e.field, e.shortLiteral);
        return;
    }
    // The moves and the responsible persons take the row under the cursor.
    if (row >= m_list.GetItemCount()) return;
    // The check above comes first because the list can be refilled while the menu is open, and row
    // may then lie past its end.
    const int id = int(m_list.GetItemData(row));
    if (command == ID_RESPONSIBLE) {
        // The empty kind text stands for the archive itself; an item passes 件内 instead.
        OpenResponsibleList(id, QByteArray());
        return;
    }
    RunMove(command, id, 1);
}

void RSDA_ArchiveDepot::OnItemTreeRightClick() {
    HTREEITEM item = TreeClick::ItemAtCursor(m_items);
    if (!item) return;
    // The edits act on the selected item, so the item under the cursor has to be selected before
    // the menu can start one.
    m_items.SelectItem(item);
    Point cursor;
    GetCursorPos(&cursor);
    UINT command = 0;
    {
        ModalFlagHold hold;
        // The menu is loaded here and not tracked straight from its template, as the other two
        // are, because 粘贴 has to be greyed before it is shown.
        Menu menu;
        if (!menu.LoadMenu(kItemMenu)) return;
        // Nothing to paste before a cut.
        menu.EnableMenuItem(ID_ITEM_PASTE, m_cutItem < 0 ? MF_GRAYED : MF_ENABLED);
        if (Menu* popup = menu.GetSubMenu(0)) command = popup->TrackPopupMenu(cursor.x, cursor.y, this);
        menu.DestroyMenu();
    }
    if (command) RunItemCommand(command, item);
}

// Runs one command of the item menu: a field edit from ItemEdits, one of the commands below, or a
// move of record class 2. The edits go to the selected item, the others to the item passed in;
// OnItemTreeRightClick makes them the same.
void RSDA_ArchiveDepot::RunItemCommand(UINT command, HTREEITEM item) {
    for (const FieldEdit& e : ItemEdits()) {
        if (e.command != command) continue;
        QByteArray text;
        int number = -1;
        if (ReadEditInput(e, &text, &number)) SendItemEdit(e.code, text, number, e.field, e.shortLiteral);
        return;
    }
    const int id = int(m_items.GetItemData(item));
    switch (command) {
    case ID_ITEM_RESPONSIBLE: OpenResponsibleList(id, DepotText("件内")); return;
    case ID_ITEM_NEW: {
        QByteArray path;
        // The new item goes under this one, so the dialog gets its id and its path in the tree.
        TreeFiller::GetTreeItemPath(&m_items, item, path);
        RSDA_ArchiveItemNew::Open(this, id, path, 2);
        // Whatever the dialog ended with, the items come again.
        RequestArchiveItems();
        return;
    }
    case ID_ITEM_UP: RequestItemUp(id); return;
    case ID_ITEM_DOWN: RequestItemDown(id); return;
    // A cut only remembers the id: nothing is sent and the tree does not change. A second cut
    // replaces the first, and loading other items does not forget it, so the paste may follow
    // under another archive's item.
    case ID_ITEM_CUT: m_cutItem = id; return;
    case ID_ITEM_PASTE:
        // The menu greys 粘贴 in this case; the check keeps a paste without a cut from being sent by
        // any other way in.
        if (m_cutItem < 0) return;
        RequestItemPaste(id, m_cutItem);
        // One paste per cut, whatever the server answers.
        m_cutItem = -1;
        return;
    default: RunMove(command, id, 2); return;
    }
}

// Asks for an edit's new value and returns false when nothing may be sent. One of the outputs is
// filled, the other keeps its neutral value (empty text or -1), because the request carries both.
// For 保管期限 a typed 36 gives number 36 and an empty text; for 卷号 the same input gives the text 36
// and number -1.
bool RSDA_ArchiveDepot::ReadEditInput(const FieldEdit& edit, QByteArray* text, int* number) {
    text->clear();
    *number = -1;
    switch (edit.input) {
    case EditInput::Text: {
        QByteArray typed;
        if (!InputText(edit.prompt, &typed)) return false;
        if (edit.value == EditValue::Integer) {
            *number = CRuntime::Atoi(typed);
        } else {
            *text = typed;
        }
        return true;
    }
    case EditInput::Date: return InputDate(edit.prompt, text);
    case EditInput::Choice: return ChooseFromServer(edit.prompt, edit.label, edit.list, number);
    case EditInput::Label:
        *number = ChooseLabel();
        // 0 is a valid answer (否); only the -1 of a cancelled dialog stops the edit.
        return *number >= 0;
    }
    return false;
}

// OK with nothing typed also counts as input: the result is TRUE with an empty text, and the edit
// or the destruction goes out with it. Cancelling clears the text and returns FALSE.
BOOL RSDA_ArchiveDepot::InputText(const char* prompt, QByteArray* text) {
    Dlg_Input dlg(this);
    dlg.m_prompt = DepotText(prompt);
    if (RunModal(dlg) != IDOK) {
        text->clear();
        return FALSE;
    }
    *text = dlg.m_value;
    return TRUE;
}

BOOL RSDA_ArchiveDepot::InputDate(const char* prompt, QByteArray* text) {
    Dlg_Date dlg(this);
    dlg.m_title = DepotText(prompt);
    // The dialog starts from this fixed day and not from the record's present date, which is not
    // looked up here.
    dlg.m_date = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    if (RunModal(dlg) != IDOK) return FALSE;
    *text = DepotDayText(dlg.m_date.date());
    return TRUE;
}

// Returns 1 for 是, 0 for 否 and -1 when cancelled. The preset 1 is the id of 是, so that choice is
// offered first.
int RSDA_ArchiveDepot::ChooseLabel() {
    Dlg_Choose dlg(this);
    dlg.m_prompt = DepotText("设置标签 是否设为标签:");
    dlg.m_mode = 1;
    dlg.m_presetId = 1;
    dlg.SetChoice(DepotText("是"), 1);
    dlg.SetChoice(DepotText("否"), 0);
    if (RunModal(dlg) != IDOK) return -1;
    return dlg.m_chosenId;
}

bool RSDA_ArchiveDepot::ChooseFromServer(const char* title, const char* label, uint32_t list, int* id) {
    Dlg_MultiChoose dlg(this);
    dlg.m_title = DepotText(title);
    dlg.m_labels = {DepotText(label)};
    // m_codes works both ways: it goes in with the code of the list request and comes back with
    // the id chosen. For 保密等级 it goes in as "66034" and may return as "3", which makes *id 3; "-1"
    // means that nothing was chosen.
    dlg.m_codes = {QByteArray::number(list)};
    dlg.m_kind = 2;
    if (RunModal(dlg) != IDOK || dlg.m_codes.isEmpty() || dlg.m_codes[0] == "-1") return false;
    *id = CRuntime::Atoi(dlg.m_codes[0]);
    return true;
}

// The parameters of every field edit in their fixed order: record id, quoted text, number,
// employee, field number. Text and number are always both present. Setting 类号 of archive 57 sends
// its id, the quoted text, " -1", the employee and " 9"; a 顺序号 of 12 sends an empty literal, " 12"
// and field " 11" in the same places.
RequestBlock RSDA_ArchiveDepot::EditBlock(uint32_t code, int id, const QByteArray& text, int number, int field,
                                          BOOL shortLiteral) const {
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(id));
    block.AddParam(" " + (shortLiteral ? SqlQuote(text) : SqlQuoteLong(text)));
    block.AddParam(" " + QByteArray::number(number));
    block.AddParam(" " + EmployeeText());
    block.AddParam(" " + QByteArray::number(field));
    return block;
}

BOOL RSDA_ArchiveDepot::SendArchiveEdit(uint32_t code, const QByteArray& text, int number, int field,
                                        BOOL shortLiteral) {
    UpdateData(TRUE);
    // Looked up only now, after the input dialog has closed, so the edit goes to the row selected
    // at this moment. If the selection is gone, nothing is sent.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    return Send(EditBlock(code, int(m_list.GetItemData(row)), text, number, field, shortLiteral));
}

BOOL RSDA_ArchiveDepot::SendItemEdit(uint32_t code, const QByteArray& text, int number, int field, BOOL shortLiteral) {
    UpdateData(TRUE);
    // The counterpart of SendArchiveEdit: the id comes from the item tree's selection and not from
    // the list's.
    HTREEITEM item = m_items.GetSelectedItem();
    if (!item) return FALSE;
    return Send(EditBlock(code, int(m_items.GetItemData(item)), text, number, field, shortLiteral));
}

// Finds the move for a command, asks for its input and sends it. recordClass chooses the id column
// to search, 1 for archives and 2 for items, and is also sent. False means only that the command
// is no move; a cancelled dialog returns true as well, so true does not say that a request went
// out.
bool RSDA_ArchiveDepot::RunMove(UINT command, int recordId, int recordClass) {
    const DepotMove* move = nullptr;
    for (const DepotMove& m : kDepotMoves) {
        if ((recordClass == 1 ? m.listCommand : m.itemCommand) == command) move = &m;
    }
    if (!move) return false;
    const QByteArray kind = DepotText(move->kindText);
    switch (move->input) {
    case DepotMoveInput::TreeChoice: {
        Dlg_TreeChoose dlg(this);
        dlg.m_title = DepotText(move->title);
        dlg.m_requestCode = int(DictRequests::MSG_CABINET_TREE);
        dlg.m_kind = 2;
        // OK without a chosen position counts as a cancel: -1 is what the other moves send for
        // having no target.
        if (RunModal(dlg) != IDOK || dlg.m_chosenId < 0) return true;
        // This is the only move with a real target id. The path of the chosen position goes along
        // as text, and the note serves as cause and note alike.
        SendArchiveMove(recordId, kind, dlg.m_note, dlg.m_chosenId, dlg.m_path, dlg.m_note, move->code, recordClass);
        return true;
    }
    case DepotMoveInput::Pair: {
        Dlg_Input2 dlg(this);
        dlg.m_title = DepotText(move->title);
        dlg.m_label1 = DepotText(move->label1);
        dlg.m_label2 = DepotText(move->label2);
        if (RunModal(dlg) != IDOK) return true;
        // The first input, the person or the receiver, travels in the position parameter; the
        // second is both cause and note. Lending fills them from 借出对象 and 备注.
        SendArchiveMove(recordId, kind, dlg.m_value2, -1, dlg.m_value1, dlg.m_value2, move->code, recordClass);
        return true;
    }
    case DepotMoveInput::Note: {
        QByteArray note;
        if (!InputText(move->title, &note)) return true;
        // The one text asked for fills cause, position and note together.
        SendArchiveMove(recordId, kind, note, -1, note, note, move->code, recordClass);
        return true;
    }
    case DepotMoveInput::Confirm:
        // A deletion asks for no input, only for OK; its three texts are sent empty.
        if (ShowMessage(DepotText(move->title), DepotText(move->label1)) != IDOK) return true;
        SendArchiveMove(recordId, kind, QByteArray(), -1, QByteArray(), QByteArray(), move->code, recordClass);
        return true;
    }
    return true;
}

// Sends a move with eight parameters in fixed order: record id, kind, cause, target id, position,
// note, employee, record class. Cause, position and note are free text and take the long quoting,
// the kind is one of the short texts from kDepotMoves. The record is named by the caller, so the
// selection plays no part.
BOOL RSDA_ArchiveDepot::SendArchiveMove(int recordId, const QByteArray& kindText, const QByteArray& cause,
                                        int targetId, const QByteArray& position, const QByteArray& note,
                                        uint32_t code, int recordClass) {
    UpdateData(TRUE);
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(recordId));
    block.AddParam(" " + SqlQuote(kindText));
    block.AddParam(" " + SqlQuoteLong(cause));
    block.AddParam(" " + QByteArray::number(targetId));
    block.AddParam(" " + SqlQuoteLong(position));
    block.AddParam(" " + SqlQuoteLong(note));
    block.AddParam(" " + EmployeeText());
    block.AddParam(" " + QByteArray::number(recordClass));
    return Send(block);
}

// The tree is not rearranged here. The new order appears when OnItemOrderReply asks for the items
// again after a successful answer; RequestItemDown works the same way.
BOOL RSDA_ArchiveDepot::RequestItemUp(int itemId) {
    return Send(Request(MSG_ITEM_UP).AddParam(" " + QByteArray::number(itemId)).AddParam(" 1"));
}

BOOL RSDA_ArchiveDepot::RequestItemDown(int itemId) {
    return Send(Request(MSG_ITEM_DOWN).AddParam(" " + QByteArray::number(itemId)).AddParam(" 1"));
}

// The target comes first and the cut item second; swapping them would ask for the opposite move.
BOOL RSDA_ArchiveDepot::RequestItemPaste(int targetId, int cutId) {
    return Send(Request(MSG_ITEM_PASTE)
                    .AddParam(" " + QByteArray::number(targetId))
                    .AddParam(" " + QByteArray::number(cutId))
                    .AddParam(" " + EmployeeText())
                    .AddParam(" 1"));
}

// Sets up the shared related-list dialog for the responsible persons of an archive or an item. The
// dialog does its own loading and saving through the four codes, given in the order load, add,
// delete, save, and neither the list nor the item tree is requested again after it closes.
void RSDA_ArchiveDepot::OpenResponsibleList(int recordId, const QByteArray& kindText) {
    RSDA_RelatedList dlg;
    dlg.m_title = DepotText("档案责任者");
    dlg.m_ownerId = recordId;
    dlg.m_kindText = kindText;
    dlg.m_kind = 2;
    dlg.m_codes = {MSG_RESPONSIBLE_LOAD, MSG_RESPONSIBLE_ADD, MSG_RESPONSIBLE_DELETE, MSG_RESPONSIBLE_SAVE};
    dlg.SetEditable(2, 6);
    // The typed columns must cover the editable ones, 2 to 6: the first holds a whole number, the
    // others text.
    dlg.SetType(RSDA_RelatedList::kInteger, {2});
    dlg.SetType(RSDA_RelatedList::kText, {3, 4, 5, 6});
    RunModal(dlg);
}

void RSDA_ArchiveDepot::ShowUnknownError() { ShowMessage(DepotText("异常"), DepotText("  未知错误.")); }

void RSDA_ArchiveDepot::OnArchiveEditReply(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!answer.hasRow) {
        ShowUnknownError();
        return;
    }
    // Shown and reloaded whatever the status says.
    ShowMessage(answer.title, answer.text);
    // Starts again from the first page of the selected node, so the page the user was on is left.
    // The page's answer empties the item tree too.
    OnFirstPage();
}

// Like OnArchiveEditReply, but only the item tree is reloaded: the list keeps its page and its
// selected row, which names the archive to ask for. An answer without a row reloads nothing.
void RSDA_ArchiveDepot::OnItemEditReply(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!answer.hasRow) {
        ShowUnknownError();
        return;
    }
    ShowMessage(answer.title, answer.text);
    RequestArchiveItems();
}

// Stricter than the two above: an answer without a row passes silently, and only a status above 0
// reloads the items. With 0 or less the message is shown and the tree stays as it is.
void RSDA_ArchiveDepot::OnItemOrderReply(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!answer.hasRow) return;
    ShowMessage(answer.title, answer.text);
    if (answer.result > 0) RequestArchiveItems();
}
