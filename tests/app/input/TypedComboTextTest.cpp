// Text typed into an editable combo box that its page selects again when it erases: typed, the
// page repainted beneath the box, then sent. Every page of every module whose look names an
// editable combo takes part; the table below says how each page sends the box's text.
#include "ComboBox.h"
#include "DevServer.h"
#include "Doc_Struct.h"
#include "Gbk.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "Modules.h"
#include "WX_OrderDispatch.h"
#include "WX_StepPage.h"
#include "WX_TrackPlan.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testutil::Gbk;

class TypedComboTextTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    TypedComboTextTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}

    // How a page sends the text of its editable combo: what is done on the page first, the
    // button, the request and its parameter (from 1) with what it carries for the typed text.
    // A page whose box's text goes nowhere has no button and says why.
    struct ComboUse {
        int functionId;
        int comboId;
        const char* use;
        std::function<void(ModulePage&)> prepare;
        int button = 0;
        uint32_t code = 0;
        int param = 0;
        std::function<QString(const QString& typed)> carried;
    };

    std::vector<ComboUse> ComboUses() {
        return {
            {WX_TrackPlan::kFunctionId, WX_TrackPlan::IDC_KIND, "the task kind, typed or chosen",
             [this](ModulePage& page) { Type(page, WX_TrackPlan::IDC_CUSTOMER, "1001"); }, WX_TrackPlan::IDC_CREATE,
             WX_TrackPlan::MSG_CREATE_TASK, 2, [](const QString& typed) { return "'" + QString(typed).replace("'", "''") + "'"; }},
            // Only an item chosen in the list names a member of staff: typed text sends -1.
            {WX_OrderDispatch::kFunctionId, WX_OrderDispatch::IDC_STAFF, "the member of staff, chosen from the list",
             [this](ModulePage& page) {
                 Click(page, WX_StepPage::IDC_QUERY);
                 ASSERT_TRUE(WaitIdle());
                 ClickRow(static_cast<WX_StepPage&>(page).StepList(), 0);
                 ASSERT_TRUE(WaitIdle());
             },
             WX_OrderDispatch::IDC_DISPATCH, WX_OrderDispatch::MSG_DISPATCH, 4, [](const QString&) { return QStringLiteral("-1"); }},
            {Doc_Struct::kFunctionId, Doc_Struct::IDC_NODE, "shows the chosen folder; no request carries it", nullptr},
        };
    }
};

std::string TypedComboModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

}  // namespace

TEST_P(TypedComboTextTest, TypedTextSurvivesThePagesRepaintAndIsWhatGoesOut) {
    const QList<PageCombo> found = EditableReselectedCombos();
    const std::vector<ComboUse> uses = ComboUses();
    // The table holds exactly the module's pages that have such a box.
    for (const ComboUse& use : uses) {
        const bool inModule = std::any_of(Table().pages.begin(), Table().pages.end(), [&](const ModuleTable::Page& p) {
            return p.kind != ModuleTable::Page::Kind::Reserved && !p.functionIds.empty() &&
                   p.functionIds.front() == use.functionId;
        });
        const bool seen = std::any_of(found.begin(), found.end(), [&](const PageCombo& c) {
            return c.functionId == use.functionId && c.comboId == use.comboId;
        });
        EXPECT_EQ(seen, inModule) << "page " << use.functionId << ", combo " << use.comboId;
    }
    MessageBoxHook boxes;
    const QString typedTexts[] = {QStringLiteral("Zhou"), QStringLiteral("周 o'k")};
    for (const PageCombo& c : found) {
        SCOPED_TRACE(testing::Message() << "page " << c.functionId << ", combo " << c.comboId);
        const auto use = std::find_if(uses.begin(), uses.end(), [&](const ComboUse& u) {
            return u.functionId == c.functionId && u.comboId == c.comboId;
        });
        ASSERT_NE(use, uses.end()) << "a page with an editable combo it selects again is missing from the table";
        // Typed with nothing chosen, and over an item chosen before.
        for (const bool chosenFirst : {false, true}) {
            for (const QString& typed : typedTexts) {
                SCOPED_TRACE(testing::Message() << (chosenFirst ? "over a choice: " : "") << typed.toStdString());
                Navigate(c.functionId);
                auto* page = Module()->Frame().PageForFunction(c.functionId);
                ASSERT_NE(page, nullptr);
                if (use->prepare) use->prepare(*page);
                auto* combo = page->GetDlgItemAs<ComboBox>(c.comboId);
                ASSERT_NE(combo, nullptr);
                if (chosenFirst && combo->GetCount() == 0) continue;
                if (chosenFirst) Choose(*combo, 0);
                else combo->SetCurSel(-1);
                Type(*page, c.comboId, typed);
                ASSERT_EQ(combo->GetWindowTextW(), typed);
                // The edit field repaints with the page beneath it, as at every keystroke.
                QLineEdit* line = combo->QtCombo()->lineEdit();
                line->repaint();
                page->GetWidget()->repaint();
                QApplication::processEvents();
                EXPECT_EQ(combo->GetWindowTextW(), typed) << use->use;
                EXPECT_EQ(combo->GetCurSel(), -1) << "typed text stands for no item";
                if (!use->button) continue;
                const int mark = Mark();
                Click(*page, use->button);
                ASSERT_TRUE(WaitIdle());
                const QList<ParsedRequest> sent = RequestsSince(mark, use->code);
                ASSERT_EQ(sent.size(), 1);
                EXPECT_EQ(sent[0].Param(use->param), use->carried(typed)) << use->use;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllModules, TypedComboTextTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         TypedComboModuleName);
