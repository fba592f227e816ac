// 表册顺序 (node 19524): the books code-only on every visit, a book's users in the grid with
// kind 2, positions typed into column 1, 自动顺排 and 自动反排 one user a reply in the order the
// grid shows, refusals and replies without a row, the keys on the book list, the layout.
#include "ChargingFixture.h"
#include "GridEdit.h"
#include "SFXX_BookOrder.h"
#include "SkinDialog.h"

#include <vector>

using namespace charging_test;

namespace {

using BO = SFXX_BookOrder;
using Pairs = QList<QPair<QByteArray, QByteArray>>;

}  // namespace

class BookOrderTest : public ChargingTest {
protected:
    SFXX_BookOrder* ShowOrder() {
        // A module that is already open is reused, so a test can call Open first and keep the
        // module's own loading requests out of its mark.
        if (!module && !Open()) return nullptr;
        order = ShowPage<SFXX_BookOrder>(19524);
        return order;
    }
    void Press(int id) {
        // Names the base overload with an explicit window, because the fixture's one-argument
        // Click acts on the counter page, which these tests leave null.
        ModuleTest::Click(*order, id);
        WaitIdle();
    }
    void ChooseBook(int row) {
        ClickRow(order->BookList(), row);
        WaitIdle();
    }
    // Every numbering request of `code` accepted, except for user `refused`.
    void AnswerNumbering(uint32_t code, const QByteArray& refused = {}) {
        // The lambda copies `refused`, since the server calls the handler long after this function
        // has returned. With the default empty value the first branch is skipped and each user is
        // accepted.
        client.Server().SetHandler(code, [refused](const ParsedRequest& r) {
            if (!refused.isEmpty() && r.params.value(0) == refused) {
                return DevReply::Of(charging_test::Outcome("-1", "排序", "  该用户不能排序!"));
            }
            return DevReply::Of(charging_test::Outcome("1", "提示", "  保存成功."));
        });
    }
    // (user, position) of each request of `code` since `mark`; every one for book `book`.
    QList<QPair<QByteArray, QByteArray>> Positions(int mark, uint32_t code, const QByteArray& book) {
        // A request carries five parameters: user, book, position, then the constants '' and 11.
        // User 1002 at position 1 of book 1 therefore comes back as the pair (1002, 1). The checks
        // are EXPECT rather than ASSERT because the fatal form needs a function that returns void.
        QList<QPair<QByteArray, QByteArray>> sent;
        for (const ParsedRequest& r : RequestsSince(mark, code)) {
            EXPECT_EQ(r.kind, 1u);
            EXPECT_EQ(r.params.size(), 5);
            EXPECT_EQ(r.params.value(1), book);
            EXPECT_EQ(r.params.mid(3), (QList<QByteArray>{"''", "11"}));
            sent.append({r.params.value(0), r.params.value(2)});
        }
        return sent;
    }
    // Reads the ">" text in column 0 rather than the selection state, so it tests the mark the
    // user sees. Returning all the marked rows also exposes an old mark left behind when the book
    // changes.
    static std::vector<int> MarkedBooks(const ListCtrl& list) {
        std::vector<int> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemText(r, 0) == ">") rows.push_back(r);
        }
        return rows;
    }

    // Null until ShowOrder has run; the tests assert its result before they use the pointer.
    SFXX_BookOrder* order = nullptr;
};

TEST_F(BookOrderTest, TheBooksComeCodeOnlyOnEveryVisitAndOnlyThePositionColumnIsLocked) {
    ASSERT_NE(Open(), nullptr);
    // Taken after the module has opened and before the page is shown, so the function tree's
    // request is not counted and exactly one request is expected.
    const int mark = Mark();
    ASSERT_NE(ShowOrder(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(16), order);
    EXPECT_EQ(order->GetTemplateId(), 217);
    EXPECT_EQ(order->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("线路管理->表册顺序"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].code, 19534u);
    EXPECT_EQ(sent[0].kind, 1u);
    EXPECT_EQ(sent[0].form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(order->BookList().GetItemCount(), 4);
    for (ListCtrl* list : {static_cast<ListCtrl*>(&order->BookList()), static_cast<ListCtrl*>(&order->Grid())}) {
        EXPECT_TRUE(list->GetStyle() & LVS_SINGLESEL);
        EXPECT_EQ(list->GetTextBkColor(), COLORREF(0xFFFFE1));
        EXPECT_EQ(list->GetColumnWidth(0), 20);
    }
    // Columns 1, 10 and 11 stay editable; column 0 and columns 2 to 9 are locked.
    for (int c = 0; c < 12; ++c) EXPECT_EQ(order->Grid().m_locked[size_t(c)] != 0, c == 0 || (c >= 2 && c <= 9)) << c;

    // A book's users, kind 2 with " %d "; the next visit empties the grid.
    int again = Mark();
    ChooseBook(0);
    EXPECT_EQ(MarkedBooks(order->BookList()), std::vector<int>{0});
    const QList<ParsedRequest> users = RequestsSince(again);
    ASSERT_EQ(users.size(), 1);
    EXPECT_EQ(users[0].code, 19544u);
    EXPECT_EQ(users[0].kind, 2u);
    EXPECT_EQ(users[0].params, QList<QByteArray>{" 1 "});
    EXPECT_EQ(order->Grid().GetItemCount(), 4);
    Navigate(16034);
    // The mark comes after leaving for the counter page, so that page's own loading does not
    // appear among the codes of the return visit.
    again = Mark();
    Navigate(19524);
    EXPECT_EQ(CodesSince(again), QList<uint32_t>{19534});
    EXPECT_EQ(order->Grid().GetItemCount(), 0);

    // A click beside the books: no book, an empty grid, nothing sent.
    ChooseBook(2);
    // The grid must hold rows here, otherwise finding it empty after the click below would prove
    // nothing.
    ASSERT_EQ(order->Grid().GetItemCount(), 3);
    again = Mark();
    ClickBelowRows(order->BookList());
    WaitIdle();
    EXPECT_EQ(order->CurrentBook(), -1);
    EXPECT_TRUE(MarkedBooks(order->BookList()).empty());
    EXPECT_EQ(order->Grid().GetItemCount(), 0);
    EXPECT_FALSE(SentSince(again));
}

TEST_F(BookOrderTest, AutomaticNumberingSendsOneUserAReplyThenListsTheBookAgain) {
    ASSERT_NE(ShowOrder(), nullptr);
    ChooseBook(0);
    ASSERT_EQ(order->Grid().GetItemCount(), 4);
    // Forward numbering gives each row its index; reverse gives the row count minus one minus the
    // index. With four rows, 1001 in row 0 gets 0 forward and 4 - 1 - 0 = 3 in reverse.
    const struct {
        int button;
        uint32_t code;
        Pairs expected;
    } cases[] = {
        {BO::IDC_FORWARD, 19564, {{"1001", "0"}, {"1002", "1"}, {"1003", "2"}, {"1004", "3"}}},
        {BO::IDC_REVERSE, 19574, {{"1001", "3"}, {"1002", "2"}, {"1003", "1"}, {"1004", "0"}}},
    };
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        // Selecting a row in the middle shows that numbering starts at row 0 whatever is selected;
        // a start from the selection would send 1003 first.
        order->Grid().SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        const int mark = Mark();
        Press(c.button);
        EXPECT_EQ(Positions(mark, c.code, "1"), c.expected) << c.code;
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code, c.code, c.code, c.code, 19544})) << c.code;
        EXPECT_EQ(RequestsSince(mark, 19544)[0].params, QList<QByteArray>{" 1 "});
        EXPECT_EQ(order->Grid().GetItemCount(), 4);
    }
    EXPECT_EQ(boxes.Count(), 0) << "success is not told";

    // One row: one request, then the book again.
    ChooseBook(1);
    ASSERT_EQ(order->Grid().GetItemCount(), 1);
    int mark = Mark();
    Press(BO::IDC_REVERSE);
    // With a single row, reverse numbering also gives 1 - 1 - 0 = 0.
    EXPECT_EQ(Positions(mark, 19574, "2"), (Pairs{{"1005", "0"}}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19574, 19544}));

    // No rows: nothing.
    ChooseBook(3);
    ASSERT_EQ(order->Grid().GetItemCount(), 0);
    mark = Mark();
    Press(BO::IDC_FORWARD);
    Press(BO::IDC_REVERSE);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(BookOrderTest, ARefusedSecondUserIsToldAndEndsTheNumberingWithoutAReload) {
    ASSERT_NE(ShowOrder(), nullptr);
    ChooseBook(0);
    AnswerNumbering(19564, "1002");
    MessageBoxHook boxes;
    int mark = Mark();
    Press(BO::IDC_FORWARD);
    // 1003 and 1004 are missing because each request waits for the reply to the one before it.
    // Sending the whole batch at once would put four requests here.
    EXPECT_EQ(Positions(mark, 19564, "1"), (Pairs{{"1001", "0"}, {"1002", "1"}}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19564, 19564}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("排序"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户不能排序!"));
    // The selection is left on row 1, the row of the refused user 1002, so the user can see where
    // numbering stopped.
    EXPECT_EQ(order->Grid().GetNextItem(-1, LVNI_SELECTED), 1);

    // The data set refuses 吴敏 (1010) of 城西一册, reverse numbering too.
    ChooseBook(2);
    boxes.Clear();
    mark = Mark();
    Press(BO::IDC_REVERSE);
    EXPECT_EQ(Positions(mark, 19574, "3"), (Pairs{{"1009", "2"}, {"1010", "1"}}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户已销户,不能排序!"));

    // A reply without a row ends it silently.
    client.Server().SetHandler(19564, [](const ParsedRequest&) {
        // The reply has its column titles but no row, so there is neither a result to test nor a
        // text to show. The chain stops after one request, without a box or a reload.
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    boxes.Clear();
    mark = Mark();
    Press(BO::IDC_FORWARD);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19564});
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(BookOrderTest, NumberingFollowsTheOrderTheSortedGridShows) {
    ASSERT_NE(ShowOrder(), nullptr);
    ChooseBook(0);
    // 户号 descending: 1004 first.
    ClickHeader(order->Grid(), 2);
    ASSERT_EQ(order->Grid().GetItemText(0, 2), QByteArray("1004"));
    int mark = Mark();
    Press(BO::IDC_FORWARD);
    EXPECT_EQ(Positions(mark, 19564, "1"), (Pairs{{"1004", "0"}, {"1003", "1"}, {"1002", "2"}, {"1001", "3"}}));
    // The reload shows the server's order again; the book list sorts as well.
    EXPECT_EQ(order->Grid().GetItemText(0, 2), QByteArray("1001"));
    // The first click on the header puts 0301 on top and the second turns the order round,
    // bringing 0101 up.
    ClickHeader(order->BookList(), 1);
    EXPECT_EQ(order->BookList().GetItemText(0, 1), QByteArray("0301"));
    ClickHeader(order->BookList(), 1);
    EXPECT_EQ(order->BookList().GetItemText(0, 1), QByteArray("0101"));
}

TEST_F(BookOrderTest, AnEditedPositionGoesForTheEditedRowAsItsNumber) {
    ASSERT_NE(ShowOrder(), nullptr);
    ChooseBook(0);
    // The typed text is sent as its leading number: "abc" has none and gives 0, "  7x" gives 7,
    // and "-3" keeps its sign. The negative case is the only one refused, so one box is expected
    // after all four.
    const struct {
        int row;
        const char* typed;
        const char* sent;
    } cases[] = {{2, "12", "12"}, {1, "abc", "0"}, {3, "  7x", "7"}, {0, "-3", "-3"}};
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        const int mark = Mark();
        EditCell(order->Grid(), c.row, 1, QString::fromUtf8(c.typed));
        WaitIdle();
        // The grid is unsorted and is not reloaded between edits, so row 2 stays user 1003
        // throughout.
        const QByteArray user = QByteArray::number(1001 + c.row);
        EXPECT_EQ(Positions(mark, 19554, "1"), (Pairs{{user, c.sent}})) << c.typed;
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19554}) << "no reload";
        // The cell keeps the text as typed, not the number sent, and this holds for the refused
        // "-3" too.
        EXPECT_EQ(order->Grid().GetItemText(c.row, 1), QByteArray(c.typed));
    }
    // The data set refuses the negative position, with its message.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  顺序号不能小于0!"));

    // Column 10 edits only the text shown (the columns before it made narrow to bring it into
    // view, as a user drags them).
    for (int c = 2; c < 10; ++c) order->Grid().SetColumnWidth(c, 20);
    int mark = Mark();
    EditCell(order->Grid(), 1, 10, "门口右侧");
    WaitIdle();
    EXPECT_EQ(order->Grid().GetItemText(1, 10), Gbk("门口右侧"));
    EXPECT_FALSE(SentSince(mark));

    // The edit goes for its own row though the selection has moved on by the commit.
    GridListCtrl& grid = order->Grid();
    ListView* view = grid.View();
    Rect cell;
    ASSERT_TRUE(grid.GetSubItemRect(3, 1, LVIR_LABEL, cell));
    // The cell's centre is shifted by the view's area offset because the mouse events below go to
    // the viewport.
    const QPoint at = QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) - view->AreaOffset();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    ASSERT_NE(grid.GetGridEdit(), nullptr);
    // Focus must have arrived in the editor first, since the commit below is brought about by
    // taking it away again.
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetGridEdit()->LineEdit()->hasFocus(); }));
    grid.GetGridEdit()->LineEdit()->selectAll();
    QTest::keyClicks(grid.GetGridEdit()->LineEdit(), "9");
    // The editor is open on row 3 while the selection moves to row 0. A commit that looked up the
    // selected row would send 1001 instead of 1004.
    grid.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    mark = Mark();
    view->setFocus();
    // A negative editing row means the editor has closed; reading the requests earlier could miss
    // the commit.
    ASSERT_TRUE(testutil::WaitUntil([&] { return grid.GetEditingRow() < 0; }));
    WaitIdle();
    EXPECT_EQ(Positions(mark, 19554, "1"), (Pairs{{"1004", "9"}}));

    // Without a selected book nothing goes.
    order->BookList().SetItemState(-1, 0, LVIS_SELECTED);
    mark = Mark();
    EditCell(order->Grid(), 0, 1, "5");
    WaitIdle();
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(BookOrderTest, ABookChosenByKeysOrTheRightButtonIsTheOneNumbered) {
    ASSERT_NE(ShowOrder(), nullptr);
    ChooseBook(0);
    int mark = Mark();
    PressKey(order->BookList(), Qt::Key_Down);
    WaitIdle();
    EXPECT_EQ(MarkedBooks(order->BookList()), std::vector<int>{1});
    ASSERT_EQ(RequestsSince(mark, 19544).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 19544)[0].params, QList<QByteArray>{" 2 "});
    EXPECT_EQ(order->Grid().GetItemCount(), 1);
    // The users shown are numbered under the book shown.
    mark = Mark();
    Press(BO::IDC_FORWARD);
    EXPECT_EQ(Positions(mark, 19564, "2"), (Pairs{{"1005", "0"}}));
    // The right button; a left click counts once; a refill asks for nothing.
    mark = Mark();
    ClickRow(order->BookList(), 2, {}, Qt::RightButton);
    WaitIdle();
    EXPECT_EQ(MarkedBooks(order->BookList()), std::vector<int>{2});
    EXPECT_EQ(RequestsSince(mark, 19544).size(), 1);
    mark = Mark();
    ChooseBook(0);
    // A click may both change the selection and count as a click, yet the users must be asked for
    // only once.
    EXPECT_EQ(RequestsSince(mark, 19544).size(), 1);
    mark = Mark();
    // Refilling the list removes and inserts rows under a selected book; those changes must not be
    // taken for a choice and ask for its users.
    order->RefreshPage();
    WaitIdle();
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19534});
}

TEST_F(BookOrderTest, TheGridReachesTheRightMarginAndBothListsTheFramesBottom) {
    ASSERT_NE(ShowOrder(), nullptr);
    const Rect booksBefore = SkinDialog::ChildRect(*order, BO::IDC_BOOKS);
    module->Frame().MoveWindow(0, 0, 1200, 800, TRUE);
    const Rect heading = SkinDialog::ChildRect(*order, 1000);
    const Rect books = SkinDialog::ChildRect(*order, BO::IDC_BOOKS);
    const Rect grid = SkinDialog::ChildRect(*order, BO::IDC_USERS);
    // The frame's client area is carried through screen coordinates into the page's own, so it can
    // be compared with the child rectangles.
    Rect frame = module->Frame().GetClientRect();
    module->Frame().ClientToScreen(&frame);
    order->ScreenToClient(&frame);
    // The heading's top serves as the bottom margin, just as its left serves as the right margin
    // below. With a frame bottom of 800 and a heading top of 10, the lists would end at 790.
    const int bottom = frame.bottom - heading.top;
    EXPECT_EQ(books.left, booksBefore.left);
    EXPECT_EQ(books.Width(), booksBefore.Width());
    // In a very low frame the lists keep a height of 100 instead of shrinking further.
    EXPECT_EQ(books.bottom, std::max(bottom, books.top + 100));
    EXPECT_EQ(grid.right, order->GetClientRect().right - heading.left);
    EXPECT_EQ(grid.bottom, books.bottom);
    const Rect label = SkinDialog::ChildRect(*order, BO::IDC_USERS_LABEL);
    EXPECT_EQ(label.left, grid.left);
    // The buttons keep their places beside the label.
    EXPECT_LT(label.right, SkinDialog::ChildRect(*order, BO::IDC_FORWARD).left);
    EXPECT_LT(SkinDialog::ChildRect(*order, BO::IDC_FORWARD).right, SkinDialog::ChildRect(*order, BO::IDC_REVERSE).left);
}
