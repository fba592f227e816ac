// 领票 and 交票: a run of invoice numbers received from or handed back to the stock. What the
// eight parameters carry (the receipt upper-cases both numbers, the hand-in the first only),
// which outcomes count as done, the receiver's invoices in use and the cancelling of a receipt.
#include "BillFixture.h"

using namespace bill_test;

namespace {

// One set of inputs with the parameters expected from each of the two pages. The lists may differ
// in the sixth value alone, the end number, which the receipt upper-cases and the hand-in leaves
// as typed.
struct RunCase {
    const char* name;
    QString start, end, note;
    QList<QByteArray> receive;  // the receipt's parameters
    QList<QByteArray> handIn;   // the hand-in's
};

}  // namespace

// Upper-casing touches Latin letters only and comes with the quoting of the text: o'1 goes out as
// 'O''1', with its quote doubled. Empty numbers are not held back by the page, which sends '' for
// them.
TEST_F(BillTest, AReceiptUpperCasesBothNumbersAHandInTheFirst) {
    const RunCase cases[] = {
        {"letters", "a1001", "a1100", "窗口",
         {"-1", "11", "10001", "10001", "'A1001'", "'A1100'", Gbk("'窗口'"), "0"},
         {"-1", "11", "10001", "10001", "'A1001'", "'a1100'", Gbk("'窗口'"), "0"}},
        {"Chinese stays as it is", "号a1", "号b2", "",
         {"-1", "11", "10001", "10001", Gbk("'号A1'"), Gbk("'号B2'"), "''", "0"},
         {"-1", "11", "10001", "10001", Gbk("'号A1'"), Gbk("'号b2'"), "''", "0"}},
        {"empty numbers travel as empty literals", "", "", "",
         {"-1", "11", "10001", "10001", "''", "''", "''", "0"},
         {"-1", "11", "10001", "10001", "''", "''", "''", "0"}},
        {"quotes doubled", "o'1", "o'2", "it's",
         {"-1", "11", "10001", "10001", "'O''1'", "'O''2'", "'it''s'", "0"},
         {"-1", "11", "10001", "10001", "'O''1'", "'o''2'", "'it''s'", "0"}},
    };
    for (int function : {kReceive, kHandIn}) {
        // Both pages are driven through their common base, since they use the same control ids for
        // the numbers, the note and the button. Only the message code and the expected list depend
        // on the function.
        auto* page = dynamic_cast<Bill_RunPage*>(Show<ModulePage>(function));
        ASSERT_NE(page, nullptr);
        const uint32_t code = function == kReceive ? Bill_Receive::MSG_BILL_RECEIVE : Bill_HandIn::MSG_BILL_HANDIN;
        // A refusal keeps what was typed, so that no case leans on another.
        Answer(code, OutcomeTable(-1, "  不受理"));
        for (const RunCase& c : cases) {
            page->SetDlgItemText(1001, Gbk(c.start));
            page->SetDlgItemText(1002, Gbk(c.end));
            page->SetDlgItemText(1015, Gbk(c.note));
            EXPECT_EQ(PressFor(*page, 1004, code).params, function == kReceive ? c.receive : c.handIn)
                << c.name << " on " << function;
        }
    }
}

// The second parameter is the id behind the chosen invoice code and the fourth the id behind the
// chosen person, not their places in the combos: person item 2 gives 10003 and code item 1 gives
// 12.
TEST_F(BillTest, ARunSendsTheChosenPersonAndCodeOrMinusOne) {
    auto* page = Show<Bill_Receive>(kReceive);
    ASSERT_NE(page, nullptr);
    Choose(page->PersonCombo(), 2);
    Choose(page->CodeCombo(), 1);
    ParsedRequest sent = PressFor(*page, 1004, Bill_Receive::MSG_BILL_RECEIVE);
    EXPECT_EQ(sent.params.value(1), QByteArray("12"));
    EXPECT_EQ(sent.params.value(3), QByteArray("10003"));

    // A hand-in on a client whose server knows no codes and no employees.
    Answer(11754, ResultSetBuilder(QStringList{"id", "发票代码"}));
    // The empty tables have to be in place before the hand-in page opens, as the combos are
    // already filled from them by the time it is shown. Titles without rows leave a combo empty,
    // and its parameter falls back to -1.
    Answer(7051, ResultSetBuilder(QStringList{"id", "姓名"}));
    auto* handIn = Show<Bill_HandIn>(kHandIn);
    ASSERT_NE(handIn, nullptr);
    ASSERT_EQ(handIn->PersonCombo().GetCount(), 0);
    sent = PressFor(*handIn, 1004, Bill_HandIn::MSG_BILL_HANDIN);
    EXPECT_EQ(sent.params.value(1), QByteArray("-1"));
    EXPECT_EQ(sent.params.value(3), QByteArray("-1"));
}

// A run is done when the reply has a row whose result is 0 or more. Done means a message, a fresh
// list and empty fields; a refusal gives the message only, and a reply without a row gives
// nothing. Both pages must keep to this.
TEST_F(BillTest, ARunIsDoneForAResultOfZeroOrMore) {
    const struct {
        int result;
        int rows;
        bool done;
    } cases[] = {{1, 1, true}, {0, 1, true}, {-1, 1, false}, {0, 0, false}};
    for (int function : {kReceive, kHandIn}) {
        auto* page = dynamic_cast<Bill_RunPage*>(Show<ModulePage>(function));
        ASSERT_NE(page, nullptr);
        const bool receive = function == kReceive;
        const uint32_t code = receive ? Bill_Receive::MSG_BILL_RECEIVE : Bill_HandIn::MSG_BILL_HANDIN;
        const uint32_t query = receive ? Bill_Receive::MSG_BILL_RECEIVE_QUERY : Bill_HandIn::MSG_BILL_HANDIN_QUERY;
        // Here 1049 is the first day and 1050 the last, whereas on the work order page 1049 is the
        // last day. The range also starts one second after midnight, at 0:0:1, where the work
        // orders start at 0:0:0.
        SetDay(*page, 1049, QDate(2026, 3, 1));
        SetDay(*page, 1050, QDate(2026, 3, 31));
        for (const auto& c : cases) {
            Answer(code, OutcomeTable(c.result, "  结果", c.rows));
            page->SetDlgItemText(1001, "A1");
            page->SetDlgItemText(1002, "A2");
            page->SetDlgItemText(1015, "n");
            const int mark = Mark();
            MessageBoxHook boxes;
            Press(*page, 1004);
            // One message for a reply with a row, whatever its result, and none without: the count
            // of boxes equals the count of rows.
            EXPECT_EQ(boxes.Count(), c.rows);
            if (c.done) {
                EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{code, query})) << function << " " << c.result;
                EXPECT_EQ(OnlyRequest(mark, query).params,
                          (QList<QByteArray>{"'2026-3-1 0:0:1'", "'2026-3-31 23:59:59'"}));
                for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
                EXPECT_GT(page->List().GetItemCount(), 0);
            } else {
                EXPECT_EQ(CodesSince(mark), QList<uint32_t>{code}) << function << " " << c.result;
                // After a refusal the clerk can correct the entry and press again, so the start
                // number and the note must still be there.
                EXPECT_EQ(Text(*page, 1001), "A1");
                EXPECT_EQ(Text(*page, 1015), "n");
            }
        }
    }
}

// The query repeats the receiver's id four times. The figures are taken by the place of the cell,
// and the second and third cells cross over: 62 goes to 1018 and 36 to 1017. Together with the 2
// cancelled they make up the 100 in 1016.
TEST_F(BillTest, TheInUseQueryFillsTheFourFiguresInTheirOrder) {
    auto* page = Show<Bill_Receive>(kReceive);
    ASSERT_NE(page, nullptr);
    // Makes sure that the first person, chosen when the page opens, is the one whose figures are
    // expected below.
    ASSERT_EQ(page->PersonCombo().GetLBText(0), Gbk("张明"));
    int mark = Mark();
    Press(*page, 1005);
    EXPECT_EQ(OnlyRequest(mark, Bill_Receive::MSG_BILL_IN_USE).params,
              (QList<QByteArray>{"10001", "10001", "10001", "10001"}));
    // 合计, then 未开出 (1018) from the second cell and 已开出 (1017) from the third, 作废.
    EXPECT_EQ(Text(*page, 1016), "100");
    EXPECT_EQ(Text(*page, 1018), "62");
    EXPECT_EQ(Text(*page, 1017), "36");
    EXPECT_EQ(Text(*page, 1019), "2");

    // A shorter row leaves the figures it lacks empty; no row changes nothing.
    ResultSetBuilder shorter(QStringList{"合计", "未开出"});
    // Two cells fill 1016 and 1018. The 36 and the 2 left from the earlier reply must go, or they
    // would stand beside a total of 40 they do not belong to.
    shorter.AddRow({"40", "30"});
    Answer(Bill_Receive::MSG_BILL_IN_USE, shorter);
    Press(*page, 1005);
    EXPECT_EQ(Text(*page, 1016), "40");
    EXPECT_EQ(Text(*page, 1018), "30");
    EXPECT_EQ(Text(*page, 1017), QString());
    EXPECT_EQ(Text(*page, 1019), QString());
    Answer(Bill_Receive::MSG_BILL_IN_USE, ResultSetBuilder(QStringList{"合计", "未开出", "已开出", "作废"}));
    Press(*page, 1005);
    EXPECT_EQ(Text(*page, 1016), "40");
    EXPECT_EQ(Text(*page, 1018), "30");
}

// Figures the clerk typed for one receiver never stay over another's: the in-use reply for the
// next receiver fills its own.
TEST_F(BillTest, TheInUseFiguresTypedForOneReceiverGiveWayToTheNextOnes) {
    auto* page = Show<Bill_Receive>(kReceive);
    ASSERT_NE(page, nullptr);
    int other = -1;
    for (int i = 0; i < page->PersonCombo().GetCount(); ++i) {
        // The person is found by the id in the item data, so the test does not hang on the order
        // of the employees; the check after the loop stops it if 10003 is not listed.
        if (page->PersonCombo().GetItemData(i) == DWORD_PTR(10003)) other = i;
    }
    ASSERT_GE(other, 0);
    Press(*page, 1005);
    ASSERT_EQ(Text(*page, 1016), "100");
    // Three figures are typed over before the receiver changes. The next receiver's total is 100
    // too, so without the 999 an edit left untouched would look the same as a refilled one.
    Type(*page, 1016, "999");
    Type(*page, 1017, "7");
    Type(*page, 1019, "8");
    Choose(page->PersonCombo(), other);
    const int mark = Mark();
    Press(*page, 1005);
    EXPECT_EQ(OnlyRequest(mark, Bill_Receive::MSG_BILL_IN_USE).params,
              (QList<QByteArray>{"10003", "10003", "10003", "10003"}));
    EXPECT_EQ(Text(*page, 1016), "100");
    EXPECT_EQ(Text(*page, 1018), "95");
    EXPECT_EQ(Text(*page, 1017), "5");
    EXPECT_EQ(Text(*page, 1019), "0");
}

// With an empty person combo the request still goes out, with -1 in all four places, the same
// fallback that a run uses for its person.
TEST_F(BillTest, WithNoReceiverTheInUseQueryCarriesMinusOneFourTimes) {
    Answer(7051, ResultSetBuilder(QStringList{"id", "姓名"}));
    auto* page = Show<Bill_Receive>(kReceive);
    ASSERT_NE(page, nullptr);
    const int mark = Mark();
    Press(*page, 1005);
    EXPECT_EQ(OnlyRequest(mark, Bill_Receive::MSG_BILL_IN_USE).params, (QList<QByteArray>{"-1", "-1", "-1", "-1"}));
}

TEST_F(BillTest, CancellingAReceiptSendsTheSelectedRowAndAlwaysListsAgain) {
    auto* page = Show<Bill_Receive>(kReceive);
    ASSERT_NE(page, nullptr);
    // The reason is entered once and expected in all three rounds below, so neither a cancel nor
    // the list read after it may empty this edit.
    page->SetDlgItemText(1020, Gbk("领错了"));
    int mark = Mark();
    Press(*page, 1006);
    EXPECT_TRUE(RequestsSince(mark).isEmpty()) << "no receipt chosen";

    Press(*page, 1003);
    ASSERT_EQ(page->List().GetItemCount(), 3);
    // A cancel reads the list again for any result that comes with a row, a refusal included,
    // while receiving a run does so only from 0 upwards.
    for (int result : {1, 0, -1}) {
        Answer(Bill_Receive::MSG_BILL_RECEIVE_CANCEL, OutcomeTable(result, "  取消领票"));
        // Chosen again in each round, because the reload after the previous cancel has filled the
        // list anew. The third row is the receipt 4003, which must be the first parameter.
        ClickRow(page->List(), 2);
        mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1006);
        EXPECT_EQ(OnlyRequest(mark, Bill_Receive::MSG_BILL_RECEIVE_CANCEL).params,
                  (QList<QByteArray>{"4003", "10001", Gbk("'领错了'"), "1"}));
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(CodesSince(mark),
                  (QList<uint32_t>{Bill_Receive::MSG_BILL_RECEIVE_CANCEL, Bill_Receive::MSG_BILL_RECEIVE_QUERY}));
    }
    // Without a chosen receipt the press would send nothing, as shown at the start, and the reply
    // without a row would never come into play.
    ClickRow(page->List(), 0);
    ExpectAnswerWithoutRowIgnored(*page, 1006, Bill_Receive::MSG_BILL_RECEIVE_CANCEL);
}
