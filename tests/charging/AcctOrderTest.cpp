// 帐务工单 (node 17524): its slot and lists, the chain on every showing with the order type of
// the chosen function, the customer and entry queries, the order actions and the entry, water
// type and price item changes byte for byte, their replies (the sample data refusing every share
// above 1), the current entry, the keyboard and exact money.
#include "AcctOrderFixture.h"

#include "Clock.h"
#include "GridEdit.h"

using namespace acctorder_test;

namespace {

using A = SFXX_AcctOrder;

// Outcome rows {result, title, text}.
ResultSetBuilder AcctOutcome(const QString& result) { return charging_test::Outcome(result, "提示", "  结果说明."); }

// An answer with the outcome's titles but no row, for the tests that such a reply shows nothing
// and asks for nothing more.
ResultSetBuilder NoOutcomeRow() { return AcctTable({"结果", "标题", "内容"}, {}); }

// The parameters are compared as the bytes that travel, so the source's texts are turned into GBK
// first. Plain digits come through unchanged.
QList<QByteArray> Bytes(std::initializer_list<const char*> texts) {
    QList<QByteArray> out;
    for (const char* t : texts) out << Gbk(t);
    return out;
}

}  // namespace

TEST_F(AcctOrderTest, TheNodeShowsThePageInSlot11AndChainsTypesThenBothCatalogues) {
    // Opened first, so that the requests of opening the module stay before the mark and the three
    // below are the page's own.
    ASSERT_NE(Open(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowOrders(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(11), order);
    EXPECT_EQ(module->Frame().VisiblePage(), order);
    EXPECT_EQ(order->GetTemplateId(), 210);
    EXPECT_EQ(order->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("帐务处理->帐务工单"));

    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 3);
    // The order types go first, then the two catalogues. The catalogue requests take no parameters
    // and have the code-only form, whose block is checked below to be 20 bytes long.
    const struct {
        uint32_t code;
        ParsedRequest::Form form;
    } chain[] = {{17534, ParsedRequest::Form::Simple}, {8604, ParsedRequest::Form::CodeOnly},
                 {8614, ParsedRequest::Form::CodeOnly}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].code, chain[i].code) << i;
        EXPECT_EQ(sent[i].form, chain[i].form) << i;
        EXPECT_EQ(sent[i].kind, 1u) << i;
        // The requests carry the page's own window handle, not that of the module around it.
        EXPECT_EQ(sent[i].handle, uint32_t(order->GetSafeHwnd())) << i;
    }
    EXPECT_EQ(sent[1].block.size(), 20);
    EXPECT_EQ(sent[0].employee, 10001);

    EXPECT_EQ(order->OrderTypeCombo().GetCount(), 4);
    // The selected type is the one named like the function chosen in the tree, not simply the
    // first filled in; the next two tests take this rule apart.
    EXPECT_EQ(FromGbk(order->OrderTypeCombo().GetLBText(order->OrderTypeCombo().GetCurSel())), QStringLiteral("帐务工单"));
    EXPECT_EQ(order->TypeCatalogue().GetItemCount(), 4);
    EXPECT_EQ(order->ItemCatalogue().GetItemCount(), 3);

    // Seven single-selection lists on the pale yellow, the three grids among them.
    const struct {
        ListCtrl* list;
        int id;
    } lists[] = {{&order->Arrears(), 1010},     {&order->Entries(), 1014},   {&order->TypeCatalogue(), 1011},
                 {&order->OrderTypes(), 1048},  {&order->Tracking(), 1073},  {&order->ItemCatalogue(), 1081},
                 {&order->OrderItems(), 1082}};
    for (const auto& l : lists) {
        EXPECT_EQ(l.list->GetDlgCtrlID(), l.id);
        EXPECT_TRUE(l.list->GetStyle() & LVS_SINGLESEL) << l.id;
        EXPECT_EQ(l.list->GetTextBkColor(), COLORREF(0xFFFFE1)) << l.id;
        EXPECT_EQ(l.list->GetColumnWidth(0), 20) << l.id;
    }
    // Here the lock goes by position: column 0 with the mark and column 1 with the name are
    // closed, and the columns from 2 on can be edited. The third grid, the entries, is locked by
    // its titles and is checked in the test of the date ranges.
    for (GridListCtrl* grid : {&order->OrderTypes(), &order->OrderItems()}) {
        EXPECT_EQ(grid->m_locked[0], 1);
        EXPECT_EQ(grid->m_locked[1], 1);
        EXPECT_EQ(grid->m_locked[2], 0);
    }

    // Showing again reloads both catalogues and keeps the filled types and their choice.
    Choose(order->OrderTypeCombo(), 2);
    const int again = Mark();
    Navigate(17524);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{17534, 8604, 8614}));
    // Still four: the types came again with 17534 but were not added a second time to the filled
    // box.
    EXPECT_EQ(order->OrderTypeCombo().GetCount(), 4);
}

TEST_F(AcctOrderTest, TheChosenFunctionsTextPicksTheTypeWholeAndInAnyLetterCase) {
    // The node's text in the function tree against types that differ in case and length.
    client.Server().SetHandler(16024, [](const ParsedRequest&) {
        // The handler is set before ShowOrders, because that call opens the module, and the tree
        // is filled then. Node 20 hangs under node 18 and leads to function 17524, so its text is
        // what the page compares with the types.
        ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
        t.AddRow({"18", "-1", "0", "帐务处理", "0"});
        t.AddRow({"20", "18", "1", "zw Order", "17524"});
        return DevReply::Of(t);
    });
    // "zw" is only the beginning of the node's text and "ZW ORDERS" is longer than it; "ZW ORDER"
    // equals it once case is folded. The match stands last, so neither the default row 0 nor a
    // search by prefix can give the right index by chance.
    Answer(A::MSG_ORDER_TYPES, AcctTable({"id", "名称"}, {{"3", "zw"}, {"4", "ZW ORDERS"}, {"5", "ZW ORDER"}}));
    ASSERT_NE(ShowOrders(), nullptr);
    EXPECT_EQ(module->Pane().Tree().SelectedText(), QByteArray("zw Order"));
    EXPECT_EQ(order->OrderTypeCombo().GetCurSel(), 2) << "the whole text, letters folded; no prefix";
    // Every showing picks it again.
    Choose(order->OrderTypeCombo(), 0);
    // The function's text wins over the operator's choice whenever a type matches it: row 0 was
    // chosen by hand, and the new showing goes back to row 2.
    Navigate(17524);
    EXPECT_EQ(order->OrderTypeCombo().GetCurSel(), 2);
}

TEST_F(AcctOrderTest, AFunctionTextThatNamesNoTypeKeepsTheSelection) {
    // The sample tree names the node 帐务工单; no type is called so.
    Answer(A::MSG_ORDER_TYPES, AcctTable({"id", "名称"}, {{"4", "水量调整"}, {"5", "帐务工单调整"}}));
    ASSERT_NE(ShowOrders(), nullptr);
    EXPECT_EQ(module->Pane().Tree().SelectedText(), Gbk("帐务工单"));
    // 帐务工单调整 begins with the node's text, so a comparison by prefix would have picked row 1 here.
    EXPECT_EQ(order->OrderTypeCombo().GetCurSel(), 0) << "the first, as filled";
    Choose(order->OrderTypeCombo(), 1);
    // This answer does hold a matching type, but the box is already filled and does not take it.
    // The count therefore stays 2 instead of 1, and the row chosen by hand stays, since neither of
    // the old names matches.
    Answer(A::MSG_ORDER_TYPES, AcctTable({"id", "名称"}, {{"3", "帐务工单"}}));
    Navigate(17524);
    EXPECT_EQ(order->OrderTypeCombo().GetCount(), 2) << "filled once";
    EXPECT_EQ(order->OrderTypeCombo().GetCurSel(), 1);
}

TEST_F(AcctOrderTest, TheCustomerNumberTrimmedAndAboveZeroListsArrearsThenEntries) {
    ASSERT_NE(ShowOrders(), nullptr);
    // The number is read from the front of the text: "12abc" gives 12 and goes out as " 12 ", with
    // a blank on both sides. "abc" has no leading digits and counts as 0. Zero, negative and blank
    // input send nothing, so no customer is asked for below 1.
    const struct {
        const char* typed;
        const char* sent;  // nullptr: nothing
    } cases[] = {{" 88 ", " 88 "}, {"12abc", " 12 "}, {"1001", " 1001 "}, {"", nullptr},
                 {"   ", nullptr},  {"0", nullptr},        {"-5", nullptr},     {"abc", nullptr}};
    for (const auto& c : cases) {
        Type(*order, A::IDC_CUSTOMER, QString::fromUtf8(c.typed));
        const int mark = Mark();
        Press(*order, A::IDC_QUERY);
        if (!c.sent) {
            EXPECT_FALSE(SentSince(mark)) << c.typed;
            continue;
        }
        // Two requests for one press, the arrears first and then the entries. Only the first
        // carries the customer's number, which is why that is the one compared.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16254, 17554})) << c.typed;
        EXPECT_EQ(ParamsOf(mark, 16254), QList<QByteArray>{c.sent}) << c.typed;
    }
    // Customer 1001's three records.
    EXPECT_EQ(order->Arrears().GetItemCount(), 3);
    // The five inputs after 1001 sent nothing and left the lists alone, so these are still that
    // customer's rows.
    EXPECT_EQ(order->Entries().GetItemCount(), 3);
}

TEST_F(AcctOrderTest, DateRangesGoAsWholeDaysAndEntriesUnlockOnlyTheirFourAmounts) {
    ASSERT_NE(ShowOrders(), nullptr);
    SetDay(*order, A::IDC_ENTRY_FROM, QDate(2024, 3, 1));
    SetDay(*order, A::IDC_ENTRY_TO, QDate(2024, 3, 31));
    // The start lies almost a year after the end on purpose: the page passes the range on as it
    // stands and neither swaps the days nor holds the request back.
    SetDay(*order, A::IDC_TRACK_FROM, QDate(2024, 12, 25));
    SetDay(*order, A::IDC_TRACK_TO, QDate(2024, 1, 2));
    int mark = Mark();
    Press(*order, A::IDC_ENTRY_QUERY);
    // The days are written without leading zeros, and the times come from the page, not from the
    // 10:20:30 that SetDay puts into the pickers. The third parameter is the employee.
    EXPECT_EQ(ParamsOf(mark, 17554), (QList<QByteArray>{"'2024-3-1 0:0:0'", "'2024-3-31 23:59:59'", "10001"}));
    // The tracking range is not compared either.
    mark = Mark();
    Press(*order, A::IDC_TRACK_QUERY);
    EXPECT_EQ(ParamsOf(mark, 17614), (QList<QByteArray>{"'2024-12-25 0:0:0'", "'2024-1-2 23:59:59'", "10001"}));
    EXPECT_EQ(order->Tracking().GetItemCount(), 3);

    // The sample entries: the four amounts unlocked, every other column locked.
    GridListCtrl& grid = order->Entries();
    ASSERT_EQ(grid.GetItemCount(), 3);
    // Goes through the columns by their titles, because the sample table decides where the amounts
    // stand. In m_locked a 1 closes a column and a 0 opens it.
    for (int c = 0; c < grid.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        ASSERT_TRUE(grid.GetColumn(c, &column));
        const QString title = FromGbk(column.text);
        const bool amount = QStringList{"发生水量", "基本水费", "附加费", "违约金"}.contains(title);
        EXPECT_EQ(grid.m_locked[size_t(c)], amount ? 0 : 1) << title.toStdString();
    }
    // A column far beyond the table is closed as well: whatever no amount title opens stays
    // locked.
    EXPECT_EQ(grid.m_locked[200], 1);
    // A table without 违约金 leaves it out; an empty header locks nothing new.
    ListEntries(AcctTable({"id", "发生水量", "基本水费", "附加费"}, {{"12", "5", "1", "2"}}));
    // The locks follow the titles of the table just listed. 发生水量 now stands in column 1 and is
    // open; the last title is in column 3, so column 4 has nothing to open it.
    EXPECT_EQ(grid.m_locked[1], 0);
    EXPECT_EQ(grid.m_locked[4], 1);
}

TEST_F(AcctOrderTest, OrderActionsGoAsKindTwoWithABlankBeforeEachParameter) {
    ASSERT_NE(ShowOrders(), nullptr);
    Answer(16254, AcctTable({"id", "账期", "发生水量"}, {{"501", "2024-02", "18"}, {"502", "2024-03", "20"}}));
    Type(*order, A::IDC_CUSTOMER, "1001");
    Press(*order, A::IDC_QUERY);
    // Listed after the customer query, which brings entries of its own. The answer set here also
    // stays in force, so the refill after each action below brings the same row with 水量ID 772.
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "772"}}));
    // The chosen type's item data is its id, and this 3 is the second parameter of the three
    // actions.
    ASSERT_EQ(order->OrderTypeCombo().GetItemData(order->OrderTypeCombo().GetCurSel()), DWORD_PTR(3));
    Type(*order, A::IDC_CREATE_NOTE, "调整");
    Type(*order, A::IDC_ACTION_NOTE, "O'Brien 提交");
    ClickRow(order->Arrears(), 0);
    // Creating takes the selected arrears row; submitting and cancelling take the selected entry.
    // Both are selected here, so one loop can test the three buttons.
    ClickRow(order->Entries(), 0);
    WaitIdle();

    MessageBoxHook boxes;
    // Creating sends the arrears record's id 501, the other two the entry's 水量ID 772 and not its
    // id 12. An apostrophe inside a note is doubled within the quotes. The last number differs for
    // each action: 1, 3 and 2.
    const struct {
        int button;
        uint32_t code;
        QList<QByteArray> params;
    } cases[] = {
        {A::IDC_CREATE, 17544, Bytes({" 501", " 3", " 10001", " '调整'", " 1"})},
        {A::IDC_SUBMIT, 17545, Bytes({" 772", " 3", " 10001", " 'O''Brien 提交'", " 3"})},
        {A::IDC_CANCEL, 17546, Bytes({" 772", " 3", " 10001", " 'O''Brien 提交'", " 2"})},
    };
    // The rows are not clicked again between the rounds, although every reply refills both lists,
    // so the second and third rounds also need the selection to outlive a refill.
    for (const auto& c : cases) {
        const int mark = Mark();
        Press(*order, c.button);
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1) << c.code;
        EXPECT_EQ(sent[0].kind, 2u) << c.code;
        EXPECT_EQ(sent[0].params, c.params) << c.code;
        // The outcome shown whatever it says, then the customer again, which brings the entries.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code, 16254, 17554})) << c.code;
        EXPECT_EQ(ParamsOf(mark, 16254), QList<QByteArray>{" 1001 "}) << c.code;
    }
    EXPECT_EQ(boxes.Count(), 3);

    // No type chosen: " -1".
    order->OrderTypeCombo().SetCurSel(-1);
    int mark = Mark();
    Press(*order, A::IDC_CREATE);
    // Checked before the index is used: when there was not exactly one request, ParamsOf returns a
    // single text with their count, and [1] would lie outside that list.
    ASSERT_EQ(ParamsOf(mark, 17544).size(), 5);
    EXPECT_EQ(ParamsOf(mark, 17544)[1], QByteArray(" -1"));

    // The number as last read, unchecked: emptied, the next reply asks for customer 0.
    Type(*order, A::IDC_CUSTOMER, "");
    mark = Mark();
    Press(*order, A::IDC_SUBMIT);
    EXPECT_EQ(ParamsOf(mark, 16254), QList<QByteArray>{" 0 "});

    // A refusal is shown as well, and the lists are asked for again.
    Answer(17545, AcctOutcome("-1"));
    boxes.Clear();
    mark = Mark();
    Press(*order, A::IDC_SUBMIT);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  结果说明."));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17545, 16254, 17554}));
    // A reply without a row: nothing shown, nothing asked.
    Answer(17546, NoOutcomeRow());
    boxes.Clear();
    mark = Mark();
    Press(*order, A::IDC_CANCEL);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17546});
    EXPECT_EQ(boxes.Count(), 0);

    // No 水量ID column: submit and cancel do nothing; no selected row: nothing either.
    ListEntries(AcctTable({"id", "发生水量"}, {{"12", "18"}}));
    // Selects the row by hand, so that the missing 水量ID alone stops the two buttons.
    order->Entries().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    for (int button : {A::IDC_SUBMIT, A::IDC_CANCEL}) {
        mark = Mark();
        Press(*order, button);
        EXPECT_FALSE(SentSince(mark)) << button;
    }
    // An index of -1 speaks of all rows, so this clears the selection. The entry selected above
    // does not help: creating looks at the arrears list only.
    order->Arrears().SetItemState(-1, 0, LVIS_SELECTED);
    mark = Mark();
    Press(*order, A::IDC_CREATE);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(AcctOrderTest, AnEntryEditedInPlaceGoesWithItsAmountsAndFeesAreExactMoney) {
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"11", "1002", "9", "18.45", "8.55", "0.00", "50004"},
                         {"12", "1001", "18", "36.90", "17.10", "0.65", "50001"}}));
    GridListCtrl& grid = order->Entries();
    int mark = Mark();
    // Columns count like the titles, with id at 0 under the mark, so column 3 is 基本水费. The changed
    // row goes out whole: id 12, the four amounts with 35.5 written as 35.50, the employee, and 1
    // for a change.
    EditCell(grid, 1, 3, "35.5");
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17606), (QList<QByteArray>{"12", "18", "35.50", "17.10", "0.65", "10001", "1"}));
    EXPECT_EQ(RequestsSince(mark, 17606).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 17554).size(), 1) << "the entries again";
    // Only the last code is compared, which leaves room for requests made by choosing the row
    // while its cell is opened.
    EXPECT_EQ(CodesSince(mark).back(), 17554u);
    mark = Mark();
    EditCell(grid, 1, 2, "12.7");
    WaitIdle();
    ASSERT_EQ(ParamsOf(mark, 17606).size(), 7);
    // 发生水量 is a whole number and is cut, not rounded: 12.7 goes out as 12.
    EXPECT_EQ(ParamsOf(mark, 17606)[1], QByteArray("12"));

    // Typed fees go out exact, halves away from zero; a text that is no number as 0.00.
    const struct {
        const char* typed;
        const char* sent;
    } fees[] = {{"1.005", "1.01"},  {"2.675", "2.68"},     {"0.125", "0.13"}, {"-1.005", "-1.01"},
                {"abc", "0.00"},    {"12.344999", "12.34"}, {"1e2", "100.00"}, {" 7.5元", "7.50"},
                {"-0.001", "0.00"}, {"", "0.00"}};
    for (const auto& f : fees) {
        // Lists the entry anew so that each fee is typed over the same 17.10, whatever the round
        // before has left.
        ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.65", "50001"}}));
        mark = Mark();
        EditCell(grid, 0, 4, QString::fromUtf8(f.typed));
        WaitIdle();
        const QList<QByteArray> params = ParamsOf(mark, 17606);
        ASSERT_EQ(params.size(), 7) << f.typed;
        // Column 4 is 附加费, the third of the four amounts, and stands at index 3 behind the id.
        EXPECT_EQ(params[3], QByteArray(f.sent)) << f.typed;
    }
}

TEST_F(AcctOrderTest, AddAndDeleteSendTheSelectedEntryAndMissingAmountsSendNothing) {
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"},
                         {"13", "1003", "14", "28.70", "13.30", "1.20", "50006"}}));
    int mark = Mark();
    Press(*order, A::IDC_ENTRY_ADD);
    // Filling the list selects nothing by itself, so the button has no entry to send.
    EXPECT_FALSE(SentSince(mark)) << "no selected entry";
    ChooseEntry(1);
    // The parameters are laid out as for an edit in place; only the last differs, with 2 for
    // adding and 3 for deleting where the edit sends 1. The row is chosen once, and the list that
    // comes back after the adding keeps it selected for the deleting.
    const struct {
        int button;
        uint32_t code;
        const char* operation;
    } cases[] = {{A::IDC_ENTRY_ADD, 17604, "2"}, {A::IDC_ENTRY_DELETE, 17605, "3"}};
    for (const auto& c : cases) {
        mark = Mark();
        Press(*order, c.button);
        EXPECT_EQ(ParamsOf(mark, c.code), (QList<QByteArray>{"13", "14", "28.70", "13.30", "1.20", "10001", c.operation}));
        EXPECT_EQ(RequestsSince(mark, c.code)[0].kind, 1u);
    }
    // Without 违约金 neither goes.
    ListEntries(AcctTable({"id", "发生水量", "基本水费", "附加费"}, {{"12", "5", "1", "2"}}));
    ChooseEntry(0);
    for (int button : {A::IDC_ENTRY_ADD, A::IDC_ENTRY_DELETE}) {
        mark = Mark();
        Press(*order, button);
        // Deleting needs the four amounts as well as adding does, because both send the entry's
        // whole row. A single missing title is enough to stop them.
        EXPECT_TRUE(RequestsSince(mark, 17604).isEmpty() && RequestsSince(mark, 17605).isEmpty()) << button;
    }
}

TEST_F(AcctOrderTest, ChangeRepliesSpeakOnlyAtZeroOrBelowAndAlwaysListAgain) {
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"}}));
    ChooseEntry(0);
    const struct {
        const char* result;
        bool message;
    } cases[] = {{"1", false}, {"0", true}, {"-1", true}};
    for (const auto& c : cases) {
        // The three changes get the same outcome in a round: the entry added, the water type taken
        // in and the price item taken in.
        for (uint32_t code : {17604u, 17585u, 17595u}) Answer(code, AcctOutcome(c.result));
        // A new hook for each result, so the count starts at zero and then grows over the three
        // presses of the round.
        MessageBoxHook boxes;
        int mark = Mark();
        Press(*order, A::IDC_ENTRY_ADD);
        EXPECT_EQ(boxes.Count(), c.message ? 1 : 0) << c.result;
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17604, 17554})) << c.result;
        // Taking in needs a selected catalogue row besides the selected entry, so both catalogues
        // get one before their buttons are pressed.
        ClickRow(order->TypeCatalogue(), 0);
        ClickRow(order->ItemCatalogue(), 0);
        mark = Mark();
        Press(*order, A::IDC_TYPE_IN);
        // A changed water type asks for the order's types and its items again; a changed item asks
        // for the items only, as the next comparison shows.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17585, 17564, 17574})) << c.result;
        mark = Mark();
        Press(*order, A::IDC_ITEM_IN);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17595, 17574})) << c.result;
        // One box for each of the three changes when the result is 0 or -1. With 1 the changes
        // pass without a word, yet the lists are still asked for again.
        EXPECT_EQ(boxes.Count(), c.message ? 3 : 0) << c.result;
        if (c.message) EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    }
    // No row: nothing more.
    Answer(17604, NoOutcomeRow());
    MessageBoxHook boxes;
    const int mark = Mark();
    Press(*order, A::IDC_ENTRY_ADD);
    // Without an outcome row even the listing is left out, unlike the refusals above, which still
    // bring the lists again.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17604});
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(AcctOrderTest, WaterTypesAndPriceItemsOfTheEntrysOrderByteForByte) {
    // Set before the page is shown, because the catalogues are loaded by the showing. The second
    // type has an apostrophe in its name, to test the quoting.
    Answer(8604, AcctTable({"id", "用水类型", "价格"}, {{"1", "居民生活用水", "2.80"}, {"5", "O'Neil 外籍用户", "2.05"}}));
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"}}));
    int mark = Mark();
    ChooseEntry(0);
    EXPECT_EQ(Marked(order->Entries()), std::vector<int>{0});
    EXPECT_EQ(ParamsOf(mark, 17564), QList<QByteArray>{"12"});
    EXPECT_EQ(ParamsOf(mark, 17574), QList<QByteArray>{"12"});
    // The sample data gives this order one water type with id 101 and one price item with id 201;
    // the parameters for taking them out below use these ids.
    ASSERT_EQ(order->OrderTypes().GetItemCount(), 1);
    ASSERT_EQ(order->OrderItems().GetItemCount(), 1);

    // O'Neil: the catalogue's second type, its name quoted with the apostrophe doubled, its
    // price as the server sent it, the share 0.1.
    ClickRow(order->TypeCatalogue(), 1);
    ClickRow(order->ItemCatalogue(), 1);
    ClickRow(order->OrderTypes(), 0);
    ClickRow(order->OrderItems(), 0);
    // Taking in sends -1 for the row's id, then entry 12 and the catalogue row's id, name and
    // price. Taking out sends the id of the order's own row and fills the rest with -1, an empty
    // text and 0. The last number is 2 for in and 3 for out. Price items have no share, so their
    // requests are one parameter shorter.
    const struct {
        int button;
        uint32_t code;
        QList<QByteArray> params;
    } buttons[] = {
        {A::IDC_TYPE_IN, 17585, Bytes({"-1", "12", "5", "'O''Neil 外籍用户'", "2.05", "0.1", "2"})},
        {A::IDC_TYPE_OUT, 17586, Bytes({"101", "-1", "-1", "''", "0", "0", "3"})},
        {A::IDC_ITEM_IN, 17595, Bytes({"-1", "12", "22", "'水资源费'", "0.20", "2"})},
        {A::IDC_ITEM_OUT, 17596, Bytes({"201", "-1", "-1", "''", "0", "3"})},
    };
    for (const auto& b : buttons) {
        // Chosen again in each round, because the reply of the round before has filled the order's
        // lists anew.
        ClickRow(order->OrderTypes(), 0);
        ClickRow(order->OrderItems(), 0);
        mark = Mark();
        Press(*order, b.button);
        const QList<ParsedRequest> sent = RequestsSince(mark, b.code);
        ASSERT_EQ(sent.size(), 1) << b.code;
        EXPECT_EQ(sent[0].params, b.params) << b.code;
        EXPECT_EQ(sent[0].kind, 1u) << b.code;
    }

    // Edits past column 1 send the row's price (and share); a price is money, a share not.
    ClickRow(order->OrderTypes(), 0);
    mark = Mark();
    // Column 2 is the price and column 3 the share. The price is rounded to two decimals, 2.675
    // becoming 2.68, while the share next to it is written with four.
    EditCell(order->OrderTypes(), 0, 2, "2.675");
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17584), (QList<QByteArray>{"101", "12", "-1", "''", "2.68", "1.0000", "1"}));
    mark = Mark();
    EditCell(order->OrderTypes(), 0, 3, "0.5");
    WaitIdle();
    // The list came back from the server meanwhile: its price again.
    EXPECT_EQ(ParamsOf(mark, 17584), (QList<QByteArray>{"101", "12", "-1", "''", "2.05", "0.5000", "1"}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17584, 17564, 17574}));
    mark = Mark();
    // A price that is no number goes out as 0.00, as a fee does; the request is not held back.
    EditCell(order->OrderItems(), 0, 2, "abc");
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17594), (QList<QByteArray>{"201", "12", "-1", "''", "0.00", "1"}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17594, 17574}));

    // A needed column missing: nothing.
    Answer(8604, AcctTable({"id", "用水类型"}, {{"11", "居民生活用水"}}));
    Answer(17564, AcctTable({"id", "用水类型", "价格"}, {{"101", "居民生活用水", "2.05"}}));
    // Showing the page again loads the catalogue without 价格, and choosing the entry asks for its
    // order's types, which now come without 比例. Both answers have to be set before these two
    // steps.
    Navigate(17524);
    ChooseEntry(0);
    ClickRow(order->TypeCatalogue(), 0);
    mark = Mark();
    Press(*order, A::IDC_TYPE_IN);
    EXPECT_FALSE(SentSince(mark)) << "no 价格 in the catalogue";
    mark = Mark();
    EditCell(order->OrderTypes(), 0, 2, "3");
    WaitIdle();
    // A change of the price alone still needs the share's column, because the request carries both
    // values of the row.
    EXPECT_TRUE(RequestsSince(mark, 17584).isEmpty()) << "no 比例 in the order's types";

    // Without a selected entry none of the six goes.
    order->Entries().SetItemState(-1, 0, LVIS_SELECTED);
    // The item lists have a selected row each, so the missing entry is what stops the two item
    // buttons.
    ClickRow(order->ItemCatalogue(), 0);
    ClickRow(order->OrderItems(), 0);
    // Taking out sends -1 where taking in sends the entry, but it needs a selected entry all the
    // same.
    for (int button : {A::IDC_TYPE_OUT, A::IDC_ITEM_IN, A::IDC_ITEM_OUT}) {
        mark = Mark();
        Press(*order, button);
        EXPECT_FALSE(SentSince(mark)) << button;
    }
}

TEST_F(AcctOrderTest, TheSampleDataRefusesEveryShareAboveOne) {
    // Entry 12 of customer 1001 and its one water type, as the sample data lists them.
    ASSERT_NE(ShowOrders(), nullptr);
    Type(*order, A::IDC_CUSTOMER, "1001");
    Press(*order, A::IDC_QUERY);
    ASSERT_GE(order->Entries().GetItemCount(), 1);
    ChooseEntry(0);
    ASSERT_EQ(order->OrderTypes().GetItemCount(), 1);
    // With four decimals 1.0001 is the smallest share above the limit, and 1 itself is accepted,
    // so the two cases hold the limit from both sides.
    const struct {
        const char* typed;
        QByteArray sent;
        bool refused;
    } cases[] = {{"1.0001", "1.0001", true}, {"1.5", "1.5000", true}, {"2", "2.0000", true},
                 {"10", "10.0000", true},    {"1", "1.0000", false},   {"0.5", "0.5000", false},
                 {"0", "0.0000", false}};
    for (const auto& c : cases) {
        MessageBoxHook boxes;
        const int mark = Mark();
        EditCell(order->OrderTypes(), 0, 3, QString::fromUtf8(c.typed));
        WaitIdle();
        const QList<QByteArray> params = ParamsOf(mark, 17584);
        // The page does not judge the share: a refused value goes out like an accepted one, and
        // the refusal comes only with the server's reply. The size is checked first because
        // indexes 1 and 5 are read next.
        ASSERT_EQ(params.size(), 7) << c.typed;
        EXPECT_EQ(params[1], QByteArray("12")) << c.typed;
        EXPECT_EQ(params[5], c.sent) << c.typed;
        // A refusal speaks; an accepted change only lists the order again.
        ASSERT_EQ(boxes.Count(), c.refused ? 1 : 0) << c.typed;
        if (c.refused) EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  比例不能大于1!")) << c.typed;
        // Refused or accepted, the order's types and items are asked for again, so the list shows
        // what the server holds and not what was typed.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17584, 17564, 17574})) << c.typed;
    }
}

TEST_F(AcctOrderTest, AClickBesideTheRowsTakesTheMarkButKeepsTheEntryCurrent) {
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"},
                         {"13", "1003", "14", "28.70", "13.30", "1.20", "50006"}}));
    ChooseEntry(1);
    ASSERT_EQ(Marked(order->Entries()), std::vector<int>{1});
    int mark = Mark();
    ClickBelowRows(order->Entries());
    WaitIdle();
    EXPECT_TRUE(Marked(order->Entries()).empty());
    // The current entry is kept apart from the mark and the selection. Both are gone after this
    // click, but row 1 is remembered and nothing is sent.
    EXPECT_EQ(order->CurrentEntry(), 1);
    EXPECT_FALSE(SentSince(mark));
    // A later water-type change asks for the water types of entry 13 still.
    order->Entries().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // Selecting row 0 from code does not make it current, so entry 12 is now selected while entry
    // 13 is still current. The button needs a selected entry to act; the lists asked for
    // afterwards follow the current one.
    ClickRow(order->OrderTypes(), 0);
    mark = Mark();
    Press(*order, A::IDC_TYPE_OUT);
    EXPECT_EQ(ParamsOf(mark, 17564), QList<QByteArray>{"13"});
    EXPECT_EQ(ParamsOf(mark, 17574), QList<QByteArray>{"13"});
}

TEST_F(AcctOrderTest, AnArrowKeyChoosesTheEntryAsAClickAndARefillDoesNot) {
    ASSERT_NE(ShowOrders(), nullptr);
    ListEntries(Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"},
                         {"13", "1003", "14", "28.70", "13.30", "1.20", "50006"},
                         {"14", "1005", "31", "63.55", "29.45", "0.00", "50019"}}));
    ChooseEntry(0);
    // Each key starts from the row where the last one ended: Down goes from 0 to 1, End to 2 and
    // Home back to 0. Every step therefore changes the selection and has to bring a request.
    const struct {
        Qt::Key key;
        int row;
        const char* id;
    } keys[] = {{Qt::Key_Down, 1, "13"}, {Qt::Key_End, 2, "14"}, {Qt::Key_Home, 0, "12"}};
    for (const auto& k : keys) {
        const int mark = Mark();
        PressKey(order->Entries(), k.key);
        WaitIdle();
        EXPECT_EQ(Marked(order->Entries()), std::vector<int>{k.row}) << k.key;
        EXPECT_EQ(ParamsOf(mark, 17564), QList<QByteArray>{k.id}) << k.key;
        EXPECT_EQ(order->CurrentEntry(), k.row);
    }
    // The right button moves the selection too.
    int mark = Mark();
    // Home left row 0 current, so the right button on row 2 is a real change to entry 14.
    ClickRow(order->Entries(), 2, {}, Qt::RightButton);
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17564), QList<QByteArray>{"14"});
    // A click counts once.
    mark = Mark();
    ClickRow(order->Entries(), 1);
    WaitIdle();
    // A click both moves the selection and is a click; the two together may ask for the water
    // types only once.
    EXPECT_EQ(RequestsSince(mark, 17564).size(), 1);
    // A refill keeps the selection and asks for nothing.
    mark = Mark();
    Press(*order, A::IDC_ENTRY_QUERY);
    // The row is selected again after the fill, and this must not count as a choice, or 17564 and
    // 17574 would follow.
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17554});
    EXPECT_EQ(order->Entries().GetNextItem(-1, LVNI_SELECTED), 1);
}

// A cell's edit committed with Return sends the entry and lists the entries again; the refill
// keeps the edited row selected and current, so Up and Down go on from it, as from a click.
TEST_F(AcctOrderTest, AfterACellEditEndedByReturnAndTheRefillTheArrowsGoOnFromTheEditedRow) {
    ASSERT_NE(ShowOrders(), nullptr);
    const ResultSetBuilder entries = Entries({{"12", "1001", "18", "36.90", "17.10", "0.00", "50001"},
                                              {"13", "1003", "14", "28.70", "13.30", "1.20", "50006"},
                                              {"14", "1005", "31", "63.55", "29.45", "0.00", "50019"}});
    // The last row goes up, the first and the middle one go down. A refill that dropped the edited
    // row or put the selection back to the top would lead at least one of these keys to another
    // entry.
    const struct {
        int edited;
        Qt::Key key;
        int to;
        const char* id;
    } cases[] = {{2, Qt::Key_Up, 1, "13"}, {0, Qt::Key_Down, 1, "13"}, {1, Qt::Key_Down, 2, "14"}};
    GridListCtrl& grid = order->Entries();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edited);
        ListEntries(entries);
        ChooseEntry(c.edited);
        // The fee typed into the cell and Return.
        ListView* view = grid.View();
        // The view is synchronised before the cell is measured. The area's offset is then taken
        // off, because the mouse events go to the viewport and need a point in its own
        // coordinates.
        view->Sync();
        Rect r;
        ASSERT_TRUE(grid.GetSubItemRect(c.edited, 4, LVIR_LABEL, r));
        const QPoint at = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        GridEdit* edit = grid.GetGridEdit();
        ASSERT_NE(edit, nullptr);
        // The editor must really hold the focus first; otherwise the later check that the list has
        // it would not show that Return gave it back.
        ASSERT_TRUE(testutil::WaitUntil([&] { return edit->LineEdit()->hasFocus(); }));
        // Selecting the old fee makes the typed 9.5 replace it; without this the digits would be
        // added to the old text.
        edit->LineEdit()->selectAll();
        QTest::keyClicks(edit->LineEdit(), "9.5");
        // Taken after the double click, so that requests made by choosing the row do not mix with
        // those of the commit.
        int mark = Mark();
        QTest::keyClick(edit->LineEdit(), Qt::Key_Return);
        ASSERT_TRUE(WaitIdle());
        // value(3) gives an empty text when the list is shorter, so a missing or repeated request
        // fails the comparison instead of reading past the end.
        ASSERT_EQ(ParamsOf(mark, 17606).value(3), QByteArray("9.50"));
        EXPECT_EQ(CodesSince(mark).back(), 17554u) << "the entries again";
        EXPECT_TRUE(view->hasFocus());
        // The selected and the focused row are separate states, and the refill has to restore
        // both: the arrow keys start from the focused row, while the page's actions read the
        // selected one.
        EXPECT_EQ(grid.GetNextItem(-1, LVNI_SELECTED), c.edited);
        EXPECT_EQ(grid.GetNextItem(-1, LVNI_FOCUSED), c.edited);
        mark = Mark();
        PressKey(grid, c.key);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(grid.GetNextItem(-1, LVNI_SELECTED), c.to);
        // The arrow after the edit counts as a full choice: the water types of the new row's order
        // are asked for, and that row becomes the current entry.
        EXPECT_EQ(ParamsOf(mark, 17564), QList<QByteArray>{c.id});
        EXPECT_EQ(order->CurrentEntry(), c.to);
    }
}
