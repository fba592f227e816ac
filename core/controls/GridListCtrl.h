#pragma once
// An owner-drawn report list whose cells are edited in place: a double-click on a cell of an
// unlocked column opens a GridEdit (or, for a column with its use-combo flag set, a
// GridComboBox of the column's choices) over the cell; when the editor loses the focus its text
// goes into the cell and the parent gets WM_GRID_EDITED (wParam the list's handle, lParam
// MAKELONG(row, column)). Every loss of focus commits, changed or not; Return in an editor ends
// the edit as a loss of focus does, the focus back on the list.
//
// Rows are drawn one line each, every cell with an ending ellipsis and its column's alignment:
// a selected row white on blue; other rows in the colours set for their index (SetRowColors;
// colours belong to positions, not to the rows' data) or the list's own. It carries the
// skinned header.
//
// The per-column tables (choices, use-combo, locked) are public and hold kMaxColumns columns;
// pages fill them directly. A double-click beyond them opens no editor.
#include "ListCtrl.h"
#include "SkinHeaderCtrl.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <map>
#include <memory>

class GridComboBox;
class GridEdit;

class GridListCtrl : public ListCtrl {
public:
    static constexpr int kMaxColumns = 512;
    static constexpr int kEditorId = 0xFFFF;
    static constexpr int kDropHeight = 300;

    GridListCtrl();
    ~GridListCtrl() override;

    // Per column: the choices of the in-place combo box (in display order), 0 for the edit or
    // another value for the combo box, a value above 0 for read-only.
    std::array<QList<QByteArray>, kMaxColumns> m_choices;
    std::array<int, kMaxColumns> m_useCombo{};
    std::array<int, kMaxColumns> m_locked{};
    int MaxColumns() const { return kMaxColumns; }

    // As SkinListCtrl::SetHeaderBitmaps; before the grid is created or subclassed.
    BOOL SetHeaderBitmaps(const char* normal, const char* pressed, const char* separator, COLORREF textColor);
    SkinHeaderCtrl& Header() { return m_header; }

    int SetRowColors(int row, COLORREF background, COLORREF text);
    int ClearRowColors();
    // The colours set for row `row`; false when it has none.
    bool GetRowColors(int row, COLORREF* background, COLORREF* text) const;

    // Called by the editors when they lose the focus.
    void CommitEdit(const QByteArray& text, int row, int column);
    void CommitCombo(const QByteArray& text, int row, int column);
    // Called by the editors for a key: Return gives the focus back to the list, which ends the
    // cell's edit as leaving it does, and goes no further (the dialog around would end); TRUE.
    BOOL EndEditOnReturn(const MSG& msg);

    int GetEditingRow() const { return m_editRow; }
    int GetEditingColumn() const { return m_editColumn; }
    GridEdit* GetGridEdit() const { return m_edit.get(); }
    GridComboBox* GetGridCombo() const { return m_combo.get(); }

protected:
    // Subclassing: the skinned header takes over, and the list becomes an owner-drawn report.
    void OnAttach() override;
    void DrawItem(Dc& dc, const ListDrawItemInfo& info) override;
    // Row colours stay with row numbers, and a cell editor over the rows stays where it is.
    bool DrawnRowsMove() const override;
    void OnLButtonDblClk(UINT flags, Point pt) override;

private:
    void OpenEdit(int row, int column);
    void OpenCombo(int row, int column);
    void Committed(int row, int column);

    std::unique_ptr<GridComboBox> m_combo;
    std::map<int, COLORREF> m_rowBackground;
    std::map<int, COLORREF> m_rowText;
    COLORREF m_selectedBackground = 0xFF0000;  // blue
    COLORREF m_selectedText = 0xFFFFFF;
    SkinHeaderCtrl m_header;
    int m_editColumn = -1;
    int m_editRow = -1;
    std::unique_ptr<GridEdit> m_edit;
};
