// The code-table page on a sheet of three tables written here: the load chain, showing twice,
// the saves of the first, a middle and the last table with what they reload, the whole-page
// push, and the fields' kinds and the parameters' forms the sheet can name.
#include "CodeTableFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "MessageBoxHook.h"
#include "ModuleWnd.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "WndActivation.h"

using namespace codes_test;
using testutil::U32;

TEST_F(CodeTableTest, TheTablesLoadOneAfterTheOtherEachAfterTheReplyBefore) {
    ASSERT_NE(OpenModule(), nullptr);
    // The first table's answer is held back: nothing else goes until it arrives.
    std::optional<ParsedRequest> heldA;
    client.Server().SetHandler(kLoadA, [&](const ParsedRequest& r) {
        heldA = r;
        return DevReply::NoReply();
    });
    const int mark = Mark();
    Module()->Pane().Tree().SendSelection(Point{5, 7}, kSheetNode);
    ASSERT_TRUE(testutil::WaitUntil([&] { return heldA.has_value(); }));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kLoadA}));
    auto* page = dynamic_cast<CodeTablePage*>(Module()->Frame().PageForFunction(kSheetNode));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *heldA, DevReply::Of(rowsA)));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kLoadA, kLoadB, kLoadC}));
    // Loads go as the sheet says: simple requests, and the code alone for 丙.
    const HWND hwnd = page->GetSafeHwnd();
    EXPECT_EQ(RequestsSince(mark, kLoadA)[0].block, U32(1) + U32(uint32_t(hwnd)) + U32(0) + U32(0) + U32(kLoadA) + U32(10001));
    EXPECT_EQ(RequestsSince(mark, kLoadB)[0].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(RequestsSince(mark, kLoadC)[0].block, U32(1) + U32(uint32_t(hwnd)) + U32(0) + U32(0) + U32(kLoadC));
    EXPECT_EQ(page->List(0).GetItemCount(), 2);
    EXPECT_EQ(page->List(1).GetItemCount(), 1);
    EXPECT_EQ(page->List(2).GetItemCount(), 2);
}

TEST_F(CodeTableTest, ShowingTwiceReloadsEveryTableAndEmptiesEveryRecordTypingAndAll) {
    const QDateTime now(QDate(2025, 6, 30), QTime(9, 15, 0));
    Clock::Fixed clock(now);
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    for (int showing = 1; showing <= 2; ++showing) {
        // A clicked row, then the clerk's typing over it and in the other tables.
        ClickRow(page->List(0), 0);
        ASSERT_EQ(Text(*page, 1002), QStringLiteral("一"));
        Type(*page, 1001, "9");
        Type(*page, 1017, "typed");
        Type(*page, 1020, "typed");
        testutil::FocusIn(page->GetDlgItem(1059));  // the clerk's own click
        Tick(*page, 1059, true);
        const int mark = Mark();
        Navigate(kSheetNode);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kLoadA, kLoadB, kLoadC})) << showing;
        // A showing is a load: every record is empty, what was typed included.
        for (int id : {1001, 1002, 1015, 1016, 1017, 1019, 1020}) EXPECT_EQ(Text(*page, id), QString()) << id;
        for (int id : {1022, 1059}) EXPECT_FALSE(Ticked(*page, id)) << id;
        // A cleared amount reads as the sheet says, a cleared date is now.
        EXPECT_EQ(Text(*page, 1018), QStringLiteral("0.00"));
        EXPECT_EQ(page->GetDlgItemAs<DateTimeCtrl>(1013)->GetTime().date(), now.date());
        // Nothing of it goes out with the next save.
        MessageBoxHook boxes;
        const int saved = Mark();
        Save(*page, 1003);
        EXPECT_FALSE(SentSince(saved));
        EXPECT_EQ(boxes.Count(), 0);
    }
    // A reload without data keeps the list's rows, and the chain goes on.
    client.Server().SetHandler(kLoadB, [](const ParsedRequest&) { return DevReply::RawResult(QByteArray()); });
    const int mark = Mark();
    Navigate(kSheetNode);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kLoadA, kLoadB, kLoadC}));
    EXPECT_EQ(page->List(1).GetItemCount(), 1);
}

TEST_F(CodeTableTest, ASaveReloadsItsTableAndTheTablesAfterItOnly) {
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        int name;
        int button;
        uint32_t save;
        QList<uint32_t> after;  // what the answer sets going
    } cases[] = {
        {1001, 1002, 1003, kSaveA, {kSaveA, kLoadA, kLoadB, kLoadC}},
        {1016, 1017, 1004, kSaveB, {kSaveB, kLoadB, kLoadC}},
        {1019, 1020, 1005, kSaveC, {kSaveC, kLoadC}},
    };
    for (const auto& c : cases) {
        Type(*page, c.id, "3");
        Type(*page, c.name, "三");
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, c.button);
        EXPECT_EQ(CodesSince(mark), c.after) << c.save;
        // The answer's title and text, shown before the reload.
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));
    }
}

TEST_F(CodeTableTest, RequiredFieldsAreTrimmedInTheRecordAndTheFirstEmptyOneStopsTheSave) {
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    const struct {
        const char* id;
        const char* name;
        bool sent;
    } cases[] = {{"  ", "丙", false}, {" 8 ", "   ", false}, {" 8 ", " 八 ", true}};
    for (const auto& c : cases) {
        Type(*page, 1019, QString::fromUtf8(c.id));
        Type(*page, 1020, QString::fromUtf8(c.name));
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, 1005);
        EXPECT_EQ(RequestsSince(mark, kSaveC).size(), c.sent ? 1 : 0) << c.id << "/" << c.name;
        EXPECT_EQ(boxes.Count(), c.sent ? 1 : 0);
        if (c.sent) {
            // Both were trimmed in the record before they travelled.
            EXPECT_EQ(Params(mark, kSaveC)[0].mid(0, 2), (QStringList{"8", "'八'"}));
        } else {
            EXPECT_EQ(FromGbk(page->Field(1019)->text), QString::fromUtf8(c.id).trimmed());
        }
    }
}

TEST_F(CodeTableTest, ClickingARowOfAnotherTableDiscardsWhatWasTyped) {
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    Type(*page, 1002, "typed in 甲");
    Type(*page, 1020, "typed in 丙");
    ClickRow(page->List(1), 0);
    EXPECT_EQ(Text(*page, 1016), QStringLiteral("5"));
    EXPECT_EQ(Text(*page, 1002), QString());
    EXPECT_EQ(Text(*page, 1020), QString());
}

TEST_F(CodeTableTest, AmountsDatesAndTickWordsAsTheSheetNamesThem) {
    const QDateTime now(QDate(2025, 6, 30), QTime(9, 15, 0));
    Clock::Fixed clock(now);
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    // 乙's row: its decimal amount written with two decimals, its own tick word.
    ClickRow(page->List(1), 0);
    EXPECT_EQ(Text(*page, 1018), QStringLiteral("-3.50"));
    EXPECT_TRUE(Ticked(*page, 1059));

    // The amount travels "%.2f", negated while the box is ticked.
    const struct {
        const char* amount;
        bool ticked;
        const char* sent;
    } amounts[] = {{"2.5", true, "-2.50"}, {"2.5", false, "2.50"}, {"", true, "0.00"}, {"12abc", false, "12.00"}};
    for (const auto& a : amounts) {
        Type(*page, 1016, "5");
        Type(*page, 1017, "五");
        Type(*page, 1018, QString::fromUtf8(a.amount));
        Tick(*page, 1059, a.ticked);
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, 1004);
        ASSERT_EQ(Params(mark, kSaveB).size(), 1);
        EXPECT_EQ(Params(mark, kSaveB)[0],
                  (QStringList{"5", "'五'", QString::fromUtf8(a.sent), a.ticked ? "1" : "0", "10001", "1"}))
            << a.amount;
    }

    // 丙's dates: a cell read as a date, a cell that is none is now; the save sends the day.
    ClickRow(page->List(2), 0);
    EXPECT_EQ(page->GetDlgItemAs<DateTimeCtrl>(1013)->GetTime().date(), QDate(2024, 3, 5));
    MessageBoxHook boxes;
    int mark = Mark();
    Save(*page, 1005);
    EXPECT_EQ(Params(mark, kSaveC), (QList<QStringList>{{"7", "'七'", "'2024-3-5'", "10001", "1"}}));
    ClickRow(page->List(2), 1);
    EXPECT_EQ(page->GetDlgItemAs<DateTimeCtrl>(1013)->GetTime().date(), now.date());
    mark = Mark();
    Save(*page, 1005);
    EXPECT_EQ(Params(mark, kSaveC), (QList<QStringList>{{"8", "'八'", "'2025-6-30'", "10001", "1"}}));
}

TEST_F(CodeTableTest, AnAnswerWithoutARowShowsTheTablesOwnMessageOrNothing) {
    CodeTablePage* page = ShowSheet();
    ASSERT_NE(page, nullptr);
    for (uint32_t save : {kSaveA, kSaveB}) {
        client.Server().SetHandler(save, [](const ParsedRequest&) { return DevReply::Of(Rows({"结果", "标题", "内容"}, {})); });
    }
    const struct {
        int id;
        int button;
        uint32_t save;
        int boxes;
    } cases[] = {{1001, 1003, kSaveA, 0}, {1016, 1004, kSaveB, 1}};
    for (const auto& c : cases) {
        Type(*page, c.id, "4");
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, c.button);
        // Nothing is reloaded either way.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.save}));
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误类型!"));
        }
    }
}
