// The final accounts (step 100) and its editor: the material list and its exact total, the
// actions, and the editor's budget rows saved as final-account rows.
#include "ConnectionFixture.h"

#include "Clock.h"

using namespace connection_test;

namespace {

using FA = YKBZ_FinalAccounts;
using ME = YKBZ_MaterialEdit;

// The last column is the one that is added up. It is found by its title, as the case with the
// renamed column shows.
const QStringList kFinalTitles = {"id", "材料类别", "材料名称", "规格说明", "计量单位", "单价", "数量", "决算金额"};

// Opens the module for each test and reads the step's total as text. As in the filing's fixture,
// the fixed clock is set before the module opens.
class FinalAccountsTest : public ConnectionTest {
protected:
    // The day is one later than the day the step sends, so a sent date shows which part came from
    // the clock: 2024-2-20 is not the clock's, 8:0:5 is.
    FinalAccountsTest() : clock(QDateTime(QDate(2024, 2, 21), QTime(8, 0, 5))) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // Flag 1 opens the step for work, 0 for viewing only. 602 is the id that the list and record
    // requests carry.
    FA* FinalAccounts(int flag = 1) { return OpenStepOf<FA>(100, 2024008, flag, 602); }
    static QString Total(FA& step) { return FromGbk(step.GetDlgItemText(FA::IDC_TOTAL)); }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(FinalAccountsTest, TheListComesFirstThenTheRecordWithTheExactTotal) {
    const int from = Mark();
    FA* step = FinalAccounts();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8814, 8794}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    EXPECT_EQ(sent[0].block, RequestBlock(2, step->GetSafeHwnd(), 8814).AddParam("602").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(2, step->GetSafeHwnd(), 8794).AddParam("2024008").AddParam("602").Bytes());
    EXPECT_EQ(step->Materials().GetItemCount(), 2);
    // 252 + 48.335
    EXPECT_EQ(Total(*step), QStringLiteral("决算金额合计:      300.34 (单位:元)"));

    // The amount is padded to twelve places and rounded half up on the decimal value: 100 + 23.456
    // gives 123.46. 2.675 must give 2.68; as a binary double it lies just below the half and would
    // print as 2.67. An empty list totals 0.00, but without the amount column the text stays
    // empty.
    const struct {
        QList<QStringList> rows;
        QStringList titles;
        QString total;
    } cases[] = {
        {{}, kFinalTitles, "决算金额合计:        0.00 (单位:元)"},
        {{{"1", "a", "b", "c", "d", "1", "1", "100"}, {"2", "a", "b", "c", "d", "1", "1", "23.456"}}, kFinalTitles,
         "决算金额合计:      123.46 (单位:元)"},
        {{{"1", "a", "b", "c", "d", "1", "1", "2.675"}}, kFinalTitles, "决算金额合计:        2.68 (单位:元)"},
        {{{"1", "a", "b", "c", "d", "1", "1", "5"}}, QStringList(kFinalTitles).replaceInStrings("决算金额", "金额"), ""},
    };
    for (const auto& c : cases) {
        // Set before the step is opened, which is when the list is asked for.
        Answer(FA::MSG_MATERIAL_LIST, Rows(c.titles, c.rows));
        step = FinalAccounts();
        ASSERT_NE(step, nullptr);
        EXPECT_EQ(Total(*step), c.total);
        // The record is still loaded after a list that is empty or lacks the amount column.
        EXPECT_EQ(step->GetDlgItemText(FA::IDC_BUSINESS_NUMBER), QByteArray("2024008"));
    }
}

TEST_F(FinalAccountsTest, ActionsSendTheDayWithTheTimeOfThePressAndRejectEnds) {
    // The list has to be on show for the reject's new query, 8784, to be seen.
    Navigate(8784);
    FA* step = FinalAccounts();
    ASSERT_NE(step, nullptr);
    SetText(*step, FA::IDC_NOTE, "按实结算");
    int from = Mark();
    Click(*step, FA::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> save = RequestsSince(from, 8804);
    ASSERT_EQ(save.size(), 1);
    EXPECT_EQ(save[0].block, RequestBlock(2, step->GetSafeHwnd(), 8804)
                                 .AddParam("602")
                                 .AddParam("2024008")
                                 .AddParam("'2024-2-20 8:0:5'")
                                 .AddParam("'" + Gbk("按实结算") + "'")
                                 .AddParam("'" + Gbk("张明") + "'")
                                 .AddParam("''")
                                 .AddParam("0")
                                 .Bytes());
    EXPECT_TRUE(step->IsWindowVisible());
    // Makes sure that the box read below is the one of the reject.
    boxes.Clear();
    from = Mark();
    Click(*step, FA::IDC_REJECT);
    ASSERT_TRUE(WaitIdle());
    // Each action has its own code and its own last parameter: 0 for the save above, 4 for the
    // reject. value() gives an empty default when nothing was sent, so the check fails instead of
    // indexing past the end.
    EXPECT_EQ(RequestsSince(from, 8806).value(0).params.value(6), QByteArray("4"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  驳回成功!"));
    EXPECT_EQ(RequestsSince(from, 8784).size(), 1);
    EXPECT_FALSE(step->IsWindowVisible());

    // View-only: shown, nothing to press but the close buttons.
    step = FinalAccounts(0);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(Total(*step), QStringLiteral("决算金额合计:      300.34 (单位:元)"));
    for (int id : {FA::IDC_EDIT, FA::IDC_SAVE, FA::IDC_SUBMIT, FA::IDC_REJECT}) {
        EXPECT_FALSE(step->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    EXPECT_TRUE(step->GetDlgItem(FA::IDC_CLOSE)->IsWindowEnabled());
}

TEST_F(FinalAccountsTest, TheEditorTakesTheBudgetRowsAndStoresThemOnlyOnSave) {
    FA* step = FinalAccounts();
    ASSERT_NE(step, nullptr);
    int from = Mark();
    Click(*step, FA::IDC_EDIT);
    ASSERT_TRUE(WaitIdle());
    ME* editor = step->FinalAccountsEdit();
    ASSERT_NE(editor, nullptr);
    // The editor loads its own copy of the list with the same code as the step. Only the window
    // handle and the first number of the block, 3 instead of 2, tell the two apart.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8144, 8814}));
    EXPECT_EQ(RequestsSince(from)[1].block, RequestBlock(3, editor->GetSafeHwnd(), 8814).AddParam("602").Bytes());
    EXPECT_EQ(editor->GetTemplateId(), 173);
    EXPECT_EQ(editor->BusinessNumber(), 2024008);
    EXPECT_EQ(editor->Opener(), step);
    ASSERT_EQ(editor->Grid().GetItemCount(), 2);

    // 取得预算明细 replaces the grid; nothing is stored yet.
    from = Mark();
    Click(*editor, 1007);
    ASSERT_TRUE(WaitIdle());
    // The fetch is the sole request, so no row has been stored by it. It asks by business number,
    // not by the id 602.
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8834});
    EXPECT_EQ(RequestsSince(from)[0].block, RequestBlock(3, editor->GetSafeHwnd(), 8834).AddParam("2024008").Bytes());
    ASSERT_EQ(editor->Grid().GetItemCount(), 2);
    EXPECT_EQ(FromGbk(editor->Grid().GetItemText(1, 2)), QStringLiteral("机械水表"));
    ::SendMessage(editor->GetSafeHwnd(), WM_TIMER, ME::kTotalTimer, 0);
    // The total is brought up to date by the editor's timer; the test sends the timer message
    // itself rather than wait for it.
    EXPECT_EQ(FromGbk(editor->GetDlgItemText(ME::IDC_TOTAL)), QStringLiteral("决算金额合计:      437.00 (单位:元)"));

    // 保存: the rows as final-account rows, then the step's list and record again.
    from = Mark();
    Click(*editor, ME::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    // One 8824 for each of the two rows, then the reload.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8824, 8824, 8814, 8794}));
    const QList<ParsedRequest> rows = RequestsSince(from, 8824);
    EXPECT_EQ(rows[0].params.value(3), "'" + Gbk("PE给水管") + "'");
    EXPECT_EQ(rows[1].params.value(8), QByteArray("   185.00"));
    EXPECT_EQ(rows[1].params.value(10), QByteArray("2"));
    // Both windows use 8814, so the handle has to prove that the step reloads and not the editor.
    for (const ParsedRequest& r : RequestsSince(from, 8814)) EXPECT_EQ(r.handle, step->GetSafeHwnd());
    EXPECT_FALSE(editor->IsWindowVisible());
}

TEST_F(FinalAccountsTest, TheBudgetRowsAreNotFetchedWhileASaveRuns) {
    FA* step = FinalAccounts();
    ASSERT_NE(step, nullptr);
    ASSERT_TRUE(step->OpenFinalAccountsEdit());
    ASSERT_TRUE(WaitIdle());
    ME* editor = step->FinalAccountsEdit();
    ASSERT_NE(editor, nullptr);
    HeldRequests held;
    // Keeps the answer to the first row back, so that the save is still running when the fetch
    // button is clicked.
    held.Hold(client.Server(), 8824);
    const int from = Mark();
    Click(*editor, ME::IDC_SAVE);
    ASSERT_TRUE(held.WaitFor(1));
    Click(*editor, 1007);
    // Must come before the reply. The reply lets the editor send its second row, and with the
    // handler still in place that one would be held too and the save would never end.
    client.Server().ClearHandler(8824);
    Reply(held.At(0), ResultSetBuilder::Outcome(1, "提示", "  保存成功!"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(from, 8834).isEmpty());
    // The click during the save left no trace: both rows are stored and the reload follows as
    // usual.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8824, 8824, 8814, 8794}));
    EXPECT_FALSE(editor->IsWindowVisible());
    // Once the save is over it fetches again.
    editor->ShowWindow(SW_SHOW);
    const int later = Mark();
    Click(*editor, 1007);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(later), QList<uint32_t>{8834});
}

// The editor's save makes the step load its list and record again: the message the clerk typed
// and has not saved stays, the note no one typed in shows the stored record.
TEST_F(FinalAccountsTest, TheMessageTypedSurvivesTheReloadAfterTheEditorsSaveAndTheNoteIsRefreshed) {
    FA* step = FinalAccounts();
    ASSERT_NE(step, nullptr);
    // Entered as typing, so that it counts as an unsaved edit. The note is left alone on purpose.
    Type(*step, FA::IDC_MESSAGE, QStringLiteral("材料已点清"));
    // Set after the step has loaded, so only the reload gets this record. Its message differs from
    // the typed one and would show if it were written over it.
    Answer(FA::MSG_LOAD_FINAL_ACCOUNTS, Rows({"id", "业务编号", "决算日期", "备注", "留言"},
                                             {{"602", "2024008", "2024-02-20 14:00:00", "决算已核", "服务器留言"}}));
    Click(*step, FA::IDC_EDIT);
    ASSERT_TRUE(WaitIdle());
    ME* editor = step->FinalAccountsEdit();
    ASSERT_NE(editor, nullptr);
    const int from = Mark();
    Click(*editor, ME::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    // Only the last two codes matter here: they show that the reload has taken place, without
    // which the message would have survived for no reason.
    EXPECT_EQ(CodesSince(from).mid(CodesSince(from).size() - 2), (QList<uint32_t>{8814, 8794}));
    EXPECT_EQ(FromGbk(step->GetDlgItemText(FA::IDC_MESSAGE)), QStringLiteral("材料已点清"));
    EXPECT_EQ(FromGbk(step->GetDlgItemText(FA::IDC_NOTE)), QStringLiteral("决算已核"));
    // The reload must not mark the typed message as saved either.
    EXPECT_TRUE(step->HasUnsavedEdits());
}
