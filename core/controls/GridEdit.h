#pragma once
// The in-place edit of a GridListCtrl cell: created hidden over the cell (control id 0xFFFF),
// it writes its text into the cell when it loses the focus, or on Return.
#include "Edit.h"
#include "GridCellBinding.h"

class GridEdit : public Edit, public GridCellBinding {
public:
    BOOL PreTranslateMessage(MSG& msg) override;

protected:
    void OnKillFocus(Wnd* newWnd) override;
};
