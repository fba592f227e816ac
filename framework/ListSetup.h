#pragma once
// How a page or pop-up sets up one of its skinned lists: the header strips (before the list is
// subclassed, since the skinned header takes over then), report view with one or several
// selectable rows and the selection always shown, grid lines and full-row selection (or the
// template's extended styles, perhaps with full-row selection), an optional row background and
// placeholder columns of the given
// widths, titled " " unless a title is given for their position.
#include "ListCtrl.h"
#include "WinTypes.h"

#include <optional>
#include <vector>

class Wnd;

struct ListSetup {
    // The "IDB_LISTHEADER_N2" strips instead of "IDB_LISTHEADER_N".
    bool pickHeader = false;
    bool multiSelect = false;
    // Grid lines and full-row selection; false keeps the extended styles the list has.
    bool gridLines = true;
    // Full-row selection all the same, for lists without grid lines.
    bool fullRowSelect = false;
    std::vector<int> columns = {20};
    // UTF-8 titles of the placeholder columns, by position; columns past the list get " ".
    std::vector<const char*> titles;
    std::optional<COLORREF> textBackground;

    // The header strips; before the list is subclassed.
    template <class SkinnedList>
    void ApplyHeader(SkinnedList& list) const {
        if (pickHeader) {
            list.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0);
        } else {
            list.SetHeaderBitmaps("IDB_LISTHEADER_N", "IDB_LISTHEADER_D", "IDB_LISTHEADER_SEP", 0);
        }
    }
    // Subclasses control `id` of `parent` unless the list exists already, then styles it and adds
    // the columns. FALSE when the control is missing.
    BOOL Apply(ListCtrl& list, Wnd& parent, int id) const;
    // Both steps, for a list whose header nobody set before.
    template <class SkinnedList>
    BOOL SetUp(SkinnedList& list, Wnd& parent, int id) const {
        ApplyHeader(list);
        return Apply(list, parent, id);
    }
};
