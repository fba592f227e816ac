// 水费预收 (node 16044): the offices on every showing and the categories once, the customer
// query in its own " %d " form with the arrears after it, the checks of 预收 in their order, the
// amount as exact money, and the reply: a refusal shown, a web address opened, anything else
// shown and never run.
#include "AcctOrderFixture.h"

#include "SFXX_Prepay.h"

using namespace acctorder_test;

namespace {

using Pp = SFXX_Prepay;

class PrepayTest : public AcctOrderTest {
protected:
    SFXX_Prepay* ShowPrepay() {
        if (!module && !Open()) return nullptr;
        prepay = ShowPage<SFXX_Prepay>(16044);
        return prepay;
    }
    // 查询 for the number, waiting for the customer and its arrears.
    void Find(const QString& number) {
        Type(*prepay, Pp::IDC_CUSTOMER, number);
        Press(*prepay, Pp::IDC_QUERY);
    }
    SFXX_Prepay* prepay = nullptr;
};

}  // namespace

TEST_F(PrepayTest, EveryShowingReloadsTheOfficesAndTheCategoriesOnlyOnce) {
    ASSERT_NE(Open(), nullptr);
    int mark = Mark();
    ASSERT_NE(ShowPrepay(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(7), prepay);
    EXPECT_EQ(prepay->GetTemplateId(), 195);
    EXPECT_EQ(prepay->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("收费管理->水费预收"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].code, 16244u);
    EXPECT_EQ(sent[0].params, QList<QByteArray>{" 10001 "});
    EXPECT_EQ(sent[1].code, 8744u);
    EXPECT_EQ(sent[1].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(sent[1].kind, 1u);
    EXPECT_FALSE(prepay->OfficeCombo().IsWindowEnabled()) << "the operator's office, not a choice";
    EXPECT_EQ(prepay->OfficeCombo().GetCurSel(), 0);
    EXPECT_EQ(prepay->CategoryCombo().GetCount(), 3);
    for (ListCtrl* list : {static_cast<ListCtrl*>(&prepay->Customers()), static_cast<ListCtrl*>(&prepay->Arrears())}) {
        EXPECT_TRUE(list->GetStyle() & LVS_SINGLESEL);
        EXPECT_EQ(list->GetColumnWidth(0), 20);
    }
    // A second showing: the offices again, their first chosen; the category the user chose stays.
    Choose(prepay->CategoryCombo(), 2);
    Answer(16244, AcctTable({"id", "营业网点"}, {{"7", "城北营业厅"}, {"8", "城南营业厅"}}));
    Answer(8744, AcctTable({"id", "收费类别"}, {{"9", "其他"}}));
    Navigate(16034);
    mark = Mark();
    Navigate(16044);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16244, 8744}));
    EXPECT_EQ(prepay->OfficeCombo().GetCount(), 2);
    EXPECT_EQ(prepay->OfficeCombo().GetCurSel(), 0);
    EXPECT_EQ(prepay->OfficeCombo().GetItemData(0), DWORD_PTR(7));
    EXPECT_EQ(prepay->CategoryCombo().GetCount(), 3);
    EXPECT_EQ(prepay->CategoryCombo().GetCurSel(), 2);
}

TEST_F(PrepayTest, TheQuerySendsItsOwnFormAndTheArrearsOfTheFirstCustomer) {
    ASSERT_NE(ShowPrepay(), nullptr);
    const struct {
        const char* typed;
        const char* sent;
    } cases[] = {{" 123 ", " 123 "}, {"0", nullptr}, {"abc", nullptr}, {"", nullptr}, {"1003", " 1003 "}};
    for (const auto& c : cases) {
        Type(*prepay, Pp::IDC_CUSTOMER, QString::fromUtf8(c.typed));
        const int mark = Mark();
        Press(*prepay, Pp::IDC_QUERY);
        if (!c.sent) {
            EXPECT_FALSE(SentSince(mark)) << c.typed;
            continue;
        }
        EXPECT_EQ(ParamsOf(mark, 16234), QList<QByteArray>{c.sent}) << c.typed;
    }
    // 1003 listed: its arrears asked for with its 户号.
    ASSERT_EQ(prepay->Customers().GetItemCount(), 1);
    EXPECT_EQ(prepay->Arrears().GetItemCount(), 4);
    // The arrears go with the first row's 户号, not with the typed number or the row's id.
    Answer(16234, AcctTable({"id", "用户名称", "户号"}, {{"77", "张丽华", "1002"}, {"78", "王秀英", "1004"}}));
    int mark = Mark();
    Press(*prepay, Pp::IDC_QUERY);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16234, 16254}));
    EXPECT_EQ(ParamsOf(mark, 16254), QList<QByteArray>{" 1002 "});
    EXPECT_EQ(prepay->Arrears().GetItemCount(), 2);
    // No 户号 column: the arrears are emptied and not asked for.
    Answer(16234, AcctTable({"id", "用户名称"}, {{"1003", "李建国"}}));
    mark = Mark();
    Press(*prepay, Pp::IDC_QUERY);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16234});
    EXPECT_EQ(prepay->Arrears().GetItemCount(), 0);
}

TEST_F(PrepayTest, PrepayChecksInOrderAndOnlyTheArrearsCheckSpeaks) {
    ASSERT_NE(ShowPrepay(), nullptr);
    MessageBoxHook boxes;
    int mark = Mark();
    Type(*prepay, Pp::IDC_AMOUNT, "150");
    Press(*prepay, Pp::IDC_PREPAY);
    EXPECT_FALSE(SentSince(mark)) << "no customer listed";
    // 1003 owes: the message, nothing sent.
    Find("1003");
    Type(*prepay, Pp::IDC_AMOUNT, "150");
    mark = Mark();
    Press(*prepay, Pp::IDC_PREPAY);
    EXPECT_FALSE(SentSince(mark));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  用户欠费不能预收!"));
    // 1006 owes nothing; a number changed without 查询, amounts not above 0: silence.
    Find("1006");
    ASSERT_EQ(prepay->Arrears().GetItemCount(), 0);
    const struct {
        const char* number;
        const char* amount;
    } silent[] = {{"1007", "150"}, {"1006", "0"}, {"1006", "0.00"}, {"1006", ""}, {"0", "150"}};
    for (const auto& s : silent) {
        Type(*prepay, Pp::IDC_CUSTOMER, s.number);
        Type(*prepay, Pp::IDC_AMOUNT, s.amount);
        mark = Mark();
        Press(*prepay, Pp::IDC_PREPAY);
        EXPECT_FALSE(SentSince(mark)) << s.number << " " << s.amount;
    }
    EXPECT_EQ(boxes.Count(), 1);
    // Without a 户号 column neither.
    Answer(16234, AcctTable({"id", "用户名称"}, {{"1006", "刘建华"}}));
    Find("1006");
    Type(*prepay, Pp::IDC_AMOUNT, "150");
    mark = Mark();
    Press(*prepay, Pp::IDC_PREPAY);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(PrepayTest, ThePrepaymentByteForByteWithTheAmountExact) {
    ASSERT_NE(ShowPrepay(), nullptr);
    Find("1006");
    const struct {
        const char* amount;
        const char* note;
        int category;  // -1: none chosen
        QList<QByteArray> params;
    } cases[] = {
        {"150", "预收", 0, {"1006", "10001", "1", "1", "150.00", "'" + Gbk("预收") + "'", "1"}},
        {"12.5", "O'Brien", 1, {"1006", "10001", "1", "2", "12.50", "'O''Brien'", "1"}},
        {"0.01", "", -1, {"1006", "10001", "1", "-1", "0.01", "''", "1"}},
    };
    for (const auto& c : cases) {
        if (c.category < 0) {
            prepay->CategoryCombo().SetCurSel(-1);
        } else {
            Choose(prepay->CategoryCombo(), c.category);
        }
        Type(*prepay, Pp::IDC_AMOUNT, c.amount);
        Type(*prepay, Pp::IDC_NOTE, QString::fromUtf8(c.note));
        const int mark = Mark();
        Press(*prepay, Pp::IDC_PREPAY);
        const QList<ParsedRequest> sent = RequestsSince(mark, 16314);
        ASSERT_EQ(sent.size(), 1) << c.amount;
        EXPECT_EQ(sent[0].params, c.params) << c.amount;
        EXPECT_EQ(sent[0].kind, 1u);
    }
}

TEST_F(PrepayTest, TheReplyEmptiesTheAmountItTookThenShowsOrOpensAndQueriesAgain) {
    ASSERT_NE(ShowPrepay(), nullptr);
    MessageBoxHook boxes;
    // Accepted: the receipt opens as a web page.
    Find("1006");
    Type(*prepay, Pp::IDC_AMOUNT, "150");
    int mark = Mark();
    Press(*prepay, Pp::IDC_PREPAY);
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/receipt/prepay.aspx"));
    EXPECT_EQ(prepay->GetDlgItem(Pp::IDC_AMOUNT)->GetWindowTextW(), QString());
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16314, 16234, 16254}));
    EXPECT_EQ(ParamsOf(mark, 16234), QList<QByteArray>{" 1006 "});
    EXPECT_EQ(boxes.Count(), 0);
    // A text that is no web address is shown, never run; a short row reads its missing cells as
    // empty: nothing to open, or a refusal without title and text.
    const struct {
        QStringList row;
        const char* caption;
        const char* text;
    } shown[] = {
        {{"0", "提示", "calc.exe"}, "提示", "  此地址不是网页地址,未打开:calc.exe"},
        {{"0", "提示", "file:///bin/sh"}, "提示", "  此地址不是网页地址,未打开:file:///bin/sh"},
        {{"0", "提示", "ftp://127.0.0.1/receipt"}, "提示", "  此地址不是网页地址,未打开:ftp://127.0.0.1/receipt"},
        {{"0"}, "提示", "  此地址不是网页地址,未打开:"},
        {{"-1"}, "", ""},
    };
    for (const auto& c : shown) {
        Answer(16314, AcctTable({"结果", "标题", "内容"}, {c.row}));
        Type(*prepay, Pp::IDC_AMOUNT, "20");
        const int count = boxes.Count();
        mark = Mark();
        Press(*prepay, Pp::IDC_PREPAY);
        ASSERT_EQ(boxes.Count(), count + 1) << c.row.join(',').toStdString();
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.caption)) << c.row.join(',').toStdString();
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text)) << c.row.join(',').toStdString();
        // A refusal took nothing: the amount typed stays.
        EXPECT_EQ(prepay->GetDlgItem(Pp::IDC_AMOUNT)->GetWindowTextW(), c.row[0] == "-1" ? QStringLiteral("20") : QString());
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16314, 16234, 16254})) << c.row.join(',').toStdString();
    }
    EXPECT_EQ(opened.size(), 1);
    // Refused (1007 in the sample): the message, the amount kept, the customer again.
    client.Server().ClearHandler(16314);
    Find("1007");
    Type(*prepay, Pp::IDC_AMOUNT, "30");
    mark = Mark();
    Press(*prepay, Pp::IDC_PREPAY);
    ASSERT_EQ(boxes.Count(), 6);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户已销户,不能预收!"));
    EXPECT_EQ(prepay->GetDlgItem(Pp::IDC_AMOUNT)->GetWindowTextW(), QStringLiteral("30"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{16314, 16234, 16254}));
    // No row: nothing more, and nothing said the amount was taken: it stays.
    Answer(16314, AcctTable({"结果", "标题", "内容"}, {}));
    Type(*prepay, Pp::IDC_AMOUNT, "40");
    mark = Mark();
    Press(*prepay, Pp::IDC_PREPAY);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{16314});
    EXPECT_EQ(prepay->GetDlgItem(Pp::IDC_AMOUNT)->GetWindowTextW(), QStringLiteral("40"));
    EXPECT_EQ(boxes.Count(), 6);
}
