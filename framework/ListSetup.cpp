/*
 * Attaches a list control if need be, then sets its styles and row background and adds its
 * columns.
 */
#include "ListSetup.h"

#include "GbkText.h"
#include "Wnd.h"

BOOL ListSetup::Apply(ListCtrl& list, Wnd& parent, int id) const {
    if (!list.IsCreated() && !list.SubclassDlgItem(id, &parent)) return FALSE;
    // LVS_SINGLESEL is removed first and added back unless multiSelect is set, so a template's
    // single selection cannot outlast a multi-select setup.
    list.ModifyStyle(LVS_SINGLESEL, LVS_REPORT | LVS_SHOWSELALWAYS | (multiSelect ? 0 : LVS_SINGLESEL));
    const DWORD added = (gridLines ? LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT : 0) | (fullRowSelect ? LVS_EX_FULLROWSELECT : 0);
    if (added) list.SetExtendedStyle(list.GetExtendedStyle() | added);
    if (textBackground) list.SetTextBkColor(*textBackground);
    for (size_t column = 0; column < columns.size(); ++column) {
        const QByteArray title = column < titles.size() ? GbkText::FromUtf8(titles[column]) : QByteArray(" ");
        list.InsertColumn(int(column), title, LVCFMT_LEFT, columns[column]);
    }
    return TRUE;
}
