// The audit page of creation orders: the day range, the decision with its remark and the query
// after it, the menu on an order, the file downloaded and deleted on a real FTP server, and
// the contact links.
#include "DocFixture.h"

#include "DateTimeCtrl.h"
#include "DesktopShell.h"
#include "FileDialog.h"
#include "SqlLiteral.h"
#include "FtpTestServer.h"

#include <QFile>
#include <QTemporaryDir>

using namespace doc_test;
using testutil::FtpTestServer;

namespace {

using DA = Doc_Audit;

// The second order has ids of its own for creator and publisher, so a test can tell whose id was
// sent. The short form drops both columns, which leaves the page nobody to contact.
ResultSetBuilder AuditOrders(bool withIdColumns = true) {
    if (!withIdColumns) return ResultSetBuilder({"id", "标题", "状态"}).AddRow({"9001", "管网制度", "待审"});
    return ResultSetBuilder({"id", "标题", "创建人ID", "发布人ID", "状态"})
        .AddRow({"9001", "管网制度", "10002", "10003", "待审"})
        .AddRow({"9002", "水价通知", "10004", "10005", "待审"});
}

class DocAuditTest : public DocTest {
protected:
    // These are the answers most tests need. A test replaces one by calling Answer again with the
    // same code.
    void SetUp() override {
        DocTest::SetUp();
        Answer(22094, AuditOrders());
        Answer(22144, ResultSetBuilder({"结果", "标题", "内容"}).AddRow({"1", "审核", "  审核完成"}));
    }
    // Has to run before the other helpers, which all work on the page stored here.
    Doc_Audit* OpenAudit() {
        page = ShowPage<Doc_Audit>(DA::kFunctionId);
        return page;
    }
    // The hours 15:00 and 8:00 are neither end of a day, so a query that shows 0:0:0 and 23:59:59
    // proves that the page puts in its own times.
    void SetDays(QDate start, QDate end) {
        page->GetDlgItemAs<DateTimeCtrl>(DA::IDC_START)->SetTime(QDateTime(start, QTime(15, 0)));
        page->GetDlgItemAs<DateTimeCtrl>(DA::IDC_END)->SetTime(QDateTime(end, QTime(8, 0)));
    }
    void Query() {
        Click(*page, DA::IDC_QUERY);
        // A failed ASSERT leaves only this helper; the test that called it goes on.
        ASSERT_TRUE(WaitIdle());
    }
    // A right click on `row` answered with `command`.
    void MenuOnRow(int row, UINT command) {
        // The answer is queued before the click because the menu opens, and is answered, while the
        // click is handled. A command of 0 stands for a menu closed without a choice.
        menus.PushAnswer(command);
        ClickRow(page->List(), row, {}, Qt::RightButton);
        ASSERT_TRUE(WaitIdle());
    }

    Doc_Audit* page = nullptr;
    // Answers the popup menus from the queue and records them, so that no test waits for a user.
    PopupMenuHook menus;
    MessageBoxHook boxes;
};

}  // namespace

// Follows one page through its whole cycle: open, query, decide, query again, then a decision that
// goes wrong. Each step takes a mark first and looks only at the requests sent after it.
TEST_F(DocAuditTest, QueryADayRangeThenDecideWithTheRemarkAndQueryAgain) {
    ASSERT_NE(OpenModule(), nullptr);
    const int shown = Mark();
    ASSERT_NE(OpenAudit(), nullptr);
    EXPECT_TRUE(RequestsSince(shown).isEmpty()) << "showing the page asks for nothing";
    EXPECT_EQ(page->List().GetColumnCount(), 1);
    SetDays(QDate(2009, 3, 3), QDate(2009, 3, 5));
    int from = Mark();
    Query();
    QList<ParsedRequest> sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 1);
    // The expected block is built with the page's own window as its handle and compared byte for
    // byte. It is used again below to prove that the query after a decision is the same one.
    RequestBlock query(1, page->GetSafeHwnd(), 22094);
    // The range covers both days completely, from the first second of the 3rd to the last of the
    // 5th. Month, day and hour are written without leading zeros.
    query.AddParam("'2009-3-3 0:0:0'").AddParam("'2009-3-5 23:59:59'");
    EXPECT_EQ(sent[0].block, query.Bytes());
    ASSERT_EQ(page->List().GetItemCount(), 2);
    EXPECT_EQ(page->List().GetItemTextW(1, 1), QStringLiteral("水价通知"));
    // The order's id is kept as the row's item data, apart from the visible text; it is the id the
    // decision below sends.
    EXPECT_EQ(page->List().GetItemData(1), DWORD_PTR(9002));

    // No order selected: 通过 sends nothing and says nothing.
    from = Mark();
    Click(*page, DA::IDC_APPROVE);
    EXPECT_FALSE(SentSince(from));
    EXPECT_EQ(boxes.Count(), 0);

    // The remark is cut to 48 bytes; the answer is shown and the list asked for again.
    const QString remark = QString(30, QChar(0x6C34));  // 水, two bytes each
    // The remark has 30 characters, 60 bytes in GBK. The limit of 48 bytes leaves 24 characters,
    // which is what left(24) expects.
    ClickRow(page->List(), 1);
    Type(*page, DA::IDC_REMARK, remark);
    from = Mark();
    Click(*page, DA::IDC_APPROVE);
    ASSERT_TRUE(WaitIdle());
    sent = RequestsSince(from);
    ASSERT_EQ(sent.size(), 2);
    // The parameters are the order, the deciding employee, the quoted remark and the decision, 1
    // for approval and 2 for rejection.
    EXPECT_EQ(sent[0].params, (QList<QByteArray>{"9002", QByteArray::number(kEmployee),
                                                 "'" + Gbk(remark.left(24)) + "'", "1"}));
    EXPECT_EQ(sent[1].block, query.Bytes());
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("审核"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  审核完成"));

    // 不通过 with an answer without a row: "数据异常", no new query.
    Answer(22144, ResultSetBuilder({"结果", "标题", "内容"}));
    // The list was filled again by the second query, so an order is selected anew before the next
    // decision.
    ClickRow(page->List(), 0);
    from = Mark();
    Click(*page, DA::IDC_REJECT);
    ASSERT_TRUE(WaitIdle());
    sent = RequestsSince(from);
    // Just the decision goes out: without a result row the page reports the error and does not ask
    // for the list again.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].params[0], QByteArray("9001"));
    EXPECT_EQ(sent[0].params[3], QByteArray("2"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("异常"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  数据异常"));
    // The main window must be released on the error path too, or it would stay blocked after the
    // message.
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

TEST_F(DocAuditTest, TheMenuShowsOnAnOrderOnly) {
    ASSERT_NE(OpenAudit(), nullptr);
    Query();
    const int from = Mark();
    // The click lands in the list but on no order, so there is nothing a menu could act on.
    ClickBelowRows(page->List(), Qt::RightButton);
    EXPECT_EQ(menus.Count(), 0) << "no menu below the rows";
    MenuOnRow(0, DA::ID_DETAILS);
    ASSERT_EQ(menus.Count(), 1);
    EXPECT_EQ(menus.Records()[0].menuId, 270);
    EXPECT_EQ(Commands(menus.Records()[0]),
              (std::vector<UINT>{32795, 0, 32796, 32801, 0, 32797, 32798, 0, 32799, 32800}));
    // The two blanks at the end are part of the label.
    EXPECT_EQ(menus.Records()[0].entries[2].text, QStringLiteral("下载  "));
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("详情"));
    // The low four bits of the flags hold the button set, so icon and other style bits are left
    // out of the comparison.
    EXPECT_EQ(boxes.Last().flags & 0xF, UINT(MB_OK));
    MenuOnRow(1, 0);  // dismissed
    // Covers the whole test since the query: neither the details box nor a dismissed menu asks the
    // server for anything.
    EXPECT_FALSE(SentSince(from));
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}

// Each contact item sends the creator's or publisher's id, takes a number or mail address from the
// answer and turns it into a link. Both the request and what finally opens are checked.
TEST_F(DocAuditTest, ContactsOpenTheChatOrMailLinkOfTheCreatorOrPublisher) {
    ASSERT_NE(OpenAudit(), nullptr);
    Query();
    const ResultSetBuilder noRow({"a", "b", "联系"});
    // The contact value is the third column; the first two stay empty.
    const auto contact = [](const QString& value) { return ResultSetBuilder({"a", "b", "联系"}).AddRow({"", "", value}); };
    struct Case {
        UINT command;
        uint32_t code;
        QByteArray sentId;
        ResultSetBuilder answer;
        QString link;     // opened, or empty
        QString missing;  // the 信息不全 text, or empty
    };
    // All cases use the second order, so 10004 is the creator and 10005 the publisher. An empty
    // number still opens a chat link, while 12 & x is refused with the same message as an answer
    // without a row.
    const Case cases[] = {
        {DA::ID_CHAT_CREATOR, 22124, "10004", contact("123456"), "tencent://message/?uin=123456", ""},
        {DA::ID_CHAT_PUBLISHER, 22124, "10005", contact(""), "tencent://message/?uin=", ""},
        {DA::ID_CHAT_CREATOR, 22124, "10004", contact("12 & x"), "", "  该员工没有留下QQ号码."},
        {DA::ID_CHAT_PUBLISHER, 22124, "10005", noRow, "", "  该员工没有留下QQ号码."},
        {DA::ID_MAIL_CREATOR, 22134, "10004", contact("li@water.cn"), "mailto:li@water.cn?subject=文档中心->工单管理->创建审核:", ""},
        {DA::ID_MAIL_PUBLISHER, 22134, "10005", contact("a?cc=b&x@y.cn"), "", ""},
        {DA::ID_MAIL_PUBLISHER, 22134, "10005", noRow, "", "  该员工没有留下E_Mail."},
    };
    for (const Case& c : cases) {
        Answer(c.code, c.answer);
        // Links and boxes pile up over the cases, so both are cleared before the menu is used and
        // the counts below belong to one case.
        opened.clear();
        boxes.Clear();
        const int from = Mark();
        MenuOnRow(1, c.command);
        const QList<ParsedRequest> sent = RequestsSince(from);
        ASSERT_EQ(sent.size(), 1) << c.command;
        RequestBlock expected(1, page->GetSafeHwnd(), c.code);
        expected.AddParam(c.sentId);
        EXPECT_EQ(sent[0].block, expected.Bytes()) << c.command;
        // An empty link does not always mean that nothing opened. The address with ? and & has
        // neither link nor message here and is looked at after the loop.
        if (!c.link.isEmpty()) {
            ASSERT_EQ(opened.size(), 1) << c.command;
            // As the mail program or messenger reads it, every escape undone.
            const QString read = QUrl::fromPercentEncoding(QUrl(opened[0]).toEncoded());
            EXPECT_EQ(read.toStdString(), c.link.toStdString()) << c.command;
        }
        if (c.missing.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0) << c.command;
        } else {
            EXPECT_TRUE(opened.isEmpty());
            ASSERT_EQ(boxes.Count(), 1) << c.command;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("信息不全"));
            EXPECT_EQ(boxes.Last().Text(), c.missing);
        }
    }
    // The address with "?" and "&" stays the path: the subject is the link's only query item.
    Answer(22134, contact("a?cc=b&x@y.cn"));
    opened.clear();
    MenuOnRow(0, DA::ID_MAIL_PUBLISHER);
    ASSERT_EQ(opened.size(), 1);
    const QUrl mail(opened[0]);
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    // Had the ? stayed unescaped, the path would end at "a" and cc=b would become a field of the
    // mail.
    EXPECT_EQ(mail.path(QUrl::FullyDecoded), QStringLiteral("a?cc=b&x@y.cn"));
    EXPECT_EQ(mail.query(QUrl::FullyEncoded).section('=', 0, 0), QStringLiteral("subject"));
    EXPECT_EQ(mail.query(QUrl::FullyEncoded).count('&'), 0);

    // Orders without the id columns: the contact items send nothing.
    Answer(22094, AuditOrders(false));
    // The new answer counts only once the list is loaded again, so the query comes before the
    // menus.
    Query();
    const int none = Mark();
    for (UINT command : {DA::ID_CHAT_CREATOR, DA::ID_CHAT_PUBLISHER, DA::ID_MAIL_CREATOR, DA::ID_MAIL_PUBLISHER}) {
        MenuOnRow(0, command);
    }
    EXPECT_FALSE(SentSince(none));
}

// The page asks the server for a ticket with the login, host, port and folder, then does the
// transfer itself against an FTP server started here. Box counts run on through the test: 1 after
// the failed download, then 2 and 3 for the two deletions.
TEST_F(DocAuditTest, DownloadAndDeleteTheOrdersFileOnARealFtpServer) {
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
    ASSERT_TRUE(ftp.MakeFolder("docs"));
    ASSERT_TRUE(ftp.PutFile("docs/f9001.doc", "order file"));
    const QString port = QString::number(ftp.Port());
    const QString user = QString::fromLatin1(ftp.User());
    const QString password = QString::fromLatin1(ftp.Password());
    QTemporaryDir local;
    ASSERT_NE(OpenAudit(), nullptr);
    Query();
    FileDialog::Hook files;
    DesktopShell::Hook shell;

    // 下载: the ticket's file saved where the user says, and shown in its folder.
    Answer(22104, ResultSetBuilder({"用户", "密码", "主机", "端口", "目录", "备用", "文件", "文件名"})
                      .AddRow({user, password, "127.0.0.1", port, "docs", "", "f9001.doc", "管网制度.doc"}));
    // Queued before the menu, since the file dialog takes its answer as soon as it opens.
    files.PushFileName(local.filePath("got.doc"));
    int from = Mark();
    MenuOnRow(0, DA::ID_DOWNLOAD);
    // Showing the folder is the last step of a download, so once it is requested the file can be
    // read. The idle wait in MenuOnRow is not relied on for the transfer.
    ASSERT_TRUE(testutil::WaitUntil([&] { return shell.Requests().size() == 1; }));
    EXPECT_EQ(RequestsSince(from, 22104)[0].params, QList<QByteArray>{"9001"});
    // The dialog proposes the readable name from the ticket, not f9001.doc, the name on the
    // server.
    EXPECT_EQ(files.Records()[0].proposedName, QStringLiteral("管网制度.doc"));
    EXPECT_EQ(shell.Requests()[0].kind, DesktopShell::Hook::Kind::Folder);
    QFile got(local.filePath("got.doc"));
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), QByteArray("order file"));
    // No ticket: the configuration message.
    Answer(22104, ResultSetBuilder({"用户"}));
    MenuOnRow(0, DA::ID_DOWNLOAD);
    // This is the first box of the test, so the successful download before it showed none.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("配置异常"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  服务器配置出错，请联系开发者. (代码:0x0052)"));

    // 删除 without a question: the file goes, the list stays; a second time it fails.
    Answer(22114, ResultSetBuilder({"文件", "用户", "密码", "主机", "端口", "目录"})
                      .AddRow({"f9001.doc", user, password, "127.0.0.1", port, "docs"}));
    from = Mark();
    MenuOnRow(1, DA::ID_DELETE);
    // The result arrives only after the FTP exchange, hence the wait on the box with a longer
    // limit of 15 seconds.
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 2; }, 15000));
    EXPECT_EQ(RequestsSince(from, 22114)[0].params, QList<QByteArray>{"9002"});
    EXPECT_FALSE(ftp.Exists("docs/f9001.doc"));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("成功"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  删除成功"));
    // Only the file is removed; the order keeps its row, which lets the next step choose it again.
    EXPECT_EQ(page->List().GetItemCount(), 2);
    // The same ticket is answered again, but the file is gone by now, so the deletion on the FTP
    // server fails.
    MenuOnRow(1, DA::ID_DELETE);
    ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() == 3; }, 15000));
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  删除失败"));
    // No row: nothing at all.
    Answer(22114, ResultSetBuilder({"文件"}));
    MenuOnRow(1, DA::ID_DELETE);
    // Unlike a download without a ticket, a deletion without one shows no message.
    EXPECT_EQ(boxes.Count(), 3);
    EXPECT_FALSE(client.MainWnd().GetModalFlag());
}
