/*
 * Feeds ResultReader tables in wire form and checks what lists, combo boxes and plain cell lists
 * hold afterwards. A table is a column-count word followed by length-prefixed cells: first the
 * titles, then the rows, each starting with its id. Ids become item data, the other cells become
 * text in GBK. Lists keep widths, selection and scroll position from one fill to the next, and the
 * caller keeps the current row index, so many tests fill the same list twice and look at what
 * survived.
 */
#include "ResultReader.h"

#include "ComboBox.h"
#include "Gbk.h"
#include "HeaderCtrl.h"
#include "ListCtrl.h"
#include "ListView.h"
#include "NetBuffer.h"
#include "ResultSetBuilder.h"
#include "ShellIcons.h"
#include "TestWireBytes.h"

#include <QRandomGenerator>
#include <QStringList>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::Gbk;
using testutil::PutCell;
using testutil::U32;

// A table of `rows` rows: id, 户号 and 金额 columns.
QByteArray Accounts(int rows, int firstId = 1) {
    // Row i has id firstId + i and the amount i * 2.5: row 2 of Accounts(3, 41) reads 43, H43,
    // 5.00. With zero rows only the titles are written.
    ResultSetBuilder b({"id", "户号", "金额"});
    for (int i = 0; i < rows; ++i) {
        b.AddRow({QString::number(firstId + i), QString("H%1").arg(firstId + i), QString::number(i * 2.5, 'f', 2)});
    }
    return b.ToWire();
}

// A list in a window, its rows area exactly seven rows high.
struct ListFixture {
    // Declared before the list, so the parent window is destroyed after its child.
    Wnd host;
    ListCtrl list;
    NetBuffer scratch;
    // Index of the caller's current row, -1 for none; the fill functions read and adjust it.
    int current = -1;

    explicit ListFixture(DWORD style = LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS) {
        host.Create(WS_POPUP, Rect{0, 0, 500, 400}, nullptr);
        list.Create(style | WS_VISIBLE | WS_BORDER, Rect{0, 0, 480, 300}, &host, 1010);
        list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        host.ShowWindow(SW_SHOW);
        ListView* view = list.View();
        view->Sync();
        // The part of the client height not used by rows can be measured only once the view is
        // shown and laid out. Adding seven row heights to it makes the page size independent of
        // font and style, and the second Sync applies the new height.
        const int chrome = list.GetClientRect().Height() - view->viewport()->height();
        list.MoveWindow(0, 0, 480, chrome + 7 * view->RowHeight());
        view->Sync();
    }

    // Passes the same scratch buffer and current index every time, so that state carries over
    // between fills as it does for a real caller.
    BOOL Fill(const QByteArray& table) {
        return ResultReader::FillListFromResult(table.constData(), int(table.size()), &list, &scratch, &current);
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        // Each search starts behind the given row, so -1 begins at the top and the last row found
        // leads on to the next.
        for (int i = list.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list.GetNextItem(i, LVNI_SELECTED)) rows.push_back(i);
        return rows;
    }
    QByteArray Title(int column) const {
        LVCOLUMN col;
        col.mask = LVCF_TEXT;
        list.GetColumn(column, &col);
        return col.text;
    }
};

}  // namespace

TEST(ResultReader, FillReplacesColumnsAndRows) {
    ListFixture f;
    // Only column 0 exists before the fill, so only its width can be carried over; columns 1 and 2
    // are new.
    f.list.SetColumnWidth(0, 24);
    ASSERT_TRUE(f.Fill(Accounts(3, 41)));
    ASSERT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.Title(0), QByteArray()) << "column 0 is untitled";
    EXPECT_EQ(f.Title(1), Gbk("户号"));
    EXPECT_EQ(f.list.GetColumnWidth(0), 24) << "old widths stay by position";
    EXPECT_EQ(f.list.GetColumnWidth(1), 100) << "new columns get 100";
    LVCOLUMN col;
    col.mask = LVCF_FMT;
    f.list.GetColumn(2, &col);
    EXPECT_EQ(col.fmt, LVCFMT_LEFT);
    ASSERT_EQ(f.list.GetItemCount(), 3);
    EXPECT_EQ(f.list.GetItemText(0, 0), QByteArray()) << "column 0 shows nothing";
    EXPECT_EQ(f.list.GetItemData(0), DWORD_PTR(41));
    EXPECT_EQ(f.list.GetItemText(2, 1), "H43");
    EXPECT_EQ(f.list.GetItemText(2, 2), "5.00");

    f.list.SetColumnWidth(1, 150);
    ASSERT_TRUE(f.Fill(Accounts(2)));
    EXPECT_EQ(f.list.GetColumnWidth(1), 150) << "the user's width survives a refill";
    EXPECT_EQ(f.list.GetItemCount(), 2);
}

// A null table or a length of zero or less makes the list, combo and cell functions return FALSE
// before they change anything, while the row count is simply 0.
TEST(ResultReader, NothingHappensWithoutResult) {
    ListFixture f;
    f.list.InsertItem(0, "keep");
    // Out of range for one row on purpose: had a call applied the current-row rule, the index
    // would have changed.
    f.current = 3;
    const QByteArray table = Accounts(2);
    EXPECT_FALSE(ResultReader::FillListFromResult(nullptr, 10, &f.list, &f.scratch, &f.current));
    EXPECT_FALSE(ResultReader::FillListFromResult(table.constData(), 0, &f.list, &f.scratch, &f.current));
    EXPECT_FALSE(ResultReader::AppendListFromResult(table.constData(), -1, &f.list, &f.scratch, &f.current));
    EXPECT_FALSE(ResultReader::FillPairListFromResult(nullptr, 5, &f.list, &f.scratch, nullptr, "", 2, ""));
    EXPECT_FALSE(ResultReader::FillFileListFromResult(nullptr, 5, &f.list, &f.scratch, &f.current, 1));
    EXPECT_EQ(f.list.GetItemText(0, 0), "keep");
    EXPECT_EQ(f.list.GetColumnCount(), 1);
    EXPECT_EQ(f.current, 3);
    QList<QByteArray> cells{"a"};
    EXPECT_FALSE(ResultReader::GetLastRowFromResult(nullptr, 8, &cells, &f.scratch));
    EXPECT_FALSE(ResultReader::SplitCells(table.constData(), 0, &cells, &f.scratch));
    EXPECT_EQ(cells, QList<QByteArray>{"a"});
    EXPECT_EQ(ResultReader::CountResultRows(nullptr, 100), 0);
    EXPECT_EQ(ResultReader::CountResultRows(table.constData(), 0), 0);
    ComboBox combo;
    combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, Rect{0, 0, 100, 100}, &f.host, 1012);
    combo.AddString("x");
    EXPECT_FALSE(ResultReader::FillComboFromResult(nullptr, 4, &combo, &f.scratch));
    EXPECT_EQ(combo.GetCount(), 1);
}

TEST(ResultReader, TrailingCellsThatMakeNoRowAreIgnored) {
    // N = 3 and 7 data cells: two rows, the seventh cell ignored.
    QByteArray table = U32(3);
    // Ten cells: three titles, the rows 1 x1 y1 and 2 x2 y2, and a lone 3.
    for (const char* t : {"id", "a", "b", "1", "x1", "y1", "2", "x2", "y2", "3"}) PutCell(table, t);
    ListFixture f;
    ASSERT_TRUE(f.Fill(table));
    EXPECT_EQ(f.list.GetItemCount(), 2);
    EXPECT_EQ(f.list.GetItemText(1, 2), "y2");
    // The count must follow the same rule as the fill, as both cut the table into rows.
    EXPECT_EQ(ResultReader::CountResultRows(table.constData(), int(table.size())), 2);
}

TEST(ResultReader, RefillKeepsTheViewWhenTheTableIsLongEnough) {
    ListFixture f;
    ASSERT_TRUE(f.Fill(Accounts(10)));
    ASSERT_EQ(f.list.GetCountPerPage(), 7);
    // With seven rows on a page, showing row 9 at the bottom makes row 3 the top one.
    f.list.EnsureVisible(9, FALSE);
    f.list.SetItemState(7, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(f.list.GetTopIndex(), 3) << "rows 3-9 visible";
    f.current = 7;

    // The new ids start at 100, so none of the old ones is left: selection and position are kept
    // by row index, not by id.
    ASSERT_TRUE(f.Fill(Accounts(20, 100)));
    EXPECT_EQ(f.list.GetItemCount(), 20);
    EXPECT_EQ(f.list.GetTopIndex(), 3) << "row 9 shows again";
    EXPECT_EQ(f.Selected(), std::vector<int>{7});
    EXPECT_EQ(f.current, 7);

    // Neither row 7 nor row 9 exists any more, so the selection is dropped, the view goes back to
    // the top and the current index falls to 0.
    ASSERT_TRUE(f.Fill(Accounts(5)));
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_EQ(f.list.GetTopIndex(), 0);
    EXPECT_EQ(f.current, 0) << "index 7 is beyond 5 rows";
}

TEST(ResultReader, RefillWithoutSelectionSelectsNothing) {
    ListFixture f;
    ASSERT_TRUE(f.Fill(Accounts(10)));
    ASSERT_TRUE(f.Fill(Accounts(12)));
    EXPECT_TRUE(f.Selected().empty());
    EXPECT_EQ(f.current, -1) << "-1 stays while rows are there";
}

// Without rows there is nothing for the current index to point at, so it goes from 2 to -1 and not
// to 0.
TEST(ResultReader, TitlesOnlyGiveColumnsAndNoRows) {
    ListFixture f;
    ASSERT_TRUE(f.Fill(Accounts(4)));
    f.current = 2;
    ASSERT_TRUE(f.Fill(Accounts(0)));
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.list.GetItemCount(), 0);
    EXPECT_EQ(f.current, -1);
}

// Leading blanks are skipped and reading stops at the first character that is not a digit. Text
// without a number gives 0, and a value too large for 32 bits is held at the maximum.
TEST(ResultReader, IdsReadAsTheCLibraryDoes) {
    ResultSetBuilder b({"id", "t"});
    b.AddRow({" 12abc", "a"}).AddRow({"abc", "b"}).AddRow({"-5", "c"}).AddRow({"99999999999", "d"});
    ListFixture f;
    ASSERT_TRUE(f.Fill(b.ToWire()));
    EXPECT_EQ(int(f.list.GetItemData(0)), 12);
    EXPECT_EQ(int(f.list.GetItemData(1)), 0);
    // Item data is unsigned and pointer-sized, so a negative id shows only after the cast back to
    // int.
    EXPECT_EQ(int(f.list.GetItemData(2)), -5);
    EXPECT_EQ(int(f.list.GetItemData(3)), INT32_MAX);
}

TEST(ResultReader, WidthsAreRememberedForFiveHundredTwelveColumns) {
    ListFixture f;
    QStringList titles;
    for (int c = 0; c < 600; ++c) titles << QString("c%1").arg(c);
    ResultSetBuilder wide(titles);
    QStringList row;
    for (int c = 0; c < 600; ++c) row << QString::number(c);
    wide.AddRow(row);
    ASSERT_TRUE(f.Fill(wide.ToWire()));
    // Sets all 600 widths to a value other than the default 100, so after the refill each column
    // shows whether its width was remembered: 0 to 511 were, the rest were not.
    for (int c = 0; c < 600; ++c) f.list.SetColumnWidth(c, 50);
    ASSERT_TRUE(f.Fill(wide.ToWire()));
    ASSERT_EQ(f.list.GetColumnCount(), 600) << "columns beyond 512 are still shown";
    EXPECT_EQ(f.list.GetColumnWidth(511), 50);
    EXPECT_EQ(f.list.GetColumnWidth(512), 100);
    EXPECT_EQ(f.list.GetColumnWidth(599), 100);
    EXPECT_EQ(f.list.GetItemText(0, 599), "599");
}

TEST(ResultReader, AppendKeepsColumnsAndAddsRows) {
    ListFixture f;
    ASSERT_TRUE(f.Fill(Accounts(3)));
    f.list.SetColumnWidth(2, 77);
    // Beyond the four rows that the list will have, so the append has to bring it back into range.
    f.current = 9;
    // One column more than the list has. Its titles are ignored and the fourth cell finds no
    // column, while the first three land by position.
    ResultSetBuilder more({"other", "titles", "ignored", "extra"});
    more.AddRow({"50", "H50", "7.00", "dropped"});
    const QByteArray table = more.ToWire();
    ASSERT_TRUE(ResultReader::AppendListFromResult(table.constData(), int(table.size()), &f.list, &f.scratch, &f.current));
    EXPECT_EQ(f.list.GetColumnCount(), 3);
    EXPECT_EQ(f.Title(1), Gbk("户号"));
    EXPECT_EQ(f.list.GetColumnWidth(2), 77);
    ASSERT_EQ(f.list.GetItemCount(), 4);
    EXPECT_EQ(f.list.GetItemData(3), DWORD_PTR(50));
    EXPECT_EQ(f.list.GetItemText(3, 0), QByteArray());
    EXPECT_EQ(f.list.GetItemText(3, 2), "7.00");
    EXPECT_EQ(f.current, 0) << "the current-row rule";

    // The opposite case: a table narrower than the list leaves the remaining columns of the new
    // row empty.
    ResultSetBuilder narrow({"id"});
    narrow.AddRow({"60"});
    const QByteArray n = narrow.ToWire();
    ASSERT_TRUE(ResultReader::AppendListFromResult(n.constData(), int(n.size()), &f.list, &f.scratch, &f.current));
    ASSERT_EQ(f.list.GetItemCount(), 5);
    EXPECT_EQ(f.list.GetItemData(4), DWORD_PTR(60));
    EXPECT_EQ(f.list.GetItemText(4, 1), QByteArray());
}

TEST(ResultReader, FileListsShowTheIconOfEachFileType) {
    ListFixture f;
    f.list.SetImageList(ShellIcons::SmallImageList(), LVSIL_SMALL);
    ResultSetBuilder b({"id", "文件名", "大小"});
    // The last two names differ in the case of their extension and must still get the same icon.
    b.AddRow({"1", "合同.doc", "10"}).AddRow({"2", "photo.png", "20"}).AddRow({"3", "scan.PNG", "30"});
    const QByteArray table = b.ToWire();
    ASSERT_TRUE(ResultReader::FillFileListFromResult(table.constData(), int(table.size()), &f.list, &f.scratch,
                                                     &f.current, 1));
    ASSERT_EQ(f.list.GetItemCount(), 3);
    EXPECT_GE(f.list.GetItemImage(0), 0);
    // The icon depends on the extension alone, so any name ending in .png gives the expected
    // index.
    EXPECT_EQ(f.list.GetItemImage(1), ShellIcons::SmallIconIndex("x.png"));
    EXPECT_EQ(f.list.GetItemImage(1), f.list.GetItemImage(2));
    EXPECT_NE(f.list.GetItemImage(0), f.list.GetItemImage(1));
    EXPECT_EQ(f.list.GetItemText(0, 1), Gbk("合同.doc"));

    // The last argument is the index of the column with the file names; 7 lies outside this table,
    // yet the fill itself succeeds.
    ASSERT_TRUE(ResultReader::FillFileListFromResult(table.constData(), int(table.size()), &f.list, &f.scratch,
                                                     &f.current, 7));
    EXPECT_EQ(f.list.GetItemImage(0), -1) << "no name column, no icon";
    // A plain fill of the same table gives no icons, so those of a file list do not linger.
    ASSERT_TRUE(f.Fill(table));
    EXPECT_EQ(f.list.GetItemImage(0), -1);
}

TEST(ResultReader, ComboGetsOneItemPerRow) {
    Wnd host;
    host.Create(WS_POPUP, Rect{0, 0, 300, 200}, nullptr);
    ComboBox combo;
    combo.Create(CBS_DROPDOWNLIST | WS_VISIBLE, Rect{0, 0, 150, 200}, &host, 1012);
    // An old entry, to show that the fill replaces the items and does not add to them.
    combo.AddString("old");
    ResultSetBuilder b({"id", "名称"});
    b.AddRow({"5", "营业厅"}).AddRow({"9", "银行"});
    const QByteArray table = b.ToWire();
    NetBuffer scratch;
    ASSERT_TRUE(ResultReader::FillComboFromResult(table.constData(), int(table.size()), &combo, &scratch));
    ASSERT_EQ(combo.GetCount(), 2);
    EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(5));
    EXPECT_EQ(combo.GetItemData(1), DWORD_PTR(9));
    EXPECT_EQ(combo.GetLBText(1), Gbk("银行"));
    EXPECT_EQ(combo.GetCurSel(), 0);

    // A table without rows is still a result: the call succeeds, empties the box and leaves
    // nothing selected.
    const QByteArray empty = ResultSetBuilder({"id", "名称"}).ToWire();
    ASSERT_TRUE(ResultReader::FillComboFromResult(empty.constData(), int(empty.size()), &combo, &scratch));
    EXPECT_EQ(combo.GetCount(), 0);
    EXPECT_EQ(combo.GetCurSel(), CB_ERR);

    // A sorted combo box sorts what is added, each item keeping its data.
    ComboBox sorted;
    sorted.Create(CBS_DROPDOWNLIST | CBS_SORT | WS_VISIBLE, Rect{0, 30, 150, 200}, &host, 1013);
    // In sorted order "alpha" comes first although it was added second. Its id must be attached at
    // the position where the box put it, not at the row's number.
    ResultSetBuilder s({"id", "name"});
    s.AddRow({"1", "zeta"}).AddRow({"2", "alpha"});
    const QByteArray st = s.ToWire();
    ASSERT_TRUE(ResultReader::FillComboFromResult(st.constData(), int(st.size()), &sorted, &scratch));
    EXPECT_EQ(sorted.GetLBText(0), "alpha");
    EXPECT_EQ(sorted.GetItemData(0), DWORD_PTR(2));

    // A one-column table has no text cell: items with empty texts.
    ResultSetBuilder one({"id"});
    one.AddRow({"3"});
    const QByteArray ot = one.ToWire();
    ASSERT_TRUE(ResultReader::FillComboFromResult(ot.constData(), int(ot.size()), &combo, &scratch));
    ASSERT_EQ(combo.GetCount(), 1);
    EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(3));
    EXPECT_EQ(combo.GetLBText(0), QByteArray());
}

TEST(ResultReader, LastRowAndItsAbsence) {
    NetBuffer scratch;
    // Filled in advance, because a table without a complete row must return TRUE and still leave
    // the caller's cells alone.
    QList<QByteArray> cells{"kept", "as", "is"};
    const QByteArray noRows = ResultSetBuilder({"result", "title", "text"}).ToWire();
    // Dropping two bytes cuts into "text", the last title.
    const QByteArray titlesOnly = noRows.left(noRows.size() - 2);  // the titles run past the end
    ASSERT_TRUE(ResultReader::GetLastRowFromResult(noRows.constData(), int(noRows.size()), &cells, &scratch));
    EXPECT_EQ(cells, (QList<QByteArray>{"kept", "as", "is"}));
    ASSERT_TRUE(ResultReader::GetLastRowFromResult(titlesOnly.constData(), int(titlesOnly.size()), &cells, &scratch));
    EXPECT_EQ(cells, (QList<QByteArray>{"kept", "as", "is"}));

    ResultSetBuilder b({"result", "title", "text"});
    b.AddRow({"1", "first", "a"}).AddRow({"-3", "提示", "  该户号没有GPS信息!"});
    QByteArray table = b.ToWire();
    // One cell where a row needs three, so the row before it is still the last complete one.
    PutCell(table, "9");  // a partial row behind it
    ASSERT_TRUE(ResultReader::GetLastRowFromResult(table.constData(), int(table.size()), &cells, &scratch));
    EXPECT_EQ(cells, (QList<QByteArray>{"-3", Gbk("提示"), Gbk("  该户号没有GPS信息!")}));
}

TEST(ResultReader, PairListShowsEveryFieldAsLabelAndValue) {
    ListFixture f;
    // Gives the list two known widths, 20 and 170. The pair layout needs four columns, so the
    // other two get the default.
    f.list.InsertColumn(1, " ", LVCFMT_LEFT, 170);
    ResultSetBuilder b({"id", "户名", "地址"});
    b.AddRow({"7", "张三", "东街1号"}).AddRow({"8", "李四", "西街2号"});
    const QByteArray table = b.ToWire();
    int lastId = 0;
    // Two pairs a row make four columns, label and value in turn. The title text goes to the first
    // column only, and the separator is added to every label.
    ASSERT_TRUE(ResultReader::FillPairListFromResult(table.constData(), int(table.size()), &f.list, &f.scratch,
                                                     &lastId, Gbk(" 内容"), 2, " : "));
    EXPECT_EQ(lastId, 8);
    ASSERT_EQ(f.list.GetColumnCount(), 4);
    EXPECT_EQ(f.Title(0), Gbk(" 内容"));
    EXPECT_EQ(f.Title(1), QByteArray());
    EXPECT_EQ(f.list.GetColumnWidth(0), 20);
    EXPECT_EQ(f.list.GetColumnWidth(1), 170);
    EXPECT_EQ(f.list.GetColumnWidth(2), 100);
    // Pair k goes to row k / 2, starting at column 2 * (k % 2). The second record's id is pair 3,
    // so it stands in row 1, columns 2 and 3.
    ASSERT_EQ(f.list.GetItemCount(), 3) << "six cells, two pairs a row";
    EXPECT_EQ(f.list.GetItemText(0, 0), "id : ");
    EXPECT_EQ(f.list.GetItemText(0, 1), "7");
    EXPECT_EQ(f.list.GetItemText(0, 2), Gbk("户名 : "));
    EXPECT_EQ(f.list.GetItemText(0, 3), Gbk("张三"));
    EXPECT_EQ(f.list.GetItemText(1, 0), Gbk("地址 : "));
    EXPECT_EQ(f.list.GetItemText(1, 1), Gbk("东街1号"));
    EXPECT_EQ(f.list.GetItemText(1, 2), "id : ");
    EXPECT_EQ(f.list.GetItemText(1, 3), "8");
    EXPECT_EQ(f.list.GetItemText(2, 3), Gbk("西街2号"));

    // Three records with two pairs a row: the last row has one pair.
    b.AddRow({"9", "王五", "南街"});
    const QByteArray three = b.ToWire();
    // Nine pairs need five rows, rounded up. Pair 8 stands alone in row 4 and leaves columns 2 and
    // 3 empty.
    ASSERT_TRUE(ResultReader::FillPairListFromResult(three.constData(), int(three.size()), &f.list, &f.scratch,
                                                     &lastId, "", 2, ":"));
    EXPECT_EQ(f.list.GetItemCount(), 5);
    EXPECT_EQ(f.list.GetItemText(4, 1), Gbk("南街"));
    EXPECT_EQ(f.list.GetItemText(4, 2), QByteArray());

    const QByteArray none = ResultSetBuilder({"id", "a"}).ToWire();
    ASSERT_TRUE(ResultReader::FillPairListFromResult(none.constData(), int(none.size()), &f.list, &f.scratch,
                                                     &lastId, "", 2, ":"));
    // No record was read, so the id 9 from the call before is replaced by -1 and does not stay
    // behind.
    EXPECT_EQ(lastId, -1);
    EXPECT_EQ(f.list.GetItemCount(), 0);

    // No pairs per row: no layout to fill, and no division by zero.
    ASSERT_TRUE(ResultReader::FillPairListFromResult(table.constData(), int(table.size()), &f.list, &f.scratch,
                                                     &lastId, "", 0, ":"));
    // The last id is still read from the table although nothing can be shown.
    EXPECT_EQ(lastId, 8);
    EXPECT_EQ(f.list.GetColumnCount(), 0);
    EXPECT_EQ(f.list.GetItemCount(), 0);
}

TEST(ResultReader, CountSplitAndTruncatedTitles) {
    const QByteArray table = Accounts(4);
    EXPECT_EQ(ResultReader::CountResultRows(table.constData(), int(table.size())), 4);
    // Twelve bytes hold the count word, the whole title "id" and only half of the next length
    // word.
    EXPECT_EQ(ResultReader::CountResultRows(table.constData(), 12), 0) << "titles run past the end";
    // Three bytes are too short even for the count word.
    EXPECT_EQ(ResultReader::CountResultRows(table.constData(), 3), 0);

    NetBuffer scratch;
    QList<QByteArray> cells{"old"};
    QByteArray raw;
    // SplitCells takes bare cells with no count word in front. It keeps the three whole ones and
    // stops at the one that claims 100 bytes and has 3.
    PutCell(raw, "a");
    PutCell(raw, "");
    PutCell(raw, Gbk("中"));
    raw.append(U32(100));
    raw.append("xyz");  // a cell that runs past the end
    ASSERT_TRUE(ResultReader::SplitCells(raw.constData(), int(raw.size()), &cells, &scratch));
    EXPECT_EQ(cells, (QList<QByteArray>{"a", "", Gbk("中")}));

    // A text cell with a NUL reads as the C string before it.
    ResultSetBuilder b({"id", "t"});
    // AddRowGbk takes raw bytes, so the NUL goes into the cell with its full length of 5; the
    // readers then stop at the NUL.
    b.AddRowGbk({"1", QByteArray("ab\0cd", 5)});
    const QByteArray nul = b.ToWire();
    ASSERT_TRUE(ResultReader::GetLastRowFromResult(nul.constData(), int(nul.size()), &cells, &scratch));
    EXPECT_EQ(cells.value(1), "ab");
    ListFixture f;
    ASSERT_TRUE(f.Fill(nul));
    EXPECT_EQ(f.list.GetItemText(0, 1), "ab");

    // Titles cut short: the whole ones become columns, and there are no rows.
    ASSERT_TRUE(f.Fill(table.left(4 + 4 + 2 + 4 + 3)));
    // The 17 bytes hold the count word, the title "id", and a second title that has its length
    // word but only three of its four bytes.
    EXPECT_EQ(f.list.GetColumnCount(), 1);
    EXPECT_EQ(f.list.GetItemCount(), 0);
    EXPECT_EQ(f.current, -1);
}

TEST(ResultReader, HostileTablesCannotHurt) {
    ListFixture f;
    // A cell in the middle of row 3 claims more bytes than there are.
    ResultSetBuilder b({"id", "a"});
    for (int i = 0; i < 5; ++i) b.AddRow({QString::number(i), "x"});
    QByteArray table = b.ToWire();
    // The count word and the titles take 4 + 6 + 5 = 15 bytes and each row takes 10, so row 3
    // starts at 45.
    const int row3 = 4 + (4 + 2) + (4 + 1) + 3 * ((4 + 1) + (4 + 1));
    QByteArray broken = table.left(row3 + 5);
    // Takes the place of the length word of row 3's second cell. Added to its position the value
    // passes the 32-bit signed maximum, so an overflowing bounds check would let it through. Rows
    // 0 to 2 come before it and stay.
    broken.append(U32(0x7FFFFFF0));
    broken.append(table.mid(row3 + 9));
    ASSERT_TRUE(f.Fill(broken));
    EXPECT_EQ(f.list.GetItemCount(), 3);
    EXPECT_EQ(ResultReader::CountResultRows(broken.constData(), int(broken.size())), 3);

    // An absurd column count with few bytes behind it.
    QByteArray absurd = U32(0xFFFFFFFF);
    PutCell(absurd, "id");
    // The count word asks for over four billion columns, or -1 if read as signed, with a single
    // cell behind it. The fill must take its columns from the cells that are there.
    ASSERT_TRUE(f.Fill(absurd));
    EXPECT_EQ(f.list.GetItemCount(), 0);
    EXPECT_LE(f.list.GetColumnCount(), 1);

    // Many empty titles: no more columns than a list shows, rows still read whole.
    const int columns = ResultReader::kMaxListColumns + 500;
    // Rows are as wide as the table says, not as wide as the list shows. If the reader moved on by
    // the shown columns only, the second row would start inside the first and get a wrong id.
    QByteArray wide = U32(uint32_t(columns));
    for (int c = 0; c < columns; ++c) PutCell(wide, QByteArray());
    for (int r = 0; r < 2; ++r) {
        // Cells hold their own column number, so the text in the last shown column tells whether
        // it was read from the right place.
        for (int c = 0; c < columns; ++c) PutCell(wide, c == 0 ? QByteArray::number(r + 1) : QByteArray::number(c));
    }
    ASSERT_TRUE(f.Fill(wide));
    EXPECT_EQ(f.list.GetColumnCount(), ResultReader::kMaxListColumns);
    ASSERT_EQ(f.list.GetItemCount(), 2);
    EXPECT_EQ(f.list.GetItemData(1), DWORD_PTR(2));
    EXPECT_EQ(f.list.GetItemText(1, ResultReader::kMaxListColumns - 1),
              QByteArray::number(ResultReader::kMaxListColumns - 1));

    // Random bytes, and random damage to a good table.
    QRandomGenerator rng(1234);
    // The generator has a fixed seed, so every run sees the same 300 inputs and a failing round
    // can be repeated.
    const QByteArray good = Accounts(30);
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes;
        if (round % 2) {
            bytes = good;
            // Overwrites up to four bytes of a good table, wherever they fall: in length words,
            // text or the count.
            for (int k = 0; k < 4; ++k) bytes[int(rng.bounded(int(bytes.size())))] = char(rng.bounded(256));
            // The added 1 keeps at least one byte, as an empty table would return FALSE and fail
            // the assertion below.
            bytes.truncate(int(rng.bounded(int(bytes.size()))) + 1);
        } else {
            bytes.resize(int(rng.bounded(1, 200)));
            for (char& c : bytes) c = char(rng.bounded(256));
            // Random bytes nearly always give a huge column count. A count of 1 to 5 in every
            // fourth round lets the input get as far as the cells.
            if (round % 4 == 0 && bytes.size() >= 4) bytes.replace(0, 4, U32(rng.bounded(1, 6)));
        }
        ASSERT_TRUE(f.Fill(bytes));
        // No exact result is known for damaged input, but the fill and the row count must agree on
        // it.
        EXPECT_EQ(f.list.GetItemCount(), ResultReader::CountResultRows(bytes.constData(), int(bytes.size())));
        QList<QByteArray> cells;
        ResultReader::GetLastRowFromResult(bytes.constData(), int(bytes.size()), &cells, &f.scratch);
        ResultReader::SplitCells(bytes.constData(), int(bytes.size()), &cells, &f.scratch);
        // Reads a text from every row, so that a cell position outside the table's bytes would be
        // used and not just stored.
        for (int r = 0; r < f.list.GetItemCount(); ++r) f.list.GetItemText(r, 1);
    }
}

TEST(ResultReader, CopyListCtrlCopiesColumnsRowsAndData) {
    ListFixture from;
    ASSERT_TRUE(from.Fill(Accounts(4, 10)));
    from.list.SetColumnWidth(2, 66);
    // A title longer than 511 bytes is cut on a character boundary.
    QByteArray longTitle;
    // Each character takes two bytes in GBK, so the title has 600. At most 511 may be copied,
    // which holds 255 whole characters, or 510 bytes.
    for (int i = 0; i < 300; ++i) longTitle += Gbk("长");
    // Aligned right in the source; the copy is expected to come out left-aligned, since alignment
    // is not carried over.
    from.list.InsertColumn(3, longTitle, LVCFMT_RIGHT, 40);
    from.list.SetItemText(2, 3, "right");

    ListFixture to(LVS_REPORT);
    // The target starts with no columns at all, so all four have to come from the copy.
    to.list.DeleteColumn(0);
    ASSERT_TRUE(ResultReader::CopyListCtrl(&from.list, &to.list));
    ASSERT_EQ(to.list.GetColumnCount(), 4);
    EXPECT_EQ(to.Title(1), Gbk("户号"));
    EXPECT_EQ(to.list.GetColumnWidth(2), 66);
    EXPECT_EQ(to.Title(3), longTitle.left(510)) << "511 bytes would split a character";
    LVCOLUMN col;
    col.mask = LVCF_FMT;
    to.list.GetColumn(3, &col);
    EXPECT_EQ(col.fmt, LVCFMT_LEFT);
    ASSERT_EQ(to.list.GetItemCount(), 4);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(to.list.GetItemData(r), from.list.GetItemData(r));
        for (int c = 0; c < 4; ++c) EXPECT_EQ(to.list.GetItemText(r, c), from.list.GetItemText(r, c)) << r << c;
    }
    // Copying a list onto itself is refused.
    EXPECT_FALSE(ResultReader::CopyListCtrl(&to.list, &to.list));
}

TEST(ResultReader, ReverseAndSortRows) {
    ListFixture f;
    ResultSetBuilder b({"id", "姓名", "部门"});
    b.AddRow({"1", "张三", "营业"}).AddRow({"2", "李四", "抄表"}).AddRow({"3", "Alice", "营业"}).AddRow({"4", "王五", "抄表"});
    ASSERT_TRUE(f.Fill(b.ToWire()));
    ResultReader::ReverseListRows(&f.list);
    EXPECT_EQ(f.list.GetItemData(0), DWORD_PTR(4));
    EXPECT_EQ(f.list.GetItemText(0, 1), Gbk("王五"));
    EXPECT_EQ(f.list.GetItemData(3), DWORD_PTR(1));
    // Reversing twice restores the loaded order, which the sort below starts from.
    ResultReader::ReverseListRows(&f.list);

    // The flag goes in and out: each call flips it first and then sorts by the new value, so
    // repeated calls with the same variable alternate the direction.
    BOOL descending = 0;
    ResultReader::SortListByColumn(&f.list, 1, &descending);
    EXPECT_EQ(descending, 1) << "flipped first";
    std::vector<DWORD_PTR> ids;
    for (int r = 0; r < 4; ++r) ids.push_back(f.list.GetItemData(r));
    // 张 D5C5 > 王 CDF5 > 李 C0EE > "Alice": descending.
    EXPECT_EQ(ids, (std::vector<DWORD_PTR>{1, 4, 2, 3}));
    ResultReader::SortListByColumn(&f.list, 1, &descending);
    EXPECT_EQ(descending, 0);
    ids.clear();
    for (int r = 0; r < 4; ++r) ids.push_back(f.list.GetItemData(r));
    EXPECT_EQ(ids, (std::vector<DWORD_PTR>{3, 2, 4, 1}));
    EXPECT_EQ(f.list.GetItemText(0, 1), "Alice");
    EXPECT_EQ(f.list.GetItemText(0, 2), Gbk("营业")) << "texts move with the row";

    // Equal keys keep their order (抄表 before 营业 in GBK: B3AD < D3AA).
    descending = 1;
    // The flag goes from 1 to 0, so this sort is ascending. It starts from 3, 2, 4, 1: rows 2 and
    // 4 share the smaller text and 3 and 1 the larger, and each pair keeps its order.
    ResultReader::SortListByColumn(&f.list, 2, &descending);
    ids.clear();
    for (int r = 0; r < 4; ++r) ids.push_back(f.list.GetItemData(r));
    EXPECT_EQ(ids, (std::vector<DWORD_PTR>{2, 4, 3, 1}));

    ASSERT_TRUE(f.Fill(Accounts(1)));
    BOOL flag = 0;
    // A nonexistent change of order must not count as a click: flipping the flag here would
    // reverse the direction of the next real sort.
    ResultReader::SortListByColumn(&f.list, 1, &flag);
    EXPECT_EQ(flag, 0) << "one row: nothing happens, the flag included";
}

TEST(ResultReader, TwoHundredThousandRowsAdoptedInOnePass) {
    QStringList titles{"id"};
    for (int c = 1; c < 10; ++c) titles << QString("列%1").arg(c);
    ResultSetBuilder b(titles);
    for (int r = 0; r < 200000; ++r) {
        QStringList row{QString::number(r + 1)};
        for (int c = 1; c < 10; ++c) row << QString("%1-%2").arg(r).arg(c);
        b.AddRow(row);
    }
    const QByteArray table = b.ToWire();
    ListFixture f(LVS_REPORT | LVS_SHOWSELALWAYS);
    ASSERT_TRUE(f.Fill(table));
    ASSERT_EQ(f.list.GetItemCount(), 200000);
    EXPECT_EQ(f.list.GetItemData(199999), DWORD_PTR(200000));
    EXPECT_EQ(f.list.GetItemText(123456, 7), "123456-7");
    // Starts with the count word and adds each title with its length word. What remains of the
    // table is the rows with their cells' length words, exactly what the model is expected to
    // hold, in one block.
    int titleBytes = 4;
    for (const QByteArray& t : b.Titles()) titleBytes += 4 + int(t.size());
    EXPECT_EQ(f.list.Model()->TextBytes(), table.size() - titleBytes) << "one copy of the rows, nothing per cell";
    EXPECT_EQ(f.list.Model()->BlockCount(), 1);

    f.list.EnsureVisible(150000, FALSE);
    // Selects a row far down, so that the refill has to bring back both selection and scroll
    // position in a long list.
    f.list.SetItemState(150000, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(f.Fill(table));
    EXPECT_EQ(f.Selected(), std::vector<int>{150000});
    // Together with the next check this says that the selected row is on the visible page, without
    // fixing where on it.
    EXPECT_LE(f.list.GetTopIndex(), 150000);
    EXPECT_GT(f.list.GetTopIndex() + f.list.GetCountPerPage(), 150000);
}

TEST(ResultReader, ListsOnHiddenPagesKeepTheirPlaceToo) {
    // Pages are created hidden and filled before they are first shown.
    Wnd page;
    page.Create(WS_POPUP, Rect{0, 0, 400, 300}, nullptr);
    ListCtrl list;
    list.Create(WS_VISIBLE | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, Rect{0, 0, 400, 200}, &page, 1010);
    NetBuffer scratch;
    // Within the 30 rows, so both fills must leave it as it is.
    int current = 25;
    const QByteArray table = Accounts(30);
    ASSERT_TRUE(ResultReader::FillListFromResult(table.constData(), int(table.size()), &list, &scratch, &current));
    ASSERT_FALSE(list.GetWidget()->isVisible());
    // The page size has to be known before the list was ever shown, because scrolling row 20 into
    // view depends on it.
    const int perPage = list.GetCountPerPage();
    ASSERT_GT(perPage, 0);
    list.EnsureVisible(20, FALSE);
    list.SetItemState(20, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_TRUE(ResultReader::FillListFromResult(table.constData(), int(table.size()), &list, &scratch, &current));
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 20);
    EXPECT_LE(list.GetTopIndex(), 20);
    EXPECT_GT(list.GetTopIndex() + perPage, 20);
    EXPECT_EQ(current, 25);
    // Showing the page lays out the list for the first time, and this must not reset the selection
    // or scroll row 20 out of view.
    page.ShowWindow(SW_SHOW);
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 20);
    EXPECT_GT(list.GetTopIndex() + list.GetCountPerPage(), 20);
}
