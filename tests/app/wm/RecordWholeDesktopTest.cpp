// A form after the server's answer, on a real desktop with the desktop's own keys and clicks: a
// new application the server kept is stored once, a code table shown again shows an empty record,
// and a refused code-table save leaves a record that saves.
#include "DesktopFixture.h"
#include "CWnd_RSDA.h"
#include "CWnd_YKBZ.h"
#include "ListView.h"
#include "MessageBoxHook.h"
#include "ModuleRegistry.h"
#include "RSDA_BaseCodes1.h"
#include "RSDA_BaseCodes2.h"
#include "RSDA_SalarySet.h"
#include "YKBZ_ApplicationForm.h"

#include <optional>
#include <string>

namespace {

using desktop_test::kDesktopReturnKey;
using desktop_test::WindowManagerTest;
using testutil::WaitUntil;

class DesktopRecordTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        if (HasFatalFailure()) return;
        ModuleWnd::Register(CWnd_RSDA::Table());
    }
    void TearDown() override {
        ModuleRegistry::Unregister(CWnd_RSDA::Table().number);
        WindowManagerTest::TearDown();
    }
    // The code-table page of node `functionId`, shown in the active main window.
    CodeTablePage* ShowCodes(int functionId) {
        if (!WaitUntil([&] { return Active(Main()); }, 10000) || !OpenModule(CWnd_RSDA::Table().number)) return nullptr;
        Navigate(functionId);
        auto* page = dynamic_cast<CodeTablePage*>(Module()->Frame().PageForFunction(functionId));
        if (page && !WaitUntil([&] { return page->GetWidget()->isVisible(); }, 5000)) return nullptr;
        return page;
    }
    // A click on row `row` of `list` through the desktop.
    bool ClickListRow(ListCtrl& list, int row) {
        ListView* view = list.View();
        if (!view) return false;
        view->Sync();
        Rect r;
        if (!list.GetSubItemRect(row, 1, LVIR_LABEL, r)) return false;
        const QPoint cell = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2) - view->AreaOffset();
        return ClickOn(view->viewport(), cell) && WaitUntil([&] { return list.GetNextItem(-1, LVNI_SELECTED) == row; }, 5000);
    }
    // Waits until a request `code` came since `mark` and the client is idle; its last one.
    std::optional<ParsedRequest> Sent(int mark, uint32_t code) {
        if (!client.Server().WaitForRequest(code, 10000, mark).has_value() || !WaitIdle()) return {};
        return RequestsSince(mark, code).last();
    }
    static std::string Text(Wnd& window, int id) { return window.GetDlgItem(id)->GetWindowTextW().toStdString(); }
    static bool Ticked(Wnd& window, int id) { return window.GetDlgItemAs<Button>(id)->GetCheck() == BST_CHECKED; }

    MessageBoxHook boxes;
};

}  // namespace

// 业务受理: a misspelt name saved, then corrected: the server holds one application. The kept form
// has ended and the list came again; a click where 保 存 stood and Return store nothing more.
TEST_F(DesktopRecordTest, ANewApplicationKeptByTheServerIsStoredOnce) {
    using F = YKBZ_ApplicationForm;
    ASSERT_TRUE(WaitUntil([&] { return Active(Main()); }, 10000));
    ASSERT_NE(Open(), nullptr);
    Navigate(8524);
    ASSERT_TRUE(WaitIdle());
    const int start = Mark();
    ASSERT_TRUE(Press(*Ykbz(), CWnd_YKBZ::IDC_NEW_APPLICATION));
    ASSERT_TRUE(WaitUntil([&] { return Form() && Managed(Form()->GetWidget()) && Active(Form()->GetWidget()); }, 10000))
        << "the form did not open";
    YKBZ_ApplicationForm* form = Form();
    const QPointer<QWidget> formWidget = form->GetWidget();
    const unsigned long formWindow = static_cast<unsigned long>(formWidget->winId());
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(TypeInto(*form, F::IDC_USER_NAME, "wnag"));
    ASSERT_TRUE(TypeInto(*form, F::IDC_PEOPLE, "3"));
    const QPoint saveAt = form->GetDlgItem(F::IDC_SAVE)->GetWidget()->mapToGlobal(
        form->GetDlgItem(F::IDC_SAVE)->GetWidget()->rect().center());
    int mark = Mark();
    ASSERT_TRUE(Press(*form, F::IDC_SAVE));
    const std::optional<ParsedRequest> saved = Sent(mark, F::MSG_SAVE_FORM);
    ASSERT_TRUE(saved.has_value()) << "保 存 sent nothing";
    EXPECT_EQ(saved->params.value(0).toStdString(), "-1");
    EXPECT_EQ(saved->params.value(17).toStdString(), "1");
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text().toStdString(), "  保存成功!");
    EXPECT_FALSE(RequestsSince(mark, 8524).isEmpty()) << "the list was not asked again";
    // Gone from the desktop, not only hidden by the program: the window manager has let it go with
    // its frame, so that the click below lands on what lies under it.
    ASSERT_TRUE(WaitUntil([&] { return (!formWidget || !Managed(formWidget)) && !probe.StackingOrder().contains(formWindow); }, 10000))
        << "the kept form stays on the desktop";
    // The clerk goes to correct the name: where 保 存 stood, and Return; both reach the program,
    // and what they send has gone before the server's probe.
    mark = Mark();
    ASSERT_TRUE(ClickReaching(nullptr, saveAt));
    ASSERT_TRUE(KeyReaching(kDesktopReturnKey));
    SentSince(mark);
    EXPECT_TRUE(RequestsSince(mark, F::MSG_SAVE_FORM).isEmpty());
    EXPECT_TRUE(RequestsSince(mark, F::MSG_SUBMIT_FORM).isEmpty());
    EXPECT_EQ(RequestsSince(start, F::MSG_SAVE_FORM).size(), 1) << "the server stored a second application";
}

// 基本设置1: 合同工 clicked, 39 and abc typed, 基本设置2 and back: the identity record is empty,
// and 保存身份 sends nothing.
TEST_F(DesktopRecordTest, BaseCodes1ShownAgainShowsAnEmptyRecord) {
    CodeTablePage* page = ShowCodes(RSDA_BaseCodes1::kFunctionId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(ClickListRow(page->List(0), 2));
    ASSERT_TRUE(WaitUntil([&] { return Text(*page, 1002) == "合同工"; }, 5000)) << Text(*page, 1002);
    ASSERT_TRUE(TypeInto(*page, 1001, "39"));
    ASSERT_TRUE(TypeInto(*page, 1002, "abc"));
    Navigate(RSDA_BaseCodes2::kFunctionId);
    Navigate(RSDA_BaseCodes1::kFunctionId);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(WaitUntil([&] { return page->GetWidget()->isVisible(); }, 5000));
    for (int id : {1001, 1002, 1015}) EXPECT_EQ(Text(*page, id), "") << id;
    EXPECT_FALSE(Ticked(*page, 1022));
    const int mark = Mark();
    ASSERT_TRUE(Press(*page, 1003));
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(RequestsSince(mark, 61864).isEmpty());
}

// 薪酬设置: 岗位工资 with a new amount and without a name is refused; the record stays whole, and
// with a name typed it saves as it stands.
TEST_F(DesktopRecordTest, ARefusedSalarySaveLeavesARecordThatSaves) {
    constexpr int kId = 1016, kComponent = 1017, kName = 1018, kValid = 1059, kSave = 1004;
    constexpr int kAmount = RSDA_SalarySet::IDC_ITEM_AMOUNT;
    CodeTablePage* page = ShowCodes(RSDA_SalarySet::kFunctionId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitIdle());
    ASSERT_TRUE(ClickListRow(page->List(RSDA_SalarySet::kItems), 0));
    ASSERT_TRUE(WaitUntil([&] { return Text(*page, kId) == "11"; }, 5000)) << Text(*page, kId);
    ASSERT_TRUE(TypeInto(*page, kName, ""));
    ASSERT_TRUE(TypeInto(*page, kAmount, "99999150.00"));
    int mark = Mark();
    ASSERT_TRUE(Press(*page, kSave));
    ASSERT_TRUE(Sent(mark, 62564).has_value()) << "保存薪酬 sent nothing";
    ASSERT_GE(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text().toStdString(), "  薪酬名称不能为空!");
    EXPECT_EQ(Text(*page, kId), "11");
    EXPECT_EQ(Text(*page, kComponent), "1");
    EXPECT_EQ(Text(*page, kName), "");
    EXPECT_EQ(Text(*page, kAmount), "99999150.00");
    EXPECT_TRUE(Ticked(*page, kValid));

    ASSERT_TRUE(TypeInto(*page, kName, "gang"));
    mark = Mark();
    ASSERT_TRUE(Press(*page, kSave));
    const std::optional<ParsedRequest> saved = Sent(mark, 62564);
    ASSERT_TRUE(saved.has_value()) << "the mended record sent nothing";
    QStringList params;
    for (const QByteArray& p : saved->params) params << QString::fromLatin1(p);
    EXPECT_EQ(params, (QStringList{"11", "1", "'gang'", "99999150.00", "1", "''", "10001", "1"}));
    EXPECT_EQ(boxes.Last().Text().toStdString(), "  保存成功!");
}
