#include "SmsImportDialog.h"

#include "DXPT_SmsCreate.h"
#include "GbkText.h"

#include <QApplication>

namespace smsbench {

std::unique_ptr<DXPT_SmsImport> ShownImportDialog(const QString& workbook) {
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
    return read && dialog.List().GetItemCount() == records;
}

}  // namespace smsbench
