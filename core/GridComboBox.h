#pragma once
// The in-place choice of a GridListCtrl cell: a drop-down list over the cell (control id
// 0xFFFF) holding the column's choices; the selected item's text ("" for none) goes into the
// cell when it loses the focus.
#include "ComboBox.h"

class GridListCtrl;

class GridComboBox : public ComboBox {
public:
    void SetCell(GridListCtrl* owner, int row, int column) {
        m_owner = owner;
        m_row = row;
        m_column = column;
    }
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }
    // Moves the box; the rectangle includes the dropped list, as at creation.
    void Place(const Rect& withList);

protected:
    void OnKillFocus(Wnd* newWnd) override;

private:
    GridListCtrl* m_owner = nullptr;
    int m_row = -1;
    int m_column = -1;
};
