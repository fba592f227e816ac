#pragma once
// What a GridListCtrl's in-place editors know of the cell they edit: the list that owns them
// and the cell's row and column, written back to the owner when the editor loses the focus.
class GridListCtrl;

class GridCellBinding {
public:
    void SetCell(GridListCtrl* owner, int row, int column) {
        m_owner = owner;
        m_row = row;
        m_column = column;
    }
    int GetRow() const { return m_row; }
    int GetColumn() const { return m_column; }

protected:
    GridListCtrl* m_owner = nullptr;
    int m_row = -1;
    int m_column = -1;
};
