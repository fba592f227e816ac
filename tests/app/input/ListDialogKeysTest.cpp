// Enter and Esc in the pop-up dialogs that hold a list or grid, pressed with the list focused:
// the dialog does what it does with them anywhere else (Esc cancels, Enter runs its default
// button or OK command), or swallows them where the dialog is made to. The keys come after a
// key typed into the list and, in a grid, after a cell edited, each from the same place, as the
// window system hands them over. The modal dialogs run in DoModal; the modeless ones (the
// new-connection steps, editors and settings, the customer archive's editors) float over the
// main window, where ending only hides them.
#include "DXPT_SmsImport.h"
#include "Doc_Right.h"
#include "Gbk.h"
#include "GridListCtrl.h"
#include "ListView.h"
#include "ListCtrl.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "Modules.h"
#include "Perm_StaffPick.h"
#include "RSDA_AssessReg.h"
#include "RSDA_FilterDlg.h"
#include "RSDA_RelatedList.h"
#include "RSDA_SalaryAdjust.h"
#include "RSDA_SalaryStd.h"
#include "RSDA_SalaryStdEdit.h"
#include "SF_DA_BatchEdit.h"
#include "SF_DA_WaterTypeEdit.h"
#include "WndActivation.h"
#include "YKBZ_Charge.h"
#include "YKBZ_FinalAccounts.h"
#include "YKBZ_MaterialEdit.h"
#include "YKBZ_MaterialKindSet.h"
#include "YKBZ_MaterialSpecSet.h"
#include "YKBZ_StaffSet.h"
#include "YKBZ_Survey.h"
#include "YKBZ_WaterTypeEdit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using testutil::Gbk;

constexpr int kListKeysNotEnded = -5;  // what DoModal gives when neither key ends the dialog

class ListDialogKeysTest : public ModuleTest {
protected:
    ListDialogKeysTest() : ModuleTest(Modules::All().front().table(), Modules::All().front().registerTable) {}
};

// A digit typed into the first editable cell of the grid's first row (a row put in when it has
// none), and the editor closed by a click on the row; false when no column takes an edit box.
template <class Press>
bool EditAGridCell(GridListCtrl& grid, const Press& press) {
    if (grid.GetItemCount() == 0) grid.InsertItem(0, QByteArray());
    int column = -1;
    for (int c = 1; c < grid.GetColumnCount() && column < 0; ++c) {
        if (grid.m_locked[size_t(c)] <= 0 && grid.m_useCombo[size_t(c)] == 0) column = c;
    }
    if (column < 0) return false;
    ListView* view = grid.View();
    view->Sync();
    Rect cell;
    if (!grid.GetSubItemRect(0, column, LVIR_LABEL, cell)) return false;
    const QPoint at = QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2) - view->AreaOffset();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    if (grid.GetEditingRow() != 0) return false;
    press(Qt::Key_9);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    return grid.GetEditingRow() < 0 && grid.GetItemText(0, column) == "9";
}

// The lists and grids the dialog holds, in creation order.
std::vector<ListCtrl*> ListsOf(Wnd& dialog) {
    std::vector<ListCtrl*> lists;
    for (Wnd* child : dialog.Children()) {
        if (auto* list = dynamic_cast<ListCtrl*>(child)) lists.push_back(list);
    }
    return lists;
}

}  // namespace

TEST_F(ListDialogKeysTest, EnterAndEscWithTheListFocusedDoWhatTheDialogDoesWithThem) {
    const struct {
        const char* name;
        std::function<std::unique_ptr<Dialog>()> make;
        int enter;
        int esc;
    } dialogs[] = {
        {"phone-list import",
         [] {
             auto d = std::make_unique<DXPT_SmsImport>();
             d->m_readOnOpen = 0;
             d->m_title = Gbk("EXCEL文件导入");
             return d;
         },
         IDOK, IDCANCEL},
        {"staff filter", [] { return std::make_unique<RSDA_FilterDlg>(); }, IDOK, IDCANCEL},
        {"salary standard items", [] { return std::make_unique<RSDA_SalaryStdEdit>(); }, IDOK, IDCANCEL},
        // OK with nobody chosen ends it as a cancel.
        {"staff pick", [] { return std::make_unique<Perm_StaffPick>(); }, IDCANCEL, IDCANCEL},
        // Its default button is 取消.
        {"document rights", [] { return std::make_unique<Doc_Right>(); }, IDCANCEL, IDCANCEL},
        {"salary adjustment register", [] { return std::make_unique<RSDA_SalaryAdjust>(); }, IDOK, IDCANCEL},
        {"assessment register", [] { return std::make_unique<RSDA_AssessReg>(); }, IDOK, IDCANCEL},
        // These two keep both keys to themselves.
        {"staff history list", [] { return std::make_unique<RSDA_RelatedList>(); }, kListKeysNotEnded, kListKeysNotEnded},
        {"salary standards", [] { return std::make_unique<RSDA_SalaryStd>(); }, kListKeysNotEnded, kListKeysNotEnded},
    };
    MessageBoxHook boxes;
    int presses = 0;
    int edited = 0;
    for (const auto& entry : dialogs) {
        // Each list of the dialog in turn.
        size_t count = 0;
        for (size_t index = 0; index == 0 || index < count; ++index) {
            for (const auto& keyAndEnd : {std::pair{Qt::Key_Return, entry.enter}, std::pair{Qt::Key_Escape, entry.esc}}) {
                // Named copies: the open hook captures them, and clang 14 does not capture structured bindings.
                const Qt::Key key = keyAndEnd.first;
                const int expected = keyAndEnd.second;
                SCOPED_TRACE(testing::Message() << entry.name << ", list " << index << ", key " << key);
                std::unique_ptr<Dialog> dialog = entry.make();
                bool opened = false;
                Dialog::ScopedOpenHook hook([&](Dialog& shown) {
                    if (&shown != dialog.get() || opened) {
                        shown.EndDialog(IDCANCEL);  // a pop-up of the dialog's own
                        return;
                    }
                    opened = true;
                    const std::vector<ListCtrl*> held = ListsOf(shown);
                    count = held.size();
                    ASSERT_GT(count, index) << "no list";
                    ListCtrl* list = held[index];
                    shown.EndDialog(kListKeysNotEnded);
                    const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
                    testutil::FocusIn(list);
                    ASSERT_EQ(Wnd::GetFocus(), list);
                    press(Qt::Key_Z);  // a search in the list, nothing found
                    // In a grid a cell is edited first: its editor is a child of the grid.
                    if (auto* grid = dynamic_cast<GridListCtrl*>(list); grid && EditAGridCell(*grid, press)) ++edited;
                    ASSERT_EQ(Wnd::GetFocus(), list);
                    press(key);
                    ++presses;
                });
                EXPECT_EQ(dialog->DoModal(), expected);
                EXPECT_TRUE(opened);
                ASSERT_TRUE(WaitIdle());
            }
        }
    }
    EXPECT_GT(edited, 0) << "no grid had a cell to edit";
    RecordProperty("keys pressed", presses);
    RecordProperty("grid cells edited", edited);
}

TEST_F(ListDialogKeysTest, EnterAndEscWithTheListFocusedDoWhatTheModelessDialogDoesWithThem) {
    // What the keys do: end the dialog (hidden, Enter as OK, Esc as cancel) or nothing at all;
    // Enter after a typed grid cell ends nothing.
    enum class Keys { kEnd, kKeep };
    const struct {
        const char* name;
        std::function<std::unique_ptr<Dialog>()> make;
        Keys keys;
    } dialogs[] = {
        // The step dialogs: Enter ends as OK and Esc as cancel, pressing no button.
        {"survey step", [] { return std::make_unique<YKBZ_Survey>(); }, Keys::kEnd},
        {"budget charge step", [] { return std::make_unique<YKBZ_Charge>(YKBZ_Charge::kBudgetCharge); }, Keys::kEnd},
        {"final-accounts charge step", [] { return std::make_unique<YKBZ_Charge>(YKBZ_Charge::kFinalCharge); }, Keys::kEnd},
        {"final-accounts step", [] { return std::make_unique<YKBZ_FinalAccounts>(); }, Keys::kEnd},
        // The step's editors and the module's settings keep the dialog's own keys.
        {"budget editor", [] { return std::make_unique<YKBZ_MaterialEdit>(YKBZ_MaterialEdit::kBudget); }, Keys::kEnd},
        {"final-accounts editor",
         [] { return std::make_unique<YKBZ_MaterialEdit>(YKBZ_MaterialEdit::kFinalAccounts); }, Keys::kEnd},
        {"water-use split editor", [] { return std::make_unique<YKBZ_WaterTypeEdit>(); }, Keys::kEnd},
        {"surveyor settings", [] { return std::make_unique<YKBZ_StaffSet>(YKBZ_StaffSet::kSurveyorSet); }, Keys::kEnd},
        {"constructor settings", [] { return std::make_unique<YKBZ_StaffSet>(YKBZ_StaffSet::kConstructorSet); }, Keys::kEnd},
        {"material category settings", [] { return std::make_unique<YKBZ_MaterialKindSet>(); }, Keys::kEnd},
        {"material size settings", [] { return std::make_unique<YKBZ_MaterialSpecSet>(); }, Keys::kEnd},
        // The customer archive's editors swallow both keys.
        {"archive water-use editor", [] { return std::make_unique<SF_DA_WaterTypeEdit>(); }, Keys::kKeep},
        {"archive batch editor", [] { return std::make_unique<SF_DA_BatchEdit>(); }, Keys::kKeep},
    };
    MessageBoxHook boxes;
    Dialog::ScopedOpenHook modal([](Dialog& shown) { shown.EndDialog(IDCANCEL); });  // a pop-up of the dialog's own
    int presses = 0;
    int edited = 0;
    for (const auto& entry : dialogs) {
        size_t count = 0;
        for (size_t index = 0; index == 0 || index < count; ++index) {
            for (const auto& [key, ended] : {std::pair{Qt::Key_Return, IDOK}, std::pair{Qt::Key_Escape, IDCANCEL}}) {
                SCOPED_TRACE(testing::Message() << entry.name << ", list " << index << ", key " << key);
                std::unique_ptr<Dialog> dialog = entry.make();
                ASSERT_TRUE(dialog->Create(&client.MainWnd()));
                dialog->ShowWindow(SW_SHOW);
                ASSERT_TRUE(WaitIdle());  // what it loads on opening
                ASSERT_TRUE(dialog->IsWindowVisible()) << "ended while opening";
                dialog->EndDialog(kListKeysNotEnded);  // what stays unless a key ends it
                testutil::ShowActive(*dialog);
                const std::vector<ListCtrl*> held = ListsOf(*dialog);
                count = held.size();
                ASSERT_GT(count, index) << "no list";
                ListCtrl* list = held[index];
                const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
                testutil::FocusIn(list);
                ASSERT_EQ(Wnd::GetFocus(), list);
                press(Qt::Key_Z);
                // A typed cell is unsaved input, which Enter never throws away.
                bool typed = false;
                if (auto* grid = dynamic_cast<GridListCtrl*>(list); grid && EditAGridCell(*grid, press)) {
                    ++edited;
                    typed = true;
                }
                ASSERT_TRUE(dialog->IsWindowVisible());
                ASSERT_EQ(Wnd::GetFocus(), list);
                const int before = Mark();
                press(key);
                if (entry.keys == Keys::kEnd && !(typed && key == Qt::Key_Return)) {
                    EXPECT_FALSE(dialog->IsWindowVisible());
                    EXPECT_EQ(dialog->GetResult(), ended);
                } else {
                    EXPECT_TRUE(dialog->IsWindowVisible());
                    EXPECT_EQ(dialog->GetResult(), kListKeysNotEnded);
                }
                EXPECT_FALSE(SentSince(before)) << "a key pressed a button";
                ++presses;
            }
        }
    }
    EXPECT_GT(edited, 0) << "no grid had a cell to edit";
    RecordProperty("keys pressed", presses);
    RecordProperty("grid cells edited", edited);
}
