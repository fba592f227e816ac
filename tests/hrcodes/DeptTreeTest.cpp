// The department structure page (系统管理->部门结构设置) against the sample departments: the
// tree's load with the company at the top, a node's path and rows, the right click, the
// page's geometry and a screenshot of what a user sees.
#include "CodeTableFixture.h"

#include "SkinDialog.h"

#include <QApplication>
#include <QDir>

using namespace codes_test;
using testutil::U32;

namespace {

ResultSetBuilder DeptTreeRows(const QString& rootText) {
    return Rows({"节点", "父节点", "层", "名称", "部门"}, {{"1", "-1", "0", rootText, "1"},
                                                         {"2", "1", "1", "生产部", "20"},
                                                         {"3", "2", "2", "一车间", "30"},
                                                         {"4", "1", "1", "后勤部", "40"}});
}

}  // namespace

TEST_F(CodeTableTest, DeptTreeLoadsWithTheCodeAloneAndShowsTheCompanyAtTheTop) {
    client.Server().SetHandler(61084, [](const ParsedRequest&) { return DevReply::Of(DeptTreeRows("自来水集团")); });
    ASSERT_NE(OpenModule(), nullptr);
    const int mark = Mark();
    RSDA_DeptTree* page = ShowDeptTree();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), 275);
    EXPECT_EQ(Text(*page, ModulePage::kHeadingId), QStringLiteral("系统管理->部门结构设置"));
    EXPECT_FALSE(page->GetDlgItem(RSDA_DeptTree::IDC_CHOICES)->IsWindowVisible());
    // One request: {1, page, 0, 0, 61084}, 20 bytes.
    EXPECT_EQ(CodesSince(mark), (QList<uint32_t>{61084}));
    EXPECT_EQ(RequestsSince(mark, 61084)[0].block,
              U32(1) + U32(uint32_t(page->GetSafeHwnd())) + U32(0) + U32(0) + U32(61084));
    TreeCtrl& tree = page->Tree();
    EXPECT_EQ(Outline(tree), (QStringList{"公司", "  生产部", "    一车间", "  后勤部"}));
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());
    EXPECT_EQ(tree.GetItemData(FindTreeItem(tree, "一车间")), DWORD_PTR(30));
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司")) << "no backslash";
    EXPECT_FALSE(page->List().GetStyle() & LVS_SINGLESEL) << "several rows selectable";

    // The tree's bottom and the list's right and bottom edges follow the page.
    ASSERT_EQ(PageSizeAt(1000), QSize(1000, 1200));
    const Rect heading = SkinDialog::ChildRect(*page, ModulePage::kHeadingId);
    const Rect treeRect = SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_TREE);
    const Rect listRect = SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_LIST);
    EXPECT_EQ(treeRect.bottom, 1200 - heading.top);
    EXPECT_EQ(listRect.right, 1000 - heading.left);
    EXPECT_EQ(listRect.bottom, 1200 - heading.top);
    EXPECT_EQ(treeRect.left, heading.left);
}

TEST_F(CodeTableTest, DeptTreeNodeClickShowsItsPathAndListsItsRows) {
    RSDA_DeptTree* page = ShowDeptTree();
    ASSERT_NE(page, nullptr);
    TreeCtrl& tree = page->Tree();
    // A node on the second level under the root.
    int mark = Mark();
    ClickTreeItem(tree, FindTreeItem(tree, "营业所"));
    ASSERT_TRUE(WaitIdle());
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司\\供水管理处\\营业所\\"));
    EXPECT_EQ(tree.GetSelectedItem(), FindTreeItem(tree, "营业所"));
    const QList<ParsedRequest> sent = RequestsSince(mark);
    ASSERT_EQ(sent.size(), 1);
    RequestBlock expected(1, page->GetSafeHwnd(), 61154);
    expected.AddParam(" 3").AddParam(" ").AddParam(" ");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    SkinListCtrl& list = page->List();
    ASSERT_EQ(list.GetItemCount(), 3);
    EXPECT_EQ(list.GetItemTextW(1, 1), QStringLiteral("收费员"));
    EXPECT_EQ(list.GetItemData(2), DWORD_PTR(13));

    // A click beside the nodes changes nothing and sends nothing.
    mark = Mark();
    const Rect area = tree.GetClientRect();
    ClickAt(tree, Point{area.Width() / 2, area.Height() - 3}, Qt::LeftButton);
    EXPECT_FALSE(SentSince(mark));
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司\\供水管理处\\营业所\\"));

    // Showing the page again reloads the tree; the path is the company's again, the rows stay.
    Navigate(RSDA_DeptTree::kFunctionId);
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司"));
    EXPECT_EQ(list.GetItemCount(), 3);

    // A tree without rows: an empty tree, the path and the rows as they were.
    ClickTreeItem(tree, FindTreeItem(tree, "水质科"));
    ASSERT_TRUE(WaitIdle());
    client.Server().SetHandler(61084, [](const ParsedRequest&) {
        return DevReply::Of(Rows({"节点", "父节点", "层", "名称", "部门"}, {}));
    });
    Navigate(RSDA_DeptTree::kFunctionId);
    EXPECT_EQ(tree.GetCount(), 0u);
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司\\供水管理处\\水质科\\"));
    EXPECT_EQ(list.GetItemCount(), 2);
}

TEST_F(CodeTableTest, DeptTreeRightClickBesideTheNodesShowsNoMenuAndOnANodeSelectsItOnly) {
    RSDA_DeptTree* page = ShowDeptTree();
    ASSERT_NE(page, nullptr);
    TreeCtrl& tree = page->Tree();
    PopupMenuHook menus;
    const int mark = Mark();
    const Rect area = tree.GetClientRect();
    ClickAt(tree, Point{area.Width() / 2, area.Height() - 3}, Qt::RightButton);
    EXPECT_EQ(menus.Count(), 0);
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem());

    NodeMenu(tree, "水质科", 0, menus);
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Last().menuId, 276);
    EXPECT_EQ(tree.GetSelectedItem(), FindTreeItem(tree, "水质科"));
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司")) << "the path stays";
    EXPECT_FALSE(SentSince(mark));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(CodeTableTest, DeptTreeScreenshotShowsTheCompanyThePathAndTheRows) {
    client.MainWnd().MoveWindow(0, 0, 1280, 860, TRUE);
    RSDA_DeptTree* page = ShowDeptTree();
    ASSERT_NE(page, nullptr);
    TreeCtrl& tree = page->Tree();
    ClickTreeItem(tree, FindTreeItem(tree, "营业所"));
    ASSERT_TRUE(WaitIdle());
    QApplication::processEvents();
    const QImage shot = page->GetWidget()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hrcodes_dept_tree.png")));

    // The tree shows the company at its top, its departments below, each inside the tree.
    EXPECT_EQ(Outline(tree), (QStringList{"公司", "  供水管理处", "    营业所", "    水质科", "  办公室"}));
    const Rect treeArea = tree.GetClientRect();
    Rect company;
    Rect sales;
    ASSERT_TRUE(tree.GetItemRect(tree.GetRootItem(), &company, TRUE));
    ASSERT_TRUE(tree.GetItemRect(FindTreeItem(tree, "营业所"), &sales, TRUE));
    EXPECT_LT(company.top, sales.top);
    EXPECT_LT(company.left, sales.left) << "indented";
    EXPECT_LE(sales.bottom, treeArea.bottom);
    // The clicked node's path above the tree.
    EXPECT_EQ(Text(*page, RSDA_DeptTree::IDC_PATH), QStringLiteral("公司\\供水管理处\\营业所\\"));
    const Rect path = SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_PATH);
    EXPECT_LT(path.bottom, SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_TREE).top);
    // Its rows in the list under the server's captions, all three in view.
    SkinListCtrl& list = page->List();
    QStringList titles;
    for (int c = 1; c < list.GetColumnCount(); ++c) {
        LVCOLUMN column;
        column.mask = LVCF_TEXT;
        ASSERT_TRUE(list.GetColumn(c, &column));
        titles << FromGbk(column.text);
    }
    EXPECT_EQ(titles, (QStringList{"名称", "类别", "编制"}));
    QStringList posts;
    for (int r = 0; r < list.GetItemCount(); ++r) posts << list.GetItemTextW(r, 1);
    EXPECT_EQ(posts, (QStringList{"所长", "收费员", "抄表员"}));
    Rect last;
    ASSERT_TRUE(list.GetItemRect(2, &last, LVIR_BOUNDS));
    EXPECT_GT(last.top, 0);
    EXPECT_LE(last.bottom, list.GetClientRect().bottom);
    // The page's paper with the list and the tree framed in 0xA9A9A9.
    const Rect listRect = SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_LIST);
    EXPECT_EQ(QColor(shot.pixel(listRect.left - 1, listRect.top + listRect.Height() / 2)), QColor(0xA9, 0xA9, 0xA9));
    const Rect treeRect = SkinDialog::ChildRect(*page, RSDA_DeptTree::IDC_TREE);
    EXPECT_EQ(QColor(shot.pixel(treeRect.left + treeRect.Width() / 2, treeRect.top - 1)), QColor(0xA9, 0xA9, 0xA9));
}
