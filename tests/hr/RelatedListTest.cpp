// The related-records list through the roster's history openers: load, add, delete and the
// save of a whole row after each committed cell, the column types, the refused dates, the
// file tickets with the tests' FTP server, and the row too long to save.
#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "FileDialog.h"
#include "HrActionsFixture.h"
#include "HrGridUtil.h"
#include "RSDA_RelatedList.h"
#include "FtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <functional>

using namespace hr_test;
using testutil::FtpTestServer;

namespace {

// Opens a related-records dialog through the roster's context menu and checks which requests it
// sends and what it shows afterwards. InHistory drives the dialog from an open hook, so a test's
// `work` runs while the dialog is up. Commit edits a cell and returns what was sent from then on,
// and Params picks one request out of that list. A replaced server handler takes effect with the
// next request of its code, so tests set it before the load that should use it. Answers for menus
// and file dialogs are queued before the click that needs them.
class RelatedListTest : public HrActionsTest {
protected:
    // Opens the history of `command` for row 0 (张伟, 301) and runs `work` in the list once its
    // rows are loaded; the dialog is closed with its close button afterwards.
    void InHistory(UINT command, const std::function<void(RSDA_RelatedList&)>& work) {
        Select({0});
        int opened = 0;
        // The hook sees other dialogs too, such as the transfer dialog in the file test; the cast
        // lets those pass, so `opened` counts related lists alone.
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* list = dynamic_cast<RSDA_RelatedList*>(&d);
            if (!list) return;
            ++opened;
            EXPECT_TRUE(client.MainWnd().GetModalFlag());
            ASSERT_TRUE(WaitIdle());
            // `work` runs between two waits: the first lets the rows arrive, the second lets
            // requests started by `work` finish before the close button is clicked. An ASSERT that
            // fails inside `work` returns from `work` only, so the dialog still gets closed.
            work(*list);
            ASSERT_TRUE(WaitIdle());
            Click(*list, RSDA_RelatedList::IDC_CLOSE);
        });
        // The right click below opens the menu, so its answer has to be queued first. The dialog
        // is opened and closed within that click, which is why `opened` can be checked straight
        // after it.
        menus.PushAnswer(command);
        ClickRow(roster->List(), 0, Qt::NoModifier, Qt::RightButton);
        ASSERT_EQ(opened, 1);
        EXPECT_FALSE(client.MainWnd().GetModalFlag());
    }

    // A cell committed, the requests it caused (after the client went idle).
    QList<ParsedRequest> Commit(RSDA_RelatedList& list, int row, int column, const QString& text) {
        // The mark is taken before the edit, so the result holds the save as well as the reload
        // that follows it, in sending order.
        const int mark = Mark();
        EditGridCell(list.List(), row, column, text);
        EXPECT_TRUE(WaitIdle());
        return RequestsSince(mark);
    }

    // Takes the first request with this code. Without one it returns an empty list, which tests
    // use to show that nothing was saved; QList::value on that list yields an empty QByteArray
    // instead of an index error.
    static QList<QByteArray> Params(const QList<ParsedRequest>& sent, uint32_t code) {
        for (const ParsedRequest& r : sent) {
            if (r.code == code) return r.params;
        }
        return {};
    }

    // The number of the employee making the change. Adds, deletes and saves carry it as the
    // parameter before the closing "1".
    const QByteArray employee = QByteArray::number(testutil::kEmployee);
};

}  // namespace

TEST_F(RelatedListTest, LoadsWithItsKindTextAddsDeletesAndSavesWholeRows) {
    MessageBoxHook boxes;
    // Taken before the dialog opens, so the first load falls after it. The lambda reads it by
    // reference, and it is set again before the second dialog.
    int mark = Mark();
    InHistory(SL::ID_WORK_HISTORY, [&](RSDA_RelatedList& list) {
        const QList<ParsedRequest> load = RequestsSince(mark, 63224);
        ASSERT_EQ(load.size(), 1);
        EXPECT_EQ(load[0].kind, 2u);
        EXPECT_EQ(load[0].handle, uint32_t(list.GetSafeHwnd()));
        // The owner's id goes out bare, while the kind text goes out as a quoted literal in GBK
        // bytes.
        EXPECT_EQ(load[0].params, (QList<QByteArray>{"301", Gbk("'工作履历'")}));
        ASSERT_EQ(list.List().GetItemCount(), 2);
        // The item data of a row is its record id. Row 1 has 22, the id the delete further down
        // must send.
        EXPECT_EQ(list.List().GetItemData(1), DWORD_PTR(22));
        EXPECT_FALSE(list.GetDlgItem(RSDA_RelatedList::IDC_UPLOAD)->IsWindowVisible());
        EXPECT_FALSE(list.GetDlgItem(RSDA_RelatedList::IDC_DOWNLOAD)->IsWindowVisible());
        // Columns 0, 1 and 6 on are locked; 2 to 5 editable.
        for (int c = 0; c < 8; ++c) EXPECT_EQ(list.List().m_locked[size_t(c)], (c >= 2 && c <= 5) ? 0 : 1) << c;

        // 增加 asks for nothing and reloads after the answer's message.
        int step = Mark();
        Click(list, RSDA_RelatedList::IDC_ADD);
        ASSERT_TRUE(WaitIdle());
        // Comparing the complete list of codes shows both the order, add before load, and that no
        // other request slipped in.
        EXPECT_EQ(CodesSince(step), (QList<uint32_t>{63234, 63224}));
        EXPECT_EQ(RequestsSince(step, 63234)[0].params, (QList<QByteArray>{"301", Gbk("'工作履历'"), employee, "1"}));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  增加成功!"));
        // 删除 without a selected row sends nothing; with one, its id.
        step = Mark();
        Click(list, RSDA_RelatedList::IDC_DELETE);
        EXPECT_FALSE(SentSince(step));
        ClickRow(list.List(), 1);
        // A fresh mark after the click on the row, so the comparison below covers the delete and
        // its reload and nothing earlier.
        step = Mark();
        Click(list, RSDA_RelatedList::IDC_DELETE);
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(CodesSince(step), (QList<uint32_t>{63244, 63224}));
        EXPECT_EQ(RequestsSince(step, 63244)[0].params, (QList<QByteArray>{"22", employee, "1"}));

        // A committed cell saves its whole row: every typed column in order.
        const QList<ParsedRequest> sent = Commit(list, 0, 4, QStringLiteral("O'Brien"));
        // The parameters are the record id, the owner id, columns 2 to 5, the employee and "1".
        // Because id and owner take the first two places, a saved column's number is also its
        // index here: the edited column 4 is parameter 4. The quote in O'Brien is doubled inside
        // the literal, and dates gain a time of 0:0:0.
        EXPECT_EQ(Params(sent, 63254), (QList<QByteArray>{"21", "301", "'2001-3-1 0:0:0'", "'2004-12-31 0:0:0'",
                                                          "'O''Brien'", Gbk("'操作工'"), employee, "1"}));
        EXPECT_EQ(sent.last().code, 63224u) << "reloaded after the answer";
    });
    // 政治履历 loads with an empty kind text.
    mark = Mark();
    InHistory(SL::ID_PARTY, [&](RSDA_RelatedList&) {
        EXPECT_EQ(RequestsSince(mark, 63184)[0].params, (QList<QByteArray>{"301", "''"}));
    });
}

TEST_F(RelatedListTest, DateCellsAreCheckedOnCommitAndSavedFromWhatTheyRead) {
    MessageBoxHook boxes;
    InHistory(SL::ID_WORK_HISTORY, [&](RSDA_RelatedList& list) {
        // Accepted text is normalised: the outer blanks and leading zeros go and missing seconds
        // become 0, so " 2012-03-05 08:30 " is saved as '2012-3-5 8:30:0'. An empty cell is valid
        // and saved as an empty literal. The years 1799 and 3000 lie just outside what is taken.
        const struct {
            const char* typed;
            const char* saved;  // null: refused
        } cases[] = {
            {"2012-3-5", "'2012-3-5 0:0:0'"},
            {" 2012-03-05 08:30 ", "'2012-3-5 8:30:0'"},
            {"2999-12-31", "'2999-12-31 0:0:0'"},
            {"", "''"},
            {"1799-12-31", nullptr},
            {"3000-1-1", nullptr},
            {"abc", nullptr},
        };
        for (const auto& c : cases) {
            boxes.Clear();
            const QList<ParsedRequest> sent = Commit(list, 0, 2, QString::fromUtf8(c.typed));
            if (c.saved) {
                // Index 2 is column 2, the cell just edited. If no save was sent, value(2) is
                // empty and the comparison fails without reading past the end.
                EXPECT_EQ(Params(sent, 63254).value(2), QByteArray(c.saved)) << c.typed;
                EXPECT_EQ(boxes.Count(), 0) << "a good save reloads silently";
                continue;
            }
            EXPECT_TRUE(Params(sent, 63254).isEmpty()) << c.typed;
            // One request in total: a refused date causes a load and no save, and that load puts
            // the stored text back over what was typed.
            EXPECT_EQ(sent.size(), 1) << c.typed;
            EXPECT_EQ(sent.value(0).code, 63224u) << "reloaded: " << c.typed;
            ASSERT_EQ(boxes.Count(), 1) << c.typed;
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("格式错误"));
            EXPECT_EQ(boxes.Last().Text(),
                      QStringLiteral("   时间格式不对，正确的时间格式: 年-月-日，\r\n时间范围：1800-1-1 至 2999-1-1 "));
            // The reload shows the server's value again.
            EXPECT_EQ(list.List().GetItemText(0, 2), "2001-3-1");
        }
    });
}

TEST_F(RelatedListTest, IntegerAmountDecimalAndLongTextColumns) {
    InHistory(SL::ID_INSURANCE, [&](RSDA_RelatedList& list) {
        // 劳动保障: 2, 3 dates; 4, 8 text; 5, 7 amounts; 6 decimal.
        QList<QByteArray> saved = Params(Commit(list, 0, 5, "3.456"), 63894);
        // The whole row is compared once, to fix the form of each column type: amounts get two
        // decimals (3.456 becomes 3.46, and 520.00), the decimal gets six (0.080000), and an empty
        // text becomes ''. The checks after it look at single parameters by column number.
        EXPECT_EQ(saved, (QList<QByteArray>{"101", "301", "'2024-1-1 0:0:0'", "'2024-12-31 0:0:0'", Gbk("'养老保险'"),
                                            "3.46", "0.080000", "520.00", "''", employee, "1"}));
        saved = Params(Commit(list, 0, 6, "2"), 63894);
        EXPECT_EQ(saved.value(6), "2.000000");
        // As a binary double 1.005 lies slightly below its decimal value and would round to 1.00,
        // so the expected 1.01 holds only if rounding works on the digits of the text.
        saved = Params(Commit(list, 0, 7, "1.005"), 63894);
        EXPECT_EQ(saved.value(7), "1.01") << "halves away from zero, from the decimal text";
        // A text of 600 bytes is cut to 498 before it is quoted.
        saved = Params(Commit(list, 0, 8, QString(600, QLatin1Char('n'))), 63894);
        // The limit applies to the content, so the literal with its two enclosing quotes is 500
        // bytes long.
        EXPECT_EQ(saved.value(8), "'" + QByteArray(498, 'n') + "'");
    });
    InHistory(SL::ID_CONTRACT, [&](RSDA_RelatedList& list) {
        EXPECT_TRUE(list.GetDlgItem(RSDA_RelatedList::IDC_UPLOAD)->IsWindowVisible());
        EXPECT_TRUE(list.GetDlgItem(RSDA_RelatedList::IDC_DOWNLOAD)->IsWindowVisible());
        // Column 7 (integer) is saved but not editable: its value comes through a load.
        client.Server().SetHandler(63624, [](const ParsedRequest&) {
            return DevReply::Of(ResultSetBuilder(QStringList{"id", "序号", "开始日期", "结束日期", "合同编号", "合同类别",
                                                             "文件名", "序号2", "服务器文件"})
                                    .AddRow({"91", "1", "2015-1-1", "", "HT-1", "固定期限", "a.pdf", "12abc", "srv"}));
        });
        // The list was loaded before the handler was replaced. An add ends in a reload, which
        // brings in the new row without reopening the dialog.
        Click(list, RSDA_RelatedList::IDC_ADD);
        ASSERT_TRUE(WaitIdle());
        const QList<QByteArray> saved = Params(Commit(list, 0, 5, QStringLiteral("无固定期限")), 63654);
        // Columns 6 to 8 are not editable yet are sent with the row, so editing column 5 must not
        // lose them. The integer column sends the leading digits of its cell, "12" from "12abc",
        // and the empty end date goes out as ''.
        EXPECT_EQ(saved, (QList<QByteArray>{"91", "301", "'2015-1-1 0:0:0'", "''", "'HT-1'", Gbk("'无固定期限'"),
                                            "'a.pdf'", "12", "'srv'", employee, "1"}));
    });
}

TEST_F(RelatedListTest, ARowWithoutIdReloadsAndATooLongRowIsRefused) {
    MessageBoxHook boxes;
    client.Server().SetHandler(63224, [](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"id", "序号", "开始日期", "结束日期", "单位", "职务"})
                                .AddRow({"0", "1", "2001-3-1", "", "", ""})
                                .AddRow({"21", "2", "2001-3-1", "", "", ""}));
    });
    InHistory(SL::ID_WORK_HISTORY, [&](RSDA_RelatedList& list) {
        // Row 0 came with id "0", which counts as having no record to save. The commit therefore
        // yields a load and no 63254.
        QList<ParsedRequest> sent = Commit(list, 0, 4, "x");
        EXPECT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.value(0).code, 63224u) << "the edit is dropped by a reload";
    });
    // A row whose save request would pass the block's bound: the title history's seven text
    // columns, each a literal of 498 doubled quotes from the server, make 7 x 1002 bytes.
    client.Server().SetHandler(63344, [](const ParsedRequest&) {
        QStringList row{"41", "1", "", ""};
        // Fills columns 4 to 11, eight in all. Column 9 is a date column in this list, which
        // leaves seven texts. In a literal each of the 498 quotes is doubled to 996 bytes, and two
        // more enclose them.
        for (int c = 4; c < 12; ++c) row << QString(498, QLatin1Char('\''));
        QStringList titles{"id"};
        for (int c = 1; c < 12; ++c) titles << QStringLiteral("c%1").arg(c);
        return DevReply::Of(ResultSetBuilder(titles).AddRow(row));
    });
    InHistory(SL::ID_TITLES, [&](RSDA_RelatedList& list) {
        boxes.Clear();
        // The edit itself is a short, valid date, so the date check passes and it is the size of
        // the whole row that stops the save.
        const QList<ParsedRequest> sent = Commit(list, 0, 2, "2012-6-1");
        EXPECT_TRUE(Params(sent, 63324).isEmpty()) << "not sent";
        EXPECT_EQ(sent.size(), 1);
        EXPECT_EQ(sent.value(0).code, 63344u) << "reloaded";
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("提示"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  内容太长,不能保存."));
        // The reload brought the same long row back, so building the save block for row 0 again
        // still exceeds the bound. This ties the refusal above to kMaxSize.
        EXPECT_GT(list.SaveBlock(0).Size(), RequestBlock::kMaxSize);
    });
}

TEST_F(RelatedListTest, FilesGoUpAndComeDownWithTheTestsFtpServer) {
    FtpTestServer ftp;
    ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
    ASSERT_TRUE(ftp.MakeFolder("contracts"));
    // The name here must equal the last column of the download ticket set below, because the
    // download asks the FTP server for that file.
    ASSERT_TRUE(ftp.PutFile("contracts/A_12015_01_01_09_00_000", "contract of 2015"));
    QTemporaryDir local;
    const QString upload = local.filePath("合同2024.pdf");
    {
        QFile f(upload);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("new contract");
    }
    const QString user = QString::fromLatin1(ftp.User());
    const QString password = QString::fromLatin1(ftp.Password());
    const QString port = QString::number(ftp.Port());
    const QStringList ticketTitles{"结果", "用户", "密码", "主机", "端口", "目录", "序号", "前缀", "时间"};
    // The upload ticket gives login, host, port and folder, then a number for the row, and a
    // prefix and a time from which the stored name is made. The lambda copies the strings, since
    // the handler is called long after this statement.
    client.Server().SetHandler(63664, [=](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(ticketTitles)
                                .AddRow({"1", user, password, "127.0.0.1", port, "contracts", "4", "A-1",
                                         "2012-03-27 10:05:33.5"}));
    });
    // The download ticket has the same leading columns, but its eighth is the name offered to the
    // user and its ninth the name on the server. The offered name carries a path on purpose:
    // "..\合同2015.pdf" must be proposed as 合同2015.pdf.
    client.Server().SetHandler(63674, [=](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(ticketTitles)
                                .AddRow({"1", user, password, "127.0.0.1", port, "contracts", "3", "..\\合同2015.pdf",
                                         "A_12015_01_01_09_00_000"}));
    });
    MessageBoxHook boxes;
    FileDialog::Hook files;
    DesktopShell::Hook shell;
    QList<QByteArray> captions;
    InHistory(SL::ID_CONTRACT, [&](RSDA_RelatedList& list) {
        Dialog::ScopedOpenHook transfers([&](Dialog& d) {
            if (auto* t = dynamic_cast<Dlg_Transfer*>(&d)) captions << t->m_caption;
        });
        // 下载 without a selected row sends nothing; 上传 without one sends, and the ticket is
        // ignored.
        int mark = Mark();
        Click(list, RSDA_RelatedList::IDC_DOWNLOAD);
        EXPECT_FALSE(SentSince(mark));
        Click(list, RSDA_RelatedList::IDC_UPLOAD);
        ASSERT_TRUE(WaitIdle());
        ASSERT_EQ(RequestsSince(mark, 63664).size(), 1);
        // This parameter and those of the download ticket start with a blank, unlike the
        // parameters of a row's save.
        EXPECT_EQ(RequestsSince(mark, 63664)[0].params, QList<QByteArray>{" 1"});
        EXPECT_EQ(files.Count(), 0);

        // Upload for the second contract: the file goes up under the ticket's name and the row
        // is saved with the file's name, cell 6 and that name.
        ClickRow(list.List(), 1);
        files.PushFileName(upload);
        mark = Mark();
        Click(list, RSDA_RelatedList::IDC_UPLOAD);
        // The save is sent once the transfer has ended, so the test waits for that request itself
        // before it waits for idle.
        ASSERT_TRUE(testutil::WaitUntil([&] { return !RequestsSince(mark, 63654).isEmpty(); }, 15000));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(files.Records().back().filters, (QStringList{"文件 (*)"}));
        // The stored name is the prefix followed by the time, with hyphens, blanks and colons
        // turned into underscores and the point dropped: "A-1" and "2012-03-27 10:05:33.5" give
        // A_1 and 2012_03_27_10_05_335.
        EXPECT_EQ(ftp.ReadFile("contracts/A_12012_03_27_10_05_335"), QByteArray("new contract"));
        // Column 6 takes the local file's name without its folder, column 7 the ticket's number 4,
        // and column 8 the name on the server. The other columns are sent as they were loaded.
        EXPECT_EQ(RequestsSince(mark, 63654)[0].params,
                  (QList<QByteArray>{"92", "301", "'2018-1-1 0:0:0'", "''", "'HT-2018-007'", Gbk("'无固定期限'"),
                                     Gbk("'合同2024.pdf'"), "4", "'A_12012_03_27_10_05_335'", employee, "1"}));
        EXPECT_TRUE(client.MainWnd().GetModalFlag()) << "held again for the opener";

        // Download of the first: saved where the user says, the folder shown.
        ClickRow(list.List(), 0);
        files.PushFileName(local.filePath("down.pdf"));
        mark = Mark();
        Click(list, RSDA_RelatedList::IDC_DOWNLOAD);
        // Showing the folder comes after the file is written, so this wait also covers the
        // transfer and the local file can be read below.
        ASSERT_TRUE(testutil::WaitUntil([&] { return !shell.Requests().empty(); }, 15000));
        EXPECT_EQ(RequestsSince(mark, 63674)[0].params, (QList<QByteArray>{" 91", " 1"}));
        EXPECT_EQ(files.Records().back().proposedName, QStringLiteral("合同2015.pdf"));
        EXPECT_EQ(shell.Requests()[0].kind, DesktopShell::Hook::Kind::Folder);
        QFile down(local.filePath("down.pdf"));
        ASSERT_TRUE(down.open(QIODevice::ReadOnly));
        EXPECT_EQ(down.readAll(), QByteArray("contract of 2015"));
        // One caption per transfer, in the order they ran; the trailing blank belongs to the text.
        EXPECT_EQ(captions, (QList<QByteArray>{Gbk("资料上传 "), Gbk("资料下载 ")}));

        // A failed upload: the message, the row unchanged, nothing saved.
        ftp.Stop();
        // The server is stopped by now while the ticket is still granted, so the failure arises in
        // the transfer and not in the request for the ticket.
        ClickRow(list.List(), 1);
        files.PushFileName(upload);
        mark = Mark();
        const int before = boxes.Count();
        Click(list, RSDA_RelatedList::IDC_UPLOAD);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, 20000));
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  资料上传失败."));
        EXPECT_TRUE(RequestsSince(mark, 63654).isEmpty());

        // Refused and empty tickets.
        const struct {
            // A first column other than "1" refuses the ticket, and the title and text shown come
            // from the same row. A table without rows has no text to show, so the dialog falls
            // back on its own, which differs between upload and download.
            uint32_t code;
            ResultSetBuilder table;
            const char* caption;
            const char* text;
        } cases[] = {
            {63664, ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({"0", "提示", "  无权上传!"}), "提示", "  无权上传!"},
            {63664, ResultSetBuilder(QStringList{"结果"}), "异常", "  未知错误."},
            {63674, ResultSetBuilder(QStringList{"结果", "标题", "内容"}).AddRow({"-2", "提示", "  文件不存在!"}), "提示", "  文件不存在!"},
            {63674, ResultSetBuilder(QStringList{"结果"}), "失败", "  下载失败."},
        };
        for (const auto& c : cases) {
            // The handler stays installed after this round of the loop, so it keeps its own copy
            // of the table.
            const ResultSetBuilder table = c.table;
            client.Server().SetHandler(c.code, [table](const ParsedRequest&) { return DevReply::Of(table); });
            // Row 1 is still selected from the failed upload. The download cases rely on that, as
            // a download without a selected row sends nothing.
            Click(list, c.code == 63664 ? RSDA_RelatedList::IDC_UPLOAD : RSDA_RelatedList::IDC_DOWNLOAD);
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8(c.caption)) << c.text;
            EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8(c.text));
        }
    });
}

TEST_F(RelatedListTest, EnterAndEscDoNotCloseIt) {
    InHistory(SL::ID_FAMILY, [&](RSDA_RelatedList& list) {
        QTest::keyClick(list.GetWidget(), Qt::Key_Escape);
        QTest::keyClick(list.GetWidget(), Qt::Key_Return);
        EXPECT_TRUE(list.IsWindowVisible());
        // The rows are still there after both keys, and InHistory then closes the dialog with its
        // button, which must still work.
        ASSERT_EQ(list.List().GetItemCount(), 2);
    });
}

TEST_F(RelatedListTest, ScreenshotOfTheContractHistory) {
    // Declared outside the dialog's lifetime: the picture is taken while the dialog is open and
    // written to disk after it has closed.
    QImage shot;
    InHistory(SL::ID_CONTRACT, [&](RSDA_RelatedList& list) {
        // What the user sees: the title, the contract rows with the file's name, 上传 and 下载.
        EXPECT_EQ(FromGbk(list.m_title), QStringLiteral("合同管理->合同履历"));
        ASSERT_EQ(list.List().GetItemCount(), 2);
        EXPECT_EQ(FromGbk(list.List().GetItemText(0, 4)), QStringLiteral("HT-2015-031"));
        EXPECT_EQ(FromGbk(list.List().GetItemText(0, 6)), QStringLiteral("合同2015.pdf"));
        EXPECT_EQ(list.GetDlgItem(RSDA_RelatedList::IDC_UPLOAD)->GetWindowTextW(), QStringLiteral("上传"));
        EXPECT_TRUE(list.GetDlgItem(RSDA_RelatedList::IDC_UPLOAD)->IsWindowVisible());
        EXPECT_TRUE(list.GetDlgItem(RSDA_RelatedList::IDC_DOWNLOAD)->IsWindowVisible());
        // Brings the view up to date with the list's contents before the picture is taken.
        list.List().View()->Sync();
        shot = list.GetWidget()->grab().toImage();
        Rect row;
        ASSERT_TRUE(list.List().GetItemRect(1, &row, LVIR_BOUNDS));
        // The row's rectangle is relative to the list and the list's is in screen coordinates.
        // Converting the latter to the dialog's client area lets the two be added, which shows
        // that the second row ends inside the picture.
        Rect frame = list.List().GetWindowRect();
        list.ScreenToClient(&frame);
        EXPECT_LT(frame.top + row.bottom, shot.height());
    });
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(testutil::ArtefactDir()).filePath("hr_contract_history.png")));
}
