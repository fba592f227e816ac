/*
 * Supports pages that work on selected list rows. StartRun and NextRunRow share m_runCursor to
 * hand out the selected rows one per call, while SendVoidRequest takes just the first selected row
 * and leaves the cursor alone.
 */
#include "WX_ListPage.h"

#include "ResultReader.h"
#include "SqlLiteral.h"

BOOL WX_ListPage::FillSecondPageList(const uint8_t* data, int length) {
    if (m_secondList) ResultReader::FillListFromResult(data, length, m_secondList, &m_scratch, &m_secondRow);
    return TRUE;
}

// The same day passed twice covers that whole day, from 0:0:0 to 23:59:59.
void WX_ListPage::AddDayRange(RequestBlock& block, const QDate& first, const QDate& last) {
    block.AddParam(SqlLiteral::Day(first, "0:0:0"));
    block.AddParam(SqlLiteral::Day(last, "23:59:59"));
}

BOOL WX_ListPage::StartRun(const ListCtrl& list) {
    m_runCursor = list.GetNextItem(-1, LVNI_SELECTED) + 1;
    return m_runCursor > 0;
}

int WX_ListPage::NextRunRow(const ListCtrl& list) {
    if (m_runCursor <= 0) return -1;
    const int row = m_runCursor - 1;
    // With rows 2 and 5 selected, StartRun stores 3; the calls then return 2 (storing 6), 5
    // (storing 0) and -1.
    m_runCursor = list.GetNextItem(row, LVNI_SELECTED) + 1;
    return row;
}

BOOL WX_ListPage::SendVoidRequest(const ListCtrl& list, uint32_t code, const QByteArray& remark, int mode) {
    const int row = list.GetNextItem(-1, LVNI_SELECTED);
    if (row < 0) return FALSE;
    RequestBlock block = Request(code);
    block.AddParam(" " + QByteArray::number(int(LPARAM(list.GetItemData(row)))));
    block.AddParam(" " + QByteArray::number(EmployeeNumber()));
    block.AddParam(" " + SqlQuote(remark));
    block.AddParam(" " + QByteArray::number(mode));
    return Send(block);
}
