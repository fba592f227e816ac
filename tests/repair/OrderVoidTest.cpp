// The void-request and void-audit pages against the stand-in server's sample orders and
// applications: finding an order by its number, its cost items, the void application, the
// application record as pairs, and the pass and refusal.
#include "RepairFixture.h"

#include "SkinDialog.h"
#include "WX_OrderVoid.h"
#include "WX_VoidAudit.h"

#include <QDir>

using namespace repair_test;

namespace {

using OrderVoid = WX_OrderVoid;
using VoidAudit = WX_VoidAudit;

// Covers two pages: one finds an order by number and applies to void it, the other lists the
// applications and passes or refuses them. On both, choosing a row fetches its details, and a
// later action takes the chosen row, then runs the listing again. The tests follow that path and
// compare whole request blocks, in which a leading blank in a parameter counts: " 5005" and "5005"
// are different bytes. Steps that wait for an answer go through PressVoid, while a plain Click
// serves where nothing is to be sent.
class OrderVoidTest : public RepairTest {
protected:
    void PressVoid(Wnd& page, int id) {
        Click(page, id);
        WaitIdle();
    }
    // Reads one column from top to bottom, so the order of the rows can be compared after a sort.
    // An empty list gives an empty result.
    static QStringList Column(ListCtrl& list, int column) {
        QStringList cells;
        for (int r = 0; r < list.GetItemCount(); ++r) cells << list.GetItemTextW(r, column);
        return cells;
    }
};

}  // namespace

TEST_F(OrderVoidTest, AnOrderIsFoundByANumberThatIsNotZero) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    OrderVoid* page = ShowPage<OrderVoid>(OrderVoid::kFunctionId);
    ASSERT_NE(page, nullptr);
    // This page sends nothing when shown; the audit page asks for the order types instead.
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(page->OrderList().Header().FindColumnByCaption(Gbk(" 内容")), 1);
    EXPECT_EQ(page->CostList().Header().FindColumnByCaption(Gbk("费用信息")), 1);
    // Each of these reads as zero: empty text, a plain 0, text without leading digits, and a
    // negative zero. The page then keeps the search to itself.
    for (const char* number : {"", "0", "abc", "-0"}) {
        Type(*page, OrderVoid::IDC_ORDER_NUMBER, number);
        mark = Mark();
        Click(*page, OrderVoid::IDC_QUERY);
        EXPECT_TRUE(SentNothingSince(mark)) << number;
    }
    // The number is read up to the first character that isn't a digit, and the page writes it back
    // behind one blank: "5001ab" goes as " 5001", and " 5002" still has a single blank. A negative
    // number isn't zero, so it is sent and simply finds no row.
    const struct {
        const char* number;
        const char* sent;
        int rows;
    } cases[] = {{"-3", " -3", 0}, {"5001ab", " 5001", 1}, {" 5002", " 5002", 1}};
    for (const auto& c : cases) {
        Type(*page, OrderVoid::IDC_ORDER_NUMBER, c.number);
        mark = Mark();
        PressVoid(*page, OrderVoid::IDC_QUERY);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 1) << c.number;
        EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), 11191).AddParam(c.sent).Bytes()) << c.number;
        EXPECT_EQ(page->OrderList().GetItemCount(), c.rows) << c.number;
    }
    // A click lists the order's costs, which the next search leaves alone.
    ClickRow(page->OrderList(), 0);
    WaitIdle();
    // The list still holds the last case, 5002, so these two rows are the costs of that order.
    EXPECT_EQ(Rows(page->CostList()), (QList<QStringList>{{"管材费用", "85.50", "0"}, {"工人费用", "40.00", "5.00"}}));
    Type(*page, OrderVoid::IDC_ORDER_NUMBER, "5003");
    mark = Mark();
    PressVoid(*page, OrderVoid::IDC_QUERY);
    // The search has replaced the order row, yet the two cost rows below still belong to 5002
    // until the new row is clicked.
    EXPECT_EQ(Column(page->OrderList(), 1), QStringList{"WX20240302001"});
    EXPECT_EQ(page->CostList().GetItemCount(), 2);
    ClickRow(page->OrderList(), 0);
    WaitIdle();
    // The mark was set before the search, so the filter by code leaves the search request out.
    const QList<ParsedRequest> costs = RequestsSince(mark, 11344);
    ASSERT_EQ(costs.size(), 1);
    EXPECT_EQ(costs[0].block, RequestBlock(1, page->GetSafeHwnd(), 11344).AddParam(" 5003").Bytes());
    // One row, not three: the costs of 5003 replace those of 5002.
    EXPECT_EQ(page->CostList().GetItemCount(), 1);
    // Below the rows: nothing.
    mark = Mark();
    ClickBelowRows(page->OrderList());
    EXPECT_TRUE(SentNothingSince(mark));
}

TEST_F(OrderVoidTest, TheVoidApplicationCarriesBlanksAndSearchesAgain) {
    OrderVoid* page = ShowPage<OrderVoid>(OrderVoid::kFunctionId);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    int mark = Mark();
    // No order has been listed or chosen yet, so there is nothing to apply for.
    Click(*page, OrderVoid::IDC_APPLY);
    EXPECT_TRUE(SentNothingSince(mark));
    // One order the sample data accepts and one it refuses. Both answers come up in a box, and the
    // search runs again after either.
    const struct {
        const char* number;
        const char* message;
    } cases[] = {{"5001", "  作废申请已提交!"}, {"5004", "  该工单已在处理,不能作废!"}};
    for (const auto& c : cases) {
        Type(*page, OrderVoid::IDC_ORDER_NUMBER, c.number);
        PressVoid(*page, OrderVoid::IDC_QUERY);
        ClickRow(page->OrderList(), 0);
        WaitIdle();
        // The number in the edit now is the one searched again.
        Type(*page, OrderVoid::IDC_ORDER_NUMBER, "5002");
        mark = Mark();
        PressVoid(*page, OrderVoid::IDC_APPLY);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 2) << c.number;
        RequestBlock expected(1, page->GetSafeHwnd(), 20524);
        // All four parameters have a leading blank, even the empty remark, which goes as " ''".
        // For the first case the block holds " 5001", the employee, " ''" and " 1".
        expected.AddParam(QByteArray(" ") + c.number).AddParam(" " + QByteArray::number(kEmployee)).AddParam(" ''").AddParam(" 1");
        EXPECT_EQ(sent[0].block, expected.Bytes()) << c.number;
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.message));
        EXPECT_EQ(sent[1].block, RequestBlock(1, page->GetSafeHwnd(), 11191).AddParam(" 5002").Bytes()) << c.number;
    }
    EXPECT_EQ(boxes.Count(), 2);
}

TEST_F(OrderVoidTest, HeaderClicksSortTheOrdersDescendingFirst) {
    // The rows arrive as 5002, 5001, 5003, which is neither ascending nor descending, so both
    // expected orders can come only from sorting.
    client.Server().SetHandler(11191, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "工单号", "用户名称"});
        t.AddRow({"5002", "WX2", "张丽"}).AddRow({"5001", "WX1", "张三"}).AddRow({"5003", "WX3", "城西第一中学"});
        return DevReply::Of(t);
    });
    OrderVoid* page = ShowPage<OrderVoid>(OrderVoid::kFunctionId);
    ASSERT_NE(page, nullptr);
    // The handler ignores the number; it only has to be other than zero for the page to send the
    // search.
    Type(*page, OrderVoid::IDC_ORDER_NUMBER, "5");
    PressVoid(*page, OrderVoid::IDC_QUERY);
    // The first click on a column sorts it descending, the next one turns it to ascending.
    ClickHeader(page->OrderList(), 1);
    WaitIdle();
    EXPECT_EQ(Column(page->OrderList(), 1), (QStringList{"WX3", "WX2", "WX1"}));
    ClickHeader(page->OrderList(), 1);
    WaitIdle();
    EXPECT_EQ(Column(page->OrderList(), 1), (QStringList{"WX1", "WX2", "WX3"}));
    // Each row keeps its order id.
    ClickRow(page->OrderList(), 0);
    WaitIdle();
    // Row 0 is now 5001, where 5002 stood on arrival. Both orders have two cost rows, so the count
    // alone can't tell them apart; the first name can, being 水表费用 for 5001 and 管材费用 for 5002.
    EXPECT_EQ(Rows(page->CostList()).size(), 2);
    EXPECT_EQ(Rows(page->CostList())[0][0], QStringLiteral("水表费用"));
}

TEST_F(OrderVoidTest, TheAuditListsByTypeWithoutABlankAndShowsTheRecordThenTheCosts) {
    ASSERT_NE(OpenModule(), nullptr);
    int mark = Mark();
    VoidAudit* page = ShowPage<VoidAudit>(VoidAudit::kFunctionId);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{11234});
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock::Simple(1, page->GetSafeHwnd(), 11234, kEmployee).Bytes());
    EXPECT_EQ(page->OrderTypeCombo().GetCount(), 5);
    // A second show asks again and keeps the items and the choice.
    Choose(page->OrderTypeCombo(), 2);
    mark = Mark();
    Navigate(VoidAudit::kFunctionId);
    EXPECT_EQ(CodesSince(mark), QList<uint32_t>{11234});
    EXPECT_EQ(page->OrderTypeCombo().GetCount(), 5);
    EXPECT_EQ(Selected(page->OrderTypeCombo()), QStringLiteral("移表改址"));

    // The first type has the id 1000, which the listing below sends without a blank.
    Choose(page->OrderTypeCombo(), 0);
    mark = Mark();
    PressVoid(*page, VoidAudit::IDC_QUERY);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock(1, page->GetSafeHwnd(), 20534).AddParam("1000").Bytes());
    ASSERT_EQ(page->ApplicationList().GetItemCount(), 2);

    mark = Mark();
    ClickRow(page->ApplicationList(), 1);
    WaitIdle();
    const QList<ParsedRequest> sent = RequestsSince(mark);
    // The record is asked for first and the costs second. The same order number goes as "5005" in
    // the one and " 5005" in the other.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, RequestBlock(1, page->GetSafeHwnd(), 20544).AddParam("5005").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, page->GetSafeHwnd(), 11344).AddParam(" 5005").Bytes());
    // Eight fields, two pairs a row, the widths kept.
    SkinListCtrl& record = page->RecordList();
    // A field with index k lands in row k / 2, its title in column 0 or 2 and its value to the
    // right of it. The eighth field, index 7, gives row 3 with its value in column 3, which is the
    // 待审核 checked below.
    ASSERT_EQ(record.GetItemCount(), 4);
    ASSERT_EQ(record.GetColumnCount(), 4);
    EXPECT_EQ(record.GetItemTextW(0, 0), QStringLiteral("工单号 : "));
    EXPECT_EQ(record.GetItemTextW(0, 1), QStringLiteral("WX20240304001"));
    EXPECT_EQ(record.GetItemTextW(0, 2), QStringLiteral("工单类型 : "));
    EXPECT_EQ(record.GetItemTextW(3, 3), QStringLiteral("待审核"));
    // Even columns hold titles and are 120 wide, odd ones hold values and are 170 wide. Filling
    // the record must not change either.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(record.GetColumnWidth(c), c % 2 ? 170 : 120) << c;
    EXPECT_EQ(Rows(page->CostList()), (QList<QStringList>{{"水表费用", "260.00", "0"}}));

    // Below the rows: both emptied, nothing sent.
    mark = Mark();
    ClickBelowRows(page->ApplicationList());
    EXPECT_EQ(record.GetItemCount(), 0);
    EXPECT_EQ(page->CostList().GetItemCount(), 0);
    EXPECT_TRUE(SentNothingSince(mark));
    // A new listing empties them too.
    ClickRow(page->ApplicationList(), 0);
    WaitIdle();
    // Proves the record was filled again, since otherwise the two checks for empty lists after the
    // new listing would pass without showing anything.
    ASSERT_GT(record.GetItemCount(), 0);
    PressVoid(*page, VoidAudit::IDC_QUERY);
    EXPECT_EQ(record.GetItemCount(), 0);
    EXPECT_EQ(page->CostList().GetItemCount(), 0);
}

TEST_F(OrderVoidTest, PassAndRefusalSendTheirModesAndEveryAnswerIsShown) {
    VoidAudit* page = ShowPage<VoidAudit>(VoidAudit::kFunctionId);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    PressVoid(*page, VoidAudit::IDC_QUERY);
    // The applications are listed but none is chosen, so neither button may send a request.
    int mark = Mark();
    Click(*page, VoidAudit::IDC_PASS);
    Click(*page, VoidAudit::IDC_REFUSE);
    EXPECT_TRUE(SentNothingSince(mark));
    const struct {
        int button;
        uint32_t code;
        const char* mode;
        int flag;
    } actions[] = {{VoidAudit::IDC_PASS, 20554, " 2", 1}, {VoidAudit::IDC_REFUSE, 20564, " 3", -1}};
    for (const auto& a : actions) {
        // Fixed answers make the pass succeed with flag 1 and the refusal fail with flag -1,
        // whatever the sample data holds.
        client.Server().SetHandler(a.code, [a](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder::Outcome(a.flag, "提示", a.flag < 0 ? "  审核失败!" : "  已作废!"));
        });
        // Chosen anew in each round, because the first action lists the applications again.
        ClickRow(page->ApplicationList(), 0);
        WaitIdle();
        // The quote tests the escaping: r' becomes r'' and then gets a quote at each end, so 'r'''
        // is sent, behind a blank.
        Type(*page, VoidAudit::IDC_REMARK, "r'");
        mark = Mark();
        PressVoid(*page, a.button);
        const QList<ParsedRequest> sent = RequestsSince(mark);
        ASSERT_EQ(sent.size(), 2) << a.code;
        RequestBlock expected(1, page->GetSafeHwnd(), a.code);
        expected.AddParam(" 5001").AddParam(" " + QByteArray::number(kEmployee)).AddParam(" 'r'''").AddParam(a.mode);
        EXPECT_EQ(sent[0].block, expected.Bytes()) << a.code;
        EXPECT_EQ(boxes.Last().Text(), a.flag < 0 ? QStringLiteral("  审核失败!") : QStringLiteral("  已作废!"));
        // The listing follows the failed answer as well as the accepted one, with the type still
        // chosen.
        EXPECT_EQ(sent[1].block, RequestBlock(1, page->GetSafeHwnd(), 20534).AddParam("1000").Bytes());
    }
    EXPECT_EQ(boxes.Count(), 2);
}

// A key that moves the highlight chooses the order as a click does: its costs, or the
// application's record and costs, are those of the row the action then takes.
TEST_F(OrderVoidTest, AKeyMoveShowsTheHighlightedRowsDetailsThatTheActionTakes) {
    // Two rows give the Down key somewhere to go; in these tests a search by number in the sample
    // orders finds one row at most.
    client.Server().SetHandler(11191, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "工单号", "用户名称"});
        t.AddRow({"5001", "WX1", "张三"}).AddRow({"5003", "WX3", "城西第一中学"});
        return DevReply::Of(t);
    });
    OrderVoid* voiding = ShowPage<OrderVoid>(OrderVoid::kFunctionId);
    ASSERT_NE(voiding, nullptr);
    Type(*voiding, OrderVoid::IDC_ORDER_NUMBER, "5");
    PressVoid(*voiding, OrderVoid::IDC_QUERY);
    ClickRow(voiding->OrderList(), 0);
    WaitIdle();
    // Set after the click has settled, so that the single request expected below can come only
    // from the key.
    int mark = Mark();
    PressKey(voiding->OrderList(), Qt::Key_Down);
    WaitIdle();
    QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock(1, voiding->GetSafeHwnd(), 11344).AddParam(" 5003").Bytes());
    // Order 5003 has one cost row and 5001 has two, so the count shows that the list followed the
    // highlight.
    EXPECT_EQ(voiding->CostList().GetItemCount(), 1);
    MessageBoxHook boxes;
    mark = Mark();
    PressVoid(*voiding, OrderVoid::IDC_APPLY);
    sent = RequestsSince(mark, 20524);
    ASSERT_EQ(sent.size(), 1);
    // The action takes the row the key reached, 5003, and not 5001, which was clicked.
    EXPECT_EQ(sent[0].Param(1), QStringLiteral(" 5003"));

    VoidAudit* audit = ShowPage<VoidAudit>(VoidAudit::kFunctionId);
    ASSERT_NE(audit, nullptr);
    PressVoid(*audit, VoidAudit::IDC_QUERY);
    // Stops here if there is no second row, since Down would then have nothing to move to.
    ASSERT_EQ(audit->ApplicationList().GetItemCount(), 2);
    ClickRow(audit->ApplicationList(), 0);
    WaitIdle();
    mark = Mark();
    PressKey(audit->ApplicationList(), Qt::Key_Down);
    WaitIdle();
    sent = RequestsSince(mark);
    // A key move fetches the record and the costs in the same order as a click does.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, RequestBlock(1, audit->GetSafeHwnd(), 20544).AddParam("5005").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, audit->GetSafeHwnd(), 11344).AddParam(" 5005").Bytes());
    EXPECT_EQ(audit->RecordList().GetItemTextW(0, 1), QStringLiteral("WX20240304001"));
    EXPECT_EQ(Rows(audit->CostList()), (QList<QStringList>{{"水表费用", "260.00", "0"}}));
    mark = Mark();
    PressVoid(*audit, VoidAudit::IDC_PASS);
    sent = RequestsSince(mark, 20554);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(1), QStringLiteral(" 5005"));
}

TEST_F(OrderVoidTest, WithoutOrderTypesTheAuditAsksForMinusOne) {
    client.Server().SetHandler(11234, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"id", "名称"})); });
    VoidAudit* page = ShowPage<VoidAudit>(VoidAudit::kFunctionId);
    ASSERT_NE(page, nullptr);
    // Set after the page is shown, so its request for the order types isn't counted.
    const int mark = Mark();
    PressVoid(*page, VoidAudit::IDC_QUERY);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    // Without a type the listing still goes out, with -1 in place of the id and no blank before
    // it.
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock(1, page->GetSafeHwnd(), 20534).AddParam("-1").Bytes());
}

TEST_F(OrderVoidTest, ScreenshotOfAnApplicationWithItsRecordAndCosts) {
    VoidAudit* page = ShowPage<VoidAudit>(VoidAudit::kFunctionId);
    ASSERT_NE(page, nullptr);
    PressVoid(*page, VoidAudit::IDC_QUERY);
    ClickRow(page->ApplicationList(), 0);
    WaitIdle();
    // Resized before the picture is taken; the wait lets the new layout settle, so that the image
    // and the rectangles read below agree.
    PageSizeAt(820);
    WaitIdle();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("repair_void_audit.png")));

    // The applications, the record as "title : value" in four columns, the clicked order's costs.
    EXPECT_EQ(Rows(page->ApplicationList()),
              (QList<QStringList>{{"WX20240301001", "1001", "张三", "张明", "2024-3-5 9:30:00", "用户撤销"},
                                  {"WX20240304001", "1004", "王芳", "王芳", "2024-3-5 11:00:00", "重复创建"}}));
    SkinListCtrl& record = page->RecordList();
    // The record is gathered cell by cell into rows of four, so one comparison covers titles,
    // values and their places.
    QList<QStringList> pairs;
    for (int r = 0; r < record.GetItemCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 4; ++c) row << record.GetItemTextW(r, c);
        pairs << row;
    }
    EXPECT_EQ(pairs, (QList<QStringList>{{"工单号 : ", "WX20240301001", "工单类型 : ", "换表"},
                                         {"户号 : ", "1001", "用户名称 : ", "张三"},
                                         {"申请人 : ", "张明", "申请时间 : ", "2024-3-5 9:30:00"},
                                         {"申请备注 : ", "用户撤销", "状态 : ", "待审核"}}));
    EXPECT_EQ(Rows(page->CostList()), (QList<QStringList>{{"水表费用", "120.00", "0"}, {"工人费用", "30.00", "0"}}));
    // The three lists one under the other, inside the page, each as wide as the page allows.
    int lastBottom = 0;
    for (int id : {VoidAudit::IDC_APPLICATION_LIST, VoidAudit::IDC_RECORD, VoidAudit::IDC_COST_LIST}) {
        const Rect r = SkinDialog::ChildRect(*page, id);
        EXPECT_GT(r.top, lastBottom) << id;
        EXPECT_LE(r.bottom, shot.height()) << id;
        // The space to the right of the list equals the space to its left, so the list fills the
        // page between two equal margins.
        EXPECT_EQ(page->GetClientRect().Width() - r.right, r.left) << id;
        lastBottom = r.bottom;
    }
    // The remark outlined.
    const Rect remark = SkinDialog::ChildRect(*page, VoidAudit::IDC_REMARK);
    // Looks at the pixel just left of the field, halfway down, where the outline runs. The mask
    // drops the alpha byte of the pixel, leaving the colour alone. Page coordinates are used
    // directly as image coordinates, so the picture must have one pixel for each unit of the page.
    EXPECT_EQ(shot.pixel(remark.left - 1, (remark.top + remark.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu);
}
