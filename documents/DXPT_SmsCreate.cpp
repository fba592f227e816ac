/*
 * Turns a message, a sending period and a list of recipients into an order on the server.
 * CreateOrder checks that rows can be made and will fit, then asks for an order number;
 * OnOrderCreated stores it and SendNextRecipient sends one row, the next following only when
 * OnRecipientResult sees the last one accepted. Departments, staff, typed entries and text files
 * fill the list, and the code that adds or removes rows keeps m_widestPair up to date for the size
 * check. Two cursors, m_departmentCursor and m_recipientCursor, hold the place between replies.
 */
#include "DXPT_SmsCreate.h"

#include "Button.h"
#include "CRuntime.h"
#include "Clock.h"
#include "DataExchange.h"
#include "DXPT_SmsImport.h"
#include "Dlg_Input.h"
#include "Dlg_Input2.h"
#include "Edit.h"
#include "FileDialog.h"
#include "GbkText.h"
#include "PhoneListText.h"
#include "PickedFile.h"
#include "ResultReader.h"
#include "SqlLiteral.h"
#include "WireBytes.h"

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

constexpr DWORD kList = WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT;

constexpr DlgItemTemplate kSmsCreateItems[] = {
    {ModulePage::kHeadingId, CtlKind::Static, "短信发送->创建工单", ItemStyle::kLabel, 47, 30, 200, 12},
    {-1, CtlKind::Static, "发送内容(一条短信最多70个字，如超出，则自动进行拆分发送)：", ItemStyle::kLabel, 47, 46, 330, 12},
    {DXPT_SmsCreate::IDC_COUNT, CtlKind::Edit, "", ItemStyle::kEdit | ES_READONLY | ES_RIGHT, 437, 44, 50, 13},
    {DXPT_SmsCreate::IDC_CONTENT, CtlKind::Edit, "",
     WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 47, 60, 440,
     56},
    {-1, CtlKind::Static, "发送开始时间：", ItemStyle::kLabel, 47, 126, 56, 12},
    {DXPT_SmsCreate::IDC_START_DATE, CtlKind::DateTime, "", ItemStyle::kDate, 103, 123, 64, 14},
    {DXPT_SmsCreate::IDC_START_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 170, 123, 58, 14},
    {-1, CtlKind::Static, "发送结束时间：", ItemStyle::kLabel, 245, 126, 56, 12},
    {DXPT_SmsCreate::IDC_END_DATE, CtlKind::DateTime, "", ItemStyle::kDate, 301, 123, 64, 14},
    {DXPT_SmsCreate::IDC_END_TIME, CtlKind::DateTime, "", ItemStyle::kTime, 368, 123, 58, 14},
    {-1, CtlKind::Static, "失败尝试次数：", ItemStyle::kLabel, 47, 146, 56, 12},
    {DXPT_SmsCreate::IDC_RETRY, CtlKind::Edit, "", ItemStyle::kEdit, 103, 143, 40, 13},
    {-1, CtlKind::Static, "备注：", ItemStyle::kLabel, 160, 146, 26, 12},
    {DXPT_SmsCreate::IDC_REMARK, CtlKind::Edit, "", ItemStyle::kEdit, 186, 143, 245, 13},
    {DXPT_SmsCreate::IDC_CREATE, CtlKind::Button, "创建", ItemStyle::kButton, 441, 142, 46, 15},
    {-1, CtlKind::Static, "发送对象：", ItemStyle::kLabel, 47, 166, 40, 12},
    {DXPT_SmsCreate::IDC_IMPORT_TEXT, CtlKind::Button, "文件导入", ItemStyle::kButton, 88, 163, 40, 15},
    {DXPT_SmsCreate::IDC_ADD_BY_HAND, CtlKind::Button, "手工加入", ItemStyle::kButton, 130, 163, 40, 15},
    {DXPT_SmsCreate::IDC_IMPORT_EXCEL, CtlKind::Button, "EXCEL导入", ItemStyle::kButton, 172, 163, 44, 15},
    {DXPT_SmsCreate::IDC_ALL_RECIPIENTS, CtlKind::Button, "全选", ItemStyle::kCheck, 217, 165, 30, 12},
    {DXPT_SmsCreate::IDC_RECIPIENTS, CtlKind::ListCtrl, "", kList, 47, 182, 200, 300},
    {DXPT_SmsCreate::IDC_ADD_DEPARTMENTS, CtlKind::Button, "<<", ItemStyle::kButton, 251, 230, 22, 15},
    {DXPT_SmsCreate::IDC_REMOVE, CtlKind::Button, ">>", ItemStyle::kButton, 251, 300, 22, 15},
    {DXPT_SmsCreate::IDC_ADD_STAFF, CtlKind::Button, "<<", ItemStyle::kButton, 251, 390, 22, 15},
    {-1, CtlKind::Static, "部门列表：", ItemStyle::kLabel, 277, 168, 44, 12},
    {DXPT_SmsCreate::IDC_ALL_DEPARTMENTS, CtlKind::Button, "全选", ItemStyle::kCheck, 325, 167, 32, 12},
    {DXPT_SmsCreate::IDC_DEPARTMENTS, CtlKind::ListCtrl, "", kList, 277, 182, 210, 130},
    {-1, CtlKind::Static, "部门员工列表：", ItemStyle::kLabel, 277, 319, 56, 12},
    {DXPT_SmsCreate::IDC_ALL_STAFF, CtlKind::Button, "全选", ItemStyle::kCheck, 337, 318, 32, 12},
    {DXPT_SmsCreate::IDC_STAFF, CtlKind::ListCtrl, "", kList, 277, 332, 210, 150},
};

// Where the widest order number does not make a row too long, no order number does.
constexpr int kWidestOrderNumber = INT_MIN;

// What a recipient row of `name` and `mobile` quotes of them, together.
int QuotedPair(QByteArrayView name, QByteArrayView mobile) {
    // Only the sum counts, since both texts share one row: a long name can be made up for by a
    // short number.
    return SqlLiteral::QuotedSize(name, SqlLiteral::kShort) + SqlLiteral::QuotedSize(mobile, SqlLiteral::kShort);
}

// 文件导入's rows, made on the reading thread as the file comes: blocks of rows, each cell as its
// length and its bytes (column 0 shows none), no text made per recipient; the widest pair noted
// as they come. Past the bound it takes nothing more and ends the reading. The list takes a block
// a turn of the event loop, so that a million rows come in while the window paints.
class PhoneRows {
public:
    // A file of 150000 rows makes three blocks: two full ones and one of 18928 rows.
    static constexpr size_t kBlockRows = 65536;

    PhoneRows() = default;
    // Copying is barred because m_stream's callback holds this object's address; a copy's stream
    // would add rows to the original.
    PhoneRows(const PhoneRows&) = delete;
    PhoneRows& operator=(const PhoneRows&) = delete;

    // A piece of the file, or its end (empty); false once there are too many.
    bool Take(QByteArrayView piece) {
        // Fed by PickedFile::ReadInPieces. A return of false ends the reading, which
        // ImportTextFile then sees as the outcome Stopped.
        if (!piece.isEmpty()) {
            m_stream.Feed(piece);
            return !tooMany;
        }
        m_stream.End();
        // The item data is sized only here, once the number of rows in each block is final: one
        // zero per row. The check for too many rows is repeated below because ending the stream
        // may still add one.
        for (ListRowBlock& block : blocks) block.itemData.assign(block.starts.size(), 0);
        return !tooMany;
    }

    std::vector<ListRowBlock> blocks;
    int rows = 0;
    // In bytes as quoted by QuotedPair, the same measure as m_widestPair.
    int widest = 0;
    bool tooMany = false;

private:
    void Add(QByteArrayView name, QByteArrayView mobile) {
        // The stream may hold more rows of the current piece after the bound was passed; they are
        // dropped here.
        if (tooMany) return;
        // Exactly kPhoneListRows rows are accepted and the next one sets the flag. The blocks are
        // freed at once, so a file that is too long adds nothing rather than its first part.
        if (rows == DXPT_SmsCreate::kPhoneListRows) {
            tooMany = true;
            blocks.clear();
            return;
        }
        // Opens a block for the first row and again when the last is full, so row 65537 starts the
        // second one.
        if (blocks.empty() || blocks.back().starts.size() == kBlockRows) {
            ListRowBlock& block = blocks.emplace_back();
            block.cellsPerRow = 2;
            // Maps the list's columns to stored cells: column 1 shows cell 0, the name, and column
            // 2 shows cell 1, the number.
            block.columnCells = {-1, 0, 1};
            block.starts.reserve(kBlockRows);
            // Reserves about 1.5 MB (65536 × 24 = 1572864 bytes) so that the buffer seldom has to
            // grow and move while rows are added.
            block.bytes.reserve(qsizetype(kBlockRows) * 24);  // a name and a mobile number: 24 bytes and more
        }
        ListRowBlock& block = blocks.back();
        // Taken before the cells are appended, so it is the offset of the row's first cell.
        block.starts.push_back(uint32_t(block.bytes.size()));
        wire::AppendCell(block.bytes, name);
        wire::AppendCell(block.bytes, mobile);
        widest = std::max(widest, QuotedPair(name, mobile));
        ++rows;
    }

    PhoneListText::Stream m_stream{[this](QByteArrayView name, QByteArrayView mobile) { Add(name, mobile); }};
};

}  // namespace

const DialogTemplate DXPT_SmsCreate::kTemplate{252, WS_CHILD, "宋体", 9, 0, 0, 533, 640, "",
                                               PackedItems<kSmsCreateItems>};

const char* const DXPT_SmsCreate::kMessageTemplate =
    "尊敬的&&HH&&客户:您好!您已欠缴&&QFQS&&期水费金额为$$QFJE$$元,为了您的正常用水,请于本月31号前缴清欠费,谢谢合作! ";
const char* const DXPT_SmsCreate::kTooLongText = "  发送内容过长.";
const char* const DXPT_SmsCreate::kTooManyRowsText = "  文件超过100万行,未导入.";

DXPT_SmsCreate::DXPT_SmsCreate() : ModulePage(kTemplate) {
    // Other methods rely on this layout: name in column 1 and mobile in column 2.
    AddList(m_recipients, IDC_RECIPIENTS,
            {.pickHeader = true, .multiSelect = true, .columns = {20, 120, 150}, .titles = {" ", "姓名", "手机"}});
    AddList(m_departments, IDC_DEPARTMENTS,
            {.pickHeader = true, .multiSelect = true, .columns = {20, 100, 180}, .titles = {" ", "编号", "名称"}});
    AddList(m_staff, IDC_STAFF, {.pickHeader = true, .multiSelect = true, .columns = {20, 180}, .titles = {" ", "姓名"}});
    // The first click on a header sorts ascending.
    for (ListCtrl* list : {&m_recipients, &m_departments, &m_staff}) SortOnHeaderClick(*list, TRUE);
    SetLook({.paper = true,
             .outlined = {IDC_CONTENT, IDC_RETRY, IDC_REMARK},
             .framed = {IDC_RECIPIENTS, IDC_DEPARTMENTS, IDC_STAFF}});
    const QDateTime now = Clock::Now();
    m_startDate = m_startTime = m_endDate = m_endTime = now;
    // Set before the window exists, so that the first exchange into the controls shows the
    // template.
    m_content = GbkText::FromUtf8(kMessageTemplate);
}

DXPT_SmsCreate::~DXPT_SmsCreate() = default;

void DXPT_SmsCreate::DoDataExchange(DataExchange& dx) {
    DDX_Text(dx, IDC_RETRY, m_retry);
    DDX_DateTimeCtrl(dx, IDC_START_DATE, m_startDate);
    DDX_DateTimeCtrl(dx, IDC_START_TIME, m_startTime);
    DDX_DateTimeCtrl(dx, IDC_END_DATE, m_endDate);
    DDX_Text(dx, IDC_CONTENT, m_content);
    // The box is read-only for the user, yet its text comes back into m_count with
    // UpdateData(TRUE) and goes out in every row.
    DDX_Text(dx, IDC_COUNT, m_count);
    DDX_Text(dx, IDC_REMARK, m_remark);
    DDX_DateTimeCtrl(dx, IDC_END_TIME, m_endTime);
}

BOOL DXPT_SmsCreate::OnInitDialog() {
    if (!ModulePage::OnInitDialog()) return FALSE;
    // The hints are optional: if the tooltip window cannot be made, the page still opens.
    if (m_toolTip.Create(this)) {
        m_toolTip.Activate(TRUE);
        const struct {
            int id;
            const char* tip;
        } tips[] = {
            {IDC_START_DATE, "输入发送时间范围-开始日期"}, {IDC_START_TIME, "输入发送时间范围-开始时间"},
            {IDC_END_DATE, "输入发送时间范围-结束日期"},   {IDC_END_TIME, "输入发送时间范围-结束时间"},
            {IDC_CONTENT, "输入您要发送的内容"},           {IDC_RETRY, "输入失败尝试的次数"},
            {IDC_REMARK, "备注信息"},
        };
        for (const auto& t : tips) m_toolTip.AddTool(GetDlgItem(t.id), GbkText::FromUtf8(t.tip));
        m_toolTip.SetDelayTime(TTDT_AUTOMATIC, 150);
    }
    return TRUE;
}

BOOL DXPT_SmsCreate::RefreshPage() {
    // Only asks; OnReply fills the department list when the answer comes.
    SendCodeOnly(MSG_DEPARTMENT_LIST);
    return TRUE;
}

BOOL DXPT_SmsCreate::PreTranslateMessage(MSG& msg) {
    // Enter makes a new line in the content, as the edit's own key; everywhere else it is
    // swallowed, as Esc is. The frame and the windows above would swallow it too, so the page
    // hands the line break to the edit itself.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        auto* content = GetDlgItemAs<Edit>(IDC_CONTENT);
        if (content && Wnd::GetFocus() == content) {
            content->ReplaceSel("\r\n", TRUE);
            return TRUE;
        }
    }
    return ModulePage::PreTranslateMessage(msg);
}

// --- replies -------------------------------------------------------------------------------

void DXPT_SmsCreate::OnReply(uint32_t code, const uint8_t* data, int length) {
    // The first two replies replace a list's contents. The other three also drive the next step:
    // another department, the first recipient or the next one.
    switch (code) {
    case MSG_DEPARTMENT_LIST:
        ResultReader::FillListFromResult(data, length, &m_departments, &m_scratch, &m_curDepartment);
        break;
    case MSG_DEPARTMENT_STAFF:
        ResultReader::FillListFromResult(data, length, &m_staff, &m_scratch, &m_curStaff);
        break;
    case MSG_DEPARTMENTS_STAFF:
        OnDepartmentsStaff(data, length);
        break;
    case MSG_SMS_ORDER_NEW:
        OnOrderCreated(data, length);
        break;
    case MSG_SMS_RECIPIENT:
        OnRecipientResult(data, length);
        break;
    default:
        break;
    }
}

// --- recipients ----------------------------------------------------------------------------

void DXPT_SmsCreate::SendForDepartment(uint32_t code, int row) {
    RequestBlock block = Request(code);
    // The department is named to the server by the number kept as the row's item data, not by the
    // text shown.
    block.AddInt(int(m_departments.GetItemData(row)));
    Send(block);
}

void DXPT_SmsCreate::RequestDepartmentStaff() {
    // With several departments selected, the staff list shows the first one's people; a negative
    // row means that none is selected.
    const int row = m_departments.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0) SendForDepartment(MSG_DEPARTMENT_STAFF, row);
}

void DXPT_SmsCreate::AddDepartmentsStaff() {
    // Starts a chain with one request in flight at a time. With three departments selected, the
    // first request goes out here and the other two after the replies to the first and second;
    // after the third reply the cursor is 0 and the chain ends.
    m_departmentCursor = m_departments.GetFirstSelectedItemPosition();
    if (m_departmentCursor == 0) return;
    RequestNextDepartmentStaff();
}

void DXPT_SmsCreate::RequestNextDepartmentStaff() {
    if (m_departmentCursor == 0) return;
    // Also moves the cursor on to the next selected row, or to 0 after the last, which is what
    // ends the chain.
    const int row = m_departments.GetNextSelectedItem(m_departmentCursor);
    SendForDepartment(MSG_DEPARTMENTS_STAFF, row);
}

void DXPT_SmsCreate::OnDepartmentsStaff(const uint8_t* data, int length) {
    // The first reply into an empty list brings its columns: name and mobile in 1 and 2.
    const int before = m_recipients.GetItemCount();
    if (before > 0) {
        ResultReader::AppendListFromResult(data, length, &m_recipients, &m_scratch, &m_curRecipient);
    } else {
        ResultReader::FillListFromResult(data, length, &m_recipients, &m_scratch, &m_curRecipient);
    }
    // Measures only the rows this reply added.
    NoteRows(before, m_recipients.GetItemCount() - before);
    // The next request waits until this reply is in the list, so the departments arrive in the
    // order of the selection.
    RequestNextDepartmentStaff();
}

void DXPT_SmsCreate::AppendRecipient(const QByteArray& name, const QByteArray& mobile) {
    const int row = m_recipients.InsertItem(m_recipients.GetItemCount(), QByteArray());
    // A row that could not be inserted is left out and not measured.
    if (row < 0) return;
    m_recipients.SetItemText(row, 1, name);
    m_recipients.SetItemText(row, 2, mobile);
    NoteRows(row, 1);
}

void DXPT_SmsCreate::NoteRows(int first, int count) {
    // Keeps m_widestPair at least as large as the widest row in the list. It has to be called
    // after any rows are added, since EveryRowFits looks at this number and not at the rows.
    const ListModel* model = m_recipients.Model();
    if (!model || count <= 0) return;
    // When the rows noted are the whole list, the old maximum is dropped and the result is exact.
    // Otherwise the maximum can only grow: with 25 noted, a new row of 31 makes it 31 and one of
    // 20 leaves it at 25.
    if (count == model->RowCount()) {
        m_widestPair = 0;
        m_widestExact = true;
    }
    // The texts as the list holds them, which are what a row sends.
    for (int row = first; row < first + count; ++row) {
        const std::string_view name = model->Text(row, 1);
        const std::string_view mobile = model->Text(row, 2);
        m_widestPair = std::max(m_widestPair, QuotedPair(QByteArrayView(name.data(), qsizetype(name.size())),
                                                         QByteArrayView(mobile.data(), qsizetype(mobile.size()))));
    }
}

void DXPT_SmsCreate::NoteWidest(int widest, bool all) {
    // Does for a file import what NoteRows does for rows, using the maximum already found while
    // reading. It is told that the rows are all there are when the list was empty before.
    if (all) {
        m_widestPair = widest;
        m_widestExact = true;
    } else {
        m_widestPair = std::max(m_widestPair, widest);
    }
}

void DXPT_SmsCreate::RecipientsTakenOut() {
    // Removing rows does not start a new scan. If the widest row, of 31, goes and 25 is the widest
    // left, m_widestPair stays at 31 as an upper bound, and m_widestExact turns false so that
    // EveryRowFits scans only if the bound is too large.
    if (m_recipients.GetItemCount() == 0) {
        m_widestPair = 0;
        m_widestExact = true;
    } else {
        m_widestExact = false;
    }
}

void DXPT_SmsCreate::AddSelectedStaff() {
    // The staff columns are looked up by caption because the reply may bring its own. Before the
    // first one the list has no 手机 column, and nothing is added.
    const int nameColumn = m_staff.Header().FindColumnByCaption(GbkText::FromUtf8("姓名"));
    const int mobileColumn = m_staff.Header().FindColumnByCaption(GbkText::FromUtf8("手机"));
    if (nameColumn < 0 || mobileColumn < 0) return;
    // The rows go into another list, so adding them does not disturb the walk through the
    // selection.
    for (int row = m_staff.GetNextItem(-1, LVNI_SELECTED); row >= 0; row = m_staff.GetNextItem(row, LVNI_SELECTED)) {
        AppendRecipient(m_staff.GetItemText(row, nameColumn), m_staff.GetItemText(row, mobileColumn));
    }
}

void DXPT_SmsCreate::RemoveSelectedRecipients() {
    m_recipients.DeleteSelectedItems();
    // Must follow the deletion, as it looks at the number of rows left.
    RecipientsTakenOut();
}

void DXPT_SmsCreate::SelectAll(int boxId) {
    // The casts give the branches of the conditional one common pointer type.
    ListCtrl* list = boxId == IDC_ALL_RECIPIENTS    ? static_cast<ListCtrl*>(&m_recipients)
                     : boxId == IDC_ALL_DEPARTMENTS ? static_cast<ListCtrl*>(&m_departments)
                     : boxId == IDC_ALL_STAFF       ? static_cast<ListCtrl*>(&m_staff)
                                                    : nullptr;
    auto* box = GetDlgItemAs<Button>(boxId);
    if (!list || !box) return;
    if (box->GetCheck() == BST_CHECKED) {
        // Row -1 addresses all rows in one call.
        list->SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    } else {
        // The full mask clears all the item states, the focus mark included, and not only the
        // selection.
        list->SetItemState(-1, 0, ~0u);
    }
}

void DXPT_SmsCreate::AddRecipientByHand() {
    Dlg_Input2 dialog(this);
    dialog.m_title = GbkText::FromUtf8("输入发送人姓名与手机:");
    dialog.m_label1 = GbkText::FromUtf8("姓名：");
    dialog.m_label2 = GbkText::FromUtf8("手机：");
    if (RunModal(dialog) != IDOK) return;
    const QByteArray name = dialog.m_value1.trimmed();
    const QByteArray mobile = dialog.m_value2.trimmed();
    // The number is required; the name may be empty.
    if (mobile.isEmpty()) return;
    // The row goes to the top, where the clerk sees it, unlike AppendRecipient, which adds at the
    // end. The lines below write to row 0, so any other index must stop here.
    if (m_recipients.InsertItem(0, QByteArray()) != 0) return;
    m_recipients.SetItemText(0, 1, name);
    m_recipients.SetItemText(0, 2, mobile);
    NoteRows(0, 1);
}

void DXPT_SmsCreate::ImportExcelFile() {
    // Brings the text, retry count and period on the page into the members, which are handed to
    // the import dialog below.
    UpdateData(TRUE);
    FileDialog file(TRUE, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.xls)|*.xls||", this);
    if (RunModal(file) != IDOK) return;
    Dlg_Input column(this);
    column.m_prompt = GbkText::FromUtf8("请输入电话号码位于哪一列");
    // The column name, and the sheet name below, are suggestions that the clerk can overwrite.
    column.m_value = "SJHM";
    if (RunModal(column) != IDOK) return;
    Dlg_Input sheet(this);
    sheet.m_prompt = GbkText::FromUtf8("请输入从EXCEL哪一个子表取数据");
    sheet.m_value = "Sheet1$";
    if (RunModal(sheet) != IDOK) return;
    // The period as the page's rows give it, without quotes.
    const auto period = [](const QDateTime& date, const QDateTime& time) {
        // The parts are not padded with zeros: five past eight comes out as 8:5:0.
        return QByteArray::number(date.date().year()) + '-' + QByteArray::number(date.date().month()) + '-' +
               QByteArray::number(date.date().day()) + ' ' + QByteArray::number(time.time().hour()) + ':' +
               QByteArray::number(time.time().minute()) + ':' + QByteArray::number(time.time().second());
    };
    // The import dialog does its own work from these values; nothing from it is put into the
    // recipient list here.
    DXPT_SmsImport import(this);
    import.m_title = GbkText::FromUtf8("EXCEL文件导入");
    import.m_kind = 2;
    import.m_path = file.GetPathName();
    import.m_readOnOpen = 1;
    import.m_template = m_content;
    import.m_retry = CRuntime::Atoi(m_retry);
    import.m_phoneColumn = column.m_value;
    import.m_sheet = sheet.m_value;
    import.m_start = period(m_startDate, m_startTime);
    import.m_end = period(m_endDate, m_endTime);
    RunModal(import);
}

void DXPT_SmsCreate::ImportTextFile() {
    FileDialog dialog(TRUE, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||", this);
    if (RunModal(dialog) != IDOK) return;
    // The rows are made on the reading thread as the file comes and taken in a block a turn, so
    // that the window paints and answers while a big office's million lines come in; the clerk's
    // input waits for the last. A file that cannot be opened (a pipe, a device, a folder, gone)
    // adds nothing.
    auto list = std::make_shared<PhoneRows>();
    // Remembered for two uses: taking the new rows out again after a cancel, and telling whether
    // the file's rows are the whole list.
    const int before = m_recipients.GetItemCount();
    size_t landed = 0;
    // The reading callback holds its own share of the rows, so they live as long as it does. The
    // second callback uses this function's locals by reference, so it may run only while the call
    // lasts.
    const PickedFile::Outcome read = PickedFile::ReadInPieces(
        dialog.GetPathName(), kPhoneListBound, [list](QByteArrayView piece) { return list->Take(piece); },
        [&] {
            // Makes room for all the rows once, before the first block lands.
            if (landed == 0) m_recipients.ReserveRows(list->rows);
            if (landed < list->blocks.size()) {
                ListRowBlock block = std::move(list->blocks[landed++]);  // what the list does not keep goes now
                m_recipients.AppendRowBlock(std::move(block));
            }
            // Reports the work as done when the last block is in: with three blocks on the third
            // turn, with an empty file on the first.
            return landed == list->blocks.size();
        });
    if (read == PickedFile::Outcome::Cancelled) {
        // Ended while the list took the rows: it keeps none of them.
        if (landed > 0) m_recipients.DeleteItemsFrom(before);
        return;
    }
    if (read == PickedFile::Outcome::TooLarge) {
        ShowMessage(GbkText::FromUtf8("提示"), PickedFile::TooLargeText(kPhoneListBound));
        return;
    }
    if (read == PickedFile::Outcome::Stopped) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyRowsText));
        return;
    }
    // The widest pair was found while reading, so a million rows need no second scan here.
    if (read == PickedFile::Outcome::Read && landed > 0) NoteWidest(list->widest, before == 0);
}

// --- the order -----------------------------------------------------------------------------

void DXPT_SmsCreate::UpdateCharCount() {
    const QByteArray content = GetDlgItemText(IDC_CONTENT);
    // Derived from bytes, not characters: 10 bytes give 6 and an empty content gives 1.
    m_count = QByteArray::number(content.size() / 2 + 1);
    // The box is set as well as the member, because the next UpdateData(TRUE) reads the box back
    // into m_count.
    SetDlgItemText(IDC_COUNT, m_count);
}

// Checked before the order is asked for and again before each row, since the page can be edited in
// between.
bool DXPT_SmsCreate::CanMakeRows() const { return CRuntime::Atoi(m_retry) > 0 && !m_content.isEmpty(); }

bool DXPT_SmsCreate::EveryRowFits() {
    // Rows differ only by their name and number: a row's body is that of a row whose two are
    // empty ('' each) with its own two in their place.
    const int bare = RecipientRequest({}, {}, kWidestOrderNumber).Size() - RequestBlock::kHeaderSize - 4;
    // bare has the four quote characters of two empty texts taken off, and pair counts the quotes
    // of the real ones. With bare at 400, a name of 6 bytes and a number of 13, both as quoted,
    // the body is 419.
    const auto fits = [bare](int pair) { return bare + pair <= kMaxRecipientBody; };
    // The noted width is never below the real one, so if it fits, every row does, even after
    // removals.
    if (fits(m_widestPair)) return true;
    // An exact width belongs to a row really in the list, so a scan would not change the answer.
    if (m_widestExact) return false;
    // Rows were taken out since the widest came in: the rows left decide.
    NoteRows(0, m_recipients.GetItemCount());
    // The scan covered the whole list, which made the width exact.
    return fits(m_widestPair);
}

RequestBlock DXPT_SmsCreate::RecipientRequest(const QByteArray& name, const QByteArray& mobile, int orderNumber) const {
    auto when = [](const QDateTime& date, const QDateTime& time) {
        return SqlLiteral::DateTime(date.date(), time.time());
    };
    // EveryRowFits measures with this same method, so a parameter added or changed here is counted
    // in the size check without further work.
    RequestBlock block = Request(MSG_SMS_RECIPIENT);
    block.AddInt(orderNumber);
    block.AddParam(EmployeeText());
    block.AddInt(CRuntime::Atoi(m_retry));
    block.AddParam(when(m_startDate, m_startTime));
    block.AddParam(when(m_endDate, m_endTime));
    block.AddParam("''");
    block.AddParam(SqlQuote(name));
    block.AddParam(SqlQuote(mobile));
    // The message goes whole: the server splits it into text messages.
    block.AddParam('\'' + SqlLiteral::DoubleQuotes(m_content) + '\'');
    block.AddInt(CRuntime::Atoi(m_count));
    block.AddParam(SqlQuote(m_remark));
    block.AddParam("200");
    block.AddParam("'b'");
    block.AddParam("1");
    return block;
}

void DXPT_SmsCreate::CreateOrder() {
    UpdateData(TRUE);
    const int rows = m_recipients.GetItemCount();
    if (rows == 0) return;
    // An order goes to the whole list whatever was highlighted; the cursor below walks the
    // selection, so every row has to be selected first.
    m_recipients.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    // An order asked for now could never get a row: nothing goes out, as nothing would later.
    if (!CanMakeRows()) return;
    if (!EveryRowFits()) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooLongText));
        return;
    }
    // The place is kept until the order number arrives; the first row is sent only then.
    m_recipientCursor = m_recipients.GetFirstSelectedItemPosition();
    SendSimple(MSG_SMS_ORDER_NEW);
}

void DXPT_SmsCreate::OnOrderCreated(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    // Without a row there is no order number, so no recipient is sent.
    if (cells.isEmpty()) {
        ShowMessage(GbkText::FromUtf8("失败"), GbkText::FromUtf8("  短信工单创建失败1."));
        return;
    }
    // Kept for all the rows of this order, which carry it as their first parameter.
    m_orderNumber = CRuntime::Atoi(cells[0]);
    SendNextRecipient();
}

void DXPT_SmsCreate::SendNextRecipient() {
    // The page is read again before each row, so an edit made while rows are going out affects
    // those still to come. That is why the checks made in CreateOrder are repeated here.
    UpdateData(TRUE);
    if (!CanMakeRows()) return;
    // Reached after the last row was accepted: three recipients mean four calls, and the fourth
    // reports completion.
    if (m_recipientCursor == 0) {
        ShowMessage(GbkText::FromUtf8("完成"), GbkText::FromUtf8("  短信工单创建完成."));
        return;
    }
    // Moves the cursor before the row is sent, so the reply finds it on the following recipient.
    const int row = m_recipients.GetNextSelectedItem(m_recipientCursor);
    const RequestBlock block = RecipientRequest(m_recipients.GetItemText(row, 1), m_recipients.GetItemText(row, 2), m_orderNumber);
    // Measures the real row with its real order number, without the header, against the same limit
    // as EveryRowFits.
    if (block.Size() - RequestBlock::kHeaderSize > kMaxRecipientBody) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooLongText));
        return;
    }
    Send(block);
}

void DXPT_SmsCreate::OnRecipientResult(const uint8_t* data, int length) {
    const OutcomeRow row = ReadOutcome(data, length);
    // A missing row or a refusal ends the chain: the recipients after this one are not sent.
    if (!row.hasRow) {
        ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"));
        return;
    }
    if (row.Refused()) {
        ShowMessage(row.title, row.text);
        return;
    }
    SendNextRecipient();
}

// --- controls ------------------------------------------------------------------------------

BOOL DXPT_SmsCreate::OnCommand(int id, int code) {
    // Tested before the filter on clicks below, which would pass this notification to the base and
    // leave the count unchanged.
    if (id == IDC_CONTENT && code == EN_CHANGE) {
        UpdateCharCount();
        return TRUE;
    }
    if (code != BN_CLICKED) return ModulePage::OnCommand(id, code);
    switch (id) {
    case IDC_IMPORT_TEXT: ImportTextFile(); return TRUE;
    case IDC_ADD_BY_HAND: AddRecipientByHand(); return TRUE;
    case IDC_ADD_DEPARTMENTS: AddDepartmentsStaff(); return TRUE;
    case IDC_ADD_STAFF: AddSelectedStaff(); return TRUE;
    case IDC_REMOVE: RemoveSelectedRecipients(); return TRUE;
    case IDC_CREATE: CreateOrder(); return TRUE;
    case IDC_IMPORT_EXCEL: ImportExcelFile(); return TRUE;
    case IDC_ALL_RECIPIENTS:
    case IDC_ALL_DEPARTMENTS:
    case IDC_ALL_STAFF: SelectAll(id); return TRUE;
    default: return ModulePage::OnCommand(id, code);
    }
}

BOOL DXPT_SmsCreate::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (!header) return ModulePage::OnNotify(id, header, result);
    // One click on a department shows its staff; adding them to the recipients takes the button.
    if (id == IDC_DEPARTMENTS && header->code == NM_CLICK) {
        RequestDepartmentStaff();
        return TRUE;
    }
    return ModulePage::OnNotify(id, header, result);
}

void DXPT_SmsCreate::OnSize(UINT type, int cx, int cy) {
    ModulePage::OnSize(type, cx, cy);
    if (cx <= 0 || cy <= 0) return;
    // A size message can come before the lists exist; stretching waits until all three do.
    if (!m_recipients.IsCreated() || !m_departments.IsCreated() || !m_staff.IsCreated()) return;
    StretchToMargins(IDC_CONTENT, true, false, cx, cy);
    // The recipient list gets other flags than the content box, because the department and staff
    // lists stand to its right.
    StretchToMargins(IDC_RECIPIENTS, false, true, cx, cy);
    StretchToMargins(IDC_DEPARTMENTS, true, false, cx, cy);
    StretchToMargins(IDC_STAFF, true, true, cx, cy);
    Invalidate();
}
