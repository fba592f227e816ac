// The HR module's table at work: module 9 from the launcher, which page each function id shows
// and refreshes, the permission pages with the module's codes and sample rows, the ids that show
// nothing, the minimum page width, the module web page and the creation-error numbers.
#include "HrFixture.h"

#include "Button.h"
#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "Dialog.h"
#include "PermPageKit.h"
#include "Perm_Period.h"
#include "Perm_PeriodAdd.h"
#include "Perm_RoleAssign.h"
#include "Perm_RoleDef.h"
#include "Perm_StaffPick.h"
#include "RSDA_ArchiveDepot.h"
#include "RSDA_BaseCodes1.h"
#include "RSDA_BaseCodes2.h"
#include "RSDA_CabinetSet.h"
#include "RSDA_DeptSet.h"
#include "RSDA_DeptTree.h"
#include "RSDA_EduSet.h"
#include "RSDA_PositionSet.h"
#include "RSDA_SalarySet.h"
#include "RSDA_StaffNew.h"
#include "RSDA_TitleSet.h"

using namespace hr_test;

TEST_F(HrTest, LauncherButtonOpensTheModuleWithTheRosterNodeSelectedAndNoPageShown) {
    const int from = Mark();
    auto* button = client.MainWnd().GetLauncher().GetDlgItemAs<Button>(1071);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetWindowTextW(), QStringLiteral("人事档案"));
    button->Click();
    ASSERT_TRUE(WaitIdle());
    ModuleWnd* m = Module();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->IsWindowVisible());
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_RSDA");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("人事档案"));
    EXPECT_EQ(m->GetTemplateId(), 271);
    EXPECT_EQ(m->Frame().GetTemplateId(), 272);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_HSCROLL);
    EXPECT_TRUE(m->Frame().GetStyle() & WS_VSCROLL);

    // The function tree: a code-only request for root 61024; the roster's node is selected
    // without opening its page, and nothing else was asked.
    EXPECT_EQ(CodesSince(from), (QList<uint32_t>{61024}));
    EXPECT_EQ(RequestsSince(from, 61024)[0].form, ParsedRequest::Form::CodeOnly);
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), RSDA_StaffList::kFunctionId);
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);

    // Every page sits in its slot, hidden; the slot after the last is empty.
    ModuleFrame& frame = m->Frame();
    EXPECT_NE(dynamic_cast<RSDA_StaffList*>(frame.PageSlot(0)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleDef*>(frame.PageSlot(3)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_RoleAssign*>(frame.PageSlot(4)), nullptr);
    EXPECT_NE(dynamic_cast<Perm_Period*>(frame.PageSlot(5)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_BaseCodes1*>(frame.PageSlot(9)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_DeptTree*>(frame.PageSlot(2)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_CabinetSet*>(frame.PageSlot(13)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_DeptSet*>(frame.PageSlot(1)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_PositionSet*>(frame.PageSlot(6)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_TitleSet*>(frame.PageSlot(7)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_EduSet*>(frame.PageSlot(8)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_BaseCodes2*>(frame.PageSlot(10)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_SalarySet*>(frame.PageSlot(11)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_StaffNew*>(frame.PageSlot(12)), nullptr);
    EXPECT_NE(dynamic_cast<RSDA_ArchiveDepot*>(frame.PageSlot(14)), nullptr);
    EXPECT_EQ(frame.PageSlot(15), nullptr);
    for (int slot : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
        EXPECT_TRUE(frame.PageSlot(slot)->IsCreated()) << slot;
        EXPECT_FALSE(frame.PageSlot(slot)->IsWindowVisible()) << slot;
    }
}

TEST_F(HrTest, EachBuiltPageShowsOnItsNodeAndRefreshesOnEveryClick) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Frame();
    const struct {
        int id;
        int slot;
        uint32_t refresh;  // what showing the page sends first
        ParsedRequest::Form form;
    } cases[] = {
        {61034, 0, 61084, ParsedRequest::Form::CodeOnly},  // the roster: the department tree
        {61224, 3, 61254, ParsedRequest::Form::Simple},    // role definition: the permission tree
        {61234, 4, 61254, ParsedRequest::Form::Simple},    // role assignment
        {61244, 5, 61254, ParsedRequest::Form::Simple},    // permission periods
        {61654, 9, 61854, ParsedRequest::Form::Simple},    // 基本设置1: the identity table
        {61074, 2, 61084, ParsedRequest::Form::CodeOnly},  // department structure: the department tree
        {64024, 13, 64054, ParsedRequest::Form::Simple},   // cabinets: the cabinet tree
        {61044, 1, 61054, ParsedRequest::Form::CodeOnly},  // departments
        {61624, 6, 61674, ParsedRequest::Form::Simple},    // position levels
        {61634, 7, 61714, ParsedRequest::Form::Simple},    // title levels
        {61644, 8, 61794, ParsedRequest::Form::Simple},    // education levels
        {61664, 10, 62014, ParsedRequest::Form::Simple},   // 基本设置2: the employee states
        {62524, 11, 62534, ParsedRequest::Form::Simple},   // salary settings: the components
        {63724, 12, 61095, ParsedRequest::Form::Simple},   // new staff: the departments
        {66024, 14, 64054, ParsedRequest::Form::Simple},   // the archive depot: the cabinet tree
    };
    for (const auto& c : cases) {
        for (int click = 1; click <= 2; ++click) {
            const int mark = Mark();
            Navigate(c.id);
            EXPECT_EQ(frame.VisiblePage(), frame.PageSlot(c.slot)) << c.id << " click " << click;
            const QList<ParsedRequest> sent = RequestsSince(mark);
            ASSERT_FALSE(sent.isEmpty()) << c.id << " click " << click;
            EXPECT_EQ(sent[0].code, c.refresh) << c.id;
            EXPECT_EQ(sent[0].form, c.form) << c.id;
            EXPECT_EQ(sent[0].kind, 1u) << c.id;
            EXPECT_EQ(sent[0].handle, uint32_t(frame.PageSlot(c.slot)->GetSafeHwnd())) << c.id;
        }
    }
}

TEST_F(HrTest, PermissionPagesCarryTheModulesCodes) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Frame();
    auto* roleDef = dynamic_cast<Perm_RoleDef*>(frame.PageSlot(3));
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.PageSlot(4));
    auto* period = dynamic_cast<Perm_Period*>(frame.PageSlot(5));
    ASSERT_TRUE(roleDef && roleAssign && period);
    EXPECT_EQ(roleDef->Codes(), (PermRequestCodes::RoleDef{61264, 61274, 61254}));
    EXPECT_EQ(roleAssign->Codes(),
              (PermRequestCodes::RoleAssign{61304, 61314, 61264, 61284, 61324, 61254, 66614, 66634, 61294, 66624}));
    EXPECT_EQ(period->Codes(), (PermRequestCodes::Period{61334, 61344, 61354, 61254, 66644}));
    // The role page's chain goes on with the module's role list, which the sample data fills.
    const int mark = Mark();
    Navigate(61224);
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{61254, 61264}));
    EXPECT_EQ(roleDef->RoleList().GetItemCount(), 2);
}

TEST_F(HrTest, ThePermissionPagesShowTheModulesSampleRows) {
    ASSERT_NE(OpenModule(), nullptr);
    ModuleFrame& frame = Frame();

    // 角色分配: a role lists its staff, an employee ticks the extra rights.
    Navigate(61234);
    auto* roleAssign = dynamic_cast<Perm_RoleAssign*>(frame.VisiblePage());
    ASSERT_NE(roleAssign, nullptr);
    EXPECT_EQ(ColumnTexts(roleAssign->RoleList(), "角色名称"), (QStringList{"人事专员", "人事管理员"}));
    ClickRow(roleAssign->RoleList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(ColumnTexts(roleAssign->StaffList(), "姓名"), (QStringList{"王芳"}));
    int mark = Mark();
    ClickRow(roleAssign->StaffList(), 0);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 61314).value(0).params, QList<QByteArray>{"10003"});
    EXPECT_EQ(PermPageKit::CollectSet(roleAssign->ExtraTree()), QByteArray("B61654E"));

    // 增加 offers the module's departments and their staff.
    bool picked = false;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* pick = dynamic_cast<Perm_StaffPick*>(&d);
            if (!pick) return;
            picked = true;
            // The checks stop at the first failure; the dialog is closed in any case.
            [&] {
                ASSERT_TRUE(testutil::WaitUntil([&] { return pick->DeptList().GetItemCount() == 2; }) && WaitIdle());
                EXPECT_EQ(ColumnTexts(pick->DeptList(), "部门"), (QStringList{"营业所", "办公室"}));
                ClickRow(pick->DeptList(), 0);
                ASSERT_TRUE(testutil::WaitUntil([&] { return pick->StaffList().GetItemCount() == 2; }) && WaitIdle());
                EXPECT_EQ(ColumnTexts(pick->StaffList(), "姓名"), (QStringList{"张明", "李华"}));
                ClickRow(pick->DeptList(), 1);
                ASSERT_TRUE(WaitIdle());
                Click(*pick, 1006);  // the selected department's staff into the chosen list
                ASSERT_TRUE(testutil::WaitUntil([&] { return pick->ChosenList().GetItemCount() == 2; }) && WaitIdle());
                EXPECT_EQ(ColumnTexts(pick->ChosenList(), "姓名"), (QStringList{"王芳", "赵强"}));
            }();
            pick->EndDialog(IDCANCEL);
        });
        Click(*roleAssign, 1003);
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_TRUE(picked);

    // 权限周期: 基本信息 has two periods; 增加 offers the module's departments.
    Navigate(61244);
    auto* period = dynamic_cast<Perm_Period*>(frame.VisiblePage());
    ASSERT_NE(period, nullptr);
    HTREEITEM basic = FindTreeItem(period->PermTree(), QStringLiteral("基本信息"));
    ASSERT_NE(basic, nullptr);
    mark = Mark();
    ClickTreeItem(period->PermTree(), basic);
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(RequestsSince(mark, 61334).value(0).params, QList<QByteArray>{"61034"});
    EXPECT_EQ(ColumnTexts(period->PeriodList(), "开始时间"), (QStringList{"8:00:00", "9:00:00"}));
    int departments = -1;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* add = dynamic_cast<Perm_PeriodAdd*>(&d);
            if (!add) return;
            testutil::WaitUntil([&] { return add->DeptCombo().GetCount() == 2; });
            departments = add->DeptCombo().GetCount();
            add->EndDialog(IDCANCEL);
        });
        Click(*period, 1003);
        ASSERT_TRUE(WaitIdle());
    }
    EXPECT_EQ(departments, 2);
}

TEST_F(HrTest, TheRootAndUnknownIdsShowNothingAndSendNothing) {
    ASSERT_NE(ShowRoster(), nullptr);
    ASSERT_EQ(Frame().VisiblePage(), roster);
    const int from = Mark();
    for (int id : {61024,  // the tree root
                   61035, 61054, 61084, 61655, 66025, 99999, 0}) {
        Navigate(id);
        EXPECT_EQ(Frame().VisiblePage(), roster) << id;
    }
    EXPECT_TRUE(RequestsSince(from).isEmpty());
}

TEST_F(HrTest, WebPageNodeKeepsThePageAndOpensTheAddressWithTheModulesName) {
    ASSERT_NE(ShowRoster(), nullptr);
    const int from = Mark();
    Navigate(ModuleTable::kWebPageId);
    const QList<ParsedRequest> request = RequestsSince(from, ModuleTable::kWebPageId);
    ASSERT_EQ(request.size(), 1);
    EXPECT_EQ(request[0].form, ParsedRequest::Form::Simple);
    ASSERT_TRUE(testutil::WaitUntil([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened[0], QStringLiteral("http://127.0.0.1:8080/portal/index.aspx?p1=rsda_default"));
    EXPECT_EQ(Frame().VisiblePage(), roster);
}

TEST_F(HrTest, PagesAreNeverNarrowerThanNineHundredPixels) {
    ASSERT_NE(ShowRoster(), nullptr);
    EXPECT_EQ(PageSizeAt(700), QSize(900, 1080));
    EXPECT_EQ(PageSizeAt(1000), QSize(1000, 1200));
}

TEST_F(HrTest, EachPageThatCannotBeCreatedReportsItsNumber) {
    // The roster 1, the departments 2, the department structure page and the role definition
    // page both 3, role assignment 4, periods 5, positions 11, titles 12, education 13,
    // 基本设置1 14, 基本设置2 15, salary settings 16, new staff 17, the cabinets 18, the
    // archive depot 19.
    QList<QByteArray> expected;
    for (int n : {1, 2, 3, 3, 4, 5, 11, 12, 13, 14, 15, 16, 17, 18, 19}) {
        expected << "error: CWnd_RSDA_Frame::F_CreateSubWnd " + QByteArray::number(n);
    }
    EXPECT_EQ(CreationErrors(), expected);
    EXPECT_TRUE(client.MainWnd().ShowModule(9));
}
