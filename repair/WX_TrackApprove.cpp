/*
 * Runs a page with two lists, pending tasks above and approved ones below, each filled by its own
 * day-range query. An approval run is driven by replies: StartApproval stores the code and action,
 * ApprovalStep sends one selected row, and OnApprovalReply takes the next step or stops at a
 * refusal. Both endings list the pending tasks again.
 */
#include "WX_TrackApprove.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SqlLiteral.h"

namespace {

using TAp = WX_TrackApprove;

constexpr DlgItemTemplate kTrackApproveItems[] = {
    {1000, CtlKind::Static, "计划任务->水量跟踪审批", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "待审批查询:", ItemStyle::kLabelRight, 47, 50, 48, 8},
    {TAp::IDC_PENDING_FIRST, CtlKind::DateTime, "", ItemStyle::kDate, 98, 48, 80, 12},
    {-1, CtlKind::Static, "至", WS_VISIBLE | SS_CENTER, 178, 50, 16, 8},
    {TAp::IDC_PENDING_LAST, CtlKind::DateTime, "", ItemStyle::kDate, 194, 48, 80, 12},
    {TAp::IDC_QUERY_PENDING, CtlKind::Button, "查询", ItemStyle::kButton, 280, 47, 40, 14},
    {-1, CtlKind::Static, "审批备注:", ItemStyle::kLabelRight, 47, 67, 48, 8},
    {TAp::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 98, 65, 250, 12},
    {TAp::IDC_APPROVE, CtlKind::Button, "通过", ItemStyle::kButton, 354, 64, 40, 14},
    {TAp::IDC_REFUSE, CtlKind::Button, "不通过", ItemStyle::kButton, 398, 64, 44, 14},
    {TAp::IDC_PENDING_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport, 47, 82, 437, 150},
    {-1, CtlKind::Static, "已审批查询:", ItemStyle::kLabelRight, 47, 242, 48, 8},
    {TAp::IDC_APPROVED_FIRST, CtlKind::DateTime, "", ItemStyle::kDate, 98, 240, 80, 12},
    {-1, CtlKind::Static, "至", WS_VISIBLE | SS_CENTER, 178, 242, 16, 8},
    {TAp::IDC_APPROVED_LAST, CtlKind::DateTime, "", ItemStyle::kDate, 194, 240, 80, 12},
    {TAp::IDC_QUERY_APPROVED, CtlKind::Button, "查询", ItemStyle::kButton, 280, 239, 40, 14},
    {TAp::IDC_APPROVED_LIST, CtlKind::ListCtrl, "", ItemStyle::kReport | LVS_SINGLESEL, 47, 258, 437, 200},
};

// An approval run works through the selected rows, so this list allows several at once; the
// approved list's control style keeps it to one.
const ListSetup kPendingListSetup{.pickHeader = true, .multiSelect = true, .columns = {20, 100}, .titles = {" ", "内容"}};
const ListSetup kApprovedListSetup{.pickHeader = true, .columns = {20, 100}, .titles = {" ", "内容"}};

}  // namespace

const DialogTemplate WX_TrackApprove::kTemplate{236, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                                PackedItems<kTrackApproveItems>};

// The clock is read once, so both ranges start as the current day alone. The other three dates
// copy m_approvedFirst, which works because the class declares it before them: members are
// initialised in declaration order, not in the order written here.
WX_TrackApprove::WX_TrackApprove()
    : WX_ListPage(kTemplate),
      m_approvedFirst(Clock::Now()),
      m_approvedLast(m_approvedFirst),
      m_pendingFirst(m_approvedFirst),
      m_pendingLast(m_approvedFirst) {
    AddList(m_pending, IDC_PENDING_LIST, kPendingListSetup);
    AddList(m_approved, IDC_APPROVED_LIST, kApprovedListSetup);
    SetPageList(m_pending);
    SetSecondPageList(m_approved);
    SetLook({.paper = true, .outlined = {IDC_NOTE}});
}

WX_TrackApprove::~WX_TrackApprove() = default;

void WX_TrackApprove::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    DDX_DateTimeCtrl(dx, IDC_APPROVED_FIRST, m_approvedFirst);
    DDX_DateTimeCtrl(dx, IDC_APPROVED_LAST, m_approvedLast);
    DDX_Text(dx, IDC_NOTE, m_note);
    DDX_DateTimeCtrl(dx, IDC_PENDING_FIRST, m_pendingFirst);
    DDX_DateTimeCtrl(dx, IDC_PENDING_LAST, m_pendingLast);
}

// UpdateData(TRUE) must come first, as it brings the pickers' values into the members. Only the
// days are sent, without the time of day.
BOOL WX_TrackApprove::QueryPending() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_PENDING_TASKS);
    AddDayRange(block, m_pendingFirst.date(), m_pendingLast.date());
    return Send(block);
}

BOOL WX_TrackApprove::QueryApproved() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_APPROVED_TASKS);
    AddDayRange(block, m_approvedFirst.date(), m_approvedLast.date());
    return Send(block);
}

// Code and action are stored before the first step because later steps start from a reply and take
// both from the members.
void WX_TrackApprove::StartApproval(uint32_t code, int action) {
    m_runCode = code;
    m_runAction = action;
    StartRun(m_pending);
    ApprovalStep();
}

// With two rows selected, the first call sends one task, the accepted reply sends the other, and
// the third call finds no row and lists the pending tasks. With nothing selected the first call
// already does that. The note is read from its edit again at each step.
void WX_TrackApprove::ApprovalStep() {
    UpdateData(TRUE);
    const int row = NextRunRow(m_pending);
    if (row < 0) {
        QueryPending();
        return;
    }
    RequestBlock block = Request(m_runCode);
    block.AddInt(int(LPARAM(m_pending.GetItemData(row))));
    block.AddInt(EmployeeNumber());
    block.AddParam(SqlQuote(m_note));
    block.AddInt(m_runAction);
    Send(block);
}

void WX_TrackApprove::OnApprovalReply(const uint8_t* data, int length) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) return;
    // A refusal leaves the remaining selected tasks unsent, while those accepted earlier in the
    // run stay as the server took them; the new listing shows what is still pending.
    if (outcome.Refused()) {
        ShowMessage(outcome.title, outcome.text);
        EndRun();
        QueryPending();
        return;
    }
    ApprovalStep();
}

void WX_TrackApprove::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_PENDING_TASKS: FillPageList(data, length); return;
    case MSG_APPROVE:
    case MSG_REFUSE: OnApprovalReply(data, length); return;
    case MSG_APPROVED_TASKS: FillSecondPageList(data, length); return;
    default: return;
    }
}

BOOL WX_TrackApprove::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY_PENDING: QueryPending(); return TRUE;
        case IDC_QUERY_APPROVED: QueryApproved(); return TRUE;
        case IDC_APPROVE: StartApproval(MSG_APPROVE, 1); return TRUE;
        case IDC_REFUSE: StartApproval(MSG_REFUSE, 2); return TRUE;
        default: break;
        }
    }
    return WX_ListPage::OnCommand(id, code);
}

void WX_TrackApprove::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    // A size message can arrive before the lists exist, and a minimised window reports a zero
    // size. Only the lower list also stretches downwards, since the approved query's controls sit
    // right under the upper one.
    if (cx <= 0 || cy <= 0 || !m_pending.IsCreated() || !m_approved.IsCreated()) return;
    StretchToMargins(IDC_PENDING_LIST, true, false, cx, cy);
    StretchToMargins(IDC_APPROVED_LIST, true, true, cx, cy);
    Invalidate(TRUE);
}
