#pragma once
// The phone-list import (EXCEL文件导入): one sheet of an Excel workbook read through the Excel
// stand-in, one row per record with the mobile number from the named column and a personal
// message made from the order page's template; the user edits, adds, deletes and selects rows,
// and 创建 sends the selected rows to the server one at a time, an accepted row leaving the
// list. Nothing goes back to the order page.
//
// One row at a time: while a row's answer is awaited 创建 does nothing (a second press sent the
// same row again, a duplicate SMS), and the row deleted on acceptance is the row that was sent,
// known by a mark of its own, whatever is selected when the answer comes.
#include "GridListCtrl.h"
#include "NetBuffer.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

class DXPT_SmsImport : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 326
    static constexpr uint32_t MSG_SMS_RECIPIENT = 31054;

    static constexpr int IDC_COUNT = 1001;
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_CREATE = 1004;
    static constexpr int IDC_ADD = 1007;
    static constexpr int IDC_DELETE = 1008;
    static constexpr int IDC_SELECT_ALL = 1009;
    static constexpr int IDC_LIST = 1010;
    static constexpr int IDC_INVERT = 1011;

    explicit DXPT_SmsImport(Wnd* parent = nullptr);
    ~DXPT_SmsImport() override;

    // Set by the caller before the dialog opens (texts GBK).
    QByteArray m_phoneColumn;
    QByteArray m_sheet;
    QByteArray m_start;  // "%d-%d-%d %d:%d:%d", no quotes
    QByteArray m_end;
    int m_retry = 1;
    QByteArray m_template;
    QString m_path;
    int m_readOnOpen = 1;
    uint32_t m_kind = 2;
    QByteArray m_title;
    // "%d行".
    QByteArray m_countText;

    // The first driver of an installed-driver list (names ended by NUL, an empty name ending
    // the list) whose name holds "Excel"; "" when none does before the end or `listed` is false.
    static QByteArray GetExcelDriverName(const QByteArray& list, bool listed);
    // The same on the Excel stand-in's list.
    static QByteArray GetExcelDriverName();
    // Fills the list from the workbook; 0 when nothing could be read. A reading the clerk ended
    // (the box of a long reading) keeps nothing and shows nothing, and the dialog opening with it
    // ends: the page is as it was before EXCEL导入.
    int ReadWorkbook();
    bool ReadingCancelled() const { return m_readingCancelled; }

    // The buttons and the list's click, as the user gives them.
    void PointClickedRow();
    void AddImportRow();
    void DeleteImportRows();
    void SelectAllRows();
    void InvertSelection();
    void SendSelectedImportRows();

    GridListCtrl& List() { return m_list; }
    int PointerRow() const { return m_pointerRow; }
    // A row's answer is awaited.
    bool Sending() const { return m_sentMark != 0; }

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    BOOL OnCommand(int id, int code) override;
    BOOL OnNotify(int id, NMHDR* header, LRESULT* result) override;

private:
    bool m_readingCancelled = false;
    void SendNextImportRow();
    void OnImportRowResult(const uint8_t* data, int length);
    // A row at `at` with its own mark; its index.
    int InsertMarkedRow(int at);
    void ShowCount();

    int m_pointerRow = -1;
    GridListCtrl m_list;
    NetBuffer m_scratch;
    // Every row carries a mark of its own as its item data; the sent row's mark, 0 for none.
    DWORD_PTR m_nextMark = 1;
    DWORD_PTR m_sentMark = 0;
};
