/*
 * Handles bank debits of water fees, with work orders, debit lists and write-offs run by the base
 * page from the tables set in the constructor. Export and import are coded here because they join
 * a local file to server replies. An export advances by replies: ExportDebitFile writes the header
 * and starts the cursor, SendExportRow announces one record, and AppendExportLine writes its line
 * and calls SendExportRow again until EndExport. Import first fetches the columns, then reads the
 * chosen file into them. Both use the write-off list, and the export's state between replies lives
 * in members.
 */
#include "SFXX_BankDebit.h"

#include "BankDebitFile.h"
#include "CRuntime.h"
#include "Clock.h"
#include "FileDialog.h"
#include "GbkText.h"
#include "ResultReader.h"


#include <string_view>

namespace {

// Three blocks under the heading, each its controls' rows above its list.
constexpr DlgItemTemplate kBankDebitItems[] = {
    {1000, CtlKind::Static, "托收管理->银行代扣", WS_VISIBLE | SS_LEFT, 55, 50, 120, 8},
    // 1 work orders
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 70, 34, 8},
    {1012, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 68, 90, 150},
    {1003, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 67, 36, 14},
    {-1, CtlKind::Static, "代扣银行:", ItemStyle::kLabelRight, 224, 70, 40, 8},
    {1014, CtlKind::ComboBox, "", ItemStyle::kDropList, 266, 68, 100, 150},
    {1004, CtlKind::Button, "生成工单", ItemStyle::kButton, 372, 67, 48, 14},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 424, 70, 24, 8},
    {1001, CtlKind::Edit, "", ItemStyle::kEdit, 450, 68, 157, 12},
    {1010, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 86, 552, 118},
    // 2 debit lists
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 216, 34, 8},
    {1013, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 214, 90, 150},
    {1005, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 213, 36, 14},
    {1007, CtlKind::Button, "撤消", ItemStyle::kButton, 224, 213, 36, 14},
    {-1, CtlKind::Static, "代扣帐号:", ItemStyle::kLabelRight, 264, 216, 40, 8},
    {1021, CtlKind::ComboBox, "", ItemStyle::kDropList, 306, 214, 110, 150},
    {1006, CtlKind::Button, "代扣单", ItemStyle::kButton, 422, 213, 40, 14},
    {-1, CtlKind::Static, "经手人:", ItemStyle::kLabelRight, 52, 234, 34, 8},
    {1024, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 232, 90, 150},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 182, 234, 24, 8},
    {1016, CtlKind::Edit, "", ItemStyle::kEdit, 208, 232, 254, 12},
    {1011, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 250, 552, 110},
    // 3 write-off
    {-1, CtlKind::Static, "表册号:", ItemStyle::kLabelRight, 52, 372, 34, 8},
    {1025, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 370, 90, 150},
    {1008, CtlKind::Button, "刷新", ItemStyle::kButton, 184, 369, 36, 14},
    {1075, CtlKind::Button, "撤消", ItemStyle::kButton, 224, 369, 36, 14},
    {1071, CtlKind::Button, "强制撤消", ItemStyle::kButton, 264, 369, 44, 14},
    {-1, CtlKind::Static, "收费类别:", ItemStyle::kLabelRight, 312, 372, 40, 8},
    {1026, CtlKind::ComboBox, "", ItemStyle::kDropList, 354, 370, 80, 150},
    {SFXX_BankDebit::IDC_EXPORT, CtlKind::Button, "导出", ItemStyle::kButton, 440, 369, 36, 14},
    {SFXX_BankDebit::IDC_IMPORT, CtlKind::Button, "导入", ItemStyle::kButton, 480, 369, 36, 14},
    {-1, CtlKind::Static, "经手人:", ItemStyle::kLabelRight, 52, 390, 34, 8},
    {1027, CtlKind::ComboBox, "", ItemStyle::kDropList, 88, 388, 90, 150},
    {1074, CtlKind::Button, "销帐", ItemStyle::kButton, 184, 387, 36, 14},
    {-1, CtlKind::Static, "销帐金额:", ItemStyle::kLabelRight, 224, 390, 40, 8},
    {1017, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 266, 388, 60, 12},
    {-1, CtlKind::Static, "销帐笔数:", ItemStyle::kLabelRight, 330, 390, 40, 8},
    {1018, CtlKind::Edit, "", ItemStyle::kReadOnlyEdit, 372, 388, 40, 12},
    {-1, CtlKind::Static, "备注:", ItemStyle::kLabelRight, 416, 390, 24, 8},
    {1019, CtlKind::Edit, "", ItemStyle::kEdit, 442, 388, 165, 12},
    {1048, CtlKind::ListCtrl, "", ItemStyle::kReport, 55, 406, 552, 300},
};

}  // namespace

const DialogTemplate SFXX_BankDebit::kTemplate{218, WS_CHILD, "宋体", 9, 0, 0, 667, 800, "",
                                               PackedItems<kBankDebitItems>};

// The combo ids go by place, and the last two places differ between the pages: here they are the
// account 1021 and the bank 1014, which ComboId(kAccount) and ComboId(kBank) read, while manual
// collection puts its invoice code and number there.
SFXX_BankDebit::SFXX_BankDebit()
    // 表册号 of the three blocks, 经手人 of blocks 2 and 3, 收费类别, 代扣帐号, 代扣银行.
    : SFXX_BankPage(kTemplate, {1012, 1013, 1025, 1024, 1027, 1026, 1021, 1014}) {
    SetQueries({{
        {MSG_DEBIT_CANDIDATES, {Book(kCandidates), Text("2"), MonthStart()}},
        {MSG_DEBIT_LISTS, {Book(kLists)}},
        {MSG_DEBIT_RECORDS, {Book(kWriteOff)}},
    }});
    // Parameter order belongs to each request: the work order starts with the bank and has the
    // record id third, while the other actions start with the record id. The write-off actions and
    // the export share one cursor, that of kWriteOff.
    SetActions({
        {1004, kCandidates, MSG_DEBIT_ORDER, {ComboId(kBank), Employee(), RowId(), Note(kCandidates), Text("1")}},
        {1007, kLists, MSG_DEBIT_LIST_CANCEL, {RowId(), Employee(), Note(kLists), Text("1")}},
        {1006, kLists, MSG_DEBIT_LIST_ISSUE,
         {RowId(), Employee(), ComboId(kHandler2), ComboId(kAccount), Note(kLists), Text("1")}},
        {1075, kWriteOff, MSG_DEBIT_RECORD_CANCEL, {RowId(), Employee(), Note(kWriteOff), Text("1")}},
        {1074, kWriteOff, MSG_DEBIT_WRITE_OFF,
         {RowId(), Employee(), ComboId(kHandler3), ComboId(kCategory), Note(kWriteOff), Text("1")}, true},
        {1071, kWriteOff, MSG_DEBIT_FORCE_CANCEL, {RowId(), Employee(), Note(kWriteOff), Text("1")}},
    });
    // Kept out of SetActions because its reply must append a line to the file before the next
    // record is sent. It has the same form as the table's entries, so RowStep can still send it.
    m_exportAction = {IDC_EXPORT, kWriteOff, MSG_DEBIT_EXPORTED, {RowId(), Employee(), Note(kWriteOff), Text("1")}};
}

// An export cut short keeps the lines written so far (each is on disk once written): the server
// marked their records exported.
SFXX_BankDebit::~SFXX_BankDebit() = default;

BOOL SFXX_BankDebit::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_EXPORT) {
            ExportDebitFile();
            return TRUE;
        }
        if (id == IDC_IMPORT) {
            RequestImportColumns();
            return TRUE;
        }
    }
    return SFXX_BankPage::OnCommand(id, code);
}

void SFXX_BankDebit::OnReply(uint32_t code, const uint8_t* data, int length) {
    switch (code) {
    case MSG_DEBIT_EXPORTED:
        AppendExportLine(data, length);
        break;
    case MSG_DEBIT_IMPORT_COLUMNS:
        OnImportColumns(data, length);
        break;
    default:
        SFXX_BankPage::OnReply(code, data, length);
        break;
    }
}

// --- export -------------------------------------------------------------------------------

void SFXX_BankDebit::ExportDebitFile() {
    UpdateData(TRUE);
    const int flag = FindColumn(kWriteOff, "导出标志");
    if (flag < 0) return;
    // A record exported before is not exported again.
    DeselectRows(kWriteOff, flag, true);
    // Has to follow the deselection: the header takes its count and amount from these totals, and
    // they would otherwise include records exported earlier.
    RecomputeWriteOffTotals();
    if (List(kWriteOff).GetItemCount() < 1) return;

    FileDialog dialog(FALSE, QByteArray(), QByteArray(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
    if (RunModal(dialog) != IDOK) return;
    m_exportPath = dialog.GetPathName();
    // The header counts the records selected now; nothing is announced unless it is whole and on
    // disk in the chosen file.
    const QByteArray header = BankDebitFile::Header(BankDebitFile::ExportTime(Clock::Now()), CountText(), AmountText());
    if (!BankDebitFile::CreateWithHeader(m_exportFile, m_exportPath, header)) return;

    // The list belongs to one export. It is emptied only here, so UnwrittenIds still answers after
    // the export has ended.
    m_unwritten.clear();
    StartCursor(kWriteOff);
    SendExportRow();
}

// One call announces at most one record, and the next call comes from the reply. With two records
// selected the first call sends one, its reply sends the other, and the reply to that finds the
// cursor at 0 and ends the export with a fresh list.
void SFXX_BankDebit::SendExportRow() {
    if (Cursor(kWriteOff) == 0) {
        EndExport(true);
        return;
    }
    RowStep(m_exportAction);
}

void SFXX_BankDebit::AppendExportLine(const uint8_t* data, int length) {
    // Looked up again for each reply, because the list may have been given other columns since the
    // export began.
    const int flag = FindColumn(kWriteOff, "导出标志");
    if (flag < 0) {
        EndExport(false);
        return;
    }
    QList<QByteArray> cells;
    ResultReader::GetLastRowFromResult(data, length, &cells, &m_scratch);
    if (cells.isEmpty()) {
        EndExport(false);
        return;
    }
    // The server answers with the record it marked exported; 0 or less: refused, no line.
    const int id = CRuntime::Atoi(cells[0]);
    if (id > 0) {
        SkinListCtrl& list = List(kWriteOff);
        const int columns = list.GetColumnCount();
        bool written = false;
        // Rows are matched by their item data, which holds the record id. Each search starts after
        // the last hit, so an id carried by several rows gets a line for each of them.
        LVFINDINFO find{LVFI_PARAM, LPARAM(id)};
        for (int row = list.FindItem(&find); row >= 0; row = list.FindItem(&find, row)) {
            QList<QByteArray> texts;
            // Column 0 is left out, so texts[0] is column 1 and a list column c sits at c - 1.
            // That is why the flag's index is lowered by one below: a flag in column 5 is
            // texts[4].
            for (int c = 1; c < columns; ++c) texts << list.GetItemText(row, c);
            const QByteArray line = BankDebitFile::RecordLine(id, texts, flag - 1);
            if (BankDebitFile::AppendLine(m_exportFile, line) != BankDebitFile::Append::Written) {
                // The server has already marked this record, so it is noted before stopping; going
                // on would mark further records while the file cannot be written.
                m_unwritten << id;
                EndExport(false);
                return;
            }
            written = true;
        }
        // The server accepted an id that no row carries. It is noted and the export goes on, since
        // the file itself still works.
        if (!written) m_unwritten << id;
    }
    SendExportRow();
}

void SFXX_BankDebit::EndExport(bool queryList) {
    // The lines written so far are in the file already.
    if (m_exportFile.IsOpen()) m_exportFile.Commit();
    if (!m_unwritten.isEmpty()) ShowMessage(GbkText::FromUtf8("提示"), UnwrittenText(m_unwritten), TRUE);
    // Only a normal end asks for the list again; after a failure the rows on screen stay as they
    // are.
    if (queryList) QueryList(kWriteOff);
}

// Ids 7 and 12 come out as "7,12" between the two sentences. The closing one is needed because the
// header was written before the server answered, so its totals already count these records.
QByteArray SFXX_BankDebit::UnwrittenText(const QList<int>& ids) {
    QByteArray list;
    for (int id : ids) {
        if (!list.isEmpty()) list += ',';
        list += QByteArray::number(id);
    }
    return GbkText::FromUtf8("  以下代扣记录已标记为导出,但未写入导出文件: ") + list +
           GbkText::FromUtf8(". 文件头的记录数和合计金额包含这些记录.");
}

// --- import -------------------------------------------------------------------------------

BOOL SFXX_BankDebit::RequestImportColumns() {
    // The columns must come from the server before a file is read, because ImportResultFile fits
    // the file's rows to the list's column count.
    RequestBlock request = Request(MSG_DEBIT_IMPORT_COLUMNS);
    request.AddInt(SelectedId(kBook3));
    return Send(request);
}

void SFXX_BankDebit::OnImportColumns(const uint8_t* data, int length) {
    // Filling the list sets up its columns; the rows that come along are dropped at once. If the
    // clerk then cancels the dialog, an empty list with these columns remains.
    FillList(kWriteOff, data, length);
    List(kWriteOff).DeleteAllItems();
    UpdateData(TRUE);
    FileDialog dialog(TRUE, QByteArray(), QByteArray(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFileFilter, this);
    if (RunModal(dialog) != IDOK) return;
    ImportResultFile(dialog.GetPathName());
}

BOOL SFXX_BankDebit::ImportResultFile(const QString& path) {
    SkinListCtrl& list = List(kWriteOff);
    // Only a regular file of a sane size is read: a pipe, a device, a folder or a file gone
    // cannot be opened. A reading the clerk ended leaves the list as it was.
    const PickedFile::Contents file = PickedFile::Read(path, BankDebitFile::kReturnedFileBound);
    if (file.outcome == PickedFile::Outcome::Cancelled) return FALSE;
    // Cleared only after the cancel test, so a cancelled reading keeps the rows. A file that is
    // too large or unreadable leaves the list empty.
    list.DeleteAllItems();
    if (file.outcome == PickedFile::Outcome::TooLarge) {
        ShowMessage(GbkText::FromUtf8("提示"), PickedFile::TooLargeText(BankDebitFile::kReturnedFileBound), TRUE);
        return FALSE;
    }
    if (file.outcome != PickedFile::Outcome::Read) return FALSE;
    const QByteArray& bytes = file.bytes;
    list.AppendRowBlock(
        BankDebitFile::ReadRows(std::string_view(bytes.constData(), size_t(bytes.size())), list.GetColumnCount()));
    // Imported rows are not selected: with rows the totals read 0.00 and 0.
    RecomputeWriteOffTotals();
    return TRUE;
}
