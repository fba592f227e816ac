// The role definition page: the tree and roles it loads, a role click, the ticks, saving and the
// refusals of sets and blocks that would not fit.
#include "PermPageFixture.h"

using namespace perm_test;

namespace {

// ---------------------------------------------------------------------------------------------
// Role definition.
TEST_F(PermPagesTest, RoleDefLoadsTreeThenRolesAndClearsTheFields) {
    auto* page = Page<Perm_RoleDef>(2);
    ASSERT_NE(page, nullptr);
    const int from = Mark();
    Show(kRoleDefId);
    EXPECT_EQ(module->Frame().VisiblePage(), page);
    auto tree = Request(kPermTree, from);
    ASSERT_TRUE(tree);
    EXPECT_EQ(tree->form, ParsedRequest::Form::Simple);
    EXPECT_EQ(tree->kind, 1u);
    EXPECT_EQ(tree->handle, uint32_t(page->GetSafeHwnd()));
    EXPECT_EQ(tree->employee, 10001);
    auto roles = client.Server().WaitForRequest(kRoleList, 5000, from);
    ASSERT_TRUE(roles);
    // The index gives the order in which the server received the requests, so the roles must have
    // been asked for after the tree.
    EXPECT_GT(roles->index, client.Server().WaitForRequest(kPermTree, 5000, from)->index) << "roles follow the tree";
    ASSERT_TRUE(WaitUntil([&] { return page->RoleList().GetItemCount() == 3; }));
    EXPECT_EQ(page->PermTree().GetCount(), 8u);
    EXPECT_TRUE(page->GetDlgItemText(1001).isEmpty());
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
    // The item data holds the role id, which is not tied to the row: the rows 0, 1 and 2 carry the
    // ids 1, 2 and 5.
    EXPECT_EQ(page->RoleList().GetItemData(2), 5u);
}

TEST_F(PermPagesTest, RoleClickShowsTheRoleAndMovesTheMarker) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 0);
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("1"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1002)), QString::fromUtf8("收费员"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1015)), QString::fromUtf8("柜台收费"));
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_CHECKED);
    EXPECT_EQ(Ticked(page->PermTree()), QByteArray("B11544EB11564E"));
    EXPECT_EQ(page->RoleList().GetItemText(0, 0), QByteArray("->"));
    EXPECT_TRUE(page->GetWidget()->grab().save(testutil::ArtefactDir() + "/perm-role-def.png"));

    // A second click on another row checks what the first one left behind: the marker, the valid
    // box and the ticks must all change over.
    ClickRow(page->RoleList(), 2);
    EXPECT_TRUE(page->RoleList().GetItemText(0, 0).isEmpty()) << "the first role loses the marker";
    EXPECT_EQ(page->RoleList().GetItemText(2, 0), QByteArray("->"));
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("5"));
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_UNCHECKED) << "\"无效\" is not valid";
    EXPECT_EQ(Ticked(page->PermTree()), QByteArray("B11724E")) << "the earlier ticks are cleared";
}

TEST_F(PermPagesTest, RoleListWithoutAColumnShowsTheFieldsBeforeIt) {
    // The handler is set before the page is shown, because the roles are loaded on showing. The
    // remark column is left out, while the flag and the permission set behind it are filled.
    client.Server().SetHandler(kRoleList, [](const ParsedRequest&) {
        ResultSetBuilder t(QStringList{"id", "角色ID", "角色名称", "标志", "信息"});
        t.AddRow({"4", "4", "抄表员", "有效", "B11544E"});
        return DevReply::Of(t);
    });
    auto* page = ShowRoleDef(1);
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 0);
    EXPECT_EQ(page->GetDlgItemText(1001), QByteArray("4"));
    EXPECT_EQ(FromGbk(page->GetDlgItemText(1002)), QString::fromUtf8("抄表员"));
    EXPECT_TRUE(page->GetDlgItemText(1015).isEmpty());
    // The fields are filled in the order id, name, remark, valid flag, ticks, and the filling ends
    // at the first missing column. So the box stays unticked although the row says "有效", and the
    // tree stays empty although the row has B11544E.
    EXPECT_EQ(page->GetDlgItemAs<Button>(1022)->GetCheck(), BST_UNCHECKED) << "stopped at the missing remark";
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
}

TEST_F(PermPagesTest, TickingANodeTicksItsSubtreeOnly) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    // The nodes are looked up by name next, so the whole tree has to be there first.
    ASSERT_TRUE(WaitUntil([&] { return page->PermTree().GetCount() == 8u; }));
    TreeCtrl& tree = page->PermTree();
    HTREEITEM settings = FindNode(tree, "票据设置");
    ClickCheck(tree, settings);
    EXPECT_TRUE(tree.GetCheck(settings));
    EXPECT_EQ(Ticked(tree), QByteArray("B11714EB11724EB11744EB11734E")) << "the whole subtree, nothing beside it";
    EXPECT_EQ(tree.GetSelectedItem(), settings) << "the clicked node is the caret node";
    // The second click takes the ticks off the whole subtree again, not just off the clicked node.
    ClickCheck(tree, settings);
    EXPECT_TRUE(Ticked(tree).isEmpty());

    // A leaf changes nothing else; a top node whose id is 0 is never part of a set.
    ClickCheck(tree, FindNode(tree, "领票"));
    EXPECT_EQ(Ticked(tree), QByteArray("B11564E"));
    ClickCheck(tree, FindNode(tree, "领票"));
    HTREEITEM top = FindNode(tree, "票据管理");
    ClickCheck(tree, top);
    EXPECT_TRUE(tree.GetCheck(top));
    // The top node itself is ticked but adds no entry, so the set holds only its three children.
    EXPECT_EQ(Ticked(tree), QByteArray("B11544EB11554EB11564E"));
}

TEST_F(PermPagesTest, SaveSendsTheRoleWithItsModeAndTickedSet) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    struct Case {
        const char* roleId;
        const char* mode;  // nullptr: nothing is sent
        const char* sentId;
    };
    // The roles 1, 2 and 5 exist, so 2 and 5 are sent with mode 1, while 7 and 3 are new and get
    // mode 2. The id is read as a leading number: " 3" gives 3, "2abc" gives 2, and "abc" or an
    // empty field gives nothing to send, just like zero and negative numbers.
    const Case cases[] = {
        {"2", "1", "2"}, {"5", "1", "5"}, {"7", "2", "7"}, {" 3", "2", "3"}, {"2abc", "1", "2"},
        {"0", nullptr, nullptr}, {"-2", nullptr, nullptr}, {"", nullptr, nullptr}, {"abc", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        // A successful save clears the fields and ticks, so each case first brings back the ticks
        // and the valid box of role 1 and then overwrites the texts.
        ClickRow(page->RoleList(), 0);  // ticks B11544EB11564E
        page->GetDlgItem(1001)->SetWindowText(c.roleId);
        page->GetDlgItem(1002)->SetWindowText(Gbk("新角色"));
        page->GetDlgItem(1015)->SetWindowText("it's");
        const int from = Mark();
        // The boxes add up over the cases, so each case compares with the count before its own
        // press.
        const int shown = boxes.Count();
        Press(*page, 1003);
        if (!c.mode) {
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kRoleSave, from), 0) << c.roleId;
            continue;
        }
        auto save = Request(kRoleSave, from);
        ASSERT_TRUE(save) << c.roleId;
        ASSERT_EQ(save->params.size(), 6) << c.roleId;
        EXPECT_EQ(save->params[0], QByteArray(c.sentId));
        // Param counts from 1 and gives decoded text, while params counts from 0 and holds the raw
        // bytes; Param(2) and params[1] are the same parameter.
        EXPECT_EQ(save->Param(2), QString::fromUtf8("'新角色'"));
        EXPECT_EQ(save->params[2], QByteArray("'B11544EB11564E'"));
        // The quote inside the remark is doubled, so that it does not end the quoted text early.
        EXPECT_EQ(save->params[3], QByteArray("'it''s'"));
        EXPECT_EQ(save->params[4], QByteArray("1"));
        EXPECT_EQ(save->params[5], QByteArray(c.mode)) << c.roleId;
        EXPECT_EQ(save->kind, 1u);
        // The answer is shown, then the list comes again and clears the fields.
        ASSERT_TRUE(Request(kRoleList, from));
        ASSERT_TRUE(client.WaitIdle());
        ASSERT_EQ(boxes.Count(), shown + 1);
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  保存成功!"));
        // The reload clears the fields only when its reply is handled, so this is awaited before
        // the next case types into them.
        ASSERT_TRUE(WaitUntil([&] { return page->GetDlgItemText(1001).isEmpty(); }));
        EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
    }
}

TEST_F(PermPagesTest, SaveCutsTheNameAndShowsTheServersRefusal) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    MessageBoxHook boxes;
    // 30 two-byte characters: 60 bytes, cut to 48 (24 characters).
    const QString longName = QString(30, QChar(0x6C34));
    page->GetDlgItem(1001)->SetWindowText("9");
    page->GetDlgItem(1002)->SetWindowTextW(longName);
    int from = Mark();
    Press(*page, 1003);
    auto save = Request(kRoleSave, from);
    ASSERT_TRUE(save);
    // 48 bytes of name plus the two quotes. The cut falls between two characters, since each of
    // them takes two bytes.
    EXPECT_EQ(save->params[1].size(), 50);
    EXPECT_EQ(save->Param(2), "'" + QString(24, QChar(0x6C34)) + "'");
    EXPECT_EQ(save->params[2], QByteArray("''")) << "nothing ticked: the empty set";
    // The list reload after the save clears the fields; without this wait it could wipe what is
    // typed next.
    ASSERT_TRUE(client.WaitIdle());

    // An empty name is refused by the stand-in server; its text is shown as it comes.
    page->GetDlgItem(1002)->SetWindowText("");
    page->GetDlgItem(1001)->SetWindowText("9");
    Press(*page, 1003);
    // The hook still counts the box of the first save, so the refusal is the second one and the
    // answer without a row the third.
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  角色名称不能为空!"));

    // An answer without a data row.
    client.Server().SetHandler(kRoleSave, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "标题", "内容"}));
    });
    ASSERT_TRUE(client.WaitIdle());
    // The id is entered again because a reload may have cleared it, and without an id nothing
    // would be sent.
    page->GetDlgItem(1001)->SetWindowText("9");
    Press(*page, 1003);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 3; }));
    EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  未知错误类型!"));
}

// A tree of `n` leaves under one top node, each with a seven-digit id ("B1000000E" is 9 bytes).
ResultSetBuilder WideTree(int n) {
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "权限"});
    // The top node has the permission 0 and so adds nothing to the set; its length depends on the
    // leaves alone.
    t.AddRow({"1", "-1", "0", "全部", "0"});
    for (int i = 0; i < n; ++i) {
        // Node 1 is the top, so the leaves start at 2. Counting the ids up from 1000000 keeps them
        // at seven digits, which makes the set exactly n * 9 bytes long.
        t.AddRow({QString::number(i + 2), "1", "1", QString("P%1").arg(i), QString::number(1000000 + i)});
    }
    return t;
}

TEST_F(PermPagesTest, APermissionSetBeyondItsFieldIsRefusedNeverCut) {
    auto* page = Page<Perm_RoleDef>(2);
    MessageBoxHook boxes;
    for (int leaves : {555, 556}) {  // 4995 bytes fit the 4998 of the field; 5004 do not
        // The number is captured by value, since the server calls the handler later, when the page
        // asks for the tree.
        client.Server().SetHandler(kPermTree, [leaves](const ParsedRequest&) { return DevReply::Of(WideTree(leaves)); });
        Show(kRoleDefId);
        // The leaves and the top node: 556 nodes in the first pass and 557 in the second, so the
        // tree of the first pass cannot satisfy the second wait.
        ASSERT_TRUE(WaitUntil([&] { return int(page->PermTree().GetCount()) == leaves + 1; })) << leaves;
        ASSERT_TRUE(client.WaitIdle());
        // One click on the root ticks every leaf, which saves clicking hundreds of nodes.
        ClickCheck(page->PermTree(), page->PermTree().GetRootItem());
        ASSERT_EQ(Ticked(page->PermTree()).size(), leaves * 9);
        page->GetDlgItem(1001)->SetWindowText("3");
        page->GetDlgItem(1002)->SetWindowText("big");
        const int from = Mark();
        const int shown = boxes.Count();
        Press(*page, 1003);
        if (leaves == 555) {
            auto save = Request(kRoleSave, from);
            ASSERT_TRUE(save);
            EXPECT_EQ(save->params[2].size(), 4995 + 2) << "sent whole";
            // The last of 555 leaves has the id 1000000 + 554, so its entry at the end shows that
            // nothing was cut off.
            EXPECT_TRUE(save->params[2].endsWith("B1000554E'"));
            ASSERT_TRUE(client.WaitIdle());
        } else {
            ASSERT_TRUE(client.WaitIdle());
            EXPECT_EQ(RequestCount(kRoleSave, from), 0) << "a cut set is never sent";
            ASSERT_EQ(boxes.Count(), shown + 1);
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("提示"));
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  选择的权限过多,无法保存!"));
        }
    }
}

TEST_F(PermPagesTest, ABlockBeyondTheRequestLimitIsRefusedWithTheMessage) {
    MessageBoxHook boxes;
    RequestBlock block(1, module->GetSafeHwnd(), kRoleSave);
    // The block is built by hand to reach the limit of the whole request without going through the
    // page. A parameter as long as the largest block leaves no room for the rest of it.
    block.AddParam(QByteArray(RequestBlock::kMaxSize, 'x'));
    const int from = Mark();
    EXPECT_FALSE(PermPageKit::SendOrRefuse(block));
    ASSERT_EQ(boxes.Count(), 1);
    // The text is the same as for a set that is too long for its field, so the user sees one
    // message for both limits.
    EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  选择的权限过多,无法保存!"));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(RequestCount(kRoleSave, from), 0);
}

TEST_F(PermPagesTest, ShowingTheRoleDefPageAgainClearsAndReloads) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    ClickRow(page->RoleList(), 1);
    // The field must hold something before the page is left, or finding it empty later would prove
    // nothing.
    ASSERT_FALSE(page->GetDlgItemText(1001).isEmpty());
    // Another page is shown in between, so that coming back is a real change of page.
    Show(kPlainB);
    const int from = Mark();
    Show(kRoleDefId);
    ASSERT_TRUE(Request(kPermTree, from));
    ASSERT_TRUE(Request(kRoleList, from));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(page->GetDlgItemText(1001).isEmpty());
    EXPECT_TRUE(page->GetDlgItemText(1002).isEmpty());
    EXPECT_TRUE(Ticked(page->PermTree()).isEmpty());
}

TEST_F(PermPagesTest, ColumnClicksSortAndAlternate) {
    auto* page = ShowRoleDef();
    ASSERT_NE(page, nullptr);
    // The notification is filled in by hand and sent to the page, as the list would do for a click
    // on its header; the code, the id and the window tell the page which control it came from.
    NMLISTVIEW click;
    click.hdr.code = LVN_COLUMNCLICK;
    click.hdr.idFrom = Perm_RoleDef::kListId;
    // Column 0 holds the marker, so the role ids are in column 1.
    click.iSubItem = 1;
    click.hdr.hwndFrom = page->RoleList().GetSafeHwnd();
    page->SendMessage(WM_NOTIFY, Perm_RoleDef::kListId, reinterpret_cast<LPARAM>(&click));
    EXPECT_EQ(page->RoleList().GetItemText(0, 1), QByteArray("1")) << "first click ascending";
    page->SendMessage(WM_NOTIFY, Perm_RoleDef::kListId, reinterpret_cast<LPARAM>(&click));
    // The ids are 1, 2 and 5. The list already arrives with 1 at the top, so it is the second
    // click, bringing 5 there, that shows the rows really move.
    EXPECT_EQ(page->RoleList().GetItemText(0, 1), QByteArray("5"));
}

}  // namespace
