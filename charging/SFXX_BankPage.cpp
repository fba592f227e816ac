/*
 * Drives a page of three stacked blocks by request and reply: a button sends a request, and
 * OnReply matches the reply's code first against the dictionary chain, then the block queries,
 * then the action table. Queries and actions are stored as parameter recipes, which ParamText
 * turns into text at the moment of sending, so combo choices and row ids are those of that moment.
 * Between two requests of a row loop the only loop state is the block's cursor, which StartLoop
 * sets and RowStep moves on after an accepted reply.
 */
#include "SFXX_BankPage.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

#include <initializer_list>

namespace {

// The dictionary chain: the reply of `code` fills the combos of `roles`, then `next` asks for
// the following dictionary (none after the last).
struct ChainStep {
    uint32_t code;
    std::initializer_list<SFXX_BankPage::ComboRole> roles;
    BOOL (*next)(Wnd* page);
};

BOOL AskEmployees(Wnd* page) { return DictRequests::RequestEmployeeList(page); }
BOOL AskCategories(Wnd* page) { return DictRequests::RequestChargeCategoryList(page); }
// After the categories each page goes its own way.
BOOL AskAfterCategories(Wnd* page) { return static_cast<SFXX_BankPage*>(page)->RequestAfterCategories(); }

// OnReply looks here before it tries queries and actions, so a page that used one of these codes
// for its own request would never get that reply in its list or loop. The role lists live as long
// as this static table.
const ChainStep kChain[] = {
    {DictRequests::MSG_METER_BOOK_LIST,
     {SFXX_BankPage::kBook1, SFXX_BankPage::kBook2, SFXX_BankPage::kBook3},
     AskEmployees},
    {DictRequests::MSG_EMPLOYEE_LIST, {SFXX_BankPage::kHandler2, SFXX_BankPage::kHandler3}, AskCategories},
    {DictRequests::MSG_CHARGE_CATEGORY_LIST, {SFXX_BankPage::kCategory}, AskAfterCategories},
    {DictRequests::MSG_BANK_LIST, {SFXX_BankPage::kBank}, SFXX_BankPage::RequestBankAccountList},
    {SFXX_BankPage::MSG_BANK_ACCOUNT_LIST, {SFXX_BankPage::kAccount}, nullptr},
};

}  // namespace

BOOL SFXX_BankPage::RequestAfterCategories() { return DictRequests::RequestBankList(this); }

BOOL SFXX_BankPage::RefreshBankPage(Wnd* page) {
    DictRequests::RequestMeterBookList(page);
    return TRUE;
}

BOOL SFXX_BankPage::RequestBankAccountList(Wnd* page) {
    MainLink::SendSimple(MSG_BANK_ACCOUNT_LIST, page ? page->GetSafeHwnd() : HWND(0));
    return TRUE;
}

SFXX_BankPage::SFXX_BankPage(const DialogTemplate& tpl, const ComboIds& comboIds)
    : SFXX_BankPage(tpl, comboIds, Setup{}) {}

SFXX_BankPage::SFXX_BankPage(const DialogTemplate& tpl, const ComboIds& comboIds, const Setup& setup)
    : ModulePage(tpl), m_comboIds(comboIds), m_setup(setup) {
    // With singleSelectLists the middle list alone takes one row, so its action loop makes at most
    // one step; the candidates and the write-off list stay multi-select.
    for (int b = 0; b < kBlocks; ++b) {
        // The candidate list has a second placeholder column.
        AddList(m_lists[size_t(b)], kListIds[b],
                {.pickHeader = true,
                 .multiSelect = !(setup.singleSelectLists && b == kLists),
                 .columns = b == kCandidates ? std::vector<int>{20, 50} : std::vector<int>{20}});
    }
    // The write-off totals only inform, and wait for a click: 销帐 takes the selected rows.
    ChooseOnlyByClick(m_lists[size_t(kWriteOff)]);
    Look look{.paper = true,
              .outlined = {setup.noteIds[0], setup.noteIds[1], setup.amountId, setup.countId, setup.noteIds[2]}};
    look.reselected.assign(comboIds.begin(), comboIds.end());
    SetLook(std::move(look));
}

SFXX_BankPage::~SFXX_BankPage() = default;

BOOL SFXX_BankPage::RefreshPage() { return RefreshBankPage(this); }

void SFXX_BankPage::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    // Ids and combos are parallel arrays with ComboRole as the index: a page that gives its ids in
    // another order binds the wrong control to a role without any error here.
    for (int r = 0; r < kComboCount; ++r) DDX_Control(dx, m_comboIds[size_t(r)], m_combos[size_t(r)]);
    DDX_Text(dx, m_setup.noteIds[0], m_notes[0]);
    DDX_Text(dx, m_setup.noteIds[1], m_notes[1]);
    DDX_Text(dx, m_setup.amountId, m_amount);
    DDX_Text(dx, m_setup.countId, m_count);
    DDX_Text(dx, m_setup.noteIds[2], m_notes[2]);
}

BOOL SFXX_BankPage::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox& combo : m_combos) combo.SetButtonBitmap(strip);
    return TRUE;
}

// --- replies ------------------------------------------------------------------------------

void SFXX_BankPage::OnReply(uint32_t code, const uint8_t* data, int length) {
    for (const ChainStep& step : kChain) {
        if (step.code == code) {
            OnChainReply(code, data, length);
            return;
        }
    }
    for (int b = 0; b < kBlocks; ++b) {
        if (m_queries[size_t(b)].code != code) continue;
        FillList(b, data, length);
        if (b == kWriteOff) RecomputeWriteOffTotals();
        return;
    }
    for (const Action& action : m_actions) {
        if (action.code == code) {
            OnActionReply(action, data, length);
            return;
        }
    }
}

void SFXX_BankPage::FillList(int block, const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_lists[size_t(block)], &m_scratch, &m_current[size_t(block)]);
}

void SFXX_BankPage::OnChainReply(uint32_t code, const uint8_t* data, int length) {
    for (const ChainStep& step : kChain) {
        if (step.code != code) continue;
        for (ComboRole role : step.roles) {
            SkinComboBox& combo = m_combos[size_t(role)];
            // The test is made combo by combo: on one reply an empty combo is filled while a
            // filled neighbour keeps its items and its choice.
            if (combo.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &combo, &m_scratch);
        }
        if (step.next) step.next(this);
        return;
    }
}

void SFXX_BankPage::OnActionReply(const Action& action, const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // No row: the loop ends here, without a word and without a query.
    if (cells.isEmpty()) return;
    // "-1" is a refusal; "0" and "5" let the loop go on, and so does a text that is no number,
    // since it reads as 0.
    if (CRuntime::Atoi(cells[0]) < 0) {
        // Missing cells read as empty texts.
        ShowMessage(cells.value(1), cells.value(2), TRUE);
        // The cursor keeps its value here. The loop is over all the same, because the query's
        // reply goes to FillList and not to RowStep, and the next click sets the cursor afresh.
        QueryList(action.block);
        return;
    }
    RowStep(action);
}

// --- requests -----------------------------------------------------------------------------

int SFXX_BankPage::SelectedId(ComboRole role) const {
    const SkinComboBox& combo = m_combos[size_t(role)];
    if (!combo.IsCreated()) return -1;
    const int sel = combo.GetCurSel();
    // Item data is pointer-sized and holds the record's id, which therefore has to fit an int.
    return sel < 0 ? -1 : int(LPARAM(combo.GetItemData(sel)));
}

QByteArray SFXX_BankPage::ParamText(const Param& param, int block, int row) const {
    switch (param.kind) {
    case Param::Kind::Combo:
        // Without a choice this is "-1", and the request goes out with it; nothing here holds it
        // back.
        return QByteArray::number(SelectedId(ComboRole(param.index)));
    case Param::Kind::Employee:
        return QByteArray::number(EmployeeNumber());
    case Param::Kind::RowId:
        // Needs a real row, so this kind belongs in action parameters: QueryList passes -1 as the
        // row.
        return QByteArray::number(int(LPARAM(m_lists[size_t(block)].GetItemData(row))));
    case Param::Kind::Note:
        // The note as of the last data exchange, not what the edit holds now, quoted because it is
        // free text.
        return SqlQuote(m_notes[size_t(param.index)]);
    case Param::Kind::Text:
        // Added as it stands: a page that wants a string literal has to write the quotes into the
        // text itself.
        return QByteArray(param.text);
    case Param::Kind::MonthStart: {
        const QDate today = Clock::Today();
        // Month and day are not padded: in March the middle part is "3", not "03". The quotes are
        // part of the value.
        return "'" + QByteArray::number(today.year()) + "-" + QByteArray::number(today.month()) + "-1 0:0:0'";
    }
    }
    return {};
}

BOOL SFXX_BankPage::QueryList(int block) {
    const Query& query = m_queries[size_t(block)];
    RequestBlock request = Request(query.code);
    // Parameters go out in table order, so reordering a page's table changes the request.
    for (const Param& p : query.params) request.AddParam(ParamText(p, block, -1));
    return Send(request);
}

BOOL SFXX_BankPage::SendRow(const Action& action, int row) {
    RequestBlock request = Request(action.code);
    for (const Param& p : action.params) request.AddParam(ParamText(p, action.block, row));
    return Send(request);
}

// --- the row loop -------------------------------------------------------------------------

void SFXX_BankPage::StartCursor(int block) {
    // Stored as row + 1, so that "no further row" (-1) becomes 0. With rows 2 and 5 selected the
    // cursor is 3 here, 6 once row 2 is sent, and 0 once row 5 is sent; the reply to row 5 then
    // leads to the list query.
    m_cursors[size_t(block)] = m_lists[size_t(block)].GetNextItem(-1, LVNI_SELECTED) + 1;
}

void SFXX_BankPage::RowStep(const Action& action) {
    int& cursor = m_cursors[size_t(action.block)];
    if (cursor == 0) {
        QueryList(action.block);
        return;
    }
    const int row = cursor - 1;
    // Moved on before the request goes out, because the reply enters RowStep again and would
    // otherwise send the same row twice. The next row is taken from the selection as it stands
    // now.
    cursor = m_lists[size_t(action.block)].GetNextItem(row, LVNI_SELECTED) + 1;
    SendRow(action, row);
}

int SFXX_BankPage::FindColumn(int block, const char* utf8Caption) {
    // Captions in the source are UTF-8 while the list holds GBK bytes; unconverted, a Chinese
    // caption would not match.
    return m_lists[size_t(block)].Header().FindColumnByCaption(GbkText::FromUtf8(utf8Caption));
}

void SFXX_BankPage::DeselectRows(int block, int column, bool aboveZero) {
    SkinListCtrl& list = m_lists[size_t(block)];
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        const int value = CRuntime::Atoi(list.GetItemText(row, column));
        // For aboveZero = false, cells "0", "-1" and an empty one lose their selection and "1"
        // keeps it. Clearing the current row does not disturb the walk, which goes on from the
        // row's index.
        if ((value > 0) == aboveZero) list.SetItemState(row, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
}

void SFXX_BankPage::StartLoop(const Action& action) {
    // Brings the typed notes into the members before the first request; the later steps of the
    // loop use those members without reading the edits again.
    UpdateData(TRUE);
    SkinListCtrl& list = m_lists[size_t(action.block)];
    if (list.GetItemCount() < 1) return;
    if (action.debitedOnly) {
        // Only what the bank debited is written off.
        const int result = FindColumn(action.block, "代扣结果");
        // Without the result column debited rows cannot be told from the others, so nothing is
        // sent, not even the list query.
        if (result < 0) return;
        // Has to come before StartCursor, which would otherwise point at a row just dropped. When
        // no row is left the cursor is 0 and the list query alone goes out.
        DeselectRows(action.block, result, false);
    }
    StartCursor(action.block);
    RowStep(action);
}

BOOL SFXX_BankPage::RunAction(int id) {
    for (const Action& action : m_actions) {
        if (action.button == id) {
            // The click counts as handled even when the loop sends nothing, for example on an
            // empty list.
            StartLoop(action);
            return TRUE;
        }
    }
    return FALSE;
}

// --- totals -------------------------------------------------------------------------------

void SFXX_BankPage::RecomputeWriteOffTotals() {
    SkinListCtrl& list = m_lists[kWriteOff];
    // An empty list leaves both totals as they are. Rows without a selection do reach the end and
    // give a count of "0".
    if (list.GetItemCount() < 1) return;
    const int amountColumn = FindColumn(kWriteOff, m_setup.totalColumn);
    if (amountColumn < 0) return;
    Money sum;
    int count = 0;
    for (int row = list.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = list.GetNextItem(row, LVNI_SELECTED)) {
        sum += Money::Parse(list.GetItemText(row, amountColumn));
        ++count;
    }
    m_amount = sum.Format();
    m_count = QByteArray::number(count);
    // Only the two totals are written back: a note typed but not yet read stays.
    SetDlgItemText(m_setup.amountId, m_amount);
    SetDlgItemText(m_setup.countId, m_count);
}

// --- notifications ------------------------------------------------------------------------

BOOL SFXX_BankPage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        for (int b = 0; b < kBlocks; ++b) {
            if (m_setup.refreshIds[size_t(b)] == id) {
                // No data exchange comes first: ParamText asks the combo itself for its choice,
                // and the edits stay as typed.
                QueryList(b);
                return TRUE;
            }
        }
        if (RunAction(id)) return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

BOOL SFXX_BankPage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    // A click on the write-off list; a change by keyboard leaves the totals until then.
    if (id == kListIds[kWriteOff] && header && header->code == NM_CLICK) {
        RecomputeWriteOffTotals();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SFXX_BankPage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Size messages can arrive before the controls exist, and with zero sizes when minimised;
    // there is nothing to lay out then.
    if (cx <= 0 || cy <= 0 || !GetDlgItem(kHeadingId)) return;
    for (const SkinListCtrl& list : m_lists) {
        if (!list.IsCreated()) return;
    }
    StretchToMargins(kListIds[kCandidates], true, false, cx, cy);
    StretchToMargins(kListIds[kLists], true, false, cx, cy);
    StretchToMargins(kListIds[kWriteOff], true, true, cx, cy);
    Invalidate();
}
