// The audit and stop pages: the orders of a date range, one decision per selected row in list
// order with the common remark, and what ends a run.
#include "SmsFixture.h"

#include "SqlLiteral.h"

using namespace sms_test;

namespace {

// Drives one orders page, audit or stop, through its buttons. Open picks the page and stores it,
// Query fills its list, and Decide presses a decision button and waits for the closing message;
// DecisionBlock then builds the bytes a decision should have sent. The other helpers dereference
// the stored page, so Open must succeed first, which is why the tests assert its result.
class SmsOrdersTest : public SmsTest {
protected:
    DXPT_SmsOrders* Open(const DXPT_SmsOrders::Kind& kind) {
        page = Show<DXPT_SmsOrders>(kind.functionId);
        return page;
    }
    // 查询 with the page's dates; waits for the list.
    void Query() {
        Click(*page, DXPT_SmsOrders::IDC_QUERY);
        // A failing ASSERT in a void helper returns from the helper alone; the calling test
        // carries on with its next line.
        ASSERT_TRUE(client.WaitIdle());
    }
    // A decision button; waits until the run ends in a message.
    void Decide(int button, MessageBoxHook& boxes) {
        // The hook keeps its records across calls, so the wait is for a count above the earlier
        // one, not for a first box. The idle wait afterwards lets remaining traffic finish before
        // the caller reads the requests.
        const int before = boxes.Count();
        Click(*page, button);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }));
        ASSERT_TRUE(client.WaitIdle());
    }
    // The parameter order is the row's id, the employee number, the remark and the flag. The
    // remark goes in as given, so the caller passes it already quoted and encoded.
    QByteArray DecisionBlock(uint32_t code, int id, const QByteArray& remark, const char* flag) const {
        RequestBlock b(1, page->GetSafeHwnd(), code);
        b.AddInt(id);
        b.AddParam("10001");
        b.AddParam(remark);
        b.AddParam(flag);
        return b.Bytes();
    }

    DXPT_SmsOrders* page = nullptr;
};

}  // namespace

TEST_F(SmsOrdersTest, QuerySendsTheDayRangeAndCountsTheRows) {
    for (const DXPT_SmsOrders::Kind* kind : {&DXPT_SmsOrders::kAudit, &DXPT_SmsOrders::kStop}) {
        ASSERT_NE(Open(*kind), nullptr);
        EXPECT_EQ(page->List().GetColumnCount(), 1) << "nothing is loaded when the page shows";
        // The times of day are there to be dropped: 14:03:02 becomes 0:0:0 on the start day and
        // 1:00 becomes 23:59:59 on the end day, so both days count in full.
        SetPicker(*page, DXPT_SmsOrders::IDC_START_DATE, QDateTime(QDate(2010, 7, 5), QTime(14, 3, 2)));
        SetPicker(*page, DXPT_SmsOrders::IDC_END_DATE, QDateTime(QDate(2010, 7, 6), QTime(1, 0, 0)));
        const int from = Mark();
        Query();
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1);
        RequestBlock expected(1, page->GetSafeHwnd(), kind->listCode);
        // The quotes are part of the parameter, and month, day and time carry no leading zeros.
        expected.AddParam("'2010-7-5 0:0:0'");
        expected.AddParam("'2010-7-6 23:59:59'");
        EXPECT_EQ(sent[0].block, expected.Bytes()) << kind->listCode;
        EXPECT_EQ(Text(*page, DXPT_SmsOrders::IDC_ROW_COUNT),
                  QStringLiteral("当前%1行").arg(page->List().GetItemCount()));
        EXPECT_GT(page->List().GetItemCount(), 0);
    }

    // Twenty-five rows.
    client.Server().SetHandler(31084, [](const ParsedRequest&) {
        ResultSetBuilder t({"id", "工单号", "手机"});
        // Ids run from 100 to 124, so the item data of row 24, checked below, must be 124: the id
        // column ends up as the row's data.
        for (int i = 0; i < 25; ++i) t.AddRow({QString::number(100 + i), "7", QString::number(13800000000LL + i)});
        return DevReply::Of(t);
    });
    ASSERT_NE(Open(DXPT_SmsOrders::kAudit), nullptr);
    Query();
    EXPECT_EQ(page->List().GetItemCount(), 25);
    EXPECT_EQ(Text(*page, DXPT_SmsOrders::IDC_ROW_COUNT), QStringLiteral("当前25行"));
    EXPECT_EQ(page->List().GetItemData(24), DWORD_PTR(124));
}

TEST_F(SmsOrdersTest, EachSelectedRowGetsItsDecisionInListOrderThenTheListIsQueriedAgain) {
    MessageBoxHook boxes;
    // Button 1004 stands for a different code on each kind, 31094 on audit and 31944 on stop, so
    // kind and button together decide the request.
    const struct {
        const DXPT_SmsOrders::Kind* kind;
        int button;
        uint32_t code;
        const char* flag;
    } cases[] = {
        {&DXPT_SmsOrders::kAudit, 1004, 31094, "1"},  // 通过
        {&DXPT_SmsOrders::kAudit, 1005, 31104, "2"},  // 不通过
        {&DXPT_SmsOrders::kStop, 1004, 31944, "1"},   // 中止
    };
    for (const auto& c : cases) {
        client.Server().SetHandler(c.kind->listCode, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder({"id", "姓名"}).AddRow({"11", "甲"}).AddRow({"12", "乙"})
                                    .AddRow({"13", "丙"}).AddRow({"14", "丁"}));
        });
        ASSERT_NE(Open(*c.kind), nullptr);
        Query();
        // Selected out of order on purpose: rows 3, 0 and 2 must go out as 0, 2, 3, which are the
        // ids 11, 13 and 14.
        Select(page->List(), {3, 0, 2});
        Type(*page, DXPT_SmsOrders::IDC_REMARK, QStringLiteral("同意"));
        const int from = Mark();
        Decide(c.button, boxes);
        // Three decisions and then one list request: the reload comes once, after the last row,
        // not after each decision.
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{c.code, c.code, c.code, c.kind->listCode})) << c.code;
        const QList<ParsedRequest> sent = RequestsSince(from, c.code);
        ASSERT_EQ(sent.size(), 3);
        const int ids[] = {11, 13, 14};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sent[i].block, DecisionBlock(c.code, ids[i], Gbk("'同意'"), c.flag)) << c.code << " row " << i;
        }
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("完成"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  处理完成."));
        // The canned rows are removed so that they do not outlast this case.
        client.Server().ClearHandler(c.kind->listCode);
    }
}

TEST_F(SmsOrdersTest, TheRemarkIsCutToFortyEightBytesWithItsQuotesDoubled) {
    ASSERT_NE(Open(DXPT_SmsOrders::kAudit), nullptr);
    Query();
    ASSERT_GE(page->List().GetItemCount(), 1);
    Select(page->List(), {0});
    // 23 characters of two bytes, then a quote: the quote is byte 47, the cut falls inside the
    // next character, which is left out whole.
    const QString remark = QString(23, QChar(0x610F)) + "'" + QStringLiteral("见见");
    Type(*page, DXPT_SmsOrders::IDC_REMARK, remark);
    MessageBoxHook boxes;
    const int from = Mark();
    Decide(1004, boxes);
    const QList<ParsedRequest> sent = RequestsSince(from, 31094);
    ASSERT_EQ(sent.size(), 1);
    // Of the three closing quotes, two are the typed one doubled and the third ends the literal.
    // The cut is made before doubling: 46 bytes of text and the quote make 47, and the sent
    // parameter is 50 bytes long.
    EXPECT_EQ(sent[0].params.value(2), "'" + Gbk(QString(23, QChar(0x610F))) + "'''");
    EXPECT_EQ(sent[0].params.value(2), SqlQuote(Gbk(remark)));
}

TEST_F(SmsOrdersTest, ARefusalOrAnAnswerWithoutARowStopsTheRunWithoutReload) {
    MessageBoxHook boxes;
    ASSERT_NE(Open(DXPT_SmsOrders::kStop), nullptr);
    Query();
    ASSERT_EQ(page->List().GetItemCount(), 2);  // 6001 is refused by the sample server
    Select(page->List(), {0, 1});
    int from = Mark();
    Decide(1004, boxes);
    // A single code proves two things: the second selected row was not sent after the refusal, and
    // no list request followed.
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{31944});
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该短信已发送完毕,不能中止!"));

    // The server now answers without a row, which the page must treat as a failure with its own
    // text, and again stop after one request.
    client.Server().SetHandler(31944, [](const ParsedRequest&) { return NoRow(); });
    Select(page->List(), {1, 0});
    from = Mark();
    Decide(1004, boxes);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{31944});
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误类型!"));

    // No selected row: the decision does nothing.
    Select(page->List(), {});
    from = Mark();
    // Clicked directly, not through Decide, which would wait for a message that does not come when
    // nothing is selected.
    Click(*page, 1004);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
}

TEST_F(SmsOrdersTest, SelectAllInvertAndTheFirstHeaderClickSortsAscending) {
    client.Server().SetHandler(31084, [](const ParsedRequest&) {
        // The second column runs 3, 1, 2 against ids 1, 2, 3, so a sort by text gives a different
        // order from the one loaded.
        return DevReply::Of(ResultSetBuilder({"id", "手机"}).AddRow({"1", "3"}).AddRow({"2", "1"}).AddRow({"3", "2"}));
    });
    ASSERT_NE(Open(DXPT_SmsOrders::kAudit), nullptr);
    Query();
    Click(*page, 1006);  // 全选
    EXPECT_EQ(SelectedRows(page->List()), (QList<int>{0, 1, 2}));
    Select(page->List(), {1});
    // The row gets the focus as well as the selection, so that a state of zero after inverting
    // shows that both bits were cleared, not just the selected one.
    page->List().SetItemState(1, LVIS_FOCUSED, LVIS_FOCUSED);
    Click(*page, 1007);  // 反选
    EXPECT_EQ(SelectedRows(page->List()), (QList<int>{0, 2}));
    EXPECT_EQ(page->List().GetItemState(1, ~0u), 0u) << "a selected row loses all its state";

    NMLISTVIEW click;
    click.hdr.code = LVN_COLUMNCLICK;
    click.hdr.idFrom = DXPT_SmsOrders::IDC_LIST;
    click.hdr.hwndFrom = page->List().GetSafeHwnd();
    click.iSubItem = 1;
    // SendMessage returns after the page has handled the click, so the new order can be read
    // without waiting.
    page->SendMessage(WM_NOTIFY, DXPT_SmsOrders::IDC_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(page->List().GetItemTextW(0, 1), QStringLiteral("1"));
    // The row's data must move with its text: the row with text 1 was loaded with id 2. Otherwise
    // a decision after sorting would go to the wrong order.
    EXPECT_EQ(page->List().GetItemData(0), DWORD_PTR(2));
    // A second click on the same column turns the order round, which brings 3 to the top.
    page->SendMessage(WM_NOTIFY, DXPT_SmsOrders::IDC_LIST, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(page->List().GetItemTextW(0, 1), QStringLiteral("3"));
}
