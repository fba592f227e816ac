/*
 * Sends the folder request in the asking page's name and builds that page's tree from the reply,
 * up to TreeFiller::kMaxRecords records.
 */
#include "DocFolderTree.h"

#include "MainLink.h"
#include "TreeFiller.h"
#include "Wnd.h"

namespace DocFolderTree {

BOOL Request(const Wnd& page) { return MainLink::SendCodeOnly(MSG_FOLDER_TREE, page.GetSafeHwnd()); }

void Fill(const uint8_t* data, int length, TreeCtrl& tree) {
    TreeFiller::FillTreeFromResult(reinterpret_cast<const char*>(data), length, &tree, TreeFiller::kMaxRecords);
}

}  // namespace DocFolderTree
