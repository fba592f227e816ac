/*
 * Drives a report-style list control the way its pages and its users do, and checks what the
 * control holds, what it paints and what it tells its parent. ListFixture builds a shown list with
 * known texts and item data inside a ListHost, which records the notifications. Tests change the
 * list by calls, which must stay silent, or by simulated mouse and keys, which must be reported.
 * Selection and current row are checked apart, since the two follow different rules in single- and
 * multiple-selection lists. Later tests cover sorting, adopted row blocks, memory use, painting
 * and whole-list operations.
 */
#include "ListCtrl.h"

#include "CRuntime.h"
#include "DataExchange.h"
#include "Dc.h"
#include "Dialog.h"
#include "Font.h"
#include "Gbk.h"
#include "HeaderCtrl.h"
#include "ImageList.h"
#include "ListView.h"
#include "ShellIcons.h"
#include "TestUtil.h"
#include "TestWireBytes.h"

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using testutil::Gbk;
using testutil::PutCell;

// One recorded notification, flattened so that tests needn't know which structure it came in.
// Clicks fill pt and leave both states 0; other codes fill the states and leave pt at its default.
// An item of -1 means that no row was hit.
struct Notice {
    UINT code;
    int item;
    int subItem;
    UINT newState;
    UINT oldState;
    Point pt;
};

// Parent window that logs notifications in the order they arrive. Tests clear the log between
// steps, and an empty log is their proof that a call made no noise.
class ListHost : public Wnd {
public:
    std::vector<Notice> notices;

    // Returns copies in order of arrival, so a result already fetched stays usable after the log
    // is cleared.
    std::vector<Notice> Of(UINT code) const {
        std::vector<Notice> out;
        for (const Notice& n : notices) {
            if (n.code == code) out.push_back(n);
        }
        return out;
    }

protected:
    // The header is the start of a larger structure, and the code tells which one: the three click
    // codes are read as NMITEMACTIVATE, the rest as NMLISTVIEW. A click code left out of this test
    // would be read with the wrong layout, so a new kind of notification needs its structure
    // chosen here first.
    BOOL OnNotify(int, NMHDR* header, LRESULT* result) override {
        Notice n{header->code, -1, 0, 0, 0, {}};
        if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RCLICK) {
            auto* nm = reinterpret_cast<NMITEMACTIVATE*>(header);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            n.pt = nm->ptAction;
        } else {
            auto* nm = reinterpret_cast<NMLISTVIEW*>(header);
            n.item = nm->iItem;
            n.subItem = nm->iSubItem;
            n.newState = nm->uNewState;
            n.oldState = nm->uOldState;
        }
        notices.push_back(n);
        *result = 0;
        return TRUE;
    }
};

// A list of `rows` rows and three columns in a window sized so that `perPage` rows fit exactly.
struct ListFixture {
    ListHost host;
    ListCtrl list;

    // Columns go in before rows, because setting the text of a column that doesn't exist fails.
    // Each row carries its number three times, so tests can recognise it after a move: row 4 has
    // the text 1004, the amount 6.00 and the item data 104.
    explicit ListFixture(DWORD style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, int rows = 10, int perPage = 7) {
        host.Create(WS_POPUP, Rect{0, 0, 420, 400}, nullptr);
        list.Create(style | WS_VISIBLE | WS_BORDER, Rect{10, 10, 410, 200}, &host, 1010);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        list.InsertColumn(1, Gbk("户号"), LVCFMT_LEFT, 100);
        list.InsertColumn(2, Gbk("金额"), LVCFMT_RIGHT, 80);
        for (int i = 0; i < rows; ++i) {
            list.InsertItem(i, QByteArray());
            list.SetItemText(i, 1, QByteArray::number(1000 + i));
            list.SetItemText(i, 2, QByteArray::number(i * 1.5, 'f', 2));
            list.SetItemData(i, DWORD_PTR(100 + i));
        }
        host.ShowWindow(SW_SHOW);
        FitRows(perPage);
    }

    ListView* View() const { return list.View(); }

    // Makes the rows area exactly `perPage` rows high.
    void FitRows(int perPage) {
        // The height is measured instead of assumed, since the row height depends on font and
        // images. What the client area holds besides the rows is its height less the viewport's.
        // With 24 pixels of that and rows of 20, seven rows need 24 + 7 * 20 = 164.
        ListView* view = View();
        view->Sync();
        const int chrome = list.GetClientRect().Height() - view->viewport()->height();
        list.MoveWindow(10, 10, 400, chrome + perPage * view->RowHeight());
        view->Sync();
    }

    // Centre of a cell in the rows area's coordinates, for QTest.
    QPoint CellPoint(int row, int column) const {
        // The bounds of sub-item 0 are the whole row, so its right edge is pulled back to the
        // column's width; otherwise the centre would fall in another column. Subtracting
        // AreaOffset turns the list's coordinates into those of the viewport, which receives the
        // simulated mouse events.
        Rect r;
        list.GetSubItemRect(row, column, LVIR_BOUNDS, r);
        if (column == 0) {
            r.right = r.left + list.GetColumnWidth(0);
        }
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - View()->AreaOffset();
    }

    void Focus() {
        // The window is made active first, because Qt gives the keyboard focus only to a widget in
        // the active window.
        QApplication::setActiveWindow(host.GetWidget());
        list.SetFocus();
    }

    std::vector<int> Selected() const {
        std::vector<int> rows;
        // The search starts after the row it is given, so -1 begins at the top and each hit is the
        // start of the next search. A result of -1 ends the loop; the rows come out in ascending
        // order.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) {
            rows.push_back(i);
        }
        return rows;
    }
};

// Grabbing renders the widget afresh, so the pixel shows the present state without waiting for a
// repaint. The alpha byte is masked off to allow comparison with plain 0xRRGGBB values.
QRgb PixelAt(QWidget* widget, QPoint p) { return widget->grab().toImage().pixel(p) & 0xFFFFFF; }

}  // namespace

TEST(ListCtrl, ColumnsKeepTitlesFormatsAndWidths) {
    ListFixture f;
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    ASSERT_NE(f.list.GetHeaderCtrl(), nullptr);
    EXPECT_EQ(f.list.GetHeaderCtrl()->GetItemCount(), 3);
    EXPECT_EQ(f.list.GetColumnWidth(0), 20);
    EXPECT_EQ(f.list.GetColumnWidth(2), 80);
    EXPECT_EQ(f.list.GetColumnWidth(3), 0);

    LVCOLUMN col;
    // The mask names the fields that GetColumn is asked to fill.
    col.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    ASSERT_TRUE(f.list.GetColumn(2, &col));
    EXPECT_EQ(col.text, Gbk("金额"));
    EXPECT_EQ(col.fmt, LVCFMT_RIGHT);
    EXPECT_EQ(col.cx, 80);
    col.cchTextMax = 3;  // three bytes hold one whole character of "金额"
    ASSERT_TRUE(f.list.GetColumn(2, &col));
    EXPECT_EQ(col.text, Gbk("金"));
    EXPECT_FALSE(f.list.GetColumn(3, &col));

    EXPECT_EQ(f.list.InsertColumn(99, "tail", LVCFMT_CENTER), 3) << "beyond the end appends";
    EXPECT_EQ(f.list.GetColumnWidth(3), 100) << "a column without a width gets 100";
    EXPECT_EQ(f.list.InsertColumn(-1, "x"), -1);
    EXPECT_TRUE(f.list.SetColumnWidth(3, 0));
    EXPECT_EQ(f.list.GetColumnWidth(3), 0) << "a zero-width column stays hidden";
    // The widths are 20, 100, 80 and 0 at this point. Without the first column they are 100, 80
    // and 0, which is why header item 1 then starts at 100 and is 80 wide.
    EXPECT_TRUE(f.list.DeleteColumn(0));
    EXPECT_FALSE(f.list.DeleteColumn(7));
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.list.GetColumnWidth(0), 100);
    EXPECT_EQ(f.list.GetItemText(0, 0), "1000") << "texts move with their column";
    Rect r;
    EXPECT_TRUE(f.list.GetHeaderCtrl()->GetItemRect(1, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.Width(), 80);
}

TEST(ListCtrl, ItemsHoldTextsDataAndImages) {
    ListFixture f(LVS_REPORT, 3);
    EXPECT_EQ(f.list.GetItemCount(), 3);
    // The row formerly at 1 moves to 2 with its texts and its item data 101, while the new row
    // starts with empty cells and data 0. That makes four rows, so the insert at 50 lands at index
    // 4.
    EXPECT_EQ(f.list.InsertItem(1, Gbk("中间")), 1);
    EXPECT_EQ(f.list.InsertItem(50, Gbk("尾")), 4) << "beyond the end appends";
    EXPECT_EQ(f.list.InsertItem(-1, "x"), -1);
    EXPECT_EQ(f.list.GetItemCount(), 5);
    EXPECT_EQ(f.list.GetItemText(1, 0), Gbk("中间"));
    EXPECT_EQ(f.list.GetItemText(1, 1), QByteArray());
    EXPECT_EQ(f.list.GetItemText(2, 1), "1001");
    EXPECT_EQ(f.list.GetItemData(2), DWORD_PTR(101));
    EXPECT_EQ(f.list.GetItemData(1), DWORD_PTR(0));

    EXPECT_TRUE(f.list.SetItemText(1, 2, Gbk("壹佰元整")));
    EXPECT_EQ(f.list.GetItemText(1, 2), Gbk("壹佰元整"));
    EXPECT_EQ(f.list.GetItemTextW(1, 2), QString::fromUtf8("壹佰元整"));
    EXPECT_FALSE(f.list.SetItemText(1, 3, "no such column"));
    EXPECT_FALSE(f.list.SetItemText(9, 1, "no such row"));
    // Reads outside the list give an empty text or 0 instead of an error, so a caller can't tell
    // them from a cell that is really empty. Writes outside the list do report failure.
    EXPECT_EQ(f.list.GetItemText(9, 1), QByteArray());
    EXPECT_EQ(f.list.GetItemText(1, -1), QByteArray());
    EXPECT_EQ(f.list.GetItemData(9), DWORD_PTR(0));
    EXPECT_FALSE(f.list.SetItemData(9, 1));

    // Bytes that are no GBK come back as they went in; a text ends at a NUL, as C strings do.
    const QByteArray raw("\x81\xFF\x20\x81", 4);
    EXPECT_TRUE(f.list.SetItemText(0, 1, raw));
    EXPECT_EQ(f.list.GetItemText(0, 1), raw);
    EXPECT_TRUE(f.list.SetItemText(0, 2, QByteArray("ab\0cd", 5)));
    EXPECT_EQ(f.list.GetItemText(0, 2), "ab");

    // Five rows become four, so index 4, valid a moment ago, is now one past the end. The row with
    // the text 1001 moves back up to 1.
    EXPECT_TRUE(f.list.DeleteItem(1));
    EXPECT_FALSE(f.list.DeleteItem(4));
    EXPECT_EQ(f.list.GetItemCount(), 4);
    EXPECT_EQ(f.list.GetItemText(1, 1), "1001");
    EXPECT_TRUE(f.list.DeleteAllItems());
    EXPECT_EQ(f.list.GetItemCount(), 0);
    EXPECT_EQ(f.list.GetColumnCount(), 3) << "columns stay";
    EXPECT_TRUE(f.host.notices.empty()) << "calls never notify";
}

TEST(ListCtrl, ColumnChangesShiftTheCellsOfEveryKindOfRow) {
    ListFixture f(LVS_REPORT, 2);
    // Row 2 is adopted from wire cells, rows 0 and 1 were set one by one.
    ListRowBlock block;
    // Each row has three cells on the wire. columnCells maps a list column to the cell it shows,
    // and -1 leaves the column empty: column 0 shows nothing although cell 0 holds "7". starts
    // holds the byte offset at which each row's cells begin, here 0 for the only row.
    block.cellsPerRow = 3;
    block.columnCells = {-1, 1, 2};
    block.starts.push_back(0);
    block.itemData.push_back(7);
    PutCell(block.bytes, "7");
    PutCell(block.bytes, "A7");
    PutCell(block.bytes, "B7");
    f.list.AppendRowBlock(std::move(block));
    ASSERT_EQ(f.list.GetItemCount(), 3);
    EXPECT_EQ(f.list.GetItemText(2, 0), QByteArray()) << "cell 0 is not shown";
    EXPECT_EQ(f.list.GetItemText(2, 1), "A7");
    EXPECT_EQ(f.list.GetItemData(2), DWORD_PTR(7));

    // The old columns 1 and 2 become 2 and 3 in both kinds of row. For the adopted row this must
    // hold although its bytes still lie in wire order, so its column mapping has to shift as well.
    f.list.InsertColumn(1, "new", LVCFMT_LEFT, 50);
    for (int row : {0, 2}) EXPECT_EQ(f.list.GetItemText(row, 1), QByteArray()) << row;
    EXPECT_EQ(f.list.GetItemText(0, 2), "1000");
    EXPECT_EQ(f.list.GetItemText(2, 2), "A7");
    EXPECT_EQ(f.list.GetItemText(2, 3), "B7");
    EXPECT_TRUE(f.list.SetItemText(2, 1, "N7"));
    EXPECT_TRUE(f.list.SetItemText(0, 1, "N0"));
    EXPECT_EQ(f.list.GetItemText(2, 1), "N7");
    EXPECT_EQ(f.list.GetItemText(2, 3), "B7");

    // This removes the column that held 1000 and A7. The amounts move from column 3 to 2, and the
    // texts written into the inserted column stay at 1.
    f.list.DeleteColumn(2);
    EXPECT_EQ(f.list.GetItemText(0, 1), "N0");
    EXPECT_EQ(f.list.GetItemText(0, 2), "0.00");
    EXPECT_EQ(f.list.GetItemText(2, 1), "N7");
    EXPECT_EQ(f.list.GetItemText(2, 2), "B7");
    EXPECT_EQ(f.list.GetItemText(1, 2), "1.50");
}

TEST(ListCtrl, SingleSelectionHasAtMostOneRow) {
    ListFixture f;
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(f.list.GetFirstSelectedItemPosition(), 0);
    // Row 3 gets both states, then row 5 only the selection. In a single-selection list that is
    // enough to take both away from row 3.
    EXPECT_TRUE(f.list.SetItemState(3, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_TRUE(f.list.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED));
    EXPECT_EQ(f.Selected(), std::vector<int>{5});
    // The one row selected is the current one too.
    EXPECT_EQ(f.list.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), 0u);
    EXPECT_EQ(f.list.GetItemState(5, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 5);
    EXPECT_EQ(f.list.GetSelectedCount(), 1u);
    EXPECT_TRUE(f.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED)) << "select-all is a multiple-selection act";
    EXPECT_EQ(f.list.GetSelectedCount(), 1u);
    EXPECT_FALSE(f.list.SetItemState(10, LVIS_SELECTED, LVIS_SELECTED));
    // A mask with all bits set and a new state of 0 clears every state of the row, the current-row
    // mark included.
    EXPECT_TRUE(f.list.SetItemState(5, 0, UINT(-1)));
    EXPECT_EQ(f.list.GetSelectedCount(), 0u);
}

TEST(ListCtrl, MultipleSelectionWalksInAscendingOrder) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    // The rows are selected out of order on purpose: the walk must follow row numbers, not the
    // order of selecting.
    for (int row : {8, 2, 5, 3}) f.list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.Selected(), (std::vector<int>{2, 3, 5, 8}));
    EXPECT_EQ(f.list.GetSelectedCount(), 4u);
    EXPECT_EQ(f.list.GetNextItem(3, LVNI_SELECTED), 5);
    EXPECT_EQ(f.list.GetNextItem(8, LVNI_SELECTED), -1);
    // The position is passed by reference and moved on by each call; 0 means that no selected row
    // is left, so the loop also copes with an empty selection.
    int pos = f.list.GetFirstSelectedItemPosition();
    std::vector<int> walked;
    while (pos) walked.push_back(f.list.GetNextSelectedItem(pos));
    EXPECT_EQ(walked, (std::vector<int>{2, 3, 5, 8}));

    f.list.SetItemState(3, 0, LVIS_SELECTED);
    EXPECT_EQ(f.Selected(), (std::vector<int>{2, 5, 8}));
    // Invert the selection, as pages do: every row's state flipped one by one.
    for (int i = 0; i < f.list.GetItemCount(); ++i) {
        const bool on = f.list.GetItemState(i, LVIS_SELECTED);
        f.list.SetItemState(i, on ? 0 : LVIS_SELECTED, LVIS_SELECTED);
    }
    EXPECT_EQ(f.Selected(), (std::vector<int>{0, 1, 3, 4, 6, 7, 9}));
    // Row -1 addresses all rows at once. In a multiple-selection list this selects or clears the
    // ten of them in one call.
    f.list.SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.list.GetSelectedCount(), 10u);
    f.list.SetItemState(-1, 0, LVIS_SELECTED);
    EXPECT_EQ(f.list.GetSelectedCount(), 0u);
    // LVNI_ALL asks for no state, so the call simply steps to the next row: 0 from -1, and -1
    // after the last row.
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_ALL), 0);
    EXPECT_EQ(f.list.GetNextItem(9, LVNI_ALL), -1);
    EXPECT_TRUE(f.host.notices.empty());
}

TEST(ListCtrl, TopIndexPageAndEnsureVisible) {
    ListFixture f(LVS_REPORT | LVS_SINGLESEL, 30, 7);
    EXPECT_EQ(f.list.GetCountPerPage(), 7);
    EXPECT_EQ(f.list.GetTopIndex(), 0);
    EXPECT_TRUE(f.list.EnsureVisible(6, FALSE));
    EXPECT_EQ(f.list.GetTopIndex(), 0) << "a visible row scrolls nothing";
    // With seven rows to a page, row 9 becomes the lowest one shown when the top is 9 - 7 + 1 = 3.
    // In the same way row 29, the last, gives 29 - 7 + 1 = 23.
    EXPECT_TRUE(f.list.EnsureVisible(9, FALSE));
    EXPECT_EQ(f.list.GetTopIndex(), 3) << "the row comes in at the bottom";
    EXPECT_TRUE(f.list.EnsureVisible(1, FALSE));
    EXPECT_EQ(f.list.GetTopIndex(), 1) << "and at the top going up";
    EXPECT_TRUE(f.list.EnsureVisible(29, TRUE));
    EXPECT_EQ(f.list.GetTopIndex(), 23);
    EXPECT_FALSE(f.list.EnsureVisible(30, TRUE));

    // With half a row more, the row below the page is partly visible.
    ListView* view = f.View();
    // Half a row of extra height doesn't raise the page count, which counts whole rows. Row 7 now
    // shows its upper half below rows 0 to 6. If partial sight is allowed nothing scrolls; if not,
    // the list moves by one row so that 1 to 7 show whole.
    f.list.MoveWindow(10, 10, 400, f.list.GetClientRect().Height() + view->RowHeight() / 2);
    view->Sync();
    f.list.EnsureVisible(0, FALSE);
    EXPECT_EQ(f.list.GetCountPerPage(), 7);
    EXPECT_TRUE(f.list.EnsureVisible(7, TRUE));
    EXPECT_EQ(f.list.GetTopIndex(), 0) << "partly visible is enough when allowed";
    EXPECT_TRUE(f.list.EnsureVisible(7, FALSE));
    EXPECT_EQ(f.list.GetTopIndex(), 1);
}

TEST(ListCtrl, HitTestsAndRectanglesAgree) {
    ListFixture f;
    Rect cell;
    ASSERT_TRUE(f.list.GetSubItemRect(2, 1, LVIR_LABEL, cell));
    EXPECT_EQ(cell.Width(), 100);
    Rect row;
    // The three columns are 20 + 100 + 80 = 200 pixels wide, and the row ends there although the
    // list itself is wider.
    ASSERT_TRUE(f.list.GetItemRect(2, &row, LVIR_BOUNDS));
    EXPECT_EQ(row.Width(), 200) << "a row spans its columns";
    EXPECT_EQ(row.top, cell.top);
    Rect first;
    ASSERT_TRUE(f.list.GetSubItemRect(2, 0, LVIR_BOUNDS, first));
    EXPECT_EQ(first, row) << "bounds of sub-item 0 are the whole row";
    Rect header;
    f.list.GetHeaderCtrl()->GetItemRect(0, &header);
    ASSERT_TRUE(f.list.GetSubItemRect(0, 0, LVIR_LABEL, first));
    EXPECT_GE(first.top, header.Height()) << "rows start below the header";

    LVHITTESTINFO hit;
    // The point is taken from the cell's own rectangle, so both hit tests must use the same
    // coordinates as the rectangles: those of the whole list, with the header at the top. That is
    // also why (5, 2) falls on the header and hits no row.
    hit.pt = Point{cell.left + 5, cell.top + 3};
    EXPECT_EQ(f.list.SubItemHitTest(&hit), 2);
    EXPECT_EQ(hit.iSubItem, 1);
    UINT flags = 0;
    EXPECT_EQ(f.list.HitTest(Point{cell.left + 5, cell.top + 3}, &flags), 2);
    EXPECT_TRUE(flags & LVHT_ONITEM);
    EXPECT_EQ(f.list.HitTest(Point{row.right + 20, cell.top + 3}, &flags), -1) << "right of the last column";
    EXPECT_EQ(flags, LVHT_NOWHERE);
    EXPECT_EQ(f.list.HitTest(Point{5, 2}), -1) << "on the header";
    EXPECT_FALSE(f.list.GetSubItemRect(2, 5, LVIR_LABEL, cell));
}

TEST(ListCtrl, ClicksReachTheParentOnRelease) {
    ListFixture f;
    f.Focus();
    QWidget* area = f.View()->viewport();
    // One full click does three things: it selects the row, makes it current and sends NM_CLICK
    // with the row and the column.
    QTest::mouseClick(area, Qt::LeftButton, {}, f.CellPoint(4, 2));
    auto clicks = f.host.Of(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, 4);
    EXPECT_EQ(clicks[0].subItem, 2);
    EXPECT_EQ(f.Selected(), std::vector<int>{4});
    EXPECT_EQ(f.list.GetItemState(4, LVIS_FOCUSED), LVIS_FOCUSED);

    QTest::mouseDClick(area, Qt::LeftButton, {}, f.CellPoint(6, 1));
    ASSERT_EQ(f.host.Of(NM_DBLCLK).size(), 1u);
    EXPECT_EQ(f.host.Of(NM_DBLCLK)[0].item, 6);
    EXPECT_EQ(f.Selected(), std::vector<int>{6});

    // Right of the last column: no row, and the selection goes.
    f.host.notices.clear();
    // The columns cover 200 of about 400 pixels, so this point lies on the height of row 0 but
    // right of its cells. The parent still gets the click, with item -1.
    QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 20, 5));
    clicks = f.host.Of(NM_CLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, -1);
    EXPECT_TRUE(f.Selected().empty());
}

TEST(ListCtrl, RightClickSelectsTheRowUnderIt) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    f.Focus();
    QWidget* area = f.View()->viewport();
    // Two rows are selected first, so the test can tell the two cases apart: a right click inside
    // the selection must leave both, one outside it must replace them with the row hit.
    f.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    f.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    QTest::mouseClick(area, Qt::RightButton, {}, f.CellPoint(2, 1));
    EXPECT_EQ(f.Selected(), (std::vector<int>{1, 2})) << "a selected row keeps the selection";
    QTest::mouseClick(area, Qt::RightButton, {}, f.CellPoint(5, 1));
    EXPECT_EQ(f.Selected(), std::vector<int>{5});
    const auto r = f.host.Of(NM_RCLICK);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].item, 5);
    EXPECT_TRUE(f.host.Of(NM_CLICK).empty());
}

TEST(ListCtrl, HeaderClickReportsTheColumn) {
    ListFixture f;
    Rect item;
    HeaderCtrl* header = f.list.GetHeaderCtrl();
    ASSERT_TRUE(header->GetItemRect(2, &item));
    // The point is 20 pixels in from the column's left edge, away from the border where a press
    // would start resizing. The click goes to the header's viewport, the widget that takes the
    // mouse events of a Qt header.
    QTest::mouseClick(header->QtHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(item.left + 20, item.Height() / 2));
    const auto clicks = f.host.Of(LVN_COLUMNCLICK);
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].subItem, 2);
    EXPECT_TRUE(f.Selected().empty()) << "a header click selects no column";

    // Adds the style and removes none. The second click must then go unreported, so the count
    // stays at the one from before.
    f.list.ModifyStyle(0, LVS_NOSORTHEADER);
    QTest::mouseClick(header->QtHeader()->viewport(), Qt::LeftButton, {},
                      QPoint(item.left + 20, item.Height() / 2));
    EXPECT_EQ(f.host.Of(LVN_COLUMNCLICK).size(), 1u);
}

TEST(ListCtrl, EverySelectionChangeByTheUserIsNoticed) {
    ListFixture f;
    f.list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_TRUE(f.host.notices.empty()) << "calls are silent";
    f.Focus();
    EXPECT_TRUE(f.host.notices.empty()) << "taking the focus changes no state";

    QTest::keyClick(f.View(), Qt::Key_Down);
    EXPECT_EQ(f.Selected(), std::vector<int>{3});
    auto changes = f.host.Of(LVN_ITEMCHANGED);
    // Moving down by one key gives two facts: row 2 loses the selection and row 3 gains it. The
    // test looks for both among the changes and leaves their order and number open, because
    // changes of the current row may be reported in between.
    bool row2Lost = false, row3Got = false;
    for (const Notice& n : changes) {
        if (n.item == 2 && (n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED)) row2Lost = true;
        if (n.item == 3 && (n.newState & LVIS_SELECTED) && !(n.oldState & LVIS_SELECTED)) row3Got = true;
    }
    EXPECT_TRUE(row2Lost);
    EXPECT_TRUE(row3Got);

    // The log is emptied so that only changes caused by the click count from here on.
    f.host.notices.clear();
    QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {}, f.CellPoint(6, 1));
    changes = f.host.Of(LVN_ITEMCHANGED);
    bool row6Got = false;
    for (const Notice& n : changes) {
        if (n.item == 6 && (n.newState & LVIS_SELECTED)) row6Got = true;
    }
    EXPECT_TRUE(row6Got);
}

// A refill that keeps the selection (every row deleted, the rows put in again, the selected row
// selected again) makes that row the current one too: Up and Down go on from the row the user
// sees chosen, in a single- and a multi-selection list, whatever was current before. A row
// selected in a list that was not refilled leaves the current row as it is.
TEST(ListCtrl, ARefillKeepingTheSelectionMakesTheSelectedRowCurrent) {
    const struct {
        const char* what;
        DWORD style;
        int selected, before;
        Qt::Key key;
        int after;
    } cases[] = {
        {"single, Up", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 3, 3, Qt::Key_Up, 2},
        {"single, Down", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0, Qt::Key_Down, 1},
        {"single, current elsewhere before", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 5, 1, Qt::Key_Down, 6},
        {"multiple, Up", LVS_REPORT | LVS_SHOWSELALWAYS, 4, 4, Qt::Key_Up, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(c.style);
        // The current row is set before the selection. In the third case row 1 is current and row
        // 5 is then selected, so the refill starts from a list whose current row was once
        // elsewhere; Down must still lead from 5 to 6.
        f.list.SetItemState(c.before, LVIS_FOCUSED, LVIS_FOCUSED);
        f.list.SetItemState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
        f.Focus();
        // The refill, as the result readers make it.
        f.list.DeleteAllItems();
        for (int i = 0; i < 10; ++i) {
            f.list.InsertItem(i, QByteArray());
            f.list.SetItemText(i, 1, QByteArray::number(2000 + i));
        }
        // Deleting all rows also drops the current row, and putting rows in again makes none. The
        // selecting call that follows is therefore what has to set it, or the arrow key would have
        // no row to start from.
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), -1);
        f.list.SetItemState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), c.selected);
        EXPECT_EQ(f.list.GetItemState(c.selected, LVIS_SELECTED | LVIS_FOCUSED), UINT(LVIS_SELECTED | LVIS_FOCUSED));
        EXPECT_TRUE(f.host.notices.empty()) << "calls are silent";
        QTest::keyClick(f.View(), c.key);
        EXPECT_EQ(f.Selected(), std::vector<int>{c.after});
        EXPECT_FALSE(f.host.Of(LVN_ITEMCHANGED).empty());
    }
    // Without a refill a selection by call in a multiple-selection list moves no current row,
    // nor makes one.
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    // This list was filled once and its rows were not deleted, which is the difference from the
    // loop above. Selecting row 4 leaves it without a current row, and selecting row 6 later
    // leaves row 1 current.
    f.list.SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), -1);
    f.list.SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    f.list.SetItemState(6, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 1);
}

// In a single-selection list the keys go on from the row shown chosen, whoever chose it: a row
// a call selects becomes the current one, wherever the current row was and whether or not the
// list has the focus, and scrolls nothing (as a selection by call scrolls nothing). A
// multiple-selection list keeps its current row apart from its selection: the keys go on from
// the row LVIS_FOCUSED names.
TEST(ListCtrl, TheKeysGoOnFromTheRowACallSelectsInASingleSelectionList) {
    const struct {
        const char* what;
        DWORD style;
        int current;  // the current row before the call, -1 none
        int selected;
        Qt::Key key;
        std::vector<int> after;
    } cases[] = {
        {"single, none current", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, -1, 2, Qt::Key_Down, {3}},
        {"single, a row below current", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 8, 2, Qt::Key_Down, {3}},
        {"single, a row above current", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 1, 6, Qt::Key_Up, {5}},
        {"single, the last row", LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 9, Qt::Key_Down, {9}},
        {"multiple, Down from the current row", LVS_REPORT | LVS_SHOWSELALWAYS, 7, 2, Qt::Key_Down, {8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool single = c.style & LVS_SINGLESEL;
        // Only four of the ten rows fit, so the rows 6, 8 and 9 used in the cases lie outside the
        // first page. That gives the check on the top index something to catch: a call that
        // scrolled to its row would change it.
        ListFixture f(c.style, 10, 4);
        if (c.current >= 0) f.list.SetItemState(c.current, LVIS_FOCUSED, LVIS_FOCUSED);
        const int top = f.list.GetTopIndex();
        f.list.SetItemState(c.selected, LVIS_SELECTED, LVIS_SELECTED);
        // Where the two kinds of list part: with current row 7 and row 2 selected by call, a
        // multiple-selection list still has 7 as its current row, so Down gives 8. A
        // single-selection list would have moved to row 2 and gone on to 3.
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), single ? c.selected : c.current);
        EXPECT_EQ(f.list.GetTopIndex(), top) << "a call scrolls nothing";
        EXPECT_TRUE(f.host.notices.empty()) << "calls are silent";
        f.Focus();
        QTest::keyClick(f.View(), c.key);
        EXPECT_EQ(f.Selected(), c.after);
    }
    // The same for the one row an inversion leaves selected.
    ListFixture f(LVS_REPORT | LVS_SINGLESEL, 6);
    // Rows 0 to 4 were not selected, and since one row at most may be, the last of them stays: row
    // 4.
    f.list.SetItemState(5, LVIS_SELECTED, LVIS_SELECTED);
    f.list.InvertSelection();
    ASSERT_EQ(f.Selected(), std::vector<int>{4});
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 4);
}

TEST(ListCtrl, HomeAndEndGoToTheFirstAndLastRowAndAClickIsPendingUntilItsRelease) {
    ListFixture f;
    f.list.SetItemState(4, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    f.Focus();
    QTest::keyClick(f.View(), Qt::Key_End);
    EXPECT_EQ(f.Selected(), std::vector<int>{9});
    QTest::keyClick(f.View(), Qt::Key_Home);
    EXPECT_EQ(f.Selected(), std::vector<int>{0});
    EXPECT_FALSE(f.list.IsClickPending()) << "keys are no click";

    // The press selects its row; the click it starts ends with the release's NM_CLICK.
    QTest::mousePress(f.View()->viewport(), Qt::LeftButton, {}, f.CellPoint(5, 1));
    // The click is pending from press to release. The selection has already changed in between, so
    // code that reacts to the change can ask here whether an NM_CLICK for the same action is still
    // to come.
    EXPECT_TRUE(f.list.IsClickPending());
    EXPECT_EQ(f.Selected(), std::vector<int>{5});
    EXPECT_TRUE(f.host.Of(NM_CLICK).empty());
    QTest::mouseRelease(f.View()->viewport(), Qt::LeftButton, {}, f.CellPoint(5, 1));
    EXPECT_FALSE(f.list.IsClickPending());
    EXPECT_EQ(f.host.Of(NM_CLICK).size(), 1u);
    // A right press is no pending click.
    QTest::mousePress(f.View()->viewport(), Qt::RightButton, {}, f.CellPoint(7, 1));
    EXPECT_FALSE(f.list.IsClickPending());
    EXPECT_EQ(f.Selected(), std::vector<int>{7});
    QTest::mouseRelease(f.View()->viewport(), Qt::RightButton, {}, f.CellPoint(7, 1));
}

TEST(ListCtrl, SortsByGbkBytesStablyWithDataAndSelection) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS, 0);
    // 啊 (B0A1) < 吧 (B0C9) < 张 (D5C5) in GBK; ASCII before them; a prefix first.
    const char* texts[] = {"张", "b", "吧", "啊", "b", "ab", "a", "吧"};
    // The item data keeps each row's first index, which tells the two "b" rows and the two equal
    // Chinese texts apart after sorting.
    for (int i = 0; i < 8; ++i) {
        f.list.InsertItem(i, QByteArray());
        f.list.SetItemText(i, 1, Gbk(texts[i]));
        f.list.SetItemData(i, DWORD_PTR(i));
    }
    f.list.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    f.list.SortItemsByText(1, false);
    std::vector<DWORD_PTR> order;
    for (int i = 0; i < 8; ++i) order.push_back(f.list.GetItemData(i));
    EXPECT_EQ(order, (std::vector<DWORD_PTR>{6, 5, 1, 4, 3, 2, 7, 0})) << "equal texts keep their order";
    EXPECT_EQ(f.list.GetItemText(3, 1), "b");
    EXPECT_EQ(f.Selected(), std::vector<int>{5}) << "the selection moves with its row";

    // Descending order isn't the ascending one read backwards: that would put 7 before 2 and 4
    // before 1. Equal texts keep the order they had, so the comparison is turned round, not the
    // result. The selected row, with data 2, goes from index 5 to 1.
    f.list.SortItemsByText(1, true);
    order.clear();
    for (int i = 0; i < 8; ++i) order.push_back(f.list.GetItemData(i));
    EXPECT_EQ(order, (std::vector<DWORD_PTR>{0, 2, 7, 3, 1, 4, 5, 6})) << "descending, still stable";
    EXPECT_EQ(f.Selected(), std::vector<int>{1});
    EXPECT_TRUE(f.host.notices.empty());
}

TEST(ListCtrl, SortOrderMatchesTheCLibraryForLongAndShortTexts) {
    ListFixture f(LVS_REPORT, 0);
    // Texts around the first eight bytes, which the sort keeps beside each key.
    const std::vector<QByteArray> texts = {"abcdefghij", "abcdefgh", "abcdefghi", "abcdefg", "abcdefgha",
                                           "abcdefgh",   "",         "abcdefghij\x81\x40", Gbk("营业所第一营业厅"),
                                           Gbk("营业所第一营业"), "abcdefgi", "\xFF", "abcdefghia"};
    // The item data is the index into texts, so the order of the list can be compared with a
    // sorted list of indexes. The text abcdefgh stands at 1 and 5 to show whether equal texts stay
    // in order.
    for (size_t i = 0; i < texts.size(); ++i) {
        f.list.InsertItem(int(i), QByteArray());
        f.list.SetItemText(int(i), 1, texts[i]);
        f.list.SetItemData(int(i), DWORD_PTR(i));
    }
    for (bool descending : {false, true}) {
        f.list.SortItemsByText(1, descending);
        std::vector<size_t> expected(texts.size());
        for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
        // The expected order always comes from the original indexes, though the second pass sorts
        // a list already in ascending order. This works only because the first sort is stable: 1
        // still stands before 5 when the descending sort begins. Sorting downwards tests c > 0,
        // which leaves equal texts equal.
        std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
            const int c = CRuntime::MbsCmp(texts[a], texts[b]);
            return descending ? c > 0 : c < 0;
        });
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(f.list.GetItemData(int(i)), DWORD_PTR(expected[i])) << (descending ? "down " : "up ") << i;
        }
    }
}

TEST(ListCtrl, ReverseTradesContentsAndKeepsStatesInPlace) {
    ListFixture f(LVS_REPORT | LVS_SINGLESEL, 5);
    // Row 1 is selected while it shows 1001; after the reversal index 1 is still selected but
    // shows 1003. Sorting differs: there the selection goes along with the row's contents.
    f.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    f.list.ReverseItems();
    EXPECT_EQ(f.list.GetItemText(0, 1), "1004");
    EXPECT_EQ(f.list.GetItemData(0), DWORD_PTR(104));
    EXPECT_EQ(f.list.GetItemText(2, 1), "1002");
    EXPECT_EQ(f.list.GetItemText(4, 2), "0.00");
    EXPECT_EQ(f.Selected(), std::vector<int>{1});
}

TEST(ListCtrl, AdoptedRowsStayInTheirBlock) {
    ListFixture f(LVS_REPORT, 0);
    constexpr int kRows = 100000;
    ListRowBlock block;
    block.cellsPerRow = 3;
    block.columnCells = {-1, 1, 2};
    block.bytes.reserve(kRows * 30);
    for (int i = 0; i < kRows; ++i) {
        // The offset is taken before the row's cells are written, so it points at the first of
        // them. starts and itemData need one entry a row, in the same order as the bytes.
        block.starts.push_back(uint32_t(block.bytes.size()));
        block.itemData.push_back(DWORD_PTR(i));
        PutCell(block.bytes, QByteArray::number(i));
        PutCell(block.bytes, Gbk("用户") + QByteArray::number(i));
        PutCell(block.bytes, QByteArray::number(i % 97));
    }
    // The size is read before the block is moved into the list, since the block must not be relied
    // on afterwards.
    const qsizetype size = block.bytes.size();
    f.list.AppendRowBlock(std::move(block));
    EXPECT_EQ(f.list.GetItemCount(), kRows);
    EXPECT_EQ(f.list.Model()->TextBytes(), size) << "the texts are the adopted bytes, nothing more";
    EXPECT_EQ(f.list.Model()->BlockCount(), 1);
    EXPECT_EQ(f.list.GetItemText(76543, 1), Gbk("用户76543"));
    EXPECT_EQ(f.list.GetItemText(76543, 2), QByteArray::number(76543 % 97));
    EXPECT_EQ(f.list.GetItemData(99999), DWORD_PTR(99999));
    f.list.EnsureVisible(kRows - 1, FALSE);
    // Scrolled to the end, the last page is full: the top row is the row count less the rows on a
    // page.
    EXPECT_EQ(f.list.GetTopIndex(), kRows - f.list.GetCountPerPage());
    const QImage shot = f.list.GetWidget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());

    // The third cell is the row number modulo 97, so rows 0, 97, 194 and so on share the key "0".
    // Their item data must still ascend, which puts 97 at index 1. The byte count staying the same
    // shows that only the order of the rows was changed.
    f.list.SortItemsByText(2, false);
    EXPECT_EQ(f.list.GetItemText(0, 2), "0");
    EXPECT_EQ(f.list.GetItemData(0), DWORD_PTR(0));
    EXPECT_EQ(f.list.GetItemData(1), DWORD_PTR(97)) << "stable: ids of equal keys ascend";
    EXPECT_EQ(f.list.Model()->TextBytes(), size) << "sorting moves no text";

    // Editing one adopted row copies that row only.
    f.list.SetItemText(5, 0, ">");
    EXPECT_EQ(f.list.GetItemText(5, 0), ">");
    EXPECT_LT(f.list.Model()->TextBytes(), size + 100);
    f.list.DeleteAllItems();
    EXPECT_EQ(f.list.Model()->TextBytes(), 0);
}

TEST(ListCtrl, RewrittenCellsDoNotPileUp) {
    ListFixture f(LVS_REPORT, 200);
    // The current-row marker moves over the rows again and again.
    for (int round = 0; round < 60; ++round) {
        // Each round writes a short, a long and an empty text into the first cell of every row, 60
        // * 200 * 3 = 36,000 writes in all. The empty one comes last, so hardly any text is live
        // at the end, and the store has to give back the space of replaced copies to stay below
        // 3,145,728 bytes.
        for (int i = 0; i < 200; ++i) {
            f.list.SetItemText(i, 0, ">");
            f.list.SetItemText(i, 0, QByteArray(200, 'x'));
            f.list.SetItemText(i, 0, "");
        }
    }
    // Reclaiming moves the texts that are still in use, so a neighbouring cell that was not
    // rewritten is checked as well.
    EXPECT_EQ(f.list.GetItemText(17, 1), "1017");
    EXPECT_EQ(f.list.GetItemText(17, 0), QByteArray());
    EXPECT_LT(f.list.Model()->TextBytes(), 3 << 20) << "superseded copies are reclaimed";
}

TEST(ListCtrl, RowsAppendedOneByOneAreAnnouncedTogether) {
    ListFixture f(LVS_REPORT, 0);
    QSignalSpy inserted(f.list.Model(), &QAbstractItemModel::rowsInserted);
    // With redraw off the rows are held back from the view. The list's own count and texts must be
    // right all the same, as the checks before SetRedraw(TRUE) show; turning redraw on then
    // announces all 5000 rows with one signal.
    f.list.SetRedraw(FALSE);
    for (int i = 0; i < 5000; ++i) {
        f.list.InsertItem(i, QByteArray());
        f.list.SetItemText(i, 1, QByteArray::number(i));
    }
    EXPECT_EQ(f.list.GetItemCount(), 5000);
    EXPECT_EQ(f.list.GetItemText(4999, 1), "4999");
    f.list.SetRedraw(TRUE);
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(f.View()->model()->rowCount(), 5000);
    // The numbers 0 to 4999 have 10 * 1 + 90 * 2 + 900 * 3 + 4000 * 4 = 18,890 digits, so the
    // store must hold exactly 60,000 + 18,890 = 78,890 bytes. A copy left behind by one of the
    // SetItemText calls would push it above that.
    EXPECT_EQ(f.list.Model()->TextBytes(), 5000 * 12 + [] {
        int digits = 0;
        for (int i = 0; i < 5000; ++i) digits += int(QByteArray::number(i).size());
        return digits;
    }()) << "rows built cell by cell leave no copies behind";

    // Without redraw off, the rows are announced once the event loop runs.
    inserted.clear();
    for (int i = 0; i < 10; ++i) f.list.InsertItem(5000 + i, "x");
    // The announcement comes from the event loop, so the test has to let it run. Ten inserts must
    // again arrive as a single signal.
    EXPECT_TRUE(testutil::WaitUntil([&] { return f.View()->model()->rowCount() == 5010; }));
    EXPECT_EQ(inserted.count(), 1);
}

TEST(ListCtrl, TemplateListSurvivesSubclassing) {
    static constexpr DlgItemTemplate items[] = {
        {1010, CtlKind::ListCtrl, "", WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, 5, 5, 200, 100},
    };
    // The template is static because the local class below uses it in its constructor, and a local
    // class can't use automatic variables of the function around it.
    static const DialogTemplate tpl{300, WS_POPUP, "宋体", 9, 0, 0, 220, 120, "", PackedItems<items>};
    class Page : public Dialog {
    public:
        Page() : Dialog(tpl) {}
        ListCtrl list;
        bool bound = false;

    protected:
        void DoDataExchange(DataExchange& dx) override {
            DDX_Control(dx, 1010, list);
            // Records whether the control was attached already during the exchange, which Create
            // runs, so the test can tell this from a later attachment.
            bound = list.IsCreated();
        }
    };
    auto page = std::make_unique<Page>();
    ASSERT_TRUE(page->Create());
    ASSERT_TRUE(page->bound);
    ListCtrl& list = page->list;
    EXPECT_EQ(page->GetDlgItem(1010), &list);
    ASSERT_NE(list.GetHeaderCtrl(), nullptr);
    EXPECT_EQ(list.GetHeaderCtrl()->GetParent(), &list);
    list.InsertColumn(0, "a", LVCFMT_LEFT, 40);
    list.InsertItem(0, "row");

    // A second object takes the list over; everything stays with the window.
    ListCtrl other;
    // The window changes its owner: columns, rows and header now answer through the second object,
    // the header's parent is that object, and the first one no longer counts as created. Code that
    // kept a pointer to the first object would be left with a list that has no window.
    ASSERT_TRUE(other.SubclassDlgItem(1010, page.get()));
    EXPECT_EQ(other.GetItemText(0, 0), "row");
    EXPECT_EQ(other.GetColumnWidth(0), 40);
    ASSERT_NE(other.GetHeaderCtrl(), nullptr);
    EXPECT_EQ(other.GetHeaderCtrl()->GetParent(), &other);
    EXPECT_EQ(other.GetHeaderCtrl()->GetItemCount(), 1);
    EXPECT_FALSE(list.IsCreated());
    // QPointer turns null when the widget is deleted. The control is detached at once by
    // DestroyWindow, but the widget may be deleted later from the event loop, so the test waits
    // for that.
    QPointer<QWidget> widget = other.GetWidget();
    page->DestroyWindow();
    EXPECT_FALSE(other.IsCreated());
    EXPECT_TRUE(testutil::WaitUntil([&] { return widget.isNull(); }));
}

namespace {

// Notes what it is asked to draw and fills the row's rectangle with a plain colour that depends on
// the selection. The test can then check the arguments as well as the pixels that came of them.
class OwnerDrawn : public ListCtrl {
public:
    std::vector<ListDrawItemInfo> drawn;

protected:
    void DrawItem(Dc& dc, const ListDrawItemInfo& info) override {
        drawn.push_back(info);
        dc.FillSolidRect(info.rcItem, (info.itemState & ODS_SELECTED) ? RGB(0, 0, 255) : RGB(0, 200, 0));
    }
};

}  // namespace

TEST(ListCtrl, OwnerDrawnListsDrawEveryVisibleRow) {
    ListHost host;
    host.Create(WS_POPUP, Rect{0, 0, 300, 300}, nullptr);
    OwnerDrawn list;
    list.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_OWNERDRAWFIXED, Rect{0, 0, 300, 300}, &host, 1);
    list.InsertColumn(0, "a", LVCFMT_LEFT, 120);
    list.InsertColumn(1, "b", LVCFMT_LEFT, 80);
    // InsertItem returns the index of the new row, which goes straight into SetItemData. The data
    // is three times the index, so it can't be mistaken for the row number: row 1 has 3.
    for (int i = 0; i < 100; ++i) list.SetItemData(list.InsertItem(i, "x"), DWORD_PTR(i * 3));
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    host.ShowWindow(SW_SHOW);
    const QImage shot = list.GetWidget()->grab().toImage();
    ASSERT_FALSE(list.drawn.empty());
    const int perPage = list.GetCountPerPage();
    EXPECT_GE(int(list.drawn.size()), perPage);
    // The page count covers whole rows only; one more row may show in part at the bottom and has
    // to be drawn too.
    EXPECT_LE(int(list.drawn.size()), perPage + 1) << "only the rows that show";
    EXPECT_EQ(list.drawn[0].itemID, 0);
    EXPECT_EQ(list.drawn[1].itemData, DWORD_PTR(3));
    EXPECT_TRUE(list.drawn[1].itemState & ODS_SELECTED);
    EXPECT_FALSE(list.drawn[0].itemState & ODS_SELECTED);
    Rect row;
    list.GetItemRect(1, &row, LVIR_BOUNDS);
    EXPECT_EQ(list.drawn[1].rcItem, row);
    EXPECT_EQ(row.Width(), 200);
    // The rectangle is where the row shows.
    EXPECT_EQ(shot.pixel(row.left + 10, row.top + 2) & 0xFFFFFF, 0x0000FFu);
    // Two pixels above row 1 lies row 0, which isn't selected and so is filled with RGB(0, 200,
    // 0), or 0x00C800. If the rectangle handed to DrawItem were off by a few pixels, one of these
    // samples would show the other row's colour.
    EXPECT_EQ(shot.pixel(row.left + 10, row.top - 2) & 0xFFFFFF, 0x00C800u);
    EXPECT_EQ(shot.pixel(row.right + 20, row.top + 2) & 0xFFFFFF, 0xFFFFFFu) << "right of the columns";
}

TEST(ListCtrl, ColoursOfRowsAndSelection) {
    ListFixture f(LVS_REPORT | LVS_SINGLESEL);
    // Setting the extended style replaces the fixture's value, which takes the grid lines away and
    // leaves plain areas to sample.
    f.list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(f.list.GetTextBkColor(), RGB(255, 255, 255));
    EXPECT_EQ(f.list.GetTextColor(), RGB(0, 0, 0));
    EXPECT_TRUE(f.list.SetTextBkColor(0xFFFFE1));
    EXPECT_EQ(f.list.GetTextBkColor(), COLORREF(0xFFFFE1));
    QWidget* area = f.View()->viewport();
    // The cell is 80 pixels wide, so 30 left of its centre is 10 pixels from its left edge. The
    // short amount is set to the right and doesn't reach that far, which leaves only background
    // there.
    const QPoint inCell = f.CellPoint(1, 2) + QPoint(-30, 0);  // left part of the right-aligned cell
    // A COLORREF holds red in its lowest byte and a QRgb in its highest colour byte: red E1, green
    // FF and blue FF read 0xFFFFE1 in the one and 0xE1FFFF in the other.
    EXPECT_EQ(PixelAt(area, inCell), 0xE1FFFFu) << "COLORREF 0xFFFFE1 is light cyan";
    const QPoint below(area->width() - 3, area->height() - 3);
    f.list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(PixelAt(area, inCell), 0xE1FFFFu) << "without focus and always-show the selection is not shown";
    // The same pixel is sampled through three states of one selected row: hidden without the
    // style, grey with the style but without focus, and blue once the view has the focus. The wait
    // comes before the last sample because the focus may arrive only through the event loop.
    f.list.ModifyStyle(0, LVS_SHOWSELALWAYS);
    EXPECT_EQ(PixelAt(area, inCell), 0xF0F0F0u) << "shown grey without focus";
    f.Focus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.View()->hasFocus(); }));
    EXPECT_EQ(PixelAt(area, inCell), 0x3399FFu) << "highlighted with focus";
    EXPECT_EQ(PixelAt(area, below), 0xFFFFFFu) << "the area right of the columns stays the list's";
}

TEST(ListCtrl, TextsTooWideForTheirColumnEndInAnEllipsis) {
    ListFixture f(LVS_REPORT, 1);
    f.list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    f.list.SetColumnWidth(1, 60);
    f.list.SetColumnWidth(2, 200);
    QWidget* area = f.View()->viewport();
    Rect cell;
    f.list.GetSubItemRect(0, 1, LVIR_LABEL, cell);
    const QPoint origin = f.View()->AreaOffset();
    // Returns the rightmost column of pixels that holds something dark, or -1 if there is none.
    // Positions are in the list's coordinates, like the cell rectangle, and are shifted by the
    // area's offset only for the lookup in the grabbed picture.
    auto inkColumns = [&](int left, int right) {
        const QImage shot = area->grab().toImage();
        int last = -1;
        for (int x = left; x < right; ++x) {
            for (int y = cell.top; y < cell.bottom; ++y) {
                if (qGray(shot.pixel(QPoint(x, y) - origin)) < 128) last = x;
            }
        }
        return last;
    };
    f.list.SetItemText(0, 1, Gbk("很长很长很长很长的户名"));
    // The neighbouring cell is emptied and the scan goes 100 pixels into it, so dark pixels found
    // there could only come from the long text running over.
    f.list.SetItemText(0, 2, QByteArray());
    const int lastInk = inkColumns(cell.left, cell.right + 100);
    EXPECT_GT(lastInk, cell.left);
    EXPECT_LT(lastInk, cell.right) << "nothing runs into the next column";
    EXPECT_EQ(f.list.GetItemText(0, 1), Gbk("很长很长很长很长的户名")) << "only the picture is cut";
}

TEST(ListCtrl, ATwentyPixelColumnShowsTwoHalfWidthCharactersWhole) {
    // A page marks its current row with "->" in a first column 20 pixels wide, in the Song face.
    ListFixture f(LVS_REPORT, 1);
    Font song;
    song.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, Gbk("宋体"));
    f.list.SetFont(&song);
    f.list.SetItemText(0, 0, "->");
    QWidget* area = f.View()->viewport();
    const QPoint origin = f.View()->AreaOffset();
    // The cell's first 19 pixels (the 20th holds the grid line), as painted at a column width.
    auto cellAt = [&](int width) {
        f.list.SetColumnWidth(0, width);
        f.View()->Sync();
        Rect cell;
        f.list.GetSubItemRect(0, 0, LVIR_LABEL, cell);
        return area->grab().toImage().copy(QRect(QPoint(cell.left, cell.top) - origin, QSize(19, cell.Height() - 1)));
    };
    const QImage narrow = cellAt(20);
    const QImage wide = cellAt(100);
    // Two blank pictures would be equal too. Counting dark pixels in the wide one first makes sure
    // that the comparison below is about a mark that was really painted.
    int ink = 0;
    for (int x = 0; x < wide.width(); ++x) {
        for (int y = 0; y < wide.height(); ++y) ink += qGray(wide.pixel(x, y)) < 128;
    }
    EXPECT_GT(ink, 6) << "the mark shows in a wide column";
    EXPECT_EQ(narrow, wide) << "the narrow column shows the mark as the wide one does, not cut to an ellipsis";
}

TEST(ListCtrl, GridLinesCoverTheWholeArea) {
    ListFixture f(LVS_REPORT, 2);
    QWidget* area = f.View()->viewport();
    const int h = f.View()->RowHeight();
    const QImage shot = area->grab().toImage();
    // The line takes the last pixel of a row, so row 0 has it at h - 1. The list has two rows but
    // room for seven, so 5 * h - 1 lies in the empty part, where the grid must go on at the same
    // spacing. The first column is 20 pixels wide and has its line at x = 19.
    EXPECT_EQ(shot.pixel(150, h - 1) & 0xFFFFFF, 0xD8D8D8u);
    EXPECT_EQ(shot.pixel(150, 5 * h - 1) & 0xFFFFFF, 0xD8D8D8u) << "below the last row too";
    EXPECT_EQ(shot.pixel(19, 5 * h + 3) & 0xFFFFFF, 0xD8D8D8u) << "the first column's right edge";
    f.list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(PixelAt(area, QPoint(150, 5 * h - 1)), 0xFFFFFFu);
}

TEST(ListCtrl, SmallImagesShowInColumnZero) {
    ListFixture f(LVS_REPORT, 0);
    ImageList* images = ShellIcons::SmallImageList();
    // The index depends on the file type only: two names with .txt in different case share it, and
    // .png has another. The name is given in GBK bytes, as texts of the list are.
    const int txt = ShellIcons::SmallIconIndex("report.txt");
    const int txt2 = ShellIcons::SmallIconIndex(Gbk("说明.TXT"));
    const int png = ShellIcons::SmallIconIndex("photo.png");
    const int none = ShellIcons::SmallIconIndex("README");
    ASSERT_GE(txt, 0);
    EXPECT_EQ(txt, txt2) << "one icon per file type";
    EXPECT_NE(txt, png);
    EXPECT_GE(none, 0) << "a name without a type still has the generic icon";
    EXPECT_EQ(images->GetImageSize(), (Size{16, 16}));
    EXPECT_FALSE(images->Pixmap(png).isNull());

    // The call returns the image list that was set before, which is none the first time.
    EXPECT_EQ(f.list.SetImageList(images, LVSIL_SMALL), nullptr);
    EXPECT_EQ(f.list.GetImageList(LVSIL_SMALL), images);
    f.list.InsertItem(0, "a.png", png);
    f.list.InsertItem(1, "plain");
    EXPECT_EQ(f.list.GetItemImage(0), png);
    EXPECT_EQ(f.list.GetItemImage(1), -1);
    // The images are 16 pixels high, and a row must grow to at least 18 to hold them, even if its
    // font needs less.
    EXPECT_GE(f.View()->RowHeight(), 18);
    Rect icon, label;
    f.list.GetSubItemRect(0, 0, LVIR_ICON, icon);
    f.list.GetSubItemRect(0, 0, LVIR_LABEL, label);
    EXPECT_EQ(icon.Width(), 18);
    // The label starts 2 pixels after the icon's rectangle, which is itself 2 pixels wider than
    // the image.
    EXPECT_EQ(label.left, icon.right + 2);
}

TEST(ListCtrl, TypingFindsRowsByTheirFirstColumn) {
    ListFixture f(LVS_REPORT | LVS_SINGLESEL, 0);
    for (const char* t : {"apple", "Banana", "berry", "cherry", "bean"}) f.list.InsertItem(f.list.GetItemCount(), t);
    f.Focus();
    // The first "b" finds Banana, so case is ignored. The second moves on to berry instead of
    // looking for a text that starts with "bb". The rows aren't sorted, so the search follows
    // their order in the list.
    QTest::keyClicks(f.View(), "b");
    EXPECT_EQ(f.Selected(), std::vector<int>{1});
    QTest::keyClicks(f.View(), "b");
    EXPECT_EQ(f.Selected(), std::vector<int>{2}) << "the same letter again steps on";
}

// ---- the selection as a whole ----

namespace {

// The old selection is cleared first, so the result is exactly the rows given; an empty set leaves
// nothing selected. Only the selection bit is in the mask, so clearing leaves the current row as
// it was.
void SelectRows(ListCtrl& list, const std::vector<int>& rows) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int row : rows) list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
}

// The item data names the rows, so this list shows which rows are left and in what order.
std::vector<DWORD_PTR> DataOf(const ListCtrl& list) {
    std::vector<DWORD_PTR> out;
    for (int i = 0; i < list.GetItemCount(); ++i) out.push_back(list.GetItemData(i));
    return out;
}

}  // namespace

TEST(ListCtrl, SelectAllAndInvertWorkOnTheWholeListAndKeepTheCurrentRowAsPagesExpect) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    SelectRows(f.list, {2, 5, 8});
    f.list.SetItemState(4, LVIS_FOCUSED, LVIS_FOCUSED);
    f.list.SelectAllItems();
    EXPECT_EQ(f.Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(f.list.GetSelectedCount(), 10u);
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 4) << "select-all leaves the current row";
    // With all ten rows selected the inversion leaves none. Row 4 was selected and current, and it
    // loses both states, so the list has no current row afterwards.
    f.list.InvertSelection();
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), -1) << "a selected row loses all its states";
    f.list.InvertSelection();
    EXPECT_EQ(f.list.GetSelectedCount(), 10u) << "nothing selected: everything is";

    // The current row's fate depends on whether it was selected. With 1, 2, 5 and 8 selected, a
    // current row 5 is deselected and no longer current, while a current row 3 becomes selected
    // and stays current.
    struct Case { std::vector<int> selected; int current; std::vector<int> inverted; int currentAfter; };
    const Case cases[] = {
        {{1, 2, 5, 8}, 5, {0, 3, 4, 6, 7, 9}, -1},  // the current row was selected
        {{1, 2, 5, 8}, 3, {0, 3, 4, 6, 7, 9}, 3},   // it was not: it stays current, now selected
        {{0, 9}, -1, {1, 2, 3, 4, 5, 6, 7, 8}, -1},
        {{0, 1, 2, 3, 4, 5, 6, 7, 8}, 9, {9}, 9},
        {{1, 3, 5, 7, 9}, 0, {0, 2, 4, 6, 8}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.inverted));
        SelectRows(f.list, c.selected);
        // The selecting calls leave the current row alone, so the one from the previous case has
        // to be cleared, or it would carry over into a case that starts without one.
        f.list.SetItemState(-1, 0, LVIS_FOCUSED);
        if (c.current >= 0) f.list.SetItemState(c.current, LVIS_FOCUSED, LVIS_FOCUSED);
        f.list.InvertSelection();
        EXPECT_EQ(f.Selected(), c.inverted);
        EXPECT_EQ(f.list.GetSelectedCount(), UINT(c.inverted.size()));
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), c.currentAfter);
        for (int row = 0; row < 10; ++row) {
            const bool on = std::find(c.inverted.begin(), c.inverted.end(), row) != c.inverted.end();
            EXPECT_EQ(f.list.GetItemState(row, LVIS_SELECTED), on ? LVIS_SELECTED : 0u) << row;
        }
    }
    EXPECT_EQ(DataOf(f.list), (std::vector<DWORD_PTR>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    EXPECT_TRUE(f.host.notices.empty()) << "calls are silent";

    // The user's next key and click start from the state the operations left.
    SelectRows(f.list, {2, 5});
    f.list.SetItemState(6, LVIS_FOCUSED, LVIS_FOCUSED);
    f.list.InvertSelection();
    f.Focus();
    QTest::keyClick(f.View(), Qt::Key_Down);
    EXPECT_EQ(f.Selected(), std::vector<int>{7}) << "the keys go on from the current row";
    f.list.InvertSelection();
    EXPECT_EQ(f.Selected(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 9}));
    f.host.notices.clear();
    QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {}, f.CellPoint(3, 1));
    EXPECT_EQ(f.Selected(), std::vector<int>{3});
    EXPECT_EQ(f.host.Of(NM_CLICK).size(), 1u);
    // Row 3 was selected by the invert: the click makes it current and deselects the others.
    std::vector<int> lost;
    bool row3Current = false;
    for (const Notice& n : f.host.Of(LVN_ITEMCHANGED)) {
        // Row 3 was already selected, so its change must show the selection in both states and the
        // current-row mark only in the new one. Old state 0 would mean that the view had lost
        // track of what the inversion selected.
        if (n.item == 3 && n.newState == (LVIS_SELECTED | LVIS_FOCUSED) && n.oldState == LVIS_SELECTED) row3Current = true;
        if ((n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED)) lost.push_back(n.item);
    }
    EXPECT_TRUE(row3Current);
    EXPECT_EQ(lost, (std::vector<int>{0, 1, 2, 4, 5, 6, 8, 9})) << "every row the invert selected, said so";
}

TEST(ListCtrl, SingleSelectionListsKeepOneRowThroughSelectAllAndInvert) {
    ListFixture f(LVS_REPORT | LVS_SINGLESEL, 6);
    f.list.SetItemState(2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    f.list.SelectAllItems();
    EXPECT_EQ(f.Selected(), std::vector<int>{2});
    // Rows 0, 1, 3, 4 and 5 were not selected and only one may be chosen, so the last of them
    // wins.
    f.list.InvertSelection();
    EXPECT_EQ(f.Selected(), std::vector<int>{5}) << "the last row that was not selected, as row by row";
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 5) << "and the current one";
}

TEST(ListCtrl, DeleteSelectedKeepsTheOtherRowsWithTheirDataAndTheCurrentRowNearby) {
    struct Case {
        const char* what;
        std::vector<int> selected;
        int current;
        std::vector<DWORD_PTR> kept;  // item data of the rows left, in order
        int currentAfter;
    };
    // A kept current row moves up by the number of deleted rows above it: row 5 with 2 and 3 gone
    // becomes 3. A deleted one passes the mark to the nearest kept row above: row 6 is gone with
    // the even rows, so row 5 takes over, now at index 2. If nothing above is left, the first kept
    // row gets it.
    const Case cases[] = {
        {"a kept current row stays with its row", {2, 3, 7}, 5, {100, 101, 104, 105, 106, 108, 109}, 3},
        {"a deleted current row goes to the kept row above", {2, 3, 7}, 3, {100, 101, 104, 105, 106, 108, 109}, 1},
        {"none above: the first kept row", {0, 1, 5}, 1, {102, 103, 104, 106, 107, 108, 109}, 0},
        {"one run at the end", {9}, 9, {100, 101, 102, 103, 104, 105, 106, 107, 108}, 8},
        {"every other row", {0, 2, 4, 6, 8}, 6, {101, 103, 105, 107, 109}, 2},
        {"no current row", {4, 5}, -1, {100, 101, 102, 103, 106, 107, 108, 109}, -1},
        {"every row", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 4, {}, -1},
        {"nothing selected", {}, 7, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
        SelectRows(f.list, c.selected);
        if (c.current >= 0) f.list.SetItemState(c.current, LVIS_FOCUSED, LVIS_FOCUSED);
        // The return value is the number of rows deleted, and 0 when nothing was selected.
        EXPECT_EQ(f.list.DeleteSelectedItems(), int(c.selected.size()));
        EXPECT_EQ(DataOf(f.list), c.kept);
        for (int row = 0; row < f.list.GetItemCount(); ++row) {
            const DWORD_PTR data = f.list.GetItemData(row);
            // The fixture gave row i the text 1000 + i and the data 100 + i, so the text is 900
            // plus the data wherever the row has gone. For data 105 that is 1005, with the amount
            // 5 * 1.5 = 7.50.
            EXPECT_EQ(f.list.GetItemText(row, 1), QByteArray::number(qulonglong(900 + data))) << "texts go with their row";
            EXPECT_EQ(f.list.GetItemText(row, 2), QByteArray::number((data - 100) * 1.5, 'f', 2));
        }
        EXPECT_EQ(f.list.GetSelectedCount(), 0u);
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_SELECTED), -1);
        EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), c.currentAfter);
        // The model's row count is what the view works from, so it is checked next to the list's
        // own count: a deletion that was not announced would leave the two apart.
        EXPECT_EQ(f.list.Model()->rowCount(), int(c.kept.size())) << "the view knows every row left";
        EXPECT_TRUE(f.host.notices.empty()) << "calls are silent";
        // A click afterwards selects and reports the row it hits.
        if (f.list.GetItemCount() > 1) {
            QTest::mouseClick(f.View()->viewport(), Qt::LeftButton, {}, f.CellPoint(1, 1));
            EXPECT_EQ(f.Selected(), std::vector<int>{1});
            EXPECT_EQ(f.host.Of(NM_CLICK).size(), 1u);
        }
    }
}

TEST(ListCtrl, DeleteSelectedKeepsTheTopRowShownAndTheRowsPainted) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS, 30, 7);
    // Row 16 becomes the lowest of seven, which puts the top at 10, in the middle of the rows
    // about to be deleted.
    f.list.EnsureVisible(16, FALSE);
    ASSERT_EQ(f.list.GetTopIndex(), 10);
    for (const int row : {0, 1, 2, 11, 12, 25}) f.list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    f.list.SetItemState(14, LVIS_FOCUSED, LVIS_FOCUSED);
    EXPECT_EQ(f.list.DeleteSelectedItems(), 6);
    EXPECT_EQ(f.list.GetItemCount(), 24);
    // What stays is the top index, not the row that was there. Five deleted rows lie before row
    // 15, so it moves up to 10 and is now the top one; row 14 was current and is found at 9.
    EXPECT_EQ(f.list.GetTopIndex(), 10);
    EXPECT_EQ(f.list.GetItemText(10, 1), "1015");
    EXPECT_EQ(f.list.GetNextItem(-1, LVNI_FOCUSED), 9);
    // What shows is the rows left: the first row painted is the top one.
    Rect r;
    ASSERT_TRUE(f.list.GetItemRect(10, &r, LVIR_BOUNDS));
    EXPECT_EQ(f.View()->indexAt(QPoint(30, r.top + 2) - f.View()->AreaOffset()).row(), 10);

    // The other end of the range: the view stands at the bottom and the last four rows go. Twenty
    // rows with seven to a page allow a top of 20 - 7 = 13 at most, so the list has to scroll
    // back.
    SelectRows(f.list, {20, 21, 22, 23});
    f.list.EnsureVisible(23, FALSE);
    EXPECT_EQ(f.list.DeleteSelectedItems(), 4);
    EXPECT_EQ(f.list.GetItemCount(), 20);
    EXPECT_LE(f.list.GetTopIndex(), 13) << "no empty page below the last row";
}

TEST(ListCtrl, WholeListOperationsOnSixtyThousandRowsWithAScatteredSelection) {
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS, 0);
    constexpr int kRows = 60000;
    ListRowBlock block;
    block.cellsPerRow = 2;
    // Column 1 shows cell 0 and column 2 shows cell 1, so column numbers and cell numbers differ
    // by one; column 0 has no cell.
    block.columnCells = {-1, 0, 1};
    for (int i = 0; i < kRows; ++i) {
        block.starts.push_back(uint32_t(block.bytes.size()));
        PutCell(block.bytes, QByteArray::number(13800000000LL + i));
        PutCell(block.bytes, QByteArray::number(i));
        block.itemData.push_back(DWORD_PTR(i + 1));
    }
    f.list.AppendRowBlock(std::move(block));
    // Every third row, as a user's Ctrl-clicks leave it: one range a row.
    QItemSelection scattered;
    // Each select adds a range of its own, so the selection consists of 20,000 separate ranges. An
    // operation that searched all ranges for each row would become very slow here.
    for (int i = 0; i < kRows; i += 3) scattered.select(f.list.Model()->index(i, 0), f.list.Model()->index(i, 2));
    {
        // The signals are blocked while the prepared selection goes in, so this step isn't handled
        // as a change made by the user. The inner braces end the blocking before the list's own
        // operations run.
        const QSignalBlocker quiet(f.View()->selectionModel());
        f.View()->selectionModel()->select(scattered, QItemSelectionModel::Select);
    }
    ASSERT_EQ(f.list.GetSelectedCount(), UINT(kRows / 3));

    f.list.InvertSelection();
    // Rows 0, 3, 6 and so on were selected, 20,000 of 60,000, which leaves 40,000 after the
    // inversion. The last row, 59,999, isn't divisible by three and is among them.
    EXPECT_EQ(f.list.GetSelectedCount(), UINT(kRows - kRows / 3));
    EXPECT_FALSE(f.list.GetItemState(0, LVIS_SELECTED));
    EXPECT_TRUE(f.list.GetItemState(1, LVIS_SELECTED));
    EXPECT_TRUE(f.list.GetItemState(kRows - 1, LVIS_SELECTED));
    EXPECT_EQ(f.list.DeleteSelectedItems(), kRows - kRows / 3);
    ASSERT_EQ(f.list.GetItemCount(), kRows / 3);
    // The rows left are the multiples of three, so row r was row 3 * r, with 3 * r + 1 as its item
    // data. Steps of 997 sample the whole length without checking each row.
    for (int row = 0; row < f.list.GetItemCount(); row += 997) {
        EXPECT_EQ(f.list.GetItemData(row), DWORD_PTR(3 * row + 1));
        EXPECT_EQ(f.list.GetItemText(row, 2), QByteArray::number(3 * row));
    }
    f.list.SelectAllItems();
    EXPECT_EQ(f.list.GetSelectedCount(), UINT(kRows / 3));
    EXPECT_EQ(f.list.DeleteSelectedItems(), kRows / 3);
    EXPECT_EQ(f.list.GetItemCount(), 0);
}
