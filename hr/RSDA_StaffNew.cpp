/*
 * Builds the page for adding a staff member and turns its form into one positional request.
 * RefreshPage starts a chain in which OnReply fills one combo per answer and sends the next
 * request, so the cases in OnReply fix the order in which the combos fill. DoDataExchange ties the
 * controls to the members, and AddStaff pulls them through UpdateData before it reads any text.
 * Combo choices travel as item data rather than captions. The radio buttons decide whether a name
 * is needed and which mode closes the request.
 */
#include "RSDA_StaffNew.h"

#include "Button.h"
#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

// CBS_DROPDOWNLIST allows picking only, with no typed text, so a combo holds one of its items or
// no selection.
constexpr DWORD kStaffNewCombo = WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL;

// The four numbers are x, y, width and height. A combo's height takes in its dropped list, which
// is why 200 stands beside edits of 12. The items with id -1 are captions and frames that no code
// here looks up.
constexpr DlgItemTemplate kStaffNewItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "人力资源->新增管理", WS_VISIBLE | SS_LEFT, 63, 38, 80, 8},
    {-1, CtlKind::Static, "选择部门：", ItemStyle::kLabelRight, 63, 60, 50, 10},
    {RSDA_StaffNew::IDC_DEPT, CtlKind::ComboBox, "", kStaffNewCombo, 116, 58, 150, 200},
    {RSDA_StaffNew::IDC_ADD, CtlKind::Button, "新增", WS_VISIBLE | WS_TABSTOP, 280, 57, 50, 14},
    {-1, CtlKind::GroupBox, "", WS_VISIBLE | BS_GROUPBOX, 63, 78, 380, 270},
    {RSDA_StaffNew::IDC_FROM_HISTORY, CtlKind::Button, "来自历史名册",
     WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 73,
     92, 70, 10},
    {RSDA_StaffNew::IDC_HISTORY, CtlKind::ComboBox, "", kStaffNewCombo, 150, 90, 150, 200},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 73, 110, 360, 1},
    {RSDA_StaffNew::IDC_CREATE, CtlKind::Button, "新建", WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 73, 118, 50,
     10},
    {-1, CtlKind::Static, "姓名：", ItemStyle::kLabelRight, 73, 138, 50, 10},
    {RSDA_StaffNew::IDC_NAME, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 136, 150, 12},
    {-1, CtlKind::Static, "身份证：", ItemStyle::kLabelRight, 73, 154, 50, 10},
    {RSDA_StaffNew::IDC_ID_CARD, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 152, 150, 12},
    {-1, CtlKind::Static, "出生日期：", ItemStyle::kLabelRight, 73, 170, 50, 10},
    {RSDA_StaffNew::IDC_BIRTHDAY, CtlKind::DateTime, "", WS_VISIBLE | WS_TABSTOP | DTS_SHORTDATEFORMAT, 126, 168, 90,
     14},
    {-1, CtlKind::Static, "性别：", ItemStyle::kLabelRight, 73, 186, 50, 10},
    {RSDA_StaffNew::IDC_SEX, CtlKind::ComboBox, "", kStaffNewCombo, 126, 184, 90, 100},
    {-1, CtlKind::Static, "婚姻状况：", ItemStyle::kLabelRight, 73, 202, 50, 10},
    {RSDA_StaffNew::IDC_MARRIAGE, CtlKind::ComboBox, "", kStaffNewCombo, 126, 200, 90, 150},
    {-1, CtlKind::Static, "民族：", ItemStyle::kLabelRight, 73, 218, 50, 10},
    {RSDA_StaffNew::IDC_NATION, CtlKind::ComboBox, "", kStaffNewCombo, 126, 216, 90, 150},
    {-1, CtlKind::Static, "国籍：", ItemStyle::kLabelRight, 73, 234, 50, 10},
    {RSDA_StaffNew::IDC_COUNTRY, CtlKind::ComboBox, "", kStaffNewCombo, 126, 232, 90, 150},
    {-1, CtlKind::Static, "籍贯：", ItemStyle::kLabelRight, 73, 250, 50, 10},
    {RSDA_StaffNew::IDC_BIRTHPLACE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 248, 230, 12},
    {-1, CtlKind::Static, "家庭住址：", ItemStyle::kLabelRight, 73, 266, 50, 10},
    {RSDA_StaffNew::IDC_ADDRESS, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 264, 300, 12},
    {-1, CtlKind::Static, "电话：", ItemStyle::kLabelRight, 73, 282, 50, 10},
    {RSDA_StaffNew::IDC_PHONE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 280, 120, 12},
    {-1, CtlKind::Static, "手机：", ItemStyle::kLabelRight, 73, 298, 50, 10},
    {RSDA_StaffNew::IDC_MOBILE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 296, 120, 12},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 73, 314, 50, 10},
    {RSDA_StaffNew::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 126, 312, 300, 12},
};

QByteArray StaffNewText(const char* utf8) { return GbkText::FromUtf8(utf8); }

}  // namespace

const DialogTemplate RSDA_StaffNew::kTemplate{311, WS_CHILD, "宋体", 9, 0, 0, 507, 361, "",
                                              PackedItems<kStaffNewItems>};

// The birthday starts at the current date, so the picker has a valid value to show before the user
// touches it.
RSDA_StaffNew::RSDA_StaffNew() : ModulePage(kTemplate), m_birthday(Clock::Now()) {
    SetLook({.paper = true,
             .outlined = {IDC_NAME, IDC_BIRTHPLACE, IDC_ADDRESS, IDC_PHONE, IDC_ID_CARD, IDC_MOBILE, IDC_NOTE},
             .reselected = {IDC_DEPT, IDC_COUNTRY, IDC_NATION, IDC_SEX, IDC_MARRIAGE, IDC_HISTORY}});
}

// Serves the loops over combo ids in DoDataExchange and OnInitDialog. Any id without a case of its
// own yields m_country, so a new combo needs a case here as well as an entry in both loops.
SkinComboBox& RSDA_StaffNew::Combo(int id) {
    switch (id) {
    case IDC_DEPT: return m_dept;
    case IDC_HISTORY: return m_history;
    case IDC_SEX: return m_sex;
    case IDC_MARRIAGE: return m_marriage;
    case IDC_NATION: return m_nation;
    default: return m_country;
    }
}

// Works in both directions: dx decides whether members are written to the controls or read back
// from them. A field left out here would make AddStaff send the member's old value instead of what
// is on screen.
void RSDA_StaffNew::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    for (int id : {IDC_DEPT, IDC_HISTORY, IDC_SEX, IDC_MARRIAGE, IDC_NATION, IDC_COUNTRY}) DDX_Control(dx, id, Combo(id));
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_ID_CARD, m_idCard);
    DDX_DateTimeCtrl(dx, IDC_BIRTHDAY, m_birthday);
    DDX_Text(dx, IDC_BIRTHPLACE, m_birthplace);
    DDX_Text(dx, IDC_ADDRESS, m_address);
    DDX_Text(dx, IDC_PHONE, m_phone);
    DDX_Text(dx, IDC_MOBILE, m_mobile);
    DDX_Text(dx, IDC_NOTE, m_note);
}

// The base call comes first, because the rest works on created controls. Only the sex combo gets
// its items here; the other five wait for the server's answers.
BOOL RSDA_StaffNew::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (int id : {IDC_DEPT, IDC_HISTORY, IDC_SEX, IDC_MARRIAGE, IDC_NATION, IDC_COUNTRY}) Combo(id).SetButtonBitmap(strip);
    // AddStaff sends the item data, 1 for 男 and 0 for 女. Setting it at the index AddString returns
    // keeps caption and value together wherever the item lands.
    m_sex.SetItemData(m_sex.AddString(StaffNewText("男")), 1);
    m_sex.SetItemData(m_sex.AddString(StaffNewText("女")), 0);
    m_sex.SetCurSel(0);
    // With this button checked at the start, 新增 sends mode 1 until the user picks 新建.
    if (auto* fromHistory = GetDlgItemAs<Button>(IDC_FROM_HISTORY)) fromHistory->SetCheck(BST_CHECKED);
    return TRUE;
}

BOOL RSDA_StaffNew::RefreshPage() { return SendSimple(MSG_DEPTS); }

// The next request goes out whatever the present answer held, so an empty answer does not stop the
// chain. An answer that never arrives leaves the later combos unfilled.
void RSDA_StaffNew::OnReply(uint32_t code, const uint8_t* data, int length) {
    // Each step fills its combo once and asks for the next.
    switch (code) {
    case MSG_DEPTS:
        FillComboOnce(m_dept, data, length);
        SendSimple(MSG_HISTORY);
        break;
    case MSG_HISTORY:
        FillComboOnce(m_history, data, length);
        SendSimple(MSG_NATIONS);
        break;
    case MSG_NATIONS:
        FillComboOnce(m_nation, data, length);
        SendSimple(MSG_COUNTRIES);
        break;
    case MSG_COUNTRIES:
        FillComboOnce(m_country, data, length);
        SendSimple(MSG_MARRIAGES);
        break;
    // The chain ends here, so no request follows.
    case MSG_MARRIAGES:
        FillComboOnce(m_marriage, data, length);
        break;
    case MSG_ADD: {
        // An answer without a row carries no title or text, so a fixed message takes its place.
        const OutcomeRow answer = ReadOutcome(data, length);
        if (!answer.hasRow) {
            ShowMessage(StaffNewText("异常"), StaffNewText("  未知错误."));
        } else {
            ShowMessage(answer.title, answer.text);
        }
        break;
    }
    default:
        break;
    }
}

void RSDA_StaffNew::AddStaff() {
    UpdateData(TRUE);
    // Trimming changes the member and thus the value sent; no push follows, so the edit keeps its
    // blanks as typed.
    m_name = CRuntime::TrimBlanks(m_name);
    const auto* fromHistory = GetDlgItemAs<Button>(IDC_FROM_HISTORY);
    // A missing button counts as unchecked and gives mode 2. The state of 新建 itself is not read.
    const bool history = fromHistory && fromHistory->GetCheck() == BST_CHECKED;
    // A blank name stops only the creation of a new person, silently and before anything is sent;
    // in history mode it goes through.
    if (!history && m_name.isEmpty()) return;
    const QDate day = m_birthday.date();
    RequestBlock block = Request(MSG_ADD);
    // The parameters are positional, and both modes send all of them, the history choice included.
    // The date becomes a quoted literal without leading zeros: 5 March 1990 travels as '1990-3-5'.
    // Birthplace and address use the long literal form. The last parameter is 1 for the roster and
    // 2 for a new person.
    block.AddInt(SelectedItemData(m_history))
        .AddInt(SelectedItemData(m_dept))
        .AddParam(SqlQuote(m_name))
        .AddParam(SqlQuote(m_idCard))
        .AddParam(QString::asprintf("'%d-%d-%d'", day.year(), day.month(), day.day()).toLatin1())
        .AddInt(SelectedItemData(m_sex))
        .AddInt(SelectedItemData(m_marriage))
        .AddInt(SelectedItemData(m_nation))
        .AddInt(SelectedItemData(m_country))
        .AddParam(SqlQuoteLong(m_birthplace))
        .AddParam(SqlQuoteLong(m_address))
        .AddParam(SqlQuote(m_phone))
        .AddParam(SqlQuote(m_mobile))
        .AddParam(SqlQuote(m_note))
        .AddParam(EmployeeText())
        .AddParam(history ? "1" : "2");
    Send(block);
}

BOOL RSDA_StaffNew::OnCommand(int id, int code) {
    if (id == IDC_ADD && code == int(BN_CLICKED)) {
        AddStaff();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}
