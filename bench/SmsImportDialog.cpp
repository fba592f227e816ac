/*
 * Writes a phone workbook, shows the import dialog over it and loads its rows into the grid, as
 * separate steps. The dialog is given the column SJHM and the sheet Sheet1$, which match the
 * header and sheet name written here, so both sides must change together.
 */
#include "SmsImportDialog.h"

#include "DXPT_SmsCreate.h"
#include "ExcelWorkbook.h"
#include "GbkText.h"
#include "XlsWriter.h"

#include <QApplication>
#include <QFile>

namespace smsbench {

void UseRunFolderSheetReader() {
    ExcelWorkbook::SetReaderProgramOverride(QStringLiteral(TARNWICK_BENCH_BIN_DIR "/tarnwick-sheet-reader"));
}

bool WritePhoneWorkbook(const QString& path, int records, double firstPhone) {
    xls::Sheet sheet{QStringLiteral("Sheet1"), {}};
    sheet.rows.reserve(records + 1);
    sheet.rows << xls::Row{QStringLiteral("SJHM"), QStringLiteral("HH"), QStringLiteral("QFQS"), QStringLiteral("QFJE")};
    for (int i = 1; i <= records; ++i) {
        // Record 1 gets firstPhone + 1, 0102100001, 2 and 36.5; QFQS runs from 1 to 12 and
        // repeats.
        sheet.rows << xls::Row{firstPhone + i, QStringLiteral("0102%1").arg(100000 + i), i % 12 + 1, 35.5 + i % 300};
    }
    xls::Workbook wb;
    wb.sheets << sheet;
    const QByteArray bytes = xls::Write(wb);
    QFile f(path);
    // Empty output stops before the open, which would truncate an existing file; a short write
    // also counts as failure.
    return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

std::unique_ptr<DXPT_SmsImport> ShownImportDialog(const QString& workbook) {
    UseRunFolderSheetReader();
    auto dialog = std::make_unique<DXPT_SmsImport>();
    dialog->m_title = GbkText::FromUtf8("EXCEL文件导入");
    dialog->m_path = workbook;
    dialog->m_readOnOpen = 0;
    dialog->m_template = GbkText::FromUtf8(DXPT_SmsCreate::kMessageTemplate);
    dialog->m_phoneColumn = "SJHM";
    dialog->m_sheet = "Sheet1$";
    dialog->m_start = "2024-5-6 8:0:0";
    dialog->m_end = "2024-5-7 18:0:0";
    dialog->Create(nullptr);
    dialog->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    return dialog;
}

bool FillGrid(DXPT_SmsImport& dialog, int records) {
    const int read = dialog.ReadWorkbook();
    QApplication::processEvents();  // the grid paints what it shows
    // The row count is compared too, so a partial read fails.
    return read && dialog.List().GetItemCount() == records;
}

}  // namespace smsbench
