// The work-order charging page and the fee-reversal form against the stand-in server: the
// amount due summed exactly from both lists, the payment and refund requests with their blanks,
// the bill-number question, and the page as the cashier sees it.
#include "RepairFixture.h"

#include "NumberEdit.h"
#include "SkinDialog.h"
#include "WX_FeeReversal.h"
#include "WX_OrderCharge.h"

#include <QDir>
#include <QFontInfo>

using namespace repair_test;

namespace {

using Charge = WX_OrderCharge;

// Drives the charging page by typing and clicking as a cashier would, then checks the exact
// request bytes it sends and the texts it shows. ShowCharge has to run first in a test, because it
// sets the page pointer that the query, press and block helpers use without a check. AnswerCharges
// needs no page and can come earlier. A test takes a Mark, acts, and reads the requests sent since
// that mark. The last test leaves the charging page alone and covers only the fee-reversal form.
class OrderChargeTest : public RepairTest {
protected:
    Charge* ShowCharge() {
        charge = ShowPage<Charge>(Charge::kFunctionId);
        return charge;
    }
    // Waits after the click, so that the reply and the requests it sets off are in before the test
    // looks. Tests that expect nothing to be sent use Click alone.
    void PressCharge(int id) {
        Click(*charge, id);
        WaitIdle();
    }
    void QueryOrder(const QString& number) {
        Type(*charge, Charge::IDC_ORDER_NUMBER, number);
        PressCharge(Charge::IDC_QUERY);
    }
    // The server answers the costs and payments of any order from these rows.
    void AnswerCharges(const QStringList& costTitles, const QList<QStringList>& costs, const QList<QStringList>& payments) {
        // The lists are captured by value, because the handler runs on later queries, after this
        // call has returned.
        client.Server().SetHandler(11344, [costTitles, costs](const ParsedRequest&) {
            ResultSetBuilder t(costTitles);
            for (const QStringList& row : costs) t.AddRow(row);
            return DevReply::Of(t);
        });
        client.Server().SetHandler(20634, [payments](const ParsedRequest&) {
            ResultSetBuilder t(QStringList{"id", "票据号码", "已收金额"});
            for (const QStringList& row : payments) t.AddRow(row);
            return DevReply::Of(t);
        });
    }
    // The bill and the remark come in already quoted, and the amount with its own leading blank;
    // the other parameters get theirs here. Param(3) is therefore the bill and Param(4) the
    // amount. The closing " 1" is fixed: the tests choose different categories and still expect
    // the same block.
    RequestBlock ChargeBlock(uint32_t code, const QByteArray& order, const QByteArray& bill, const QByteArray& amount,
                             const QByteArray& remark) {
        RequestBlock b(1, charge->GetSafeHwnd(), code);
        b.AddParam(" " + order).AddParam(" " + QByteArray::number(kEmployee)).AddParam(" " + bill).AddParam(amount);
        b.AddParam(" " + remark).AddParam(" 1");
        return b;
    }

    const QStringList costTitles{"id", "费用名称", "金额", "违约金"};
    Charge* charge = nullptr;
};

}  // namespace

TEST_F(OrderChargeTest, ShowingAsksForTheCategoriesOnceAndAQueryLoadsCostsThenPayments) {
    ASSERT_NE(OpenModule(), nullptr);
    // Marked after the module is open, so that only the page's own request counts below.
    int mark = Mark();
    ASSERT_NE(ShowCharge(), nullptr);
    ASSERT_EQ(RequestsSince(mark).size(), 1);
    EXPECT_EQ(RequestsSince(mark)[0].block, RequestBlock::Simple(1, charge->GetSafeHwnd(), 20624, kEmployee).Bytes());
    EXPECT_EQ(Items(charge->CategoryCombo()), (QStringList{"现金", "转账", "刷卡"}));
    Choose(charge->CategoryCombo(), 2);
    Navigate(Charge::kFunctionId);
    // Still three and not six: showing the page again does not append the categories a second
    // time, and the choice survives.
    EXPECT_EQ(charge->CategoryCombo().GetCount(), 3);
    EXPECT_EQ(Selected(charge->CategoryCombo()), QStringLiteral("刷卡"));

    // 5002: 85.50 + 40.00 + 5.00 against 50.00.
    Type(*charge, Charge::IDC_BILL, "PJ1");
    mark = Mark();
    // The number is read from the leading digits, so "5002x" goes out as " 5002" in both requests.
    QueryOrder("5002x");
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].block, RequestBlock(1, charge->GetSafeHwnd(), 11344).AddParam(" 5002").Bytes());
    EXPECT_EQ(sent[1].block, RequestBlock(1, charge->GetSafeHwnd(), 20634).AddParam(" 5002").Bytes());
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QStringLiteral("80.50元"));
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT), QStringLiteral("0.00"));
    // The PJ1 typed before the query is gone, so a bill number cannot carry over to the next order
    // loaded.
    EXPECT_EQ(Shown(*charge, Charge::IDC_BILL), QString());
    EXPECT_EQ(charge->CostList().GetItemCount(), 2);
    EXPECT_EQ(charge->PaymentList().GetItemCount(), 1);

    // A number below 1 empties everything and asks nothing.
    mark = Mark();
    Type(*charge, Charge::IDC_ORDER_NUMBER, "abc");
    Click(*charge, Charge::IDC_QUERY);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(charge->CostList().GetItemCount(), 0);
    EXPECT_EQ(charge->PaymentList().GetItemCount(), 0);
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QString());
}

TEST_F(OrderChargeTest, TheAmountDueIsSummedExactlyAndRoundedOnce) {
    ASSERT_NE(ShowCharge(), nullptr);
    // Each cost row adds its amount and its penalty, and the payments are taken off: 100.00 + 5.00
    // + 20.50 + 0 - 50.00 = 75.50. Overpayment stays negative. In the last case 1.0049 + 0.0049 =
    // 1.0098 shows 1.01, where rounding each cell first would give 1.00.
    const struct {
        QList<QStringList> costs;
        QList<QStringList> payments;
        QString due;
    } cases[] = {
        {{{"1", "水表费用", "100.00", "5.00"}, {"2", "管材费用", "20.50", "0"}}, {{"9", "PJ", "50.00"}}, "75.50元"},
        {{}, {}, "0.00元"},
        {{{"1", "水表费用", "40.00", "0"}}, {{"9", "PJ", "50.00"}}, "-10.00元"},
        // Equal in decimal, not in binary: never "-0.00元".
        {{{"1", "a", "0.1", "0.2"}}, {{"9", "PJ", "0.3"}}, "0.00元"},
        {{{"1", "a", "0.10", "0"}, {"2", "b", "0.20", "0"}}, {{"9", "PJ", "0.30"}}, "0.00元"},
        // Three decimals round to the right cent, once.
        {{{"1", "a", "10.005", "0"}}, {}, "10.01元"},
        {{{"1", "a", "1.0049", "0.0049"}}, {}, "1.01元"},
    };
    for (const auto& c : cases) {
        AnswerCharges(costTitles, c.costs, c.payments);
        QueryOrder("5003");
        EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), c.due);
    }
    // A missing title leaves the amount due as the query left it: empty.
    AnswerCharges({"id", "费用名称", "金额"}, {{"1", "a", "10.00"}}, {});
    QueryOrder("5003");
    EXPECT_EQ(charge->CostList().GetItemCount(), 1);
    // The loop's last case left 1.01元 on the page, so an empty text proves that the old sum was
    // cleared and no partial one was written.
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QString());
}

TEST_F(OrderChargeTest, CollectAndRefundCarryBlanksAndTheRoundedAmount) {
    ASSERT_NE(ShowCharge(), nullptr);
    QueryOrder("5002");
    MessageBoxHook boxes;
    // An untouched amount, any category.
    Choose(charge->CategoryCombo(), 1);
    Type(*charge, Charge::IDC_BILL, "PJ9");
    int mark = Mark();
    PressCharge(Charge::IDC_COLLECT);
    QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[0].block, ChargeBlock(20644, "5002", "'PJ9'", " 0.00", "''").Bytes());
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  收款成功!"));
    // Loaded again: the fields reset.
    EXPECT_EQ(sent[1].code, 11344u);
    EXPECT_EQ(sent[2].code, 20634u);
    EXPECT_EQ(Shown(*charge, Charge::IDC_BILL), QString());

    // The cashier types a positive amount either way, and the refund button adds the minus sign.
    // 1.005 has to become 1.01 although the nearest double lies just below 1.005, so formatting it
    // through a double would give 1.00. An empty field counts as zero.
    const struct {
        int button;
        uint32_t code;
        const char* amount;
        const char* sent;
    } cases[] = {
        {Charge::IDC_REFUND, 20654, "12.5", " -12.50"},
        {Charge::IDC_COLLECT, 20644, "1.005", " 1.01"},
        {Charge::IDC_COLLECT, 20644, "", " 0.00"},
    };
    for (const auto& c : cases) {
        // Set as a paste would, past the edit's two-decimal key filter.
        charge->GetDlgItem(Charge::IDC_AMOUNT)->SetWindowTextW(QString::fromLatin1(c.amount));
        // Typed on every pass, because the reload after a successful charge clears the bill, and a
        // blank one would raise the question.
        Type(*charge, Charge::IDC_BILL, "PJ9");
        Type(*charge, Charge::IDC_REMARK, "r'");
        Choose(charge->CategoryCombo(), 0);
        mark = Mark();
        PressCharge(c.button);
        // Filtered by code, which leaves out the two reload requests that follow the charge.
        sent = RequestsSince(mark, c.code);
        ASSERT_EQ(sent.size(), 1) << c.amount;
        // The quote in r' is doubled inside the enclosing quotes, giving 'r'''.
        EXPECT_EQ(sent[0].block, ChargeBlock(c.code, "5002", "'PJ9'", c.sent, "'r'''").Bytes()) << c.amount;
    }
    // A bill number with leading blanks is kept, cut at 48 bytes.
    Type(*charge, Charge::IDC_BILL, "  " + QString(50, 'B'));
    mark = Mark();
    PressCharge(Charge::IDC_COLLECT);
    sent = RequestsSince(mark, 20644);
    ASSERT_EQ(sent.size(), 1);
    // Two blanks and 50 letters make 52 bytes; the cut to 48 keeps the blanks and 46 letters. The
    // enclosing quotes and the leading blank are not counted.
    EXPECT_EQ(sent[0].Param(3), " '  " + QString(46, 'B') + "'");
}

TEST_F(OrderChargeTest, AnEmptyBillNumberAsksAndOnlyOkGoesOn) {
    ASSERT_NE(ShowCharge(), nullptr);
    MessageBoxHook boxes;
    // No order number: the question, then nothing even on 确定.
    boxes.PushAnswer(IDOK);
    int mark = Mark();
    Click(*charge, Charge::IDC_COLLECT);
    EXPECT_TRUE(SentNothingSince(mark));
    // The bill is looked at before the order number, so the question appears even when no charge
    // can follow.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  你没有输入票据号码，是否继续?"));

    QueryOrder("5002");
    // Blanks only: asked; 关闭 stops.
    Type(*charge, Charge::IDC_BILL, "   ");
    // The answer is queued before the click that raises the box.
    boxes.PushAnswer(IDCANCEL);
    mark = Mark();
    Click(*charge, Charge::IDC_REFUND);
    EXPECT_TRUE(SentNothingSince(mark));
    EXPECT_EQ(boxes.Count(), 2);
    // 确定 sends the bill as typed.
    boxes.PushAnswer(IDOK);
    mark = Mark();
    PressCharge(Charge::IDC_REFUND);
    const QList<ParsedRequest> sent = RequestsSince(mark, 20654);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].Param(3), QStringLiteral(" '   '"));
    // The sign is put before the amount even when it is zero, unlike the amount due, which never
    // shows -0.00.
    EXPECT_EQ(sent[0].Param(4), QStringLiteral(" -0.00"));
}

TEST_F(OrderChargeTest, ARefusedChargeIsShownAndTheOrderLoadedAgain) {
    ASSERT_NE(ShowCharge(), nullptr);
    QueryOrder("5001");
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QStringLiteral("0.00元"));
    // Clicking rows changes nothing.
    ClickRow(charge->CostList(), 0);
    ClickRow(charge->PaymentList(), 1);
    WaitIdle();
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QStringLiteral("0.00元"));
    MessageBoxHook boxes;
    // With a bill number filled in the question stays away, so the one box counted below is the
    // server's refusal.
    Type(*charge, Charge::IDC_BILL, "PJ");
    const int mark = Mark();
    PressCharge(Charge::IDC_COLLECT);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该工单已结清,不能收款!"));
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{20644, 11344, 20634}));
    // The order's reload after the refusal leaves what the cashier typed, for the retry.
    EXPECT_EQ(Shown(*charge, Charge::IDC_BILL), QStringLiteral("PJ"));
    // A reply without a row: nothing more.
    client.Server().SetHandler(20644, [](const ParsedRequest&) { return DevReply::Of(ResultSetBuilder(QStringList{"结果"})); });
    Type(*charge, Charge::IDC_BILL, "PJ");
    const int again = Mark();
    PressCharge(Charge::IDC_COLLECT);
    // Only a reply with a row sets off the reload; here the charge request stands alone.
    EXPECT_EQ(CodesSince(again), QList<uint32_t>{20644});
    EXPECT_EQ(boxes.Count(), 1);
}

TEST_F(OrderChargeTest, ScreenshotOfAnOrderWithItsCostsPaymentsAndAmountDue) {
    // Fixed rows keep the picture independent of the sample data. The category request is not
    // replaced.
    AnswerCharges(costTitles, {{"1", "水表费用", "100.00", "5.00"}, {"2", "管材费用", "20.50", "0"}}, {{"9", "PJ0009", "50.00"}});
    ASSERT_NE(ShowCharge(), nullptr);
    QueryOrder("5004");
    PageSizeAt(820);
    WaitIdle();
    // The checks below use client coordinates as pixel positions in this image, which holds only
    // at a device pixel ratio of 1.
    const QImage shot = charge->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("repair_order_charge.png")));

    // The id column of the reply is not among the cells shown.
    EXPECT_EQ(Rows(charge->CostList()), (QList<QStringList>{{"水表费用", "100.00", "5.00"}, {"管材费用", "20.50", "0"}}));
    EXPECT_EQ(Rows(charge->PaymentList()), (QList<QStringList>{{"PJ0009", "50.00"}}));
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT_DUE), QStringLiteral("75.50元"));
    EXPECT_EQ(Shown(*charge, Charge::IDC_AMOUNT), QStringLiteral("0.00"));
    // The amount in the bold font, inside the page and outlined, with ink in it.
    QWidget* amount = charge->GetDlgItem(Charge::IDC_AMOUNT)->GetWidget();
    EXPECT_TRUE(amount->font().bold());
    EXPECT_EQ(QFontInfo(amount->font()).pixelSize(), 16);
    for (int id : {Charge::IDC_AMOUNT, Charge::IDC_AMOUNT_DUE}) {
        const Rect r = SkinDialog::ChildRect(*charge, id);
        EXPECT_TRUE(QRect(0, 0, shot.width(), shot.height()).contains(QRect(r.left, r.top, r.Width(), r.Height()))) << id;
        // The outline lies one pixel outside the control's rectangle. The mask drops the alpha
        // byte that pixel() returns.
        EXPECT_EQ(shot.pixel(r.left - 1, (r.top + r.bottom) / 2) & 0xFFFFFF, 0xAAAAAAu) << id;
        bool ink = false;
        // Starts two pixels inside the edges, so that only dark text can count as ink, and stops
        // at the first dark pixel.
        for (int x = r.left + 2; x < r.right - 2 && !ink; ++x) {
            for (int y = r.top + 2; y < r.bottom - 2 && !ink; ++y) ink = qGray(shot.pixel(x, y)) < 100;
        }
        EXPECT_TRUE(ink) << id;
    }
    // Both lists as wide as the page allows, one above the other.
    const Rect costs = SkinDialog::ChildRect(*charge, Charge::IDC_COST_LIST);
    const Rect payments = SkinDialog::ChildRect(*charge, Charge::IDC_PAYMENT_LIST);
    EXPECT_LT(costs.bottom, payments.top);
    // The gap on the right equals the one on the left.
    EXPECT_EQ(charge->GetClientRect().Width() - payments.right, payments.left);
}

TEST_F(OrderChargeTest, TheFeeReversalFormShowsAndDoesNothing) {
    ASSERT_NE(OpenModule(), nullptr);
    // Marked before the form is shown, so showing it must send nothing either.
    const int mark = Mark();
    auto* form = ShowPage<WX_FeeReversal>(WX_FeeReversal::kFunctionId);
    ASSERT_NE(form, nullptr);
    Type(*form, WX_FeeReversal::IDC_INVOICE, "123");
    Click(*form, WX_FeeReversal::IDC_QUERY);
    Click(*form, WX_FeeReversal::IDC_REVERSE);
    EXPECT_TRUE(SentNothingSince(mark));
    SkinListCtrl& list = form->List();
    ASSERT_EQ(list.GetColumnCount(), 4);
    // Even columns are 120 wide and odd ones 170.
    for (int c = 0; c < 4; ++c) EXPECT_EQ(list.GetColumnWidth(c), c % 2 ? 170 : 120) << c;
    EXPECT_EQ(list.Header().FindColumnByCaption(Gbk(" 内容")), 0);
    // The combos stay empty, in line with a form that asks the server for nothing.
    for (int id : {1012, 1014, 1013, 1021}) EXPECT_EQ(form->GetDlgItemAs<ComboBox>(id)->GetCount(), 0) << id;
}
