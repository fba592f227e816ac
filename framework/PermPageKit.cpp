/*
 * Stateless helpers that read and tick trees, turn the ticked nodes into request text and report
 * answers to the user. Size is checked at two points: SetLiteralOrRefuse measures the set alone
 * and SendOrRefuse the whole block, so a set that passes the first can still be refused by the
 * second.
 */
#include "PermPageKit.h"

#include "GbkText.h"
#include "MainLink.h"
#include "NetBuffer.h"
#include "RequestBlock.h"
#include "ResultReader.h"
#include "SqlLiteral.h"
#include "TreeFiller.h"

const char* const PermPageKit::kTooManyText = "  选择的权限过多,无法保存!";

int PermPageKit::FindColumn(const ListCtrl& list, const QByteArray& title) {
    // An empty title would otherwise match the first column without a heading.
    if (title.isEmpty()) return -1;
    const int n = list.GetColumnCount();
    for (int c = 0; c < n; ++c) {
        LVCOLUMN col;
        col.mask = LVCF_TEXT;
        if (list.GetColumn(c, &col) && col.text == title) return c;
    }
    return -1;
}

int PermPageKit::SelectedRow(const ListCtrl& list) { return list.GetNextItem(-1, LVNI_SELECTED); }

HTREEITEM PermPageKit::OnTreeClick(TreeCtrl& tree) {
    // NMHDR carries no coordinates, so the click is placed by the cursor's current position.
    Point pt;
    GetCursorPos(&pt);
    tree.ScreenToClient(&pt);
    UINT flags = 0;
    HTREEITEM item = tree.HitTest(pt, &flags);
    if (!item) return nullptr;
    tree.SelectItem(item);
    // Example: an unticked node has GetCheck 0, so next is TRUE and the nodes below it are ticked,
    // while the node itself is left alone; setting it here too would be undone by the tree's flip.
    if (flags & TVHT_ONITEMSTATEICON) {
        // The tree flips the node once this returns; its subtree takes the new state now.
        const BOOL next = tree.GetCheck(item) ? FALSE : TRUE;
        if (HTREEITEM child = tree.GetChildItem(item)) {
            // The first child, then everything below it and its siblings below theirs.
            tree.SetCheck(child, next);
            TreeFiller::SetSubtreeCheck(&tree, child, next);
        }
    }
    return item;
}

void PermPageKit::UntickAll(TreeCtrl& tree) {
    if (HTREEITEM first = tree.GetRootItem()) {
        tree.SetCheck(first, FALSE);
        TreeFiller::SetSubtreeCheck(&tree, first, FALSE);
    }
}

QByteArray PermPageKit::CollectSet(TreeCtrl& tree) {
    QByteArray text;
    if (HTREEITEM first = tree.GetRootItem()) TreeFiller::CollectCheckedIds(&tree, first, text, TRUE);
    return text;
}

QByteArray PermPageKit::SetLiteralOrRefuse(TreeCtrl& tree) {
    const QByteArray set = CollectSet(tree);
    if (set.size() > SqlLiteral::kMemo) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyText), TRUE);
        return {};
    }
    return SqlQuoteMemo(set);
}

BOOL PermPageKit::SendOrRefuse(const RequestBlock& block) {
    if (block.Size() > RequestBlock::kMaxSize) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8(kTooManyText), TRUE);
        return FALSE;
    }
    return MainLink::Send(block);
}

QList<QByteArray> PermPageKit::ShowAnswer(const uint8_t* data, int length, NetBuffer& scratch, BOOL hold) {
    QList<QByteArray> cells;
    // The return value is not needed: an empty cell list already stands for a reply without a row.
    ResultReader::GetLastRowFromResult(data, length, &cells, &scratch);
    if (cells.isEmpty()) {
        MainLink::ShowMessage(GbkText::FromUtf8("提示"), GbkText::FromUtf8("  未知错误类型!"), hold);
    } else {
        MainLink::ShowMessage(cells.value(1), cells.value(2), hold);
    }
    return cells;
}
