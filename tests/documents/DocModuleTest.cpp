// The document centre's table at work: module 6 through the switcher (its launcher button stays
// disabled), the function tree, the two pages and the reserved audit slot, what the frame does
// not do (web page, wheel, replies), the minimum page width and the creation-error texts.
#include "DocFixture.h"

#include "ChatSettings.h"
#include "Comm_L.h"
#include "Comm_Tree.h"
#include "Dlg_Launcher.h"
#include "ModuleFrame.h"

#include <QApplication>
#include <QWheelEvent>

using namespace doc_test;

namespace {

// Drives module 6 inside the real main window and compares the bytes the server receives with
// blocks built by hand. A test takes a Mark, acts through OpenModule, Navigate or a page's Show
// method, then reads RequestsSince that mark, so the mark has to come before the action. The
// replies come from the handlers the fixture's SetUp installs; a test that needs other data calls
// Answer before the step that triggers the request.
class DocModuleTest : public DocTest {};

}  // namespace

TEST_F(DocModuleTest, OpensThroughTheSwitcherWithItsTreeAndNoPage) {
    // The launcher's button for the module is disabled: a skinned button that is not painted.
    Button* doc = client.MainWnd().GetLauncher().GetDlgItemAs<Button>(1014);
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsWindowEnabled());
    doc->Click();
    EXPECT_EQ(Module(), nullptr) << "the button opens nothing";

    // Taken before opening, because the function tree is requested while the module opens.
    const int from = Mark();
    ModuleWnd* m = OpenModule();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetRuntimeClassName(), "CWnd_Doc");
    EXPECT_EQ(QString::fromUtf8(m->Table().title), QStringLiteral("文档中心"));
    EXPECT_EQ(m->GetTemplateId(), 244);
    EXPECT_EQ(m->Frame().GetTemplateId(), 245);
    const QList<ParsedRequest> tree = RequestsSince(from, 21024);
    ASSERT_EQ(tree.size(), 1);
    EXPECT_EQ(tree[0].block, RequestBlock::CodeOnly(1, m->Pane().Tree().GetSafeHwnd(), 21024).Bytes());
    // 21524 belongs to the first child row of the function tree. The node is current, yet no page
    // shows and 21024 stays the sole request, so opening does not navigate.
    EXPECT_EQ(m->Pane().Tree().CurrentFunctionId(), 21524);
    EXPECT_EQ(m->Frame().VisiblePage(), nullptr);
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{21024});

    // The slots exist before any page has been shown. Their order is browse, structure, audit,
    // while the function tree lists audit second, so a slot index can't be read off the tree.
    EXPECT_NE(dynamic_cast<Doc_Browse*>(m->Frame().PageSlot(0)), nullptr);
    EXPECT_NE(dynamic_cast<Doc_Struct*>(m->Frame().PageSlot(1)), nullptr);
    EXPECT_NE(dynamic_cast<Doc_Audit*>(m->Frame().PageSlot(2)), nullptr);
    EXPECT_EQ(m->Frame().PageSlot(0)->GetTemplateId(), 246);
    EXPECT_EQ(m->Frame().PageSlot(1)->GetTemplateId(), 247);
    EXPECT_EQ(m->Frame().PageSlot(2)->GetTemplateId(), 268);
}

TEST_F(DocModuleTest, BrowseNodeTwiceRebuildsItsTreeAndKeepsTheDocuments) {
    Doc_Browse* browse = ShowBrowse();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(Frame().VisiblePage(), browse);
    ClickTreeItem(browse->Tree(), FindTreeItem(browse->Tree(), "人事制度"));
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_EQ(browse->List().GetItemCount(), 3);

    // One new row in place of six, so a folder left over from the first load would show up in the
    // outline.
    Answer(21034, ResultSetBuilder({"编号", "上级", "层", "名称", "文件夹"}).AddRow({"9", "-1", "0", "新目录", "109"}));
    // The browse page is already visible in both passes, so the reload comes from the navigation
    // itself. The second pass would give the new folder twice if rows were appended instead of
    // replaced.
    for (int i = 0; i < 2; ++i) {
        const int from = Mark();
        Navigate(Doc_Browse::kFunctionId);
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1) << i;
        EXPECT_EQ(sent[0].block, RequestBlock::CodeOnly(1, browse->GetSafeHwnd(), 21034).Bytes()) << i;
        EXPECT_EQ(Outline(browse->Tree()), QStringList{"新目录"}) << i;
    }
    EXPECT_EQ(browse->List().GetItemCount(), 3) << "the list changes only with a folder click";

    // The structure page loads its own tree, from its own window.
    const int from = Mark();
    Doc_Struct* structure = ShowStruct();
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(Frame().VisiblePage(), structure);
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].block, RequestBlock::CodeOnly(1, structure->GetSafeHwnd(), 21034).Bytes());
    EXPECT_EQ(Outline(structure->Tree()), QStringList{"新目录"});
}

TEST_F(DocModuleTest, TheAuditPageShowsWithoutARequestAndUnknownIdsChangeNothing) {
    Doc_Browse* browse = ShowBrowse();
    ASSERT_NE(browse, nullptr);
    const int from = Mark();
    // None of these is a page's function id: 0 is what the two parent rows of the function tree
    // carry, and 21024, 21034 and 22154 are codes of requests the module sends.
    for (int id : {ModuleTable::kWebPageId, 0, 21024, 21034, 21054, 22154, 31034}) {
        Navigate(id);
        EXPECT_EQ(Frame().VisiblePage(), browse) << id;
    }
    // The mark from before the loop still counts, so the empty request list below covers the
    // unknown ids as well as the audit page.
    Navigate(22024);
    EXPECT_NE(dynamic_cast<Doc_Audit*>(Frame().VisiblePage()), nullptr);
    EXPECT_TRUE(RequestsSince(from).isEmpty());
    EXPECT_TRUE(opened.isEmpty());
    // A reply that reaches the frame itself changes nothing either.
    const QByteArray reply = [] {
        // A reply is four bytes of code followed by the table in wire form.
        QByteArray b(4, '\0');
        const uint32_t code = 91025;
        memcpy(b.data(), &code, 4);
        return b + ResultSetBuilder({"地址"}).AddRow({"http://127.0.0.1/x"}).ToWire();
    }();
    EXPECT_EQ(Frame().SendMessage(WM_NET_REPLY, WPARAM(reply.constData()), LPARAM(reply.size())), 0);
    // Gives anything the frame might have posted a chance to run before the second check.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(DocModuleTest, PagesAreAtLeastEightHundredWideAndTheWheelDoesNotScroll) {
    ASSERT_NE(ShowBrowse(), nullptr);
    // The height is 1.2 times the width: a frame of 500 is raised to 800 and gives 960, while 1000
    // below is kept and gives 1200.
    EXPECT_EQ(PageSizeAt(500), QSize(800, 960));
    // The structure page is hidden here but is sized along with the visible one.
    EXPECT_EQ(Frame().PageSlot(1)->GetWindowRect().Width(), 800);
    ModuleFrame& frame = Frame();
    frame.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0);
    ASSERT_EQ(frame.GetScrollPos(SB_VERT), 100);
    QWidget* w = frame.GetWidget();
    // -240 is two wheel notches down. The position was first moved to 100 by the scroll bar, which
    // proves that the frame can scroll and that the wheel is what has no effect.
    QWheelEvent e(QPointF(10, 10), w->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -240), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &e);
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(frame.GetScrollPos(SB_VERT), 100);
    EXPECT_EQ(PageSizeAt(1000), QSize(1000, 1200));
}

TEST_F(DocModuleTest, EachPartThatCannotBeCreatedReportsItsNumber) {
    const ModuleTable& real = CWnd_Doc::Table();
    std::vector<int> numbers;
    for (const auto& page : real.pages) numbers.push_back(page.errorNumber);
    EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3}));
    QList<QByteArray> expected;
    for (int n = 1; n <= 3; ++n) expected << "error: CWnd_Doc_Frame::F_CreateSubWnd " + QByteArray::number(n);
    EXPECT_EQ(CreationErrors(), expected);

    // A left pane whose chat room cannot start: the module's first text.
    {
        // Fails for the font of height 12 and no other, so the failure stays limited to what needs
        // that font.
        ChatSettings::SetFontMaker([](Font&, const LOGFONT& lf) { return lf.lfHeight != 12 ? TRUE : FALSE; });
        MessageBoxHook boxes;
        const bool shown = client.MainWnd().ShowModule(6);
        // Reset before the checks, since a failing ASSERT would leave the test and keep the
        // failing maker in place for later tests.
        ChatSettings::SetFontMaker(nullptr);
        EXPECT_FALSE(shown);
        ASSERT_EQ(boxes.Count(), 2);
        EXPECT_EQ(boxes.Records()[1].text, QByteArray("error: CWnd_Doc::S_CreateSubWnd 1"));
    }
    // The failed attempt must leave nothing behind that blocks a new one.
    EXPECT_TRUE(client.MainWnd().ShowModule(6));
}
