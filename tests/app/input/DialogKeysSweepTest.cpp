// The arrow keys, Enter and Esc on every page and dialog of every module (DialogKeysCheck.h): the
// arrows go round the buttons of a group and check the radio buttons they reach, never leaving
// the group; in the dialogs Enter on a push button reached by Tab does what its click does, and
// Enter after typing in a field ends no window; pages, frames and module windows swallow Enter
// and Esc even on a focused button. Pages are walked as they lie in their frame inside the main
// window against the sample data; dialogs as the layout sweep makes them, each a window of its
// own over the main window.
#include "Button.h"
#include "Comm_Chat.h"
#include "DA_CustomerInfo.h"
#include "ModuleDialogs.h"
#include "MessageBoxHook.h"
#include "ModuleTest.h"
#include "RSDA_StaffNew.h"
#include "SFXX_CounterCharge.h"
#include "SFXX_ReadingEntry.h"
#include "TestUtil.h"

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

class DialogKeysSweepTest : public ModuleTest, public ::testing::WithParamInterface<size_t> {
protected:
    DialogKeysSweepTest() : ModuleTest(Modules::All()[GetParam()].table(), Modules::All()[GetParam()].registerTable) {}
};

std::string DialogKeysModuleName(const ::testing::TestParamInfo<size_t>& info) {
    return "Module" + std::to_string(Modules::All()[info.param].table().number);
}

size_t DialogKeysModuleIndex(int number) {
    for (size_t i = 0; i < Modules::All().size(); ++i) {
        if (Modules::All()[i].table().number == number) return i;
    }
    return 0;
}

template <int Number>
class DialogKeysModuleTest : public ModuleTest {
protected:
    DialogKeysModuleTest()
        : ModuleTest(Modules::All()[DialogKeysModuleIndex(Number)].table(),
                     Modules::All()[DialogKeysModuleIndex(Number)].registerTable) {}
    // The page's window made active and the focus put on control `id`.
    static void FocusOn(Wnd& page, int id) {
        QApplication::setActiveWindow(page.GetWidget()->window());
        page.GetDlgItem(id)->SetFocus();
    }
    // A key as the window system hands it over: to the active window, for its focus.
    static void PressIn(Wnd& page, Qt::Key key) { QTest::keyClick(page.GetWidget()->window()->windowHandle(), key); }
};

using CounterKeysTest = DialogKeysModuleTest<3>;
using StaffNewKeysTest = DialogKeysModuleTest<9>;

}  // namespace

TEST_P(DialogKeysSweepTest, ArrowsGoRoundEachGroupsButtonsAndCheckItsRadioButtons) {
    const KeySweep sweep = SweepArrowKeys(DialogsOfModule(GetParam()));
    std::printf("module %d: %d pages, %d windows inside the module window, %d dialogs, %d groups, %d keys\n",
                Table().number, sweep.pages, sweep.windows, sweep.dialogs, sweep.groups, sweep.keys);
    EXPECT_GT(sweep.windows, 0);
    EXPECT_GT(sweep.keys, 0);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

TEST_P(DialogKeysSweepTest, EnterOnEachPushButtonOfEachTemplateTellsWhatItsClickTells) {
    const QList<layout::NamedTemplate> dialogs = DialogsOfModule(GetParam());
    if (dialogs.isEmpty()) GTEST_SKIP() << "another module sweeps this folder's templates";
    ASSERT_NE(OpenModule(), nullptr);
    const KeySweep sweep = SweepEnterOnButtons(dialogs);
    std::printf("module %d: %d templates, %d push buttons, %d keys\n", Table().number, sweep.dialogs, sweep.groups,
                sweep.keys);
    // The pages' and the module windows' templates are the swallow sweep's.
    EXPECT_GT(sweep.dialogs, 0);
    EXPECT_LE(sweep.dialogs, dialogs.size());
    EXPECT_GT(sweep.groups, 0);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

namespace {

// Windows whose own Enter does something (the chat sends, the customer search searches, the
// reading entry steps on); they swallow Esc as the others do.
bool TakesEnterItself(const Dialog& window) {
    return dynamic_cast<const Comm_Chat*>(&window) || dynamic_cast<const DA_CustomerInfo*>(&window) ||
           dynamic_cast<const SFXX_ReadingEntry*>(&window);
}

}  // namespace

TEST_P(DialogKeysSweepTest, PagesAndModuleWindowsSwallowEnterAndEscOnEveryPushButton) {
    const KeySweep sweep = SweepSwallowedKeys(TakesEnterItself);
    std::printf("module %d: %d pages, %d windows inside the module window, %d push buttons, %d keys\n", Table().number,
                sweep.pages, sweep.windows, sweep.groups, sweep.keys);
    EXPECT_GT(sweep.pages + sweep.windows, 0);
    EXPECT_GT(sweep.groups, 0);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

TEST_P(DialogKeysSweepTest, EnterAfterTypingInAFieldEndsNoTemplatesWindowThatEndsOnEnter) {
    const QList<layout::NamedTemplate> dialogs = DialogsOfModule(GetParam());
    if (dialogs.isEmpty()) GTEST_SKIP() << "another module sweeps this folder's templates";
    ASSERT_NE(OpenModule(), nullptr);
    const KeySweep sweep = SweepEnterOverTyping(dialogs);
    std::printf("module %d: %d templates ending on Enter, %d fields, %d keys\n", Table().number, sweep.dialogs,
                sweep.groups, sweep.keys);
    for (const QString& fault : sweep.faults) ADD_FAILURE() << fault.toStdString();
}

INSTANTIATE_TEST_SUITE_P(AllModules, DialogKeysSweepTest, ::testing::Range<size_t>(0, Modules::All().size()),
                         DialogKeysModuleName);

// At the counter, Left on the search category 户号 goes round to 身份证 and checks it: the page,
// told as by a click, asks for an ID card number and puts the focus in the field, where the
// typing lands. From each category the arrows go round the six of them.
TEST_F(CounterKeysTest, ArrowsOnTheSearchCategoriesGoRoundThemAndChangeTheCategory) {
    auto* page = ShowPage<SFXX_CounterCharge>(16034);
    ASSERT_NE(page, nullptr);
    const struct {
        int from;
        Qt::Key key;
        int to;
        const char* prompt;
    } presses[] = {
        {1065, Qt::Key_Left, 1070, "输入身份证:"}, {1070, Qt::Key_Up, 1069, "输入电话:"},
        {1069, Qt::Key_Right, 1070, "输入身份证:"}, {1070, Qt::Key_Down, 1065, "输入户号:"},
        {1065, Qt::Key_Right, 1066, "输入用户名称:"},
    };
    for (const auto& p : presses) {
        FocusOn(*page, p.from);
        PressIn(*page, p.key);
        EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(1023)) << p.key;
        EXPECT_EQ(page->GetDlgItemAs<Button>(p.to)->GetCheck(), BST_CHECKED) << p.key;
        EXPECT_EQ(page->GetDlgItem(1011)->GetWindowTextW(), QString::fromUtf8(p.prompt)) << p.key;
        int checked = 0;
        for (int id = 1065; id <= 1070; ++id) checked += page->GetDlgItemAs<Button>(id)->GetCheck() == BST_CHECKED ? 1 : 0;
        EXPECT_EQ(checked, 1);
    }
    page->SetDlgItemText(1023, QByteArray());
    for (const char digit : {'3', '3', '0'}) QTest::keyClick(page->GetWidget()->window()->windowHandle(), digit);
    EXPECT_EQ(page->GetDlgItem(1023)->GetWindowTextW(), QStringLiteral("330"));
}

// 新增管理: the two ways of adding are one group; Up on 来自历史名册 goes round to 新建 and checks
// it, never to 新增, so nothing is sent until 新增 is pressed.
TEST_F(StaffNewKeysTest, UpOnFromHistoryReachesCreateAndSendsNothing) {
    auto* page = ShowPage<RSDA_StaffNew>(RSDA_StaffNew::kFunctionId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitIdle());
    auto* fromHistory = page->GetDlgItemAs<Button>(RSDA_StaffNew::IDC_FROM_HISTORY);
    auto* create = page->GetDlgItemAs<Button>(RSDA_StaffNew::IDC_CREATE);
    ASSERT_EQ(fromHistory->GetCheck(), BST_CHECKED);
    FocusOn(*page, RSDA_StaffNew::IDC_FROM_HISTORY);
    const int mark = Mark();
    for (const auto& [key, to] : {std::pair{Qt::Key_Up, create}, std::pair{Qt::Key_Up, fromHistory},
                                  std::pair{Qt::Key_Down, create}, std::pair{Qt::Key_Right, fromHistory},
                                  std::pair{Qt::Key_Left, create}}) {
        PressIn(*page, key);
        ASSERT_EQ(Wnd::GetFocus(), to) << key;
        EXPECT_EQ(to->GetCheck(), BST_CHECKED) << key;
        EXPECT_EQ((to == create ? fromHistory : create)->GetCheck(), BST_UNCHECKED) << key;
    }
    // A space on 新建 keeps it; nothing went to the server.
    PressIn(*page, Qt::Key_Space);
    EXPECT_EQ(create->GetCheck(), BST_CHECKED);
    EXPECT_FALSE(SentSince(mark));
}

// 新增管理: with 新建 checked the group's stop is 新建, where it stands: Tab from it goes on to the
// name below it, Shift+Tab back to the history combo above it, and Tab from there to 新建 again.
TEST_F(StaffNewKeysTest, TabFromTheCheckedCreateGoesOnToTheNameNotBackUpToTheHistory) {
    auto* page = ShowPage<RSDA_StaffNew>(RSDA_StaffNew::kFunctionId);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitIdle());
    FocusOn(*page, RSDA_StaffNew::IDC_FROM_HISTORY);
    PressIn(*page, Qt::Key_Down);
    ASSERT_EQ(page->GetDlgItemAs<Button>(RSDA_StaffNew::IDC_CREATE)->GetCheck(), BST_CHECKED);
    const struct {
        Qt::Key key;
        int to;
    } presses[] = {{Qt::Key_Tab, RSDA_StaffNew::IDC_NAME},
                   {Qt::Key_Backtab, RSDA_StaffNew::IDC_CREATE},
                   {Qt::Key_Backtab, RSDA_StaffNew::IDC_HISTORY},
                   {Qt::Key_Tab, RSDA_StaffNew::IDC_CREATE}};
    for (const auto& p : presses) {
        if (p.key == Qt::Key_Backtab) {
            QTest::keyClick(page->GetWidget()->window()->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
        } else {
            PressIn(*page, p.key);
        }
        EXPECT_EQ(Wnd::GetFocus(), page->GetDlgItem(p.to)) << p.key;
    }
    EXPECT_EQ(page->GetDlgItemAs<Button>(RSDA_StaffNew::IDC_CREATE)->GetCheck(), BST_CHECKED);
}

// The reading entry turns Enter into its own step from field to field; that step comes before
// any button: Tab to 取消抄表 and Enter cancels nothing and sends nothing, and Esc neither. A
// click on it still cancels.
TEST_F(CounterKeysTest, OnTheReadingEntryEnterOnAFocusedButtonIsThePagesOwnStep) {
    auto* page = ShowPage<SFXX_ReadingEntry>(16064);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitIdle());
    MessageBoxHook boxes;
    FocusOn(*page, SFXX_ReadingEntry::IDC_OK);
    PressIn(*page, Qt::Key_Tab);
    ASSERT_EQ(Wnd::GetFocus(), page->GetDlgItem(SFXX_ReadingEntry::IDC_CANCEL_READING));
    const int enterMark = Mark();
    PressIn(*page, Qt::Key_Return);
    PressIn(*page, Qt::Key_Escape);
    EXPECT_FALSE(SentSince(enterMark));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(page->IsWindowVisible());

    const int clickMark = Mark();
    Click(*page, SFXX_ReadingEntry::IDC_CANCEL_READING);
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(SentSince(clickMark));
}
