// The walk over a list's selected rows that the pages with one request per row share: where it
// starts, what it takes, and a selection changed while a request is out.
#include "ListCtrl.h"
#include "SelectedRowChain.h"
#include "Wnd.h"

#include <gtest/gtest.h>

#include <QList>

namespace {

struct ChainListHost {
    Wnd host;
    ListCtrl list;

    explicit ChainListHost(int rows) {
        host.Create(WS_POPUP, Rect{0, 0, 300, 300}, nullptr);
        list.Create(WS_VISIBLE | LVS_REPORT | LVS_SHOWSELALWAYS, Rect{0, 0, 300, 300}, &host, 1014);
        list.InsertColumn(0, " ", LVCFMT_LEFT, 20);
        for (int i = 0; i < rows; ++i) list.InsertItem(i, QByteArray());
    }
    void Select(const QList<int>& rows) {
        list.SetItemState(-1, 0, LVIS_SELECTED);
        for (int r : rows) list.SetItemState(r, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Every row the chain takes from the start, in order.
    QList<int> Walk(SelectedRowChain& chain) {
        QList<int> taken;
        chain.Start(list);
        for (int row = chain.Take(list); row >= 0; row = chain.Take(list)) taken << row;
        return taken;
    }
};

}  // namespace

TEST(SelectedRowChainTest, TakesTheSelectedRowsInAscendingOrder) {
    ChainListHost h(6);
    SelectedRowChain chain;
    EXPECT_TRUE(chain.AtEnd());
    EXPECT_EQ(chain.Take(h.list), -1);
    const struct {
        QList<int> selected;
        QList<int> taken;
    } cases[] = {{{}, {}}, {{0}, {0}}, {{5}, {5}}, {{1, 3, 4}, {1, 3, 4}}, {{0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}}};
    for (const auto& c : cases) {
        h.Select(c.selected);
        EXPECT_EQ(h.Walk(chain), c.taken) << c.selected.size();
        EXPECT_TRUE(chain.AtEnd());
        EXPECT_EQ(chain.Cursor(), 0);
    }
}

TEST(SelectedRowChainTest, TheSelectionAsItIsWhenARowIsTakenDecidesWhatFollows) {
    ChainListHost h(6);
    SelectedRowChain chain;
    h.Select({1, 3});
    chain.Start(h.list);
    EXPECT_EQ(chain.Cursor(), 2);
    EXPECT_EQ(chain.Take(h.list), 1);
    EXPECT_EQ(chain.Cursor(), 4);
    // Row 3 let go and row 5 taken while the first request was out.
    h.Select({1, 5});
    EXPECT_EQ(chain.Take(h.list), 3) << "the row named already goes";
    EXPECT_EQ(chain.Take(h.list), 5);
    EXPECT_EQ(chain.Take(h.list), -1);
    // Stopped half-way, nothing more is taken.
    h.Select({0, 2, 4});
    chain.Start(h.list);
    EXPECT_EQ(chain.Take(h.list), 0);
    chain.Stop();
    EXPECT_TRUE(chain.AtEnd());
    EXPECT_EQ(chain.Take(h.list), -1);
}
