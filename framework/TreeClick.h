#pragma once
// What a click on a page's tree was on: pages get the click as a notification and find the item
// under the cursor, as the platform's tree expects (GetCursorPos and HitTest).
#include "TreeCtrl.h"

#include <QByteArray>

namespace TreeClick {

// The item under the cursor; nullptr beside the items.
HTREEITEM ItemAtCursor(TreeCtrl& tree);
// A click that chooses a folder or a department: the item under the cursor is selected and
// `path` becomes its path (the names from the top item down, each followed by a backslash).
// Beside the items: nullptr, and nothing changes.
HTREEITEM ChooseAtCursor(TreeCtrl& tree, QByteArray& path);

}  // namespace TreeClick
