// What the HR code-table pages send and show for their own fields: the save parameters with
// the extra fields in their places, required fields, long names, the mode, and the row
// clicks' tick words and order column.
#include "CodeTableFixture.h"

#include "MessageBoxHook.h"

#include <algorithm>
#include <tuple>

using namespace codes_test;

namespace {

// Text to put into one control before a save. It is kept as Unicode; the hidden-band path converts
// it to GBK itself, while the typing path passes it on as it is.
struct FieldInput {
    int control;
    QString text;
};

// 300 hanzi: 600 GBK bytes.
QString LongName() { return QString(300, QChar(0x540D)); }
// The expected text parameter for a name cut to that many hanzi. A hanzi takes two GBK bytes, so
// Quoted(24) stands for a 48-byte limit and Quoted(249) for 498 bytes; the quotes are not part of
// that count. LongName() has 600 bytes and so exceeds both limits.
QString Quoted(int hanzi) { return "'" + QString(hanzi, QChar(0x540D)) + "'"; }

}  // namespace

// Runs one save per case and compares the whole parameter list, so a field in the wrong place
// fails as surely as a wrong value. Expected lists end with the operator, 10001, and the mode: 1
// when the saved table already lists the ID, 2 when it does not. Type ID 4 gives mode 2 because
// the lookup stays within the type table, though the state list holds a 4.
TEST_F(CodeTableTest, CodePagesSendTheirExtraFieldsInTheirPlaces) {
    const struct {
        const char* what;
        int node;
        // Index into the page's own sheet, used both to find the table's flag fields and to start
        // a hidden band's save.
        int table;
        // Number fields send their leading number: "3abc" goes out as 3, "12a" as 12 and " 1 " as
        // 1, while "abc" or an empty level or order becomes 0. A required ID left blank stops the
        // save instead.
        std::vector<FieldInput> texts;
        std::vector<int> ticked;  // every other box of the table cleared
        int button;                // 0: a hidden band's save, started by the test
        uint32_t code;
        QStringList sent;          // empty: nothing sent
    } cases[] = {
        {"state: the work-history flag fourth", 61664, 0,
         {{1046, "5"}, {1058, "新状态"}, {1021, "备"}}, {1113, 1125}, 1006, 62024,
         {"5", "'新状态'", "1", "1", "'备'", "10001", "2"}},
        {"reward: level third, reward sixth", 61664, 1,
         {{1026, "3"}, {1030, "记大过"}, {1028, "3abc"}, {1029, ""}}, {1062}, 1007, 62044,
         {"3", "'记大过'", "3", "0", "''", "1", "10001", "1"}},
        {"reward: an empty level", 61664, 1,
         {{1026, "abc"}, {1030, "罚"}, {1028, ""}, {1029, ""}}, {1118}, 1007, 62044,
         {"0", "'罚'", "0", "1", "''", "0", "10001", "2"}},
        {"state: a name cut to 48 bytes", 61664, 0,
         {{1046, "9"}, {1058, LongName()}, {1021, ""}}, {}, 1006, 62024,
         {"9", Quoted(24), "0", "0", "''", "10001", "2"}},
        {"reward: a name cut to 48 bytes", 61664, 1,
         {{1026, "9"}, {1030, LongName()}, {1028, "1"}, {1029, ""}}, {}, 1007, 62044,
         {"9", Quoted(24), "1", "0", "''", "0", "10001", "2"}},
        {"type: 498 bytes, and mode 2 for an ID only the state list holds", 61664, 2,
         {{1057, "4"}, {1060, LongName()}, {1061, LongName()}}, {1120}, 1008, 66294,
         {"4", Quoted(249), "1", Quoted(249), "10001", "2"}},
        {"medium: 498 bytes", 61664, 3,
         {{1063, "1"}, {1093, LongName()}, {1094, ""}}, {}, 1009, 66298,
         {"1", Quoted(249), "0", "''", "10001", "1"}},
        {"position level: the order fifth", 61624, 0,
         {{1001, "4"}, {1002, "员级"}, {1015, ""}, {1020, "12a"}}, {1022}, 1003, 61684,
         {"4", "'员级'", "1", "''", "12", "10001", "2"}},
        {"position level: an empty order", 61624, 0,
         {{1001, "3"}, {1002, "股级"}, {1015, "x"}, {1020, ""}}, {}, 1003, 61684,
         {"3", "'股级'", "0", "'x'", "0", "10001", "1"}},
        {"position: a blank level ID", 61624, 1,
         {{1016, "1"}, {1017, "处长"}, {1018, "  "}, {1019, ""}}, {}, 0, 61704, {}},
        {"position: the level ID third", 61624, 1,
         {{1016, "7"}, {1017, "副处长"}, {1018, " 1 "}, {1019, ""}}, {1059}, 0, 61704,
         {"7", "'副处长'", "1", "1", "''", "10001", "2"}},
        {"education level: the order fifth", 61644, 0,
         {{1001, "5"}, {1002, "博士"}, {1015, ""}, {1021, ""}}, {}, 1003, 61804,
         {"5", "'博士'", "0", "''", "0", "10001", "2"}},
        {"degree: a blank level ID", 61644, 3,
         {{1019, "1"}, {1046, "学士"}, {1020, " "}, {1023, "2"}, {1058, ""}}, {}, 0, 61844, {}},
        {"degree: level and major after the name", 61644, 3,
         {{1019, "1"}, {1046, "学士"}, {1020, "2"}, {1023, "3x"}, {1058, ""}}, {1064}, 0, 61844,
         {"1", "'学士'", "2", "3", "1", "''", "10001", "2"}},
        {"title level: the order fifth", 61634, 0,
         {{1001, "2"}, {1002, "副高"}, {1015, ""}, {1029, "7"}}, {1022}, 1003, 61724,
         {"2", "'副高'", "1", "''", "7", "10001", "1"}},
        {"title: a blank category ID", 61634, 3,
         {{1046, "1"}, {1030, "工程师"}, {1058, "3"}, {1021, "  "}, {1026, "1"}, {1028, ""}}, {}, 0, 61784, {}},
        {"title: level, category, speciality after the name", 61634, 3,
         {{1046, "1"}, {1030, "工程师"}, {1058, "3"}, {1021, "1"}, {1026, "2"}, {1028, ""}}, {}, 0, 61784,
         {"1", "'工程师'", "3", "1", "2", "0", "''", "10001", "1"}},
        {"department: remark before the three flags", 61044, 0,
         {{1001, "3"}, {1002, "营业所"}, {1015, "窗口"}}, {1022, 1064}, 1003, 61064,
         {"3", "'营业所'", "'窗口'", "1", "0", "1", "10001", "1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CodeTablePage* page = ShowCodes(c.node);
        ASSERT_NE(page, nullptr);
        for (const FieldInput& f : c.texts) {
            // The controls of a hidden band are disabled and cannot take typed input, so their
            // text is set directly, in GBK.
            if (c.button) Type(*page, f.control, f.text);
            else page->SetDlgItemText(f.control, Gbk(f.text));
        }
        // Walks the sheet's flag fields rather than the case's list, so boxes the case does not
        // name are cleared explicitly and no tick from the page or an earlier case gets into the
        // parameters. With 1062 ticked, for example, 1118 is cleared and the reward save sends 0
        // for the valid flag and 1 for the reward.
        for (const CodeField& field : page->Sheet().tables[size_t(c.table)].fields) {
            if (field.kind != CodeField::Kind::Flag) continue;
            const bool on = std::find(c.ticked.begin(), c.ticked.end(), field.control) != c.ticked.end();
            page->GetDlgItemAs<Button>(field.control)->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
        }
        // The hook must exist before the save, whose answer opens a message box. A new one for
        // each case starts the count at zero.
        MessageBoxHook boxes;
        // Taken after the page is shown and filled, so the loads of the showing do not count as
        // requests of the save.
        const int mark = Mark();
        if (c.button) Click(*page, c.button);
        else page->SaveRecord(c.table);
        ASSERT_TRUE(WaitIdle());
        // Filtering by the save code leaves out the table reloads that follow a successful save.
        const QList<QStringList> sent = Params(mark, c.code);
        if (c.sent.isEmpty()) {
            // Checks requests of every code, so a refused save may not trigger a reload either.
            // The refusal is also silent: no message box appears.
            EXPECT_TRUE(RequestsSince(mark).isEmpty());
            EXPECT_EQ(boxes.Count(), 0);
        } else {
            // Must stop the test on failure, because the next line indexes the first request.
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0], c.sent);
        }
    }
}

// Feeds the lists chosen rows, clicks them and checks what reaches the controls. It covers the
// exact match of tick words, text shown unchanged, and a list that lacks a column the table's
// fields expect.
TEST_F(CodeTableTest, CodePagesRowClicksReadTheirTickWordsAndTheOrder) {
    // Tick words: 是 for the work history, 奖励 for the reward, 有效 for 应用; any other text,
    // an empty cell included, clears the box.
    const struct {
        int node;
        uint32_t load;
        QStringList titles;
        // Cells line up with the titles above. The word is compared whole: "奖励" ticks the box, but
        // "奖励 " with a trailing blank clears it.
        QStringList row;
        int box;
        bool ticked;
    } ticks[] = {
        {61664, 62014, {"id", "状态ID", "状态名称", "标志", "写进工作履历", "备注"}, {"2", "2", "调离", "有效", "是", ""}, 1125, true},
        {61664, 62014, {"id", "状态ID", "状态名称", "标志", "写进工作履历", "备注"}, {"2", "2", "调离", "有效", "否", ""}, 1125, false},
        {61664, 62014, {"id", "状态ID", "状态名称", "标志", "写进工作履历", "备注"}, {"2", "2", "调离", "有效", "", ""}, 1125, false},
        {61664, 62034, {"id", "奖惩ID", "奖惩名称", "奖惩等级", "奖与罚", "标志", "备注"}, {"1", "1", "先进", " 1", "奖励", "有效", ""}, 1062, true},
        {61664, 62034, {"id", "奖惩ID", "奖惩名称", "奖惩等级", "奖与罚", "标志", "备注"}, {"1", "1", "先进", " 1", "处罚", "有效", ""}, 1062, false},
        {61664, 62034, {"id", "奖惩ID", "奖惩名称", "奖惩等级", "奖与罚", "标志", "备注"}, {"1", "1", "先进", " 1", "奖励 ", "有效", ""}, 1062, false},
        {61044, 61054, {"id", "部门ID", "部门名称", "部门备注", "标志", "标签", "应用"}, {"3", "3", "营业所", "", "无效", "无效", "有效"}, 1064, true},
        {61044, 61054, {"id", "部门ID", "部门名称", "部门备注", "标志", "标签", "应用"}, {"3", "3", "营业所", "", "有效", "有效", "无"}, 1064, false},
    };
    for (const auto& t : ticks) {
        SCOPED_TRACE(testing::Message() << t.load << " " << t.row.join('|').toStdString());
        // Must be set before the page is shown, since the showing itself requests the list.
        // Capturing t by reference works because the array outlives the handler, which is removed
        // at the end of the pass.
        client.Server().SetHandler(t.load, [&t](const ParsedRequest&) { return DevReply::Of(Rows(t.titles, {t.row})); });
        CodeTablePage* page = ShowCodes(t.node);
        ASSERT_NE(page, nullptr);
        // Finds the table by its word, so the test does not depend on the table's position in the
        // sheet.
        const int table = page->FindTable(t.load == 61054 ? "部门" : t.load == 62014 ? "状态" : "奖惩");
        ClickRow(page->List(table), 0);
        EXPECT_EQ(Ticked(*page, t.box), t.ticked);
        // Gives the list its sample rows back, so a later case that overrides another table of the
        // same page does not inherit this row.
        client.Server().ClearHandler(t.load);
    }
    // The reward level is shown as sent, blanks and all.
    client.Server().SetHandler(62034, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "奖惩ID", "奖惩名称", "奖惩等级", "奖与罚", "标志", "备注"}, {{"1", "1", "先进", " 2级", "奖励", "有效", ""}}));
    });
    CodeTablePage* codes2 = ShowCodes(61664);
    ClickRow(codes2->List(1), 0);
    EXPECT_EQ(Text(*codes2, 1028), QStringLiteral(" 2级"));

    // A level list without "顺序": the record takes the cells, the controls stay as they were.
    for (const auto& [node, load, orderEdit] : {std::tuple{61624, 61674u, 1020}, std::tuple{61644, 61794u, 1021},
                                                std::tuple{61634, 61714u, 1029}}) {
        SCOPED_TRACE(node);
        client.Server().SetHandler(load, [](const ParsedRequest&) {
            // Five titles and no "顺序", although the level table has an order field.
            return DevReply::Of(Rows({"id", "等级ID", "等级名称", "标志", "备注"}, {{"1", "1", "甲级", "有效", "说明"}}));
        });
        CodeTablePage* page = ShowCodes(node);
        ASSERT_NE(page, nullptr);
        // Typed after the page is shown and before the click, so these values survive only if the
        // click leaves the controls alone.
        Type(*page, 1001, "9");
        Type(*page, orderEdit, "5");
        ClickRow(page->List(0), 0);
        EXPECT_EQ(Text(*page, 1001), QStringLiteral("9"));
        // Nothing was typed here, so an empty edit shows that the name cell did not reach the
        // control even though its own column is present.
        EXPECT_EQ(Text(*page, 1002), QString());
        EXPECT_EQ(Text(*page, orderEdit), QStringLiteral("5"));
        // Record and controls are filled in separate steps: the record already holds the name, in
        // GBK, while the edit is still empty.
        EXPECT_EQ(FromGbk(page->Field(1002)->text), QStringLiteral("甲级")) << "copied into the record";
        // With the column, the order comes last.
        client.Server().ClearHandler(load);
        // Showing the page again reloads the list from the sample data, now with the order column.
        // The page pointer from before is used afterwards, so the test relies on this showing
        // keeping the same page object.
        ShowCodes(node);
        // Row 1 is the second row, whose order is 2 in the sample data of all three level lists;
        // that differs from the 5 typed earlier, so a stale edit would fail.
        ClickRow(page->List(0), 1);
        EXPECT_EQ(Text(*page, orderEdit), QStringLiteral("2"));
    }
}
