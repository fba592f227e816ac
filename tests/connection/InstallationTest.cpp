// The installation (step 90): its chain, the readings as whole numbers, its checks and its
// thirteen parameters.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"

using namespace connection_test;

namespace {

using I = YKBZ_Installation;

// Month, minute and second have one digit, which shows that none is padded. Day 26 differs from
// the 25 in the record used below, so the source of each part of a sent date can be told.
const QDateTime kInstallNow(QDate(2024, 1, 26), QTime(14, 3, 9));
const QStringList kInstallTitles = {"id", "业务编号", "安装日期", "合同编号", "水表编号", "水表最大读数",
                                    "新表底度", "旧表底度", "施工员", "备注", "留言"};

// As the clock is a member set in the constructor, it already stands still when SetUp opens the
// module window.
class InstallationTest : public ConnectionTest {
protected:
    InstallationTest() : clock(kInstallNow) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // Opens a new dialog for the same business and module each time, which a test needs again once
    // a submit has closed the earlier one.
    I* Installation() { return OpenStepOf<I>(90, 2024004, 1, 501); }
    QList<ParsedRequest> Press(Wnd& dialog, int button, uint32_t code) {
        const int from = Mark();
        Click(dialog, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

// Adds the outer quotes only and doesn't double a quote inside, so it fits just texts without one.
QByteArray InstallLit(const char* utf8) { return "'" + Gbk(utf8) + "'"; }

}  // namespace

TEST_F(InstallationTest, TheReadingsShowTheirFirstValuesUntilTheRecordComes) {
    HeldRequests held;
    // Holding the constructor list stops the chain at its first link, so the dialog can be seen
    // with its starting values before the record replaces them.
    held.Hold(client.Server(), YKBZ_Requests::MSG_CONSTRUCTOR_LIST);
    Ykbz()->OpenInstallation(2024004, 1, 501);
    ASSERT_TRUE(held.WaitFor(1));
    I* installation = StepDialog<I>(90);
    ASSERT_NE(installation, nullptr);
    EXPECT_EQ(held.At(0).block, RequestBlock(2, installation->GetSafeHwnd(), 8164).AddWord(kEmployee).Bytes());
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_NEW_READING), QByteArray("0"));
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_OLD_READING), QByteArray("0"));
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_MAX_READING), QByteArray("99999"));
    client.Server().ClearHandler(YKBZ_Requests::MSG_CONSTRUCTOR_LIST);
    const int from = Mark();
    Reply(held.At(0), Rows({"id", "姓名"}, {{"10004", "赵强"}, {"10005", "陈静"}}));
    ASSERT_TRUE(WaitIdle());
    // The record is asked for only after the constructor list has been answered. Comparing the
    // whole list of codes also shows that nothing else follows.
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8764});
    EXPECT_EQ(RequestsSince(from)[0].params, (QList<QByteArray>{"2024004", "501"}));
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_OLD_READING), QByteArray("1250"));
    EXPECT_EQ(installation->ConstructorCombo().GetCurSel(), 0);
    EXPECT_EQ(FromGbk(installation->GetDlgItemText(I::IDC_CONTRACT)), QStringLiteral("HT-2024004"));
}

TEST_F(InstallationTest, AnActionSendsItsThirteenParameters) {
    // The cells cover the awkward cases: a quote in the contract, a maximum without digits, a new
    // reading with a letter after its digits, and an empty old reading.
    Answer(8764, Rows(kInstallTitles, {{"501", "2024004", "2024-01-25 10:00:00", "HT'1", "SB1", "abc", "12x", "", "陈静", "", "急"}}));
    I* installation = Installation();
    ASSERT_NE(installation, nullptr);
    // Cells that are not numbers read 0.
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_MAX_READING), QByteArray("0"));
    // Leading digits are kept and the rest is dropped, so 12x gives 12, while abc and the empty
    // cell give 0.
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_NEW_READING), QByteArray("12"));
    EXPECT_EQ(installation->GetDlgItemText(I::IDC_OLD_READING), QByteArray("0"));
    // Replaces the 0 that came from abc, so the sixth parameter is seen to come from the field and
    // not from the record.
    SetText(*installation, I::IDC_MAX_READING, "99999");
    const QList<ParsedRequest> save = Press(*installation, I::IDC_SAVE, 8774);
    ASSERT_EQ(save.size(), 1);
    // The date joins the record's day, 2024-1-25, with the clock's time, 14:3:9. The constructor
    // goes out as 10005, the id belonging to the record's name 陈静, and an empty note still goes
    // out as a quoted empty text.
    EXPECT_EQ(save[0].block, RequestBlock(2, installation->GetSafeHwnd(), 8774)
                                 .AddParam("501")
                                 .AddParam("2024004")
                                 .AddParam("'2024-1-25 14:3:9'")
                                 .AddParam("'HT''1'")
                                 .AddParam("'SB1'")
                                 .AddParam("99999")
                                 .AddParam("12")
                                 .AddParam("0")
                                 .AddParam("10005")
                                 .AddParam("''")
                                 .AddParam(InstallLit("张明"))
                                 .AddParam(InstallLit("急"))
                                 .AddParam("0")
                                 .Bytes());
    // An accepted save leaves the dialog open for more work, whereas an accepted submit closes it.
    EXPECT_TRUE(installation->IsWindowVisible());
    EXPECT_EQ(Press(*installation, I::IDC_SUBMIT, 8775).size(), 1);
    EXPECT_FALSE(installation->IsWindowVisible());

    // No constructor: -1.
    Answer(YKBZ_Requests::MSG_CONSTRUCTOR_LIST, Rows({"id", "姓名"}, {}));
    installation = Installation();
    ASSERT_NE(installation, nullptr);
    const QList<ParsedRequest> none = Press(*installation, I::IDC_SAVE, 8774);
    ASSERT_EQ(none.size(), 1);
    // Index 8 is the ninth parameter, the place where 10005 stood above.
    EXPECT_EQ(none[0].params.value(8), QByteArray("-1"));
}

TEST_F(InstallationTest, TheContractIsCheckedFirstAndAReadingMustBeAWholeNumber) {
    I* installation = Installation();
    ASSERT_NE(installation, nullptr);
    // Twenty-five characters of two bytes each make 50 bytes, too long for each of the four
    // fields.
    const QString fifty(25, QChar(0x6C34));
    // Each field refused in its turn: the ones before it pass, the ones after it are too long as well.
    const int checked[] = {I::IDC_CONTRACT, I::IDC_METER_NUMBER, I::IDC_NOTE, I::IDC_MESSAGE};
    for (int k = 0; k < 4; ++k) {
        // With k = 2 the contract and meter number hold 1 while note and message are both too
        // long. The focus must then be on the note, which proves the order of the checks.
        for (int i = 0; i < 4; ++i) SetText(*installation, checked[i], i < k ? QString("1") : fifty);
        boxes.Clear();
        EXPECT_TRUE(Press(*installation, I::IDC_SAVE, 8774).isEmpty()) << k;
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("太长"));
        EXPECT_TRUE(HasFocus(*installation, checked[k])) << k;
    }
    // Empty texts pass the length checks, so the next refusals can come only from the readings.
    for (int id : {I::IDC_CONTRACT, I::IDC_METER_NUMBER, I::IDC_NOTE, I::IDC_MESSAGE}) SetText(*installation, id, "");

    // Letters in a reading: the platform's prompt, nothing sent.
    for (int id : {I::IDC_NEW_READING, I::IDC_OLD_READING, I::IDC_MAX_READING}) {
        // Submit is used because a wrongly accepted one would close the dialog. Each field is set
        // to 7 afterwards, so only one reading is bad at a time.
        SetText(*installation, id, "十二");
        boxes.Clear();
        EXPECT_TRUE(Press(*installation, I::IDC_SUBMIT, 8775).isEmpty()) << id;
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("请输入一个整数。"));
        EXPECT_TRUE(installation->IsWindowVisible());
        SetText(*installation, id, "7");
    }
    const QList<ParsedRequest> sent = Press(*installation, I::IDC_SAVE, 8774);
    ASSERT_EQ(sent.size(), 1);
    // Indexes 5 to 7 are the maximum, the new and the old reading. The save going out also shows
    // that the refused submits haven't blocked the dialog.
    EXPECT_EQ(sent[0].params.mid(5, 3), (QList<QByteArray>{"7", "7", "7"}));
}

TEST_F(InstallationTest, ANewReadingBeyondTheWholeNumberRangeIsRefusedAndNothingGoesOut) {
    I* installation = Installation();
    ASSERT_NE(installation, nullptr);
    // The ends of the signed 32-bit range pass and their next neighbours don't. 99999999999 cut to
    // 32 bits would become 1215752191, a believable reading, so it has to be refused and not
    // shortened. The last case is too large for 64 bits too.
    const struct {
        const char* typed;
        const char* sent;  // nullptr: refused with the prompt
    } cases[] = {
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {"2147483648", nullptr},
        {"-2147483649", nullptr},
        {"99999999999", nullptr},
        {" 99999999999999999999999 ", nullptr},
    };
    for (const auto& c : cases) {
        SetText(*installation, I::IDC_NEW_READING, QString::fromLatin1(c.typed));
        // The focus is moved away first; otherwise finding it on the reading later wouldn't show
        // that the refusal put it there.
        installation->GetDlgItem(I::IDC_NOTE)->SetFocus();
        boxes.Clear();
        for (const auto& [button, code] : {std::pair{I::IDC_SAVE, 8774u}, std::pair{I::IDC_SUBMIT, 8775u}}) {
            if (c.sent && button == I::IDC_SUBMIT) continue;  // an accepted submit ends the dialog
            const QList<ParsedRequest> sent = Press(*installation, button, code);
            if (c.sent) {
                ASSERT_EQ(sent.size(), 1) << c.typed;
                EXPECT_EQ(sent[0].params.value(6), QByteArray(c.sent)) << c.typed;
                continue;
            }
            EXPECT_TRUE(sent.isEmpty()) << c.typed << " " << code;
            ASSERT_EQ(boxes.Count(), 1) << c.typed << " " << code;
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("请输入一个整数。"));
            EXPECT_TRUE(HasFocus(*installation, I::IDC_NEW_READING)) << c.typed;
            EXPECT_TRUE(installation->IsWindowVisible());
            // Save and submit are both tried on a refused value, and each must bring exactly one
            // box of its own.
            boxes.Clear();
        }
    }
}
