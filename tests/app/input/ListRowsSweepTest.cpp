// In every window of every module that holds a list, pages and pop-ups alike, a key that moves a
// list's highlight chooses the row as a click on it does, so that an action takes the row the
// clerk sees chosen: the same requests, boxes and window afterwards as a click on that row
// (ModuleTest::SweepListRows). The pop-ups are opened as a clerk opens them, against the sample
// data; every other template with a list is made into a window of its own. And in every window,
// after its own steps and after a click, Down in a list with single selection goes to the row
// after the one shown chosen (ModuleTest::SweepDownFromChosenRows).
#include "ModulePopUps.h"

#include <cstdio>

namespace {

class ListRowsSweepTest : public ModulePopUpsTest {};

}  // namespace

TEST_P(ListRowsSweepTest, DownChoosesTheRowAsAClickOnItDoes) {
    const QList<ListPopUp> popUps = PopUps();
    const ListRowSweep sweep = SweepListRows(DialogsOfModule(GetParam()), popUps);
    std::printf("module %d: %d pages, %d windows, %d pop-ups, %d dialogs, %d lists swept, %d lists chosen only by a click\n",
                Table().number, sweep.pages, sweep.windows, sweep.popUps, sweep.dialogs, sweep.lists, sweep.clickOnly);
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

TEST_P(ListRowsSweepTest, DownGoesOnFromTheRowShownChosenWhoeverChoseIt) {
    const QList<ListPopUp> popUps = PopUps();
    const ChosenRowSweep sweep = SweepDownFromChosenRows(popUps, RecordWays(), FieldActions());
    std::printf("module %d: %d pages, %d windows, %d pop-ups, Down pressed after %d steps\n", Table().number, sweep.pages,
                sweep.windows, sweep.popUps, sweep.checks);
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    EXPECT_EQ(sweep.popUps, popUps.size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, ListRowsSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ModuleParamName);
