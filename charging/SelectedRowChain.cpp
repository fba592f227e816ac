/*
 * Steps through a list's selected rows; GetNextItem's -1 for none, plus 1, gives the end mark 0.
 */
#include "SelectedRowChain.h"

#include "ListCtrl.h"

void SelectedRowChain::Start(const ListCtrl& list) { m_cursor = list.GetNextItem(-1, LVNI_SELECTED) + 1; }

int SelectedRowChain::Take(const ListCtrl& list) {
    if (m_cursor == 0) return -1;
    const int row = m_cursor - 1;
    m_cursor = list.GetNextItem(row, LVNI_SELECTED) + 1;
    return row;
}
