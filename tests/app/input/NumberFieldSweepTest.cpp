// In every window of every module with a number field its data exchange checks, pages and pop-ups
// alike, a letter refused by the exchange's box leaves the keyboard with the refused field once the
// box is ended: the digits typed next land there (ModuleTest::SweepNumberFields). The pop-ups are
// the module's pop-ups with lists and those with number fields, opened as a clerk opens them.
#include "ModulePopUps.h"

#include "Perm_Period.h"
#include "Perm_PeriodAdd.h"
#include "SF_DA_ReductionEdit.h"
#include "YKBZ_Filing.h"
#include "YKBZ_Installation.h"

#include <cstdio>

namespace {

class NumberFieldSweepTest : public ModulePopUpsTest {
protected:
    // The pop-ups with number fields, each opened as a clerk opens it.
    QList<ListPopUp> NumberPopUps() {
        QList<ListPopUp> popUps;
        // 增加 on the permission periods, on the first node of the tree below its root.
        if (const int periods = PeriodPageId()) {
            popUps << ListPopUp{"period add", &Perm_PeriodAdd::kTemplate, [this, periods] {
                                    auto* page = ShowPage<Perm_Period>(periods);
                                    EXPECT_NE(page, nullptr);
                                    if (!page) return;
                                    TreeCtrl& tree = page->PermTree();
                                    HTREEITEM root = tree.GetRootItem();
                                    HTREEITEM node = root ? tree.GetChildItem(root) : nullptr;
                                    if (!node) node = root;
                                    if (!node) return;
                                    ClickTreeItem(tree, node);
                                    WaitIdle();
                                    Click(*page, 1003);
                                }};
        }
        switch (Table().number) {
        case 1:
            // 增加 on the reductions of 1001.
            popUps << ListPopUp{"archive reduction editor", &SF_DA_ReductionEdit::kTemplate, [this] {
                                    if (CWnd_SF_DA* archive = Archive(0)) {
                                        Navigate(7164);
                                        if (SF_DA_InfoPage* views = archive->WorkArea().InfoContainer().InfoPage()) {
                                            Click(*views, SF_DA_InfoPage::IDC_ADD);
                                        }
                                    }
                                }};
            break;
        case 2:
            popUps << ListPopUp{"installation step", &YKBZ_Installation::kTemplate, Step(90, 2024004, 501)};
            popUps << ListPopUp{"filing step", &YKBZ_Filing::kTemplate, Step(130, 2024005, 901)};
            break;
        default: break;
        }
        return popUps;
    }

private:
    // The first function id of the module's permission-period page, 0 without one.
    int PeriodPageId() const {
        for (const ModuleTable::Page& page : Table().pages) {
            if (page.kind == ModuleTable::Page::Kind::Period && !page.functionIds.empty()) {
                return page.functionIds.front();
            }
        }
        return 0;
    }
};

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
