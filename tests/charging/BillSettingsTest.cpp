// The two settings pages of the invoice stock: 票据类型 and 票据代码. A row click moves the ">"
// sign and copies the row by the columns' titles; 保存 sends the fields byte for byte; the
// outcome row is shown and the table read again.
#include "BillFixture.h"

using namespace bill_test;

namespace {

// The titles the types page copies by, in another order than the sample's, and one row a type.
ResultSetBuilder TypeTable(const QList<QStringList>& rows,
                           const QStringList& titles = {"id", "顺序号", "标志", "增值税类", "票据类型", "类型ID"}) {
    // Cells are matched to titles by position, so a caller that passes its own titles must give
    // its rows in that same order. With the default titles the type's name is in column 4, which
    // the flag test relies on.
    ResultSetBuilder t(titles);
    for (const QStringList& r : rows) t.AddRow(r);
    return t;
}

// Returns column 0 of the whole list from top to bottom. Comparing all rows at once shows both
// that the sign has reached the clicked row and that it has left the row that had it before.
QStringList Signs(ListCtrl& list) {
    QStringList out;
    for (int row = 0; row < list.GetItemCount(); ++row) out << FromGbk(list.GetItemText(row, 0));
    return out;
}

}  // namespace

// --- 票据类型 ------------------------------------------------------------------------------

TEST_F(BillTest, TypeRowClickMovesTheSignAndCopiesTheRow) {
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    SkinListCtrl& list = page->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    // No row is marked until the first click: opening the page fills the list but chooses nothing.
    EXPECT_EQ(Signs(list), (QStringList{"", "", ""}));

    ClickRow(list, 1);
    EXPECT_EQ(Signs(list), (QStringList{"", ">", ""}));
    EXPECT_EQ(Text(*page, 1001), "2");
    EXPECT_EQ(Text(*page, 1002), QStringLiteral("增值税专用发票"));
    EXPECT_TRUE(Checked(*page, 1022));
    EXPECT_TRUE(Checked(*page, 1059));
    EXPECT_EQ(Text(*page, 1015), "2");
    EXPECT_EQ(page->CurrentRow(), 1);

    ClickRow(list, 2);  // 收据: 否, 无效
    EXPECT_EQ(Signs(list), (QStringList{"", "", ">"}));
    EXPECT_EQ(Text(*page, 1002), QStringLiteral("收据"));
    EXPECT_FALSE(Checked(*page, 1022));
    EXPECT_FALSE(Checked(*page, 1059));

    // A click outside any row: the sign goes, the fields are emptied.
    ClickBelowRows(list);
    // A click below the rows counts as choosing none. The fields must not keep the last row's
    // values, or a save could go out for a type that no longer looks chosen.
    EXPECT_EQ(Signs(list), (QStringList{"", "", ""}));
    for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
    EXPECT_FALSE(Checked(*page, 1022));
    EXPECT_FALSE(Checked(*page, 1059));
}

// A tick is set only when the cell equals 有效 or 是 exactly. A trailing blank or an added character,
// as in 有效的, leaves it clear. The first row sets both ticks, so the second also shows that a click
// takes away a tick left by the row before.
TEST_F(BillTest, TypeFlagsAreSetOnlyByTheExactWords) {
    Answer(Bill_TypeSet::MSG_BILL_TYPE_TABLE, TypeTable({
                                                  {"1", "1", "有效", "是", "甲", "1"},
                                                  {"2", "2", "有效 ", "是 ", "乙", "2"},
                                                  {"3", "3", "无效", "否", "丙", "3"},
                                                  {"4", "4", "", "", "丁", "4"},
                                                  {"5", "5", "有效的", "是的", "戊", "5"},
                                              }));
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    // One list serves both ticks, as each row's two words are alike: both exact in the first row,
    // neither in the others.
    const bool expected[] = {true, false, false, false, false};
    for (int row = 0; row < 5; ++row) {
        ClickRow(page->List(), row);
        // The name is compared with column 4 of this reordered table, which holds only if the page
        // finds the column by its title and not by a fixed place.
        EXPECT_EQ(Text(*page, 1002), Cell(page->List(), row, 4)) << row;
        EXPECT_EQ(Checked(*page, 1022), expected[row]) << row;
        EXPECT_EQ(Checked(*page, 1059), expected[row]) << row;
    }
}

// One missing title stops the whole copy: the id, the name and both flags have their columns here
// and are still not copied. The code page behaves differently, as its combo moves before the copy
// stops.
TEST_F(BillTest, ATypeTableWithoutTheOrderColumnLeavesTheControls) {
    Answer(Bill_TypeSet::MSG_BILL_TYPE_TABLE,
           TypeTable({{"7", "有效", "是", "专票", "7"}}, {"id", "标志", "增值税类", "票据类型", "类型ID"}));
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    ClickRow(page->List(), 0);
    EXPECT_EQ(Signs(page->List()), QStringList{">"}) << "the sign moves all the same";
    for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), QString()) << id;
    EXPECT_FALSE(Checked(*page, 1022));
    EXPECT_FALSE(Checked(*page, 1059));
}

// The last parameter tells the server what to do: 1 when the trimmed id is in the list shown, 2
// when it is not. The sample lists types 1 to 3, so "  3 " gives 1 while 4, 5 and 9 give 2. An
// empty order goes out as 0. The long name has 30 characters, or 60 bytes in GBK, and must end
// after 24 whole characters.
TEST_F(BillTest, SavingATypeSendsSixParameters) {
    const QByteArray long48 = Gbk("一二三四五六七八九十一二三四五六七八九十一二三四");  // 24 characters, 48 bytes
    const struct {
        const char* name;
        QString id;  // as in the edit (blanks pasted)
        const char* typeName;
        bool vat;
        bool valid;
        QString order;
        QList<QByteArray> params;  // empty: nothing goes
    } cases[] = {
        {"a listed id saves that type", "2", "增值税专用发票", true, true, "2",
         {"2", Gbk("'增值税专用发票'"), "1", "1", "2", "1"}},
        {"an unlisted id adds one", "9", "定额发票", false, true, "", {"9", Gbk("'定额发票'"), "0", "1", "0", "2"}},
        {"blanks round the id are dropped", "  3 ", "收据", false, false, "12", {"3", Gbk("'收据'"), "0", "0", "12", "1"}},
        {"blanks only: nothing", "   ", "收据", false, false, "1", {}},
        {"an empty id: nothing", "", "收据", false, false, "1", {}},
        {"a quote is doubled", "4", "O'Neil", false, false, "1", {"4", "'O''Neil'", "0", "0", "1", "2"}},
        {"a name cut to 48 bytes", "5", "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十", false, false, "1",
         {"5", "'" + long48 + "'", "0", "0", "1", "2"}},
    };
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        // The id is set directly so that its blanks are in the edit when the button is pressed;
        // the name goes through Type, as from the keyboard.
        page->SetDlgItemText(1001, Gbk(c.id));
        Type(*page, 1002, QString::fromUtf8(c.typeName));
        SetChecked(*page, 1022, c.vat);
        SetChecked(*page, 1059, c.valid);
        page->SetDlgItemText(1015, Gbk(c.order));
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1008);
        const QList<ParsedRequest> sent = RequestsSince(mark, Bill_TypeSet::MSG_BILL_TYPE_SAVE);
        if (c.params.isEmpty()) {
            // Checked without a message code, so a stray reload would fail as well as a save. An
            // id that is empty once trimmed is dropped silently, with no message to the clerk.
            EXPECT_TRUE(RequestsSince(mark).isEmpty()) << c.name;
            EXPECT_EQ(boxes.Count(), 0) << c.name;
            continue;
        }
        // Stops here if the count is wrong, since the checks below read the first element.
        ASSERT_EQ(sent.size(), 1) << c.name;
        EXPECT_EQ(sent[0].kind, 1u);
        EXPECT_EQ(sent[0].handle, uint32_t(page->GetSafeHwnd()));
        EXPECT_EQ(sent[0].params, c.params) << c.name;
    }
}

// Id 1 is in the sample's table but is sent with 2 here: whether a type is new is judged by the
// rows in the page's list and not by the number itself.
TEST_F(BillTest, AnEmptyTypeListSavesEveryIdAsNew) {
    // Prepared before the page opens, because the page reads its table while it is being shown.
    Answer(Bill_TypeSet::MSG_BILL_TYPE_TABLE, TypeTable({}));
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List().GetItemCount(), 0);
    Type(*page, 1001, "1");
    const ParsedRequest save = PressFor(*page, 1008, Bill_TypeSet::MSG_BILL_TYPE_SAVE);
    // The size is checked first, because the flag is then read by its index.
    ASSERT_EQ(save.params.size(), 6);
    EXPECT_EQ(save.params[5], QByteArray("2"));
}

// Only the presence of a row counts on this page. Results 1, 0 and -1 all give the message and the
// reload, so a refused save empties the fields too, whereas a refused run or work order keeps
// them.
TEST_F(BillTest, EveryTypeOutcomeIsShownAndTheTableReadAgain) {
    const struct {
        int result;
        int rows;
    } cases[] = {{1, 1}, {0, 1}, {-1, 1}, {1, 0}};
    auto* page = Show<Bill_TypeSet>(kTypeSet);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        Answer(Bill_TypeSet::MSG_BILL_TYPE_SAVE, OutcomeTable(c.result, "  类型已保存!", c.rows));
        // The click fills the fields again in each round. The reload has just emptied them, and a
        // save with an empty id would send nothing.
        ClickRow(page->List(), 0);
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1008);
        if (c.rows == 0) {
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_EQ(CodesSince(mark), QList<uint32_t>{Bill_TypeSet::MSG_BILL_TYPE_SAVE}) << "no reload";
            // The id 1 was copied from the first row by the click; with no reload nothing has
            // emptied it.
            EXPECT_EQ(Text(*page, 1001), "1") << "the fields stay";
            continue;
        }
        ASSERT_EQ(boxes.Count(), 1) << c.result;
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  类型已保存!"));
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_TypeSet::MSG_BILL_TYPE_SAVE, Bill_TypeSet::MSG_BILL_TYPE_TABLE}))
            << c.result;
        EXPECT_EQ(Text(*page, 1001), QString()) << "the reload empties the fields";
    }
}

// --- 票据代码 ------------------------------------------------------------------------------

TEST_F(BillTest, CodeRowClickCopiesTheRowAndPicksTheType) {
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->List().GetItemCount(), 3);
    ASSERT_EQ(page->TypeCombo().GetCount(), 3);
    ClickRow(page->List(), 1);
    EXPECT_EQ(Signs(page->List()), (QStringList{"", ">", ""}));
    EXPECT_EQ(Text(*page, 1001), "12");
    EXPECT_EQ(Text(*page, 1002), "133011960202");
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 1);
    EXPECT_EQ(Text(*page, 1015), QStringLiteral("增值税专用发票"));
    EXPECT_EQ(Text(*page, 1016), "8");
    EXPECT_TRUE(Checked(*page, 1022));
    ClickRow(page->List(), 2);  // 收据, 无效
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 2);
    EXPECT_FALSE(Checked(*page, 1022));

    ClickBelowRows(page->List());
    EXPECT_EQ(Signs(page->List()), (QStringList{"", "", ""}));
    // The edits are emptied but the combo has no empty choice to return to and stays on the last
    // row's type, so a new code entered next starts with that type unless another is picked.
    for (int id : {1001, 1002, 1015, 1016}) EXPECT_EQ(Text(*page, id), QString()) << id;
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 2) << "the combo keeps its choice";
}

// The search for a row's type runs through all items and the last match wins: of items 1 and 2,
// both with id 2, item 2 is chosen.
TEST_F(BillTest, ACodesTypeSelectsTheLastMatchOrKeepsTheChoice) {
    // Two types share id 2; a code of type 9 matches none.
    ResultSetBuilder types(QStringList{"id", "名称"});
    types.AddRow({"1", "普通发票"}).AddRow({"2", "专用甲"}).AddRow({"2", "专用乙"});
    // Both tables have to be answered before the page opens: 7045 fills the type combo and the
    // code table fills the list.
    Answer(7045, types);
    ResultSetBuilder codes(QStringList{"id", "代码ID", "票据代码", "票据类型ID", "描述", "位数", "标志"});
    codes.AddRow({"21", "21", "A21", "2", "两个匹配", "8", "有效"}).AddRow({"22", "22", "A22", "9", "无匹配", "6", "有效"});
    Answer(Bill_CodeSet::MSG_BILL_CODE_TABLE, codes);
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    ClickRow(page->List(), 0);
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 2) << "the last item of id 2";
    ClickRow(page->List(), 1);
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 2) << "no match keeps the choice";
    EXPECT_EQ(Text(*page, 1002), "A22");
    // And that is what a save sends.
    EXPECT_EQ(PressFor(*page, 1003, Bill_CodeSet::MSG_BILL_CODE_SAVE).params.value(2), QByteArray("2"));
}

TEST_F(BillTest, ACodeTableMissingAColumnStopsTheCopyThere) {
    // Without 描述 the copy stops after the type: the combo has moved, the edits have not.
    ResultSetBuilder codes(QStringList{"id", "代码ID", "票据代码", "票据类型ID", "位数", "标志"});
    // Type 3 is the third item of the combo, so a copy that gets as far as the type moves the
    // choice from 0 to 2.
    codes.AddRow({"31", "31", "B31", "3", "8", "有效"});
    Answer(Bill_CodeSet::MSG_BILL_CODE_TABLE, codes);
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    // Fixes the starting choice, without which the move to item 2 below would prove nothing.
    ASSERT_EQ(page->TypeCombo().GetCurSel(), 0);
    ClickRow(page->List(), 0);
    EXPECT_EQ(page->TypeCombo().GetCurSel(), 2);
    // The id and the code have their columns and still stay empty: no edit is filled unless the
    // description is found too. After such a click the combo no longer fits the empty edits.
    for (int id : {1001, 1002, 1015, 1016}) EXPECT_EQ(Text(*page, id), QString()) << id;
    EXPECT_FALSE(Checked(*page, 1022));
}

// The order is id, code, type id, description, digits, valid, 10001 and the flag, 1 for a listed
// id and 2 for a new one. Code and description are quoted, with quotes inside doubled: X'Y becomes
// 'X''Y'. The type is the id behind the item, so item 2 gives 3, and empty digits give 0.
TEST_F(BillTest, SavingACodeSendsEightParameters) {
    const struct {
        const char* name;
        QString id;
        const char* code;
        int typeItem;
        const char* description;
        QString digits;
        bool valid;
        QList<QByteArray> params;
    } cases[] = {
        {"a listed code", "11", "133011960201", 0, "水费", "8", true,
         {"11", "'133011960201'", "1", Gbk("'水费'"), "8", "1", "10001", "1"}},
        {"a new code, no digits", "40", "X'Y", 2, "", "", false, {"40", "'X''Y'", "3", "''", "0", "0", "10001", "2"}},
        {"blanks only", "  ", "A", 0, "", "", false, {}},
    };
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    for (const auto& c : cases) {
        page->SetDlgItemText(1001, Gbk(c.id));
        Type(*page, 1002, QString::fromUtf8(c.code));
        Choose(page->TypeCombo(), c.typeItem);
        Type(*page, 1015, QString::fromUtf8(c.description));
        page->SetDlgItemText(1016, Gbk(c.digits));
        SetChecked(*page, 1022, c.valid);
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1003);
        if (c.params.isEmpty()) {
            // As on the types page, an id of blanks only stops the save before any request is
            // made.
            EXPECT_TRUE(RequestsSince(mark).isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(OnlyRequest(mark, Bill_CodeSet::MSG_BILL_CODE_SAVE).params, c.params) << c.name;
    }
}

// An empty type combo does not hold the save back: the type goes out as -1, and 50 is flagged 2
// because the list has no such id.
TEST_F(BillTest, WithoutInvoiceTypesACodeIsSavedWithTypeMinusOne) {
    Answer(7045, ResultSetBuilder(QStringList{"id", "名称"}));
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->TypeCombo().GetCount(), 0);
    Type(*page, 1001, "50");
    const ParsedRequest save = PressFor(*page, 1003, Bill_CodeSet::MSG_BILL_CODE_SAVE);
    EXPECT_EQ(save.params.value(2), QByteArray("-1"));
    EXPECT_EQ(save.params.value(7), QByteArray("2"));
}

TEST_F(BillTest, EveryCodeOutcomeIsShownAndTheTableReadAgain) {
    auto* page = Show<Bill_CodeSet>(kCodeSet);
    ASSERT_NE(page, nullptr);
    for (int result : {1, 0, -1}) {
        Answer(Bill_CodeSet::MSG_BILL_CODE_SAVE, OutcomeTable(result, "  代码已处理!"));
        // Refills the fields that the previous round's reload emptied; without an id the press
        // would send nothing and no message would appear.
        ClickRow(page->List(), 0);
        const int mark = Mark();
        MessageBoxHook boxes;
        Press(*page, 1003);
        ASSERT_EQ(boxes.Count(), 1) << result;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  代码已处理!"));
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{Bill_CodeSet::MSG_BILL_CODE_SAVE, Bill_CodeSet::MSG_BILL_CODE_TABLE}));
        // Holds for all three results: the table is read again after a refusal too, and what was
        // entered is lost with it.
        EXPECT_EQ(Text(*page, 1001), QString());
    }
    // No row: nothing shown, nothing reloaded, the fields stay.
    ClickRow(page->List(), 0);
    ExpectAnswerWithoutRowIgnored(*page, 1003, Bill_CodeSet::MSG_BILL_CODE_SAVE);
    EXPECT_EQ(Text(*page, 1001), "11");
}
