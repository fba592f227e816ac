/*
 * Edits a table of filter conditions as rows of a grid. On opening, InitList sets up the columns
 * and their choices and FillRows writes out the records in use. From then on the grid is the
 * working copy, and m_table stays as it was until OnOK has ReadRows rebuild it. The captions and
 * the table must be set before the dialog runs, as both are read while it opens.
 */
#include "RSDA_FilterDlg.h"

#include "GbkText.h"
#include "ListSetup.h"
#include "MainLink.h"

#include <vector>

namespace {

constexpr DlgItemTemplate kFilterDlgItems[] = {
    {IDC_STATIC, CtlKind::Static, "请输入筛选条件：", WS_VISIBLE | SS_LEFT, 14, 40, 80, 10},
    {RSDA_FilterDlg::IDC_ADD, CtlKind::Button, "增加", WS_VISIBLE | WS_TABSTOP, 100, 37, 40, 14},
    {RSDA_FilterDlg::IDC_DELETE, CtlKind::Button, "删除", WS_VISIBLE | WS_TABSTOP, 146, 37, 40, 14},
    {RSDA_FilterDlg::IDC_CLOSE, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 405, 10, 12, 12},
    {RSDA_FilterDlg::IDC_LIST, CtlKind::ListCtrl, "", WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS, 14, 56,
     401, 208},
    {1001, CtlKind::Edit, "", ES_AUTOHSCROLL, 14, 274, 60, 12},
    {1012, CtlKind::ComboBox, "", CBS_DROPDOWNLIST | WS_VSCROLL, 80, 274, 60, 80},
    {1013, CtlKind::DateTime, "", 0, 146, 274, 60, 12},
    {IDOK, CtlKind::Button, "确定", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 310, 274, 50, 14},
    {IDCANCEL, CtlKind::Button, "取消", WS_VISIBLE | WS_TABSTOP, 365, 274, 50, 14},
};

const struct {
    const char* title;
    int width;
} kFilterColumns[] = {{"筛选条件", 180}, {"比较符", 120}, {"上阀值", 150}, {"下阀值", 150}, {"条件", 100}};

// Must follow the order of kFilterColumns, whose index becomes the column number in InitList.
enum FilterColumn { kCaptionColumn = 0, kOpColumn, kValue1Column, kValue2Column, kOrColumn };

// Works on its own copy, so the grid cell keeps what was typed: '5' in quotes is stored as 5.
QByteArray WithoutQuotes(QByteArray text) { return text.replace('\'', QByteArray()); }

}  // namespace

const DialogTemplate RSDA_FilterDlg::kTemplate{310, WS_POPUP, "宋体", 10, 0, 0, 429, 299, "",
                                               PackedItems<kFilterDlgItems>};
const char* const RSDA_FilterDlg::kTooManyText = "  筛选条件不能超过256条.";

// Starts with a cleared table, so a dialog given no conditions opens without rows.
RSDA_FilterDlg::RSDA_FilterDlg(Wnd* parent) : SkinDialog(kTemplate, parent, IDC_CLOSE) { ClearFilterTable(m_table); }

BOOL RSDA_FilterDlg::OnInitDialog() {
    m_frameTitle = m_title;
    // The base class goes first, and InitList is not tried when it fails. Either failure ends the
    // dialog as cancelled before any row is filled.
    if (!SkinDialog::OnInitDialog() || !InitList()) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    FillRows();
    return TRUE;
}

BOOL RSDA_FilterDlg::InitList() {
    const ListSetup setup{.pickHeader = true, .columns = {}, .textBackground = kBackground};
    setup.ApplyHeader(m_list);
    if (!setup.Apply(m_list, *this, IDC_LIST)) return FALSE;
    for (int c = 0; c < int(std::size(kFilterColumns)); ++c) {
        m_list.InsertColumn(c, GbkText::FromUtf8(kFilterColumns[c].title), LVCFMT_CENTER, kFilterColumns[c].width);
    }
    m_list.m_choices[kCaptionColumn] = m_captions;
    m_list.m_useCombo[kCaptionColumn] = 1;
    // Converted by the same call that ReadRows uses for its comparison, so an operator picked from
    // the list matches byte for byte.
    QList<QByteArray> ops;
    for (const char* name : FilterOps::kNames) ops << GbkText::FromUtf8(name);
    m_list.m_choices[kOpColumn] = ops;
    m_list.m_useCombo[kOpColumn] = 1;
    return TRUE;
}

// Rows are packed: with records 0 and 2 in use the grid shows rows 0 and 1, and confirming writes
// them back as records 0 and 1.
void RSDA_FilterDlg::FillRows() {
    m_list.DeleteAllItems();
    for (const FilterCondition& c : m_table) {
        if (!c.inUse) continue;
        const int row = m_list.InsertItem(m_list.GetItemCount(), FilterCondition::Text(c.caption));
        if (row < 0) continue;
        // An operator number outside the known names leaves the cell empty, and ReadRows then
        // drops the row unless an operator is picked.
        if (c.op < FilterOps::kCount) m_list.SetItemText(row, kOpColumn, GbkText::FromUtf8(FilterOps::kNames[c.op]));
        m_list.SetItemText(row, kValue1Column, FilterCondition::Text(c.value1));
        m_list.SetItemText(row, kValue2Column, FilterCondition::Text(c.value2));
        if (c.orNext) m_list.SetItemText(row, kOrColumn, GbkText::FromUtf8(FilterOps::kOrWord));
    }
}

// Collects the rows in a separate vector first, so a refusal can return before m_table is changed.
BOOL RSDA_FilterDlg::ReadRows() {
    std::vector<FilterCondition> kept;
    const QByteArray orWord = GbkText::FromUtf8(FilterOps::kOrWord);
    for (int row = 0; row < m_list.GetItemCount(); ++row) {
        const QByteArray caption = m_list.GetItemText(row, kCaptionColumn);
        const QByteArray opName = m_list.GetItemText(row, kOpColumn);
        // A row whose caption is not offered is passed over without a message; a row just added
        // and left blank goes this way unless an empty caption is offered.
        if (!m_captions.contains(caption)) continue;
        int op = -1;
        for (int i = 0; i < int(FilterOps::kCount); ++i) {
            // The position in kNames is what gets stored, so reordering the names changes the
            // meaning of tables already filled.
            if (GbkText::FromUtf8(FilterOps::kNames[i]) == opName) op = i;
        }
        if (op < 0) continue;
        FilterCondition c;
        c.inUse = 1;
        FilterCondition::SetText(c.caption, caption);
        c.op = uint32_t(op);
        FilterCondition::SetText(c.value1, WithoutQuotes(m_list.GetItemText(row, kValue1Column)));
        FilterCondition::SetText(c.value2, WithoutQuotes(m_list.GetItemText(row, kValue2Column)));
        c.orNext = m_list.GetItemText(row, kOrColumn) == orWord ? 1 : 0;
        kept.push_back(c);
    }
    // The table has room for 256: more would lose conditions the user wrote.
    if (int(kept.size()) > kFilterTableSize) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyText), TRUE);
        return FALSE;
    }
    // Clearing first keeps old records from surviving behind the new ones: if five were in use and
    // three rows are kept, records 3 and 4 must end up unused.
    ClearFilterTable(m_table);
    for (size_t i = 0; i < kept.size(); ++i) m_table[i] = kept[i];
    return TRUE;
}

void RSDA_FilterDlg::OnOK() {
    if (!ReadRows()) return;
    EndDialog(IDOK);
}

void RSDA_FilterDlg::OnAddRow() { m_list.InsertItem(m_list.GetItemCount(), QByteArray()); }

// The search starts before the first row, so one call deletes the topmost selected row; without a
// selection nothing happens.
void RSDA_FilterDlg::OnDeleteRow() {
    const int row = m_list.GetNextItem(-1, LVNI_SELECTED);
    if (row >= 0) m_list.DeleteItem(row);
}

BOOL RSDA_FilterDlg::OnCommand(int id, int code) {
    if (code == int(BN_CLICKED)) {
        if (id == IDC_ADD) {
            OnAddRow();
            return TRUE;
        }
        if (id == IDC_DELETE) {
            OnDeleteRow();
            return TRUE;
        }
    }
    return SkinDialog::OnCommand(id, code);
}
