// The tracking entry and end pages against the stand-in server's sample accounts, readings and
// tasks: the account with its last provided date, the readings recorded and deleted, and the
// end of a task.
#include "RepairFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "WX_TrackEnd.h"
#include "WX_TrackEntry.h"
#include "WndActivation.h"

#include <QDateTimeEdit>

using namespace repair_test;

namespace {

using TrackEntry = WX_TrackEntry;
using TrackEnd = WX_TrackEnd;

// Drives the entry and end pages by clicks and typing, then compares the raw request blocks, the
// message boxes and the controls with what is expected. A test shows its page first, since
// Account() and the entry tests read it through entryPage, which ShowTrackEntry() sets. The usual
// round is a Mark(), a press that waits for the answers, and a look at what was sent since that
// mark. Where nothing may go out, the tests use a bare Click and SentNothingSince. AnswerAccount()
// replaces the server's account reply to feed in dates the sample accounts do not have.
class TrackEntryEndTest : public RepairTest {
protected:
    // Stores the page even when it is null, so callers assert the result before they touch any
    // field.
    TrackEntry* ShowTrackEntry() {
        entryPage = ShowPage<TrackEntry>(TrackEntry::kFunctionId);
        return entryPage;
    }
    void PressOn(Wnd& page, int id) {
        Click(page, id);
        WaitIdle();
    }
    // The control is used without a null check, so the id must be that of a date picker on this
    // page.
    static QDateTime Picked(Wnd& page, int id) { return page.GetDlgItemAs<DateTimeCtrl>(id)->GetTime(); }
    static void Pick(Wnd& page, int id, const QDateTime& at) { page.GetDlgItemAs<DateTimeCtrl>(id)->SetTime(at); }
    // The seven account fields as the user reads them.
    QStringList Account() {
        // The order of the ids fixes the order of the expected lists: index 4 is the last reading,
        // 5 this reading, 6 the average.
        QStringList texts;
        for (int id : {1015, 1016, 1017, 1018, 1019, 1020, 1046}) texts << Shown(*entryPage, id);
        return texts;
    }
    // Answers with one row. The reply has no cell for this reading, so its sixth cell, the
    // average, lands in the seventh field and its seventh is the provided date, which goes to the
    // pickers. The cells are captured by value because the handler outlives this call, and it
    // stays until another one replaces it.
    void AnswerAccount(const QStringList& cells) {
        client.Server().SetHandler(TrackEntry::MSG_ACCOUNT, [cells](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"用户名称", "用户全称", "地址", "装表位置", "上次跟踪行至", "历史平均月水量", "上次提供日期"});
            t.AddRow(cells);
            return DevReply::Of(t);
        });
    }

    TrackEntry* entryPage = nullptr;
};

}  // namespace

TEST_F(TrackEntryEndTest, TheAccountQuerySendsTheNumberTwiceAndFillsTheAccountAndTheReadings) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    ASSERT_NE(ShowTrackEntry(), nullptr);
    EXPECT_TRUE(SentNothingSince(mark));
    // A leftover reading, typed so that the empty field expected after the query proves it was
    // cleared.
    Type(*entryPage, TrackEntry::IDC_READING, "99");
    // The trailing letter shows that the number is read from the leading digits: 1001 goes out,
    // while the readings' own number field below receives the text as typed.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1001x");
    mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    // Blocks are compared byte for byte, so the window handle, the code and the parameter order
    // all count. The readings request follows the account's and carries the number once.
    EXPECT_EQ(sent[0].block, RequestBlock(1, entryPage->GetSafeHwnd(), 19984).AddParam("1001").AddParam("1001").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, entryPage->GetSafeHwnd(), 20014).AddParam("1001").Bytes());
    // This reading stays empty for the operator.
    EXPECT_EQ(Account(), (QStringList{"张三", "张三", "解放路12号1单元", "一楼楼梯口表井", "1234", "", "18"}));
    EXPECT_EQ(Shown(*entryPage, TrackEntry::IDC_QUERY_CUSTOMER), QStringLiteral("1001x"));
    // One server date is split over two controls: the day is read from one picker and the time
    // from the other.
    const QDateTime provided(QDate(2024, 2, 15), QTime(10, 20, 30));
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), provided.date());
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), provided.time());
    EXPECT_EQ(entryPage->ReadingList().GetItemCount(), 2);

    // A number without an account empties the fields and asks for nothing more.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1009");
    mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    // The single code shows that the readings request, 20014, depends on an account having been
    // found.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19984});
    EXPECT_EQ(Account(), QStringList(7, QString()));
    // Not above 0: emptied, nothing sent.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "abc");
    mark = Mark();
    Click(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(TrackEntryEndTest, TheLastProvidedDateIsReadTheServersWayOrAYearBack) {
    ASSERT_NE(ShowTrackEntry(), nullptr);
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1002");
    // The clock matters to the last two rows, where no date can be read. An empty cell at 2024-3-5
    // 9:15:30 gives 2023-3-5 9:15:30; a day-first date is not understood either, and a year back
    // from 29 February 2024 is 28 February 2023, as 2023 has no 29th. A date without a time counts
    // as midnight.
    const struct {
        QString cell;
        QDateTime now;
        QDateTime expected;
    } cases[] = {
        {"2009-05-07 14:03:09", QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2009, 5, 7), QTime(14, 3, 9))},
        {"2009-5-7", QDateTime(QDate(2024, 3, 5), QTime(9, 0)), QDateTime(QDate(2009, 5, 7), QTime(0, 0))},
        {"", QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)), QDateTime(QDate(2023, 3, 5), QTime(9, 15, 30))},
        {"15/02/2024", QDateTime(QDate(2024, 2, 29), QTime(17, 0, 1)), QDateTime(QDate(2023, 2, 28), QTime(17, 0, 1))},
    };
    for (const auto& c : cases) {
        AnswerAccount({"张丽", "张丽", "解放路12号2单元", "二楼楼梯口表井", "311", "9", c.cell});
        // Set before the press, because the fallback date is worked out from the clock while the
        // answer is handled.
        Clock::Fixed at(c.now);
        PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
        EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), c.expected.date()) << c.cell.toStdString();
        EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), c.expected.time()) << c.cell.toStdString();
    }
    // A row of three cells fills three fields, and the date takes the year back.
    AnswerAccount({"张丽", "张丽", "解放路12号2单元"});
    Clock::Fixed at(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    EXPECT_EQ(Account(), (QStringList{"张丽", "张丽", "解放路12号2单元", "", "", "", ""}));
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2023, 3, 5));
}

TEST_F(TrackEntryEndTest, AReadingGoesOutWithIntegersAndBothDatesAndReloadsTheAccount) {
    ASSERT_NE(ShowTrackEntry(), nullptr);
    MessageBoxHook boxes;
    // Without an account query: the empty fields as 0, the pickers as they are.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1001");
    // Each pair of pickers gives one date: the day comes from the first and the time from the
    // second. The 8:00 here and the year 2000 below are there to be dropped, so 2024-2-15 8:00 and
    // 2000-1-1 10:20:30 go out as 2024-2-15 10:20:30.
    Pick(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY, QDateTime(QDate(2024, 2, 15), QTime(8, 0)));
    Pick(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME, QDateTime(QDate(2000, 1, 1), QTime(10, 20, 30)));
    Pick(*entryPage, TrackEntry::IDC_PROVIDED_DAY, QDateTime(QDate(2024, 3, 5), QTime(8, 0)));
    Pick(*entryPage, TrackEntry::IDC_PROVIDED_TIME, QDateTime(QDate(2000, 1, 1), QTime(9, 5, 0)));
    Type(*entryPage, TrackEntry::IDC_PROVIDER, "Zhang");
    int mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_ENTER);
    QList<ParsedRequest> sent = RequestsSince(mark, TrackEntry::MSG_ENTER_READING);
    ASSERT_EQ(sent.size(), 1);
    RequestBlock expected(1, entryPage->GetSafeHwnd(), TrackEntry::MSG_ENTER_READING);
    // In order: the customer, the last reading, this reading and the average, the three still
    // empty and so 0, then the employee.
    expected.AddParam("1001").AddParam("0").AddParam("0").AddParam("0").AddParam(QByteArray::number(kEmployee));
    // Dates and texts are quoted, and the date parts have no leading zeros: five past nine is
    // 9:5:0. An empty text still goes out as a pair of quotes, so the later parameters keep their
    // places.
    expected.AddParam("'2024-2-15 10:20:30'").AddParam("'2024-3-5 9:5:0'").AddParam("'Zhang'").AddParam("''").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    // Refused (this reading 0), shown, and the account loaded again with its readings.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  本次跟踪行至不能为空!"));
    // The reload follows a refusal too: the entry, then the account, then its readings.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19994, 19984, 20014}));
    EXPECT_EQ(Shown(*entryPage, TrackEntry::IDC_QUERY_CUSTOMER), QStringLiteral("1001"));

    // Decimals dropped.
    Type(*entryPage, TrackEntry::IDC_LAST_READING, "1234.9");
    Type(*entryPage, TrackEntry::IDC_READING, "1250.5");
    // A negative value shows that the fraction is cut off rather than rounded down: -18.2 becomes
    // -18, not -19.
    Type(*entryPage, TrackEntry::IDC_AVERAGE, "-18.2");
    mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_ENTER);
    sent = RequestsSince(mark, TrackEntry::MSG_ENTER_READING);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(2), QStringLiteral("1234"));
    EXPECT_EQ(sent[0].Param(3), QStringLiteral("1250"));
    EXPECT_EQ(sent[0].Param(4), QStringLiteral("-18"));
    // Last() is needed here because the box of the refused entry is already in the hook.
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  跟踪读数已录入!"));

    // No number: nothing.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "");
    mark = Mark();
    Click(*entryPage, TrackEntry::IDC_ENTER);
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(TrackEntryEndTest, ReadingsAreListedForANumberOfAtLeastOneAndDeletedWhenSelected) {
    ASSERT_NE(ShowTrackEntry(), nullptr);
    MessageBoxHook boxes;
    // Empty text counts as 0, so all three numbers fall below 1 and stop the query before it
    // sends.
    for (const char* number : {"", "0", "-2"}) {
        Type(*entryPage, TrackEntry::IDC_QUERY_CUSTOMER, number);
        const int mark = Mark();
        Click(*entryPage, TrackEntry::IDC_QUERY_READINGS);
        EXPECT_TRUE(SentNothingSince(mark)) << number;
    }
    // The listing takes its number from this field, not from the customer field of the account
    // query, which is left empty in this test.
    Type(*entryPage, TrackEntry::IDC_QUERY_CUSTOMER, "1001");
    int mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_QUERY_READINGS);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock(1, entryPage->GetSafeHwnd(), 20014).AddParam("1001").Bytes());
    // Asserted, not just expected, since row 1 is clicked further down.
    ASSERT_EQ(entryPage->ReadingList().GetItemCount(), 2);

    // 删除 without a selection does nothing.
    mark = Mark();
    Click(*entryPage, TrackEntry::IDC_DELETE);
    EXPECT_TRUE(SentNothingSince(mark));
    // Rows count from 0, so this is the second reading, the one the request names as 8102.
    ClickRow(entryPage->ReadingList(), 1);
    Type(*entryPage, TrackEntry::IDC_DELETE_NOTE, "wrong");
    mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_DELETE);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, entryPage->GetSafeHwnd(), TrackEntry::MSG_DELETE_READING);
    // The reading's own number goes out, not the customer's, followed by the employee and the
    // quoted note.
    expected.AddParam("8102").AddParam(QByteArray::number(kEmployee)).AddParam("'wrong'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  跟踪读数已删除!"));
    // The list is asked for again with the number still in the query field, so the deleted reading
    // does not stay on show.
    EXPECT_EQ(sent[1].block, RequestBlock(1, entryPage->GetSafeHwnd(), 20014).AddParam("1001").Bytes());
}

TEST_F(TrackEntryEndTest, EndingATaskShowsTheAnswerAndListsAgain) {
    ASSERT_NE(OpenModule(), nullptr);
    // Marked before the page is shown, so a request made by the showing itself would be caught.
    int mark = Mark();
    TrackEnd* page = ShowPage<TrackEnd>(TrackEnd::kFunctionId);
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(SentNothingSince(mark));
    MessageBoxHook boxes;
    // Nothing selected: nothing at all, not even the list.
    mark = Mark();
    Click(*page, TrackEnd::IDC_END);
    EXPECT_TRUE(SentNothingSince(mark));

    // Both days are picked at noon, yet the request runs from 0:0:0 on the first to 23:59:59 on
    // the last: the pickers' time is ignored and both days are covered whole.
    Pick(*page, TrackEnd::IDC_FIRST_DAY, QDateTime(QDate(2024, 2, 1), QTime(12, 0)));
    Pick(*page, TrackEnd::IDC_LAST_DAY, QDateTime(QDate(2024, 3, 31), QTime(12, 0)));
    mark = Mark();
    PressOn(*page, TrackEnd::IDC_QUERY);
    RequestBlock listed(1, page->GetSafeHwnd(), TrackEnd::MSG_TASKS);
    listed.AddParam("'2024-2-1 0:0:0'").AddParam("'2024-3-31 23:59:59'");
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, listed.Bytes());
    ASSERT_EQ(page->TaskList().GetItemCount(), 4);

    // The fourth and last row, whose task the request names as 7004.
    ClickRow(page->TaskList(), 3);
    Type(*page, TrackEnd::IDC_NOTE, "end");
    mark = Mark();
    PressOn(*page, TrackEnd::IDC_END);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    RequestBlock expected(1, page->GetSafeHwnd(), TrackEnd::MSG_END_TASK);
    expected.AddParam("7004").AddParam(QByteArray::number(kEmployee)).AddParam("'end'").AddParam("1");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    // The message whatever the flag, then the list.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该任务已结束!"));
    // The second listing must equal the first byte for byte, as the days have not been touched
    // since.
    EXPECT_EQ(sent[1].block, listed.Bytes());

    // An answer without a row ends it silently.
    client.Server().SetHandler(TrackEnd::MSG_END_TASK, [](const ParsedRequest&) {
        // Column titles without a row: a well-formed answer that holds no outcome to show.
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    mark = Mark();
    // The row is not clicked again. That the request goes out at all shows a task is still
    // selected after the list was filled anew.
    PressOn(*page, TrackEnd::IDC_END);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19944});
    // A second mark once the page is idle catches a listing that would start late. The box count
    // stays at the 1 from the earlier press.
    const int after = Mark();
    EXPECT_TRUE(SentNothingSince(after));
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(TrackEntryEndTest, AnEmptyTaskListReplyLeavesTheListAsItWas) {
    TrackEnd* page = ShowPage<TrackEnd>(TrackEnd::kFunctionId);
    ASSERT_NE(page, nullptr);
    PressOn(*page, TrackEnd::IDC_QUERY);
    // Taken from the first listing, made with the days the page starts with, to compare against
    // after each empty reply.
    const QList<QStringList> rows = Rows(page->TaskList());
    ASSERT_EQ(rows.size(), 4);
    // No bytes at all, unlike a result set that has titles but no rows.
    client.Server().SetHandler(TrackEnd::MSG_TASKS, [](const ParsedRequest&) { return DevReply::RawResult(QByteArray()); });
    PressOn(*page, TrackEnd::IDC_QUERY);
    EXPECT_EQ(Rows(page->TaskList()), rows);
    // The same case without the server: a null buffer of length 0 is reported as handled, and the
    // rows stay.
    EXPECT_EQ(page->FillPageListAlt(nullptr, 0), TRUE);
    EXPECT_EQ(Rows(page->TaskList()), rows);
}

// 查询 of another customer is a load of that customer: the last-provided pickers show its date,
// whatever the clerk picked for the customer before, and 录入 sends that date.
TEST_F(TrackEntryEndTest, TheLastProvidedPickersFollowTheQueryOfAnotherCustomerAndTheEntrySendsThem) {
    ASSERT_NE(ShowTrackEntry(), nullptr);
    MessageBoxHook boxes;
    // Held for the whole test, so the year back for a customer without a date is a fixed value:
    // 2023-3-5 9:15:30.
    const Clock::Fixed at(QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)));
    // The clerk moves a picker's section up by a key.
    const auto pickUp = [this](int id, QDateTimeEdit::Section section) {
        auto* picker = entryPage->GetDlgItemAs<DateTimeCtrl>(id);
        ASSERT_NE(picker, nullptr);
        // The key goes through the widget as a user's would, unlike Pick(), which sets the time
        // from code. Focus and section come first, since the section decides what the key changes.
        testutil::FocusIn(picker);
        picker->QtEdit()->setCurrentSection(section);
        QTest::keyClick(picker->GetWidget(), Qt::Key_Up);
    };
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1001");
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    ASSERT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2024, 2, 15));
    pickUp(TrackEntry::IDC_LAST_PROVIDED_DAY, QDateTimeEdit::DaySection);
    pickUp(TrackEntry::IDC_LAST_PROVIDED_TIME, QDateTimeEdit::HourSection);
    // Proves that the keys took effect, 15 to 16 and 10 to 11 o'clock. Without this, the checks
    // after the next query could pass with nothing ever picked.
    ASSERT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2024, 2, 16));
    ASSERT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), QTime(11, 20, 30));

    // 1002 has no date: a year back from now.
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1002");
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2023, 3, 5));
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), QTime(9, 15, 30));
    EXPECT_EQ(Account(), (QStringList{"张丽", "张丽", "解放路12号2单元", "二楼楼梯口表井", "311", "", "9"}));
    // Typed after the query, because loading an account empties this reading.
    Type(*entryPage, TrackEntry::IDC_READING, "320");
    const int mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_ENTER);
    const QList<ParsedRequest> sent = RequestsSince(mark, TrackEntry::MSG_ENTER_READING);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("1002"));
    EXPECT_EQ(sent[0].Param(2), QStringLiteral("311"));
    // The date loaded for 1002 goes out, with nothing left of the 16 February 11:20:30 picked
    // while 1001 was shown.
    EXPECT_EQ(sent[0].Param(6), QStringLiteral("'2023-3-5 9:15:30'"));

    // And back: picked for 1002, the query of 1001 shows 1001's date.
    pickUp(TrackEntry::IDC_LAST_PROVIDED_DAY, QDateTimeEdit::DaySection);
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1001");
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2024, 2, 15));
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), QTime(10, 20, 30));
}

// An account query that finds nobody is a load of nobody: the account's texts are empty and the
// last customer's provided date, picked by the clerk or not, is gone from the pickers, so 录入
// sends none of it under the number that has no account.
TEST_F(TrackEntryEndTest, AnAccountNotFoundForgetsTheLastCustomersProvidedDate) {
    ASSERT_NE(ShowTrackEntry(), nullptr);
    MessageBoxHook boxes;
    const Clock::Fixed at(QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)));
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1001");
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    // This and the next line make sure there is something to forget, or the empty account below
    // would prove nothing.
    ASSERT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY).date(), QDate(2024, 2, 15));
    ASSERT_FALSE(Account().join(QString()).isEmpty());
    Type(*entryPage, TrackEntry::IDC_CUSTOMER, "1009");
    PressOn(*entryPage, TrackEntry::IDC_QUERY_ACCOUNT);
    EXPECT_EQ(Account(), QStringList(7, QString()));
    // Nobody found gives the present moment, not the year back that a found account without a date
    // gets. The whole value is compared here, time included.
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_DAY), QDateTime(QDate(2024, 3, 5), QTime(9, 15, 30)));
    EXPECT_EQ(Picked(*entryPage, TrackEntry::IDC_LAST_PROVIDED_TIME).time(), QTime(9, 15, 30));
    const int mark = Mark();
    PressOn(*entryPage, TrackEntry::IDC_ENTER);
    const QList<ParsedRequest> sent = RequestsSince(mark, TrackEntry::MSG_ENTER_READING);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral("1009"));
    // The last reading of 1001 was cleared with the account, and an empty field is sent as 0.
    EXPECT_EQ(sent[0].Param(2), QStringLiteral("0"));
    EXPECT_EQ(sent[0].Param(6), QStringLiteral("'2024-3-5 9:15:30'"));
}
