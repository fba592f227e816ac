// A picture of 帐务工单 as the operator sees it with customer 1001's records, the entries of the
// period and the water types and price items of the chosen entry's order, saved into the build
// folder (acct_order_page.png) and checked for what is on it.
#include "AcctOrderFixture.h"

#include "ListView.h"

#include <QDir>

using namespace acctorder_test;

namespace {

// The cell's rectangle in page coordinates, or an empty one when it is not shown.
Rect AcctCellOnPage(Wnd& page, ListCtrl& list, int row, int column) {
    Rect cell;
    if (!list.GetSubItemRect(row, column, LVIR_LABEL, cell)) return {};
    const QPoint topLeft =
        list.View()->viewport()->mapTo(page.GetWidget(), QPoint(cell.left, cell.top) - list.View()->AreaOffset());
    return Rect{topLeft.x(), topLeft.y(), topLeft.x() + cell.Width(), topLeft.y() + cell.Height()};
}

bool AcctInside(const QImage& shot, const Rect& r) {
    return r.Width() > 0 && shot.rect().contains(QRect(r.left, r.top, r.Width(), r.Height()));
}

int AcctDarkPixels(const QImage& shot, const Rect& r) {
    int dark = 0;
    for (int x = r.left + 1; x < r.right - 1; ++x) {
        for (int y = r.top + 1; y < r.bottom - 1; ++y) dark += qGray(shot.pixel(x, y)) < 160;
    }
    return dark;
}

}  // namespace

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
        const Rect mark = AcctCellOnPage(*order, entries, r, 0);
        ASSERT_TRUE(AcctInside(shot, mark)) << r;
        if (r == 1) {
            EXPECT_GT(AcctDarkPixels(shot, mark), 0) << "the mark is drawn";
        } else {
            EXPECT_EQ(AcctDarkPixels(shot, mark), 0) << r;
        }
        // Each row on the pale background the page gives its lists, away from the text.
        const Rect cell = AcctCellOnPage(*order, entries, r, 2);
        ASSERT_TRUE(AcctInside(shot, cell)) << r;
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
            const Rect cell = AcctCellOnPage(*order, *d.list, r, 1);
            ASSERT_TRUE(AcctInside(shot, cell)) << r;
            EXPECT_GT(AcctDarkPixels(shot, cell), 5) << r;
        }
    }
    // The catalogues beside them.
    EXPECT_EQ(order->TypeCatalogue().GetItemCount(), 4);
    EXPECT_TRUE(AcctInside(shot, AcctCellOnPage(*order, order->TypeCatalogue(), 0, 1)));
}
