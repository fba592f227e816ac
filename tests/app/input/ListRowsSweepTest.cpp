// On every page of every module, a key that moves a list's highlight chooses the row as a click on
// it does, so that an action takes the row the clerk sees chosen: the same requests, boxes and
// page afterwards as a click on that row (ModuleTest::SweepListRows).
#include "ModuleTest.h"
#include "Modules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class ListRowsSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    ListRowsSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string ListRowsModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(ListRowsSweepTest, DownChoosesTheRowAsAClickOnItDoes) {
    const ListRowSweep sweep = SweepListRows();
    std::printf("module %d: %d pages, %d lists swept, %d lists chosen only by a click\n", Table().number, sweep.pages,
                sweep.lists, sweep.clickOnly);
    EXPECT_EQ(sweep.pages, ListedPageIds().size());
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, ListRowsSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ListRowsModuleName);
