// Enter and Esc in the pop-up dialogs that hold a list or grid, pressed with the list focused:
// the dialog does what it does with them anywhere else (Esc cancels, Enter runs its default
// button or OK command), or swallows them where the dialog is made to. The keys come after a
// key typed into the list and, in a grid, after a cell edited, each from the same place, as the
// window system hands them over.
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
#include "WndActivation.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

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

// The first list or grid the dialog holds.
ListCtrl* FirstListOf(Wnd& dialog) {
    for (Wnd* child : dialog.Children()) {
        if (auto* list = dynamic_cast<ListCtrl*>(child)) return list;
    }
    return nullptr;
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
    int edited = 0;
    for (const auto& entry : dialogs) {
        for (const auto& keyAndEnd : {std::pair{Qt::Key_Return, entry.enter}, std::pair{Qt::Key_Escape, entry.esc}}) {
            // Named copies: the open hook captures them, and clang 14 does not capture structured bindings.
            const Qt::Key key = keyAndEnd.first;
            const int expected = keyAndEnd.second;
            SCOPED_TRACE(testing::Message() << entry.name << ", key " << key);
            std::unique_ptr<Dialog> dialog = entry.make();
            bool opened = false;
            Dialog::ScopedOpenHook hook([&](Dialog& shown) {
                if (&shown != dialog.get() || opened) {
                    shown.EndDialog(IDCANCEL);  // a pop-up of the dialog's own
                    return;
                }
                opened = true;
                ListCtrl* list = FirstListOf(shown);
                ASSERT_NE(list, nullptr) << "no list";
                shown.EndDialog(kListKeysNotEnded);
                const auto press = [](Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); };
                testutil::FocusIn(list);
                ASSERT_EQ(Wnd::GetFocus(), list);
                press(Qt::Key_Z);  // a search in the list, nothing found
                // In a grid a cell is edited first: its editor is a child of the grid.
                if (auto* grid = dynamic_cast<GridListCtrl*>(list); grid && EditAGridCell(*grid, press)) ++edited;
                ASSERT_EQ(Wnd::GetFocus(), list);
                press(key);
            });
            EXPECT_EQ(dialog->DoModal(), expected);
            EXPECT_TRUE(opened);
            ASSERT_TRUE(WaitIdle());
        }
    }
    EXPECT_GT(edited, 0) << "no grid had a cell to edit";
    RecordProperty("grid cells edited", edited);
}
