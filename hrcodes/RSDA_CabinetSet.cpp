/*
 * Joins two parts on one page: a code table driven by a sheet, and a tree edited through
 * TreeNodeEditor. RefreshPage asks for the tree; the answer comes back through OnOtherReply to
 * OnTreeReply, which fills the tree and then loads table 0. Tree edits start at a right click and
 * run through the callbacks given to the editor in the constructor. The editor's reload callback
 * is RefreshPage again, so a reload fetches the tree and then the cabinets.
 */
#include "RSDA_CabinetSet.h"

#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "DictRequests.h"
#include "TreeFiller.h"

namespace {

// BS_LEFTTEXT puts the caption before the box, so captions ending in a colon read like the labels
// of the edits.
constexpr DWORD kCabinetCheck = WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | BS_LEFTTEXT;
constexpr DWORD kCabinetDate = WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT | DTS_RIGHTALIGN;

using C = RSDA_CabinetSet;

// The form is a grid with rows 17 units apart: the ID edit is at y 95, the name at 112, and the
// remark, eight rows on, at 95 + 8 * 17 = 231. A label sits 2 units below the top of its edit to
// line up the text. The seven edits styled kEditNoBorder are the ones the sheet lists under
// outlined; the path edit has WS_BORDER and is left out there.
constexpr DlgItemTemplate kCabinetItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "系统管理->库柜设置", WS_VISIBLE | SS_LEFT, 88, 56, 120, 8},
    {IDC_STATIC, CtlKind::Static, "库柜：", WS_VISIBLE | SS_LEFT, 88, 80, 60, 8},
    {IDC_STATIC, CtlKind::Static, "库柜ID：", ItemStyle::kLabelRight, 88, 97, 60, 8},
    {C::IDC_ID, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 95, 65, 12},
    {IDC_STATIC, CtlKind::Static, "库柜名称：", ItemStyle::kLabelRight, 88, 114, 60, 8},
    {C::IDC_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 112, 120, 12},
    {IDC_STATIC, CtlKind::Static, "使用时间：", ItemStyle::kLabelRight, 88, 131, 60, 8},
    {C::IDC_USE_DATE, CtlKind::DateTime, "", kCabinetDate, 152, 129, 80, 12},
    {IDC_STATIC, CtlKind::Static, "报废时间：", ItemStyle::kLabelRight, 88, 148, 60, 8},
    {C::IDC_SCRAP_DATE, CtlKind::DateTime, "", kCabinetDate, 152, 146, 80, 12},
    {IDC_STATIC, CtlKind::Static, "型号：", ItemStyle::kLabelRight, 88, 165, 60, 8},
    {C::IDC_MODEL, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 163, 120, 12},
    {IDC_STATIC, CtlKind::Static, "类型：", ItemStyle::kLabelRight, 88, 182, 60, 8},
    {C::IDC_TYPE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 180, 120, 12},
    {IDC_STATIC, CtlKind::Static, "生产厂家：", ItemStyle::kLabelRight, 88, 199, 60, 8},
    {C::IDC_MAKER, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 197, 120, 12},
    {IDC_STATIC, CtlKind::Static, "设备编号：", ItemStyle::kLabelRight, 88, 216, 60, 8},
    {C::IDC_DEVICE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 214, 120, 12},
    {IDC_STATIC, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 88, 233, 60, 8},
    {C::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 152, 231, 120, 12},
    {C::IDC_VALID, CtlKind::Button, "有效：", kCabinetCheck, 96, 248, 40, 10},
    {C::IDC_LABEL, CtlKind::Button, "标签：", kCabinetCheck, 140, 248, 40, 10},
    {C::IDC_APPLIED, CtlKind::Button, "应用：", kCabinetCheck, 184, 248, 40, 10},
    {C::IDC_ARCHIVE, CtlKind::Button, "档案类", kCabinetCheck, 228, 248, 40, 10},
    {C::IDC_SAVE, CtlKind::Button, "保存库柜", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 204, 262, 50, 14},
    {C::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 279, 95, 81, 161},
    {IDC_STATIC, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 88, 282, 272, 1},
    {IDC_STATIC, CtlKind::Static, "库柜结构：", WS_VISIBLE | SS_LEFT, 88, 292, 50, 8},
    {C::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 140, 290, 258, 12},
    {C::IDC_TREE, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 88, 308, 184, 50},
    {C::IDC_STRUCT_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 279, 308, 81, 50},
};

const SubMenuTemplate kCabinetMenuBar[] = {{"库柜结构", TreeNodeEditor::kMenuItems}};

}  // namespace

const DialogTemplate RSDA_CabinetSet::kTemplate{314, WS_CHILD, "宋体", 9, 0, 0, 411, 382, "",
                                                PackedItems<kCabinetItems>};
const MenuTemplate RSDA_CabinetSet::kMenu{281, kCabinetMenuBar};

const CodeTableSheet& RSDA_CabinetSet::PageSheet() {
    // Fields and save parameters are two independent orders and must not be aligned with each
    // other. The remark, for example, is the tenth field but the third save parameter. The save
    // sends fifteen parameters: the thirteen record values, then operator and mode.
    static const CodeTableSheet sheet{
        .tables = {{
            .word = "库柜",
            .loadCode = MSG_CABINET_LIST,
            .saveCode = MSG_CABINET_SAVE,
            .list = IDC_LIST,
            .fields = {CodeField::Text(IDC_ID, "库柜ID"), CodeField::Text(IDC_NAME, "库柜名称"),
                       CodeField::Flag(IDC_VALID, "标志"), CodeField::Date(IDC_USE_DATE, "使用时间"),
                       CodeField::Date(IDC_SCRAP_DATE, "报废时间"), CodeField::Text(IDC_MODEL, "型号"),
                       CodeField::Text(IDC_TYPE, "类型"), CodeField::Text(IDC_MAKER, "生产厂家"),
                       CodeField::Text(IDC_DEVICE, "设备编号"), CodeField::Text(IDC_REMARK, "备注"),
                       CodeField::Flag(IDC_LABEL, "标签"), CodeField::Flag(IDC_APPLIED, "应用"),
                       CodeField::Flag(IDC_ARCHIVE, "档案类")},
            .save = {SaveParam::Int(IDC_ID), SaveParam::Quote(IDC_NAME), SaveParam::Quote(IDC_REMARK),
                     SaveParam::Flag(IDC_VALID), SaveParam::Flag(IDC_LABEL), SaveParam::Flag(IDC_APPLIED),
                     SaveParam::Date(IDC_USE_DATE), SaveParam::Date(IDC_SCRAP_DATE), SaveParam::Quote(IDC_MODEL),
                     SaveParam::Quote(IDC_TYPE), SaveParam::Quote(IDC_MAKER), SaveParam::Quote(IDC_DEVICE),
                     SaveParam::Flag(IDC_ARCHIVE), SaveParam::Operator(), SaveParam::Mode()},
            .required = {IDC_ID},
            .saveButton = IDC_SAVE,
        }},
        .outlined = {IDC_ID, IDC_NAME, IDC_MODEL, IDC_TYPE, IDC_MAKER, IDC_DEVICE, IDC_REMARK},
    };
    return sheet;
}

// The editor takes m_tree by name here, so m_tree has to stay declared before m_editor in the
// class: members are constructed in declaration order. The callbacks capture this and use m_editor
// itself, which works because they run only after construction, when a menu command calls them.
RSDA_CabinetSet::RSDA_CabinetSet()
    : CodeTablePage(kTemplate, PageSheet()),
      m_editor(*this, m_tree,
               TreeNodeEditor::Setup{
                   .menu = &kMenu,
                   .codes = {MSG_MODIFY_NODE, MSG_INSERT_NODE, MSG_DELETE_NODE, MSG_NODE_UP, MSG_NODE_DOWN},
                   .insert =
                       [this](HTREEITEM item) {
                           // The text "64084" is the value of MSG_CABINET_CHOICES written out, so
                           // a change to that constant must be repeated here and in the modify
                           // callback.
                           const int chosen =
                               m_editor.ChooseFromServerList("插入 请选择插入的库柜名称", "库柜列表：", "64084");
                           // A result of -1 means no cabinet was chosen, and nothing is sent.
                           // Otherwise the node's item data tells the editor where to act and the
                           // chosen id tells it which cabinet to use.
                           if (chosen != -1) m_editor.InsertNode(int(m_tree.GetItemData(item)), chosen);
                       },
                   .modify =
                       [this](HTREEITEM item) {
                           const int chosen =
                               m_editor.ChooseFromServerList("修改 请选择新的库柜名称", "库柜列表：", "64084");
                           if (chosen != -1) m_editor.ModifyNode(int(m_tree.GetItemData(item)), chosen);
                       },
                   .reload = [this] { RefreshPage(); },
               }) {
    // The structure list is set up and framed; nothing fills it yet.
    AddList(m_structure, IDC_STRUCT_LIST, {.multiSelect = true});
    // The outlined ids come from the sheet rather than from a second list, so an edit added there
    // is picked up here too.
    SetLook({.paper = true, .outlined = PageSheet().outlined, .framed = {IDC_LIST, IDC_TREE, IDC_STRUCT_LIST}});
}

RSDA_CabinetSet::~RSDA_CabinetSet() = default;

// The ID edit and the tree are bound to their members before the base exchange runs. The path text
// follows it, and goes both ways: UpdateData(FALSE) shows m_path, UpdateData(TRUE) reads the
// control back into it.
void RSDA_CabinetSet::DoDataExchange(DataExchange& dx) {
    DDX_Control(dx, IDC_ID, m_idEdit);
    DDX_Control(dx, IDC_TREE, m_tree);
    CodeTablePage::DoDataExchange(dx);
    DDX_Text(dx, IDC_PATH, m_path);
}

BOOL RSDA_CabinetSet::OnInitDialog() {
    if (!CodeTablePage::OnInitDialog()) return FALSE;
    // The ID is saved as SaveParam::Int, so this edit must not take a decimal point.
    m_idEdit.m_allowPoint = 0;
    ShareAppImages({&m_tree});
    return TRUE;
}

// The tree's reply writes the record too: a re-showing keeps what the clerk typed there.
BOOL RSDA_CabinetSet::RefreshPage() {
    return DictRequests::RequestCabinetTree(this, DictRequests::kDefaultKind, DictRequests::Reply::kKeepsTyping);
}

void RSDA_CabinetSet::OnOtherReply(uint32_t code, const uint8_t* data, int length) {
    // Works as a range check over this page's codes, 64034 to 64114 with both ends included. A new
    // code outside it would be dropped here without reaching the tree branch or the editor, so the
    // bounds have to move with the constants.
    if (code < MSG_CABINET_LIST || code > MSG_DELETE_NODE) return;
    if (code == DictRequests::MSG_CABINET_TREE) {
        OnTreeReply(data, length);
        return;
    }
    m_editor.OnReply(code, data, length);
}

// Second step of showing the page. An empty answer leaves no root: the path then keeps its former
// text, but the cabinets are still loaded.
void RSDA_CabinetSet::OnTreeReply(const uint8_t* data, int length) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &m_tree);
    if (HTREEITEM root = m_tree.GetRootItem()) {
        m_tree.SelectItem(root);
        // The root keeps the text the server sent.
        m_path = m_tree.GetItemText(root);
        UpdateData(FALSE);
    }
    // Stands outside the root check on purpose of order: the table request goes out only once the
    // tree has been filled, and goes out even when the tree is empty.
    LoadTable(0);
}

BOOL RSDA_CabinetSet::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Only a right click on the tree is taken here; other notifications go to the base class,
    // which the code table relies on. A result of 0 lets the tree carry on with its default
    // handling of the click.
    if (header && id == IDC_TREE && header->code == NM_RCLICK) {
        if (result) *result = 0;
        m_editor.OnRightClick();
        return TRUE;
    }
    return CodeTablePage::OnNotify(id, header, result);
}

void RSDA_CabinetSet::OnSize(UINT type, int cx, int cy) {
    CodeTablePage::OnSize(type, cx, cy);
    // A size message can arrive while the window is still being created, or with a zero size when
    // it is minimized. Stretching has to wait until both controls exist and there is an area to
    // fill.
    if (cx <= 0 || cy <= 0 || !m_tree.IsCreated() || !m_structure.IsCreated()) return;
    // The tree and the list stand side by side: the tree ends at 88 + 184 = 272 and the list
    // begins at 279. The tree therefore passes false for the first direction, while the list takes
    // both.
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_STRUCT_LIST, true, true, cx, cy);
    Invalidate();
}
