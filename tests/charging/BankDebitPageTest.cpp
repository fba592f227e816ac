// 银行代扣 (node 16056) in the charging module: its slot and look, the dictionary chain on every
// showing, the parameters of every request byte for byte, the row loops of the six buttons,
// the write-off selection and the running totals.
#include "BankDebitFixture.h"

#include "Clock.h"
#include "SkinDialog.h"

#include <QApplication>
#include <QPaintEvent>

using namespace bankdebit_test;

namespace {

constexpr uint32_t kChain[] = {7050, 7051, 8744, 7052, 17044};

// Counts paint events of a widget and its children.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

TEST_F(BankDebitTest, TheNodeShowsThePageInSlot17WithItsChainOfFiveDictionaries) {
    ASSERT_NE(Open(), nullptr);
    const int mark = Mark();
    ASSERT_NE(ShowDebit(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(17), debit);
    EXPECT_EQ(module->Frame().VisiblePage(), debit);
    EXPECT_EQ(debit->GetTemplateId(), 218);
    EXPECT_EQ(debit->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("托收管理->银行代扣"));

    // Meter books, employees, charge categories, banks, collection accounts: simple requests of
    // kind 1 with the employee number, each answered to the page, the next sent from the reply.
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(sent[i].code, kChain[i]) << i;
        EXPECT_EQ(sent[i].form, ParsedRequest::Form::Simple) << i;
        EXPECT_EQ(sent[i].kind, 1u) << i;
        EXPECT_EQ(sent[i].employee, 10001) << i;
        EXPECT_EQ(sent[i].handle, uint32_t(debit->GetSafeHwnd())) << i;
    }
    // Each reply filled its combos: three books, five employees, three categories, three banks,
    // two accounts; the first item chosen.
    const struct {
        SFXX_BankPage::ComboRole role;
        int id;
        int count;
        const char* first;
    } combos[] = {
        {SFXX_BankPage::kBook1, 1012, 3, "0101 城东一册"},  {SFXX_BankPage::kBook2, 1013, 3, "0101 城东一册"},
        {SFXX_BankPage::kBook3, 1025, 3, "0101 城东一册"},  {SFXX_BankPage::kHandler2, 1024, 5, "张明"},
        {SFXX_BankPage::kHandler3, 1027, 5, "张明"},        {SFXX_BankPage::kCategory, 1026, 3, "正常收费"},
        {SFXX_BankPage::kAccount, 1021, 2, "工商银行城东支行 1202021009001234567"},
        {SFXX_BankPage::kBank, 1014, 3, "工商银行"},
    };
    for (const auto& c : combos) {
        SkinComboBox& combo = debit->Combo(c.role);
        EXPECT_EQ(combo.GetDlgCtrlID(), c.id);
        EXPECT_EQ(combo.GetCount(), c.count) << c.id;
        EXPECT_EQ(combo.GetCurSel(), 0) << c.id;
        EXPECT_EQ(FromGbk(combo.GetLBText(0)), QString::fromUtf8(c.first)) << c.id;
    }

    // The operator's choices stay when the page is shown again; the chain still asks for all
    // five dictionaries, and a dictionary that changed meanwhile is not taken.
    Choose(debit->Combo(SFXX_BankPage::kBook2), 1);
    Choose(debit->Combo(SFXX_BankPage::kBank), 2);
    client.Server().SetHandler(7052, [](const ParsedRequest&) { return DevReply::Of(IdRows({9})); });
    const int again = Mark();
    Navigate(16056);
    EXPECT_EQ(CodesSince(again), (QList<uint32_t>{7050, 7051, 8744, 7052, 17044}));
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kBook2).GetCurSel(), 1);
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kBank).GetCurSel(), 2);
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kBank).GetCount(), 3);
}

TEST_F(BankDebitTest, AComboLeftEmptyByItsReplyIsFilledOnALaterShowing) {
    client.Server().SetHandler(17044, [](const ParsedRequest&) { return DevReply::Of(IdRows({})); });
    ASSERT_NE(ShowDebit(), nullptr);
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kAccount).GetCount(), 0);
    client.Server().SetHandler(17044, [](const ParsedRequest&) { return DevReply::Of(IdRows({5, 6})); });
    Navigate(16056);
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kAccount).GetCount(), 2);
    EXPECT_EQ(debit->Combo(SFXX_BankPage::kAccount).GetItemData(1), DWORD_PTR(6));
}

TEST_F(BankDebitTest, ListsAreMultiSelectWithTheirPlaceholderColumnsAndNothingIsSentAtSetUp) {
    ASSERT_NE(ShowDebit(), nullptr);
    for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) {
        SkinListCtrl& list = List(b);
        EXPECT_EQ(list.GetDlgCtrlID(), SFXX_BankPage::kListIds[b]);
        EXPECT_FALSE(list.GetStyle() & LVS_SINGLESEL) << b;
        EXPECT_TRUE(list.GetStyle() & LVS_SHOWSELALWAYS) << b;
        EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        EXPECT_EQ(list.GetItemCount(), 0) << "no list is queried before its button";
        EXPECT_TRUE(list.Header().IsCreated()) << "the skinned header of the N2 set";
        EXPECT_EQ(list.GetColumnCount(), b == SFXX_BankPage::kCandidates ? 2 : 1);
        EXPECT_EQ(list.GetColumnWidth(0), 20);
    }
    EXPECT_EQ(List(SFXX_BankPage::kCandidates).GetColumnWidth(1), 50);
}

TEST_F(BankDebitTest, EveryRequestCarriesItsParametersByteForByte) {
    const Clock::Fixed december(QDateTime(QDate(2024, 12, 5), QTime(9, 30)));
    ASSERT_NE(ShowDebit(), nullptr);
    // Book 12 in all three blocks, bank 1, handlers 10002 and 10003, category 2, account 2.
    for (auto role : {SFXX_BankPage::kBook1, SFXX_BankPage::kBook2, SFXX_BankPage::kBook3}) Choose(debit->Combo(role), 1);
    Choose(debit->Combo(SFXX_BankPage::kHandler2), 1);
    Choose(debit->Combo(SFXX_BankPage::kHandler3), 2);
    Choose(debit->Combo(SFXX_BankPage::kCategory), 1);
    Choose(debit->Combo(SFXX_BankPage::kAccount), 1);
    Type(1001, "甲");
    Type(1016, "O'Brien");
    Type(1019, "备注3");
    Fill(SFXX_BankPage::kCandidates, IdRows({31}));
    Fill(SFXX_BankPage::kLists, IdRows({61}));
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "代扣结果", "导出标志"}, {{"101", "1", "0"}}));
    for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) Select(b, {0});

    QTemporaryDir dir;
    FileDialog::Hook dialogs;
    dialogs.PushFileName(dir.filePath("out.txt"));  // the export's
    dialogs.PushCancel();                           // the import's

    const QByteArray quoted1 = "'" + Gbk("甲") + "'";
    const QByteArray quoted3 = "'" + Gbk("备注3") + "'";
    const std::vector<ButtonRequest> cases = {
        {1003, 17224, {"12", "2", "'2024-12-1 0:0:0'"}},
        {1004, 17234, {"1", "10001", "31", quoted1, "1"}},
        {1005, 17244, {"12"}},
        {1007, 17254, {"61", "10001", "'O''Brien'", "1"}},
        {1006, 17264, {"61", "10001", "10002", "2", "'O''Brien'", "1"}},
        {1008, 17274, {"12"}},
        {1075, 17284, {"101", "10001", quoted3, "1"}},
        {1074, 17304, {"101", "10001", "10003", "2", quoted3, "1"}},
        {1071, 17324, {"101", "10001", quoted3, "1"}},
        {SFXX_BankDebit::IDC_EXPORT, 17314, {"101", "10001", quoted3, "1"}},
        {SFXX_BankDebit::IDC_IMPORT, 17294, {"12"}},
    };
    ExpectButtonRequests(cases, true);
    // A combo without a selection sends -1.
    debit->Combo(SFXX_BankPage::kBook1).SetCurSel(-1);
    const int mark = Mark();
    Click(1003);
    ASSERT_EQ(RequestsSince(mark, 17224).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 17224)[0].params, (QList<QByteArray>{"-1", "2", "'2024-12-1 0:0:0'"}));
}

TEST_F(BankDebitTest, TheMonthFollowsTheClock) {
    ASSERT_NE(ShowDebit(), nullptr);
    Choose(debit->Combo(SFXX_BankPage::kBook1), 1);
    for (const QDate day : {QDate(2025, 1, 31), QDate(2024, 2, 29), QDate(2030, 10, 1)}) {
        const Clock::Fixed at(QDateTime(day, QTime(23, 59, 59)));
        const int mark = Mark();
        Click(1003);
        const QList<ParsedRequest> sent = RequestsSince(mark, 17224);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].params[2], QString("'%1-%2-1 0:0:0'").arg(day.year()).arg(day.month()).toLatin1());
    }
}

// --- row loops --------------------------------------------------------------------------------

namespace {

struct LoopCase {
    int button;
    int block;
    uint32_t code;
    uint32_t query;
    int idParam;  // where the row's id travels
};
const LoopCase kLoops[] = {
    {1004, SFXX_BankPage::kCandidates, 17234, 17224, 3},  // 生成工单
    {1007, SFXX_BankPage::kLists, 17254, 17244, 1},       // 撤消
    {1006, SFXX_BankPage::kLists, 17264, 17244, 1},       // 代扣单
    {1075, SFXX_BankPage::kWriteOff, 17284, 17274, 1},    // 撤消
    {1074, SFXX_BankPage::kWriteOff, 17304, 17274, 1},    // 销帐
    {1071, SFXX_BankPage::kWriteOff, 17324, 17274, 1},    // 强制撤消
};

// Six rows with ids 31 to 36, every record debited (so that 销帐 sends them all).
ResultSetBuilder SixRows() {
    ResultSetBuilder t(QStringList{"id", "代扣结果", "户号"});
    for (int id = 31; id <= 36; ++id) t.AddRow({QString::number(id), "1", QString("01020%1").arg(id)});
    return t;
}

}  // namespace

TEST_F(BankDebitTest, EachButtonSendsTheSelectedRowsOneByOneAndQueriesItsListAtTheEnd) {
    ASSERT_NE(ShowDebit(), nullptr);
    for (const LoopCase& c : kLoops) {
        SCOPED_TRACE(c.button);
        Fill(c.block, SixRows());
        auto idsSent = [&](int mark) {
            QList<QByteArray> ids;
            for (const ParsedRequest& r : RequestsSince(mark, c.code)) ids << r.RuleParam(c.idParam);
            return ids;
        };
        auto queries = [&](int mark) { return RequestsSince(mark, c.query).size(); };

        // Rows 0, 2 and 5: one request each, the next only after the reply, then the list query.
        std::vector<int> sentBeforeReply;
        client.Server().SetHandler(c.code, [&](const ParsedRequest&) {
            sentBeforeReply.push_back(client.Server().RecordCount());
            return DevReply::Of(Outcome("0"));
        });
        Select(c.block, {0, 2, 5});
        int mark = Mark();
        Click(c.button);
        EXPECT_EQ(idsSent(mark), (QList<QByteArray>{"31", "33", "36"}));
        EXPECT_EQ(queries(mark), 1);
        EXPECT_EQ(CodesSince(mark).last(), c.query);
        // When each request was answered, it was the last one received.
        ASSERT_EQ(sentBeforeReply.size(), 3u);
        EXPECT_EQ(sentBeforeReply[1], sentBeforeReply[0] + 1);
        EXPECT_EQ(sentBeforeReply[2], sentBeforeReply[1] + 1);

        // A refusal of the second row: the server's title and text, the list query, no third row.
        Fill(c.block, SixRows());
        client.Server().SetHandler(c.code, [&](const ParsedRequest& r) {
            if (r.RuleParam(c.idParam) == "33") return DevReply::Of(Outcome("-1", "拒绝", "  该记录已锁定!"));
            return DevReply::Of(Outcome("0"));
        });
        Select(c.block, {0, 2, 5});
        {
            MessageBoxHook boxes;
            mark = Mark();
            Click(c.button);
            EXPECT_EQ(idsSent(mark), (QList<QByteArray>{"31", "33"}));
            EXPECT_EQ(queries(mark), 1);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("拒绝"));
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该记录已锁定!"));
        }

        // A reply without a row ends the loop: no message, no query.
        Fill(c.block, SixRows());
        client.Server().SetHandler(c.code, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
        });
        Select(c.block, {0, 2, 5});
        {
            MessageBoxHook boxes;
            mark = Mark();
            Click(c.button);
            EXPECT_EQ(idsSent(mark), (QList<QByteArray>{"31"}));
            EXPECT_EQ(queries(mark), 0);
            EXPECT_EQ(boxes.Count(), 0);
        }

        // No row selected: the list query alone.
        Select(c.block, {});
        mark = Mark();
        Click(c.button);
        EXPECT_EQ(CodesSince(mark), QList<uint32_t>{c.query});

        // An empty list: nothing at all.
        Fill(c.block, IdRows({}));
        mark = Mark();
        Click(c.button);
        EXPECT_TRUE(CodesSince(mark).isEmpty());
    }
}

TEST_F(BankDebitTest, ARefusalRowWithFewerCellsShowsEmptyTexts) {
    ASSERT_NE(ShowDebit(), nullptr);
    Fill(SFXX_BankPage::kLists, IdRows({61, 62}));
    client.Server().SetHandler(17254, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"结果"});
        t.AddRow({"-3"});
        return DevReply::Of(t);
    });
    Select(SFXX_BankPage::kLists, {0, 1});
    MessageBoxHook boxes;
    const int mark = Mark();
    Click(1007);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QString());
    EXPECT_EQ(boxes.Last().Text(), QString());
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17254, 17244}));
}

TEST_F(BankDebitTest, WriteOffSendsOnlyWhatTheBankDebited) {
    ASSERT_NE(ShowDebit(), nullptr);
    client.Server().SetHandler(17304, [](const ParsedRequest&) { return DevReply::Of(Outcome("1")); });
    const ResultSetBuilder results =
        MakeTable({"id", "户号", "代扣结果"}, {{"101", "a", "1"}, {"102", "b", "0"}, {"103", "c", ""}, {"104", "d", "2"}});
    Fill(SFXX_BankPage::kWriteOff, results);
    Select(SFXX_BankPage::kWriteOff, {0, 1, 2});
    int mark = Mark();
    Click(1074);
    EXPECT_EQ(FirstParams(mark, 17304), QList<QByteArray>{"101"});
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17304, 17274}));

    // Without a 代扣结果 column, or with an empty list, nothing happens.
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "户号"}, {{"101", "a"}}));
    Select(SFXX_BankPage::kWriteOff, {0});
    mark = Mark();
    Click(1074);
    EXPECT_TRUE(CodesSince(mark).isEmpty());
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), QList<int>{0});
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "代扣结果"}, {}));
    mark = Mark();
    Click(1074);
    EXPECT_TRUE(CodesSince(mark).isEmpty());

    // The rows the bank did not debit lose their selection before the loop.
    client.Server().SetHandler(17304, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    Fill(SFXX_BankPage::kWriteOff, results);
    Select(SFXX_BankPage::kWriteOff, {0, 1, 2, 3});
    Click(1074);
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), (QList<int>{0, 3}));
}

// --- totals -------------------------------------------------------------------------------------

TEST_F(BankDebitTest, TotalsFollowClicksAndFillsButNotTheKeyboard) {
    ASSERT_NE(ShowDebit(), nullptr);
    const ResultSetBuilder amounts =
        MakeTable({"id", "户号", "销帐金额"}, {{"101", "a", "12.50"}, {"102", "b", "7.5"}, {"103", "c", "30.00"}});
    Fill(SFXX_BankPage::kWriteOff, amounts);
    // The fill found no selected row.
    EXPECT_EQ(Field(1017), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("0"));

    SkinListCtrl& list = List(SFXX_BankPage::kWriteOff);
    ClickRow(list, 0);
    ClickRow(list, 1, Qt::ControlModifier);
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    EXPECT_EQ(debit->AmountText(), QByteArray("20.00"));

    // The keyboard moves the selection; the totals wait for the next click or fill.
    list.View()->setFocus();
    QTest::keyClick(list.View(), Qt::Key_Down);
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), QList<int>{2});
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));

    // A click that leaves no row selected.
    ClickBelowRows(list);
    EXPECT_EQ(Selected(SFXX_BankPage::kWriteOff), QList<int>{});
    EXPECT_EQ(Field(1017), QStringLiteral("0.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("0"));

    // An empty list, or one without the amount column, leaves them as they were.
    ClickRow(list, 0);
    ClickRow(list, 1, Qt::ControlModifier);
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "销帐金额"}, {}));
    ClickBelowRows(list);
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "户号"}, {{"1", "a"}}));
    ClickRow(list, 0);
    EXPECT_EQ(Field(1017), QStringLiteral("20.00"));
}

TEST_F(BankDebitTest, TotalsAreExactAndANoteTypedMeanwhileStays) {
    ASSERT_NE(ShowDebit(), nullptr);
    // 1.005 has no exact binary form (a double sum prints 1.00); a text without a number is 0.
    Fill(SFXX_BankPage::kWriteOff, MakeTable({"id", "销帐金额"}, {{"1", "1.005"}, {"2", "abc"}}));
    Type(1019, "未读备注");
    ClickRow(List(SFXX_BankPage::kWriteOff), 0);
    ClickRow(List(SFXX_BankPage::kWriteOff), 1, Qt::ControlModifier);
    EXPECT_EQ(Field(1017), QStringLiteral("1.01"));
    EXPECT_EQ(Field(1018), QStringLiteral("2"));
    // Only the totals are written back: the note typed but not yet read stays.
    EXPECT_EQ(Field(1019), QStringLiteral("未读备注"));
}

// --- layout and paint ---------------------------------------------------------------------------

TEST_F(BankDebitTest, ListsReachTheRightMarginAndTheWriteOffListTheBottom) {
    ASSERT_NE(ShowDebit(), nullptr);
    EXPECT_EQ(PageSizeAt(700), QSize(1000, 1200));
    for (int width : {1000, 1400}) {
        const QSize size = PageSizeAt(width);
        ASSERT_EQ(size.width(), width);
        const Rect heading = SkinDialog::ChildRect(*debit, 1000);
        for (int b = 0; b < SFXX_BankPage::kBlocks; ++b) {
            const Rect r = SkinDialog::ChildRect(*debit, SFXX_BankPage::kListIds[b]);
            EXPECT_EQ(r.right, size.width() - heading.left) << b;
            EXPECT_EQ(r.left, heading.left) << b;
        }
        EXPECT_EQ(SkinDialog::ChildRect(*debit, 1048).bottom, size.height() - heading.top);
        // The upper lists keep their heights.
        EXPECT_EQ(SkinDialog::ChildRect(*debit, 1010).Height(), 177);
    }
}

TEST_F(BankDebitTest, TheEditsAreOutlinedAndRepaintingSettles) {
    ASSERT_NE(ShowDebit(), nullptr);
    const QImage shot = debit->GetWidget()->grab().toImage();
    for (int id : {1001, 1016, 1017, 1018, 1019}) {
        const Rect r = SkinDialog::ChildRect(*debit, id);
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        EXPECT_EQ(shot.pixel((r.left + r.right) / 2, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
    // The combos' re-selection during the erase repaints them once; it asks for no further paint.
    PaintCounter counter;
    QApplication::processEvents();
    debit->GetWidget()->installEventFilter(&counter);
    for (int role = 0; role < SFXX_BankPage::kComboCount; ++role) {
        debit->Combo(SFXX_BankPage::ComboRole(role)).GetWidget()->installEventFilter(&counter);
    }
    debit->GetWidget()->repaint();
    const int first = counter.paints;
    EXPECT_GE(first, 1);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    EXPECT_EQ(counter.paints, first);
    for (int role = 0; role < SFXX_BankPage::kComboCount; ++role) {
        EXPECT_EQ(debit->Combo(SFXX_BankPage::ComboRole(role)).GetCurSel(), 0);
    }
}
