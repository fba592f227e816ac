// In every window of every module with a number field its data exchange checks, pages and pop-ups
// alike, a letter refused by the exchange's box leaves the keyboard with the refused field once the
// box is ended: the digits typed next land there (ModuleTest::SweepNumberFields). The pop-ups are
// the module's pop-ups with lists and those with number fields, opened as a clerk opens them.
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class NumberFieldSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(NumberFieldSweepTest, DigitsTypedAfterTheRefusalsBoxLandInTheRefusedField) {
    const QList<ListPopUp> popUps = PopUps() + NumberPopUps();
    const NumberFieldSweep sweep = SweepNumberFields(popUps);
    std::printf("module %d: %d pages, %d windows, %d pop-ups, %d number fields\n", Table().number, sweep.pages,
                sweep.windows, sweep.popUps, sweep.fields);
    for (const QString& checked : sweep.checked) std::printf("  %s\n", qPrintable(checked));
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    EXPECT_EQ(sweep.checked.size(), sweep.fields);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, NumberFieldSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
