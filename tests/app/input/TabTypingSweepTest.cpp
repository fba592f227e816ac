// Tab and Shift+Tab into every field of every page and dialog of every module, then typing: the
// field reached has its whole text selected, whatever part the clerk had selected before its
// window lost the activation, and the typed text replaces it (TabTypingCheck.h). Pages are walked
// as they lie in their frame inside the main window against the sample data; dialogs as the
// layout sweep makes them, each a window of its own over the main window.
#include "ModuleDialogs.h"
#include "ModuleTest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class TabTypingSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    TabTypingSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string TabTypingModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(TabTypingSweepTest, TypingAfterTabOrShiftTabReplacesTheFieldsText) {
    const TabTypingSweep sweep = SweepTabTyping(DialogsOfModule(GetParam()));
    std::printf("module %d: %d pages, %d windows inside the module window, %d dialogs, %d fields, %d keys\n",
                Table().number, sweep.pages, sweep.windows, sweep.dialogs, sweep.fields, sweep.keys);
    EXPECT_GT(sweep.windows, 0);
    EXPECT_GT(sweep.fields, 0);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, TabTypingSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         TabTypingModuleName);
