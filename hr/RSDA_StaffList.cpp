/*
 * Drives the staff roster page: a department tree, a paged list, a browser pane for the selected
 * person and the right-click commands on the selected rows. RunCommand turns a menu command into a
 * dialog and then a request, whose answer OnReply routes by its code. Changes to several rows run
 * as a chain with one request per row, the next being sent when the answer to the last one
 * arrives. m_cursor is the state the chains share: the next row plus 1, or 0 when none is left. A
 * chain that runs out of rows reloads the first page.
 */
#include "RSDA_StaffList.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "Dlg_Choose.h"
#include "Dlg_Date.h"
#include "Dlg_Input.h"
#include "Dlg_MultiChoose.h"
#include "FileDialog.h"
#include "FilterBuilder.h"
#include "FtpTransfers.h"
#include "GbkText.h"
#include "HrFtpTicket.h"
#include "PopupMenu.h"
#include "RSDA_AssessReg.h"
#include "RSDA_FilterDlg.h"
#include "RSDA_RelatedList.h"
#include "RSDA_SalaryStd.h"
#include "ResultReader.h"
#include "ServerAddress.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"
#include "TreeClick.h"
#include "TreeFiller.h"

namespace {

// The department combo is the one item without WS_VISIBLE: it is filled from the MSG_DEPT_LIST
// answer but the template does not show it.
constexpr DlgItemTemplate kItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "人力资源->基本信息", WS_VISIBLE | SS_LEFT, 63, 50, 73, 8},
    {RSDA_StaffList::IDC_DEPTS, CtlKind::ComboBox, "", CBS_DROPDOWNLIST | WS_VSCROLL, 7, 7, 135, 217},
    {RSDA_StaffList::IDC_PATH, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL | ES_READONLY, 67, 69, 489, 12},
    {RSDA_StaffList::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 218, 100,
     339, 128},
    {RSDA_StaffList::IDC_TREE, CtlKind::TreeCtrl, "",
     WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS, 65, 83, 148, 177},
    {RSDA_StaffList::IDC_BROWSER, CtlKind::WebBrowser, "", WS_VISIBLE, 218, 234, 339, 145},
    {RSDA_StaffList::IDC_COUNT, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_RIGHT | ES_AUTOHSCROLL | ES_READONLY, 444, 87,
     112, 12},
    {RSDA_StaffList::IDC_FILTER, CtlKind::Button, "筛选", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 160, 47, 50, 14},
    {RSDA_StaffList::IDC_FIRST, CtlKind::Button, "|<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 218, 85, 17, 12},
    {RSDA_StaffList::IDC_PREV, CtlKind::Button, "<", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 240, 85, 17, 12},
    {RSDA_StaffList::IDC_NEXT, CtlKind::Button, ">", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 262, 85, 17, 12},
    {RSDA_StaffList::IDC_LAST, CtlKind::Button, ">|", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 284, 85, 17, 12},
};

using SL = RSDA_StaffList;

// Menu 279, one row selected.
const MenuItemTemplate kRosterBasicItems[] = {
    {SL::ID_NAME, "变更姓名"},      {SL::ID_SEX, "变更性别"},         {SL::ID_PHONE, "变更电话"},
    {SL::ID_MOBILE, "变更手机"},    {SL::ID_ICQ, "变更ICQ"},          {SL::ID_EMAIL, "变更EMAIL"},
    kMenuSeparator,                 {SL::ID_ID_CARD, "变更身份证"},   {SL::ID_IDENTITY, "变更身份"},
    {SL::ID_MARRIAGE, "变更婚姻状况"}, {SL::ID_COUNTRY, "变更国籍"},  {SL::ID_NATION, "变更民族"},
    {SL::ID_BIRTHDAY, "变更生日"},  {SL::ID_BIRTHPLACE, "变更籍贯"},  {SL::ID_ADDRESS, "变更家庭住址"},
    kMenuSeparator,                 {SL::ID_PHOTO, "变更照片"},
};
const MenuItemTemplate kRosterPartyItems[] = {{SL::ID_PARTY, "编辑"}};
const MenuItemTemplate kRosterWorkItems[] = {
    {SL::ID_POST, "变更岗位"}, {SL::ID_TRANSFER, "内部调动"}, {SL::ID_OUT_TRANSFER, "向外调动"}, kMenuSeparator,
    {SL::ID_STATE, "状态管理"}, kMenuSeparator,               {SL::ID_WORK_HISTORY, "工作履历"},
};
const MenuItemTemplate kRosterSalaryItems[] = {
    {SL::ID_SALARY_STD, "变更薪酬标准"}, {SL::ID_SALARY_STD_HISTORY, "编辑薪酬标准"}, {SL::ID_ADJUST, "本月薪酬调整"},
    kMenuSeparator,                      {SL::ID_SALARY_MAKE, "生成薪酬"},            {SL::ID_SALARY_DELETE, "删除薪酬"},
    {SL::ID_SALARY_EDIT, "编辑薪酬"},
};
const MenuItemTemplate kRosterAssessItems[] = {{SL::ID_ASSESS_DEPT, "考核所在部门"}, {SL::ID_ASSESS_PERSON, "考核个人"}};
const MenuItemTemplate kRosterInsuranceItems[] = {{SL::ID_INSURANCE, "编辑"}};
const MenuItemTemplate kRosterContractItems[] = {{SL::ID_CONTRACT, "编辑"}};
const MenuItemTemplate kRosterPositionItems[] = {{SL::ID_POSITIONS, "任职履历"}};
const MenuItemTemplate kRosterTitleItems[] = {{SL::ID_TITLES, "职称履历"}};
const MenuItemTemplate kRosterEducationItems[] = {{SL::ID_EDUCATION, "教育背景"}};
const MenuItemTemplate kRosterAwardItems[] = {{SL::ID_AWARDS, "奖惩履历"}};
const MenuItemTemplate kRosterTrainingItems[] = {{SL::ID_TRAINING, "编辑"}};
const MenuItemTemplate kRosterRetireItems[] = {{SL::ID_RETIREMENT, "编辑"}};
const MenuItemTemplate kRosterDeathItems[] = {{SL::ID_DEATH, "过世登记"}};
const MenuItemTemplate kRosterFamilyItems[] = {{SL::ID_FAMILY, "编辑"}};
const MenuItemTemplate kRosterLockItems[] = {{SL::ID_LOCK, "锁定"}, {SL::ID_UNLOCK, "解锁"}};
const MenuItemTemplate kRosterContactItems[] = {{SL::ID_QQ, "ICQ通信"}, {SL::ID_MAIL, "发送电子邮件"}};

const SubMenuTemplate kRosterBasic{"基本信息修改", kRosterBasicItems};
const SubMenuTemplate kRosterParty{"政治履历", kRosterPartyItems};
const SubMenuTemplate kRosterWork{"工作管理", kRosterWorkItems};
const SubMenuTemplate kRosterSalary{"薪酬管理", kRosterSalaryItems};
const SubMenuTemplate kRosterAssess{"日常考核", kRosterAssessItems};
const SubMenuTemplate kRosterInsurance{"劳动保障", kRosterInsuranceItems};
const SubMenuTemplate kRosterContract{"合同管理", kRosterContractItems};
const SubMenuTemplate kRosterPosition{"职务管理", kRosterPositionItems};
const SubMenuTemplate kRosterTitle{"职称管理", kRosterTitleItems};
const SubMenuTemplate kRosterEducation{"学历管理", kRosterEducationItems};
const SubMenuTemplate kRosterAward{"奖惩管理", kRosterAwardItems};
const SubMenuTemplate kRosterTraining{"培训管理", kRosterTrainingItems};
const SubMenuTemplate kRosterRetire{"离退履历", kRosterRetireItems};
const SubMenuTemplate kRosterDeath{"过世管理", kRosterDeathItems};
const SubMenuTemplate kRosterFamily{"家庭成员", kRosterFamilyItems};
// Used by both menus, the one for a single row and the one for several.
const SubMenuTemplate kRosterLock{"锁定管理", kRosterLockItems};
const SubMenuTemplate kRosterContact{"通讯", kRosterContactItems};

const MenuItemTemplate kRosterOneRowItems[] = {
    {SL::ID_DETAILS, "详情"},       kMenuSeparator,
    MenuSubItem(kRosterBasic),      MenuSubItem(kRosterParty),     MenuSubItem(kRosterWork),
    MenuSubItem(kRosterSalary),     MenuSubItem(kRosterAssess),    MenuSubItem(kRosterInsurance),
    MenuSubItem(kRosterContract),   MenuSubItem(kRosterPosition),  MenuSubItem(kRosterTitle),
    MenuSubItem(kRosterEducation),  MenuSubItem(kRosterAward),     MenuSubItem(kRosterTraining),
    MenuSubItem(kRosterRetire),     MenuSubItem(kRosterDeath),     MenuSubItem(kRosterFamily),
    MenuSubItem(kRosterLock),       kMenuSeparator,                MenuSubItem(kRosterContact),
};
const SubMenuTemplate kRosterOneRowBar[] = {{"列表单选右击", kRosterOneRowItems}};

// Menu 280, several rows (or none) selected.
const MenuItemTemplate kRosterManyBasicItems[] = {
    {SL::ID_SEX, "变更性别"}, kMenuSeparator, {SL::ID_IDENTITY, "变更身份"}, {SL::ID_MARRIAGE, "变更婚姻状况"},
    {SL::ID_COUNTRY, "变更国籍"}, {SL::ID_NATION, "变更民族"},
};
const MenuItemTemplate kRosterManyWorkItems[] = {
    {SL::ID_POST, "变更岗位"}, {SL::ID_TRANSFER, "内部调动"}, kMenuSeparator, {SL::ID_STATE, "状态管理"}};
const MenuItemTemplate kRosterManySalaryItems[] = {
    {SL::ID_SALARY_STD, "变更薪酬标准"}, kMenuSeparator, {SL::ID_SALARY_MAKE, "生成薪酬"}, {SL::ID_SALARY_DELETE, "删除薪酬"}};
const SubMenuTemplate kRosterManyBasic{"基本信息修改", kRosterManyBasicItems};
const SubMenuTemplate kRosterManyWork{"工作管理", kRosterManyWorkItems};
const SubMenuTemplate kRosterManySalary{"薪酬管理", kRosterManySalaryItems};
const MenuItemTemplate kRosterManyRowsItems[] = {
    MenuSubItem(kRosterManyBasic), MenuSubItem(kRosterManyWork), MenuSubItem(kRosterManySalary), MenuSubItem(kRosterLock)};
const SubMenuTemplate kRosterManyRowsBar[] = {{"列表单选右击", kRosterManyRowsItems}};

// The one-row text edits: prompt, code, field.
struct RosterTextEdit {
    UINT command;
    const char* prompt;
    // OnReply must pass this code to OnEditResult, or the user gets no message and the list no
    // reload after the edit.
    uint32_t code;
    // Goes out as the last parameter of EditBlock and tells the server which value to change, such
    // as 1 for the mobile number and 2 for the phone.
    int field;
};
// RunCommand searches this table first, so a command listed here does not reach the choices, the
// switch or the histories.
const RosterTextEdit kRosterTextEdits[] = {
    {SL::ID_NAME, "变更姓名  请输入新的姓名：", SL::MSG_EDIT, 3},
    {SL::ID_MOBILE, "变更手机号码  请输入新的手机号码：", SL::MSG_EDIT, 1},
    {SL::ID_PHONE, "变更电话号码  请输入新的电话号码：", SL::MSG_EDIT, 2},
    {SL::ID_ICQ, "变更ICQ  请输入新的ICQ：", SL::MSG_EDIT, 6},
    {SL::ID_EMAIL, "变更EMAIL  请输入新的EMAIL：", SL::MSG_EDIT, 7},
    {SL::ID_ID_CARD, "变更身份证  请输入新的身份证：", SL::MSG_EDIT, 8},
    {SL::ID_BIRTHPLACE, "变更籍贯  请输入新的籍贯：", SL::MSG_EDIT, 15},
    {SL::ID_ADDRESS, "变更家庭住址  请输入新的家庭住址：", SL::MSG_EDIT, 16},
    {SL::ID_OUT_TRANSFER, "向外调动 请输入向外调动目标：", SL::MSG_OUT_TRANSFER, 18},
};

// The chosen values, chained over the selected rows.
struct RosterChoice {
    UINT command;
    const char* title;
    const char* label;
    // The request code with which Dlg_MultiChoose fetches the values to choose from; it is handed
    // over as decimal text.
    uint32_t dictionary;
    // Must be a code that OnReply passes to OnChainResult. With another one the chain would stop
    // after its first row.
    uint32_t code;
    int field;
};
const RosterChoice kRosterChoices[] = {
    {SL::ID_IDENTITY, "变更身份 请选择新的身份", "身份列表：", 63034, SL::MSG_CHAIN, 10},
    {SL::ID_MARRIAGE, "变更婚姻状况 请选择新的婚姻状况", "婚姻状况列表：", 63044, SL::MSG_CHAIN, 11},
    {SL::ID_COUNTRY, "变更国籍 请选择新的国籍", "国家列表：", 63054, SL::MSG_CHAIN, 12},
    {SL::ID_NATION, "变更民族 请选择新的民族", "民族列表：", 63064, SL::MSG_CHAIN, 13},
    {SL::ID_STATE, "状态管理 请选择新的状态", "状态列表：", 63274, SL::MSG_STATE_CHAIN, 19},
    {SL::ID_POST, "变更岗位 请选择新的岗位", "岗位列表：", 63744, SL::MSG_POST_CHAIN, 27},
    {SL::ID_SALARY_STD, "变更薪酬标准 请选择新的标准", "薪酬标准列表：", 63844, SL::MSG_SALARY_STD_CHAIN, 29},
};

// The history lists: title, kind text (none: empty), codes, editable columns and column types.
struct RosterHistory {
    UINT command;
    const char* title;
    const char* kindText;
    // In the order load, add, remove, save, which need not be ascending: the titles load with
    // 63344 and add with 63304.
    RSDA_RelatedList::Codes codes;
    int firstEditable;
    int lastEditable;
    // An initializer_list only refers to its elements. They live as long as the table because it
    // is a static object initialized with braces; a list assigned later from a temporary would
    // dangle.
    std::initializer_list<int> dates;
    std::initializer_list<int> texts;
    std::initializer_list<int> integers;
    std::initializer_list<int> amounts;
    std::initializer_list<int> decimals;
};
// A column named in no type list stays kNotSaved and is left out of the saved row. The type lists
// may go beyond the editable columns: a contract is edited in 2 to 5 but also saves 6, 7 and 8,
// which describe its file. The kind text of ID_SALARY_EDIT is empty because EditMonthSalary passes
// the month in its place.
const RosterHistory kRosterHistories[] = {
    {SL::ID_PARTY, "政治履历->编辑", "", {63184, 63194, 63204, 63214}, 2, 9, {2, 3, 7}, {4, 5, 6, 8, 9}, {}, {}, {}},
    {SL::ID_WORK_HISTORY, "工作管理->工作履历", "工作履历", {63224, 63234, 63244, 63254}, 2, 5, {2, 3}, {4, 5}, {}, {}, {}},
    {SL::ID_POSITIONS, "职务管理->职务履历", "职务履历", {63144, 63154, 63164, 63174}, 2, 7, {2, 3}, {4, 5, 6, 7}, {}, {}, {}},
    {SL::ID_TITLES, "职称管理->职称履历", "职称履历", {63344, 63304, 63314, 63324}, 2, 11, {2, 3, 9},
     {4, 5, 6, 7, 8, 10, 11}, {}, {}, {}},
    {SL::ID_EDUCATION, "学历管理->教育背景", "教育背景", {63404, 63374, 63384, 63394}, 2, 10, {2, 3},
     {4, 5, 6, 7, 8, 9, 10}, {}, {}, {}},
    {SL::ID_AWARDS, "奖惩管理->奖惩履历", "奖惩履历", {63464, 63434, 63444, 63454}, 2, 7, {2, 3}, {4, 5, 6, 7}, {}, {}, {}},
    {SL::ID_TRAINING, "培训管理->培训履历", "培训履历", {63474, 63484, 63494, 63504}, 2, 5, {2, 3}, {4, 5}, {}, {}, {}},
    {SL::ID_RETIREMENT, "离退管理->离退履历", "离退履历", {63514, 63524, 63534, 63544}, 2, 5, {2, 3}, {4, 5}, {}, {}, {}},
    {SL::ID_FAMILY, "家庭成员->编辑", "家庭成员", {63564, 63574, 63584, 63594}, 1, 3, {}, {1, 2, 3}, {}, {}, {}},
    {SL::ID_CONTRACT, "合同管理->合同履历", "合同履历", {63624, 63634, 63644, 63654}, 2, 5, {2, 3}, {4, 5, 6, 8}, {7}, {}, {}},
    {SL::ID_INSURANCE, "劳动保障->编辑", "劳动保障", {63864, 63874, 63884, 63894}, 2, 8, {2, 3}, {4, 8}, {}, {5, 7}, {6}},
    {SL::ID_SALARY_STD_HISTORY, "薪酬管理->薪酬编辑", "薪酬编辑", {64124, 64134, 64144, 64154}, 2, 5, {}, {2, 4, 5}, {},
     {3}, {}},
    {SL::ID_SALARY_EDIT, "薪酬管理->薪酬编辑", "", {66914, 66884, 66894, 66904}, 3, 5, {}, {3, 5}, {}, {4}, {}},
};

QByteArray RosterText(const char* utf8) { return GbkText::FromUtf8(utf8); }

// Gives midnight of the day without zero padding: 5 March 2024 becomes "2024-3-5 0:0:0". The
// result is not quoted; EditBlock does that for the edits.
QByteArray DayText(const QDate& d) { return QString::asprintf("%d-%d-%d 0:0:0", d.year(), d.month(), d.day()).toLatin1(); }

}  // namespace

const MenuTemplate RSDA_StaffList::kOneRowMenu{279, kRosterOneRowBar};
const MenuTemplate RSDA_StaffList::kManyRowsMenu{280, kRosterManyRowsBar};

// The list is built on the first call and shared afterwards, so the returned reference stays
// valid. The page base receives the function itself through the Setup.
const QList<const char*>& RSDA_StaffList::FilterCaptions() {
    static const QList<const char*> captions = {
        "姓名", "性别", "电话",     "手机",     "ICQ",      "EMAIL",    "身份证",   "党派",     "身份",
        "婚姻状况", "国籍", "民族", "出生日期", "籍贯",     "家庭住址", "状态",     "职务",     "职务等级",
        "职称", "职称等级", "职称专业", "职称类别", "学历", "学历等级", "学历专业", "学历类别", "岗位"};
    return captions;
}

const DialogTemplate RSDA_StaffList::kTemplate{273, WS_CHILD, "宋体", 9, 0, 0, 574, 395, "", PackedItems<kItems>};

// Multiple selection is what the chained edits rest on: StartCursor and TakeCursorRow walk the
// selected rows, and the menu is picked by their number.
RSDA_StaffList::RSDA_StaffList()
    : KeysetTreePage(kTemplate,
                     Setup{.pager = {MSG_STAFF_PAGE, kCountFormat, kMaxPageBody},
                           .buildFilter = BuildStaffFilter,
                           .filterCaptions = FilterCaptions,
                           .filterTitle = "请输入筛选条件：",
                           .paneId = IDC_BROWSER},
                     {.multiSelect = true}) {
    SetLook({.paper = true, .framed = {IDC_LIST, IDC_TREE}});
}

RSDA_StaffList::~RSDA_StaffList() = default;

void RSDA_StaffList::DoDataExchange(DataExchange& dx) {
    KeysetTreePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_DEPTS, m_depts);
    DDX_Control(dx, IDC_BROWSER, m_browser);
}

BOOL RSDA_StaffList::OnInitDialog() {
    if (!KeysetTreePage::OnInitDialog()) return FALSE;
    ShareAppImages({&m_tree});
    return TRUE;
}

// Asks for the tree alone. The department list follows from OnDeptTreeReply, so the two requests
// go out one after the other.
BOOL RSDA_StaffList::RefreshPage() { return DictRequests::RequestDeptTree(this); }

// Codes that share an answer format share a handler. The chain and salary handlers also get the
// code, since they send the next step with it. The transfer has a handler of its own because its
// answer brings back a department, not a field. An unknown code is ignored.
void RSDA_StaffList::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_DEPT_TREE:
        OnDeptTreeReply(data, length);
        break;
    case MSG_DEPT_LIST:
        ResultReader::FillComboFromResult(data, length, &m_depts, &m_scratch);
        break;
    case MSG_STAFF_PAGE:
        OnListPageReply(data, length);
        break;
    case MSG_STAFF_DETAIL:
        OnDetailReply(data, length);
        break;
    case MSG_TRANSFER:
        OnTransferResult(data, length);
        break;
    case MSG_EDIT:
    case MSG_OUT_TRANSFER:
    case MSG_DEATH:
    case MSG_LOCK:
    case MSG_UNLOCK:
        OnEditResult(data, length);
        break;
    case MSG_CHAIN:
    case MSG_STATE_CHAIN:
    case MSG_POST_CHAIN:
    case MSG_SALARY_STD_CHAIN:
        OnChainResult(data, length, code);
        break;
    case MSG_PHOTO_TICKET:
        OnPhotoTicket(data, length);
        break;
    case MSG_DETAILS:
        OnDetailsReply(data, length);
        break;
    case MSG_QQ:
        OnContactReply(data, length, true);
        break;
    case MSG_EMAIL:
        OnContactReply(data, length, false);
        break;
    case MSG_SALARY_MAKE:
    case MSG_SALARY_DELETE:
        OnSalaryResult(data, length, code);
        break;
    default:
        break;
    }
}

void RSDA_StaffList::OnDeptTreeReply(const uint8_t* data, int length) {
    OnTreeReply(data, length);
    SendSimple(MSG_DEPT_LIST);
}

void RSDA_StaffList::OnDetailReply(const uint8_t* data, int length) {
    // The row selected when the answer arrives.
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    // With no row selected any more there is no id to show a page for, so the answer is dropped.
    if (row < 0) return;
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) return;
    // Cell 0 is the page address, and the record id of the row is appended to it: id 42 adds
    // "?p1=42".
    m_browser.Navigate(cells[0] + "?p1=" + QByteArray::number(int(m_list.GetItemData(row))));
}

// The request does not name the row. OnDetailReply adds the id once the page address has arrived.
void RSDA_StaffList::OnListClick() {
    UpdateData(TRUE);
    SendSimple(MSG_STAFF_DETAIL);
}

BOOL RSDA_StaffList::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // The header is read below, so a null one is left to the base class.
    if (!header) return KeysetTreePage::OnNotify(id, header, result);
    if (id == IDC_LIST && header->code == NM_CLICK) {
        OnListClick();
    } else if (id == IDC_LIST && header->code == NM_RCLICK) {
        OnListRightClick();
    } else {
        return KeysetTreePage::OnNotify(id, header, result);
    }
    if (result) *result = 0;
    return TRUE;
}

void RSDA_StaffList::OnSize(UINT type, int cx, int cy) {
    KeysetTreePage::OnSize(type, cx, cy);
    // A size message can arrive before the controls exist, and a minimized window reports a size
    // of zero; neither gives a usable layout.
    if (cx <= 0 || cy <= 0 || !m_tree.IsCreated() || !m_list.IsCreated() || !m_browser.IsCreated()) return;
    // The tree grows in height, the list and the path in width, and the browser in both, so it
    // takes up the room left at the bottom right.
    StretchToMargins(IDC_TREE, false, true, cx, cy);
    StretchToMargins(IDC_LIST, true, false, cx, cy);
    StretchToMargins(IDC_PATH, true, false, cx, cy);
    StretchToMargins(IDC_BROWSER, true, true, cx, cy);
    // The count keeps its width, its right edge on the margin.
    if (Wnd* count = GetDlgItem(IDC_COUNT)) {
        const Rect heading = SkinDialog::ChildRect(*this, kHeadingId);
        const Rect r = SkinDialog::ChildRect(*this, IDC_COUNT);
        // The heading's left edge serves as the margin: with a client width of 1000, a heading at
        // 95 and a count 168 wide, the count starts at 737 and ends at 905, which is 95 from the
        // right.
        count->MoveWindow(cx - heading.left - r.Width(), r.top, r.Width(), r.Height(), FALSE);
    }
    Invalidate();
}

// --- actions ------------------------------------------------------------------------------

void RSDA_StaffList::OnListRightClick() {
    Point cursor;
    GetCursorPos(&cursor);
    // The hit test needs the point in list coordinates, while the menu below needs it in screen
    // coordinates, so both are kept.
    Point inList = cursor;
    m_list.ScreenToClient(&inList);
    if (m_list.HitTest(inList) < 0) return;
    const MenuTemplate& tpl = m_list.GetSelectedCount() == 1 ? kOneRowMenu : kManyRowsMenu;
    UINT command = 0;
    {
        // The braces end the hold together with the menu, before RunCommand opens dialogs that run
        // under a hold of their own.
        ModalFlagHold hold;
        command = Menu::TrackSubMenu(tpl, 0, cursor.x, cursor.y, this);
    }
    if (command) RunCommand(command);
}

// Tries the text edits, then the choices, then the switch, and leaves the rest to OpenHistory.
// When a text, choice, date or sex prompt is cancelled, nothing is sent.
void RSDA_StaffList::RunCommand(UINT command) {
    for (const RosterTextEdit& e : kRosterTextEdits) {
        if (e.command != command) continue;
        QByteArray text;
        if (InputText(e.prompt, &text)) SendRowEdit(e.code, text, 0, e.field);
        return;
    }
    for (const RosterChoice& c : kRosterChoices) {
        if (c.command != command) continue;
        int id = -1;
        QByteArray text;
        if (!ChooseValue(c.title, c.label, c.dictionary, &id, &text)) return;
        // The salary standard travels with its name; the others with an empty text.
        if (command != ID_SALARY_STD) text.clear();
        // The cursor is set after the dialog has closed, so the chain starts from the selection as
        // it is then. With no row selected nothing is sent.
        if (StartCursor()) SendChainedEdit(c.code, text, id, c.field);
        return;
    }
    switch (command) {
    case ID_BIRTHDAY: {
        QByteArray text;
        if (InputDate("变更出生日期  请输入新的出生日期：", &text)) SendRowEdit(MSG_EDIT, text, 0, 14);
        return;
    }
    case ID_SEX: {
        const int sex = ChooseSex();
        if (sex >= 0 && StartCursor()) SendChainedEdit(MSG_CHAIN, QByteArray(), sex, 5);
        return;
    }
    case ID_TRANSFER: StartTransfer(); return;
    case ID_PHOTO: RequestPhotoTicket(); return;
    case ID_DEATH: RegisterDeath(); return;
    case ID_LOCK: SetLock(true); return;
    case ID_UNLOCK: SetLock(false); return;
    case ID_DETAILS: SendSimple(MSG_DETAILS); return;
    case ID_QQ: RequestContact(MSG_QQ); return;
    case ID_MAIL: RequestContact(MSG_EMAIL); return;
    case ID_SALARY_EDIT: EditMonthSalary(); return;
    case ID_ADJUST: OpenSalaryAdjust(); return;
    case ID_ASSESS_DEPT: OpenAssessment(0); return;
    case ID_ASSESS_PERSON: OpenAssessment(1); return;
    case ID_SALARY_MAKE: StartSalaryRun(true); return;
    case ID_SALARY_DELETE: StartSalaryRun(false); return;
    default: OpenHistory(command); return;
    }
}

BOOL RSDA_StaffList::InputText(const char* prompt, QByteArray* text) {
    Dlg_Input dlg(this);
    dlg.m_prompt = RosterText(prompt);
    if (RunModal(dlg) != IDOK) {
        text->clear();
        return FALSE;
    }
    *text = dlg.m_value;
    return TRUE;
}

// Starts at 1 January 1970 and keeps only the day of the chosen date. On cancel *text is left as
// it was, whereas InputText clears it.
BOOL RSDA_StaffList::InputDate(const char* title, QByteArray* text) {
    Dlg_Date dlg(this);
    dlg.m_title = RosterText(title);
    dlg.m_date = QDateTime(QDate(1970, 1, 1), QTime(0, 0));
    if (RunModal(dlg) != IDOK) return FALSE;
    *text = DayText(dlg.m_date.date());
    return TRUE;
}

// Returns 1 for male, 0 for female and -1 on cancel. As 0 is a real choice, callers must test for
// a negative value.
int RSDA_StaffList::ChooseSex() {
    Dlg_Choose dlg(this);
    dlg.m_prompt = RosterText("变更性别 请选择新的性别:");
    dlg.m_mode = 1;
    dlg.m_presetId = 1;
    dlg.SetChoice(RosterText("男"), 1);
    dlg.SetChoice(RosterText("女"), 0);
    if (RunModal(dlg) != IDOK) return -1;
    return dlg.m_chosenId;
}

// m_codes works in both directions: it goes in with the dictionary's request code, such as 63034,
// and comes back with the id of the chosen value. "-1" means that nothing was chosen. *id and
// *text are set only when the result is true.
bool RSDA_StaffList::ChooseValue(const char* title, const char* label, uint32_t dictionary, int* id,
                                 QByteArray* text) {
    Dlg_MultiChoose dlg(this);
    dlg.m_title = RosterText(title);
    dlg.m_labels = {RosterText(label)};
    dlg.m_codes = {QByteArray::number(dictionary)};
    dlg.m_kind = 2;
    if (RunModal(dlg) != IDOK || dlg.m_codes.isEmpty() || dlg.m_codes[0] == "-1") return false;
    *id = CRuntime::Atoi(dlg.m_codes[0]);
    *text = dlg.m_firstText;
    return true;
}

int RSDA_StaffList::FirstSelectedRow() const { return m_list.GetNextItem(-1, LVNI_SELECTED); }

// Points the cursor at the first selected row. The row is stored plus 1, so row 0 gives 1 and 0 is
// free to mean that no row is left. Returns false when nothing is selected.
bool RSDA_StaffList::StartCursor() {
    const int first = FirstSelectedRow();
    m_cursor = first >= 0 ? first + 1 : 0;
    return first >= 0;
}

// Returns the row the cursor stands on and moves the cursor to the next selected one. With rows 2
// and 5 selected the cursor starts at 3; the first call returns 2 and leaves 6, the second returns
// 5 and leaves 0, the third returns -1.
int RSDA_StaffList::TakeCursorRow() {
    if (m_cursor <= 0) return -1;
    const int row = m_cursor - 1;
    // The list may have been refilled with fewer rows since the last step. A cursor past its end
    // finishes the chain instead of reading a row that is gone.
    if (row >= m_list.GetItemCount()) {
        m_cursor = 0;
        return -1;
    }
    // The selection is read afresh at each step, so a row deselected while the chain is running is
    // passed over.
    const int next = m_list.GetNextItem(row, LVNI_SELECTED);
    m_cursor = next >= 0 ? next + 1 : 0;
    return row;
}

// Lays out the five parameters of an edit: record id, text, number, employee, field. The text is
// quoted here, so callers pass it raw. Setting identity 7 for record 42 sends 42 first, 7 as the
// number and 10 as the field. The row must exist, as its item data is read without a check.
RequestBlock RSDA_StaffList::EditBlock(uint32_t code, int row, const QByteArray& text, int number, int field) const {
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(int(m_list.GetItemData(row))));
    block.AddParam(" " + SqlQuoteLong(text));
    block.AddParam(" " + QByteArray::number(number));
    block.AddParam(" " + EmployeeText());
    block.AddParam(" " + QByteArray::number(field));
    return block;
}

// Edits the first selected row alone, and returns FALSE when there is none. The answers to its
// codes go to OnEditResult, which sends no further step.
BOOL RSDA_StaffList::SendRowEdit(uint32_t code, const QByteArray& text, int number, int field) {
    UpdateData(TRUE);
    const int row = FirstSelectedRow();
    if (row < 0) return FALSE;
    const int next = m_list.GetNextItem(row, LVNI_SELECTED);
    m_cursor = next >= 0 ? next + 1 : 0;
    return Send(EditBlock(code, row, text, number, field));
}

// Sends the edit for the next row of the chain. Running out of rows is the normal end and not a
// failure, so it returns TRUE; NextChainRow has by then asked for the first page.
BOOL RSDA_StaffList::SendChainedEdit(uint32_t code, const QByteArray& text, int number, int field) {
    const int row = NextChainRow();
    if (row < 0) return TRUE;
    return Send(EditBlock(code, row, text, number, field));
}

void RSDA_StaffList::ShowUnknownError() { ShowMessage(RosterText("异常"), RosterText("  未知错误.")); }

// A missing row is an unknown error and a negative result is a refusal with the server's own title
// and text. Zero counts as success here, unlike in the rule register, where it is a refusal. Only
// success reloads the list.
void RSDA_StaffList::OnEditResult(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!answer.hasRow) {
        ShowUnknownError();
        return;
    }
    if (answer.result < 0) {
        ShowMessage(answer.title, answer.text);
        return;
    }
    ShowMessage(RosterText("成功"), RosterText("  修改成功."));
    OnFirstPage();
}

// Takes the next row for a chain step. When none is left it reloads the first page, which is how a
// finished chain shows its changes; the caller then just stops.
int RSDA_StaffList::NextChainRow() {
    UpdateData(TRUE);
    const int row = TakeCursorRow();
    if (row < 0) OnFirstPage();
    return row;
}

// Decides whether a chain may send its next step. On a missing row or a refusal the cursor is
// cleared, so the remaining rows are not touched, while the rows already done are not reverted.
// reloadOnRefusal makes the list show those earlier changes.
bool RSDA_StaffList::ChainGoesOn(const OutcomeRow& answer, bool reloadOnRefusal) {
    if (!answer.hasRow) {
        m_cursor = 0;
        ShowUnknownError();
        return false;
    }
    if (answer.result < 0) {
        m_cursor = 0;
        ShowMessage(answer.title, answer.text);
        if (reloadOnRefusal) OnFirstPage();
        return false;
    }
    return true;
}

// The page does not store what is being changed; each answer brings it back. The title holds the
// text, the text holds the number and the result holds the field. After a step that set identity 7
// the result is 10 and the text "7", and the next row gets the same edit. A negative result cannot
// be a field, so it can serve as the refusal.
void RSDA_StaffList::OnChainResult(const uint8_t* data, int length, uint32_t code) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!ChainGoesOn(answer, true)) return;
    // The server echoes the field, text and number of the step it made.
    SendChainedEdit(code, answer.title, CRuntime::Atoi(answer.text), answer.result);
}

// The department list request serves as the dictionary here. Only the id is used; the name is
// fetched because ChooseValue returns both.
void RSDA_StaffList::StartTransfer() {
    int department = -1;
    QByteArray name;
    if (!ChooseValue("人事档案  内部调动 请选择调动目的地：", "部门列表：", MSG_DEPT_LIST, &department, &name)) return;
    if (StartCursor()) SendTransferStep(department);
}

// Has its own parameter layout instead of EditBlock's: record id, target department, employee, a
// fixed text and "1". The text is written with its quotes because it does not pass through
// SqlQuote.
BOOL RSDA_StaffList::SendTransferStep(int department) {
    const int row = NextChainRow();
    if (row < 0) return TRUE;
    RequestBlock block = Request(MSG_TRANSFER);
    block.AddParam(QByteArray::number(int(m_list.GetItemData(row))));
    block.AddParam(QByteArray::number(department));
    block.AddParam(EmployeeText());
    block.AddParam(RosterText("'内部调动'"));
    block.AddParam("1");
    return Send(block);
}

// The result of a successful step is the department id, which is all the next step needs. A
// refusal is shown without reloading the list.
void RSDA_StaffList::OnTransferResult(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!ChainGoesOn(answer, false)) return;
    SendTransferStep(answer.result);
}

// First of three steps: fetch an FTP ticket, upload the chosen file in OnPhotoTicket, then send an
// ordinary edit that names the file.
void RSDA_StaffList::RequestPhotoTicket() {
    UpdateData(TRUE);
    Send(Request(MSG_PHOTO_TICKET).AddParam(" 1"));
}

void RSDA_StaffList::OnPhotoTicket(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        ShowUnknownError();
        return;
    }
    const std::optional<HrFtpTicket> ticket = HrFtpTicket::FromCells(cells);
    if (!ticket) {
        // Without a ticket, cells 1 and 2 carry the server's title and text; value() gives an
        // empty text where the row is shorter.
        ShowMessage(cells.value(1), cells.value(2));
        return;
    }
    // The name on the server comes from the ticket and not from the picked file, so the local file
    // name plays no part.
    const QByteArray serverName = ticket->name + ".jpg";
    FileDialog pick(TRUE, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, RosterText("图片文件 (*.jpg)|*.jpg||"), this);
    if (RunModal(pick) != IDOK) return;
    const int done = FtpTransfers::TransferFile(ticket->user, ticket->password, ticket->host, ticket->port,
                                                ticket->folder, serverName, pick.GetPathName(),
                                                RosterText("人事档案->照片上传 "), 0);
    if (done != IDOK) {
        ShowMessage(RosterText("失败"), RosterText("  照片上传失败"));
        return;
    }
    // Sent only after a successful upload, so the record is not pointed at a file that failed to
    // arrive. The name travels as the text and the ticket's stored value as the number, under
    // field 17.
    SendRowEdit(MSG_EDIT, serverName, CRuntime::Atoi(ticket->stored), 17);
}

// The record id travels twice, as the first parameter that EditBlock writes and again as the
// number. The picker starts at the current time, but only the day is sent.
void RSDA_StaffList::RegisterDeath() {
    Dlg_Date dlg(this);
    dlg.m_title = RosterText("过世登记  请输入过世日期：");
    dlg.m_date = Clock::Now();
    if (RunModal(dlg) != IDOK) return;
    const int row = FirstSelectedRow();
    if (row < 0) return;
    SendRowEdit(MSG_DEATH, DayText(dlg.m_date.date()), int(m_list.GetItemData(row)), 24);
}

// Locking and unlocking differ in the request code and in the field, 25 or 26. The reason is sent
// as the edit's text.
void RSDA_StaffList::SetLock(bool lock) {
    QByteArray reason;
    if (!InputText(lock ? "锁定  请说明锁定原因：" : "解锁  请说明解锁原因：", &reason)) return;
    if (FirstSelectedRow() < 0) return;
    SendRowEdit(lock ? MSG_LOCK : MSG_UNLOCK, reason, 0, lock ? 25 : 26);
}

// Works like OnDetailReply, but the address is in the text of an outcome row that can also be a
// refusal, and the page opens through ServerAddress instead of in the browser pane.
void RSDA_StaffList::OnDetailsReply(const uint8_t* data, int length) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!answer.hasRow) {
        ShowUnknownError();
        return;
    }
    if (answer.result < 0) {
        ShowMessage(answer.title, answer.text);
        return;
    }
    // The answer does not name the person, so the id comes from the row selected now. Without one
    // nothing is opened.
    const int row = FirstSelectedRow();
    if (row < 0) return;
    ServerAddress::Open(answer.text + "?p1=" + QByteArray::number(int(m_list.GetItemData(row))), this);
}

// Sends just the record id. The code decides whether OnReply treats the answer as a chat number or
// a mail address.
void RSDA_StaffList::RequestContact(uint32_t code) {
    UpdateData(TRUE);
    const int row = FirstSelectedRow();
    if (row < 0) return;
    Send(Request(code).AddParam(QByteArray::number(int(m_list.GetItemData(row)))));
}

void RSDA_StaffList::OnContactReply(const uint8_t* data, int length, bool qq) {
    const OutcomeRow answer = ReadOutcome(data, length);
    const QByteArray missing = RosterText(qq ? "  该员工没有留下QQ号码." : "  该员工没有留下Email.");
    // No row means that the person has left no contact, so the user is told that and not shown an
    // unknown error.
    if (!answer.hasRow) {
        ShowMessage(RosterText("信息不全"), missing);
        return;
    }
    if (!qq) {
        ServerAddress::OpenLink(ServerAddress::MailLink(answer.text, RosterText("员工通讯:")));
        return;
    }
    // Only a number goes into the chat link.
    for (char c : answer.text) {
        // One character that is not a digit is enough to refuse the number: "12a4" gives the same
        // message as a missing one.
        if (c < '0' || c > '9') {
            ShowMessage(RosterText("信息不全"), missing);
            return;
        }
    }
    ServerAddress::OpenLink(ServerAddress::ChatLink(answer.text));
}

// --- histories, salary and assessment -----------------------------------------------------

namespace {

// Opens a history list for the row; `kindText` replaces the table's where it is given.
void RunHistory(const RosterHistory& h, int ownerId, const QByteArray* kindText) {
    RSDA_RelatedList dlg;
    dlg.m_ownerId = ownerId;
    dlg.m_kind = 2;
    dlg.m_title = RosterText(h.title);
    dlg.m_kindText = kindText ? *kindText : RosterText(h.kindText);
    dlg.m_codes = h.codes;
    // The remaining settings come from the table row and must be in place before the dialog runs,
    // since it works from these public members.
    dlg.SetEditable(h.firstEditable, h.lastEditable);
    dlg.SetType(RSDA_RelatedList::kDate, h.dates);
    dlg.SetType(RSDA_RelatedList::kText, h.texts);
    dlg.SetType(RSDA_RelatedList::kInteger, h.integers);
    dlg.SetType(RSDA_RelatedList::kAmount, h.amounts);
    dlg.SetType(RSDA_RelatedList::kDecimal, h.decimals);
    if (h.command == SL::ID_CONTRACT) {
        // The contracts carry their files.
        dlg.m_uploadCode = 63664;
        dlg.m_downloadCode = 63674;
        dlg.m_showUpload = 1;
        dlg.m_showDownload = 1;
        // These columns match the contract row of the table, where 6 and 8 are saved as text and 7
        // as an integer. A change here needs the same change there, or the file's values would not
        // be saved with the row.
        dlg.m_fileNameColumn = 6;
        dlg.m_ticketValueColumn = 7;
        dlg.m_serverNameColumn = 8;
    }
    ModalFlagHold::DoModal(dlg);
}

// Returns null for a command that has no history list, which is how OpenHistory recognizes a
// foreign command.
const RosterHistory* FindHistory(UINT command) {
    for (const RosterHistory& h : kRosterHistories) {
        if (h.command == command) return &h;
    }
    return nullptr;
}

// The first of this month at 0:00.
QDateTime FirstOfMonth() {
    const QDate today = Clock::Today();
    return QDateTime(QDate(today.year(), today.month(), 1), QTime(0, 0));
}

}  // namespace

// The result tells whether the command belongs here, not whether a list was shown: with no row
// selected it is still true. ID_SALARY_EDIT is turned away although it is in the table, because it
// needs a month that EditMonthSalary asks for first.
bool RSDA_StaffList::OpenHistory(UINT command) {
    const RosterHistory* h = FindHistory(command);
    if (!h || command == ID_SALARY_EDIT) return false;
    const int row = FirstSelectedRow();
    if (row < 0) return true;
    RunHistory(*h, int(m_list.GetItemData(row)), nullptr);
    return true;
}

void RSDA_StaffList::EditMonthSalary() {
    const int row = FirstSelectedRow();
    if (row < 0) return;
    // Read before the date dialog opens, so a later change of the selection cannot switch the
    // person whose salary is edited.
    const int owner = int(m_list.GetItemData(row));
    Dlg_Date dlg(this);
    dlg.m_title = RosterText("<薪酬编辑>  请输入薪酬月份：");
    dlg.m_date = FirstOfMonth();
    if (RunModal(dlg) != IDOK) return;
    const QByteArray month = DayText(dlg.m_date.date());
    // The pointer is used without a check because the table has a row for ID_SALARY_EDIT; removing
    // that row would break this call. The month takes the place of the kind text.
    RunHistory(*FindHistory(ID_SALARY_EDIT), owner, &month);
}

// Opens the salary standard and not the adjustments themselves. Those are reached from there with
// a right click on an item, which supplies the item id they need.
void RSDA_StaffList::OpenSalaryAdjust() {
    const int row = FirstSelectedRow();
    if (row < 0) return;
    RSDA_SalaryStd dlg;
    dlg.m_title = RosterText("薪酬管理->本月薪酬调整");
    dlg.m_staffId = int(m_list.GetItemData(row));
    RunModal(dlg);
}

// A flag of 1 assesses the person and 0 the department. The owner id is the record id of the staff
// row in both cases, so the flag alone tells the server which is meant.
void RSDA_StaffList::OpenAssessment(int subjectFlag) {
    const int row = FirstSelectedRow();
    if (row < 0) return;
    // The column is looked up by its heading, because the name or department for the subject line
    // is taken from the list. If the list has no such column, nothing opens.
    const int column = FindColumn(m_list, subjectFlag ? "姓名" : "部门");
    if (column < 0) return;
    RSDA_AssessReg dlg;
    dlg.m_subject = RosterText(subjectFlag ? "考核个人： " : "考核部门： ") + m_list.GetItemText(row, column);
    dlg.SetSubjectFlag(subjectFlag);
    dlg.m_kind = 2;
    dlg.m_title = RosterText(subjectFlag ? "当月个人考核登记" : "当月部门考核登记");
    dlg.OwnerId() = int(m_list.GetItemData(row));
    RunModal(dlg);
}

void RSDA_StaffList::StartSalaryRun(bool generate) {
    const int answer = generate ? ShowMessage(RosterText("提示"), RosterText("   您正准备生成的薪酬，确定吗？"))
                                : ShowMessage(RosterText("警告！"), RosterText("   您是否删除已生成的薪酬？"));
    if (answer != IDOK) return;
    // Checked before the month is asked for, so the user is not sent through the date dialog when
    // no row is selected.
    if (!StartCursor()) return;
    Dlg_Date dlg(this);
    dlg.m_title = RosterText(generate ? "请输入薪酬月份：" : "删除! 请输入薪酬月份：");
    dlg.m_date = FirstOfMonth();
    if (RunModal(dlg) != IDOK) {
        // The cursor was set before the dialog, so a cancel must clear it; otherwise it would
        // still point at a row with no chain running.
        m_cursor = 0;
        return;
    }
    const QDate d = dlg.m_date.date();
    // The day is fixed at 1 whatever was picked: 17 March 2024 gives "2024-3-1 0:0:0".
    const QByteArray month = QString::asprintf("%d-%d-1 0:0:0", d.year(), d.month()).toLatin1();
    if (generate) {
        SendSalaryStep(MSG_SALARY_MAKE, month, 1);
    } else {
        SendSalaryStep(MSG_SALARY_DELETE, month, 3);
    }
}

// Sends one row of a salary run. The parameters follow the order of EditBlock, but the third is an
// empty text instead of a number and the last is the mode, 1 to generate and 3 to delete.
BOOL RSDA_StaffList::SendSalaryStep(uint32_t code, const QByteArray& month, int mode) {
    const int row = NextChainRow();
    if (row < 0) return TRUE;
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(int(m_list.GetItemData(row))));
    block.AddParam(" " + SqlQuoteLong(month));
    block.AddParam(" ''");
    block.AddParam(" " + EmployeeText());
    block.AddParam(" " + QByteArray::number(mode));
    return Send(block);
}

// The answer brings back the month in its title and the mode in its result, and both go unchanged
// into the next step. When a run is refused, the list is reloaded after the message.
void RSDA_StaffList::OnSalaryResult(const uint8_t* data, int length, uint32_t code) {
    const OutcomeRow answer = ReadOutcome(data, length);
    if (!ChainGoesOn(answer, true)) return;
    // A run goes on with the code of the answer it follows: a delete run never turns into a
    // generate run.
    SendSalaryStep(code, answer.title, answer.result);
}
