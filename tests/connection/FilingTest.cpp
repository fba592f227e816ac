// The filing (step 130): its eight requests, the record in the eight combos (two of them hidden),
// the nineteen parameters, its checks and the completion answers of 保存 and 完成.
#include "ConnectionFixture.h"

#include "Clock.h"

using namespace connection_test;

namespace {

using FI = YKBZ_Filing;

// Eighteen titles in the order of the cells of a record row; a row given to Rows with them needs
// its eighteen cells in this same order.
const QStringList kFilingTitles = {"id", "业务编号", "发票类型", "收费方式", "银行名称", "开户名", "分理处", "帐号", "表册",
                                   "表册顺序", "抄表员", "摧收员", "户号", "备档日期", "抄表周期", "阶梯类型", "备注", "留言"};

// Opens the module before each test and gives the tests a way to open the filing and to press a
// button in it. The clock and the message box hook are members, so both are in place before SetUp
// opens anything and last until the test ends.
class FilingTest : public ConnectionTest {
protected:
    // The minute and the second have one digit, so a sent time shows whether it is padded:
    // 11:02:03 must go out as 11:2:3.
    FilingTest() : clock(QDateTime(QDate(2023, 12, 13), QTime(11, 2, 3))) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    FI* Filing() { return OpenStepOf<FI>(130, 2024005, 1, 901); }
    // Returns the requests of one code that the press caused. The mark is taken before the click
    // so that the loading of the dialog isn't counted. EXPECT_TRUE is used since ASSERT_TRUE can't
    // stand in a function that returns a value.
    QList<ParsedRequest> Press(Wnd& dialog, int button, uint32_t code) {
        const int from = Mark();
        Click(dialog, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

// A text parameter as it stands in a request: GBK bytes between single quotes.
QByteArray FilingLit(const char* utf8) { return "'" + Gbk(utf8) + "'"; }

}  // namespace

TEST_F(FilingTest, TheChainAsksSevenDictionariesThenTheRecord) {
    const int from = Mark();
    FI* filing = Filing();
    ASSERT_NE(filing, nullptr);
    const QList<uint32_t> chain = {7045, 7047, 7052, 7050, 7051, 16104, 8944};
    EXPECT_EQ(CodesSince(from), QList<uint32_t>(chain) << 8924);
    const QList<ParsedRequest> sent = RequestsSince(from);
    // A dictionary request carries the employee as a word, the record request after the loop
    // carries two parameters. The record comes last, when the combos it selects from are filled.
    for (int i = 0; i < chain.size(); ++i) {
        EXPECT_EQ(sent[i].block, RequestBlock(2, filing->GetSafeHwnd(), chain[i]).AddWord(kEmployee).Bytes()) << chain[i];
    }
    EXPECT_EQ(sent[7].block, RequestBlock(2, filing->GetSafeHwnd(), 8924).AddParam("2024005").AddParam("901").Bytes());
    // Both hidden staff combos hold the employees and never show.
    for (int id : {FI::IDC_READER, FI::IDC_COLLECTOR}) {
        EXPECT_EQ(filing->Combo(id).GetCount(), 5) << id;
        EXPECT_FALSE(filing->Combo(id).IsWindowVisible()) << id;
        EXPECT_FALSE(filing->Combo(id).IsWindowEnabled()) << id;
    }
    EXPECT_EQ(filing->GetDlgItemText(FI::IDC_CUSTOMER_NUMBER), QByteArray("0100588"));
    EXPECT_EQ(filing->GetDlgItemText(FI::IDC_BOOK_ORDER), QByteArray("15"));
    // The dictionaries' other codes change nothing.
    const int later = Mark();
    // These replies are delivered without having been asked for. Their one row would alter the
    // three invoice types if it were taken, and a reply taken as a link of the chain would send a
    // further request.
    for (uint32_t code : {7046u, 7048u, 7049u}) Deliver(*filing, code, Rows({"id", "名称"}, {{"1", "x"}}).ToWire());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(later).isEmpty());
    EXPECT_EQ(filing->Combo(FI::IDC_INVOICE_TYPE).GetCount(), 3);
}

TEST_F(FilingTest, AnActionSendsItsNineteenParameters) {
    FI* filing = Filing();
    ASSERT_NE(filing, nullptr);
    const QList<ParsedRequest> save = Press(*filing, FI::IDC_SAVE, 8934);
    ASSERT_EQ(save.size(), 1);
    RequestBlock expected(2, filing->GetSafeHwnd(), 8934);
    // The parameters start with the record's id and the business number. Combos send the id of the
    // selected entry, not its text.
    expected.AddParam("901").AddParam("2024005").AddParam("1").AddParam("3").AddParam("1");
    expected.AddParam(FilingLit("刘芳")).AddParam(FilingLit("人民路分理处")).AddParam("'6222021202001234567'");
    expected.AddParam("21").AddParam("15").AddParam("10003").AddParam("10004").AddParam("'2023-12-13 11:2:3'");
    expected.AddParam("1").AddParam("3").AddParam(FilingLit("临时用水")).AddParam(FilingLit("张明")).AddParam("''").AddParam("0");
    EXPECT_EQ(save[0].params.size(), 19);
    EXPECT_EQ(save[0].block, expected.Bytes());
    // A successful save says nothing and stays.
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(filing->IsWindowVisible());

    // An unmatched reader selects the first employee; no bank sends -1.
    QStringList row = {"901", "2024005", "普通发票", "坐收", "", "刘芳", "", "", "0101 城东一册", "3", "无此人",
                       "赵强", "", "", "", "", "", ""};
    // Both answers must be set before the filing is opened again, because it asks for them only
    // while it loads. The bank dictionary has titles but no rows, so there is nothing to select.
    Answer(8924, Rows(kFilingTitles, {row}));
    Answer(7052, Rows({"id", "银行"}, {}));
    filing = Filing();
    ASSERT_NE(filing, nullptr);
    const QList<ParsedRequest> again = Press(*filing, FI::IDC_SAVE, 8934);
    ASSERT_EQ(again.size(), 1);
    // Counted from 0, parameter 4 is the bank, 10 the reader and 11 the collector. The collector's
    // name in the row is a known one and still gives 10004, so the fallback to 10001 touches the
    // reader alone.
    EXPECT_EQ(again[0].params.value(4), QByteArray("-1"));
    EXPECT_EQ(again[0].params.value(10), QByteArray("10001"));
    EXPECT_EQ(again[0].params.value(11), QByteArray("10004"));
}

TEST_F(FilingTest, SaveOnlyQueriesTheListAndCompleteEndsAndOpensTheAddress) {
    // Shows a list first, so that a query after an action can be seen as another 8914.
    Navigate(8914);
    const struct {
        int button;
        uint32_t code;
        int result;
        bool message, requery, visible, opens;
    } cases[] = {
        {FI::IDC_SAVE, 8934, 1, false, true, true, false},
        {FI::IDC_SAVE, 8934, 0, true, false, true, false},
        {FI::IDC_COMPLETE, 8935, 1, false, true, false, true},
        {FI::IDC_COMPLETE, 8935, 0, true, false, true, false},
    };
    // Each case opens the filing anew, since a successful completion hides it. The boxes and the
    // opened addresses add up over the cases and are cleared before the click; the requests are
    // counted from a new mark.
    for (const auto& c : cases) {
        // The same text serves both outcomes: with result 0 a message box appears, with result 1
        // only the completion opens an address.
        Answer(c.code, ResultSetBuilder::Outcome(c.result, "提示", "http://127.0.0.1:8080/yk/customer.html"));
        FI* filing = Filing();
        ASSERT_NE(filing, nullptr);
        boxes.Clear();
        opened.clear();
        const int from = Mark();
        Click(*filing, c.button);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(RequestsSince(from, c.code).size(), 1);
        EXPECT_EQ(boxes.Count(), c.message ? 1 : 0) << c.code << " " << c.result;
        EXPECT_EQ(RequestsSince(from, 8914).size(), c.requery ? 1 : 0) << c.code << " " << c.result;
        EXPECT_EQ(bool(filing->IsWindowVisible()), c.visible) << c.code << " " << c.result;
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.code << " " << c.result;
    }
}

TEST_F(FilingTest, TheHolderIsCheckedFirstAndTheBookOrderMustBeAWholeNumber) {
    FI* filing = Filing();
    ASSERT_NE(filing, nullptr);
    // 25 characters of two GBK bytes each make 50 bytes, which every one of the five fields
    // refuses.
    const QString fifty(25, QChar(0x6C34));
    const int checked[] = {FI::IDC_HOLDER, FI::IDC_BRANCH, FI::IDC_ACCOUNT, FI::IDC_NOTE, FI::IDC_MESSAGE};
    for (int k = 0; k < 5; ++k) {
        // Fields before k are valid, field k and all after it are too long. With k = 2 the holder
        // and the branch hold "1", so the account must be reported, by a single box, though the
        // note and the message are wrong too.
        for (int i = 0; i < 5; ++i) SetText(*filing, checked[i], i < k ? QString("1") : fifty);
        boxes.Clear();
        EXPECT_TRUE(Press(*filing, FI::IDC_SAVE, 8934).isEmpty()) << k;
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_TRUE(HasFocus(*filing, checked[k])) << k;
    }
    // The five texts must be valid again, or their check would stop the press before the book
    // order is looked at.
    for (int id : checked) SetText(*filing, id, "1");
    SetText(*filing, FI::IDC_BOOK_ORDER, "第三");
    boxes.Clear();
    // Pressed with the other button this time: the completion is checked before sending as well.
    EXPECT_TRUE(Press(*filing, FI::IDC_COMPLETE, 8935).isEmpty());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("请输入一个整数。"));
    EXPECT_TRUE(filing->IsWindowVisible());
}
