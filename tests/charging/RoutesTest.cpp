// 抄表线路管理 (node 19024) and 催收线路管理 (node 19224), one table over both pages: the
// employees on every visit, an employee's books and the unassigned books, moves out and in one
// book a request with refusals and replies without a row, the keys and the right button on the
// employee list, the layout and the header sorting.
#include "ChargingFixture.h"
#include "SFXX_CollectorRoutes.h"
#include "SFXX_ReaderRoutes.h"
#include "SkinDialog.h"

#include <vector>

using namespace charging_test;

namespace {

// What differs between the two pages, as the test sees it.
struct RoutePageCase {
    // Printed by SCOPED_TRACE, so that a failure inside the loops tells which page it belongs to.
    const char* name;
    int functionId;
    int slot;
    int templateId;
    const char* heading;
    // Request codes of the three lists: the employees, the books of one employee, and the books
    // without one.
    uint32_t employees;
    uint32_t books;
    uint32_t unassigned;
    // The pages ask for the unassigned books differently: one sends the bare code, the other a
    // single parameter with a space on each side. The parameters and the form are therefore both
    // part of the case.
    QList<QByteArray> unassignedParams;
    ParsedRequest::Form unassignedForm;
    // The request codes of the two moves: out takes a book from the chosen employee, in gives one
    // to him.
    uint32_t out;
    uint32_t in;
    int unassignedList;
    int unassignedLabel;
    int outButton;
    int inButton;
    // The sample data: the first employee's id and the ids of its books, the unassigned books.
    QByteArray employee;
    // In the order the list shows them, because the tests compare by row.
    QList<QByteArray> employeeBooks;
    QList<QByteArray> unassignedBooks;
};

// A new page with the same behaviour needs one more entry here, except in the test of the sample
// refusals, which picks its entries by function id.
const RoutePageCase kRoutePages[] = {
    {"readers", 19024, 14, 215, "线路管理->抄表线路管理", 19134, 19144, 19154, {}, ParsedRequest::Form::CodeOnly, 19164,
     19174, 1011, 1030, 1007, 1008, "10001", {"1", "2", "3"}, {"5", "6", "7"}},
    {"collectors", 19224, 15, 216, "线路管理->催收线路管理", 19234, 19244, 19254, {" -1 "}, ParsedRequest::Form::Params,
     19264, 19274, 1048, 1029, 1003, 1004, "10004", {"1", "2"}, {"6", "7"}},
};

// Builds a book reply from the given rows. With no rows the table still has its titles, which is
// how the server answers for an employee without books.
ResultSetBuilder RouteBooks(const QList<QStringList>& rows) {
    ResultSetBuilder t(QStringList{"id", "表册号", "表册", "用户数"});
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

}  // namespace

// Drives either page through their common type SFXX_RoutePage. The helpers use the page that
// ShowRoutes stored and do not check it, so a test has to call ShowRoutes and stop if it returns
// null.
class RoutesTest : public ChargingTest {
protected:
    // Opens the module on the first call and reuses it afterwards, so a loop visits both pages in
    // one session. Handlers set for one page therefore stay in force until they are cleared.
    SFXX_RoutePage* ShowRoutes(const RoutePageCase& c) {
        if (!module && !Open()) return nullptr;
        routes = ShowPage<SFXX_RoutePage>(c.functionId);
        return routes;
    }
    // Waits until the traffic has settled, because a move sends its next request from the previous
    // reply and the test would otherwise read a half-finished run.
    void Press(int id) {
        ModuleTest::Click(*routes, id);
        WaitIdle();
    }
    // A click on an employee starts requests for the book lists, hence the wait before the lists
    // are read.
    void ChooseEmployee(int row) {
        ClickRow(routes->Employees(), row);
        WaitIdle();
    }
    // Selects `rows` of the list as the user does: a click, then ctrl-clicks.
    void SelectRows(ListCtrl& list, const std::vector<int>& rows) {
        // The first click is plain and drops an earlier selection; the ones after it hold Ctrl and
        // add to it.
        for (size_t i = 0; i < rows.size(); ++i) ClickRow(list, rows[i], i ? Qt::ControlModifier : Qt::NoModifier);
    }
    // Every move of `code` answered as accepted, except that of book `refused`.
    void AnswerMoves(uint32_t code, const QByteArray& refused = {}) {
        // The book id is captured by value, as the handler is called long after this function has
        // returned.
        client.Server().SetHandler(code, [refused](const ParsedRequest& r) {
            // The second parameter of a move is the book. With no `refused` given the test is
            // skipped and each move is accepted.
            if (!refused.isEmpty() && r.params.value(1) == refused) {
                return DevReply::Of(Outcome("-1", "移出", "  该表册不能调整!"));
            }
            return DevReply::Of(Outcome("1", "提示", "  成功."));
        });
    }
    // Takes the second parameter of each move, in sending order, so one comparison shows both
    // which books went and in what order.
    QList<QByteArray> BooksOf(const QList<ParsedRequest>& sent) {
        QList<QByteArray> books;
        for (const ParsedRequest& r : sent) books << r.params.value(1);
        return books;
    }
    // Returns all rows carrying the ">" mark and not just the first, so a mark left behind on the
    // previous employee is noticed.
    static std::vector<int> MarkedRows(const ListCtrl& list) {
        std::vector<int> rows;
        for (int r = 0; r < list.GetItemCount(); ++r) {
            if (list.GetItemText(r, 0) == ">") rows.push_back(r);
        }
        return rows;
    }

    // Column `column` in GBK byte order, highest first when `descending`.
    static bool SortedBy(const ListCtrl& list, int column, bool descending) {
        // Compares neighbours and lets equal ones pass in both directions. A list of fewer than
        // two rows counts as sorted, so callers first make sure there are more.
        for (int r = 0; r + 1 < list.GetItemCount(); ++r) {
            const QByteArray a = list.GetItemText(r, column);
            const QByteArray b = list.GetItemText(r + 1, column);
            if (descending ? a < b : b < a) return false;
        }
        return true;
    }

    // Set by ShowRoutes and replaced when a test moves on to the other page.
    SFXX_RoutePage* routes = nullptr;
};

TEST_F(RoutesTest, EachPageListsItsEmployeesCodeOnlyOnEveryVisitWithItsListsSetUp) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        // Opened before the mark is taken, so the requests of opening the module are not counted
        // as part of the visit.
        if (!module) ASSERT_NE(Open(), nullptr);
        const int mark = Mark();
        ASSERT_NE(ShowRoutes(c), nullptr);
        EXPECT_EQ(module->Frame().PageSlot(c.slot), routes);
        EXPECT_EQ(module->Frame().VisiblePage(), routes);
        EXPECT_EQ(routes->GetTemplateId(), c.templateId);
        EXPECT_EQ(routes->GetDlgItem(1000)->GetWindowTextW(), QString::fromUtf8(c.heading));
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].code, c.employees);
        EXPECT_EQ(sent[0].kind, 1u);
        EXPECT_EQ(sent[0].form, ParsedRequest::Form::CodeOnly);
        EXPECT_GT(routes->Employees().GetItemCount(), 1);
        // Employees are chosen one at a time, while both book lists allow several rows because a
        // move takes all that are selected.
        const struct {
            ListCtrl* list;
            int id;
            bool single;
        } lists[] = {{&routes->Employees(), 1010, true}, {&routes->Books(), 1014, false}, {&routes->Unassigned(), c.unassignedList, false}};
        for (const auto& l : lists) {
            EXPECT_EQ(l.list->GetDlgCtrlID(), l.id);
            EXPECT_EQ(bool(l.list->GetStyle() & LVS_SINGLESEL), l.single) << l.id;
            EXPECT_EQ(l.list->GetTextBkColor(), COLORREF(0xFFFFE1)) << l.id;
            EXPECT_EQ(l.list->GetColumnWidth(0), 20) << l.id;
        }
        // The next visit lists the employees again and empties both book lists.
        ChooseEmployee(0);
        // Makes sure there are rows to lose, or the empty list after the next visit would prove
        // nothing.
        EXPECT_GT(routes->Books().GetItemCount(), 0);
        Navigate(16034);
        const int again = Mark();
        Navigate(c.functionId);
        // Coming back asks for the employees alone. The book lists wait until an employee is
        // chosen again.
        EXPECT_EQ(CodesSince(again), QList<uint32_t>{c.employees});
        EXPECT_EQ(routes->Books().GetItemCount(), 0);
        EXPECT_EQ(routes->Unassigned().GetItemCount(), 0);
    }
}

// A click on a row sends two requests, a click below the rows none. The difference shows in which
// lists are emptied and which are kept.
TEST_F(RoutesTest, AnEmployeeClickListsItsBooksAndTheUnassignedOnesAndABlankClickOnlyItsOwn) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        int mark = Mark();
        ChooseEmployee(0);
        EXPECT_EQ(MarkedRows(routes->Employees()), std::vector<int>{0});
        EXPECT_EQ(routes->CurrentEmployee(), 0);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        // The employee's own books are asked for first and the unassigned ones second, and the two
        // requests differ in kind.
        ASSERT_EQ(sent.size(), 2);
        EXPECT_EQ(sent[0].code, c.books);
        EXPECT_EQ(sent[0].kind, 1u);
        // The id travels with a space on each side, so 10001 is sent as " 10001 ".
        EXPECT_EQ(sent[0].params, QList<QByteArray>{" " + c.employee + " "});
        EXPECT_EQ(sent[1].code, c.unassigned);
        EXPECT_EQ(sent[1].kind, 2u);
        EXPECT_EQ(sent[1].form, c.unassignedForm);
        EXPECT_EQ(sent[1].params, c.unassignedParams);
        EXPECT_EQ(routes->Books().GetItemCount(), c.employeeBooks.size());
        EXPECT_EQ(routes->Unassigned().GetItemCount(), c.unassignedBooks.size());
        // Item data holds the book id, the value a move sends later.
        EXPECT_EQ(routes->Books().GetItemData(0), DWORD_PTR(c.employeeBooks[0].toInt()));

        // The third reader, the collectors' none: an empty table leaves an empty list.
        client.Server().SetHandler(c.books, [](const ParsedRequest&) { return DevReply::Of(RouteBooks({})); });
        ChooseEmployee(1);
        // The mark has moved: row 1 has it and row 0 has lost it.
        EXPECT_EQ(MarkedRows(routes->Employees()), std::vector<int>{1});
        EXPECT_EQ(routes->Books().GetItemCount(), 0);
        // Back to the sample data, because the next click needs an employee who does have books.
        client.Server().ClearHandler(c.books);

        // The blank below the rows: no employee, its books go, the unassigned ones stay.
        ChooseEmployee(0);
        mark = Mark();
        ClickBelowRows(routes->Employees());
        WaitIdle();
        EXPECT_EQ(routes->CurrentEmployee(), -1);
        EXPECT_TRUE(MarkedRows(routes->Employees()).empty());
        EXPECT_EQ(routes->Books().GetItemCount(), 0);
        EXPECT_EQ(routes->Unassigned().GetItemCount(), c.unassignedBooks.size());
        // The lists are changed locally. With no employee chosen there is nothing to ask the
        // server for.
        EXPECT_FALSE(SentSince(mark));
    }
}

TEST_F(RoutesTest, ThreeBooksGoOutOneARequestThenTheEmployeesComeAgain) {
    // Declared outside the loop, so the count of zero further down holds for both pages together.
    MessageBoxHook boxes;
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        client.Server().SetHandler(c.books, [](const ParsedRequest&) {
            return DevReply::Of(RouteBooks({{"21", "0501", "城南一册", "3"}, {"22", "0502", "城南二册", "2"}, {"23", "0503", "城南三册", "1"}}));
        });
        AnswerMoves(c.out);
        ChooseEmployee(1);
        SelectRows(routes->Books(), {0, 1, 2});
        const int mark = Mark();
        Press(c.outButton);
        const QList<ParsedRequest> moves = RequestsSince(mark, c.out);
        ASSERT_EQ(moves.size(), 3);
        const QList<QByteArray> ids = {"21", "22", "23"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(moves[i].kind, 1u);
            // A move out sends -1 where a move in sends the employee's id, then the book, an empty
            // text and 12; a move in ends with 11.
            EXPECT_EQ(moves[i].params, (QList<QByteArray>{"-1", ids[i], "''", "12"})) << i;
        }
        // The employees are asked for once, after the last move. The books are not asked for
        // again, which is why both lists stay empty.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.out, c.out, c.out, c.employees}));
        EXPECT_EQ(RequestsSince(mark, c.employees)[0].form, ParsedRequest::Form::CodeOnly);
        EXPECT_EQ(boxes.Count(), 0) << "success is not told";
        // Both book lists stay empty; the employee list keeps its selection and current row.
        EXPECT_EQ(routes->Books().GetItemCount(), 0);
        EXPECT_EQ(routes->Unassigned().GetItemCount(), 0);
        // The employee list was refilled in between, so its selection has to be restored by the
        // refill; row 1 was chosen before the move.
        EXPECT_EQ(routes->Employees().GetNextItem(-1, LVNI_SELECTED), 1);
        EXPECT_EQ(routes->CurrentEmployee(), 1);
        client.Server().ClearHandler(c.books);
        client.Server().ClearHandler(c.out);
    }
}

// Checks a refusal in both directions: out with the second of three books, and in with a reply row
// that is too short.
TEST_F(RoutesTest, ARefusedSecondBookIsToldAndTheThirdIsNotSent) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        client.Server().SetHandler(c.books, [](const ParsedRequest&) {
            return DevReply::Of(RouteBooks({{"21", "0501", "城南一册", "3"}, {"22", "0502", "城南二册", "2"}, {"23", "0503", "城南三册", "1"}}));
        });
        AnswerMoves(c.out, "22");
        ChooseEmployee(0);
        SelectRows(routes->Books(), {0, 1, 2});
        MessageBoxHook boxes;
        const int mark = Mark();
        Press(c.outButton);
        // 21 is accepted, 22 refused, and 23 must not appear. The refusal ends the run, and the
        // book already moved is not taken back.
        EXPECT_EQ(BooksOf(RequestsSince(mark, c.out)), (QList<QByteArray>{"21", "22"}));
        // The reload follows a refusal as well, since earlier books of the run may have moved.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.out, c.out, c.employees}));
        ASSERT_EQ(boxes.Count(), 1);
        // Caption and text are taken from the reply's row, so the server decides what the user
        // reads.
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("移出"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该表册不能调整!"));
        EXPECT_EQ(routes->Books().GetItemCount(), 0);
        EXPECT_EQ(routes->Unassigned().GetItemCount(), 0);

        // A refusal of one cell: its title and text are empty.
        client.Server().SetHandler(c.in, [](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
            // One cell under three titles. The missing title and text must read as empty strings,
            // and the message is still shown.
            t.AddRow({"-1"});
            return DevReply::Of(t);
        });
        // The refused move has emptied both lists, so the employee is clicked again to fill them.
        ChooseEmployee(0);
        SelectRows(routes->Unassigned(), {0, 1});
        boxes.Clear();
        const int in = Mark();
        Press(c.inButton);
        // Two books are selected but one request goes out, because the first is refused already.
        EXPECT_EQ(CodesSince(in), (QList<uint32_t>{c.in, c.employees}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QString());
        EXPECT_EQ(boxes.Last().Text(), QString());
        client.Server().ClearHandler(c.books);
        client.Server().ClearHandler(c.out);
        client.Server().ClearHandler(c.in);
    }
}

// The employee's id comes from the row chosen earlier. Selecting books in the other list must not
// disturb that choice.
TEST_F(RoutesTest, BooksComeInWithTheChosenEmployeesIdWithoutAnotherClick) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        AnswerMoves(c.in);
        ChooseEmployee(0);
        // The sample needs at least the two books selected next, and the ids are compared by
        // position.
        ASSERT_EQ(routes->Unassigned().GetItemCount(), c.unassignedBooks.size());
        SelectRows(routes->Unassigned(), {0, 1});
        const int mark = Mark();
        Press(c.inButton);
        const QList<ParsedRequest> moves = RequestsSince(mark, c.in);
        ASSERT_EQ(moves.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(moves[i].kind, 1u);
            // The books go out in list order, each with the same employee id in front.
            EXPECT_EQ(moves[i].params, (QList<QByteArray>{c.employee, c.unassignedBooks[i], "''", "11"})) << i;
        }
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.in, c.in, c.employees}));
        client.Server().ClearHandler(c.in);
    }
}

// Three situations that look alike but end differently: no book selected reloads the employees, no
// employee selected sends nothing, and a reply without a row stops with no reload.
TEST_F(RoutesTest, MovesWithoutABookOnlyReloadWithoutAnEmployeeDoNothingAndARowlessReplyStops) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        ChooseEmployee(0);
        // No book selected: both lists empty, the employees come again.
        for (int button : {c.outButton, c.inButton}) {
            // Needed in each round, as the press in the previous round emptied both lists.
            ChooseEmployee(0);
            ASSERT_EQ(routes->Books().GetNextItem(-1, LVNI_SELECTED), -1);
            const int mark = Mark();
            Press(button);
            EXPECT_EQ(CodesSince(mark), QList<uint32_t>{c.employees}) << button;
            EXPECT_EQ(routes->Books().GetItemCount(), 0);
            EXPECT_EQ(routes->Unassigned().GetItemCount(), 0);
        }
        // No employee: nothing at all, even with books selected.
        ChooseEmployee(0);
        SelectRows(routes->Unassigned(), {0});
        // Row -1 addresses all rows in a list view, so this clears the selection whichever
        // employee had it.
        routes->Employees().SetItemState(-1, 0, LVIS_SELECTED);
        for (int button : {c.outButton, c.inButton}) {
            const int mark = Mark();
            Press(button);
            // The selected book does not matter here: the check for an employee comes before
            // anything is sent.
            EXPECT_FALSE(SentSince(mark)) << button;
        }
        // A reply without a row ends the move silently, the lists as they are.
        client.Server().SetHandler(c.out, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
        });
        ChooseEmployee(0);
        SelectRows(routes->Books(), {0, 1});
        MessageBoxHook boxes;
        const int mark = Mark();
        Press(c.outButton);
        // The second selected book is not sent and the employees are not asked for, because both
        // steps need a row in the reply.
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{c.out});
        EXPECT_EQ(boxes.Count(), 0);
        // The lists are cleared as part of the reload, so without one the books stay visible.
        EXPECT_EQ(routes->Books().GetItemCount(), c.employeeBooks.size());
        client.Server().ClearHandler(c.out);
    }
}

// Uses the server's own answers and not a handler, so the sample data and the page are checked
// together.
TEST_F(RoutesTest, TheSampleRefusalsAreToldWithTheServersText) {
    // The data set refuses taking 开发区一册 from 李华 and 城西一册 from 陈静.
    const struct {
        int functionId;
        int employeeRow;
        int bookRow;
        uint32_t code;
        const char* text;
    } cases[] = {{19024, 1, 0, 19164, "  该表册还有未复核的抄表记录,不能移出!"},
                 {19224, 1, 0, 19264, "  该表册有正在催收的欠费,不能移出!"}};
    MessageBoxHook boxes;
    for (const auto& r : cases) {
        // The case table holds the function id, and this finds the page entry that belongs to it.
        const RoutePageCase& c = r.functionId == 19024 ? kRoutePages[0] : kRoutePages[1];
        ASSERT_NE(ShowRoutes(c), nullptr);
        ChooseEmployee(r.employeeRow);
        SelectRows(routes->Books(), {r.bookRow});
        // The hook serves both cases, so the box of the first must be dropped before the second is
        // counted.
        boxes.Clear();
        const int mark = Mark();
        Press(c.outButton);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{r.code, c.employees}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(r.text));
    }
}

// The choice follows the selection in the list, not the left button, so each way of changing it
// must move the mark, load the books and set the target of a move in.
TEST_F(RoutesTest, AnEmployeeChosenByKeysOrTheRightButtonGetsTheBooks) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        AnswerMoves(c.in);
        ChooseEmployee(0);
        int mark = Mark();
        PressKey(routes->Employees(), Qt::Key_Down);
        WaitIdle();
        EXPECT_EQ(MarkedRows(routes->Employees()), std::vector<int>{1});
        // Item data of an employee row is the employee's id, read here because the sample table
        // above holds just the first one.
        const QByteArray second = QByteArray::number(qulonglong(routes->Employees().GetItemData(1)));
        ASSERT_EQ(RequestsSince(mark, c.books).size(), 1);
        EXPECT_EQ(RequestsSince(mark, c.books)[0].params, QList<QByteArray>{" " + second + " "});
        // "<<" now gives the book to the employee shown, not to the one clicked before.
        SelectRows(routes->Unassigned(), {0});
        mark = Mark();
        Press(c.inButton);
        const QList<ParsedRequest> in = RequestsSince(mark, c.in);
        ASSERT_EQ(in.size(), 1);
        // The id must be that of the row reached by the key. The one clicked before would send the
        // book to the wrong employee.
        EXPECT_EQ(in[0].params.value(0), second);
        // The right button chooses as well; a left click counts once.
        mark = Mark();
        ClickRow(routes->Employees(), 0, {}, Qt::RightButton);
        WaitIdle();
        EXPECT_EQ(MarkedRows(routes->Employees()), std::vector<int>{0});
        EXPECT_EQ(RequestsSince(mark, c.books).size(), 1);
        mark = Mark();
        ChooseEmployee(1);
        // A left click both changes the selection and counts as a click. If the page handled the
        // two separately, the books would be asked for twice.
        EXPECT_EQ(RequestsSince(mark, c.books).size(), 1);
        // A refill keeps the selection and asks for nothing more.
        mark = Mark();
        // The refill selects the old row again by itself. That change of selection must not be
        // taken for a choice by the user, or a request for the books would follow.
        routes->RefreshPage();
        WaitIdle();
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{c.employees});
        EXPECT_EQ(routes->Employees().GetNextItem(-1, LVNI_SELECTED), 1);
        client.Server().ClearHandler(c.in);
    }
}

TEST_F(RoutesTest, TheListsSortOnTheirHeadersAndShareTheWidthBelowTheEmployees) {
    for (const RoutePageCase& c : kRoutePages) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(ShowRoutes(c), nullptr);
        ChooseEmployee(0);
        // First click descending, the next ascending; each list by itself.
        for (ListCtrl* list : {static_cast<ListCtrl*>(&routes->Books()), static_cast<ListCtrl*>(&routes->Unassigned())}) {
            // Sorting can be judged from two rows upwards; a single row would pass in any order.
            ASSERT_GT(list->GetItemCount(), 1);
            // Sorts by the third column of the list. Each list keeps its own direction, so the
            // second one starts with descending again.
            ClickHeader(*list, 2);
            EXPECT_TRUE(SortedBy(*list, 2, true)) << list->GetDlgCtrlID();
            ClickHeader(*list, 2);
            EXPECT_TRUE(SortedBy(*list, 2, false)) << list->GetDlgCtrlID();
        }
        // The employees by 工号: the highest first.
        ClickHeader(routes->Employees(), 1);
        const int staff = routes->Employees().GetItemCount();
        // Compares the ends of the list as byte strings. They must differ, so a list left in
        // ascending order fails here.
        EXPECT_GT(routes->Employees().GetItemText(0, 1), routes->Employees().GetItemText(staff - 1, 1));

        // Layout at a frame of 1100 x 900: m the heading's left edge.
        module->Frame().MoveWindow(0, 0, 1100, 900, TRUE);
        const Rect page = routes->GetClientRect();
        const int m = SkinDialog::ChildRect(*routes, 1000).left;
        const Rect employees = SkinDialog::ChildRect(*routes, 1010);
        const Rect books = SkinDialog::ChildRect(*routes, 1014);
        const Rect unassigned = SkinDialog::ChildRect(*routes, c.unassignedList);
        EXPECT_EQ(employees.right, page.right - m);
        EXPECT_EQ(books.left, m);
        // The two lists share the width between the margins, less a gap of 40. With a right edge
        // of 1000 and m = 10 the books run from 10 to 480 and the unassigned ones from 520 to 990.
        EXPECT_EQ(books.right, m + (page.right - 2 * m - 40) / 2);
        EXPECT_EQ(unassigned.left, books.right + 40);
        EXPECT_EQ(unassigned.right, page.right - m);
        EXPECT_EQ(unassigned.bottom, books.bottom);
        // The lower edge is measured against the frame and not the page, so the frame's rectangle
        // is taken through screen coordinates into those of the page.
        Rect frame = module->Frame().GetClientRect();
        module->Frame().ClientToScreen(&frame);
        routes->ScreenToClient(&frame);
        // Ends 10 above the frame's lower edge but keeps a height of at least 100, so a low window
        // does not squash the lists.
        EXPECT_EQ(books.bottom, std::max(frame.bottom - 10, books.top + 100));
        for (int id : {c.outButton, c.inButton}) {
            const Rect button = SkinDialog::ChildRect(*routes, id);
            // The buttons are 20 wide and start 10 past the books, which leaves 10 on each side
            // within the gap of 40.
            EXPECT_EQ(button.left, books.right + 10) << id;
            EXPECT_EQ(button.Width(), 20) << id;
        }
        // The label has to move with its list, whose left edge depends on the width of the page.
        EXPECT_EQ(SkinDialog::ChildRect(*routes, c.unassignedLabel).left, unassigned.left);
    }
}
