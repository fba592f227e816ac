// What the counter page does besides its data: the grey frames around its edits, the hover
// look of its combos, and the invoice number moving on after a charge.
#include "ChargingFixture.h"

using namespace charging_test;

// Renders the page to an image and samples one pixel outside the middle of each edit's left and
// top edges, so the grey must lie outside the edit's own rectangle.
TEST_F(ChargingTest, EditsAreFramedInGrey) {
    ASSERT_NE(ShowCounter(), nullptr);
    const QImage shot = page->GetWidget()->grab().toImage();
    for (int id : {1001, 1002, 1015, 1016, 1017, 1018, 1019, 1020, 1023, 1046, 1058}) {
        Rect r = page->GetDlgItem(id)->GetWindowRect();
        page->ScreenToClient(&r);
        const int y = (r.top + r.bottom) / 2;
        // The mask drops the alpha byte, leaving only the colour to compare.
        EXPECT_EQ(shot.pixel(r.left - 1, y) & 0xFFFFFF, 0xAAAAAAu) << id;
        const int x = (r.left + r.right) / 2;
        EXPECT_EQ(shot.pixel(x, r.top - 1) & 0xFFFFFF, 0xAAAAAAu) << id;
    }
}

TEST_F(ChargingTest, MouseOverThePageClearsTheHoverOfFourCombos) {
    ASSERT_NE(ShowCounter(), nullptr);
    SkinComboBox* combos[] = {&page->CategoryCombo(), &page->BalanceModeCombo(), &page->CodeCombo()};
    for (SkinComboBox* combo : combos) {
        Rect button;
        ASSERT_TRUE(combo->GetButtonRect(&button));
        MoveMouse(combo->GetWidget(), QPoint((button.left + button.right) / 2, (button.top + button.bottom) / 2));
        EXPECT_EQ(combo->GetHover(), 1);
    }
    // The pointer goes from the last combo onto bare page, which must reset the first two combos
    // only.
    MoveMouse(page->GetWidget(), QPoint(5, 5));
    EXPECT_EQ(page->CategoryCombo().GetHover(), 0);
    EXPECT_EQ(page->BalanceModeCombo().GetHover(), 0);
    EXPECT_EQ(page->CodeCombo().GetHover(), 1) << "the code combo keeps its look";
}

TEST_F(ChargingTest, NumberMovesOnAfterAChargeForTheSameCode) {
    // A server that hands out the next number once a charge has been booked.
    std::atomic<int> booked{0};
    client.Server().SetHandler(11704, [&](const ParsedRequest& r) {
        ResultSetBuilder t(QStringList{"id", "发票号"});
        // Read once so that id and number agree: 0 booked gives 1101 and 00352801, 1 booked gives
        // 1102 and 00352802.
        const int next = booked.load();
        if (r.RuleParam(2) == "11") t.AddRow({QString::number(1101 + next), QString("0035280%1").arg(1 + next)});
        return DevReply::Of(t);
    });
    client.Server().SetHandler(16274, [&](const ParsedRequest&) {
        // Counted before the reply leaves, so the number lookup in the search that follows the
        // charge already gets the next one.
        ++booked;
        return DevReply::Of(Outcome("1", "提示", "http://127.0.0.1:8080/invoice/print.aspx"));
    });
    ASSERT_NE(ShowCounter(), nullptr);
    Search(1065, "1002");
    // CollectPayment stops with a message box while the invoice code is unlocked.
    Lock();
    EXPECT_EQ(page->NumberCombo().GetLBText(0), QByteArray("00352801"));
    const int from = client.Server().RecordCount();
    page->CollectPayment();
    // Waits for the follow-up search too, since that refills the number combo checked below.
    client.WaitIdle();
    const auto sent = RequestsSince(from, 16274);
    ASSERT_EQ(sent.size(), 1);
    // The commit carries the id and number held before the move, 1101 and 00352801.
    EXPECT_EQ(sent[0].params[20], QByteArray("1101"));
    EXPECT_EQ(sent[0].params[21], QByteArray("'00352801'"));
    EXPECT_EQ(page->NumberCombo().GetLBText(0), QByteArray("00352802"));
    EXPECT_EQ(page->Block().NumberId(), 1102);
    EXPECT_EQ(page->CodeCombo().GetCurSel(), 0);
}
