/*
 * Lets the user copy types from two left lists into two right lists and saves the right lists row
 * by row. Opening it sends four requests in sequence, each started by the reply to the one before.
 * During a save, a send method takes one row from its chain and sets m_awaiting;
 * OnWaterTypeRowAnswer clears it and then sends the next row, switches from the upper chain to the
 * lower one, or finishes. The lists can be edited between two answers, so inserted and deleted
 * rows are reported to the chains.
 */
#include "YKBZ_WaterTypeEdit.h"

#include "Button.h"
#include "CRuntime.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "ResultReader.h"
#include "YKBZ_Survey.h"

#include <cmath>

namespace {

using W = YKBZ_WaterTypeEdit;

constexpr DWORD kWaterList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

// The lower pair repeats the upper one 102 units further down: lists at 40 and 142, buttons at 66
// and 168, and at 90 and 192.
constexpr DlgItemTemplate kWaterTypeItems[] = {
    {W::IDC_CLOSE_SMALL, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 445, 8, 13, 13},
    {W::IDC_TYPES, CtlKind::ListCtrl, "", kWaterList, 14, 40, 200, 94},
    {W::IDC_MOVE_UPPER, CtlKind::Button, ">>", ItemStyle::kButton, 222, 66, 26, 14},
    {W::IDC_REMOVE_UPPER, CtlKind::Button, "<<", ItemStyle::kButton, 222, 90, 26, 14},
    {W::IDC_CHOSEN, CtlKind::ListCtrl, "", kWaterList, 256, 40, 200, 94},
    {W::IDC_SECOND_TYPES, CtlKind::ListCtrl, "", kWaterList, 14, 142, 200, 94},
    {W::IDC_MOVE_LOWER, CtlKind::Button, ">>", ItemStyle::kButton, 222, 168, 26, 14},
    {W::IDC_REMOVE_LOWER, CtlKind::Button, "<<", ItemStyle::kButton, 222, 192, 26, 14},
    {W::IDC_SECOND_CHOSEN, CtlKind::ListCtrl, "", kWaterList, 256, 142, 200, 94},
    {W::IDC_SAVE, CtlKind::Button, "保 存", ItemStyle::kButton, 160, 250, 50, 16},
    {W::IDC_CLOSE, CtlKind::Button, "关 闭", ItemStyle::kButton, 260, 250, 50, 16},
};

const ListSetup kWaterListSetup{.pickHeader = true, .textBackground = YKBZ_EditDialog::kTextBackground};

// What ">>" copies, in order; it stops at the first title either list lacks.
const char* const kWaterCopied[] = {"用水类型", "价格"};

}  // namespace

const DialogTemplate YKBZ_WaterTypeEdit::kTemplate{165, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 471, 280, "",
                                                   PackedItems<kWaterTypeItems>};

YKBZ_WaterTypeEdit::YKBZ_WaterTypeEdit() : YKBZ_EditDialog(kTemplate, "用水类型编辑", IDC_CLOSE_SMALL, IDC_CLOSE) {}

YKBZ_WaterTypeEdit::~YKBZ_WaterTypeEdit() = default;

BOOL YKBZ_WaterTypeEdit::SetupEditorControls() {
    // Stops at the first list that fails, and the editor's setup then fails as a whole.
    if (!kWaterListSetup.SetUp(m_types, *this, IDC_TYPES) || !kWaterListSetup.SetUp(m_secondTypes, *this, IDC_SECOND_TYPES) ||
        !kWaterListSetup.SetUp(m_chosen, *this, IDC_CHOSEN) ||
        !kWaterListSetup.SetUp(m_secondChosen, *this, IDC_SECOND_CHOSEN)) {
        return FALSE;
    }
    // Sets the lock flag on columns 0, 1 and 2 of the upper right grid; later columns keep their
    // default.
    for (int c = 0; c < kLockedColumns; ++c) m_chosen.m_locked[size_t(c)] = 1;
    return TRUE;
}

// Sends the first of the four requests; the others follow from OnEditorReply.
void YKBZ_WaterTypeEdit::StartEditor() { DictRequests::RequestWaterTypeCatalogue(this, kKind); }

// Serves both right lists. The code decides which one is meant, and the reply is told apart by the
// same code.
BOOL YKBZ_WaterTypeEdit::RequestChosen(uint32_t code) {
    RequestBlock block = Request(code);
    block.AddInt(StepRecordId());
    return MainLink::Send(block);
}

// The loading order is upper left, lower left, upper right, lower right. The first three cases
// each send the next request after filling their list, so a new list has to be linked into this
// sequence to be loaded.
void YKBZ_WaterTypeEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_WATER_TYPE_CATALOGUE:
        ResultReader::FillListFromResult(data, length, &m_types, &m_scratch, &m_typesRow);
        DictRequests::RequestPriceItemCatalogue(this, kKind);
        break;
    case DictRequests::MSG_PRICE_ITEM_CATALOGUE:
        ResultReader::FillListFromResult(data, length, &m_secondTypes, &m_scratch, &m_secondTypesRow);
        RequestChosen(MSG_CHOSEN_TYPES);
        break;
    case MSG_CHOSEN_TYPES:
        // The rows a running save followed are gone.
        m_upper.Stop();
        ResultReader::FillListFromResult(data, length, &m_chosen, &m_scratch, &m_chosenRow);
        RequestChosen(MSG_SECOND_CHOSEN);
        break;
    case MSG_SECOND_CHOSEN:
        m_lower.Stop();
        ResultReader::FillListFromResult(data, length, &m_secondChosen, &m_scratch, &m_secondChosenRow);
        break;
    case MSG_SAVE_TYPE:
    case MSG_SAVE_SECOND: OnWaterTypeRowAnswer(code, data, length); break;
    default: break;
    }
}

// --- the lists ----------------------------------------------------------------------------------

BOOL YKBZ_WaterTypeEdit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // A click makes the clicked list's current row the remembered one, which the ">>" and "<<"
    // buttons then work on.
    if (header && header->code == NM_CLICK) {
        const struct {
            int id;
            ListCtrl* list;
            int* row;
        } lists[] = {{IDC_TYPES, &m_types, &m_typesRow},
                     {IDC_CHOSEN, &m_chosen, &m_chosenRow},
                     {IDC_SECOND_TYPES, &m_secondTypes, &m_secondTypesRow},
                     {IDC_SECOND_CHOSEN, &m_secondChosen, &m_secondChosenRow}};
        for (const auto& l : lists) {
            if (l.id != id) continue;
            TakeCurrent(*l.list, l.row);
            if (result) *result = 0;
            return TRUE;
        }
    }
    // A double click on a left list does the same as its ">>" button. It takes the row from the
    // remembered index, not from the notification.
    if (header && header->code == NM_DBLCLK && (id == IDC_TYPES || id == IDC_SECOND_TYPES)) {
        MoveWaterType(id == IDC_TYPES ? kUpper : kLower);
        if (result) *result = 0;
        return TRUE;
    }
    return YKBZ_EditDialog::OnNotify(id, header, result);
}

void YKBZ_WaterTypeEdit::MoveWaterType(Pair pair) {
    ListCtrl& source = pair == kUpper ? static_cast<ListCtrl&>(m_types) : m_secondTypes;
    // The two right lists have different classes, GridListCtrl and SkinListCtrl, so the cast
    // brings both branches to ListCtrl.
    ListCtrl& target = pair == kUpper ? static_cast<ListCtrl&>(m_chosen) : m_secondChosen;
    const int row = pair == kUpper ? m_typesRow : m_secondTypesRow;
    // Covers both an unmarked list, where the row is -1, and an index past the end of the list.
    if (row < 0 || row >= source.GetItemCount()) return;
    target.InsertItem(0, QByteArray());
    // The item data is what a save sends to name the type, so a row without it would be stored
    // under the wrong number. The source row stays where it is, and another ">>" adds another
    // copy.
    target.SetItemData(0, source.GetItemData(row));
    // The share is not among the copied titles, so a new upper row has none until it is entered,
    // and adds nothing to the sum checked by a save.
    for (const char* title : kWaterCopied) {
        const int from = Column(source, title);
        const int to = Column(target, title);
        if (from < 0 || to < 0) break;
        target.SetItemText(0, to, source.GetItemText(row, from));
    }
    // The rows below moved down by one: the marked row and the save's rows with them.
    int& targetRow = pair == kUpper ? m_chosenRow : m_secondChosenRow;
    // With row 2 marked, the insert at 0 makes it row 3. An unmarked list stays at -1.
    if (targetRow >= 0) ++targetRow;
    (pair == kUpper ? m_upper : m_lower).RowInserted(0);
}

void YKBZ_WaterTypeEdit::RemoveWaterType(Pair pair) {
    ListCtrl& target = pair == kUpper ? static_cast<ListCtrl&>(m_chosen) : m_secondChosen;
    // The index stays: a second "<<" removes the row that moved into its place.
    const int row = pair == kUpper ? m_chosenRow : m_secondChosenRow;
    // With rows 0 to 2 and row 2 marked, the first "<<" deletes it and leaves two rows; the index
    // is still 2, so the next "<<" ends here.
    if (row < 0 || row >= target.GetItemCount()) return;
    target.DeleteItem(row);
    (pair == kUpper ? m_upper : m_lower).RowDeleted(row);
}

BOOL YKBZ_WaterTypeEdit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_MOVE_UPPER: MoveWaterType(kUpper); return TRUE;
        case IDC_REMOVE_UPPER: RemoveWaterType(kUpper); return TRUE;
        case IDC_MOVE_LOWER: MoveWaterType(kLower); return TRUE;
        case IDC_REMOVE_LOWER: RemoveWaterType(kLower); return TRUE;
        case IDC_SAVE: StartWaterTypeSave(); return TRUE;
        default: break;
        }
    }
    return YKBZ_EditDialog::OnCommand(id, code);
}

// --- the save -----------------------------------------------------------------------------------

void YKBZ_WaterTypeEdit::StartWaterTypeSave() {
    // One row's answer at a time.
    if (m_awaiting) return;
    // Without upper rows or a share column nothing is sent, and the lower list is not saved
    // either, as its chain starts after the upper one.
    const int rows = m_chosen.GetItemCount();
    const int share = Column(m_chosen, "比例");
    if (rows <= 0 || share < 0) return;
    double sum = 0;
    for (int row = 0; row < rows; ++row) sum += CRuntime::Atof(m_chosen.GetItemText(row, share));
    // The tolerance absorbs binary rounding: ten shares of 0.1 add up to slightly less than 1 and
    // pass. Three shares of 0.3333 give 0.9999, which is off by 0.0001 and brings up the message.
    if (std::fabs(sum - 1) >= kShareTolerance) {
        MessageBox(this, GbkText::FromUtf8("比例之和必须为 1 ."), GbkText::FromUtf8("比例"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The two chains take turns; the lower one is started afresh by StartSecondTypeSave.
    m_lower.Stop();
    MarkFirstRow(m_chosen);
    m_upper.Start(rows);
    SendWaterTypeRow();
}

BOOL YKBZ_WaterTypeEdit::SendWaterTypeRow() {
    const int share = Column(m_chosen, "比例");
    if (share < 0) {
        m_upper.Stop();
        return FALSE;
    }
    // The chain gives the row's present index, already shifted by inserts and deletes since the
    // start, or a negative value if none is left.
    const int row = m_upper.TakeNext();
    if (row < 0) return FALSE;
    RequestBlock block = Request(MSG_SAVE_TYPE);
    block.AddParam("-1");
    block.AddInt(StepRecordId());
    block.AddInt(int(m_chosen.GetItemData(row)));
    // Sent with four decimals: 0.25 goes out as 0.2500.
    block.AddParam(QString::asprintf("%6.4f", CRuntime::Atof(m_chosen.GetItemText(row, share))).toLatin1());
    // 1 for the first request of the chain and 2 for the following ones, so three rows send 1, 2,
    // 2. It counts the rows taken, because the first row's index need not be 0 after an insert.
    block.AddInt(m_upper.Taken() == 1 ? 1 : 2);
    MoveChainSelection(m_chosen, row, m_upper.PeekNext());
    if (!MainLink::Send(block)) {
        // A request that did not go ends the save; 保 存 starts it again.
        m_upper.Stop();
        return FALSE;
    }
    // Set after a successful send, so a failed one leaves it at 0 and the save button keeps
    // working.
    m_awaiting = MSG_SAVE_TYPE;
    return TRUE;
}

void YKBZ_WaterTypeEdit::StartSecondTypeSave() {
    const int rows = m_secondChosen.GetItemCount();
    // An empty lower list is allowed: the save is then complete with the upper rows.
    if (rows <= 0) {
        Finish();
        return;
    }
    MarkFirstRow(m_secondChosen);
    m_lower.Start(rows);
    SendSecondTypeRow();
}

// Works like SendWaterTypeRow but carries no share. The lower chain has its own count, so its
// first row sends 1 again.
BOOL YKBZ_WaterTypeEdit::SendSecondTypeRow() {
    const int row = m_lower.TakeNext();
    if (row < 0) return FALSE;
    RequestBlock block = Request(MSG_SAVE_SECOND);
    block.AddParam("-1");
    block.AddInt(StepRecordId());
    block.AddInt(int(m_secondChosen.GetItemData(row)));
    block.AddInt(m_lower.Taken() == 1 ? 1 : 2);
    MoveChainSelection(m_secondChosen, row, m_lower.PeekNext());
    if (!MainLink::Send(block)) {
        m_lower.Stop();
        return FALSE;
    }
    m_awaiting = MSG_SAVE_SECOND;
    return TRUE;
}

void YKBZ_WaterTypeEdit::OnWaterTypeRowAnswer(uint32_t code, const uint8_t* data, int length) {
    // Ignores an answer that no request is waiting for. Two upper rows and one lower row give
    // 8644, 8644, 8654 and then Finish.
    if (m_awaiting != code) return;
    // Cleared before the answer is judged, so that a refused row leaves the editor ready for a new
    // save.
    m_awaiting = 0;
    YKBZ_RowChain& chain = code == MSG_SAVE_TYPE ? m_upper : m_lower;
    if (!RowAccepted(data, length)) {
        // A refusal ends the save and keeps the editor open; rows accepted before it are not taken
        // back here.
        chain.Stop();
        return;
    }
    // A reload of the list can stop the chain while an answer is still on its way. That answer
    // must neither send another row nor finish the save.
    if (!chain.Running()) return;
    if (chain.PeekNext() >= 0) {
        if (code == MSG_SAVE_TYPE) {
            SendWaterTypeRow();
        } else {
            SendSecondTypeRow();
        }
        return;
    }
    chain.Stop();
    if (code == MSG_SAVE_TYPE) {
        StartSecondTypeSave();
    } else {
        Finish();
    }
}

void YKBZ_WaterTypeEdit::Finish() {
    // The reload is requested before OnOK ends the editor. With an opener that is not a survey the
    // editor just closes.
    if (auto* survey = dynamic_cast<YKBZ_Survey*>(Opener())) survey->RequestWaterUseList();
    OnOK();
}
