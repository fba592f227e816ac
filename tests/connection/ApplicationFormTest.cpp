// The application form (step 50) and the step-dialog protocol it runs on: the slot it lives in,
// its request chain, the state table of its buttons, the load into its fields, its checks, the
// 18 parameters of its actions, the server's answers, and the dialog's life as an owned pop-up
// that stays usable while the main window is busy.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "Edit.h"
#include "PressHold.h"
#include "SkinLibrary.h"
#include "WndActivation.h"

#include <QLineEdit>
#include <QWindow>

using namespace connection_test;

namespace {

using F = YKBZ_ApplicationForm;

// Month, day, hour, minute and second all have one digit, so a parameter built from this moment
// shows whether the form pads them: the save test expects '2024-3-5 9:7:8'. The date tests also
// expect this moment when a stored date does not read.
const QDateTime kNow(QDate(2024, 3, 5), QTime(9, 7, 8));

// Each test runs on a clock fixed at kNow and a hook that records message boxes, with the module
// window already opened by SetUp. Tests take a Mark before an action and ask afterwards what was
// sent since, so requests made while opening do not count.
class ApplicationFormTest : public ConnectionTest {
protected:
    // The clock is fixed in the constructor, which gtest runs before SetUp, so no window of the
    // test is created under the real time.
    ApplicationFormTest() : clock(kNow) {}

    void SetUp() override {
        ConnectionTest::SetUp();
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // the module window without checking it again.
        ASSERT_NE(Open(), nullptr);
    }

    // The fields a save needs, as a user fills them.
    void FillValid(Wnd& form) {
        // These ten values differ from one another, so two swapped parameters show up in a
        // comparison. Each text is shorter than 50 bytes and 4 lies within the allowed number of
        // people, so the form's own checks pass. The date and the three combos are not touched:
        // they keep what the opening or the loaded record gave them.
        SetText(form, F::IDC_USER_NAME, "张三");
        SetText(form, F::IDC_FULL_NAME, "张三丰");
        SetText(form, F::IDC_ADDRESS, "城东区1号");
        SetText(form, F::IDC_METER_LOCATION, "院内");
        SetText(form, F::IDC_ID_CARD, "330102");
        SetText(form, F::IDC_PHONE, "0571-1");
        SetText(form, F::IDC_MOBILE, "138");
        SetText(form, F::IDC_PEOPLE, "4");
        SetText(form, F::IDC_NOTE, "备注");
        SetText(form, F::IDC_MESSAGE, "留言");
    }
    // Presses a button of the form and waits for what it caused; the requests of `code` sent.
    QList<ParsedRequest> Press(Wnd& form, int button, uint32_t code) {
        // The mark comes before the click, so an earlier save of the same form is not counted.
        // Only requests of the given code are returned; a caller that also cares about the list
        // query or other traffic needs a mark of its own.
        const int from = Mark();
        Click(form, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }
    // A stored form's row: the given cells after the row id, the rest as in a plain record.
    static ResultSetBuilder Record(const QStringList& cells) {
        // Sixteen cells in the order of the load answer. Note that 备注 comes before 留言 here, while
        // a save sends 留言 at index 14 and 备注 at index 16, so the two orders must not be mixed up.
        QStringList row = {"5", "2024009", "增容改造", "2009-3-5 8:00:00", "城西营业所", "李四", "李四全名", "城西区2号",
                           "楼道", "330103", "0571-2", "139", "工商业", "12", "老表", "加急"};
        // The given cells replace the row from index 1 on, and the row id at index 0 stays 5.
        // Record({"2024009", "居民新装", "2009/3/5"}) thus changes indexes 1 to 3: number, type and
        // date. Cells beyond the sixteenth column are dropped.
        for (int i = 0; i < cells.size() && i + 1 < row.size(); ++i) row[i + 1] = cells[i];
        return Rows(kFormTitles, {row});
    }
    // With no selection the index is -1, which is answered with an empty string instead of being
    // passed on to GetLBText. Item texts are GBK and are converted for comparison.
    static QString LbText(ComboBox& combo) {
        const int sel = combo.GetCurSel();
        return sel < 0 ? QString() : FromGbk(combo.GetLBText(sel));
    }
    // The id must belong to a control of the form, as the result of GetDlgItem is used without a
    // check.
    static bool Enabled(Wnd& form, int id) { return form.GetDlgItem(id)->IsWindowEnabled(); }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

// A text parameter is the GBK text between single quotes. Quotes inside the text are not doubled
// here, so this helper fits only texts without them; the test of doubled quotes spells its
// expected bytes out.
QByteArray Lit(const char* utf8) { return "'" + Gbk(utf8) + "'"; }

}  // namespace

TEST_F(ApplicationFormTest, NewApplicationOpensAnEmptyFormThatAsksForItsThreeDictionariesOnly) {
    const int from = Mark();
    YKBZ_ApplicationForm* form = NewApplication();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8184, 7034, 7048}));
    for (const ParsedRequest& r : RequestsSince(from)) {
        // The handle in each request is the form's own window, not the module's. Replies are
        // matched to a window by it, which is what lets a reply to a replaced form be dropped.
        EXPECT_EQ(r.form, ParsedRequest::Form::Simple) << r.code;
        EXPECT_EQ(r.kind, 2u) << r.code;
        EXPECT_EQ(r.handle, form->GetSafeHwnd()) << r.code;
    }
    // An owned pop-up of the module window, shown, in its slot.
    EXPECT_TRUE(form->IsWindowVisible());
    EXPECT_TRUE(form->IsTopLevel());
    // The two notions of parent differ on purpose of the checks: GetParent names the module
    // window, while the Qt widget hangs on the main window. Code that walks from the form to its
    // module has to use the first.
    EXPECT_EQ(form->GetParent(), Ykbz());
    EXPECT_EQ(form->GetWidget()->parentWidget(), client.MainWnd().GetWidget());
    EXPECT_EQ(form->GetTemplateId(), 159);
    EXPECT_EQ(form->BusinessNumber(), -1);
    EXPECT_EQ(form->StepFlag(), -1);
    EXPECT_EQ(form->ModuleId(), -1);
    EXPECT_TRUE(form->CloseButton().IsCreated());
    EXPECT_TRUE(form->CloseButton().IsWindowVisible());
    // The combos hold the dictionaries, first items selected; the fields are empty.
    EXPECT_EQ(form->BusinessTypeCombo().GetCount(), 4);
    EXPECT_EQ(LbText(form->AreaCombo()), QStringLiteral("城东营业所"));
    // The item data, not the index, is what a save sends for a combo: the first category has index
    // 0 but data 1, and the parameter test expects 1 at index 12.
    EXPECT_EQ(form->CategoryCombo().GetItemData(form->CategoryCombo().GetCurSel()), 1u);
    EXPECT_TRUE(form->GetDlgItemText(F::IDC_BUSINESS_NUMBER).isEmpty());
    EXPECT_TRUE(form->GetDlgItemText(F::IDC_USER_NAME).isEmpty());
    EXPECT_EQ(form->ApplicationDate(), kNow);
    EXPECT_TRUE(Enabled(*form, F::IDC_SAVE));
    EXPECT_FALSE(Enabled(*form, F::IDC_SUBMIT));
    // The painted frame: the grey outline one pixel outside the fields.
    const QImage shot = form->GetWidget()->grab().toImage();
    // The window rectangle is in screen coordinates, while the grabbed picture starts at the
    // form's own corner, so it has to be converted before pixels are looked up.
    Rect edit = form->GetDlgItem(F::IDC_USER_NAME)->GetWindowRect();
    form->ScreenToClient(&edit);
    // The column left - 1 is the first one outside the field, and bottom is the first row below it
    // because the rectangle excludes its bottom edge. The offsets 3 and 5 stay clear of the
    // corners. The mask removes the alpha byte that QImage::pixel returns with the colour.
    EXPECT_EQ(shot.pixel(edit.left - 1, edit.top + 3) & 0xFFFFFF, Rgb(0xAAAAAA));
    EXPECT_EQ(shot.pixel(edit.left + 5, edit.bottom) & 0xFFFFFF, Rgb(0xAAAAAA));
}

TEST_F(ApplicationFormTest, TheStateTableDecidesLoadingTheButtonsAndTheSaveMode) {
    Answer(F::MSG_LOAD_FORM, Record({}));
    // In these rows the record is loaded when the flag is 0 or more and the module id is above 0.
    // 保存 is enabled unless the flag is 0, and 提交 only for a flag above 0. The save mode is 0 when
    // the module id is above 0 and 1 otherwise. For example, flag 1 with id 0 loads nothing,
    // enables both buttons and saves with mode 1.
    const struct {
        int flag, moduleId;
        bool loads, save, submit;
        const char* saveMode;
    } cases[] = {
        {-1, -1, false, true, false, "1"},
        {1, 5, true, true, true, "0"},
        {1, -1, false, true, true, "1"},
        {1, 0, false, true, true, "1"},
        {0, 5, true, false, false, nullptr},
        {-1, 0, false, true, false, "1"},
        {2, 1, true, true, true, "0"},
    };
    for (const auto& c : cases) {
        const int from = Mark();
        YKBZ_ApplicationForm* form = OpenForm(2024009, c.flag, c.moduleId);
        ASSERT_NE(form, nullptr);
        const QList<ParsedRequest> load = RequestsSince(from, F::MSG_LOAD_FORM);
        ASSERT_EQ(load.size(), c.loads ? 1 : 0) << c.flag << " " << c.moduleId;
        if (c.loads) {
            // The load asks with two integers, the business number and then the module id, added
            // by AddInt and not as the text parameters that the save and submit use.
            EXPECT_EQ(load[0].block, RequestBlock(2, form->GetSafeHwnd(), 8525).AddInt(2024009).AddInt(c.moduleId).Bytes());
            EXPECT_EQ(FromGbk(form->GetDlgItemText(F::IDC_USER_NAME)), QStringLiteral("李四"));
        }
        EXPECT_TRUE(form->IsWindowVisible());
        EXPECT_EQ(Enabled(*form, F::IDC_SAVE), c.save) << c.flag << " " << c.moduleId;
        EXPECT_EQ(Enabled(*form, F::IDC_SUBMIT), c.submit) << c.flag << " " << c.moduleId;
        // The row with flag 0 has no save mode: its button is disabled, so there is no save to
        // look at.
        if (c.saveMode) {
            FillValid(*form);
            const QList<ParsedRequest> save = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
            ASSERT_EQ(save.size(), 1);
            EXPECT_EQ(save[0].params.value(17), QByteArray(c.saveMode)) << c.flag << " " << c.moduleId;
            // The last row opens with module id 1 while the loaded record's row id is 5. Expecting
            // 1 here shows that the first parameter comes from the inputs the form was opened with
            // and not from the record.
            EXPECT_EQ(save[0].params.value(0), QByteArray::number(c.moduleId));
        }
        if (c.submit) {
            // A new form kept by its save has ended: the submit goes from one opened again.
            if (!form->IsWindowVisible()) {
                form = OpenForm(2024009, c.flag, c.moduleId);
                ASSERT_NE(form, nullptr);
                FillValid(*form);
            }
            const QList<ParsedRequest> submit = Press(*form, F::IDC_SUBMIT, F::MSG_SUBMIT_FORM);
            ASSERT_EQ(submit.size(), 1);
            // The submit ends with mode 3 whether or not the form has a stored record, so only the
            // save tells a first storing from an overwriting.
            EXPECT_EQ(submit[0].params.value(17), QByteArray("3"));
        }
    }
}

TEST_F(ApplicationFormTest, ANewFormSendsItsEighteenParametersByteForByte) {
    YKBZ_ApplicationForm* form = NewApplication();
    ASSERT_NE(form, nullptr);
    FillValid(*form);
    const QList<ParsedRequest> save = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
    ASSERT_EQ(save.size(), 1);
    RequestBlock expected(2, form->GetSafeHwnd(), 8534);
    // Indexes 0 to 4: the module id -1 of a new form, the business number, the type's item data,
    // the date without padding, and the area's item data. The number goes out as 0 although
    // BusinessNumber() reads -1 for a new form.
    expected.AddParam("-1").AddParam("0").AddParam("1").AddParam("'2024-3-5 9:7:8'").AddParam("11");
    for (const char* text : {"张三", "张三丰", "城东区1号", "院内", "330102", "0571-1", "138"}) expected.AddParam(Lit(text));
    // Indexes 12 to 17: the category's item data, the number of people without quotes, 留言, a name
    // that FillValid does not set, 备注 and the mode. With the five parameters and seven texts
    // before them this makes 18.
    expected.AddParam("1").AddParam("4").AddParam(Lit("留言")).AddParam(Lit("张明")).AddParam(Lit("备注")).AddParam("1");
    EXPECT_EQ(save[0].params.size(), 18);
    // Comparing the whole block also covers the header with the window handle and the order of the
    // parameters, which a check of single values would miss.
    EXPECT_EQ(save[0].block, expected.Bytes());
    // The answer carries no id: the form could only store a second application, so it ends.
    EXPECT_FALSE(form->IsWindowVisible());
    EXPECT_EQ(form->ModuleId(), -1);
}

// The server's answer to a new form's save carries no id, so the form never becomes the
// application the server stored: once the server kept it, the form ends, the list is asked again,
// and nothing the clerk does in the form stores another application: neither a save after a
// change nor a submit nor Enter. A refused save and a stored form go on as before.
TEST_F(ApplicationFormTest, ANewFormKeptByTheServerEndsAndStoresNoSecondApplication) {
    // 8524 is the list's query. The list is opened first, so that a request of this code after a
    // save means it was asked again.
    Navigate(8524);
    const struct {
        const char* what;
        int flag;  // 业务受理 opens with -1; step 50 of an application without a form with 1
    } cases[] = {{"业务受理", -1}, {"step 50 never saved", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        YKBZ_ApplicationForm* form = OpenForm(c.flag < 0 ? -1 : 2024009, c.flag, -1);
        ASSERT_NE(form, nullptr);
        // Two marks are in use: this one spans the whole case and serves the final count of saves,
        // while the later one is set anew for single steps.
        const int start = Mark();
        // Refused (no user name): the form stays as it was and the next press sends again.
        Type(*form, F::IDC_PEOPLE, "3");
        // The number of people is typed first because the form itself refuses an empty one and
        // would send nothing. The empty user name is not caught by the form: the request goes out
        // with '' and the refusal comes back in the answer.
        ASSERT_EQ(Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM).size(), 1u);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  用户名称不能为空!"));
        EXPECT_TRUE(form->IsWindowVisible());
        EXPECT_TRUE(RequestsSince(start, 8524).isEmpty());
        Type(*form, F::IDC_USER_NAME, QStringLiteral("王五"));
        int mark = Mark();
        const QList<ParsedRequest> kept = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].params.value(5), Lit("王五"));
        EXPECT_EQ(kept[0].params.value(17), QByteArray("1"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));
        // Kept: the list comes again, where the application opens with its id; the form ends.
        EXPECT_EQ(RequestsSince(mark, 8524).size(), 1);
        EXPECT_FALSE(form->IsWindowVisible());
        EXPECT_EQ(Form(), form);
        // Whatever reaches the form from now on stores nothing.
        form->ShowWindow(SW_SHOW);
        // The form was shown again just above so that its controls can be pressed. The count of
        // boxes is taken here because the presses must also bring up no message.
        const int shown = boxes.Count();
        mark = Mark();
        Type(*form, F::IDC_USER_NAME, QStringLiteral("王五五"));
        Click(*form, F::IDC_SAVE);
        Click(*form, F::IDC_SUBMIT);
        // Enter on the focused button is tried besides the clicks because it reaches the action by
        // the keyboard path, which has to be closed as well.
        auto* save = form->GetDlgItemAs<Button>(F::IDC_SAVE);
        ASSERT_NE(save, nullptr);
        testutil::FocusIn(save);
        QTest::keyClick(save->GetWidget(), Qt::Key_Return);
        ASSERT_TRUE(WaitIdle());
        // This asks for requests of whatever code, so a repeated list query would fail it just as
        // a second save would.
        EXPECT_FALSE(SentSince(mark));
        EXPECT_EQ(boxes.Count(), shown);
        // The server received the new form twice: refused, then kept once.
        QList<QByteArray> names;
        for (const ParsedRequest& r : RequestsSince(start, F::MSG_SAVE_FORM)) names << r.params.value(5);
        // The first entry is an empty user name between its quotes. Two entries in all prove that
        // the presses after the kept save never reached the server.
        EXPECT_EQ(names, (QList<QByteArray>{"''", Lit("王五")}));
        EXPECT_TRUE(RequestsSince(start, F::MSG_SUBMIT_FORM).isEmpty());
    }

    // A stored form saves over itself whenever pressed, and stays.
    Answer(F::MSG_LOAD_FORM, Record({}));
    YKBZ_ApplicationForm* stored = OpenForm(2024009, 1, 5);
    ASSERT_NE(stored, nullptr);
    // Pressing twice and counting one save for each press shows that the block on further saves
    // belongs to new forms only; with module id 5 a save overwrites the same record.
    ASSERT_EQ(Press(*stored, F::IDC_SAVE, F::MSG_SAVE_FORM).size(), 1u);
    ASSERT_EQ(Press(*stored, F::IDC_SAVE, F::MSG_SAVE_FORM).size(), 1u);
    EXPECT_TRUE(stored->IsWindowVisible());
}

// While a new form's save awaits its answer, neither 保 存 nor 提 交 sends: either could store
// the form a second time. A refusal gives both back.
TEST_F(ApplicationFormTest, ANewFormSendsNoSecondActionWhileItsSaveAwaitsTheAnswer) {
    // The handler keeps the request instead of answering it, and the test polls for it, so both
    // sides take the lock. The kept request is needed later, as the reply is addressed by it.
    std::mutex lock;
    std::optional<ParsedRequest> held;
    client.Server().SetHandler(F::MSG_SAVE_FORM, [&](const ParsedRequest& r) {
        std::lock_guard guard(lock);
        held = r;
        return DevReply::NoReply();
    });
    YKBZ_ApplicationForm* form = OpenForm(2024009, 1, -1);
    ASSERT_NE(form, nullptr);
    FillValid(*form);
    const int start = Mark();
    Click(*form, F::IDC_SAVE);
    // The second button is pressed only once the server has the save, so the press surely falls
    // between the request and its answer.
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return held.has_value();
    }));
    Click(*form, F::IDC_SUBMIT);
    EXPECT_EQ(CodesSince(start), QList<uint32_t>{F::MSG_SAVE_FORM});
    // The handler goes before the reply is sent by hand: later saves are no longer swallowed, and
    // it refers to local variables of this test.
    client.Server().ClearHandler(F::MSG_SAVE_FORM);
    client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  不能保存")));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能保存"));
    EXPECT_TRUE(form->IsWindowVisible());
    // Refused: the form is as it was, and 提 交 goes (and, kept, ends the form).
    EXPECT_EQ(FromGbk(form->GetDlgItemText(F::IDC_USER_NAME)), QStringLiteral("张三"));
    // The submit goes from the same form, without filling it in again, which shows that the
    // refusal gave back both the button and the contents.
    const QList<ParsedRequest> submit = Press(*form, F::IDC_SUBMIT, F::MSG_SUBMIT_FORM);
    ASSERT_EQ(submit.size(), 1);
    EXPECT_EQ(submit[0].params.value(17), QByteArray("3"));
    EXPECT_FALSE(form->IsWindowVisible());
}

TEST_F(ApplicationFormTest, AStoredFormLoadsItsRecordAndSendsItBackByteForByte) {
    Answer(F::MSG_LOAD_FORM, Record({}));
    YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->GetDlgItemText(F::IDC_BUSINESS_NUMBER), QByteArray("2024009"));
    EXPECT_EQ(LbText(form->BusinessTypeCombo()), QStringLiteral("增容改造"));
    EXPECT_EQ(LbText(form->AreaCombo()), QStringLiteral("城西营业所"));
    EXPECT_EQ(LbText(form->CategoryCombo()), QStringLiteral("工商业"));
    // The cell reads 2009-3-5 8:00:00 and the save further down sends '2009-3-5 8:0:0': the date
    // is parsed and written anew, not passed through as text.
    EXPECT_EQ(form->ApplicationDate(), QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0)));
    auto* picker = form->GetDlgItemAs<DateTimeCtrl>(F::IDC_DATE);
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->GetTime(), QDateTime(QDate(2009, 3, 5), QTime(8, 0, 0)));
    const QStringList fields = {"李四", "李四全名", "城西区2号", "楼道", "330103", "0571-2", "139", "12", "老表", "加急"};
    // The ids follow the order of the texts above them, and the loop pairs the two lists by
    // position. A field added to one has to be added at the same place in the other.
    const int ids[] = {F::IDC_USER_NAME, F::IDC_FULL_NAME, F::IDC_ADDRESS, F::IDC_METER_LOCATION, F::IDC_ID_CARD,
                       F::IDC_PHONE, F::IDC_MOBILE, F::IDC_PEOPLE, F::IDC_NOTE, F::IDC_MESSAGE};
    for (int i = 0; i < fields.size(); ++i) EXPECT_EQ(FromGbk(form->GetDlgItemText(ids[i])), fields[i]) << ids[i];

    const QList<ParsedRequest> save = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
    ASSERT_EQ(save.size(), 1);
    RequestBlock expected(2, form->GetSafeHwnd(), 8534);
    // The record carries the combo cells as words, and the save sends ids: 增容改造 goes out as 3,
    // 城西营业所 as 12 and 工商业 as 3. The words are looked up in the dictionaries loaded before, so a
    // record read earlier would find nothing to select.
    expected.AddParam("5").AddParam("2024009").AddParam("3").AddParam("'2009-3-5 8:0:0'").AddParam("12");
    for (const char* text : {"李四", "李四全名", "城西区2号", "楼道", "330103", "0571-2", "139"}) expected.AddParam(Lit(text));
    expected.AddParam("3").AddParam("12").AddParam(Lit("加急")).AddParam(Lit("张明")).AddParam(Lit("老表")).AddParam("0");
    EXPECT_EQ(save[0].block, expected.Bytes());
}

TEST_F(ApplicationFormTest, TextsOf50BytesAreRefusedInTheFieldsOrderWithTheFocusOnTheField) {
    // The limit counts GBK bytes and not characters. This character takes two bytes, so 25 of them
    // make 50 and are refused, while 24 and one ASCII letter make 49 and pass.
    const QString fifty = QString(25, QChar(0x6C34));                 // 50 GBK bytes
    const QString fortyNine = QString(24, QChar(0x6C34)) + "a";        // 49
    // Where a case spoils two fields, only the first in the form's order may be reported, which
    // pins the order of the checks. The number of people is checked after the mobile number and
    // before 留言, although it is not a length check.
    const struct {
        QList<std::pair<int, QString>> fields;
        QString text, caption;
        int focus;
    } cases[] = {
        {{{F::IDC_USER_NAME, fifty}, {F::IDC_PEOPLE, "0"}}, "长度不能超过50字节", "太长", F::IDC_USER_NAME},
        {{{F::IDC_FULL_NAME, fifty}, {F::IDC_ADDRESS, fifty}}, "长度不能超过50字节", "太长", F::IDC_FULL_NAME},
        {{{F::IDC_ADDRESS, fifty}}, "长度不能超过50字节", "太长", F::IDC_ADDRESS},
        {{{F::IDC_METER_LOCATION, fifty}}, "长度不能超过50字节", "太长", F::IDC_METER_LOCATION},
        {{{F::IDC_ID_CARD, fifty}}, "长度不能超过50字节", "太长", F::IDC_ID_CARD},
        {{{F::IDC_PHONE, fifty}, {F::IDC_MOBILE, fifty}}, "长度不能超过50字节", "太长", F::IDC_PHONE},
        {{{F::IDC_MOBILE, fifty}, {F::IDC_PEOPLE, ""}}, "长度不能超过50字节", "太长", F::IDC_MOBILE},
        {{{F::IDC_PEOPLE, "0"}, {F::IDC_MESSAGE, fifty}}, "用水人口数量出错", "提示", F::IDC_PEOPLE},
        {{{F::IDC_MESSAGE, fifty}, {F::IDC_NOTE, fifty}}, "长度不能超过50字节", "太长", F::IDC_MESSAGE},
        {{{F::IDC_NOTE, fifty}}, "长度不能超过50字节", "太长", F::IDC_NOTE},
    };
    YKBZ_ApplicationForm* form = NewApplication();
    ASSERT_NE(form, nullptr);
    for (const auto& c : cases) {
        // One form serves all the cases, as a refused press leaves it open. Filling it in again
        // removes the bad texts of the case before, which would otherwise be reported first.
        FillValid(*form);
        for (const auto& [id, text] : c.fields) SetText(*form, id, text);
        boxes.Clear();
        EXPECT_TRUE(Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM).isEmpty()) << c.focus;
        ASSERT_EQ(boxes.Count(), 1) << c.focus;
        EXPECT_EQ(boxes.Last().Text(), c.text) << c.focus;
        EXPECT_EQ(boxes.Last().Caption(), c.caption) << c.focus;
        EXPECT_EQ(boxes.Last().flags & MB_ICONMASK, MB_ICONEXCLAMATION) << c.focus;
        // The box must belong to the form and not to the main window, and the focus afterwards
        // must be on the refused field, so that the user can correct it at once.
        EXPECT_EQ(boxes.Last().owner, form->GetSafeHwnd()) << c.focus;
        EXPECT_TRUE(HasFocus(*form, c.focus)) << c.focus;
        // The form keeps what was typed.
        EXPECT_EQ(FromGbk(form->GetDlgItemText(c.fields[0].first)), c.fields[0].second);
    }
    // 49 bytes in every text field pass.
    FillValid(*form);
    for (int id : {F::IDC_USER_NAME, F::IDC_FULL_NAME, F::IDC_ADDRESS, F::IDC_METER_LOCATION, F::IDC_ID_CARD, F::IDC_PHONE,
                   F::IDC_MOBILE, F::IDC_MESSAGE, F::IDC_NOTE}) {
        SetText(*form, id, fortyNine);
    }
    boxes.Clear();
    // This save is kept by the server and therefore ends the new form, so it has to stay the last
    // step of the test.
    const QList<ParsedRequest> sent = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params.value(5), "'" + Gbk(fortyNine) + "'");
}

TEST_F(ApplicationFormTest, TheNumberOfWaterUsersMustLieBetween1And99999999) {
    // A stored form, which a kept save leaves open for the next case.
    Answer(F::MSG_LOAD_FORM, Record({}));
    YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
    ASSERT_NE(form, nullptr);
    // 99999999 is the largest value that passes and 100000000 the first refused above it.
    // 4294967297 is 2^32 + 1 and would turn into 1 if it were cut to 32 bits. Leading blanks are
    // skipped and reading stops at the first other character, so " 12" gives 12 and "7人" gives 7.
    const struct {
        QString typed;
        const char* sent;  // nullptr: refused
    } cases[] = {
        {"0", nullptr},
        {"", nullptr},
        {"99999999", "99999999"},
        {"100000000", nullptr},
        {"12345678901234567890", nullptr},  // saturates, never wraps into range
        {"4294967297", nullptr},
        {"-5", nullptr},
        {" 12", "12"},
        {"1", "1"},
        {"7人", "7"},
    };
    for (const auto& c : cases) {
        FillValid(*form);
        SetText(*form, F::IDC_PEOPLE, c.typed);
        boxes.Clear();
        const QList<ParsedRequest> sent = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1) << c.typed.toStdString();
            // Index 13 carries the number as it was read and not the typed text: no blank or
            // trailing character reaches the server.
            EXPECT_EQ(sent[0].params.value(13), QByteArray(c.sent));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  保存成功!"));
        } else {
            EXPECT_TRUE(sent.isEmpty()) << c.typed.toStdString();
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("用水人口数量出错"));
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_TRUE(HasFocus(*form, F::IDC_PEOPLE));
        }
    }
}

TEST_F(ApplicationFormTest, TextsTravelWholeWithTheirQuotesDoubled) {
    YKBZ_ApplicationForm* form = NewApplication();
    ASSERT_NE(form, nullptr);
    FillValid(*form);
    SetText(*form, F::IDC_USER_NAME, "O'Brien");
    SetText(*form, F::IDC_ADDRESS, "''");
    // The length limit applies to what was typed: 24 quotes and 12 two-byte characters make 48
    // bytes and pass. On the wire the quotes double to 48, so the text takes 72 bytes there, more
    // than the limit, and must still arrive uncut.
    const QString quotes = QString(24, QChar('\'')) + QString(12, QChar(0x6C34));  // 48 bytes
    SetText(*form, F::IDC_NOTE, quotes);
    const QList<ParsedRequest> sent = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params.value(5), QByteArray("'O''Brien'"));
    // Two typed quotes become four, and the enclosing pair makes six.
    EXPECT_EQ(sent[0].params.value(7), QByteArray("''''''"));
    EXPECT_EQ(sent[0].params.value(16), "'" + QByteArray(48, '\'') + Gbk(QString(12, QChar(0x6C34))) + "'");
}

TEST_F(ApplicationFormTest, CombosSelectTheEqualItemFirstThenThePrefixFromTheSecondItem) {
    // An equal item wins wherever it stands, letter case ignored. Otherwise the prefix search
    // starts at index 1 and wraps round to 0. For "ab" in abc, ABD, x there is no equal item, so
    // ABD at index 1 is found before abc at 0. With no match index 0 is selected, and with no
    // items the selection is -1.
    const struct {
        QStringList items;
        QString cell;
        int selected;
    } cases[] = {
        {{"城区", "城区东", "郊区"}, "城区", 0},     // equal wins over the prefix search
        {{"城区东", "城区", "郊区"}, "城区", 1},
        {{"A居民", "居民生活", "非居民"}, "居民", 1},  // prefix, from the second item on
        {{"居民新装", "非居民新装", "增容改造"}, "居民", 0},  // wrapped back to the first
        {{"abc", "ABD", "x"}, "ab", 1},             // letter case ignored
        {{"abc", "ABD", "x"}, "ABC", 0},
        {{"居民新装", "非居民新装"}, "临时", 0},       // none: the first
        {{}, "居民", -1},                           // an empty dictionary: no selection
    };
    for (const auto& c : cases) {
        QList<QStringList> rows;
        // The ids start at 41 so that they cannot be mistaken for indexes: a form that sent the
        // index for the second item would send 1 and not 42.
        for (int i = 0; i < c.items.size(); ++i) rows << QStringList{QString::number(i + 41), c.items[i]};
        Answer(F::MSG_BUSINESS_TYPES, Rows({"id", "名称"}, rows));
        Answer(F::MSG_LOAD_FORM, Record({"2024009", c.cell}));
        // Opening again replaces the form and asks for the dictionaries anew, so the answers set
        // just above take effect for this case.
        YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->BusinessTypeCombo().GetCurSel(), c.selected) << c.cell.toStdString();
        const QList<ParsedRequest> sent = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
        ASSERT_EQ(sent.size(), 1);
        // Without a selection the form still saves and sends -1 as the type.
        EXPECT_EQ(sent[0].params.value(2), QByteArray::number(c.selected < 0 ? -1 : 41 + c.selected));
    }
}

TEST_F(ApplicationFormTest, ADateThatDoesNotReadShowsNowAndAShortRowLeavesTheRest) {
    // One cell is empty, one names a day that February does not have, one is no date at all, and
    // one has an hour past 23. The fallback is the fixed clock's time, so it can be compared
    // exactly.
    for (const QString& bad : {QStringLiteral(""), QStringLiteral("2009-02-30"), QStringLiteral("昨天"),
                               QStringLiteral("2009-3-5 25:00")}) {
        Answer(F::MSG_LOAD_FORM, Record({"2024009", "居民新装", bad}));
        YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ApplicationDate(), kNow) << bad.toStdString();
    }
    // Slashes, missing seconds, a missing time and blanks at both ends are accepted. Only the date
    // part is compared, because the three cells carry different times.
    for (const QString& good : {QStringLiteral("2009/3/5"), QStringLiteral("2009-03-05 8:5"), QStringLiteral(" 2009-3-5 08:05:09 ")}) {
        Answer(F::MSG_LOAD_FORM, Record({"2024009", "居民新装", good}));
        YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->ApplicationDate().date(), QDate(2009, 3, 5)) << good.toStdString();
    }
    // A row of four cells fills business number, type and date; the rest stays as it was.
    Answer(F::MSG_LOAD_FORM, Rows({"id", "业务编号", "业务类型", "申请日期"}, {{"5", "2024010", "临时用水", "2010-1-2"}}));
    YKBZ_ApplicationForm* form = OpenForm(2024010, 1, 5);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->IsWindowVisible());
    EXPECT_EQ(form->GetDlgItemText(F::IDC_BUSINESS_NUMBER), QByteArray("2024010"));
    EXPECT_EQ(LbText(form->BusinessTypeCombo()), QStringLiteral("临时用水"));
    EXPECT_EQ(form->ApplicationDate(), QDateTime(QDate(2010, 1, 2), QTime(0, 0)));
    // The area was not in the short row, so the combo keeps the first item, which the dictionary
    // selected when it arrived.
    EXPECT_EQ(form->AreaCombo().GetCurSel(), 0);
    EXPECT_TRUE(form->GetDlgItemText(F::IDC_USER_NAME).isEmpty());
}

TEST_F(ApplicationFormTest, TheAnswerIsShownAndOnlySuccessQueriesTheListAndEndsOnSubmit) {
    Navigate(8524);
    Answer(F::MSG_LOAD_FORM, Record({}));
    const ResultSetBuilder noRow = Rows({"结果", "标题", "内容"}, {});
    // A positive code means success, so 2 counts like 1, while 0 and below refuse. With two rows
    // the last one decides both the outcome and the text: 1 followed by -1 is a refusal. An answer
    // without a row shows a fixed text and counts as a refusal.
    const struct {
        int button;
        ResultSetBuilder answer;
        QString title, text;
        bool requery, visible;
    } cases[] = {
        {F::IDC_SAVE, ResultSetBuilder::Outcome(1, "提示", "  已保存"), "提示", "  已保存", true, true},
        {F::IDC_SUBMIT, ResultSetBuilder::Outcome(1, "完成", "  已提交"), "完成", "  已提交", true, false},
        {F::IDC_SAVE, ResultSetBuilder::Outcome(0, "提示", "  不能保存"), "提示", "  不能保存", false, true},
        {F::IDC_SUBMIT, ResultSetBuilder::Outcome(0, "提示", "  不能提交"), "提示", "  不能提交", false, true},
        {F::IDC_SUBMIT, ResultSetBuilder::Outcome(-1, "错误", "  拒绝"), "错误", "  拒绝", false, true},
        {F::IDC_SUBMIT, Rows({"结果", "标题", "内容"}, {{"1", "提示", "先行"}, {"-1", "提示", "  后者为准"}}), "提示",
         "  后者为准", false, true},
        {F::IDC_SUBMIT, Rows({"结果", "标题", "内容"}, {{"-1", "提示", "先行"}, {"2", "提示", "  后者成功"}}), "提示",
         "  后者成功", true, false},
        {F::IDC_SUBMIT, noRow, "提示", "  未知错误类型!", false, true},
        {F::IDC_SAVE, noRow, "提示", "  未知错误类型!", false, true},
    };
    for (const auto& c : cases) {
        Answer(c.button == F::IDC_SAVE ? F::MSG_SAVE_FORM : F::MSG_SUBMIT_FORM, c.answer);
        YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
        ASSERT_NE(form, nullptr);
        // The note is changed to a value that is not in the record, so a form that loaded itself
        // again after the answer would be noticed.
        SetText(*form, F::IDC_NOTE, "改过");
        boxes.Clear();
        const int from = Mark();
        Click(*form, c.button);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(boxes.Count(), 1) << c.text.toStdString();
        EXPECT_EQ(boxes.Last().Caption(), c.title);
        EXPECT_EQ(boxes.Last().Text(), c.text);
        EXPECT_EQ(RequestsSince(from, 8524).size(), c.requery ? 1 : 0) << c.text.toStdString();
        // Success alone does not end a stored form: after a save it stays open, and only a submit
        // that the server accepted hides it.
        EXPECT_EQ(bool(form->IsWindowVisible()), c.visible) << c.text.toStdString();
        // The answer changes nothing in the form.
        EXPECT_EQ(form->ModuleId(), 5);
        EXPECT_EQ(FromGbk(form->GetDlgItemText(F::IDC_NOTE)), QStringLiteral("改过"));
        // An ended form stays in its slot.
        EXPECT_EQ(Form(), form);
    }
}

TEST_F(ApplicationFormTest, AFormWithoutARecordEndsSilentlyAndOpensAfreshNextTime) {
    Answer(F::MSG_LOAD_FORM, Rows(kFormTitles, {}));
    YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 99);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->IsWindowVisible());
    EXPECT_EQ(boxes.Count(), 0);
    // The handle is kept as a value because the next opening replaces the form. A handle can still
    // be tested with IsWindow afterwards, while the old pointer should no longer be used.
    const HWND first = form->GetSafeHwnd();
    Answer(F::MSG_LOAD_FORM, Record({}));
    const int from = Mark();
    form = OpenForm(2024009, 1, 99);
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(form->IsWindowVisible());
    // The record is asked for last, after the three dictionaries, when the combos already hold the
    // items that its cells are matched against. The whole chain runs again, as nothing is carried
    // over from the form that ended.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8184, 7034, 7048, 8525}));
    EXPECT_EQ(FromGbk(form->GetDlgItemText(F::IDC_USER_NAME)), QStringLiteral("李四"));
}

TEST_F(ApplicationFormTest, OneSlotServesTheNewFormAndTheStoredOne) {
    YKBZ_ApplicationForm* first = NewApplication();
    ASSERT_NE(first, nullptr);
    // As each opening replaces the form in the slot, the old window is followed by its handle and
    // not by its pointer.
    const HWND a = first->GetSafeHwnd();
    YKBZ_ApplicationForm* second = NewApplication();
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(IsWindow(a));
    EXPECT_TRUE(second->IsWindowVisible());

    // A stored form replaces the new one, and 业务受理 replaces the stored one.
    const HWND b = second->GetSafeHwnd();
    YKBZ_ApplicationForm* stored = OpenForm(2024001, 1, 101);
    ASSERT_NE(stored, nullptr);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(stored->GetDlgItemText(F::IDC_BUSINESS_NUMBER), QByteArray("2024001"));
    const HWND c = stored->GetSafeHwnd();
    YKBZ_ApplicationForm* fresh = NewApplication();
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(IsWindow(c));
    EXPECT_TRUE(fresh->GetDlgItemText(F::IDC_BUSINESS_NUMBER).isEmpty());
    EXPECT_EQ(fresh->ModuleId(), -1);

    // Closing only hides; the slot keeps the dialog.
    Click(*fresh, F::IDC_CLOSE);
    EXPECT_FALSE(fresh->IsWindowVisible());
    // Hiding is not destroying: the slot still returns the same form after a close. Code that
    // wants to know whether a form is in use has to ask for its visibility and not for the
    // pointer.
    EXPECT_EQ(Form(), fresh);
    fresh->ShowWindow(SW_SHOW);
    Click(*fresh, F::IDC_CLOSE_SMALL);
    EXPECT_FALSE(fresh->IsWindowVisible());
    EXPECT_TRUE(IsWindow(fresh->GetSafeHwnd()));

    // The module window destroys its dialogs with itself.
    const HWND last = fresh->GetSafeHwnd();
    client.MainWnd().DestroyWindow();
    EXPECT_FALSE(IsWindow(last));
}

TEST_F(ApplicationFormTest, EnterPressesTheFocusedButtonAndEndsTheFormOnlyOverNothingUnsaved) {
    // Each case: a form (stored when it saves), what the user types, a save and its answer or
    // none, then the key in 留言. Typed fields that no save has taken keep the form open to Enter; Esc still cancels.
    const ResultSetBuilder saved = ResultSetBuilder::Outcome(1, "提示", "  已保存");
    // Both answers have to outlive the table below, whose rows hold pointers to them.
    const ResultSetBuilder refused = ResultSetBuilder::Outcome(0, "提示", "  不能保存");
    const struct {
        const char* name;
        bool typed;
        const ResultSetBuilder* save;
        bool typedAfterSave;
        Qt::Key key;
        bool ends;
    } cases[] = {
        {"nothing typed, Enter", false, nullptr, false, Qt::Key_Return, true},
        {"typed, Enter", true, nullptr, false, Qt::Key_Return, false},
        {"typed, keypad Enter", true, nullptr, false, Qt::Key_Enter, false},
        {"typed and saved, Enter", true, &saved, false, Qt::Key_Return, true},
        {"typed, the save refused, Enter", true, &refused, false, Qt::Key_Return, false},
        {"typed, saved, typed again, Enter", true, &saved, true, Qt::Key_Return, false},
        {"nothing typed, Esc", false, nullptr, false, Qt::Key_Escape, true},
        {"typed, Esc", true, nullptr, false, Qt::Key_Escape, true},
    };
    Answer(F::MSG_LOAD_FORM, Record({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.save) Answer(F::MSG_SAVE_FORM, *c.save);
        // A new form kept by the server ends: the saves go from a stored form.
        YKBZ_ApplicationForm* form = c.save ? OpenForm(2024009, 1, 5) : NewApplication();
        ASSERT_NE(form, nullptr);
        if (c.typed) {
            FillValid(*form);
            Type(*form, F::IDC_USER_NAME, QStringLiteral("王五"));
        }
        if (c.save) {
            // The answer has been handled when Press returns, so the key below meets a form whose
            // changes are either taken by the server or still unsaved.
            ASSERT_EQ(Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM).size(), 1);
        }
        // This typing comes after the kept save, so the form must count it as a new change; a form
        // that only remembered having been saved would close on Enter.
        if (c.typedAfterSave) Type(*form, F::IDC_NOTE, QStringLiteral("又改"));
        auto* edit = form->GetDlgItemAs<Edit>(F::IDC_MESSAGE);
        testutil::FocusIn(edit);
        boxes.Clear();
        const int from = Mark();
        // The key goes to the line edit of a text field, so no button has the focus that Enter
        // could press. What is tested is the form's own reaction to Enter and Esc.
        QTest::keyClick(edit->LineEdit(), c.key);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(bool(form->IsWindowVisible()), !c.ends);
        // No case may send a request: Enter in a field does not act as a press on 保存, even with
        // unsaved typing.
        EXPECT_TRUE(RequestsSince(from).isEmpty());
        EXPECT_EQ(boxes.Count(), 0);
        if (!c.ends) {
            EXPECT_EQ(FromGbk(form->GetDlgItemText(F::IDC_USER_NAME)), QStringLiteral("王五")) << "the typing kept";
        }
    }
}

TEST_F(ApplicationFormTest, TabToSaveAndEnterSendsWhatAClickSends) {
    Answer(F::MSG_SAVE_FORM, ResultSetBuilder::Outcome(1, "提示", "  已保存"));
    // A stored form: a new one, once kept, ends.
    Answer(F::MSG_LOAD_FORM, Record({}));
    YKBZ_ApplicationForm* form = OpenForm(2024009, 1, 5);
    ASSERT_NE(form, nullptr);
    FillValid(*form);
    Type(*form, F::IDC_USER_NAME, QStringLiteral("王五"));
    const int clickMark = Mark();
    const QList<ParsedRequest> clicked = Press(*form, F::IDC_SAVE, F::MSG_SAVE_FORM);
    ASSERT_EQ(clicked.size(), 1);
    // The codes are kept as well as the parameters, so that the key press is also compared for
    // what follows the save and not just for the save itself.
    const QList<uint32_t> clickCodes = CodesSince(clickMark);
    // From 留言, the field before it, Tab goes to 保存; Enter there presses it once its press is
    // one of its own.
    auto* save = form->GetDlgItemAs<Button>(F::IDC_SAVE);
    ASSERT_TRUE(WaitUntil([save] { return !PressHold::IsHeld(save->GetSafeHwnd()); }));
    testutil::FocusIn(form->GetDlgItem(F::IDC_MESSAGE));
    // Keys are sent to the window and not to a widget, so Qt delivers them to whatever has the
    // focus. This makes Tab move the focus as it does for a user, and the check below confirms
    // where it went before Enter is sent.
    QWindow* window = form->GetWidget()->window()->windowHandle();
    QTest::keyClick(window, Qt::Key_Tab);
    ASSERT_EQ(Wnd::GetFocus(), save);
    boxes.Clear();
    const int from = Mark();
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> entered = RequestsSince(from, F::MSG_SAVE_FORM);
    ASSERT_EQ(entered.size(), 1);
    EXPECT_EQ(entered[0].params, clicked[0].params);
    EXPECT_EQ(CodesSince(from), clickCodes);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  已保存"));
    EXPECT_TRUE(form->IsWindowVisible()) << "a save does not end the form";
}

TEST_F(ApplicationFormTest, TheFormTakesSaveWhileItsChainReplyIsHeldAndTheMainWindowIsBusy) {
    std::mutex lock;
    std::optional<ParsedRequest> held;
    // The first dictionary request is swallowed, which holds the whole chain and leaves the three
    // combos empty until the reply is sent by hand.
    client.Server().SetHandler(F::MSG_BUSINESS_TYPES, [&](const ParsedRequest& r) {
        std::lock_guard guard(lock);
        held = r;
        return DevReply::NoReply();
    });
    const int opening = Mark();
    Click(*Ykbz(), CWnd_YKBZ::IDC_NEW_APPLICATION);
    YKBZ_ApplicationForm* form = Form();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return held.has_value();
    }));
    // The main window is disabled while the reply is outstanding. Waiting for that state first
    // makes sure the press on 保存 below really happens with a busy main window.
    ASSERT_TRUE(WaitUntil([&] { return !client.MainWnd().IsWindowEnabled(); }));
    // One request of the chain at a time: nothing follows until the reply.
    EXPECT_EQ(CodesSince(opening), QList<uint32_t>{F::MSG_BUSINESS_TYPES});
    FillValid(*form);
    const int from = Mark();
    // A real click: the busy main window leaves its pop-ups usable.
    QTest::mouseClick(form->GetDlgItem(F::IDC_SAVE)->GetWidget(), Qt::LeftButton);
    const auto save = client.Server().WaitForRequest(F::MSG_SAVE_FORM, 5000, from);
    ASSERT_TRUE(save.has_value());
    ASSERT_TRUE(save->request.has_value());
    const QList<QByteArray>& params = save->request->params;
    // FillValid does not touch the combos, and no dictionary has arrived, so the type, area and
    // category have no selection and go out as -1. The form does not refuse a save for that.
    EXPECT_EQ(params.value(2), QByteArray("-1"));   // business type
    EXPECT_EQ(params.value(4), QByteArray("-1"));   // business area
    EXPECT_EQ(params.value(12), QByteArray("-1"));  // customer category
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    // The answer to the save must not release the main window, since the request of the chain is
    // still out. Only the end of the chain, checked last, enables it again.
    EXPECT_FALSE(client.MainWnd().IsWindowEnabled());

    // The held reply comes at last: the chain goes on.
    const int later = Mark();
    client.Server().SendReply(client.ClientId(), *held, DevReply::Of(Rows({"id", "名称"}, {{"1", "居民新装"}})));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(later), (QList<uint32_t>{7034, 7048}));
    EXPECT_EQ(form->BusinessTypeCombo().GetCount(), 1);
    EXPECT_TRUE(client.MainWnd().IsWindowEnabled());
}

TEST_F(ApplicationFormTest, ALateReplyToAReplacedFormIsDroppedAndAHiddenFormHandlesItsOwn) {
    std::mutex lock;
    QList<ParsedRequest> held;
    client.Server().SetHandler(F::MSG_BUSINESS_TYPES, [&](const ParsedRequest& r) {
        std::lock_guard guard(lock);
        held << r;
        return DevReply::NoReply();
    });
    auto heldCount = [&] {
        std::lock_guard guard(lock);
        return held.size();
    };
    // The two replies differ in their number of rows, one against two, so the count of the combo
    // tells which of them reached the form.
    const ResultSetBuilder late = Rows({"id", "名称"}, {{"9", "迟到"}});
    const ResultSetBuilder own = Rows({"id", "名称"}, {{"1", "居民新装"}, {"2", "非居民新装"}});

    Ykbz()->OnNewApplication();
    ASSERT_TRUE(WaitUntil([&] { return heldCount() == 1; }));
    const HWND replaced = Form()->GetSafeHwnd();
    Ykbz()->OnNewApplication();
    ASSERT_TRUE(WaitUntil([&] { return heldCount() == 2; }));
    YKBZ_ApplicationForm* form = Form();
    EXPECT_FALSE(IsWindow(replaced));
    // The first form's reply finds no window: nothing more goes out for it.
    int from = Mark();
    // The reply to the replaced form is sent first, so it would be handled before the right one if
    // it were taken by the slot and not by the window handle.
    client.Server().SendReply(client.ClientId(), held[0], DevReply::Of(late));
    client.Server().SendReply(client.ClientId(), held[1], DevReply::Of(own));
    ASSERT_TRUE(WaitIdle());
    // Each follow-up code appears once. Had the late reply been handled too, the chain would have
    // gone on twice.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7034, 7048}));
    for (const ParsedRequest& r : RequestsSince(from)) EXPECT_EQ(r.handle, form->GetSafeHwnd());
    EXPECT_EQ(form->BusinessTypeCombo().GetCount(), 2);

    // A hidden form still takes its replies and goes on with its chain.
    Ykbz()->OnNewApplication();
    ASSERT_TRUE(WaitUntil([&] { return heldCount() == 3; }));
    form = Form();
    // The form is closed while its first request is still unanswered. The window exists on, only
    // hidden, so the reply finds it and the rest of the dictionaries is asked for without showing
    // it again.
    Click(*form, F::IDC_CLOSE);
    ASSERT_FALSE(form->IsWindowVisible());
    from = Mark();
    client.Server().SendReply(client.ClientId(), held[2], DevReply::Of(own));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{7034, 7048}));
    EXPECT_EQ(form->BusinessTypeCombo().GetCount(), 2);
    EXPECT_EQ(form->AreaCombo().GetCount(), 3);
    EXPECT_FALSE(form->IsWindowVisible());
}

TEST_F(ApplicationFormTest, TheMouseTakesTheHoverLookOffTheCombosAndTheCloseButton) {
    YKBZ_ApplicationForm* form = NewApplication();
    ASSERT_NE(form, nullptr);
    SkinComboBox& combo = form->AreaCombo();
    Rect button;
    // The hover belongs to the combo's drop-down button and not to the whole control, so the move
    // has to land inside that rectangle; 3 pixels from its corner is within it.
    ASSERT_TRUE(combo.GetButtonRect(&button));
    testutil::SendMouse(combo.GetWidget(), QEvent::MouseMove, QPoint(button.left + 3, button.top + 3), Qt::NoButton,
                        Qt::NoButton);
    ASSERT_TRUE(combo.GetHover());
    testutil::SendMouse(form->CloseButton().GetWidget(), QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton);
    ASSERT_TRUE(form->CloseButton().HoverFlag());
    // The point lies on the form's own area. This one move has to reset both controls, which is
    // the form's work and not theirs.
    testutil::SendMouse(form->GetWidget(), QEvent::MouseMove, QPoint(30, 200), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(combo.GetHover());
    EXPECT_FALSE(form->CloseButton().HoverFlag());
}

TEST_F(ApplicationFormTest, AFormWhoseSkinIsIncompleteEndsAndAsksNothing) {
    for (const char* missing : {"IDB_COMBO_BTN", "IDB_BTN_DLG_SIMPLE"}) {
        // The picture is missing only while this object lives, which is one pass of the loop, so
        // the two cases do not add up.
        SkinLibrary::ScopedMissing skin({missing});
        const int from = Mark();
        Click(*Ykbz(), CWnd_YKBZ::IDC_NEW_APPLICATION);
        ASSERT_TRUE(WaitIdle());
        YKBZ_ApplicationForm* form = Form();
        ASSERT_NE(form, nullptr) << missing;
        // The window is created and then ended during its initialisation, before the chain starts.
        // That is why the form is in its slot but no dictionary is asked for.
        EXPECT_TRUE(form->EndedInInit()) << missing;
        EXPECT_FALSE(form->IsWindowVisible()) << missing;
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << missing;
    }
    // A form that cannot be created stays in its slot, silently.
    Dialog::ScopedCreateFailure fails([](const Dialog& d) { return d.GetTemplateId() == 159; });
    EXPECT_FALSE(Ykbz()->OpenApplicationForm(-1, -1, -1));
    ASSERT_NE(Form(), nullptr);
    // A form in the slot is thus no proof of a window: after a failed creation the pointer is set,
    // but IsCreated is false.
    EXPECT_FALSE(Form()->IsCreated());
    EXPECT_EQ(boxes.Count(), 0);
}

namespace {

// A step of the protocol's own, whose one action holds its button until the answer.
class HoldingStep : public YKBZ_StepDialog {
public:
    static constexpr uint32_t kCode = 8999;
    HoldingStep() : YKBZ_StepDialog(kConfig) {}
    static constexpr DlgItemTemplate kItems[] = {
        {1003, CtlKind::Button, "发送", WS_VISIBLE | WS_TABSTOP, 20, 40, 50, 14},
        {1004, CtlKind::Button, "关闭", WS_VISIBLE | WS_TABSTOP, 80, 40, 50, 14},
        {1006, CtlKind::Button, "", WS_VISIBLE | BS_OWNERDRAW, 180, 8, 13, 13},
    };
    static const DialogTemplate kTemplate;
    // The template and the configuration are defined after the class, because the template packs
    // kItems and the configuration points to the template and uses kCode.
    static const Config kConfig;

protected:
    // With no record to load and an empty chain, StartStep sends nothing, so the only request of
    // this step is its action.
    bool LoadsRecord() const override { return false; }
    void ReadRecord(const QList<QByteArray>&) override {}
    // The step adds only its own part. The module id in front and the mode at the end come from
    // the base class, as the expected block 3, x, 4 shows.
    void AddActionParams(RequestBlock& block, const Action&) override { block.AddParam(param); }

public:
    // This is public so that the test can make the request too large to be sent.
    QByteArray param = "x";
};

const DialogTemplate HoldingStep::kTemplate{990, WS_POPUP, "宋体", 9, 0, 0, 200, 80, "", PackedItems<HoldingStep::kItems>};
// The 4 in the action is the mode its request ends with. The load code 8998 is not used here,
// since LoadsRecord returns false.
const YKBZ_StepDialog::Config HoldingStep::kConfig{.stepType = 0,
                                                   .caption = "测试",
                                                   .dialogTemplate = &HoldingStep::kTemplate,
                                                   .closeId = 1006,
                                                   .cancelId = 1004,
                                                   .chain = {},
                                                   .loadCode = 8998,
                                                   .afterLoad = {},
                                                   .actions = {{1003, kCode, 4, false, true}},
                                                   .viewOnlyDisabled = {1003},
                                                   .combos = {},
                                                   .outlined = {}};

}  // namespace

TEST_F(ApplicationFormTest, AnActionCanHoldItsButtonUntilItsAnswer) {
    std::mutex lock;
    std::optional<ParsedRequest> held;
    client.Server().SetHandler(HoldingStep::kCode, [&](const ParsedRequest& r) {
        std::lock_guard guard(lock);
        held = r;
        return DevReply::NoReply();
    });
    HoldingStep step;
    // The last input, 3, is the module id with which the request's parameters begin. The 7 does
    // not appear in the request of the action.
    step.SetInputs({nullptr, 7, 1, 3});
    ASSERT_TRUE(step.Create(Ykbz()));
    step.ShowWindow(SW_SHOW);
    const int from = Mark();
    step.StartStep();  // no chain and no record: nothing to ask
    Click(step, 1003);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return held.has_value();
    }));
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{HoldingStep::kCode}));
    EXPECT_EQ(held->block, RequestBlock(2, step.GetSafeHwnd(), HoldingStep::kCode).AddParam("3").AddParam("x").AddParam("4").Bytes());
    // The button is checked while the server still holds the request, which is the only moment
    // that tells a held button from one that was never disabled.
    EXPECT_FALSE(step.GetDlgItem(1003)->IsWindowEnabled());
    client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  不行")));
    ASSERT_TRUE(WaitIdle());
    // The answer here is a refusal, so the button comes back whatever the server decided and the
    // user can try again.
    EXPECT_TRUE(step.GetDlgItem(1003)->IsWindowEnabled());
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不行"));

    // A request the main window refuses to send has no answer to wait for: the button comes back.
    step.param = QByteArray(RequestBlock::kMaxSize, 'x');
    // The parameter alone is as long as a whole block may be, so with the header and the other two
    // parameters the block exceeds the limit. The button is checked straight after the click,
    // without waiting, because no reply will come to enable it.
    const int refused = Mark();
    Click(step, 1003);
    EXPECT_TRUE(step.GetDlgItem(1003)->IsWindowEnabled());
    EXPECT_FALSE(SentSince(refused));
}
