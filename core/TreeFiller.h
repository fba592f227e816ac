#pragma once
// The shared tree functions: fill a tree from a five-column result table (node id, parent id,
// level, text, item data), expand it, read an item's path, find an item by its data, and carry
// sets of checked items to and from a text of "B%dE" pieces. Pages call them directly; they act
// on any TreeCtrl (normally the skinned tree).
//
// Filling keeps the rules of the record table: at most 2000 records (the function tree 512),
// texts of at most 499 bytes, a record shown only under a parent record whose level is exactly
// one less, siblings in row order, and the children of a node id that occurs twice shown under
// each occurrence. It indexes the records by parent id, so a full table fills in linear time.
#include "TreeCtrl.h"
#include "TreeNodeRecord.h"

#include <QByteArray>

#include <vector>

class TreeFiller {
public:
    static constexpr int kMaxRecords = 2000;
    static constexpr int kMaxFunctionRecords = 512;
    // Items one fill inserts at most: repeated node ids multiply the rows, and a table built to
    // multiply them at every level must not hang the client.
    static constexpr int kMaxItems = 100000;

    // Reads the records from a result table (the bytes after the echoed request code): from
    // byte 4 on, five cells at a time, the first five (the titles) skipped, until the data
    // ends, a cell runs past the end, or maxRecords records are read. Texts are cut at a NUL
    // and then to 499 bytes on a character boundary.
    static std::vector<TreeNodeRecord> ReadRecords(const char* result, int length, int maxRecords = kMaxRecords);

    // Replaces the tree's items by the table's nodes and expands them with ExpandTree from the
    // first top-level item. Always TRUE.
    static BOOL FillTreeFromResult(const char* result, int length, TreeCtrl* tree, int maxRecords = kMaxRecords);
    // Inserts under parentItem every record of the level whose parent id matches, in table
    // order, each followed by its own children. Level 0 items get images 0/1, deeper ones 2/3,
    // and the record's item data.
    static void BuildTreeLevel(TreeCtrl* tree, const std::vector<TreeNodeRecord>& records, int level,
                               HTREEITEM parentItem, int32_t parentId);

    // From start: expand the item; go to its first child, else its next sibling, else its
    // parent's next sibling; stop when that does not exist. (It climbs one level only.)
    static void ExpandTree(TreeCtrl* tree, HTREEITEM start);
    // Puts "text\" of the item and of each ancestor in front of path: C under B under A gives
    // A\B\C\ from an empty path.
    static void GetTreeItemPath(TreeCtrl* tree, HTREEITEM item, QByteArray& path);
    // The first item from start in depth-first order (start, its descendants, its following
    // siblings and theirs) whose data equals the value; nullptr when none or start is null or
    // TVI_ROOT.
    static HTREEITEM FindTreeItemByData(TreeCtrl* tree, HTREEITEM start, DWORD_PTR data);
    // Sets the check of every descendant of item and of every following sibling with all their
    // descendants; item itself is not changed.
    static void SetSubtreeCheck(TreeCtrl* tree, HTREEITEM item, BOOL check);
    // Appends "B%dE" for every item from start in depth-first order whose data is above 0 and
    // whose check equals `check`.
    static void CollectCheckedIds(TreeCtrl* tree, HTREEITEM start, QByteArray& text, BOOL check);
    // Sets `check` on the item whose data each "...B<n>E" piece names (the first such item in
    // depth-first order from the first top-level item); pieces without "B" and values no item
    // has are skipped.
    static void ApplyCheckedIds(const QByteArray& text, TreeCtrl* tree, BOOL check);

private:
    struct Builder;
};
