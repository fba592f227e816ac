// The department settings page (系统管理->部门设置): the arrow on the clicked department, the
// rule's signed score with 扣分, the two number edits, and the answers without a row.
#include "CodeTableFixture.h"

#include "MessageBoxHook.h"

using namespace codes_test;

namespace {

constexpr int kRuleScore = RSDA_DeptSet::IDC_SCORE;
constexpr int kRuleDeduct = RSDA_DeptSet::IDC_DEDUCT;

// Reads column 0 of every row from top to bottom. Comparing the whole list checks where the arrow
// stands and also that no other row kept one; a list without rows gives an empty result.
QStringList ArrowColumn(SkinListCtrl& list) {
    QStringList marks;
    for (int r = 0; r < list.GetItemCount(); ++r) marks << list.GetItemTextW(r, 0);
    return marks;
}

}  // namespace

TEST_F(CodeTableTest, DeptSetShowsTheArrowOnTheLastClickedDepartmentOnly) {
    auto* page = ShowPage<RSDA_DeptSet>(RSDA_DeptSet::kFunctionId);
    ASSERT_NE(page, nullptr);
    SkinListCtrl& depts = page->List(0);
    ASSERT_EQ(depts.GetItemCount(), 5);
    // Rows count from zero, so a click on row 1 puts the arrow in the second of the five entries.
    ClickRow(depts, 1);
    EXPECT_EQ(ArrowColumn(depts), (QStringList{"", "->", "", "", ""}));
    EXPECT_EQ(Text(*page, 1002), QStringLiteral("营业所"));
    EXPECT_EQ(Text(*page, 1015), QStringLiteral("窗口单位")) << "read from 部门备注";
    EXPECT_TRUE(Ticked(*page, 1022) && Ticked(*page, 1059) && Ticked(*page, 1064));
    ClickRow(depts, 3);
    EXPECT_EQ(ArrowColumn(depts), (QStringList{"", "", "", "->", ""}));
    // Row 1 had set this tick, so finding it clear shows that a click also takes ticks away and
    // does not just add the new row's.
    EXPECT_FALSE(Ticked(*page, 1059));
    // Beside the rows: the arrow goes and the record clears.
    ClickBelowRows(depts);
    EXPECT_EQ(ArrowColumn(depts), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(Text(*page, 1002), QString());
    // The rule list never shows one; a reload brings the rows back without it.
    ClickRow(page->List(1), 0);
    EXPECT_EQ(ArrowColumn(page->List(1)), (QStringList{"", "", "", ""}));
    // The click below the rows had removed the arrow, so a row is clicked again to give the reload
    // one to remove.
    ClickRow(depts, 2);
    Navigate(RSDA_DeptSet::kFunctionId);
    EXPECT_EQ(ArrowColumn(depts), (QStringList{"", "", "", "", ""}));
    EXPECT_FALSE(Ticked(*page, 1064)) << "cleared by the load";
}

TEST_F(CodeTableTest, DeptSetScoresShowTheirMagnitudeWithDeductionAndSaveSigned) {
    // Set before the page is shown, because showing it sends the load that this answers. The four
    // scores cover a negative, a positive, a zero and a text that is no number.
    client.Server().SetHandler(66824, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "细则ID", "细则分类", "细则名称", "分值", "标志", "备注"},
                                 {{"1", "1", "服务", "投诉", "-3.5", "有效", ""},
                                  {"2", "2", "服务", "表扬", "2", "有效", ""},
                                  {"3", "3", "纪律", "提醒", "0", "有效", ""},
                                  {"4", "4", "纪律", "未定", "abc", "有效", ""}}));
    });
    auto* page = ShowPage<RSDA_DeptSet>(RSDA_DeptSet::kFunctionId);
    ASSERT_NE(page, nullptr);
    // After the load the score reads "0", 扣分 clear.
    EXPECT_EQ(Text(*page, kRuleScore), QStringLiteral("0"));
    EXPECT_FALSE(Ticked(*page, kRuleDeduct));
    // Only a score above zero leaves the tick clear: -3.5 shows as 3.50 ticked and 2 as 2.00
    // unticked, while 0 and abc both show 0.00 ticked. Row 1 comes again at the end to show that
    // the tick from the zero rows does not stick.
    const struct {
        int row;
        const char* shown;
        bool deducted;
    } rows[] = {{0, "3.50", true}, {1, "2.00", false}, {2, "0.00", true}, {3, "0.00", true}, {1, "2.00", false}};
    for (const auto& r : rows) {
        ClickRow(page->List(1), r.row);
        EXPECT_EQ(Text(*page, kRuleScore), QString::fromUtf8(r.shown)) << r.row;
        EXPECT_EQ(Ticked(*page, kRuleDeduct), r.deducted) << r.row;
    }

    // Saves: the score "%.2f", negated while 扣分 is ticked; a zero never "-0.00".
    const struct {
        const char* score;
        bool deducted;
        const char* sent;
    } saves[] = {{"2.5", true, "-2.50"}, {"2.5", false, "2.50"}, {"", true, "0.00"}, {"", false, "0.00"}, {"0", true, "0.00"}};
    // Each pass fills every field anew, so no case depends on what the save and reload before it
    // left behind.
    for (const auto& s : saves) {
        Type(*page, 1016, "6");
        Type(*page, 1017, "服务");
        Type(*page, 1018, "新细则");
        Type(*page, kRuleScore, QString::fromUtf8(s.score));
        Tick(*page, kRuleDeduct, s.deducted);
        Tick(*page, 1113, false);
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, 1004);
        // This has to stop the test on failure, since the next check takes element 0.
        ASSERT_EQ(Params(mark, 66834).size(), 1);
        // Texts travel in single quotes, an empty one as '', while the score goes bare with its
        // sign.
        EXPECT_EQ(Params(mark, 66834)[0],
                  (QStringList{"6", "'服务'", "'新细则'", QString::fromUtf8(s.sent), "0", "''", "10001", "2"}))
            << s.score << " " << s.deducted;
        // The rule answer reloads the rules only.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66834, 66824}));
    }
}

TEST_F(CodeTableTest, DeptSetEditsRefuseWhatTheirNumbersCannotHold) {
    auto* page = ShowPage<RSDA_DeptSet>(RSDA_DeptSet::kFunctionId);
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        const char* typed;
        const char* kept;
    } cases[] = {
        {1001, "12.5", "125"},           // digits only
        {kRuleScore, "-12", "12"},        // no sign
        {kRuleScore, "1.234", "1.23"},    // two decimals
        {kRuleScore, "1.2.3", "1.23"},    // one point
    };
    // A refused character is dropped and the typing goes on: 12.5 becomes 125, not 12. In 1.2.3
    // the second point is lost and the 3 becomes the second decimal, giving 1.23; in 1.234 the 4
    // is one decimal too many.
    for (const auto& c : cases) {
        Type(*page, c.id, QString::fromUtf8(c.typed));
        EXPECT_EQ(Text(*page, c.id), QString::fromUtf8(c.kept)) << c.typed;
    }
    // The score edit in bold 宋体 16.
    const Font* font = page->GetDlgItem(kRuleScore)->GetFont();
    ASSERT_NE(font, nullptr);
    LOGFONT lf;
    ASSERT_TRUE(font->GetLogFont(&lf));
    EXPECT_EQ(lf.lfWeight, 700);
    // A LOGFONT height may be negative, which means character height instead of cell height, so
    // only the size is compared.
    EXPECT_EQ(std::abs(lf.lfHeight), 16);
}

TEST_F(CodeTableTest, DeptSetAnswersWithoutARowShowTheirOwnMessageOrNothing) {
    // Both saves are answered with the column names but no row, so there is no result, title or
    // text to read.
    for (uint32_t save : {61064u, 66834u}) {
        client.Server().SetHandler(save, [](const ParsedRequest&) { return DevReply::Of(Rows({"结果", "标题", "内容"}, {})); });
    }
    auto* page = ShowPage<RSDA_DeptSet>(RSDA_DeptSet::kFunctionId);
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        int button;
        uint32_t code;
        int boxes;
    } cases[] = {{1001, 1003, 61064, 1}, {1016, 1004, 66834, 0}};
    for (const auto& c : cases) {
        // The id alone is enough here for the save to go out; the other fields stay as the load
        // left them.
        Type(*page, c.id, "4");
        // A new hook for each pass starts its count at zero, so a box from the department save
        // cannot count for the rule save.
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*page, c.button);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code})) << "nothing reloaded";
        // Checked before Last() is used, which needs at least one box.
        ASSERT_EQ(boxes.Count(), c.boxes);
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误类型!"));
        }
    }
}
