// A picture of 帐务工单 as the operator sees it with customer 1001's records, the entries of the
// period and the water types and price items of the chosen entry's order, saved into the build
// folder (acct_order_page.png) and checked for what is on it.
#include "AcctOrderFixture.h"
#include "PagePicture.h"


#include <QDir>

using namespace acctorder_test;
using namespace page_picture;

TEST_F(AcctOrderTest, ScreenshotOfAnEntryWithItsOrdersWaterTypes) {
    ASSERT_NE(ShowOrders(), nullptr);
    module->MoveWindow(0, 0, 1400, 1000, TRUE);
    Type(*order, SFXX_AcctOrder::IDC_CUSTOMER, "1001");
    Press(*order, SFXX_AcctOrder::IDC_QUERY);
    ChooseEntry(1);
    // The selection elsewhere, so that the entry rows show their own background.
    ClickRow(order->Arrears(), 0);
    order->Entries().SetItemState(-1, 0, LVIS_SELECTED);
    QApplication::processEvents();

    const QImage shot = order->GetWidget()->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("acct_order_page.png")));

    // ">" on the chosen entry only.
    GridListCtrl& entries = order->Entries();
    ASSERT_EQ(entries.GetItemCount(), 3);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(entries.GetItemTextW(r, 0), r == 1 ? QStringLiteral(">") : QString()) << r;
        const Rect mark = CellOnPage(*order, entries, r, 0);
        ASSERT_TRUE(InsidePicture(shot, mark)) << r;
        if (r == 1) {
            EXPECT_GT(DarkPixels(shot, mark, 160), 0) << "the mark is drawn";
        } else {
            EXPECT_EQ(DarkPixels(shot, mark, 160), 0) << r;
        }
        // Each row on the pale background the page gives its lists, away from the text.
        const Rect cell = CellOnPage(*order, entries, r, 2);
        ASSERT_TRUE(InsidePicture(shot, cell)) << r;
        EXPECT_EQ(shot.pixel(cell.right - 4, cell.bottom - 3) & 0xFFFFFF, 0xE1FFFFu) << r;
    }
    EXPECT_EQ(entries.GetItemTextW(1, 3), QStringLiteral("李建国"));

    // Entry 13's order: two water types and two price items, written in their lists.
    const struct {
        ListCtrl* list;
        QStringList names;
    } details[] = {{&order->OrderTypes(), {"经营服务用水", "居民生活用水"}}, {&order->OrderItems(), {"污水处理费", "水资源费"}}};
    for (const auto& d : details) {
        ASSERT_EQ(d.list->GetItemCount(), d.names.size());
        for (int r = 0; r < d.names.size(); ++r) {
            EXPECT_EQ(d.list->GetItemTextW(r, 1), d.names[r]);
            const Rect cell = CellOnPage(*order, *d.list, r, 1);
            ASSERT_TRUE(InsidePicture(shot, cell)) << r;
            EXPECT_GT(DarkPixels(shot, cell, 160), 5) << r;
        }
    }
    // The catalogues beside them.
    EXPECT_EQ(order->TypeCatalogue().GetItemCount(), 4);
    EXPECT_TRUE(InsidePicture(shot, CellOnPage(*order, order->TypeCatalogue(), 0, 1)));
}
