#pragma once
// The in-place choice of a GridListCtrl cell: a drop-down list over the cell (control id
// 0xFFFF) holding the column's choices; the selected item's text ("" for none) goes into the
// cell when it loses the focus, or on Return.
#include "ComboBox.h"
#include "GridCellBinding.h"

class GridComboBox : public ComboBox, public GridCellBinding {
public:
    // Moves the box; the rectangle includes the dropped list, as at creation.
    void Place(const Rect& withList);

    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    void OnKillFocus(Wnd* newWnd) override;
};
