/*
 * Edits an application's material rows in a grid fed from a catalogue and stores them through a
 * chain of single requests. Opening requests the catalogue, whose reply requests the rows. A save
 * measures the grid, sends the first row and then lets each accepted answer send the next, until
 * the opener is reloaded and the editor closes. The chain knows which rows remain and the awaiting
 * flag whether an answer is due, so inserts, deletes and reloads must keep both in step with the
 * grid. A twin supplies the codes, titles and buttons that vary.
 */
#include "YKBZ_MaterialEdit.h"

#include "Button.h"
#include "CRuntime.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "YKBZ_FinalAccounts.h"
#include "YKBZ_Requests.h"
#include "YKBZ_StepDialog.h"
#include "YKBZ_Survey.h"

namespace {

using M = YKBZ_MaterialEdit;

constexpr DWORD kMaterialList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

constexpr DlgItemTemplate kBudgetEditItems[] = {
    {1007, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 490, 8, 13, 13},
    {M::IDC_CATALOGUE, CtlKind::ListCtrl, "", kMaterialList, 30, 40, 456, 116},
    {M::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 32, 162, 50, 14},
    {M::IDC_INSERT, CtlKind::Button, "插入", ItemStyle::kButton, 93, 162, 50, 14},
    {M::IDC_TOTAL, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 200, 165, 286, 10},
    {M::IDC_GRID, CtlKind::ListCtrl, "", kMaterialList, 30, 182, 456, 122},
    {M::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 190, 314, 50, 16},
    {M::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 278, 314, 50, 16},
};

constexpr DlgItemTemplate kFinalAccountsEditItems[] = {
    {1008, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 474, 8, 13, 13},
    {M::IDC_CATALOGUE, CtlKind::ListCtrl, "", kMaterialList, 9, 40, 482, 118},
    {M::IDC_INSERT, CtlKind::Button, "插入", ItemStyle::kButton, 18, 164, 50, 14},
    {M::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 77, 164, 50, 14},
    {1007, CtlKind::Button, "取得预算明细", ItemStyle::kButton, 151, 164, 66, 14},
    {M::IDC_TOTAL, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 230, 167, 260, 10},
    {M::IDC_GRID, CtlKind::ListCtrl, "", kMaterialList, 9, 184, 482, 126},
    {M::IDC_SAVE, CtlKind::Button, "保存", ItemStyle::kButton, 180, 320, 50, 16},
    {M::IDC_CLOSE, CtlKind::Button, "关闭", ItemStyle::kButton, 268, 320, 50, 16},
};

// The grid as created; a load replaces the titles and keeps the widths.
const ListSetup kMaterialCatalogueSetup{.pickHeader = true, .textBackground = YKBZ_EditDialog::kTextBackground};

// The eight widths and titles run in parallel. The first six columns, from the mark to 单价, are the
// ones SetupEditorControls locks, so moving a column here also changes what the user can edit.
ListSetup MaterialGridSetup(const char* amountTitle) {
    return ListSetup{.pickHeader = true,
                     .columns = {20, 100, 100, 100, 80, 80, 60, 100},
                     .titles = {" ", "材料类别", "材料名称", "规格说明", "计量单位", "单价", "数量", amountTitle},
                     .textBackground = YKBZ_EditDialog::kTextBackground};
}

// The catalogue's texts an insert copies, in order; it stops at the first title either lacks.
const char* const kMaterialCopied[] = {"材料类别", "材料名称", "规格说明", "计量单位", "单价"};

// The widest texts the typed numbers can take: an int, and an amount that saturates.
const QByteArray kWidestInt = QByteArray::number(INT32_MIN);
const QByteArray kWidestAmount = QByteArray(24, '9');

// Right-aligns the amount with leading spaces: a text of 5 characters at width 9 gets 4 spaces. A
// longer text is returned whole, never cut.
QByteArray PadAmount(const Money& amount, int width) {
    const QByteArray text = amount.Format();
    return text.size() >= width ? text : QByteArray(width - text.size(), ' ') + text;
}

// A twin's reload takes any step dialog, so the cast checks that the opener is the one this twin
// belongs to; another kind yields FALSE and requests nothing.
BOOL ReloadSurveyBudget(YKBZ_StepDialog& opener) {
    auto* survey = dynamic_cast<YKBZ_Survey*>(&opener);
    return survey ? survey->RequestBudgetList() : FALSE;
}

BOOL ReloadFinalAccounts(YKBZ_StepDialog& opener) {
    auto* step = dynamic_cast<YKBZ_FinalAccounts*>(&opener);
    return step ? step->RequestFinalAccountsList() : FALSE;
}

}  // namespace

const DialogTemplate YKBZ_MaterialEdit::kFinalAccountsTemplate{173, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 501, 347, "",
                                                               PackedItems<kFinalAccountsEditItems>};

// Button 1007 asks for the budget rows in this dialog, but is the small close button in the budget
// editor. The small close button here is 1008.
const YKBZ_MaterialEdit::Twin YKBZ_MaterialEdit::kFinalAccounts{
    .dialogTemplate = &kFinalAccountsTemplate,
    .caption = "决算编辑",
    .closeId = 1008,
    .loadCode = YKBZ_FinalAccounts::MSG_MATERIAL_LIST,
    .rowCode = 8824,
    .amountTitle = "决算金额",
    .totalLabel = "决算金额合计:",
    .reloadOpener = ReloadFinalAccounts,
    .budgetRowsButton = 1007,
    .budgetRowsCode = 8834,
};

const DialogTemplate YKBZ_MaterialEdit::kBudgetTemplate{164, WS_POPUP | DS_CENTER, "宋体", 9, 0, 0, 518, 339, "",
                                                        PackedItems<kBudgetEditItems>};

// Leaving out the budget-row button and code keeps both at 0, which turns that function off in
// OnCommand, RequestBudgetRows and OnEditorReply.
const YKBZ_MaterialEdit::Twin YKBZ_MaterialEdit::kBudget{
    .dialogTemplate = &kBudgetTemplate,
    .caption = "预算编辑",
    .closeId = 1007,
    .loadCode = YKBZ_Survey::MSG_BUDGET_LIST,
    .rowCode = 8594,
    .amountTitle = "预算金额",
    .totalLabel = "预算金额合计:",
    .reloadOpener = ReloadSurveyBudget,
};

// The twin is kept by reference, so it must outlive the editor, as the static ones do.
YKBZ_MaterialEdit::YKBZ_MaterialEdit(const Twin& twin)
    : YKBZ_EditDialog(*twin.dialogTemplate, twin.caption, twin.closeId, IDC_CLOSE), m_twin(twin) {}

YKBZ_MaterialEdit::~YKBZ_MaterialEdit() = default;

BOOL YKBZ_MaterialEdit::SetupEditorControls() {
    if (!kMaterialCatalogueSetup.SetUp(m_catalogue, *this, IDC_CATALOGUE)) return FALSE;
    if (!MaterialGridSetup(m_twin.amountTitle).SetUp(m_grid, *this, IDC_GRID)) return FALSE;
    // Columns 0 to 5 are locked, which leaves 数量 and the amount to type in. RowRequest relies on
    // this: the locked texts cannot be typed longer between the measuring and the sending.
    for (int c = 0; c < kLockedColumns; ++c) m_grid.m_locked[size_t(c)] = 1;
    return TRUE;
}

void YKBZ_MaterialEdit::StartEditor() {
    YKBZ_Requests::RequestMaterialCatalogue(this, kKind);
    // The total runs hidden too, as long as the editor lives.
    SetTimer(kTotalTimer, kTotalPeriodMs);
}

BOOL YKBZ_MaterialEdit::RequestBudgetRows() {
    // Its reply would replace the rows a running save has still to send.
    if (m_twin.budgetRowsCode == 0 || m_awaiting || m_chain.Running()) return FALSE;
    RequestBlock block = Request(m_twin.budgetRowsCode);
    block.AddInt(m_businessNumber);
    return MainLink::Send(block);
}

BOOL YKBZ_MaterialEdit::RequestMaterialRows() {
    RequestBlock block = Request(m_twin.loadCode);
    block.AddInt(StepRecordId());
    return MainLink::Send(block);
}

// The material rows are requested only once the catalogue has arrived. Loaded rows and budget rows
// share one handler, since both replace the whole grid. The test for a nonzero budget code keeps
// the twin without that function from matching a code of 0.
void YKBZ_MaterialEdit::OnEditorReply(uint32_t code, const uint8_t* data, int length) {
    if (code == YKBZ_Requests::MSG_MATERIAL_CATALOGUE) {
        ResultReader::FillListFromResult(data, length, &m_catalogue, &m_scratch, &m_catalogueRow);
        RequestMaterialRows();
    } else if (code == m_twin.loadCode || (m_twin.budgetRowsCode != 0 && code == m_twin.budgetRowsCode)) {
        OnRowsReply(data, length);
    } else if (code == m_twin.rowCode) {
        OnMaterialRowAnswer(data, length);
    }
}

// Budget rows requested before 保存 can still arrive during the save, so the chain has to be stopped
// here too. The awaiting flag stays set: the answer to the row already sent is still due, and
// until it comes no new save can start.
void YKBZ_MaterialEdit::OnRowsReply(const uint8_t* data, int length) {
    // The rows a running save followed are gone.
    m_chain.Stop();
    ResultReader::FillListFromResult(data, length, &m_grid, &m_scratch, &m_gridRow);
}

// --- the lists ----------------------------------------------------------------------------------

BOOL YKBZ_MaterialEdit::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && (id == IDC_CATALOGUE || id == IDC_GRID)) {
        if (header->code == NM_CLICK) {
            if (id == IDC_CATALOGUE) {
                TakeCurrent(m_catalogue, &m_catalogueRow);
            } else {
                TakeCurrent(m_grid, &m_gridRow);
            }
            if (result) *result = 0;
            return TRUE;
        }
        // A double-click is preceded by a click notification, so the catalogue row under the mouse
        // is already the current one when the insert reads it.
        if (header->code == NM_DBLCLK && id == IDC_CATALOGUE) {
            InsertMaterialRow();
            if (result) *result = 0;
            return TRUE;
        }
    }
    return YKBZ_EditDialog::OnNotify(id, header, result);
}

void YKBZ_MaterialEdit::InsertMaterialRow() {
    if (m_catalogueRow < 0 || m_catalogueRow >= m_catalogue.GetItemCount()) return;
    m_grid.InsertItem(0, QByteArray());
    // The item data is the number RowRequest sends first for a row, so it has to move with the
    // texts. 数量 and the amount are not copied and start empty.
    m_grid.SetItemData(0, m_catalogue.GetItemData(m_catalogueRow));
    for (const char* title : kMaterialCopied) {
        const int from = Column(m_catalogue, title);
        const int to = Column(m_grid, title);
        if (from < 0 || to < 0) break;
        m_grid.SetItemText(0, to, m_catalogue.GetItemText(m_catalogueRow, from));
    }
    // The rows below moved down by one: the marked row and the save's rows with them.
    m_chain.RowInserted(0);
    if (m_gridRow >= 0) ++m_gridRow;
}

void YKBZ_MaterialEdit::DeleteMaterialRow() {
    if (m_gridRow < 0 || m_gridRow >= m_grid.GetItemCount()) return;
    m_grid.DeleteItem(m_gridRow);
    // The chain needs the deleted index to shift or drop its own rows, so this comes before the
    // mark is reset. Afterwards no row is marked, and a second 删除 does nothing until a row is
    // clicked.
    m_chain.RowDeleted(m_gridRow);
    m_gridRow = -1;
}

void YKBZ_MaterialEdit::OnTimer(UINT_PTR id) {
    if (id == kTotalTimer) {
        UpdateMaterialTotal();
        return;
    }
    YKBZ_EditDialog::OnTimer(id);
}

// The total is summed afresh from the grid's texts, so typed amounts, inserts and deletes show up
// at the next tick without notifying anyone. If the grid has no amount column, the old text stays.
void YKBZ_MaterialEdit::UpdateMaterialTotal() {
    const int column = Column(m_grid, m_twin.amountTitle);
    if (column < 0) return;
    Money total;
    for (int row = 0; row < m_grid.GetItemCount(); ++row) total += Money::Parse(m_grid.GetItemText(row, column));
    SetDlgItemText(IDC_TOTAL, GbkText::FromUtf8(m_twin.totalLabel) + PadAmount(total, 12) +
                                  GbkText::FromUtf8(" (单位:元)"));
}

// --- the save -----------------------------------------------------------------------------------

BOOL YKBZ_MaterialEdit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        // The test for 0 comes first because the budget editor has no such button; its 1007 falls
        // through to the base class as the close button.
        if (m_twin.budgetRowsButton != 0 && id == m_twin.budgetRowsButton) {
            RequestBudgetRows();
            return TRUE;
        }
        switch (id) {
        case IDC_INSERT: InsertMaterialRow(); return TRUE;
        case IDC_DELETE: DeleteMaterialRow(); return TRUE;
        case IDC_SAVE: StartMaterialSave(); return TRUE;
        default: break;
        }
    }
    return YKBZ_EditDialog::OnCommand(id, code);
}

// The initialisers follow the order of the struct's fields, so the two must be changed together.
// All seven columns have to be present, or no row can be built.
bool YKBZ_MaterialEdit::FindRowColumns(RowColumns* c) const {
    *c = {Column(m_grid, "材料类别"), Column(m_grid, "材料名称"), Column(m_grid, "规格说明"),
          Column(m_grid, "计量单位"), Column(m_grid, "单价"),     Column(m_grid, "数量"),
          Column(m_grid, m_twin.amountTitle)};
    return c->kind >= 0 && c->name >= 0 && c->spec >= 0 && c->unit >= 0 && c->price >= 0 && c->quantity >= 0 &&
           c->amount >= 0;
}

// Builds the request for one row, for measuring or for sending. With widest set, the two typed
// numbers are replaced by their longest forms: the smallest int has 11 characters with its sign,
// one more than the largest. The order of the parameters is the request's layout.
RequestBlock YKBZ_MaterialEdit::RowRequest(int row, const RowColumns& c, int flag, bool widest) const {
    RequestBlock block = Request(m_twin.rowCode);
    block.AddInt(int(m_grid.GetItemData(row)));
    block.AddInt(StepRecordId());
    for (int column : {c.kind, c.name, c.spec, c.unit}) {
        block.AddParam(YKBZ_StepDialog::TextLiteral(m_grid.GetItemText(row, column)));
    }
    // The price is padded to 9 characters but may be longer, so the measuring pass uses its real
    // text; its column is locked.
    block.AddParam(PadAmount(Money::Parse(m_grid.GetItemText(row, c.price)), 9));
    if (widest) {
        // 数量 and the amount are typed: measured at their widest, they cannot grow past it.
        block.AddParam(kWidestInt);
        block.AddParam(kWidestAmount);
    } else {
        block.AddInt(CRuntime::Atoi(m_grid.GetItemText(row, c.quantity)));
        block.AddParam(PadAmount(Money::Parse(m_grid.GetItemText(row, c.amount)), 9));
    }
    block.AddParam("0");
    block.AddInt(flag);
    return block;
}

void YKBZ_MaterialEdit::StartMaterialSave() {
    // One row's answer at a time.
    if (m_awaiting) return;
    const int rows = m_grid.GetItemCount();
    if (rows <= 0) return;
    RowColumns columns;
    if (!FindRowColumns(&columns)) return;
    // All rows are measured before the first is sent, so a row that is too long cannot leave the
    // grid half stored. A size equal to the limit still passes. The flag is 1 here and may be 2
    // when sent, which is just as long.
    for (int row = 0; row < rows; ++row) {
        if (RowRequest(row, columns, 1, true).Size() > RequestBlock::kMaxSize) {
            MainLink::ShowMessage(GbkText::FromUtf8("提示"),
                                  GbkText::FromUnicode(QStringLiteral("  第%1行文字太长,未保存.").arg(row + 1)), TRUE);
            return;
        }
    }
    MarkFirstRow(m_grid);
    m_chain.Start(rows);
    SendMaterialRow();
}

BOOL YKBZ_MaterialEdit::SendMaterialRow() {
    RowColumns columns;
    if (!FindRowColumns(&columns)) {
        m_chain.Stop();
        return FALSE;
    }
    const int row = m_chain.TakeNext();
    // A negative row means the chain has nothing left; nothing is sent and no answer is awaited.
    if (row < 0) return FALSE;
    // TakeNext has already counted this row, so Taken() is 1 for the first one: three rows go out
    // with the flags 1, 2, 2.
    const RequestBlock block = RowRequest(row, columns, m_chain.Taken() == 1 ? 1 : 2, false);
    MoveChainSelection(m_grid, row, m_chain.PeekNext());
    if (!MainLink::Send(block)) {
        // A request that did not go ends the save; 保存 starts it again.
        m_chain.Stop();
        return FALSE;
    }
    // Set only after the request has gone; set earlier, a failed send would leave the editor
    // waiting for an answer that never comes and block further saves.
    m_awaiting = true;
    return TRUE;
}

void YKBZ_MaterialEdit::OnMaterialRowAnswer(const uint8_t* data, int length) {
    // An answer nobody waits for is dropped, so it cannot push the chain forward by a row.
    if (!m_awaiting) return;
    m_awaiting = false;
    // A refused row ends the save, but the rows accepted before it have already been sent. The
    // next 保存 starts again at the top and sends the whole grid.
    if (!RowAccepted(data, length)) {
        m_chain.Stop();
        return;
    }
    // The chain may have been stopped by a reload while this answer was on its way; the answer
    // then only clears the flag, and the editor stays open.
    if (!m_chain.Running()) return;
    // Looking ahead without taking a row separates the end of the save from a failed send. If the
    // last waiting row was deleted meanwhile, nothing is left and the save counts as finished.
    if (m_chain.PeekNext() >= 0) {
        SendMaterialRow();
        return;
    }
    m_chain.Stop();
    // The opener is asked to reload only after the last row was accepted, so its list can show the
    // whole save, and before the editor closes itself.
    if (Opener() && m_twin.reloadOpener) m_twin.reloadOpener(*Opener());
    OnOK();
}
