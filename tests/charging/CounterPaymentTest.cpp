// The counter page's payment half: change and prepayment by balance mode, the ordered checks of
// 收款, the 24 parameters of the commit, the reply with its running total and the search that
// follows.
#include "ChargingFixture.h"

using namespace charging_test;

namespace {

QString Msg(const MessageBoxHook& boxes) { return boxes.Count() ? boxes.Last().Text() : QString(); }

}  // namespace

class PaymentTest : public ChargingTest {
protected:
    // The counter page with customer 1001's arrears replaced by `rows` and its balance by
    // `balance`, searched by 户号 in the given mode.
    void Load(const QList<QStringList>& rows, const QString& balance, int mode = 0) {
        m_rows = rows;
        m_balance = balance;
        client.Server().SetHandler(16254, [this](const ParsedRequest&) { return DevReply::Of(Arrears(m_rows)); });
        client.Server().SetHandler(16264, [this](const ParsedRequest&) { return DevReply::Of(Balance(1001, m_balance)); });
        if (!page) ASSERT_NE(ShowCounter(), nullptr);
        Choose(page->BalanceModeCombo(), mode);
        Search(1065, "1001");
        ASSERT_EQ(page->ArrearsGrid().GetItemCount(), rows.size());
    }
    // n arrears rows of 10.00 each (volume 5).
    static QList<QStringList> Months(int n) {
        QList<QStringList> rows;
        for (int i = 0; i < n; ++i) rows << QStringList{"5", "7.00", "3.00", "0"};
        return rows;
    }
    // Presses 收款 and returns the commit requests it sent.
    QList<ParsedRequest> Pay() {
        const int from = client.Server().RecordCount();
        page->CollectPayment();
        client.WaitIdle();
        return RequestsSince(from, SFXX_CounterCharge::MSG_COUNTER_CHARGE);
    }
    QList<QStringList> m_rows;
    QString m_balance;
};

TEST_F(PaymentTest, ChangeAndPrepaymentFollowTheModeAndTheTypedAmount) {
    // Amount due 69.50 (total 100.00, balance 30.50).
    const struct {
        int mode;
        const char* typed;  // nullptr: the proposed amount
        const char* prepayment;
        const char* change;
        bool payable;
    } cases[] = {
        {0, nullptr, "0.50", "0.00", true},  {1, nullptr, "0.50", "0.00", true},  {2, nullptr, "0.00", "0.50", true},
        {0, "100", "0.50", "30.00", true},   {1, "100", "30.50", "0.00", true},   {2, "100", "0.00", "30.50", true},
        {0, "60", "0.50", "-10.00", false},  {1, "60", "-9.50", "0.00", false},   {2, "60", "0.00", "-9.50", false},
        {3, "100", "0.00", "0.00", true},    {4, "150.5", "50.50", "0.00", true}, {5, "100.01", "0.00", "0.01", true},
    };
    for (const auto& c : cases) {
        Load({{"30", "60.00", "30.00", "10.00"}}, "30.50", c.mode);
        if (c.typed) Type(1018, QString::fromUtf8(c.typed));
        EXPECT_EQ(Field(1019), QString::fromUtf8(c.prepayment)) << c.mode << " " << (c.typed ? c.typed : "-");
        EXPECT_EQ(Field(1020), QString::fromUtf8(c.change)) << c.mode << " " << (c.typed ? c.typed : "-");
        EXPECT_EQ(PayEnabled(), c.payable) << c.mode << " " << (c.typed ? c.typed : "-");
    }
}

TEST_F(PaymentTest, ExactMoneyGivesTheWholeYuanBackAsChange) {
    // 2.30 received against 1.30 due with 零头结存: change 1.00 and prepayment 0.00; 3.30
    // against 2.30 the same.
    const struct {
        const char* base;
        const char* typed;
    } cases[] = {{"1.30", "2.30"}, {"2.30", "3.30"}, {"0.10", "1.10"}};
    for (const auto& c : cases) {
        Load({{"1", c.base, "0", "0"}}, "0", 0);
        Type(1018, QString::fromUtf8(c.typed));
        EXPECT_EQ(Field(1019), QStringLiteral("0.00")) << c.typed;
        EXPECT_EQ(Field(1020), QStringLiteral("1.00")) << c.typed;
        EXPECT_TRUE(PayEnabled());
    }
    // The same amounts as a partial settlement pass the 1.00 check and are committed.
    Load({{"1", "1.30", "0", "0"}, {"1", "5.00", "0", "0"}}, "0", 0);
    Lock();
    ClickRow(page->ArrearsGrid(), 1, Qt::ControlModifier);
    ASSERT_EQ(page->ArrearsGrid().GetSelectedCount(), 1u);
    Type(1018, "2.30");
    MessageBoxHook boxes;
    const auto sent = Pay();
    EXPECT_EQ(boxes.Count(), 0) << Msg(boxes).toStdString();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params[13], QByteArray("1.30"));
    EXPECT_EQ(sent[0].params[14], QByteArray("2.30"));
    EXPECT_EQ(sent[0].params[16], QByteArray("0.00"));
    EXPECT_EQ(sent[0].params[17], QByteArray("1.00"));
}

TEST_F(PaymentTest, ChecksRunInOrderWithTheirMessages) {
    MessageBoxHook boxes;
    // The lock comes before everything, even with no number and nothing selected.
    client.Server().SetHandler(11704, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "发票号"}));
    });
    Load(Months(3), "0");
    ClickRow(page->ArrearsGrid(), 0, Qt::ControlModifier);
    ClickRow(page->ArrearsGrid(), 1, Qt::ControlModifier);
    ClickRow(page->ArrearsGrid(), 2, Qt::ControlModifier);
    ASSERT_EQ(page->ArrearsGrid().GetSelectedCount(), 0u);
    EXPECT_TRUE(Pay().isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Msg(boxes), QStringLiteral("  为了操作安全,请先锁定发票代码!"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));

    // Locked, but no invoice number.
    Lock();
    EXPECT_TRUE(Pay().isEmpty());
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(Msg(boxes), QStringLiteral("  没有票据不能收费!"));

    // With numbers, but no selected row: silent.
    client.Server().ClearHandler(11704);
    Load(Months(3), "0");
    for (int row = 0; row < 3; ++row) ClickRow(page->ArrearsGrid(), row, Qt::ControlModifier);
    EXPECT_TRUE(Pay().isEmpty());
    EXPECT_EQ(boxes.Count(), 2);

    // Partial settlement in a mode other than 零头结存 (不算结存(零头结存) included).
    for (int mode : {1, 2, 3, 4, 5}) {
        Load(Months(5), "0", mode);
        ClickRow(page->ArrearsGrid(), 2, Qt::ControlModifier);
        ClickRow(page->ArrearsGrid(), 3, Qt::ControlModifier);
        ClickRow(page->ArrearsGrid(), 4, Qt::ControlModifier);
        boxes.Clear();
        EXPECT_TRUE(Pay().isEmpty()) << mode;
        ASSERT_EQ(boxes.Count(), 1) << mode;
        EXPECT_EQ(Msg(boxes), QStringLiteral("  部分销帐时，结存方式只能选择：零头结存.")) << mode;
    }
    // The same with 零头结存 goes through.
    Load(Months(5), "0", 0);
    for (int row : {2, 3, 4}) ClickRow(page->ArrearsGrid(), row, Qt::ControlModifier);
    boxes.Clear();
    const auto partial = Pay();
    EXPECT_EQ(boxes.Count(), 0) << Msg(boxes).toStdString();
    ASSERT_EQ(partial.size(), 1);
    EXPECT_EQ(partial[0].params.mid(0, 8),
              (QList<QByteArray>{"70001", "70002", "-1", "-1", "-1", "-1", "-1", "-1"}));

    // A prepayment that shows as 1.00 in a partial settlement: an amount pasted with more
    // places (the edit filters only what is typed) leaves 0.9951 over.
    Load({{"1", "1.31", "0", "0"}, {"1", "5.00", "0", "0"}}, "0", 0);
    ClickRow(page->ArrearsGrid(), 1, Qt::ControlModifier);
    QLineEdit* received = EditOf(1018)->LineEdit();
    received->selectAll();
    received->insert("2.3051");
    EXPECT_EQ(Field(1019), QStringLiteral("1.00"));
    EXPECT_EQ(Field(1020), QStringLiteral("0.00"));
    boxes.Clear();
    EXPECT_TRUE(Pay().isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Msg(boxes), QStringLiteral("  部分销帐时，本次预收不能大于: 1.00元 "));

    // Nine months: the invoice holds eight.
    Load(Months(9), "0");
    boxes.Clear();
    EXPECT_TRUE(Pay().isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Msg(boxes), QStringLiteral("  受发票容量限制,一次只能处理8个月水费."));

    // A negative balance refuses the 不算结存 modes only.
    Load(Months(2), "-12.00", 5);
    boxes.Clear();
    EXPECT_TRUE(Pay().isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(Msg(boxes), QStringLiteral("  用户结存为负时，不能选择<不算结存>方式."));
    Load(Months(2), "-12.00", 2);
    boxes.Clear();
    EXPECT_EQ(Pay().size(), 1);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(PaymentTest, CommitCarriesTwentyFourParametersByteForByte) {
    Load(Months(3), "-2.345", 0);
    Lock();
    Choose(page->CategoryCombo(), 1);
    Type(1001, QStringLiteral("现金'找零"));
    Type(1018, "40");
    const auto sent = Pay();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].handle, uint32_t(page->GetSafeHwnd()));
    EXPECT_EQ(sent[0].kind, 1u);
    // Total 30.00, balance -2.345: due 32.345 -> "32.35"; received 40: 7.65, of which 7.00
    // change and 0.65 kept.
    const QList<QByteArray> expected = {
        "70001", "70002", "70003", "-1", "-1", "-1", "-1", "-1",
        "1001",
        "10001",
        "1",
        "2",
        "'" + Gbk("零头结存") + "'",
        "32.35",
        "40.00",
        "-2.35",
        "0.65",
        "7.00",
        "0.00",
        "0",
        "1101",
        "'00352801'",
        "'" + Gbk("现金''找零") + "'",
        "1",
    };
    EXPECT_EQ(sent[0].params, expected);

    // Eight of eight: eight ids, no -1.
    Load(Months(8), "0", 2);
    const auto eight = Pay();
    ASSERT_EQ(eight.size(), 1);
    EXPECT_EQ(eight[0].params.mid(0, 8),
              (QList<QByteArray>{"70001", "70002", "70003", "70004", "70005", "70006", "70007", "70008"}));
    EXPECT_EQ(eight[0].params[12], "'" + Gbk("全额找零") + "'");
    EXPECT_EQ(eight[0].params[19], QByteArray("0"));
    Load(Months(1), "0", 4);
    const auto noBalance = Pay();
    ASSERT_EQ(noBalance.size(), 1);
    EXPECT_EQ(noBalance[0].params[19], QByteArray("1"));
}

TEST_F(PaymentTest, CommitPreconditionsFailSilently) {
    MessageBoxHook boxes;
    // A penalty below 0 from the server: nothing sent, nothing shown.
    Load({{"5", "20.00", "5.00", "-1.00"}}, "0", 0);
    Lock();
    EXPECT_TRUE(PayEnabled());
    EXPECT_TRUE(Pay().isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(page->SendChargeCommit(1, {"70001"}));
    // The typed amount below the amount due: the button is off, and the commit refuses.
    Load({{"5", "20.00", "5.00", "0"}}, "0", 0);
    Type(1018, "10");
    EXPECT_FALSE(PayEnabled());
    EXPECT_FALSE(page->SendChargeCommit(1, {"70001"}));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(PaymentTest, AcceptedChargeAddsToTheRunningTotalOpensTheAddressAndSearchesAgain) {
    ASSERT_NE(ShowCounter(), nullptr);
    Type(1046, "100");
    Search(1065, "1001");
    Lock();
    // The sample customer: 136.00 received, 0.00 change.
    const int from = client.Server().RecordCount();
    const auto sent = Pay();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(Field(1046), QStringLiteral("236.00"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/invoice/print.aspx"));
    // The search runs again and reloads the customer.
    QList<uint32_t> after;
    for (const auto& r : RequestsSince(from)) after << r.code;
    EXPECT_EQ(after, (QList<uint32_t>{16274, 16234, 16254, 11704, 16264}));
    EXPECT_EQ(page->CustomerId(), 1001);

    // Kept cash: received 150.00 with 全额找零 gives 14.85 change; 150.00 - 14.85 added.
    Choose(page->BalanceModeCombo(), 2);
    Type(1018, "150");
    EXPECT_EQ(Field(1020), QStringLiteral("14.85"));
    ASSERT_EQ(Pay().size(), 1);
    EXPECT_EQ(Field(1046), QStringLiteral("371.15"));

    // 清零.
    Click(1004);
    EXPECT_EQ(Field(1046), QStringLiteral("0.00"));
    // ClearCharge leaves the running total alone.
    page->ClearCharge();
    EXPECT_EQ(Field(1046), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1001), QString());
}

TEST_F(PaymentTest, RefusalShowsTheServersTextAndSearchesAgain) {
    ASSERT_NE(ShowCounter(), nullptr);
    Type(1046, "50");
    Choose(page->BalanceModeCombo(), 2);  // customer 1003 has a negative balance
    Search(1065, "1003");
    Lock();
    MessageBoxHook boxes;
    const int from = client.Server().RecordCount();
    ASSERT_EQ(Pay().size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(Msg(boxes), QStringLiteral("  该用户有未审核的帐务工单,暂不能收费!"));
    EXPECT_EQ(Field(1046), QStringLiteral("50"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(RequestsSince(from, 16234).size(), 1);
}

TEST_F(PaymentTest, ADoubleClickOnCollectChargesOnce) {
    // The server answers at once: a charge shows no box and its search ends well inside a double
    // click, so the second press finds the client idle; a refusal shows its box over the main
    // window, where the second click lands.
    const QString refusal = QStringLiteral("  该用户有未审核的帐务工单,暂不能收费!");
    const struct {
        const char* name;
        const char* customer;
        int mode;
        SecondPress when;
        QStringList boxes;
    } cases[] = {
        {"charged, pressed again once idle", "1001", 0, SecondPress::kAfterIdle, {}},
        {"refused, pressed again once idle", "1003", 2, SecondPress::kAfterIdle, {refusal}},
        {"refused, clicked in the refusal's box", "1003", 2, SecondPress::kDuringAnswerBox, {refusal}},
        {"refused, the main window clicked in the refusal's box", "1003", 2, SecondPress::kOnBlockedWindow, {refusal}},
    };
    ASSERT_NE(ShowCounter(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Choose(page->BalanceModeCombo(), c.mode);
        Search(1065, c.customer);
        Lock();
        ASSERT_TRUE(PayEnabled());
        const int mark = Mark();
        const DoublePressOutcome outcome = DoublePress(*page, 1008, c.when);
        EXPECT_TRUE(outcome.secondPressed);
        EXPECT_EQ(RequestsSince(mark, SFXX_CounterCharge::MSG_COUNTER_CHARGE).size(), 1);
        EXPECT_EQ(outcome.boxes, c.boxes);
        if (c.when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        // The search that follows reloaded the customer once.
        EXPECT_EQ(RequestsSince(mark, SFXX_CounterCharge::MSG_SEARCH_CUSTOMER_NO).size(), 1);
    }
    // Past the double click, 收款 charges again.
    Search(1065, "1001");
    const int again = Mark();
    ASSERT_EQ(Pay().size(), 1);
    EXPECT_EQ(RequestsSince(again, SFXX_CounterCharge::MSG_COUNTER_CHARGE).size(), 1);
}

TEST_F(PaymentTest, ReplyWithoutARowDoesNothingAndOnlyWebAddressesOpen) {
    Load(Months(1), "0", 0);
    Lock();
    MessageBoxHook boxes;
    client.Server().SetHandler(16274, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    int from = client.Server().RecordCount();
    ASSERT_EQ(Pay().size(), 1);
    EXPECT_EQ(RequestsSince(from).size(), 1) << "no search after a reply without a row";
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Field(1046), QString());

    // An address that is not a web address is not opened; the cashier sees it.
    client.Server().SetHandler(16274, [](const ParsedRequest&) {
        return DevReply::Of(Outcome("1", "提示", "C:\\Windows\\system32\\calc.exe"));
    });
    from = client.Server().RecordCount();
    ASSERT_EQ(Pay().size(), 1);
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(Msg(boxes).startsWith(QStringLiteral("  此地址不是网页地址,未打开:")));
    EXPECT_EQ(Field(1046), QStringLiteral("10.00"));
    EXPECT_EQ(RequestsSince(from, 16234).size(), 1);

    client.Server().SetHandler(16274, [](const ParsedRequest&) {
        return DevReply::Of(Outcome("0", "提示", "https://invoices.example.test/p?n=1"));
    });
    ASSERT_EQ(Pay().size(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], QStringLiteral("https://invoices.example.test/p?n=1"));
}

TEST_F(PaymentTest, KeyboardSelectionChangeRecomputesBeforePayment) {
    Load({{"5", "10.00", "0", "0"}, {"5", "20.00", "0", "0"}, {"5", "40.00", "0", "0"}}, "0", 0);
    Lock();
    GridListCtrl& grid = page->ArrearsGrid();
    EXPECT_EQ(Field(1017), QStringLiteral("70.00"));
    // The cursor key moves the selection to one row.
    ClickRow(grid, 0);
    EXPECT_EQ(grid.GetSelectedCount(), 1u);
    grid.View()->setFocus();
    QTest::keyClick(grid.View(), Qt::Key_Down);
    ASSERT_EQ(grid.GetSelectedCount(), 1u);
    const int row = grid.GetNextItem(-1, LVNI_SELECTED);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(Field(1029), QStringLiteral("1笔"));
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("20.00"));
    MessageBoxHook boxes;
    const auto sent = Pay();
    ASSERT_EQ(sent.size(), 1) << Msg(boxes).toStdString();
    EXPECT_EQ(sent[0].params.mid(0, 3), (QList<QByteArray>{"70002", "-1", "-1"}));
    EXPECT_EQ(sent[0].params[13], QByteArray("20.00"));
    EXPECT_EQ(sent[0].params[14], QByteArray("20.00"));
}

// 结存方式 from the keyboard as a clerk at the counter chooses it: F4, Down, Down highlights 全额找零;
// Tab chooses it, and the page computes the totals again as for a pick (the proposed amount with
// them); Esc keeps 零头结存 and the page as it was.
TEST_F(PaymentTest, TheBalanceModeListClosedWithTabChoosesAndWithEscKeeps) {
    const struct {
        Qt::Key closing;
        const char* mode;
        const char* prepayment;
        const char* change;
    } cases[] = {
        {Qt::Key_Tab, "全额找零", "0.00", "0.50"},
        {Qt::Key_Escape, "零头结存", "0.50", "30.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.closing == Qt::Key_Tab ? "Tab" : "Esc");
        Load({{"30", "60.00", "30.00", "10.00"}}, "30.50", 0);
        Type(1018, QStringLiteral("100"));
        ASSERT_EQ(Field(1020), QStringLiteral("30.00"));
        ComboBox& mode = page->BalanceModeCombo();
        QWidget* window = mode.GetWidget()->window();
        QApplication::setActiveWindow(window);
        mode.SetFocus();
        QTest::keyClick(window->windowHandle(), Qt::Key_F4);
        ASSERT_TRUE(mode.GetDroppedState());
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        QTest::keyClick(window->windowHandle(), c.closing);
        EXPECT_FALSE(mode.GetDroppedState());
        EXPECT_EQ(mode.GetWindowTextW(), QString::fromUtf8(c.mode));
        EXPECT_EQ(Field(1019), QString::fromUtf8(c.prepayment));
        EXPECT_EQ(Field(1020), QString::fromUtf8(c.change));
        EXPECT_TRUE(page->IsWindowVisible());
    }
}

// An amount received typed for one customer never goes with the next, however the cashier
// reaches it (a search by 户号, a click on its row, Down in the search list): the amount is
// proposed from the next customer's own due, and 收款 charges that customer with it.
TEST_F(PaymentTest, AnAmountTypedForOneCustomerNeverGoesWithTheNext) {
    enum class Way { kSearch, kClick, kDown };
    const struct {
        const char* what;
        Way way;
    } cases[] = {{"a search by 户号", Way::kSearch}, {"a click on its row", Way::kClick}, {"Down", Way::kDown}};
    ASSERT_NE(ShowCounter(), nullptr);
    Lock();
    for (const auto& c : cases) {
        if (c.way == Way::kSearch) {
            Search(1065, "1001");
        } else {
            Search(1066, "张", true);
            ASSERT_EQ(page->SearchList().GetItemCount(), 2) << c.what;
        }
        ASSERT_EQ(page->CustomerId(), 1001) << c.what;
        Type(1018, "500");
        ASSERT_EQ(Field(1020), QStringLiteral("364.00")) << c.what;  // 500 against 135.15 due
        switch (c.way) {
        case Way::kSearch: Search(1065, "1002"); break;
        case Way::kClick:
            ClickRow(page->SearchList(), 1);
            WaitIdle();
            break;
        case Way::kDown:
            PressKey(page->SearchList(), Qt::Key_Down);
            WaitIdle();
            break;
        }
        ASSERT_EQ(page->CustomerId(), 1002) << c.what;
        EXPECT_EQ(Field(1018), QStringLiteral("60.00")) << c.what;
        EXPECT_EQ(Field(1020), QStringLiteral("0.00")) << c.what;
        EXPECT_TRUE(PayEnabled()) << c.what;
        MessageBoxHook boxes;
        const auto sent = Pay();
        ASSERT_EQ(sent.size(), 1) << c.what << ": " << Msg(boxes).toStdString();
        EXPECT_EQ(sent[0].params[8], QByteArray("1002")) << c.what;
        EXPECT_EQ(sent[0].params[13], QByteArray("60.00")) << c.what;
        EXPECT_EQ(sent[0].params[14], QByteArray("60.00")) << c.what;
        EXPECT_EQ(sent[0].params[17], QByteArray("0.00")) << c.what;
    }
}
