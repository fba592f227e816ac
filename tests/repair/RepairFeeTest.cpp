// The repair categories, the repair-fee registration and charging pages and their dialogs
// against the stand-in server: the category grid with its colours and saves, the fee list with
// its chosen row, and the dialogs' requests, answers and lifetime.
#include "RepairFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "GridEdit.h"
#include "GridListCtrl.h"
#include "ListView.h"
#include "MainLink.h"
#include "WX_RepairChargeDlg.h"
#include "WX_RepairChargeList.h"
#include "WX_RepairKinds.h"
#include "WX_RepairRegDlg.h"
#include "WX_RepairRegList.h"
#include "SqlLiteral.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace repair_test;

namespace {

using Kinds = WX_RepairKinds;
using RegList = WX_RepairRegList;
using ChargeList = WX_RepairChargeList;

// Exercises three list pages and the two dialogs opened from them, for registering a fee and for
// charging one. A page remembers a chosen row by index, which outlasts a refill, and its actions
// read that row. A dialog sends its save under its own window handle; once the answer has come,
// the page lists the fees again under its handle, and the dialog hides if the save was accepted. A
// hidden dialog still belongs to its page, so a test may read it until the next one is opened. The
// helpers press buttons, read row colours, double-click cells and build the expected category
// request.
class RepairFeeTest : public RepairTest {
protected:
    void PressFee(Wnd& wnd, int id) {
        Click(wnd, id);
        WaitIdle();
    }
    // The colours of each row: 'x' for red on yellow, '-' for none.
    static QString Colours(GridListCtrl& grid) {
        QString marks;
        for (int r = 0; r < grid.GetItemCount(); ++r) {
            COLORREF bg = 0, text = 0;
            if (!grid.GetRowColors(r, &bg, &text)) marks += '-';
            else marks += (bg == Kinds::kInvalidBackground && text == Kinds::kInvalidText) ? 'x' : '?';
        }
        return marks;
    }
    // A user's double-click on a cell: a click, then the double-click.
    static void DoubleClickCell(ListCtrl& list, int row, int column) {
        Rect r;
        list.GetSubItemRect(row, column, LVIR_LABEL, r);
        // The cell's rectangle is given in list coordinates, while mouse events on the viewport
        // need its own, so the offset between the two is taken off the centre of the cell.
        const QPoint at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - list.View()->AreaOffset();
        QWidget* area = list.View()->viewport();
        QTest::mousePress(area, Qt::LeftButton, {}, at);
        QTest::mouseRelease(area, Qt::LeftButton, {}, at);
        QTest::mouseDClick(area, Qt::LeftButton, {}, at);
        // Handles only what is queued at the moment; a test that needs the server's answer still
        // has to call WaitIdle.
        QApplication::processEvents();
    }
    // The name goes in as given, so the caller passes it already quoted and escaped. The last
    // parameter tells the uses apart: "1" adds a category, "2" switches its validity and "0" saves
    // an edited name.
    RequestBlock KindBlock(Kinds& page, const QByteArray& id, const QByteArray& name, const char* flag, const char* action) {
        RequestBlock b(1, page.GetSafeHwnd(), Kinds::MSG_SAVE_KIND);
        b.AddParam(id).AddParam(name).AddParam(flag).AddParam(action);
        return b;
    }
};

}  // namespace

// --- categories -----------------------------------------------------------------------------------

TEST_F(RepairFeeTest, CategoriesListCodeOnlyAndInvalidRowsAreRedOnYellow) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    Kinds* page = ShowPage<Kinds>(Kinds::kFunctionId);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock::CodeOnly(1, page->GetSafeHwnd(), 11064).Bytes());
    GridListCtrl& grid = page->Grid();
    ASSERT_EQ(grid.GetItemCount(), 4);
    EXPECT_EQ(Colours(grid), QStringLiteral("--x-"));
    EXPECT_EQ(grid.GetTextBkColor(), COLORREF(0x00E100));
    // Columns with a lock above zero can't be edited in place. Column 2, the name, is the one
    // checked to be free.
    for (int c : {0, 1, 3}) EXPECT_GT(grid.m_locked[size_t(c)], 0) << c;
    EXPECT_EQ(grid.m_locked[2], 0);

    // The next listing: the third row valid now, the first invalid.
    client.Server().SetHandler(11064, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "编号", "维修类别", "创建人", "标志"});
        t.AddRow({"1", "01", "换表", "张明", "无效"}).AddRow({"3", "03", "闸门更换", "王芳", "有效"});
        return DevReply::Of(t);
    });
    Navigate(Kinds::kFunctionId);
    EXPECT_EQ(Colours(grid), QStringLiteral("x-"));
}

TEST_F(RepairFeeTest, AddTwiceAndSwitchValidityByTheFlagsText) {
    Kinds* page = ShowPage<Kinds>(Kinds::kFunctionId);
    ASSERT_NE(page, nullptr);
    int mark = Mark();
    PressFee(*page, Kinds::IDC_ADD);
    PressFee(*page, Kinds::IDC_ADD);
    const QList<ParsedRequest> added = RequestsSince(mark);
    // Two adds with a listing after each: the adds stand at 0 and 2, the listings at 1 and 3.
    ASSERT_EQ(added.size(), 4);
    // A new category has no id yet and goes as -1, with a fixed name and marked valid.
    const RequestBlock add = KindBlock(*page, "-1", "'" + Gbk("新增类别") + "'", "1", "1");
    for (int i : {0, 2}) EXPECT_EQ(added[i].block, add.Bytes()) << i;
    for (int i : {1, 3}) EXPECT_EQ(added[i].code, 11064u) << i;

    // Nothing chosen yet: 删除 sends nothing.
    mark = Mark();
    Click(*page, Kinds::IDC_DELETE);
    EXPECT_TRUE(SentNothingSince(mark));

    // Covers both known flags, an unknown one, and 有效 with a trailing blank, together with a name
    // that holds a quote and a name that is too long.
    client.Server().SetHandler(11064, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "编号", "维修类别", "创建人", "标志"});
        t.AddRow({"1", "01", "换表", "张明", "有效"}).AddRow({"3", "03", "闸门更换", "王芳", "无效"});
        t.AddRow({"5", "05", "it's", "王芳", "停用"}).AddRow({"6", "06", QString(30, QChar(0x6C34)), "王芳", "有效 "});
        return DevReply::Of(t);
    });
    Navigate(Kinds::kFunctionId);
    // 删除 switches the flag and doesn't remove the row: the exact text 有效 sends 0, and any other
    // text in the table sends 1. The long name has 30 characters of two bytes in GBK, 60 bytes in
    // all, of which the first 48 are sent, that is 24 whole characters.
    const struct {
        int row;
        QByteArray id;
        QByteArray name;
        const char* flag;
    } rows[] = {
        {0, "1", "'" + Gbk("换表") + "'", "0"},
        {1, "3", "'" + Gbk("闸门更换") + "'", "1"},
        {2, "5", "'it''s'", "1"},
        {3, "6", "'" + Gbk(QString(24, QChar(0x6C34))) + "'", "1"},  // cut at 48 bytes; "有效 " is not 有效
    };
    for (const auto& r : rows) {
        ClickRow(page->Grid(), r.row);
        WaitIdle();
        // The mark stands in column 0 of the chosen row, and has to be there before 删除 for the
        // check after the refill to mean anything.
        EXPECT_EQ(page->Grid().GetItemText(r.row, 0), QByteArray(">"));
        mark = Mark();
        PressFee(*page, Kinds::IDC_DELETE);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 2) << r.row;
        EXPECT_EQ(sent[0].block, KindBlock(*page, r.id, r.name, r.flag, "2").Bytes()) << r.row;
        EXPECT_EQ(sent[1].code, 11064u);
        // The refill takes the mark away; the index stays.
        EXPECT_EQ(page->Grid().GetItemText(r.row, 0), QByteArray());
        EXPECT_EQ(page->ChosenRow(), r.row);
    }
}

TEST_F(RepairFeeTest, ACommittedGridEditSavesTheChosenRow) {
    Kinds* page = ShowPage<Kinds>(Kinds::kFunctionId);
    ASSERT_NE(page, nullptr);
    GridListCtrl& grid = page->Grid();
    // The name renamed in place: the double-click's first click chooses the row.
    DoubleClickCell(grid, 1, 2);
    GridEdit* edit = grid.GetGridEdit();
    ASSERT_NE(edit, nullptr);
    // Leaving the field is what commits the edit, so it must have the focus before the test types
    // and moves on.
    ASSERT_TRUE(testutil::WaitUntil([&] { return edit->LineEdit()->hasFocus(); }));
    EXPECT_EQ(page->ChosenRow(), 1);
    edit->LineEdit()->selectAll();
    // The quote in the typed name has to arrive doubled, as 'pipe''fix'.
    QTest::keyClicks(edit->LineEdit(), "pipe'fix");
    int mark = Mark();
    // Takes the focus away without pressing the button, so the edit is committed and no category
    // is added.
    page->GetDlgItem(Kinds::IDC_ADD)->SetFocus();
    // The editing row falls below zero once the editor has closed; the requests are read only
    // after that.
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; }));
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, KindBlock(*page, "2", "'pipe''fix'", "1", "0").Bytes());
    EXPECT_EQ(sent[1].code, 11064u);
    // The locked columns open no editor.
    DoubleClickCell(grid, 0, 1);
    // Column 1 is locked, so the double-click leaves no row in edit.
    EXPECT_EQ(grid.GetEditingRow(), -1);

    // A grid without the name column: neither an edit nor 删除 sends anything.
    client.Server().SetHandler(11064, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "编号", "名称", "创建人", "标志"});
        t.AddRow({"1", "01", "换表", "张明", "有效"});
        return DevReply::Of(t);
    });
    Navigate(Kinds::kFunctionId);
    DoubleClickCell(grid, 0, 2);
    // The editor has to open even so, because otherwise the check that nothing was sent would pass
    // without an edit having been committed.
    ASSERT_NE(grid.GetGridEdit(), nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetGridEdit()->LineEdit()->hasFocus(); }));
    mark = Mark();
    page->GetDlgItem(Kinds::IDC_ADD)->SetFocus();
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; }));
    Click(*page, Kinds::IDC_DELETE);
    EXPECT_TRUE(SentNothingSince(mark));
}

// --- registration -----------------------------------------------------------------------------------

TEST_F(RepairFeeTest, RegisteringTwiceLeavesOneDialogAndTheSaveIsFormatted) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    // The fee list is asked for by code alone, without parameters, under the page's handle.
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock::CodeOnly(1, page->GetSafeHwnd(), 11094).Bytes());
    EXPECT_EQ(page->FeeList().GetItemCount(), 3);
    EXPECT_EQ(page->FeeList().GetTextBkColor(), COLORREF(0x00E100));

    mark = Mark();
    PressFee(*page, RegList::IDC_REGISTER);
    auto* first = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
    ASSERT_NE(first, nullptr);
    // Kept because the second registration replaces this dialog. The handle can still be tested
    // afterwards, while the pointer must not be used again.
    const HWND firstHandle = first->GetSafeHwnd();
    EXPECT_TRUE(first->IsWindowVisible());
    // The dialog asks for its categories under its own handle, so the answer belongs to it and not
    // to the page.
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock::CodeOnly(1, firstHandle, 11084).Bytes());
    EXPECT_EQ(Items(first->CategoryCombo()), (QStringList{"换表", "管道维修", "表井维修"}));
    // Typed to be lost: the second dialog must start with an empty note.
    Type(*first, WX_RepairRegDlg::IDC_NOTE, "lost");
    PressFee(*page, RegList::IDC_REGISTER);
    auto* dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_FALSE(IsWindow(firstHandle));
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_NOTE), QString());

    // 检测户号 on an empty edit sends 0 and shows the refusal beside it, without a box.
    MessageBoxHook boxes;
    mark = Mark();
    PressFee(*dlg, WX_RepairRegDlg::IDC_CHECK);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock(1, dlg->GetSafeHwnd(), 11104).AddParam("0").Bytes());
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_CUSTOMER_INFO), QStringLiteral("该户号不存在!"));
    // A customer the sample data knows: the name takes the place of the refusal shown just before.
    Type(*dlg, WX_RepairRegDlg::IDC_CUSTOMER, "1002");
    PressFee(*dlg, WX_RepairRegDlg::IDC_CHECK);
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_CUSTOMER_INFO), QStringLiteral("张丽"));
    EXPECT_EQ(boxes.Count(), 0);

    // The amount is sent 12 characters wide with two decimals, so 12.5 gets seven blanks in front.
    // Empty text and text that is no number both go as 0.00. The value 1.005 has to become 1.01,
    // although the nearest double lies slightly below it and would print as 1.00 when rounded
    // directly.
    const struct {
        const char* amount;
        const char* sent;
    } amounts[] = {{"12.5", "       12.50"}, {"", "        0.00"}, {"1.005", "        1.01"}, {"abc", "        0.00"}};
    for (const auto& a : amounts) {
        // A fresh dialog each time: an accepted save closes it.
        PressFee(*page, RegList::IDC_REGISTER);
        dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
        ASSERT_NE(dlg, nullptr);
        Type(*dlg, WX_RepairRegDlg::IDC_CUSTOMER, "1002");
        Choose(dlg->CategoryCombo(), 1);
        Type(*dlg, WX_RepairRegDlg::IDC_NOTE, "n");
        Type(*dlg, WX_RepairRegDlg::IDC_AMOUNT, a.amount);
        {
            // The clock stands still only inside this block, around the save. The time of day in
            // the request comes from it, so it can be compared to the second.
            Clock::Fixed at(QDateTime(QDate(2024, 3, 9), QTime(8, 7, 6)));
            mark = Mark();
            PressFee(*dlg, WX_RepairRegDlg::IDC_SAVE);
        }
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 2) << a.amount;
        // The day comes from the picker, which the test leaves as it opened, so it is read back
        // and not assumed. The dialog is hidden by now but still exists.
        const QDate picked = dlg->GetDlgItemAs<DateTimeCtrl>(WX_RepairRegDlg::IDC_DAY)->GetTime().date();
        RequestBlock expected(1, dlg->GetSafeHwnd(), 11114);
        // The -1 marks a new fee and the closing "1" a registration; a deletion uses the same
        // request with the fee's id and "2".
        expected.AddParam("-1").AddParam("1002").AddParam("'" + Gbk("管道维修") + "'").AddParam(a.sent);
        expected.AddParam(SqlLiteral::DateTime(picked, QTime(8, 7, 6)));
        expected.AddParam("'" + SqlLiteral::DoubleQuotes(MainLink::UserName()) + "'").AddParam("'n'").AddParam("1");
        EXPECT_EQ(sent[0].block, expected.Bytes()) << a.amount;
        // Accepted: the owner's list again and the dialog closed (hidden, still owned).
        EXPECT_EQ(sent[1].block, RequestBlock::CodeOnly(1, page->GetSafeHwnd(), 11094).Bytes());
        EXPECT_FALSE(dlg->IsWindowVisible()) << a.amount;
        // Hiding doesn't release the dialog: the page still returns the same one, until the next
        // registration replaces it.
        EXPECT_EQ(page->OpenDialog(), dlg);
    }
}

TEST_F(RepairFeeTest, ARefusedRegistrationStaysOpenAndEnterNeverThrowsTheTypingAway) {
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    PressFee(*page, RegList::IDC_REGISTER);
    auto* dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    // No customer number: the server refuses; the dialog says so and keeps the typing.
    Type(*dlg, WX_RepairRegDlg::IDC_AMOUNT, "8");
    MessageBoxHook boxes;
    int mark = Mark();
    PressFee(*dlg, WX_RepairRegDlg::IDC_SAVE);
    // The page lists the fees again after a refusal too, though nothing was saved.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{11114, 11094}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  户号不能为空!"));
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_AMOUNT), QStringLiteral("8"));

    // Enter in a field, after the refusal or after typing the customer number as the natural
    // way to go on, keeps the dialog and every typed text; nothing is sent. Esc closes it.
    mark = Mark();
    // The key goes to the inner line edit, where a user's Enter would arrive, and not to the
    // dialog directly.
    QLineEdit* amount = dlg->GetDlgItemAs<Edit>(WX_RepairRegDlg::IDC_AMOUNT)->LineEdit();
    amount->setFocus();
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_TRUE(dlg->IsWindowVisible());
    Type(*dlg, WX_RepairRegDlg::IDC_CUSTOMER, "1001");
    QTest::keyClick(dlg->GetDlgItemAs<Edit>(WX_RepairRegDlg::IDC_CUSTOMER)->LineEdit(), Qt::Key_Return);
    WaitIdle();
    EXPECT_TRUE(dlg->IsWindowVisible());
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_AMOUNT), QStringLiteral("8"));
    EXPECT_EQ(Shown(*dlg, WX_RepairRegDlg::IDC_CUSTOMER), QStringLiteral("1001"));
    // Covers both presses of Enter, since the mark was set before the first one.
    EXPECT_TRUE(SentNothingSince(mark));
    // Esc closes the dialog even with text typed in, and sends nothing.
    QTest::keyClick(amount, Qt::Key_Escape);
    WaitIdle();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(SentNothingSince(mark));
}

// Enter in a fresh dialog that nobody typed into still closes it, as before.
TEST_F(RepairFeeTest, EnterClosesAnUntouchedRegistrationWithoutSaving) {
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    PressFee(*page, RegList::IDC_REGISTER);
    auto* dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    const int mark = Mark();
    QLineEdit* customer = dlg->GetDlgItemAs<Edit>(WX_RepairRegDlg::IDC_CUSTOMER)->LineEdit();
    customer->setFocus();
    // Nothing has been typed, so Enter has nothing to throw away and may close the dialog.
    QTest::keyClick(customer, Qt::Key_Return);
    WaitIdle();
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(RepairFeeTest, DeleteActsOnTheChosenIndexAfterARefresh) {
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    int mark = Mark();
    // Nothing is chosen yet, so 删除 has no row to act on.
    Click(*page, RegList::IDC_DELETE);
    EXPECT_TRUE(SentNothingSince(mark));
    ClickRow(page->FeeList(), 1);
    WaitIdle();
    EXPECT_EQ(page->FeeList().GetItemText(1, 0), QByteArray(">"));
    // A click on no row keeps the chosen index.
    ClickBelowRows(page->FeeList());
    WaitIdle();
    EXPECT_EQ(page->ChosenRow(), 1);
    // The refill removes the ">" but not the remembered index, so 删除 still takes row 1, the fee
    // 8002, although no row is marked.
    Navigate(RegList::kFunctionId);
    EXPECT_EQ(page->FeeList().GetItemText(1, 0), QByteArray());
    mark = Mark();
    PressFee(*page, RegList::IDC_DELETE);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, page->GetSafeHwnd(), 11114);
    // Only the id 8002 and the closing "2" carry meaning for a deletion. The other places hold
    // fillers, so that the request keeps the same eight parameters as a registration.
    expected.AddParam("8002").AddParam("-1").AddParam("' '").AddParam("0.0").AddParam("' '").AddParam("''").AddParam("''").AddParam("2");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    EXPECT_EQ(sent[1].code, 11094u);
    // 查找 does nothing.
    mark = Mark();
    Click(*page, RegList::IDC_FIND);
    EXPECT_TRUE(SentNothingSince(mark));
}

// A key that moves the highlight chooses the row as a click does: 删除 takes the highlighted fee,
// never the one a click chose before, and the ">" goes with it.
TEST_F(RepairFeeTest, AKeyMoveChoosesTheHighlightedFeeThatDeleteTakes) {
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    ClickRow(page->FeeList(), 0);
    WaitIdle();
    ASSERT_EQ(page->ChosenRow(), 0);
    PressKey(page->FeeList(), Qt::Key_Down);
    WaitIdle();
    EXPECT_EQ(page->ChosenRow(), 1);
    // The old mark has to go as the new one appears, so that one row is marked at a time.
    EXPECT_EQ(page->FeeList().GetItemText(0, 0), QByteArray());
    EXPECT_EQ(page->FeeList().GetItemText(1, 0), QByteArray(">"));
    const int mark = Mark();
    PressFee(*page, RegList::IDC_DELETE);
    // Filtered by code, because the listing that follows the deletion would be counted too.
    const QList<ParsedRequest> sent = RequestsSince(mark, 11114);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("8002"));
}

// A clerk without the mouse charges: each Down in the list chooses the fee it highlights, and
// 收费 opens the charge for that fee.
TEST_F(RepairFeeTest, WithoutTheMouseTheKeysChooseTheFeeToCharge) {
    ChargeList* page = ShowPage<ChargeList>(ChargeList::kFunctionId);
    ASSERT_NE(page, nullptr);
    // Two presses may end on row 2 if the first one lands on row 1, so three rows are needed.
    ASSERT_GE(page->FeeList().GetItemCount(), 3);
    int previous = -1;
    for (int press = 0; press < 2; ++press) {
        PressKey(page->FeeList(), Qt::Key_Down);
        WaitIdle();
        // The row is read from the list, because the test doesn't assume where the first Down
        // lands; it only requires each press to go further down.
        const int row = page->FeeList().GetNextItem(-1, LVNI_SELECTED);
        ASSERT_GE(row, 0) << press;
        EXPECT_GT(row, previous);
        previous = row;
        EXPECT_EQ(page->ChosenRow(), row);
        PressFee(*page, ChargeList::IDC_CHARGE);
        auto* dlg = dynamic_cast<WX_RepairChargeDlg*>(page->OpenDialog());
        ASSERT_NE(dlg, nullptr) << press;
        // The sample fees are numbered from 8001 in row order, so row 1 has to open fee 8002.
        EXPECT_EQ(Shown(*dlg, WX_RepairChargeDlg::IDC_FEE_ID), QString::number(8001 + row));
        // Hidden before the next round, which goes back to the list and opens the charge again for
        // another row.
        dlg->ShowWindow(SW_HIDE);
    }
}

// --- charging -----------------------------------------------------------------------------------

TEST_F(RepairFeeTest, ADoubleClickChoosesAndOpensTheChargeWithTheRowsTexts) {
    ChargeList* page = ShowPage<ChargeList>(ChargeList::kFunctionId);
    ASSERT_NE(page, nullptr);
    int mark = Mark();
    // Without a chosen fee the button neither sends a request nor opens a dialog.
    Click(*page, ChargeList::IDC_CHARGE);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(page->OpenDialog(), nullptr);

    // Another row is chosen first, so the double-click on row 0 has to change the choice and not
    // just open the dialog.
    ClickRow(page->FeeList(), 1);
    WaitIdle();
    DoubleClickCell(page->FeeList(), 0, 2);
    WaitIdle();
    auto* dlg = dynamic_cast<WX_RepairChargeDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(page->ChosenRow(), 0);
    const struct {
        int id;
        const char* text;
    } texts[] = {{WX_RepairChargeDlg::IDC_FEE_ID, "8001"},    {WX_RepairChargeDlg::IDC_CUSTOMER, "1001"},
                 {WX_RepairChargeDlg::IDC_NAME, "张三"},       {WX_RepairChargeDlg::IDC_KIND, "换表"},
                 {WX_RepairChargeDlg::IDC_AMOUNT, "120.00"},  {WX_RepairChargeDlg::IDC_REGISTERED, "2024-3-1 9:30:00"}};
    for (const auto& t : texts) EXPECT_EQ(Shown(*dlg, t.id), QString::fromUtf8(t.text)) << t.id;
    EXPECT_EQ(Items(dlg->CategoryCombo()), (QStringList{"正常收费", "补缴水费", "代收费用"}));

    // Index 2 is 代收费用. The request carries this name, not its position or id.
    Choose(dlg->CategoryCombo(), 2);
    Type(*dlg, WX_RepairChargeDlg::IDC_NOTE, "ok");
    mark = Mark();
    PressFee(*dlg, WX_RepairChargeDlg::IDC_CHARGE);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, dlg->GetSafeHwnd(), 11124);
    // The amount and the registration date go out as the texts the row showed: "120.00" has no
    // blanks in front, unlike the amount of a registration, and the date is only put in quotes.
    expected.AddParam("-1").AddParam("8001").AddParam("120.00").AddParam("'2024-3-1 9:30:00'");
    expected.AddParam("'" + SqlLiteral::DoubleQuotes(MainLink::UserName()) + "'").AddParam("'" + Gbk("代收费用") + "'");
    expected.AddParam("1").AddParam("'ok'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    // The listing goes out under the page's handle, while the charge before it went under the
    // dialog's.
    EXPECT_EQ(sent[1].block, RequestBlock::CodeOnly(1, page->GetSafeHwnd(), 11094).Bytes());
    EXPECT_FALSE(dlg->IsWindowVisible());
}

TEST_F(RepairFeeTest, ARefusedChargeStaysOpenAndASecondChargeWaitsForTheFirst) {
    ChargeList* page = ShowPage<ChargeList>(ChargeList::kFunctionId);
    ASSERT_NE(page, nullptr);
    // The sample data holds this fee as already charged, so the first press gets a refusal.
    ClickRow(page->FeeList(), 2);
    WaitIdle();
    PressFee(*page, ChargeList::IDC_CHARGE);
    auto* dlg = dynamic_cast<WX_RepairChargeDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    MessageBoxHook boxes;
    PressFee(*dlg, WX_RepairChargeDlg::IDC_CHARGE);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该费用已收取!"));
    EXPECT_TRUE(dlg->IsWindowVisible());

    // The server holds the next answer: a second 收费 sends nothing until it comes.
    std::optional<ParsedRequest> held;
    // Keeps the request and leaves it unanswered, so that the dialog stays waiting until the test
    // sends the answer itself.
    client.Server().SetHandler(11124, [&held](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    int mark = Mark();
    // A plain click without WaitIdle, because the test has to go on while the answer is still
    // outstanding.
    Click(*dlg, WX_RepairChargeDlg::IDC_CHARGE);
    // The second press comes only after the server has the first request, so it surely falls
    // within the wait.
    ASSERT_TRUE(testutil::WaitUntil([&] { return held.has_value(); }));
    EXPECT_TRUE(dlg->Pending());
    Click(*dlg, WX_RepairChargeDlg::IDC_CHARGE);
    EXPECT_EQ(RequestsSince(mark, 11124).size(), 1u);
    // The handler writes to a local variable of this test and must not be called after the test
    // has ended.
    client.Server().ClearHandler(11124);
    // Answers the kept request by hand with an accepted outcome, which ends the wait and closes
    // the dialog.
    client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  收费成功!")));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(dlg->Pending());
    EXPECT_FALSE(dlg->IsWindowVisible());
    EXPECT_EQ(RequestsSince(mark, 11124).size(), 1u);
}

TEST_F(RepairFeeTest, AListWithoutTheAmountOpensItEmptyAndSendsItEmpty) {
    // This listing has no amount column, its date has no time, and its category holds a quote.
    client.Server().SetHandler(11094, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "户号", "用户名称", "维修类别", "登记日期"});
        t.AddRow({"8009", "1001", "张三", "o'k", "2024-3-1"});
        return DevReply::Of(t);
    });
    // The dialog's category combo gets columns but no rows, so nothing can be chosen in it.
    client.Server().SetHandler(8744, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"})); });
    ChargeList* page = ShowPage<ChargeList>(ChargeList::kFunctionId);
    ASSERT_NE(page, nullptr);
    ClickRow(page->FeeList(), 0);
    WaitIdle();
    PressFee(*page, ChargeList::IDC_CHARGE);
    auto* dlg = dynamic_cast<WX_RepairChargeDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(Shown(*dlg, WX_RepairChargeDlg::IDC_AMOUNT), QString());
    const int mark = Mark();
    PressFee(*dlg, WX_RepairChargeDlg::IDC_CHARGE);
    const QList<ParsedRequest> sent = RequestsSince(mark, 11124);
    ASSERT_EQ(sent.size(), 1);
    // The missing amount travels as an empty parameter, not as 0.00, and keeps its place so that
    // the later ones don't shift.
    EXPECT_EQ(sent[0].Param(3), QString());
    // The category list is empty: an empty literal.
    EXPECT_EQ(sent[0].Param(6), QStringLiteral("''"));
    // The date is quoted just as the row shows it; no time is added to it.
    EXPECT_EQ(sent[0].Param(4), QStringLiteral("'2024-3-1'"));
}

TEST_F(RepairFeeTest, CategoryNamesTravelWithTheirQuotesDoubledAndUncut) {
    const QString longName = "it's " + QString(30, QChar(0x6C34));  // 65 bytes: never cut
    // The name is copied into the handler, which remains on the server after this test body has
    // ended.
    client.Server().SetHandler(11084, [longName](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "名称"});
        t.AddRow({"7", longName});
        return DevReply::Of(t);
    });
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    PressFee(*page, RegList::IDC_REGISTER);
    auto* dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
    ASSERT_NE(dlg, nullptr);
    Type(*dlg, WX_RepairRegDlg::IDC_CUSTOMER, "1001");
    const int mark = Mark();
    PressFee(*dlg, WX_RepairRegDlg::IDC_SAVE);
    const QList<ParsedRequest> sent = RequestsSince(mark, 11114);
    ASSERT_EQ(sent.size(), 1);
    // The literal is longer than the name: 65 bytes, one more for the doubled quote and two for
    // the quotes around it make 68. The category page, by contrast, cuts its names at 48 bytes.
    EXPECT_EQ(sent[0].RuleParam(3), "'" + SqlLiteral::DoubleQuotes(Gbk(longName)) + "'");
    EXPECT_EQ(sent[0].RuleParam(6), "'" + SqlLiteral::DoubleQuotes(MainLink::UserName()) + "'");
}

TEST_F(RepairFeeTest, ADoubleClickOnSaveRegistersOnce) {
    RegList* page = ShowPage<RegList>(RegList::kFunctionId);
    ASSERT_NE(page, nullptr);
    // The cases differ in when the second press comes and in whether the save is accepted. An
    // empty customer number brings the refusal and its box; 1002 is saved without a box.
    const struct {
        const char* name;
        const char* customer;  // the sample data refuses a registration without one
        SecondPress when;
        QStringList boxes;
    } cases[] = {
        {"refused, clicked in the answer's box", "", SecondPress::kDuringAnswerBox, {"  户号不能为空!"}},
        {"refused, pressed before the reload", "", SecondPress::kBeforeReload, {"  户号不能为空!"}},
        {"saved, pressed before the reload", "1002", SecondPress::kBeforeReload, {}},
        {"refused, pressed again once idle", "", SecondPress::kAfterIdle, {"  户号不能为空!"}},
        {"refused, the dialog clicked in the answer's box", "", SecondPress::kOnBlockedWindow, {"  户号不能为空!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog for each case, because the saved one closes and a refused one would keep
        // its typing.
        PressFee(*page, RegList::IDC_REGISTER);
        auto* dlg = dynamic_cast<WX_RepairRegDlg*>(page->OpenDialog());
        ASSERT_NE(dlg, nullptr);
        Type(*dlg, WX_RepairRegDlg::IDC_CUSTOMER, c.customer);
        Type(*dlg, WX_RepairRegDlg::IDC_AMOUNT, "8");
        const int mark = Mark();
        // The last argument is the code of the listing that follows the save, the reload named in
        // the cases.
        const DoublePressOutcome outcome = DoublePress(*dlg, WX_RepairRegDlg::IDC_SAVE, c.when, 11094);
        // Makes sure the second press really took place, since a press that never happened would
        // also leave one request.
        EXPECT_TRUE(outcome.secondPressed);
        // One save in each case, including the one where the second press comes after everything
        // is idle again.
        EXPECT_EQ(RequestsSince(mark, WX_RepairRegDlg::MSG_SAVE_FEE).size(), 1);
        EXPECT_EQ(RequestsSince(mark, 11094).size(), 1);
        EXPECT_EQ(outcome.boxes, c.boxes);
        if (c.when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        // Refused cases, those with an empty customer, keep the dialog open; the saved one hides
        // it.
        EXPECT_EQ(dlg->IsWindowVisible(), QByteArray(c.customer).isEmpty());
    }
}
