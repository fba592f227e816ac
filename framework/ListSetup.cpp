#include "ListSetup.h"

#include "Wnd.h"

BOOL ListSetup::Apply(ListCtrl& list, Wnd& parent, int id) const {
    if (!list.IsCreated() && !list.SubclassDlgItem(id, &parent)) return FALSE;
    list.ModifyStyle(LVS_SINGLESEL, LVS_REPORT | LVS_SHOWSELALWAYS | (multiSelect ? 0 : LVS_SINGLESEL));
    if (gridLines) list.SetExtendedStyle(list.GetExtendedStyle() | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    if (textBackground) list.SetTextBkColor(*textBackground);
    int column = 0;
    for (int width : columns) list.InsertColumn(column++, " ", LVCFMT_LEFT, width);
    return TRUE;
}
