/*
 * Looks up a customer, records tracked readings for that number and lists or deletes those already
 * recorded. Texts and dates sit in two maps keyed by control id, and DoDataExchange copies them to
 * or from the controls, so a change to a map shows only after UpdateData(FALSE). OnReply chains
 * the requests: a recorded reading repeats the account query, an account found asks for its
 * readings, and a deletion asks for the readings alone. The upper customer number serves the
 * account and the entry; the lower query number serves the list.
 */
#include "WX_TrackEntry.h"

#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DateTimeCtrl.h"
#include "ResultReader.h"
#include "ServerDateTime.h"
#include "SqlLiteral.h"

namespace {

using TEn = WX_TrackEntry;

// Each use expands to two template items, a label and its edit, 17 units further down per row; row
// 3 puts the label at 50 + 51 = 101 and the edit at 99. The id is the edit's, while the label has
// -1.
#define TRACK_LEFT(text, id, style, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 47, 50 + 17 * (row), 60, 8}, {id, CtlKind::Edit, "", style, 110, 48 + 17 * (row), 120, 12}
#define TRACK_RIGHT(text, id, style, row) \
    {-1, CtlKind::Static, text, ItemStyle::kLabelRight, 236, 50 + 17 * (row), 64, 8}, {id, CtlKind::Edit, "", style, 304, 48 + 17 * (row), 120, 12}

constexpr DlgItemTemplate kTrackEntryItems[] = {
    {1000, CtlKind::Static, "计划任务->水量跟踪录入", WS_VISIBLE | SS_LEFT, 47, 30, 200, 10},
    TRACK_LEFT("户号：", TEn::IDC_CUSTOMER, ItemStyle::kEdit, 0),
    {TEn::IDC_QUERY_ACCOUNT, CtlKind::Button, "查询", ItemStyle::kButton, 236, 47, 40, 14},
    TRACK_LEFT("用户名称：", TEn::IDC_NAME, ItemStyle::kReadOnlyEdit, 1),
    TRACK_RIGHT("用户全称：", TEn::IDC_FULL_NAME, ItemStyle::kReadOnlyEdit, 1),
    TRACK_LEFT("用户地址：", TEn::IDC_ADDRESS, ItemStyle::kReadOnlyEdit, 2),
    TRACK_RIGHT("装表位置：", TEn::IDC_POSITION, ItemStyle::kReadOnlyEdit, 2),
    TRACK_LEFT("上次跟踪行至：", TEn::IDC_LAST_READING, ItemStyle::kEdit, 3),
    {-1, CtlKind::Static, "上次提供日期：", ItemStyle::kLabelRight, 236, 50 + 17 * 3, 64, 8},
    {TEn::IDC_LAST_PROVIDED_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 304, 48 + 17 * 3, 70, 12},
    {TEn::IDC_LAST_PROVIDED_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 378, 48 + 17 * 3, 56, 12},
    TRACK_LEFT("本次跟踪行至：", TEn::IDC_READING, ItemStyle::kEdit, 4),
    TRACK_RIGHT("历史平均月水量：", TEn::IDC_AVERAGE, ItemStyle::kEdit, 4),
    {-1, CtlKind::Static, "跟踪提供日期：", ItemStyle::kLabelRight, 47, 50 + 17 * 5, 60, 8},
    {TEn::IDC_PROVIDED_DAY, CtlKind::DateTime, "", ItemStyle::kDate, 110, 48 + 17 * 5, 70, 12},
    {TEn::IDC_PROVIDED_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 184, 48 + 17 * 5, 56, 12},
    TRACK_LEFT("跟踪提供人：", TEn::IDC_PROVIDER, ItemStyle::kEdit, 6),
    TRACK_RIGHT("备注：", TEn::IDC_NOTE, ItemStyle::kEdit, 6),
    {TEn::IDC_ENTER, CtlKind::Button, "录入", ItemStyle::kButton, 436, 47 + 17 * 6, 48, 14},
    {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 47, 170, 437, 1},
    {-1, CtlKind::Static, "查询户号：", ItemStyle::kLabelRight, 47, 179, 60, 8},
    {TEn::IDC_QUERY_CUSTOMER, CtlKind::Edit, "", ItemStyle::kEdit, 110, 177, 120, 12},
    {TEn::IDC_QUERY_READINGS, CtlKind::Button, "查询", ItemStyle::kButton, 236, 176, 40, 14},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabelRight, 277, 179, 25, 8},
    {TEn::IDC_DELETE_NOTE, CtlKind::Edit, "", ItemStyle::kEdit, 304, 177, 120, 12},
    {TEn::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 436, 176, 48, 14},
    {TEn::IDC_READING_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 47,
     194, 437, 260},
};

#undef TRACK_LEFT
#undef TRACK_RIGHT

const ListSetup kTrackEntryList{.pickHeader = true, .columns = {20, 100}, .titles = {" ", "内容"}};

// These ids seed m_texts and drive the exchange, so an edit left out here would not have its text
// read or written through the map.
const int kTrackEntryTexts[] = {TEn::IDC_CUSTOMER, TEn::IDC_NAME,     TEn::IDC_FULL_NAME, TEn::IDC_ADDRESS,        TEn::IDC_POSITION,
                                TEn::IDC_LAST_READING, TEn::IDC_READING, TEn::IDC_AVERAGE, TEn::IDC_PROVIDER,      TEn::IDC_NOTE,
                                TEn::IDC_QUERY_CUSTOMER, TEn::IDC_DELETE_NOTE};
// A date-time is split over two controls, a day and a time; each keeps a full QDateTime, of which
// one half is used.
const int kTrackEntryDates[] = {TEn::IDC_PROVIDED_DAY, TEn::IDC_LAST_PROVIDED_DAY, TEn::IDC_PROVIDED_TIME, TEn::IDC_LAST_PROVIDED_TIME};
// What the account query empties, and the cells 0 to 5 of its reply in order.
const int kAccountTexts[] = {TEn::IDC_NAME, TEn::IDC_FULL_NAME, TEn::IDC_ADDRESS, TEn::IDC_POSITION, TEn::IDC_LAST_READING, TEn::IDC_READING, TEn::IDC_AVERAGE};
// The position in this array is the reply's cell number, so the order matters. IDC_READING is
// missing because the reply does not bring it: the query empties it for the operator to type, and
// cell 5 goes to IDC_AVERAGE.
const int kAccountCells[] = {TEn::IDC_NAME, TEn::IDC_FULL_NAME, TEn::IDC_ADDRESS, TEn::IDC_POSITION, TEn::IDC_LAST_READING, TEn::IDC_AVERAGE};

}  // namespace

const DialogTemplate WX_TrackEntry::kTemplate{238, WS_CHILD, "宋体", 9, 0, 0, 500, 600, "",
                                              PackedItems<kTrackEntryItems>};

WX_TrackEntry::WX_TrackEntry() : WX_ListPage(kTemplate) {
    for (int id : kTrackEntryTexts) m_texts.emplace(id, QByteArray());
    const QDateTime now = Clock::Now();
    for (int id : kTrackEntryDates) m_dates.emplace(id, now);
    AddList(m_list, IDC_READING_LIST, kTrackEntryList);
    SetPageList(m_list);
    SetLook({.paper = true,
             .outlined = {IDC_CUSTOMER, IDC_QUERY_CUSTOMER, IDC_NAME, IDC_FULL_NAME, IDC_ADDRESS, IDC_POSITION, IDC_LAST_READING,
                          IDC_READING, IDC_PROVIDER, IDC_NOTE, IDC_AVERAGE, IDC_DELETE_NOTE}});
}

WX_TrackEntry::~WX_TrackEntry() = default;

// find() keeps the lookup from adding an entry; an unknown id yields an empty array.
QByteArray WX_TrackEntry::Text(int id) const {
    auto it = m_texts.find(id);
    return it == m_texts.end() ? QByteArray() : it->second;
}

QDateTime WX_TrackEntry::Date(int id) const {
    auto it = m_dates.find(id);
    return it == m_dates.end() ? QDateTime() : it->second;
}

void WX_TrackEntry::DoDataExchange(DataExchange& dx) {
    WX_ListPage::DoDataExchange(dx);
    for (int id : kTrackEntryTexts) DDX_Text(dx, id, m_texts[id]);
    for (int id : kTrackEntryDates) DDX_DateTimeCtrl(dx, id, m_dates[id]);
}

// Reading the controls first matters, because UpdateData(FALSE) writes the stored values back and
// would otherwise undo what was typed in the other fields. The account's texts are emptied before
// the number is checked, so a number of 0 clears them, sends nothing and returns FALSE.
BOOL WX_TrackEntry::QueryAccount() {
    UpdateData(TRUE);
    for (int id : kAccountTexts) m_texts[id].clear();
    UpdateData(FALSE);
    const int customer = CRuntime::Atoi(m_texts[IDC_CUSTOMER]);
    if (customer <= 0) return FALSE;
    RequestBlock block = Request(MSG_ACCOUNT);
    block.AddInt(customer);
    block.AddInt(customer);
    return Send(block);
}

// A row of 5 cells fills the name to the last reading, leaves the average empty and sets the last
// provided day and time to a year ago.
void WX_TrackEntry::OnAccountReply(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        // A load of nobody: the query emptied the account's texts, and the last customer's
        // provided date goes as well (the current date and time, as a new page has), so 录入
        // sends none of that customer under this number.
        const QDateTime now = Clock::Now();
        m_dates[IDC_LAST_PROVIDED_DAY] = now;
        m_dates[IDC_LAST_PROVIDED_TIME] = now;
        UpdateData(FALSE);
        return;
    }
    // A short row leaves the fields it lacks empty.
    for (int i = 0; i < 6; ++i) m_texts[kAccountCells[i]] = i < cells.size() ? cells[i] : QByteArray();
    // The server's date-time text, whatever the user's locale; a year back when it does not
    // read (the day clamped, so 29 February gives 28 February).
    const QDateTime fallback = Clock::Now().addYears(-1);
    const QDateTime provided = ServerDateTime::ReadOr(cells.size() > 6 ? cells[6] : QByteArray(), fallback);
    m_dates[IDC_LAST_PROVIDED_DAY] = provided;
    m_dates[IDC_LAST_PROVIDED_TIME] = provided;
    // SendReadings takes its number from the query field, so the copy has to come first; the list
    // then belongs to the account shown.
    m_texts[IDC_QUERY_CUSTOMER] = m_texts[IDC_CUSTOMER];
    UpdateData(FALSE);
    SendReadings();
}

BOOL WX_TrackEntry::EnterReading() {
    UpdateData(TRUE);
    const int customer = CRuntime::Atoi(m_texts[IDC_CUSTOMER]);
    if (customer <= 0) return FALSE;
    RequestBlock block = Request(MSG_ENTER_READING);
    block.AddInt(customer);
    for (int id : {IDC_LAST_READING, IDC_READING, IDC_AVERAGE}) block.AddInt(CRuntime::Atoi(m_texts[id]));
    block.AddInt(EmployeeNumber());
    // The day comes from one control and the time from the other: 5 March in the day picker and
    // 08:30 in the time picker give 5 March 08:30. The last provided moment goes before the
    // present one.
    block.AddParam(SqlLiteral::DateTime(m_dates[IDC_LAST_PROVIDED_DAY].date(), m_dates[IDC_LAST_PROVIDED_TIME].time()));
    block.AddParam(SqlLiteral::DateTime(m_dates[IDC_PROVIDED_DAY].date(), m_dates[IDC_PROVIDED_TIME].time()));
    block.AddParam(SqlQuote(m_texts[IDC_PROVIDER]));
    block.AddParam(SqlQuote(m_texts[IDC_NOTE]));
    block.AddParam("1");
    return Send(block);
}

// Without a selected row nothing is sent. The row's item data names the reading, and the note sent
// is the lower one beside the delete button, not the entry's note.
BOOL WX_TrackEntry::DeleteReading() {
    UpdateData(TRUE);
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    RequestBlock block = Request(MSG_DELETE_READING);
    block.AddInt(int(LPARAM(m_list.GetItemData(row))));
    block.AddInt(EmployeeNumber());
    block.AddParam(SqlQuote(m_texts[IDC_DELETE_NOTE]));
    block.AddParam("1");
    return Send(block);
}

BOOL WX_TrackEntry::QueryReadings() {
    UpdateData(TRUE);
    if (CRuntime::Atoi(m_texts[IDC_QUERY_CUSTOMER]) < 1) return FALSE;
    return SendReadings();
}

// Does not read the controls, so the query number must already be in m_texts: QueryReadings reads
// it in, OnAccountReply copies it, and a deletion reuses what the last exchange left there.
BOOL WX_TrackEntry::SendReadings() {
    RequestBlock block = Request(MSG_READINGS);
    block.AddInt(CRuntime::Atoi(m_texts[IDC_QUERY_CUSTOMER]));
    return Send(block);
}

void WX_TrackEntry::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_ACCOUNT: OnAccountReply(data, length); return;
    case MSG_ENTER_READING:
        if (ShowOutcome(data, length).hasRow) {
            // The number must reach the control before QueryAccount, whose own UpdateData(TRUE)
            // would otherwise bring the old query number back into the map.
            m_texts[IDC_QUERY_CUSTOMER] = m_texts[IDC_CUSTOMER];
            UpdateData(FALSE);
            QueryAccount();
        }
        return;
    case MSG_DELETE_READING:
        if (ShowOutcome(data, length).hasRow) SendReadings();
        return;
    case MSG_READINGS: FillPageList(data, length); return;
    default: return;
    }
}

// A handled click returns TRUE even when the method refused to send, so it does not go on to the
// base class.
BOOL WX_TrackEntry::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_QUERY_ACCOUNT: QueryAccount(); return TRUE;
        case IDC_ENTER: EnterReading(); return TRUE;
        case IDC_DELETE: DeleteReading(); return TRUE;
        case IDC_QUERY_READINGS: QueryReadings(); return TRUE;
        default: break;
        }
    }
    return WX_ListPage::OnCommand(id, code);
}

void WX_TrackEntry::OnSize(UINT type, int cx, int cy) {
    WX_ListPage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_list.IsCreated()) return;
    StretchToMargins(IDC_READING_LIST, true, true, cx, cy);
    Invalidate(TRUE);
}
