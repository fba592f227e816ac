/*
 * Edits one salary standard in a modal window, sending each change to the server as it is made, so
 * there is no final save. Opening requests the components; their answer fills the combo and
 * triggers loading the standard's items into the grid. Adding and removing several rows sends one
 * request per row, and each accepted answer starts the next until the grid is loaded again.
 * Replies come back through WindowProc to OnReply. From a successful send to its answer m_waiting
 * is set and the grid locked, which keeps user actions from starting a second request.
 */
#include "RSDA_SalaryStdEdit.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "OutcomeRow.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"

#include <QString>

#include <iterator>

namespace {

// The left half picks a component and lists its items, the right half holds the standard's name,
// remark and grid, with the two transfer buttons in between.
constexpr DlgItemTemplate kStdEditItems[] = {
    {IDC_STATIC, CtlKind::Static, "选择薪酬组成：", WS_VISIBLE | SS_LEFT, 10, 40, 58, 8},
    {RSDA_SalaryStdEdit::IDC_COMPONENTS, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL,
     70, 38, 100, 120},
    {RSDA_SalaryStdEdit::IDC_REFRESH, CtlKind::Button, "刷新", ItemStyle::kButton, 174, 37, 36, 14},
    {IDC_STATIC, CtlKind::Static, "相关薪酬：", WS_VISIBLE | SS_LEFT, 10, 58, 58, 8},
    {RSDA_SalaryStdEdit::IDC_ITEMS, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 10, 70, 200, 240},
    {RSDA_SalaryStdEdit::IDC_ADD, CtlKind::Button, ">>", ItemStyle::kButton, 216, 150, 30, 16},
    {RSDA_SalaryStdEdit::IDC_REMOVE, CtlKind::Button, "<<", ItemStyle::kButton, 216, 180, 30, 16},
    {IDC_STATIC, CtlKind::Static, "名称：", WS_VISIBLE | SS_RIGHT, 252, 40, 26, 8},
    {RSDA_SalaryStdEdit::IDC_NAME, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 280, 38, 100, 12},
    {IDC_STATIC, CtlKind::Static, "备注：", WS_VISIBLE | SS_RIGHT, 388, 40, 26, 8},
    {RSDA_SalaryStdEdit::IDC_REMARK, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 416, 38, 106, 12},
    {RSDA_SalaryStdEdit::IDC_GRID, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT, 252, 58, 270, 252},
    {RSDA_SalaryStdEdit::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 514, 4, 12, 12},
};

// Columns 0, 1, 2, 5 and 6 are the server's; the operator and operand are the user's.
constexpr int kStdEditLocked[] = {1, 1, 1, 0, 0, 1, 1};

// Strips blanks at both ends only: " + " becomes "+", and a text of blanks alone gives begin ==
// end and so an empty result. Tabs stay. Comparing single bytes is sound in GBK, where no byte of
// a double-byte character is 0x20.
QByteArray TrimSpaces(const QByteArray& text) {
    int begin = 0;
    int end = int(text.size());
    while (begin < end && text[begin] == ' ') ++begin;
    while (end > begin && text[end - 1] == ' ') --end;
    return text.mid(begin, end - begin);
}

}  // namespace

const DialogTemplate RSDA_SalaryStdEdit::kTemplate{312, WS_POPUP, "宋体", 9, 0, 0, 532, 320, "",
                                                   PackedItems<kStdEditItems>};

// IDC_CLOSE tells the base class which control of the template is its close button.
RSDA_SalaryStdEdit::RSDA_SalaryStdEdit(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE) {}

RSDA_SalaryStdEdit::~RSDA_SalaryStdEdit() = default;

// Only name and remark are exchanged. UpdateData(TRUE) therefore overwrites m_name and m_remark
// with the edits' text, so a value changed in a member has to be written back first.
void RSDA_SalaryStdEdit::DoDataExchange(DataExchange& dx) {
    SkinDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NAME, m_name);
    DDX_Text(dx, IDC_REMARK, m_remark);
}

BOOL RSDA_SalaryStdEdit::OnInitDialog() {
    // Set ahead of the base class's initialisation, so that the title is in place from the start.
    m_frameTitle = m_title;
    // Without its close button the editor ends before it asks anything.
    if (!SkinDialog::OnInitDialog() || !InitEditor()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // Comes last because the answer fills the combo and leads on to the grid, and both must be set
    // up by then.
    RequestComponents();
    return TRUE;
}

// Reports FALSE at the first control that cannot be set up, on which OnInitDialog closes the
// window. The items list allows multiple selection, so several items can be added with one click.
BOOL RSDA_SalaryStdEdit::InitEditor() {
    if (!ListSetup{.multiSelect = true}.SetUp(m_items, *this, IDC_ITEMS)) return FALSE;
    if (!ListSetup{.textBackground = 0xFFFFE1}.SetUp(m_grid, *this, IDC_GRID)) return FALSE;
    LockGrid(false);
    if (!m_components.SubclassDlgItem(IDC_COMPONENTS, this)) return FALSE;
    m_components.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    // An existing standard keeps its name.
    if (!m_name.isEmpty()) GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
    return TRUE;
}

// Locks the whole grid, or with false just the server's columns. Columns 3 and 4 are then open,
// and so is any column from 7 on, which the table does not cover; the index check keeps the lookup
// within its seven entries.
void RSDA_SalaryStdEdit::LockGrid(bool all) {
    for (int c = 0; c < m_grid.MaxColumns(); ++c) {
        m_grid.m_locked[size_t(c)] = all || (c < int(std::size(kStdEditLocked)) && kStdEditLocked[c]) ? 1 : 0;
    }
}

// The waiting state begins only if the request went out. After a failed send no answer would come
// to end it, and the window would stay blocked.
BOOL RSDA_SalaryStdEdit::Send(const RequestBlock& block) {
    const BOOL sent = MainLink::Send(block);
    if (sent) {
        m_waiting = true;
        LockGrid(true);
    }
    return sent;
}

// A reply carries a pointer in wParam and its length in lParam: four bytes of code, then the data,
// so a length of 20 leaves 16 for the handler. Null or shorter blocks are dropped and do not end
// the wait. A grid edit packs the row in the low word and the column in the high word.
LRESULT RSDA_SalaryStdEdit::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        if (block && lParam >= 4) {
            // The answer ends the wait; its handler may send the next request.
            m_waiting = false;
            LockGrid(false);
            OnReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        }
        return 0;
    }
    if (msg == WM_GRID_EDITED) {
        OnGridEdited(int(LOWORD(lParam)), int(HIWORD(lParam)));
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

// The two MSG_ codes are the same for each kind of standard; the others come from m_codes at run
// time, which rules out a switch. An unknown code is ignored, though the wait has already ended.
void RSDA_SalaryStdEdit::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == MSG_COMPONENT_ITEMS) {
        ResultReader::FillListFromResult(data, length, &m_items, &m_scratch, &m_itemsRow);
        return;
    }
    if (code == MSG_COMPONENTS) {
        // Emptied first, so that a second answer would not append to the old entries. The
        // standard's items are requested only now, as one request is awaited at a time.
        m_components.ResetContent();
        ResultReader::FillComboFromResult(data, length, &m_components, &m_scratch);
        LoadStandardItems();
        return;
    }
    if (code == m_codes.addItem) {
        if (StepAccepted(data, length)) AddNextItem();
    } else if (code == m_codes.removeItem) {
        if (StepAccepted(data, length)) RemoveNextItem();
    } else if (code == m_codes.loadItems) {
        ResultReader::FillListFromResult(data, length, &m_grid, &m_scratch, &m_gridRow);
    } else if (code == m_codes.saveRow) {
        OnRowSaved(data, length);
    }
}

// Uses SendSimple and not Send, so it has to set the waiting state itself.
void RSDA_SalaryStdEdit::RequestComponents() {
    if (MainLink::SendSimple(MSG_COMPONENTS, GetSafeHwnd(), kKind)) {
        m_waiting = true;
        LockGrid(true);
    }
}

// Refills the grid from the server by name. It also ends each add or remove run and follows each
// saved row. For a new standard the name sent is still empty.
BOOL RSDA_SalaryStdEdit::LoadStandardItems() {
    UpdateData(TRUE);
    RequestBlock block = Request(m_codes.loadItems);
    block.AddParam(SqlQuote(m_name));
    return Send(block);
}

void RSDA_SalaryStdEdit::RequestComponentItems() {
    if (m_waiting) return;
    UpdateData(TRUE);
    // No selection gives a negative index, and nothing is sent. The combo's item data holds the
    // component's id, sent as decimal text.
    const int selected = m_components.GetCurSel();
    if (selected < 0) return;
    RequestBlock block = Request(MSG_COMPONENT_ITEMS);
    block.AddParam(QByteArray::number(int(m_components.GetItemData(selected))));
    Send(block);
}

void RSDA_SalaryStdEdit::OnAddItems() {
    if (m_waiting) return;
    UpdateData(TRUE);
    m_name = TrimSpaces(m_name);
    // The trimmed name must go back into the edit, since AddNextItem reads the edit again and
    // would otherwise pick up the untrimmed text.
    UpdateData(FALSE);
    if (m_name.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  请输入名称."), FALSE);
        return;
    }
    // The cursor holds row + 1, so that 0 can mean no row: GetNextItem returns -1 when nothing is
    // selected.
    m_addCursor = m_items.GetNextItem(-1, LVNI_SELECTED) + 1;
    if (m_addCursor == 0) return;
    AddNextItem();
}

// One step of the add run, called by the button and then by each accepted answer. With rows 2 and
// 5 selected the cursor starts at 3; row 2 is sent and the cursor becomes 6; row 5 is sent and it
// becomes 0; the next answer then reloads the grid.
void RSDA_SalaryStdEdit::AddNextItem() {
    UpdateData(TRUE);
    if (m_name.isEmpty()) return;
    // From the first item on the name is fixed, so all items of the run, and later ones, go to the
    // same standard.
    GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
    if (m_addCursor == 0) {
        LoadStandardItems();
        return;
    }
    const int row = m_addCursor - 1;
    // Moved on before sending, as the next call comes from the reply and knows nothing of this
    // row.
    m_addCursor = m_items.GetNextItem(row, LVNI_SELECTED) + 1;
    RequestBlock block = Request(m_codes.addItem);
    block.AddParam(QByteArray::number(int(m_items.GetItemData(row))));
    block.AddParam(SqlQuote(m_name));
    block.AddParam(SqlQuote(m_remark));
    block.AddParam(MainLink::EmployeeText());
    block.AddParam("1");
    Send(block);
}

void RSDA_SalaryStdEdit::OnRemoveItems() {
    if (m_waiting) return;
    UpdateData(TRUE);
    m_removeCursor = m_grid.GetNextItem(-1, LVNI_SELECTED) + 1;
    if (m_removeCursor == 0) return;
    RemoveNextItem();
}

// Steps through the grid's selected rows as AddNextItem does through the items. The request names
// the row by its item data alone; the standard's name is not sent, though an empty one still stops
// the run.
void RSDA_SalaryStdEdit::RemoveNextItem() {
    UpdateData(TRUE);
    if (m_name.isEmpty()) return;
    GetDlgItem(IDC_NAME)->EnableWindow(FALSE);
    if (m_removeCursor == 0) {
        LoadStandardItems();
        return;
    }
    const int row = m_removeCursor - 1;
    m_removeCursor = m_grid.GetNextItem(row, LVNI_SELECTED) + 1;
    RequestBlock block = Request(m_codes.removeItem);
    block.AddParam(QByteArray::number(int(m_grid.GetItemData(row))));
    block.AddParam(MainLink::EmployeeText());
    block.AddParam("1");
    Send(block);
}

// Decides whether a run goes on. An answer without a row stops it silently, a refusal after
// showing the server's message; the remaining selected rows are then not sent.
bool RSDA_SalaryStdEdit::StepAccepted(const uint8_t* data, int length) {
    // A row shorter than three cells reads the missing ones as empty text.
    const OutcomeRow row = OutcomeRow::Read(data, length, &m_scratch);
    if (!row.hasRow) return false;
    if (row.Refused()) {
        MainLink::ShowMessage(row.title, row.text, FALSE);
        return false;
    }
    return true;
}

// Checks and normalises both cells whichever one was edited, then saves the row. Results are
// written back to the grid because SaveItemRow reads the cells again. An empty operator is allowed
// and saved.
void RSDA_SalaryStdEdit::OnGridEdited(int row, int column) {
    if (column != kOperatorColumn && column != kOperandColumn) return;
    // A commit that arrives while an answer is awaited is not sent.
    if (m_waiting || row < 0 || row >= m_grid.GetItemCount()) return;
    const QByteArray op = TrimSpaces(m_grid.GetItemText(row, kOperatorColumn));
    // Any other operator is wiped and the row is not sent, so the server keeps its former values.
    if (!op.isEmpty() && op != "+" && op != "-" && op != "*" && op != "/") {
        m_grid.SetItemText(row, kOperatorColumn, QByteArray());
        return;
    }
    m_grid.SetItemText(row, kOperatorColumn, op);
    const QByteArray operand = TrimSpaces(m_grid.GetItemText(row, kOperandColumn));
    // These two words are operands in their own right and must not reach the number conversion
    // below.
    if (operand == GbkText::FromUtf8("工龄") || operand == GbkText::FromUtf8("本企业工龄")) {
        m_grid.SetItemText(row, kOperandColumn, operand);
    } else {
        // Numbers get four decimals: 12.5 becomes 12.5000. Testing the formatted text also catches
        // divisors that round to zero, such as 0.00004.
        const QByteArray formatted = QString::asprintf("%.4f", CRuntime::Atof(operand)).toLatin1();
        // Nothing is divided by zero: the operator goes, the typed operand stays.
        if (op == "/" && formatted == "0.0000") {
            m_grid.SetItemText(row, kOperatorColumn, QByteArray());
            return;
        }
        m_grid.SetItemText(row, kOperandColumn, formatted);
    }
    SaveItemRow(row);
}

// Sends the operator and operand under the row's item data; Send then locks the grid until the
// answer.
void RSDA_SalaryStdEdit::SaveItemRow(int row) {
    UpdateData(TRUE);
    RequestBlock block = Request(m_codes.saveRow);
    block.AddParam(QByteArray::number(int(m_grid.GetItemData(row))));
    block.AddParam(SqlQuote(m_grid.GetItemText(row, kOperatorColumn)));
    block.AddParam(SqlQuote(m_grid.GetItemText(row, kOperandColumn)));
    block.AddParam(MainLink::EmployeeText());
    block.AddParam("1");
    Send(block);
}

void RSDA_SalaryStdEdit::OnRowSaved(const uint8_t* data, int length) {
    const OutcomeRow row = OutcomeRow::Read(data, length, &m_scratch);
    if (!row.hasRow) return;
    // A refusal is shown, but the reload follows all the same, so the grid drops the rejected
    // entry and shows what the server holds.
    if (row.Refused()) MainLink::ShowMessage(row.title, row.text, FALSE);
    LoadStandardItems();
}

BOOL RSDA_SalaryStdEdit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_REFRESH: RequestComponentItems(); return TRUE;
        case IDC_ADD: OnAddItems(); return TRUE;
        case IDC_REMOVE: OnRemoveItems(); return TRUE;
        default: break;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL RSDA_SalaryStdEdit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // Each list keeps its own sort direction flag, so sorting one does not affect the other.
    if (header && header->code == LVN_COLUMNCLICK && (id == IDC_ITEMS || id == IDC_GRID)) {
        const auto* info = reinterpret_cast<const NMLISTVIEW*>(header);
        if (id == IDC_ITEMS) ResultReader::SortListByColumn(&m_items, info->iSubItem, &m_itemsDescending);
        else ResultReader::SortListByColumn(&m_grid, info->iSubItem, &m_gridDescending);
        if (result) *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}

// The base class paints first, as its background would otherwise cover the outlines.
BOOL RSDA_SalaryStdEdit::OnEraseBkgnd(Dc& dc) {
    SkinDialog::OnEraseBkgnd(dc);
    OutlineControl(dc, *this, IDC_NAME);
    OutlineControl(dc, *this, IDC_REMARK);
    // The skinned combo paints its text again over the fresh background.
    if (m_components.IsCreated()) m_components.SetCurSel(m_components.GetCurSel());
    return TRUE;
}
