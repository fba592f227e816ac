#pragma once
// The filter editor of the staff roster and the archive depot: the conditions of a page's
// table as rows of a grid (筛选条件, 比较符, 上阀值, 下阀值, 条件), the caption and the
// operator chosen from drop-down lists, the values and the OR word typed. The caller copies
// its whole table in, names its captions (and perhaps a title), runs the dialog with the modal
// flag held and copies the table back only after IDOK:
//
//   RSDA_FilterDlg dlg(this);
//   dlg.m_table = m_filters;
//   dlg.m_captions = captions;
//   if (RunModal(dlg) == IDOK) m_filters = dlg.m_table;
//
// "确定" rewrites the table from the rows: a row is kept only when its caption and operator
// are offered ones, byte for byte; quotes are removed from the values, which are cut to 255
// bytes; the OR flag is set by exactly "或者". More than 256 kept rows are refused and the
// dialog stays open. "取消", Esc and the close button end it as cancelled; so does a close
// button whose strip cannot be loaded, as the dialog opens.
#include "FilterCondition.h"
#include "GridListCtrl.h"
#include "SkinDialog.h"

#include <QByteArray>
#include <QList>

class RSDA_FilterDlg : public SkinDialog {
public:
    static const DialogTemplate kTemplate;  // IDD 310
    static constexpr int IDC_CLOSE = 1003;
    static constexpr int IDC_ADD = 1004;
    static constexpr int IDC_DELETE = 1005;
    static constexpr int IDC_LIST = 1010;
    static constexpr COLORREF kBackground = 0xFFFFE1;
    // Shown under "提示" when more than 256 rows would be kept (UTF-8).
    static const char* const kTooManyText;

    explicit RSDA_FilterDlg(Wnd* parent = nullptr);

    // The caption choices of the 筛选条件 column, in order (GBK).
    QList<QByteArray> m_captions;
    // Painted in the title band (GBK); empty for none.
    QByteArray m_title;
    FilterTable m_table;

    GridListCtrl& List() { return m_list; }

    // The used records as rows, in table order.
    void FillRows();
    // The rows into the table (run by "确定"); FALSE, the table untouched, past 256 kept rows.
    BOOL ReadRows();

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(int id, int code) override;
    void OnOK() override;

private:
    BOOL InitList();
    void OnAddRow();
    void OnDeleteRow();

    GridListCtrl m_list;
};
