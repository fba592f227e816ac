// The salary standard editor, opened from the salary settings page on 管理岗标准 against the
// sample data: its opening chain, the add and remove runs one request at a time, the in-place
// edits of operator and operand, a screenshot, and the close button's strip missing.
#include "CodeTableFixture.h"

#include "GridEdit.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "RSDA_SalaryStdEdit.h"
#include "SkinDialog.h"
#include "SkinLibrary.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace codes_test;
using testutil::U32;
using testutil::WaitUntil;

namespace {

using EditorBody = std::function<void(RSDA_SalaryStdEdit&)>;

// Runs the salary standard editor as the salary page opens it. WithEditor shows the page, selects
// a standard and clicks 修改; a hook called while the editor is open hands it to the test's body and
// closes it afterwards. The helpers act on the editor as a user would and wait for its answers,
// and the tests then compare the request codes and parameters recorded since a mark.
class SalaryStdEditTest : public CodeTableTest {
protected:
    // Opens the editor on the standard in row `row` of the standards list (-1: none selected),
    // runs `body` once its opening chain is answered, then closes it.
    void WithEditor(int row, const EditorBody& body) {
        // The page is shown anew for each call, so a test may call this in a loop, as the grid
        // edit cases do.
        page = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
        ASSERT_NE(page, nullptr);
        if (row >= 0) ClickRow(page->List(RSDA_SalarySet::kStandards), row);
        // A failed ASSERT in the hook returns from the lambda alone, and an editor that did not
        // open would run no check at all. This flag makes both cases fail the test.
        bool ran = false;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* editor = dynamic_cast<RSDA_SalaryStdEdit*>(&d);
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(WaitUntil([editor] { return !editor->Waiting(); }));
            // A fatal assertion inside `body` ends the body only, so the close command below still
            // goes out and the click on the page can return.
            body(*editor);
            ran = true;
            editor->SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_SalaryStdEdit::IDC_CLOSE, BN_CLICKED), 0);
        });
        Click(*page, RSDA_SalarySet::IDC_MODIFY_STD);
        EXPECT_TRUE(ran);
    }
    // Sends the button's click notification straight to the dialog and does not wait for an
    // answer. A test can therefore look at the state between request and reply, or press again
    // while one is awaited; the others call Settle next.
    static void Press(RSDA_SalaryStdEdit& editor, int id) {
        editor.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    }
    // Chooses the component and presses 刷新; waits for the items.
    static void ShowComponent(RSDA_SalaryStdEdit& editor, int index) {
        // `index` is the place in the combo, not the component's id: index 1 makes 刷新 ask for "2"
        // in the opening test.
        editor.Components().SetCurSel(index);
        Press(editor, RSDA_SalaryStdEdit::IDC_REFRESH);
        ASSERT_TRUE(WaitUntil([&editor] { return !editor.Waiting(); }));
    }
    static void SelectRows(ListCtrl& list, std::initializer_list<int> rows) {
        // Setting the selected state on a row of a multiple-selection list leaves the other rows
        // selected, so old selections are cleared first. Otherwise a second call would add to the
        // first one's rows.
        for (int r = 0; r < list.GetItemCount(); ++r) list.SetItemState(r, 0, LVIS_SELECTED);
        for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Waits until the editor's run has no request left.
    static void Settle(RSDA_SalaryStdEdit& editor) {
        // One wait covers a whole run, because the editor counts as waiting from the first request
        // to the last reply: three adds and their reload need a single Settle. With nothing
        // awaited it returns at once.
        ASSERT_TRUE(WaitUntil([&editor] { return !editor.Waiting(); }));
    }
    static QPoint CellCentre(GridListCtrl& grid, int row, int column) {
        Rect cell;
        grid.GetSubItemRect(row, column, LVIR_LABEL, cell);
        // The cell's rectangle is in the list's coordinates, while the mouse events go to the
        // view's viewport; subtracting AreaOffset turns one into the other. A cell from 10 to 54
        // has its centre at 32 before that shift.
        return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) - grid.View()->AreaOffset();
    }
    static void DoubleClickCell(GridListCtrl& grid, int row, int column) {
        const QPoint at = CellCentre(grid, row, column);
        // A plain click comes before the double-click, as from a real mouse, so whatever the grid
        // does on a first click has happened by then.
        QTest::mousePress(grid.View()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid.View()->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.View()->viewport(), Qt::LeftButton, {}, at);
    }
    // A user's in-place edit: the double-click opens the field, the text is typed into it and
    // the focus moves on, which commits it.
    static void EditCell(Wnd& dialog, GridListCtrl& grid, int row, int column, const QString& text) {
        // Narrow columns, so that every cell is in view.
        for (int c = 1; c < grid.GetColumnCount(); ++c) grid.SetColumnWidth(c, 44);
        DoubleClickCell(grid, row, column);
        // These checks come before the typing because GetGridEdit is dereferenced next, and
        // because a click that hit a neighbouring cell would edit the wrong value.
        ASSERT_EQ(grid.GetEditingRow(), row);
        ASSERT_EQ(grid.GetEditingColumn(), column);
        ASSERT_NE(grid.GetGridEdit(), nullptr);
        grid.GetGridEdit()->SetWindowText(Gbk(text));
        // The remark field serves only as another place for the focus; its text does not change,
        // and a changed remark sends nothing by itself.
        dialog.GetDlgItem(RSDA_SalaryStdEdit::IDC_REMARK)->SetFocus();
        QApplication::processEvents();
        ASSERT_EQ(grid.GetEditingRow(), -1) << "committed";
    }
    static QStringList Column(ListCtrl& list, int column) {
        QStringList cells;
        for (int r = 0; r < list.GetItemCount(); ++r) cells << list.GetItemTextW(r, column);
        return cells;
    }

    RSDA_SalarySet* page = nullptr;
};

}  // namespace

TEST_F(SalaryStdEditTest, OpeningLoadsTheComponentsThenTheStandardsRows) {
    // Taken before the page is shown, so the recorded codes include the page's own loads. That is
    // why only the last two codes are compared below.
    const int mark = Mark();
    WithEditor(0, [&](RSDA_SalaryStdEdit& editor) {
        EXPECT_EQ(editor.GetTemplateId(), 312);
        EXPECT_EQ(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->GetWindowTextW(), QStringLiteral("管理岗标准"));
        EXPECT_FALSE(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->IsWindowEnabled());
        EXPECT_EQ(editor.Components().GetCount(), 3);
        EXPECT_EQ(editor.Components().GetCurSel(), 0);
        EXPECT_EQ(editor.Grid().GetItemCount(), 3);
        EXPECT_EQ(editor.Items().GetItemCount(), 0) << "until 刷新";
        // After the page's own loads: the components, then the standard's rows by its name.
        EXPECT_EQ(CodesSince(mark).mid(CodesSince(mark).size() - 2), (QList<uint32_t>{63814, 63824}));
        const QList<ParsedRequest> components = RequestsSince(mark, 63814);
        ASSERT_EQ(components.size(), 1);
        // Compared byte for byte, as six 32-bit values: the leading 2, the editor's window handle
        // cut to 32 bits, two zeros, the code 63814 and 10001. A request without parameters ends
        // there.
        EXPECT_EQ(components[0].block, U32(2) + U32(uint32_t(editor.GetSafeHwnd())) + U32(0) + U32(0) + U32(63814) + U32(10001));
        RequestBlock load(2, editor.GetSafeHwnd(), 63824);
        // The quotes are part of the parameter itself, and the name goes out in GBK, so the
        // expected block is built from the same bytes.
        load.AddParam(Gbk("'管理岗标准'"));
        ASSERT_EQ(RequestsSince(mark, 63824).size(), 1);
        EXPECT_EQ(RequestsSince(mark, 63824)[0].block, load.Bytes());
        // 刷新: the chosen component's items, "%d" of its id.
        const int from = Mark();
        ShowComponent(editor, 1);
        EXPECT_EQ(Params(from, 63764), (QList<QStringList>{{"2"}}));
        EXPECT_EQ(Column(editor.Items(), 1), (QStringList{"夜班津贴", "高温补贴"}));
        // Several items can be chosen for one run of adds, but the grid gives only one row to
        // remove at a time.
        EXPECT_FALSE(editor.Items().GetStyle() & LVS_SINGLESEL);
        EXPECT_TRUE(editor.Grid().GetStyle() & LVS_SINGLESEL);
        // The remark alone sends nothing.
        editor.SetDlgItemText(RSDA_SalaryStdEdit::IDC_REMARK, Gbk("新备注"));
        // That nothing is sent cannot be waited for. A few rounds of event handling give a stray
        // request the chance to show up before the codes are compared.
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{63764}));
    });
}

TEST_F(SalaryStdEditTest, AddsGoOneAfterTheOtherAndAReloadEndsTheRun) {
    // Three items are needed to see a run of more than two requests. The handler must be in place
    // before 刷新 is pressed, as the list is filled from that answer.
    client.Server().SetHandler(63764, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "薪酬名称"}, {{"11", "岗位工资"}, {"12", "薪级工资"}, {"21", "夜班津贴"}}));
    });
    WithEditor(-1, [&](RSDA_SalaryStdEdit& editor) {
        ShowComponent(editor, 0);
        // A name with blanks around it goes without them, and is shown so.
        editor.SetDlgItemText(RSDA_SalaryStdEdit::IDC_NAME, Gbk("  新标准 "));
        editor.SetDlgItemText(RSDA_SalaryStdEdit::IDC_REMARK, Gbk("试行"));
        SelectRows(editor.Items(), {0, 1, 2});
        const int mark = Mark();
        Press(editor, RSDA_SalaryStdEdit::IDC_ADD);
        // Checked before Settle on purpose: the name is locked as the run starts, not when an
        // answer comes, so the items of one run cannot go to different standards.
        EXPECT_FALSE(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->IsWindowEnabled()) << "from the first add on";
        Settle(editor);
        EXPECT_EQ(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->GetWindowTextW(), QStringLiteral("新标准"));
        // One request per selected item in list order, then a single reload for the whole run
        // rather than one after each add.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63774, 63774, 63774, 63824}));
        EXPECT_EQ(Params(mark, 63774), (QList<QStringList>{{"11", "'新标准'", "'试行'", "10001", "1"},
                                                           {"12", "'新标准'", "'试行'", "10001", "1"},
                                                           {"21", "'新标准'", "'试行'", "10001", "1"}}));
        EXPECT_EQ(Params(mark, 63824), (QList<QStringList>{{"'新标准'"}}));
        for (const ParsedRequest& r : RequestsSince(mark)) EXPECT_EQ(r.kind, 2u);
    });
}

TEST_F(SalaryStdEditTest, ARefusedItemStopsTheRunWithoutReload) {
    client.Server().SetHandler(63764, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "薪酬名称"}, {{"11", "岗位工资"}, {"31", "月度绩效"}, {"12", "薪级工资"}}));
    });
    WithEditor(0, [&](RSDA_SalaryStdEdit& editor) {
        ShowComponent(editor, 0);
        SelectRows(editor.Items(), {0, 1, 2});
        MessageBoxHook boxes;
        const int mark = Mark();
        Press(editor, RSDA_SalaryStdEdit::IDC_ADD);
        Settle(editor);
        // Item 11 is accepted, 31 is refused, and so 12 stays unsent. The refusal also skips the
        // 63824 that ends a complete run.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63774, 63774})) << "the third not sent, no reload";
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该薪酬已在标准中!"));
        EXPECT_EQ(editor.Grid().GetItemCount(), 3);

        // << removes the selected row; a refused one stops there too.
        int from = Mark();
        SelectRows(editor.Grid(), {1});
        Press(editor, RSDA_SalaryStdEdit::IDC_REMOVE);
        Settle(editor);
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{63779, 63824}));
        // The row is removed by its id: row 1 of the sample standard has 102, between 101 and 103.
        EXPECT_EQ(Params(from, 63779), (QList<QStringList>{{"102", "10001", "1"}}));
        from = Mark();
        SelectRows(editor.Grid(), {0});
        Press(editor, RSDA_SalaryStdEdit::IDC_REMOVE);
        Settle(editor);
        // Only the removal itself is sent; the 63824 that followed the accepted one above is
        // absent after a refusal.
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{63779}));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  岗位工资不能移除!"));
    });
}

TEST_F(SalaryStdEditTest, WhileAnAnswerIsAwaitedNothingMoreIsSent) {
    WithEditor(0, [&](RSDA_SalaryStdEdit& editor) {
        ShowComponent(editor, 0);
        // Set after ShowComponent and for the add code only, so the editor opens and fills
        // normally and then hangs on its first add.
        client.Server().SetHandler(63774, [](const ParsedRequest&) { return DevReply::NoReply(); });
        SelectRows(editor.Items(), {0, 1});
        const int mark = Mark();
        Press(editor, RSDA_SalaryStdEdit::IDC_ADD);
        // Keeps the client and the request, so that the test can answer this very request later,
        // at a moment of its choosing.
        const auto held = client.Server().WaitForRequest(63774, 5000, mark);
        ASSERT_TRUE(held);
        EXPECT_TRUE(editor.Waiting());
        // A second >>, 刷新 and << go nowhere; a double-click opens no editor.
        Press(editor, RSDA_SalaryStdEdit::IDC_ADD);
        Press(editor, RSDA_SalaryStdEdit::IDC_REFRESH);
        SelectRows(editor.Grid(), {0});
        Press(editor, RSDA_SalaryStdEdit::IDC_REMOVE);
        GridListCtrl& grid = editor.Grid();
        DoubleClickCell(grid, 0, RSDA_SalaryStdEdit::kOperatorColumn);
        EXPECT_EQ(grid.GetEditingRow(), -1);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63774}));

        // The answer comes: the run goes on with the second item, then the reload.
        client.Server().ClearHandler(63774);
        ASSERT_TRUE(client.Server().SendReply(held->client, *held->request, DevReply::Of(Answer("提示", "  添加成功!"))));
        Settle(editor);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63774, 63774, 63824}));
        // The second add carries id 12, the second selected item: the presses made during the wait
        // neither restarted the run nor changed its items.
        EXPECT_EQ(Params(mark, 63774)[1][0], QStringLiteral("12"));
        // Idle again: the operator column opens its editor. A commit that arrives once another
        // request is awaited is not sent.
        DoubleClickCell(grid, 0, RSDA_SalaryStdEdit::kOperatorColumn);
        ASSERT_EQ(grid.GetEditingRow(), 0);
        client.Server().SetHandler(63764, [](const ParsedRequest&) { return DevReply::NoReply(); });
        const int refresh = Mark();
        Press(editor, RSDA_SalaryStdEdit::IDC_REFRESH);
        const auto heldItems = client.Server().WaitForRequest(63764, 5000, refresh);
        ASSERT_TRUE(heldItems);
        // Calls the commit directly to stand for one that arrives late, after 刷新 has gone out. Had
        // it been accepted, a 63904 would follow the 63764.
        grid.CommitEdit("*", 0, RSDA_SalaryStdEdit::kOperatorColumn);
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        EXPECT_EQ(CodesSince(refresh), (QList<uint32_t>{63764}));
        client.Server().ClearHandler(63764);
        // The held request must still be answered, or Settle would time out and the editor would
        // be closed in the middle of a wait.
        ASSERT_TRUE(client.Server().SendReply(heldItems->client, *heldItems->request,
                                              DevReply::Of(Rows({"id", "薪酬名称"}, {{"11", "岗位工资"}}))));
        Settle(editor);
    });
}

TEST_F(SalaryStdEditTest, GridEditsSaveTheirRowAsTheOperatorAndOperandAllow) {
    // Rows 0 to 2 start as "+" 1.0000, "*" 工龄 and "/" 12.0000. Typing "3" in row 0 gives 3.0000
    // and text gives 0.0000, while the two seniority words stay as words. Typing 0 in row 2 would
    // divide by zero: the operator is emptied, the operand stays "0" and nothing is sent.
    const struct {
        const char* what;
        int row;
        int column;
        const char* typed;
        const char* op;       // the operator cell afterwards
        const char* operand;  // the operand cell afterwards
        QStringList sent;     // empty: nothing sent
    } cases[] = {
        {"an operator with blanks", 0, 3, " * ", "*", "1.0000", {"101", "'*'", "'1.0000'", "10001", "1"}},
        {"an operator that is a letter", 0, 3, "x", "", "1.0000", {}},
        {"a number operand", 0, 4, "3", "+", "3.0000", {"101", "'+'", "'3.0000'", "10001", "1"}},
        {"a text operand", 0, 4, "abc", "+", "0.0000", {"101", "'+'", "'0.0000'", "10001", "1"}},
        {"the company seniority with blanks", 0, 4, " 本企业工龄 ", "+", "本企业工龄", {"101", "'+'", "'本企业工龄'", "10001", "1"}},
        {"a division by zero", 2, 4, "0", "", "0", {}},
        {"a division by seniority", 2, 4, "工龄", "/", "工龄", {"103", "'/'", "'工龄'", "10001", "1"}},
        {"an unchanged commit", 1, 3, "*", "*", "工龄", {"102", "'*'", "'工龄'", "10001", "1"}},
        {"a refused operator", 1, 3, "-", "-", "工龄", {"102", "'-'", "'工龄'", "10001", "1"}},
        {"a column of the server's", 0, 7, "x", "+", "1.0000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case opens the editor again and counts on the sample rows being unchanged: the
        // first case saves "*" for row 0, and the third expects "+" there. A server that kept the
        // saves would break the later cases.
        WithEditor(0, [&](RSDA_SalaryStdEdit& editor) {
            GridListCtrl& grid = editor.Grid();
            ASSERT_GT(grid.GetColumnCount(), 7);
            MessageBoxHook boxes;
            const int mark = Mark();
            EditCell(editor, grid, c.row, c.column, QString::fromUtf8(c.typed));
            // The cells as normalised (a column of the server's keeps what was typed).
            EXPECT_EQ(grid.GetItemTextW(c.row, 3), QString::fromUtf8(c.op));
            // Both cells are read before the answer is awaited, because the reload after a save
            // fills the grid again from the server's rows.
            EXPECT_EQ(grid.GetItemTextW(c.row, 4), QString::fromUtf8(c.operand));
            if (c.column == 7) EXPECT_EQ(grid.GetItemTextW(c.row, 7), QString::fromUtf8(c.typed));
            if (c.sent.isEmpty()) {
                EXPECT_FALSE(editor.Waiting());
                for (int i = 0; i < 5; ++i) QApplication::processEvents();
                EXPECT_TRUE(RequestsSince(mark).isEmpty());
                // Leaves only the lambda: the editor is closed and the loop goes on with the next
                // case.
                return;
            }
            // The row saved, then the grid reloaded, a refused save too.
            Settle(editor);
            EXPECT_EQ(Params(mark, 63904), (QList<QStringList>{c.sent}));
            EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63904, 63824}));
            // Of the operators in the table only "-" is refused by the server, so only that case
            // brings up a message box.
            EXPECT_EQ(boxes.Count(), QString::fromUtf8(c.op) == "-" ? 1 : 0);
        });
    }
}

TEST_F(SalaryStdEditTest, LockedColumnsOpenNoEditorAndTheScreenshotShowsTheStandard) {
    client.MainWnd().MoveWindow(0, 0, 1280, 860, TRUE);
    WithEditor(0, [&](RSDA_SalaryStdEdit& editor) {
        ShowComponent(editor, 0);
        SelectRows(editor.Items(), {1});
        GridListCtrl& grid = editor.Grid();
        // The columns left out are the operator (3), the operand (4) and the server's column 7,
        // which the edit cases above do open.
        for (int column : {0, 1, 2, 5, 6}) {
            DoubleClickCell(grid, 1, column);
            EXPECT_EQ(grid.GetEditingRow(), -1) << column;
        }
        QApplication::processEvents();
        const QImage shot = editor.GetWidget()->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hrcodes_salary_std_edit.png")));
        // The standard's name, disabled; its rows with operators and four-decimal operands.
        EXPECT_EQ(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->GetWindowTextW(), QStringLiteral("管理岗标准"));
        EXPECT_FALSE(editor.GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->IsWindowEnabled());
        EXPECT_EQ(Column(grid, 1), (QStringList{"岗位工资", "薪级工资", "月度绩效"}));
        EXPECT_EQ(Column(grid, 3), (QStringList{"+", "*", "/"}));
        EXPECT_EQ(Column(grid, 4), (QStringList{"1.0000", "工龄", "12.0000"}));
        Rect last;
        ASSERT_TRUE(grid.GetItemRect(2, &last, LVIR_BOUNDS));
        // The last row must end inside the grid's client area, so that the picture shows the three
        // rows whole.
        EXPECT_LE(last.bottom, grid.GetClientRect().bottom);
        // The chosen component's items on the left, the component in the combo.
        EXPECT_EQ(FromGbk(editor.Components().GetLBText(editor.Components().GetCurSel())), QStringLiteral("基本工资"));
        EXPECT_EQ(Column(editor.Items(), 1), (QStringList{"岗位工资", "薪级工资"}));
        const Rect items = SkinDialog::ChildRect(editor, RSDA_SalaryStdEdit::IDC_ITEMS);
        const Rect gridRect = SkinDialog::ChildRect(editor, RSDA_SalaryStdEdit::IDC_GRID);
        EXPECT_LT(items.right, gridRect.left);
        // The name and remark outlined in grey.
        const Rect name = SkinDialog::ChildRect(editor, RSDA_SalaryStdEdit::IDC_NAME);
        // Samples the pixel just left of the field, at half its height: for a field at left 100,
        // top 40 and 20 high, that is (99, 50). The dialog's coordinates match those of the
        // picture only at a device pixel ratio of 1.
        EXPECT_EQ(QColor(shot.pixel(name.left - 1, name.top + name.Height() / 2)), QColor(0xAA, 0xAA, 0xAA));
    });
}

TEST_F(SalaryStdEditTest, WithoutItsCloseButtonStripTheEditorEndsBeforeItAsks) {
    // WithEditor does not fit here, since it expects an editor that lives long enough to have its
    // opening chain answered.
    auto* salary = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
    ASSERT_NE(salary, nullptr);
    // Taken away only after the page is shown, so the page itself opens with its skin complete.
    // The strip stays missing until the end of the test, which covers the opening of the editor.
    SkinLibrary::ScopedMissing skin({"IDB_BTN_DLG_SIMPLE"});
    const int mark = Mark();
    Click(*salary, RSDA_SalarySet::IDC_MODIFY_STD);
    ASSERT_TRUE(WaitIdle());
    // Only the page's reload after the editor.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63754, 66524}));
}
