// The two review steps (70 and 110): their loads, their checks, the seven parameters with the
// 业务编号 text as shown and the two date rules, the codes each takes, and their answers.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"

using namespace connection_test;

namespace {

using R = YKBZ_Review;

// Drives the review dialog of steps 70 and 110 against the fixture's server: a step is opened, its
// fields are set, a button is clicked, and the requests sent since a mark are compared by code,
// parameter or whole block. Answers are set before the dialog opens or the button is clicked,
// because the dialog sends its requests at those moments. The clock stands still for the whole
// fixture, so a date that takes the time of the press is known exactly. Message boxes are recorded
// by a hook and cleared between presses that are counted apart.
const QDateTime kReviewNow(QDate(2024, 3, 5), QTime(9, 7, 8));
// Column headers of a review record; the row answered in the date test gives its cells in this
// order.
const QStringList kReviewTitles = {"id", "业务编号", "审核日期", "备注", "留言"};

class ReviewTest : public ConnectionTest {
protected:
    ReviewTest() : clock(kReviewNow) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // The mark is taken before the click and the query comes after the wait, so the result holds
    // just what this press sent under `code`. A wait that fails marks the test as failed but does
    // not stop it.
    QList<ParsedRequest> Press(Wnd& dialog, int button, uint32_t code) {
        const int from = Mark();
        Click(dialog, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

// Gives the quoted GBK form that a text parameter has on the wire. Quotes inside the text are not
// doubled here, so the caller passes them doubled already.
QByteArray ReviewLit(const char* utf8) { return "'" + Gbk(utf8) + "'"; }

}  // namespace

TEST_F(ReviewTest, BothReviewsLoadAtOnceAndSendTheirSevenParameters) {
    const struct {
        int type, businessNumber, moduleId;
        uint32_t load, save;
        int templateId;
        QString caption;
    } cases[] = {
        {70, 2024003, 301, 8684, 8694, 166, "业务审核"},
        {110, 2024009, 702, 8854, 8864, 174, "决算审核"},
    };
    for (const auto& c : cases) {
        const int from = Mark();
        R* review = OpenStepOf<R>(c.type, c.businessNumber, 1, c.moduleId);
        ASSERT_NE(review, nullptr) << c.type;
        EXPECT_EQ(CodesSince(from), QList<uint32_t>{c.load});
        // The load carries the business number first and the module second; the save below has
        // them the other way round.
        EXPECT_EQ(RequestsSince(from)[0].block,
                  RequestBlock(2, review->GetSafeHwnd(), c.load).AddInt(c.businessNumber).AddInt(c.moduleId).Bytes());
        EXPECT_EQ(review->GetTemplateId(), c.templateId);
        EXPECT_EQ(review->StepConfig().caption, c.caption.toStdString());
        EXPECT_EQ(review->GetDlgItemText(R::IDC_BUSINESS_NUMBER), QByteArray::number(c.businessNumber));
        // The trailing quote exercises the escaping: 同意' has to go out as '同意''', with the inner
        // quote doubled and the whole wrapped.
        SetText(*review, R::IDC_NOTE, "同意'");
        SetText(*review, R::IDC_MESSAGE, "");
        const QList<ParsedRequest> save = Press(*review, R::IDC_SAVE, c.save);
        ASSERT_EQ(save.size(), 1);
        // Step 70 sends the date and time its field holds, step 110 puts the clock's 9:07:08 in
        // place of the time. Months, days, hours, minutes and seconds go without leading zeros.
        const QByteArray date = c.type == 70 ? "'2024-2-28 16:10:0'" : "'2024-3-5 9:7:8'";
        EXPECT_EQ(save[0].block, RequestBlock(2, review->GetSafeHwnd(), c.save)
                                     .AddInt(c.moduleId)
                                     .AddInt(c.businessNumber)
                                     .AddParam(date)
                                     .AddParam(ReviewLit("同意''"))
                                     .AddParam(ReviewLit("张明"))
                                     .AddParam("''")
                                     .AddParam("0")
                                     .Bytes())
            << c.type;
        EXPECT_TRUE(review->IsWindowVisible());
    }
}

TEST_F(ReviewTest, TheBusinessNumberGoesAsShownAndEachStepTakesItsDateRule) {
    for (int type : {70, 110}) {
        const uint32_t load = type == 70 ? 8684 : 8854;
        // The number in the record differs from the 2024003 that opens the step, so the parameter
        // checked below can only have come from the shown text. The answer has to be in place
        // before the opening, which sends the load.
        Answer(load, Rows(kReviewTitles, {{"5", "B-2024/3", "2024-02-28 16:10:00", "", ""}}));
        R* review = OpenStepOf<R>(type, 2024003, 1, 5);
        ASSERT_NE(review, nullptr);
        auto* picker = review->GetDlgItemAs<DateTimeCtrl>(R::IDC_DATE);
        ASSERT_NE(picker, nullptr);
        picker->SetTime(QDateTime(QDate(2024, 3, 2), QTime(16, 10, 0)));
        const uint32_t submit = type == 70 ? 8696 : 8865;
        const QList<ParsedRequest> sent = Press(*review, R::IDC_SUBMIT, submit);
        ASSERT_EQ(sent.size(), 1) << type;
        EXPECT_EQ(sent[0].params.value(1), QByteArray("B-2024/3"));
        // Step 70: the field's date and time; step 110: the field's day at the time of the press.
        EXPECT_EQ(sent[0].params.value(2), type == 70 ? QByteArray("'2024-3-2 16:10:0'") : QByteArray("'2024-3-2 9:7:8'"));
        // The last parameter tells the actions apart: 3 for a submission, 0 for the save in the
        // test above.
        EXPECT_EQ(sent[0].params.value(6), QByteArray("3"));
    }
}

TEST_F(ReviewTest, AViewOnlyReviewShowsItsRecordWithItsActionsDisabled) {
    // The third argument is 0 here and 1 in the tests that save, reject or submit; it is what
    // makes the review view-only.
    R* review = OpenStepOf<R>(70, 2024004, 0, 302);
    ASSERT_NE(review, nullptr);
    EXPECT_TRUE(review->IsWindowVisible());
    EXPECT_EQ(FromGbk(review->GetDlgItemText(R::IDC_NOTE)), QStringLiteral("资料齐全"));
    for (int id : {R::IDC_SAVE, R::IDC_REJECT, R::IDC_SUBMIT}) EXPECT_FALSE(review->GetDlgItem(id)->IsWindowEnabled()) << id;
    EXPECT_TRUE(review->GetDlgItem(R::IDC_CLOSE)->IsWindowEnabled());
    Click(*review, R::IDC_CLOSE_SMALL);
    EXPECT_FALSE(review->IsWindowVisible());
}

TEST_F(ReviewTest, TheNoteIsCheckedBeforeTheMessage) {
    R* review = OpenStepOf<R>(110, 2024009, 1, 702);
    ASSERT_NE(review, nullptr);
    // The character takes two bytes in GBK, so 25 of them make 50 bytes, a length that is already
    // refused. The message below is too long as well, yet one box appears: checking stops at the
    // first failure.
    SetText(*review, R::IDC_NOTE, QString(25, QChar(0x6C34)));
    SetText(*review, R::IDC_MESSAGE, QString(30, QChar(0x6C34)));
    EXPECT_TRUE(Press(*review, R::IDC_SAVE, 8864).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("长度不能超过50字节"));
    EXPECT_TRUE(HasFocus(*review, R::IDC_NOTE));
    // With the note emptied the check gets past it and reaches the message, which still holds its
    // 60 bytes.
    SetText(*review, R::IDC_NOTE, "");
    boxes.Clear();
    EXPECT_TRUE(Press(*review, R::IDC_SAVE, 8864).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(HasFocus(*review, R::IDC_MESSAGE));
}

TEST_F(ReviewTest, AnswersEndOnlyRejectAndSubmitAndTheFinalReviewIgnores8866) {
    // Puts the module on the list of 8844, the code whose repeated request is counted for each
    // case.
    Navigate(8844);
    const struct {
        int type, button;
        uint32_t code;
        int result;
        bool requery, visible;
    } cases[] = {
        {70, R::IDC_SAVE, 8694, 1, true, true},
        {70, R::IDC_REJECT, 8695, 1, true, false},
        {70, R::IDC_SUBMIT, 8696, 0, false, true},
        {110, R::IDC_REJECT, 8867, 1, true, false},
        {110, R::IDC_SUBMIT, 8865, -1, false, true},
        {110, R::IDC_SUBMIT, 8865, 2, true, false},
    };
    // A positive result asks for the list again, and after a rejection or submission it also hides
    // the dialog. Results 0 and -1 do neither, and a save with result 1 refreshes the list but
    // stays open. The box with the answer's text appears in every case.
    for (const auto& c : cases) {
        Answer(c.code, ResultSetBuilder::Outcome(c.result, "提示", "  审核答复"));
        R* review = OpenStepOf<R>(c.type, 2024009, 1, c.type == 70 ? 306 : 702);
        ASSERT_NE(review, nullptr);
        boxes.Clear();
        const int from = Mark();
        Click(*review, c.button);
        ASSERT_TRUE(WaitIdle());
        // Looks at the first code alone, since the list request may follow it.
        EXPECT_EQ(CodesSince(from).value(0), c.code);
        ASSERT_EQ(boxes.Count(), 1) << c.code;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  审核答复"));
        EXPECT_EQ(RequestsSince(from, 8844).size(), c.requery ? 1 : 0) << c.code;
        EXPECT_EQ(bool(review->IsWindowVisible()), c.visible) << c.code;
    }
    // An answer echoed as 8866 belongs to no action of step 110.
    R* review = OpenStepOf<R>(110, 2024009, 1, 702);
    ASSERT_NE(review, nullptr);
    boxes.Clear();
    const int from = Mark();
    // Result 1 under one of the step's own codes would show a box and ask for the list again, so
    // silence proves that the code was not matched.
    Deliver(*review, 8866, ResultSetBuilder::Outcome(1, "提示", "  不该显示").ToWire());
    // 8695 is the rejection of step 70, which a dialog opened for step 110 must not take as its
    // own.
    Deliver(*review, 8695, ResultSetBuilder::Outcome(1, "提示", "  也不该显示").ToWire());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(review->IsWindowVisible());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
}
