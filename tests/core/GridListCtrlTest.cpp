/*
 * Exercises the in-place cell editing, row colouring and selection drawing of GridListCtrl through
 * simulated mouse and keyboard input. GridFixture builds a popup page holding a five-row grid and
 * a spare edit box; GridPage records the messages the grid sends to its parent. Most editing tests
 * follow one path: double-click a cell, wait until its editor has the focus, change the value,
 * move the focus away, then wait for WM_GRID_EDITED and read the cell back. The waits matter
 * because leaving the editor is what commits, so an editor that never had the focus has nothing to
 * lose.
 */
#include "GridListCtrl.h"

#include "Dialog.h"
#include "Edit.h"
#include "Gbk.h"
#include "GridComboBox.h"
#include "GridEdit.h"
#include "HeaderCtrl.h"
#include "ListView.h"
#include "SkinLibrary.h"
#include "TestUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

namespace {

using testutil::Gbk;

struct Edited {
    HWND grid;
    int row;
    int column;
};

// Stands in as the grid's parent and keeps each edit and double-click notification in arrival
// order, so tests can check both how many came and what they carried.
class GridPage : public Wnd {
public:
    std::vector<Edited> edited;
    std::vector<int> doubleClicks;
    std::function<void(const Edited&)> onEdited;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_GRID_EDITED) {
            // The grid's handle travels in wParam, and the cell is packed into lParam with the row
            // in the low word and the column in the high word. An lParam of 0x00030002 is row 2,
            // column 3. Both halves are read as unsigned 16-bit values, so neither can come out
            // negative.
            const Edited e{HWND(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))};
            edited.push_back(e);
            // The record is stored before the callback runs, so a callback that changes the grid
            // cannot affect what was noted.
            if (onEdited) onEdited(e);
            return 0;
        }
        return Wnd::WindowProc(msg, wParam, lParam);
    }

protected:
    BOOL OnNotify(int, NMHDR* header, LRESULT* result) override {
        // Only double-clicks are recorded, by item index; every other notification code is
        // answered with 0 and treated as handled too.
        if (header->code == NM_DBLCLK) doubleClicks.push_back(reinterpret_cast<NMITEMACTIVATE*>(header)->iItem);
        *result = 0;
        return TRUE;
    }
};

struct GridFixture {
    // The page is declared first, so the two child controls are destroyed before their parent.
    GridPage page;
    GridListCtrl grid;
    Edit other;

    GridFixture() {
        // A constructor cannot use the ASSERT macros, so a failed load is reported here and the
        // rest of the setup still runs.
        EXPECT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc")));
        page.Create(WS_POPUP, Rect{0, 0, 520, 330}, nullptr);
        EXPECT_TRUE(grid.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0));
        grid.Create(WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, Rect{10, 10, 510, 280},
                    &page, 1048);
        grid.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
        // A COLORREF holds blue in the high byte and red in the low one, so this is red 0xE1,
        // green 0xFF, blue 0xFF. Read back from a QImage it becomes 0xE1FFFF, the value the colour
        // test expects.
        grid.SetTextBkColor(0xFFFFE1);
        grid.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        grid.InsertColumn(1, Gbk("材料"), LVCFMT_LEFT, 140);
        grid.InsertColumn(2, Gbk("规格"), LVCFMT_CENTER, 100);
        grid.InsertColumn(3, Gbk("数量"), LVCFMT_RIGHT, 80);
        const char* names[] = {"镀锌管", "阀门", "水表", "弯头", "三通"};
        // Tests depend on these values. Column 2 is DN15 in even rows and DN20 in odd ones, and
        // column 3 is three times the row plus one: 1, 4, 7, 10, 13. Column 0 stays empty.
        for (int i = 0; i < 5; ++i) {
            grid.InsertItem(i, QByteArray());
            grid.SetItemData(i, DWORD_PTR(i + 1));
            grid.SetItemText(i, 1, Gbk(names[i]));
            grid.SetItemText(i, 2, i % 2 ? "DN20" : "DN15");
            grid.SetItemText(i, 3, QByteArray::number(i * 3 + 1));
        }
        // This box exists to take the focus away from a cell's editor, which is how tests make an
        // edit commit.
        other.Create(WS_VISIBLE | WS_BORDER, Rect{10, 290, 200, 312}, &page, 1001);
        page.ShowWindow(SW_SHOW);
        // Qt gives keyboard focus only to widgets in the active window, so without this the later
        // waits for hasFocus would time out.
        QApplication::setActiveWindow(page.GetWidget());
        grid.View()->Sync();
    }

    QWidget* Area() const { return grid.View()->viewport(); }
    QPoint CellPoint(int row, int column) const {
        Rect r;
        grid.GetSubItemRect(row, column, LVIR_LABEL, r);
        // GetSubItemRect answers in the list's coordinates while mouse events need the viewport's,
        // hence the subtraction of the area offset.
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - grid.View()->AreaOffset();
    }
    // Sends a full first click before the double-click event, as a real mouse would, so the list
    // sees the press that selects the row. The point is worked out anew for each event, so it
    // follows the cell if an earlier event moved it.
    void DoubleClick(int row, int column) {
        QTest::mousePress(Area(), Qt::LeftButton, {}, CellPoint(row, column));
        QTest::mouseRelease(Area(), Qt::LeftButton, {}, CellPoint(row, column));
        QTest::mouseDClick(Area(), Qt::LeftButton, {}, CellPoint(row, column));
    }
    // A pixel of the cell's background, away from its text (which starts top left).
    QRgb Pixel(int row, int column) const {
        Rect r;
        grid.GetSubItemRect(row, column, LVIR_LABEL, r);
        const QPoint p = QPoint(r.right - 4, r.bottom - 3) - grid.View()->AreaOffset();
        // The mask drops the alpha byte, leaving 0xRRGGBB to compare with the literals in the
        // tests.
        return Area()->grab().toImage().pixel(p) & 0xFFFFFF;
    }
};

}  // namespace

TEST(GridListCtrl, SubclassingMakesAnOwnerDrawnReportWithTheSkinnedHeader) {
    GridFixture f;
    // The fixture does not pass this style to Create, so its presence shows that the control adds
    // it itself.
    EXPECT_TRUE(f.grid.GetStyle() & LVS_OWNERDRAWFIXED);
    EXPECT_TRUE(f.grid.GetStyle() & LVS_REPORT);
    EXPECT_TRUE(f.grid.View()->IsOwnerDraw());
    EXPECT_EQ(f.grid.GetHeaderCtrl(), &f.grid.Header());
    EXPECT_EQ(f.grid.MaxColumns(), 512);
    EXPECT_EQ(f.grid.Header().FindColumnByCaption(Gbk("数量")), 3);
    // A row and column of -1 mean that no cell is being edited; other tests wait for a negative
    // row to detect the end of an edit.
    EXPECT_EQ(f.grid.GetEditingRow(), -1);
    EXPECT_EQ(f.grid.GetEditingColumn(), -1);
}

TEST(GridListCtrl, RowsTakeTheirColoursAndSelectionIsWhiteOnBlue) {
    GridFixture f;
    EXPECT_EQ(f.Pixel(1, 1), 0xE1FFFFu) << "the list's own text background";
    EXPECT_EQ(f.grid.SetRowColors(1, RGB(255, 200, 200), RGB(128, 0, 0)), 1);
    EXPECT_EQ(f.Pixel(1, 1), 0xFFC8C8u);
    COLORREF background = 0;
    COLORREF text = 0;
    EXPECT_TRUE(f.grid.GetRowColors(1, &background, &text));
    EXPECT_EQ(background, RGB(255, 200, 200));
    EXPECT_EQ(text, RGB(128, 0, 0));
    // Row 2 was never given colours, so the lookup reports false and the row is drawn in the
    // list's own background.
    EXPECT_FALSE(f.grid.GetRowColors(2, &background, &text));
    EXPECT_EQ(f.Pixel(2, 1), 0xE1FFFFu);
    f.grid.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(f.Pixel(1, 1), 0x0000FFu) << "selected: blue whatever its colours";
    f.grid.SetItemState(1, 0, LVIS_SELECTED);
    EXPECT_EQ(f.Pixel(1, 1), 0xFFC8C8u);
    // Colours belong to the position, not to the row's data.
    f.grid.SortItemsByText(3, true);
    EXPECT_EQ(f.Pixel(1, 1), 0xFFC8C8u);
    EXPECT_EQ(f.grid.ClearRowColors(), 1);
    EXPECT_EQ(f.Pixel(1, 1), 0xE1FFFFu);
    // Null output pointers are accepted here, where the row has no colours left to report.
    EXPECT_FALSE(f.grid.GetRowColors(1, nullptr, nullptr));

    // The selected row's text is white.
    f.grid.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    Rect r;
    f.grid.GetSubItemRect(3, 1, LVIR_LABEL, r);
    const QImage shot = f.Area()->grab().toImage();
    const QPoint origin = f.grid.View()->AreaOffset();
    int white = 0;  // light text pixels on the blue
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            // The selection blue has a qGray of 255 * 5 / 32, about 39, and white has 255, so a
            // threshold of 200 counts the light cores of the glyphs and leaves out the background.
            if (qGray(shot.pixel(QPoint(x, y) - origin)) > 200) ++white;
        }
    }
    EXPECT_GT(white, 10);
}

// Locking a column suppresses the editor and the edited message, but the click still selects the
// row and the parent still gets NM_DBLCLK.
TEST(GridListCtrl, DoubleClickOnALockedColumnOpensNothing) {
    GridFixture f;
    f.grid.m_locked[1] = 1;
    f.DoubleClick(2, 1);
    EXPECT_EQ(f.grid.GetGridEdit(), nullptr);
    EXPECT_EQ(f.grid.GetEditingRow(), -1);
    EXPECT_TRUE(f.page.edited.empty());
    EXPECT_EQ(f.page.doubleClicks, std::vector<int>{2}) << "the list's own double-click still happens";
    EXPECT_EQ(f.grid.GetItemState(2, LVIS_SELECTED), LVIS_SELECTED);
}

TEST(GridListCtrl, InPlaceEditCommitsOnFocusLoss) {
    GridFixture f;
    f.DoubleClick(2, 3);
    GridEdit* edit = f.grid.GetGridEdit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetDlgCtrlID(), 0xFFFF);
    EXPECT_EQ(edit->GetParent(), &f.grid);
    EXPECT_TRUE(edit->IsWindowVisible());
    EXPECT_EQ(f.grid.GetEditingRow(), 2);
    EXPECT_EQ(f.grid.GetEditingColumn(), 3);
    EXPECT_EQ(edit->GetRow(), 2);
    EXPECT_EQ(edit->GetColumn(), 3);
    EXPECT_EQ(edit->GetWindowText(), "7");
    EXPECT_TRUE(edit->LineEdit()->hasSelectedText()) << "all of the text selected";
    ASSERT_TRUE(testutil::WaitUntil([&] { return edit->LineEdit()->hasFocus(); }));
    Rect label;
    f.grid.GetSubItemRect(2, 3, LVIR_LABEL, label);
    // The left edge moves before both comparisons, so the editor is expected to start two pixels
    // into the cell and also to be two pixels narrower than it, keeping the same right edge.
    label.left += 2;
    EXPECT_EQ(edit->GetWindowRect().left - f.grid.GetWindowRect().left, label.left);
    EXPECT_EQ(edit->GetClientRect().Width(), label.Width());
    EXPECT_EQ(f.page.doubleClicks, std::vector<int>{2});

    // Typing replaces the selected "7", so the cell becomes "42" and not "742".
    QTest::keyClicks(edit->LineEdit(), "42");
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.grid.GetEditingRow() < 0; }));
    EXPECT_EQ(f.grid.GetItemText(2, 3), "42");
    // The editor object is still used after the commit: it is hidden, not deleted, until another
    // cell is opened. After the next double-click this pointer must not be used.
    EXPECT_FALSE(edit->IsWindowVisible());
    ASSERT_EQ(f.page.edited.size(), 1u);
    EXPECT_EQ(f.page.edited[0].grid, f.grid.GetSafeHwnd());
    EXPECT_EQ(f.page.edited[0].row, 2);
    EXPECT_EQ(f.page.edited[0].column, 3);
    EXPECT_EQ(f.grid.GetEditingColumn(), -1);

    // Unchanged text still commits and tells the page; the next editor replaces the old one.
    f.DoubleClick(0, 1);
    GridEdit* second = f.grid.GetGridEdit();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWindowText(), Gbk("镀锌管"));
    ASSERT_TRUE(testutil::WaitUntil([&] { return second->LineEdit()->hasFocus(); }));
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 2; }));
    EXPECT_EQ(f.page.edited[1].row, 0);
    EXPECT_EQ(f.page.edited[1].column, 1);
    EXPECT_EQ(f.grid.GetItemText(0, 1), Gbk("镀锌管"));
}

// Return in a cell's editor ends the cell's edit as leaving the cell does (the text in the cell,
// the parent told, the focus back on the list), and goes no further: the modeless editor dialog
// around the grid, which Enter ends, stays with every typed cell; Enter on the list after it ends
// nothing either, the typed cell being unsaved input.
TEST(GridListCtrl, ReturnInAnEditorEndsTheCellEditAndNeverTheDialog) {
    EXPECT_TRUE(SkinLibrary::Load(QStringLiteral(TARNWICK_RUN_DIR "/source/Skin.rcc")));
    static const DialogTemplate editorTemplate{265, WS_POPUP, "宋体", 9, 0, 0, 360, 220, "", {}};
    struct Editor : Dialog {
        using Dialog::Dialog;
        // The dialog is the grid's parent in this test, so it has to collect the edited messages
        // itself.
        std::vector<Edited> edited;
        LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
            if (msg == WM_GRID_EDITED) {
                edited.push_back(Edited{HWND(wParam), LOWORD(uintptr_t(lParam)), HIWORD(uintptr_t(lParam))});
                return 0;
            }
            return Dialog::WindowProc(msg, wParam, lParam);
        }
    };
    const struct {
        const char* name;
        int row;
        int column;
        bool combo;
        QByteArray cell;
    } cases[] = {
        {"the edit", 2, 3, false, "742"},
        {"the choice", 1, 2, true, "DN25"},
    };
    for (const auto& c : cases) {
        Editor editor(editorTemplate);
        ASSERT_TRUE(editor.Create(nullptr));
        GridListCtrl grid;
        ASSERT_TRUE(grid.SetHeaderBitmaps("IDB_LISTHEADER_N2", "IDB_LISTHEADER_D2", "IDB_LISTHEADER_SEP2", 0));
        ASSERT_TRUE(grid.Create(WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, Rect{10, 10, 500, 280}, &editor, 1048));
        grid.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        grid.InsertColumn(1, Gbk("材料"), LVCFMT_LEFT, 140);
        grid.InsertColumn(2, Gbk("规格"), LVCFMT_CENTER, 100);
        grid.InsertColumn(3, Gbk("数量"), LVCFMT_RIGHT, 80);
        for (int i = 0; i < 3; ++i) {
            grid.InsertItem(i, QByteArray());
            grid.SetItemText(i, 2, i % 2 ? "DN20" : "DN15");
            grid.SetItemText(i, 3, QByteArray::number(i * 3 + 1));
        }
        grid.m_useCombo[2] = 1;
        grid.m_choices[2] = {"DN15", "DN20", "DN25"};
        editor.ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(editor.GetWidget());
        grid.View()->Sync();
        Rect r;
        grid.GetSubItemRect(c.row, c.column, LVIR_LABEL, r);
        const QPoint at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - grid.View()->AreaOffset();
        QWidget* area = grid.View()->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        // Keys go to the top-level window rather than to the editor widget, so Qt routes them to
        // whatever has the focus, as with real typing. That is why each branch first waits for the
        // focus.
        QWindow* window = editor.GetWidget()->windowHandle();
        if (c.combo) {
            ASSERT_NE(grid.GetGridCombo(), nullptr) << c.name;
            ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetGridCombo()->GetWidget()->hasFocus(); })) << c.name;
            QTest::keyClick(window, Qt::Key_Down);
        } else {
            ASSERT_NE(grid.GetGridEdit(), nullptr) << c.name;
            ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetGridEdit()->LineEdit()->hasFocus(); })) << c.name;
            // End drops the initial selection and puts the caret after the "7"; without it the
            // digits would replace the old text.
            QTest::keyClick(window, Qt::Key_End);
            for (const char digit : {'4', '2'}) QTest::keyClick(window, digit);
        }
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(editor.IsWindowVisible()) << c.name;
        ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; })) << c.name;
        EXPECT_EQ(grid.GetItemText(c.row, c.column), c.cell) << c.name;
        ASSERT_EQ(editor.edited.size(), 1u) << c.name;
        EXPECT_EQ(editor.edited[0].row, c.row) << c.name;
        EXPECT_EQ(editor.edited[0].column, c.column) << c.name;
        // With the focus back on the list, the second Return below reaches the grid and not the
        // closed editor.
        EXPECT_EQ(Wnd::GetFocus(), &grid) << c.name;
        EXPECT_TRUE(editor.HoldsUnsavedInput()) << c.name;
        QTest::keyClick(window, Qt::Key_Return);
        EXPECT_TRUE(editor.IsWindowVisible()) << c.name;
        EXPECT_EQ(grid.GetItemText(c.row, c.column), c.cell) << c.name;
        // The child window goes before its parent, and the next case starts with a fresh pair.
        grid.DestroyWindow();
        editor.DestroyWindow();
    }
}

TEST(GridListCtrl, InPlaceChoiceStartsAtTheCellText) {
    GridFixture f;
    // The switch and the choices are both indexed by column, so each row of column 2 now opens a
    // combo box instead of an edit.
    f.grid.m_useCombo[2] = 1;
    f.grid.m_choices[2] = {"DN15", "DN20", "DN25"};
    f.DoubleClick(1, 2);
    GridComboBox* combo = f.grid.GetGridCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(f.grid.GetGridEdit(), nullptr);
    EXPECT_EQ(combo->GetDlgCtrlID(), 0xFFFF);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetCurSel(), 1) << "DN20 is the cell's text";
    EXPECT_GE(combo->GetDroppedHeight(), GridListCtrl::kDropHeight) << "the 300-pixel list below the box";
    EXPECT_LT(combo->GetClientRect().Height(), 40) << "the box itself is one line high";
    Rect label;
    f.grid.GetSubItemRect(1, 2, LVIR_LABEL, label);
    // The box sits two pixels right of the label's left edge and four pixels above its top.
    EXPECT_EQ(combo->GetWindowRect().left - f.grid.GetWindowRect().left, label.left + 2);
    EXPECT_EQ(combo->GetWindowRect().top - f.grid.GetWindowRect().top, label.top - 4);
    ASSERT_TRUE(testutil::WaitUntil([&] { return combo->GetWidget()->hasFocus(); }));
    combo->SetCurSel(2);
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 1; }));
    EXPECT_EQ(f.grid.GetItemText(1, 2), "DN25");
    EXPECT_FALSE(combo->IsWindowVisible());
    EXPECT_EQ(f.page.edited[0].column, 2);

    // A text that is not a choice opens at the first choice, and leaving writes it.
    f.grid.SetItemText(3, 2, "other");
    f.DoubleClick(3, 2);
    // Fetched again because opening another cell may replace the combo object, which would leave
    // the earlier pointer dangling.
    combo = f.grid.GetGridCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCurSel(), 0);
    ASSERT_TRUE(testutil::WaitUntil([&] { return combo->GetWidget()->hasFocus(); }));
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 2; }));
    // Opening and leaving such a cell is enough to change it: "other" becomes "DN15" with no
    // choice made by the user.
    EXPECT_EQ(f.grid.GetItemText(3, 2), "DN15");
}

TEST(GridListCtrl, EmptyChoicesWriteAnEmptyText) {
    GridFixture f;
    // Any non-zero value turns the combo on, not just 1. No choices are set for this column, so
    // the list is empty and the selection is CB_ERR.
    f.grid.m_useCombo[1] = 7;
    f.DoubleClick(4, 1);
    GridComboBox* combo = f.grid.GetGridCombo();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 0);
    EXPECT_EQ(combo->GetCurSel(), CB_ERR);
    ASSERT_TRUE(testutil::WaitUntil([&] { return combo->GetWidget()->hasFocus(); }));
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 1; }));
    // The cell held a name before. With nothing selected the commit still runs, clears the text
    // and tells the parent.
    EXPECT_EQ(f.grid.GetItemText(4, 1), QByteArray());
    EXPECT_EQ(f.page.edited[0].row, 4);
}

TEST(GridListCtrl, DoubleClickOutsideRowsReturnsToIdle) {
    GridFixture f;
    f.DoubleClick(1, 1);
    ASSERT_NE(f.grid.GetGridEdit(), nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.grid.GetGridEdit()->LineEdit()->hasFocus(); }));
    // Below the rows: the press takes the focus (commit), the double-click opens nothing.
    const QPoint below(60, f.Area()->height() - 4);
    QTest::mousePress(f.Area(), Qt::LeftButton, {}, below);
    QTest::mouseRelease(f.Area(), Qt::LeftButton, {}, below);
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 1; }));
    // The double-click that opened the editor was recorded too, so the list is emptied to make the
    // later check cover only the click below the rows.
    f.page.doubleClicks.clear();
    QTest::mouseDClick(f.Area(), Qt::LeftButton, {}, below);
    EXPECT_EQ(f.grid.GetEditingRow(), -1);
    EXPECT_EQ(f.grid.GetEditingColumn(), -1);
    EXPECT_TRUE(f.page.doubleClicks.empty()) << "not passed on to the list";
    EXPECT_EQ(f.page.edited.size(), 1u);
    EXPECT_FALSE(f.grid.GetGridEdit()->IsWindowVisible());
}

// The per-column tables have 512 entries, so 511 is the last column that can be edited, and a
// double-click on column 513 must leave the cell alone.
TEST(GridListCtrl, ColumnsBeyondTheTablesAreNotEdited) {
    GridFixture f;
    // Columns 4 to 511 get no width, so the two beyond the limit stay on screen: the first four
    // take 20 + 140 + 100 + 80 = 340 pixels, which puts column 513 at 370 to 400 in a grid 500
    // wide.
    for (int c = 4; c < 514; ++c) f.grid.InsertColumn(c, "", LVCFMT_LEFT, c < 512 ? 0 : 30);
    f.grid.SetItemText(0, 513, "far");
    f.grid.View()->Sync();
    f.DoubleClick(0, 513);
    EXPECT_EQ(f.grid.GetGridEdit(), nullptr);
    EXPECT_EQ(f.grid.GetEditingRow(), -1);
    EXPECT_EQ(f.grid.GetItemText(0, 513), "far");
}

TEST(GridListCtrl, CommitAfterTheRowsChangedIsHarmless) {
    GridFixture f;
    // The rows vanish inside the parent's handler, so the grid must not count on any row still
    // existing once it has sent the message.
    f.page.onEdited = [&](const Edited&) { f.grid.DeleteAllItems(); };
    f.DoubleClick(4, 3);
    ASSERT_NE(f.grid.GetGridEdit(), nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.grid.GetGridEdit()->LineEdit()->hasFocus(); }));
    // Four rows remain, 0 to 3, so the edit of row 4 commits to an index past the end. The parent
    // is still told, exactly once, and the grid returns to idle.
    f.grid.DeleteItem(4);  // the row goes while its cell is being edited
    f.other.SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return f.page.edited.size() == 1; }));
    EXPECT_EQ(f.grid.GetItemCount(), 0);
    EXPECT_EQ(f.grid.GetEditingRow(), -1);
}

TEST(GridListCtrl, GridInEditScreenshot) {
    GridFixture f;
    f.grid.SetRowColors(0, RGB(255, 236, 200), RGB(120, 60, 0));
    f.grid.SetItemState(3, LVIS_SELECTED, LVIS_SELECTED);
    f.DoubleClick(1, 1);
    ASSERT_NE(f.grid.GetGridEdit(), nullptr);
    // The keys are sent straight to the line edit, so this test needs no wait for the focus.
    QTest::keyClicks(f.grid.GetGridEdit()->LineEdit(), "PE");
    const QImage shot = f.page.GetWidget()->grab().toImage();
    // Only the saving is checked; the picture is left in the artefact directory for a person to
    // look at and is not compared with anything.
    ASSERT_TRUE(shot.save(testutil::ArtefactDir() + "/grid_edit.png"));
}
