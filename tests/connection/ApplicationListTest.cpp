// The application list: its query, the replies it takes, the row count, the current row that
// survives reloads by index and loads its application's steps, the column sort and the fonts
// from cfg.htm.
#include "ConnectionFixture.h"

#include "ResultReader.h"

using namespace connection_test;

namespace {

class ApplicationListTest : public ConnectionTest {
protected:
    QString CountText() { return FromGbk(List().GetDlgItemText(YKBZ_List::IDC_COUNT)); }
    QString Cell(int row, int column) { return List().List().GetItemTextW(row, column); }
    QList<QByteArray> StepRequestsSince(int mark) {
        QList<QByteArray> numbers;
        for (const ParsedRequest& r : RequestsSince(mark, YKBZ_Step::MSG_STEP_LIST)) numbers << r.params.value(0);
        return numbers;
    }
    static ResultSetBuilder Applications(const QList<QStringList>& rows) {
        return Rows({"id", "业务编号", "用户名称"}, rows);
    }
};

}  // namespace

TEST_F(ApplicationListTest, TheQueryIsTheNodesCodeAloneAndNothingWithoutANode) {
    ASSERT_NE(Open(), nullptr);
    int from = Mark();
    EXPECT_FALSE(List().QueryList());
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());

    from = Mark();
    Navigate(8524);
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block.size(), 20);
    EXPECT_EQ(sent[0].block, RequestBlock::CodeOnly(1, List().GetSafeHwnd(), 8524).Bytes());
    // The list as the reply fills it: column 0 untitled and 20 wide, the server's columns after.
    SkinListCtrl& list = List().List();
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(list.GetColumnWidth(0), 20);
    EXPECT_EQ(list.GetItemData(0), 1u);
    EXPECT_EQ(Cell(0, 1), QStringLiteral("2024001"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("周晓燕"));
    EXPECT_EQ(CountText(), QStringLiteral("共2条记录."));
    EXPECT_EQ(list.GetTextBkColor(), YKBZ_List::kTextBackground);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_GRIDLINES);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);
    // No row is current yet: the step list is cleared, not asked.
    EXPECT_EQ(List().CurrentRow(), -1);
    EXPECT_TRUE(StepRequestsSince(from).isEmpty());

    // A row click makes the row current and asks for its steps, byte for byte.
    from = Mark();
    ClickRow(list, 1);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(Cell(1, 0), QStringLiteral(">"));
    const QList<ParsedRequest> steps = RequestsSince(from, YKBZ_Step::MSG_STEP_LIST);
    ASSERT_EQ(steps.size(), 1);
    EXPECT_EQ(steps[0].block, RequestBlock(1, Step().GetSafeHwnd(), 8564).AddParam("2024006").Bytes());
    EXPECT_EQ(Step().Grid().GetItemCount(), 1);
    // Another row: the mark moves.
    ClickRow(list, 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Cell(1, 0), QString());
    EXPECT_EQ(Cell(0, 0), QStringLiteral(">"));
}

TEST_F(ApplicationListTest, OnlyTheNineListCodesFillTheList) {
    ASSERT_NE(Open(), nullptr);
    const QByteArray one = Applications({{"7", "2024007", "甲"}}).ToWire();
    for (uint32_t code : YKBZ_List::kListCodes) {
        List().List().DeleteAllItems();
        Deliver(List(), code, one);
        EXPECT_EQ(List().List().GetItemCount(), 1) << code;
    }
    const QByteArray two = Applications({{"7", "2024007", "甲"}, {"8", "2024008", "乙"}}).ToWire();
    for (uint32_t code : {8525u, 8564u, 8574u, 8024u, 9024u, 8534u, 0u, 8523u, 8525u, 91025u}) {
        Deliver(List(), code, two);
        EXPECT_EQ(List().List().GetItemCount(), 1) << code;
    }
    // A reply too short to hold a code is ignored as well.
    const QByteArray stub("\x01\x02", 2);
    ::SendMessage(List().GetSafeHwnd(), WM_NET_REPLY, WPARAM(stub.constData()), LPARAM(stub.size()));
    EXPECT_EQ(List().List().GetItemCount(), 1);
}

TEST_F(ApplicationListTest, TheCurrentRowSurvivesReloadsByIndexAndLoadsTheStepsAgain) {
    ASSERT_NE(Open(), nullptr);
    Answer(8704, Applications({{"1", "2024001", "甲"}, {"2", "2024002", "乙"}, {"3", "2024003", "丙"}}));
    Navigate(8704);
    ClickRow(List().List(), 2);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(List().CurrentRow(), 2);

    // The same rows again: row 2 stays current and its steps are loaded again.
    int from = Mark();
    ASSERT_TRUE(List().QueryList());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(List().CurrentRow(), 2);
    EXPECT_EQ(Cell(2, 0), QStringLiteral(">"));
    EXPECT_EQ(StepRequestsSince(from), (QList<QByteArray>{"2024003"}));

    // A shorter reload makes row 0 current and loads row 0's steps.
    Answer(8704, Applications({{"5", "2024005", "戊"}, {"1", "2024001", "甲"}}));
    from = Mark();
    ASSERT_TRUE(List().QueryList());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(List().CurrentRow(), 0);
    EXPECT_EQ(Cell(0, 0), QStringLiteral(">"));
    EXPECT_EQ(StepRequestsSince(from), (QList<QByteArray>{"2024005"}));
    EXPECT_EQ(CountText(), QStringLiteral("共2条记录."));
    ASSERT_EQ(Step().Grid().GetItemCount(), 9);

    // A reply without rows: count 0, no current row, the steps and the chart's states cleared.
    Answer(8704, Applications({}));
    from = Mark();
    ASSERT_TRUE(List().QueryList());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CountText(), QStringLiteral("共0条记录."));
    EXPECT_EQ(List().CurrentRow(), -1);
    EXPECT_EQ(Step().Grid().GetItemCount(), 0);
    for (int i = 0; i < Flow().NodeCount(); ++i) {
        EXPECT_EQ(Flow().Node(i).state, -1) << i;
        EXPECT_EQ(Flow().Node(i).moduleId, -1) << i;
    }
    EXPECT_TRUE(StepRequestsSince(from).isEmpty());
}

TEST_F(ApplicationListTest, AnEmptyReplyChangesNothingButTheStepsAreAskedAgain) {
    ASSERT_NE(Open(), nullptr);
    Navigate(8524);
    ClickRow(List().List(), 1);
    ASSERT_TRUE(WaitIdle());
    AnswerBytes(8524, QByteArray());
    const int from = Mark();
    ASSERT_TRUE(List().QueryList());
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(List().List().GetItemCount(), 2);
    EXPECT_EQ(CountText(), QStringLiteral("共2条记录."));
    EXPECT_EQ(List().CurrentRow(), 1);
    EXPECT_EQ(StepRequestsSince(from), (QList<QByteArray>{"2024006"}));
}

TEST_F(ApplicationListTest, ARowWithoutAUsableBusinessNumberBecomesCurrentButAsksForNoSteps) {
    ASSERT_NE(Open(), nullptr);
    Answer(8754, Applications({{"1", "0", "零"}, {"2", "", "空"}, {"3", "ABC", "字母"}, {"4", "-7", "负"},
                               {"5", "2024004", "陈志强"}}));
    Navigate(8754);
    for (int row = 0; row < 4; ++row) {
        const int from = Mark();
        ClickRow(List().List(), row);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(List().CurrentRow(), row);
        EXPECT_EQ(Cell(row, 0), QStringLiteral(">"));
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << row;
    }
    // A number with text after it reads as the number, as the C library reads it.
    Answer(8754, Applications({{"5", "2024004号", "陈志强"}}));
    Navigate(8754);
    const int from = Mark();
    ClickRow(List().List(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(StepRequestsSince(from), (QList<QByteArray>{"2024004"}));

    // Without a 业务编号 column a click asks nothing, and a reload leaves the steps as they were.
    const int steps = Step().Grid().GetItemCount();
    ASSERT_GT(steps, 0);
    Answer(8754, Rows({"id", "编号", "用户名称"}, {{"5", "2024004", "陈志强"}}));
    const int before = Mark();
    Navigate(8754);
    ClickRow(List().List(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(CodesSince(before), (QList<uint32_t>{8754}));
    EXPECT_EQ(Step().Grid().GetItemCount(), steps);
}

TEST_F(ApplicationListTest, AColumnClickSortsAscendingFirstAndKeepsTheCurrentIndex) {
    ASSERT_NE(Open(), nullptr);
    Answer(8704, Applications({{"1", "2024002", "乙"}, {"2", "2024003", "丙"}, {"3", "2024001", "甲"}}));
    Navigate(8704);
    ClickRow(List().List(), 0);
    ASSERT_TRUE(WaitIdle());
    auto sortBy = [&](int column) {
        NMLISTVIEW nm;
        nm.hdr.hwndFrom = List().List().GetSafeHwnd();
        nm.hdr.idFrom = YKBZ_List::IDC_LIST;
        nm.hdr.code = LVN_COLUMNCLICK;
        nm.iSubItem = column;
        ::SendMessage(List().GetSafeHwnd(), WM_NOTIFY, YKBZ_List::IDC_LIST, LPARAM(&nm));
    };
    auto column = [&](int c) {
        QStringList out;
        for (int r = 0; r < List().List().GetItemCount(); ++r) out << Cell(r, c);
        return out;
    };
    sortBy(1);
    EXPECT_EQ(column(1), (QStringList{"2024001", "2024002", "2024003"}));
    EXPECT_EQ(List().List().GetItemData(0), 3u);
    sortBy(1);
    EXPECT_EQ(column(1), (QStringList{"2024003", "2024002", "2024001"}));
    // The current row index is not moved by sorting: it names what now stands there.
    EXPECT_EQ(List().CurrentRow(), 0);
}

namespace {

class ListFontTest : public ConnectionTest {
protected:
    ListFontTest()
        : ConnectionTest(LoggedInClient::Options{
              .extraCfg = QStringLiteral("[Font]\r\nListName=黑体\r\nListHeight=16\r\nListWeight=1\r\n"
                                         "DlgName=楷体\r\nDlgHeight=14\r\nDlgWeight=-3\r\n")}) {}
};

LOGFONT Described(const Font& font) {
    LOGFONT lf;
    font.GetLogFont(&lf);
    return lf;
}

}  // namespace

TEST_F(ListFontTest, TheListAndThePageTakeTheFontsOfTheSettings) {
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(List().List().GetFont(), &List().ListFont());
    ASSERT_EQ(List().GetFont(), &List().DialogFont());
    const LOGFONT list = Described(List().ListFont());
    EXPECT_EQ(list.lfHeight, 16);
    EXPECT_EQ(list.lfWeight, 700);
    EXPECT_EQ(QByteArray(list.lfFaceName), Gbk("黑体"));
    const LOGFONT dialog = Described(List().DialogFont());
    EXPECT_EQ(dialog.lfHeight, 14);
    EXPECT_EQ(dialog.lfWeight, 400);  // a weight setting below 1 is normal
    EXPECT_EQ(QByteArray(dialog.lfFaceName), Gbk("楷体"));
}

TEST_F(ApplicationListTest, WithoutFontSettingsBothFontsAre12PixelSongNormal) {
    ASSERT_NE(Open(), nullptr);
    for (const Font* font : {&List().ListFont(), &List().DialogFont()}) {
        const LOGFONT lf = Described(*font);
        EXPECT_EQ(lf.lfHeight, 12);
        EXPECT_EQ(lf.lfWeight, 400);
        EXPECT_EQ(QByteArray(lf.lfFaceName), Gbk("宋体"));
    }
    EXPECT_EQ(List().List().GetFont(), &List().ListFont());
}
