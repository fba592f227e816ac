// 表册管理 (node 16094) against the stand-in server: the book grid and its colours, a book's
// users and the users without a book paged past both ends, every request byte for byte with its
// kind, the four changes with their confirmations and answers, the moves one row a request, the
// header sort, an in-place edit, the keyboard and the right button in the grid, and the layout.
#include "BookManagerFixture.h"

#include "GridEdit.h"
#include "SkinDialog.h"

using namespace bookmanager_test;

namespace {

// The block's length for these parameters: the 16-byte header, the code, then each parameter's
// length word and bytes; what a request of exactly these bytes measures.
int BookBlockSize(const QList<QByteArray>& params) {
    int size = 20;
    for (const QByteArray& p : params) size += 4 + int(p.size());
    return size;
}

}  // namespace

TEST_F(BookManagerTest, ShowingListsTheBooksGreysTheDeactivatedOneAndEmptiesOnlyTheBooksUsers) {
    ASSERT_NE(Open(), nullptr);
    int mark = Mark();
    ASSERT_NE(ShowBooks(), nullptr);
    EXPECT_EQ(module->Frame().PageSlot(0), books);
    EXPECT_EQ(module->Frame().VisiblePage(), books);
    EXPECT_EQ(books->GetTemplateId(), 200);
    EXPECT_EQ(Text(1000), QStringLiteral("线路管理->表册管理"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].code, 19044u);
    EXPECT_EQ(sent[0].form, ParsedRequest::Form::Simple);
    EXPECT_EQ(sent[0].kind, 1u);
    EXPECT_EQ(sent[0].handle, uint32_t(books->GetSafeHwnd()));
    EXPECT_EQ(sent[0].employee, 10001);

    // The grid: one row selectable, the first five columns never edited; the user lists take
    // several rows; all on the pale yellow with the untitled 20-pixel column.
    EXPECT_TRUE(Grid().GetStyle() & LVS_SINGLESEL);
    EXPECT_FALSE(In().GetStyle() & LVS_SINGLESEL);
    EXPECT_FALSE(Out().GetStyle() & LVS_SINGLESEL);
    for (ListCtrl* list : std::initializer_list<ListCtrl*>{&Grid(), &In(), &Out()}) {
        EXPECT_EQ(list->GetTextBkColor(), COLORREF(0xFFFFE1));
        EXPECT_EQ(list->GetColumnWidth(0), 20);
        EXPECT_TRUE(list->GetStyle() & LVS_SHOWSELALWAYS);
    }
    for (int c = 0; c < 5; ++c) EXPECT_EQ(Grid().m_locked[size_t(c)], 1) << c;
    for (int c : {5, 6, 100}) EXPECT_EQ(Grid().m_locked[size_t(c)], 0) << c;

    // The four sample books, 0201 城西一册 deactivated.
    ASSERT_EQ(Grid().GetItemCount(), 4);
    EXPECT_EQ(Ids(Grid()), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(Grid().GetItemTextW(2, 1), QStringLiteral("0201 城西一册"));
    EXPECT_EQ(Greyed(), QList<int>{2});
    EXPECT_TRUE(Marked(Grid()).empty());
    EXPECT_EQ(In().GetItemCount(), 0);
    EXPECT_EQ(Out().GetItemCount(), 0);

    // Back on the page after a book was shown: the grid again, the book's users emptied, the
    // users without a book and the four texts kept.
    ClickBook(0);
    ASSERT_EQ(In().GetItemCount(), 3);
    ASSERT_EQ(Out().GetItemCount(), 3);
    Navigate(16034);
    mark = Mark();
    Navigate(16094);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19044});
    EXPECT_EQ(In().GetItemCount(), 0);
    EXPECT_EQ(Out().GetItemCount(), 3);
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QStringLiteral("共7户"));
    EXPECT_EQ(Text(BM::IDC_NO_BOOK_SUMMARY), QStringLiteral("共5户"));
    EXPECT_EQ(Text(BM::IDC_BOOK_COUNT), QStringLiteral("当前3行记录"));
    EXPECT_EQ(Text(BM::IDC_NO_BOOK_COUNT), QStringLiteral("当前3行记录"));

    // Without a 状态 column nothing is coloured; the colours of before go.
    Answer(19044, BookTable({"id", "表册", "备注"}, {{"1", "0101 城东一册", "0"}, {"3", "0201 城西一册", "-1"}}));
    Navigate(16094);
    ASSERT_EQ(Grid().GetItemCount(), 2);
    EXPECT_TRUE(Greyed().isEmpty());
    // A 状态 that reads below 1 is grey whatever its text; 1 and above are not.
    Answer(19044, BookTable({"id", "表册", "状态"}, {{"1", "a", "1"}, {"2", "b", "0"}, {"3", "c", "-2"}, {"4", "d", "abc"},
                                                    {"5", "e", " 7x"}, {"6", "f", ""}}));
    Navigate(16094);
    EXPECT_EQ(Greyed(), (QList<int>{1, 2, 3, 5}));
}

TEST_F(BookManagerTest, ABookClickMarksItAndAsksForBothFirstPagesAndTheirSummaries) {
    ASSERT_NE(ShowBooks(), nullptr);
    int mark = Mark();
    ClickBook(0);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19034, 19084, 19054, 19094}));
    const struct {
        uint32_t code;
        QList<QByteArray> params;
        uint32_t kind;
    } expected[] = {
        {19034, BookParams(1, "''", -1, 20), 1},
        {19084, BookParams(-1, "''", -1, 20), 2},
        {19054, {" 1 "}, 1},
        {19094, {" -1 "}, 1},
    };
    for (const auto& e : expected) {
        const QList<ParsedRequest> sent = RequestsSince(mark, e.code);
        ASSERT_EQ(sent.size(), 1) << e.code;
        EXPECT_EQ(sent[0].form, ParsedRequest::Form::Params) << e.code;
        EXPECT_EQ(sent[0].params, e.params) << e.code;
        EXPECT_EQ(sent[0].kind, e.kind) << e.code;
        EXPECT_EQ(sent[0].handle, uint32_t(books->GetSafeHwnd())) << e.code;
        EXPECT_EQ(sent[0].block.size(), BookBlockSize(e.params)) << e.code;
    }
    EXPECT_EQ(Marked(Grid()), std::vector<int>{0});
    EXPECT_EQ(books->CurrentBookRow(), 0);
    EXPECT_EQ(Text(BM::IDC_NAME), QStringLiteral("0101 城东一册"));
    EXPECT_EQ(Ids(In()), (QList<int>{1001, 1002, 1003}));
    EXPECT_EQ(Ids(Out()), (QList<int>{2001, 2002, 2003}));
    EXPECT_EQ(In().GetItemTextW(0, 2), QStringLiteral("张明远"));
    EXPECT_EQ(Text(BM::IDC_BOOK_COUNT), QStringLiteral("当前3行记录"));
    EXPECT_EQ(Text(BM::IDC_NO_BOOK_COUNT), QStringLiteral("当前3行记录"));
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QStringLiteral("共7户"));
    EXPECT_EQ(Text(BM::IDC_NO_BOOK_SUMMARY), QStringLiteral("共5户"));

    // Another book: the mark moves, its users and name show.
    mark = Mark();
    ClickBook(3);
    EXPECT_EQ(ParamsOf(mark, 19034), QList<QList<QByteArray>>{BookParams(4, "''", -1, 20)});
    EXPECT_EQ(Marked(Grid()), std::vector<int>{3});
    EXPECT_EQ(Text(BM::IDC_NAME), QStringLiteral("0301 开发区一册"));
    EXPECT_EQ(Ids(In()), (QList<int>{1011, 1012}));
    EXPECT_EQ(Text(BM::IDC_BOOK_COUNT), QStringLiteral("当前2行记录"));
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QStringLiteral("共2户"));

    // A book without users: the click empties the list and its texts, and an empty first page
    // changes nothing, so they stay empty.
    ClickBook(2);
    EXPECT_EQ(In().GetItemCount(), 0);
    EXPECT_EQ(Text(BM::IDC_BOOK_COUNT), QString());
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QString());
    EXPECT_EQ(Out().GetItemCount(), 3);

    // A click below the rows: no book is current, the book's users are not asked for; the users
    // without a book are.
    mark = Mark();
    ClickBelowRows(Grid());
    WaitIdle();
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19084, 19094}));
    EXPECT_TRUE(Marked(Grid()).empty());
    EXPECT_EQ(books->CurrentBookRow(), -1);
    EXPECT_EQ(In().GetItemCount(), 0);

    // A grid without a 表册 column marks the book but asks for no users of it.
    Answer(19044, BookTable({"id", "名称", "状态"}, {{"1", "0101 城东一册", "1"}}));
    Navigate(16094);
    Type(*books, BM::IDC_NAME, "旧名");
    mark = Mark();
    ClickBook(0);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19084, 19094}));
    EXPECT_EQ(Marked(Grid()), std::vector<int>{0});
    EXPECT_EQ(Text(BM::IDC_NAME), QStringLiteral("旧名"));
}

TEST_F(BookManagerTest, BothListsPageForwardAndBackPastEitherEnd) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);
    const struct {
        int button;
        uint32_t code;
        QList<QByteArray> params;
        uint32_t kind;
        bool left;          // the book's users, else the users without a book
        QList<int> shown;   // the list's row ids afterwards
        const char* count;  // its count text afterwards
        bool summary;       // a new page asks for the summary again
    } steps[] = {
        {BM::IDC_BOOK_NEXT, 19034, BookParams(1, "''", 1003, 20), 1, true, {1004, 1006, 1009}, "当前3行记录", true},
        {BM::IDC_BOOK_NEXT, 19034, BookParams(1, "''", 1009, 20), 1, true, {1010}, "当前1行记录", true},
        // past the last page: no row, the page and its count stay
        {BM::IDC_BOOK_NEXT, 19034, BookParams(1, "''", 1010, 20), 1, true, {1010}, "当前1行记录", false},
        // the previous page comes nearest first and shows in order
        {BM::IDC_BOOK_PREVIOUS, 19114, BookParams(1, "''", 1010, 60), 1, true, {1004, 1006, 1009}, "当前3行记录", true},
        {BM::IDC_BOOK_PREVIOUS, 19114, BookParams(1, "''", 1004, 60), 1, true, {1001, 1002, 1003}, "当前3行记录", true},
        {BM::IDC_BOOK_PREVIOUS, 19114, BookParams(1, "''", 1001, 60), 1, true, {1001, 1002, 1003}, "当前3行记录", false},
        {BM::IDC_BOOK_NEXT, 19034, BookParams(1, "''", 1003, 20), 1, true, {1004, 1006, 1009}, "当前3行记录", true},
        {BM::IDC_BOOK_FIRST, 19034, BookParams(1, "''", -1, 20), 1, true, {1001, 1002, 1003}, "当前3行记录", true},
        // the users without a book: the first page and the previous go with kind 2, the next with 1
        {BM::IDC_NO_BOOK_NEXT, 19084, BookParams(-1, "''", 2003, 20), 1, false, {2004, 2005}, "当前2行记录", true},
        {BM::IDC_NO_BOOK_NEXT, 19084, BookParams(-1, "''", 2005, 20), 1, false, {2004, 2005}, "当前2行记录", false},
        {BM::IDC_NO_BOOK_PREVIOUS, 19124, BookParams(-1, "''", 2004, 60), 2, false, {2001, 2002, 2003}, "当前3行记录", true},
        {BM::IDC_NO_BOOK_PREVIOUS, 19124, BookParams(-1, "''", 2001, 60), 2, false, {2001, 2002, 2003}, "当前3行记录", false},
        {BM::IDC_NO_BOOK_NEXT, 19084, BookParams(-1, "''", 2003, 20), 1, false, {2004, 2005}, "当前2行记录", true},
        {BM::IDC_NO_BOOK_FIRST, 19084, BookParams(-1, "''", -1, 20), 2, false, {2001, 2002, 2003}, "当前3行记录", true},
    };
    int n = 0;
    for (const auto& s : steps) {
        const int mark = Mark();
        Press(s.button);
        const uint32_t summary = s.left ? 19054 : 19094;
        QList<uint32_t> codes{s.code};
        if (s.summary) codes << summary;
        EXPECT_EQ(CodesSince(mark), codes) << n;
        EXPECT_EQ(ParamsOf(mark, s.code), QList<QList<QByteArray>>{s.params}) << n;
        EXPECT_EQ(KindsOf(mark, s.code), QList<uint32_t>{s.kind}) << n;
        EXPECT_EQ(Ids(s.left ? In() : Out()), s.shown) << n;
        EXPECT_EQ(Text(s.left ? BM::IDC_BOOK_COUNT : BM::IDC_NO_BOOK_COUNT), QString::fromUtf8(s.count)) << n;
        // The other list is left alone.
        EXPECT_EQ((s.left ? Out() : In()).GetItemCount(), 3) << n;
        ++n;
    }
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QStringLiteral("共7户"));
    EXPECT_EQ(Text(BM::IDC_NO_BOOK_SUMMARY), QStringLiteral("共5户"));
    // A summary reply without a row leaves the text.
    Answer(19054, BookTable({"合计"}, {}));
    Press(BM::IDC_BOOK_NEXT);
    EXPECT_EQ(Text(BM::IDC_BOOK_SUMMARY), QStringLiteral("共7户"));
}

TEST_F(BookManagerTest, PagingNeedsARowAndForTheBooksUsersASelectedBook) {
    Answer(19084, BookTable({"id", "户号"}, {}));
    ASSERT_NE(ShowBooks(), nullptr);
    // Nothing listed yet: no page button sends.
    int mark = Mark();
    for (int id : {BM::IDC_BOOK_NEXT, BM::IDC_BOOK_PREVIOUS, BM::IDC_NO_BOOK_NEXT, BM::IDC_NO_BOOK_PREVIOUS}) Press(id);
    EXPECT_FALSE(SentSince(mark));
    // 首页 of the book's users without a selected book asks for nothing either.
    mark = Mark();
    Press(BM::IDC_BOOK_FIRST);
    EXPECT_FALSE(SentSince(mark));
    // The book's users listed, then the book no longer selected: their pages stay put.
    ClickBook(0);
    ASSERT_EQ(In().GetItemCount(), 3);
    EXPECT_EQ(Out().GetItemCount(), 0);
    Grid().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    mark = Mark();
    for (int id : {BM::IDC_BOOK_NEXT, BM::IDC_BOOK_PREVIOUS, BM::IDC_NO_BOOK_NEXT, BM::IDC_NO_BOOK_PREVIOUS}) Press(id);
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(Ids(In()), (QList<int>{1001, 1002, 1003}));
}

TEST_F(BookManagerTest, EachChangeIsConfirmedAndOnlyOkSends) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);
    Type(*books, BM::IDC_NAME, "  城东三册 ");
    const struct {
        int button;
        const char* title;
        const char* question;
        uint32_t code;
        QList<QByteArray> params;
        const char* answer;  // the sample's text
    } cases[] = {
        {BM::IDC_RENAME, "修改", "   确定修改表册?", 19064, BookParams(1, Gbk("'城东三册'"), -1, 14), "  表册名称已修改!"},
        {BM::IDC_ADD, "新增", "   确定增加新的表册?", 19065, BookParams(-1, Gbk("'城东三册'"), -1, 13), "  表册已增加!"},
        {BM::IDC_DEACTIVATE, "失效", "   确定使该表册失效?", 19067, BookParams(1, "''", -1, 11), "  表册已失效!"},
        {BM::IDC_ACTIVATE, "激活", "   确定激活该表册?", 19068, BookParams(1, "''", -1, 12), "  表册已激活!"},
    };
    for (const auto& c : cases) {
        MessageBoxHook boxes;
        // 关闭: nothing goes out.
        boxes.PushAnswer(IDCANCEL);
        int mark = Mark();
        Press(c.button);
        ASSERT_EQ(boxes.Count(), 1) << c.title;
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.title));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.question));
        EXPECT_FALSE(SentSince(mark)) << c.title;
        // 确定: the request, its answer shown, the grid again.
        boxes.Clear();
        boxes.PushAnswer(IDOK);
        boxes.PushAnswer(IDOK);
        mark = Mark();
        Press(c.button);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{c.code, 19044})) << c.title;
        EXPECT_EQ(ParamsOf(mark, c.code), QList<QList<QByteArray>>{c.params}) << c.title;
        EXPECT_EQ(KindsOf(mark, c.code), QList<uint32_t>{1}) << c.title;
        ASSERT_EQ(boxes.Count(), 2) << c.title;
        EXPECT_EQ(boxes.Records()[1].Caption(), QString::fromUtf8(c.title));
        EXPECT_EQ(boxes.Records()[1].Text(), QString::fromUtf8(c.answer));
    }
}

TEST_F(BookManagerTest, TheNameIsTrimmedQuotedAndCutOnACharacter) {
    ASSERT_NE(ShowBooks(), nullptr);
    const struct {
        QString typed;
        QByteArray sent;  // GBK; empty: nothing is asked or sent
    } cases[] = {
        {"  O'Brien  ", "'O''Brien'"},
        {"'", "''''"},
        // 24 characters of two bytes fill 48 bytes; a 25th is cut.
        {QString(25, QChar(0x518C)), "'" + Gbk(QString(24, QChar(0x518C))) + "'"},
        // One byte and 24 characters: the last character would split, so 47 bytes go.
        {"a" + QString(24, QChar(0x518C)), "'a" + Gbk(QString(23, QChar(0x518C))) + "'"},
        // Cut first, then the quote at the end doubled.
        {QString(47, QChar('x')) + "'", "'" + QByteArray(47, 'x') + "'''"},
        {"", ""},
        {"   ", ""},
    };
    for (const auto& c : cases) {
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);
        boxes.PushAnswer(IDOK);
        Type(*books, BM::IDC_NAME, c.typed);
        const int mark = Mark();
        Press(BM::IDC_ADD);
        if (c.sent.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0) << c.typed.toStdString();
            EXPECT_FALSE(SentSince(mark)) << c.typed.toStdString();
            continue;
        }
        const QList<QList<QByteArray>> sent = ParamsOf(mark, 19065);
        ASSERT_EQ(sent.size(), 1) << c.typed.toStdString();
        EXPECT_EQ(sent[0].value(1), c.sent) << c.typed.toStdString();
    }
    // 修改, 失效 and 激活 need a selected book: without one nothing is asked.
    Type(*books, BM::IDC_NAME, "城东三册");
    MessageBoxHook boxes;
    const int mark = Mark();
    for (int id : {BM::IDC_RENAME, BM::IDC_DEACTIVATE, BM::IDC_ACTIVATE}) Press(id);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(BookManagerTest, EveryAnswerIsShownAndOnlyAnAnswerWithARowReloads) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(1);
    MessageBoxHook boxes;
    // A refusal: its text, then the grid again.
    Type(*books, BM::IDC_NAME, "0101 城东一册");
    boxes.PushAnswer(IDOK);
    int mark = Mark();
    Press(BM::IDC_ADD);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19065, 19044}));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该表册名称已存在!"));
    // No row: no message, no reload.
    Answer(19067, BookTable({"结果", "标题", "内容"}, {}));
    boxes.Clear();
    boxes.PushAnswer(IDOK);
    mark = Mark();
    Press(BM::IDC_DEACTIVATE);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19067});
    EXPECT_EQ(boxes.Count(), 1) << "only the question";
    // A row shorter than the three cells: the missing title and text show empty.
    Answer(19068, BookTable({"结果"}, {{"1"}}));
    boxes.Clear();
    boxes.PushAnswer(IDOK);
    mark = Mark();
    Press(BM::IDC_ACTIVATE);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19068, 19044}));
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Last().Caption(), QString());
    EXPECT_EQ(boxes.Last().Text(), QString());
    // The reload keeps the selected book; the book's users empty.
    EXPECT_EQ(Grid().GetNextItem(-1, LVNI_SELECTED), 1);
    EXPECT_EQ(In().GetItemCount(), 0);
}

TEST_F(BookManagerTest, MovesGoOneRowARequestAndARefusalStopsAndReloads) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);
    // The second page of 0101 城东一册: 1006 is refused by the sample server.
    Press(BM::IDC_BOOK_NEXT);
    ASSERT_EQ(Ids(In()), (QList<int>{1004, 1006, 1009}));
    Select(In(), {0, 1, 2});
    MessageBoxHook boxes;
    int mark = Mark();
    Press(BM::IDC_MOVE_OUT);
    EXPECT_EQ(ParamsOf(mark, 19074), (QList<QList<QByteArray>>{BookParams(1, "''", 1004, 30), BookParams(1, "''", 1006, 30)}));
    EXPECT_EQ(KindsOf(mark, 19074), (QList<uint32_t>{1, 1}));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该用户本月已抄表,不能移出表册!"));
    // The third is not sent; both lists come again from their first pages.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19074, 19074, 19034, 19084, 19054, 19094}));
    EXPECT_EQ(ParamsOf(mark, 19034), QList<QList<QByteArray>>{BookParams(1, "''", -1, 20)});
    EXPECT_EQ(KindsOf(mark, 19084), QList<uint32_t>{2});
    EXPECT_EQ(Ids(In()), (QList<int>{1001, 1002, 1003}));
    EXPECT_EQ(Ids(Out()), (QList<int>{2001, 2002, 2003}));
    EXPECT_EQ(Text(BM::IDC_BOOK_COUNT), QStringLiteral("当前3行记录"));

    // "<<" with two users without a book: both go in, then both lists again; no message.
    boxes.Clear();
    Select(Out(), {0, 2});
    mark = Mark();
    Press(BM::IDC_MOVE_IN);
    EXPECT_EQ(ParamsOf(mark, 19104), (QList<QList<QByteArray>>{BookParams(1, "''", 2001, 50), BookParams(1, "''", 2003, 50)}));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19104, 19104, 19034, 19084, 19054, 19094}));
    EXPECT_EQ(boxes.Count(), 0);

    // Nothing selected: only the reload.
    mark = Mark();
    Press(BM::IDC_MOVE_OUT);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19034, 19084, 19054, 19094}));

    // A reply without a row stops the walk where it is, silently.
    Answer(19104, BookTable({"结果", "标题", "内容"}, {}));
    Select(Out(), {0, 1});
    mark = Mark();
    Press(BM::IDC_MOVE_IN);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19104});
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Out().GetItemCount(), 3);

    // Without a selected book neither button does anything.
    Grid().SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    Select(In(), {0});
    Select(Out(), {0});
    mark = Mark();
    Press(BM::IDC_MOVE_OUT);
    Press(BM::IDC_MOVE_IN);
    EXPECT_FALSE(SentSince(mark));
}

TEST_F(BookManagerTest, GreyFollowsTheDeactivatedBooksAfterActivationAndAfterASort) {
    ASSERT_NE(ShowBooks(), nullptr);
    ASSERT_EQ(Greyed(), QList<int>{2});
    // 激活 of 0201 城西一册: the server lists it active now, and it is no longer grey.
    ClickBook(2);
    Answer(19044, BookTable({"id", "表册", "抄表员", "催收员", "状态", "备注"},
                            {{"1", "0101 城东一册", "", "", "1", ""},
                             {"2", "0102 城东二册", "", "", "1", ""},
                             {"3", "0201 城西一册", "", "", "1", ""},
                             {"4", "0301 开发区一册", "", "", "1", ""}}));
    {
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);
        const int mark = Mark();
        Press(BM::IDC_ACTIVATE);
        EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19068, 19044}));
    }
    EXPECT_TRUE(Greyed().isEmpty());

    // The sample again; sorted by 表册, grey goes with the deactivated book.
    client.Server().ClearHandler(19044);
    Navigate(16094);
    ASSERT_EQ(Greyed(), QList<int>{2});
    const struct {
        int column;
        QList<int> order;  // the book ids, as shown (equal states keep no fixed order)
        int greyRow;       // where 0201 城西一册 stands
    } sorts[] = {
        {1, {4, 3, 2, 1}, 1},  // first click: descending
        {1, {1, 2, 3, 4}, 2},
        {4, {}, 3},            // 状态 descending: the deactivated book last
        {4, {}, 0},
    };
    for (const auto& s : sorts) {
        ClickHeader(Grid(), s.column);
        if (!s.order.isEmpty()) EXPECT_EQ(Ids(Grid()), s.order) << s.column;
        EXPECT_EQ(Ids(Grid()).indexOf(3), s.greyRow) << s.column;
        EXPECT_EQ(Greyed(), QList<int>{s.greyRow}) << s.column;
    }
}

TEST_F(BookManagerTest, AfterASortTheCurrentBookIsTheMarkedRow) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);  // 0101 城东一册
    ClickHeader(Grid(), 1);
    ASSERT_EQ(Ids(Grid()), (QList<int>{4, 3, 2, 1}));
    EXPECT_EQ(Marked(Grid()), std::vector<int>{3});
    EXPECT_EQ(books->CurrentBookRow(), 3);
    // Another book: one mark only.
    const int mark = Mark();
    ClickBook(0);
    EXPECT_EQ(Marked(Grid()), std::vector<int>{0});
    EXPECT_EQ(ParamsOf(mark, 19034), QList<QList<QByteArray>>{BookParams(4, "''", -1, 20)});
    // The user lists sort on their own headers, each with its own direction.
    ClickHeader(In(), 1);
    EXPECT_EQ(Ids(In()), (QList<int>{1012, 1011}));
    ClickHeader(Out(), 1);
    EXPECT_EQ(Ids(Out()), (QList<int>{2003, 2002, 2001}));
    ClickHeader(In(), 1);
    EXPECT_EQ(Ids(In()), (QList<int>{1011, 1012}));
}

TEST_F(BookManagerTest, AnEditFromColumnFiveOnChangesOnlyTheTextShown) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);
    const int mark = Mark();
    EditCell(Grid(), 0, 5, QStringLiteral("新备注"));
    WaitIdle();
    EXPECT_EQ(Grid().GetItemTextW(0, 5), QStringLiteral("新备注"));
    // What the click on the cell asks for, and nothing for the edit.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{19034, 19084, 19054, 19094}));
}

TEST_F(BookManagerTest, KeysAndTheRightButtonChooseABookAsAClickDoes) {
    ASSERT_NE(ShowBooks(), nullptr);
    ClickBook(0);
    const struct {
        Qt::Key key;
        int row;
        int book;
        const char* name;
    } keys[] = {{Qt::Key_Down, 1, 2, "0102 城东二册"}, {Qt::Key_End, 3, 4, "0301 开发区一册"}, {Qt::Key_Home, 0, 1, "0101 城东一册"}};
    for (const auto& k : keys) {
        const int mark = Mark();
        PressKey(Grid(), k.key);
        WaitIdle();
        EXPECT_EQ(Marked(Grid()), std::vector<int>{k.row}) << k.key;
        EXPECT_EQ(ParamsOf(mark, 19034), QList<QList<QByteArray>>{BookParams(k.book, "''", -1, 20)}) << k.key;
        EXPECT_EQ(RequestsSince(mark, 19084).size(), 1) << k.key;
        EXPECT_EQ(Text(BM::IDC_NAME), QString::fromUtf8(k.name)) << k.key;
    }
    // Moved down by a key, 修改 renames the book whose users show.
    PressKey(Grid(), Qt::Key_Down);
    WaitIdle();
    Type(*books, BM::IDC_NAME, "城东二册新名");
    {
        MessageBoxHook boxes;
        boxes.PushAnswer(IDOK);
        const int mark = Mark();
        Press(BM::IDC_RENAME);
        EXPECT_EQ(ParamsOf(mark, 19064), QList<QList<QByteArray>>{BookParams(2, Gbk("'城东二册新名'"), -1, 14)});
    }
    // The right button.
    int mark = Mark();
    ClickRow(Grid(), 3, {}, Qt::RightButton);
    WaitIdle();
    EXPECT_EQ(ParamsOf(mark, 19034), QList<QList<QByteArray>>{BookParams(4, "''", -1, 20)});
    EXPECT_EQ(Marked(Grid()), std::vector<int>{3});
    // A click counts once.
    mark = Mark();
    ClickBook(2);
    EXPECT_EQ(RequestsSince(mark, 19034).size(), 1);
    EXPECT_EQ(RequestsSince(mark, 19084).size(), 1);
    // A refill keeps the selection and asks for nothing more.
    mark = Mark();
    Navigate(16094);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{19044});
    EXPECT_EQ(Grid().GetNextItem(-1, LVNI_SELECTED), 2);
}

TEST_F(BookManagerTest, TheListsFillThePageAndTheRightHalfMovesWithItsList) {
    ASSERT_NE(ShowBooks(), nullptr);
    const auto rect = [this](int id) { return SkinDialog::ChildRect(*books, id); };
    const int m = rect(1000).left;
    // What stands beside the right list's caption, by its distance from it (taken at the first size).
    const int followers[] = {BM::IDC_NO_BOOK_SUMMARY, BM::IDC_NO_BOOK_COUNT, BM::IDC_NO_BOOK_FIRST,
                             BM::IDC_NO_BOOK_PREVIOUS, BM::IDC_NO_BOOK_NEXT};
    QList<QPoint> offsets;
    // The page is sized with the frame's width (its height follows from it), so each size here
    // has a width of its own.
    const struct {
        int width;
        int height;
    } sizes[] = {{1400, 1000}, {1300, 1300}, {1500, 420}};
    for (const auto& [width, height] : sizes) {
        module->MoveWindow(0, 0, width, height, TRUE);
        QApplication::processEvents();
        const int cx = books->GetClientRect().Width();
        // The frame's visible bottom, in the page's coordinates.
        Rect visible = module->Frame().GetClientRect();
        module->Frame().ClientToScreen(&visible);
        books->ScreenToClient(&visible);

        EXPECT_EQ(rect(BM::IDC_BOOKS).right, cx - m) << height;
        const Rect left = rect(BM::IDC_BOOK_USERS);
        const Rect right = rect(BM::IDC_NO_BOOK_USERS);
        EXPECT_EQ(left.left, m);
        EXPECT_EQ(left.right, std::max(m + (cx - 2 * m - 40) / 2, m + 40));
        EXPECT_EQ(left.bottom, std::max(visible.bottom - 10, left.top + 100)) << height;
        EXPECT_EQ(right.left, left.right + 40);
        EXPECT_EQ(right.right, cx - m);
        EXPECT_EQ(right.top, left.top);
        EXPECT_EQ(right.bottom, left.bottom);
        for (int id : {BM::IDC_MOVE_OUT, BM::IDC_MOVE_IN}) {
            EXPECT_EQ(rect(id).left, left.right + 10) << id;
            EXPECT_EQ(rect(id).Width(), 20) << id;
        }
        const Rect caption = rect(BM::IDC_NO_BOOK_CAPTION);
        EXPECT_EQ(caption.left, right.left);
        QList<QPoint> now;
        for (int id : followers) now << QPoint(rect(id).left - caption.left, rect(id).top - caption.top);
        if (offsets.isEmpty()) offsets = now;
        EXPECT_EQ(now, offsets) << height;
        // The left half's own texts stay where the template put them, left of the right list.
        EXPECT_LT(rect(BM::IDC_BOOK_COUNT).right, right.left);
    }
    // The short window: the lists keep 100 pixels.
    EXPECT_EQ(rect(BM::IDC_BOOK_USERS).Height(), 100);
}
