#pragma once
// 托收管理->银行代扣 (function id 16056): water fees of one meter book debited from the
// customers' bank accounts. Block 1 puts the month's candidates on a debit work order with the
// chosen bank, block 2 issues debit lists (代扣单) or cancels rows, block 3 writes off, cancels
// or force-cancels debit records, exports the selected records to the bank's file
// (BankDebitFile) and imports the file the bank returns into the write-off list.
//
// Export: the chosen file is made (or emptied) and takes the header; each selected record not yet
// exported is then announced to the server (17314) one by one, and the server's answer names the
// record, whose line is appended to the file and on disk before the next is announced: an export
// cut short at any moment keeps every answered record's line. When the export ends and records
// the server marked exported have no line in the file (a failed write, the file moved away, a
// reply naming no row), the page names them in a message, so none goes missing unnoticed.
#include "PickedFile.h"
#include "SFXX_BankPage.h"

#include <QList>
#include <QString>

class SFXX_BankDebit : public SFXX_BankPage {
public:
    static const DialogTemplate kTemplate;  // IDD 218

    // Request codes.
    static constexpr uint32_t MSG_DEBIT_CANDIDATES = 17224;
    static constexpr uint32_t MSG_DEBIT_ORDER = 17234;
    static constexpr uint32_t MSG_DEBIT_LISTS = 17244;
    static constexpr uint32_t MSG_DEBIT_LIST_CANCEL = 17254;
    static constexpr uint32_t MSG_DEBIT_LIST_ISSUE = 17264;
    static constexpr uint32_t MSG_DEBIT_RECORDS = 17274;
    static constexpr uint32_t MSG_DEBIT_RECORD_CANCEL = 17284;
    static constexpr uint32_t MSG_DEBIT_IMPORT_COLUMNS = 17294;
    static constexpr uint32_t MSG_DEBIT_WRITE_OFF = 17304;
    static constexpr uint32_t MSG_DEBIT_EXPORTED = 17314;
    static constexpr uint32_t MSG_DEBIT_FORCE_CANCEL = 17324;

    // Buttons of block 3 beyond the row-loop actions.
    static constexpr int IDC_EXPORT = 1092;
    static constexpr int IDC_IMPORT = 1009;

    // The file dialogs' filter.
    static constexpr const char* kFileFilter = "All Files (*.*)|*.*||";

    SFXX_BankDebit();
    ~SFXX_BankDebit() override;

    // 导出: the selected, not yet exported write-off records into a new file for the bank.
    void ExportDebitFile();
    // The export's row step: the next record announced (17314), or the list queried at the end.
    void SendExportRow();
    // 导入: asks for the write-off list's columns (17294); the reply opens the file.
    BOOL RequestImportColumns();
    // Reads a returned file into the write-off list (its columns stay); FALSE when the file
    // cannot be opened.
    BOOL ImportResultFile(const QString& path);

    const QString& ExportPath() const { return m_exportPath; }
    // Ids the server accepted in the export running now (or the last one) that have no line.
    const QList<int>& UnwrittenIds() const { return m_unwritten; }

    // The message naming accepted records without a line ("提示"): its text for these ids.
    static QByteArray UnwrittenText(const QList<int>& ids);

protected:
    BOOL OnCommand(int id, int code) override;
    void OnReply(uint32_t code, const uint8_t* data, int length) override;

private:
    // The reply to 17314: the record's line appended, then the next record.
    void AppendExportLine(const uint8_t* data, int length);
    // The reply to 17294: the list takes the columns, loses its rows, and the file is chosen.
    void OnImportColumns(const uint8_t* data, int length);
    // The export is over (the list queried when it ended normally); accepted records without a
    // line are named.
    void EndExport(bool queryList);

    QString m_exportPath;
    PickedFile::Writer m_exportFile;  // the export being written: the file at m_exportPath
    Action m_exportAction;
    QList<int> m_unwritten;
};
