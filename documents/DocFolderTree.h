#pragma once
// The document folders, which both pages of the document centre show as a tree of their own:
// the request (21034, the code alone, answered to the page that asks) and the fill of a page's
// tree from its reply with the core's tree builder (folder id, parent id, depth, name, the
// folder id the pages send; at most 2000 folders, names of at most 499 bytes, expanded).
#include "WinTypes.h"

#include <cstdint>

class TreeCtrl;
class Wnd;

namespace DocFolderTree {

constexpr uint32_t MSG_FOLDER_TREE = 21034;

// Asks for the folders on behalf of `page`; what the send returned.
BOOL Request(const Wnd& page);
// Replaces the tree's items by the reply's folders.
void Fill(const uint8_t* data, int length, TreeCtrl& tree);

}  // namespace DocFolderTree
