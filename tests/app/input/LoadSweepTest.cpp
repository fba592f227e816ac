// In every window of every module, pages and pop-ups alike, a load of another record fills every
// field it fills whatever the clerk typed there for the record before, and the window's action
// sends the new record's values; a reload of the record on screen keeps the typing
// (ModuleTest::SweepLoads). Lists are driven by a click and by Down; the other ways to a record
// (a search, a check) and the actions that send the fields are listed with the pop-ups, window
// by window (ModulePopUps.h).
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class LoadSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(LoadSweepTest, ALoadOfAnotherRecordForgetsTheTypingAndAReloadKeepsIt) {
    const QList<ListPopUp> popUps = PopUps();
    const LoadSweep sweep = SweepLoads(popUps, RecordWays(), FieldActions());
    std::printf("module %d: %d pages, %d windows, %d pop-ups; %d ways to a record fill %d fields the clerk changes, "
                "%d actions\n",
                Table().number, sweep.pages, sweep.windows, sweep.popUps, sweep.ways, sweep.fields, sweep.actions);
    for (const QString& line : sweep.checked) std::printf("  %s\n", qPrintable(line));
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, LoadSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
