// The function tree as the user sees it: the skinned tree control filled from the server's
// reply, the default function selected, and clicks turned into navigation.
#include "ChatRoomTestBase.h"
#include "ChatTestModules.h"

#include "CKORVELDlg.h"
#include "Comm_L.h"
#include "LoggedInClient.h"
#include "ModuleFrame.h"
#include "TestUtil.h"

#include <QCursor>
#include <QTest>

namespace {

class Comm_TreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(client.Start());
        chattest::Register(client.Server());
        ASSERT_TRUE(client.MainWnd().ShowModule(6));
        module = dynamic_cast<ModuleWnd*>(client.MainWnd().GetModuleSlot(0));
        ASSERT_NE(module, nullptr);
        module->MoveWindow(0, 0, 1000, 680, TRUE);
        ASSERT_TRUE(testutil::WaitUntil([&] { return module->Pane().Tree().TreeCtrl().GetCount() == 5; }));
    }
    void TearDown() override { chattest::Unregister(); }

    HTREEITEM Find(const char* text) {
        SkinTreeCtrl& t = module->Pane().Tree().TreeCtrl();
        for (HTREEITEM top = t.GetRootItem(); top; top = t.GetNextSiblingItem(top)) {
            if (t.GetItemText(top) == Gbk(text)) return top;
            for (HTREEITEM c = t.GetChildItem(top); c; c = t.GetNextSiblingItem(c)) {
                if (t.GetItemText(c) == Gbk(text)) return c;
            }
        }
        return nullptr;
    }
    void Click(HTREEITEM item) {
        SkinTreeCtrl& t = module->Pane().Tree().TreeCtrl();
        Rect r;
        ASSERT_TRUE(t.GetItemRect(item, &r, TRUE));
        Point pt{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Point screen = pt;
        t.ClientToScreen(&screen);
        QCursor::setPos(screen.x, screen.y);
        QTest::mouseClick(t.GetWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(pt.x, pt.y));
    }

    LoggedInClient client;
    ModuleWnd* module = nullptr;
};

}  // namespace

TEST_F(Comm_TreeTest, ReplyFillsTheSkinnedTreeAndSelectsTheDefaultWithoutOpeningIt) {
    Comm_Tree& tree = module->Pane().Tree();
    SkinTreeCtrl& t = tree.TreeCtrl();
    HTREEITEM top = t.GetRootItem();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(t.GetItemText(top), Gbk("日常业务"));
    HTREEITEM counter = Find("柜台收费");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(t.GetParentItem(counter), top);
    EXPECT_EQ(int(LPARAM(t.GetItemData(counter))), 98034);
    EXPECT_EQ(t.GetSelectedItem(), counter);
    EXPECT_TRUE(t.GetItemState(top, TVIS_EXPANDED) & TVIS_EXPANDED);
    EXPECT_EQ(tree.CurrentFunctionId(), 98034);
    EXPECT_EQ(tree.SelectedText(), Gbk("柜台收费"));
    EXPECT_EQ(module->Frame().VisiblePage(), nullptr);  // selected, not opened
}

TEST_F(Comm_TreeTest, ClickOpensTheNodesPageAndANodeWithoutPageChangesNothing) {
    Comm_Tree& tree = module->Pane().Tree();
    HTREEITEM counter = Find("柜台收费");
    ASSERT_NE(counter, nullptr);
    Click(counter);
    ASSERT_NE(module->Frame().VisiblePage(), nullptr);
    ModulePage* page = module->Frame().VisiblePage();
    EXPECT_EQ(tree.CurrentFunctionId(), 98034);
    // A top-level node that names no page: selected, its id sent, the page stays.
    HTREEITEM settings = Find("系统设置");
    ASSERT_NE(settings, nullptr);
    Click(settings);
    EXPECT_EQ(tree.TreeCtrl().GetSelectedItem(), settings);
    EXPECT_EQ(tree.CurrentFunctionId(), 0);
    EXPECT_EQ(tree.SelectedText(), Gbk("系统设置"));
    EXPECT_EQ(module->Frame().VisiblePage(), page);
}

TEST(Comm_TreeItems, RowsSharingIdsCannotGrowTheTreeWithoutEnd) {
    // Two rows per level with the same id: every item has two children, so the tree would
    // double with every level; it stops at its bound.
    ResultSetBuilder t(QStringList{"节点", "父节点", "层", "名称", "功能"});
    for (int level = 0; level < 40; ++level) {
        for (int k = 0; k < 2; ++k) {
            t.AddRow({QString::number(level + 1), QString::number(level == 0 ? -1 : level), QString::number(level), "n",
                      QString::number(level)});
        }
    }
    const QByteArray bytes = t.ToWire();
    Comm_Tree tree;
    tree.LoadFuncTree(0, 39);
    tree.OnTreeReply(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()));
    EXPECT_EQ(tree.Nodes().size(), 80u);
    EXPECT_EQ(tree.ItemCount(), Comm_Tree::kMaxItems);
    // Depth first, the first path reaches the deepest row.
    EXPECT_EQ(tree.CurrentFunctionId(), 39);
}
