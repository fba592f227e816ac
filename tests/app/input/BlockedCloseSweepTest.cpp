// In every window of every module, pages and pop-ups alike, the window system's close of its
// top-level window (close button, Alt+F4) while it takes no input, busy or under a box, is
// dropped (ModuleTest::SweepBlockedCloses). The pop-ups are the module's pop-ups with lists,
// opened as a clerk opens them.
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class BlockedCloseSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(BlockedCloseSweepTest, AWindowThatTakesNoInputTakesNoClose) {
    const QList<ListPopUp> popUps = PopUps();
    const BlockedCloseSweep sweep = SweepBlockedCloses(popUps);
    std::printf("module %d: %d pages, %d windows, %d pop-ups, %d closes dropped\n", Table().number, sweep.pages,
                sweep.windows, sweep.popUps, sweep.closes);
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    EXPECT_EQ(sweep.closes, 2 * (sweep.pages + sweep.windows + sweep.popUps));
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, BlockedCloseSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
