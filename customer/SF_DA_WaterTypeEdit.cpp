/*
 * Edits how a customer's water use is split into basic price types with shares, and which
 * surcharges apply, in two lists saved row by row. Opening starts a chain of four requests, each
 * sent when the answer before it has filled its list or combo box; the last answer sets m_loaded,
 * without which OnSave refuses. The buttons change only the lists, whose last column holds a row's
 * state. A save first turns every row into a request in m_rows, then sends them one at a time,
 * each answer releasing the next until a refusal, the last row or idleness ends it.
 */
#include "SF_DA_WaterTypeEdit.h"

#include "B.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "SF_DA_Clause.h"
#include "SF_DA_InfoPage.h"
#include "SF_DA_Requests.h"
#include "SkinComboBox.h"

#include <cmath>

namespace {

using WaterEd = SF_DA_WaterTypeEdit;

constexpr DWORD kWaterList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT;

constexpr DlgItemTemplate kWaterTypeItems[] = {
    {1000, CtlKind::Static, "基本水价类型:", ItemStyle::kLabelRight, 8, 42, 56, 9},
    {WaterEd::IDC_TYPE, CtlKind::ComboBox, "", ItemStyle::kDropList, 66, 40, 110, 120},
    {-1, CtlKind::Static, "比例:", ItemStyle::kLabelRight, 180, 42, 24, 9},
    {WaterEd::IDC_SHARE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 206, 40, 50, 12},
    {WaterEd::IDC_ADD_TYPE, CtlKind::Button, "加 入", ItemStyle::kButton, 264, 39, 40, 14},
    {WaterEd::IDC_TOGGLE_TYPE, CtlKind::Button, "删除", ItemStyle::kButton, 310, 39, 40, 14},
    {WaterEd::IDC_TYPES, CtlKind::ListCtrl, "", kWaterList, 10, 58, 400, 80},
    {1011, CtlKind::Static, "附加费类型:", ItemStyle::kLabelRight, 8, 150, 56, 9},
    {WaterEd::IDC_SURCHARGE, CtlKind::ComboBox, "", ItemStyle::kDropList, 66, 148, 110, 120},
    {WaterEd::IDC_ADD_SURCHARGE, CtlKind::Button, "加 入", ItemStyle::kButton, 264, 147, 40, 14},
    {WaterEd::IDC_TOGGLE_SURCHARGE, CtlKind::Button, "删除", ItemStyle::kButton, 310, 147, 40, 14},
    {WaterEd::IDC_SURCHARGES, CtlKind::ListCtrl, "", kWaterList, 10, 166, 400, 66},
    {1028, CtlKind::Static, "修改备注:", ItemStyle::kLabelRight, 8, 244, 56, 9},
    {WaterEd::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEditNoBorder, 66, 242, 344, 12},
    {WaterEd::IDC_SAVE, CtlKind::Button, "Button5", ItemStyle::kButton, 150, 262, 50, 14},
    {WaterEd::IDC_CLOSE, CtlKind::Button, "Button6", ItemStyle::kButton, 220, 262, 50, 14},
};

// A COLORREF keeps blue in its high byte: red 0xBE, green 0xE1, blue 0xFF, a light blue.
constexpr COLORREF kWaterListBack = 0xFFE1BE;
// AppendRow writes and RowRequest reads these columns, so they must match the column order of the
// server's answers.
constexpr int kWaterNameColumn = 2;
constexpr int kWaterShareColumn = 4;

const ListSetup kWaterListSetup{.pickHeader = true,
                                .columns = {15, 100},
                                .titles = {" ", "就绪."},
                                .textBackground = kWaterListBack};

// Four decimals: 0.25 becomes "0.2500". Digits beyond them are lost, so three shares typed as
// 0.33333 are listed as 0.3333 and add up to 0.9999, which OnSave refuses.
QByteArray ShareText(double share) { return QString::asprintf("%6.4f", share).toLatin1(); }

}  // namespace

const DialogTemplate SF_DA_WaterTypeEdit::kTemplate{152, WS_POPUP, "宋体", 9, 0, 0, 420, 284, "",
                                                    PackedItems<kWaterTypeItems>};

// The four list buttons are held together with the save because each RowSave keeps a row number,
// which deleting a row during the save would shift.
const SF_DA_Editor::Config SF_DA_WaterTypeEdit::kConfig{
    .dialogTemplate = &SF_DA_WaterTypeEdit::kTemplate,
    .inset = 5,
    .saveId = IDC_SAVE,
    .closeId = IDC_CLOSE,
    .outlined = {IDC_SHARE, IDC_NOTE},
    .combos = {IDC_TYPE, IDC_SURCHARGE},
    .heldWithSave = {IDC_ADD_TYPE, IDC_ADD_SURCHARGE, IDC_TOGGLE_TYPE, IDC_TOGGLE_SURCHARGE},
};

SF_DA_WaterTypeEdit::SF_DA_WaterTypeEdit() : SF_DA_Editor(kConfig) {}

SF_DA_WaterTypeEdit::~SF_DA_WaterTypeEdit() = default;

void SF_DA_WaterTypeEdit::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_SHARE, m_share);
    DDX_Text(dx, IDC_NOTE, m_note);
}

BOOL SF_DA_WaterTypeEdit::SetupEditor() {
    return kWaterListSetup.SetUp(m_types, *this, IDC_TYPES) && kWaterListSetup.SetUp(m_surcharges, *this, IDC_SURCHARGES);
}

// Sends only the first request of the chain; OnEditorReply sends the other three. Without a page
// or container the customer goes as -1.
void SF_DA_WaterTypeEdit::StartEditor() {
    const B* container = Page() ? Page()->Container() : nullptr;
    RequestBlock block = Request(SF_DA_Requests::MSG_WATER_TYPES, MainLink::kDefaultKind);
    block.AddInt(container ? container->Customer() : -1);
    MainLink::Send(block);
}

// --- the chain ------------------------------------------------------------------------------

void SF_DA_WaterTypeEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    // The order matters: if one answer of the chain fails to come, the later requests are not sent
    // and m_loaded is not set.
    switch (code) {
    case SF_DA_Requests::MSG_WATER_TYPES: {
        ResultReader::FillListFromResult(data, length, &m_types, &m_scratch, &m_typeRow);
        const B* container = Page() ? Page()->Container() : nullptr;
        RequestBlock block = Request(SF_DA_Requests::MSG_SURCHARGES, MainLink::kDefaultKind);
        block.AddInt(container ? container->Customer() : -1);
        MainLink::Send(block);
        return;
    }
    case SF_DA_Requests::MSG_SURCHARGES:
        ResultReader::FillListFromResult(data, length, &m_surcharges, &m_scratch, &m_surchargeRow);
        MainLink::SendSimple(SF_DA_Requests::MSG_TYPE_LIST, GetSafeHwnd(), MainLink::kDefaultKind);
        return;
    case SF_DA_Requests::MSG_TYPE_LIST:
        ResultReader::FillComboFromResult(data, length, Combo(IDC_TYPE), &m_scratch);
        MainLink::SendSimple(SF_DA_Requests::MSG_SURCHARGE_LIST, GetSafeHwnd(), MainLink::kDefaultKind);
        return;
    case SF_DA_Requests::MSG_SURCHARGE_LIST:
        ResultReader::FillComboFromResult(data, length, Combo(IDC_SURCHARGE), &m_scratch);
        // Both combo boxes are filled by now, so RowRequest can turn the names in the rows into
        // type ids.
        m_loaded = true;
        return;
    case SF_DA_Requests::MSG_SAVE_WATER_TYPE: {
        // An answer that comes after the rows have ended, for instance through OnIdle, is dropped
        // here.
        if (m_rows.empty()) return;
        const OutcomeRow answer = OutcomeRow::Read(data, length, &m_scratch);
        // m_nextRow is the index of the row being answered, and so also the number of rows stored
        // before it: a refusal at index 2 reports 2.
        if (answer.Refused()) {
            // The rows before it are stored: the views show them and the editor closes, as at the
            // end (a second save would add the new rows twice).
            const QByteArray count =
                GbkText::FromUtf8(QString::asprintf("  此前已保存%d条记录,其余未保存.", int(m_nextRow)).toUtf8().constData());
            // EndRows sets m_nextRow back to 0, so the count text has to be built before it.
            EndRows();
            MainLink::ShowMessage(answer.title, answer.text + '\n' + count, TRUE);
            Finish();
            return;
        }
        // With three rows, the answers to rows 0 and 1 send rows 1 and 2; the answer to row 2 ends
        // the save.
        if (m_nextRow + 1 < m_rows.size()) {
            SendRow(m_nextRow + 1);
            return;
        }
        EndRows();
        Finish();
        return;
    }
    default:
        return;
    }
}

// --- the rows ---------------------------------------------------------------------------------

QByteArray SF_DA_WaterTypeEdit::StateOf(const SkinListCtrl& list, int row) const {
    // The state is found by position, as the last column of whatever the answer brought; a list
    // without columns gives an empty state. Toggle takes an empty state as a row added here and
    // not yet stored.
    const int last = list.GetColumnCount() - 1;
    return last < 0 ? QByteArray() : list.GetItemText(row, last);
}

// Item data 0 is what RowRequest sends for a row added here. Surcharges pass an empty share, which
// leaves that column untouched.
void SF_DA_WaterTypeEdit::AppendRow(SkinListCtrl& list, const QByteArray& name, const QByteArray& share) {
    const int row = list.InsertItem(list.GetItemCount(), QByteArray());
    if (row < 0) return;
    list.SetItemText(row, kWaterNameColumn, name);
    if (!share.isEmpty()) list.SetItemText(row, kWaterShareColumn, share);
    list.SetItemData(row, 0);
}

void SF_DA_WaterTypeEdit::AddType() {
    // A share that is no number is refused by the exchange, which says so: nothing is added.
    if (!UpdateData(TRUE)) return;
    const SkinComboBox* combo = Combo(IDC_TYPE);
    const int sel = combo ? combo->GetCurSel() : -1;
    const QByteArray name = sel < 0 ? QByteArray() : combo->GetLBText(sel);
    // A share must lie above 0.0001 and at most at 1; otherwise nothing is added and no message
    // appears. Writing the test as a negated range also turns away NaN, which fails every
    // comparison.
    if (name.isEmpty() || !(m_share > 0.0001 && m_share <= 1.0)) return;
    AppendRow(m_types, name, ShareText(m_share));
}

void SF_DA_WaterTypeEdit::AddSurcharge() {
    const SkinComboBox* combo = Combo(IDC_SURCHARGE);
    const int sel = combo ? combo->GetCurSel() : -1;
    const QByteArray name = sel < 0 ? QByteArray() : combo->GetLBText(sel);
    if (name.isEmpty()) return;
    AppendRow(m_surcharges, name, QByteArray());
}

// A row without a state exists only in the list and is removed at once. A stored row is only
// marked, since the server has to delete it at the save, and a second press takes the mark back.
void SF_DA_WaterTypeEdit::Toggle(SkinListCtrl& list, int* current) {
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    const QByteArray state = StateOf(list, row);
    if (state.isEmpty()) {
        list.DeleteItem(row);
        // Keeps the marked row's number right after the removal: with row 1 removed, a current row
        // of 3 becomes 2 and a current row of 1 becomes -1.
        if (*current == row) *current = -1;
        else if (*current > row) --*current;
        return;
    }
    const int last = list.GetColumnCount() - 1;
    list.SetItemText(row, last, GbkText::FromUtf8(state == GbkText::FromUtf8(kDeleted) ? kNormal : kDeleted));
}

void SF_DA_WaterTypeEdit::MarkClicked(SkinListCtrl& list, int* current) {
    // The old mark goes first, so that one row at most carries ">"; the bounds check covers a
    // number the list no longer reaches.
    if (*current >= 0 && *current < list.GetItemCount()) list.SetItemText(*current, 0, QByteArray());
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    *current = row;
    list.SetItemText(row, 0, ">");
}

RequestBlock SF_DA_WaterTypeEdit::RowRequest(SkinListCtrl& list, int row) const {
    // The list is told apart by its address, so it must be one of the two members, not a copy.
    const bool basic = &list == &m_types;
    const B* container = Page() ? Page()->Container() : nullptr;
    // The type whose name is the row's, byte for byte; -1 when none is on offer.
    const SkinComboBox* combo = Combo(basic ? IDC_TYPE : IDC_SURCHARGE);
    // A row keeps only the type's name, so its id is looked up in the combo box, where the first
    // match wins.
    const QByteArray name = list.GetItemText(row, kWaterNameColumn);
    int type = -1;
    for (int i = 0; combo && i < combo->GetCount(); ++i) {
        if (combo->GetLBText(i) == name) {
            type = int(combo->GetItemData(i));
            break;
        }
    }
    // Eight values by position. A new share of 0.25 of type 7 for customer 345 goes as 345, 7,
    // "0.2500", 0, user, note, 0 (basic), 0 (not deleted).
    RequestBlock block = Request(SF_DA_Requests::MSG_SAVE_WATER_TYPE, MainLink::kDefaultKind);
    block.AddInt(container ? container->Customer() : -1);
    block.AddInt(type);
    // The share is parsed and formatted again, so it goes out with four decimals however the list
    // shows it; surcharges have none and send "0".
    block.AddParam(basic ? ShareText(CRuntime::Atof(list.GetItemText(row, kWaterShareColumn))) : QByteArray("0"));
    block.AddInt(int(list.GetItemData(row)));
    block.AddParam(SF_DA_Clause::Quoted(MainLink::UserName()));
    block.AddParam(SF_DA_Clause::Quoted(m_note));
    block.AddInt(basic ? 0 : 1);
    block.AddInt(StateOf(list, row) == GbkText::FromUtf8(kDeleted) ? 1 : 0);
    return block;
}

void SF_DA_WaterTypeEdit::OnSave() {
    // Before the types on offer arrive every row would go with type -1.
    if (!m_loaded) {
        Tell("  资料尚未读完,请稍后保存.");
        return;
    }
    // Brings m_note up to date before RowRequest copies it into every row. The share box is
    // checked too, although its value is not part of the save.
    if (!UpdateData(TRUE)) return;
    double sum = 0.0;
    for (int row = 0; row < m_types.GetItemCount(); ++row) {
        // Rows marked deleted do not count: 0.6 and 0.4 pass beside a deleted 0.5.
        if (StateOf(m_types, row) != GbkText::FromUtf8(kDeleted)) sum += CRuntime::Atof(m_types.GetItemText(row, kWaterShareColumn));
    }
    // The tolerance absorbs binary rounding, as when ten shares of 0.1 add up to slightly less
    // than 1, yet still refuses 0.9999. Without any basic row left the sum is 0 and the save stops
    // here.
    if (!(std::fabs(sum - 1.0) < 1e-6)) {
        MessageBox(this, GbkText::FromUtf8("比例之和必须为 1 ."), GbkText::FromUtf8("比例"), MB_OK | MB_ICONWARNING);
        return;
    }
    // Every row is taken now, in list order; what the user selects meanwhile changes nothing.
    std::vector<RowSave> rows;
    for (SkinListCtrl* list : {&m_types, &m_surcharges}) {
        for (int row = 0; row < list->GetItemCount(); ++row) {
            rows.push_back(RowSave{list, row, RowRequest(*list, row)});
            // Every block's size is checked before the first one is sent, so a row that is too
            // long stops the save with nothing stored.
            if (!FitsOrTell(rows.back().block.Size())) return;
        }
    }
    if (rows.empty()) return;
    for (SkinListCtrl* list : {&m_types, &m_surcharges}) {
        int* current = CurrentOf(*list);
        if (*current >= 0 && *current < list->GetItemCount()) list->SetItemText(*current, 0, QByteArray());
        // Row -1 addresses all rows, so the user's selection is cleared before row 0 is selected
        // and marked.
        list->SetItemState(-1, 0, LVIS_SELECTED);
        *current = -1;
        if (list->GetItemCount() == 0) continue;
        list->EnsureVisible(0, FALSE);
        list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        list->SetItemText(0, 0, ">");
        *current = 0;
    }
    m_rows = std::move(rows);
    // Held before the first row goes out, so the list buttons cannot shift the row numbers kept in
    // m_rows.
    HoldSave();
    SendRow(0);
}

void SF_DA_WaterTypeEdit::SendRow(size_t index) {
    // Despite its name, m_nextRow is from here on the row awaiting its answer; OnEditorReply
    // counts on that.
    m_nextRow = index;
    const RowSave& save = m_rows[index];
    SkinListCtrl& list = *save.list;
    int* current = CurrentOf(list);
    // The mark moves on to the next row of the list; after its last row it goes.
    if (save.row < list.GetItemCount()) {
        list.SetItemText(save.row, 0, QByteArray());
        // The mark runs one row ahead of the row being sent: in a list of two, sending row 0 marks
        // row 1, and sending row 1 removes the mark and scrolls back to the top.
        if (save.row + 1 < list.GetItemCount()) {
            list.EnsureVisible(save.row + 1, FALSE);
            list.SetItemState(save.row + 1, LVIS_SELECTED, LVIS_SELECTED);
            list.SetItemText(save.row + 1, 0, ">");
            *current = save.row + 1;
        } else {
            list.SetItemState(save.row, 0, LVIS_SELECTED);
            list.EnsureVisible(0, FALSE);
            *current = -1;
        }
    }
    MainLink::Send(save.block);
}

void SF_DA_WaterTypeEdit::EndRows() {
    // An empty m_rows is what tells OnEditorReply and OnIdle that no save is running.
    m_rows.clear();
    m_nextRow = 0;
    ReleaseSave();
}

void SF_DA_WaterTypeEdit::OnIdle() {
    // The answer will not come: the rows end where they are.
    if (!m_rows.empty()) EndRows();
    SF_DA_Editor::OnIdle();
}

// --- the window -------------------------------------------------------------------------------

BOOL SF_DA_WaterTypeEdit::OnCommand(int id, int code) {
    // While the save is held, the list buttons are not handled here and go to the base class, like
    // the save and close buttons at any time.
    if (code == int(BN_CLICKED) && !SaveHeld()) {
        switch (id) {
        case IDC_ADD_TYPE: AddType(); return TRUE;
        case IDC_ADD_SURCHARGE: AddSurcharge(); return TRUE;
        case IDC_TOGGLE_TYPE: Toggle(m_types, &m_typeRow); return TRUE;
        case IDC_TOGGLE_SURCHARGE: Toggle(m_surcharges, &m_surchargeRow); return TRUE;
        default: break;
        }
    }
    return SF_DA_Editor::OnCommand(id, code);
}

BOOL SF_DA_WaterTypeEdit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && header->code == NM_CLICK && (id == IDC_TYPES || id == IDC_SURCHARGES)) {
        SkinListCtrl& list = id == IDC_TYPES ? m_types : m_surcharges;
        MarkClicked(list, CurrentOf(list));
        // A result of 0 lets the list control carry on with its default handling of the click.
        if (result) *result = 0;
        return TRUE;
    }
    return SF_DA_Editor::OnNotify(id, header, result);
}
