/*
 * Plans a tracking task for a customer number and lists the tasks created within a range of days.
 * Both buttons arrive in OnCommand, which calls CreateTask or QueryTasks to read the controls and
 * send one request. OnReply closes the loop: a creation whose outcome has a row runs QueryTasks,
 * and the answer to that fills the list. The kind of task has no stored text of its own; it is
 * read straight from the combo box when the task is sent.
 */
#include "WX_TrackPlan.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "SkinLibrary.h"
#include "SqlLiteral.h"

namespace {

using TPl = WX_TrackPlan;

// The three kinds are one string split by newlines, and CBS_DROPDOWN gives the box an edit field
// so that another kind can be typed.
constexpr DlgItemTemplate kTrackPlanItems[] = {
    {1000, CtlKind::Static, "计划任务->水量跟踪计划", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    {-1, CtlKind::Static, "户号:", ItemStyle::kLabelRight, 47, 50, 28, 8},
    {TPl::IDC_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 78, 48, 70, 12},
    {-1, CtlKind::Static, "计划任务:", ItemStyle::kLabelRight, 152, 50, 40, 8},
    {TPl::IDC_KIND, CtlKind::ComboBox, "拆换跟踪\n加封铅跟踪\n正常跟踪", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
     196, 48, 90, 100},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 290, 50, 24, 8},
    {TPl::IDC_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 318, 48, 112, 12},
    {TPl::IDC_CREATE, CtlKind::Button, "创建任务", ItemStyle::kButton, 436, 47, 48, 14},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 47, 67, 437, 1},
    {-1, CtlKind::Static, "计划查询:", ItemStyle::kLabelRight, 47, 76, 40, 8},
    {TPl::IDC_FIRST_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 90, 74, 80, 12},
    {-1, CtlKind::Static, "至", WS_VISIBLE | SS_CENTER, 170, 76, 16, 8},
    {TPl::IDC_LAST_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 186, 74, 80, 12},
    {TPl::IDC_QUERY, CtlKind::Button, "查询", ItemStyle::kButton, 272, 73, 40, 14},
    {TPl::IDC_TASK_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47,
     92, 437, 300},
};

const ListSetup kTrackPlanList{.pickHeader = true, .columns = {20, 100}, .titles = {" ", "内容"}};

}  // namespace

const DialogTemplate WX_TrackPlan::kTemplate{234, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                             PackedItems<kTrackPlanItems>};

WX_TrackPlan::WX_TrackPlan() : WX_ListPage(kTemplate), m_firstDay(Clock::Now()), m_lastDay(m_firstDay) {
    AddList(m_list, IDC_TASK_LIST, kTrackPlanList);
    SetPageList(m_list);
    SetLook({.paper = true, .outlined = {IDC_CUSTOMER, IDC_NOTE}, .reselected = {IDC_KIND}});
}

WX_TrackPlan::~WX_TrackPlan() = default;

void WX_TrackPlan::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    DDX_Control(dx, IDC_KIND, m_kind);
    DDX_Text(dx, IDC_CUSTOMER, m_customer);
    DDX_DateTimeCtrl(dx, IDC_FIRST_DAY, m_firstDay);
    DDX_DateTimeCtrl(dx, IDC_LAST_DAY, m_lastDay);
    DDX_Text(dx, IDC_NOTE, m_note);
}

// The base class goes first because m_kind is a bound control and has to exist before it gets its
// bitmap and selection.
BOOL WX_TrackPlan::OnInitDialog() {
    if (!WX_ListPage::OnInitDialog()) return FALSE;
    m_kind.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    // The kinds are offered, none is chosen: the operator may also type one.
    m_kind.SetCurSel(-1);
    return TRUE;
}

// For customer 1024, kind 正常跟踪 and a note, the parameters are 1024, the quoted kind, the employee
// number, the quoted note and "1". A number of 0 or below returns FALSE before a request is built.
BOOL WX_TrackPlan::CreateTask() {
    UpdateData(TRUE);
    const int customer = CRuntime::Atoi(m_customer);
    if (customer <= 0) return FALSE;
    RequestBlock block = Request(MSG_CREATE_TASK);
    block.AddInt(customer);
    // The text is taken rather than the selected index, since a typed kind has no index.
    block.AddParam(SqlQuote(m_kind.GetWindowText()));
    block.AddInt(EmployeeNumber());
    block.AddParam(SqlQuote(m_note));
    block.AddParam("1");
    return Send(block);
}

BOOL WX_TrackPlan::QueryTasks() {
    UpdateData(TRUE);
    RequestBlock block = Request(MSG_PLANNED_TASKS);
    AddDayRange(block, m_firstDay.date(), m_lastDay.date());
    return Send(block);
}

void WX_TrackPlan::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_CREATE_TASK:
        // The new query uses the days now in the pickers, so the list is not narrowed to the new
        // task.
        if (ShowOutcome(data, length).hasRow) QueryTasks();
        return;
    case MSG_PLANNED_TASKS: FillPageList(data, length); return;
    default: return;
    }
}

BOOL WX_TrackPlan::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED) && id == IDC_CREATE) {
        CreateTask();
        return TRUE;
    }
    if (code == int(BN_CLICKED) && id == IDC_QUERY) {
        QueryTasks();
        return TRUE;
    }
    return WX_ListPage::OnCommand(id, code);
}

void WX_TrackPlan::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_TASK_LIST, true, true, cx, cy);
    Invalidate(TRUE);
}
