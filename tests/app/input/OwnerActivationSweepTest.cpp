// Every pop-up of every module, opened as a clerk opens it from the window the clerk works in,
// gives the activation back to that window when Esc ends it (ModuleTest::SweepOwnerActivation):
// the module's pop-ups with lists and those with number fields, a pop-up of a pop-up (the survey's
// editors) and the step dialogs among them.
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class OwnerActivationSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(OwnerActivationSweepTest, AnEndedPopUpGivesTheActivationBackToTheWindowItWasOpenedFrom) {
    const QList<ListPopUp> popUps = PopUps() + NumberPopUps();
    const OwnerActivationSweep sweep = SweepOwnerActivation(popUps);
    std::printf("module %d: %d pop-ups, %d checked\n", Table().number, sweep.popUps, sweep.checked);
    for (const QString& ended : sweep.openerEnded) std::printf("  %s: its opener ended with it\n", qPrintable(ended));
    EXPECT_EQ(sweep.popUps, popUps.size());
    EXPECT_EQ(sweep.checked + sweep.openerEnded.size(), sweep.popUps);
    EXPECT_TRUE(sweep.unchecked.isEmpty()) << "opened over no window the clerk worked in: "
                                           << sweep.unchecked.join(", ").toStdString();
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, OwnerActivationSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
