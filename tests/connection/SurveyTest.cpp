// The survey (step 60): its slot, its chain with the two lists that carry the module id, the
// budget total, the record in its fields, its checks, the 14 parameters of its actions, its
// answers and its life beside the other step dialogs.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "SkinLibrary.h"

using namespace connection_test;

namespace {

using S = YKBZ_Survey;

// The hour, minute and second are all single digits, so a time written without leading zeros,
// 9:7:8, can be told from 09:07:08 in the date parameter.
const QDateTime kSurveyNow(QDate(2024, 3, 5), QTime(9, 7, 8));

// Fixes the clock and hooks the message boxes for each test. The helpers build a survey record,
// read the combos and the closed box by what they show, and press a button while collecting the
// requests it causes.
class SurveyTest : public ConnectionTest {
protected:
    // The clock is fixed in the constructor, which runs before SetUp opens the module window, so
    // no window of the test is created under the real time.
    SurveyTest() : clock(kSurveyNow) {}

    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }

    // A survey record: the given cells after the row id, the rest as in a plain record.
    static ResultSetBuilder SurveyRecord(const QStringList& cells) {
        // Index 0 is the row id, and the sample cells follow in the order of kSurveyTitles. The
        // number of cells in this row has to match those titles.
        QStringList row = {"201", "2024002", "0100231", "1250", "0", "20", "机械水表", "DN20", "王芳",
                           "2024-03-09 14:30:00", "表井", "尽快"};
        // Cell i replaces column i + 1, so four cells change the business number, account, reading
        // and closed mark and leave the calibre onwards as it is. An empty string does replace its
        // column, while cells past the last column are dropped.
        for (int i = 0; i < cells.size() && i + 1 < row.size(); ++i) row[i + 1] = cells[i];
        return Rows(kSurveyTitles, {row});
    }
    // A combo without a selection gives a null string. The item text is GBK and is converted here
    // so that it compares with Unicode literals.
    static QString Selected(ComboBox& combo) {
        const int sel = combo.GetCurSel();
        return sel < 0 ? QString() : FromGbk(combo.GetLBText(sel));
    }
    // A dialog without the box also reads as not ticked, so it is the tests that expect true which
    // prove the box exists.
    static bool Checked(Wnd& survey) {
        auto* box = survey.GetDlgItemAs<Button>(S::IDC_CLOSED);
        return box && box->GetCheck() == BST_CHECKED;
    }
    // The mark is taken before the click, so requests sent while the dialog was opening are not
    // counted. Only requests of the given code come back; others the click causes are left out.
    // The wait is an EXPECT because the ASSERT macros need a function that returns void.
    QList<ParsedRequest> Press(Wnd& survey, int button, uint32_t code) {
        const int from = Mark();
        Click(survey, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

// Quotes are put around the text but quotes inside it are not doubled, so a caller writes them
// doubled already, as in O''Neil.
QByteArray SurveyLit(const char* utf8) { return "'" + Gbk(utf8) + "'"; }

}  // namespace

TEST_F(SurveyTest, TheChainAsksOneListAfterTheOtherAndLoadsTheRecordLast) {
    const int from = Mark();
    YKBZ_Survey* survey = OpenSurvey(2024002, 1, 201);
    ASSERT_NE(survey, nullptr);
    // The first three codes fill the choices, the next two the grids, and 8545 fetches the record.
    // The combos then already hold the items that the record's texts have to select.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8194, 10024, 10034, 8584, 8664, 8545}));
    const QList<ParsedRequest> sent = RequestsSince(from);
    const HWND h = survey->GetSafeHwnd();
    // The three opening requests carry just the employee number, as a word in the simple form. The
    // later ones carry text parameters.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sent[i].form, ParsedRequest::Form::Simple) << sent[i].code;
        EXPECT_EQ(sent[i].block, RequestBlock(2, h, sent[i].code).AddWord(kEmployee).Bytes()) << sent[i].code;
    }
    EXPECT_EQ(sent[3].block, RequestBlock(2, h, 8584).AddParam("201").Bytes());
    // 8664 sends the module id twice, unlike 8584, and the comparison of the whole block would
    // catch a dropped repeat.
    EXPECT_EQ(sent[4].block, RequestBlock(2, h, 8664).AddParam("201").AddParam("201").Bytes());
    EXPECT_EQ(sent[5].block, RequestBlock(2, h, 8545).AddParam("2024002").AddParam("201").Bytes());

    // An owned pop-up of the module window in the survey's slot, its record shown.
    EXPECT_TRUE(survey->IsWindowVisible());
    // Opening returns the dialog with its fields filled, so from here on the checks read the
    // result of the last answer in the chain.
    EXPECT_EQ(survey->GetParent(), Ykbz());
    EXPECT_EQ(survey->GetTemplateId(), 162);
    EXPECT_EQ(survey->GetDlgItemText(S::IDC_BUSINESS_NUMBER), QByteArray("2024002"));
    EXPECT_EQ(survey->GetDlgItemText(S::IDC_ACCOUNT), QByteArray("0100231"));
    EXPECT_EQ(survey->GetDlgItemText(S::IDC_READING), QByteArray("1250"));
    EXPECT_EQ(survey->GetDlgItemText(S::IDC_CALIBRE), QByteArray("20"));
    EXPECT_FALSE(Checked(*survey));
    EXPECT_EQ(Selected(survey->SurveyorCombo()), QStringLiteral("王芳"));
    EXPECT_EQ(Selected(survey->MeterTypeCombo()), QStringLiteral("机械水表"));
    EXPECT_EQ(Selected(survey->MeterModelCombo()), QStringLiteral("DN20"));
    EXPECT_EQ(survey->SurveyDate(), QDateTime(QDate(2024, 3, 9), QTime(14, 30)));
    EXPECT_EQ(FromGbk(survey->GetDlgItemText(S::IDC_NOTE)), QStringLiteral("楼道一层有表井"));
    // The two lists: the module's look, the rows of the sample survey.
    EXPECT_EQ(survey->BudgetList().GetItemCount(), 3);
    EXPECT_EQ(survey->WaterUseList().GetItemCount(), 1);
    EXPECT_EQ(survey->BudgetList().GetTextBkColor(), COLORREF(0xFFFFE1));
    EXPECT_EQ(survey->BudgetList().GetColumnWidth(0), 20);
    // 250 + 185 + 48.335, exact, rounded once.
    EXPECT_EQ(FromGbk(survey->GetDlgItemText(S::IDC_BUDGET_TOTAL)), QStringLiteral("预算金额:483.34"));
    // Both editors can be opened, and every action.
    for (int id : {S::IDC_BUDGET_EDIT, S::IDC_WATER_TYPE_EDIT, S::IDC_SAVE, S::IDC_SUBMIT, S::IDC_REJECT}) {
        EXPECT_TRUE(survey->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
}

// Two amounts, 12.5 and 7.25, give 19.75. The single 2.675 must become 2.68, although the nearest
// binary double lies just below it and would round to 2.67. A cell that is no number counts as 0
// and still shows 0.00, while a list with no rows leaves the field empty. So does the last list,
// which has a row but not the usual titles.
TEST_F(SurveyTest, TheBudgetTotalSumsItsColumnOnlyWhenItHasRowsAndTheChainGoesOnAnyway) {
    const struct {
        ResultSetBuilder budget;
        QString total;
    } cases[] = {
        {Rows(kMaterialTitles, {{"1", "管材", "PE", "DN25", "米", "1", "1", "12.5"}, {"2", "阀门", "闸阀", "DN25", "只", "1", "1", "7.25"}}),
         QStringLiteral("预算金额:19.75")},
        {Rows(kMaterialTitles, {{"1", "管材", "PE", "DN25", "米", "1", "1", "2.675"}}), QStringLiteral("预算金额:2.68")},
        {Rows(kMaterialTitles, {{"1", "管材", "PE", "DN25", "米", "1", "1", "abc"}}), QStringLiteral("预算金额:0.00")},
        {Rows(kMaterialTitles, {}), QString()},
        {Rows({"id", "材料名称", "金额"}, {{"1", "PE", "12.5"}}), QString()},
    };
    for (const auto& c : cases) {
        // The answer has to be in place before the survey opens, because the budget list is asked
        // for during opening.
        Answer(S::MSG_BUDGET_LIST, c.budget);
        const int from = Mark();
        YKBZ_Survey* survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
        EXPECT_EQ(FromGbk(survey->GetDlgItemText(S::IDC_BUDGET_TOTAL)), c.total) << c.total.toStdString();
        // The same six codes are expected whatever the budget list holds: a total that stays empty
        // must not stop the requests that follow it.
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8194, 10024, 10034, 8584, 8664, 8545}));
    }
}

// The cell is read as a number, not compared as text: a leading space or a leading zero still
// gives 1, whereas 2 and an empty cell leave the box clear.
TEST_F(SurveyTest, TheClosedBoxIsTickedOnlyForTheNumberOneAndCombosFallBackToTheirFirstItem) {
    const struct {
        QString cell;
        bool ticked;
    } cases[] = {{"1", true}, {"0", false}, {"2", false}, {"", false}, {" 1", true}, {"01", true}};
    for (const auto& c : cases) {
        Answer(S::MSG_LOAD_SURVEY, SurveyRecord({"2024002", "0100231", "1250", c.cell}));
        YKBZ_Survey* survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
        EXPECT_EQ(Checked(*survey), c.ticked) << c.cell.toStdString();
    }
    // A meter type that matches no item selects the first; a prefix selects its item.
    Answer(S::MSG_LOAD_SURVEY, SurveyRecord({"2024002", "", "", "", "", "超声波水表", "DN5", "赵"}));
    // The meter type matches nothing and falls to item 0. DN5 is only the beginning of an item,
    // yet it selects DN50, and one character is enough to find the surveyor.
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(survey->MeterTypeCombo().GetCurSel(), 0);
    EXPECT_EQ(Selected(survey->MeterModelCombo()), QStringLiteral("DN50"));
    EXPECT_EQ(Selected(survey->SurveyorCombo()), QStringLiteral("赵强"));
}

TEST_F(SurveyTest, AViewOnlySurveyLoadsButOpensNoEditorAndSendsNoAction) {
    const int from = Mark();
    // The second argument is the step flag; 0 makes the survey view only, and the other tests open
    // it with 1 for editing.
    YKBZ_Survey* survey = OpenSurvey(2024003, 0, 202);
    ASSERT_NE(survey, nullptr);
    EXPECT_EQ(RequestsSince(from, S::MSG_LOAD_SURVEY).size(), 1);
    // This application's record has the closed mark set, so the tick shows that the record reached
    // the fields and was not merely requested.
    EXPECT_TRUE(Checked(*survey));
    for (int id : {S::IDC_BUDGET_EDIT, S::IDC_WATER_TYPE_EDIT, S::IDC_SAVE, S::IDC_SUBMIT, S::IDC_REJECT}) {
        EXPECT_FALSE(survey->GetDlgItem(id)->IsWindowEnabled()) << id;
    }
    EXPECT_TRUE(survey->GetDlgItem(S::IDC_CLOSE)->IsWindowEnabled());
    const int later = Mark();
    // The buttons are clicked although they are disabled. Neither a request nor an editor may
    // result, and the editor pointers stay null because no editor was ever created.
    for (int id : {S::IDC_BUDGET_EDIT, S::IDC_WATER_TYPE_EDIT, S::IDC_SAVE, S::IDC_SUBMIT, S::IDC_REJECT}) Click(*survey, id);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(later).isEmpty());
    EXPECT_EQ(survey->BudgetEdit(), nullptr);
    EXPECT_EQ(survey->WaterTypeEdit(), nullptr);
}

// The parameters run: module id, business number, account, reading, closed mark, calibre, the
// three combo choices, date, note, clerk, message and the number of the action. The indexes used
// further down follow this order, counted from 0.
TEST_F(SurveyTest, AnActionSendsItsFourteenParametersByteForByte) {
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    // The apostrophe has to arrive doubled inside the quoted literal, otherwise it would end the
    // literal early.
    SetText(*survey, S::IDC_NOTE, "O'Neil 表井");
    const QList<ParsedRequest> save = Press(*survey, S::IDC_SAVE, S::MSG_SAVE_SURVEY);
    ASSERT_EQ(save.size(), 1);
    RequestBlock expected(2, survey->GetSafeHwnd(), 8554);
    // The account goes out as a number, so 0100231 in the field becomes 100231 in the request.
    expected.AddParam("201").AddParam("2024002").AddParam("100231").AddParam("1250").AddParam("0").AddParam("20");
    // The surveyor is sent by number, 10003, not by name. The date has no leading zeros, so
    // 14:30:00 is written 14:30:0.
    expected.AddParam("1").AddParam("2").AddParam("10003").AddParam("'2024-3-9 14:30:0'");
    expected.AddParam(SurveyLit("O''Neil 表井")).AddParam(SurveyLit("张明")).AddParam("''").AddParam("0");
    EXPECT_EQ(save[0].params.size(), 14);
    // Comparing the whole block also covers the window handle and the message code, which the
    // parameter list alone does not show.
    EXPECT_EQ(save[0].block, expected.Bytes());
    EXPECT_TRUE(survey->IsWindowVisible());

    // Text in the number fields goes as 0, an empty surveyor list as -1, the box ticked as 1.
    Answer(YKBZ_Requests::MSG_SURVEYOR_LIST, Rows({"id", "姓名"}, {}));
    // The survey is opened again because its surveyor list is asked for only while it opens; the
    // one opened before still holds the old items.
    survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    SetText(*survey, S::IDC_ACCOUNT, "总表");
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // this gives 77. The account text starts with no digit at all and gives 0.
    SetText(*survey, S::IDC_READING, " 77吨");
    SetText(*survey, S::IDC_CALIBRE, "");
    // The sample record leaves the box clear, so one click ticks it and parameter 4 changes from 0
    // to 1.
    Click(*survey, S::IDC_CLOSED);
    const QList<ParsedRequest> reject = Press(*survey, S::IDC_REJECT, S::MSG_REJECT_SURVEY);
    ASSERT_EQ(reject.size(), 1);
    // Parameters are read with value(), which returns an empty array for an index out of range, so
    // a short request fails the comparison instead of stopping the run.
    const QList<QByteArray>& p = reject[0].params;
    EXPECT_EQ(p.value(2), QByteArray("0"));
    EXPECT_EQ(p.value(3), QByteArray("77"));
    EXPECT_EQ(p.value(4), QByteArray("1"));
    EXPECT_EQ(p.value(5), QByteArray("0"));
    EXPECT_EQ(p.value(8), QByteArray("-1"));
    // The last parameter tells the actions apart: 0 for save, 3 for submit and 4 for reject.
    EXPECT_EQ(p.value(13), QByteArray("4"));

    // A survey without a record: the date picker's day with the time it started with.
    Answer(S::MSG_LOAD_SURVEY, SurveyRecord({"2024002", "", "", "", "", "", "", "", "不是日期"}));
    survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    auto* picker = survey->GetDlgItemAs<DateTimeCtrl>(S::IDC_DATE);
    ASSERT_NE(picker, nullptr);
    // The record's date could not be read, so the date sent must come from the picker. The day
    // differs from the clock's, 2 and not 5, which shows that the picked day is used.
    picker->SetTime(QDateTime(QDate(2024, 3, 2), kSurveyNow.time()));
    const QList<ParsedRequest> submit = Press(*survey, S::IDC_SUBMIT, S::MSG_SUBMIT_SURVEY);
    ASSERT_EQ(submit.size(), 1);
    EXPECT_EQ(submit[0].params.value(9), QByteArray("'2024-3-2 9:7:8'"));
    EXPECT_EQ(submit[0].params.value(13), QByteArray("3"));
}

TEST_F(SurveyTest, TheNoteIsCheckedBeforeTheMessage) {
    // The limit counts GBK bytes, not characters. This character takes two, so 25 of them make 50
    // bytes, which is refused; 24 and one letter make 49, which passes.
    const QString fifty = QString(25, QChar(0x6C34));
    const QString fortyNine = QString(24, QChar(0x6C34)) + "a";
    const struct {
        QString note, message;
        int focus;  // 0: sent
    } cases[] = {
        {fifty, fifty, S::IDC_NOTE},
        {fortyNine, fifty, S::IDC_MESSAGE},
        {fortyNine, fortyNine, 0},
    };
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    // In the first case both texts are too long and the focus must land on the note, which proves
    // the order of the checks. The second case leaves only the message to refuse, and the third
    // sends.
    for (const auto& c : cases) {
        SetText(*survey, S::IDC_NOTE, c.note);
        SetText(*survey, S::IDC_MESSAGE, c.message);
        // The other edits have no length check.
        SetText(*survey, S::IDC_ACCOUNT, fifty);
        // One survey serves all the cases, so the boxes of the case before are cleared to keep the
        // count at one.
        boxes.Clear();
        const QList<ParsedRequest> sent = Press(*survey, S::IDC_SAVE, S::MSG_SAVE_SURVEY);
        if (c.focus == 0) {
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent[0].params.value(10), "'" + Gbk(fortyNine) + "'");
            continue;
        }
        EXPECT_TRUE(sent.isEmpty()) << c.focus;
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("长度不能超过50字节"));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("太长"));
        EXPECT_TRUE(HasFocus(*survey, c.focus)) << c.focus;
    }
}

TEST_F(SurveyTest, SaveStaysWhileSubmitAndRejectEndOnSuccess) {
    // Shows the list of code 8544 first, so that a successful action has a list to ask for again;
    // the test counts that request.
    Navigate(8544);
    const struct {
        int button;
        uint32_t code;
        int result;
        bool requery, visible;
    } cases[] = {
        {S::IDC_SAVE, S::MSG_SAVE_SURVEY, 1, true, true},
        {S::IDC_SUBMIT, S::MSG_SUBMIT_SURVEY, 1, true, false},
        {S::IDC_REJECT, S::MSG_REJECT_SURVEY, 1, true, false},
        {S::IDC_SUBMIT, S::MSG_SUBMIT_SURVEY, 0, false, true},
        {S::IDC_REJECT, S::MSG_REJECT_SURVEY, -1, false, true},
    };
    // Result 1 is success. Both 0 and -1 are refusals: the survey stays open and the list is not
    // asked for again.
    for (const auto& c : cases) {
        Answer(c.code, ResultSetBuilder::Outcome(c.result, "提示", "  答复"));
        YKBZ_Survey* survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
        boxes.Clear();
        const int from = Mark();
        Click(*survey, c.button);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(boxes.Count(), 1) << c.code;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  答复"));
        // The count starts at the mark taken just before the click, so the list request made by
        // Navigate is not included.
        EXPECT_EQ(RequestsSince(from, 8544).size(), c.requery ? 1 : 0) << c.code;
        EXPECT_EQ(bool(survey->IsWindowVisible()), c.visible) << c.code;
        // Ending the survey only hides it. The slot still holds the same dialog, which the next
        // opening replaces.
        EXPECT_EQ(Survey(), survey);
    }
}

TEST_F(SurveyTest, TheSurveyOfOneApplicationOpensBesideTheFormOfAnother) {
    YKBZ_ApplicationForm* form = OpenForm(2024001, 1, 101);
    ASSERT_NE(form, nullptr);
    YKBZ_Survey* survey = OpenSurvey(2024002, 1, 201);
    ASSERT_NE(survey, nullptr);
    EXPECT_TRUE(form->IsWindowVisible());
    EXPECT_TRUE(survey->IsWindowVisible());
    EXPECT_EQ(FromGbk(form->GetDlgItemText(YKBZ_ApplicationForm::IDC_USER_NAME)), QStringLiteral("张明远"));
    EXPECT_EQ(survey->GetDlgItemText(S::IDC_BUSINESS_NUMBER), QByteArray("2024002"));
    // Each takes only its own answers.
    boxes.Clear();
    const int from = Mark();
    Click(*survey, S::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{S::MSG_SAVE_SURVEY});
    // One box means that the form, which is open at the same time, did not react to the survey's
    // answer as well.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(form->IsWindowVisible());
    // The step list opens the survey by its row, replacing the one held.
    const HWND first = survey->GetSafeHwnd();
    Navigate(8544);
    // Selecting the application fills the step list. OpenStepDialog takes the business number from
    // there, as its arguments carry only flag, type and module id.
    ClickRow(List().List(), 0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(Step().OpenStepDialog(1, 60, 201));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(IsWindow(first));
    ASSERT_NE(Survey(), nullptr);
    EXPECT_EQ(Survey()->BusinessNumber(), 2024002);
    EXPECT_TRUE(form->IsWindowVisible());
}

TEST_F(SurveyTest, TheEditorsLiveInTheSurveyAndGoWithIt) {
    YKBZ_Survey* survey = OpenSurvey();
    ASSERT_NE(survey, nullptr);
    YKBZ_MaterialEdit* budget = OpenBudgetEdit(*survey);
    ASSERT_NE(budget, nullptr);
    YKBZ_WaterTypeEdit* water = OpenWaterTypeEdit(*survey);
    ASSERT_NE(water, nullptr);
    EXPECT_TRUE(budget->IsWindowVisible());
    EXPECT_TRUE(water->IsWindowVisible());
    EXPECT_EQ(budget->GetParent(), survey);
    // The survey is the editor's parent, yet the editor is a window of its own and not a control
    // inside the survey.
    EXPECT_TRUE(budget->IsTopLevel());
    EXPECT_EQ(budget->StepRecordId(), 201);
    EXPECT_EQ(budget->Opener(), survey);
    EXPECT_EQ(water->StepRecordId(), 201);

    // The button replaces the editor it holds.
    const HWND oldBudget = budget->GetSafeHwnd();
    budget = OpenBudgetEdit(*survey);
    ASSERT_NE(budget, nullptr);
    EXPECT_FALSE(IsWindow(oldBudget));
    EXPECT_TRUE(budget->IsWindowVisible());

    // An editor whose close button cannot be set up ends at once and asks nothing.
    {
        // The picture is missing only inside this block, so dialogs created after it are set up
        // normally again.
        SkinLibrary::ScopedMissing skin({"IDB_BTN_DLG_SIMPLE"});
        const int from = Mark();
        Click(*survey, S::IDC_WATER_TYPE_EDIT);
        ASSERT_TRUE(WaitIdle());
        // The editor that ended during its setup stays in the survey's slot, hidden, so the
        // pointer is not null and code using it has to look at its state.
        ASSERT_NE(survey->WaterTypeEdit(), nullptr);
        EXPECT_TRUE(survey->WaterTypeEdit()->EndedInInit());
        EXPECT_FALSE(survey->WaterTypeEdit()->IsWindowVisible());
        EXPECT_TRUE(RequestsSince(from).isEmpty());
    }

    // Closing only hides; opening the survey again destroys both editors with it.
    Click(*budget, YKBZ_MaterialEdit::IDC_CLOSE);
    EXPECT_FALSE(budget->IsWindowVisible());
    EXPECT_TRUE(IsWindow(budget->GetSafeHwnd()));
    // Both handles are read before the survey is opened again, because that destroys the objects
    // the pointers refer to.
    const HWND b = budget->GetSafeHwnd();
    const HWND w = survey->WaterTypeEdit()->GetSafeHwnd();
    ASSERT_NE(OpenSurvey(), nullptr);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_FALSE(IsWindow(w));
}

// An editor's save makes the survey load its lists and its record again: what the clerk typed
// into the survey and has not saved stays, and the fields no one typed in show the stored
// record. 保存 sends what the clerk sees; its success marks it saved, so the next reload fills
// those fields from the record too.
TEST_F(SurveyTest, TypedFieldsSurviveTheReloadAfterAnEditorsSaveAndTheOthersAreRefreshed) {
    // Saving the budget reloads both lists and then the record. Saving the water use leaves out
    // 8584, since the budget list has not changed.
    const struct {
        const char* name;
        int button, save;
        QList<uint32_t> reload;
    } cases[] = {
        {"budget", S::IDC_BUDGET_EDIT, YKBZ_MaterialEdit::IDC_SAVE, {8584, 8664, 8545}},
        {"water use", S::IDC_WATER_TYPE_EDIT, YKBZ_WaterTypeEdit::IDC_SAVE, {8664, 8545}},
    };
    const auto text = [](Wnd& survey, int id) { return FromGbk(survey.GetDlgItemText(id)); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YKBZ_Survey* survey = OpenSurvey();
        ASSERT_NE(survey, nullptr);
        ASSERT_EQ(text(*survey, S::IDC_NOTE), QStringLiteral("楼道一层有表井"));
        // Saves the editor the button opens; the codes it caused, ending with the reload.
        const auto editorSaves = [&] {
            Click(*survey, c.button);
            EXPECT_TRUE(WaitIdle());
            // The two editors have different classes, and the conditional operator needs one
            // common type, hence the casts to Dialog.
            Dialog* editor = c.button == S::IDC_BUDGET_EDIT ? static_cast<Dialog*>(survey->BudgetEdit())
                                                            : static_cast<Dialog*>(survey->WaterTypeEdit());
            EXPECT_NE(editor, nullptr);
            if (!editor) return;
            const int from = Mark();
            Click(*editor, c.save);
            EXPECT_TRUE(WaitIdle());
            const QList<uint32_t> codes = CodesSince(from);
            // Only the end of the list is compared. The codes before it belong to the editor's own
            // work, and the reload must come last.
            EXPECT_EQ(codes.mid(codes.size() - c.reload.size()), c.reload);
            EXPECT_FALSE(editor->IsWindowVisible()) << "the save ended the editor";
        };
        Type(*survey, S::IDC_MESSAGE, QStringLiteral("请尽快安装"));
        Type(*survey, S::IDC_READING, "1300");
        // The stored record changed meanwhile.
        Answer(S::MSG_LOAD_SURVEY, SurveyRecord({"2024002", "0100231", "1288", "0", "20", "机械水表", "DN20", "王芳",
                                                 "2024-03-09 14:30:00", "表井已清理", "服务器留言"}));
        editorSaves();
        // The new record brings its own message and 1288 as the reading, but both fields were
        // typed in and keep their text. The note was not typed in and takes the new value.
        EXPECT_EQ(text(*survey, S::IDC_MESSAGE), QStringLiteral("请尽快安装"));
        EXPECT_EQ(text(*survey, S::IDC_READING), QStringLiteral("1300"));
        EXPECT_EQ(text(*survey, S::IDC_NOTE), QStringLiteral("表井已清理"));
        EXPECT_TRUE(survey->HasUnsavedEdits());

        Answer(S::MSG_SAVE_SURVEY, ResultSetBuilder::Outcome(1, "提示", "  保存成功"));
        const QList<ParsedRequest> save = Press(*survey, S::IDC_SAVE, S::MSG_SAVE_SURVEY);
        ASSERT_EQ(save.size(), 1);
        // The save sends the fields as shown: the typed 1300 together with the note that came from
        // the reload.
        EXPECT_EQ(save[0].params.value(3), QByteArray("1300"));
        EXPECT_EQ(save[0].params.value(10), SurveyLit("表井已清理"));
        EXPECT_EQ(save[0].params.value(12), SurveyLit("请尽快安装"));
        EXPECT_FALSE(survey->HasUnsavedEdits());
        // The reading is now 1301, different from the saved 1300, so the next check can tell a
        // refilled field from one that kept its text.
        Answer(S::MSG_LOAD_SURVEY, SurveyRecord({"2024002", "0100231", "1301", "0", "20", "机械水表", "DN20", "王芳",
                                                 "2024-03-09 14:30:00", "表井", "已安排"}));
        editorSaves();
        EXPECT_EQ(text(*survey, S::IDC_MESSAGE), QStringLiteral("已安排"));
        EXPECT_EQ(text(*survey, S::IDC_READING), QStringLiteral("1301"));
        // Without this the second case would open with the changed record, and its check of the
        // original note would fail.
        client.Server().ClearHandler(S::MSG_LOAD_SURVEY);
        client.Server().ClearHandler(S::MSG_SAVE_SURVEY);
    }
}
