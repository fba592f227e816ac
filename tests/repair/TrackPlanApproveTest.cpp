// The tracking plan and approval pages against the stand-in server's sample tasks: creating a
// task, the day ranges, and approval runs that send the selected tasks one after another.
#include "RepairFixture.h"

#include "CRuntime.h"
#include "DateTimeCtrl.h"
#include "WX_TrackApprove.h"
#include "WX_TrackPlan.h"

#include <QComboBox>
#include <QLineEdit>

using namespace repair_test;

namespace {

using Plan = WX_TrackPlan;
using Approve = WX_TrackApprove;

// Checks how the plan page creates a task and how the approval page works through several. On the
// plan page a press sends the new task, shows the answer and lists the tasks again. On the
// approval page a press sends the selected tasks in turn, going on to the next after an accepted
// answer, and ends with the pending list. The tests select rows with SelectPending(), press, and
// compare the codes sent since a Mark() with the expected run. SetDay() gives the pickers an odd
// time of day, so the expected ranges show that only the day counts.
class TrackPlanApproveTest : public RepairTest {
protected:
    static void SetDay(Wnd& page, int id, const QDate& day) {
        auto* picker = page.GetDlgItemAs<DateTimeCtrl>(id);
        // A failed assertion here leaves this helper alone; the calling test runs on with the day
        // unset.
        ASSERT_NE(picker, nullptr) << id;
        picker->SetTime(QDateTime(day, QTime(16, 45, 10)));
    }
    void Press(Wnd& page, int id) {
        Click(page, id);
        WaitIdle();
    }
    // Every pending task selected, or those of `rows`.
    void SelectPending(Approve& page, std::initializer_list<int> rows) {
        bool first = true;
        for (int row : rows) {
            // The first click is plain and drops an earlier selection; the others hold Ctrl and
            // add to it. For {0, 2}, row 0 is selected alone and row 2 joins it.
            ClickRow(page.PendingList(), row, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
            first = false;
        }
        WaitIdle();
    }
    static QStringList TaskIds(const QList<ParsedRequest>& sent) {
        QStringList ids;
        // Parameters count from 1, and the first one of an approval or a refusal is the task.
        for (const ParsedRequest& r : sent) ids << r.Param(1);
        return ids;
    }
};

}  // namespace

TEST_F(TrackPlanApproveTest, ShowingEitherPageLoadsNothing) {
    ASSERT_NE(OpenModule(), nullptr);
    // One mark covers both pages, so a request from either showing would be seen.
    const int mark = Mark();
    Plan* plan = ShowPage<Plan>(Plan::kFunctionId);
    ASSERT_NE(plan, nullptr);
    ASSERT_NE(ShowPage<Approve>(Approve::kFunctionId), nullptr);
    EXPECT_TRUE(SentNothingSince(mark));
    // The kinds are offered, none chosen; the list shows its placeholders.
    EXPECT_EQ(Items(plan->KindCombo()), (QStringList{"拆换跟踪", "加封铅跟踪", "正常跟踪"}));
    EXPECT_EQ(plan->KindCombo().GetCurSel(), -1);
    EXPECT_EQ(plan->TaskList().GetColumnCount(), 2);
}

TEST_F(TrackPlanApproveTest, ATaskGoesOutForANumberAboveZeroWithTheKindAsTyped) {
    Plan* plan = ShowPage<Plan>(Plan::kFunctionId);
    ASSERT_NE(plan, nullptr);
    MessageBoxHook boxes;
    // Empty text and letters read as 0, so these four fail the same test for a number above 0, and
    // no message box explains it.
    for (const char* number : {"", "0", "abc", "-5"}) {
        Type(*plan, Plan::IDC_CUSTOMER, number);
        const int mark = Mark();
        Click(*plan, Plan::IDC_CREATE);
        EXPECT_TRUE(SentNothingSince(mark)) << number;
    }
    EXPECT_EQ(boxes.Count(), 0);

    // The range is the wrong way round on purpose: it must reach the server unswapped, and it must
    // not stop the task from being created.
    SetDay(*plan, Plan::IDC_FIRST_DAY, QDate(2024, 3, 9));
    SetDay(*plan, Plan::IDC_LAST_DAY, QDate(2024, 3, 1));
    // The first row picks the second kind by index and expects its text in GBK. The second has no
    // kind, and its 12ab goes out as 12. The third types a kind, whose quote is doubled inside the
    // quoted parameter.
    const struct {
        const char* number;
        QString kind;  // chosen (index) or typed
        int index;
        QByteArray sentKind;
        const char* message;
    } cases[] = {
        {"1001", "", 1, "'" + Gbk("加封铅跟踪") + "'", "  跟踪任务已创建!"},
        {"12ab", "", -1, "''", "  该户号不存在,不能创建跟踪任务!"},  // refused, still listed again
        {"1004", "o'clock", -1, "'o''clock'", "  跟踪任务已创建!"},
    };
    for (const auto& c : cases) {
        Type(*plan, Plan::IDC_CUSTOMER, c.number);
        if (c.index >= 0) {
            Choose(plan->KindCombo(), c.index);
        } else {
            // The combo keeps the kind of the round before, so it is cleared first; otherwise 12ab
            // would go out with the kind chosen for 1001.
            plan->KindCombo().SetCurSel(-1);
            if (!c.kind.isEmpty()) QTest::keyClicks(plan->KindCombo().QtCombo()->lineEdit(), c.kind);
        }
        Type(*plan, Plan::IDC_NOTE, "n");
        const int mark = Mark();
        Press(*plan, Plan::IDC_CREATE);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        // Two requests in each round, the refused one included: the task, then the listing.
        ASSERT_EQ(sent.size(), 2) << c.number;
        RequestBlock expected(1, plan->GetSafeHwnd(), Plan::MSG_CREATE_TASK);
        // The expected number is worked out with the program's own Atoi, which reads the leading
        // digits.
        expected.AddParam(QByteArray::number(CRuntime::Atoi(c.number))).AddParam(c.sentKind);
        expected.AddParam(QByteArray::number(kEmployee)).AddParam("'n'").AddParam("1");
        EXPECT_EQ(sent[0].block, expected.Bytes()) << c.number;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.message));
        // The listing with the days as they are, the start after the end.
        RequestBlock listed(1, plan->GetSafeHwnd(), Plan::MSG_PLANNED_TASKS);
        listed.AddParam("'2024-3-9 0:0:0'").AddParam("'2024-3-1 23:59:59'");
        EXPECT_EQ(sent[1].block, listed.Bytes());
    }
    EXPECT_EQ(plan->TaskList().GetItemCount(), 4);
}

TEST_F(TrackPlanApproveTest, ThreeAcceptedTasksGoOneAfterAnotherThenThePendingList) {
    // Accepts whichever task comes, so that the run can reach its end; the refusal test keeps the
    // sample server's own answers.
    client.Server().SetHandler(Approve::MSG_APPROVE, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder::Outcome(1, "提示", "  审批完成!"));
    });
    Approve* page = ShowPage<Approve>(Approve::kFunctionId);
    ASSERT_NE(page, nullptr);
    SetDay(*page, Approve::IDC_PENDING_FIRST, QDate(2024, 3, 1));
    SetDay(*page, Approve::IDC_PENDING_LAST, QDate(2024, 3, 31));
    int mark = Mark();
    Press(*page, Approve::IDC_QUERY_PENDING);
    ASSERT_EQ(page->PendingList().GetItemCount(), 3);
    SelectPending(*page, {0, 1, 2});
    Type(*page, Approve::IDC_NOTE, "ok");
    MessageBoxHook boxes;
    mark = Mark();
    Press(*page, Approve::IDC_APPROVE);
    // The list is asked for once, after the last task, and not between the tasks.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19884, 19884, 19884, 19879}));
    const QList<ParsedRequest> sent = RequestsSince(mark, Approve::MSG_APPROVE);
    EXPECT_EQ(TaskIds(sent), (QStringList{"7001", "7002", "7003"}));
    RequestBlock first(1, page->GetSafeHwnd(), Approve::MSG_APPROVE);
    // The last parameter is 1 for an approval; a refusal sends 2 in the same place.
    first.AddParam("7001").AddParam(QByteArray::number(kEmployee)).AddParam("'ok'").AddParam("1");
    EXPECT_EQ(sent[0].block, first.Bytes());
    RequestBlock listed(1, page->GetSafeHwnd(), Approve::MSG_PENDING_TASKS);
    listed.AddParam("'2024-3-1 0:0:0'").AddParam("'2024-3-31 23:59:59'");
    EXPECT_EQ(RequestsSince(mark, Approve::MSG_PENDING_TASKS)[0].block, listed.Bytes());
    // The answers carry a text, but accepted ones are not shown, so a long run is not held up by
    // boxes.
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(TrackPlanApproveTest, TheFirstRefusalIsShownAndEndsTheRun) {
    Approve* page = ShowPage<Approve>(Approve::kFunctionId);
    ASSERT_NE(page, nullptr);
    Press(*page, Approve::IDC_QUERY_PENDING);
    SelectPending(*page, {0, 1, 2});
    MessageBoxHook boxes;
    const int mark = Mark();
    Press(*page, Approve::IDC_REFUSE);
    // 7002 is refused: 7003 never goes.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19885, 19885, 19879}));
    const QList<ParsedRequest> sent = RequestsSince(mark, Approve::MSG_REFUSE);
    EXPECT_EQ(TaskIds(sent), (QStringList{"7001", "7002"}));
    EXPECT_EQ(sent[1].Param(4), QStringLiteral("2"));
    // One box for two answers: the accepted 7001 stays silent, and the list is still fetched after
    // the refusal.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该户有未完成的工单,不能审批!"));
}

TEST_F(TrackPlanApproveTest, NoSelectionListsAgainAndAReplyWithoutARowEndsSilently) {
    Approve* page = ShowPage<Approve>(Approve::kFunctionId);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    int mark = Mark();
    // Nothing has been queried yet, so there is no row to select. The press sends no approval and
    // serves as a query, which brings the three rows used below.
    Press(*page, Approve::IDC_APPROVE);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19879});
    ASSERT_EQ(page->PendingList().GetItemCount(), 3);

    client.Server().SetHandler(Approve::MSG_APPROVE, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    SelectPending(*page, {0, 2});
    mark = Mark();
    Press(*page, Approve::IDC_APPROVE);
    // An answer without a row stops the run at the first task: 7003 is not sent and the list is
    // not fetched.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19884});
    const int after = Mark();
    EXPECT_TRUE(SentNothingSince(after));
    EXPECT_EQ(boxes.Count(), 0);
    // A new press starts a new run from the selection.
    client.Server().ClearHandler(Approve::MSG_APPROVE);
    mark = Mark();
    // With no new listing the two rows are still selected, so the run begins again at 7001 instead
    // of resuming at 7003.
    Press(*page, Approve::IDC_APPROVE);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19884, 19884, 19879}));
    EXPECT_EQ(TaskIds(RequestsSince(mark, Approve::MSG_APPROVE)), (QStringList{"7001", "7003"}));

    // The approved tasks by their own days.
    SetDay(*page, Approve::IDC_APPROVED_FIRST, QDate(2024, 2, 1));
    SetDay(*page, Approve::IDC_APPROVED_LAST, QDate(2024, 2, 29));
    mark = Mark();
    Press(*page, Approve::IDC_QUERY_APPROVED);
    const QList<ParsedRequest> approved = RequestsSince(mark);
    ASSERT_EQ(approved.size(), 1);
    RequestBlock expected(1, page->GetSafeHwnd(), Approve::MSG_APPROVED_TASKS);
    // 2024 is a leap year, so the 29th is a real day, and it is covered up to its last second.
    expected.AddParam("'2024-2-1 0:0:0'").AddParam("'2024-2-29 23:59:59'");
    EXPECT_EQ(approved[0].block, expected.Bytes());
    EXPECT_EQ(Rows(page->ApprovedList()).size(), 1);
    EXPECT_EQ(Rows(page->ApprovedList())[0][0], QStringLiteral("1003"));
}
