// 银行托收 (node 16055) in the charging module: its slot and look, the dictionary chain into its
// own combos, the parameters of every request byte for byte, the one-row collection list and
// its 托收单 with the server's answer, and the row loops where they differ from 银行代扣.
#include "BankEntrustFixture.h"

#include "Clock.h"
#include "SkinDialog.h"

using namespace bankentrust_test;

// Opens the module before taking the mark, so the codes compared are those of showing the page
// alone. ShowEntrust() opens the module only when there is none yet, so it does not open it a
// second time here.
TEST_F(BankEntrustTest, TheNodeShowsThePageInSlot10AndTheChainFillsItsOwnCombos) {
    ASSERT_NE(Open(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowEntrust(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(10), entrust);
    EXPECT_EQ(module->Frame().VisiblePage(), entrust);
    EXPECT_EQ(entrust->GetTemplateId(), 209);
    EXPECT_EQ(entrust->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->银行托收"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{7050, 7051, 8744, 7052, 17044}));

    // Books into 1012, 1014, 1024; employees into 1021, 1026; categories into 1025; banks into
    // 1013; accounts into 1027.
    const struct {
        SFXX_BankPage::ComboRole role;
        int id;
        int count;
        const char* first;
    } combos[] = {
        {SFXX_BankPage::kBook1, 1012, 3, "0101 城东一册"},
        {SFXX_BankPage::kBook2, 1014, 3, "0101 城东一册"},
        {SFXX_BankPage::kBook3, 1024, 3, "0101 城东一册"},
        {SFXX_BankPage::kHandler2, 1021, 5, "张明"},
        {SFXX_BankPage::kHandler3, 1026, 5, "张明"},
        {SFXX_BankPage::kCategory, 1025, 3, "正常收费"},
        {SFXX_BankPage::kAccount, 1027, 2, "工商银行城东支行 1202021009001234567"},
        {SFXX_BankPage::kBank, 1013, 3, "工商银行"},
    };
    // The page's own role lookup must lead to the expected control id, so a role wired to a
    // neighbouring combo fails here even if both hold the same entries, as the three book combos
    // do.
    for (const auto& c : combos) {
        SkinComboBox& combo = entrust->Combo(c.role);
        EXPECT_EQ(combo.GetDlgCtrlID(), c.id);
        EXPECT_EQ(combo.GetCount(), c.count) << c.id;
        EXPECT_EQ(combo.GetCurSel(), 0) << c.id;
        // The combo hands out GBK bytes while the expected literal is UTF-8, so both sides are
        // brought to QString before they are compared.
        EXPECT_EQ(FromGbk(combo.GetLBText(0)), QString::fromUtf8(c.first)) << c.id;
    }

    // Shown again: the chain runs again and the choices stay.
    ChooseIn(1013, 2);
    // Both choices are the last entries, 2 of 0..2 and 1 of 0..1, and differ from the 0 a fresh
    // fill leaves, so a refill that reset the selection would show below.
    ChooseIn(1027, 1);
    const int again = Mark();
    Navigate(16055);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{7050, 7051, 8744, 7052, 17044}));
    EXPECT_EQ(ComboById(1013).GetCurSel(), 2);
    EXPECT_EQ(ComboById(1027).GetCurSel(), 1);
}

TEST_F(BankEntrustTest, TheCollectionListTakesOneRowTheOthersSeveral) {
    ASSERT_NE(ShowEntrust(), nullptr);
    for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) {
        SkinListCtrl& list = List(b);
        EXPECT_EQ(list.GetDlgCtrlID(), SFXX_BankPage::kListIds[b]);
        // The style test yields a bit mask, not 0 or 1, so it is turned into a bool before it is
        // compared with one.
        EXPECT_EQ(bool(list.GetStyle() & LVS_SINGLESEL), b == SFXX_BankPage::kLists) << b;
        EXPECT_TRUE(list.GetStyle() & LVS_SHOWSELALWAYS) << b;
        EXPECT_EQ(list.GetColumnCount(), b == SFXX_BankPage::kCandidates ? 2 : 1) << b;
        EXPECT_EQ(list.GetItemCount(), 0) << b;
    }
    // The collection lists of book 0102 from the sample data.
    ChooseIn(1014, 1);
    Click(1005);
    SkinListCtrl& lists = List(SFXX_BankPage::kLists);
    ASSERT_EQ(lists.GetItemCount(), 3);
    ClickRow(lists, 0);
    ClickRow(lists, 1, Qt::ControlModifier);
    // On a single-selection list a Ctrl-click moves the selection instead of adding to it: rows 0
    // and then 1 leave {1}, where the other two lists below end with {0, 1}.
    EXPECT_EQ(Selected(SFXX_BankPage::kLists), QList<int>{1});
    // The candidate and write-off lists keep both rows.
    Fill(SFXX_BankPage::kWriteOff, IdRows({301, 302}));
    ClickRow(List(SFXX_BankPage::kWriteOff), 0);
    ClickRow(List(SFXX_BankPage::kWriteOff), 1, Qt::ControlModifier);
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), (QList<int>{0, 1}));
    Fill(SFXX_BankPage::kCandidates, IdRows({231, 232}));
    ClickRow(List(SFXX_BankPage::kCandidates), 0);
    ClickRow(List(SFXX_BankPage::kCandidates), 1, Qt::ControlModifier);
    EXPECT_EQ(Selected(SFXX_BankPage::kCandidates), (QList<int>{0, 1}));
}

TEST_F(BankEntrustTest, RefreshOfBook12InDecemberAsksForTheCollectionCandidates) {
    // Holds the clock for the whole test, since the request carries a date made from it: 17
    // December 16:05 goes out as the first of the month at midnight, with no leading zeros,
    // '2024-12-1 0:0:0'.
    const Clock::Fixed december(QDateTime(QDate(2024, 12, 17), QTime(16, 5)));
    ASSERT_NE(ShowEntrust(), nullptr);
    ChooseIn(1012, 1);
    const int mark = Mark();
    Click(1003);
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].code, 17024u);
    EXPECT_EQ(sent[0].params, (QList<QByteArray>{"12", "1", "'2024-12-1 0:0:0'"}));
    // The sample data's four candidates of the book.
    SkinListCtrl& list = List(SFXX_BankPage::kCandidates);
    ASSERT_EQ(list.GetItemCount(), 4);
    // The record's id is held as the row's item data; 231 is the value a request for this row has
    // to carry.
    EXPECT_EQ(list.GetItemData(0), DWORD_PTR(231));
    EXPECT_EQ(list.GetItemTextW(3, 2), QStringLiteral("赵丽萍"));
}

TEST_F(BankEntrustTest, EveryRequestCarriesItsParametersByteForByte) {
    // The last day of a month shows that the day is replaced and not merely passed on: 31 March
    // 8:00 becomes '2025-3-1 0:0:0'.
    const Clock::Fixed march(QDateTime(QDate(2025, 3, 31), QTime(8, 0)));
    ASSERT_NE(ShowEntrust(), nullptr);
    // A different value in every combo: books 11, 12 and 21, bank 3, account 2, handlers 10002
    // (block 2) and 10003 (block 3), category 1 left as it came.
    ChooseIn(1012, 0);
    // The three book combos get different books so that a button reading the wrong block is
    // caught: 1003 must send 11, 1005 must send 12 and 1008 must send 21.
    ChooseIn(1014, 1);
    ChooseIn(1024, 2);
    ChooseIn(1013, 2);
    ChooseIn(1027, 1);
    ChooseIn(1021, 1);
    ChooseIn(1026, 2);
    ChooseIn(1025, 0);
    Type(1001, "甲");
    // The apostrophe checks the quoting of typed text: it is doubled inside the quotes, so O'Brien
    // is expected as 'O''Brien' in both 17064 and 17074.
    Type(1016, "O'Brien");
    Type(1019, "备注3");
    Fill(SFXX_BankPage::kCandidates, IdRows({231}));
    Fill(SFXX_BankPage::kLists, IdRows({261}));
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "销帐金额"}, {{"301", "75.00"}}));

    // Typed text is expected as GBK bytes between single quotes, so the comparison is made on
    // bytes and not on QString.
    const QByteArray quoted1 = "'" + Gbk("甲") + "'";
    const QByteArray quoted3 = "'" + Gbk("备注3") + "'";
    // Each case is the button, the code it sends and the full parameter list in order. The row's
    // id comes first in the requests for a selected row, except in 17034, where it is third, after
    // the bank and 10001.
    const std::vector<ButtonRequest> cases = {
        {1003, 17024, {"11", "1", "'2025-3-1 0:0:0'"}},
        {1004, 17034, {"3", "10001", "231", quoted1, "1"}},
        {1005, 17054, {"12"}},
        {1006, 17064, {"261", "10001", "10002", "2", "'O''Brien'", "1"}},
        {1007, 17074, {"261", "10001", "'O''Brien'", "1"}},
        {1008, 17084, {"21"}},
        {1074, 17094, {"301", "10001", quoted3, "1"}},
        {1071, 17104, {"301", "10001", "10003", "1", quoted3, "1"}},
    };
    ExpectButtonRequests(cases, true);
}

// --- 托收单 ------------------------------------------------------------------------------------

TEST_F(BankEntrustTest, CollectionDocumentSendsTheOneSelectedRowAndQueriesTheListAfterItsReply) {
    ASSERT_NE(ShowEntrust(), nullptr);
    ChooseIn(1014, 1);
    Click(1005);
    SkinListCtrl& lists = List(SFXX_BankPage::kLists);
    ASSERT_EQ(lists.GetItemCount(), 3);

    // When the server answers 17064, the list has not been queried yet.
    int mark = Mark();
    // Stays -1 if the handler never runs, so the 0 expected further down proves both that 17064
    // arrived and that no 17054 had come before it.
    int queriedBeforeReply = -1;
    // Captures by reference on purpose: mark is set anew just before the click, and the handler
    // has to count from that later value.
    client.Server().SetHandler(17064, [&](const ParsedRequest&) {
        queriedBeforeReply = 0;
        // Runs while 17064 is still unanswered, so a page that queried the list without waiting
        // for the reply would already have its 17054 among these records.
        for (const auto& r : client.Server().Records()) {
            if (r.index >= mark && r.request && r.request->code == 17054) ++queriedBeforeReply;
        }
        return DevReply::Of(Outcome("0", "提示", "http://127.0.0.1:8080/entrust/print.aspx?id=263"));
    });
    ClickRow(lists, 2);
    mark = Mark();
    Click(SFXX_BankEntrust::IDC_DOCUMENT);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17064, 17054}));
    EXPECT_EQ(FirstParams(mark, 17064), QList<QByteArray>{"263"});
    EXPECT_EQ(queriedBeforeReply, 0);
    EXPECT_EQ(opened.last(), QStringLiteral("http://127.0.0.1:8080/entrust/print.aspx?id=263"));

    // No row selected: nothing at all, not even the list query.
    Select(SFXX_BankPage::kLists, {});
    mark = Mark();
    Click(SFXX_BankEntrust::IDC_DOCUMENT);
    EXPECT_FALSE(SentSince(mark));

    // An empty list: nothing.
    Fill(SFXX_BankPage::kLists, IdRows({}));
    mark = Mark();
    Click(SFXX_BankEntrust::IDC_DOCUMENT);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(BankEntrustTest, TheCollectionDocumentsAnswerOpensAWebAddressOrShowsWhatItSays) {
    ASSERT_NE(ShowEntrust(), nullptr);
    Fill(SFXX_BankPage::kLists, IdRows({61, 62}));

    // Builds a one-row answer under the three columns. A row may have fewer cells than columns,
    // which the two-cell refusal below uses to check that a missing text shows as an empty
    // message.
    auto row = [](const QStringList& cells) {
        ResultSetBuilder t(QStringList{"结果", "标题", "内容"});
        t.AddRow(cells);
        return t;
    };
    const struct {
        const char* name;
        ResultSetBuilder reply;
        QString opens;    // empty: nothing opens
        QString caption;  // the message's, when one shows
        QString text;
        bool box;
        // Whether 17054 follows the answer. It does after an opened address, an address that is
        // turned down and a refusal alike; only an answer without a row ends with neither a
        // message nor a query.
        bool query;
    } cases[] = {
        {"web address", row({"0", "提示", "http://127.0.0.1:8080/entrust/print.aspx?id=61"}),
         "http://127.0.0.1:8080/entrust/print.aspx?id=61", "", "", false, true},
        {"not a web address", row({"0", "提示", "/bin/sh -c reboot"}), "", "提示",
         "  此地址不是网页地址,未打开:/bin/sh -c reboot", true, true},
        {"refused", row({"-2", "托收单", "  该用户的托收帐号未登记!"}), "", "托收单", "  该用户的托收帐号未登记!", true, true},
        {"refused in two cells", row({"-1", "拒绝"}), "", "拒绝", "", true, true},
        {"no row", ResultSetBuilder(QStringList{"结果", "标题", "内容"}), "", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler stays installed after this pass, so it captures its own copy of the answer.
        const ResultSetBuilder reply = c.reply;
        client.Server().SetHandler(17064, [reply](const ParsedRequest&) { return DevReply::Of(reply); });
        Select(SFXX_BankPage::kLists, {1});
        // The opened addresses pile up over the passes, so the count is compared too; the last
        // entry alone could be left from an earlier case.
        const int openedBefore = int(opened.size());
        // A new hook for each pass, so the count below covers this case's messages alone.
        MessageBoxHook boxes;
        const int mark = Mark();
        Click(SFXX_BankEntrust::IDC_DOCUMENT);
        EXPECT_EQ(FirstParams(mark, 17064), QList<QByteArray>{"62"});
        EXPECT_EQ(RequestsSince(mark, 17054).size(), c.query ? 1 : 0);
        if (c.opens.isEmpty()) {
            EXPECT_EQ(int(opened.size()), openedBefore);
        } else {
            ASSERT_EQ(int(opened.size()), openedBefore + 1);
            EXPECT_EQ(opened.last(), c.opens);
        }
        // Has to stop the test on a wrong count, because Last() below needs a message to exist.
        ASSERT_EQ(boxes.Count(), c.box ? 1 : 0);
        if (c.box) {
            EXPECT_EQ(boxes.Last().Caption(), c.caption);
            EXPECT_EQ(boxes.Last().Text(), c.text);
        }
    }
}

TEST_F(BankEntrustTest, TheSampleDataAnswersTheCollectionDocumentAndItsRefusal) {
    ASSERT_NE(ShowEntrust(), nullptr);
    ChooseIn(1014, 1);
    Click(1005);
    Select(SFXX_BankPage::kLists, {0});
    Click(SFXX_BankEntrust::IDC_DOCUMENT);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_EQ(opened.last(), QStringLiteral("http://127.0.0.1:8080/entrust/print.aspx"));
    Select(SFXX_BankPage::kLists, {1});
    MessageBoxHook boxes;
    Click(SFXX_BankEntrust::IDC_DOCUMENT);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("托收单"));
}

// --- row loops ---------------------------------------------------------------------------------

TEST_F(BankEntrustTest, WriteOffSendsEverySelectedRecordWhateverItsCells) {
    ASSERT_NE(ShowEntrust(), nullptr);
    // Record 302 has 代扣结果 0 and is still expected among the requests, while 银行代扣 leaves such
    // records out of its 销帐. Record 303 is not selected and must not be sent.
    Fill(SFXX_BankPage::kWriteOff,
         MakeTable({"id", "代扣结果", "销帐金额"}, {{"301", "1", "75.00"}, {"302", "0", "57.00"}, {"303", "1", "90.00"}}));
    Select(SFXX_BankPage::kWriteOff, {0, 1});
    const int mark = Mark();
    Click(1071);
    // One 17104 for each selected record, then a single 17084 once the loop is through, not one
    // after each record.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17104, 17104, 17084}));
    EXPECT_EQ(FirstParams(mark, 17104), (QList<QByteArray>{"301", "302"}));
}

TEST_F(BankEntrustTest, ARefusalMidLoopShowsTheMessageQueriesTheCandidatesAndStops) {
    ASSERT_NE(ShowEntrust(), nullptr);
    // Book 0102 of the sample data, whose candidate 232 the server refuses.
    ChooseIn(1012, 1);
    Click(1003);
    ASSERT_EQ(List(SFXX_BankPage::kCandidates).GetItemCount(), 4);
    // The refused candidate is in the middle of three, so the loop has to pass one record, fail on
    // the second and leave the third unsent: two 17034, then the 17024 query.
    Select(SFXX_BankPage::kCandidates, {0, 1, 2});
    MessageBoxHook boxes;
    const int mark = Mark();
    Click(1004);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17034, 17034, 17024}));
    // RuleParam counts from 1: the third parameter of 17034 is the row's id, after the bank and
    // 10001.
    EXPECT_EQ(RequestsSince(mark, 17034)[1].RuleParam(3), QByteArray("232"));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户本月已有托收工单,不能重复生成!"));
}

// --- layout -------------------------------------------------------------------------------------

TEST_F(BankEntrustTest, ListsReachTheRightMarginTheWriteOffListTheBottomAndTheEditsAreOutlined) {
    ASSERT_NE(ShowEntrust(), nullptr);
    const QSize size = PageSizeAt(1300);
    ASSERT_EQ(size.width(), 1300);
    // The heading's offsets serve as the page's margins: its left is repeated at the right of
    // every list and its top below the write-off list. With a left of 10, the lists would end at
    // 1290 on this 1300 wide page.
    const Rect heading = SkinDialog::ChildRect(*entrust, 1000);
    for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) {
        const Rect r = SkinDialog::ChildRect(*entrust, SFXX_BankPage::kListIds[b]);
        EXPECT_EQ(r.right, size.width() - heading.left) << b;
    }
    EXPECT_EQ(SkinDialog::ChildRect(*entrust, 1048).bottom, size.height() - heading.top);
    const QImage shot = entrust->GetWidget()->grab().toImage();
    for (int id : {1001, 1016, 1017, 1018, 1019}) {
        const Rect r = SkinDialog::ChildRect(*entrust, id);
        // The outline lies just outside the edit, so the pixel one to the left of it is read, at
        // half height to stay clear of the corners. The mask drops the alpha byte before the
        // colour is compared.
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}
