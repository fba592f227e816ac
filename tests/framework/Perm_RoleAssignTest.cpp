// The role assignment page and its staff chooser: roles, their staff and extra permissions,
// saving and removing, and adding employees through the chooser.
#include "PermPageFixture.h"

using namespace perm_test;

namespace {

// ---------------------------------------------------------------------------------------------
// Role assignment.
TEST_F(PermPagesTest, RoleAssignLoadsRolesStaffAndExtraPermissions) {
    auto* page = Page<Perm_RoleAssign>(3);
    ASSERT_NE(page, nullptr);
    // The mark is taken before the page is shown, because the requests it sends on showing are
    // looked up from this point on; a mark taken after Show could already lie behind them.
    const int from = Mark();
    Show(kRoleAssignId);
    ASSERT_TRUE(Request(kPermTree, from));
    ASSERT_TRUE(Request(kRoleList, from));
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 3; }));
    EXPECT_EQ(page->RoleTree().GetCount(), 8u);
    EXPECT_EQ(page->ExtraTree().GetCount(), 8u);

    int mark = Mark();
    ClickRow(page->RoleList(), 0);
    // The ticks are read right after the click, without a wait, while the staff list below needs
    // its own request and reply.
    EXPECT_EQ(Ticked(page->RoleTree()), QByteArray("B11544EB11564E"));
    auto staff = Request(kRoleStaff, mark);
    ASSERT_TRUE(staff);
    EXPECT_EQ(staff->params, QList<QByteArray>{"1"});
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    // Waiting for idle before the next mark keeps late replies of this step out of the next one.
    ASSERT_TRUE(client.WaitIdle());

    mark = Mark();
    ClickRow(page->StaffList(), 0);
    auto extra = Request(kExtra, mark);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->params, QList<QByteArray>{"10001"});
    // A set is the ticked ids, each between "B" and "E", in tree order and not by number: 11744
    // stands above 11734 in the tree, so it comes first.
    ASSERT_TRUE(WaitUntil([&] { return Ticked(page->ExtraTree()) == "B11744EB11734E"; }))
        << Ticked(page->ExtraTree()).constData();
    ASSERT_TRUE(client.WaitIdle());

    // An employee without extra permissions unticks the tree; a right click works as a click.
    mark = Mark();
    ClickRow(page->StaffList(), 1, {}, Qt::RightButton);
    ASSERT_TRUE(Request(kExtra, mark));
    // The tree may still show the previous employee's ticks until the reply has been handled, so
    // emptiness is checked only when the client is idle.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(Ticked(page->ExtraTree()).isEmpty());

    // Ticks in the role tree are never saved here; the second role shows its own.
    ClickRow(page->RoleList(), 1, {}, Qt::RightButton);
    // Seven entries of seven bytes ("B", five digits, "E"). The tree has eight nodes, but the top
    // node with id 0 adds no entry.
    EXPECT_EQ(Ticked(page->RoleTree()).size(), 7 * 7);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 1; }));
}

TEST_F(PermPagesTest, SaveAndRemoveSendTheirParametersAndRefreshTheRole) {
    auto* page = ShowRoleAssign();
    ASSERT_NE(page, nullptr);
    // The hook is in place before the first press, so the count of one further down also proves
    // that the two presses without a selection showed no box.
    MessageBoxHook boxes;

    // Nothing chosen: "删除" and "保存" send nothing.
    int mark = Mark();
    Press(*page, 1004);
    Press(*page, 1005);
    // That nothing was sent can only be judged once the client is idle; counting straight after
    // the press could miss a request still on its way.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kRemoveStaff, mark) + RequestCount(kSaveExtra, mark), 0);

    ClickRow(page->RoleList(), 0);
    ASSERT_TRUE(WaitUntil([&] { return page->StaffList().GetItemCount() == 2; }));
    ASSERT_TRUE(client.WaitIdle());
    ClickRow(page->StaffList(), 1);  // 王芳, no extra permissions
    ASSERT_TRUE(client.WaitIdle());
    // One click gives two entries, because ticking a node also ticks what lies below it: 11724 is
    // this node and 11744 its child.
    ClickCheck(page->ExtraTree(), FindNode(page->ExtraTree(), "票据类型"));
    EXPECT_EQ(Ticked(page->ExtraTree()), QByteArray("B11724EB11744E"));

    mark = Mark();
    Press(*page, 1005);
    auto save = Request(kSaveExtra, mark);
    ASSERT_TRUE(save);
    // The employee, the ticked set as quoted text, the operator, an empty quoted text and "1".
    // 10003 is the employee in row 1 of the staff list, 10001 the one who is logged in.
    EXPECT_EQ(save->params,
              (QList<QByteArray>{"10003", "'B11724EB11744E'", "10001", "''", "1"}));
    ASSERT_TRUE(Request(kRoleStaff, mark)) << "the answer refreshes the role";
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  保存成功!"));

    // Removing: employee, role, operator, '' and "2"; then the role comes again with its ticks.
    ClickRow(page->StaffList(), 0);
    ASSERT_TRUE(client.WaitIdle());
    // The ticks are cleared by hand so that finding B11544EB11564E again after the removal proves
    // that the refresh set them, and not that they were simply left alone.
    PermPageKit::UntickAll(page->RoleTree());
    mark = Mark();
    Press(*page, 1004);
    auto remove = Request(kRemoveStaff, mark);
    ASSERT_TRUE(remove);
    // 10001 appears twice for different reasons: first as the employee in row 0 who is removed,
    // then as the operator.
    EXPECT_EQ(remove->params, (QList<QByteArray>{"10001", "1", "10001", "''", "2"}));
    ASSERT_TRUE(Request(kRoleStaff, mark));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  删除成功!"));
    EXPECT_EQ(Ticked(page->RoleTree()), QByteArray("B11544EB11564E"));
    // The count is that of the list as the server sent it again, and the answer here still holds
    // both employees.
    EXPECT_EQ(page->StaffList().GetItemCount(), 2);
}


TEST_F(PermPagesTest, StaffPickNeedsASelectedRole) {
    auto* page = ShowRoleAssign();
    ASSERT_NE(page, nullptr);
    bool opened = false;
    // The callback cancels the chooser if it opens after all, so a failure shows up in `opened`
    // and the test does not hang in a modal dialog.
    RunStaffPick(*page, [](Perm_StaffPick& p) { p.EndDialog(IDCANCEL); }, &opened);
    EXPECT_FALSE(opened);

    // Without a "角色名称" column "增加" does nothing either.
    client.Server().SetHandler(kRoleList, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "角色ID"});
        t.AddRow({"1", "1"});
        return DevReply::Of(t);
    });
    Show(kRoleAssignId);
    // One row instead of the earlier three shows that the list without the name column has
    // arrived.
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 1; }));
    ClickRow(page->RoleList(), 0);
    ASSERT_TRUE(client.WaitIdle());
    RunStaffPick(*page, [](Perm_StaffPick& p) { p.EndDialog(IDCANCEL); }, &opened);
    EXPECT_FALSE(opened);
}

TEST_F(PermPagesTest, StaffPickFillsTheChosenListFromDepartmentsAndStaff) {
    auto* page = ShowRoleAssign(1);
    ASSERT_NE(page, nullptr);
    // The mark is set before the chooser runs, since it asks for the departments while opening,
    // before the callback can take a mark of its own.
    int mark = Mark();
    bool opened = false;
    QString title;
    const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        EXPECT_EQ(pick.GetTemplateId(), 283);
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "held while the chooser runs";
        EXPECT_EQ(pick.m_roleId, 2);
        title = FromGbk(pick.m_roleName);
        auto depts = Request(kDepts, mark);
        ASSERT_TRUE(depts);
        EXPECT_EQ(depts->form, ParsedRequest::Form::CodeOnly) << "no employee number";
        EXPECT_EQ(depts->kind, 2u);
        // The request carries the chooser's own window and not the page's, so the answer belongs
        // to the dialog.
        EXPECT_EQ(depts->handle, uint32_t(pick.GetSafeHwnd()));
        ASSERT_TRUE(DeptsListed(pick));
        EXPECT_EQ(pick.ChosenList().GetColumnCount(), 3);

        // Two departments: one request each, the second after the first reply; the first
        // reply's columns replace the chosen list's.
        ClickRow(pick.DeptList(), 0);
        // A click on a department also asks for its staff, so that reply is awaited before the
        // second row is added to the selection and before the new mark.
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.DeptList(), 1, Qt::ControlModifier);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(pick.DeptList().GetSelectedCount(), 2u);
        mark = Mark();
        Press(pick, 1006);
        auto first = Request(kDeptsStaff, mark);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->params, QList<QByteArray>{"1"});
        ASSERT_TRUE(WaitUntil([&] { return RequestCount(kDeptsStaff, mark) == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        // Two employees from each of the two departments, 10001 to 10004, in the order of the
        // requests; the last row is therefore 10004.
        EXPECT_EQ(pick.ChosenList().GetItemCount(), 4);
        EXPECT_EQ(pick.ChosenList().GetColumnCount(), 4) << "the server's columns";
        EXPECT_EQ(pick.ChosenList().GetItemData(3), 10004u);

        // Staff of one department, then ">>" of the selected staff: the same one twice too.
        mark = Mark();
        // A plain click reduces the selection to this one department again, and its staff go to
        // the staff list, not to the chosen list.
        ClickRow(pick.DeptList(), 0);
        auto one = Request(kDeptStaff, mark);
        ASSERT_TRUE(one);
        EXPECT_EQ(one->params, QList<QByteArray>{"1"});
        EXPECT_EQ(one->kind, 2u);
        ASSERT_TRUE(WaitUntil([&] { return pick.StaffList().GetItemCount() == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.StaffList(), 1);
        Press(pick, 1008);
        Press(pick, 1008);
        // Four rows from the departments plus one for each press. Duplicates are kept: 10002 came
        // with its department already and now stands there three times.
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 6);
        EXPECT_EQ(pick.ChosenList().GetItemData(5), 10002u);
        EXPECT_EQ(FromGbk(pick.ChosenList().GetItemText(5, 1)), QString::fromUtf8("李华"));
        EXPECT_EQ(pick.ChosenList().GetItemText(5, 2), QByteArray("13800000002"));

        // "<<" removes the selected rows.
        ClickRow(pick.ChosenList(), 0);
        // The first and last rows are removed together, because removing one shifts the rows
        // behind it; six rows become four.
        ClickRow(pick.ChosenList(), 5, Qt::ControlModifier);
        Press(pick, 1007);
        EXPECT_EQ(pick.ChosenList().GetItemCount(), 4);
        EXPECT_TRUE(pick.GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-staff-pick.png"));
        pick.EndDialog(IDCANCEL);
    }, &opened);
    EXPECT_TRUE(opened);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(title, QString::fromUtf8("票据管理员"));
}

TEST_F(PermPagesTest, StaffPickAddsOneEmployeeAfterTheOther) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    std::vector<ParsedRequest> held;
    client.Server().SetHandler(kAddStaff, [&](const ParsedRequest& r) {
        held.push_back(r);
        // The request is kept without an answer, so the test decides when the dialog may go on.
        return DevReply::NoReply();
    });
    int afterPick = 0;
    const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 0));
        ClickRow(pick.StaffList(), 0);
        ClickRow(pick.StaffList(), 1, Qt::ControlModifier);
        Press(pick, 1008);
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);  // 张明 chosen twice
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 3);
        Press(pick, 1003);
        for (int i = 0; i < 3; ++i) {
            // With i = 0 exactly one request may have arrived, with i = 1 two, and so on. If the
            // dialog sent its three adds at once, the loading count below would not be 1.
            ASSERT_TRUE(WaitUntil([&] { return int(held.size()) == i + 1; })) << i;
            // One request in flight: the next add is built only from this one's answer.
            EXPECT_EQ(client.MainWnd().GetStatusBar().LoadingCount(), 1) << i;
            EXPECT_EQ(pick.GetResult(), IDCANCEL) << "still running";
            ASSERT_TRUE(client.Server().SendReply(client.ClientId(), held.back(),
                                                  DevReply::Of(Outcome("1", "提示", "  增加成功!"))));
        }
        // IDOK appears only after the third answer; until then the result stays at IDCANCEL.
        ASSERT_TRUE(WaitUntil([&] { return pick.GetResult() == IDOK; }));
        // Taken inside the callback, before the chooser returns to the page, so that the page's
        // refresh falls behind the mark.
        afterPick = Mark();
    });
    EXPECT_EQ(result, IDOK);
    ASSERT_EQ(held.size(), 3u);
    // The adds go out in the order of the chosen list, and the employee chosen twice is sent
    // twice.
    const char* ids[] = {"10001", "10002", "10001"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held[size_t(i)].params, (QList<QByteArray>{ids[i], "1", "10001", "''", "1"})) << i;
        EXPECT_EQ(held[size_t(i)].kind, 2u);
    }
    // The page refreshes the role's employees whatever the dialog returned.
    ASSERT_TRUE(Request(kRoleStaff, afterPick));
    ASSERT_TRUE(client.WaitIdle());
}

TEST_F(PermPagesTest, StaffPickStopsAtARefusalAndAtAnAnswerWithoutRow) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    // 10003 passes, 10004 is refused by the sample data, 10001 is never sent.
    int mark = Mark();
    int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 1));
        ClickRow(pick.StaffList(), 0);
        ClickRow(pick.StaffList(), 1, Qt::ControlModifier);
        Press(pick, 1008);
        ClickRow(pick.DeptList(), 0);
        // Both departments have two employees, so the count alone would already be true for the
        // old list. The id in the first row tells that the new one has arrived.
        ASSERT_TRUE(WaitUntil([&] { return pick.StaffList().GetItemCount() == 2 &&
                                           pick.StaffList().GetItemData(0) == 10001u; }));
        ASSERT_TRUE(client.WaitIdle());
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);
        ASSERT_EQ(pick.ChosenList().GetItemCount(), 3);
        Press(pick, 1003);
        // The dialog closes itself after the refusal, so its window may be gone before the result
        // can be read; either state ends the wait.
        ASSERT_TRUE(WaitUntil([&] { return !pick.IsCreated() || pick.GetResult() == IDOK; }));
    });
    // A refusal ends the chooser with IDOK as well, so the result does not say that everyone was
    // added.
    EXPECT_EQ(result, IDOK);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kAddStaff, mark), 2);
    // The one box is the refusal; the successful add of 10003 shows none.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  该员工已离职,不能加入角色!"));

    // An answer without a data row: the message, and the dialog stays open.
    client.Server().SetHandler(kAddStaff, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    bool stillOpen = false;
    result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        ASSERT_TRUE(DeptsListed(pick));
        ASSERT_TRUE(StaffListed(pick, 0));
        ClickRow(pick.StaffList(), 0);
        Press(pick, 1008);
        Press(pick, 1003);
        ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
        ASSERT_TRUE(client.WaitIdle());
        // Read before EndDialog, which would close the dialog in any case.
        stillOpen = pick.IsCreated();
        pick.EndDialog(IDCANCEL);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  未知错误类型!"));
}

TEST_F(PermPagesTest, StaffPickWithNothingChosenCancelsAndTheRoleRefreshes) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    int mark = 0;
    // With an empty chosen list even the add button 1003 and IDOK end in IDCANCEL, and the page
    // still asks for the role's employees again.
    for (int how : {1003, int(IDOK), 1004, 1005, int(IDCANCEL)}) {
        const int result = RunStaffPick(*page, [&](Perm_StaffPick& pick) {
            ASSERT_TRUE(DeptsListed(pick));
            mark = Mark();
            Press(pick, how);
        });
        EXPECT_EQ(result, IDCANCEL) << how;
        auto staff = Request(kRoleStaff, mark);
        ASSERT_TRUE(staff) << how;
        EXPECT_EQ(staff->params, QList<QByteArray>{"1"});
        EXPECT_EQ(RequestCount(kAddStaff, mark), 0);
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_FALSE(client.MainWnd().GetModalFlag()) << "the flag is cleared after the chooser";
    }
}

TEST_F(PermPagesTest, AReplyForAClosedChooserIsDropped) {
    auto* page = ShowRoleAssign(0);
    ASSERT_NE(page, nullptr);
    std::optional<ParsedRequest> held;
    client.Server().SetHandler(kDepts, [&](const ParsedRequest& r) {
        held = r;
        return DevReply::NoReply();
    });
    HWND pickHandle = 0;
    RunStaffPick(*page, [&](Perm_StaffPick& pick) {
        pickHandle = pick.GetSafeHwnd();
        // The chooser may close only after its request has reached the server; otherwise there
        // would be no late reply to test.
        ASSERT_TRUE(WaitUntil([&] { return held.has_value(); }));
        pick.EndDialog(IDCANCEL);
    });
    ASSERT_TRUE(held);
    ASSERT_NE(pickHandle, HWND(0));
    // The window must be gone before the reply is sent, so that the reply names a handle that no
    // longer exists.
    EXPECT_FALSE(IsWindow(pickHandle));
    ASSERT_TRUE(client.Server().SendReply(client.ClientId(), *held, DevReply::Of(ResultSetBuilder(QStringList{"id", "部门"}))));
    ASSERT_TRUE(client.WaitIdle()) << "the reply still pops its loading entry";
    EXPECT_TRUE(page->IsCreated());
    EXPECT_EQ(page->RoleList().GetItemCount(), 3);
}

}  // namespace
