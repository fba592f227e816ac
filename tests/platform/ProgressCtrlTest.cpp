/*
 * Drives ProgressCtrl along two paths, created under a plain host window and made from a dialog
 * template, and checks that range and position agree between the control and the QProgressBar
 * behind it.
 */
#include "ProgressCtrl.h"

#include "Dialog.h"

#include <QProgressBar>
#include <gtest/gtest.h>

namespace {
constexpr DlgItemTemplate kProgressItems[] = {{1112, CtlKind::Progress, "", WS_VISIBLE, 10, 10, 100, 9}};
const DialogTemplate kProgressTemplate{267, WS_POPUP, "宋体", 9, 0, 0, 120, 40, "", PackedItems<kProgressItems>};
}  // namespace

TEST(ProgressCtrl, RangePositionAndClamping) {
    Wnd host;
    host.Create(WS_POPUP, Rect{0, 0, 200, 50}, nullptr);
    ProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE, Rect{10, 10, 190, 25}, &host, 1112));
    int lo = -1, hi = -1;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 100) << "0 to 100 unless set";
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar.SetPos(70), 40) << "SetPos returns the previous position";
    EXPECT_EQ(bar.QtProgress()->value(), 70);
    bar.SetPos(250);
    EXPECT_EQ(bar.GetPos(), 100) << "held at the end of the range";
    bar.SetPos(-3);
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(bar.OffsetPos(5), 0);
    EXPECT_EQ(bar.GetPos(), 5);
    // The position is 5 at this point, below the new range of 10 to 20, so setting the range has
    // to pull it up to 10.
    bar.SetRange(10, 20);
    EXPECT_EQ(bar.GetPos(), 10);
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 20);
    EXPECT_FALSE(bar.QtProgress()->isTextVisible()) << "a bar without text";
}

TEST(ProgressCtrl, MadeFromATemplate) {
    Dialog dlg(kProgressTemplate);
    ASSERT_TRUE(dlg.Create());
    auto* bar = dlg.GetDlgItemAs<ProgressCtrl>(1112);
    ASSERT_NE(bar, nullptr);
    bar->SetPos(33);
    ProgressCtrl mine;
    // The control already holds 33 when mine takes it over, so the position has to come from the
    // existing control and not start again at 0.
    ASSERT_TRUE(mine.SubclassDlgItem(1112, &dlg));
    EXPECT_EQ(mine.GetPos(), 33);
}
