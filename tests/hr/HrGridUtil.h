#pragma once
// Editing a grid cell as a user does: a double-click opens the cell's in-place editor, and the
// text goes in as the editor commits it when it loses the focus (a drop-down column picks the
// choice of that text).
#include "Gbk.h"
#include "GridComboBox.h"
#include "GridEdit.h"
#include "GridListCtrl.h"
#include "ListView.h"
#include "TestUtil.h"

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace hr_test {

inline void EditGridCell(GridListCtrl& grid, int row, int column, const QString& text) {
    ListView* view = grid.View();
    ASSERT_NE(view, nullptr);
    view->Sync();
    // A cell right of the view is scrolled in first, as a user scrolls to it.
    view->scrollTo(view->model()->index(row, column));
    Rect r;
    ASSERT_TRUE(grid.GetSubItemRect(row, column, LVIR_LABEL, r)) << "no cell " << row << "," << column;
    const QPoint cell = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
    ASSERT_EQ(grid.GetEditingRow(), row) << "no editor opened at " << row << "," << column;
    ASSERT_EQ(grid.GetEditingColumn(), column);
    if (grid.m_useCombo[size_t(column)]) {
        GridComboBox* combo = grid.GetGridCombo();
        ASSERT_NE(combo, nullptr);
        int index = -1;
        for (int i = 0; i < combo->GetCount(); ++i) {
            if (testutil::FromGbk(combo->GetLBText(i)) == text) index = i;
        }
        ASSERT_GE(index, 0) << text.toStdString() << " is no choice";
        combo->SetCurSel(index);
    } else {
        ASSERT_NE(grid.GetGridEdit(), nullptr) << "column " << column << " is locked";
        grid.GetGridEdit()->SetWindowText(testutil::Gbk(text));
    }
    // The focus leaves the editor, which commits; an editor that never had the focus is
    // committed as its focus loss would.
    Wnd* editor = grid.m_useCombo[size_t(column)] ? static_cast<Wnd*>(grid.GetGridCombo()) : grid.GetGridEdit();
    if (editor->GetWidget()->hasFocus() || editor->GetWidget()->isAncestorOf(QApplication::focusWidget())) {
        grid.SetFocus();
        ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; }));
    } else if (grid.m_useCombo[size_t(column)]) {
        grid.CommitCombo(grid.GetGridCombo()->GetLBText(grid.GetGridCombo()->GetCurSel()), row, column);
    } else {
        grid.CommitEdit(grid.GetGridEdit()->GetWindowText(), row, column);
    }
}

}  // namespace hr_test
