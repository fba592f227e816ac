/*
 * Runs a keyboard-led form for entering meter readings and keeps it in step with the server.
 * EnterStep goes by the focused edit to load a customer, propose a volume or save;
 * SendReadingRequest packs the form, and OnReply passes answers to the methods that fill the form
 * and lists and send follow-up requests. m_record, m_loaded and m_book carry the stored record,
 * customer and meter book between replies, with -1 for none. The edits exist as controls and as
 * text members, so UpdateData has to run before members are read and after they are changed.
 */
#include "SFXX_ReadingEntry.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "DictRequests.h"
#include "Edit.h"
#include "GbkText.h"
#include "ResultReader.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"

#include <QList>

namespace {

// The combos start disabled: their selection is set from the customer's reply, and
// SendReadingRequest still reads the reader and tier from them.
constexpr DWORD kReadingEntryCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_DISABLED;

// Two columns of fields: labels stand left of their controls.
#define LEFT(id, kind, label, style, y) {-1, CtlKind::Static, label, ItemStyle::kLabelRight, 7, (y) + 2, 64, 8}, {id, kind, "", style, 73, y, 70, 12}
// The label starts 2 units lower to centre its 8 units on the 12-unit control: at y = 24 the
// control covers 24 to 36 and the label 26 to 34.
#define RIGHT(id, kind, label, style, y) {-1, CtlKind::Static, label, ItemStyle::kLabelRight, 147, (y) + 2, 66, 8}, {id, kind, "", style, 215, y, 75, 12}
// One edit across both columns: 73 + 217 = 290, the same right edge as a RIGHT control at 215 +
// 75.
#define WIDE(id, label, style, y) {-1, CtlKind::Static, label, ItemStyle::kLabelRight, 7, (y) + 2, 64, 8}, {id, CtlKind::Edit, "", style, 73, y, 217, 12}
#define LINE(y, w) {-1, CtlKind::Static, "", WS_VISIBLE | SS_ETCHEDHORZ, 7, y, w, 1}

// An edit added here also needs its id in kEditIds for the outline and a row in the DoDataExchange
// table, or its text reaches no member.
constexpr DlgItemTemplate kReadingEntryItems[] = {
    {1000, CtlKind::Static, "抄表管理->抄表录入", WS_VISIBLE | SS_LEFT, 7, 7, 120, 8},
    {SFXX_ReadingEntry::IDC_COUNT, CtlKind::Static, "", WS_VISIBLE | SS_LEFT, 296, 12, 150, 8},
    // the customer
    LEFT(1050, CtlKind::Edit, "户号:", ItemStyle::kEdit, 24),
    RIGHT(1026, CtlKind::Edit, "抄表月份:", ItemStyle::kReadOnlyEdit, 24),
    LEFT(1002, CtlKind::Edit, "用户名称:", ItemStyle::kReadOnlyEdit, 39),
    RIGHT(1015, CtlKind::Edit, "用户状态:", ItemStyle::kReadOnlyEdit, 39),
    WIDE(1016, "用户全名称:", ItemStyle::kReadOnlyEdit, 54),
    WIDE(1017, "装表位置:", ItemStyle::kReadOnlyEdit, 69),
    LEFT(1001, CtlKind::Edit, "表册:", ItemStyle::kReadOnlyEdit, 84),
    RIGHT(1013, CtlKind::ComboBox, "抄表周期:", kReadingEntryCombo, 84),
    LEFT(1024, CtlKind::ComboBox, "阶梯类型:", kReadingEntryCombo, 99),
    RIGHT(1030, CtlKind::Edit, "水量减免:", ItemStyle::kReadOnlyEdit, 99),
    LINE(118, 276),
    // the meter
    LEFT(1018, CtlKind::Edit, "水表口径:", ItemStyle::kReadOnlyEdit, 127),
    RIGHT(1019, CtlKind::Edit, "水表类型:", ItemStyle::kReadOnlyEdit, 127),
    LEFT(1020, CtlKind::Edit, "水表型号:", ItemStyle::kReadOnlyEdit, 142),
    RIGHT(1022, CtlKind::Edit, "水表最大读数:", ItemStyle::kReadOnlyEdit, 142),
    LINE(159, 276),
    // the previous reading
    LEFT(1023, CtlKind::Edit, "上期行至:", ItemStyle::kReadOnlyEdit, 167),
    RIGHT(1021, CtlKind::Edit, "上期水量:", ItemStyle::kReadOnlyEdit, 167),
    LEFT(1046, CtlKind::Edit, "上期抄表日:", ItemStyle::kReadOnlyEdit, 182),
    RIGHT(1058, CtlKind::Edit, "本期抄表日:", ItemStyle::kReadOnlyEdit, 182),
    LEFT(1012, CtlKind::ComboBox, "抄表员:", kReadingEntryCombo, 197),
    RIGHT(1057, CtlKind::Edit, "平均水量:", ItemStyle::kReadOnlyEdit, 197),
    LINE(228, 276),
    // the meter change
    LEFT(1060, CtlKind::Edit, "最新拆换底度:", ItemStyle::kReadOnlyEdit, 238),
    RIGHT(1062, CtlKind::Edit, "最新拆换起度:", ItemStyle::kReadOnlyEdit, 238),
    LEFT(1061, CtlKind::Edit, "待处理拆换水量:", ItemStyle::kReadOnlyEdit, 254),
    {1064, CtlKind::Button, "存在拆换信息:", WS_VISIBLE | WS_DISABLED | BS_AUTOCHECKBOX | BS_LEFTTEXT, 159, 255, 66, 10},
    LINE(278, 276),
    // the current reading
    LEFT(1028, CtlKind::Edit, "本期行至:", ItemStyle::kEdit, 286),
    RIGHT(1059, CtlKind::Edit, "实际水量:", ItemStyle::kReadOnlyEdit, 286),
    LEFT(1029, CtlKind::Edit, "水量:", ItemStyle::kEdit, 301),
    WIDE(1063, "备注:", ItemStyle::kEdit, 316),
    {SFXX_ReadingEntry::IDC_OK, CtlKind::Button, "确定", ItemStyle::kButton, 73, 336, 50, 14},
    {SFXX_ReadingEntry::IDC_CANCEL_READING, CtlKind::Button, "取消抄表", ItemStyle::kButton, 131, 336, 50, 14},
    // the lists
    {1011, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 296, 26, 354, 321},
    LINE(361, 644),
    {-1, CtlKind::Static, "未处理拆换记录:", WS_VISIBLE | SS_LEFT, 7, 370, 80, 8},
    {1014, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 7, 381, 283, 87},
    {-1, CtlKind::Static, "用水类型:", WS_VISIBLE | SS_LEFT, 296, 370, 80, 8},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kSingleReport, 296, 381, 354, 87},
};

#undef LEFT
#undef RIGHT
#undef WIDE
#undef LINE

// The lists' look: the N2 header strips on the light-blue rows.
ListSetup Setup(std::vector<int> columns) {
    return {.pickHeader = true, .columns = std::move(columns), .textBackground = RGB(225, 255, 255)};
}

// Texts from the form and from reply cells are turned into numbers here, so both sides of a
// comparison are read the same way.
int Number(const QByteArray& text) { return CRuntime::Atoi(text); }

// The first item whose data equals `data`; the selection stays when none does.
void SelectByData(ComboBox& combo, int data) {
    for (int i = 0; i < combo.GetCount(); ++i) {
        // The item data is narrowed to int so that it is compared in the same width as the number
        // read from the reply.
        if (int(LPARAM(combo.GetItemData(i))) == data) {
            combo.SetCurSel(i);
            return;
        }
    }
}

// The first item, as a new page shows the combo.
void SelectFirst(ComboBox& combo) { combo.SetCurSel(combo.GetCount() > 0 ? 0 : -1); }

}  // namespace

const DialogTemplate SFXX_ReadingEntry::kTemplate{197, WS_CHILD, "宋体", 9, 0, 0, 657, 475, "",
                                                  PackedItems<kReadingEntryItems>};

// Keep the length equal to the number of ids: the constructor copies the whole array, and a
// missing initializer would pass on a 0 as a control id.
const int SFXX_ReadingEntry::kEditIds[24] = {1050, 1026, 1002, 1015, 1017, 1016, 1030, 1018, 1019, 1020, 1022, 1023,
                                             1046, 1021, 1058, 1057, 1060, 1062, 1061, 1028, 1059, 1029, 1063, 1001};

// m_maximum starts with the same 10000 that OnCustomerReply falls back to, so the readings have a
// positive maximum before the first customer is loaded. The narrow first column of the customer
// list holds the ">" pointer.
SFXX_ReadingEntry::SFXX_ReadingEntry() : ModulePage(kTemplate), m_maximum("10000") {
    AddList(m_customers, IDC_CUSTOMER_LIST, Setup({20, 50, 60, 80, 50, 50, 50, 50, 50, 50}));
    AddList(m_changes, IDC_CHANGE_LIST, Setup({20, 50, 80, 80, 80}));
    AddList(m_waterTypes, IDC_WATER_LIST, Setup({20}));
    SetLook({.white = true,
             .outlined = std::vector<int>(std::begin(kEditIds), std::end(kEditIds)),
             .reselected = {IDC_READER, IDC_CYCLE, IDC_TIER}});
}

SFXX_ReadingEntry::~SFXX_ReadingEntry() = default;

// The table serves both directions: UpdateData(TRUE) copies the controls into the members and
// UpdateData(FALSE) writes them back. The combos are only bound here, so neither call changes a
// selection.
void SFXX_ReadingEntry::DoDataExchange(DataExchange& dx) {
    ModulePage::DoDataExchange(dx);
    DDX_Control(dx, IDC_CUSTOMER, m_customerEdit);
    DDX_Control(dx, IDC_CURRENT, m_currentEdit);
    DDX_Control(dx, IDC_VOLUME, m_volumeEdit);
    DDX_Control(dx, IDC_READER, m_reader);
    DDX_Control(dx, IDC_CYCLE, m_cycle);
    DDX_Control(dx, IDC_TIER, m_tier);
    const struct {
        int id;
        QByteArray* text;
    } fields[] = {
        {1050, &m_customer},      {1026, &m_month},      {1002, &m_name},         {1015, &m_status},
        {1017, &m_location},      {1016, &m_fullName},   {1030, &m_reduction},    {1018, &m_caliber},
        {1019, &m_meterType},     {1020, &m_meterModel}, {1022, &m_maximum},      {1023, &m_previous},
        {1046, &m_previousDate},  {1021, &m_previousVolume}, {1058, &m_currentDate}, {1057, &m_average},
        {1060, &m_changeBase},    {1062, &m_changeStart}, {1061, &m_pending},     {1028, &m_current},
        {1059, &m_actual},        {1029, &m_volume},     {1063, &m_note},         {1001, &m_bookName},
    };
    for (const auto& f : fields) DDX_Text(dx, f.id, *f.text);
    DDX_Check(dx, IDC_CHANGED, m_changed);
}

BOOL SFXX_ReadingEntry::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // Customer number, current reading and volume are all handled as whole numbers by Number, so
    // these edits get no decimal point.
    for (NumberEdit* edit : {&m_customerEdit, &m_currentEdit, &m_volumeEdit}) edit->m_allowPoint = 0;
    const QImage strip = SkinLibrary::Bitmap("IDB_COMBO_BTN");
    for (SkinComboBox* combo : {&m_reader, &m_cycle, &m_tier}) combo->SetButtonBitmap(strip);
    return TRUE;
}

// --- lookups ----------------------------------------------------------------------------

BOOL SFXX_ReadingEntry::RefreshPage() {
    // With -1 here, Enter in 本期行至 or 水量 first loads the typed customer again instead of working
    // with the one shown before.
    m_loaded = -1;
    // No known book makes the next customer's reply count as a change of book, so the customer
    // list is fetched anew even for the same book.
    m_book = -1;
    DictRequests::RequestEmployeeList(this);
    return TRUE;
}

void SFXX_ReadingEntry::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case DictRequests::MSG_EMPLOYEE_LIST:
        if (m_reader.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &m_reader, &m_scratch);
        // The next request goes out even when the combo was already filled; otherwise the chain
        // would stop at the first full combo.
        DictRequests::RequestReadingCycleList(this);
        break;
    case DictRequests::MSG_READING_CYCLE_LIST:
        if (m_cycle.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &m_cycle, &m_scratch);
        DictRequests::RequestTierTypeList(this);
        break;
    case DictRequests::MSG_TIER_TYPE_LIST:
        if (m_tier.GetCount() < 1) ResultReader::FillComboFromResult(data, length, &m_tier, &m_scratch);
        break;
    case MeterReading::MSG_READING_CUSTOMER:
        OnCustomerReply(data, length);
        break;
    case MSG_BOOK_CUSTOMERS:
        OnBookCustomersReply(data, length);
        break;
    case MSG_CUSTOMER_WATER_TYPES:
        ResultReader::FillListFromResult(data, length, &m_waterTypes, &m_scratch, &m_waterRow);
        Send(Request(MSG_PENDING_METER_CHANGES).AddInt(m_loaded));
        break;
    case MSG_PENDING_METER_CHANGES:
        ResultReader::FillListFromResult(data, length, &m_changes, &m_scratch, &m_changeRow);
        // This ends the customer chain. Selecting the focused number now lets the operator type
        // over the value that the reply has just filled in.
        SelectFocusedNumber();
        break;
    // Both actions answer with the same kind of outcome row, so they share one handler.
    case MeterReading::MSG_READING_SAVE:
    case MeterReading::MSG_READING_CANCEL:
        OnSaveReply(data, length);
        break;
    default:
        break;
    }
}

// --- the reading request ----------------------------------------------------------------

BOOL SFXX_ReadingEntry::SendReadingRequest(uint32_t code, int action) {
    UpdateData(TRUE);
    MeterReading::Parameters p;
    // The record number has no control; it comes from the last customer reply, or is -1 after a
    // reset.
    p.record = m_record;
    p.customer = Number(m_customer);
    p.month = m_month;
    p.currentDate = m_currentDate;
    p.employee = EmployeeNumber();
    p.previousDate = m_previousDate;
    p.previousReading = Number(m_previous);
    p.previousVolume = Number(m_previousVolume);
    p.currentReading = Number(m_current);
    // The reader is the item data chosen in the combo and is sent apart from the employee number
    // above.
    p.reader = SelectedItemData(m_reader);
    p.average = Number(m_average);
    p.changeBase = Number(m_changeBase);
    p.changeStart = Number(m_changeStart);
    p.pendingChange = Number(m_pending);
    p.maximum = Number(m_maximum);
    p.reduction = Number(m_reduction);
    p.actualVolume = Number(m_actual);
    p.volume = Number(m_volume);
    p.tier = SelectedItemData(m_tier);
    p.changed = m_changed ? 1 : 0;
    p.note = m_note;
    p.action = action;
    RequestBlock block = Request(code);
    MeterReading::AddParameters(block, p);
    return Send(block);
}

BOOL SFXX_ReadingEntry::LoadCustomer(int customer) {
    if (customer <= 0) return FALSE;
    // Reading the form first keeps the other fields as typed, because the UpdateData(FALSE) below
    // rewrites every edit.
    UpdateData(TRUE);
    m_record = -1;
    m_loaded = -1;
    m_customer = QByteArray::number(customer);
    // The number must be in the control before sending, as SendReadingRequest reads the form
    // again. With 5 in the edit and LoadCustomer(8), "8" is written here and read back, so 8 goes
    // out; without this step it would be 5.
    UpdateData(FALSE);
    return SendReadingRequest(MeterReading::MSG_READING_CUSTOMER, MeterReading::kLoad);
}

// --- the customer's reply ---------------------------------------------------------------

void SFXX_ReadingEntry::OnCustomerReply(const uint8_t* data, int length) {
    // What was typed while the request was under way is taken over first, so the UpdateData(FALSE)
    // of the unknown-customer branch does not wipe it.
    UpdateData(TRUE);
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        // Unknown to the server: its description goes, what was typed stays.
        m_record = -1;
        // Without a loaded customer, Enter in 水量 asks for the typed number again rather than
        // saving.
        m_loaded = -1;
        // Forgetting the book makes the next known customer fetch the customer list again, even if
        // the book is the same.
        m_book = -1;
        for (QByteArray* field : {&m_bookName, &m_name, &m_status, &m_fullName, &m_location, &m_caliber, &m_meterType,
                                  &m_meterModel, &m_reduction}) {
            field->clear();
        }
        // The maximum is reset rather than cleared, because the volume calculation takes it from
        // this text.
        m_maximum = "10000";
        // The last customer's reader, cycle and tier go with the rest of that customer.
        for (SkinComboBox* combo : {&m_reader, &m_cycle, &m_tier}) SelectFirst(*combo);
        UpdateData(FALSE);
        return;
    }
    // A row shorter than the cells read gives empty texts for the missing ones.
    const auto cell = [&cells](int i) { return cells.value(i); };
    m_record = Number(cell(0));
    m_loaded = Number(cell(1));
    m_customer = cell(1);
    // The comparison has to come before m_book is overwritten; its result decides below which
    // request follows.
    const bool bookChanged = Number(cell(2)) != m_book;
    if (bookChanged) m_book = Number(cell(2));

    m_bookName = cell(3);
    m_status = cell(4);
    m_name = cell(5);
    m_fullName = cell(6);
    m_location = cell(7);
    m_reduction = cell(8);
    m_caliber = cell(9);
    m_meterType = cell(10);
    m_meterModel = cell(11);
    // A maximum below 1 is unusable for the calculation, so a cell "0" becomes "10000" while
    // "99999" is kept.
    m_maximum = Number(cell(12)) < 1 ? QByteArray("10000") : cell(12);
    m_previous = cell(13);
    m_previousDate = MeterReading::DateTimeText(cell(14));
    m_previousVolume = cell(15);
    m_currentDate = MeterReading::DateTimeText(cell(16));
    // The reader arrives as a name and is matched by its whole text, with the first item as the
    // fallback; cycle and tier arrive as numbers and are matched by item data.
    const int reader = m_reader.FindStringExact(0, cell(18));
    m_reader.SetCurSel(reader >= 0 ? reader : 0);
    m_average = cell(19);
    m_changeBase = cell(20);
    m_changeStart = cell(21);
    m_pending = cell(22);
    m_current = cell(23);
    m_actual = cell(24);
    m_volume = cell(25);
    m_note = cell(26);
    m_month = MeterReading::DateText(cell(27));
    SelectByData(m_cycle, Number(cell(28)));
    SelectByData(m_tier, Number(cell(29)));
    m_changed = Number(cell(30)) != 0 ? 1 : 0;

    // 确定 is available only without a stored record. EnterStep repeats the test because the Enter
    // key does not pass through this button.
    if (Wnd* ok = GetDlgItem(IDC_OK)) ok->EnableWindow(m_record <= 0);
    UpdateData(FALSE);

    // The row to point at is in a list still to be fetched, so OnBookCustomersReply does the
    // pointing and asks for the water types. Going on here would search the old book's list and
    // send that request twice.
    if (bookChanged) {
        Send(Request(MSG_BOOK_CUSTOMERS).AddInt(m_book));
        return;
    }
    MarkRow(m_currentRow, false);
    // A customer that is not in the list leaves no current row; SetReadingColumns then does
    // nothing and NextCustomer starts at row 0.
    m_currentRow = -1;
    const LVFINDINFO loaded{LVFI_PARAM, LPARAM(m_loaded)};
    // A customer may stand in several rows. Each gets the pointer and the last becomes current:
    // with matches in rows 3 and 7, row 7 is current and NextCustomer goes on to row 8. Passing
    // the found row makes the search continue after it.
    for (int row = m_customers.FindItem(&loaded); row >= 0; row = m_customers.FindItem(&loaded, row)) PointAt(row);
    RequestWaterTypes();
}

void SFXX_ReadingEntry::OnBookCustomersReply(const uint8_t* data, int length) {
    ResultReader::FillListFromResult(data, length, &m_customers, &m_scratch, &m_currentRow);
    // The rows are searched by their item parameter, which is compared with the loaded 户号, not by
    // the text of a column.
    const LVFINDINFO loaded{LVFI_PARAM, LPARAM(m_loaded)};
    const int found = m_customers.FindItem(&loaded);
    // The mark is taken off before PointAt sets the new one, since PointAt does not clear the row
    // it leaves.
    MarkRow(m_currentRow, false);
    if (found >= 0) PointAt(found);
    SetDlgItemText(IDC_COUNT, "  " + QByteArray::number(m_customers.GetItemCount()) + GbkText::FromUtf8("个用户"));
    RequestWaterTypes();
}

// Both integers of the request are the loaded 户号. The reply makes OnReply ask for the pending
// meter changes, so this call starts the last part of the customer chain.
BOOL SFXX_ReadingEntry::RequestWaterTypes() {
    return Send(Request(MSG_CUSTOMER_WATER_TYPES).AddInt(m_loaded).AddInt(m_loaded));
}

void SFXX_ReadingEntry::SelectFocusedNumber() {
    const int focused = FocusedId();
    // A focus outside the page is reported as 0 and fails this test too, so a reply arriving late
    // does not touch the selection in 备注 or another window.
    if (focused != IDC_CUSTOMER && focused != IDC_VOLUME && focused != IDC_CURRENT) return;
    if (auto* edit = GetDlgItemAs<Edit>(focused)) edit->SetSel(0, -1);
}

// --- the customer list ------------------------------------------------------------------

void SFXX_ReadingEntry::MarkRow(int row, bool mark) {
    // The range test lets callers pass m_currentRow unchecked, whether it is -1 or an index beyond
    // a list that has become shorter.
    if (row < 0 || row >= m_customers.GetItemCount()) return;
    m_customers.SetItemText(row, 0, mark ? QByteArray(">") : QByteArray());
}

// The former row keeps its pointer, so callers first clear it with MarkRow(m_currentRow, false)
// while m_currentRow still names that row.
void SFXX_ReadingEntry::PointAt(int row) {
    m_currentRow = row;
    m_customers.EnsureVisible(row, FALSE);
    m_customers.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    MarkRow(row, true);
}

// Looking columns up by caption keeps the code free of fixed positions. The caption is converted
// to GBK for the comparison, and callers treat a negative result as a missing column.
int SFXX_ReadingEntry::CustomerColumn(const char* utf8Caption) {
    return m_customers.Header().FindColumnByCaption(GbkText::FromUtf8(utf8Caption));
}

void SFXX_ReadingEntry::SetReadingColumns(const QByteArray& previous, const QByteArray& current,
                                          const QByteArray& volume, const QByteArray& actual) {
    if (m_currentRow < 0 || m_currentRow >= m_customers.GetItemCount()) return;
    // The table holds references to the arguments, which live until the call ends; that also
    // covers the empty temporaries passed by OnSaveReply.
    const struct {
        const char* caption;
        const QByteArray& text;
    } columns[] = {{"上期行至", previous}, {"本期行至", current}, {"实抄水量", volume}, {"实际水量", actual}};
    for (const auto& c : columns) {
        const int column = CustomerColumn(c.caption);
        // A missing caption skips only its own column; the others are still written.
        if (column >= 0) m_customers.SetItemText(m_currentRow, column, c.text);
    }
}

// Moves the pointer first and loads afterwards, so the list has already advanced when the row has
// no usable 户号 and FALSE is returned.
BOOL SFXX_ReadingEntry::NextCustomer() {
    const int rows = m_customers.GetItemCount();
    if (rows < 1) return FALSE;
    MarkRow(m_currentRow, false);
    int row = m_currentRow + 1;
    // With 5 rows, current row 4 gives 5 and wraps to 0; with no current row, -1 + 1 is already 0.
    if (row < 0 || row >= rows) row = 0;
    PointAt(row);
    const int column = CustomerColumn("户号");
    if (column < 0) return FALSE;
    const int customer = Number(m_customers.GetItemText(row, column));
    if (customer <= 0) return FALSE;
    return LoadCustomer(customer);
}

void SFXX_ReadingEntry::OnCustomerListClick() {
    MarkRow(m_currentRow, false);
    // Starting from -1 includes row 0 in the search; a click that selects nothing gives a negative
    // row and loads nothing.
    const int row = m_customers.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    m_currentRow = row;
    MarkRow(row, true);
    const int column = CustomerColumn("户号");
    if (column < 0) return;
    // A number of 0 or below needs no test here, as LoadCustomer refuses it.
    LoadCustomer(Number(m_customers.GetItemText(row, column)));
}

// --- Enter ------------------------------------------------------------------------------

int SFXX_ReadingEntry::FocusedId() const {
    Wnd* focus = Wnd::GetFocus();
    // Only direct children of the page count; 0 stands for everything else and matches no case in
    // EnterStep.
    if (!focus || focus->GetParent() != this) return 0;
    return focus->GetDlgCtrlID();
}

// Reads the members, not the controls, so the caller must have run UpdateData(TRUE) as EnterStep
// does.
MeterReading::Readings SFXX_ReadingEntry::FormReadings() const {
    return {.previous = Number(m_previous),
            .current = Number(m_current),
            .changeStart = Number(m_changeStart),
            .pendingChange = Number(m_pending),
            .maximum = Number(m_maximum),
            .reduction = Number(m_reduction),
            .changed = m_changed != 0};
}

// Acts on the focused edit after checks shared by all steps: a customer number above 0 and
// plausible readings. If either fails, neither form nor focus changes and nothing is sent.
void SFXX_ReadingEntry::EnterStep() {
    UpdateData(TRUE);
    const int customer = Number(m_customer);
    if (customer <= 0) return;
    const MeterReading::Readings readings = FormReadings();
    if (!MeterReading::Plausible(readings)) return;
    const int volume = MeterReading::ClampedVolume(readings);
    // The calculated volume goes to 实际水量 whatever has the focus, so a save carries a figure that
    // fits the readings now in the form.
    m_actual = QByteArray::number(volume);
    UpdateData(FALSE);

    switch (FocusedId()) {
    case IDC_CUSTOMER:
        // The focus moves before the request so that, when the reply chain ends,
        // SelectFocusedNumber finds 本期行至 and selects its text.
        m_currentEdit.SetFocus();
        SendReadingRequest(MeterReading::MSG_READING_CUSTOMER, MeterReading::kLoad);
        break;
    case IDC_CURRENT:
        // The number was changed without being loaded, so the readings on the form belong to
        // someone else. With 120 loaded and 125 typed, customer 125 is fetched before any volume
        // is proposed.
        if (customer != m_loaded) {
            SendReadingRequest(MeterReading::MSG_READING_CUSTOMER, MeterReading::kLoad);
            break;
        }
        // This is a proposal the operator may overtype. If 30 is calculated and 25 is typed, the
        // next Enter sends 30 as the actual volume and 25 as the volume.
        m_volume = QByteArray::number(volume);
        UpdateData(FALSE);
        m_volumeEdit.SetFocus();
        m_volumeEdit.SetSel(0, -1);
        break;
    case IDC_VOLUME:
        if (customer != m_loaded) {
            m_currentEdit.SetFocus();
            SendReadingRequest(MeterReading::MSG_READING_CUSTOMER, MeterReading::kLoad);
            break;
        }
        // A stored reading is not saved over.
        if (Number(m_volume) < 0 || m_record > 0) break;
        // The list shows the values before the server answers; OnSaveReply blanks them again for
        // results "0" and "3".
        SetReadingColumns(m_previous, m_current, m_volume, m_actual);
        // From here on the operator is ready for the next customer: the load that follows a
        // successful save ends with 本期行至 selected.
        m_currentEdit.SetFocus();
        SendReadingRequest(MeterReading::MSG_READING_SAVE, MeterReading::kSave);
        break;
    default:
        break;
    }
}

// --- save and cancel replies ------------------------------------------------------------

void SFXX_ReadingEntry::OnSaveReply(const uint8_t* data, int length) {
    const OutcomeRow outcome = ReadOutcome(data, length);
    if (!outcome.hasRow) return;
    if (outcome.Refused()) {
        ShowMessage(outcome.title, outcome.text, TRUE);
        return;
    }
    // Blanking must come before NextCustomer, because it writes to the current row and
    // NextCustomer changes which row that is.
    if (outcome.resultText == "0" || outcome.resultText == "3") SetReadingColumns({}, {}, {}, {});
    if (outcome.resultText != "2") NextCustomer();
}

// --- keys, buttons, notifications -------------------------------------------------------

BOOL SFXX_ReadingEntry::PreTranslateMessage(MSG& msg) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        EnterStep();
        // Returning TRUE ends the handling of the key, so the dialog's own Enter processing does
        // not act on it a second time.
        return TRUE;
    }
    return ModulePage::PreTranslateMessage(msg);
}

BOOL SFXX_ReadingEntry::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_OK) {
            // EnterStep goes by the focus, which a click would leave on the button, where no step
            // matches. Moving it to 水量 first selects the save step, including its test for a
            // number that is not loaded yet.
            m_volumeEdit.SetFocus();
            EnterStep();
            return TRUE;
        }
        if (id == IDC_CANCEL_READING) {
            // No local test of the record number is made; the answer is handled by OnSaveReply
            // like that of a save.
            SendReadingRequest(MeterReading::MSG_READING_CANCEL, MeterReading::kCancel);
            return TRUE;
        }
    }
    return ModulePage::OnCommand(id, code);
}

// Only a click in the customer list is handled here; other notifications go to the base class. The
// result pointer may be null, so it is tested before the write.
BOOL SFXX_ReadingEntry::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (id == IDC_CUSTOMER_LIST && header && header->code == NM_CLICK) {
        OnCustomerListClick();
        if (result) *result = 0;
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void SFXX_ReadingEntry::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    // A size message can arrive while the dialog is still being built, when the lists have no
    // windows to move.
    if (!m_customers.IsCreated() || !m_changes.IsCreated() || !m_waterTypes.IsCreated()) return;
    // The heading's distance from the top is reused as the margin below the two lower lists.
    const int bottom = cy - SkinDialog::ChildRect(*this, kHeadingId).top;
    for (ListCtrl* list : {static_cast<ListCtrl*>(&m_waterTypes), static_cast<ListCtrl*>(&m_changes)}) {
        const Rect r = SkinDialog::ChildRect(*this, list->GetDlgCtrlID());
        int height = bottom - r.top;
        // A window too low for the lists still gets usable ones. With a bottom of 586, a list
        // starting at 540 would have 46 and gets 100, while one starting at 500 keeps 86.
        if (height <= 50) height = 100;
        // The move does not repaint; the single Invalidate after the loop redraws the page once
        // for both lists.
        list->MoveWindow(r.left, r.top, r.Width(), height, FALSE);
    }
    Invalidate();
}

// A mouse move that reaches the page itself is used as the sign to clear a hover mark still set on
// a combo.
void SFXX_ReadingEntry::OnMouseMove(UINT flags, Point pt) {
    for (SkinComboBox* combo : {&m_reader, &m_cycle, &m_tier}) {
        if (combo->IsCreated() && combo->GetHover()) combo->ClearHover();
    }
    ModulePage::OnMouseMove(flags, pt);
}
