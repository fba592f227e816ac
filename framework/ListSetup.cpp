#include "ListSetup.h"

#include "GbkText.h"
#include "Wnd.h"

BOOL ListSetup::Apply(ListCtrl& list, Wnd& parent, int id) const {
    if (!list.IsCreated() && !list.SubclassDlgItem(id, &parent)) return FALSE;
    list.ModifyStyle(LVS_SINGLESEL, LVS_REPORT | LVS_SHOWSELALWAYS | (multiSelect ? 0 : LVS_SINGLESEL));
    list.SetExtendedStyle(list.GetExtendedStyle() | (gridLines ? LVS_EX_GRIDLINES : 0) | LVS_EX_FULLROWSELECT);
    if (textBackground) list.SetTextBkColor(*textBackground);
    int column = 0;
    if (!headings.empty()) {
        for (const Heading& h : headings) list.InsertColumn(column++, GbkText::FromUtf8(h.title), LVCFMT_LEFT, h.width);
        return TRUE;
    }
    for (int width : columns) list.InsertColumn(column++, " ", LVCFMT_LEFT, width);
    return TRUE;
}
