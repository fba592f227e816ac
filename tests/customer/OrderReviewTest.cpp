// The change-order review page (档案工单->工单审核): its place in the module's table, the
// period query, approving and stopping the selected order with a note, and the server's answer
// followed by the same query again.
#include "CKORVELDlg.h"
#include "Clock.h"
#include "CustomerServiceFixture.h"
#include "DA_OrderReview.h"
#include "DateTimeCtrl.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "RequestBlock.h"
#include "ResultSetBuilder.h"
#include "SkinDialog.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include <list>

namespace {

using testutil::FromGbk;
using testutil::Gbk;

// The day the module window is created in these tests.
const QDateTime kCreated(QDate(2024, 2, 29), QTime(16, 45, 10));

// Holds the clock at kCreated and drives the review page through its controls. Requests are
// checked by taking a Mark, acting, and comparing the bytes the server recorded after it; waiting
// for the client to go idle keeps late requests out of the next step.
class OrderReviewTest : public CustomerServiceTest {
protected:
    // Null when the function has no page or a page of another type; the first test checks for that
    // before it uses the pointer.
    DA_OrderReview* Review() { return dynamic_cast<DA_OrderReview*>(Frame().PageForFunction(DA_OrderReview::kFunctionId)); }

    // Shows the page through its node.
    DA_OrderReview& OpenReview() {
        // EXPECT is used because the ASSERT macros need a void function, and this one returns a
        // reference. The tree must have its nodes before Navigate can pick one, and idling first
        // keeps the module's loading requests out of later marks.
        EXPECT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
        EXPECT_TRUE(client.WaitIdle());
        Navigate(DA_OrderReview::kFunctionId);
        return *Review();
    }

    // The times 9:05 and 1:02 are there to be ignored: the query must send 0:0:0 and 23:59:59
    // whatever time of day a picker holds.
    void SetDays(DA_OrderReview& page, QDate first, QDate last) {
        ASSERT_TRUE(page.GetDlgItemAs<DateTimeCtrl>(DA_OrderReview::IDC_FIRST_DAY)->SetTime(QDateTime(first, QTime(9, 5))));
        ASSERT_TRUE(page.GetDlgItemAs<DateTimeCtrl>(DA_OrderReview::IDC_LAST_DAY)->SetTime(QDateTime(last, QTime(1, 2))));
    }

    // 查询, waiting for the answer; the request the server received.
    ParsedRequest Query(DA_OrderReview& page) {
        const int from = Mark();
        Click(page, DA_OrderReview::IDC_QUERY);
        auto request = client.Server().WaitForRequest(DA_OrderReview::MSG_QUERY_ORDERS, 5000, from);
        EXPECT_TRUE(request.has_value());
        EXPECT_TRUE(client.WaitIdle());
        // A timeout gives back an empty request, so the caller's byte comparison fails instead of
        // an empty optional being read.
        return request ? *request->request : ParsedRequest{};
    }

    // The days are passed with their quotes, as they go into the request. The page's window handle
    // is part of the block, so a request sent for another window would not compare equal.
    RequestBlock QueryBlock(DA_OrderReview& page, const char* first, const char* last) {
        RequestBlock block(1, page.GetSafeHwnd(), DA_OrderReview::MSG_QUERY_ORDERS);
        block.AddParam(first).AddParam(last);
        return block;
    }

    // A member is built with the fixture object, before SetUp and the test body run, and holds the
    // time until the fixture is destroyed.
    Clock::Fixed clock{kCreated};
};

// A review page that cannot be created.
class BrokenReview : public DA_OrderReview {
public:
    // Refuses creation without building anything, which drives the frame's failure path in the
    // test that puts this page into a module table.
    BOOL Create(Wnd*) override { return FALSE; }
};

}  // namespace

TEST_F(OrderReviewTest, NodeShowsThePageWithoutAskingAnything) {
    ASSERT_TRUE(testutil::WaitUntil([&] { return !Module()->Pane().Tree().Nodes().empty(); }));
    ASSERT_TRUE(client.WaitIdle());
    // The page exists before its node is chosen; it stays hidden until Navigate.
    DA_OrderReview* page = Review();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Frame().PageSlot(1), page);
    EXPECT_EQ(page->GetTemplateId(), 260);
    EXPECT_FALSE(page->IsWindowVisible());

    // Marked after the module has gone idle, so its opening requests do not count; showing the
    // page must send nothing, and the list stays empty until 查询.
    const int from = Mark();
    Navigate(DA_OrderReview::kFunctionId);
    EXPECT_EQ(Frame().VisiblePage(), page);
    EXPECT_FALSE(SentSince(from));

    // Its list: the plain header strips, one row selectable, a placeholder column of 20 pixels.
    SkinListCtrl& list = page->OrderList();
    EXPECT_TRUE(list.Header().IsReady());
    EXPECT_TRUE(list.GetStyle() & LVS_SINGLESEL);
    ASSERT_EQ(list.GetColumnCount(), 1);
    EXPECT_EQ(list.GetColumnWidth(0), 20);
    EXPECT_EQ(list.GetItemCount(), 0);
    // Both pickers start at the day the module window was created.
    for (int id : {DA_OrderReview::IDC_FIRST_DAY, DA_OrderReview::IDC_LAST_DAY}) {
        EXPECT_EQ(page->GetDlgItemAs<DateTimeCtrl>(id)->GetTime().date(), kCreated.date()) << id;
    }
    EXPECT_EQ(FromGbk(page->GetDlgItemText(DA_OrderReview::IDC_TITLE)), "档案工单->工单审核");
}

TEST_F(OrderReviewTest, APageThatCannotBeCreatedCancelsTheFrame) {
    // A std::list keeps its elements in place when more are added, so the reference handed to
    // Register stays good.
    static std::list<ModuleTable> tables;  // they outlive the windows that refer to them
    // Works on a copy of the module's table under the number 4, which leaves the real table as it
    // was.
    ModuleTable& broken = tables.emplace_back(CWnd_DA::Table());
    broken.number = 4;
    ASSERT_EQ(broken.pages[1].errorNumber, 2);
    // Slot 1 is the review page's slot, and its error number 2 is the figure that ends both
    // messages below.
    broken.pages[1].make = [] { return std::unique_ptr<ModulePage>(new BrokenReview()); };
    ModuleWnd::Register(broken);
    MessageBoxHook boxes;
    EXPECT_FALSE(client.MainWnd().ShowModule(4));
    // The failure is reported twice, from the inside out: first by the frame, then by the module
    // window that holds it.
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].text, QByteArray("error: CWnd_DA_Frame::F_CreateSubWnd 2"));
    EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: CWnd_DA::S_CreateSubWnd 2"));
    // The registry outlives this test, so the entry with the broken page is taken out again.
    ModuleRegistry::Unregister(4);
}

TEST_F(OrderReviewTest, QuerySendsTheWholeDaysOfThePeriodAsTheyStand) {
    DA_OrderReview& page = OpenReview();
    // The day the module was created, from its first to its last second.
    EXPECT_EQ(Query(page).block, QueryBlock(page, "'2024-2-29 0:0:0'", "'2024-2-29 23:59:59'").Bytes());
    // Months, days and times go without leading zeros, so 5 March is sent as 2024-3-5. The two
    // days are neither compared nor swapped: a period that ends before it begins is sent in the
    // order of the pickers.
    const struct {
        QDate first;
        QDate last;
        const char* sentFirst;
        const char* sentLast;
    } cases[] = {
        {QDate(2024, 3, 5), QDate(2024, 3, 5), "'2024-3-5 0:0:0'", "'2024-3-5 23:59:59'"},
        {QDate(2024, 12, 31), QDate(2024, 1, 2), "'2024-12-31 0:0:0'", "'2024-1-2 23:59:59'"},  // reversed: as it stands
        {QDate(2023, 10, 1), QDate(2024, 11, 30), "'2023-10-1 0:0:0'", "'2024-11-30 23:59:59'"},
    };
    for (const auto& c : cases) {
        SetDays(page, c.first, c.last);
        EXPECT_EQ(Query(page).block, QueryBlock(page, c.sentFirst, c.sentLast).Bytes()) << c.sentFirst;
    }

    // The sample orders fill the list: the id as item data, the server's columns.
    SkinListCtrl& list = page.OrderList();
    ASSERT_EQ(list.GetItemCount(), 4);
    ASSERT_EQ(list.GetColumnCount(), 9);
    // Row 2 carries id 3. This item data is what approving and stopping send, as the next test
    // shows with row 1, which goes as 2.
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(3));
    EXPECT_EQ(list.GetItemTextW(0, 2), "张三");
    EXPECT_EQ(list.GetItemTextW(1, 3), "档案工单 收费方式");
    EXPECT_EQ(list.GetColumnWidth(0), 20) << "the first column keeps its width";
}

TEST_F(OrderReviewTest, ApproveAndStopSendTheSelectedOrderWithTheNoteByteForByte) {
    DA_OrderReview& page = OpenReview();
    Query(page);
    ASSERT_EQ(page.OrderList().GetItemCount(), 4);
    ClickRow(page.OrderList(), 1);
    // A quote in the note is doubled inside the enclosing quotes (O'K goes as O''K), an empty note
    // goes as two quotes, and a note of 30 characters is cut to 24, which is 48 bytes in GBK.
    const struct {
        int button;
        uint32_t code;
        QString note;
        QByteArray sent;
    } cases[] = {
        {DA_OrderReview::IDC_APPROVE, DA_OrderReview::MSG_APPROVE_ORDER, "同意 O'K", Gbk("'同意 O''K'")},
        {DA_OrderReview::IDC_STOP, DA_OrderReview::MSG_STOP_ORDER, "资料不全", Gbk("'资料不全'")},
        {DA_OrderReview::IDC_APPROVE, DA_OrderReview::MSG_APPROVE_ORDER, "", "''"},
        {DA_OrderReview::IDC_STOP, DA_OrderReview::MSG_STOP_ORDER, QString(30, QChar(0x5BA1)),
         "'" + Gbk(QString(24, QChar(0x5BA1))) + "'"},
    };
    for (const auto& c : cases) {
        MessageBoxHook boxes;
        Type(page, DA_OrderReview::IDC_NOTE, c.note);
        const int from = Mark();
        Click(page, c.button);
        auto request = client.Server().WaitForRequest(c.code, 5000, from);
        ASSERT_TRUE(request.has_value()) << c.code;
        RequestBlock expected(1, page.GetSafeHwnd(), c.code);
        expected.AddParam("2").AddParam(QByteArray::number(kEmployee)).AddParam(c.sent).AddParam("1");
        EXPECT_EQ(request->request->block, expected.Bytes()) << c.code;
        ASSERT_TRUE(client.WaitIdle());
        // The note stays for the next order.
        EXPECT_EQ(FromGbk(page.GetDlgItemText(DA_OrderReview::IDC_NOTE)), c.note);
        // The answer lists the period again and refills the list, so the row has to be selected
        // anew for the next case.
        ClickRow(page.OrderList(), 1);
    }
}

TEST_F(OrderReviewTest, WithoutASelectedOrderNothingIsSent) {
    DA_OrderReview& page = OpenReview();
    Query(page);
    ASSERT_EQ(page.OrderList().GetItemCount(), 4);
    ClickBelowRows(page.OrderList());
    // Makes sure of the precondition: with a row still selected, the clicks below would test
    // something else.
    ASSERT_EQ(page.OrderList().GetNextItem(-1, LVNI_SELECTED), -1);
    MessageBoxHook boxes;
    for (int button : {DA_OrderReview::IDC_APPROVE, DA_OrderReview::IDC_STOP}) {
        const int from = Mark();
        Click(page, button);
        EXPECT_FALSE(SentSince(from)) << button;
    }
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(OrderReviewTest, TheAnswerIsShownThenThePeriodNowInThePickersIsListedAgain) {
    DA_OrderReview& page = OpenReview();
    Query(page);
    // Two answers that fall short: one without a row gives the unknown-error message and no second
    // query, while one with a single cell gives an empty caption and text and is still followed by
    // the query.
    ResultSetBuilder noRow(QStringList{"结果", "标题", "内容"});
    ResultSetBuilder oneCell(QStringList{"结果"});
    oneCell.AddRow({"1"});
    const struct {
        const char* name;
        DevReply reply;
        const char* title;
        const char* text;
        bool requery;
    } cases[] = {
        {"passed", DevReply::Of(ResultSetBuilder::Outcome(1, "完成", "  工单审核通过!")), "完成", "  工单审核通过!", true},
        {"refused", DevReply::Of(ResultSetBuilder::Outcome(-1, "提示", "  不能通过!")), "提示", "  不能通过!", true},
        {"no row", DevReply::Of(noRow), "提示", "  未知错误类型!", false},
        {"one cell", DevReply::Of(oneCell), "", "", true},
    };
    for (uint32_t code : {DA_OrderReview::MSG_APPROVE_ORDER, DA_OrderReview::MSG_STOP_ORDER}) {
        for (const auto& c : cases) {
            // Copied out of the table so that the handler can hold its own reply.
            const DevReply reply = c.reply;
            client.Server().SetHandler(code, [reply](const ParsedRequest&) { return reply; });
            ClickRow(page.OrderList(), 0);
            // The user moves the period after the list was filled: the new period is listed.
            SetDays(page, QDate(2024, 4, 1), QDate(2024, 4, 30));
            MessageBoxHook boxes;
            const int from = Mark();
            Click(page, code == DA_OrderReview::MSG_APPROVE_ORDER ? DA_OrderReview::IDC_APPROVE : DA_OrderReview::IDC_STOP);
            ASSERT_TRUE(client.Server().WaitForRequest(code, 5000, from).has_value()) << c.name;
            ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; })) << c.name;
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.title)) << c.name;
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text)) << c.name;
            ASSERT_TRUE(client.WaitIdle());
            const QList<ParsedRequest> queries = RequestsSince(from, DA_OrderReview::MSG_QUERY_ORDERS);
            // Counted after the client is idle, so a second query for one answer would show up as
            // well.
            ASSERT_EQ(queries.size(), c.requery ? 1 : 0) << c.name;
            if (c.requery) {
                EXPECT_EQ(queries[0].block, QueryBlock(page, "'2024-4-1 0:0:0'", "'2024-4-30 23:59:59'").Bytes());
            }
        }
    }
}

TEST_F(OrderReviewTest, TheSampleServerRefusesTheStoppedOrder) {
    DA_OrderReview& page = OpenReview();
    Query(page);
    ASSERT_EQ(page.OrderList().GetItemData(3), DWORD_PTR(4));
    const struct {
        int button;
        const char* text;
    } cases[] = {{DA_OrderReview::IDC_APPROVE, "  该工单已中止,不能通过!"}, {DA_OrderReview::IDC_STOP, "  该工单已中止,不能重复中止!"}};
    for (const auto& c : cases) {
        // Selected in each round, because a refusal also lists the orders again.
        ClickRow(page.OrderList(), 3);
        MessageBoxHook boxes;
        Click(page, c.button);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text));
        ASSERT_TRUE(client.WaitIdle());
    }
    // And passes another one.
    ClickRow(page.OrderList(), 0);
    MessageBoxHook boxes;
    Click(page, DA_OrderReview::IDC_APPROVE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Last().Text(), "  工单审核通过!");
    ASSERT_TRUE(client.WaitIdle());
}

TEST_F(OrderReviewTest, TheListFillsThePageAndTheNoteIsOutlined) {
    DA_OrderReview& page = OpenReview();
    Frame().MoveWindow(0, 0, 1300, 800, TRUE);
    // From here on this local name hides the fixture's client member.
    const Rect client = page.GetClientRect();
    const Rect title = SkinDialog::ChildRect(page, DA_OrderReview::IDC_TITLE);
    const Rect list = SkinDialog::ChildRect(page, DA_OrderReview::IDC_ORDER_LIST);
    // The title's corner sets the margins: the list ends as far from the right edge as the title
    // begins from the left, and as far from the bottom as the title is from the top.
    EXPECT_EQ(list.right, client.Width() - title.left);
    EXPECT_EQ(list.bottom, client.Height() - title.top);
    EXPECT_EQ(list.left, title.left);

    const QImage shot = page.GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(QColor(shot.pixel(49, 200)), QColor(Qt::black)) << "the paper box";
    const Rect note = SkinDialog::ChildRect(page, DA_OrderReview::IDC_NOTE);
    // One pixel outside the note's left edge, and below it one outside its top edge: the grey line
    // lies around the control, not within it.
    EXPECT_EQ(QColor(shot.pixel(note.left - 1, note.top + note.Height() / 2)), QColor(0xAA, 0xAA, 0xAA));
    EXPECT_EQ(QColor(shot.pixel(note.left + note.Width() / 2, note.top - 1)), QColor(0xAA, 0xAA, 0xAA));
}

TEST_F(OrderReviewTest, ScreenshotOfAPeriodsOrders) {
    client.MainWnd().MoveWindow(0, 0, 1280, 860, TRUE);
    DA_OrderReview& page = OpenReview();
    SetDays(page, QDate(2024, 5, 1), QDate(2024, 5, 31));
    Query(page);
    SkinListCtrl& list = page.OrderList();
    ASSERT_EQ(list.GetItemCount(), 4);
    ClickRow(list, 1);
    QApplication::processEvents();
    const QImage shot = client.MainWnd().GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("customer_order_review.png")));
    const QImage pageShot = page.GetWidget()->grab().toImage();
    EXPECT_TRUE(pageShot.save(QDir(testutil::ArtefactDir()).filePath("customer_order_review_page.png")));

    // What the user sees: the column titles over the orders' rows, in order...
    QStringList titles;
    // Column 0 is the narrow first column and is left out, so the text of column c is compared
    // with entry c - 1.
    for (int c = 1; c < list.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        ASSERT_TRUE(list.GetColumn(c, &column));
        titles << FromGbk(column.text);
    }
    EXPECT_EQ(titles, (QStringList{"户号", "用户名称", "工单内容", "原值", "新值", "申请人", "申请时间", "状态"}));
    const QStringList first{"100231", "张三", "档案工单 修改电话", "0571-8801231", "0571-8801888", "张明", "2024-05-06 09:12:30", "待审核"};
    for (int c = 1; c < list.GetColumnCount(); ++c) EXPECT_EQ(list.GetItemTextW(0, c), first[c - 1]) << c;
    EXPECT_EQ(list.GetItemTextW(3, 8), "已中止");
    Rect row0;
    Rect row3;
    ASSERT_TRUE(list.GetItemRect(0, &row0, LVIR_BOUNDS));
    ASSERT_TRUE(list.GetItemRect(3, &row3, LVIR_BOUNDS));
    EXPECT_LT(row0.top, row3.top);
    EXPECT_GT(row0.top, 0) << "below the titles";
    EXPECT_LE(row3.bottom, list.GetClientRect().bottom) << "all four rows show";
    EXPECT_EQ(list.GetNextItem(-1, LVNI_SELECTED), 1);
    // ...and the three buttons above the list, showing their texts.
    const Rect listRect = SkinDialog::ChildRect(page, DA_OrderReview::IDC_ORDER_LIST);
    // Starts at the page's left edge, so the loop shows the three buttons standing from left to
    // right without overlapping.
    int lastRight = 0;
    for (const auto& [id, text] : {std::pair{DA_OrderReview::IDC_QUERY, "查询"}, std::pair{DA_OrderReview::IDC_APPROVE, "通过"},
                                   std::pair{DA_OrderReview::IDC_STOP, "中止"}}) {
        Wnd* button = page.GetDlgItem(id);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsWindowVisible()) << text;
        EXPECT_EQ(FromGbk(page.GetDlgItemText(id)), QString::fromUtf8(text));
        const Rect r = SkinDialog::ChildRect(page, id);
        EXPECT_LT(r.bottom, listRect.top) << text;
        EXPECT_GT(r.left, lastRight) << text;
        lastRight = r.right;
        EXPECT_LT(r.right, pageShot.width());
    }
}
