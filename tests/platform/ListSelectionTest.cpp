// The list's selection walked and changed row by row on fragmented selections, mixed with the
// user's own clicks, and the rows found by their item data through every kind of change.
#include "ListCtrl.h"

#include "ListView.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <iterator>
#include <string>
#include <vector>

namespace {

using testutil::PutCell;

struct SelectionFixture {
    Wnd host;
    ListCtrl list;

    explicit SelectionFixture(int rows, DWORD style = LVS_REPORT | LVS_SHOWSELALWAYS) {
        host.Create(WS_POPUP, Rect{0, 0, 420, 300}, nullptr);
        list.Create(style | WS_VISIBLE | WS_BORDER, Rect{10, 10, 410, 290}, &host, 1010);
        list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        list.InsertColumn(1, "no", LVCFMT_LEFT, 100);
        Append(rows);
        host.ShowWindow(SW_SHOW);
        list.View()->Sync();
    }

    // Rows whose column 1 reads their number and whose item data is 1000 + it, after the others.
    void Append(int rows) {
        ListRowBlock block;
        block.cellsPerRow = 1;
        block.columnCells = {-1, 0};
        const int first = list.GetItemCount();
        for (int i = first; i < first + rows; ++i) {
            block.starts.push_back(uint32_t(block.bytes.size()));
            PutCell(block.bytes, QByteArray::number(i));
            block.itemData.push_back(DWORD_PTR(1000 + i));
        }
        list.AppendRowBlock(std::move(block));
    }

    void Select(const std::vector<int>& rows) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }

    std::vector<int> Walk() const {
        std::vector<int> rows;
        for (int r = list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = list.GetNextItem(r, LVNI_SELECTED)) rows.push_back(r);
        return rows;
    }

    // Rows Qt's own selection model holds (what is painted and what the mouse starts from).
    std::vector<int> QtSelected() const {
        std::vector<int> rows;
        QItemSelectionModel* sm = list.View()->selectionModel();
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (sm->isSelected(list.Model()->index(r, 0))) rows.push_back(r);
        }
        return rows;
    }

    QPoint RowPoint(int row) const {
        Rect r;
        list.GetItemRect(row, &r, LVIR_BOUNDS);
        return QPoint(r.left + 40, (r.top + r.bottom) / 2) - list.View()->AreaOffset();
    }
};

std::vector<int> Every(int step, int from, int to) {
    std::vector<int> rows;
    for (int r = from; r < to; r += step) rows.push_back(r);
    return rows;
}

}  // namespace

TEST(ListSelection, AWalkOverAFragmentedSelectionMeetsEachSelectedRowOnceInListOrder) {
    struct Case {
        const char* name;
        std::vector<int> selected;
    };
    const std::vector<Case> cases = {
        {"every other row", Every(2, 0, 40)},
        {"every third row from the second", Every(3, 1, 40)},
        {"runs and gaps", {0, 1, 2, 7, 8, 20, 21, 22, 23, 39}},
        {"only the last row", {39}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SelectionFixture f(40);
        // Selected in an order of their own: the walk gives the list's order.
        std::vector<int> shuffled = c.selected;
        std::reverse(shuffled.begin(), shuffled.end());
        f.Select(shuffled);
        EXPECT_EQ(f.Walk(), c.selected);
        EXPECT_EQ(f.list.GetSelectedCount(), UINT(c.selected.size()));
        for (int r = -1; r < 40; ++r) {
            const auto next = std::upper_bound(c.selected.begin(), c.selected.end(), r);
            EXPECT_EQ(f.list.GetNextItem(r, LVNI_SELECTED), next == c.selected.end() ? -1 : *next) << "after " << r;
        }
        int pos = f.list.GetFirstSelectedItemPosition();
        std::vector<int> walked;
        while (pos) walked.push_back(f.list.GetNextSelectedItem(pos));
        EXPECT_EQ(walked, c.selected);
        // What Qt paints and the mouse starts from is the same selection.
        QApplication::processEvents();
        EXPECT_EQ(f.QtSelected(), c.selected);
    }
}

TEST(ListSelection, RowsDeselectedDuringAWalkAreSkippedAndRowsSelectedAheadAreMet) {
    SelectionFixture f(30);
    f.Select(Every(2, 0, 30));  // 0, 2, ..., 28
    std::vector<int> walked;
    for (int r = f.list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = f.list.GetNextItem(r, LVNI_SELECTED)) {
        walked.push_back(r);
        // As a write-off does before its loop, here during it: rows ahead lose their states ...
        if (r == 4) {
            f.list.SetItemState(6, 0, LVIS_SELECTED | LVIS_FOCUSED);
            f.list.SetItemState(12, 0, LVIS_SELECTED | LVIS_FOCUSED);
        }
        // ... a row ahead is chosen, a row behind is chosen again, and the row met goes.
        if (r == 14) {
            f.list.SetItemState(15, LVIS_SELECTED, LVIS_SELECTED);
            f.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        }
        if (r >= 20) f.list.SetItemState(r, 0, LVIS_SELECTED);
    }
    EXPECT_EQ(walked, (std::vector<int>{0, 2, 4, 8, 10, 14, 15, 16, 18, 20, 22, 24, 26, 28}));
    EXPECT_EQ(f.Walk(), (std::vector<int>{0, 1, 2, 4, 8, 10, 14, 15, 16, 18}));
    EXPECT_EQ(f.list.GetSelectedCount(), 10u);
    QApplication::processEvents();
    EXPECT_EQ(f.QtSelected(), f.Walk());
}

TEST(ListSelection, TheUsersClicksStartFromTheSelectionCallsMadeAndCallsFromTheClicks) {
    SelectionFixture f(20);
    QApplication::setActiveWindow(f.host.GetWidget());
    f.list.SetFocus();
    f.Select({1, 2, 3, 9});
    f.list.SetItemState(2, 0, LVIS_SELECTED);
    // No paint in between: the click itself sees the rows as the calls left them.
    QTest::mouseClick(f.list.View()->viewport(), Qt::LeftButton, Qt::ControlModifier, f.RowPoint(5));
    EXPECT_EQ(f.Walk(), (std::vector<int>{1, 3, 5, 9}));
    QTest::mouseClick(f.list.View()->viewport(), Qt::LeftButton, Qt::ControlModifier, f.RowPoint(3));
    EXPECT_EQ(f.Walk(), (std::vector<int>{1, 5, 9}));
    // Calls go on from what the clicks left.
    f.list.SetItemState(9, 0, LVIS_SELECTED);
    f.list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.Walk(), (std::vector<int>{0, 1, 5}));
    // A plain click makes its row the only one.
    QTest::mouseClick(f.list.View()->viewport(), Qt::LeftButton, Qt::NoModifier, f.RowPoint(7));
    EXPECT_EQ(f.Walk(), std::vector<int>{7});
    EXPECT_EQ(f.QtSelected(), std::vector<int>{7});
}

TEST(ListSelection, TheSelectionStaysWithItsRowsThroughInsertsDeletesAndSorts) {
    SelectionFixture f(10);
    f.Select({1, 4, 5, 8});
    // A row inserted inside a selected run comes unselected; the rows after it move on.
    f.list.InsertItem(5, "new");
    EXPECT_EQ(f.Walk(), (std::vector<int>{1, 4, 6, 9}));
    f.list.DeleteItem(4);
    EXPECT_EQ(f.Walk(), (std::vector<int>{1, 5, 8}));
    f.list.DeleteItem(0);
    EXPECT_EQ(f.Walk(), (std::vector<int>{0, 4, 7}));
    // Deselected without a paint, then sorted: the selection follows the rows it was on.
    f.list.SetItemState(4, 0, LVIS_SELECTED);
    const std::vector<DWORD_PTR> chosen = {f.list.GetItemData(0), f.list.GetItemData(7)};
    f.list.SortItemsByText(1, true);
    std::vector<DWORD_PTR> after;
    for (int r : f.Walk()) after.push_back(f.list.GetItemData(r));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, chosen);
    EXPECT_EQ(f.list.GetSelectedCount(), 2u);
    // Reversing trades contents: states stay with the places.
    const std::vector<int> places = f.Walk();
    f.list.ReverseItems();
    EXPECT_EQ(f.Walk(), places);
    // Rows appended come unselected.
    f.Append(3);
    EXPECT_EQ(f.Walk(), places);
    QApplication::processEvents();
    EXPECT_EQ(f.QtSelected(), places);
}

TEST(ListSelection, NinetyThousandRowsWithEveryThirdDeselectedOneByOne) {
    constexpr int kRows = 90000;
    SelectionFixture f(kRows);
    f.list.SelectAllItems();
    ASSERT_EQ(f.list.GetSelectedCount(), UINT(kRows));
    // As the write-off's deselection does: one row at a time, while walking.
    for (int r = f.list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = f.list.GetNextItem(r, LVNI_SELECTED)) {
        if (r % 3 == 1) f.list.SetItemState(r, 0, LVIS_SELECTED | LVIS_FOCUSED);
    }
    EXPECT_EQ(f.list.GetSelectedCount(), UINT(kRows - kRows / 3));
    const std::vector<int> walked = f.Walk();
    ASSERT_EQ(walked.size(), size_t(kRows - kRows / 3));
    for (size_t i = 0; i < walked.size(); ++i) ASSERT_EQ(walked[i], int(i / 2 * 3 + i % 2 * 2)) << i;
    // Qt's model holds the same runs once painted: row 0, then pairs, then the last row.
    QApplication::processEvents();
    QItemSelectionModel* sm = f.list.View()->selectionModel();
    EXPECT_EQ(sm->selection().size(), qsizetype(kRows / 3 + 1));
    for (int r : {0, 1, 2, 3, 4, 45001, 45002, kRows - 2, kRows - 1}) {
        EXPECT_EQ(sm->isSelected(f.list.Model()->index(r, 0)), r % 3 != 1) << r;
    }
}

TEST(ListSelection, TakingTheFirstSelectedRowOutOneByOneEmptiesTheSelectionInOrder) {
    SelectionFixture f(200);
    f.Select(Every(3, 50, 200));
    std::vector<DWORD_PTR> taken;
    for (int r = f.list.GetNextItem(-1, LVNI_SELECTED); r >= 0; r = f.list.GetNextItem(-1, LVNI_SELECTED)) {
        taken.push_back(f.list.GetItemData(r));
        f.list.DeleteItem(r);
    }
    std::vector<DWORD_PTR> expected;
    for (int r : Every(3, 50, 200)) expected.push_back(DWORD_PTR(1000 + r));
    EXPECT_EQ(taken, expected);
    EXPECT_EQ(f.list.GetItemCount(), 150);
    EXPECT_EQ(f.list.GetSelectedCount(), 0u);
}

// --- rows by item data ----------------------------------------------------------------------------

namespace {

std::vector<int> FoundRows(const ListCtrl& list, DWORD_PTR data) {
    const LVFINDINFO find{LVFI_PARAM, LPARAM(data)};
    std::vector<int> rows;
    for (int r = list.FindItem(&find); r >= 0; r = list.FindItem(&find, r)) rows.push_back(r);
    return rows;
}

std::vector<int> ScannedRows(const ListCtrl& list, DWORD_PTR data) {
    std::vector<int> rows;
    for (int r = 0; r < list.GetItemCount(); ++r) {
        if (list.GetItemData(r) == data) rows.push_back(r);
    }
    return rows;
}

}  // namespace

TEST(ListSelection, RowsFoundByTheirItemDataMatchAScanThroughEveryKindOfChange) {
    SelectionFixture f(40);
    std::mt19937 random(20261217);
    auto pick = [&](int n) { return int(random() % uint32_t(n)); };
    // Few distinct data, so that many rows share one.
    auto someData = [&] { return DWORD_PTR(1000 + pick(60)); };
    const char* steps[] = {"append", "append block", "insert", "delete", "delete first", "set data", "sort",
                           "reverse", "delete selected", "look up"};
    for (int step = 0; step < 600; ++step) {
        const int kind = pick(int(std::size(steps)));
        const int count = f.list.GetItemCount();
        switch (kind) {
        case 0: {
            const int row = f.list.InsertItem(count, "x");
            f.list.SetItemData(row, someData());
            f.list.SetItemText(row, 1, QByteArray::number(pick(100)));
            break;
        }
        case 1: f.Append(1 + pick(5)); break;
        case 2: {
            const int row = f.list.InsertItem(pick(count + 1), "y");
            f.list.SetItemData(row, someData());
            break;
        }
        case 3:
            if (count > 0) f.list.DeleteItem(pick(count));
            break;
        case 4:
            if (count > 0) f.list.DeleteItem(0);
            break;
        case 5:
            if (count > 0) f.list.SetItemData(pick(count), someData());
            break;
        case 6: f.list.SortItemsByText(1, pick(2) == 1); break;
        case 7: f.list.ReverseItems(); break;
        case 8:
            if (count > 0) {
                f.Select({pick(count), pick(count)});
                f.list.DeleteSelectedItems();
            }
            break;
        default: break;
        }
        SCOPED_TRACE(std::string("after step ") + std::to_string(step) + " (" + steps[kind] + ")");
        // Asked after every change, so that the index is kept, not built again.
        for (DWORD_PTR data : {someData(), someData(), DWORD_PTR(7)}) {
            ASSERT_EQ(FoundRows(f.list, data), ScannedRows(f.list, data)) << "data " << data;
        }
        if (f.list.GetItemCount() > 300) f.list.DeleteAllItems();
    }
    for (DWORD_PTR data = 990; data < 1070; ++data) EXPECT_EQ(FoundRows(f.list, data), ScannedRows(f.list, data));
    // A start past a match goes on from there; other flags find nothing.
    f.list.DeleteAllItems();
    f.Append(5);
    f.list.SetItemData(3, 1001);
    const LVFINDINFO one{LVFI_PARAM, 1001};
    EXPECT_EQ(f.list.FindItem(&one), 1);
    EXPECT_EQ(f.list.FindItem(&one, 1), 3);
    EXPECT_EQ(f.list.FindItem(&one, 3), -1);
    const LVFINDINFO none{0, 1001};
    EXPECT_EQ(f.list.FindItem(&none), -1);
    EXPECT_EQ(f.list.FindItem(nullptr), -1);
}

TEST(ListSelection, RowsTakenOutOneByOneLeaveEveryRowWhereItIsShownAndHit) {
    SelectionFixture f(60);
    ListView* view = f.list.View();
    // From the top, the middle and the end, then rows put back in the middle and at the end.
    for (int row : {0, 0, 30, 10, 55, 54, 0}) ASSERT_TRUE(f.list.DeleteItem(row));
    f.list.InsertItem(20, "in");
    f.Append(2);
    const int count = f.list.GetItemCount();
    ASSERT_EQ(count, 56);
    view->Sync();
    EXPECT_EQ(view->verticalHeader()->count(), count);
    EXPECT_EQ(view->verticalHeader()->length(), count * view->RowHeight());
    // Shown and hit as in a list that never lost a row.
    SelectionFixture fresh(count);
    for (int row : {0, 1, 19, 20, 21, 40, count - 2, count - 1, 3}) {
        f.list.EnsureVisible(row, FALSE);
        fresh.list.EnsureVisible(row, FALSE);
        EXPECT_EQ(f.list.GetTopIndex(), fresh.list.GetTopIndex()) << row;
        Rect r;
        Rect expected;
        ASSERT_TRUE(f.list.GetItemRect(row, &r, LVIR_BOUNDS));
        ASSERT_TRUE(fresh.list.GetItemRect(row, &expected, LVIR_BOUNDS));
        EXPECT_EQ(r, expected) << row;
        EXPECT_EQ(f.list.HitTest(Point{r.left + 30, (r.top + r.bottom) / 2}), row) << row;
    }
    EXPECT_EQ(f.list.GetItemText(20, 0), QByteArray("in"));
    EXPECT_EQ(f.list.GetItemText(0, 1), QByteArray("3"));
}

namespace {

// The rows area as a fresh paint of what the list holds now draws it, in the format the screen's
// pixels come in.
QImage FreshRows(ListView* view) {
    return view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage DrawnRows(ListView* view) { return testutil::DrawnPixels(view->viewport()).convertToFormat(QImage::Format_RGB32); }

// One turn of the event loop, as between one answer and the next.
void EndTurn() { QCoreApplication::processEvents(); }

}  // namespace

TEST(ListSelection, RowsTakenOutOneByOneAreDrawnAtTheEndOfTheirTurnAsAFreshPaintDrawsThem) {
    // A row out moves the rows drawn below it up over it; whatever the row, the scroll and the
    // selection, the picture must be what a whole paint of the list would draw.
    struct Case {
        const char* what;
        int top;   // the first row shown
        int row;   // the row taken out, relative to `top`
        int times;
    };
    const Case cases[] = {
        {"the first row, at the top", 0, 0, 12},
        {"a row in the middle of those shown", 0, 5, 6},
        {"a row above those shown", 40, -10, 5},
        {"a row below those shown", 0, 60, 3},
        {"the first shown row, scrolled", 30, 0, 6},
        // Scrolled to its end, the list scrolls back as it loses rows.
        {"a row shown, scrolled to the end", 120, 3, 6},
        {"a row above those shown, scrolled to the end", 120, -10, 4},
    };
    for (const bool focused : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (focused ? ", the list focused" : ""));
            SelectionFixture f(120);
            ListView* view = f.list.View();
            f.Select({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 41, 45});
            if (focused) view->setFocus();
            view->SetTopIndex(c.top);
            // Shown first (apart: the order a call's arguments are made in is the compiler's).
            const QSize shown = testutil::ShownPixels(view->viewport()).size();
            ASSERT_EQ(DrawnRows(view).size(), shown);
            for (int i = 0; i < c.times; ++i) {
                const int row = view->TopIndex() + c.row;
                ASSERT_TRUE(f.list.DeleteItem(row)) << row;
                EndTurn();
                ASSERT_EQ(DrawnRows(view), FreshRows(view)) << "after " << i + 1 << " rows out";
            }
            // And once the loop has run on (the scroll ranges follow).
            testutil::ShownPixels(view->viewport());
            EXPECT_EQ(DrawnRows(view), FreshRows(view));
        }
    }
}

TEST(ListSelection, APressOrAKeyRightAfterARowOutActsOnTheRowDrawnWhereItComes) {
    // The row out and the press come in the same turn of the loop, the paint asked for still
    // pending: the press meets the list drawn as it holds its rows, the row under it the one
    // chosen; Down goes to the row drawn below the current one. At the top of the list and
    // scrolled to its end, where the list scrolls back as it loses rows.
    for (const bool atEnd : {false, true}) {
        SCOPED_TRACE(atEnd ? "scrolled to the end" : "at the top");
        SelectionFixture f(120);
        ListView* view = f.list.View();
        if (atEnd) view->SetTopIndex(f.list.GetItemCount());
        testutil::ShownPixels(view->viewport());
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ASSERT_TRUE(f.list.DeleteItem(0));
            const QImage fresh = FreshRows(view);
            const int y = view->RowHeight() * (4 + round) + view->RowHeight() / 2;
            const int row = view->rowAt(y);
            const QByteArray under = f.list.GetItemText(row, 1);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(60, y));
            EXPECT_EQ(DrawnRows(view), fresh) << "the press met an older picture";
            EXPECT_EQ(f.Walk(), std::vector<int>{row});
            EXPECT_EQ(f.list.GetItemText(row, 1), under);
            testutil::ShownPixels(view->viewport());

            ASSERT_TRUE(f.list.DeleteItem(0));
            const QImage before = FreshRows(view);
            const int current = view->currentIndex().row();
            const QByteArray below = f.list.GetItemText(current + 1, 1);
            QTest::keyClick(view, Qt::Key_Down);
            EXPECT_EQ(DrawnRows(view), before) << "the key met an older picture";
            ASSERT_EQ(f.Walk().size(), 1u);
            EXPECT_EQ(f.list.GetItemText(f.Walk().front(), 1), below);
            testutil::ShownPixels(view->viewport());
        }
    }
}
