/*
 * Turns a flat result table into tree items and carries sets of checked items between a tree and
 * text. A fill parses the cells into records, indexes them by parent id, inserts them recursively
 * and then expands the tree. Searching, checking and collecting share one iterative walk whose
 * visitor returns false to stop it. Nothing is kept between calls.
 */
#include "TreeFiller.h"

#include "CRuntime.h"
#include "GbkText.h"
#include "ResultSet.h"

#include <QHash>

#include <unordered_map>

namespace {

// The depth-first walk the tree functions share: start, its descendants, then its following
// siblings and theirs; it never climbs above start's level. Iterative, so deep or wide trees
// cannot exhaust the stack.
template <class Visit>
void WalkFrom(TreeCtrl* tree, HTREEITEM start, Visit&& visit) {
    if (!tree || !start || start == TVI_ROOT) return;
    // Null for a top-level start, so the climb below then ends at the root.
    HTREEITEM stop = tree->GetParentItem(start);
    HTREEITEM item = start;
    while (item) {
        if (!visit(item)) return;
        if (HTREEITEM child = tree->GetChildItem(item)) {
            item = child;
            continue;
        }
        // Climbs until an item with a following sibling turns up. With start B under A, the climb
        // from B's last sibling reaches A, which equals stop, so A's own siblings are not visited.
        while (item) {
            if (HTREEITEM next = tree->GetNextSiblingItem(item)) {
                item = next;
                break;
            }
            item = tree->GetParentItem(item);
            if (item == stop) item = nullptr;
        }
    }
}

}  // namespace

struct TreeFiller::Builder {
    TreeCtrl* tree;
    // A reference: the caller's vector must outlive the builder.
    const std::vector<TreeNodeRecord>& records;
    std::unordered_map<int32_t, std::vector<int>> byParent;  // parent id -> record indices in table order
    int inserted = 0;

    Builder(TreeCtrl* t, const std::vector<TreeNodeRecord>& r) : tree(t), records(r) {
        for (int i = 0; i < int(records.size()); ++i) byParent[records[i].parentId].push_back(i);
    }

    // Each recursion asks for a level exactly one higher, so depth is bounded by the levels
    // present and parent ids that form a cycle cannot recurse forever.
    void Level(int level, HTREEITEM parentItem, int32_t parentId) {
        auto it = byParent.find(parentId);
        if (it == byParent.end()) return;
        for (int index : it->second) {
            const TreeNodeRecord& rec = records[index];
            if (rec.level != level) continue;
            // The count spans the whole recursion, so the outer loops stop at this test too.
            if (inserted >= kMaxItems) return;
            const int image = level == 0 ? 0 : 2;
            HTREEITEM item = tree->InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, rec.text, image,
                                              image + 1, 0, 0, LPARAM(rec.itemData), parentItem, TVI_LAST);
            // A failed insertion drops the record's whole subtree, since there is no item to hang
            // it on.
            if (!item) continue;
            ++inserted;
            Level(level + 1, item, rec.nodeId);
        }
    }
};

std::vector<TreeNodeRecord> TreeFiller::ReadRecords(const char* result, int length, int maxRecords) {
    std::vector<TreeNodeRecord> records;
    if (!result || length < 4) return records;
    const ResultSet rs(result, length);
    int pos = 4;
    bool titles = true;
    while (pos < length && int(records.size()) < maxRecords) {
        Cell cells[5];
        for (Cell& c : cells) {
            // NextCell moves pos on. A row cut short yields no record, because one is stored only
            // after all five cells are read.
            if (!rs.NextCell(pos, c)) return records;  // a cell that runs past the end ends the table
        }
        // The title row is read like the others so that pos passes it; it does not count towards
        // maxRecords.
        if (titles) {
            titles = false;
            continue;
        }
        TreeNodeRecord rec;
        rec.nodeId = CRuntime::Atoi(cells[0].bytes());
        rec.parentId = CRuntime::Atoi(cells[1].bytes());
        rec.level = CRuntime::Atoi(cells[2].bytes());
        QByteArray text = cells[3].bytes();
        if (const qsizetype nul = text.indexOf('\0'); nul >= 0) text.truncate(nul);
        rec.text = GbkText::CutToBytes(text, TreeNodeRecord::kTextBytes - 1);
        rec.itemData = CRuntime::Atoi(cells[4].bytes());
        records.push_back(std::move(rec));
    }
    return records;
}

BOOL TreeFiller::FillTreeFromResult(const char* result, int length, TreeCtrl* tree, int maxRecords) {
    const std::vector<TreeNodeRecord> records = ReadRecords(result, length, maxRecords);
    if (!tree) return TRUE;
    // An unreadable result gives no records, so the tree ends up empty rather than keeping its old
    // items.
    tree->DeleteAllItems();
    BuildTreeLevel(tree, records, 0, TVI_ROOT, -1);
    ExpandTree(tree, tree->GetRootItem());
    return TRUE;
}

void TreeFiller::BuildTreeLevel(TreeCtrl* tree, const std::vector<TreeNodeRecord>& records, int level,
                                HTREEITEM parentItem, int32_t parentId) {
    if (!tree) return;
    // The index and the item count start afresh with each call.
    Builder builder(tree, records);
    builder.Level(level, parentItem, parentId);
}

void TreeFiller::ExpandTree(TreeCtrl* tree, HTREEITEM start) {
    if (!tree) return;
    HTREEITEM item = start == TVI_ROOT ? nullptr : start;
    while (item) {
        tree->Expand(item, TVE_EXPAND);
        if (HTREEITEM child = tree->GetChildItem(item)) {
            item = child;
        } else if (HTREEITEM next = tree->GetNextSiblingItem(item)) {
            item = next;
        } else {
            // With C under B under A, and B the last child of A, the walk ends at C and does not
            // reach the items after A.
            HTREEITEM parent = tree->GetParentItem(item);
            item = parent ? tree->GetNextSiblingItem(parent) : nullptr;
        }
    }
}

void TreeFiller::GetTreeItemPath(TreeCtrl* tree, HTREEITEM item, QByteArray& path) {
    if (!tree || item == TVI_ROOT) return;
    QByteArray front;
    // Walking upwards and prepending puts the topmost ancestor first. Text already in path stays
    // behind: "x" becomes A\B\x for B under A.
    for (HTREEITEM i = item; i; i = tree->GetParentItem(i)) front.prepend(tree->GetItemText(i) + '\\');
    path.prepend(front);
}

HTREEITEM TreeFiller::FindTreeItemByData(TreeCtrl* tree, HTREEITEM start, DWORD_PTR data) {
    HTREEITEM found = nullptr;
    WalkFrom(tree, start, [&](HTREEITEM item) {
        // Compared at full pointer width, so a negative value must be sign-extended as it was on
        // insertion.
        if (tree->GetItemData(item) != data) return true;
        found = item;
        return false;
    });
    return found;
}

void TreeFiller::SetSubtreeCheck(TreeCtrl* tree, HTREEITEM item, BOOL check) {
    WalkFrom(tree, item, [&](HTREEITEM i) {
        if (i != item) tree->SetCheck(i, check);
        return true;
    });
}

void TreeFiller::CollectCheckedIds(TreeCtrl* tree, HTREEITEM start, QByteArray& text, BOOL check) {
    WalkFrom(tree, start, [&](HTREEITEM item) {
        // Narrowing restores the sign, so an item stored with -1 fails the test for data above 0.
        const int32_t data = int32_t(tree->GetItemData(item));
        // Comparing both sides with FALSE makes different non-zero values count as the same check.
        if (data > 0 && (tree->GetCheck(item) != FALSE) == (check != FALSE)) {
            // Items 12 and 7 append B12EB7E.
            text += 'B';
            text += QByteArray::number(data);
            text += 'E';
        }
        return true;
    });
}

void TreeFiller::ApplyCheckedIds(const QByteArray& text, TreeCtrl* tree, BOOL check) {
    if (!tree) return;
    // The first item of each item data in depth-first order, which is what a search from the
    // first top-level item would find, built once for the whole text.
    QHash<DWORD_PTR, HTREEITEM> firstByData;
    WalkFrom(tree, tree->GetRootItem(), [&](HTREEITEM item) {
        const DWORD_PTR data = tree->GetItemData(item);
        if (!firstByData.contains(data)) firstByData.insert(data, item);
        return true;
    });
    qsizetype from = 0;
    for (;;) {
        // B12EB7E splits into B12 and B7. Text after the last E is ignored.
        const qsizetype e = text.indexOf('E', from);
        if (e < 0) break;
        const QByteArray piece = text.mid(from, e - from);
        from = e + 1;
        const qsizetype b = piece.indexOf('B');
        if (b < 0) continue;
        const int32_t value = CRuntime::Atoi(piece.mid(b + 1));
        // Widened through LPARAM as in Level, so that negative values match too.
        auto it = firstByData.constFind(DWORD_PTR(LPARAM(value)));
        if (it != firstByData.constEnd()) tree->SetCheck(*it, check);
    }
}
