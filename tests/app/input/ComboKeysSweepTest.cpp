// Every drop-down combo box of every page and dialog of every module driven from the keyboard as a
// clerk drives it: F4 and Alt+Down open the list, Down moves its highlight, Esc closes it with the
// entry chosen before, and Tab closes it with the highlighted entry chosen, as a pick chooses it.
#include "ModuleDialogs.h"
#include "ModuleTest.h"
#include "Modules.h"

#include <QPair>
#include <QSet>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using ComboKey = QPair<int, int>;  // template id, combo id

class ComboKeysSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    ComboKeysSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string ComboKeysModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(ComboKeysSweepTest, TheOpenListKeepsTheHighlightOnTabAndTheOldEntryOnEsc) {
    const ComboKeysSweep sweep = SweepComboKeys(DialogsOfModule(GetParam()));
    QSet<ComboKey> swept;
    int filled = 0;
    for (const SeenCombo& seen : sweep.combos) {
        SCOPED_TRACE(seen.window.toStdString() + ", combo " + std::to_string(seen.id));
        swept << ComboKey{seen.templateId, seen.id};
        filled += seen.filled ? 1 : 0;
        EXPECT_TRUE(seen.openedByF4) << "F4 opens no list";
        EXPECT_TRUE(seen.openedByAltDown) << "Alt+Down opens no list";
        if (!seen.openedByF4 || !seen.openedByAltDown) continue;
        // The list opens on the chosen entry (with none, on none or the first) and Down moves on
        // from there, staying on the last.
        if (seen.before >= 0) {
            EXPECT_EQ(seen.highlightedOnOpen, seen.before);
        } else {
            EXPECT_LE(seen.highlightedOnOpen, 0);
        }
        EXPECT_EQ(seen.highlighted, std::min(seen.highlightedOnOpen + 1, seen.count - 1));

        EXPECT_TRUE(seen.closedByEsc);
        EXPECT_TRUE(seen.windowKeptByEsc) << "Esc in the list closes only the list";
        EXPECT_EQ(seen.afterEsc, seen.before) << "Esc keeps the entry chosen before";
        EXPECT_TRUE(seen.changesByEsc.isEmpty());

        EXPECT_EQ(seen.highlightedAgain, seen.highlighted);
        EXPECT_TRUE(seen.closedByTab);
        EXPECT_TRUE(seen.windowKeptByTab);
        EXPECT_EQ(seen.afterTab, seen.highlightedAgain) << "Tab keeps the highlighted entry";
        const QList<int> changed = seen.highlightedAgain == seen.before ? QList<int>{} : QList<int>{seen.highlightedAgain};
        EXPECT_EQ(seen.changesByTab, changed) << "one selection change, when the entry differs";
        EXPECT_EQ(seen.picksByTab, QList<int>{seen.highlightedAgain}) << "chosen as a pick chooses it";
    }
    // Every drop-down combo the swept templates define was found.
    for (const DialogTemplate* tpl : sweep.templates) {
        for (const DlgItemTemplate& item : tpl->items) {
            if (item.kind != CtlKind::ComboBox || (item.style & CBS_TYPEMASK) == CBS_SIMPLE) continue;
            EXPECT_TRUE(swept.contains(ComboKey{tpl->id, item.id}))
                << "template " << tpl->id << ", combo " << item.id << ": not found on its window";
        }
    }
    std::printf("module %d: %d drop-down combos driven (%d filled for it), %d dialogs\n", Table().number,
                int(sweep.combos.size()), filled, sweep.dialogs);
}

INSTANTIATE_TEST_SUITE_P(AllModules, ComboKeysSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         ComboKeysModuleName);
