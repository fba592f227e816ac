// The roster's uploads (the photo, a contract's file) with a picked path that is no file to send:
// a named pipe nobody writes to, /dev/zero, a folder, a file gone before it is opened. The
// transfer fails at once and the page says so as for any failed upload; nothing reaches the
// server and nothing is recorded. A regular file goes, whatever its size and whatever its local
// name holds. A file changed while it goes, or an upload the server breaks off, fails as any
// failed upload and leaves nothing under the record's name on the server. A contract's file
// downloaded to such a path fails as any failed download and leaves the path as it was.
#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "FileDialog.h"
#include "FtpTestServer.h"
#include "HostilePicks.h"
#include "HrActionsFixture.h"
#include "RSDA_RelatedList.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace hr_test;
using testutil::FtpTestServer;
using testutil::HostilePick;
using testutil::HostilePicks;

namespace {

class PickedUploadTest : public HrActionsTest {
protected:
    void SetUp() override {
        HrActionsTest::SetUp();
        ASSERT_TRUE(ftp.Start()) << ftp.Error().toStdString();
        TicketsFor(ftp);
    }
    // The photo's and the contract's upload tickets name `server` and `folder` ("up" on it).
    void TicketsFor(const FtpTestServer& server, const QString& folder = "up") {
        ASSERT_TRUE(server.MakeFolder("up"));
        const QString port = QString::number(server.Port());
        const QString user = QString::fromLatin1(server.User());
        const QString password = QString::fromLatin1(server.Password());
        const QStringList titles{"结果", "用户", "密码", "主机", "端口", "目录", "序号", "前缀", "时间"};
        for (uint32_t code : {uint32_t(SL::MSG_PHOTO_TICKET), uint32_t(63664)}) {
            client.Server().SetHandler(code, [=](const ParsedRequest&) {
                return DevReply::Of(ResultSetBuilder(titles).AddRow(
                    {"1", user, password, "127.0.0.1", port, folder, "5", "A-1", "2024-01-02 10:11"}));
            });
        }
    }
    // The photo of row 3 uploaded from `path`; returns once the page said how it went.
    void UploadPhoto(const QString& path) {
        Select({3});
        files.PushFileName(path);
        const int before = boxes.Count();
        RightClickChoosing(3, SL::ID_PHOTO);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, 60000));
        ASSERT_TRUE(WaitIdle());
    }
    // Each pick in turn through `upload`, which returns once the page has said how it went.
    void EachPick(const std::function<void(const HostilePick&)>& upload) {
        HostilePicks picks(local.path(), 16);
        for (const HostilePick& pick : picks.All()) {
            EXPECT_TRUE(picks.Run(pick, [&] { upload(pick); })) << pick.what << ": held on the pipe";
        }
    }
    static bool Regular(const HostilePick& pick) { return pick.kind == HostilePick::Kind::PastTheBound; }
    // Opens the contract history of row 0 and runs `work` in it once loaded.
    void InContracts(const std::function<void(RSDA_RelatedList&)>& work) {
        Select({0});
        int opened = 0;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto* list = dynamic_cast<RSDA_RelatedList*>(&d);
            if (!list) return;
            ++opened;
            ASSERT_TRUE(WaitIdle());
            work(*list);
            Click(*list, RSDA_RelatedList::IDC_CLOSE);
        });
        menus.PushAnswer(SL::ID_CONTRACT);
        ClickRow(roster->List(), 0, Qt::NoModifier, Qt::RightButton);
        ASSERT_EQ(opened, 1);
    }

    // The contract of the chosen row uploaded from `path`, which fails: the page says so in its
    // words and records nothing.
    void ExpectContractUploadFails(RSDA_RelatedList& list, const QString& path, int waitMs) {
        files.PushFileName(path);
        const int mark = Mark();
        const int before = boxes.Count();
        Click(list, RSDA_RelatedList::IDC_UPLOAD);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, waitMs));
        ASSERT_TRUE(WaitIdle());
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  资料上传失败."));
        EXPECT_TRUE(RequestsSince(mark, 63654).isEmpty());
    }

    FtpTestServer ftp;
    QTemporaryDir local;
    MessageBoxHook boxes;
    FileDialog::Hook files;
};

}  // namespace

TEST_F(PickedUploadTest, APhotoThatIsNoFileFailsTheUploadAndRecordsNothing) {
    Select({3});
    EachPick([&](const HostilePick& pick) {
        files.PushFileName(pick.path);
        const int mark = Mark();
        const int before = boxes.Count();
        const QList<QByteArray> stored = ftp.List("up");
        RightClickChoosing(3, SL::ID_PHOTO);
        ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, 20000)) << pick.what;
        ASSERT_TRUE(WaitIdle());
        if (Regular(pick)) {
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功.")) << pick.what;
            EXPECT_EQ(RequestsSince(mark, SL::MSG_EDIT).size(), 1) << pick.what;
            EXPECT_EQ(ftp.ReadFile("up/A_12024_01_02_10_11.jpg"), QByteArray(17, '\0')) << pick.what;
            return;
        }
        EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败")) << pick.what;
        EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  照片上传失败")) << pick.what;
        EXPECT_TRUE(RequestsSince(mark, SL::MSG_EDIT).isEmpty()) << pick.what;
        EXPECT_EQ(ftp.List("up"), stored) << pick.what;
    });
    EXPECT_EQ(ftp.ProtocolLog().count("STOR"), 1);
}

TEST_F(PickedUploadTest, AContractFileThatIsNoFileFailsTheUploadAndLeavesTheRow) {
    InContracts([&](RSDA_RelatedList& list) {
        EachPick([&](const HostilePick& pick) {
            ClickRow(list.List(), 1);
            ASSERT_TRUE(WaitIdle());
            files.PushFileName(pick.path);
            const int mark = Mark();
            const int before = boxes.Count();
            const QList<QByteArray> stored = ftp.List("up");
            Click(list, RSDA_RelatedList::IDC_UPLOAD);
            if (Regular(pick)) {
                ASSERT_TRUE(testutil::WaitUntil([&] { return !RequestsSince(mark, 63654).isEmpty(); }, 20000)) << pick.what;
                ASSERT_TRUE(WaitIdle());
                EXPECT_EQ(ftp.ReadFile("up/A_12024_01_02_10_11"), QByteArray(17, '\0')) << pick.what;
                return;
            }
            ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before; }, 20000)) << pick.what;
            ASSERT_TRUE(WaitIdle());
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败")) << pick.what;
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  资料上传失败.")) << pick.what;
            EXPECT_TRUE(RequestsSince(mark, 63654).isEmpty()) << pick.what;
            EXPECT_EQ(ftp.List("up"), stored) << pick.what;
        });
    });
    EXPECT_EQ(ftp.ProtocolLog().count("STOR"), 1);
}

TEST_F(PickedUploadTest, AContractFileDownloadedToAPathThatTakesNoFileFailsAndLeavesThePath) {
    ASSERT_TRUE(ftp.PutFile("up/stored.pdf", "stored contract"));
    const QString port = QString::number(ftp.Port());
    const QString user = QString::fromLatin1(ftp.User());
    const QString password = QString::fromLatin1(ftp.Password());
    client.Server().SetHandler(63674, [=](const ParsedRequest&) {
        return DevReply::Of(ResultSetBuilder(QStringList{"结果", "用户", "密码", "主机", "端口", "目录", "序号", "本地", "远端"})
                                .AddRow({"1", user, password, "127.0.0.1", port, "up", "3", "合同.pdf", "stored.pdf"}));
    });
    DesktopShell::Hook shell;
    InContracts([&](RSDA_RelatedList& list) {
        EachPick([&](const HostilePick& pick) {
            // The download replaces a regular file and makes one that is gone; the rest fail.
            const bool writable = Regular(pick) || pick.kind == HostilePick::Kind::Vanished;
            ClickRow(list.List(), 0);
            ASSERT_TRUE(WaitIdle());
            files.PushFileName(pick.path);
            const int before = boxes.Count();
            const size_t shown = shell.Requests().size();
            Click(list, RSDA_RelatedList::IDC_DOWNLOAD);
            ASSERT_TRUE(testutil::WaitUntil([&] { return boxes.Count() > before || shell.Requests().size() > shown; }, 20000))
                << pick.what;
            ASSERT_TRUE(WaitIdle());
            if (writable) {
                EXPECT_EQ(boxes.Count(), before) << pick.what;
                QFile down(pick.path);
                ASSERT_TRUE(down.open(QIODevice::ReadOnly)) << pick.what;
                EXPECT_EQ(down.readAll(), QByteArray("stored contract")) << pick.what;
                return;
            }
            EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败")) << pick.what;
            EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  下载失败")) << pick.what;
            EXPECT_EQ(shell.Requests().size(), shown) << pick.what;
        });
    });
    struct stat st {};
    const QString pipe = local.filePath("pipe.txt");
    EXPECT_TRUE(::lstat(QFile::encodeName(pipe).constData(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(QFileInfo(local.filePath("folder.txt")).isDir());
    for (const QString& name : QDir(local.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        EXPECT_FALSE(name.endsWith(".part")) << name.toStdString();
}

TEST_F(PickedUploadTest, APhotoChangedDuringItsUploadFailsAndLeavesNothingOnTheServer) {
    FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    TicketsFor(held);
    const QString path = local.filePath("photo.jpg");
    const qsizetype size = 16 * 1024 * 1024;
    testutil::WriteFile(path, testutil::RandomBytes(size, 41));
    int transfers = 0;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        if (!dynamic_cast<Dlg_Transfer*>(&d)) return;
        ++transfers;
        // The clerk's camera program saves the photo again while it goes.
        ASSERT_TRUE(testutil::WaitUntil([&] { return held.UploadHeld(); }, 30000));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_EQ(f.write(testutil::RandomBytes(size, 42)), size);
        f.close();
        ASSERT_TRUE(held.ReleaseUploads());
    });
    const int mark = Mark();
    UploadPhoto(path);
    EXPECT_EQ(transfers, 1);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  照片上传失败"));
    EXPECT_TRUE(RequestsSince(mark, SL::MSG_EDIT).isEmpty());
    EXPECT_TRUE(held.List("up").isEmpty()) << "no mix of old and new bytes under the record's name";
    EXPECT_FALSE(held.ProtocolLog().contains("A_12024_01_02_10_11")) << "the record's name was never written";
    EXPECT_EQ(held.ProtocolLog().count("<- DELE .tarnwick-"), 1) << "the upload's own part deleted";
}

TEST_F(PickedUploadTest, APhotoWhoseLocalNameHoldsALineBreakUploads) {
    const QString path = local.filePath(QStringLiteral("张三\n证件照.jpg"));
    testutil::WriteFile(path, "jpeg bytes");
    const int mark = Mark();
    UploadPhoto(path);
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  修改成功."));
    EXPECT_EQ(RequestsSince(mark, SL::MSG_EDIT).size(), 1);
    EXPECT_EQ(ftp.ReadFile("up/A_12024_01_02_10_11.jpg"), QByteArray("jpeg bytes"));
}

// A ticket's folder that climbs ("../../up") went out as "up" once the URL was normalised: the
// upload fails as any failed upload, before anything reaches the server, and nothing is recorded.
TEST_F(PickedUploadTest, ATicketFolderNamingDotDotFailsTheUploadBeforeAnythingIsSent) {
    TicketsFor(ftp, "../../up");
    const QString path = local.filePath(QStringLiteral("合同.pdf"));
    testutil::WriteFile(path, "contract");
    InContracts([&](RSDA_RelatedList& list) {
        ClickRow(list.List(), 1);
        ASSERT_TRUE(WaitIdle());
        ExpectContractUploadFails(list, path, 20000);
    });
    const int mark = Mark();
    UploadPhoto(path);
    EXPECT_EQ(boxes.Last().Caption(), QStringLiteral("失败"));
    EXPECT_EQ(boxes.Last().Text(), QStringLiteral("  照片上传失败"));
    EXPECT_TRUE(RequestsSince(mark, SL::MSG_EDIT).isEmpty());
    EXPECT_EQ(ftp.ProtocolLog(), QByteArray()) << "no CWD, no STOR, not even a login";
    EXPECT_TRUE(ftp.List("up").isEmpty());
}

TEST_F(PickedUploadTest, AContractFileTheServerBreaksOffFailsAndLeavesNothingThere) {
    FtpTestServer breaking(FtpTestServer::Options{.stopUploadsAfterBytes = 256 * 1024});
    ASSERT_TRUE(breaking.Start()) << breaking.Error().toStdString();
    TicketsFor(breaking);
    const QString path = local.filePath(QStringLiteral("合同.pdf"));
    testutil::WriteFile(path, testutil::RandomBytes(4 * 1024 * 1024, 43));
    InContracts([&](RSDA_RelatedList& list) {
        ClickRow(list.List(), 1);
        ASSERT_TRUE(WaitIdle());
        QList<QByteArray> row;
        for (int c = 0; c < list.List().GetColumnCount(); ++c) row << list.List().GetItemText(1, c);
        ExpectContractUploadFails(list, path, 60000);
        for (int c = 0; c < row.size(); ++c) EXPECT_EQ(list.List().GetItemText(1, c), row[c]) << "column " << c;
    });
    const QByteArray log = breaking.ProtocolLog();
    EXPECT_TRUE(log.contains("-> 426"));
    EXPECT_FALSE(log.contains("A_12024_01_02_10_11")) << "the record's name was never written";
    EXPECT_EQ(log.count("<- DELE .tarnwick-"), 1) << "the upload's own part deleted";
    EXPECT_TRUE(breaking.List("up").isEmpty()) << "the part is gone";
}
