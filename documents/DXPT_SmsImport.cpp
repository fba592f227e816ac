/*
 * Turns the records of an Excel sheet into a grid of text messages and sends the selected rows to
 * the server one at a time. With m_readOnOpen set, reading runs inside OnInitDialog, so path,
 * sheet, template, period and retries must be set before the dialog opens. The reader hands
 * records to a row maker, whose rows collect in one byte block that joins the grid after reading
 * ends. Sending is a chain: a request goes out, its answer arrives through WindowProc, the sent
 * row is deleted and the next selected row follows. Grid rows carry a running number as item data,
 * and m_sentMark holds the number of the row awaiting its answer.
 */
#include "DXPT_SmsImport.h"

#include "Button.h"
#include "CRuntime.h"
#include "DataExchange.h"
#include "ExcelWorkbook.h"
#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "MessageBoxHook.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SmsImportRows.h"
#include "SqlLiteral.h"
#include "WireProtocol.h"
#include "WritablePages.h"

#include <QFileInfo>
#include <QtEndian>

#include <cstring>
#include <new>
#include <optional>

namespace {

using DxI = DXPT_SmsImport;

constexpr DlgItemTemplate kSmsImportItems[] = {
    {IDC_STATIC, CtlKind::Static, "列表：", WS_VISIBLE | SS_LEFT, 12, 40, 30, 10},
    {DxI::IDC_COUNT, CtlKind::Edit, "", WS_VISIBLE | WS_BORDER | ES_READONLY | ES_RIGHT | ES_AUTOHSCROLL, 44, 38, 60, 12},
    {DxI::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 12,
     54, 507, 256},
    {DxI::IDC_CREATE, CtlKind::Button, "创建", ItemStyle::kButton, 300, 318, 40, 14},
    {DxI::IDC_ADD, CtlKind::Button, "增加", ItemStyle::kButton, 344, 318, 40, 14},
    {DxI::IDC_DELETE, CtlKind::Button, "删除", ItemStyle::kButton, 388, 318, 40, 14},
    {DxI::IDC_SELECT_ALL, CtlKind::Button, "全选", ItemStyle::kButton, 432, 318, 40, 14},
    {DxI::IDC_INVERT, CtlKind::Button, "反选", ItemStyle::kButton, 476, 318, 40, 14},
    {DxI::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 507, 13, 12, 12},
};

// Titles of grid columns 1 to 5; column 0 holds the ">" pointer. The cell order in ReadWorkbook,
// the columns AddImportRow fills and those SendNextImportRow reads all depend on this order.
const char* const kImportColumns[] = {"手机", "内容", "开始时间", "结束时间", "尝试次数"};
const int kImportWidths[] = {120, 500, 120, 120, 120};

}  // namespace

const DialogTemplate DXPT_SmsImport::kTemplate{326, WS_POPUP, "宋体", 9, 0, 0, 531, 340, "",
                                               PackedItems<kSmsImportItems>};

DXPT_SmsImport::DXPT_SmsImport(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE) {}

DXPT_SmsImport::~DXPT_SmsImport() = default;

void DXPT_SmsImport::DoDataExchange(DataExchange& dx) { DDX_Text(dx, IDC_COUNT, m_countText); }

BOOL DXPT_SmsImport::OnInitDialog() {
    m_frameTitle = m_title;
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const ListSetup grid{.pickHeader = true, .multiSelect = true, .columns = {20}, .titles = {" "},
                         .textBackground = COLORREF(0xFFFFE1)};
    // A failed grid setup or base initialisation ends the dialog as cancelled before any workbook
    // is touched.
    if (!grid.SetUp(m_list, *this, IDC_LIST) || !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The flag is cleared just for phone and message, the two cells that sending reads back from
    // the grid. Period and retries are sent from the members, so changing their cells would not
    // change the request.
    m_list.m_locked.fill(1);
    m_list.m_locked[1] = m_list.m_locked[2] = 0;
    // ReadWorkbook returns 0 for several outcomes; a cancelled reading alone closes the dialog,
    // the others leave it open.
    if (m_readOnOpen && ReadWorkbook() == 0 && m_readingCancelled) EndDialog(IDCANCEL);
    return TRUE;
}

// --- reading ----------------------------------------------------------------------------------

QByteArray DXPT_SmsImport::GetExcelDriverName(const QByteArray& list, bool listed) {
    // The list holds names ended by a zero byte, and an empty name ends the list. For
    // "ab\0Excel\0\0" the first pass takes bytes 0 to 1, the second starts at 3 and returns
    // "Excel". A last name without its zero byte is still examined, then the loop stops. The match
    // is case-sensitive.
    if (!listed) return {};
    qsizetype at = 0;
    while (at < list.size()) {
        const qsizetype end = list.indexOf('\0', at);
        const QByteArray name = list.mid(at, end < 0 ? -1 : end - at);
        if (name.isEmpty()) break;
        if (name.contains("Excel")) return name;
        if (end < 0) break;
        at = end + 1;
    }
    return {};
}

QByteArray DXPT_SmsImport::GetExcelDriverName() {
    QByteArray list;
    const bool listed = ExcelWorkbook::InstalledDrivers(&list);
    return GetExcelDriverName(list, listed);
}

// The number stored as item data stays with the row while its index shifts, which is how an answer
// finds the row it belongs to. A failed insertion uses up no number.
int DXPT_SmsImport::InsertMarkedRow(int at) {
    const int row = m_list.InsertItem(at, "");
    if (row >= 0) m_list.SetItemData(row, m_nextMark++);
    return row;
}

void DXPT_SmsImport::ShowCount() {
    m_countText = QByteArray::number(m_list.GetItemCount()) + GbkText::FromUtf8("行");
    UpdateData(FALSE);
}

// Returns 1 when the sheet was read to its end and has the phone column, otherwise 0. Rows already
// in the grid are dropped first, whatever the outcome.
int DXPT_SmsImport::ReadWorkbook() {
    UpdateData(TRUE);
    m_readingCancelled = false;
    m_list.DeleteAllItems();
    m_pointerRow = -1;
    for (int i = 0; i < 5; ++i) m_list.InsertColumn(i + 1, GbkText::FromUtf8(kImportColumns[i]), LVCFMT_LEFT, kImportWidths[i]);
    if (GetExcelDriverName().isEmpty()) {
        AfxMessageBox(GbkText::FromUtf8("没有安装Excel驱动!"));
        return 0;
    }
    // The rows go into the grid in one block, each cell as its length and its bytes, written
    // straight from the sheet's texts into a buffer made writable at once, record by record
    // as the reader sends them.
    const QByteArray retry = QByteArray::number(m_retry);
    ListRowBlock rows;
    rows.cellsPerRow = 6;
    rows.columnCells = {0, 1, 2, 3, 4, 5};
    qsizetype used = 0;
    // Ensures `size` free bytes after `used`, at least doubling the buffer when it grows: with
    // 1000 bytes, 900 used and 300 wanted, it becomes 2000. Growing may move the buffer, so no
    // pointer into it may be kept across a call.
    const auto room = [&rows, &used](qsizetype size) {
        if (rows.bytes.size() - used >= size) return;
        rows.bytes.resize(std::max(rows.bytes.size() * 2, used + size));
        WritablePages::Prefault(rows.bytes.data() + used, size_t(rows.bytes.size() - used));
    };
    // Writes a 4-byte little-endian length and then the text, so "123" advances `used` by 7. It
    // checks no space itself. An empty text skips the copy, as its data pointer may be null.
    const auto addCell = [&rows, &used](QByteArrayView text) {  // room made for the whole row
        char* at = rows.bytes.data() + used;
        qToLittleEndian(uint32_t(text.size()), at);
        if (!text.isEmpty()) std::memcpy(at + 4, text.data(), size_t(text.size()));
        used += 4 + text.size();
    };
    // The whole sheet's rows (at most the 65,536 of a sheet), as far as the file's size tells,
    // made writable at once while the reader opens the workbook; never more than the messages
    // of an import may take.
    const auto prepare = [&] {
        // A file of 1 MB gives 16384 expected rows; one whose size reads as 0 gives 64. This is an
        // estimate: makeRows asks for room again for each row, so a low guess costs a regrowth and
        // no data.
        const qsizetype expected = std::clamp<qsizetype>(QFileInfo(m_path).size() / 64, 64, 65536);
        rows.starts.reserve(size_t(expected));
        rows.itemData.reserve(size_t(expected));
        const qsizetype perRow = 48 + std::min(m_template.size(), SmsImportRows::kMaxMessage) + m_start.size() + m_end.size() + retry.size();
        room(std::min(expected * perRow, SmsImportRows::kMaxImportMessages / 4));
    };
    int phone = -1;
    qsizetype done = 0;  // records made into rows
    qsizetype tooLong = 0;  // records whose message would pass the bounds: left out
    qsizetype messagesTotal = 0;
    std::optional<SmsImportRows::MessageMaker> messages;
    std::vector<QByteArrayView> values;
    // Runs repeatedly while the sheet grows, and `done` carries over between calls: if 500 records
    // are there at first and 800 the next time, the second call handles 500 to 799. The phone
    // column and the message maker are set up once, from the field names.
    const auto makeRows = [&](const ExcelWorkbook::Sheet& sheet) {
        if (!messages) {
            phone = SmsImportRows::PhoneField(sheet.fields, m_phoneColumn);
            if (phone < 0) return;
            messages.emplace(m_template, sheet.fields, phone);
            values.resize(size_t(sheet.fields.size()));
        }
        for (const qsizetype records = sheet.RecordCount(); done < records; ++done) {
            const QByteArrayView mobile = SmsImportRows::CutAtLastDot(sheet.Cell(done, phone));
            // A record without a phone number is passed over and not counted as too long.
            if (mobile.isEmpty()) continue;
            for (qsizetype f = 0; f < sheet.fields.size(); ++f) values[size_t(f)] = sheet.Cell(done, f);
            const std::optional<QByteArrayView> message = messages->Make(values.data(), qsizetype(values.size()));
            // The total covers accepted messages, so leaving one out does not end the import: with
            // 50 bytes left, a 70-byte message is skipped and a following 40-byte one still gets
            // in.
            if (!message || messagesTotal + message->size() > SmsImportRows::kMaxImportMessages) {
                ++tooLong;
                continue;
            }
            messagesTotal += message->size();
            // The 24 bytes are the lengths of six cells, 4 bytes each. Room must be made before
            // the first addCell of the row.
            room(24 + mobile.size() + message->size() + m_start.size() + m_end.size() + retry.size());
            rows.starts.push_back(uint32_t(used));
            // Drawn from the same counter as InsertMarkedRow, so imported and hand-added rows do
            // not share a number.
            rows.itemData.push_back(m_nextMark++);
            addCell({});
            addCell(mobile);
            addCell(*message);
            addCell(m_start);
            addCell(m_end);
            addCell(retry);
        }
    };
    ExcelWorkbook::Sheet sheet;
    QByteArray error;
    bool read = false;
    // Clearing tooLong as well keeps the message about left-out records from appearing for a
    // reading that was discarded.
    const auto keepNothing = [&] {
        rows = {};
        used = 0;
        tooLong = 0;
    };
    try {
        read = ExcelWorkbook::ReadSheet(m_path, m_sheet, &sheet, &error, makeRows, prepare);
        // Picks up records that came after the reader's last call; those already made into rows
        // are skipped through `done`.
        if (!sheet.fields.isEmpty()) makeRows(sheet);
        // A reading past a bound keeps no sheet: nor any row made from it while it came.
        if (!read && sheet.fields.isEmpty()) keepNothing();
    } catch (const std::bad_alloc&) {
        // Memory ran out: nothing of the reading is kept, and it ends as an unreadable workbook.
        sheet = {};
        keepNothing();
        read = false;
        // The text must not be empty: a failed reading with an empty error is taken below for a
        // cancelled one.
        error = GbkText::FromUtf8("无法打开工作簿");
    }
    if (!read && error.isEmpty()) {
        // The clerk ended the reading: nothing of it is kept, and nothing is to be said.
        m_readingCancelled = true;
        return 0;
    }
    if (read && phone < 0) return 0;
    // Cuts off the spare space from room() so that the block ends with its last cell.
    rows.bytes.resize(used);
    // Comes before the test of `read`: when reading fails with the fields known, the rows made so
    // far still enter the grid, and the error is shown after them.
    if (!rows.starts.empty()) m_list.AppendRowBlock(std::move(rows));
    if (!read) AfxMessageBox(GbkText::FromUtf8("数据库错误: ") + error);
    if (tooLong > 0) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"),
                              GbkText::FromUtf8("  有") + QByteArray::number(tooLong) + GbkText::FromUtf8("条记录的短信内容过长,未导入!"),
                              FALSE);
    }
    if (!read) return 0;
    ShowCount();
    return 1;
}

// --- rows -------------------------------------------------------------------------------------

void DXPT_SmsImport::PointClickedRow() {
    // The remembered index may lie past the end after deletions, hence the range check. The
    // pointer then goes to the topmost selected row, or to none if nothing is selected.
    if (m_pointerRow >= 0 && m_pointerRow < m_list.GetItemCount()) m_list.SetItemText(m_pointerRow, 0, "");
    m_pointerRow = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (m_pointerRow >= 0) m_list.SetItemText(m_pointerRow, 0, ">");
}

void DXPT_SmsImport::AddImportRow() {
    // The new row goes on top with phone and message empty; the other cells take the dialog's
    // period and retries.
    const int row = InsertMarkedRow(0);
    if (row >= 0) {
        m_list.SetItemText(row, 3, m_start);
        m_list.SetItemText(row, 4, m_end);
        m_list.SetItemText(row, 5, QByteArray::number(m_retry));
    }
    ShowCount();
}

// The three act on the whole list at once: an import may hold tens of thousands of rows.
void DXPT_SmsImport::DeleteImportRows() {
    m_list.DeleteSelectedItems();
    ShowCount();
}

void DXPT_SmsImport::SelectAllRows() { m_list.SelectAllItems(); }

void DXPT_SmsImport::InvertSelection() { m_list.InvertSelection(); }

// --- sending ----------------------------------------------------------------------------------

void DXPT_SmsImport::SendSelectedImportRows() {
    UpdateData(TRUE);
    // A second press during a running chain must not start another, since m_sentMark can remember
    // just one row.
    if (Sending() || m_list.GetNextItem(-1, LVNI_SELECTED) < 0) return;
    SendNextImportRow();
}

void DXPT_SmsImport::SendNextImportRow() {
    UpdateData(TRUE);
    // Cleared first, so that ending here, with no selected row left or no retries, leaves no row
    // awaited. The selection is looked up afresh for each request, so changes made during the run
    // count.
    m_sentMark = 0;
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0 || m_retry <= 0) return;
    const QByteArray message = SqlQuoteLong(m_list.GetItemText(row, 2));
    RequestBlock block(m_kind, GetSafeHwnd(), MSG_SMS_RECIPIENT);
    block.AddParam("-1")
        .AddInt(MainLink::EmployeeNumber())
        .AddInt(m_retry)
        .AddParam(SqlQuote(m_start))
        .AddParam(SqlQuote(m_end))
        .AddParam("''")
        .AddParam("''")
        .AddParam(SqlQuote(m_list.GetItemText(row, 1)))
        .AddParam(message)
        .AddInt(int(message.size() / 2 + 1))
        .AddParam(GbkText::FromUtf8("'txt导入'"))
        .AddParam("100")
        .AddParam("'a'")
        .AddParam("1");
    // Set before sending so that the mark is in place when the answer comes. If sending fails it
    // is cleared, and the row stays in the grid.
    m_sentMark = m_list.GetItemData(row);
    if (!MainLink::Send(block)) m_sentMark = 0;
}

void DXPT_SmsImport::OnImportRowResult(const uint8_t* data, int length) {
    // Taken and cleared before the answer is examined, so the error exits below stop the chain
    // with no row awaited. The refused row stays in the grid.
    const DWORD_PTR sent = m_sentMark;
    m_sentMark = 0;
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), FALSE);
        return;
    }
    if (CRuntime::Atoi(cells.value(0)) < 0) {
        MainLink::ShowMessage(cells.value(1), cells.value(2), FALSE);
        return;
    }
    // The row that went out, wherever it stands now.
    const LVFINDINFO find{LVFI_PARAM, LPARAM(sent)};
    // If row 3 was sent and a row was then added on top, the number finds it at 4, where the old
    // index would delete its neighbour. If the user has deleted it meanwhile, nothing is removed
    // and the chain goes on.
    if (const int row = sent != 0 ? m_list.FindItem(&find) : -1; row >= 0) m_list.DeleteItem(row);
    SendNextImportRow();
}

LRESULT DXPT_SmsImport::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first 4 bytes of the block are the request code, so the length is tested before they
        // are read; a block of 20 bytes passes 16 on. Answers with another code are dropped here
        // and do not reach the base class.
        if (block && lParam >= 4 && wire::ReadU32(block) == MSG_SMS_RECIPIENT) {
            OnImportRowResult(block + 4, int(lParam) - 4);
        }
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

BOOL DXPT_SmsImport::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_CREATE: SendSelectedImportRows(); return TRUE;
        case IDC_ADD: AddImportRow(); return TRUE;
        case IDC_DELETE: DeleteImportRows(); return TRUE;
        case IDC_SELECT_ALL: SelectAllRows(); return TRUE;
        case IDC_INVERT: InvertSelection(); return TRUE;
        default: break;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL DXPT_SmsImport::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && id == IDC_LIST && header->code == NM_CLICK) {
        PointClickedRow();
        *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}
