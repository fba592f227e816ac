// The two flow-management pages (work-order review and flow abort): their query over a range of
// days, the detail rows of a clicked entry with their colours, and the decisions with their
// answers and the query they repeat.
#include "ConnectionFixture.h"

#include "Clock.h"
#include "DateTimeCtrl.h"
#include "YKBZ_FlowAbort.h"
#include "YKBZ_OrderReview.h"

#include <QDir>

using namespace connection_test;

namespace {

using P = YKBZ_FlowPage;

// Month and day have one digit, so a padded date would show up as 2009-03-05. The time 10:11:12 is
// neither end of a day, so it would be noticed if it reached a query.
const QDateTime kFlowNow(QDate(2009, 3, 5), QTime(10, 11, 12));

// The clock is fixed in the constructor, before SetUp opens the module window, so pages made later
// start from kFlowNow. The box hook is in place by then as well.
class FlowPageTest : public ConnectionTest {
protected:
    FlowPageTest() : clock(kFlowNow) {}
    void SetUp() override {
        ConnectionTest::SetUp();
        ASSERT_NE(Open(), nullptr);
    }
    // Shows a page and fills its upper list with a query.
    template <class Page>
    Page* Queried(int functionId) {
        // A plain null stands for both failures, because gtest's ASSERT macros need a void
        // function. The tests therefore check the pointer themselves before using it.
        auto* page = ShowPage<Page>(functionId);
        if (!page) return nullptr;
        Click(*page, P::IDC_QUERY);
        if (!WaitIdle()) return nullptr;
        return page;
    }
    // The mark is taken before the click, so earlier queries of the page don't count. A timeout is
    // only recorded, and the requests seen so far are still returned.
    QList<ParsedRequest> Press(Wnd& page, int button, uint32_t code) {
        const int from = Mark();
        Click(page, button);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(from, code);
    }

    Clock::Fixed clock;
    MessageBoxHook boxes;
};

}  // namespace

TEST_F(FlowPageTest, TheFlowIdsShowTheirPagesAndAListNodeBringsTheWorkAreaBack) {
    ModuleFrame& frame2 = Ykbz()->Frame2();
    Navigate(8524);
    for (const auto& [id, templateId] : {std::pair{9024, 296}, std::pair{9124, 298}}) {
        const int from = Mark();
        Navigate(id);
        // Showing a flow page sends nothing, as its list waits for the query button. The frame
        // takes the place of the work area, so exactly one of the two is visible.
        EXPECT_TRUE(RequestsSince(from).isEmpty()) << id;
        EXPECT_TRUE(frame2.IsWindowVisible()) << id;
        EXPECT_FALSE(Work().IsWindowVisible()) << id;
        ASSERT_NE(frame2.VisiblePage(), nullptr);
        EXPECT_EQ(frame2.VisiblePage()->GetTemplateId(), templateId);
        EXPECT_EQ(frame2.VisiblePage(), frame2.PageForFunction(id));
    }
    // The way back differs from the flow ids: 8544 does send a request, exactly one, with the id
    // itself as its code.
    const int from = Mark();
    Navigate(8544);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{8544});
    EXPECT_TRUE(Work().IsWindowVisible());
    EXPECT_FALSE(frame2.IsWindowVisible());
}

TEST_F(FlowPageTest, TheQuerySendsTheDaysOfThePickersWithoutLeadingZeros) {
    const struct {
        int functionId;
        uint32_t code;
    } cases[] = {{9124, 9134}, {9024, 9034}};
    // Both pages are driven through their common base type, since the query works the same on each
    // and only the code differs: 9124 sends 9134, 9024 sends 9034.
    for (const auto& c : cases) {
        auto* page = dynamic_cast<P*>(ShowPage<ModulePage>(c.functionId));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->From(), kFlowNow);
        const QList<ParsedRequest> first = Press(*page, P::IDC_QUERY, c.code);
        ASSERT_EQ(first.size(), 1);
        // From() still carries 10:11:12, but the query takes only its day and widens it to 0:0:0
        // up to 23:59:59. Comparing whole blocks also checks the page's handle and the quotes
        // around each date.
        EXPECT_EQ(first[0].block,
                  RequestBlock(1, page->GetSafeHwnd(), c.code).AddParam("'2009-3-5 0:0:0'").AddParam("'2009-3-5 23:59:59'").Bytes());
        // Both pickers get 8:00 to show that their time of day is dropped. The range crosses a
        // year and mixes a two-digit month with a one-digit day, giving 2008-12-1.
        page->GetDlgItemAs<DateTimeCtrl>(P::IDC_FROM)->SetTime(QDateTime(QDate(2008, 12, 1), QTime(8, 0)));
        page->GetDlgItemAs<DateTimeCtrl>(P::IDC_TO)->SetTime(QDateTime(QDate(2009, 1, 9), QTime(8, 0)));
        const QList<ParsedRequest> second = Press(*page, P::IDC_QUERY, c.code);
        ASSERT_EQ(second.size(), 1);
        EXPECT_EQ(second[0].params, (QList<QByteArray>{"'2008-12-1 0:0:0'", "'2009-1-9 23:59:59'"}));
        EXPECT_GT(page->Upper().GetItemCount(), 0);
    }
}

TEST_F(FlowPageTest, AClickShowsTheDetailRowsWithTheAppliedOnesInGreen) {
    YKBZ_OrderReview* review = Queried<YKBZ_OrderReview>(9124);
    ASSERT_NE(review, nullptr);
    int from = Mark();
    ClickRow(review->Upper(), 1);  // 2024004
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> sent = RequestsSince(from, P::MSG_DETAILS);
    ASSERT_EQ(sent.size(), 1);
    // The review page asks for details by the business number. The abort page below uses the same
    // code 9074 with a row id, so the two parameters must not be swapped.
    EXPECT_EQ(sent[0].block, RequestBlock(1, review->GetSafeHwnd(), 9074).AddParam("2024004").Bytes());
    GridListCtrl& lower = review->Lower();
    ASSERT_EQ(lower.GetItemCount(), 5);
    EXPECT_EQ(lower.GetColumnWidth(4), 0);
    for (int row = 0; row < 5; ++row) {
        COLORREF bg = 0, text = 0;
        // GetRowColors returns false for a row without colours of its own, here the last of the
        // five, so bg and text are compared only when it returns true.
        const bool coloured = lower.GetRowColors(row, &bg, &text);
        EXPECT_EQ(coloured, row < 4) << row;
        if (coloured) {
            EXPECT_EQ(bg, P::kAppliedBackground);
            EXPECT_EQ(text, P::kAppliedText);
        }
    }
    for (int c = 0; c < 5; ++c) EXPECT_GT(lower.m_locked[size_t(c)], 0) << c;
    // Details without 应用: filled, the old colours gone, nothing hidden.
    Answer(P::MSG_DETAILS, Rows({"id", "环节", "办理人"}, {{"1", "业务申请", "张明"}}));
    // The same lower list is filled again, from five rows down to one. Row 0 was green before, so
    // a false below proves that the old colours were removed and not just left unused.
    ClickRow(review->Upper(), 0);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(lower.GetItemCount(), 1);
    COLORREF bg = 0, text = 0;
    EXPECT_FALSE(lower.GetRowColors(0, &bg, &text));
    EXPECT_GT(lower.GetColumnWidth(2), 0);

    // The abort page sends the row id.
    YKBZ_FlowAbort* abort = Queried<YKBZ_FlowAbort>(9024);
    ASSERT_NE(abort, nullptr);
    from = Mark();
    ClickRow(abort->Upper(), 2);
    ASSERT_TRUE(WaitIdle());
    const QList<ParsedRequest> byId = RequestsSince(from, P::MSG_DETAILS);
    ASSERT_EQ(byId.size(), 1);
    EXPECT_EQ(byId[0].block, RequestBlock(1, abort->GetSafeHwnd(), 9074).AddParam("6").Bytes());
}

TEST_F(FlowPageTest, TheReviewPageNeedsItsBusinessNumberColumnAndARow) {
    // The row has a number, but under the title 编号, which the page doesn't accept as its business
    // number column. The list still fills; only the actions on the row are blocked.
    Answer(9134, Rows({"id", "编号", "工单类型"}, {{"31", "2024003", "增容改造"}}));
    YKBZ_OrderReview* review = Queried<YKBZ_OrderReview>(9124);
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->Upper().GetItemCount(), 1);
    // This mark covers the click and the press together, so SentSince below rules out a detail
    // request, a decision and a repeated query at once.
    int from = Mark();
    ClickRow(review->Upper(), 0);
    EXPECT_TRUE(Press(*review, P::IDC_DECIDE, 9044).isEmpty());
    EXPECT_FALSE(SentSince(from));
    // Without this the second half would again stop at the wrong column title and prove nothing
    // about the missing selection.
    client.Server().ClearHandler(9134);
    review = Queried<YKBZ_OrderReview>(9124);
    ASSERT_NE(review, nullptr);
    // 通过 without a selected row sends nothing either.
    review->Upper().SetItemState(-1, 0, LVIS_SELECTED);
    from = Mark();
    Click(*review, P::IDC_DECIDE);
    Click(*review, P::IDC_REFUSE);
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(FlowPageTest, EachDecisionSendsItsRowAndTheNoteCutWholeAtFortyEightBytes) {
    // A quote, then 水 over bytes 48 and 49: the note is cut before it, its quote doubled.
    const QString note = "'" + QString(24, QChar(0x6C34));
    // The quote and 23 characters of two bytes make 47 bytes; a 24th would end at 49, past the
    // limit, so it goes as a whole. Doubling comes after the cut and isn't counted: the three
    // leading quotes are the opening one and the doubled one.
    const QByteArray literal = "'''" + Gbk(QString(23, QChar(0x6C34))) + "'";
    YKBZ_OrderReview* review = Queried<YKBZ_OrderReview>(9124);
    ASSERT_NE(review, nullptr);
    ClickRow(review->Upper(), 0);
    ASSERT_TRUE(WaitIdle());
    SetText(*review, P::IDC_NOTE, note);
    const HWND r = review->GetSafeHwnd();
    const QByteArray employee = QByteArray::number(kEmployee);
    // The row is clicked and the note typed only once, before the loop. The first decision repeats
    // the query, so the second one passes only if selection and note outlast the refilled list.
    // Approval and refusal differ just in code and last parameter.
    for (const auto& [button, code, mode] : {std::tuple{P::IDC_DECIDE, 9044u, "2"}, std::tuple{P::IDC_REFUSE, 9054u, "3"}}) {
        boxes.Clear();
        const int from = Mark();
        Click(*review, button);
        ASSERT_TRUE(WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from, code);
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].block,
                  RequestBlock(1, r, code).AddParam("2024003").AddParam("31").AddParam(employee).AddParam(literal).AddParam(mode).Bytes());
        ASSERT_EQ(boxes.Count(), 1);
        // The answer shown, then the list again.
        EXPECT_EQ(RequestsSince(from, 9134).size(), 1) << code;
    }

    YKBZ_FlowAbort* abort = Queried<YKBZ_FlowAbort>(9024);
    ASSERT_NE(abort, nullptr);
    ClickRow(abort->Upper(), 0);
    ASSERT_TRUE(WaitIdle());
    SetText(*abort, P::IDC_NOTE, note);
    const QList<ParsedRequest> sent = Press(*abort, P::IDC_DECIDE, 9084);
    ASSERT_EQ(sent.size(), 1);
    // The abort uses the review's five-parameter layout, with its own row id first, -1 in second
    // place where the review sends its row id, and 1 as the last parameter.
    EXPECT_EQ(sent[0].block,
              RequestBlock(1, abort->GetSafeHwnd(), 9084).AddParam("1").AddParam("-1").AddParam(employee).AddParam(literal).AddParam("1").Bytes());
}

TEST_F(FlowPageTest, AnAbortAnsweredOrRefusedQueriesAgainWithTheSameDaysAndNoRowDoesNot) {
    YKBZ_FlowAbort* abort = Queried<YKBZ_FlowAbort>(9024);
    ASSERT_NE(abort, nullptr);
    // Moving the first day away from the clock's day makes the repeated query distinguishable from
    // one with fresh pickers. The last day is left alone and stays 2009-3-5.
    abort->GetDlgItemAs<DateTimeCtrl>(P::IDC_FROM)->SetTime(QDateTime(QDate(2009, 2, 1), QTime(0, 0)));
    const struct {
        int row;
        QString text;
    } cases[] = {{0, "  流程已中止!"}, {2, "  该业务已收费,不能中止!"}};
    // One entry is aborted and the other refused, and both must lead to one box and one new query.
    // The row is clicked anew each time because the list has been refilled in between.
    for (const auto& c : cases) {
        ClickRow(abort->Upper(), c.row);
        ASSERT_TRUE(WaitIdle());
        boxes.Clear();
        const int from = Mark();
        Click(*abort, P::IDC_DECIDE);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Text(), c.text);
        const QList<ParsedRequest> again = RequestsSince(from, 9034);
        ASSERT_EQ(again.size(), 1) << c.row;
        EXPECT_EQ(again[0].params, (QList<QByteArray>{"'2009-2-1 0:0:0'", "'2009-3-5 23:59:59'"}));
    }
    // An answer without a row: the module's message, no query.
    Answer(9084, Rows({"结果", "标题", "内容"}, {}));
    // The answer has its column titles but no row, so there is no text to show and no outcome to
    // act on.
    ClickRow(abort->Upper(), 0);
    ASSERT_TRUE(WaitIdle());
    boxes.Clear();
    const int from = Mark();
    Click(*abort, P::IDC_DECIDE);
    ASSERT_TRUE(WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  未知错误类型!"));
    EXPECT_TRUE(RequestsSince(from, 9034).isEmpty());
}

TEST_F(FlowPageTest, TheReviewPageAsAUserSeesIt) {
    // The window gets its size before the page is shown, so that the margin check and the picture
    // rest on a known layout.
    Ykbz()->MoveWindow(0, 0, 1100, 760, TRUE);
    YKBZ_OrderReview* review = Queried<YKBZ_OrderReview>(9124);
    ASSERT_NE(review, nullptr);
    ASSERT_EQ(review->Upper().GetItemCount(), 2);
    EXPECT_EQ(FromGbk(review->Upper().GetItemText(0, 3)), QStringLiteral("王秀英"));
    ClickRow(review->Upper(), 0);  // 2024003: form and survey applied, the review not yet
    ASSERT_TRUE(WaitIdle());
    GridListCtrl& lower = review->Lower();
    ASSERT_EQ(lower.GetItemCount(), 3);
    EXPECT_EQ(lower.GetColumnWidth(4), 0);
    // The lists reach the page's right margin.
    Rect caption = review->GetDlgItem(P::IDC_CAPTION)->GetWindowRect();
    review->ScreenToClient(&caption);
    Rect upper = review->Upper().GetWindowRect();
    review->ScreenToClient(&upper);
    EXPECT_EQ(upper.right, review->GetClientRect().right - caption.left);

    const QImage shot = review->GetWidget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("connection_order_review.png")));
    for (int row = 0; row < 3; ++row) {
        const QRect r = RowRect(lower, row);
        // The row's rectangle belongs to the list's viewport while the picture was taken of the
        // page, so it is mapped before sampling.
        const QPoint at = Viewport(lower)->mapTo(review->GetWidget(), r.topLeft());
        // The sample is a strip 30 pixels wide that leaves out the row's top and bottom pixel
        // lines. Taking the majority colour keeps the pixels of the text from deciding.
        const QRgb colour = MajorityColour(shot, QRect(at + QPoint(25, 1), QSize(30, r.height() - 2)));
        EXPECT_EQ(colour, row < 2 ? Rgb(P::kAppliedBackground) : Rgb(0xFFFFE1)) << row;
    }
}
