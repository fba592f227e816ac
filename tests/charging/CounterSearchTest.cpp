// The counter page's first half: the loading chain with the invoice-number block, the six
// search categories, the arrears grid, the balance and the totals.
#include "ChargingFixture.h"

#include "DictRequests.h"
#include "HeaderCtrl.h"
#include "SkinDialog.h"

#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>

#include <algorithm>

using namespace charging_test;

// The chain is checked through the values that one answer hands to the next request: the first
// code's id, 11, comes back as the second parameter of the number request, and the first number's
// id, 1101, ends up as the chosen number. With no code to choose, that parameter is -1 instead, as
// a later test shows.
TEST_F(ChargingTest, LoadingChainRunsInOrderAndFillsTheInvoiceGroup) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(testutil::WaitUntil([&] { return !module->Pane().Tree().Nodes().empty(); }));
    client.WaitIdle();
    // The count is taken only once the tree has nodes and the client is idle. Requests from the
    // module's own start would otherwise fall after it and break the exact size of five below.
    const int from = client.Server().RecordCount();
    ASSERT_NE(ShowCounter(), nullptr);
    const auto requests = RequestsSince(from);
    ASSERT_EQ(requests.size(), 5);
    EXPECT_EQ(requests[0].code, 8744u);
    EXPECT_EQ(requests[0].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(requests[1].code, 16244u);
    EXPECT_EQ(requests[1].params, (QList<QByteArray>{" 10001 "}));
    EXPECT_EQ(requests[2].code, 11754u);
    EXPECT_EQ(requests[2].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(requests[2].employee, 10001);
    EXPECT_EQ(requests[3].code, 11704u);
    EXPECT_EQ(requests[3].params, (QList<QByteArray>{"10001", "11"}));
    // No customer yet: the balance is asked for -1, and its empty answer clears the page.
    EXPECT_EQ(requests[4].code, 16264u);
    EXPECT_EQ(requests[4].params, (QList<QByteArray>{" -1 "}));
    // The handle carried by a request is the page's own window, so it has to be the same in all
    // five.
    for (const auto& r : requests) EXPECT_EQ(r.handle, uint32_t(page->GetSafeHwnd()));

    EXPECT_EQ(page->CategoryCombo().GetCount(), 3);
    EXPECT_EQ(FromGbk(page->CategoryCombo().GetLBText(0)), QStringLiteral("正常收费"));
    EXPECT_EQ(page->OfficeCombo().GetCount(), 1);
    EXPECT_EQ(FromGbk(page->OfficeCombo().GetLBText(page->OfficeCombo().GetCurSel())), QStringLiteral("城东营业厅"));
    EXPECT_FALSE(page->OfficeCombo().IsWindowEnabled());
    EXPECT_EQ(page->CodeCombo().GetCount(), 2);
    EXPECT_EQ(page->CodeCombo().GetCurSel(), 0);
    EXPECT_EQ(page->NumberCombo().GetCount(), 3);
    EXPECT_EQ(page->NumberCombo().GetCurSel(), 0);
    EXPECT_EQ(page->NumberCombo().GetLBText(0), QByteArray("00352801"));
    EXPECT_FALSE(page->NumberCombo().IsWindowEnabled());
    EXPECT_EQ(page->Block().OfficeId(), 1);
    // Ids and not texts are compared here: 1 is the office row's id and 1101 the id of the number
    // shown as 00352801.
    EXPECT_EQ(page->Block().NumberId(), 1101);
    EXPECT_EQ(page->CustomerId(), -1);
    EXPECT_FALSE(PayEnabled());
    // The page's own start: 户号, the first balance mode, the labels of the template.
    EXPECT_EQ(ButtonOf(1065)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(FromGbk(page->BalanceModeCombo().GetLBText(page->BalanceModeCombo().GetCurSel())), QStringLiteral("零头结存"));
    EXPECT_EQ(page->BalanceModeCombo().GetCount(), 6);
    EXPECT_EQ(Field(1011), QStringLiteral("输入户号:"));
    EXPECT_EQ(Field(1000), QStringLiteral("收费管理->窗口收费"));
}

// Follows one choice, the second code with id 12, through a number refill, the lock and a second
// showing. The choice has to outlive the refill of the combos, or the locked page would quietly go
// back to the numbers of code 11.
TEST_F(ChargingTest, ChangingTheCodeRefillsNumbersAndTheLockKeepsItAcrossRefreshes) {
    ASSERT_NE(ShowCounter(), nullptr);
    int from = client.Server().RecordCount();
    Choose(page->CodeCombo(), 1);
    // Only records after the mark are searched, because the first showing has already sent a 11704
    // with code 11.
    auto numbers = client.Server().WaitForRequest(11704, 5000, from);
    ASSERT_TRUE(numbers.has_value());
    EXPECT_EQ(numbers->request->params, (QList<QByteArray>{"10001", "12"}));
    client.WaitIdle();
    EXPECT_EQ(page->NumberCombo().GetCount(), 2);
    EXPECT_EQ(page->NumberCombo().GetLBText(0), QByteArray("01470016"));

    // Locked: the code combo is disabled and cannot change.
    Click(1022);
    EXPECT_EQ(page->LockFlag(), 1);
    EXPECT_FALSE(page->CodeCombo().IsWindowEnabled());

    // Showing the page again refills the offices and numbers, keeps the codes, the chosen code
    // and the lock.
    from = client.Server().RecordCount();
    Navigate(16034);
    ASSERT_TRUE(client.WaitIdle());
    const auto again = RequestsSince(from, 11704);
    // Exactly one number request may leave, and it must carry 12. A refill that first fell back to
    // the first code would show up as an extra request or as the parameter 11.
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].params, (QList<QByteArray>{"10001", "12"}));
    EXPECT_EQ(page->CodeCombo().GetCount(), 2);
    EXPECT_EQ(page->CodeCombo().GetCurSel(), 1);
    EXPECT_EQ(page->LockFlag(), 1);
    // The check box and the page's flag are compared separately, since the lock shows in three
    // places that must agree: the flag, the box and the disabled combo.
    EXPECT_EQ(ButtonOf(1022)->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(page->CodeCombo().IsWindowEnabled());
    EXPECT_EQ(page->NumberCombo().GetLBText(0), QByteArray("01470016"));

    // Unlocked again: enabled.
    Click(1022);
    EXPECT_EQ(page->LockFlag(), 0);
    EXPECT_TRUE(page->CodeCombo().IsWindowEnabled());
}

TEST_F(ChargingTest, EmptyCodeListAsksForNumbersOfCodeMinusOne) {
    // The answer has its titles but no rows. The handler has to be in place before the page is
    // shown, because showing the page is what asks for the codes.
    client.Server().SetHandler(11754, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "发票代码"}));
    });
    const int from = client.Server().RecordCount();
    ASSERT_NE(ShowCounter(), nullptr);
    const auto numbers = RequestsSince(from, 11704);
    // An empty code list does not end the chain: the number request still goes out, with -1
    // standing for no chosen code, and its empty answer leaves the number combo without entries.
    ASSERT_EQ(numbers.size(), 1);
    EXPECT_EQ(numbers[0].params, (QList<QByteArray>{"10001", "-1"}));
    EXPECT_EQ(page->NumberCombo().GetCount(), 0);
}

// Runs the five text categories on one page in a row, so each case starts from whatever the
// previous one left. The exact search for 张 comes right after the fuzzy one that found two
// customers; a customer left over from it would show up as an id other than -1.
TEST_F(ChargingTest, SearchCategoriesSendTheirRequests) {
    ASSERT_NE(ShowCounter(), nullptr);
    const struct {
        int radio;
        const char* prompt;
        uint32_t code;
        const char* text;
        bool fuzzy;
        // The number of rows the server's sample data gives for the text. Zero selects the branch
        // that expects no customer.
        int matches;
    } cases[] = {
        {1066, "输入用户名称:", 16235, "张明远", false, 1},
        {1066, "输入用户名称:", 16235, "张", true, 2},
        {1066, "输入用户名称:", 16235, "张", false, 0},
        {1067, "输入装表位置:", 16236, "解放街88号", false, 1},
        {1067, "输入装表位置:", 16236, "建设路", true, 2},
        {1068, "输入手机:", 16237, "13605810004", false, 1},
        {1068, "输入手机:", 16237, "1390571", true, 2},
        {1069, "输入电话:", 16238, "0571-88003005", false, 1},
        {1069, "输入电话:", 16238, "87002", true, 2},
        {1070, "输入身份证:", 16239, "330102196505120011", false, 1},
        {1070, "输入身份证:", 16239, "330102", true, 2},
    };
    for (const auto& c : cases) {
        // The mark lies before the click on the category, so the same mark serves both checks:
        // nothing sent after the click, then exactly one request after the search.
        const int from = client.Server().RecordCount();
        Click(c.radio);
        EXPECT_EQ(Field(1011), QString::fromUtf8(c.prompt));
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << "a category alone sends nothing";
        Search(c.radio, QString::fromUtf8(c.text), c.fuzzy);
        const auto sent = RequestsSince(from, c.code);
        ASSERT_EQ(sent.size(), 1) << c.code << " " << c.text;
        const QByteArray text = Gbk(c.text);
        // The text travels twice, first as a quoted literal and last as it is, with the fuzzy flag
        // as 1 or 0 between them. Both copies are GBK bytes, so the expected text is converted
        // before it is compared.
        EXPECT_EQ(sent[0].params, (QList<QByteArray>{"'" + text + "'", c.fuzzy ? "1" : "0", text}));
        EXPECT_EQ(page->SearchList().GetItemCount(), c.matches) << c.text;
        if (c.matches > 0) {
            // The first match becomes current without a click. Column 0 holds the > marker of the
            // current row, and the row's item data holds the customer id that the page takes over.
            EXPECT_EQ(page->CurrentSearchRow(), 0);
            EXPECT_EQ(page->SearchList().GetItemText(0, 0), QByteArray(">"));
            EXPECT_EQ(page->CustomerId(), int(page->SearchList().GetItemData(0)));
        } else {
            EXPECT_EQ(page->CustomerId(), -1);
            EXPECT_FALSE(PayEnabled());
        }
    }
}

// The number is read from the start of the trimmed text, and only a positive one is sent. "0042x"
// therefore sends 42 while the edit keeps 0042x; "abc" and "0" give nothing to send, and "-5" is
// refused because it is negative.
TEST_F(ChargingTest, CustomerNumberSearchTrimsReadsTheNumberAndIgnoresFuzzy) {
    ASSERT_NE(ShowCounter(), nullptr);
    const struct {
        const char* typed;
        const char* shown;
        // What is sent differs from what is shown: leading zeros and trailing letters drop out of
        // the parameter but stay in the edit.
        const char* sent;  // nullptr: nothing sent
    } cases[] = {
        {"  1001  ", "1001", "1001"},
        {"0042x", "0042x", "42"},
        {"abc", "abc", nullptr},
        {"0", "0", nullptr},
        {"-5", "-5", nullptr},
        {"   ", "", nullptr},
    };
    for (const auto& c : cases) {
        const int from = client.Server().RecordCount();
        Search(1065, QString::fromUtf8(c.typed), true);
        // The edit is compared even when nothing is sent, because trimming comes before the number
        // is judged: three blanks leave an empty edit.
        EXPECT_EQ(Field(1023), QString::fromUtf8(c.shown)) << c.typed;
        const auto sent = RequestsSince(from, 16234);
        if (!c.sent) {
            // All codes are looked at here, not just 16234, so a follow-up request such as the
            // arrears would fail the case too.
            EXPECT_TRUE(RequestsSince(from).isEmpty()) << c.typed;
            continue;
        }
        ASSERT_EQ(sent.size(), 1) << c.typed;
        // A list of one parameter is expected although the fuzzy box was ticked for every case.
        EXPECT_EQ(sent[0].params, (QList<QByteArray>{c.sent})) << "the fuzzy box does not travel";
    }
}

// In GBK the text takes 2 + 25 * 2 = 52 bytes, and the cut keeps 2 + 23 * 2 = 48. Doubling the
// quote comes after the cut, so the literal may be longer than the limit: with its outer quotes it
// has 1 + 1 + 2 + 46 + 1 = 51 bytes.
TEST_F(ChargingTest, SearchTextIsQuotedAndCutOnACharacterBoundary) {
    ASSERT_NE(ShowCounter(), nullptr);
    // 25 characters of two bytes and a quote: the literal doubles the quote after the cut, the
    // third parameter is the text cut to 48 bytes without splitting a character.
    const QString text = QStringLiteral("O'") + QString(25, QChar(0x5F20));  // 张
    const int from = client.Server().RecordCount();
    Search(1066, text, false);
    const auto sent = RequestsSince(from, 16235);
    ASSERT_EQ(sent.size(), 1);
    const QByteArray gbk = GbkText::FromUnicode(text);
    const QByteArray cut = GbkText::FromUnicode(QStringLiteral("O'") + QString(23, QChar(0x5F20)));
    EXPECT_EQ(sent[0].params[2], cut);
    // mid(2) leaves out the O and its quote, which are written here by hand with the quote
    // doubled.
    EXPECT_EQ(sent[0].params[0], "'O''" + cut.mid(2) + "'");
    EXPECT_LE(sent[0].params[2].size(), 48);
    EXPECT_EQ(gbk.size(), 52);
    // Enter pressed in the search edit does nothing: no request leaves (a probe sent after it
    // arrives first).
    const int beforeEnter = Mark();
    QLineEdit* line = EditOf(1023)->LineEdit();
    ASSERT_NE(line, nullptr);
    line->setFocus();
    QTest::keyClick(line, Qt::Key_Return);
    // The probe makes the absence of a request provable without waiting for a timeout. Whatever
    // Enter had sent would be recorded ahead of 99994, and the list of codes below would hold more
    // than the probe.
    client.MainWnd().SendSimpleRequest(99994, 0, 1);
    ASSERT_TRUE(client.Server().WaitForRequest(99994, 5000, beforeEnter).has_value());
    EXPECT_EQ(CodesSince(beforeEnter), QList<uint32_t>{99994});
    EXPECT_EQ(FromGbk(EditOf(1023)->GetWindowText()), text) << "the text stays";
    WaitIdle();
}

// Goes through one charge from loading to clearing. The steps build on each other: all three rows
// selected, then two, one and none, and last the change of mode that clears the charge, so their
// order cannot be changed freely.
TEST_F(ChargingTest, ArrearsComeAllSelectedAndColouredAndTotalsFollowTheBalance) {
    ASSERT_NE(ShowCounter(), nullptr);
    const int from = client.Server().RecordCount();
    Search(1065, "1001");
    // Search, arrears, numbers, balance, in this order.
    QList<uint32_t> codes;
    for (const auto& r : RequestsSince(from)) codes << r.code;
    // The numbers are asked for again with each customer, between the arrears and the balance. The
    // balance comes last, and the totals need it together with the selected rows.
    EXPECT_EQ(codes, (QList<uint32_t>{16234, 16254, 11704, 16264}));
    EXPECT_EQ(RequestsSince(from, 16254)[0].params, (QList<QByteArray>{" 1001 "}));
    EXPECT_EQ(RequestsSince(from, 16264)[0].params, (QList<QByteArray>{" 1001 "}));

    GridListCtrl& grid = page->ArrearsGrid();
    ASSERT_EQ(grid.GetItemCount(), 3);
    // Nobody has clicked a row yet: the page selects all loaded arrears itself, which is why the
    // totals below cover three rows.
    EXPECT_EQ(grid.GetSelectedCount(), 3u);
    EXPECT_EQ(grid.GetItemData(0), DWORD_PTR(50001));
    // Deselected rows show red on yellow.
    grid.SetItemState(1, 0, LVIS_SELECTED);
    grid.View()->Sync();
    Rect r;
    grid.GetSubItemRect(1, 1, LVIR_LABEL, r);
    // The sample point lies 4 pixels from the right and 3 from the bottom edge of the cell, to hit
    // the background and not the text. The cell's rectangle is shifted by the area offset to get a
    // point within the viewport.
    const QPoint p = QPoint(r.right - 4, r.bottom - 3) - grid.View()->AreaOffset();
    // The mask drops the alpha byte of the pixel, leaving plain red, green and blue to compare.
    EXPECT_EQ(grid.View()->viewport()->grab().toImage().pixel(p) & 0xFFFFFF, 0xFFFF00u);
    // Row 1 is selected again before the amounts are read, or they would cover two rows only.
    grid.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);

    EXPECT_EQ(page->CustomerId(), 1001);
    EXPECT_EQ(Field(1002), QStringLiteral("30.50"));
    EXPECT_EQ(Field(1015), QStringLiteral("112.75"));
    EXPECT_EQ(Field(1058), QStringLiteral("52.25"));
    EXPECT_EQ(Field(1016), QStringLiteral("0.65"));
    // The three fees make 112.75 + 52.25 + 0.65 = 165.65, and the balance of 30.50 is taken off:
    // 135.15 is due. The amount received is that rounded up to a whole 136.00, and field 1019
    // holds the difference, 0.85.
    EXPECT_EQ(Field(1017), QStringLiteral("135.15"));
    EXPECT_EQ(Field(1018), QStringLiteral("136.00"));
    EXPECT_EQ(Field(1019), QStringLiteral("0.85"));
    EXPECT_EQ(Field(1020), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1029), QStringLiteral("3笔"));
    EXPECT_EQ(Field(1030), QStringLiteral("1001"));
    EXPECT_EQ(Field(1031), QStringLiteral("55吨"));
    EXPECT_EQ(Field(1032), QStringLiteral("112.75元"));
    EXPECT_EQ(Field(1033), QStringLiteral("52.25元"));
    EXPECT_EQ(Field(1034), QStringLiteral("0.65元"));
    EXPECT_EQ(Field(1035), QStringLiteral("165.65元"));
    EXPECT_TRUE(PayEnabled());

    // Ctrl+click deselects a row; the totals follow the two rows left.
    ClickRow(grid, 1, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedCount(), 2u);
    EXPECT_EQ(Field(1029), QStringLiteral("2笔"));
    // Row 1 carried 165.65 - 102.00 = 63.65. The balance is still taken off the smaller sum, so
    // 102.00 - 30.50 = 71.50 is due, rounded up to 72.00.
    EXPECT_EQ(Field(1035), QStringLiteral("102.00元"));
    EXPECT_EQ(Field(1017), QStringLiteral("71.50"));
    EXPECT_EQ(Field(1018), QStringLiteral("72.00"));

    // Deselecting every row leaves the totals as they were.
    ClickRow(grid, 0, Qt::ControlModifier);
    ClickRow(grid, 2, Qt::ControlModifier);
    EXPECT_EQ(grid.GetSelectedCount(), 0u);
    EXPECT_EQ(grid.GetItemCount(), 3);
    // The first of the two clicks left row 2 alone and gave 1笔. The second left no selection and
    // recalculated nothing, so the count of one stays though no row is selected.
    EXPECT_EQ(Field(1029), QStringLiteral("1笔"));
    // Changing the mode then clears the charge: the grid empties, the summary stays.
    Choose(page->BalanceModeCombo(), 1);
    EXPECT_EQ(grid.GetItemCount(), 0);
    EXPECT_EQ(page->CustomerId(), -1);
    EXPECT_EQ(Field(1017), QString());
    EXPECT_EQ(Field(1002), QString());
    EXPECT_EQ(Field(1029), QStringLiteral("1笔"));
    // The marker goes together with the customer id, so no row of the search list looks current
    // after the clearing.
    EXPECT_EQ(page->SearchList().GetItemText(0, 0), QByteArray());
    EXPECT_FALSE(PayEnabled());
}

// Two matches are needed so that there is a second row to click. The marker, the customer id and
// the arrears must all move together, or the page would charge one customer for another's arrears.
TEST_F(ChargingTest, ClickingAnotherCustomerLoadsItsArrears) {
    ASSERT_NE(ShowCounter(), nullptr);
    Search(1066, "张", true);
    ASSERT_EQ(page->SearchList().GetItemCount(), 2);
    EXPECT_EQ(page->CustomerId(), 1001);
    const int from = client.Server().RecordCount();
    ClickRow(page->SearchList(), 1);
    client.WaitIdle();
    EXPECT_EQ(page->CustomerId(), 1002);
    EXPECT_EQ(page->CurrentSearchRow(), 1);
    // Leaving the old row means erasing its marker as well, so both rows are read.
    EXPECT_EQ(page->SearchList().GetItemText(0, 0), QByteArray());
    EXPECT_EQ(page->SearchList().GetItemText(1, 0), QByteArray(">"));
    EXPECT_EQ(RequestsSince(from, 16254)[0].params, (QList<QByteArray>{" 1002 "}));
    EXPECT_EQ(page->ArrearsGrid().GetItemCount(), 2);
    EXPECT_EQ(Field(1017), QStringLiteral("60.00"));
    // A click on the current customer reloads its arrears.
    const int again = client.Server().RecordCount();
    ClickRow(page->SearchList(), 1);
    client.WaitIdle();
    EXPECT_EQ(RequestsSince(again, 16254).size(), 1);
}

TEST_F(ChargingTest, TotalsForEachBalanceModeAndTheRoundedAmountReceived) {
    ASSERT_NE(ShowCounter(), nullptr);
    // Both handlers read these two variables by reference. Each turn of the loop only assigns new
    // values before it searches, and the handlers are set once.
    QList<QStringList> rows;
    QString balance;
    client.Server().SetHandler(16254, [&](const ParsedRequest&) { return DevReply::Of(Arrears(rows)); });
    client.Server().SetHandler(16264, [&](const ParsedRequest&) { return DevReply::Of(Balance(1001, balance)); });
    const struct {
        // One list for each arrears row: the water amount, then the three fees that are added up.
        // The row 30, 60.00, 30.00, 10.00 makes 100.00.
        QList<QStringList> rows;
        const char* balance;
        int mode;
        const char* due;
        const char* received;
        bool payable;
    } cases[] = {
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 0, "69.50", "70.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 1, "69.50", "70.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 2, "69.50", "70.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 3, "100.00", "100.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 4, "100.00", "100.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "30.50", 5, "100.00", "100.00", true},
        {{{"30", "60.00", "30.00", "10.00"}}, "150.00", 0, "-50.00", "-50.00", false},
        {{{"0", "0.00", "0.00", "0.00"}}, "", 0, "0.00", "0.00", false},
        {{{"5", "12.01", "0", "0"}}, "0", 0, "12.01", "13.00", true},
        {{{"5", "6.00", "6.00", "0"}}, "0", 0, "12.00", "12.00", true},
        {{{"5", "4.50", "0", "0"}}, "10.00", 0, "-5.50", "-5.00", false},
        // Server texts with more places are summed exactly and rounded once: 3 x 0.335 = 1.005.
        {{{"1", "0.335", "0", "0"}, {"1", "0.335", "0", "0"}, {"1", "0.335", "0", "0"}}, "0", 3, "1.01", "2.00", true},
        // The C library's prefix rule: "12.5元" reads 12.5, "abc" reads 0, " -1.5" reads -1.5.
        {{{"2吨", "12.5元", "abc", " -1.5"}}, "", 3, "11.00", "11.00", true},
    };
    // Modes 0 to 2 take the balance off the sum and modes 3 to 5 do not: 100.00 with a balance of
    // 30.50 gives 69.50 or 100.00. Rounding goes upward for negative amounts too, so -5.50 becomes
    // -5.00, and 12.01 becomes 13.00.
    for (const auto& c : cases) {
        rows = c.rows;
        balance = QString::fromUtf8(c.balance);
        // The mode is chosen before the search because changing it can clear a loaded charge, as
        // the arrears test above shows.
        Choose(page->BalanceModeCombo(), c.mode);
        Search(1065, "1001");
        EXPECT_EQ(Field(1017), QString::fromUtf8(c.due)) << c.mode << " " << c.balance;
        EXPECT_EQ(Field(1018), QString::fromUtf8(c.received)) << c.mode << " " << c.balance;
        // Paying is possible only in the cases with an amount above zero; 0.00 and negative
        // amounts leave the button disabled.
        EXPECT_EQ(PayEnabled(), c.payable) << c.mode << " " << c.balance;
        // This field shows the server's text and not a formatted amount: "0" stays 0 and an empty
        // text stays empty, while the due amount still counts it as zero.
        EXPECT_EQ(Field(1002), QString::fromUtf8(c.balance)) << "the balance as received";
    }
}

// The balance is the last answer of the chain and names its customer. The charge stands only if
// that id is the 1001 that was searched for; another id, 0, a negative id or no row at all takes
// the page back to no customer and an empty grid.
TEST_F(ChargingTest, BalanceOfAnotherCustomerOrWithoutARowClearsTheCharge) {
    ASSERT_NE(ShowCounter(), nullptr);
    const struct {
        bool row;
        int id;
    } cases[] = {{true, 1002}, {false, 0}, {true, 0}, {true, -3}};
    for (const auto& c : cases) {
        // The case is copied into the handler, which stays set after the turn of the loop that
        // made it.
        client.Server().SetHandler(16264, [c](const ParsedRequest&) {
            if (!c.row) return DevReply::Of(ResultSetBuilder(QStringList{"id", "上次结存"}));
            return DevReply::Of(Balance(c.id, "1.00"));
        });
        Search(1065, "1001");
        EXPECT_EQ(page->CustomerId(), -1) << c.id;
        EXPECT_EQ(page->ArrearsGrid().GetItemCount(), 0);
        EXPECT_FALSE(PayEnabled());
    }
}

// The answer holds a complete row with amounts, yet the grid ends up empty: the titles decide
// whether arrears can be used, not the presence of rows. A page that accepted the row could not
// tell which columns to add up.
TEST_F(ChargingTest, ArrearsWithoutTheFourTitlesCannotBeCharged) {
    ASSERT_NE(ShowCounter(), nullptr);
    client.Server().SetHandler(16254, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "账期", "水量", "基本水费", "附加费", "违约金"});
        t.AddRow({"1", "2026-11", "10", "20.50", "9.50", "0"});
        return DevReply::Of(t);
    });
    Search(1065, "1001");
    EXPECT_EQ(page->ArrearsGrid().GetItemCount(), 0);
    EXPECT_EQ(page->CustomerId(), -1);
    EXPECT_FALSE(PayEnabled());
}

namespace {

// Whether a pixel is ink (text or a dark line) rather than background.
bool Ink(QRgb p) { return qRed(p) < 110 && qGreen(p) < 110 && qBlue(p) < 110; }

// The x where each run of ink starts along the rows top..bottom of the image; runs closer than
// `gap` pixels are one (the characters of one word).
QList<int> InkRunStarts(const QImage& img, int left, int right, int top, int bottom, int gap) {
    // Each column of pixels counts as ink as soon as one of its rows does. With a gap of 8, ink at
    // x 11 and then 19 belongs to one run, since 19 - 11 is not more than 8, while ink at 20 would
    // start a new one.
    QList<int> starts;
    // Far enough to the left that the first ink found starts a run, even at x 0.
    int last = -1000;
    for (int x = std::max(0, left); x < std::min(right, img.width()); ++x) {
        bool ink = false;
        for (int y = std::max(0, top); y < std::min(bottom, img.height()) && !ink; ++y) ink = Ink(img.pixel(x, y));
        if (!ink) continue;
        if (x - last > gap) starts << x;
        last = x;
    }
    return starts;
}

}  // namespace

// Checks the drawn picture, not the controls' data, so that texts which are set but drawn in the
// wrong place or not at all are found. The two saved images are there to be looked at afterwards.
TEST_F(ChargingTest, CounterPageScreenshotWithArrears) {
    ASSERT_NE(ShowCounter(), nullptr);
    module->MoveWindow(0, 0, 1280, 820, TRUE);
    Search(1066, "张", true);
    Click(1022);
    ASSERT_EQ(page->ArrearsGrid().GetItemCount(), 3);
    // Pending layout and paint events are handled before the grab, so the picture shows the page
    // at its new size.
    QCoreApplication::processEvents();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 1000);
    const QString path = QDir(testutil::ArtefactDir()).filePath("charging_counter.png");
    EXPECT_TRUE(shot.save(path)) << path.toStdString();
    const QImage whole = module->GetWidget()->grab().toImage();
    EXPECT_TRUE(whole.save(QDir(testutil::ArtefactDir()).filePath("charging_module.png")));

    // The summary line: each caption word starts over its value, whatever the font.
    const Rect caption = SkinDialog::ChildRect(*page, SFXX_CounterCharge::kSummaryCaption);
    const QList<int> words = InkRunStarts(shot, caption.left, caption.right, caption.top, caption.bottom, 8);
    // This has to stop the test when it fails, because the loop below indexes seven words.
    ASSERT_EQ(words.size(), 7) << "the seven caption words";
    for (int i = 0; i < 7; ++i) {
        // The seven values have consecutive control ids, so word i of the caption belongs to the
        // first value's id plus i.
        const Rect value = SkinDialog::ChildRect(*page, SFXX_CounterCharge::kSummaryFirstValue + i);
        EXPECT_GE(words[i], value.left) << i;
        EXPECT_LT(words[i], value.right) << i;
        // The value below shows the totals (2笔 ... 元), starting in the same span.
        const QList<int> shown = InkRunStarts(shot, value.left, value.right, value.top, value.bottom, 8);
        EXPECT_FALSE(shown.isEmpty()) << "value " << i;
    }
    EXPECT_EQ(FromGbk(page->GetDlgItemText(SFXX_CounterCharge::kSummaryFirstValue)), QStringLiteral("3笔"));

    // The search group's frame: its top line runs through the middle of the title and above
    // the category radios, not through them.
    auto* group = page->GetWidget()->findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("选择查找类别:"));
    const QRect g = group->geometry();
    const int column = g.left() + g.width() * 3 / 4;  // right of the title and the radios' texts
    int line = -1;
    // Walks down the column to the first pixel in the frame's colour and stops there. The line
    // keeps -1 if there is none, which the assertion below catches.
    for (int y = g.top(); y < g.bottom() && line < 0; ++y) {
        if ((shot.pixel(column, y) & 0xFFFFFF) == 0xA0A0A0u) line = y;
    }
    ASSERT_GE(line, 0) << "no frame line in the group box";
    const Rect radio = SkinDialog::ChildRect(*page, 1065);
    EXPECT_LT(line, radio.top) << "the line runs above the radios";
    EXPECT_LE(line, g.top() + QFontMetrics(group->font()).height()) << "through the title's height";
    // The title is looked for in the first 120 pixels, down to 6 pixels below the line, because
    // the line crosses the title at half its height.
    EXPECT_FALSE(InkRunStarts(shot, g.left(), g.left() + 120, g.top(), line + 6, 8).isEmpty()) << "the title";

    // The arrears grid's header shows its titles, in every column the grid shows whole.
    HeaderCtrl* header = page->ArrearsGrid().GetHeaderCtrl();
    ASSERT_NE(header, nullptr);
    const QImage head = header->GetWidget()->grab().toImage();
    ASSERT_GE(header->GetItemCount(), 6);
    int shownWhole = 0;
    for (int i = 1; i < header->GetItemCount(); ++i) {
        Rect r;
        ASSERT_TRUE(header->GetItemRect(i, &r));
        // A column cut off by the right edge may show no ink through no fault of its title, so
        // only whole columns are checked and counted.
        if (r.right > head.width()) continue;
        ++shownWhole;
        EXPECT_FALSE(InkRunStarts(head, r.left, r.right, r.top, r.bottom, 8).isEmpty()) << "header " << i;
    }
    // Without this the loop could skip every column and still pass.
    EXPECT_GE(shownWhole, 4);
}
