/*
 * Shows the tracking tasks created within a range of days and ends chosen ones with a note. Ending
 * is a chain driven by replies: EndTasks starts a run over the list, EndStep sends one task, and
 * OnReply calls EndStep again after each outcome that has a row. When no row is left, EndStep
 * queries the list afresh; an outcome without a row ends the run instead. UpdateData(TRUE) comes
 * before the stored days or note are used, so requests carry what the controls show.
 */
#include "WX_TrackEnd.h"

#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SkinDialog.h"
#include "SqlLiteral.h"

namespace {

using TEd = WX_TrackEnd;

constexpr DlgItemTemplate kTrackEndItems[] = {
    {1000, CtlKind::Static, "计划任务->水量跟踪结束", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "创建时间：", ItemStyle::kLabelRight, 47, 50, 42, 8},
    {TEd::IDC_FIRST_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 92, 48, 80, 12},
    {-1, CtlKind::Static, "至", WS_VISIBLE | SS_CENTER, 172, 50, 16, 8},
    {TEd::IDC_LAST_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 188, 48, 80, 12},
    {TEd::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 274, 47, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 47, 67, 42, 8},
    {TEd::IDC_NOTE, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 92, 65, 330, 12},
    {TEd::IDC_END, CtlKind::Button, "任务结束", ItemStyle::kButton, 430, 64, 54, 14},
    {TEd::IDC_TASK_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47,
     84, 437, 300},
};

const ListSetup kTrackEndList{.pickHeader = true, .columns = {20, 100}, .titles = {" ", "内容"}};

}  // namespace

const DialogTemplate WX_TrackEnd::kTemplate{237, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "", PackedItems<kTrackEndItems>};

// The last day copies the first, so both pickers start at one clock reading; this needs m_firstDay
// declared before m_lastDay.
WX_TrackEnd::WX_TrackEnd() : WX_ListPage(kTemplate), m_firstDay(Clock::Now()), m_lastDay(m_firstDay) {
    AddList(m_list, IDC_TASK_LIST, kTrackEndList);
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {IDC_NOTE}});
}

WX_TrackEnd::~WX_TrackEnd() = default;

void WX_TrackEnd::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    DDX_DateTimeCtrl(dx, IDC_FIRST_DAY, m_firstDay);
    DDX_DateTimeCtrl(dx, IDC_LAST_DAY, m_lastDay);
    DDX_Text(dx, IDC_NOTE, m_note);
}

BOOL WX_TrackEnd::QueryTasks() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_TASKS);
    AddDayRange(block, m_firstDay.date(), m_lastDay.date());
    return Send(block);
}

void WX_TrackEnd::EndTasks() {
    if (!StartRun(m_list)) return;
    EndStep();
}

// If NextRunRow gives two rows and then a negative value, two MSG_END_TASK requests go out, the
// second after the reply to the first, and then one MSG_TASKS. The note is read again at each
// step.
void WX_TrackEnd::EndStep() {
    UpdateData(TRUE);
    const int row = NextRunRow(m_list);
    if (row < 0) {
        QueryTasks();
        return;
    }
    RequestBlock block = Request(MSG_END_TASK);
    // The row's item data, not its index, identifies the task to the server.
    block.AddInt(int(LPARAM(m_list.GetItemData(row))));
    block.AddInt(EmployeeNumber());
    block.AddParam(SqlQuote(m_note));
    block.AddParam("1");
    Send(block);
}

void WX_TrackEnd::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_TASKS: FillPageListAlt(data, length); return;
    case MSG_END_TASK:
        if (ShowOutcome(data, length).hasRow) {
            EndStep();
        } else {
            EndRun();
        }
        return;
    default: return;
    }
}

BOOL WX_TrackEnd::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_QUERY) {
        QueryTasks();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_END) {
        EndTasks();
        return TRUE;
    }
    return WX_ListPage::OnCommand(id, code);
}

void WX_TrackEnd::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    // Both right and bottom margins are the list's own offsets.
    Rect r = SkinDialog::ChildRect(*this, IDC_TASK_LIST);
    r.right = cx - r.left;
    // With cy 200 and top 130, cy - top is 70, so the bottom stays at 130 and the height is 0
    // rather than negative.
    r.bottom = std::max(cy - r.top, r.top);
    m_list.MoveWindow(r.left, r.top, std::max(0, r.Width()), std::max(0, r.Height()), FALSE);
    Invalidate(TRUE);
}
