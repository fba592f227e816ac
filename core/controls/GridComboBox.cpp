/*
 * Hands the selected choice to the owning grid on focus loss and shows it messages first.
 */
#include "GridComboBox.h"

#include "GridListCtrl.h"

void GridComboBox::Place(const Rect& withList) { MoveWindow(AdjustCreateRect(withList), FALSE); }

void GridComboBox::OnKillFocus(Wnd* newWnd) {
    ComboBox::OnKillFocus(newWnd);
    const int selected = GetCurSel();
    // No selection empties the cell; no owner means no commit.
    if (m_owner) m_owner->CommitCombo(selected >= 0 ? GetLBText(selected) : QByteArray(), m_row, m_column);
}

BOOL GridComboBox::PreTranslateMessage(MSG& msg) {
    if (m_owner && m_owner->EndEditOnReturn(msg)) return TRUE;
    return ComboBox::PreTranslateMessage(msg);
}
