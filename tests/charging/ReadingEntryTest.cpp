// 抄表录入 (node 16064) against the stand-in server's sample books: the lookups on every
// showing, the Enter flow from 户号 to 本期行至 to 水量 and the save, the four save statuses and
// a refusal, a stored reading, a customer of another book and an unknown one, where parameter
// 1 comes from, the checks that stop Enter, the page's look and its layout.
#include "ReadingFixture.h"

#include "SkinDialog.h"

using namespace reading_test;

namespace {

constexpr int kOk = SFXX_ReadingEntry::IDC_OK;
constexpr int kCancel = SFXX_ReadingEntry::IDC_CANCEL_READING;
constexpr int kCustomer = SFXX_ReadingEntry::IDC_CUSTOMER;
constexpr int kCurrent = SFXX_ReadingEntry::IDC_CURRENT;
constexpr int kVolume = SFXX_ReadingEntry::IDC_VOLUME;
constexpr int kActual = SFXX_ReadingEntry::IDC_ACTUAL;

QString ComboText(ComboBox& combo) {
    const int sel = combo.GetCurSel();
    return sel < 0 ? QString() : FromGbk(combo.GetLBText(sel));
}

}  // namespace

TEST_F(ReadingEntryTest, ShowingRunsTheLookupChainAndFillsTheCombosOnce) {
    ASSERT_NE(Open(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowEntry(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(3), entry);
    EXPECT_EQ(entry->GetTemplateId(), 197);
    EXPECT_EQ(Field(1000), QStringLiteral("抄表管理->抄表录入"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 3);
    const uint32_t chain[] = {7051, 16104, 8944};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].code, chain[i]);
        EXPECT_EQ(sent[i].form, ParsedRequest::Form::Simple);
        EXPECT_EQ(sent[i].kind, 1u);
        EXPECT_EQ(sent[i].employee, 10001);
        EXPECT_EQ(sent[i].handle, uint32_t(entry->GetSafeHwnd()));
    }
    EXPECT_EQ(entry->ReaderCombo().GetCount(), 5);
    EXPECT_EQ(entry->CycleCombo().GetCount(), 3);
    EXPECT_EQ(entry->TierCombo().GetCount(), 3);
    // They only show values.
    for (int id : {1012, 1013, 1024, 1064}) EXPECT_FALSE(entry->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_EQ(Field(1022), QStringLiteral("10000"));
    EXPECT_EQ(entry->RecordNumber(), -1);
    EXPECT_EQ(entry->LoadedCustomer(), -1);
    EXPECT_EQ(entry->CurrentBook(), -1);
}

TEST_F(ReadingEntryTest, ReShowingForgetsTheCustomerAndBookButRefillsNoCombo) {
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1001);
    ASSERT_EQ(entry->LoadedCustomer(), 1001);
    ASSERT_EQ(entry->CurrentBook(), 11);
    // The dictionaries change on the server meanwhile: the combos keep what they had.
    client.Server().SetHandler(7051, [](const ParsedRequest&) {
        return DevReply::Of(MakeTable({"id", "姓名"}, {{"1", "甲"}}));
    });
    Navigate(16034);
    const int mark = Mark();
    Navigate(16064);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{7051, 16104, 8944}));
    EXPECT_EQ(entry->ReaderCombo().GetCount(), 5);
    EXPECT_EQ(ComboText(entry->ReaderCombo()), QStringLiteral("李华"));
    EXPECT_EQ(entry->LoadedCustomer(), -1);
    EXPECT_EQ(entry->CurrentBook(), -1);
    // The record number and the form stay.
    EXPECT_EQ(entry->RecordNumber(), 0);
    EXPECT_EQ(Field(1002), QStringLiteral("张明远"));
    // The next load of the same book asks for its customers again.
    const int again = Mark();
    Load(1006);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{16114, 16144, 7154, 16124}));
}

TEST_F(ReadingEntryTest, EnterWalksFromCustomerToReadingToVolumeSavesAndMovesOn) {
    ASSERT_NE(ShowEntry(), nullptr);
    int mark = Mark();
    Load(1001);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16114, 16144, 7154, 16124}));
    EXPECT_EQ(LastParams(mark, 16144), QList<QByteArray>{"11"});
    EXPECT_EQ(LastParams(mark, 7154), (QList<QByteArray>{"1001", "1001"}));
    EXPECT_EQ(LastParams(mark, 16124), QList<QByteArray>{"1001"});
    // The focus went to 本期行至 before the data arrived; its text is selected to type over.
    EXPECT_EQ(Focused(), kCurrent);
    EXPECT_EQ(Field(kCurrent), QStringLiteral("90"));
    EXPECT_EQ(Line(kCurrent)->selectedText(), QStringLiteral("90"));
    // The customer's fields, dates as the page forms them, the combos by text and data.
    const struct {
        int id;
        const char* text;
    } fields[] = {{1026, "2024-12-1"}, {1002, "张明远"}, {1015, "正常"}, {1017, "城东花园3栋201"},
                  {1016, "张明远(城东花园3-201)"}, {1030, "5"}, {1018, "DN20"}, {1019, "机械表"},
                  {1020, "LXS-20E"}, {1022, "10000"}, {1023, "90"}, {1046, "2024-11-5 8:30:0"},
                  {1021, "28"}, {1058, "2024-12-5 9:0:0"}, {1057, "30"}, {1001, "0101 城东一册"}};
    for (const auto& f : fields) EXPECT_EQ(Field(f.id), QString::fromUtf8(f.text)) << f.id;
    EXPECT_EQ(ComboText(entry->ReaderCombo()), QStringLiteral("李华"));
    EXPECT_EQ(entry->CycleCombo().GetCurSel(), 0);
    EXPECT_EQ(entry->TierCombo().GetCurSel(), 0);
    EXPECT_TRUE(entry->GetDlgItem(kOk)->IsWindowEnabled());
    EXPECT_EQ(Field(SFXX_ReadingEntry::IDC_COUNT), QStringLiteral("  5个用户"));
    EXPECT_EQ(Pointed(), QList<int>{0});
    EXPECT_EQ(entry->CustomerList().GetNextItem(-1, LVNI_SELECTED), 0);
    EXPECT_EQ(entry->WaterList().GetItemCount(), 1);
    EXPECT_EQ(entry->ChangeList().GetItemCount(), 0);

    // Enter in 本期行至: 120 - 90 - 5, proposed as 水量 and selected; nothing is sent.
    mark = Mark();
    TypeAndEnter(kCurrent, "120");
    EXPECT_EQ(Field(kActual), QStringLiteral("25"));
    EXPECT_EQ(Field(kVolume), QStringLiteral("25"));
    EXPECT_EQ(Focused(), kVolume);
    EXPECT_EQ(Line(kVolume)->selectedText(), QStringLiteral("25"));
    EXPECT_TRUE(RequestsSince(mark).isEmpty());

    // Enter in 水量 saves: the 22 parameters byte for byte, the row takes the readings, and
    // the answer "1" moves to the next customer, whose load starts afresh.
    ModuleTest::Type(*entry, 1063, "O'Brien");
    mark = Mark();
    EnterIn(kVolume);
    const QList<QByteArray> save = LastParams(mark, 16154);
    const QList<QByteArray> expected = {"0",     "1001", "'2024-12-1'", "'2024-12-5 9:0:0'", "10001", "'2024-11-5 8:30:0'",
                                        "90",    "28",   "120",         "10002",             "30",    "0",
                                        "0",     "0",    "10000",       "5",                 "25",    "25",
                                        "1",     "0",    "'O''Brien'",  "1"};
    EXPECT_EQ(save, expected);
    EXPECT_EQ(RequestsSince(mark, 16154).first().kind, 1u);
    EXPECT_EQ(Cell(0, "上期行至"), QStringLiteral("90"));
    EXPECT_EQ(Cell(0, "本期行至"), QStringLiteral("120"));
    EXPECT_EQ(Cell(0, "实抄水量"), QStringLiteral("25"));
    EXPECT_EQ(Cell(0, "实际水量"), QStringLiteral("25"));
    EXPECT_EQ(Pointed(), QList<int>{1});
    EXPECT_EQ(entry->LoadedCustomer(), 1002);
    const QList<QByteArray> next = LastParams(mark, 16114);
    ASSERT_EQ(next.size(), 22);
    EXPECT_EQ(next[0], "-1");
    EXPECT_EQ(next[1], "1002");
    EXPECT_EQ(next[21], "0");
    EXPECT_EQ(Focused(), kCurrent);
    EXPECT_EQ(Line(kCurrent)->selectedText(), QStringLiteral("990"));

    // From the last row of the book the walk wraps to the first.
    ClickCustomer(4);
    ASSERT_EQ(entry->LoadedCustomer(), 1006);
    TypeAndEnter(kCurrent, "1516");
    EXPECT_EQ(Field(kVolume), QStringLiteral("16"));
    EnterIn(kVolume);
    EXPECT_EQ(Pointed(), QList<int>{0});
    EXPECT_EQ(entry->LoadedCustomer(), 1001);
}

TEST_F(ReadingEntryTest, SaveStatusesClearStayOrReport) {
    const struct {
        int customer;
        const char* reading;
        const char* volume;
        const char* result;  // what the server answers
        bool cleared;        // the row's four readings emptied
        int next;            // the customer loaded afterwards
        const char* message; // the refusal shown
    } cases[] = {
        {1001, "120", "25", "1", false, 1002, nullptr},
        {1002, "15", "25", "0", true, 1003, nullptr},
        {1003, "30", "40", "3", true, 1004, nullptr},
        {1005, "12600", "100", "2", false, 1005, nullptr},
        {1007, "3245", "45", "-1", false, 1007, "  该用户已停水,不能抄表!"},
    };
    ASSERT_NE(ShowEntry(), nullptr);
    for (const auto& c : cases) {
        Load(c.customer);
        ASSERT_EQ(entry->LoadedCustomer(), c.customer);
        const int row = Pointed().value(0, -1);
        ASSERT_GE(row, 0) << c.customer;
        TypeAndEnter(kCurrent, c.reading);
        EXPECT_EQ(Field(kVolume), QString(c.volume)) << c.customer;
        MessageBoxHook boxes;
        const int mark = Mark();
        EnterIn(kVolume);
        ASSERT_EQ(RequestsSince(mark, 16154).size(), 1) << c.customer;
        EXPECT_EQ(Cell(row, "本期行至"), c.cleared ? QString() : QString(c.reading)) << c.customer;
        EXPECT_EQ(Cell(row, "实抄水量"), c.cleared ? QString() : QString(c.volume)) << c.customer;
        EXPECT_EQ(Cell(row, "上期行至").isEmpty(), c.cleared) << c.customer;
        EXPECT_EQ(Cell(row, "实际水量").isEmpty(), c.cleared) << c.customer;
        EXPECT_EQ(entry->LoadedCustomer(), c.next) << c.customer;
        const bool advanced = c.next != c.customer;
        EXPECT_EQ(RequestsSince(mark, 16114).size(), advanced ? 1 : 0) << c.customer;
        if (c.message) {
            ASSERT_EQ(boxes.Count(), 1) << c.customer;
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.message));
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        } else {
            EXPECT_EQ(boxes.Count(), 0) << c.customer;
        }
    }
}

TEST_F(ReadingEntryTest, AStoredReadingIsNotSavedOverButCanBeCancelled) {
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1001);
    ClickCustomer(3);
    ASSERT_EQ(entry->LoadedCustomer(), 1004);
    EXPECT_EQ(entry->RecordNumber(), 5004);
    EXPECT_FALSE(entry->GetDlgItem(kOk)->IsWindowEnabled());
    EXPECT_EQ(Field(kCurrent), QStringLiteral("421"));
    EXPECT_EQ(Field(1063), QStringLiteral("已抄"));
    // Enter in 本期行至 still proposes the volume; Enter in 水量 sends nothing.
    EnterIn(kCurrent);
    EXPECT_EQ(Field(kVolume), QStringLiteral("21"));
    int mark = Mark();
    EnterIn(kVolume);
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    EXPECT_EQ(Focused(), kVolume);
    // 取消抄表 goes out at once with the form as it stands, action 2; the answer moves on.
    mark = Mark();
    Press(kCancel);
    const QList<QByteArray> cancel = LastParams(mark, 16155);
    ASSERT_EQ(cancel.size(), 22);
    EXPECT_EQ(cancel[0], "5004");
    EXPECT_EQ(cancel[1], "1004");
    EXPECT_EQ(cancel[8], "421");
    EXPECT_EQ(cancel[16], "21");
    EXPECT_EQ(cancel[20], "'" + Gbk("已抄") + "'");
    EXPECT_EQ(cancel[21], "2");
    EXPECT_EQ(entry->LoadedCustomer(), 1006);
    EXPECT_TRUE(entry->GetDlgItem(kOk)->IsWindowEnabled());
}

TEST_F(ReadingEntryTest, OkMovesTheFocusToVolumeFirst) {
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1001);
    TypeAndEnter(kCurrent, "120");
    // 确定 saves from wherever the focus was.
    Line(1063)->setFocus();
    const int mark = Mark();
    Press(kOk);
    ASSERT_EQ(RequestsSince(mark, 16154).size(), 1);
    EXPECT_EQ(LastParams(mark, 16154).value(17), "25");
    EXPECT_EQ(entry->LoadedCustomer(), 1002);
}

TEST_F(ReadingEntryTest, ACustomerOfAnotherBookReplacesTheListAndAnUnknownOneOnlyClears) {
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1001);
    ASSERT_EQ(entry->CustomerList().GetItemCount(), 5);
    // Same book: only the pointer moves.
    int mark = Mark();
    Load(1006);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16114, 7154, 16124}));
    EXPECT_EQ(Pointed(), QList<int>{4});
    // Another book: its customers and their count.
    mark = Mark();
    Load(1008);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16114, 16144, 7154, 16124}));
    EXPECT_EQ(LastParams(mark, 16144), QList<QByteArray>{"12"});
    EXPECT_EQ(entry->CurrentBook(), 12);
    EXPECT_EQ(entry->CustomerList().GetItemCount(), 3);
    EXPECT_EQ(Field(SFXX_ReadingEntry::IDC_COUNT), QStringLiteral("  3个用户"));
    EXPECT_EQ(Pointed(), QList<int>{2});
    EXPECT_EQ(Field(1001), QStringLiteral("0102 城东二册"));

    // Unknown: the description goes, with the reader, cycle and tier (the first items, as a
    // new page shows them), the maximum is 10000 again, the readings, the list and the typed
    // number stay; nothing more is asked.
    for (SkinComboBox* combo : {&entry->ReaderCombo(), &entry->CycleCombo(), &entry->TierCombo()}) {
        ASSERT_GT(combo->GetCount(), 1);
        combo->SetCurSel(1);
    }
    mark = Mark();
    Load(9999);
    for (SkinComboBox* combo : {&entry->ReaderCombo(), &entry->CycleCombo(), &entry->TierCombo()}) {
        EXPECT_EQ(combo->GetCurSel(), 0);
    }
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16114});
    for (int id : {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020, 1030}) EXPECT_TRUE(Field(id).isEmpty()) << id;
    EXPECT_EQ(Field(1022), QStringLiteral("10000"));
    EXPECT_EQ(Field(1023), QStringLiteral("700"));
    EXPECT_EQ(Field(kCustomer), QStringLiteral("9999"));
    EXPECT_EQ(entry->CustomerList().GetItemCount(), 3);
    EXPECT_EQ(entry->RecordNumber(), -1);
    EXPECT_EQ(entry->LoadedCustomer(), -1);
    EXPECT_EQ(entry->CurrentBook(), -1);
    // Enter in 本期行至 or 水量 only asks for the customer again.
    for (int id : {kCurrent, kVolume}) {
        mark = Mark();
        EnterIn(id);
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16114}) << id;
        EXPECT_EQ(Focused(), kCurrent) << id;
    }
}

TEST_F(ReadingEntryTest, ParameterOneComesFromTheLoadPath) {
    ASSERT_NE(ShowEntry(), nullptr);
    int mark = Mark();
    Load(1001);
    EXPECT_EQ(LastParams(mark, 16114).value(0), "-1");  // nothing loaded before
    // A click in the list starts afresh.
    mark = Mark();
    ClickCustomer(3);
    EXPECT_EQ(LastParams(mark, 16114).value(0), "-1");
    ASSERT_EQ(entry->RecordNumber(), 5004);
    // Enter in 户号 carries the previous customer's record number.
    mark = Mark();
    Load(1001);
    EXPECT_EQ(LastParams(mark, 16114).value(0), "5004");
    EXPECT_EQ(LastParams(mark, 16114).value(1), "1001");
    ASSERT_EQ(entry->RecordNumber(), 0);
    // The next customer after a save or cancel starts afresh.
    mark = Mark();
    Press(kCancel);
    EXPECT_EQ(LastParams(mark, 16155).value(0), "0");
    EXPECT_EQ(LastParams(mark, 16114).value(0), "-1");
    EXPECT_EQ(LastParams(mark, 16114).value(1), "1002");
}

TEST_F(ReadingEntryTest, ANegativeLeftoverBlocksEnterWhileAListClickStillLoads) {
    // Every customer in book 11; 1101 with a negative previous reading.
    client.Server().SetHandler(16114, [](const ParsedRequest& r) {
        CustomerRow row;
        row.Set(1, QString::fromLatin1(r.params.value(1)));
        if (r.params.value(1) == "1101") row.Set(13, "-3");
        return DevReply::Of(row.Table());
    });
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1101);
    ASSERT_EQ(Field(1023), QStringLiteral("-3"));
    ASSERT_EQ(entry->CustomerList().GetItemCount(), 5);
    int mark = Mark();
    TypeAndEnter(kCustomer, "1001");
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    EXPECT_EQ(Focused(), kCustomer);
    mark = Mark();
    ClickCustomer(0);
    EXPECT_EQ(LastParams(mark, 16114).value(1), "1001");
    EXPECT_EQ(entry->LoadedCustomer(), 1001);
}

TEST_F(ReadingEntryTest, VolumeRulesOnThePageWithTheServersFigures) {
    // Customer 1101 as each case has it: cells 8 reduction, 12 maximum, 13 previous, 21 change
    // start, 22 pending change, 30 change flag.
    struct Case {
        const char* what;
        CustomerRow row;
        const char* typed;
        const char* shownMaximum;
        const char* volume;  // nullptr: Enter does nothing
    };
    const Case cases[] = {
        {"plain", CustomerRow().Set(13, "90").Set(8, "5"), "120", "10000", "25"},
        {"wrapped", CustomerRow().Set(13, "990").Set(12, "1000"), "15", "1000", "25"},
        {"below the previous", CustomerRow().Set(13, "100").Set(12, "1000"), "95", "1000", "995"},
        {"meter change", CustomerRow().Set(13, "500").Set(21, "0").Set(22, "12").Set(8, "2").Set(30, "1"), "30",
         "10000", "40"},
        {"negative", CustomerRow().Set(13, "90").Set(8, "50"), "100", "10000", "0"},
        {"maximum 9", CustomerRow().Set(12, "9"), "120", "9", nullptr},
        {"maximum 1", CustomerRow().Set(12, "1"), "120", "1", nullptr},
        {"maximum 0", CustomerRow().Set(12, "0").Set(13, "90"), "100", "10000", "10"},
        {"maximum empty", CustomerRow().Set(12, "").Set(13, "90"), "100", "10000", "10"},
        {"maximum 10", CustomerRow().Set(12, "10").Set(13, "9"), "2", "10", "3"},
        {"ten digits after a change", CustomerRow().Set(30, "1").Set(22, "12"), "99999999999", "10000", "2147483647"},
    };
    ASSERT_NE(ShowEntry(), nullptr);
    for (const Case& c : cases) {
        const ResultSetBuilder table = c.row.Table();
        client.Server().SetHandler(16114, [table](const ParsedRequest&) { return DevReply::Of(table); });
        // As a list click loads: the checks of Enter would see the previous case's readings.
        ASSERT_TRUE(entry->LoadCustomer(1101));
        WaitIdle();
        ASSERT_EQ(entry->LoadedCustomer(), 1101) << c.what;
        EXPECT_EQ(Field(1022), QString(c.shownMaximum)) << c.what;
        EXPECT_EQ(entry->GetDlgItemAs<Button>(1064)->GetCheck() == BST_CHECKED, c.row.cells[30] == "1") << c.what;
        entry->SetDlgItemText(kActual, "x");
        entry->SetDlgItemText(kVolume, "y");
        TypeAndEnter(kCurrent, c.typed);
        if (!c.volume) {
            EXPECT_EQ(Field(kActual), QStringLiteral("x")) << c.what;
            EXPECT_EQ(Field(kVolume), QStringLiteral("y")) << c.what;
            EXPECT_EQ(Focused(), kCurrent) << c.what;
            continue;
        }
        EXPECT_EQ(Field(kActual), QString(c.volume)) << c.what;
        EXPECT_EQ(Field(kVolume), QString(c.volume)) << c.what;
        EXPECT_EQ(Focused(), kVolume) << c.what;
        // What is saved is what is shown.
        const int mark = Mark();
        EnterIn(kVolume);
        const QList<QByteArray> save = LastParams(mark, 16154);
        ASSERT_EQ(save.size(), 22) << c.what;
        EXPECT_EQ(save[16], QByteArray(c.volume)) << c.what;
        EXPECT_EQ(save[17], QByteArray(c.volume)) << c.what;
    }
}

TEST_F(ReadingEntryTest, RepliesWithShortRowsAndCombosMatchedByTextAndData) {
    // Reader text in another letter case; cycle 3 and tier 2 by item data; a row that ends
    // after cell 19.
    CustomerRow full;
    full.Set(18, "wang").Set(28, "3").Set(29, "2");
    client.Server().SetHandler(7051, [](const ParsedRequest&) {
        return DevReply::Of(MakeTable({"id", "姓名"}, {{"1", "张明"}, {"2", "WANG"}, {"3", "李华"}}));
    });
    const ResultSetBuilder fullTable = full.Table();
    client.Server().SetHandler(16114, [fullTable](const ParsedRequest&) { return DevReply::Of(fullTable); });
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1101);
    EXPECT_EQ(ComboText(entry->ReaderCombo()), QStringLiteral("WANG"));
    EXPECT_EQ(ComboText(entry->CycleCombo()), QStringLiteral("季度"));
    EXPECT_EQ(ComboText(entry->TierCombo()), QStringLiteral("非居民阶梯"));

    // An unknown reader falls back to item 0; unknown cycle and tier keep their selection; the
    // cells the short row lacks come out empty.
    const QStringList shortCells = CustomerRow().Set(18, "nobody").Set(23, "777").cells.mid(0, 20);
    QStringList shortTitles;
    for (int i = 0; i < 20; ++i) shortTitles << QString("c%1").arg(i);
    const ResultSetBuilder shortTable = MakeTable(shortTitles, {shortCells});
    client.Server().SetHandler(16114, [shortTable](const ParsedRequest&) { return DevReply::Of(shortTable); });
    Load(1101);
    EXPECT_EQ(entry->ReaderCombo().GetCurSel(), 0);
    EXPECT_EQ(ComboText(entry->CycleCombo()), QStringLiteral("季度"));
    EXPECT_EQ(ComboText(entry->TierCombo()), QStringLiteral("非居民阶梯"));
    EXPECT_EQ(Field(1057), QStringLiteral("10"));
    for (int id : {1060, 1062, 1061, kCurrent, kActual, kVolume, 1063, 1026}) EXPECT_TRUE(Field(id).isEmpty()) << id;
    EXPECT_EQ(entry->GetDlgItemAs<Button>(1064)->GetCheck(), BST_UNCHECKED);
}

TEST_F(ReadingEntryTest, ListsLookAndLayout) {
    ASSERT_NE(ShowEntry(), nullptr);
    const struct {
        SkinListCtrl* list;
        int id;
        std::vector<int> widths;
    } lists[] = {
        {&entry->WaterList(), 1010, {20}},
        {&entry->ChangeList(), 1014, {20, 50, 80, 80, 80}},
        {&entry->CustomerList(), 1011, {20, 50, 60, 80, 50, 50, 50, 50, 50, 50}},
    };
    for (const auto& l : lists) {
        EXPECT_EQ(l.list->GetDlgCtrlID(), l.id);
        EXPECT_TRUE(l.list->GetStyle() & LVS_SINGLESEL) << l.id;
        EXPECT_TRUE(l.list->GetStyle() & LVS_SHOWSELALWAYS) << l.id;
        EXPECT_EQ(l.list->GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        EXPECT_EQ(l.list->GetTextBkColor(), COLORREF(0xFFFFE1)) << l.id;
        EXPECT_TRUE(l.list->Header().IsCreated()) << l.id;
        ASSERT_EQ(l.list->GetColumnCount(), int(l.widths.size())) << l.id;
        for (size_t c = 0; c < l.widths.size(); ++c) EXPECT_EQ(l.list->GetColumnWidth(int(c)), l.widths[c]) << l.id;
    }
    // The two lower lists end at the page height less the title's top; 100 pixels high when
    // that would leave 50 or less. The customer list keeps its size.
    const Rect title = SkinDialog::ChildRect(*entry, 1000);
    const Rect customersBefore = SkinDialog::ChildRect(*entry, 1011);
    entry->MoveWindow(0, 0, 1100, 900, TRUE);
    for (int id : {1010, 1014}) EXPECT_EQ(SkinDialog::ChildRect(*entry, id).bottom, 900 - title.top) << id;
    const Rect lower = SkinDialog::ChildRect(*entry, 1010);
    entry->MoveWindow(0, 0, 1100, lower.top + title.top + 50, TRUE);
    for (int id : {1010, 1014}) EXPECT_EQ(SkinDialog::ChildRect(*entry, id).Height(), 100) << id;
    entry->MoveWindow(0, 0, 1100, lower.top + title.top + 51, TRUE);
    for (int id : {1010, 1014}) EXPECT_EQ(SkinDialog::ChildRect(*entry, id).Height(), 51) << id;
    const Rect customersAfter = SkinDialog::ChildRect(*entry, 1011);
    EXPECT_EQ(customersAfter.Width(), customersBefore.Width());
    EXPECT_EQ(customersAfter.Height(), customersBefore.Height());
}

TEST_F(ReadingEntryTest, EscIsSwallowedAndEnterRunsTheStep) {
    ASSERT_NE(ShowEntry(), nullptr);
    Load(1001);
    Line(kCurrent)->setFocus();
    MSG esc{entry->GetSafeHwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
    EXPECT_TRUE(entry->PreTranslateMessage(esc));
    EXPECT_TRUE(Field(kActual).isEmpty());
    MSG enter{entry->GetSafeHwnd(), WM_KEYDOWN, VK_RETURN, 0};
    EXPECT_TRUE(entry->PreTranslateMessage(enter));
    EXPECT_EQ(Field(kActual), QStringLiteral("0"));
    EXPECT_EQ(Focused(), kVolume);
}

TEST_F(ReadingEntryTest, AMouseMoveOverThePageClearsTheCombosHover) {
    ASSERT_NE(ShowEntry(), nullptr);
    // The combos are disabled; enabled for a moment, each takes the hover look as a skinned
    // combo does.
    for (SkinComboBox* combo : {&entry->ReaderCombo(), &entry->CycleCombo(), &entry->TierCombo()}) {
        combo->EnableWindow(TRUE);
        Rect button;
        ASSERT_TRUE(combo->GetButtonRect(&button));
        charging_test::MoveMouse(combo->GetWidget(),
                                 QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
        EXPECT_EQ(combo->GetHover(), 1);
        combo->EnableWindow(FALSE);
    }
    charging_test::MoveMouse(entry->GetWidget(), QPoint(5, 5));
    for (SkinComboBox* combo : {&entry->ReaderCombo(), &entry->CycleCombo(), &entry->TierCombo()}) {
        EXPECT_EQ(combo->GetHover(), 0);
    }
}

// A reading typed for one customer and not saved never goes with the next, however the reader
// reaches it (户号 and Enter, a click on its row, Down in the list): the next customer's form
// shows its own reading, and Enter, Enter saves that customer with its own figures.
TEST_F(ReadingEntryTest, AReadingTypedAndNotSavedNeverGoesWithTheNextCustomer) {
    enum class Way { kNumberAndEnter, kClick, kDown };
    const struct {
        const char* what;
        int from;
        int fromRow;  // reached by a click on this row; -1: by 户号 and Enter
        Way way;
        int row;      // the list row a click reaches
        int to;
        const char* reading;   // the next customer's own 本期行至 (its previous reading)
        const char* previous;  // its 上期行至
    } cases[] = {
        {"户号 and Enter", 1005, -1, Way::kNumberAndEnter, -1, 1006, "1500", "1500"},
        {"a click on its row", 1001, -1, Way::kClick, 4, 1006, "1500", "1500"},
        {"Down", 1004, 3, Way::kDown, -1, 1006, "1500", "1500"},
        {"Down from the first row", 1001, 0, Way::kDown, -1, 1002, "990", "990"},
    };
    ASSERT_NE(ShowEntry(), nullptr);
    for (const auto& c : cases) {
        if (c.fromRow < 0) {
            Load(c.from);
        } else {
            ClickCustomer(c.fromRow);
        }
        ASSERT_EQ(entry->LoadedCustomer(), c.from) << c.what;
        TypeIn(kCurrent, "444");
        int mark = Mark();
        switch (c.way) {
        case Way::kNumberAndEnter: Load(c.to); break;
        case Way::kClick: ClickCustomer(c.row); break;
        case Way::kDown:
            PressKey(entry->CustomerList(), Qt::Key_Down);
            WaitIdle();
            break;
        }
        ASSERT_EQ(entry->LoadedCustomer(), c.to) << c.what;
        EXPECT_EQ(LastParams(mark, 16114).value(1), QByteArray::number(c.to)) << c.what;
        EXPECT_EQ(Field(kCustomer), QString::number(c.to)) << c.what;
        EXPECT_EQ(Field(kCurrent), QString::fromUtf8(c.reading)) << c.what;
        EXPECT_EQ(Field(1023), QString::fromUtf8(c.previous)) << c.what;
        EXPECT_EQ(Field(kActual), QString()) << c.what;
        EXPECT_EQ(Field(kVolume), QString()) << c.what;
        // Enter, Enter: the next customer saved with its own reading and no volume.
        mark = Mark();
        EnterIn(kCurrent);
        EXPECT_EQ(Field(kVolume), QStringLiteral("0")) << c.what;
        EnterIn(kVolume);
        const QList<QByteArray> save = LastParams(mark, 16154);
        ASSERT_EQ(save.size(), 22) << c.what;
        EXPECT_EQ(save[1], QByteArray::number(c.to)) << c.what;
        EXPECT_EQ(save[6], QByteArray(c.previous)) << c.what;
        EXPECT_EQ(save[8], QByteArray(c.reading)) << c.what;
        EXPECT_EQ(save[16], "0") << c.what;
        EXPECT_EQ(save[17], "0") << c.what;
    }
}

// The row the page points at is the row the keys go on from, whoever chose it: 户号 and Enter
// (with another row clicked before, or none yet), the step to the next customer after a save,
// a click. Down then loads the customer of the row after it.
TEST_F(ReadingEntryTest, DownGoesOnFromTheRowThePagePointsAt) {
    enum class Step { kNumberAndEnter, kSave, kClick };
    const struct {
        const char* what;
        int clickedBefore;  // a row clicked first, -1 none
        Step step;
        int customer;       // the number typed, or the row clicked
        int pointed;        // the row the page then points at
        int next;           // the customer Down loads
    } cases[] = {
        {"户号 and Enter, the list new", -1, Step::kNumberAndEnter, 1002, 1, 1003},
        {"户号 and Enter after a click on 1006", 4, Step::kNumberAndEnter, 1003, 2, 1004},
        {"户号 and Enter after a click on 1001", 0, Step::kNumberAndEnter, 1004, 3, 1006},
        {"the next customer after a save", 4, Step::kSave, 1002, 2, 1004},
        {"a click", 3, Step::kClick, 1, 1, 1003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(ShowEntry(), nullptr);
        if (c.clickedBefore >= 0) {
            if (entry->CustomerList().GetItemCount() == 0) Load(1001);
            ClickCustomer(c.clickedBefore);
        }
        switch (c.step) {
        case Step::kNumberAndEnter: Load(c.customer); break;
        case Step::kSave:
            Load(c.customer);
            TypeAndEnter(kCurrent, "5000");
            EnterIn(kVolume);
            break;
        case Step::kClick: ClickCustomer(c.customer); break;
        }
        ASSERT_EQ(Pointed(), QList<int>{c.pointed});
        SkinListCtrl& list = entry->CustomerList();
        EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), c.pointed);
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.pointed);
        const int mark = Mark();
        PressKey(list, Qt::Key_Down);
        WaitIdle();
        EXPECT_EQ(LastParams(mark, 16114).value(1), QByteArray::number(c.next));
        EXPECT_EQ(entry->LoadedCustomer(), c.next);
        EXPECT_EQ(Pointed(), QList<int>{c.pointed + 1});
        EXPECT_EQ(list.GetNextItem(-1, LVNI_FOCUSED), c.pointed + 1);
    }
}
