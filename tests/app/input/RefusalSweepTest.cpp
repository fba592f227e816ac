// In every window of every module, pages and pop-ups alike, an action the server refuses leaves
// the record on screen whole: as it was before the action, the clerk's typing with it, or as the
// refusal leaves a record nobody typed into; never the typing beside emptied values
// (ModuleTest::SweepRefusals). The ways to a record and the listed actions are the load
// sweep's (ModulePopUps.h).
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class RefusalSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(RefusalSweepTest, ARefusedActionLeavesTheRecordWhole) {
    const QList<ListPopUp> popUps = PopUps();
    const RefusalSweep sweep = SweepRefusals(popUps, RecordWays(), FieldActions());
    std::printf("module %d: %d pages, %d windows, %d pop-ups; %d actions refused over typing, %d fields\n",
                Table().number, sweep.pages, sweep.windows, sweep.popUps, sweep.actions, sweep.fields);
    for (const QString& line : sweep.checked) std::printf("  %s\n", qPrintable(line));
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, RefusalSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
