// 创建工单 and 工单审批: what a work order carries (the offset with its direction), when the
// orders are listed again and what their list does to the fields; passing and refusing an order.
#include "BillFixture.h"

#include <climits>

using namespace bill_test;

// The offset's sign comes from the tick at 1022: ticked, the number goes out as it stands;
// unticked, it is negated, so 5 becomes -5. Values are held to the 32-bit range before and after
// that step. 99999999999 is first cut to 2147483647 and then sent as -2147483647, while
// -2147483648 has no positive counterpart and comes out as 2147483647. An empty edit counts as 0
// either way.
TEST_F(BillTest, AWorkOrderCarriesTheSignedOffset) {
    const struct {
        const char* name;
        QString offset;  // as in the edit (pasted where it is no whole number)
        bool down;
        QByteArray sent;
    } cases[] = {
        {"5 moving down", "5", true, "5"},
        {"5 not moving down", "5", false, "-5"},
        {"empty, down", "", true, "0"},
        {"empty, not down", "", false, "0"},
        {"the largest value negated", "2147483647", false, "-2147483647"},
        {"beyond the largest value", "99999999999", false, "-2147483647"},
        {"the smallest value negated saturates", "-2147483648", false, "2147483647"},
        {"digits up to the first other character", "12ab", true, "12"},
    };
    auto* page = Show<Bill_OrderCreate>(kOrderCreate);
    ASSERT_NE(page, nullptr);
    // A refused order leads to no list query, as the test of created orders below shows, so each
    // press here yields the create request alone.
    Answer(Bill_OrderCreate::MSG_BILL_ORDER_CREATE, OutcomeTable(-1, "  不受理"));
    for (const auto& c : cases) {
        page->SetDlgItemText(1001, "a100");
        page->SetDlgItemText(1002, "a200");
        // Set directly, because typing would lose the minus sign and the letters: the edit takes
        // digits only, and the cases with "-2147483648" and "12ab" would never reach the
        // conversion.
        page->SetDlgItemText(1016, Gbk(c.offset));
        page->SetDlgItemText(1015, Gbk("调整"));
        SetChecked(*page, 1022, c.down);
        // Both invoice numbers are expected in upper case, a100 as 'A100'. Text parameters travel
        // in single quotes and numbers bare, so the offset must stay unquoted even when it is
        // negative.
        EXPECT_EQ(PressFor(*page, 1003, Bill_OrderCreate::MSG_BILL_ORDER_CREATE).params,
                  (QList<QByteArray>{"10001", "1", "11", "'A100'", "'A200'", c.sent, Gbk("'调整'"), "1"}))
            << c.name;
    }
}

TEST_F(BillTest, TheOffsetEditTakesDigitsOnly) {
    auto* page = Show<Bill_OrderCreate>(kOrderCreate);
    ASSERT_NE(page, nullptr);
    // Characters are dropped one by one, and the digits after a rejected one still count: "-1.5x7"
    // leaves 157, not 1. A typed offset therefore has no sign of its own, and the direction has to
    // come from the tick.
    Type(*page, 1016, "-1.5x7");
    EXPECT_EQ(Text(*page, 1016), "157");
}

// An order counts as created when the reply has a row and its result is 0 or more. Only then is
// the list query sent. The case {0, 0} sets an empty reply apart from a result of 0: with no row
// there is no message and no query, and the fields stay.
TEST_F(BillTest, ACreatedOrderListsTheOrdersFromMidnightAndTheirReplyEmptiesTheFields) {
    const struct {
        int result;
        int rows;
        bool listed;
    } cases[] = {{1, 1, true}, {0, 1, true}, {-1, 1, false}, {0, 0, false}};
    auto* page = Show<Bill_OrderCreate>(kOrderCreate);
    ASSERT_NE(page, nullptr);
    // On this page 1013 is the first day and 1049 the last. The query widens them to whole days,
    // from 0:0:0 to 23:59:59, and writes month, day and time without leading zeros.
    SetDay(*page, 1013, QDate(2026, 3, 1));
    SetDay(*page, 1049, QDate(2026, 3, 15));
    // Item 1 rather than the first in both combos, so that a reset to item 0 after the order would
    // show up in the checks at the end of the loop.
    Choose(page->TypeCombo(), 1);
    Choose(page->CodeCombo(), 1);
    for (const auto& c : cases) {
        Answer(Bill_OrderCreate::MSG_BILL_ORDER_CREATE, OutcomeTable(c.result, "  工单结果", c.rows));
        for (int id : {1001, 1002, 1016, 1015}) page->SetDlgItemText(id, "7");
        SetChecked(*page, 1022, true);
        // The mark is taken once the fields are filled, so what is counted from here on was sent
        // by the press alone.
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1003);
        EXPECT_EQ(boxes.Count(), c.rows);
        if (c.listed) {
            EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_OrderCreate::MSG_BILL_ORDER_CREATE,
                                                          Bill_OrderCreate::MSG_BILL_ORDER_QUERY}));
            EXPECT_EQ(OnlyRequest(mark, Bill_OrderCreate::MSG_BILL_ORDER_QUERY).params,
                      (QList<QByteArray>{"'2026-3-1 0:0:0'", "'2026-3-15 23:59:59'"}));
            for (int id : {1001, 1002, 1016, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
            EXPECT_EQ(page->List().GetItemCount(), 2);
        } else {
            EXPECT_EQ(CodesSince(mark), QList<uint32_t>{Bill_OrderCreate::MSG_BILL_ORDER_CREATE}) << c.result;
            for (int id : {1001, 1002, 1016, 1015}) EXPECT_EQ(Text(*page, id), "7") << id;
        }
        // The tick, the combos and the range stay.
        EXPECT_TRUE(Checked(*page, 1022));
        EXPECT_EQ(page->TypeCombo().GetCurSel(), 1);
        EXPECT_EQ(page->CodeCombo().GetCurSel(), 1);
        EXPECT_EQ(Day(*page, 1013), QDate(2026, 3, 1));
    }
}

// Listing empties the fields even when no order was created, so a half-typed order is gone after a
// press on the query button. The clearing belongs to the list and not to the create reply.
TEST_F(BillTest, TheOrderQueryButtonListsAndEmptiesTheFields) {
    auto* page = Show<Bill_OrderCreate>(kOrderCreate);
    ASSERT_NE(page, nullptr);
    page->SetDlgItemText(1001, "A1");
    const int mark = Mark();
    Press(*page, 1004);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{Bill_OrderCreate::MSG_BILL_ORDER_QUERY});
    EXPECT_EQ(page->List().GetItemCount(), 2);
    EXPECT_EQ(Text(*page, 1001), QString());
}

TEST_F(BillTest, PassingAndRefusingDifferOnlyInCodeAndLastParameter) {
    auto* page = Show<Bill_OrderApprove>(kOrderApprove);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->List().GetItemCount(), 0) << "listed only after 查询";
    int mark = Mark();
    Press(*page, 1003);
    // The only parameter is the chosen order type: the first combo item sends 1, and the third
    // sends 3 in the next test.
    EXPECT_EQ(OnlyRequest(mark, Bill_OrderApprove::MSG_BILL_ORDER_REVIEW_LIST).params, QList<QByteArray>{"1"});
    ASSERT_EQ(page->List().GetItemCount(), 2);
    page->SetDlgItemText(1001, Gbk("同意"));

    const struct {
        int button;
        uint32_t code;
        QByteArray last;
    } verdicts[] = {{1004, Bill_OrderApprove::MSG_BILL_ORDER_APPROVE, "1"},
                    {1005, Bill_OrderApprove::MSG_BILL_ORDER_REJECT, "2"}};
    for (const auto& v : verdicts) {
        // The row is chosen anew for each verdict, because a verdict's reply makes the page read
        // its list again and the next press needs a chosen row.
        ClickRow(page->List(), 1);
        mark = Mark();
        MessageBoxHook boxes;
        Press(*page, v.button);
        const ParsedRequest sent = OnlyRequest(mark, v.code);
        // The order's id comes from the clicked row, the second one being 7003, and the note is
        // quoted. Only the last value tells the verdicts apart within the parameters: 1 passes, 2
        // refuses.
        EXPECT_EQ(sent.params, (QList<QByteArray>{"7003", "10001", Gbk("'同意'"), v.last}));
        EXPECT_EQ(sent.handle, uint32_t(page->GetSafeHwnd()));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(Text(*page, 1001), QStringLiteral("同意")) << "the note stays";
    }
}

TEST_F(BillTest, AVerdictWithoutARowSendsNothingAndAfterAnyOutcomeTheTypeChosenNowIsListed) {
    auto* page = Show<Bill_OrderApprove>(kOrderApprove);
    ASSERT_NE(page, nullptr);
    int mark = Mark();
    Press(*page, 1004);
    Press(*page, 1005);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());

    Press(*page, 1003);
    ASSERT_EQ(page->List().GetItemCount(), 2);
    // Unlike creating an order, a verdict is followed by a new list for a refusal as well: -1 must
    // give the same two requests as 1.
    for (int result : {1, -1}) {
        Answer(Bill_OrderApprove::MSG_BILL_ORDER_APPROVE, OutcomeTable(result, "  审批结果"));
        // Each round starts again from the first type, so that the order judged belongs to another
        // type than the one the combo shows when the verdict is sent. The reload must then carry
        // 3, from the combo as it stands, and not the 1 of the earlier query.
        Choose(page->TypeCombo(), 0);
        Press(*page, 1003);
        ClickRow(page->List(), 0);
        Choose(page->TypeCombo(), 2);  // 号段移交, after the list was asked
        mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1004);
        EXPECT_EQ(boxes.Count(), 1);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_OrderApprove::MSG_BILL_ORDER_APPROVE,
                                                      Bill_OrderApprove::MSG_BILL_ORDER_REVIEW_LIST}));
        EXPECT_EQ(OnlyRequest(mark, Bill_OrderApprove::MSG_BILL_ORDER_REVIEW_LIST).params, QList<QByteArray>{"3"});
        ASSERT_EQ(page->List().GetItemCount(), 1);
        // The row's item data holds the order's id, which shows that the list now has the third
        // type's order in place of the earlier two.
        EXPECT_EQ(page->List().GetItemData(0), DWORD_PTR(7004));
    }
    // No row in the reply: nothing shown, nothing listed.
    ClickRow(page->List(), 0);
    ExpectAnswerWithoutRowIgnored(*page, 1005, Bill_OrderApprove::MSG_BILL_ORDER_REJECT);
}

// No answer is prepared here, so the sample server judges the request itself. The page does not
// check for an empty note: it sends the verdict and shows the server's refusal as it came, leading
// blanks included.
TEST_F(BillTest, TheSampleServerRefusesAVerdictWithoutANote) {
    auto* page = Show<Bill_OrderApprove>(kOrderApprove);
    ASSERT_NE(page, nullptr);
    Press(*page, 1003);
    ClickRow(page->List(), 0);
    MessageBoxHook boxes;
    Press(*page, 1005);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  请填写审批备注!"));
}
