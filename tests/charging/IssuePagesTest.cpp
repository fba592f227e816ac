// 费用冲红 (16035), 票据重开 (16324) and 票据补开 (16374): the invoice group's chain on every
// showing, each request byte for byte, the checks before issuing in order, what follows an
// answer, the trimmed query fields, 详情, and each page's layout.
#include "ChargingFixture.h"

#include "Button.h"
#include "Clock.h"
#include "DateTimeCtrl.h"
#include "SFXX_ChargeReverse.h"
#include "SFXX_InvoiceReissue.h"
#include "SFXX_InvoiceSupplement.h"
#include "SkinDialog.h"

using namespace charging_test;

namespace {

// Answers a query with rows that have nothing but an id and a made-up name, for tests that care
// only which row was selected. An empty list gives an answer with titles and no rows.
ResultSetBuilder IssueIdRows(const QList<int>& ids) {
    ResultSetBuilder t(QStringList{"id", "名称"});
    for (int id : ids) t.AddRow({QString::number(id), QString("第%1行").arg(id)});
    return t;
}

// The ids count up from firstId in the order of the numbers, so 1101 with one number gives that
// number the id 1101. An empty list stands for an office that has no invoices left for the code.
ResultSetBuilder IssueNumbers(int firstId, const QStringList& numbers) {
    ResultSetBuilder t(QStringList{"id", "发票号"});
    int id = firstId;
    for (const QString& n : numbers) t.AddRow({QString::number(id++), n});
    return t;
}

// One page's part in the tables: its node, its group's combos, its query and issue buttons and
// codes, the list that an issue needs.
struct IssuePageCase {
    // Goes into the failure traces, to tell which turn of a loop went wrong.
    const char* name;
    int node;
    int office;
    // The code combo of the invoice group: its choice decides which numbers are asked for, and the
    // lock disables it. The other code below belongs to the original invoice and stays free.
    int code;
    int number;
    int otherCode;  // 0: none
    int queryButton;
    uint32_t queryCode;
    int issueButton;
    uint32_t issueCode;
    int queryField;   // the edit the query reads
    // A text for which the sample data has rows. The supplement reads it as a number, the other
    // two pages as a string.
    const char* queryText;
};

// The order matters: two tests below take the entries by index and pair them with refusals of
// their own. The 0 for the supplement's other code also tells it apart as the page that issues for
// a selected row and not for a typed invoice number.
const IssuePageCase kIssuePages[] = {
    {"reversal", 16035, 1012, 1026, 1024, 1025, 1003, 16284, 1004, 16294, 1015, "00352790"},
    {"re-issue", 16324, 1014, 1013, 1021, 1012, 1003, 16334, 1004, 16344, 1001, "00352790"},
    {"supplement", 16374, 1012, 1014, 1013, 0, 1003, 16384, 1004, 16394, 1001, "102021"},
};

}  // namespace

// Adds helpers that act on the issue page last shown. ShowIssue has to succeed before the others
// are used, as they dereference that page without a check.
class IssuePagesTest : public ChargingTest {
protected:
    // Opens the module on first use, so a test may start here directly. Null comes back if the
    // module cannot be opened, and the tests stop on it.
    SFXX_IssuePage* ShowIssue(int node) {
        if (!module && !Open()) return nullptr;
        issue = ShowPage<SFXX_IssuePage>(node);
        return issue;
    }
    // Waits until the client is idle after the press. When it returns, the request and whatever
    // followed its answer are on record, so the tests can count at once.
    void ClickOn(int id) {
        ModuleTest::Click(*issue, id);
        WaitIdle();
    }
    void TypeIn(int id, const QString& text) { ModuleTest::Type(*issue, id, text); }
    QString Text(int id) const { return issue->GetDlgItem(id)->GetWindowTextW(); }
    // The id has to be one of the current page, because the pages use the same ids for different
    // controls: 1012 is the office on the reversal and supplement pages but the original code on
    // the re-issue page.
    SkinComboBox& ComboOf(int id) { return *issue->GetDlgItemAs<SkinComboBox>(id); }
    // The lock outlives a new showing of the page and a click toggles it. Clicking without looking
    // would unlock a page that an earlier turn of a loop had locked.
    void LockCode() {
        if (issue->GetDlgItemAs<Button>(SFXX_IssuePage::IDC_LOCK)->GetCheck() != BST_CHECKED) {
            ClickOn(SFXX_IssuePage::IDC_LOCK);
        }
    }
    // All three pages have their query's list under 1010, so one helper serves them.
    ListCtrl& ListOf() { return *issue->GetDlgItemAs<ListCtrl>(1010); }
    // Both pickers get nine in the morning. The requests carry the first and last moments of the
    // days instead, which shows that the page takes only the date from them.
    void SetDates(int from, int to, const QDate& a, const QDate& b) {
        issue->GetDlgItemAs<DateTimeCtrl>(from)->SetTime(QDateTime(a, QTime(9, 0)));
        issue->GetDlgItemAs<DateTimeCtrl>(to)->SetTime(QDateTime(b, QTime(9, 0)));
    }

    SFXX_IssuePage* issue = nullptr;
};

// Runs the same checks on each page twice, on first showing and again with a changed code and the
// lock on. The second showing must ask for everything again but keep what the user chose.
TEST_F(IssuePagesTest, EachPageRunsTheInvoiceGroupsChainOnEveryShowing) {
    ASSERT_NE(Open(), nullptr);
    for (const IssuePageCase& p : kIssuePages) {
        SCOPED_TRACE(p.name);
        // Puts back the sample's own answer, since the previous turn of the loop ends with a
        // handler that knows a single number.
        client.Server().SetHandler(11704, nullptr);
        int mark = Mark();
        ASSERT_NE(ShowIssue(p.node), nullptr);
        EXPECT_EQ(module->Frame().VisiblePage(), issue);
        // One request for the codes fills both code combos on the pages that have two, so 11754
        // appears once. The exact list also shows that no balance is asked for, as the counter
        // page does.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16244, 11754, 11704}));
        EXPECT_EQ(RequestsSince(mark, 16244)[0].params, QList<QByteArray>{" 10001 "});
        EXPECT_EQ(FromGbk(ComboOf(p.office).GetLBText(0)), QStringLiteral("城东营业厅"));
        EXPECT_FALSE(ComboOf(p.office).IsWindowEnabled());
        EXPECT_FALSE(ComboOf(p.number).IsWindowEnabled());
        EXPECT_EQ(ComboOf(p.code).GetCount(), 2);
        EXPECT_EQ(ComboOf(p.number).GetCount(), 3);
        if (p.otherCode) EXPECT_EQ(ComboOf(p.otherCode).GetCount(), 2);

        // A code change refills the numbers; the lock disables the group's code combo alone.
        mark = Mark();
        Choose(ComboOf(p.code), 1);
        WaitIdle();
        EXPECT_EQ(RequestsSince(mark, 11704)[0].params, (QList<QByteArray>{"10001", "12"}));
        EXPECT_EQ(FromGbk(ComboOf(p.number).GetLBText(0)), QStringLiteral("01470016"));
        if (p.otherCode) Choose(ComboOf(p.otherCode), 1);
        LockCode();
        EXPECT_FALSE(ComboOf(p.code).IsWindowEnabled());
        // The original invoice may have any code, so the lock, which guards the code of the new
        // one, must leave this combo enabled.
        if (p.otherCode) EXPECT_TRUE(ComboOf(p.otherCode).IsWindowEnabled());

        // Shown again: codes and lock kept, offices and numbers refilled.
        client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(IssueNumbers(1209, {"01470030"})); });
        mark = Mark();
        Navigate(p.node);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16244, 11754, 11704}));
        EXPECT_EQ(ComboOf(p.code).GetCurSel(), 1);
        if (p.otherCode) EXPECT_EQ(ComboOf(p.otherCode).GetCurSel(), 1);
        EXPECT_FALSE(ComboOf(p.code).IsWindowEnabled());
        EXPECT_EQ(ComboOf(p.office).GetCount(), 1);
        // The new answer has one number where the code had two before, so a count of one can come
        // only from a refill.
        ASSERT_EQ(ComboOf(p.number).GetCount(), 1);
        EXPECT_EQ(FromGbk(ComboOf(p.number).GetLBText(0)), QStringLiteral("01470030"));
    }
}

// Steps run in order on each page and lean on one another: the query trims the edit and fills the
// list, the details need a row of that list, and the issue needs the lock set beforehand. Every
// step then compares the whole parameter list, including quotes and blanks.
TEST_F(IssuePagesTest, EveryRequestCarriesItsParametersByteForByte) {
    ASSERT_NE(Open(), nullptr);
    // O, the quote and 45 letters take 47 bytes, and the last character would need bytes 48 and
    // 49. With a limit of 48 it is dropped whole, so the expected literal ends after the letters,
    // with the quote doubled.
    const QString across = "O'" + QString(45, 'a') + "甲";
    const QByteArray acrossQuoted = "'O''" + QByteArray(45, 'a') + "'";
    struct Step {
        std::function<void()> act;
        uint32_t code;
        QList<QByteArray> params;
    };
    const QDate jan1(2012, 1, 1);
    const QDate jan31(2012, 1, 31);

    // Charge reversal.
    ASSERT_NE(ShowIssue(16035), nullptr);
    // The original code becomes 12 while the invoice group stays on its first code. A request that
    // mixed up the two combos would carry 11 as its code.
    Choose(ComboOf(1025), 1);
    LockCode();
    TypeIn(1015, " 123 ");
    TypeIn(1002, across);
    SetDates(1013, 1014, jan1, jan31);
    client.Server().SetHandler(16284, [](const ParsedRequest&) { return DevReply::Of(IssueIdRows({501})); });
    // The details send the selected row's id, 501. The issue sends the original code and number,
    // the employee 10001, the office 1, the new number with its id 1101, and the text cut to 47
    // bytes. The start of the reversal period is one second past midnight, unlike the
    // supplement's.
    const std::vector<Step> reversal = {
        {[&] { ClickOn(1003); }, 16284, {"'123'", "12"}},
        {[&] { ListOf().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); ClickOn(1007); }, 16305, {"''", "''", "501", "1"}},
        {[&] { ClickOn(1004); }, 16294, {"12", "'123'", "10001", "1", "1101", "'00352801'", acrossQuoted, "1"}},
        {[&] { ClickOn(1005); }, 16304, {"'2012-1-1 0:0:1'", "'2012-1-31 23:59:59'"}},
    };
    for (const Step& s : reversal) {
        const int mark = Mark();
        s.act();
        // The records are filtered by the step's code because one press can set off more requests:
        // an issue is followed by a reload of the list and the numbers.
        const QList<ParsedRequest> sent = RequestsSince(mark, s.code);
        ASSERT_EQ(sent.size(), 1) << s.code;
        EXPECT_EQ(sent[0].kind, 1u) << s.code;
        EXPECT_EQ(sent[0].handle, uint32_t(issue->GetSafeHwnd())) << s.code;
        EXPECT_EQ(sent[0].params, s.params) << s.code;
    }
    // The trimmed number stands in the edit.
    EXPECT_EQ(Text(1015), QStringLiteral("123"));
    // 原发票代码 without a selection: -1.
    ComboOf(1025).SetCurSel(-1);
    int mark = Mark();
    ClickOn(1003);
    EXPECT_EQ(RequestsSince(mark, 16284)[0].params, (QList<QByteArray>{"'123'", "-1"}));

    // Invoice re-issue.
    ASSERT_NE(ShowIssue(16324), nullptr);
    LockCode();
    TypeIn(1001, " 00352790 ");
    TypeIn(1002, "O'Brien");
    // Without a choice the original code is the first one, 11. The details button is 1005 here and
    // 1007 on the reversal page, but the request it sends is the same, 16305.
    const std::vector<Step> reissue = {
        {[&] { ClickOn(1003); }, 16334, {"'00352790'", "11"}},
        {[&] { ListOf().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); ClickOn(1005); }, 16305, {"''", "''", "531", "1"}},
        {[&] { ClickOn(1004); }, 16344, {"11", "'00352790'", "10001", "1", "1101", "'00352801'", "'O''Brien'", "1"}},
    };
    for (const Step& s : reissue) {
        mark = Mark();
        s.act();
        const QList<ParsedRequest> sent = RequestsSince(mark, s.code);
        ASSERT_EQ(sent.size(), 1) << s.code;
        EXPECT_EQ(sent[0].params, s.params) << s.code;
    }
    EXPECT_EQ(Text(1001), QStringLiteral("00352790"));

    // Supplementary invoices.
    ASSERT_NE(ShowIssue(16374), nullptr);
    LockCode();
    TypeIn(1001, " 102021 ");
    TypeIn(1002, "甲");
    SetDates(1049, 1050, jan1, jan31);
    // The charge number goes as a bare 102021, without the quotes that the other pages put around
    // an invoice number. The issue names the selected row by its id, 541, and needs no original
    // invoice.
    const std::vector<Step> supplement = {
        {[&] { ClickOn(1003); }, 16384, {"102021", "'2012-1-1 0:0:0'", "'2012-1-31 23:59:59'"}},
        {[&] { ListOf().SetItemState(0, LVIS_SELECTED, LVIS_SELECTED); ClickOn(1004); }, 16394,
         {"541", "10001", "1", "1101", "'00352801'", "'" + Gbk("甲") + "'", "1"}},
    };
    for (const Step& s : supplement) {
        mark = Mark();
        s.act();
        const QList<ParsedRequest> sent = RequestsSince(mark, s.code);
        ASSERT_EQ(sent.size(), 1) << s.code;
        EXPECT_EQ(sent[0].params, s.params) << s.code;
    }
    EXPECT_EQ(Text(1001), QStringLiteral("102021"));
    // A start after the end goes as chosen.
    SetDates(1049, 1050, jan31, jan1);
    mark = Mark();
    ClickOn(1003);
    EXPECT_EQ(RequestsSince(mark, 16384)[0].params,
              (QList<QByteArray>{"102021", "'2012-1-31 0:0:0'", "'2012-1-1 23:59:59'"}));
}

// Sets up the page so that one more condition is met in each block: no lock, then locked without a
// number, then a number but an empty list, then rows. The message seen each time shows which check
// came first, so the blocks must stay in this order.
TEST_F(IssuePagesTest, IssuingChecksTheLockThenTheNumberThenTheList) {
    ASSERT_NE(Open(), nullptr);
    for (const IssuePageCase& p : kIssuePages) {
        SCOPED_TRACE(p.name);
        client.Server().SetHandler(11704, nullptr);
        ASSERT_NE(ShowIssue(p.node), nullptr);
        // The lock first, whatever else is missing.
        {
            // Each block has its own hook, so its count starts from zero and a box from an earlier
            // block cannot satisfy it.
            MessageBoxHook boxes;
            const int mark = Mark();
            ClickOn(p.issueButton);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  为了操作安全,请先锁定发票代码!"));
            EXPECT_FALSE(SentSince(mark));
        }
        // Locked, without numbers.
        client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(IssueNumbers(1, {})); });
        // Choosing another code makes the page ask for numbers, and the handler now gives none.
        // This has to come before the lock, which disables the combo.
        Choose(ComboOf(p.code), 1);
        WaitIdle();
        LockCode();
        {
            MessageBoxHook boxes;
            const int mark = Mark();
            ClickOn(p.issueButton);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  没有票据不能收费!"));
            EXPECT_FALSE(SentSince(mark));
        }
        // A number, an empty list: silence.
        client.Server().SetHandler(11704, [](const ParsedRequest&) { return DevReply::Of(IssueNumbers(1201, {"01470016"})); });
        // The list stays empty while a number arrives, to isolate the last check. The query's
        // field still needs a text, because a blank one sends nothing.
        client.Server().SetHandler(p.queryCode, [](const ParsedRequest&) { return DevReply::Of(IssueIdRows({})); });
        TypeIn(p.queryField, p.queryText);
        ClickOn(p.queryButton);
        // The press on the query brought the numbers up to date as well. Without a chosen number
        // the silence below could not be put down to the empty list.
        ASSERT_EQ(ComboOf(p.number).GetCurSel(), 0);
        {
            MessageBoxHook boxes;
            const int mark = Mark();
            ClickOn(p.issueButton);
            EXPECT_EQ(boxes.Count(), 0);
            EXPECT_FALSE(SentSince(mark));
        }
        // Rows, none selected: only the supplement needs a selected row.
        client.Server().SetHandler(p.queryCode, [](const ParsedRequest&) { return DevReply::Of(IssueIdRows({61, 62})); });
        ClickOn(p.queryButton);
        const int mark = Mark();
        ClickOn(p.issueButton);
        // The reversal and the re-issue take the invoice from the edit and go ahead with no row
        // selected. The supplement sends a row's id and so sends nothing.
        EXPECT_EQ(RequestsSince(mark, p.issueCode).size(), p.otherCode ? 1 : 0);
        client.Server().SetHandler(p.queryCode, nullptr);
    }
}

// Issues twice on each page, first accepted and then refused. Both ways end with the same reload
// of list and numbers; only the accepted one opens an address and only the refused one shows a
// box.
TEST_F(IssuePagesTest, AfterAnIssueTheAddressOpensTheListReloadsAndTheNumberMovesOn) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        IssuePageCase page;
        int acceptedRow;   // the row to select (the supplement sends it)
        QString opens;
        const char* refusedText;  // the sample's refusal, for the query text after it
        const char* refusedQuery;
        QString refusal;
    } cases[] = {
        {kIssuePages[0], 0, "http://127.0.0.1:8080/invoice/red.aspx", "00352791", "00352791", "  该发票已冲红,不能重复冲红!"},
        {kIssuePages[1], 0, "http://127.0.0.1:8080/invoice/reissue.aspx", "00352799", "00352799", "  红字发票不能重开!"},
        {kIssuePages[2], 0, "http://127.0.0.1:8080/invoice/supplement.aspx", nullptr, nullptr, "  该记录已开过发票!"},
    };
    for (const auto& c : cases) {
        const IssuePageCase& p = c.page;
        SCOPED_TRACE(p.name);
        int issued = 0;
        // Before the issue the only number is 00352801, afterwards 00352802. The page has to ask
        // again to see the new one, so a number kept from before fails the test.
        client.Server().SetHandler(11704, [&issued](const ParsedRequest&) {
            return DevReply::Of(issued == 0 ? IssueNumbers(1101, {"00352801"}) : IssueNumbers(1102, {"00352802"}));
        });
        ASSERT_NE(ShowIssue(p.node), nullptr);
        LockCode();
        TypeIn(p.queryField, p.queryText);
        ClickOn(p.queryButton);
        ASSERT_GT(ListOf().GetItemCount(), 0);
        ListOf().SetItemState(c.acceptedRow, LVIS_SELECTED, LVIS_SELECTED);
        // The list of opened addresses grows over all pages, so the tests compare against its
        // length before the press.
        const int openedBefore = int(opened.size());
        int mark = Mark();
        // Has to be set before the press: ClickOn returns only after the reload, which already
        // asks for the numbers.
        issued = 1;
        ClickOn(p.issueButton);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{p.issueCode, p.queryCode, 11704}));
        ASSERT_EQ(int(opened.size()), openedBefore + 1);
        EXPECT_EQ(opened.last(), c.opens);
        ASSERT_EQ(ComboOf(p.number).GetCount(), 1);
        EXPECT_EQ(FromGbk(ComboOf(p.number).GetLBText(0)), QStringLiteral("00352802"));

        // The sample's refusal: the message, then the same query.
        MessageBoxHook boxes;
        if (c.refusedText) {
            // The field as it stands goes with the issue, before any new query.
            TypeIn(p.queryField, c.refusedText);
        } else {
            // Index -1 addresses all rows, which clears the row used for the accepted issue. Row 1
            // is the one the sample refuses.
            ListOf().SetItemState(-1, 0, LVIS_SELECTED);
            ListOf().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        }
        mark = Mark();
        ClickOn(p.issueButton);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{p.issueCode, p.queryCode, 11704}));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), c.refusal);
        // The length is unchanged since the accepted issue, so the refusal opened nothing.
        EXPECT_EQ(int(opened.size()), openedBefore + 1);
        client.Server().SetHandler(11704, nullptr);
    }
}

// Covers trimming and the decision to send. The two invoice number fields are strings and send
// anything that is not blank; the supplement's field must hold a positive number, so "abc" and
// "-3" send nothing and stay in the edit as typed.
TEST_F(IssuePagesTest, QueryFieldsAreTrimmedAndEmptyOrNonNumbersSendNothing) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        int node;
        int field;
        const char* typed;
        uint32_t code;
        const char* left;    // what the edit holds afterwards
        bool sent;
    } cases[] = {
        {16035, 1015, "   ", 16284, "", false},
        {16035, 1015, " 123 ", 16284, "123", true},
        {16324, 1001, "  ", 16334, "", false},
        {16324, 1001, " 123 ", 16334, "123", true},
        {16374, 1001, " 123 ", 16384, "123", true},
        {16374, 1001, "abc", 16384, "abc", false},
        {16374, 1001, "-3", 16384, "-3", false},
        {16374, 1001, "", 16384, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_NE(ShowIssue(c.node), nullptr);
        TypeIn(c.field, c.typed);
        const int mark = Mark();
        ClickOn(1003);
        EXPECT_EQ(RequestsSince(mark, c.code).size(), c.sent ? 1 : 0) << c.node;
        EXPECT_EQ(Text(c.field), QString::fromUtf8(c.left)) << c.node;
        // The same typed " 123 " is sent as a quoted literal by two pages and as a bare number by
        // the supplement.
        if (c.sent) EXPECT_EQ(RequestsSince(mark, c.code)[0].params[0], c.node == 16374 ? QByteArray("123") : QByteArray("'123'"));
    }
}

// Shows the difference between querying and issuing: the query trims the number and writes it
// back, the issue sends the edit as it stands. The second half follows the three kinds of answer
// that the details request can get.
TEST_F(IssuePagesTest, ReversalNamesTheInvoiceAsItStandsAndDetailsOpenOrShow) {
    ASSERT_NE(ShowIssue(16035), nullptr);
    auto* reverse = dynamic_cast<SFXX_ChargeReverse*>(issue);
    ASSERT_NE(reverse, nullptr);
    LockCode();
    TypeIn(1015, "00352790");
    ClickOn(1003);
    ASSERT_EQ(reverse->Charges().GetItemCount(), 2);
    // No row selected, the number edited since the query (blanks and all): sent as it stands.
    TypeIn(1015, " 00352795");
    int mark = Mark();
    ClickOn(1004);
    ASSERT_EQ(RequestsSince(mark, 16294).size(), 1);
    // The leading blank is still inside the quotes, and the number is the one typed after the
    // query, not the one the list was loaded for.
    EXPECT_EQ(RequestsSince(mark, 16294)[0].params[1], QByteArray("' 00352795'"));

    // 详情 without a selection: nothing; with one: the page opens, a refusal shows, a path is
    // shown and never opened; no list is queried again.
    TypeIn(1015, "00352790");
    ClickOn(1003);
    reverse->Charges().SetItemState(-1, 0, LVIS_SELECTED);
    mark = Mark();
    ClickOn(1007);
    // The list has rows but none is selected, so the page has no id to send.
    EXPECT_FALSE(SentSince(mark));
    // The sample answers the details request by row id, and these three ids give its three kinds
    // of answer: 501 an address, 502 a refusal, 511 a path on disk.
    client.Server().SetHandler(16284, [](const ParsedRequest&) { return DevReply::Of(IssueIdRows({501, 502, 511})); });
    ClickOn(1003);
    const struct {
        int row;
        QString opens;
        QString shown;
    } details[] = {
        {0, "http://127.0.0.1:8080/invoice/detail.aspx", ""},
        {1, "", "  该收费记录没有明细!"},
        {2, "", "  此地址不是网页地址,未打开:C:\\invoice\\detail.htm"},
    };
    for (const auto& d : details) {
        SCOPED_TRACE(d.row);
        reverse->Charges().SetItemState(-1, 0, LVIS_SELECTED);
        reverse->Charges().SetItemState(d.row, LVIS_SELECTED, LVIS_SELECTED);
        const int openedBefore = int(opened.size());
        MessageBoxHook boxes;
        mark = Mark();
        ClickOn(1007);
        // One request and nothing after it: unlike an issue, the details leave the list and the
        // numbers alone, and the refusal makes no difference.
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16305});
        EXPECT_EQ(int(opened.size()), openedBefore + (d.opens.isEmpty() ? 0 : 1));
        if (!d.opens.isEmpty()) EXPECT_EQ(opened.last(), d.opens);
        ASSERT_EQ(boxes.Count(), d.shown.isEmpty() ? 0 : 1);
        if (!d.shown.isEmpty()) EXPECT_EQ(boxes.Last().Text(), d.shown);
    }
    // The reversal list of the sample data, and its 详情.
    ClickOn(1005);
    ASSERT_EQ(reverse->Reversals().GetItemCount(), 2);
    reverse->Reversals().SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    mark = Mark();
    ClickOn(1006);
    ASSERT_EQ(RequestsSince(mark, 16305).size(), 1);
    // The third parameter is the selected row's id. The reversals have their own list and button,
    // and 522 shows that the row was taken from that list and not from the charges.
    EXPECT_EQ(RequestsSince(mark, 16305)[0].params[2], QByteArray("522"));
}

// The heading's left and top positions serve as the margins that the lists must keep on the right
// and at the bottom, so the expected sizes are worked out from the template and not fixed here.
TEST_F(IssuePagesTest, ListsAndLayout) {
    ASSERT_NE(Open(), nullptr);
    // Reversal: 1010 widens; 1011 reaches both margins, 100 pixels high when squeezed to 50 or
    // less; 51 to 99 pixels stay.
    ASSERT_NE(ShowIssue(16035), nullptr);
    auto* reverse = dynamic_cast<SFXX_ChargeReverse*>(issue);
    ASSERT_NE(reverse, nullptr);
    for (ListCtrl* list : {static_cast<ListCtrl*>(&reverse->Charges()), static_cast<ListCtrl*>(&reverse->Reversals())}) {
        EXPECT_TRUE(list->GetStyle() & LVS_SINGLESEL);
        // No query has run yet, so the lists show only their single narrow starting column.
        EXPECT_EQ(list->GetColumnCount(), 1);
        EXPECT_EQ(list->GetColumnWidth(0), 20);
    }
    const Rect heading = SkinDialog::ChildRect(*issue, 1000);
    const int top = SkinDialog::ChildRect(*issue, 1011).top;
    const int height1010 = SkinDialog::ChildRect(*issue, 1010).Height();
    // The height of the window is built so that the space left for the list is known: list top
    // plus margin plus that space. 50 turns into 100, but 51 and 99 stay as they are, so 100 is no
    // general minimum.
    const struct {
        int cy;
        int expected;
    } heights[] = {
        {top + heading.top + 300, 300},
        {top + heading.top + 50, 100},
        {top + heading.top + 51, 51},
        {top + heading.top + 99, 99},
    };
    for (const auto& h : heights) {
        issue->MoveWindow(0, 0, 1200, h.cy, TRUE);
        QApplication::processEvents();
        const Rect r = SkinDialog::ChildRect(*issue, 1011);
        EXPECT_EQ(r.right, 1200 - heading.left) << h.cy;
        EXPECT_EQ(r.Height(), h.expected) << h.cy;
        EXPECT_EQ(SkinDialog::ChildRect(*issue, 1010).right, 1200 - heading.left);
        // The upper list must not give or take height while the lower one is squeezed.
        EXPECT_EQ(SkinDialog::ChildRect(*issue, 1010).Height(), height1010);
    }
    // Re-issue: the list widens only. Supplement: the list reaches both margins.
    for (int node : {16324, 16374}) {
        ASSERT_NE(ShowIssue(node), nullptr);
        EXPECT_TRUE(ListOf().GetStyle() & LVS_SINGLESEL);
        const Rect h = SkinDialog::ChildRect(*issue, 1000);
        // Taken before the move, as the re-issue list has to keep this height in a window of 900.
        const int before = SkinDialog::ChildRect(*issue, 1010).Height();
        issue->MoveWindow(0, 0, 1300, 900, TRUE);
        QApplication::processEvents();
        const Rect r = SkinDialog::ChildRect(*issue, 1010);
        EXPECT_EQ(r.right, 1300 - h.left) << node;
        if (node == 16324) {
            EXPECT_EQ(r.Height(), before);
        } else {
            EXPECT_EQ(r.bottom, 900 - h.top);
        }
    }
    // The pickers start at the clock's time when the page is made.
    const Clock::Fixed at(QDateTime(QDate(2012, 5, 6), QTime(7, 8)));
    // New pages are made while the fixed clock is in force. Those of the module exist already and
    // took their dates from the clock of that moment.
    SFXX_InvoiceSupplement fresh;
    SFXX_ChargeReverse freshReverse;
    EXPECT_TRUE(fresh.Create(&module->Frame()));
    EXPECT_EQ(fresh.GetDlgItemAs<DateTimeCtrl>(1049)->GetTime().date(), QDate(2012, 5, 6));
    EXPECT_EQ(fresh.GetDlgItemAs<DateTimeCtrl>(1050)->GetTime().date(), QDate(2012, 5, 6));
    EXPECT_TRUE(freshReverse.Create(&module->Frame()));
    EXPECT_EQ(freshReverse.GetDlgItemAs<DateTimeCtrl>(1013)->GetTime().date(), QDate(2012, 5, 6));
}

// First puts every combo of a page into the hover state, then moves the mouse onto the page itself
// and looks at which of them were reset. Combo 1012 is cleared as the reversal page's office, but
// on the re-issue page the same id is another combo and keeps its state.
TEST_F(IssuePagesTest, OnlyTheReversalPageClearsAHoverAndOnlyTheOfficesOne) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        int node;
        QList<int> combos;
        QList<int> cleared;
    } cases[] = {
        {16035, {1012, 1025, 1026, 1024}, {1012}},
        {16324, {1014, 1012, 1013, 1021}, {}},
        {16374, {1012, 1014, 1013}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        ASSERT_NE(ShowIssue(c.node), nullptr);
        for (int id : c.combos) {
            SkinComboBox& combo = ComboOf(id);
            // Disabled combos only show values: enabled so that the mouse reaches their buttons.
            combo.EnableWindow(TRUE);
            Rect button;
            ASSERT_TRUE(combo.GetButtonRect(&button));
            MoveMouse(combo.GetWidget(), QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
            // Checked before the mouse moves on; a combo that was never hovered would otherwise
            // pass as cleared.
            EXPECT_EQ(combo.GetHover(), 1) << id;
        }
        // The point lies near the page's corner, where the mouse reaches the page and none of the
        // combos.
        MoveMouse(issue->GetWidget(), QPoint(5, 5));
        for (int id : c.combos) EXPECT_EQ(ComboOf(id).GetHover(), c.cleared.contains(id) ? 0 : 1) << id;
    }
}

// The outline lies one pixel outside the edit, so the page's picture is sampled just left of and
// just above each edit, halfway along the side.
TEST_F(IssuePagesTest, EachPageOutlinesItsEdits) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        int node;
        QList<int> edits;
    } cases[] = {
        {16035, {1002, 1015}},
        {16324, {1001, 1002}},
        {16374, {1001, 1002}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(ShowIssue(c.node), nullptr);
        const QImage shot = issue->GetWidget()->grab().toImage();
        for (int id : c.edits) {
            const Rect r = SkinDialog::ChildRect(*issue, id);
            EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << c.node << " " << id;
            EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << c.node << " " << id;
        }
    }
}

// Two presses must give one issue and one reload, whenever the second one comes. Each run sets up
// the page afresh, since the run before has issued, reloaded the list and changed the query field.
TEST_F(IssuePagesTest, ADoubleClickIssuesOnce) {
    ASSERT_NE(Open(), nullptr);
    // The second press comes once the answer is handled, before its reload is answered.
    const struct {
        IssuePageCase page;
        const char* refusedText;  // the sample's refusal: this query text, or else row 1
        QString refusal;
    } cases[] = {
        {kIssuePages[0], "00352791", "  该发票已冲红,不能重复冲红!"},
        {kIssuePages[1], "00352799", "  红字发票不能重开!"},
        {kIssuePages[2], nullptr, "  该记录已开过发票!"},
    };
    // The second press: before the reload; once everything is handled, within the double-click
    // interval; or, in the refusal's box, as a click on the main window, then Return.
    using When = SecondPress;
    for (const auto& c : cases) {
        const IssuePageCase& p = c.page;
        // Five combinations on each of three pages, fifteen runs. The press on the blocked window
        // is tried only with a refusal, because only a refusal puts up a box that blocks it.
        for (auto [refused, when] : {std::pair{false, When::kBeforeReload}, std::pair{true, When::kBeforeReload},
                                     std::pair{false, When::kAfterIdle}, std::pair{true, When::kAfterIdle},
                                     std::pair{true, When::kOnBlockedWindow}}) {
            SCOPED_TRACE(QStringLiteral("%1, %2, second press %3")
                             .arg(p.name, refused ? "refused" : "accepted")
                             .arg(int(when))
                             .toStdString());
            ASSERT_NE(ShowIssue(p.node), nullptr);
            LockCode();
            TypeIn(p.queryField, p.queryText);
            ClickOn(p.queryButton);
            // Without a refused text the refusal depends on the row, so row 1 is chosen. In all
            // other runs row 0 will do.
            const int row = refused && !c.refusedText ? 1 : 0;
            ASSERT_GT(ListOf().GetItemCount(), row);
            ListOf().SetItemState(-1, 0, LVIS_SELECTED);
            ListOf().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            // Typed after the query and not queried again: the issue takes the field as it stands,
            // and the list only has to have rows.
            if (refused && c.refusedText) TypeIn(p.queryField, c.refusedText);
            const int mark = Mark();
            const DoublePressOutcome outcome = DoublePress(*issue, p.issueButton, when, p.queryCode);
            // Guards the counts below, which would be one anyway if the second press had never
            // happened.
            EXPECT_TRUE(outcome.secondPressed);
            EXPECT_EQ(RequestsSince(mark, p.issueCode).size(), 1);
            EXPECT_EQ(RequestsSince(mark, p.queryCode).size(), 1);
            // A refusal must show its message once, and an accepted issue none, so a second
            // message would fail as surely as a second request.
            EXPECT_EQ(outcome.boxes, refused ? QStringList{c.refusal} : QStringList{});
            if (when == When::kOnBlockedWindow) EXPECT_TRUE(outcome.returnEndedBox);
        }
    }
}
