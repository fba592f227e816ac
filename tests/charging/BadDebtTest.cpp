// 呆帐处理 (node 17824): nothing loads on showing; the customer and date queries, the six
// actions byte for byte, their replies and which list each asks for again; the lists of this
// page and of 水费预收 at their margins.
#include "AcctOrderFixture.h"

#include "SFXX_BadDebt.h"
#include "SFXX_Prepay.h"
#include "SkinDialog.h"

#include <map>
#include <vector>

using namespace acctorder_test;

namespace {

using D = SFXX_BadDebt;

// Each test gets a fresh debt pointer, empty until ShowBadDebt has run, so a test asserts on that
// call's result before it touches the page.
class BadDebtTest : public AcctOrderTest {
protected:
    // Opens the module only when no test has done so yet, which lets a test call Open() first and
    // take its mark in between. Returns null when opening fails, and the same pointer is kept in
    // debt otherwise.
    SFXX_BadDebt* ShowBadDebt() {
        if (!module && !Open()) return nullptr;
        debt = ShowPage<SFXX_BadDebt>(17824);
        return debt;
    }
    SFXX_BadDebt* debt = nullptr;
};

// Puts each text through Gbk, so that expected parameters holding Chinese notes are compared as
// the bytes of the request and not as the bytes of this source.
QList<QByteArray> DebtBytes(std::initializer_list<const char*> texts) {
    QList<QByteArray> out;
    for (const char* t : texts) out << Gbk(t);
    return out;
}

}  // namespace

TEST_F(BadDebtTest, TheNodeShowsThePageInSlot13WithFiveListsAndSendsNothing) {
    ASSERT_NE(Open(), nullptr);
    // Taken after Open() and before the page is shown, so whatever opening the module sends is not
    // counted against the page.
    const int mark = Mark();
    ASSERT_NE(ShowBadDebt(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(13), debt);
    EXPECT_EQ(module->Frame().VisiblePage(), debt);
    EXPECT_EQ(debt->GetTemplateId(), 213);
    EXPECT_EQ(debt->GetDlgItem(1000)->GetWindowTextW(), QStringLiteral("帐务处理->呆帐处理"));
    EXPECT_FALSE(SentSince(mark));
    for (int b = 0; b < D::kBlocks; ++b) {
        SkinListCtrl& list = debt->List(b);
        EXPECT_EQ(list.GetDlgCtrlID(), D::kListIds[b]);
        EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL) << b;
        // The mask leaves other extended styles out of the comparison; both of these two must be
        // set.
        EXPECT_EQ(list.GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT),
                  DWORD(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT));
        // COLORREF keeps red in the low byte: 0xFFFFE1 is red E1, green FF, blue FF. In a QImage
        // pixel the same colour reads 0xE1FFFF.
        EXPECT_EQ(list.GetTextBkColor(), COLORREF(0xFFFFE1)) << b;
        EXPECT_EQ(list.GetColumnWidth(0), 20) << b;
        EXPECT_EQ(list.GetItemCount(), 0) << b;
    }
}

TEST_F(BadDebtTest, CustomerQueriesSendTheTrimmedNumberAboveZeroBetweenBlanks) {
    ASSERT_NE(ShowBadDebt(), nullptr);
    const struct {
        int edit;
        int button;
        uint32_t code;
    } blocks[] = {{D::IDC_CUSTOMER, D::IDC_QUERY_ARREARS, 16254}, {D::IDC_BAD_DEBT_CUSTOMER, D::IDC_QUERY_BAD_DEBTS, 17854}};
    // The two accepted inputs belong together: " 123 " goes out with still one blank on each side,
    // and "1003" gains them, so the blanks are added after trimming and not merely passed through.
    const struct {
        const char* typed;
        // Null means that the press must send nothing.
        const char* sent;
    } cases[] = {{" 123 ", " 123 "}, {"1003", " 1003 "}, {"", nullptr}, {"   ", nullptr},
                 {"0", nullptr},     {"-5", nullptr},     {"abc", nullptr}};
    for (const auto& b : blocks) {
        for (const auto& c : cases) {
            Type(*debt, b.edit, QString::fromUtf8(c.typed));
            // Marked after typing, so only what the button itself sends is looked at.
            const int mark = Mark();
            Press(*debt, b.button);
            if (!c.sent) {
                EXPECT_FALSE(SentSince(mark)) << b.code << " " << c.typed;
                continue;
            }
            EXPECT_EQ(CodesSince(mark), QList<uint32_t>{b.code}) << c.typed;
            EXPECT_EQ(ParamsOf(mark, b.code), QList<QByteArray>{c.sent}) << c.typed;
        }
    }
    // The refused inputs come after the accepted ones in the table, so rows still standing here
    // also show that a refused query leaves its list filled.
    EXPECT_EQ(debt->List(D::kArrears).GetItemCount(), 4);
    EXPECT_EQ(debt->List(D::kBadDebts).GetItemCount(), 2);
}

// The second case runs from 2024-12-9 back to 2024-1-2 and must still be sent and fill its list:
// the page leaves the order of the two days alone.
TEST_F(BadDebtTest, DateQueriesSendWholeDaysWithoutComparingThem) {
    ASSERT_NE(ShowBadDebt(), nullptr);
    const struct {
        int from;
        int to;
        int button;
        uint32_t code;
        QDate start;
        QDate end;
        int rows;
    } cases[] = {
        {D::IDC_ORDER_FROM, D::IDC_ORDER_TO, D::IDC_QUERY_ORDERS, 17834, {2024, 3, 1}, {2024, 3, 31}, 2},
        {D::IDC_RECOVERY_FROM, D::IDC_RECOVERY_TO, D::IDC_QUERY_RECOVERIES, 17864, {2024, 12, 9}, {2024, 1, 2}, 2},
        {D::IDC_TRACK_FROM, D::IDC_TRACK_TO, D::IDC_QUERY_TRACKING, 17874, {2023, 10, 10}, {2024, 2, 29}, 3},
    };
    // Same order as the cases above, since i walks along with them.
    const SkinListCtrl* lists[] = {&debt->List(D::kOrders), &debt->List(D::kRecoveries), &debt->List(D::kTracking)};
    int i = 0;
    for (const auto& c : cases) {
        SetDay(*debt, c.from, c.start);
        SetDay(*debt, c.to, c.end);
        const int mark = Mark();
        Press(*debt, c.button);
        // Month and day go without leading zeros and the quotes are part of the parameter: 1 March
        // 2024 becomes '2024-3-1 0:0:0'.
        const QByteArray start = QString("'%1-%2-%3 0:0:0'").arg(c.start.year()).arg(c.start.month()).arg(c.start.day()).toLatin1();
        // The last second of the end day, so that the whole day falls inside the range.
        const QByteArray end =
            QString("'%1-%2-%3 23:59:59'").arg(c.end.year()).arg(c.end.month()).arg(c.end.day()).toLatin1();
        // The parentheses keep the preprocessor from splitting the macro's arguments at the comma
        // inside the braces.
        EXPECT_EQ(ParamsOf(mark, c.code), (QList<QByteArray>{start, end})) << c.code;
        EXPECT_EQ(lists[i++]->GetItemCount(), c.rows) << c.code;
    }
}

// Every list gets one row with ids of its own, so each number in a request can be traced to the
// list it came from. The second button of a pair, such as 撤消 after 确定, is pressed once the first
// has had its list asked for again, with no new click on a row, and must still send the same ids.
TEST_F(BadDebtTest, EveryActionByteForByteAndTheListOfItsBlockAfter) {
    ASSERT_NE(ShowBadDebt(), nullptr);
    Answer(16254, AcctTable({"id", "账期"}, {{"57", "2024-01"}}));
    Answer(17834, AcctTable({"id", "水ID"}, {{"8", "120"}}));
    Answer(17854, AcctTable({"id", "水ID"}, {{"71", "49001"}}));
    // 户号 stands between id and 水ID here, so a page that took the second column by position would
    // send 1003 in place of 49002.
    Answer(17864, AcctTable({"id", "户号", "水ID"}, {{"91", "1003", "49002"}}));
    Type(*debt, D::IDC_CUSTOMER, "1003");
    Type(*debt, D::IDC_BAD_DEBT_CUSTOMER, "1005");
    for (int button : {D::IDC_QUERY_ARREARS, D::IDC_QUERY_ORDERS, D::IDC_QUERY_BAD_DEBTS, D::IDC_QUERY_RECOVERIES}) {
        Press(*debt, button);
    }
    for (int b : {D::kArrears, D::kOrders, D::kBadDebts, D::kRecoveries}) {
        ClickRow(debt->List(b), 0);
        WaitIdle();
    }
    // The quote is there to be doubled: the request must carry 'O''Brien 欠费'.
    Type(*debt, D::IDC_CREATE_NOTE, "O'Brien 欠费");
    Type(*debt, D::IDC_ORDER_NOTE, "确定");
    // An empty note does not stop the action; it travels as a pair of quotes with nothing between.
    Type(*debt, D::IDC_APPLY_NOTE, "");
    Type(*debt, D::IDC_RECOVERY_NOTE, "同意");
    // Set after the recoveries were first queried, so the June days in the later request can only
    // come from the pickers.
    SetDay(*debt, D::IDC_RECOVERY_FROM, QDate(2024, 6, 1));
    SetDay(*debt, D::IDC_RECOVERY_TO, QDate(2024, 6, 30));

    MessageBoxHook boxes;
    const struct {
        int button;
        uint32_t code;
        // The row's id, its 水ID, 10001, the quoted note and a number from 1 to 6 that tells the
        // actions apart. 创建工单 differs in front: -1, then the id of the arrears row.
        QList<QByteArray> params;
        uint32_t requery;
        // Left empty for the order list, whose pickers this test never sets; the comparison is
        // then skipped.
        QList<QByteArray> requeryParams;
    } cases[] = {
        {D::IDC_CREATE, 17844, DebtBytes({"-1", "57", "10001", "'O''Brien 欠费'", "1"}), 16254, {" 1003 "}},
        {D::IDC_CONFIRM, 17845, DebtBytes({"8", "120", "10001", "'确定'", "2"}), 17834, {}},
        {D::IDC_CANCEL, 17846, DebtBytes({"8", "120", "10001", "'确定'", "3"}), 17834, {}},
        {D::IDC_APPLY, 17847, DebtBytes({"71", "49001", "10001", "''", "4"}), 17854, {" 1005 "}},
        {D::IDC_AGREE, 17849, DebtBytes({"91", "49002", "10001", "'同意'", "5"}), 17864,
         {"'2024-6-1 0:0:0'", "'2024-6-30 23:59:59'"}},
        {D::IDC_REFUSE, 17850, DebtBytes({"91", "49002", "10001", "'同意'", "6"}), 17864,
         {"'2024-6-1 0:0:0'", "'2024-6-30 23:59:59'"}},
    };
    for (const auto& c : cases) {
        const int mark = Mark();
        Press(*debt, c.button);
        const QList<ParsedRequest> sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1) << c.code;
        EXPECT_EQ(sent[0].kind, 1u) << c.code;
        EXPECT_EQ(sent[0].params, c.params) << c.code;
        // The whole traffic in order: the action first, then its own list once, and no other list.
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code, c.requery})) << c.code;
        if (!c.requeryParams.isEmpty()) EXPECT_EQ(ParamsOf(mark, c.requery), c.requeryParams) << c.code;
    }
    EXPECT_EQ(boxes.Count(), 6);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  已驳回恢复申请."));
}

// Two rules side by side: a customer number is fixed at the click, while the recovery days are
// read only when the reply arrives.
TEST_F(BadDebtTest, AfterAnActionItsListGoesWithTheNumberHeldAtTheClickOrTheDaysShownNow) {
    ASSERT_NE(ShowBadDebt(), nullptr);
    Answer(16254, AcctTable({"id", "账期"}, {{"57", "2024-01"}}));
    Answer(17854, AcctTable({"id", "水ID"}, {{"71", "49001"}}));
    Answer(17864, AcctTable({"id", "水ID"}, {{"91", "49002"}}));
    Type(*debt, D::IDC_CUSTOMER, "1003");
    Type(*debt, D::IDC_BAD_DEBT_CUSTOMER, "1005");
    for (int button : {D::IDC_QUERY_ARREARS, D::IDC_QUERY_BAD_DEBTS, D::IDC_QUERY_RECOVERIES}) Press(*debt, button);
    for (int b : {D::kArrears, D::kBadDebts, D::kRecoveries}) {
        ClickRow(debt->List(b), 0);
        WaitIdle();
    }
    MessageBoxHook boxes;
    // The edits change after the click, before the reply: the list goes with what was read.
    const struct {
        int button;
        int edit;
        uint32_t requery;
        const char* held;
    } held[] = {{D::IDC_CREATE, D::IDC_CUSTOMER, 16254, " 1003 "}, {D::IDC_APPLY, D::IDC_BAD_DEBT_CUSTOMER, 17854, " 1005 "}};
    for (const auto& h : held) {
        const int mark = Mark();
        // Click returns before the reply is handled, which leaves room to change the edit;
        // WaitIdle below then lets the reply through.
        ModuleTest::Click(*debt, h.button);
        debt->GetDlgItemAs<Edit>(h.edit)->LineEdit()->setText("2002");
        WaitIdle();
        EXPECT_EQ(ParamsOf(mark, h.requery), QList<QByteArray>{h.held}) << h.button;
    }
    // The recovery list goes with the days the pickers show when the reply comes.
    int mark = Mark();
    ModuleTest::Click(*debt, D::IDC_AGREE);
    SetDay(*debt, D::IDC_RECOVERY_FROM, QDate(2024, 7, 1));
    SetDay(*debt, D::IDC_RECOVERY_TO, QDate(2024, 7, 31));
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 17864), (QList<QByteArray>{"'2024-7-1 0:0:0'", "'2024-7-31 23:59:59'"}));
    // 创建工单 makes no 查询 check: letters at the click ask for customer 0.
    Type(*debt, D::IDC_CUSTOMER, "abc");
    // The 查询 button sends nothing for the same letters, as the customer query test shows, so this
    // request comes from the action alone.
    mark = Mark();
    Press(*debt, D::IDC_CREATE);
    EXPECT_EQ(ParamsOf(mark, 16254), QList<QByteArray>{" 0 "});
    // One box for each action: create, apply, agree and create again.
    EXPECT_EQ(boxes.Count(), 4);
}

// Three kinds of reply are told apart: without a row the action ends silently, a refusal shows its
// box and still asks for the list again, and a row with too few cells counts as a refusal with
// empty texts.
TEST_F(BadDebtTest, RepliesWithoutARowRefusalsAndListsWithoutWaterIds) {
    ASSERT_NE(ShowBadDebt(), nullptr);
    Answer(17834, AcctTable({"id", "水ID"}, {{"8", "120"}}));
    Answer(17845, AcctTable({"结果", "标题", "内容"}, {}));
    Answer(17846, charging_test::Outcome("-1", "提示", "  不能撤消!"));
    // A row of one cell: empty title and text.
    Answer(17850, AcctTable({"结果", "标题", "内容"}, {{"-1"}}));
    Press(*debt, D::IDC_QUERY_ORDERS);
    ClickRow(debt->List(D::kOrders), 0);
    WaitIdle();
    MessageBoxHook boxes;
    int mark = Mark();
    Press(*debt, D::IDC_CONFIRM);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{17845}) << "no row: nothing shown, nothing asked";
    EXPECT_EQ(boxes.Count(), 0);
    mark = Mark();
    Press(*debt, D::IDC_CANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  不能撤消!"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17846, 17834}));

    Answer(17864, AcctTable({"id", "水ID"}, {{"91", "49002"}}));
    Press(*debt, D::IDC_QUERY_RECOVERIES);
    ClickRow(debt->List(D::kRecoveries), 0);
    WaitIdle();
    mark = Mark();
    Press(*debt, D::IDC_REFUSE);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Caption(), QString());
    EXPECT_EQ(boxes.Last().Text(), QString());
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{17850, 17864}));

    // Lists without 水ID: their buttons do nothing; without a selected row neither.
    Answer(17834, AcctTable({"id", "户号"}, {{"8", "1003"}}));
    Answer(17864, AcctTable({"id", "户号"}, {{"91", "1003"}}));
    Answer(17854, AcctTable({"id", "户号"}, {{"71", "1003"}}));
    // Needed for the bad debt query below, which sends nothing while its customer edit is empty.
    Type(*debt, D::IDC_BAD_DEBT_CUSTOMER, "1003");
    for (int button : {D::IDC_QUERY_ORDERS, D::IDC_QUERY_RECOVERIES, D::IDC_QUERY_BAD_DEBTS}) Press(*debt, button);
    // The rows are selected, so the silence of these buttons comes from the missing 水ID. The
    // arrears list was never filled in this test, which makes 创建工单 the case without a selected
    // row.
    for (int b : {D::kOrders, D::kBadDebts, D::kRecoveries}) debt->List(b).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    for (int button : {D::IDC_CONFIRM, D::IDC_CANCEL, D::IDC_APPLY, D::IDC_AGREE, D::IDC_REFUSE, D::IDC_CREATE}) {
        mark = Mark();
        Press(*debt, button);
        EXPECT_FALSE(SentSince(mark)) << button;
    }
}

TEST_F(BadDebtTest, ListsOfBothPagesReachTheRightMarginAndTheTrackingListTheBottom) {
    ASSERT_NE(Open(), nullptr);
    const struct {
        int function;
        std::vector<int> lists;
        int bottom;  // the list that also reaches the bottom margin, 0 for none
    } pages[] = {{17824, {1010, 1014, 1011, 1048, 1073}, 1073}, {16044, {1010, 1011}, 0}};
    for (const auto& p : pages) {
        ModulePage* page = ShowPage<ModulePage>(p.function);
        ASSERT_NE(page, nullptr) << p.function;
        // Made anew for each page, because ids 1010 and 1011 occur on both and their heights must
        // not be mixed.
        std::map<int, int> heights;
        for (int width : {1000, 1400}) {
            const QSize size = PageSizeAt(width);
            ASSERT_EQ(size.width(), width);
            // The heading gives the margins: its left edge is the one kept on both sides, its top
            // the one kept at the bottom. With left at 10, a list on a page 1000 wide must end at
            // 990.
            const Rect heading = SkinDialog::ChildRect(*page, ModulePage::kHeadingId);
            for (int id : p.lists) {
                const Rect r = SkinDialog::ChildRect(*page, id);
                EXPECT_EQ(r.left, heading.left) << p.function << " " << id;
                EXPECT_EQ(r.right, size.width() - heading.left) << p.function << " " << id;
                if (id == p.bottom) {
                    EXPECT_EQ(r.bottom, size.height() - heading.top) << p.function << " " << id;
                } else if (heights.count(id)) {
                    EXPECT_EQ(r.Height(), heights[id]) << p.function << " " << id << " keeps its height";
                } else {
                    // The first width only records the height; the second compares against it.
                    heights[id] = r.Height();
                }
            }
        }
    }
}
