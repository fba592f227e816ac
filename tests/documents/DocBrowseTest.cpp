// The browse page: the folder tree, the path of a folder, its documents with their icons, the
// menus of the list, and documents opened and downloaded from a real FTP server with the ticket
// the server hands out.
#include "DocFixture.h"

#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "Doc_Create.h"
#include "FileDialog.h"
#include "ListView.h"
#include "FtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace doc_test;
using testutil::FtpTestServer;

namespace {

// Each test opens the page with Open, drives its tree and list by simulated mouse clicks, and then
// checks two things: what the page shows, and which requests reached the server after a Mark.
// Answers set with Answer or Ticket must stand before the click that asks for them. The helpers
// work through `page` without checking it, so Open comes first in every test.
class DocBrowseTest : public DocTest {
protected:
    Doc_Browse* Open() {
        page = ShowBrowse();
        return page;
    }
    TreeCtrl& Tree() { return page->Tree(); }
    ListCtrl& List() { return page->List(); }

    // A click on a folder; waits for its documents.
    void ClickFolder(const QString& name) {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after a failed click would still run against the list as it was before.
        HTREEITEM item = FindTreeItem(Tree(), name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        ClickTreeItem(Tree(), item);
        // The rows arrive with the server's answer, not with the click itself; reading the list
        // before the client is idle would see the old rows.
        ASSERT_TRUE(client.WaitIdle());
    }
    // A right click on the list at a point of its client area, answered with `command`.
    void RightClickList(Point at, UINT command, PopupMenuHook& menus) {
        // The answer is queued before the click because the menu opens while the click is being
        // handled. A `command` of 0 stands for a menu closed without a choice.
        menus.PushAnswer(command);
        ListView* view = page->List().View();
        view->Sync();
        Point screen = at;
        page->List().ClientToScreen(&screen);
        // A simulated click carries its own position but does not move the real cursor. Putting
        // the cursor on the same point makes both agree, and the menu's recorded position can be
        // compared with that point.
        QCursor::setPos(screen.x, screen.y);
        // The point is in client coordinates of the list, while the event goes to the viewport,
        // whose origin lies AreaOffset away; without the subtraction the click would land on
        // another spot.
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(at.x, at.y) - view->AreaOffset());
    }
    Point RowPoint(int row) {
        Rect r;
        // Takes the label of column 1, the document's name, so that the middle of the rectangle
        // lies on the row's text and not on a neighbouring column.
        EXPECT_TRUE(page->List().GetSubItemRect(row, 1, LVIR_LABEL, r));
        return Point{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    Point BelowRows() {
        const Rect c = page->List().GetClientRect();
        // Half the width across and four pixels above the bottom edge. This is beside the rows
        // only as long as they do not fill the list, which holds for the three or so rows of these
        // tests.
        return Point{c.Width() / 2, c.Height() - 4};
    }
    // The ticket a test server hands out for the FTP server (cells 0-7).
    void Ticket(uint32_t code, const QStringList& cells) {
        // The cells go in the order of the titles: user, password, host, port, folder, a spare
        // one, the file on the server and the file name to propose. The answer serves every later
        // request with this code until another replaces it.
        Answer(code, ResultSetBuilder({"用户", "密码", "主机", "端口", "目录", "备用", "文件", "文件名"}).AddRow(cells));
    }

    // Null until Open has run.
    Doc_Browse* page = nullptr;
};

}  // namespace

TEST_F(DocBrowseTest, TreeLoadSelectsTheFirstTopFolderAndAFolderClickListsItsDocuments) {
    ASSERT_NE(Open(), nullptr);
    // Outline puts two spaces before a name for each level, so 城东片区 with four spaces is a child of
    // 管网图纸 and a grandchild of 技术资料.
    EXPECT_EQ(Outline(Tree()), (QStringList{"公司制度", "  人事制度", "  财务制度", "技术资料", "  管网图纸", "    城东片区"}));
    HTREEITEM top = Tree().GetRootItem();
    EXPECT_EQ(Tree().GetSelectedItem(), top);
    EXPECT_EQ(FromGbk(page->Path()), QStringLiteral("公司制度")) << "no backslash after a load";
    EXPECT_EQ(page->GetDlgItem(Doc_Browse::IDC_PATH)->GetWindowTextW(), QStringLiteral("公司制度"));
    EXPECT_EQ(List().GetItemCount(), 0) << "a load asks for no documents";
    // Images 0/1 at the top, 2/3 below; every folder expanded; the item data is cell 4.
    int image = -1, selected = -1;
    Tree().GetItemImage(top, image, selected);
    EXPECT_EQ(std::make_pair(image, selected), std::make_pair(0, 1));
    HTREEITEM east = FindTreeItem(Tree(), "城东片区");
    Tree().GetItemImage(east, image, selected);
    EXPECT_EQ(std::make_pair(image, selected), std::make_pair(2, 3));
    EXPECT_TRUE(Tree().GetItemState(FindTreeItem(Tree(), "管网图纸"), TVIS_EXPANDED));
    EXPECT_EQ(Tree().GetItemData(east), DWORD_PTR(106));
    EXPECT_NE(Tree().GetImageList(), nullptr);

    // The requests of the page's own load lie before this mark, so only what the click sends is
    // counted below.
    const int from = Mark();
    ClickFolder("城东片区");
    const QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 1);
    // The request is compared byte for byte: kind 1, the page's window handle, the code and one
    // parameter, which is the folder's item data 106 written as text.
    RequestBlock expected(1, page->GetSafeHwnd(), 22154);
    expected.AddParam("106");
    EXPECT_EQ(sent[0].block, expected.Bytes());
    EXPECT_EQ(Tree().GetSelectedItem(), east);
    EXPECT_EQ(FromGbk(page->Path()), QStringLiteral("技术资料\\管网图纸\\城东片区\\")) << "a click: the final backslash";
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_EQ(List().GetItemTextW(1, 1), QStringLiteral("水价表.xls"));
    // A row's item data is the document's id. The ticket requests send it as their parameter, 7003
    // for this third row.
    EXPECT_EQ(List().GetItemData(2), DWORD_PTR(7003));

    // A click beside the items does nothing.
    const int again = Mark();
    const Rect area = Tree().GetClientRect();
    ClickAt(Tree(), Point{area.Width() / 2, area.Height() - 3}, Qt::LeftButton);
    // Waiting first gives a request sent by mistake the time to arrive; checked at once, the empty
    // list would prove nothing.
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_TRUE(RequestsSince(again).isEmpty());
}

TEST_F(DocBrowseTest, FoldersBeforeTheirParentsAndTitleOnlyReplies) {
    // A folder that comes before its parent is placed under it all the same; a folder whose
    // parent is missing is not shown.
    Answer(21034, ResultSetBuilder({"编号", "上级", "层", "名称", "文件夹"})
                      .AddRow({"3", "2", "2", "孙", "13"})
                      .AddRow({"2", "1", "1", "子", "12"})
                      .AddRow({"1", "-1", "0", "根", "11"})
                      .AddRow({"8", "77", "1", "孤儿", "18"}));
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Outline(Tree()), (QStringList{"根", "  子", "    孙"}));

    // Titles without a row are a valid answer with nothing in it, which differs from no answer at
    // all: the page handles it and clears what it showed.
    Answer(21034, ResultSetBuilder({"编号", "上级", "层", "名称", "文件夹"}));
    Navigate(Doc_Browse::kFunctionId);
    EXPECT_EQ(Tree().GetCount(), 0u) << "titles only: the tree is emptied";
    EXPECT_EQ(FromGbk(page->Path()), QStringLiteral("根")) << "no folder to name: the path stays";
}

TEST_F(DocBrowseTest, TheListMenusAndWhatTheyDo) {
    ASSERT_NE(Open(), nullptr);
    // The hook keeps a record of each menu in the order they opened, so the indexes 0, 1 and 2
    // below follow the first three right clicks.
    PopupMenuHook menus;
    MessageBoxHook boxes;
    // An empty list: the blank menu, whose 创建文档 opens the creation window.
    RightClickList(BelowRows(), Doc_Browse::ID_CREATE_DOCUMENT, menus);
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Records()[0].menuId, 264);
    EXPECT_EQ(Commands(menus.Records()[0]), std::vector<UINT>{32789});
    EXPECT_EQ(menus.Records()[0].owner, page->GetSafeHwnd());
    // The creation window is not modal: the main window stays usable while it is open.
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
    ASSERT_TRUE(client.WaitIdle());
    ASSERT_NE(page->CreationWindow(), nullptr);
    EXPECT_TRUE(page->CreationWindow()->IsWindowVisible());
    Click(*page->CreationWindow(), Doc_Create::IDC_CANCEL);
    EXPECT_FALSE(page->CreationWindow()->IsWindowVisible());
    // Taken after the creation window has loaded, so that its requests do not count; from here on
    // only the folder click may send something.
    int from = Mark();

    ClickFolder("人事制度");
    RightClickList(BelowRows(), 0, menus);
    EXPECT_EQ(menus.Records()[1].menuId, 264) << "beside the rows";
    RightClickList(RowPoint(1), 0, menus);
    EXPECT_EQ(menus.Records()[2].menuId, 265);
    EXPECT_EQ(Commands(menus.Records()[2]), (std::vector<UINT>{32790, 32791, 0, 32793, 32794}));
    // Worked out in the same way as in RightClickList, so the menu must have opened exactly where
    // the mouse was pressed.
    Point screen = RowPoint(1);
    page->List().ClientToScreen(&screen);
    EXPECT_EQ(menus.Records()[2].at.x, screen.x);
    EXPECT_EQ(menus.Records()[2].at.y, screen.y);

    // 文档更新 and 文档删除 only name themselves.
    RightClickList(RowPoint(0), Doc_Browse::ID_UPDATE_DOCUMENT, menus);
    RightClickList(RowPoint(0), Doc_Browse::ID_DELETE_DOCUMENT, menus);
    ASSERT_EQ(boxes.Count(), 2);
    EXPECT_EQ(boxes.Records()[0].Text(), QStringLiteral("文档更新"));
    EXPECT_EQ(boxes.Records()[1].Text(), QStringLiteral("文档删除"));
    // The low four bits of the flags hold the kind of buttons; the mask leaves out the icon and
    // the other options.
    EXPECT_EQ(boxes.Records()[0].flags & 0xF, UINT(MB_OK));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(CodesSince(from), QList<uint32_t>{22154}) << "none of them sent anything";

    // No row: no ticket request.
    EXPECT_FALSE(page->RequestTicket(-1, Doc_Browse::MSG_OPEN_TICKET));
    // The folder lists three documents in rows 0 to 2, so 3 is the first index past the end, as -1
    // is the one before the start.
    EXPECT_FALSE(page->RequestTicket(3, Doc_Browse::MSG_OPEN_TICKET));
}

TEST_F(DocBrowseTest, TicketsWithoutRowsSayTheRightIsMissing) {
    ASSERT_NE(Open(), nullptr);
    ClickFolder("人事制度");
    // A ticket answer with a title but no row is how the server refuses the right; the page must
    // not take it for a ticket.
    Answer(22164, ResultSetBuilder({"用户"}));
    Answer(22174, ResultSetBuilder({"用户"}));
    PopupMenuHook menus;
    MessageBoxHook boxes;
    // Opening and downloading ask with different codes, 22164 and 22174, and each has its own
    // refusal text, so a mix-up of the two shows in the request as well as in the box.
    for (const auto& [command, code, said] :
         {std::tuple{Doc_Browse::ID_OPEN_DOCUMENT, 22164u, "  您没有查看权限."},
          std::tuple{Doc_Browse::ID_DOWNLOAD_DOCUMENT, 22174u, "  您没有下载权限."}}) {
        const QString text = QString::fromUtf8(said);  // a lambda may not capture a binding here
        const int from = Mark();
        RightClickList(RowPoint(2), command, menus);
        // Waits for the text and not just for a box: the box of the first round is still recorded
        // in the second, where a count above zero would hold at once.
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > 0 && boxes.Last().Text() == text; }));
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1);
        RequestBlock expected(1, page->GetSafeHwnd(), code);
        expected.AddParam("7003");
        EXPECT_EQ(sent[0].block, expected.Bytes());
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("权限"));
    }
}

TEST_F(DocBrowseTest, OpenAndDownloadAgainstARealFtpServer) {
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
    ASSERT_TRUE(ftp.MakeFolder("docs"));
    ASSERT_TRUE(ftp.PutFile("docs/f7003.txt", "管网图纸说明"));
    ASSERT_TRUE(ftp.PutFile("root.txt", "root file"));
    const QString port = QString::number(ftp.Port());
    const QString user = QString::fromLatin1(ftp.User());
    const QString password = QString::fromLatin1(ftp.Password());
    QTemporaryDir local;

    ASSERT_NE(Open(), nullptr);
    ClickFolder("人事制度");
    PopupMenuHook menus;
    MessageBoxHook boxes;
    // Stands in for the save dialog: each opening takes the next pushed name or cancel and is
    // counted, a cancelled one too.
    FileDialog::Hook files;
    DesktopShell::Hook shell;
    QList<QByteArray> captions;
    // The hook runs for every dialog that opens, and the cast picks out the transfers; the size of
    // `captions` is therefore the number of transfer dialogs shown.
    Dialog::ScopedOpenHook transfers([&](Dialog& d) {
        if (auto* t = dynamic_cast<Dlg_Transfer*>(&d)) captions << t->m_caption;
    });

    // 文档打开: the ticket's cells reach the transfer; the proposed name is cell 7's base name.
    Ticket(22164, {user, password, "127.0.0.1", port, "docs", "x", "f7003.txt", "..\\共享\\说明.txt"});
    files.PushFileName(local.filePath("open.txt"));
    RightClickList(RowPoint(2), Doc_Browse::ID_OPEN_DOCUMENT, menus);
    // The shell is asked for the document after the transfer, so once its request is recorded the
    // local file can be read.
    ASSERT_TRUE(testutil::WaitUntil([&] { return shell.Requests().size() == 1; }));
    EXPECT_EQ(shell.Requests()[0].kind, DesktopShell::Hook::Kind::Document);
    EXPECT_EQ(shell.Requests()[0].target, local.filePath("open.txt"));
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.Records()[0].proposedName, QStringLiteral("说明.txt"));
    EXPECT_FALSE(files.Records()[0].open);
    QFile opened(local.filePath("open.txt"));
    ASSERT_TRUE(opened.open(QIODevice::ReadOnly));
    EXPECT_EQ(opened.readAll(), QByteArray("管网图纸说明"));

    // 文档下载 from the root (a folder cell of blanks): the file is shown in its folder.
    Ticket(22174, {user, password, "127.0.0.1", port, "   ", "", "root.txt", "root.txt"});
    files.PushFileName(local.filePath("down.txt"));
    RightClickList(RowPoint(0), Doc_Browse::ID_DOWNLOAD_DOCUMENT, menus);
    ASSERT_TRUE(testutil::WaitUntil([&] { return shell.Requests().size() == 2; }));
    EXPECT_EQ(shell.Requests()[1].kind, DesktopShell::Hook::Kind::Folder);
    QFile down(local.filePath("down.txt"));
    ASSERT_TRUE(down.open(QIODevice::ReadOnly));
    EXPECT_EQ(down.readAll(), QByteArray("root file"));
    EXPECT_EQ(captions, (QList<QByteArray>{Gbk("文档中心->文档打开 "), Gbk("文档中心->文档下载 ")}));
    EXPECT_EQ(boxes.Count(), 0);

    // A file the server does not have: the transfer fails and says so.
    Ticket(22174, {user, password, "127.0.0.1", port, "docs", "", "missing.txt", "missing.txt"});
    files.PushFileName(local.filePath("missing.txt"));
    RightClickList(RowPoint(0), Doc_Browse::ID_DOWNLOAD_DOCUMENT, menus);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 1; }, 15000));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  下载失败"));
    // A failed download must leave nothing at the chosen place, not even an empty file.
    EXPECT_FALSE(QFile::exists(local.filePath("missing.txt")));

    // A ticket short of cells: the missing ones are empty, and with no file name the transfer fails
    // before its dialog shows.
    Answer(22164, ResultSetBuilder({"用户", "密码", "主机", "端口", "目录"}).AddRow({user, password, "127.0.0.1", port, "docs"}));
    files.PushFileName(local.filePath("short.txt"));
    RightClickList(RowPoint(0), Doc_Browse::ID_OPEN_DOCUMENT, menus);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 2; }, 15000));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  下载失败"));
    // Still the two requests of the successful transfers: a failed one opens neither a document
    // nor a folder.
    EXPECT_EQ(shell.Requests().size(), 2u);
    // A cancelled save dialog transfers nothing.
    const qsizetype shownSoFar = captions.size();
    Ticket(22164, {user, password, "127.0.0.1", port, "docs", "", "f7003.txt", "a.txt"});
    files.PushCancel();
    RightClickList(RowPoint(0), Doc_Browse::ID_OPEN_DOCUMENT, menus);
    // One save dialog for each of the five tickets: open.txt, down.txt, missing.txt, short.txt and
    // the cancelled one.
    ASSERT_TRUE(testutil::WaitUntil([&] { return files.Count() == 5; }));
    ASSERT_TRUE(client.WaitIdle());
    EXPECT_EQ(captions.size(), shownSoFar);
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(DocBrowseTest, ScreenshotOfAFolderWithItsDocuments) {
    // The fixture's three documents and a fourth with a picture's ending, so that two kinds of
    // icon can be compared.
    Answer(22154, Documents().AddRow({"7004", "管网图.png", "2MB", "图片", "2024-5-4"}));
    ASSERT_NE(Open(), nullptr);
    Frame().MoveWindow(0, 0, 900, 700, TRUE);
    ClickFolder("管网图纸");
    EXPECT_EQ(page->GetDlgItem(Doc_Browse::IDC_PATH)->GetWindowTextW(), QStringLiteral("技术资料\\管网图纸\\"));
    ASSERT_EQ(List().GetItemCount(), 4);
    QStringList names;
    for (int r = 0; r < 4; ++r) {
        names << List().GetItemTextW(r, 1);
        EXPECT_GE(List().GetItemImage(r), 0) << r;
    }
    EXPECT_EQ(names, (QStringList{"制度汇编.doc", "水价表.xls", "说明.txt", "管网图.png"}));
    EXPECT_NE(List().GetItemImage(2), List().GetItemImage(3)) << "a text and a picture look different";
    const auto column = [&](int c) {
        LVCOLUMN col;
        // GetColumn fills in only what the mask names, so it has to be set before the call.
        col.mask = LVCF_TEXT;
        List().GetColumn(c, &col);
        return FromGbk(col.text);
    };
    EXPECT_EQ(column(4), QStringLiteral("修改日期"));
    // Full-row selection without grid lines.
    EXPECT_EQ(List().GetExtendedStyle() & (LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT), DWORD(LVS_EX_FULLROWSELECT));

    page->UpdateWindow();
    const QImage shot = page->GetWidget()->grab().toImage();
    EXPECT_TRUE(shot.save(testutil::ArtefactDir() + "/document-browse-page.png"));
    // The frames around the tree and the list.
    for (int id : {Doc_Browse::IDC_TREE, Doc_Browse::IDC_LIST}) {
        Rect r = page->GetDlgItem(id)->GetWindowRect();
        // Brings the control's screen rectangle into the page's coordinates, which are also those
        // of the grabbed picture. The frame is drawn by the page one pixel outside the control,
        // hence left - 1 below.
        page->ScreenToClient(&r);
        EXPECT_EQ(shot.pixelColor(r.left - 1, r.top + 30).rgb() & 0xFFFFFF, 0xA9A9A9u) << id;
    }
}
