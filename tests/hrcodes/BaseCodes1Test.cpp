// The personal code tables page (基本设置1) with its identity table, against the stand-in
// server's sample identities: the load, the row click by captions, the save's parameters and
// mode, and the answers.
#include "CodeTableFixture.h"

#include "MessageBoxHook.h"
#include "SkinDialog.h"

using namespace codes_test;
using testutil::U32;

namespace {

constexpr int kId = RSDA_BaseCodes1::IDC_IDENTITY_ID;
constexpr int kName = RSDA_BaseCodes1::IDC_IDENTITY_NAME;
constexpr int kRemark = RSDA_BaseCodes1::IDC_IDENTITY_REMARK;
constexpr int kValid = RSDA_BaseCodes1::IDC_IDENTITY_VALID;
constexpr int kSave = RSDA_BaseCodes1::IDC_IDENTITY_SAVE;
constexpr uint32_t kList = RSDA_BaseCodes1::MSG_IDENTITY_LIST;
// kSaveCode is the request number a save sends, while kSave above is the control ID of the button
// that starts it; the two are not interchangeable.
constexpr uint32_t kSaveCode = RSDA_BaseCodes1::MSG_IDENTITY_SAVE;

}  // namespace

TEST_F(CodeTableTest, BaseCodes1LoadsItsIdentitiesWithTheSimpleRequest) {
    ASSERT_NE(OpenModule(), nullptr);
    // The mark is taken after the module is open and before the page is shown, so the exact list
    // of codes below leaves out whatever opening the module sent.
    const int mark = Mark();
    ASSERT_NE(ShowBaseCodes(), nullptr);
    EXPECT_EQ(baseCodes->GetTemplateId(), 302);
    EXPECT_EQ(Text(*baseCodes, ModulePage::kHeadingId), QStringLiteral("系统设置->基本设置1"));
    EXPECT_EQ(Text(*baseCodes, kSave), QStringLiteral("保存身份"));
    EXPECT_EQ(Text(*baseCodes, kValid), QStringLiteral("有效："));
    // The identity table first, as the 24-byte simple request; the other five after it.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{kList, 61874, 61894, 61914, 61934, 62054}));
    // Six 32-bit words make the 24 bytes: the kind (1), the page's window handle, two zeros, the
    // request code and 10001, which a save sends again as its fifth parameter.
    EXPECT_EQ(RequestsSince(mark, kList)[0].block,
              U32(1) + U32(uint32_t(baseCodes->GetSafeHwnd())) + U32(0) + U32(0) + U32(kList) + U32(10001));
    // Rows are checked by position and item data: the fourth row (index 3) carries item data 4,
    // the value that the save tests compare with the typed ID.
    SkinListCtrl& list = baseCodes->List(0);
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.GetItemData(3), DWORD_PTR(4));
    EXPECT_EQ(FromGbk(list.GetItemText(3, 2)), QStringLiteral("临时工"));
    // Loading the list selects nothing into the record, so the three texts and the tick stay empty
    // until a row is clicked.
    for (int id : {kId, kName, kRemark}) EXPECT_EQ(Text(*baseCodes, id), QString());
    EXPECT_FALSE(Ticked(*baseCodes, kValid));
    // The list reaches the page's right margin.
    ASSERT_EQ(PageSizeAt(1000), QSize(1000, 1200));
    // The left edge of the heading serves as the page's margin, so on a page 1000 wide the list
    // has to end at 1000 minus that value.
    const Rect heading = SkinDialog::ChildRect(*baseCodes, ModulePage::kHeadingId);
    EXPECT_EQ(SkinDialog::ChildRect(*baseCodes, RSDA_BaseCodes1::IDC_IDENTITY_LIST).right, 1000 - heading.left);
}

TEST_F(CodeTableTest, BaseCodes1RowClickReadsTheCellsByTheirCaptions) {
    // Titles and row run in parallel, cell by cell. In the second case 在编 stands in column 1 and 9
    // under 排序; a copy by position would put 在编 into the ID, while a copy by caption still gives
    // 2, 工人 and 在编. The last three cases show that the tick needs the exact text 有效: a trailing
    // blank is enough to clear it.
    const struct {
        const char* what;
        QStringList titles;
        QStringList row;
        // Expected in the controls afterwards (id, name, remark, ticked) when the copy completes.
        bool complete;
        const char* id;
        const char* name;
        const char* remark;
        bool ticked;
    } cases[] = {
        {"as the server sends them", {"id", "身份ID", "身份名称", "标志", "备注"}, {"2", "2", "工人", "有效", "在编"},
         true, "2", "工人", "在编", true},
        {"in another order, among others", {"id", "备注", "排序", "标志", "身份名称", "身份ID"},
         {"2", "在编", "9", "有效", "工人", "2"}, true, "2", "工人", "在编", true},
        {"标志 other than 有效", {"id", "身份ID", "身份名称", "标志", "备注"}, {"2", "2", "工人", "无效", ""}, true,
         "2", "工人", "", false},
        {"标志 with a trailing blank", {"id", "身份ID", "身份名称", "标志", "备注"}, {"2", "2", "工人", "有效 ", ""},
         true, "2", "工人", "", false},
        {"标志 empty", {"id", "身份ID", "身份名称", "标志", "备注"}, {"2", "2", "工人", "", ""}, true, "2", "工人",
         "", false},
    };
    for (const auto& c : cases) {
        // The handler has to be set before the page is shown, because showing the page is what
        // requests the list.
        client.Server().SetHandler(kList, [&c](const ParsedRequest&) { return DevReply::Of(Rows(c.titles, {c.row})); });
        ASSERT_NE(ShowBaseCodes(), nullptr);
        // The box starts opposite to the expected result, so the click itself has to set or clear
        // it; a click that left the box alone would fail in each case.
        Tick(*baseCodes, kValid, !c.ticked);
        ClickRow(baseCodes->List(0), 0);
        EXPECT_EQ(Text(*baseCodes, kId), QString::fromUtf8(c.id)) << c.what;
        EXPECT_EQ(Text(*baseCodes, kName), QString::fromUtf8(c.name)) << c.what;
        EXPECT_EQ(Text(*baseCodes, kRemark), QString::fromUtf8(c.remark)) << c.what;
        EXPECT_EQ(Ticked(*baseCodes, kValid), c.ticked) << c.what;
    }
}

TEST_F(CodeTableTest, BaseCodes1RowClickStopsAtAMissingCaptionWithoutShowingIt) {
    // The list has no 备注 column, the last caption the copy looks for, so the fields before it are
    // already filled when the copy stops.
    client.Server().SetHandler(kList, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "身份ID", "身份名称", "标志"}, {{"2", "2", "工人", "有效"}}));
    });
    ASSERT_NE(ShowBaseCodes(), nullptr);
    // A typed remark marks the control: if the half-filled record were pushed to the page, this
    // text would be overwritten or emptied.
    Type(*baseCodes, kRemark, "typed");
    ClickRow(baseCodes->List(0), 0);
    // The fields before "备注" are in the record; the controls were not pushed.
    EXPECT_EQ(baseCodes->Field(kId)->text, QByteArray("2"));
    // The record holds text as GBK bytes, whereas Text() returns what the control shows as a
    // QString; comparing both tells record and control apart.
    EXPECT_EQ(baseCodes->Field(kName)->text, Gbk("工人"));
    EXPECT_EQ(baseCodes->Field(kValid)->flag, 1);
    EXPECT_EQ(Text(*baseCodes, kId), QString());
    EXPECT_EQ(Text(*baseCodes, kName), QString());
    EXPECT_FALSE(Ticked(*baseCodes, kValid));
    EXPECT_EQ(Text(*baseCodes, kRemark), QStringLiteral("typed"));

    // Without the first caption nothing is copied.
    client.Server().SetHandler(kList, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"id", "ID", "身份名称", "标志", "备注"}, {{"2", "2", "工人", "有效", ""}}));
    });
    ASSERT_NE(ShowBaseCodes(), nullptr);
    ClickRow(baseCodes->List(0), 0);
    // The record held 2 and 工人 from the first half, so empty fields also prove that the earlier
    // row does not linger. The name stays empty although its caption is there, since the copy
    // stops at the ID.
    EXPECT_EQ(baseCodes->Field(kId)->text, QByteArray());
    EXPECT_EQ(baseCodes->Field(kName)->text, QByteArray());
}

TEST_F(CodeTableTest, BaseCodes1AClickBesideTheRowsEmptiesTheFields) {
    ASSERT_NE(ShowBaseCodes(), nullptr);
    // The fields are filled from a row first and checked with ASSERT, otherwise finding them empty
    // after the next click would prove nothing.
    ClickRow(baseCodes->List(0), 2);
    ASSERT_EQ(Text(*baseCodes, kName), QStringLiteral("合同工"));
    ASSERT_EQ(Text(*baseCodes, kRemark), QStringLiteral("劳动合同"));
    const int mark = Mark();
    ClickBelowRows(baseCodes->List(0));
    for (int id : {kId, kName, kRemark}) EXPECT_EQ(Text(*baseCodes, id), QString()) << id;
    EXPECT_FALSE(Ticked(*baseCodes, kValid));
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
}

TEST_F(CodeTableTest, BaseCodes1SavesTheSixParametersWithTheIdsIntegerValueAndTheMode) {
    // The ID goes out as the leading integer of what was typed: " 12 " and "12abc" give 12, "abc"
    // gives 0. The mode is 1 when a listed row has that number as its item data and 2 when none
    // has: 3 among 1 to 4 gives 1, 12 gives 2. "abc" therefore gives 2 against 1 to 4 but 1
    // against 5, 0, 6, so 0 counts as an ordinary ID here.
    const struct {
        const char* typed;
        const char* id;
        const char* mode;
        QList<int> listed;  // item data of the list's rows
    } cases[] = {
        {" 12 ", "12", "2", {1, 2, 3, 4}},
        {"12abc", "12", "2", {1, 2, 3, 4}},
        {"3", "3", "1", {1, 2, 3, 4}},
        {"abc", "0", "2", {1, 2, 3, 4}},
        {"abc", "0", "1", {5, 0, 6}},  // a listed row whose item data is 0
        {"1", "1", "2", {}},           // an empty list
    };
    for (const auto& c : cases) {
        // Each case serves its own list, because the mode depends on the rows loaded at the time
        // of the save.
        ResultSetBuilder rows({"id", "身份ID", "身份名称", "标志", "备注"});
        for (int id : c.listed) rows.AddRow({QString::number(id), QString::number(id), "名", "有效", ""});
        client.Server().SetHandler(kList, [rows](const ParsedRequest&) { return DevReply::Of(rows); });
        ASSERT_NE(ShowBaseCodes(), nullptr);
        ASSERT_EQ(baseCodes->List(0).GetItemCount(), c.listed.size());
        Type(*baseCodes, kId, QString::fromUtf8(c.typed));
        Type(*baseCodes, kName, "干部");
        Type(*baseCodes, kRemark, "备注一");
        Tick(*baseCodes, kValid, true);
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*baseCodes, kSave);
        const QList<ParsedRequest> sent = RequestsSince(mark, kSaveCode);
        ASSERT_EQ(sent.size(), 1) << c.typed;
        EXPECT_EQ(sent[0].kind, 1u);
        EXPECT_EQ(sent[0].handle, uint32_t(baseCodes->GetSafeHwnd()));
        // In order: the ID as a bare number, the quoted name, the tick as 1, the quoted remark,
        // 10001 and the mode. Only the two texts carry quotes.
        EXPECT_EQ(Params(mark, kSaveCode)[0],
                  (QStringList{QString::fromUtf8(c.id), "'干部'", "1", "'备注一'", "10001", QString::fromUtf8(c.mode)}))
            << c.typed << " with " << c.listed.size() << " rows";
    }
}

TEST_F(CodeTableTest, BaseCodes1AnEmptyIdSendsNothingAndShowsNothing) {
    ASSERT_NE(ShowBaseCodes(), nullptr);
    for (const char* typed : {"", "   "}) {
        Type(*baseCodes, kId, QString::fromUtf8(typed));
        // A name is typed so that the empty ID alone can be what holds the save back.
        Type(*baseCodes, kName, "干部");
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*baseCodes, kSave);
        EXPECT_TRUE(RequestsSince(mark).isEmpty()) << "'" << typed << "'";
        EXPECT_EQ(boxes.Count(), 0);
        // The blanks are gone from the record.
        EXPECT_EQ(baseCodes->Field(kId)->text, QByteArray());
    }
}

TEST_F(CodeTableTest, BaseCodes1NamesAreCutToFortyEightBytesOnACharacterAndQuotedWithQuotesDoubled) {
    ASSERT_NE(ShowBaseCodes(), nullptr);
    // 47 bytes, then a two-byte character across byte 48: the cut keeps the 47.
    const QString name = QStringLiteral("O'Neil") + QString(41, QChar('x')) + QStringLiteral("中文");
    // Guards the test's own input: O'Neil (6 bytes), 41 x and two characters of two bytes make 51
    // bytes, so the name really exceeds the limit of 48.
    ASSERT_EQ(Gbk(name).left(48).size(), 48);
    Type(*baseCodes, kId, "9");
    Type(*baseCodes, kName, name);
    Type(*baseCodes, kRemark, "a'b");
    MessageBoxHook boxes;
    const int mark = Mark();
    Save(*baseCodes, kSave);
    const QList<ParsedRequest> sent = RequestsSince(mark, kSaveCode);
    ASSERT_EQ(sent.size(), 1);
    // The first two-byte character would fill bytes 48 and 49, so it is dropped whole rather than
    // split. The apostrophe inside the name is doubled and the outer quotes are added around the
    // result.
    EXPECT_EQ(sent[0].params[1], "'O''Neil" + QByteArray(41, 'x') + "'");
    EXPECT_EQ(sent[0].params[3], QByteArray("'a''b'"));
}

TEST_F(CodeTableTest, BaseCodes1AnswersAreShownAndReloadTheTable) {
    ASSERT_NE(ShowBaseCodes(), nullptr);
    // What counts is whether the answer has a row, not whether the save was accepted: a refusal
    // reloads too, and an answer without rows shows no box and reloads nothing. Cells absent from
    // a short row read as empty, so a single cell still brings up a box, with blank caption and
    // text.
    const struct {
        const char* what;
        const char* name;  // typed; the sample server refuses an empty one
        std::optional<ResultSetBuilder> answer;  // none: the sample server's
        QString title;
        QString text;
        bool reloads;
        int boxes;
    } cases[] = {
        {"accepted", "干部", std::nullopt, "提示", "  保存成功!", true, 1},
        {"refused", "", std::nullopt, "提示", "  身份名称不能为空!", true, 1},
        {"no row", "干部", Rows({"结果", "标题", "内容"}, {}), "", "", false, 0},
        {"a row of two cells", "干部", Rows({"结果", "标题"}, {{"1", "已保存"}}), "已保存", "", true, 1},
        {"a row of one cell", "干部", Rows({"结果"}, {{"1"}}), "", "", true, 1},
    };
    for (const auto& c : cases) {
        if (c.answer) {
            // The lambda captures its own copy of the answer, so the handler does not depend on
            // this block's scope.
            const ResultSetBuilder answer = *c.answer;
            client.Server().SetHandler(kSaveCode, [answer](const ParsedRequest&) { return DevReply::Of(answer); });
        } else {
            // Removing the handler lets the sample server answer again, whichever case ran before.
            client.Server().ClearHandler(kSaveCode);
        }
        // ID and name are typed afresh in each round, since a reload in the round before may have
        // emptied them.
        Type(*baseCodes, kId, "2");
        Type(*baseCodes, kName, QString::fromUtf8(c.name));
        MessageBoxHook boxes;
        const int mark = Mark();
        Save(*baseCodes, kSave);
        // A reload runs the whole chain from the identity table on.
        EXPECT_EQ(CodesSince(mark), c.reloads ? (QList<uint32_t>{kSaveCode, kList, 61874, 61894, 61914, 61934, 62054})
                                              : (QList<uint32_t>{kSaveCode}))
            << c.what;
        // This has to be an ASSERT: the box count must be right before Last() is read below.
        ASSERT_EQ(boxes.Count(), c.boxes) << c.what;
        if (c.boxes) {
            EXPECT_EQ(boxes.Last().Caption(), c.title) << c.what;
            EXPECT_EQ(boxes.Last().Text(), c.text) << c.what;
        }
        // After a reload the fields are empty, but for what a refusal did not take; without one
        // they keep what was typed.
        const bool taken = c.reloads && QString::fromUtf8(c.what) != QStringLiteral("refused");
        EXPECT_EQ(Text(*baseCodes, kId), taken ? QString() : QStringLiteral("2")) << c.what;
    }
}

TEST_F(CodeTableTest, BaseCodes1AHeaderClickSortsTheListAndSendsNothing) {
    ASSERT_NE(ShowBaseCodes(), nullptr);
    SkinListCtrl& list = baseCodes->List(0);
    // Reads the item data from the top row down, which gives the displayed order independently of
    // the cell texts.
    auto order = [&] {
        QList<int> ids;
        for (int row = 0; row < list.GetItemCount(); ++row) ids << int(list.GetItemData(row));
        return ids;
    };
    ASSERT_EQ(order(), (QList<int>{1, 2, 3, 4}));
    const int mark = Mark();
    ClickHeader(list, 1);
    const QList<int> first = order();
    ClickHeader(list, 1);
    const QList<int> second = order();
    // One click sorts one way, the next the other.
    EXPECT_TRUE((first == QList<int>{1, 2, 3, 4} && second == QList<int>{4, 3, 2, 1}) ||
                (first == QList<int>{4, 3, 2, 1} && second == QList<int>{1, 2, 3, 4}));
    // Sorting works on the rows already loaded, so neither click may cause a request.
    EXPECT_TRUE(RequestsSince(mark).isEmpty());
    // A row keeps its cells with its item data.
    for (int row = 0; row < list.GetItemCount(); ++row) {
        // In the sample identities the 身份ID in column 1 equals the item data, so a sort that moved
        // the cells without the data, or the reverse, would show up here.
        EXPECT_EQ(list.GetItemText(row, 1), QByteArray::number(int(list.GetItemData(row))));
    }
}
