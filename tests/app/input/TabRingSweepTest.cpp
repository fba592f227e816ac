// Tab and Shift+Tab on every page and dialog of every module: the focus goes round the window's
// own tab stops, in order and back, and never leaves them (TabRingCheck.h). Pages are walked as
// they lie in their frame inside the main window against the sample data; dialogs as the layout
// sweep makes them, each a window of its own over the main window.
#include "Button.h"
#include "ModuleDialogs.h"
#include "ModuleTest.h"
#include "SFXX_CounterCharge.h"
#include "TabRingCheck.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class TabRingSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    TabRingSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string TabRingModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

size_t TabRingModuleIndex(int number) {
    for (size_t i = 0; i < Modules::All().size(); ++i) {
        if (Modules::All()[i].table().number == number) return i;
    }
    return 0;
}

class CounterTabTest : public ModuleTest {
protected:
    CounterTabTest()
        : ModuleTest(Modules::All()[TabRingModuleIndex(3)].table(), Modules::All()[TabRingModuleIndex(3)].registerTable) {}
};

}  // namespace

TEST_P(TabRingSweepTest, TabAndShiftTabGoRoundEachWindowsOwnStops) {
    const TabRingSweep sweep = SweepTabRing(DialogsOfModule(GetParam()));
    std::printf("module %d: %d pages, %d windows inside the module window, %d dialogs, %d tab stops, %d keys\n",
                Table().number, sweep.pages, sweep.windows, sweep.dialogs, sweep.stops, sweep.keys);
    bool listsPages = false;
    for (const ModuleTable::Page& page : Table().pages) listsPages = listsPages || page.kind != ModuleTable::Page::Kind::Reserved;
    // A module whose work area is a frame of its own lists no pages in its table.
    EXPECT_EQ(sweep.pages > 0, listsPages);
    EXPECT_GT(sweep.windows, 0);
    EXPECT_GT(sweep.keys, 0);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, TabRingSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         TabRingModuleName);

// At the counter, the search category and 模糊查询 are reached from the keyboard, before and after
// the rest of the page, and what is typed after the Tabs lands in the customer field.
TEST_F(CounterTabTest, TheSearchCategoriesAreInTheRingAndTypedTextLandsInTheField) {
    auto* page = ShowPage<SFXX_CounterCharge>(16034);
    ASSERT_NE(page, nullptr);
    const QList<Wnd*> stops = tabring::TabStops(*page);
    ASSERT_GE(stops.size(), 4);
    ASSERT_EQ(stops.front(), page->GetDlgItem(1065)) << "户号 is checked: the group's stop";
    QWidget* window = page->GetWidget()->window();
    QApplication::setActiveWindow(window);
    const auto press = [window](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window->windowHandle(), key, modifiers);
    };
    // From the customer field back to 模糊查询, to the category, and round to the page's last stop.
    page->GetDlgItem(1023)->SetFocus();
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1059));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1065));
    press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Wnd::GetFocus(), stops.back());
    // And on again from the last stop: the category, 模糊查询 (the space bar ticks it), the field.
    press(Qt::Key_Tab);
    EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1065));
    press(Qt::Key_Tab);
    ASSERT_EQ(Wnd::GetFocus(), page->GetDlgItem(1059));
    press(Qt::Key_Space);
    EXPECT_EQ(page->GetDlgItemAs<Button>(1059)->GetCheck(), BST_CHECKED);
    press(Qt::Key_Tab);
    ASSERT_EQ(Wnd::GetFocus(), page->GetDlgItem(1023));
    for (const char digit : {'1', '0', '0', '1'}) QTest::keyClick(window->windowHandle(), digit);
    EXPECT_EQ(page->GetDlgItem(1023)->GetWindowTextW(), QStringLiteral("1001"));
}
