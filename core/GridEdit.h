#pragma once
// The in-place edit of a GridListCtrl cell: created hidden over the cell (control id 0xFFFF),
// it writes its text into the cell when it loses the focus.
#include "Edit.h"

class GridListCtrl;

class GridEdit : public Edit {
public:
    void SetCell(GridListCtrl* owner, int row, int column) {
        m_owner = owner;
        m_row = row;
        m_column = column;
    }
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }

protected:
    void OnKillFocus(Wnd* newWnd) override;

private:
    GridListCtrl* m_owner = nullptr;
    int m_row = -1;
    int m_column = -1;
};
