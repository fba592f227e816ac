// The permission pages in their frame: created with the module's codes, stretched from their
// heading, and the shared look in a screenshot.
#include "PermPageFixture.h"

using namespace perm_test;

namespace {

// ---------------------------------------------------------------------------------------------
// The frame hosts the real pages and writes their codes.
TEST_F(PermPagesTest, FrameCreatesThePermissionPagesWithTheirCodes) {
    auto* def = Page<Perm_RoleDef>(2);
    auto* assign = Page<Perm_RoleAssign>(3);
    auto* period = Page<Perm_Period>(4);
    ASSERT_TRUE(def && assign && period);
    EXPECT_EQ(def->Codes(), (PermRequestCodes::RoleDef{kRoleList, kRoleSave, kPermTree}));
    EXPECT_EQ(assign->Codes()[6], PermRequestCodes::MSG_DEPARTMENT_LIST);
    EXPECT_EQ(assign->Codes()[9], PermRequestCodes::MSG_DEPARTMENT_STAFF);
    EXPECT_EQ(period->Codes()[4], PermRequestCodes::MSG_PERIOD_DEPARTMENT_LIST);
    EXPECT_EQ(def->GetTemplateId(), 280);
    EXPECT_EQ(assign->GetTemplateId(), 281);
    EXPECT_EQ(period->GetTemplateId(), 282);
    EXPECT_EQ(FromGbk(def->GetDlgItem(1000)->GetWindowText()), QString::fromUtf8("操作权限->角色定义"));
    EXPECT_EQ(module->Frame().VisiblePage(), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Layout and look.
TEST_F(PermPagesTest, PagesStretchFromTheHeadingAndShowInAScreenshot) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    ClickRow(page->StaffList(), 0);
    ASSERT_TRUE(WaitUntil([&] { return !Ticked(page->ExtraTree()).isEmpty(); }));
    ASSERT_TRUE(client.WaitIdle());

    page->MoveWindow(0, 0, 1000, 1200, FALSE);
    const Rect h = SkinDialog::ChildRect(*page, 1000);
    const Rect extra = SkinDialog::ChildRect(*page, Perm_RoleAssign::kExtraTreeId);
    const Rect roleTree = SkinDialog::ChildRect(*page, Perm_RoleAssign::kRoleTreeId);
    const Rect staff = SkinDialog::ChildRect(*page, Perm_RoleAssign::kStaffListId);
    const Rect roles = SkinDialog::ChildRect(*page, Perm_RoleAssign::kRoleListId);
    EXPECT_EQ(extra.right, 1000 - h.left);
    EXPECT_EQ(extra.bottom, 1200 - h.top);
    EXPECT_EQ(roleTree.right, 1000 - h.left);
    EXPECT_EQ(staff.bottom, 1200 - h.top);
    EXPECT_LT(roles.right, 500) << "the role list keeps its place";

    auto* period = Page<Perm_Period>(4);
    period->MoveWindow(0, 0, 900, 1080, FALSE);
    const Rect ph = SkinDialog::ChildRect(*period, 1000);
    const Rect del = SkinDialog::ChildRect(*period, 1004);
    const Rect add = SkinDialog::ChildRect(*period, 1003);
    EXPECT_EQ(del.right, 900 - ph.left);
    EXPECT_EQ(add.right, del.left - 10);
    EXPECT_EQ(SkinDialog::ChildRect(*period, Perm_Period::kListId).bottom, 1080 - ph.top);

    // The page as the frame shows it, with a role, its employees and extra permissions.
    const QImage shot = module->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/perm-role-assign.png"));
    const QImage pageShot = page->GetWidget()->grab().toImage();
    EXPECT_TRUE(pageShot.save(testutil::ArtefactDir() + "/perm-role-assign-page.png"));
    // The shared look: the grey frame just outside the role list.
    const QRgb frame = pageShot.pixel(roles.left - 1, roles.top + 20);
    EXPECT_EQ(frame & 0xFFFFFF, 0xA9A9A9u);
}

}  // namespace
