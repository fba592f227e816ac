/*
 * Edits one of two staff lists, surveyors or constructors, as chosen by the Row passed to the
 * constructor. Opening asks for the employees; their reply fills the combo and asks for the staff
 * list, whose reply fills the rows. A button sends the staff row's id, the employee's id and a
 * mode, and the reply to that asks for the staff list again. Template, caption and both request
 * codes come from the Row, so the two dialogs share the rest of the code.
 */
#include "YKBZ_StaffSet.h"

#include "Button.h"
#include "ComboSelect.h"
#include "DictRequests.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "YKBZ_Requests.h"

namespace {

using ST = YKBZ_StaffSet;

#define STAFF_ITEMS(name, height)                                                                                  \
    constexpr DlgItemTemplate name[] = {                                                                              \
        {ST::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 277, 8, 13, 13},                      \
        {ST::IDC_EMPLOYEE, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 14, 38,  \
         100, 120},                                                                                               \
        {ST::IDC_STAFF, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 14, \
         56, 210, (height) - 66},                                                                                 \
        {ST::IDC_MODIFY, CtlKind::Button, "修 改", ItemStyle::kButton, 234, 56, 56, 15},                                  \
        {ST::IDC_INSERT, CtlKind::Button, "插 入", ItemStyle::kButton, 234, 78, 56, 15},                                  \
        {ST::IDC_DELETE, CtlKind::Button, "删 除", ItemStyle::kButton, 234, 100, 56, 15},                                 \
        {ST::IDC_CLOSE, CtlKind::Button, "关 闭", ItemStyle::kButton, 234, 122, 56, 15},                                  \
    }

// The height sets only the list: 151 - 66 = 85 units from y = 56, ending 10 above the dialog's
// lower edge, and 90 units for 156. It must match the height in the dialog template below.
STAFF_ITEMS(kSurveyorSetItems, 151);
STAFF_ITEMS(kConstructorSetItems, 156);

#undef STAFF_ITEMS

const ListSetup kStaffListSetup{.pickHeader = true,
                                .columns = {15, 100},
                                .titles = {" ", "就绪."},
                                .textBackground = YKBZ_StaffSet::kSettingsBackground};

}  // namespace

const DialogTemplate YKBZ_StaffSet::kSurveyorTemplate{163, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 304, 151, "",
                                                      PackedItems<kSurveyorSetItems>};
const DialogTemplate YKBZ_StaffSet::kConstructorTemplate{158, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 304, 156, "",
                                                         PackedItems<kConstructorSetItems>};

// The two numbers are the list code and the save code. OnEditorReply tells replies apart by them,
// so they must differ from each other and from the employee list's code.
const YKBZ_StaffSet::Row YKBZ_StaffSet::kSurveyorSet{&kSurveyorTemplate, "查勘员设置", YKBZ_Requests::MSG_SURVEYOR_LIST,
                                                     8204};
const YKBZ_StaffSet::Row YKBZ_StaffSet::kConstructorSet{&kConstructorTemplate, "施工员设置",
                                                        YKBZ_Requests::MSG_CONSTRUCTOR_LIST, 8174};

YKBZ_StaffSet::YKBZ_StaffSet(const Row& row)
    : YKBZ_EditDialog(*row.dialogTemplate, row.caption, IDC_CLOSE_SMALL, IDC_CLOSE, MainLink::kDefaultKind), m_row(row) {}

YKBZ_StaffSet::~YKBZ_StaffSet() = default;

// The combo is attached before its bitmap is set, and a failure at any step returns FALSE at once.
BOOL YKBZ_StaffSet::SetupEditorControls() {
    if (!kStaffListSetup.SetUp(m_staff, *this, IDC_STAFF)) return FALSE;
    if (!m_employee.SubclassDlgItem(IDC_EMPLOYEE, this)) return FALSE;
    return m_employee.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
}

void YKBZ_StaffSet::StartEditor() { DictRequests::RequestEmployeeList(this, Kind()); }

// Every list code other than the surveyors' counts as the constructors', so a third Row would need
// a branch of its own here.
BOOL YKBZ_StaffSet::RequestStaffList() {
    if (m_row.listCode == YKBZ_Requests::MSG_SURVEYOR_LIST) return YKBZ_Requests::RequestSurveyorList(this, Kind());
    return YKBZ_Requests::RequestConstructorList(this, Kind());
}

// The list and save codes are known only at run time, from the Row, and so cannot be case labels
// of a switch.
void YKBZ_StaffSet::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    if (code == DictRequests::MSG_EMPLOYEE_LIST) {
        ResultReader::FillComboFromResult(data, length, &m_employee, &m_scratch);
        RequestStaffList();
    } else if (code == m_row.listCode) {
        ResultReader::FillListFromResult(data, length, &m_staff, &m_scratch, &m_currentRow);
    } else if (code == m_row.saveCode) {
        // The answer is not read: the list shows what the server kept.
        RequestStaffList();
    }
}

BOOL YKBZ_StaffSet::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_STAFF && header && header->code == NM_CLICK) {
        // False after a click on the blank part of the list; the combo then keeps its choice.
        const bool selected = m_staff.GetNextItem(-1, LVNI_SELECTED) >= 0;
        TakeCurrent(m_staff, &m_currentRow);
        // The equal name first, so that 张三 never picks 张三丰.
        if (selected) {
            ComboSelect::ByText(m_employee, m_staff.GetItemText(m_currentRow, 1),
                                ComboSelect::Rule{.startAfter = -1, .fallback = -1});
        }
        if (result) *result = 0;
        return TRUE;
    }
    return YKBZ_EditDialog::OnNotify(id, header, result);
}

BOOL YKBZ_StaffSet::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_MODIFY: SaveStaff(0); return TRUE;
        case IDC_INSERT: SaveStaff(1); return TRUE;
        case IDC_DELETE: SaveStaff(2); return TRUE;
        default: break;
        }
    }
    return YKBZ_EditDialog::OnCommand(id, code);
}

// Serves all three buttons, with "-1" in the place of an id that the mode does not use. For staff
// row 7 and employee 12, modify sends 7, 12, 0, insert sends -1, 12, 1 and delete sends 7, -1, 2.
void YKBZ_StaffSet::SaveStaff(int mode) {
    const int employee = m_employee.GetCurSel();
    const int row = m_staff.GetNextItem(-1, LVNI_SELECTED);
    // A modify needs both an employee and a row, an insert only the employee, a delete only the
    // row. These two guards ensure that the GetItemData calls below never get the index -1.
    if (mode != 2 && employee < 0) return;
    if (mode != 1 && row < 0) return;
    RequestBlock block = Request(m_row.saveCode);
    if (mode == 1) {
        block.AddParam("-1");
    } else {
        m_currentRow = row;
        block.AddInt(int(m_staff.GetItemData(row)));
    }
    if (mode == 2) {
        block.AddParam("-1");
    } else {
        block.AddInt(int(m_employee.GetItemData(employee)));
    }
    block.AddInt(mode);
    SendSave(block, m_row.listCode);
}

BOOL YKBZ_StaffSet::OnEraseBkgnd(Dc& dc) {
    YKBZ_EditDialog::OnEraseBkgnd(dc);
    // Selecting the same entry again changes no choice but makes the combo show its text over the
    // newly painted background.
    if (m_employee.IsCreated()) m_employee.SetCurSel(m_employee.GetCurSel());
    return TRUE;
}

// The dialog sees the pointer once it is off the combo, so this is where the combo's hover look is
// taken back.
void YKBZ_StaffSet::OnMouseMove(UINT flags, Point pt) {
    if (m_employee.IsCreated() && m_employee.GetHover()) m_employee.ClearHover();
    YKBZ_EditDialog::OnMouseMove(flags, pt);
}
