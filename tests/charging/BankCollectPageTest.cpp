// 人工托收 (node 16054) in the charging module: the chain into the bank combos and the invoice
// group, every request byte for byte, the walks of the four row buttons, 开票 with its checks,
// the totals over 开票金额, the lists and the layout.
#include "BankCollectFixture.h"

#include "Clock.h"
#include "SkinDialog.h"

using namespace bankcollect_test;

namespace {

// The codes in the order the page sends them on each showing. The test compares them index by
// index, so a reordered chain fails as well as an incomplete one. 11704 comes last: it asks for
// the numbers of the chosen code.
constexpr uint32_t kCollectChain[] = {7050, 7051, 8744, 11754, 11704};

// Numbers of an invoice code: {id, number} from `first` on.
ResultSetBuilder CollectNumbers(int firstId, const QStringList& numbers) {
    ResultSetBuilder t(QStringList{"id", "发票号"});
    // Ids run on by one: CollectNumbers(1101, {"00352801", "00352802"}) gives 1101 and 1102. An
    // empty list gives the two columns without a row, which is how a code without numbers is
    // played.
    int id = firstId;
    for (const QString& n : numbers) t.AddRow({QString::number(id++), n});
    return t;
}

}  // namespace

TEST_F(BankCollectTest, TheChainFillsTheBankCombosAndTheInvoiceGroupOnEveryShowing) {
    ASSERT_NE(Open(), nullptr);
    // Marked after Open(), so that only the page's own requests are counted. ShowCollect() would
    // open the module itself if it were still closed.
    int mark = Mark();
    ASSERT_NE(ShowCollect(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(6), collect);
    EXPECT_EQ(module->Frame().VisiblePage(), collect);
    EXPECT_EQ(collect->GetTemplateId(), 196);
    EXPECT_EQ(collect->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->人工托收"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    // Must hold before sent[0] to sent[4] are read below.
    ASSERT_EQ(sent.size(), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sent[i].code, kCollectChain[i]) << i;
    // The numbers of the first code, asked with the employee and the code id.
    EXPECT_EQ(sent[4].params, (QList<QByteArray>{"10001", "11"}));

    // What the chain leaves in each combo: how many entries and the text of the first. The texts
    // are UTF-8 here and GBK in the combos, so both become QString before they are compared.
    const struct {
        int id;
        int count;
        const char* first;
    } combos[] = {
        {1012, 3, "0101 城东一册"}, {1021, 3, "0101 城东一册"}, {1013, 3, "0101 城东一册"},
        {1024, 5, "张明"},          {1025, 5, "张明"},          {1026, 3, "正常收费"},
        {1027, 2, "133011960201"},  {1014, 3, "00352801"},
    };
    for (const auto& c : combos) {
        SkinComboBox& combo = ComboById(c.id);
        EXPECT_EQ(combo.GetCount(), c.count) << c.id;
        EXPECT_EQ(combo.GetCurSel(), 0) << c.id;
        EXPECT_EQ(FromGbk(combo.GetLBText(0)), QString::fromUtf8(c.first)) << c.id;
    }
    // The number is shown but cannot be chosen by hand, whether or not the code is locked.
    EXPECT_FALSE(ComboById(1014).IsWindowEnabled());

    // A code change refills the numbers.
    mark = Mark();
    // Entry 1 is the code with id 12, so the second parameter goes from "11" to "12". The refill
    // is a request of its own, hence the wait before the combo is read.
    ChooseIn(1027, 1);
    WaitIdle();
    ASSERT_EQ(RequestsSince(mark, 11704).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 11704)[0].params, (QList<QByteArray>{"10001", "12"}));
    EXPECT_EQ(ComboById(1014).GetCount(), 2);
    EXPECT_EQ(FromGbk(ComboById(1014).GetLBText(0)), QStringLiteral("01470016"));

    // The lock disables the code combo alone.
    LockCode();
    EXPECT_FALSE(ComboById(1027).IsWindowEnabled());
    for (int id : {1012, 1021, 1013, 1024, 1025, 1026}) EXPECT_TRUE(ComboById(id).IsWindowEnabled()) << id;

    // Shown again: the chain again, the code and the lock kept, the numbers asked anew (the
    // server hands out a later one meanwhile) and the books not refilled.
    client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(CollectNumbers(1205, {"01470020"})); });
    // One book instead of three. With the sample's answer, a count of 3 further down would look
    // the same whether or not the combo had been refilled.
    client.Server().SetHandler(7050, [](const ParsedRequest&) { return DevReply::Of(IdRows({9})); });
    mark = Mark();
    Navigate(16054);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{7050, 7051, 8744, 11754, 11704}));
    EXPECT_EQ(RequestsSince(mark, 11704)[0].params, (QList<QByteArray>{"10001", "12"}));
    // A choice other than entry 0 is what shows that the code is kept: a refilled combo would be
    // back at 0, as after the first showing.
    EXPECT_EQ(ComboById(1027).GetCurSel(), 1);
    EXPECT_FALSE(ComboById(1027).IsWindowEnabled());
    EXPECT_EQ(ComboById(1012).GetCount(), 3);
    ASSERT_EQ(ComboById(1014).GetCount(), 1);
    EXPECT_EQ(FromGbk(ComboById(1014).GetLBText(0)), QStringLiteral("01470020"));
}

TEST_F(BankCollectTest, ListsTheirHeadersAndSelectionAndTheLayout) {
    ASSERT_NE(ShowCollect(), nullptr);
    for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) {
        SkinListCtrl& list = List(b);
        // Only the work-order list is limited to one selected row; the other two take several.
        // bool() turns the masked style bit into true or false, so that it can be compared with
        // the condition.
        EXPECT_EQ(bool(list.GetStyle() & LVS_SINGLESEL), b == SFXX_BankPage::kLists) << b;
        EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        // Before any query the candidates list already has two columns, the other two lists one.
        EXPECT_EQ(list.GetColumnCount(), b == SFXX_BankPage::kCandidates ? 2 : 1) << b;
        EXPECT_EQ(list.GetColumnWidth(0), 20) << b;
        EXPECT_EQ(list.GetItemTextW(-1, 0), QString()) << b;
    }
    EXPECT_EQ(List(SFXX_BankPage::kCandidates).GetColumnWidth(1), 50);

    // Two widths, because a fixed right edge could fit one of them by chance. The right margin has
    // to equal the heading's left one: with the heading 10 from the left, a page 1000 wide needs
    // right edges at 990.
    for (int width : {1000, 1350}) {
        const QSize size = PageSizeAt(width);
        // Measured again at each width, after the page has been resized.
        const Rect heading = SkinDialog::ChildRect(*collect, 1000);
        for (int id : {1010, 1011, 1048}) {
            EXPECT_EQ(SkinDialog::ChildRect(*collect, id).right, size.width() - heading.left) << id;
        }
        EXPECT_EQ(SkinDialog::ChildRect(*collect, 1048).bottom, size.height() - heading.top);
    }
    const QImage shot = collect->GetWidget()->grab().toImage();
    for (int id : {1015, 1016, 1017, 1018, 1019}) {
        const Rect r = SkinDialog::ChildRect(*collect, id);
        // The outline lies just outside the edit, so the pixel one to the left of its rectangle is
        // read, at half height. The mask drops the alpha byte, leaving the grey alone.
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}

TEST_F(BankCollectTest, EveryRequestCarriesItsParametersByteForByte) {
    ASSERT_NE(ShowCollect(), nullptr);
    // A different value in every combo: books 11, 12 and 21, collector 10002, handler 10003,
    // category 3, code 12 with its number 1201.
    ChooseIn(1012, 0);
    ChooseIn(1021, 1);
    ChooseIn(1013, 2);
    ChooseIn(1024, 1);
    ChooseIn(1025, 2);
    ChooseIn(1026, 2);
    ChooseIn(1027, 1);
    // The new code's numbers must have arrived before the buttons are pressed, since 16554 sends
    // the number's id and text. The lock comes after the choice because it disables the code
    // combo, and issuing is refused without it.
    WaitIdle();
    LockCode();
    // A quote, and a GBK character across byte 48, which the cut leaves out whole.
    const QString across = "O'" + QString(45, 'a') + "甲";
    Type(1017, "甲");
    Type(1018, "O'Brien");
    Type(1019, across);
    // Each list gets an id of its own, so a request that took its row from the wrong list would
    // show in its parameters.
    Fill(SFXX_BankPage::kCandidates, IdRows({401}));
    Fill(SFXX_BankPage::kLists, IdRows({421}));
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "开票金额"}, {{"441", "12.5"}}));

    const QByteArray quoted1 = "'" + Gbk("甲") + "'";
    // "O'" and 45 letters make 47 bytes; 甲 would take bytes 48 and 49, so the cut keeps 47. The
    // quote is then found doubled and the whole in quotes, 50 bytes in all.
    const QByteArray quoted3 = "'O''" + QByteArray(45, 'a') + "'";
    // Button, request code and parameters as they are sent: numbers bare, texts in single quotes.
    // For 1008 the number travels twice, as its id 1201 and as its text.
    const std::vector<ButtonRequest> cases = {
        {1003, 16524, {"11", "3", "'2013-3-1 0:0:0'"}},
        {1004, 16534, {"10001", "401", quoted1, "1"}},
        {1007, 16544, {"12"}},
        {1008, 16554, {"421", "10001", "10002", "1201", "'01470016'", "'O''Brien'", "1"}},
        {1005, 16564, {"421", "10001", "'O''Brien'", "1"}},
        {1009, 16574, {"21"}},
        {1071, 16584, {"441", "10001", "10003", "3", quoted3, "1"}},
        {1006, 16594, {"441", "10001", quoted3, "1"}},
    };
    // The first and the last day of the month must both send '2013-3-1 0:0:0': the first of the
    // month at midnight, with no leading zeros. Noon on the clock shows that the time of day is
    // dropped.
    for (const QDate day : {QDate(2013, 3, 1), QDate(2013, 3, 31)}) {
        const Clock::Fixed march(QDateTime(day, QTime(12, 0)));
        ExpectButtonRequests(cases, false);
    }
    // Combos without a selection send -1.
    ComboById(1012).SetCurSel(-1);
    ComboById(1024).SetCurSel(-1);
    // Issuing sends nothing without a selected work order, so the row is selected explicitly
    // before 1008 is pressed.
    Select(SFXX_BankPage::kLists, {0});
    int mark = Mark();
    {
        const Clock::Fixed march(QDateTime(QDate(2013, 3, 9), QTime(12, 0)));
        Click(1003);
    }
    // Only the book turns into -1. The category keeps its 3, and the 9th of March still gives the
    // first of the month.
    EXPECT_EQ(RequestsSince(mark, 16524)[0].params, (QList<QByteArray>{"-1", "3", "'2013-3-1 0:0:0'"}));
    mark = Mark();
    Click(1008);
    ASSERT_EQ(RequestsSince(mark, 16554).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 16554)[0].params[2], QByteArray("-1"));
}

// --- walks --------------------------------------------------------------------------------------

namespace {

// One button that works through the selected rows of a list: the list it reads, the request it
// sends for each row, and the query that reloads the list afterwards.
struct CollectWalk {
    int button;
    int block;
    uint32_t code;
    uint32_t query;
    int idParam;  // where the row's id travels
};
// RuleParam counts from 1. 16534 sends the employee first and the row second ({"10001", "401",
// ...}), hence 2; the other three begin with the row's id. The last two buttons share a list and a
// query and differ only in the request.
const CollectWalk kCollectWalks[] = {
    {1004, SFXX_BankPage::kCandidates, 16534, 16524, 2},  // 生成工单
    {1005, SFXX_BankPage::kLists, 16564, 16544, 1},       // 撤消 of the work orders
    {1071, SFXX_BankPage::kWriteOff, 16584, 16574, 1},    // 销帐
    {1006, SFXX_BankPage::kWriteOff, 16594, 16574, 1},    // 撤消 of the invoiced
};

}  // namespace

TEST_F(BankCollectTest, TheFourButtonsWalkTheSelectedRows) {
    ASSERT_NE(ShowCollect(), nullptr);
    // The same four rows serve all three lists. 72 is the one the handler below refuses.
    const ResultSetBuilder rows = MakeTable({"id", "开票金额"}, {{"71", "1"}, {"72", "2"}, {"73", "3"}, {"74", "4"}});
    for (const CollectWalk& w : kCollectWalks) {
        SCOPED_TRACE(w.button);
        auto ids = [&](int mark) {
            QList<QByteArray> out;
            for (const ParsedRequest& r : RequestsSince(mark, w.code)) out << r.RuleParam(w.idParam);
            return out;
        };
        // The work-order list takes one row: its refusal is that row's.
        const bool one = w.block == SFXX_BankPage::kLists;
        // A walk goes down the selection until a refusal: of 71, 72 and 74 the last is never sent,
        // one box appears and the list is queried once. No selection still queries; an empty list
        // does not. A reply without a row ends the walk with neither box nor query. In the
        // single-selection list each selected row replaces the one before, so {0, 1, 3} leaves row
        // 3, id 74.
        const struct {
            const char* name;
            QList<int> selected;
            bool rows;       // the list has rows
            bool rowless;    // the server answers without a row
            QList<QByteArray> sent;
            int boxes;
            int queries;
        } cases[] = {
            {"three, the second refused", one ? QList<int>{1} : QList<int>{0, 1, 3}, true, false,
             one ? QList<QByteArray>{"72"} : QList<QByteArray>{"71", "72"}, 1, 1},
            {"none selected", {}, true, false, {}, 0, 1},
            {"an empty list", {}, false, false, {}, 0, 0},
            {"a reply without a row", {0, 1, 3}, true, true, {one ? "74" : "71"}, 0, 0},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            Fill(w.block, c.rows ? rows : MakeTable({"id", "开票金额"}, {}));
            const bool rowless = c.rowless;
            // w and rowless are captured by value, because the handler stays with the server after
            // this turn of the loop, until the next case replaces it.
            client.Server().SetHandler(w.code, [w, rowless](const ParsedRequest& r) {
                if (rowless) return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
                if (r.RuleParam(w.idParam) == "72") return DevReply::Of(Outcome("-1", "拒绝", "  该工单已锁定!"));
                return DevReply::Of(Outcome("1"));
            });
            Select(w.block, c.selected);
            MessageBoxHook boxes;
            const int mark = Mark();
            Click(w.button);
            EXPECT_EQ(ids(mark), c.sent);
            EXPECT_EQ(int(RequestsSince(mark, w.query).size()), c.queries);
            // Has to hold before Last() is read. A failed ASSERT leaves the whole test, not only
            // this case.
            ASSERT_EQ(boxes.Count(), c.boxes);
            if (c.boxes) {
                EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("拒绝"));
                EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该工单已锁定!"));
            }
        }
    }
}

// --- 开票 ---------------------------------------------------------------------------------------

TEST_F(BankCollectTest, IssueChecksTheLockThenTheNumberThenTheList) {
    ASSERT_NE(ShowCollect(), nullptr);
    // Nothing loaded, nothing selected, the lock off: the lock's message first.
    {
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  为了操作安全,请先锁定发票代码!"));
        EXPECT_FALSE(SentSince(mark));
    }
    // Locked, but the code has no numbers.
    client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(CollectNumbers(1, {})); });
    // The choice asks for the numbers again, and the handler set just before answers with none. It
    // has to come before the lock, which disables this combo.
    ChooseIn(1027, 1);
    WaitIdle();
    LockCode();
    {
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  没有票据不能收费!"));
        EXPECT_FALSE(SentSince(mark));
    }
    // A number, but an empty list, then rows without a selection: silence.
    client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(CollectNumbers(1201, {"01470016"})); });
    Fill(SFXX_BankPage::kLists, IdRows({}));
    // A number must be selected by now; otherwise the clicks below would bring up the message
    // about missing numbers, and the silence would not be the list's.
    ASSERT_EQ(ComboById(1014).GetCurSel(), 0);
    // First the empty list, then two rows of which none is selected: both must end without a box
    // and without a request.
    for (bool rows : {false, true}) {
        if (rows) Fill(SFXX_BankPage::kLists, IdRows({421, 422}));
        Select(SFXX_BankPage::kLists, {});
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        EXPECT_EQ(boxes.Count(), 0) << rows;
        EXPECT_FALSE(SentSince(mark)) << rows;
    }
}

TEST_F(BankCollectTest, IssueOpensThePrintPageReloadsTheWorkOrdersAndMovesTheNumberOn) {
    ASSERT_NE(ShowCollect(), nullptr);
    LockCode();
    ChooseIn(1021, 1);  // book 12 of the sample data
    Click(1007);
    // Rows 0, 1 and 2 are the work orders 421, 422 and 423, which the handler below tells apart:
    // issued, refused, and issued with an address that is no web page.
    ASSERT_EQ(List(SFXX_BankPage::kLists).GetItemCount(), 3);
    // The server hands out the next number after an invoice.
    int issued = 0;
    // Shares the counter with the handler of 16554: until an issue has been asked for there are
    // two numbers, afterwards only the second.
    client.Server().SetHandler(11704, [&issued](const ParsedRequest&) {
        return DevReply::Of(issued == 0 ? CollectNumbers(1101, {"00352801", "00352802"}) : CollectNumbers(1102, {"00352802"}));
    });
    client.Server().SetHandler(16554, [&issued](const ParsedRequest& r) {
        // Counted before the answer is chosen, so a refusal counts too. That does no harm, as the
        // number handler only asks whether the counter is still 0.
        ++issued;
        if (r.RuleParam(1) == "422") return DevReply::Of(Outcome("-1", "提示", "  该用户有未审核的帐务工单,不能开票!"));
        if (r.RuleParam(1) == "423") return DevReply::Of(Outcome("1", "提示", "\\\\printsrv\\invoice\\collect.exe"));
        if (r.RuleParam(1) == "424") return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
        return DevReply::Of(Outcome("1", "提示", "http://127.0.0.1:8080/invoice/collect.aspx?id=421"));
    });
    Click(1007);

    Select(SFXX_BankPage::kLists, {0});
    int mark = Mark();
    Click(SFXX_BankCollect::IDC_ISSUE);
    // The order matters: the issue first, then the work orders, then the numbers, so that the
    // number combo moves on only after the server has used the old one.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16554, 16544, 11704}));
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last(), QStringLiteral("http://127.0.0.1:8080/invoice/collect.aspx?id=421"));
    // Index 4 is the number's text. It is still the first number, although the combo already shows
    // the next one when this is checked.
    EXPECT_EQ(RequestsSince(mark, 16554)[0].params[4], QByteArray("'00352801'"));
    ASSERT_EQ(ComboById(1014).GetCount(), 1);
    EXPECT_EQ(FromGbk(ComboById(1014).GetLBText(0)), QStringLiteral("00352802"));

    // A refusal: the server's message, then the same reload.
    const int openedBefore = int(opened.size());
    {
        // Selected anew for each case, because every issue so far has reloaded the list.
        Select(SFXX_BankPage::kLists, {1});
        MessageBoxHook boxes;
        mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16554, 16544, 11704}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户有未审核的帐务工单,不能开票!"));
    }
    // An address that is no web page: shown, never opened; the reload follows.
    {
        Select(SFXX_BankPage::kLists, {2});
        MessageBoxHook boxes;
        mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        // The server did issue here, only the page could not be opened, so the list and the number
        // are brought up to date all the same.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16554, 16544, 11704}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  此地址不是网页地址,未打开:\\\\printsrv\\invoice\\collect.exe"));
    }
    EXPECT_EQ(int(opened.size()), openedBefore);
    // A reply without a row: nothing follows.
    Fill(SFXX_BankPage::kLists, IdRows({424}));
    Select(SFXX_BankPage::kLists, {0});
    {
        MessageBoxHook boxes;
        mark = Mark();
        Click(SFXX_BankCollect::IDC_ISSUE);
        // Without a row there is no result to act on: neither the work orders nor the numbers are
        // asked for again.
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16554});
        EXPECT_EQ(boxes.Count(), 0);
    }
}

// --- totals ---------------------------------------------------------------------------------------

TEST_F(BankCollectTest, TotalsSumTheInvoicedAmountOfTheSelectedRows) {
    ASSERT_NE(ShowCollect(), nullptr);
    // Book 12 of the sample data: 12.5, 7 and 27.00.
    ChooseIn(1013, 1);
    Click(1009);
    SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
    ASSERT_EQ(list.GetItemCount(), 3);
    // A freshly loaded list has no selected row, so both totals start at zero.
    EXPECT_EQ(Field(1015), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1016), QStringLiteral("0"));
    ClickRow(list, 0);
    // Ctrl adds the row to the selection: 12.5 + 7 gives 19.50, always with two decimals, and a
    // count of 2.
    ClickRow(list, 1, Qt::ControlModifier);
    EXPECT_EQ(Field(1015), QStringLiteral("19.50"));
    EXPECT_EQ(Field(1016), QStringLiteral("2"));
    // The keyboard moves the selection; the totals wait for a click.
    list.View()->setFocus();
    // Down goes on to the third row, whose 27.00 would show if the totals followed the selection.
    QTest::keyClick(list.View(), Qt::Key_Down);
    EXPECT_EQ(Field(1015), QStringLiteral("19.50"));
    // A click on the empty area clears the selection and does recalculate, to zero.
    ClickBelowRows(list);
    EXPECT_EQ(Field(1015), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1016), QStringLiteral("0"));
    // A list without 开票金额, or without rows, leaves them.
    ClickRow(list, 0);
    ClickRow(list, 1, Qt::ControlModifier);
    // The amount is found by its caption: a sum taken by column position would read 5.00 here.
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "销帐金额"}, {{"1", "5.00"}}));
    ClickRow(list, 0);
    EXPECT_EQ(Field(1015), QStringLiteral("19.50"));
    EXPECT_EQ(Field(1016), QStringLiteral("2"));
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "开票金额"}, {}));
    // The same click that gave 0.00 above while the list had rows changes nothing now that it has
    // none.
    ClickBelowRows(list);
    EXPECT_EQ(Field(1015), QStringLiteral("19.50"));
}

TEST_F(BankCollectTest, TheSampleDataRefusesItsRowsWhereItSays) {
    ASSERT_NE(ShowCollect(), nullptr);
    ChooseIn(1012, 1);
    Click(1003);
    ASSERT_EQ(List(SFXX_BankPage::kCandidates).GetItemCount(), 3);
    Select(SFXX_BankPage::kCandidates, {0, 1, 2});
    MessageBoxHook boxes;
    // Marked after the candidates were queried, so the 16524 found last below is the reload that
    // follows the walk.
    const int mark = Mark();
    Click(1004);
    QList<QByteArray> rows;
    for (const ParsedRequest& r : RequestsSince(mark, 16534)) rows << r.RuleParam(2);
    // The sample server accepts 401 and refuses 402, so the third selected row is never sent.
    EXPECT_EQ(rows, (QList<QByteArray>{"401", "402"}));
    EXPECT_EQ(CodesSince(mark).last(), 16524u);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该欠费已在托收工单中!"));
}

TEST_F(BankCollectTest, ADoubleClickOnIssueIssuesOnce) {
    ASSERT_NE(ShowCollect(), nullptr);
    LockCode();
    ChooseIn(1021, 1);  // book 12 of the sample data
    Click(1007);
    ASSERT_EQ(List(SFXX_BankPage::kLists).GetItemCount(), 3);
    // Only the issue is answered here, one way for 422 and another for the rest; the work orders
    // and the numbers still come from the sample data.
    client.Server().SetHandler(16554, [](const ParsedRequest& r) {
        if (r.RuleParam(1) == "422") return DevReply::Of(Outcome("-1", "提示", "  该用户有未审核的帐务工单,不能开票!"));
        return DevReply::Of(Outcome("1", "提示", "http://127.0.0.1:8080/invoice/collect.aspx?id=421"));
    });
    // The second press comes once the answer is handled, before the work orders are reloaded; once
    // everything is handled, within the double-click interval; or, in the refusal's box, as a
    // click on the main window, after which Return closes the box.
    const struct {
        const char* name;
        int row;
        SecondPress when;
        QStringList boxes;
    } cases[] = {
        {"issued, pressed before the reload", 0, SecondPress::kBeforeReload, {}},
        {"refused, pressed before the reload", 1, SecondPress::kBeforeReload, {"  该用户有未审核的帐务工单,不能开票!"}},
        {"issued, pressed again once idle", 0, SecondPress::kAfterIdle, {}},
        {"refused, pressed again once idle", 1, SecondPress::kAfterIdle, {"  该用户有未审核的帐务工单,不能开票!"}},
        {"refused, the main window clicked in the box", 1, SecondPress::kOnBlockedWindow,
         {"  该用户有未审核的帐务工单,不能开票!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Select(SFXX_BankPage::kLists, {c.row});
        const int mark = Mark();
        const DoublePressOutcome outcome =
            DoublePress(*collect, SFXX_BankCollect::IDC_ISSUE, c.when, SFXX_BankCollect::MSG_COLLECT_ORDER_QUERY);
        // Without a second press that really took place, a single request would prove nothing.
        EXPECT_TRUE(outcome.secondPressed);
        EXPECT_EQ(RequestsSince(mark, SFXX_BankCollect::MSG_COLLECT_INVOICE_ISSUE).size(), 1);
        // A second issue would show as another 16554, and a repeated reload as another 16544 and
        // 11704.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16554, 16544, 11704}));
        EXPECT_EQ(outcome.boxes, c.boxes);
        if (c.when == SecondPress::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
    }
}
