/*
 * Runs a two-list page whose request codes, buttons and way of naming a row come from a Row table.
 * A query fills the upper list, a click there requests the detail rows for the lower one, and a
 * decision button sends the selected upper row with the note. Replies come back through OnReply,
 * which tells them apart by code; a decision answered with a row starts the query again. ChosenRow
 * is the shared gate: without a usable selection neither details nor a decision are sent.
 */
#include "YKBZ_FlowPage.h"

#include "Button.h"
#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "ResultReader.h"
#include "SqlLiteral.h"

namespace {

using P = YKBZ_FlowPage;

// Single selection matters: ChosenRow takes the first selected row as the one meant.
constexpr DWORD kFlowList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL;

constexpr DlgItemTemplate kOrderReviewItems[] = {
    {P::IDC_CAPTION, CtlKind::Static, "流程管理->工单审核", WS_VISIBLE | SS_LEFT, 38, 26, 200, 10},
    {1030, CtlKind::Static, "工单创建日期：", WS_VISIBLE | SS_RIGHT, 38, 46, 60, 9},
    {P::IDC_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 102, 44, 70, 12},
    {P::IDC_TO, CtlKind::DateTime, "", ItemStyle::kDate, 178, 44, 70, 12},
    {P::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 256, 43, 40, 14},
    {P::IDC_UPPER, CtlKind::ListCtrl, "", kFlowList, 38, 64, 400, 110},
    {1031, CtlKind::Static, "备注：", WS_VISIBLE | SS_RIGHT, 38, 182, 30, 9},
    {P::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 72, 180, 220, 12},
    {P::IDC_DECIDE, CtlKind::Button, "通过", ItemStyle::kButton, 300, 179, 40, 14},
    {P::IDC_REFUSE, CtlKind::Button, "不通过", ItemStyle::kButton, 346, 179, 40, 14},
    {P::IDC_LOWER, CtlKind::ListCtrl, "", kFlowList, 38, 200, 400, 110},
};

// There is no IDC_REFUSE button here, which matches the empty second decision in kFlowAbort.
constexpr DlgItemTemplate kFlowAbortItems[] = {
    {P::IDC_CAPTION, CtlKind::Static, "流程管理->流程中止", WS_VISIBLE | SS_LEFT, 38, 26, 200, 10},
    {1030, CtlKind::Static, "申请时间范围：", WS_VISIBLE | SS_RIGHT, 38, 46, 60, 9},
    {P::IDC_FROM, CtlKind::DateTime, "", ItemStyle::kDate, 102, 44, 70, 12},
    {P::IDC_TO, CtlKind::DateTime, "", ItemStyle::kDate, 178, 44, 70, 12},
    {P::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 256, 43, 40, 14},
    {P::IDC_UPPER, CtlKind::ListCtrl, "", kFlowList, 38, 64, 400, 110},
    {1031, CtlKind::Static, "备注：", WS_VISIBLE | SS_RIGHT, 38, 182, 30, 9},
    {P::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 72, 180, 220, 12},
    {P::IDC_DECIDE, CtlKind::Button, "中止", ItemStyle::kButton, 300, 179, 40, 14},
    {P::IDC_LOWER, CtlKind::ListCtrl, "", kFlowList, 38, 200, 400, 110},
};

const ListSetup kFlowListSetup{.pickHeader = true, .textBackground = 0xFFFFE1};

}  // namespace

const DialogTemplate YKBZ_FlowPage::kOrderReviewTemplate{298, WS_CHILD, "宋体", 9, 0, 0, 480, 340, "",
                                                         PackedItems<kOrderReviewItems>};
const DialogTemplate YKBZ_FlowPage::kFlowAbortTemplate{296, WS_CHILD, "宋体", 9, 0, 0, 480, 340, "",
                                                       PackedItems<kFlowAbortItems>};

// Rows are sent by 业务编号; the last string of a decision goes out as the final parameter of its
// request.
const YKBZ_FlowPage::Row YKBZ_FlowPage::kOrderReview{
    &kOrderReviewTemplate, 9134, true, {{IDC_DECIDE, 9044, "2"}, {IDC_REFUSE, 9054, "3"}}};
// The second slot has code 0, and the loops over decisions skip it.
const YKBZ_FlowPage::Row YKBZ_FlowPage::kFlowAbort{&kFlowAbortTemplate, 9034, false, {{IDC_DECIDE, 9084, "1"}, {0, 0, ""}}};

// The page keeps a reference to the row, so the row must outlive it; kOrderReview and kFlowAbort
// are static. Both dates start at the present, so a first query without changes covers today.
YKBZ_FlowPage::YKBZ_FlowPage(const Row& row)
    : ModulePage(*row.dialogTemplate), m_row(row), m_from(Clock::Now()), m_to(Clock::Now()) {
    AddList(m_upper, IDC_UPPER, kFlowListSetup);
    AddList(m_lower, IDC_LOWER, kFlowListSetup);
    SetPageList(m_upper);
    SetLook({.paper = true, .outlined = {IDC_NOTE}});
}

YKBZ_FlowPage::~YKBZ_FlowPage() = default;

BOOL YKBZ_FlowPage::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Marks the first 100 column slots in advance, before a reply settles how many columns the
    // lower list has.
    for (int c = 0; c < kLockedColumns; ++c) m_lower.m_locked[size_t(c)] = 1;
    return TRUE;
}

void YKBZ_FlowPage::DoDataExchange(DataExchange& dx) {
    DDX_DateTimeCtrl(dx, IDC_FROM, m_from);
    DDX_DateTimeCtrl(dx, IDC_TO, m_to);
    DDX_Text(dx, IDC_NOTE, m_note);
}

// Reads the pickers first, then widens the range to whole days: choosing the same day twice asks
// from 0:0:0 to 23:59:59 of that day. The start goes before the end.
BOOL YKBZ_FlowPage::QueryFlowList() {
    UpdateData(TRUE);
    RequestBlock block = Request(m_row.listCode);
    block.AddParam(SqlLiteral::Day(m_from.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_to.date(), "23:59:59"));
    return Send(block);
}

void YKBZ_FlowPage::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_row.listCode) {
        FillPageList(data, length);
        return;
    }
    if (code == MSG_DETAILS) {
        OnDetails(data, length);
        return;
    }
    // The codes come from the page's own row, so the abort page reacts to 9084 but not to 9044 or
    // 9054.
    for (const Decision& d : m_row.decisions) {
        if (d.code == 0 || d.code != code) continue;
        // With an answer row, whatever its result, the list again for the days now chosen.
        if (!ShowAnswer(data, length).isEmpty()) QueryFlowList();
        return;
    }
}

void YKBZ_FlowPage::OnDetails(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_lower, &m_scratch, &m_lowerRow);
    // Colours belong to row positions, so those from the previously shown details must go before
    // new ones are set.
    m_lower.ClearRowColors();
    const int applied = FindColumn(m_lower, "应用");
    if (applied < 0) return;
    // Width 0 hides the column but keeps its text, which the loop below still reads.
    m_lower.SetColumnWidth(applied, 0);
    for (int row = 0; row < m_lower.GetItemCount(); ++row) {
        if (CRuntime::Atoi(m_lower.GetItemText(row, applied)) == 1) m_lower.SetRowColors(row, kAppliedBackground, kAppliedText);
    }
    m_lower.Invalidate(TRUE);
}

// On failure *row may already hold -1. On the abort page *businessNumber is left untouched, so
// callers use it just when byBusinessNumber is set.
bool YKBZ_FlowPage::ChosenRow(int* row, QByteArray* businessNumber) const {
    int column = -1;
    if (m_row.byBusinessNumber) {
        column = FindColumn(m_upper, "业务编号");
        if (column < 0) return false;
    }
    *row = m_upper.GetNextItem(-1, LVNI_SELECTED);
    if (*row < 0) return false;
    if (column >= 0) *businessNumber = m_upper.GetItemText(*row, column);
    return true;
}

// A click that leaves no row selected sends nothing, and the lower list keeps its present rows.
void YKBZ_FlowPage::OnUpperClick() {
    UpdateData(TRUE);
    int row = -1;
    QByteArray businessNumber;
    if (!ChosenRow(&row, &businessNumber)) return;
    RequestBlock block = Request(MSG_DETAILS);
    if (m_row.byBusinessNumber) {
        block.AddParam(businessNumber);
    } else {
        block.AddInt(int(m_upper.GetItemData(row)));
    }
    Send(block);
}

// Both pages send five parameters. The review page sends business number, row id, employee number,
// note and mode; the abort page sends row id, "-1", employee number, note and mode. UpdateData
// comes first so that the note is the one now typed.
BOOL YKBZ_FlowPage::SendFlowDecision(const Decision& decision) {
    UpdateData(TRUE);
    int row = -1;
    QByteArray businessNumber;
    if (!ChosenRow(&row, &businessNumber)) return FALSE;
    const int rowId = int(m_upper.GetItemData(row));
    RequestBlock block = Request(decision.code);
    if (m_row.byBusinessNumber) {
        block.AddParam(businessNumber);
        block.AddInt(rowId);
    } else {
        block.AddInt(rowId);
        // Holds the second place, so employee number, note and mode stay third to fifth as on the
        // review page.
        block.AddParam("-1");
    }
    block.AddInt(EmployeeNumber());
    // The note is free text, so it passes through SqlQuote before it joins the request.
    block.AddParam(SqlQuote(m_note));
    block.AddParam(decision.mode);
    return Send(block);
}

BOOL YKBZ_FlowPage::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_QUERY) {
            QueryFlowList();
            return TRUE;
        }
        for (const Decision& d : m_row.decisions) {
            // The code is tested as well as the id, so the empty slot with button id 0 matches no
            // command. The click counts as handled even when no row was chosen and nothing was
            // sent.
            if (d.code != 0 && d.buttonId == id) {
                SendFlowDecision(d);
                return TRUE;
            }
        }
    }
    return ModulePage::OnCommand(id, code);
}

BOOL YKBZ_FlowPage::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_UPPER && header && header->code == NM_CLICK) {
        OnUpperClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void YKBZ_FlowPage::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // A size can arrive before the lists have windows, and there is nothing to stretch then.
    if (cx <= 0 || cy <= 0 || !m_upper.IsCreated() || !m_lower.IsCreated()) return;
    // The upper list grows in width alone because the lower one starts beneath it; the lower list
    // takes the extra height as well.
    StretchToMargins(IDC_UPPER, true, false, cx, cy);
    StretchToMargins(IDC_LOWER, true, true, cx, cy);
    Invalidate(TRUE);
}
