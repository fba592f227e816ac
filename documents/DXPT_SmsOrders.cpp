/*
 * Runs both order-deciding pages from one class, with a Kind table supplying the template, button
 * ids and message codes that differ. A query sends the date range, and its reply refills the list
 * and the row count. A decision press starts a run: m_rowCursor holds the next selected row and
 * m_running the decision being sent. Each accepted answer triggers the next request, so at most
 * one row of a run is waiting for its answer. The run ends with a fresh query once the cursor
 * reaches 0, or at once when an answer is refused or has no row.
 */
#include "DXPT_SmsOrders.h"

#include "Clock.h"
#include "DataExchange.h"
#include "GbkText.h"
#include "SqlLiteral.h"

#include <QTime>

#include <array>
#include <cstddef>

namespace {

// What both templates share; each adds its heading and its buttons.
constexpr std::array<DlgItemTemplate, 8> kCommonItems{{
    {-1, CtlKind::Static, "时间范围：", ItemStyle::kLabel, 47, 50, 40, 12},
    {DXPT_SmsOrders::IDC_START_DATE, CtlKind::DateTime, "", ItemStyle::kDate, 88, 47, 64, 14},
    {DXPT_SmsOrders::IDC_END_DATE, CtlKind::DateTime, "", ItemStyle::kDate, 156, 47, 64, 14},
    {DXPT_SmsOrders::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 226, 46, 40, 15},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabel, 47, 69, 26, 12},
    {DXPT_SmsOrders::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 75, 66, 190, 13},
    {DXPT_SmsOrders::IDC_ROW_COUNT, CtlKind::Edit, "", ItemStyle::kEdit | ES_READONLY | ES_RIGHT, 427, 66, 60, 13},
    {DXPT_SmsOrders::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT, 47, 86, 440, 390},
}};

// Joins a page's own items and the shared ones at compile time, the own items first. The array
// size follows from the argument: the audit page's 5 items and the 8 common ones give 13, the stop
// page's 4 give 12.
template <std::size_t N>
constexpr std::array<DlgItemTemplate, N + kCommonItems.size()> WithCommonItems(
    const std::array<DlgItemTemplate, N>& own) {
    std::array<DlgItemTemplate, N + kCommonItems.size()> all{};
    for (std::size_t i = 0; i < N; ++i) all[i] = own[i];
    for (std::size_t i = 0; i < kCommonItems.size(); ++i) all[N + i] = kCommonItems[i];
    return all;
}

constexpr auto kAuditItems = WithCommonItems(std::array<DlgItemTemplate, 5>{{
    {ModulePage::kHeadingId, CtlKind::Static, "短信发送->审核工单", ItemStyle::kLabel, 47, 30, 200, 12},
    {1004, CtlKind::Button, "通过", ItemStyle::kButton, 272, 65, 36, 15},
    {1005, CtlKind::Button, "不通过", ItemStyle::kButton, 311, 65, 36, 15},
    {1006, CtlKind::Button, "全选", ItemStyle::kButton, 350, 65, 36, 15},
    {1007, CtlKind::Button, "反选", ItemStyle::kButton, 389, 65, 36, 15},
}});

constexpr auto kStopItems = WithCommonItems(std::array<DlgItemTemplate, 4>{{
    {ModulePage::kHeadingId, CtlKind::Static, "短信发送->短信中止", ItemStyle::kLabel, 47, 30, 200, 12},
    {1004, CtlKind::Button, "中止", ItemStyle::kButton, 272, 65, 36, 15},
    {1005, CtlKind::Button, "全选", ItemStyle::kButton, 311, 65, 36, 15},
    {1006, CtlKind::Button, "反选", ItemStyle::kButton, 350, 65, 36, 15},
}});

const DialogTemplate kAuditTemplate{261, WS_CHILD, "宋体", 9, 0, 0, 533, 640, "", PackedItems<kAuditItems>};
const DialogTemplate kStopTemplate{290, WS_CHILD, "宋体", 9, 0, 0, 533, 640, "", PackedItems<kStopItems>};

}  // namespace

const DXPT_SmsOrders::Kind DXPT_SmsOrders::kAudit{
    &kAuditTemplate, 31074, 31084, {{{1004, 31094, "1"}, {1005, 31104, "2"}}}, 1006, 1007};
// The stop page has a single decision. The second entry stays at its defaults, so its buttonId is
// 0 and OnCommand passes over it.
const DXPT_SmsOrders::Kind DXPT_SmsOrders::kStop{
    &kStopTemplate, 31924, 31934, {{{1004, 31944, "1"}, {}}}, 1005, 1006};

// m_kind is a reference and m_running later points into its decisions, so the Kind given here must
// outlive the page. kAudit and kStop are static and do.
DXPT_SmsOrders::DXPT_SmsOrders(const Kind& kind) : ModulePage(*kind.tpl), m_kind(kind) {
    AddList(m_list, IDC_LIST, {.multiSelect = true});
    SetPageList(m_list);
    SortOnHeaderClick(m_list, TRUE);  // the first click sorts ascending
    SetLook({.paper = true, .outlined = {IDC_REMARK}});
    m_startDate = m_endDate = Clock::Now();
}

DXPT_SmsOrders::~DXPT_SmsOrders() = default;

void DXPT_SmsOrders::DoDataExchange(DataExchange& dx) {
    DDX_DateTimeCtrl(dx, IDC_START_DATE, m_startDate);
    DDX_DateTimeCtrl(dx, IDC_END_DATE, m_endDate);
    DDX_Text(dx, IDC_REMARK, m_remark);
    DDX_Text(dx, IDC_ROW_COUNT, m_rowCount);
}

void DXPT_SmsOrders::QueryOrders() {
    UpdateData(TRUE);
    RequestBlock block = Request(m_kind.listCode);
    // The two times make both days count in full: with the same day in both fields the range still
    // runs from 0:0:0 to 23:59:59 of that day.
    block.AddParam(SqlLiteral::Day(m_startDate.date(), "0:0:0"));
    block.AddParam(SqlLiteral::Day(m_endDate.date(), "23:59:59"));
    Send(block);
}

void DXPT_SmsOrders::OnOrderList(const uint8_t* data, int length) {
    FillPageList(data, length);
    m_rowCount = GbkText::FromUtf8("当前") + QByteArray::number(m_list.GetItemCount()) + GbkText::FromUtf8("行");
    UpdateData(FALSE);
}

void DXPT_SmsOrders::DecideSelected(const Decision& decision) {
    UpdateData(TRUE);
    // The cursor is 0 when nothing is selected. Leaving here keeps m_running null, so
    // SendNextDecision cannot take an empty selection for a finished run and report success.
    m_rowCursor = m_list.GetFirstSelectedItemPosition();
    if (m_rowCursor == 0) return;
    m_running = &decision;
    SendNextDecision();
}

// One step of the run, entered first from DecideSelected and then from each accepted answer. With
// three rows selected, the first three calls send a request and the fourth finds the cursor at 0
// and finishes.
void DXPT_SmsOrders::SendNextDecision() {
    UpdateData(TRUE);
    if (!m_running) return;
    if (m_rowCursor == 0) {
        // The run is closed before the message and the new query, so a further decision answer is
        // no longer taken by OnReply.
        m_running = nullptr;
        ShowMessage(GbkText::FromUtf8("完成"), GbkText::FromUtf8("  处理完成."));
        QueryOrders();
        return;
    }
    // This call also moves m_rowCursor on to the next selected row, or to 0 after the last one, so
    // it must be made exactly once per request.
    const int row = m_list.GetNextSelectedItem(m_rowCursor);
    RequestBlock block = Request(m_running->code);
    block.AddInt(int(m_list.GetItemData(row)));
    block.AddParam(EmployeeText());
    block.AddParam(SqlQuote(m_remark));
    block.AddParam(m_running->flag);
    Send(block);
}

void DXPT_SmsOrders::OnDecisionResult(const uint8_t* data, int length) {
    const OutcomeRow row = ReadOutcome(data, length);
    // Only a row that is not a refusal carries the run on. Otherwise the remaining selected rows
    // are not sent, while those accepted earlier stay decided.
    if (row.hasRow && !row.Refused()) {
        SendNextDecision();
        return;
    }
    m_running = nullptr;
    if (!row.hasRow) ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"));
    else ShowMessage(row.title, row.text);
}

void DXPT_SmsOrders::SelectAllRows() { m_list.SelectAllItems(); }

void DXPT_SmsOrders::InvertSelection() { m_list.InvertSelection(); }

void DXPT_SmsOrders::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_kind.listCode) {
        OnOrderList(data, length);
        return;
    }
    // A decision answer belongs to the run that is going on.
    if (m_running && code == m_running->code) OnDecisionResult(data, length);
}

BOOL DXPT_SmsOrders::OnCommand(int id, int code) {
    if (code != BN_CLICKED) return ModulePage::OnCommand(id, code);
    if (id == IDC_QUERY) {
        QueryOrders();
        return TRUE;
    }
    for (const Decision& decision : m_kind.decisions) {
        // The test for 0 keeps an unused table entry from matching a command whose id is 0, which
        // would start a run with message code 0.
        if (decision.buttonId != 0 && id == decision.buttonId) {
            DecideSelected(decision);
            return TRUE;
        }
    }
    if (id == m_kind.selectAllId) {
        SelectAllRows();
        return TRUE;
    }
    if (id == m_kind.invertId) {
        InvertSelection();
        return TRUE;
    }
    return ModulePage::OnCommand(id, code);
}

void DXPT_SmsOrders::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    // Sizing can arrive before the list window exists or with an empty client area; neither gives
    // anything to stretch.
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_LIST, true, true, cx, cy);
    Invalidate();
}
