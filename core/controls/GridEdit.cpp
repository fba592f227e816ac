/*
 * Commits its text to the owning grid on focus loss; the grid sees messages before Edit.
 */
#include "GridEdit.h"

#include "GridListCtrl.h"

void GridEdit::OnKillFocus(Wnd* newWnd) {
    Edit::OnKillFocus(newWnd);
    if (m_owner) m_owner->CommitEdit(GetWindowText(), m_row, m_column);
}

BOOL GridEdit::PreTranslateMessage(MSG& msg) {
    if (m_owner && m_owner->EndEditOnReturn(msg)) return TRUE;
    return Edit::PreTranslateMessage(msg);
}
