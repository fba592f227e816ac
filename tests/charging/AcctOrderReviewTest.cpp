// 帐务工单复核 (node 17724): nothing loads on showing; both halves' queries, the current order
// of each half with the order's and the customer's water types, the four actions byte for
// byte with their replies, and the keyboard.
#include "AcctOrderFixture.h"

using namespace acctorder_test;

namespace {

using R = SFXX_AcctOrderReview;

// Orders as 17734 and 17754 give them.
ResultSetBuilder ReviewOrders(const QList<QStringList>& rows) {
    // The page finds 户号 and 水量ID by their titles, so a test below can answer with a table that
    // lacks one of them and see the chain or an action stop. Rows give their cells in this order
    // of titles.
    return AcctTable({"id", "工单号", "户号", "户名", "水量ID"}, rows);
}

}  // namespace

TEST_F(AcctOrderTest, TheReviewNodeShowsThePageInSlot12AndSendsNothing) {
    // Opened before the mark is taken: ShowReview would otherwise open the module itself, and the
    // requests of that opening would count as sent by the page.
    ASSERT_NE(Open(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowReview(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(12), review);
    EXPECT_EQ(module->Frame().VisiblePage(), review);
    EXPECT_EQ(review->GetTemplateId(), 212);
    EXPECT_EQ(review->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("帐务处理->帐务工单复核"));
    EXPECT_FALSE(SentSince(mark));
    // The upper order list alone has the background 0xFFFFDE; the other five have 0xFFFFE1. A
    // COLORREF keeps red in its low byte, so these differ only in red.
    const struct {
        ListCtrl* list;
        int id;
        COLORREF background;
    } lists[] = {{&review->ReviewList(), 1010, 0xFFFFDE},          {&review->ReviewCustomerTypes(), 1014, 0xFFFFE1},
                 {&review->ReviewOrderTypes(), 1011, 0xFFFFE1},    {&review->ConfirmList(), 1048, 0xFFFFE1},
                 {&review->ConfirmCustomerTypes(), 1073, 0xFFFFE1}, {&review->ConfirmOrderTypes(), 1081, 0xFFFFE1}};
    for (const auto& l : lists) {
        EXPECT_EQ(l.list->GetDlgCtrlID(), l.id);
        EXPECT_TRUE(l.list->GetStyle() & LVS_SINGLESEL) << l.id;
        EXPECT_EQ(l.list->GetTextBkColor(), l.background) << l.id;
        // Column 0 is the narrow one that carries the ">" mark of the current order.
        EXPECT_EQ(l.list->GetColumnWidth(0), 20) << l.id;
        EXPECT_EQ(l.list->GetItemCount(), 0) << l.id;
    }
    // -1 stands until an order is clicked; the clicks tested below turn it to 1 for the upper half
    // and 2 for the lower.
    EXPECT_EQ(review->CurrentHalf(), -1);
}

TEST_F(AcctOrderTest, TheUpperQueryListsBothHalvesEachWithItsOwnDays) {
    ASSERT_NE(ShowReview(), nullptr);
    // Four different days, so that a picker read for the wrong half or the wrong end shows at
    // once. SetDay puts 10:20:30 into each picker, so the 0:0:0 and 23:59:59 expected below prove
    // that the page replaces the time and sends whole days.
    SetDay(*review, R::IDC_REVIEW_FROM, QDate(2024, 5, 1));
    SetDay(*review, R::IDC_REVIEW_TO, QDate(2024, 5, 31));
    SetDay(*review, R::IDC_CONFIRM_FROM, QDate(2024, 6, 2));
    SetDay(*review, R::IDC_CONFIRM_TO, QDate(2024, 6, 9));
    int mark = Mark();
    Press(*review, R::IDC_REVIEW_QUERY);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17734, 17754}));
    EXPECT_EQ(ParamsOf(mark, 17734), (QList<QByteArray>{"'2024-5-1 0:0:0'", "'2024-5-31 23:59:59'"}));
    EXPECT_EQ(ParamsOf(mark, 17754), (QList<QByteArray>{"'2024-6-2 0:0:0'", "'2024-6-9 23:59:59'"}));
    // No answers were set here, so these are the sample data's rows: two orders to review and one
    // to confirm.
    EXPECT_EQ(review->ReviewList().GetItemCount(), 2);
    EXPECT_EQ(review->ConfirmList().GetItemCount(), 1);
    // The lower query lists only the lower half.
    mark = Mark();
    Press(*review, R::IDC_CONFIRM_QUERY);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17754});
}

TEST_F(AcctOrderTest, AClickOnAnOrderShowsItsWaterTypesAndTheCustomersInItsHalf) {
    ASSERT_NE(ShowReview(), nullptr);
    // The two halves get different ids and customers, so a request built from the wrong list or
    // the wrong column carries a wrong number. Customer 123 belongs to order 40 and 1002 to order
    // 45.
    Answer(R::MSG_REVIEW_ORDERS, ReviewOrders({{"40", "ZW1", "123", "张三", "318"}, {"41", "ZW2", "1003", "李四", "319"}}));
    Answer(R::MSG_CONFIRM_ORDERS, ReviewOrders({{"45", "ZW3", "1002", "王五", "320"}}));
    Answer(R::MSG_REVIEW_WATER_TYPES, AcctTable({"id", "用水类型", "价格", "比例"}, {{"301", "行政事业用水", "2.90", "1"}}));
    Answer(7154, AcctTable({"id", "用水类型"}, {{"1", "居民生活用水"}, {"2", "工业用水"}}));
    Press(*review, R::IDC_REVIEW_QUERY);

    const struct {
        int half;
        SkinListCtrl* list;
        int row;
        const char* id;
        const char* customer;
        SkinListCtrl* orderTypes;
        SkinListCtrl* customerTypes;
    } cases[] = {
        {1, &review->ReviewList(), 0, "40", "123", &review->ReviewOrderTypes(), &review->ReviewCustomerTypes()},
        {2, &review->ConfirmList(), 0, "45", "1002", &review->ConfirmOrderTypes(), &review->ConfirmCustomerTypes()},
    };
    for (const auto& c : cases) {
        const int mark = Mark();
        ClickRow(*c.list, c.row);
        WaitIdle();
        EXPECT_EQ(review->CurrentHalf(), c.half);
        EXPECT_EQ(Marked(*c.list), std::vector<int>{c.row}) << c.half;
        // The order's own types are asked for first and the customer's second. Both requests carry
        // their number twice: for the first case 40 and 40, then 123 and 123.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17744, 7154})) << c.half;
        EXPECT_EQ(ParamsOf(mark, 17744), (QList<QByteArray>{c.id, c.id})) << c.half;
        EXPECT_EQ(ParamsOf(mark, 7154), (QList<QByteArray>{c.customer, c.customer})) << c.half;
        EXPECT_EQ(c.orderTypes->GetItemCount(), 1) << c.half;
        EXPECT_EQ(c.customerTypes->GetItemCount(), 2) << c.half;
    }
    // The upper half's lists stayed as the upper click filled them.
    EXPECT_EQ(review->ReviewOrderTypes().GetItemCount(), 1);
    // Both clicks got the same answers, so the counts 1 and 2 show only that the lower click did
    // not empty the upper lists, not whose rows they hold.
    EXPECT_EQ(review->ReviewCustomerTypes().GetItemCount(), 2);

    // A query empties the customer and order types of the halves it lists.
    Press(*review, R::IDC_CONFIRM_QUERY);
    EXPECT_EQ(review->ConfirmOrderTypes().GetItemCount(), 0);
    EXPECT_EQ(review->ConfirmCustomerTypes().GetItemCount(), 0);
    EXPECT_EQ(review->ReviewOrderTypes().GetItemCount(), 1);
    Press(*review, R::IDC_REVIEW_QUERY);
    // The upper query empties the upper details, while the lower query just before left them with
    // their one row.
    EXPECT_EQ(review->ReviewOrderTypes().GetItemCount(), 0);
    EXPECT_EQ(review->ReviewCustomerTypes().GetItemCount(), 0);

    // Without a 户号 column the chain stops after the order's types.
    Answer(R::MSG_REVIEW_ORDERS, AcctTable({"id", "水量ID"}, {{"40", "318"}}));
    Press(*review, R::IDC_REVIEW_QUERY);
    const int mark = Mark();
    ClickRow(review->ReviewList(), 0);
    WaitIdle();
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17744});
    EXPECT_EQ(review->ReviewOrderTypes().GetItemCount(), 1);
}

TEST_F(AcctOrderTest, AClickBesideTheOrdersLeavesThatHalfWithoutACurrentOrder) {
    ASSERT_NE(ShowReview(), nullptr);
    Press(*review, R::IDC_REVIEW_QUERY);
    ClickRow(review->ReviewList(), 1);
    WaitIdle();
    // Required before the click below the rows: without a current order to lose, the -1 expected
    // afterwards would prove nothing.
    ASSERT_EQ(review->CurrentReview(), 1);
    const int mark = Mark();
    ClickBelowRows(review->ReviewList());
    WaitIdle();
    // Here the current order goes together with its mark. The page 帐务工单 differs: its CurrentEntry
    // stays after such a click.
    EXPECT_EQ(review->CurrentReview(), -1);
    EXPECT_TRUE(Marked(review->ReviewList()).empty());
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(AcctOrderTest, ReviewActionsGoAsKindTwoFromTheirHalfsListAndNote) {
    ASSERT_NE(ShowReview(), nullptr);
    Answer(R::MSG_REVIEW_ORDERS, ReviewOrders({{"40", "ZW1", "1005", "张三", "318"}}));
    Answer(R::MSG_CONFIRM_ORDERS, ReviewOrders({{"45", "ZW3", "1002", "王五", "320"}}));
    Press(*review, R::IDC_REVIEW_QUERY);
    ClickRow(review->ReviewList(), 0);
    WaitIdle();
    // One order is chosen in each half before the four actions, and not again between them,
    // although every action refills both lists. The cases therefore also rely on a refill keeping
    // the selected rows.
    ClickRow(review->ConfirmList(), 0);
    WaitIdle();
    Type(*review, R::IDC_REVIEW_NOTE, "同意");
    // The first parameter is the order's 水量ID (318 or 320), not its id (40 or 45), and 10001 is
    // the employee. The note was typed into the upper half only, so the lower actions send an
    // empty quoted text. The last number tells the four actions apart, and a blank stands before
    // each parameter.
    const struct {
        int button;
        uint32_t code;
        QList<QByteArray> params;
    } cases[] = {
        {R::IDC_REVIEW_PASS, 17547, {" 318", " -1", " 10001", " '" + Gbk("同意") + "'", " 4"}},
        {R::IDC_REVIEW_RETURN, 17548, {" 318", " -1", " 10001", " '" + Gbk("同意") + "'", " 5"}},
        {R::IDC_CONFIRM_PASS, 17549, {" 320", " -1", " 10001", " ''", " 7"}},
        {R::IDC_CONFIRM_RETURN, 17550, {" 320", " -1", " 10001", " ''", " 6"}},
    };
    MessageBoxHook boxes;
    for (const auto& c : cases) {
        const int mark = Mark();
        Press(*review, c.button);
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1) << c.code;
        EXPECT_EQ(sent[0].kind, 2u) << c.code;
        EXPECT_EQ(sent[0].params, c.params) << c.code;
        // The reply to an action of either half lists both halves again, the upper one first.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code, 17734, 17754})) << c.code;
    }
    EXPECT_EQ(boxes.Count(), 4);

    // A refusal is still shown and both halves listed again; a reply without a row does nothing.
    Answer(17547, charging_test::Outcome("-1", "提示", "  该笔水费已变动,请发还工单!"));
    // Titles without any row: the page has no outcome to read, so it shows no box and does not
    // list again.
    Answer(17548, AcctTable({"结果", "标题", "内容"}, {}));
    // A row of one cell: empty title and text.
    Answer(17549, AcctTable({"结果", "标题", "内容"}, {{"-1"}}));
    ClickRow(review->ReviewList(), 0);
    WaitIdle();
    ClickRow(review->ConfirmList(), 0);
    WaitIdle();
    // Drops the boxes of the four actions above, so that the counts below start from zero.
    boxes.Clear();
    int mark = Mark();
    Press(*review, R::IDC_REVIEW_PASS);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该笔水费已变动,请发还工单!"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17547, 17734, 17754}));
    ClickRow(review->ReviewList(), 0);
    WaitIdle();
    mark = Mark();
    Press(*review, R::IDC_REVIEW_RETURN);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17548});
    EXPECT_EQ(boxes.Count(), 1);
    mark = Mark();
    Press(*review, R::IDC_CONFIRM_PASS);
    ASSERT_EQ(boxes.Count(), 2);
    // One cell is enough to count as an outcome: the box appears with empty title and text, and
    // the lists are asked for again. Only a table without rows is passed over.
    EXPECT_EQ(boxes.Last().Text(), QString());
    EXPECT_EQ(boxes.Last().Caption(), QString());
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17549, 17734, 17754}));

    // No selected row, or no 水量ID: nothing.
    review->ConfirmList().SetItemState(-1, 0, LVIS_SELECTED);
    mark = Mark();
    Press(*review, R::IDC_CONFIRM_RETURN);
    EXPECT_FALSE(SentSince(mark));
    Answer(R::MSG_REVIEW_ORDERS, AcctTable({"id", "户号"}, {{"40", "1005"}}));
    Press(*review, R::IDC_REVIEW_QUERY);
    // The row is selected by hand, so the missing 水量ID is the only thing left that can stop the
    // action.
    review->ReviewList().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    mark = Mark();
    Press(*review, R::IDC_REVIEW_PASS);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(AcctOrderTest, AnArrowKeyChoosesTheOrderAsAClickAndARefillDoesNot) {
    ASSERT_NE(ShowReview(), nullptr);
    Answer(R::MSG_CONFIRM_ORDERS, ReviewOrders({{"45", "ZW3", "1002", "王五", "320"}, {"46", "ZW4", "1003", "赵六", "321"}}));
    Press(*review, R::IDC_REVIEW_QUERY);
    ClickRow(review->ReviewList(), 0);
    WaitIdle();
    int mark = Mark();
    // Down moves from row 0 to row 1 of the sample orders, which is order 41 of customer 1003;
    // both numbers are expected in the requests below.
    PressKey(review->ReviewList(), Qt::Key_Down);
    WaitIdle();
    EXPECT_EQ(Marked(review->ReviewList()), std::vector<int>{1});
    EXPECT_EQ(ParamsOf(mark, 17744), (QList<QByteArray>{"41", "41"}));
    EXPECT_EQ(ParamsOf(mark, 7154), (QList<QByteArray>{"1003", "1003"}));
    EXPECT_EQ(review->CurrentHalf(), 1);
    // The lower half likewise, keys and the right button.
    ClickRow(review->ConfirmList(), 0);
    WaitIdle();
    mark = Mark();
    PressKey(review->ConfirmList(), Qt::Key_Down);
    WaitIdle();
    EXPECT_EQ(Marked(review->ConfirmList()), std::vector<int>{1});
    EXPECT_EQ(ParamsOf(mark, 17744), (QList<QByteArray>{"46", "46"}));
    EXPECT_EQ(review->CurrentHalf(), 2);
    EXPECT_EQ(review->ConfirmOrderTypes().GetItemCount(), 0) << "order 46 has no types in the sample";
    mark = Mark();
    // Row 1 was current after the key, so the right button has a real change to make, back to
    // order 45 in row 0.
    ClickRow(review->ConfirmList(), 0, {}, Qt::RightButton);
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17744), (QList<QByteArray>{"45", "45"}));
    // A refill keeps the selections and asks for nothing more.
    mark = Mark();
    Press(*review, R::IDC_REVIEW_QUERY);
    // The exact list matters: if putting the selection back counted as a choice, 17744 and 7154
    // would follow here.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17734, 17754}));
}
