// The folder structure page: the tree's menu, renaming in place, inserting and deleting folders,
// each request as the server receives it, and the answers applied to the selected folder.
#include "DocFixture.h"

#include "Dlg_Input.h"
#include "Edit.h"
#include "SqlLiteral.h"

#include <QLineEdit>

using namespace doc_test;

namespace {

// Works the folder tree as a user would and checks both the request sent and the tree after the
// answer. Open comes first in a test, because Tree and Change use the page pointer it stores
// without checking it. Outcome or Answer then sets the server's reply, Menu right-clicks a folder
// and picks a command, and Change builds the block the request must equal. The reply has to be set
// before the step that sends the request, which for a rename is the end of the edit and not the
// menu choice.
class DocStructTest : public DocTest {
protected:
    Doc_Struct* Open() {
        page = ShowStruct();
        return page;
    }
    TreeCtrl& Tree() { return page->Tree(); }

    // A right click on the folder, answered with `command`.
    void Menu(const QString& folder, UINT command, PopupMenuHook& menus) {
        HTREEITEM item = FindTreeItem(Tree(), folder);
        // A failure here leaves this helper but not the calling test, which goes on without a menu
        // having been opened.
        ASSERT_NE(item, nullptr) << folder.toStdString();
        // Queued before the click, because the menu asks for its answer while the click is
        // handled.
        menus.PushAnswer(command);
        ClickTreeItem(Tree(), item, Qt::RightButton);
    }
    // Parameters are given as they appear in the block: a leading blank, and text as a quoted SQL
    // literal, such as " 103" or " ''".
    QByteArray Change(uint32_t code, std::initializer_list<QByteArray> params) const {
        RequestBlock b(1, page->GetSafeHwnd(), code);
        for (const QByteArray& p : params) b.AddParam(p);
        return b.Bytes();
    }
    // The first cell decides: a negative number is a refusal, 0 accepts a rename or delete, and an
    // insert gets the new folder's id. The third cell is the stored name after a rename or insert;
    // after a refused delete, cells two and three become the caption and text of the message box.
    void Outcome(uint32_t code, const QStringList& row) {
        Answer(code, ResultSetBuilder({"结果", "标题", "内容"}).AddRow(row));
    }

    Doc_Struct* page = nullptr;
};

}  // namespace

TEST_F(DocStructTest, TreeLoadSelectsNothingAndTheMenuIsForFoldersOnly) {
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Outline(Tree()).size(), 6);
    EXPECT_EQ(Tree().GetSelectedItem(), nullptr);
    EXPECT_EQ(page->List().GetColumnCount(), 5);
    // Masking with both styles and comparing with one checks two things: full row selection is on
    // and grid lines are off.
    EXPECT_EQ(page->List().GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_FULLROWSELECT));
    EXPECT_EQ(page->NodeBox().GetCount(), 0);

    PopupMenuHook menus;
    // Empty space: no menu.
    const Rect area = Tree().GetClientRect();
    // Three pixels above the lower edge lies below the six rows; a point on a row would open the
    // menu.
    ClickAt(Tree(), Point{area.Width() / 2, area.Height() - 3}, Qt::RightButton);
    EXPECT_EQ(menus.Count(), 0);
    // A folder: it is selected and gets menu 248.
    Menu("财务制度", 0, menus);
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Records()[0].menuId, 248);
    // Separators would appear as 0, so this also shows that the menu has none.
    EXPECT_EQ(Commands(menus.Records()[0]), (std::vector<UINT>{32773, 32771, 32772}));
    EXPECT_EQ(Tree().GetSelectedItem(), FindTreeItem(Tree(), "财务制度"));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(DocStructTest, RenameInPlaceSendsTheFirstFortyEightBytesAndTakesTheStoredName) {
    ASSERT_NE(Open(), nullptr);
    PopupMenuHook menus;
    Menu("人事制度", Doc_Struct::ID_EDIT, menus);
    QLineEdit* edit = Tree().GetEditControl();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("人事制度"));
    const QString name = QString(30, QChar(0x540D));  // 60 GBK bytes
    edit->setText(name);
    // The answered name differs from the typed one, so the label shows which of the two was used.
    Outcome(21054, {"0", "", "人事与劳资"});
    const int from = Mark();
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(Tree().GetEditControl(), nullptr) << "Enter ended the edit";
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 1);
    // The cut is made in bytes: 48 bytes hold 24 of the 30 two-byte characters. 102 comes from the
    // last column of the folder's row; its node id is 2.
    EXPECT_EQ(sent[0].block, Change(21054, {" 102", " '" + Gbk(QString(24, QChar(0x540D))) + "'", " 10001",
                                            Gbk(" '修改树节点'"), " 1"}));
    EXPECT_EQ(Tree().GetItemTextW(FindTreeItem(Tree(), "人事与劳资")), QStringLiteral("人事与劳资"))
        << "the label shows what the server stored";

    // A refused rename and an answer without a row change nothing; leaving the edit ends it too.
    for (const bool refused : {true, false}) {
        if (refused) Outcome(21054, {"-1", "提示", "  重名!"});
        else Answer(21054, ResultSetBuilder({"结果", "标题", "内容"}));
        Menu("人事与劳资", Doc_Struct::ID_EDIT, menus);
        ASSERT_NE(Tree().GetEditControl(), nullptr);
        Tree().GetEditControl()->setText(QStringLiteral("别名"));
        const int mark = Mark();
        // Moving the focus away commits the edit just as Enter does, and the request count below
        // shows that it commits once.
        page->GetDlgItem(1002)->SetFocus();
        ASSERT_TRUE(client.WaitIdle());
        EXPECT_EQ(Tree().GetEditControl(), nullptr);
        EXPECT_EQ(RequestsSince(mark, 21054).size(), 1);
        EXPECT_NE(FindTreeItem(Tree(), "人事与劳资"), nullptr) << refused;
        EXPECT_EQ(FindTreeItem(Tree(), "别名"), nullptr) << refused;
    }
}

TEST_F(DocStructTest, EscCancelsTheEditAndNothingIsSentEvenWhenTheFocusMovesOn) {
    ASSERT_NE(Open(), nullptr);
    PopupMenuHook menus;
    Menu("技术资料", Doc_Struct::ID_EDIT, menus);
    QLineEdit* edit = Tree().GetEditControl();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("不要"));
    const int from = Mark();
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_EQ(Tree().GetEditControl(), nullptr);
    // In the rename test this same focus change sends the edit. Here Esc has already ended it, so
    // the later move must not send the discarded text.
    page->GetDlgItem(1002)->SetFocus();
    QTest::keyClick(page->GetDlgItem(1002)->GetWidget(), Qt::Key_Tab);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    EXPECT_NE(FindTreeItem(Tree(), "技术资料"), nullptr);
    EXPECT_EQ(FindTreeItem(Tree(), "不要"), nullptr);
}

TEST_F(DocStructTest, InsertAsksForANameAndAddsTheAnsweredFolderUnderTheSelectedOne) {
    ASSERT_NE(Open(), nullptr);
    PopupMenuHook menus;
    Outcome(21064, {"57", "", "新文件夹"});
    QString prompt;
    bool held = false;
    {
        // The hook runs while the name dialog is open, inside the Menu call below, so it has to be
        // in place before the click. What it records is checked after the dialog has closed.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& input = dynamic_cast<Dlg_Input&>(d);
            prompt = FromGbk(input.m_prompt);
            held = client.MainWnd().GetModalFlag();
            EXPECT_TRUE(d.GetDlgItemText(1001).isEmpty());
            d.OnOK();  // an empty name is allowed
        });
        const int from = Mark();
        Menu("管网图纸", Doc_Struct::ID_INSERT, menus);
        ASSERT_TRUE(client.WaitIdle());
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1);
        // The empty name still travels as a parameter, a pair of quotes, so the ones after it keep
        // their places. 105 is the folder that will be the parent.
        EXPECT_EQ(sent[0].block, Change(21064, {" 105", " ''", " 10001", " 1"}));
    }
    EXPECT_EQ(prompt, QStringLiteral("请输入文件夹名称："));
    EXPECT_TRUE(held) << "the flag is held while the name is asked";
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
    HTREEITEM pipes = FindTreeItem(Tree(), "管网图纸");
    // The parent already has one child, so the new folder must be that child's next sibling;
    // inserted at the front, it would leave this null.
    HTREEITEM added = Tree().GetNextSiblingItem(Tree().GetChildItem(pipes));
    ASSERT_NE(added, nullptr) << "the last child";
    EXPECT_EQ(Tree().GetItemTextW(added), QStringLiteral("新文件夹"));
    // The id comes from the first cell of the answer and is kept as the item's data.
    EXPECT_EQ(Tree().GetItemData(added), DWORD_PTR(57));
    // Starting at -1 makes the check fail if the call leaves the image unset.
    int image = -1, selected = -1;
    Tree().GetItemImage(added, image, selected);
    EXPECT_EQ(image, 0);

    // A name with a quote, refused: nothing changes and nothing shows. A cancelled dialog sends nothing.
    Outcome(21064, {"-1", "提示", "  已存在!"});
    MessageBoxHook boxes;
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            d.GetDlgItem(1001)->SetWindowText(Gbk("王's"));
            d.OnOK();
        });
        const int from = Mark();
        Menu("公司制度", Doc_Struct::ID_INSERT, menus);
        ASSERT_TRUE(client.WaitIdle());
        ASSERT_EQ(RequestsSince(from).size(), 1);
        // The quote inside the name is doubled so that it does not end the literal: 王's becomes
        // '王''s'.
        EXPECT_EQ(RequestsSince(from)[0].params.value(1), Gbk(" '王''s'"));
    }
    // The six loaded folders and the one added above. Unlike a refused delete, a refused insert
    // opens no message box.
    EXPECT_EQ(Outline(Tree()).size(), 7);
    EXPECT_EQ(boxes.Count(), 0);
    {
        Dialog::ScopedOpenHook hook([&](Dialog& d) { d.OnCancel(); });
        const int from = Mark();
        Menu("公司制度", Doc_Struct::ID_INSERT, menus);
        EXPECT_TRUE(RequestsSince(from).isEmpty());
    }
}

TEST_F(DocStructTest, DeleteOnlyLeavesAndTheAnswerRemovesOrExplains) {
    ASSERT_NE(Open(), nullptr);
    PopupMenuHook menus;
    MessageBoxHook boxes;
    // A folder with sub-folders: nothing is sent, nothing said.
    int from = Mark();
    Menu("技术资料", Doc_Struct::ID_DELETE, menus);
    EXPECT_TRUE(RequestsSince(from).isEmpty());

    Outcome(21074, {"-1", "删除", "  该文件夹下还有文档,不能删除!"});
    from = Mark();
    Menu("财务制度", Doc_Struct::ID_DELETE, menus);
    // The box opens once the refusal has been handled, so its arrival is what the test waits for.
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(RequestsSince(from)[0].block, Change(21074, {" 103", " 10001", " 1"}));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("删除"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  该文件夹下还有文档,不能删除!"));
    EXPECT_NE(FindTreeItem(Tree(), "财务制度"), nullptr);

    Outcome(21074, {"0", "", ""});
    Menu("财务制度", Doc_Struct::ID_DELETE, menus);
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(FindTreeItem(Tree(), "财务制度"), nullptr);
    // Just the deleted row is gone; its sibling and the other branch keep their places without a
    // reload.
    EXPECT_EQ(Outline(Tree()), (QStringList{"公司制度", "  人事制度", "技术资料", "  管网图纸", "    城东片区"}));
    // Still the box of the refusal: a successful delete says nothing.
    EXPECT_EQ(boxes.Count(), 1);

    // A refusal whose row is short of cells shows what is there.
    Answer(21074, ResultSetBuilder({"结果"}).AddRow({"-9"}));
    // -9 shows that a refusal is not tied to -1. The missing caption and text cells must read as
    // empty and still give a box.
    Menu("城东片区", Doc_Struct::ID_DELETE, menus);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 2; }));
    EXPECT_TRUE(boxes.Last().Text().isEmpty());
}

TEST_F(DocStructTest, ButtonSixExpandsFromTheSelectedFolder) {
    ASSERT_NE(Open(), nullptr);
    HTREEITEM tech = FindTreeItem(Tree(), "技术资料");
    HTREEITEM pipes = FindTreeItem(Tree(), "管网图纸");
    Tree().Expand(tech, TVE_COLLAPSE);
    // Collapsed as well, although its parent already hides it, so that its state later proves the
    // expansion reaches below the selected folder.
    Tree().Expand(pipes, TVE_COLLAPSE);
    Tree().Expand(Tree().GetRootItem(), TVE_COLLAPSE);
    Tree().SelectItem(nullptr);
    Click(*page, Doc_Struct::IDC_EXPAND);
    EXPECT_FALSE(Tree().GetItemState(tech, TVIS_EXPANDED)) << "nothing selected: nothing expands";
    Tree().SelectItem(tech);
    Click(*page, Doc_Struct::IDC_EXPAND);
    EXPECT_TRUE(Tree().GetItemState(tech, TVIS_EXPANDED));
    EXPECT_TRUE(Tree().GetItemState(pipes, TVIS_EXPANDED));
    // The root, 公司制度, stands before the selected 技术资料, so it stays collapsed while the folder
    // below the selection opens.
    EXPECT_FALSE(Tree().GetItemState(Tree().GetRootItem(), TVIS_EXPANDED)) << "the walk goes forward only";
    // The other buttons have no action.
    const int from = Mark();
    // 技术资料 is still selected, so the silence is not due to a missing folder.
    for (int id : {1003, 1004, 1005, 1006, 1007}) Click(*page, id);
    EXPECT_TRUE(RequestsSince(from).isEmpty());
}
