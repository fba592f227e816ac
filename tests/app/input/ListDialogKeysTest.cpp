// Enter and Esc in the pop-up dialogs that hold a list or grid, pressed with the list focused:
// the dialog does what it does with them anywhere else (Esc cancels, Enter runs its default
// button or OK command), or swallows them where the dialog is made to. The keys come after keys typed into the list,
// and from the same place, as the window system hands them over.
#include "DXPT_SmsImport.h"
#include "Doc_Right.h"
#include "Gbk.h"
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
    for (const auto& entry : dialogs) {
        for (const auto& [key, expected] : {std::pair{Qt::Key_Return, entry.enter}, std::pair{Qt::Key_Escape, entry.esc}}) {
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
                ASSERT_EQ(Wnd::GetFocus(), list);
                press(key);
            });
            EXPECT_EQ(dialog->DoModal(), expected);
            EXPECT_TRUE(opened);
            ASSERT_TRUE(WaitIdle());
        }
    }
}
