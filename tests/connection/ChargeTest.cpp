// The two charge steps (80 and 120): their chains, the total and charged lines, the ten
// parameters with the exact total, the category, the print and charge answers with the
// addresses they open, and 收费 held until its answer.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"

using namespace connection_test;

namespace {

using C = YKBZ_Charge;

// The single-digit hour, minute and second show whether times are sent without padding: 9:05:00
// must travel as 9:5:0.
const QDateTime kChargeNow(QDate(2024, 4, 8), QTime(9, 5, 0));
const QStringList kDetailTitles = {"id", "费用项目", "预算金额", "收费标志"};

class ChargeTest : public ConnectionTest {
protected:
    // The clock is fixed in the constructor, before SetUp opens the module, so everything the
    // module reads from it is already kChargeNow.
    ChargeTest() : clock(kChargeNow) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // Opens step 80 and waits for its three requests. A flag of 1 leaves the charge and reject
    // buttons usable; 0 makes the step view-only.
    C* BudgetCharge(int flag = 1) { return OpenStepOf<C>(80, 2024007, flag, 403); }
    // Budget details of (amount, flag) rows for 2024007.
    void Details(const QList<QStringList>& rows, const QStringList& titles = kDetailTitles) {
        QList<QStringList> full;
        for (int i = 0; i < rows.size(); ++i) full << (QStringList{QString::number(i + 1), "材料费"} + rows[i]);
        Answer(8734, Rows(titles, full));
    }
    // The mark is taken before the click so that a request sent at once is counted. On return the
    // answer has been handled too, so callers can check boxes and visibility straight away. A
    // value is returned, which rules out ASSERT here.
    QList<ParsedRequest> Press(Wnd& dialog, int button, uint32_t code) {
        const int from = Mark();
        Click(dialog, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }
    static QString Text(Wnd& dialog, int id) { return FromGbk(dialog.GetDlgItemText(id)); }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(ChargeTest, BothChargesAskForTheCategoriesTheRecordAndTheDetails) {
    const struct {
        int type, businessNumber, moduleId;
        uint32_t load, details;
        QString total, charged;
    } cases[] = {
        {80, 2024007, 403, 8714, 8734, "预算金额合计:      793.34 (单位:元)", "已收费:       50.00 (单位:元)"},
        {120, 2024010, 802, 8884, 8894, "决算金额合计:     3036.13 (单位:元)", "已收费:     -120.00 (单位:元)"},
    };
    for (const auto& c : cases) {
        const int from = Mark();
        C* charge = OpenStepOf<C>(c.type, c.businessNumber, 1, c.moduleId);
        ASSERT_NE(charge, nullptr);
        // The order matters as well as the set: categories first, then the record, then the
        // details.
        EXPECT_EQ(CodesSince(from), (QList<uint32_t>{8744, c.load, c.details}));
        const QList<ParsedRequest> sent = RequestsSince(from);
        const HWND h = charge->GetSafeHwnd();
        EXPECT_EQ(sent[0].block, RequestBlock(2, h, 8744).AddWord(kEmployee).Bytes());
        // Only the record request carries the module id; the details are asked for by business
        // number alone.
        EXPECT_EQ(sent[1].block, RequestBlock(2, h, c.load).AddInt(c.businessNumber).AddInt(c.moduleId).Bytes());
        EXPECT_EQ(sent[2].block, RequestBlock(2, h, c.details).AddInt(c.businessNumber).Bytes());
        EXPECT_EQ(Text(*charge, C::IDC_TOTAL), c.total);
        // Amounts are right-aligned in twelve places, and the charged sum may be negative: -120.00
        // gets five leading spaces.
        EXPECT_EQ(Text(*charge, C::IDC_CHARGED), c.charged);
        EXPECT_EQ(charge->CategoryCombo().GetCurSel(), 0);
        EXPECT_EQ(charge->Details().GetTextBkColor(), COLORREF(0xFFFFE1));
    }
}

TEST_F(ChargeTest, TheTotalTravelsExactlyInTwelvePlacesTwice) {
    const struct {
        QStringList amounts;
        QByteArray sent;
    } cases[] = {
        {{"1234.5"}, "     1234.50"},
        {{"2.675"}, "        2.68"},
        {{"0.1", "0.2", "abc"}, "        0.30"},
        {{}, "        0.00"},
    };
    for (const auto& c : cases) {
        QList<QStringList> rows;
        // With flag 0 nothing counts as charged, so both parameters checked below must come from
        // the total.
        for (const QString& a : c.amounts) rows << QStringList{a, "0"};
        Details(rows);
        C* charge = BudgetCharge();
        ASSERT_NE(charge, nullptr);
        const QList<ParsedRequest> sent = Press(*charge, C::IDC_CHARGE, 8724);
        ASSERT_EQ(sent.size(), 1) << c.sent.toStdString();
        EXPECT_EQ(sent[0].params.value(2), c.sent);
        EXPECT_EQ(sent[0].params.value(3), c.sent);
    }
    // The ten parameters byte for byte, the day of the picker at the time of the press.
    Details({{"1234.5", "0"}});
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    // The 18:30 set here must not be sent: the date 2009-3-7 comes from the picker, the time 9:5:0
    // from the fixed clock.
    charge->GetDlgItemAs<DateTimeCtrl>(C::IDC_DATE)->SetTime(QDateTime(QDate(2009, 3, 7), QTime(18, 30)));
    Choose(charge->CategoryCombo(), 1);
    SetText(*charge, C::IDC_NOTE, "现金");
    const QList<ParsedRequest> reject = Press(*charge, C::IDC_REJECT, 8725);
    ASSERT_EQ(reject.size(), 1);
    // Text and date parameters carry their own single quotes, and an empty text is still sent as a
    // quoted pair. The ids, amounts and category go bare.
    EXPECT_EQ(reject[0].block, RequestBlock(2, charge->GetSafeHwnd(), 8725)
                                   .AddParam("403")
                                   .AddParam("2024007")
                                   .AddParam("     1234.50")
                                   .AddParam("     1234.50")
                                   .AddParam("2")
                                   .AddParam("'2009-3-7 9:5:0'")
                                   .AddParam("'" + Gbk("现金") + "'")
                                   .AddParam("'" + Gbk("张明") + "'")
                                   .AddParam("''")
                                   .AddParam("4")
                                   .Bytes());
}

TEST_F(ChargeTest, TheChargedLineCountsTheRowsFlaggedOne) {
    // Flags are compared as numbers, so " 01" counts as 1 while 2 and an empty flag do not.
    // Charged is 10 + 20 = 30, out of a total of 150.
    Details({{"10", " 01"}, {"20", "1"}, {"40", "2"}, {"80", ""}});
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(Text(*charge, C::IDC_TOTAL), QStringLiteral("预算金额合计:      150.00 (单位:元)"));
    EXPECT_EQ(Text(*charge, C::IDC_CHARGED), QStringLiteral("已收费:       30.00 (单位:元)"));
    // Without 收费标志 the charged line stays empty; without the amount column both do.
    Details({{"10", "1"}}, {"id", "费用项目", "预算金额", "标志"});
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(Text(*charge, C::IDC_TOTAL), QStringLiteral("预算金额合计:       10.00 (单位:元)"));
    EXPECT_TRUE(Text(*charge, C::IDC_CHARGED).isEmpty());
    Details({{"10", "1"}}, {"id", "费用项目", "金额", "收费标志"});
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_TRUE(Text(*charge, C::IDC_TOTAL).isEmpty());
    EXPECT_TRUE(Text(*charge, C::IDC_CHARGED).isEmpty());
    // And 收费 then sends nothing, without a word.
    EXPECT_TRUE(Press(*charge, C::IDC_CHARGE, 8724).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ChargeTest, CategoriesFallBackToTheFirstAndAnEmptyListSendsNothing) {
    // The record's category is expected to match none in the list, and its date is empty. The
    // dialog then takes the first category and the clock's time.
    Answer(8714, Rows({"id", "业务编号", "收费日期", "收费类别", "备注", "留言"}, {{"403", "2024007", "", "滞纳金", "", ""}}));
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->CategoryCombo().GetCurSel(), 0);
    EXPECT_EQ(charge->ChargeDate(), kChargeNow);
    // With no category to select, neither button sends and no message explains it.
    Answer(8744, Rows({"id", "收费类别"}, {}));
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_EQ(charge->CategoryCombo().GetCount(), 0);
    EXPECT_TRUE(Press(*charge, C::IDC_CHARGE, 8724).isEmpty());
    EXPECT_TRUE(Press(*charge, C::IDC_REJECT, 8725).isEmpty());
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(ChargeTest, AViewOnlyChargePrintsButNeitherChargesNorRejects) {
    // The third argument, 0, is what makes this step view-only.
    C* charge = OpenStepOf<C>(80, 2024004, 0, 401);
    ASSERT_NE(charge, nullptr);
    EXPECT_FALSE(charge->GetDlgItem(C::IDC_CHARGE)->IsWindowEnabled());
    EXPECT_FALSE(charge->GetDlgItem(C::IDC_REJECT)->IsWindowEnabled());
    EXPECT_TRUE(charge->GetDlgItem(C::IDC_PRINT)->IsWindowEnabled());
    // Printing sends only the business number, at once, and opens the page it names.
    SetText(*charge, C::IDC_NOTE, QString(30, QChar(0x6C34)));
    const int from = Mark();
    const QList<ParsedRequest> print = Press(*charge, C::IDC_PRINT, 8726);
    ASSERT_EQ(print.size(), 1);
    EXPECT_EQ(print[0].block, RequestBlock(2, charge->GetSafeHwnd(), 8726).AddParam("2024004").Bytes());
    // Printing is followed by no reload of the list, and the dialog stays open.
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8726});
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:8080/yk/details.html?kind=budget"});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(charge->IsWindowVisible());
    // A refused print shows the server's texts and opens nothing.
    charge = OpenStepOf<C>(80, 2024005, 0, 402);
    ASSERT_NE(charge, nullptr);
    Press(*charge, C::IDC_PRINT, 8726);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  没有可打印的明细!"));
    // The one address is still that of the first print.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(ChargeTest, ASuccessfulChargeEndsQuietlyAndOpensTheReceipt) {
    // Choosing a list node first gives the successful charge a list to refresh; the single 8704
    // request after the mark is that refresh.
    Navigate(8704);
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    const int from = Mark();
    Click(*charge, C::IDC_CHARGE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(from).value(0), 8724u);
    EXPECT_EQ(RequestsSince(from, 8704).size(), 1);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(charge->IsWindowVisible());
    EXPECT_EQ(opened, QStringList{"http://127.0.0.1:8080/yk/receipt.html?kind=budget"});

    // A refusal: only the server's texts.
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    // The server refuses this category for a budget charge, which leaves the dialog open and the
    // button usable again.
    Choose(charge->CategoryCombo(), 2);
    Press(*charge, C::IDC_CHARGE, 8724);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  代收费用不能用于预算收费!"));
    EXPECT_TRUE(charge->IsWindowVisible());
    EXPECT_TRUE(charge->GetDlgItem(C::IDC_CHARGE)->IsWindowEnabled());

    // An address that is no web address is shown, never opened.
    Answer(8724, ResultSetBuilder::Outcome(1, "提示", "file:///etc/passwd"));
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    // The box of the refusal above is still recorded and would spoil the count.
    boxes.Clear();
    Press(*charge, C::IDC_CHARGE, 8724);
    EXPECT_EQ(opened.size(), 1);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(boxes.Last().Text().startsWith(QStringLiteral("  此地址不是网页地址,未打开:")));
    // The charge itself succeeded, so the dialog closes even though its address was not opened.
    EXPECT_FALSE(charge->IsWindowVisible());
}

TEST_F(ChargeTest, ChargeIsHeldUntilItsAnswerSoOnePressChargesOnce) {
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    HeldRequests held;
    // The handler stores each 8724 request and sends no reply, so the test decides when the answer
    // arrives.
    held.Hold(client.Server(), 8724);
    Click(*charge, C::IDC_CHARGE);
    ASSERT_TRUE(held.WaitFor(1));
    EXPECT_FALSE(charge->GetDlgItem(C::IDC_CHARGE)->IsWindowEnabled());
    // This click falls on a disabled button; the count of 1 checked after the reply proves that it
    // sent nothing.
    Click(*charge, C::IDC_CHARGE);
    // 驳回 stays usable meanwhile.
    EXPECT_TRUE(charge->GetDlgItem(C::IDC_REJECT)->IsWindowEnabled());
    Reply(held.At(0), ResultSetBuilder::Outcome(-1, "提示", "  稍后再试"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(held.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  稍后再试"));
    EXPECT_TRUE(charge->GetDlgItem(C::IDC_CHARGE)->IsWindowEnabled());
    // After the refusal a press of its own charges again.
    Click(*charge, C::IDC_CHARGE);
    // Held requests are never removed, so the second charge brings the count to 2 and sits at
    // index 1.
    ASSERT_TRUE(held.WaitFor(2));
    // The handler refers to the local held object, so it is taken off the server before that
    // object goes out of scope.
    client.Server().ClearHandler(8724);
    Reply(held.At(1), ResultSetBuilder::Outcome(1, "提示", "http://127.0.0.1:8080/yk/receipt.html"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(charge->IsWindowVisible());
}

TEST_F(ChargeTest, ABusinessNumberOf50BytesIsRefusedAfterTheOtherChecks) {
    const QString fifty(50, QChar('9'));
    Answer(8714, Rows({"id", "业务编号", "收费日期", "收费类别", "备注", "留言"}, {{"403", fifty, "", "", "", ""}}));
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    // Twenty-five two-byte characters make 50 bytes, so note and business number are both too
    // long. The focus landing on the note shows that it is checked first.
    SetText(*charge, C::IDC_NOTE, QString(25, QChar(0x6C34)));
    EXPECT_TRUE(Press(*charge, C::IDC_CHARGE, 8724).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(HasFocus(*charge, C::IDC_NOTE));
    // Emptying the note lets the next press get as far as the business number check.
    SetText(*charge, C::IDC_NOTE, "");
    boxes.Clear();
    EXPECT_TRUE(Press(*charge, C::IDC_REJECT, 8725).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("长度不能超过50字节"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("太长"));
    EXPECT_TRUE(HasFocus(*charge, C::IDC_BUSINESS_NUMBER));
    // A refusal inside the dialog sends nothing, so the charge button is not left waiting for an
    // answer.
    EXPECT_TRUE(charge->GetDlgItem(C::IDC_CHARGE)->IsWindowEnabled());
    // 49 bytes go as shown.
    Answer(8714, Rows({"id", "业务编号", "收费日期", "收费类别", "备注", "留言"}, {{"403", fifty.left(49), "", "", "", ""}}));
    charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    const QList<ParsedRequest> sent = Press(*charge, C::IDC_REJECT, 8725);
    ASSERT_EQ(sent.size(), 1);
    // Forty-nine digits fit no integer type, so the number must travel as the record's text and
    // not as the integer the step was opened with.
    EXPECT_EQ(sent[0].params.value(1), QByteArray(49, '9'));
}

TEST_F(ChargeTest, TheSurveyOfOneApplicationAndTheChargeOfAnotherOpenSideBySide) {
    YKBZ_Survey* survey = OpenSurvey(2024002, 1, 201);
    ASSERT_NE(survey, nullptr);
    C* charge = BudgetCharge();
    ASSERT_NE(charge, nullptr);
    EXPECT_TRUE(survey->IsWindowVisible());
    EXPECT_TRUE(charge->IsWindowVisible());
    EXPECT_EQ(survey->GetDlgItemText(YKBZ_Survey::IDC_BUSINESS_NUMBER), QByteArray("2024002"));
    EXPECT_EQ(charge->GetDlgItemText(C::IDC_BUSINESS_NUMBER), QByteArray("2024007"));
    // Each answer reaches its own dialog only.
    Click(*survey, YKBZ_Survey::IDC_SAVE);
    ASSERT_TRUE(WaitIdle());
    // The one box belongs to the survey's save; the charge must neither close nor react to that
    // answer.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(charge->IsWindowVisible());
    Click(*charge, C::IDC_CHARGE);
    ASSERT_TRUE(WaitIdle());
    EXPECT_FALSE(charge->IsWindowVisible());
    // Closing the charge after its own answer must leave the survey open.
    EXPECT_TRUE(survey->IsWindowVisible());
}
