/*
 * Exercises TreeFiller on real tree controls, from wire bytes to finished items. Tests build a
 * result table, let Fixture fill a tree from it, and compare the outcome as a text outline or
 * through items looked up by their text. They cover how rows are linked into a tree, the limits on
 * records and items, which branches get expanded, item paths, search by item data, and check marks
 * saved as text and applied again.
 */
#include "TreeFiller.h"

#include "Gbk.h"
#include "ResultSetBuilder.h"
#include "TestWireBytes.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::Gbk;

// The fields follow the column order of the table. A top-level row has parent -1 and level 0.
struct Row {
    int id, parent, level;
    const char* text;
    int data;
};

// Makes the wire form of the rows; with no rows it holds the column titles only.
QByteArray TreeTable(const std::vector<Row>& rows) {
    ResultSetBuilder b({"id", "pid", "level", "text", "data"});
    for (const Row& r : rows) {
        b.AddRow({QString::number(r.id), QString::number(r.parent), QString::number(r.level),
                  QString::fromUtf8(r.text), QString::number(r.data)});
    }
    return b.ToWire();
}

// A tree with check boxes inside a popup host. The tree is declared after the host, so it is
// destroyed first, while its parent window still exists.
struct Fixture {
    Wnd host;
    TreeCtrl tree;
    Fixture() {
        host.Create(WS_POPUP, Rect{0, 0, 300, 300}, nullptr);
        tree.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_CHECKBOXES, Rect{0, 0, 300, 300}, &host, 1009);
    }
    // Success is expected for every table given here, even cut or empty ones: such input means
    // fewer items, not a failed fill.
    void Fill(const QByteArray& table, int max = TreeFiller::kMaxRecords) {
        EXPECT_TRUE(TreeFiller::FillTreeFromResult(table.constData(), int(table.size()), &tree, max));
    }
    // "text(data)" of every item in depth-first order, with its depth as leading dots.
    QStringList Shape() {
        QStringList out;
        // Depth comes from the links between the items, not from the level column, so the outline
        // shows where a row really landed. An item's children are written before its next sibling.
        std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
            for (; item; item = tree.GetNextSiblingItem(item)) {
                // The cast to int brings data below zero back with its sign.
                out << QString(depth, '.') + tree.GetItemTextW(item) + "(" +
                           QString::number(int(tree.GetItemData(item))) + ")";
                walk(tree.GetChildItem(item), depth + 1);
            }
        };
        walk(tree.GetRootItem(), 0);
        return out;
    }
    // Gives the first item with this text in depth-first order, or null if there is none. Tests
    // that use it give their items distinct texts, otherwise a later twin could not be reached.
    HTREEITEM ByText(const char* utf8) {
        HTREEITEM found = nullptr;
        std::function<void(HTREEITEM)> walk = [&](HTREEITEM item) {
            // Testing found here also ends the loops of the outer calls once an inner one has a
            // match.
            for (; item && !found; item = tree.GetNextSiblingItem(item)) {
                if (tree.GetItemTextW(item) == QString::fromUtf8(utf8)) found = item;
                else walk(tree.GetChildItem(item));
            }
        };
        walk(tree.GetRootItem());
        return found;
    }
};

}  // namespace

TEST(TreeFiller, FillsNodesInRowOrderExpandedWithImages) {
    Fixture f;
    f.Fill(TreeTable({{1, -1, 0, "甲", 10}, {2, 1, 1, "乙", 20}, {3, 1, 1, "丙", 30}}));
    EXPECT_EQ(f.Shape(), (QStringList{"甲(10)", ".乙(20)", ".丙(30)"}));
    HTREEITEM top = f.tree.GetRootItem();
    EXPECT_EQ(f.tree.GetItemState(top, TVIS_EXPANDED), TVIS_EXPANDED);
    int image = -1, selected = -1;
    // Top-level items take images 0 and 1 (normal, selected), items below them 2 and 3.
    f.tree.GetItemImage(top, image, selected);
    EXPECT_EQ(image, 0);
    EXPECT_EQ(selected, 1);
    f.tree.GetItemImage(f.tree.GetChildItem(top), image, selected);
    EXPECT_EQ(image, 2);
    EXPECT_EQ(selected, 3);

    // A second fill replaces the items.
    f.Fill(TreeTable({{7, -1, 0, "新", 70}}));
    EXPECT_EQ(f.Shape(), (QStringList{"新(70)"}));
}

// A row is shown only under a node that has its parent id and sits exactly one level above it; a
// top-level row needs parent id -1. The order of the rows decides the order of siblings, but a
// parent may come after its child.
TEST(TreeFiller, OrphansAndMisfitLevelsAreNotShownDuplicatesShowUnderBoth) {
    struct Case {
        const char* name;
        std::vector<Row> rows;
        QStringList shape;
    };
    // In the second case "deep" claims level 2 under A, which is level 0, so it is dropped, and
    // "deeper" goes with it because its parent is not in the tree. In the fourth case the single
    // row c becomes two items, one under each node with id 1.
    const std::vector<Case> cases = {
        {"parent id names no node", {{1, -1, 0, "A", 1}, {2, 9, 1, "orphan", 2}, {3, 1, 1, "B", 3}},
         {"A(1)", ".B(3)"}},
        {"level two under a level-0 parent", {{1, -1, 0, "A", 1}, {2, 1, 2, "deep", 2}, {3, 2, 3, "deeper", 3}},
         {"A(1)"}},
        {"top level needs parent id -1", {{1, 0, 0, "zero", 1}, {2, -1, 0, "A", 2}}, {"A(2)"}},
        {"children of a repeated id under each", {{1, -1, 0, "A", 1}, {1, -1, 0, "A2", 2}, {5, 1, 1, "c", 5}},
         {"A(1)", ".c(5)", "A2(2)", ".c(5)"}},
        {"a child listed before its parent", {{5, 1, 1, "c", 5}, {1, -1, 0, "A", 1}}, {"A(1)", ".c(5)"}},
        {"siblings keep row order", {{1, -1, 0, "A", 1}, {4, 1, 1, "z", 4}, {3, 1, 1, "y", 3}, {2, 1, 1, "x", 2}},
         {"A(1)", ".z(4)", ".y(3)", ".x(2)"}},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Fill(TreeTable(c.rows));
        EXPECT_EQ(f.Shape(), c.shape) << c.name;
    }
}

TEST(TreeFiller, RecordBoundsTextCutAndPartialRows) {
    // More records than the table holds: the rest is not read.
    ResultSetBuilder big({"id", "pid", "level", "text", "data"});
    // 100 rows more than the 2000 that ReadRecords takes.
    for (int i = 1; i <= 2100; ++i) big.AddRow({QString::number(i), "-1", "0", "n", QString::number(i)});
    const QByteArray wire = big.ToWire();
    EXPECT_EQ(TreeFiller::ReadRecords(wire.constData(), int(wire.size())).size(), 2000u);
    Fixture f;
    // The smaller limit is handed in by the caller; the next fill uses the default and gets all
    // 2000 records into the same tree.
    f.Fill(wire, TreeFiller::kMaxFunctionRecords);
    EXPECT_EQ(f.tree.GetCount(), 512u) << "the function tree's bound";
    f.Fill(wire);
    EXPECT_EQ(f.tree.GetCount(), 2000u);

    // Texts: cut at a NUL, then to 499 bytes without splitting a character.
    ResultSetBuilder texts({"id", "pid", "level", "text", "data"});
    // One ASCII byte plus 300 characters of two bytes. The leading x makes the 499-byte cut fall
    // between characters: 1 + 249 * 2 = 499.
    QByteArray longText = "x" + Gbk("水").repeated(300);  // 601 bytes
    texts.AddRowGbk({"1", "-1", "0", longText, "1"});
    // The explicit length keeps the bytes after the NUL in the cell, so it is the reader that must
    // stop there.
    texts.AddRowGbk({"2", "-1", "0", QByteArray("ab\0cd", 5), "2"});
    const QByteArray textWire = texts.ToWire();
    const auto records = TreeFiller::ReadRecords(textWire.constData(), int(textWire.size()));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text.size(), 499) << "x plus 249 whole characters";
    EXPECT_EQ(records[0].text, longText.left(499));
    EXPECT_EQ(records[1].text, QByteArray("ab"));
    EXPECT_EQ(records[1].nodeId, 2);
    EXPECT_EQ(records[1].parentId, -1);

    // A table cut inside its last row: reading stops at the first cell that runs past the end
    // and the partial record is dropped; a cut on a cell boundary drops it too.
    const QByteArray full = TreeTable({{1, -1, 0, "A", 1}, {2, 1, 1, "B", 2}, {3, 1, 1, "C", 3}});
    // Two bytes less damages only the last cell, the data of C; its other four cells are whole,
    // yet the row must not appear.
    const QByteArray cutInCell = full.left(full.size() - 2);
    f.Fill(cutInCell);
    EXPECT_EQ(f.Shape(), (QStringList{"A(1)", ".B(2)"}));
    // Three whole cells of the last row: id, pid, level.
    const QByteArray twoRows = TreeTable({{1, -1, 0, "A", 1}, {2, 1, 1, "B", 2}});
    QByteArray cutOnCell = twoRows;
    // The text and data cells of the third row are absent, so the bytes end cleanly between two
    // cells and only the missing cells show that the record is incomplete.
    for (const char* cell : {"3", "1", "1"}) testutil::PutCell(cutOnCell, cell);
    f.Fill(cutOnCell);
    EXPECT_EQ(f.Shape(), (QStringList{"A(1)", ".B(2)"}));
    // Titles only, a lone count word, nothing at all.
    for (const QByteArray& empty : {TreeTable({}), QByteArray("\5\0\0\0", 4), QByteArray()}) {
        f.Fill(empty);
        EXPECT_EQ(f.tree.GetCount(), 0u);
    }
}

// ExpandTree goes down to children first, then on to the next sibling, and from the end of a
// branch it climbs a single level to look for the parent's next sibling. Branches that need a
// longer climb stay closed.
TEST(TreeFiller, ExpandTreeClimbsOneLevelOnly) {
    Fixture f;
    // R1 -> A -> leaf, R2 -> B -> b1, built by hand so that nothing is expanded yet.
    HTREEITEM r1 = f.tree.InsertItem("R1");
    HTREEITEM a = f.tree.InsertItem("A", r1);
    f.tree.InsertItem("leaf", a);
    HTREEITEM r2 = f.tree.InsertItem("R2");
    HTREEITEM b = f.tree.InsertItem("B", r2);
    f.tree.InsertItem("b1", b);

    // R1 and A open on the way down. The leaf has no child or sibling, and A has no next sibling
    // either, so the walk ends before it gets to R2.
    TreeFiller::ExpandTree(&f.tree, f.tree.GetRootItem());
    EXPECT_EQ(f.tree.GetItemState(r1, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(f.tree.GetItemState(a, TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(f.tree.GetItemState(r2, TVIS_EXPANDED), 0u) << "from the leaf it climbs to A, which has no next sibling";

    // Through a fill: the same shape from a table.
    f.Fill(TreeTable({{1, -1, 0, "R1", 1}, {2, 1, 1, "A", 2}, {3, 2, 2, "leaf", 3}, {4, -1, 0, "R2", 4}, {5, 4, 1, "B", 5}}));
    EXPECT_EQ(f.tree.GetItemState(f.ByText("R1"), TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(f.tree.GetItemState(f.ByText("A"), TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(f.tree.GetItemState(f.ByText("R2"), TVIS_EXPANDED), 0u);

    // Climbing one level does reach an uncle: R1 -> (A, C), A -> leaf.
    f.Fill(TreeTable({{1, -1, 0, "R1", 1}, {2, 1, 1, "A", 2}, {3, 2, 2, "leaf", 3}, {6, 1, 1, "C", 6}, {7, 6, 2, "c1", 7}}));
    EXPECT_EQ(f.tree.GetItemState(f.ByText("C"), TVIS_EXPANDED), TVIS_EXPANDED);
    TreeFiller::ExpandTree(&f.tree, nullptr);  // nothing to do
}

// A path is the texts from the top item down to the given one, each followed by a backslash, in
// GBK bytes.
TEST(TreeFiller, ItemPath) {
    Fixture f;
    f.Fill(TreeTable({{1, -1, 0, "部门", 1}, {2, 1, 1, "B", 2}, {3, 2, 2, "C", 3}}));
    QByteArray path;
    TreeFiller::GetTreeItemPath(&f.tree, f.ByText("部门"), path);
    EXPECT_EQ(path, Gbk("部门\\"));
    // Without this the second path would be put in front of the first one.
    path.clear();
    TreeFiller::GetTreeItemPath(&f.tree, f.ByText("C"), path);
    EXPECT_EQ(path, Gbk("部门\\B\\C\\"));
    path = "tail";
    TreeFiller::GetTreeItemPath(&f.tree, f.ByText("B"), path);
    EXPECT_EQ(path, Gbk("部门\\B\\tail")) << "the texts go in front of what the path held";
}

// The search tests the start item, then its descendants and the siblings after it, and gives null
// when nothing matches. It never moves up from the start item, so the choice of start decides what
// can be found.
TEST(TreeFiller, FindByDataWalksFromStartWithoutClimbing) {
    Fixture f;
    // Data 20 is on both A and C, to show which one wins.
    f.Fill(TreeTable({{1, -1, 0, "R1", 10}, {2, 1, 1, "A", 20}, {3, 1, 1, "B", 30}, {4, 3, 2, "B1", 40},
                  {5, -1, 0, "R2", 50}, {6, 5, 1, "C", 20}}));
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.tree.GetRootItem(), 20), f.ByText("A"))
        << "the first in depth-first order";
    // R2 is found because it is a later sibling of the start item R1.
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.tree.GetRootItem(), 50), f.ByText("R2"));
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.ByText("B"), 40), f.ByText("B1"));
    // A has the value 20 but comes before B, and C has it too but lies under R2, which is out of
    // reach from B.
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.ByText("B"), 20), nullptr)
        << "from B: B, its children and later siblings only";
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.ByText("B1"), 50), nullptr) << "never climbs";
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, nullptr, 20), nullptr);
    // TVI_ROOT is a special handle value, not an item, and is answered like null.
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, TVI_ROOT, 20), nullptr);
    EXPECT_EQ(TreeFiller::FindTreeItemByData(&f.tree, f.tree.GetRootItem(), 99), nullptr);
}

// A check set is text made of pieces such as B5E, the item data between the letters B and E.
// Collecting writes one piece for each item in the wanted state with data above 0; applying finds
// the item for each piece and sets or clears its box.
TEST(TreeFiller, CheckSetsBothWays) {
    Fixture f;
    // The tree is R(0) with a(5), b(7) and neg(-3) below it, b1(12) under b, and S(9) at the top.
    f.Fill(TreeTable({{1, -1, 0, "R", 0}, {2, 1, 1, "a", 5}, {3, 1, 1, "b", 7}, {4, 3, 2, "b1", 12},
                  {5, 1, 1, "neg", -3}, {6, -1, 0, "S", 9}}));
    f.tree.SetCheck(f.ByText("a"), TRUE);
    f.tree.SetCheck(f.ByText("b1"), TRUE);
    f.tree.SetCheck(f.ByText("R"), TRUE);    // data 0: never collected
    f.tree.SetCheck(f.ByText("neg"), TRUE);  // below 0: never collected
    QByteArray text;
    TreeFiller::CollectCheckedIds(&f.tree, f.tree.GetRootItem(), text, TRUE);
    // a and b1 in depth-first order; the boxes of R and neg are ticked but leave no trace.
    EXPECT_EQ(text, QByteArray("B5EB12E"));
    QByteArray unchecked = "X";
    TreeFiller::CollectCheckedIds(&f.tree, f.tree.GetRootItem(), unchecked, FALSE);
    // Left unticked are b and S, and the X that was there stays in front.
    EXPECT_EQ(unchecked, QByteArray("XB7EB9E")) << "appends; the unchecked ones with data above 0";

    // Applied to a fresh copy of the tree it checks the same items.
    Fixture g;
    g.Fill(TreeTable({{1, -1, 0, "R", 0}, {2, 1, 1, "a", 5}, {3, 1, 1, "b", 7}, {4, 3, 2, "b1", 12},
                  {5, 1, 1, "neg", -3}, {6, -1, 0, "S", 9}}));
    TreeFiller::ApplyCheckedIds(text, &g.tree, TRUE);
    QByteArray again;
    // Collecting from the second tree must give the same text, so a saved set survives the round
    // trip.
    TreeFiller::CollectCheckedIds(&g.tree, g.tree.GetRootItem(), again, TRUE);
    EXPECT_EQ(again, text);
    EXPECT_TRUE(g.tree.GetCheck(g.ByText("a")));
    EXPECT_TRUE(g.tree.GetCheck(g.ByText("b1")));
    EXPECT_FALSE(g.tree.GetCheck(g.ByText("b")));

    // Pieces: a value no item has, pieces without B, text before B, a tail without E.
    const struct {
        const char* text;
        QStringList checked;
    } cases[] = {
        {"B99E", {}},
        {"7E", {}},
        {"xxB7E", {"b"}},
        {"B7EB9", {"b"}},
        {"B 9E", {"S"}},
        {"EEB12EE", {"b1"}},
        {"B-3E", {"neg"}},
    };
    for (const auto& c : cases) {
        // A new tree for each text, so that no tick carries over from the case before.
        Fixture h;
        h.Fill(TreeTable({{1, -1, 0, "R", 0}, {2, 1, 1, "a", 5}, {3, 1, 1, "b", 7}, {4, 3, 2, "b1", 12},
                      {5, 1, 1, "neg", -3}, {6, -1, 0, "S", 9}}));
        TreeFiller::ApplyCheckedIds(c.text, &h.tree, TRUE);
        QStringList checked;
        // Names are tried in tree order; the expected lists must use that order too.
        for (const char* name : {"R", "a", "b", "b1", "neg", "S"}) {
            if (h.tree.GetCheck(h.ByText(name))) checked << name;
        }
        EXPECT_EQ(checked, c.checked) << c.text;
    }

    // Unchecking with the same text.
    TreeFiller::ApplyCheckedIds("B5EB12E", &g.tree, FALSE);
    EXPECT_FALSE(g.tree.GetCheck(g.ByText("a")));
    EXPECT_FALSE(g.tree.GetCheck(g.ByText("b1")));
}

TEST(TreeFiller, RepeatedItemDataTicksOnlyTheFirst) {
    Fixture f;
    // Three items share data 8. "first" lies deeper than the other two but is met first, because
    // the walk finishes the branch of "deep" before it goes on to "second".
    f.Fill(TreeTable({{1, -1, 0, "R", 1}, {2, 1, 1, "deep", 2}, {3, 2, 2, "first", 8}, {4, 1, 1, "second", 8},
                  {5, -1, 0, "third", 8}}));
    // One piece ticks one item, so with repeated data a set cannot address the later items.
    TreeFiller::ApplyCheckedIds("B8E", &f.tree, TRUE);
    EXPECT_TRUE(f.tree.GetCheck(f.ByText("first")));
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("second")));
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("third")));
    TreeFiller::ApplyCheckedIds("B8EB8E", &f.tree, TRUE);
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("second"))) << "naming it twice still finds the first";
}

// SetSubtreeCheck reaches wider than the children of the given item: it also changes the siblings
// after that item, with everything below them. The item itself keeps its state.
TEST(TreeFiller, SubtreeCheck) {
    Fixture f;
    f.Fill(TreeTable({{1, -1, 0, "N", 1}, {2, 1, 1, "c1", 2}, {3, 2, 2, "c1a", 3}, {4, 1, 1, "c2", 4},
                  {5, 4, 2, "c2a", 5}, {6, 5, 3, "c2a1", 6}, {7, -1, 0, "M", 7}, {8, 7, 1, "m1", 8}}));
    // Called on c1, this ticks c1a below it, then c2 with c2a and c2a1, since c2 is the next
    // sibling of c1. N and M are one level up and stay as they were.
    TreeFiller::SetSubtreeCheck(&f.tree, f.ByText("c1"), TRUE);
    for (const char* name : {"c1a", "c2", "c2a", "c2a1"}) EXPECT_TRUE(f.tree.GetCheck(f.ByText(name))) << name;
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("c1"))) << "the item itself is not changed";
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("N")));
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("M"))) << "nothing above the item's level";
    EXPECT_FALSE(f.tree.GetCheck(f.ByText("m1")));

    // From the top level the later sibling is M, so M and its child m1 are ticked along with the
    // branch of N.
    TreeFiller::SetSubtreeCheck(&f.tree, f.ByText("N"), TRUE);
    for (const char* name : {"M", "m1"}) EXPECT_TRUE(f.tree.GetCheck(f.ByText(name))) << name;
    TreeFiller::SetSubtreeCheck(&f.tree, f.ByText("N"), FALSE);
    for (const char* name : {"c1a", "c2", "c2a", "c2a1", "M", "m1"}) {
        EXPECT_FALSE(f.tree.GetCheck(f.ByText(name))) << name;
    }
}

TEST(TreeFiller, TwoThousandNodesAndAFullCheckSet) {
    // Ten top-level nodes, each with a chain of branches: 2000 records, every one shown.
    ResultSetBuilder b({"id", "pid", "level", "text", "data"});
    QByteArray all;
    int id = 1;
    for (int top = 0; top < 10; ++top) {
        const int topId = id++;
        b.AddRow({QString::number(topId), "-1", "0", QString("T%1").arg(top), QString::number(topId)});
        all += "B" + QByteArray::number(topId) + "E";
        // 10 * (1 + 199) = 2000 records, exactly the record limit.
        for (int c = 0; c < 199; ++c) {
            const int childId = id++;
            // Builds chains of three. Under the first top node, id 1, the rows are id 2 (parent 1,
            // level 1), id 3 (parent 2, level 2) and id 4 (parent 3, level 3); then id 5 starts
            // again under 1. The last chain has one row only, as 199 = 66 * 3 + 1.
            const int parent = c % 3 == 0 ? topId : childId - 1;
            const int level = c % 3 == 0 ? 1 : (c % 3) + 1;
            b.AddRow({QString::number(childId), QString::number(parent), QString::number(level),
                      QString("n%1").arg(childId), QString::number(childId)});
            all += "B" + QByteArray::number(childId) + "E";
        }
    }
    const QByteArray wire = b.ToWire();
    Fixture f;
    f.Fill(wire);
    EXPECT_EQ(f.tree.GetCount(), 2000u);
    TreeFiller::ApplyCheckedIds(all, &f.tree, TRUE);
    QByteArray collected;
    TreeFiller::CollectCheckedIds(&f.tree, f.tree.GetRootItem(), collected, TRUE);
    // Each collected item adds one B, so the count of that letter is the count of ticked items.
    EXPECT_EQ(collected.count('B'), 2000);
    QByteArray none;
    TreeFiller::CollectCheckedIds(&f.tree, f.tree.GetRootItem(), none, FALSE);
    // Asking for unticked items from the same tree proves that none was missed.
    EXPECT_TRUE(none.isEmpty());
}

TEST(TreeFiller, RepeatedIdsCannotMultiplyWithoutBound) {
    // Two records per level, both with id 1: every level doubles the rows.
    ResultSetBuilder b({"id", "pid", "level", "text", "data"});
    b.AddRow({"1", "-1", "0", "a", "1"});
    b.AddRow({"1", "-1", "0", "b", "1"});
    // Each row fits under every node of the level above, because all ids are 1. Level 0 has 2
    // items, level 1 has 4, level 2 has 8, so 80 records would grow to 2^41 - 2 items.
    for (int level = 1; level < 40; ++level) {
        b.AddRow({"1", "1", QString::number(level), "x", "1"});
        b.AddRow({"1", "1", QString::number(level), "y", "1"});
    }
    Fixture f;
    const QByteArray wire = b.ToWire();
    f.Fill(wire);
    // The count stops exactly at kMaxItems, a limit on created items that is separate from the one
    // on records; 80 records are far below the latter.
    EXPECT_EQ(f.tree.GetCount(), UINT(TreeFiller::kMaxItems));
}
