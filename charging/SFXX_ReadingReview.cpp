/*
 * Shows one meter book's readings in a grid, marks the rows that meet the checked rules, and
 * approves or cancels the selected rows. The refresh button sends the chosen book; its reply fills
 * the grid in OnReply and passes straight to FlagReadings, which reads the rule controls and
 * writes the flag cells that KickOutFlagged later tests. Approve and Cancel share m_cursor:
 * StartRun sets it, TakeRow moves it on, and OnRunReply sends the next request only once the
 * previous one is answered.
 */
#include "SFXX_ReadingReview.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "GbkText.h"
#include "MeterReading.h"
#include "ResultReader.h"
#include "SkinLibrary.h"

#include <cmath>

namespace {

constexpr DlgItemTemplate kReadingReviewItems[] = {
    {1000, CtlKind::Static, "抄表管理->抄表复核", ItemStyle::kLabel, 55, 50, 120, 8},
    // the rules, each pair of limits on the line of its check box
    {SFXX_ReadingReview::IDC_RATIO_RULE, CtlKind::Button, "平均水量差别:", ItemStyle::kCheck, 55, 67, 66, 10},
    {SFXX_ReadingReview::IDC_RATIO_LOW, CtlKind::Edit, "", ItemStyle::kEdit, 124, 66, 40, 12},
    {-1, CtlKind::Static, "与", ItemStyle::kLabel, 168, 68, 10, 8},
    {SFXX_ReadingReview::IDC_RATIO_HIGH, CtlKind::Edit, "", ItemStyle::kEdit, 180, 66, 40, 12},
    {-1, CtlKind::Static, "之间", ItemStyle::kLabel, 224, 68, 20, 8},
    {SFXX_ReadingReview::IDC_CHANGE_RULE, CtlKind::Button, "有拆换水量", ItemStyle::kCheck, 260, 67, 56, 10},
    {SFXX_ReadingReview::IDC_VOLUME_RULE, CtlKind::Button, "抄表水量介于:", ItemStyle::kCheck, 55, 83, 66, 10},
    {SFXX_ReadingReview::IDC_VOLUME_LOW, CtlKind::Edit, "", ItemStyle::kEdit, 124, 82, 40, 12},
    {-1, CtlKind::Static, "与", ItemStyle::kLabel, 168, 84, 10, 8},
    {SFXX_ReadingReview::IDC_VOLUME_HIGH, CtlKind::Edit, "", ItemStyle::kEdit, 180, 82, 40, 12},
    {-1, CtlKind::Static, "之间", ItemStyle::kLabel, 224, 84, 20, 8},
    {SFXX_ReadingReview::IDC_DIFFERENCE_RULE, CtlKind::Button, "实抄水量与实际水量不同", ItemStyle::kCheck, 260, 83, 106, 10},
    // the book and the buttons
    {-1, CtlKind::Static, "表册:", WS_VISIBLE | SS_RIGHT, 55, 103, 22, 8},
    {SFXX_ReadingReview::IDC_BOOK, CtlKind::ComboBox, "", WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 80, 101,
     100, 150},
    {SFXX_ReadingReview::IDC_REFRESH, CtlKind::Button, "刷新", ItemStyle::kButton, 186, 100, 36, 14},
    {SFXX_ReadingReview::IDC_APPROVE, CtlKind::Button, "复核通过", ItemStyle::kButton, 228, 100, 44, 14},
    {SFXX_ReadingReview::IDC_CANCEL, CtlKind::Button, "取消抄表", ItemStyle::kButton, 278, 100, 44, 14},
    {SFXX_ReadingReview::IDC_SELECT_ALL, CtlKind::Button, "全选", ItemStyle::kButton, 328, 100, 30, 14},
    {SFXX_ReadingReview::IDC_INVERT, CtlKind::Button, "反选", ItemStyle::kButton, 364, 100, 30, 14},
    {SFXX_ReadingReview::IDC_KICK_OUT, CtlKind::Button, "踢出问题记录", ItemStyle::kButton, 400, 100, 60, 14},
    {SFXX_ReadingReview::IDC_GRID, CtlKind::ListCtrl, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 55, 120, 447, 270},
};

}  // namespace

// The grid starts at x 55 and is 447 wide, so it ends at 502 and leaves 55 of the 557 units on the
// right, the same margin as on the left; OnSize keeps that symmetry when the page is resized.
const DialogTemplate SFXX_ReadingReview::kTemplate{202, WS_CHILD, "宋体", 9, 0, 0, 557, 404, "",
                                                   PackedItems<kReadingReviewItems>};

SFXX_ReadingReview::SFXX_ReadingReview() : ModulePage(kTemplate) {
    AddList(m_grid, IDC_GRID, {.pickHeader = true, .multiSelect = true, .textBackground = RGB(225, 255, 255)});
    SetLook({.paper = true,
             .outlined = {IDC_RATIO_LOW, IDC_RATIO_HIGH, IDC_VOLUME_LOW, IDC_VOLUME_HIGH},
             .reselected = {IDC_BOOK}});
}

SFXX_ReadingReview::~SFXX_ReadingReview() = default;

void SFXX_ReadingReview::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_BOOK, m_book);
    DDX_Control(dx, IDC_RATIO_LOW, m_ratioLow);
    DDX_Control(dx, IDC_RATIO_HIGH, m_ratioHigh);
    DDX_Control(dx, IDC_VOLUME_LOW, m_volumeLow);
    DDX_Control(dx, IDC_VOLUME_HIGH, m_volumeHigh);
    DDX_Check(dx, IDC_RATIO_RULE, m_ratioRule);
    DDX_Check(dx, IDC_VOLUME_RULE, m_volumeRule);
    DDX_Check(dx, IDC_CHANGE_RULE, m_changeRule);
    DDX_Check(dx, IDC_DIFFERENCE_RULE, m_differenceRule);
    DDX_Text(dx, IDC_RATIO_LOW, m_ratioLowText);
    DDX_Text(dx, IDC_RATIO_HIGH, m_ratioHighText);
    DDX_Text(dx, IDC_VOLUME_LOW, m_volumeLowText);
    DDX_Text(dx, IDC_VOLUME_HIGH, m_volumeHighText);
}

BOOL SFXX_ReadingReview::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    for (int c = 0; c < kLockedColumns; ++c) m_grid.m_locked[size_t(c)] = 1;
    // Ratio limits take a point and up to four decimals, like the default 0.5000; the volume
    // limits below take whole numbers, because FlagReadings reads them with Atoi.
    for (NumberEdit* ratio : {&m_ratioLow, &m_ratioHigh}) {
        ratio->m_allowPoint = 1;
        ratio->m_maxDecimals = 4;
    }
    for (NumberEdit* volume : {&m_volumeLow, &m_volumeHigh}) volume->m_allowPoint = 0;
    m_book.SetButtonBitmap(SkinLibrary::Bitmap("IDB_COMBO_BTN"));
    return TRUE;
}

// --- loading ----------------------------------------------------------------------------

BOOL SFXX_ReadingReview::RefreshPage() {
    // Only the list of books is requested here. Readings come when the user presses the refresh
    // button or when a run ends and reloads.
    DictRequests::RequestMeterBookList(this);
    return TRUE;
}

BOOL SFXX_ReadingReview::RequestReadings() {
    return Send(Request(MSG_BOOK_READINGS).AddInt(SelectedItemData(m_book)));
}

void SFXX_ReadingReview::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_METER_BOOK_LIST:
        // A combo that is already filled is left alone, so refreshing the page again does not
        // disturb the chosen book.
        if (m_book.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &m_book, &m_scratch);
        break;
    case MSG_BOOK_READINGS:
        ResultReader::FillListFromResult(data, length, &m_grid, &m_scratch, &m_currentRow);
        FlagReadings();
        break;
    case MSG_READING_APPROVE:
        OnRunReply(data, length, &SFXX_ReadingReview::ApproveNext);
        break;
    case MeterReading::MSG_READING_CANCEL:
        OnRunReply(data, length, &SFXX_ReadingReview::CancelNext);
        break;
    default:
        break;
    }
}

// --- the rules --------------------------------------------------------------------------

int SFXX_ReadingReview::Column(const char* utf8Caption) {
    // The source literals are UTF-8 and are converted to GBK before the lookup; finding columns by
    // caption leaves the server free to order them. Callers treat a negative result as a missing
    // column.
    return m_grid.Header().FindColumnByCaption(GbkText::FromUtf8(utf8Caption));
}

// Takes the limits from the controls once, then tests each row. The tests are independent ifs
// whose order is the priority, so moving one changes which flag survives. With an average of 20
// and a reading of 30, the volume rule at 20 to 30 sets "2", then the ratio of 0.5 overwrites it
// with "1".
BOOL SFXX_ReadingReview::FlagReadings() {
    UpdateData(TRUE);
    m_grid.ClearRowColors();
    const int cActual = Column("实抄水量");
    const int cComputed = Column("实际水量");
    const int cChange = Column("拆换水量");
    const int cAverage = Column("平均水量");
    const int cFlag = Column("标志");
    if (cActual < 0 || cComputed < 0 || cChange < 0 || cAverage < 0 || cFlag < 0) {
        m_grid.Invalidate();
        return FALSE;
    }
    const int volumeLow = CRuntime::Atoi(m_volumeLowText);
    const int volumeHigh = CRuntime::Atoi(m_volumeHighText);
    const double ratioLow = CRuntime::Atof(m_ratioLowText);
    const double ratioHigh = CRuntime::Atof(m_ratioHighText);
    const auto number = [this](int row, int column) { return CRuntime::Atoi(m_grid.GetItemText(row, column)); };
    for (int row = 0; row < m_grid.GetItemCount(); ++row) {
        const int a = number(row, cActual);
        const int r = number(row, cComputed);
        const int x = number(row, cChange);
        const int v = number(row, cAverage);
        const char* flag = nullptr;
        if (m_changeRule && x > 0) flag = "3";
        // Both volume limits count as inside: with 20 and 30, readings of 20 and of 30 are
        // flagged.
        if (m_volumeRule && volumeLow <= a && a <= volumeHigh) flag = "2";
        if (m_differenceRule && a != r) flag = "4";
        // In double: the difference of two large volumes does not overflow.
        if (m_ratioRule && v > 0) {
            // The v > 0 test keeps the divisor positive, so rows without an average skip this
            // rule.
            const double ratio = std::fabs(double(v) - double(a)) / double(v);
            // The lower limit is included and the upper one is not. With limits 0.5 and 1.5 and an
            // average of 20, a reading of 8 gives 12 / 20 = 0.6 and is flagged, while 50 gives 30
            // / 20 = 1.5 and is not.
            if (ratioLow <= ratio && ratio < ratioHigh) flag = "1";
        }
        // A row that no rule matched keeps whatever its flag cell held when the reply filled it.
        if (!flag) continue;
        m_grid.SetItemText(row, cFlag, QByteArray(flag));
        m_grid.SetRowColors(row, RGB(255, 255, 0), RGB(255, 0, 0));
    }
    m_grid.Invalidate();
    return TRUE;
}

// --- selection and kick-out -------------------------------------------------------------

void SFXX_ReadingReview::SelectAll() { m_grid.SelectAllItems(); }

void SFXX_ReadingReview::InvertSelection() { m_grid.InvertSelection(); }

void SFXX_ReadingReview::KickOutFlagged() {
    const int cFlag = Column("标志");
    if (cFlag < 0) return;
    // Goes from the last row up, because deleting a row shifts those below it: going down,
    // removing row 3 would move row 4 into its place and the loop would skip it.
    for (int row = m_grid.GetItemCount() - 1; row >= 0; --row) {
        if (CRuntime::Atoi(m_grid.GetItemText(row, cFlag)) != 0) m_grid.DeleteItem(row);
    }
    // Colours are set by row number, and the numbers have shifted; the rows that remain carry no
    // non-zero flag, so none needs colouring.
    m_grid.ClearRowColors();
    m_grid.Invalidate();
}

// --- runs -------------------------------------------------------------------------------

bool SFXX_ReadingReview::StartRun() {
    UpdateData(TRUE);
    if (m_grid.GetItemCount() < 1) return false;
    // GetNextItem gives -1 when nothing is selected, so adding 1 yields 0, the end mark. The run
    // still starts then, and its first step finds the end and reloads the book.
    m_cursor = m_grid.GetNextItem(-1, LVNI_SELECTED) + 1;
    return true;
}

// Looks up the following row before the current request goes out. With rows 2 and 5 selected the
// cursor starts at 3; the first call returns 2 and leaves 6, the second returns 5 and leaves 0,
// the third returns -1.
int SFXX_ReadingReview::TakeRow() {
    if (m_cursor == 0) return -1;
    const int row = m_cursor - 1;
    m_cursor = m_grid.GetNextItem(row, LVNI_SELECTED) + 1;
    return row;
}

void SFXX_ReadingReview::Approve() {
    if (StartRun()) ApproveNext();
}

void SFXX_ReadingReview::Cancel() {
    if (StartRun()) CancelNext();
}

void SFXX_ReadingReview::ApproveNext() {
    const int row = TakeRow();
    if (row < 0) {
        RequestReadings();
        return;
    }
    RequestBlock block = Request(MSG_READING_APPROVE, kApproveKind);
    block.AddInt(int(LPARAM(m_grid.GetItemData(row))));
    block.AddInt(EmployeeNumber());
    block.AddParam("''");
    block.AddParam("1");
    Send(block);
}

void SFXX_ReadingReview::CancelNext() {
    // The end is tested before the column lookup, so a finished run reloads the book in any case,
    // while a missing column stops an unfinished one with no request and no reload.
    if (m_cursor == 0) {
        RequestReadings();
        return;
    }
    const int cCustomer = Column("户号");
    if (cCustomer < 0) {
        m_cursor = 0;
        return;
    }
    const int row = TakeRow();
    // The entry page's request with placeholders: only the record, the customer and the action.
    MeterReading::Parameters p;
    p.record = int(LPARAM(m_grid.GetItemData(row)));
    p.customer = CRuntime::Atoi(m_grid.GetItemText(row, cCustomer));
    p.action = MeterReading::kCancel;
    RequestBlock block = Request(MeterReading::MSG_READING_CANCEL);
    MeterReading::AddParameters(block, p);
    Send(block);
}

void SFXX_ReadingReview::OnRunReply(const uint8_t* data, int length, void (SFXX_ReadingReview::*next)()) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) {
        m_cursor = 0;
        return;
    }
    if (outcome.Refused()) {
        // Cleared before the message and the reload, because the cursor is an index into the grid
        // contents that the reload replaces.
        m_cursor = 0;
        ShowMessage(outcome.title, outcome.text, TRUE);
        RequestReadings();
        return;
    }
    (this->*next)();
}

// --- buttons and layout -----------------------------------------------------------------

BOOL SFXX_ReadingReview::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_REFRESH:
            RequestReadings();
            return TRUE;
        case IDC_APPROVE:
            Approve();
            return TRUE;
        case IDC_CANCEL:
            Cancel();
            return TRUE;
        case IDC_SELECT_ALL:
            SelectAll();
            return TRUE;
        case IDC_INVERT:
            InvertSelection();
            return TRUE;
        case IDC_KICK_OUT:
            KickOutFlagged();
            return TRUE;
        default:
            break;
        }
    }
    return ModulePage::OnCommand(id, code);
}

void SFXX_ReadingReview::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0 || !m_grid.IsCreated()) return;
    // The grid's left edge is the heading's, so the margins are the same on both sides.
    StretchToMargins(IDC_GRID, true, true, cx, cy);
    Invalidate();
}
