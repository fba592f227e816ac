// 购票 and 购票作废: what a purchase, its cancelling and a void send byte for byte, the silent
// refusals of a purchase, and what each outcome does to the fields and the lists.
#include "BillFixture.h"

#include "Clock.h"

using namespace bill_test;

namespace {

// The five texts of a purchase, in the order the cases list them. Each case starts as plain UTF-8
// text and becomes GBK only when it is put into the page.
struct BuyInput {
    QString prefix, start, end, suffix, note;
};

// Writes all five edits every time, so an empty member also clears what the case before left
// there. The edit ids do not run on: the end, suffix and note sit in 1015 to 1017.
void Fill(Wnd& page, const BuyInput& in) {
    page.SetDlgItemText(1001, Gbk(in.prefix));
    page.SetDlgItemText(1002, Gbk(in.start));
    page.SetDlgItemText(1015, Gbk(in.end));
    page.SetDlgItemText(1016, Gbk(in.suffix));
    page.SetDlgItemText(1017, Gbk(in.note));
}

}  // namespace

// The ten parameters run: -1, code id, 10001, handler id, prefix, start, end, suffix, note, 1.
// Texts travel in quotes and numbers bare, so start "000100" goes as 100. The suffix is limited to
// ten GBK bytes: "abcde号码段" is 5 + 6 = 11 bytes, the cut would split 段, and so nine bytes remain,
// while "abcd号码段" is exactly ten and stays whole. Capitals and the cut come before the quotes are
// doubled.
TEST_F(BillTest, APurchaseSendsTenParametersOrNothing) {
    const struct {
        const char* name;
        BuyInput in;
        // An empty list doubles as the mark of a refusal, and the loop below branches on it. Start
        // 200 with end 100 and either bound below zero are such cases; 150 to 150 is not.
        QList<QByteArray> params;  // empty: nothing goes, the fields stay
    } cases[] = {
        {"leading zeros are not sent", {"", "000100", "000199", "", ""},
         {"-1", "11", "10001", "10001", "''", "100", "199", "''", "''", "1"}},
        {"prefix and suffix in capitals, the suffix cut to ten", {"ab", "1", "2", "abcdefghijkl", "一季度"},
         {"-1", "11", "10001", "10001", "'AB'", "1", "2", "'ABCDEFGHIJ'", Gbk("'一季度'"), "1"}},
        {"a suffix cut on a whole character", {"", "5", "9", "abcde号码段", ""},
         {"-1", "11", "10001", "10001", "''", "5", "9", Gbk("'ABCDE号码'"), "''", "1"}},
        {"ten bytes that end a character stay whole", {"", "5", "9", "abcd号码段", ""},
         {"-1", "11", "10001", "10001", "''", "5", "9", Gbk("'ABCD号码段'"), "''", "1"}},
        {"quotes doubled after the cut", {"x'", "5", "9", "a'b", "o'k"},
         {"-1", "11", "10001", "10001", "'X'''", "5", "9", "'A''B'", "'o''k'", "1"}},
        {"equal bounds go", {"", "150", "150", "", ""}, {"-1", "11", "10001", "10001", "''", "150", "150", "''", "''", "1"}},
        {"empty bounds count as 0 and go", {"", "", "", "", ""},
         {"-1", "11", "10001", "10001", "''", "0", "0", "''", "''", "1"}},
        {"an end below the start", {"ab", "200", "100", "c", "n"}, {}},
        {"a negative start", {"", "-5", "10", "", ""}, {}},
        {"a negative end", {"", "0", "-1", "", ""}, {}},
    };
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    // A refusal from the server keeps the fields, so each case starts from what it types.
    Answer(Bill_Buy::MSG_BILL_BUY, OutcomeTable(0, "  不受理"));
    for (const auto& c : cases) {
        Fill(*page, c.in);
        // Taken after the fields are filled and before the press, so that what is counted belongs
        // to this case alone.
        const int mark = Mark();
        // The hook has to be in place before the press, because the server's refusal brings up a
        // box that must be answered.
        MessageBoxHook boxes;
        Press(*page, 1005);
        // A refusal by the page itself is silent: no request and no box, and the typed texts stay
        // as they were, without being trimmed or put in capitals.
        if (c.params.isEmpty()) {
            EXPECT_TRUE(RequestsSince(mark).isEmpty()) << c.name;
            EXPECT_EQ(boxes.Count(), 0) << c.name;
            EXPECT_EQ(Text(*page, 1002), c.in.start) << c.name;
            EXPECT_EQ(Text(*page, 1015), c.in.end) << c.name;
            EXPECT_EQ(Text(*page, 1001), c.in.prefix) << c.name;
            continue;
        }
        const ParsedRequest buy = OnlyRequest(mark, Bill_Buy::MSG_BILL_BUY);
        EXPECT_EQ(buy.kind, 1u);
        // The request carries the window handle of the page that sent it.
        EXPECT_EQ(buy.handle, uint32_t(page->GetSafeHwnd()));
        EXPECT_EQ(buy.params, c.params) << c.name;
    }
}

// The second code and the fifth handler are chosen, so neither value can come from the default
// first item. Parameter 2 remains 10001 when the handler changes to 10005, which shows that the
// two are independent even though they are equal in the other cases.
TEST_F(BillTest, ThePurchaseSendsTheChosenCodeAndHandler) {
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    Choose(page->CodeCombo(), 1);
    Choose(page->HandlerCombo(), 4);
    Fill(*page, {"", "1", "1", "", ""});
    const ParsedRequest buy = PressFor(*page, 1005, Bill_Buy::MSG_BILL_BUY);
    // value() gives an empty array for a missing parameter, so a short request fails the
    // comparison instead of reading past the end of the list.
    EXPECT_EQ(buy.params.value(1), QByteArray("12"));
    EXPECT_EQ(buy.params.value(2), QByteArray("10001"));
    EXPECT_EQ(buy.params.value(3), QByteArray("10005"));
}

// Both replies are replaced before the page is shown, because showing it is what asks for the
// codes (11754) and the employees (7051). Tables with titles but no rows leave the combos empty,
// and an empty combo counts as -1. The page does not stop such a purchase; it still goes to the
// server.
TEST_F(BillTest, WithoutCodesOrEmployeesThePurchaseSendsMinusOne) {
    Answer(11754, ResultSetBuilder(QStringList{"id", "发票代码"}));
    Answer(7051, ResultSetBuilder(QStringList{"id", "姓名"}));
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->CodeCombo().GetCount(), 0);
    ASSERT_EQ(page->HandlerCombo().GetCount(), 0);
    Fill(*page, {"", "1", "2", "", ""});
    const int mark = Mark();
    MessageBoxHook boxes;
    Press(*page, 1005);
    const ParsedRequest buy = OnlyRequest(mark, Bill_Buy::MSG_BILL_BUY);
    EXPECT_EQ(buy.params.value(1), QByteArray("-1"));
    EXPECT_EQ(buy.params.value(3), QByteArray("-1"));
    // The sample server refuses a purchase without a code.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  请选择票据代码!"));
}

// A purchase counts as done only when the reply has a row and its result is above zero. The last
// case has result 1 but no row, and is therefore not done. The message box depends on the row
// alone: it appears once for each of the results 1, 0 and -1, and not at all without a row.
TEST_F(BillTest, APurchaseIsDoneOnlyForAResultAboveZero) {
    const struct {
        int result;
        int rows;
        bool done;
    } cases[] = {{1, 1, true}, {0, 1, false}, {-1, 1, false}, {1, 0, false}};
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    // The reload after a finished purchase takes its range from these two pickers, so they get
    // known days that differ from each other.
    SetDay(*page, 1049, QDate(2026, 3, 5));
    SetDay(*page, 1050, QDate(2026, 3, 9));
    for (const auto& c : cases) {
        Answer(Bill_Buy::MSG_BILL_BUY, OutcomeTable(c.result, "  购票结果", c.rows));
        // Typed anew in each round, because the done case empties the fields.
        const BuyInput in{"ab", "100", "199", "cd", "备注"};
        Fill(*page, in);
        // Edit 1018 holds the note for cancelling, which is no part of a purchase, so it has to
        // survive the emptying of the other five.
        page->SetDlgItemText(1018, Gbk("取消备注留着"));
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1005);
        EXPECT_EQ(boxes.Count(), c.rows) << c.result;
        if (c.done) {
            EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_Buy::MSG_BILL_BUY, Bill_Buy::MSG_BILL_BUY_QUERY}));
            // The range covers whole days, from one second past midnight to the last second, with
            // months, days and hours written without leading zeros.
            EXPECT_EQ(OnlyRequest(mark, Bill_Buy::MSG_BILL_BUY_QUERY).params,
                      (QList<QByteArray>{"'2026-3-5 0:0:1'", "'2026-3-9 23:59:59'"}));
            for (int id : {1001, 1002, 1015, 1016, 1017}) EXPECT_EQ(Text(*page, id), QString()) << id;
            EXPECT_EQ(Text(*page, 1018), QStringLiteral("取消备注留着"));
            EXPECT_EQ(page->List().GetItemCount(), 3);
        } else {
            EXPECT_EQ(CodesSince(mark), QList<uint32_t>{Bill_Buy::MSG_BILL_BUY}) << c.result;
            EXPECT_EQ(Text(*page, 1002), in.start) << c.result;
            EXPECT_EQ(Text(*page, 1017), in.note) << c.result;
        }
    }
}

// The list is loaded again for any outcome row, whether its result is 1 or -1. Only a reply
// without a row ends the chain after the cancel request, as the last two lines check.
TEST_F(BillTest, CancellingAPurchaseSendsTheSelectedRowAndAlwaysListsAgain) {
    auto* page = Show<Bill_Buy>(kBuy);
    ASSERT_NE(page, nullptr);
    page->SetDlgItemText(1018, Gbk("录入错误"));
    // No row chosen: nothing.
    int mark = Mark();
    Press(*page, 1003);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());

    // The list is filled only now, so the press above had no row to work with.
    Press(*page, 1006);
    ASSERT_EQ(page->List().GetItemCount(), 3);
    for (int result : {1, -1}) {
        Answer(Bill_Buy::MSG_BILL_BUY_CANCEL, OutcomeTable(result, "  取消结果"));
        // The row is clicked in each round because the cancel before it loaded the list again. Row
        // 1 carries the id 3002, which becomes the first parameter.
        ClickRow(page->List(), 1);
        mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1003);
        EXPECT_EQ(OnlyRequest(mark, Bill_Buy::MSG_BILL_BUY_CANCEL).params,
                  (QList<QByteArray>{"3002", "10001", Gbk("'录入错误'"), "1"}));
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_Buy::MSG_BILL_BUY_CANCEL, Bill_Buy::MSG_BILL_BUY_QUERY}))
            << result;
    }
    ClickRow(page->List(), 0);
    ExpectAnswerWithoutRowIgnored(*page, 1003, Bill_Buy::MSG_BILL_BUY_CANCEL);
}

// --- 购票作废 ------------------------------------------------------------------------------

TEST_F(BillTest, AVoidSendsEightParametersAsTyped) {
    // The second parameter is the current time, so the clock is held at 8:05:09 for as long as
    // this object lives. It is expected as 8:5:9, without padding.
    Clock::Fixed at(QDateTime(QDate(2026, 4, 7), QTime(8, 5, 9)));
    const struct {
        const char* name;
        QString start, end, note;
        // In order: -1, the time, 10001 twice, start, end, note, 0. Unlike a purchase, a void
        // sends its numbers as quoted text, so "a1001" is allowed and blanks before the start are
        // kept.
        QList<QByteArray> params;
    } cases[] = {
        {"both numbers, as typed", "a1001", "a1005", "错录",
         {"-1", "'2026-4-7 8:5:9'", "10001", "10001", "'a1001'", "'a1005'", Gbk("'错录'"), "0"}},
        {"an empty end sends the start twice", "a1001", "", "",
         {"-1", "'2026-4-7 8:5:9'", "10001", "10001", "'a1001'", "'a1001'", "''", "0"}},
        {"an end of blanks counts as empty", "b'7", "   ", "",
         {"-1", "'2026-4-7 8:5:9'", "10001", "10001", "'b''7'", "'b''7'", "''", "0"}},
        {"blanks round the end are dropped", "1", " 9 ", "",
         {"-1", "'2026-4-7 8:5:9'", "10001", "10001", "'1'", "'9'", "''", "0"}},
        {"blanks round the start travel", " 1", "", "", {"-1", "'2026-4-7 8:5:9'", "10001", "10001", "' 1'", "' 1'", "''", "0"}},
    };
    auto* page = Show<Bill_BuyVoid>(kBuyVoid);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        page->SetDlgItemText(1001, Gbk(c.start));
        page->SetDlgItemText(1002, Gbk(c.end));
        page->SetDlgItemText(1015, Gbk(c.note));
        EXPECT_EQ(PressFor(*page, 1004, Bill_BuyVoid::MSG_BILL_BUY_VOID).params, c.params) << c.name;
    }
    // Without a first number there is nothing to void: nothing is sent.
    for (const char* start : {"", "   "}) {
        // The end is filled in both rounds, which shows that it cannot stand in for a missing
        // start.
        page->SetDlgItemText(1001, Gbk(start));
        page->SetDlgItemText(1002, "a1005");
        const int mark = Mark();
        Press(*page, 1004);
        EXPECT_TRUE(CodesSince(mark).isEmpty()) << "'" << start << "'";
    }
}

// What the clerk typed for a void goes with its answer: the fields are empty afterwards, and a
// second 作废 sends no second void.
TEST_F(BillTest, AVoidsAnswerEmptiesWhatWasTypedAndASecondPressSendsNothing) {
    auto* page = Show<Bill_BuyVoid>(kBuyVoid);
    ASSERT_NE(page, nullptr);
    Type(*page, 1001, "a1001");
    Type(*page, 1002, "a1005");
    Type(*page, 1015, "错录");
    int mark = Mark();
    Press(*page, 1004);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_BuyVoid::MSG_BILL_BUY_VOID, Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY}));
    // Only parameters 4 to 6 are compared, since the clock is not fixed here and parameter 1 holds
    // the time.
    EXPECT_EQ(OnlyRequest(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID).params.mid(4, 3),
              (QList<QByteArray>{"'a1001'", "'a1005'", Gbk("'错录'")}));
    for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
    mark = Mark();
    Press(*page, 1004);
    EXPECT_TRUE(CodesSince(mark).isEmpty());
}

// All four replies, including the one without a row, must lead to the same end state, so the
// expectations do not depend on the case.
TEST_F(BillTest, AnyVoidReplyEndsWithTodaysPickersEmptyFieldsAndTodaysList) {
    Clock::Fixed at(QDateTime(QDate(2026, 4, 7), QTime(8, 5, 9)));
    const struct {
        int result;
        int rows;
    } cases[] = {{1, 1}, {0, 1}, {-1, 1}, {1, 0}};
    auto* page = Show<Bill_BuyVoid>(kBuyVoid);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        Answer(Bill_BuyVoid::MSG_BILL_BUY_VOID, OutcomeTable(c.result, "  作废结果", c.rows));
        // Both pickers are moved away from the fixed today, so their return to 7 April can be
        // seen, and the query must use the reset days rather than these.
        SetDay(*page, 1049, QDate(2026, 1, 2));
        SetDay(*page, 1050, QDate(2026, 2, 3));
        page->SetDlgItemText(1001, "A1");
        page->SetDlgItemText(1002, "A9");
        page->SetDlgItemText(1015, "x");
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1004);
        EXPECT_EQ(boxes.Count(), 0) << "the reply is not read";
        EXPECT_EQ(Day(*page, 1049), QDate(2026, 4, 7));
        EXPECT_EQ(Day(*page, 1050), QDate(2026, 4, 7));
        for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
        EXPECT_EQ(CodesSince(mark),
                  (QList<uint32_t>{Bill_BuyVoid::MSG_BILL_BUY_VOID, Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY}));
        EXPECT_EQ(OnlyRequest(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY).params,
                  (QList<QByteArray>{"'2026-4-7 0:0:1'", "'2026-4-7 23:59:59'"}));
        ASSERT_EQ(page->List().GetItemCount(), 1);
        EXPECT_EQ(page->List().GetItemData(0), DWORD_PTR(6001));
    }
}

// The two days lie in different years, so swapped pickers or a shared year would show up in the
// parameters.
TEST_F(BillTest, TheVoidQuerySendsThePickersDays) {
    auto* page = Show<Bill_BuyVoid>(kBuyVoid);
    ASSERT_NE(page, nullptr);
    SetDay(*page, 1049, QDate(2025, 12, 1));
    SetDay(*page, 1050, QDate(2026, 1, 31));
    const int mark = Mark();
    Press(*page, 1003);
    EXPECT_EQ(OnlyRequest(mark, Bill_BuyVoid::MSG_BILL_BUY_VOID_QUERY).params,
              (QList<QByteArray>{"'2025-12-1 0:0:1'", "'2026-1-31 23:59:59'"}));
    EXPECT_EQ(page->List().GetItemCount(), 1);
}
