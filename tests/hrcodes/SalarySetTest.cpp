// The salary settings page (系统设置->薪酬设置) against the sample data: its chain, the signed
// rule amounts, the saves and what their answers reload, and the two 修改 buttons that open
// the standard editor.
#include "CodeTableFixture.h"

#include "MessageBoxHook.h"
#include "RSDA_SalaryStdEdit.h"

using namespace codes_test;

namespace {

constexpr int kSalaryRuleAmount = RSDA_SalarySet::IDC_RULE_AMOUNT;
constexpr int kSalaryDeduct = RSDA_SalarySet::IDC_DEDUCT;

}  // namespace

TEST_F(CodeTableTest, SalarySetLoadsItsChainWithoutTheBaseStandards) {
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    auto* page = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), 305);
    EXPECT_EQ(Text(*page, ModulePage::kHeadingId), QStringLiteral("系统设置->薪酬设置"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{62534, 62554, 63754, 66524}));
    for (const ParsedRequest& r : RequestsSince(mark)) EXPECT_EQ(r.form, ParsedRequest::Form::Simple) << r.code;
    EXPECT_EQ(page->List(RSDA_SalarySet::kStandards).GetItemCount(), 2);
    EXPECT_EQ(page->List(RSDA_SalarySet::kBaseStandards).GetItemCount(), 0);
    // The first data column of the component and item lists comes up 200 pixels wide.
    for (int table : {RSDA_SalarySet::kComponents, RSDA_SalarySet::kItems}) {
        EXPECT_EQ(page->List(table).GetColumnWidth(1), 200) << table;
    }
    EXPECT_NE(page->List(RSDA_SalarySet::kRules).GetColumnWidth(1), 200);
    // Both amounts read "0.00" after the load; 扣款 is clear.
    EXPECT_EQ(Text(*page, RSDA_SalarySet::IDC_ITEM_AMOUNT), QStringLiteral("0.00"));
    EXPECT_EQ(Text(*page, kSalaryRuleAmount), QStringLiteral("0.00"));
    EXPECT_FALSE(Ticked(*page, kSalaryDeduct));
    // The base band: hidden, its list and button disabled.
    for (int id : {RSDA_SalarySet::IDC_BASE_LIST, RSDA_SalarySet::IDC_MODIFY_BASE}) {
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(page->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    // A click on a standard copies nothing (the list has no record) and sends nothing.
    const int from = Mark();
    ClickRow(page->List(RSDA_SalarySet::kStandards), 0);
    EXPECT_FALSE(SentSince(from));
}

TEST_F(CodeTableTest, SalarySetSavesItsItemsAndSignedRules) {
    auto* page = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;

    // A component: its answer reloads all four visible lists.
    Type(*page, 1001, "4");
    Type(*page, 1002, "工龄津贴");
    int mark = Mark();
    Save(*page, 1003);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{62544, 62534, 62554, 63754, 66524}));
    EXPECT_EQ(Params(mark, 62544), (QList<QStringList>{{"4", "'工龄津贴'", "0", "''", "10001", "2"}}));

    // A salary item: the amount as shown; without a component ID nothing goes.
    ClickRow(page->List(RSDA_SalarySet::kItems), 0);
    EXPECT_EQ(Text(*page, RSDA_SalarySet::IDC_ITEM_AMOUNT), QStringLiteral("1200.00"));
    mark = Mark();
    Save(*page, 1004);
    EXPECT_EQ(Params(mark, 62564), (QList<QStringList>{{"11", "1", "'岗位工资'", "1200.00", "1", "''", "10001", "1"}}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{62564, 62554, 63754, 66524}));
    Type(*page, 1016, "13");
    Type(*page, 1017, " ");
    const int before = boxes.Count();
    mark = Mark();
    Click(*page, 1004);
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(boxes.Count(), before);

    // A rule with 扣款 and 12.5 goes out as -12.50; its answer reloads the rules only.
    Type(*page, 1023, "4");
    Type(*page, 1046, "考勤");
    Type(*page, 1058, "旷工");
    Type(*page, kSalaryRuleAmount, "12.5");
    Tick(*page, kSalaryDeduct, true);
    mark = Mark();
    Save(*page, 1006);
    EXPECT_EQ(Params(mark, 66534), (QList<QStringList>{{"4", "'考勤'", "'旷工'", "-12.50", "0", "''", "10001", "2"}}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{66534, 66524}));

    // The server returns -12.50: the row selects with 扣款 ticked and 12.50; a zero ticks it.
    client.Server().SetHandler(66524, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "细则ID", "细则分类", "细则名称", "标志", "备注", "金额"},
                                 {{"4", "4", "考勤", "旷工", "有效", "", "-12.50"},
                                  {"5", "5", "考勤", "提醒", "有效", "", "0"},
                                  {"6", "6", "考勤", "全勤", "有效", "", "100"}}));
    });
    Navigate(RSDA_SalarySet::kFunctionId);
    const struct {
        int row;
        const char* shown;
        bool deducted;
    } rows[] = {{0, "12.50", true}, {1, "0.00", true}, {2, "100.00", false}};
    for (const auto& r : rows) {
        ClickRow(page->List(RSDA_SalarySet::kRules), r.row);
        EXPECT_EQ(Text(*page, kSalaryRuleAmount), QString::fromUtf8(r.shown)) << r.row;
        EXPECT_EQ(Ticked(*page, kSalaryDeduct), r.deducted) << r.row;
    }
}

TEST_F(CodeTableTest, SalarySetModifyOpensTheEditorAndAlwaysReloadsTheStandards) {
    auto* page = ShowPage<RSDA_SalarySet>(RSDA_SalarySet::kFunctionId);
    ASSERT_NE(page, nullptr);
    struct Seen {
        QString title;
        QString name;
        bool nameEnabled = false;
        RSDA_SalaryStdEdit::Codes codes;
        QString message;
    };
    QList<Seen> seen;
    // Each editor is looked at once its grid is loaded, then closed.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto* editor = dynamic_cast<RSDA_SalaryStdEdit*>(&d);
        ASSERT_NE(editor, nullptr);
        ASSERT_TRUE(testutil::WaitUntil([editor] { return !editor->Waiting(); }));
        Seen s;
        s.title = FromGbk(editor->m_title);
        s.name = editor->GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->GetWindowTextW();
        s.nameEnabled = editor->GetDlgItem(RSDA_SalaryStdEdit::IDC_NAME)->IsWindowEnabled();
        s.codes = editor->m_codes;
        if (s.name.isEmpty()) {
            MessageBoxHook boxes;
            editor->SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_SalaryStdEdit::IDC_ADD, BN_CLICKED), 0);
            if (boxes.Count() == 1) s.message = boxes.Last().Text();
        }
        seen << s;
        editor->SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_SalaryStdEdit::IDC_CLOSE, BN_CLICKED), 0);
    });

    // Without a selection: a new standard, '' as the load's name.
    int mark = Mark();
    Click(*page, RSDA_SalarySet::IDC_MODIFY_STD);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].title, QStringLiteral("修改薪酬标准"));
    EXPECT_EQ(seen[0].name, QString());
    EXPECT_TRUE(seen[0].nameEnabled);
    EXPECT_EQ(seen[0].message, QStringLiteral("  请输入名称."));
    EXPECT_EQ(seen[0].codes.addItem, 63774u);
    EXPECT_EQ(seen[0].codes.saveRow, 63904u);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63814, 63824, 63754, 66524}));
    EXPECT_EQ(Params(mark, 63824), (QList<QStringList>{{"''"}}));
    EXPECT_EQ(RequestsSince(mark, 63814)[0].kind, 2u);

    // With a standard selected: its name, disabled.
    ClickRow(page->List(RSDA_SalarySet::kStandards), 1);
    mark = Mark();
    Click(*page, RSDA_SalarySet::IDC_MODIFY_STD);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[1].name, QStringLiteral("工勤岗标准"));
    EXPECT_FALSE(seen[1].nameEnabled);
    EXPECT_EQ(Params(mark, 63824), (QList<QStringList>{{"'工勤岗标准'"}}));
    EXPECT_EQ(CodesSince(mark).mid(2), (QList<uint32_t>{63754, 66524}));

    // A standards list without "标准名称" opens nothing and reloads nothing.
    client.Server().SetHandler(63754, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "名称", "备注"}, {{"1", "管理岗标准", ""}}));
    });
    Navigate(RSDA_SalarySet::kFunctionId);
    ClickRow(page->List(RSDA_SalarySet::kStandards), 0);
    mark = Mark();
    Click(*page, RSDA_SalarySet::IDC_MODIFY_STD);
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(seen.size(), 2);

    // The hidden base band, its command sent by the test: its own codes, then 63784.
    client.Server().SetHandler(63784, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "基数名称", "备注"}, {{"7", "基数甲", "说明"}}));
    });
    client.Server().SetHandler(63834, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "薪酬名称", "金额", "运算符", "运算数"}, {}));
    });
    page->LoadTable(RSDA_SalarySet::kBaseStandards);
    ASSERT_TRUE(WaitIdle());
    page->List(RSDA_SalarySet::kBaseStandards).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    mark = Mark();
    page->SendMessage(WM_COMMAND, MAKEWPARAM(RSDA_SalarySet::IDC_MODIFY_BASE, BN_CLICKED), 0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(seen.size(), 3);
    EXPECT_EQ(seen[2].title, QStringLiteral("修改基数标准"));
    EXPECT_EQ(seen[2].name, QStringLiteral("基数甲"));
    EXPECT_EQ(seen[2].codes.addItem, 63794u);
    EXPECT_EQ(seen[2].codes.removeItem, 63799u);
    EXPECT_EQ(seen[2].codes.saveRow, 63914u);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{63814, 63834, 63784}));
    EXPECT_EQ(Params(mark, 63834), (QList<QStringList>{{"'基数甲'"}}));
}
