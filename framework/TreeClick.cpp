/*
 * Resolves the live cursor position, not coordinates stored with the click, into a tree item;
 * ChooseAtCursor returns before touching selection or path when nothing is hit.
 */
#include "TreeClick.h"

#include "TreeFiller.h"

namespace TreeClick {

HTREEITEM ItemAtCursor(TreeCtrl& tree) {
    Point pt;
    GetCursorPos(&pt);
    tree.ScreenToClient(&pt);
    return tree.HitTest(pt);
}

HTREEITEM ChooseAtCursor(TreeCtrl& tree, QByteArray& path) {
    HTREEITEM item = ItemAtCursor(tree);
    if (!item) return nullptr;
    tree.SelectItem(item);
    path.clear();
    TreeFiller::GetTreeItemPath(&tree, item, path);
    return item;
}

}  // namespace TreeClick
