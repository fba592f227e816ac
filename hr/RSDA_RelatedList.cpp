/*
 * Shows the records the server keeps for one owner and sends each change back as a request. Load,
 * Add, Delete and SaveRow only send; the answers come in as WM_NET_REPLY, and OnReply hands them
 * on by code. An answered change leads to a fresh Load, so the grid follows the server. Each row's
 * item data is the record id used in requests. File transfers take two steps: a request for a
 * ticket, then the FTP transfer when the ticket arrives. Codes, column types and editable columns
 * must be set before the dialog opens.
 */
#include "RSDA_RelatedList.h"

#include "CRuntime.h"
#include "FileDialog.h"
#include "FtpTransfers.h"
#include "GbkText.h"
#include "HrFtpTicket.h"
#include "ListSetup.h"
#include "MainLink.h"
#include "Money.h"
#include "ResultReader.h"
#include "ServerDateTime.h"
#include "SqlLiteral.h"
#include "SwallowEnterEsc.h"
#include "WireProtocol.h"

#include <QFileInfo>

namespace {

// Upload and download lack WS_VISIBLE and stay hidden until OnInitDialog shows the ones the opener
// asked for.
constexpr DlgItemTemplate kRelatedItems[] = {
    {IDC_STATIC, CtlKind::Static, "相关列表：", WS_VISIBLE | SS_LEFT, 14, 40, 60, 10},
    {RSDA_RelatedList::IDC_ADD, CtlKind::Button, "增加", WS_VISIBLE | WS_TABSTOP, 300, 37, 45, 14},
    {RSDA_RelatedList::IDC_DELETE, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 350, 37, 45, 14},
    {RSDA_RelatedList::IDC_UPLOAD, CtlKind::Button, "上传", WS_TABSTOP, 400, 37, 45, 14},
    {RSDA_RelatedList::IDC_DOWNLOAD, CtlKind::Button, "下载", WS_TABSTOP, 450, 37, 45, 14},
    {RSDA_RelatedList::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 14,
     56, 482, 240},
    {RSDA_RelatedList::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 486, 10, 12, 12},
};

QByteArray RelatedText(const char* utf8) { return GbkText::FromUtf8(utf8); }

// A date cell passes when empty or when it reads with a year from 1800 to 2999.
bool RelatedDatePasses(const QByteArray& text) {
    // Blanks count as no date; RelatedDateLiteral later sends such a cell as ''.
    if (CRuntime::TrimBlanks(text).isEmpty()) return true;
    const std::optional<QDateTime> at = ServerDateTime::Read(text);
    return at && at->date().year() >= 1800 && at->date().year() <= 2999;
}

// Writes the parts without leading zeros: 5 March 2020, 08:07:00 becomes '2020-3-5 8:7:0'. Text
// that does not read as a date becomes an empty SQL string.
QByteArray RelatedDateLiteral(const QByteArray& text) {
    const std::optional<QDateTime> at = ServerDateTime::Read(CRuntime::TrimBlanks(text));
    if (!at) return "''";
    const QDate d = at->date();
    const QTime t = at->time();
    return QString::asprintf("'%d-%d-%d %d:%d:%d'", d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second())
        .toLatin1();
}

}  // namespace

const DialogTemplate RSDA_RelatedList::kTemplate{309, WS_POPUP, "宋体", 9, 0, 0, 510, 309, "",
                                                 PackedItems<kRelatedItems>};
const char* const RSDA_RelatedList::kDateFormatTitle = "格式错误";
const char* const RSDA_RelatedList::kDateFormatText =
    "   时间格式不对，正确的时间格式: 年-月-日，\r\n时间范围：1800-1-1 至 2999-1-1 ";
const char* const RSDA_RelatedList::kTooLongText = "  内容太长,不能保存.";

RSDA_RelatedList::RSDA_RelatedList(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE) {}

// Both ends are included, and columns from kColumns on are ignored. The first column must not be
// negative, as it is used directly as an index. OnInitDialog turns these marks into locks, so a
// later call has no effect on an open grid.
void RSDA_RelatedList::SetEditable(int first, int last) {
    for (int c = first; c <= last && c < kColumns; ++c) m_editable[size_t(c)] = 1;
}

// The type decides both whether SaveBlock sends a column and how it writes the value. Column
// numbers out of range are skipped.
void RSDA_RelatedList::SetType(ColumnType type, std::initializer_list<int> columns) {
    for (int c : columns) {
        if (c >= 0 && c < kColumns) m_columnType[size_t(c)] = type;
    }
}

// Enter and Esc are swallowed before the base class sees them, so neither key closes the dialog.
BOOL RSDA_RelatedList::PreTranslateMessage(MSG& msg) {
    if (SwallowEnterEsc<Dialog>::IsEnterOrEsc(msg)) return TRUE;
    return SkinDialog::PreTranslateMessage(msg);
}

BOOL RSDA_RelatedList::OnInitDialog() {
    m_frameTitle = m_title;
    // The result is kept and tested together with the list setup below; if either fails, the
    // dialog ends before a request is sent.
    const BOOL closeReady = SkinDialog::OnInitDialog();
    const ListSetup setup{.pickHeader = true, .columns = {20}, .textBackground = COLORREF(0xFFFFE1)};
    setup.ApplyHeader(m_list);
    if (!setup.Apply(m_list, *this, IDC_LIST) || !closeReady) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    // The grid wants the opposite mark: an editable column gets 0, and columns nobody marked are
    // locked.
    for (int c = 0; c < kColumns; ++c) m_list.m_locked[size_t(c)] = m_editable[size_t(c)] ? 0 : 1;
    if (Wnd* upload = GetDlgItem(IDC_UPLOAD)) upload->ShowWindow(m_showUpload ? SW_SHOW : SW_HIDE);
    if (Wnd* download = GetDlgItem(IDC_DOWNLOAD)) download->ShowWindow(m_showDownload ? SW_SHOW : SW_HIDE);
    // Comes last because the answer fills the list, which must be set up by then.
    Load();
    return TRUE;
}

// Puts this window's handle into the request, which is how the answer finds its way back to
// WindowProc.
RequestBlock RSDA_RelatedList::Block(uint32_t code) const { return RequestBlock(uint32_t(m_kind), GetSafeHwnd(), code); }

void RSDA_RelatedList::Load() {
    MainLink::Send(Block(m_codes.load).AddInt(m_ownerId).AddParam(SqlQuote(m_kindText)));
}

// No row is inserted here; the new record appears with the Load that follows the server's answer.
void RSDA_RelatedList::Add() {
    MainLink::Send(Block(m_codes.add)
                       .AddInt(m_ownerId)
                       .AddParam(SqlQuote(m_kindText))
                       .AddParam(MainLink::EmployeeText())
                       .AddParam("1"));
}

// Sends the record id of the first selected row. The row stays in the grid until the reload after
// the answer.
void RSDA_RelatedList::Delete() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    MainLink::Send(Block(m_codes.remove).AddInt(int(m_list.GetItemData(row))).AddParam(MainLink::EmployeeText()).AddParam("1"));
}

// Only asks for a ticket and names no record; OnUploadTicket takes the row selected when the
// answer comes.
void RSDA_RelatedList::Upload() { MainLink::Send(Block(m_uploadCode).AddParam(" 1")); }

// Unlike Upload, this names the record in the request, so a selection changed while waiting does
// not alter which file is meant.
void RSDA_RelatedList::Download() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    MainLink::Send(Block(m_downloadCode).AddParam(" " + QByteArray::number(int(m_list.GetItemData(row)))).AddParam(" 1"));
}

// Sends the record id, the owner, the typed columns in column order, then the employee and "1".
// With column 1 as text and column 3 as date that is: id, owner, text, date, employee, 1.
RequestBlock RSDA_RelatedList::SaveBlock(int row) const {
    RequestBlock block = Block(m_codes.save);
    block.AddInt(int(m_list.GetItemData(row))).AddInt(m_ownerId);
    const int columns = std::min(m_list.GetColumnCount(), kColumns);
    for (int c = 0; c < kColumns; ++c) {
        const int type = m_columnType[size_t(c)];
        // A column without a type leaves no placeholder, so giving one a type shifts the
        // parameters after it. The test needs kDate to stay the first and kDecimal the last of the
        // sendable types.
        if (type < kDate || type > kDecimal) continue;
        // A typed column the grid does not have is sent as empty text, which keeps the number of
        // parameters the same.
        const QByteArray text = c < columns ? m_list.GetItemText(row, c) : QByteArray();
        switch (type) {
        case kDate: block.AddParam(RelatedDateLiteral(text)); break;
        case kText: block.AddParam(SqlQuoteLong(text)); break;
        case kInteger: block.AddInt(CRuntime::Atoi(text)); break;
        case kAmount: block.AddParam(Money::Parse(text).Format()); break;
        // Written with six decimals: 1.5 goes out as 1.500000.
        case kDecimal: block.AddParam(QByteArray::number(CRuntime::Atof(text), 'f', 6)); break;
        default: break;
        }
    }
    block.AddParam(MainLink::EmployeeText()).AddParam("1");
    return block;
}

// The row number comes from a grid message or from before a transfer, so it is checked against the
// current rows first.
void RSDA_RelatedList::SaveRow(int row) {
    if (row < 0 || row >= m_list.GetItemCount()) return;
    const RequestBlock block = SaveBlock(row);
    // Past the bound nothing could go: say so, and show the list as the server keeps it.
    if (block.Size() > RequestBlock::kMaxSize) {
        Message(RelatedText("提示"), RelatedText(kTooLongText));
        Load();
        return;
    }
    MainLink::Send(block);
}

void RSDA_RelatedList::OnCellCommitted(int row, int column) {
    if (row < 0 || row >= m_list.GetItemCount()) return;
    // Without a record id there is nothing to save under, so the edit is discarded by a reload.
    if (int(m_list.GetItemData(row)) == 0) {
        Load();
        return;
    }
    if (column >= kColumns) return;
    // Tested before SaveRow because RelatedDateLiteral would turn an unreadable date into an empty
    // one. The reload puts the server's value back in the cell.
    if (m_columnType[size_t(column)] == kDate && !RelatedDatePasses(m_list.GetItemText(row, column))) {
        Message(RelatedText(kDateFormatTitle), RelatedText(kDateFormatText));
        Load();
        return;
    }
    SaveRow(row);
}

void RSDA_RelatedList::Message(const QByteArray& title, const QByteArray& text) {
    // The opener decides about the modal flag; messages leave it as it is.
    MainLink::ShowMessage(title, text, FALSE);
}

// The hold is kept in a member and so outlasts this call, unlike the local one around the file
// picker.
void RSDA_RelatedList::HoldModalAgain() {
    if (m_holdModal) m_heldAgain.emplace();
}

LRESULT RSDA_RelatedList::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_NET_REPLY) {
        const auto* block = reinterpret_cast<const uint8_t*>(wParam);
        // The first four bytes are the reply code and the rest is its data: a block of 12 bytes
        // passes on 8. A null or shorter block is dropped.
        if (block && lParam >= 4) OnReply(wire::ReadU32(block), block + 4, int(lParam) - 4);
        return 0;
    }
    if (msg == WM_GRID_EDITED) {
        // The low word is the row and the high word the column: 0x00020005 means row 5, column 2.
        OnCellCommitted(LOWORD(DWORD(lParam)), HIWORD(DWORD(lParam)));
        return 0;
    }
    return SkinDialog::WindowProc(msg, wParam, lParam);
}

// The codes are members set at run time, so they cannot be case labels. The first match wins,
// which means the codes of one dialog must differ from each other.
void RSDA_RelatedList::OnReply(uint32_t code, const uint8_t* data, int length) {
    if (code == m_codes.load) {
        ResultReader::FillListFromResult(data, length, &m_list, &m_scratch, &m_currentRow);
    } else if (code == m_codes.add || code == m_codes.remove) {
        OnChangeAnswer(data, length, false);
    } else if (code == m_codes.save) {
        OnChangeAnswer(data, length, true);
    } else if (code == m_uploadCode) {
        OnUploadTicket(data, length);
    } else if (code == m_downloadCode) {
        OnDownloadTicket(data, length);
    }
}

// Cell 0 is the outcome, cells 1 and 2 the title and text to show. Additions and deletions always
// show them; a save shows them only when the outcome is 0 or less, so ordinary cell edits pass
// silently. The list is reloaded in both cases, but an answer without cells changes nothing.
void RSDA_RelatedList::OnChangeAnswer(const uint8_t* data, int length, bool refusedOnly) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) return;
    if (!refusedOnly || CRuntime::Atoi(cells.value(0)) <= 0) Message(cells.value(1), cells.value(2));
    Load();
}

void RSDA_RelatedList::OnUploadTicket(const uint8_t* data, int length) {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return;
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        Message(RelatedText("异常"), RelatedText("  未知错误."));
        return;
    }
    // When the cells hold no ticket, they are shown as a message instead, title in cell 1 and text
    // in cell 2.
    const std::optional<HrFtpTicket> ticket = HrFtpTicket::FromCells(cells);
    if (!ticket) {
        Message(cells.value(1), cells.value(2));
        return;
    }
    FileDialog pick(TRUE, {}, {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, RelatedText("文件 (*.*)|*.*||"), this);
    int picked = IDCANCEL;
    // With m_holdModal off, the flag is held just while the picker is open and is released at the
    // end of the inner block.
    if (m_holdModal) {
        picked = pick.DoModal();
    } else {
        ModalFlagHold hold;
        picked = pick.DoModal();
    }
    if (picked != IDOK) return;
    const QString path = pick.GetPathName();
    const int done = FtpTransfers::TransferFile(ticket->user, ticket->password, ticket->host, ticket->port,
                                                ticket->folder, ticket->name, path, RelatedText("资料上传 "), 0);
    // Done before the result is looked at, so the hold is taken again after a failed transfer too.
    HoldModalAgain();
    if (done != IDOK) {
        Message(RelatedText("失败"), RelatedText("  资料上传失败."));
        return;
    }
    // The row may have gone while the transfer ran.
    if (row >= m_list.GetItemCount()) return;
    const int columns = m_list.GetColumnCount();
    // The target columns are set from outside; a number the grid does not have is skipped, and the
    // other cells are still written.
    const auto put = [&](int column, const QByteArray& text) {
        if (column >= 0 && column < columns) m_list.SetItemText(row, column, text);
    };
    put(m_fileNameColumn, GbkText::FromUnicode(QFileInfo(path).fileName()));
    put(m_ticketValueColumn, ticket->stored);
    put(m_serverNameColumn, ticket->name);
    // Saved only after the transfer has succeeded, so a failed upload leaves the record as it was.
    // SaveBlock reads the cells just written, and those without a column type stay in the grid
    // alone.
    SaveRow(row);
}

void RSDA_RelatedList::OnDownloadTicket(const uint8_t* data, int length) {
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        Message(RelatedText("失败"), RelatedText("  下载失败."));
        return;
    }
    // An outcome of 0 or less is a refusal, and cells 1 and 2 then hold the message. Otherwise the
    // same cells are the first transfer arguments, so this test must come before the download.
    if (CRuntime::Atoi(cells.value(0)) <= 0) {
        Message(cells.value(1), cells.value(2));
        return;
    }
    // The arguments follow the cells from 1 to 5, then take 8 before 7; the order matters, as all
    // of them are plain texts.
    FtpTransfers::DownloadFileAs(cells.value(1), cells.value(2), cells.value(3), cells.value(4), cells.value(5),
                                 cells.value(8), cells.value(7), RelatedText("资料下载 "), FALSE);
    HoldModalAgain();
}

BOOL RSDA_RelatedList::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        switch (id) {
        case IDC_ADD: Add(); return TRUE;
        case IDC_DELETE: Delete(); return TRUE;
        case IDC_UPLOAD: Upload(); return TRUE;
        case IDC_DOWNLOAD: Download(); return TRUE;
        default: break;
        }
    }
    return SkinDialog::OnCommand(id, code);
}

BOOL RSDA_RelatedList::OnNotify(int id, NMHDR* header, LRESULT* result) {
    if (header && id == IDC_LIST && header->code == LVN_COLUMNCLICK) {
        // The sort flag is passed by address, so its state carries over from one header click to
        // the next.
        ResultReader::SortListByColumn(&m_list, reinterpret_cast<NMLISTVIEW*>(header)->iSubItem, &m_sortFlag);
        if (result) *result = 0;
        return TRUE;
    }
    return SkinDialog::OnNotify(id, header, result);
}
