/*
 * Runs real uploads, downloads and deletes against a test FTP server on the loopback address, and
 * checks the dialog's result, its counters and the files left on both sides. A transfer blocks in
 * its modal dialog, so a test first installs an open hook; the hook runs while the dialog is up,
 * waits for a certain point and then looks at the dialog, presses a button or disturbs the server.
 * Once the transfer has returned, the test compares what the hook noted with the files and the
 * server's protocol log. The DesktopShell tests near the end need no server: they check which
 * files and addresses may be handed to the desktop.
 */
#include "FtpTransfers.h"

#include "CKORVELDlg.h"
#include "DesktopShell.h"
#include "Dlg_Transfer.h"
#include "Edit.h"
#include "FileDialog.h"
#include "Gbk.h"
#include "GbkText.h"
#include "LoggedInClient.h"
#include "MessageBoxHook.h"
#include "TestUtil.h"
#include "FtpTestServer.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <vector>

using testutil::FtpTestServer;
using testutil::WaitUntil;

namespace {

using testutil::Gbk;
using testutil::RandomBytes;

// Googletest builds a new fixture for each test, so files, box records and the logged-in client do
// not carry over from one to the next. The members are destroyed in reverse order: the temporary
// folder is declared first and so outlives the client and its windows.
class FtpTransfersTest : public ::testing::Test {
protected:
    // A fatal assertion in here makes googletest skip the test's body, so the tests may rely on a
    // valid folder and a running client without checking again.
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        QString error;
        ASSERT_TRUE(client.Start(&error)) << error.toStdString();
        // The transfers hold this window's modal flag, and it owns their dialogs.
        ASSERT_EQ(AfxGetMainWnd(), &client.MainWnd());
    }
    BOOL Modal() { return client.MainWnd().GetModalFlag(); }

    QString Local(const QString& name) const { return local.filePath(name); }
    // A file that cannot be opened reads as the text "<missing>", so a failed comparison tells an
    // absent file from an empty one.
    QByteArray ReadLocal(const QString& name) const {
        QFile f(Local(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // Opening with WriteOnly cuts an existing file to nothing first, and the QFile flushes and
    // closes as it goes out of scope. The ASSERT needs a void function, and when it fails it
    // leaves just this helper: the calling test runs on.
    void WriteLocal(const QString& name, const QByteArray& data) const {
        QFile f(Local(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Hidden files are listed too, so a leftover temporary file under a dot name would show up.
    // Sorting by name keeps the comparison with a fixed list stable.
    QStringList LocalFiles() const { return QDir(local.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

    // With the server's own password unless another one is given.
    int Transfer(FtpTestServer& server, const QByteArray& folder, const QByteArray& file, const QString& path,
                 int download, const QByteArray& password = {}) {
        // With download 1 the server's file is written to path, with 0 path is sent as file. The
        // call returns when the dialog has ended, with IDOK or IDCANCEL. An empty password stands
        // for the server's own, so a login with a truly empty one cannot be tried through this
        // helper.
        return FtpTransfers::TransferFile(server.User(), password.isEmpty() ? server.Password() : password, "127.0.0.1",
                                          QByteArray::number(server.Port()), folder, file, path,
                                          Gbk("文档中心->文档下载 "), download);
    }

    QTemporaryDir local;
    LoggedInClient client;
    MessageBoxHook boxes;
};

}  // namespace

TEST(Dlg_TransferText, StatusTextAndElapsedAtLeastOneSecond) {
    // The arguments are the total, the bytes done and the seconds. Zero seconds count as one,
    // which keeps the division defined: 500 bytes in 0 s give 500 bytes a second and a time of 1
    // s.
    EXPECT_EQ(GbkText::ToUnicode(Dlg_Transfer::FormatStatus(1000, 500, 0)),
              QString::fromUtf8("正在传送...\r\n文件大小:1000字节 已传送:500字节\r\n速率:500字节/秒 用时1秒"));
    EXPECT_EQ(GbkText::ToUnicode(Dlg_Transfer::FormatStatus(0, 0, 7)),
              QString::fromUtf8("正在传送...\r\n文件大小:0字节 已传送:0字节\r\n速率:0字节/秒 用时7秒"));
    // 7000 / 3 is 2333.33, shown as 2333.
    EXPECT_EQ(GbkText::ToUnicode(Dlg_Transfer::FormatStatus(9000, 7000, 3)),
              QString::fromUtf8("正在传送...\r\n文件大小:9000字节 已传送:7000字节\r\n速率:2333字节/秒 用时3秒"))
        << "the rate is an integer division";
    // Both '/' and '\' separate folders, and the part after the last one is the result. A name
    // that ends in a separator or comes down to ".." gives an empty result.
    EXPECT_EQ(FtpTransfers::BaseName("a.txt"), QByteArray("a.txt"));
    EXPECT_EQ(FtpTransfers::BaseName("..\\..\\evil.exe"), QByteArray("evil.exe"));
    EXPECT_EQ(FtpTransfers::BaseName("/etc/passwd"), QByteArray("passwd"));
    EXPECT_EQ(FtpTransfers::BaseName("docs/.."), QByteArray());
    EXPECT_EQ(FtpTransfers::BaseName("\\"), QByteArray());
    // The literal is split because a hex escape takes in all the hex digits that follow: written
    // in one piece, the 'a' of "a.txt" would become part of \x5C.
    const QByteArray trail("\x81\x5C" "a.txt");  // the trail byte of the first character is '\'
    EXPECT_EQ(FtpTransfers::BaseName(trail), trail);
}

// At 512 KiB a second the 2 MiB file takes about four seconds each way, long enough for the hook
// to catch the download half done.
TEST_F(FtpTransfersTest, UploadThenDownloadWithProgressThenDelete) {
    FtpTestServer server(FtpTestServer::Options{.maxRateBytesPerSecond = 512 * 1024});
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    const QByteArray data = RandomBytes(2 * 1024 * 1024, 11);
    WriteLocal("up.bin", data);

    {
        // The block ends this hook's life before the download installs its own, so the two never
        // overlap.
        BOOL modalWhileOpen = FALSE;
        Wnd* owner = nullptr;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            modalWhileOpen = Modal();
            owner = d.GetParent();
        });
        EXPECT_EQ(Transfer(server, "docs", "up.bin", Local("up.bin"), 0), IDOK) << server.ProtocolLog().toStdString();
        EXPECT_TRUE(modalWhileOpen) << "the modal flag is held around the dialog";
        EXPECT_FALSE(Modal());
        EXPECT_EQ(owner, &client.MainWnd()) << "the main window owns the dialog";
    }
    EXPECT_EQ(server.ReadFile("docs/up.bin"), data);

    // Download from the slow server: the dialog shows its progress while the data flows.
    int ticks = 0;
    unsigned long long seenTotal = 0, seenDone = 0;
    int seenPos = -1;
    QString seenText;
    // A failed ASSERT inside the hook leaves the lambda and not the test. The tick is counted
    // after the wait, so the check for exactly one tick further down proves that the hook got past
    // it and that the noted values are real.
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_bytesDone > 512 * 1024; }, 30000));
        dlg.UpdateStatus();
        ++ticks;
        seenTotal = dlg.m_totalSize;
        seenDone = dlg.m_bytesDone;
        seenPos = dlg.Progress().GetPos();
        seenText = GbkText::ToUnicode(dlg.GetDlgItemText(1001));
        EXPECT_TRUE(dlg.GetWidget()->grab().save(testutil::ArtefactDir() + "/transfer-dialog.png"));
    });
    // The folder is given with a blank on either side and must still be found as "docs".
    EXPECT_EQ(Transfer(server, " docs ", "up.bin", Local("down.bin"), 1), IDOK);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(seenTotal, 2u * 1024 * 1024);
    EXPECT_GT(seenDone, 0u);
    EXPECT_LT(seenDone, seenTotal);
    // The bar holds the percentage with its fraction cut off: 600000 of 2097152 bytes are 28.6 %,
    // shown as 28.
    EXPECT_EQ(seenPos, int(double(seenDone) / double(seenTotal) * 100.0));
    EXPECT_TRUE(seenText.startsWith(QString::fromUtf8("正在传送...\r\n文件大小:2097152字节 已传送:"))) << seenText.toStdString();
    EXPECT_EQ(ReadLocal("down.bin"), data);

    EXPECT_TRUE(FtpTransfers::DeleteFtpFile(server.User(), server.Password(), "127.0.0.1",
                                            QByteArray::number(server.Port()), "docs", "up.bin"));
    EXPECT_FALSE(server.Exists("docs/up.bin"));
    // This comes before the two deletes that are meant to fail, so it speaks for the successful
    // transfers and the first delete alone.
    EXPECT_TRUE(boxes.Records().empty()) << "nothing went wrong, nothing was shown";
    EXPECT_FALSE(FtpTransfers::DeleteFtpFile(server.User(), server.Password(), "127.0.0.1",
                                             QByteArray::number(server.Port()), "docs", "up.bin"))
        << "a file that is not there is not deleted";
    EXPECT_FALSE(FtpTransfers::DeleteFtpFile(server.User(), "wrong", "127.0.0.1",
                                             QByteArray::number(server.Port()), "docs", "up.bin"));
}

// A folder of blanks and an empty one both lead to the login folder, where the file was put. The
// file name travels as GBK bytes, so the server must find it under exactly those bytes.
TEST_F(FtpTransfersTest, BlankFolderMeansTheFileAloneAndGbkNames) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    const QByteArray name = Gbk("水费单.txt");
    ASSERT_TRUE(server.PutFile(name, "abc"));
    EXPECT_EQ(Transfer(server, "   ", name, Local("a.txt"), 1), IDOK);
    EXPECT_EQ(ReadLocal("a.txt"), QByteArray("abc"));
    EXPECT_EQ(Transfer(server, "", name, Local("b.txt"), 1), IDOK);
    EXPECT_EQ(ReadLocal("b.txt"), QByteArray("abc"));
}

TEST_F(FtpTransfersTest, FailuresEndAsCancel) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.PutFile("a.bin", "data"));
    // The target exists beforehand with known content, so a download that emptied or replaced it
    // before the server agreed to send would be noticed.
    WriteLocal("target.bin", "previous");

    // Starts, then the server refuses the login: a failure, the target untouched.
    EXPECT_EQ(Transfer(server, "", "a.bin", Local("target.bin"), 1, "wrong password"), IDCANCEL);
    EXPECT_EQ(ReadLocal("target.bin"), QByteArray("previous"));
    // A file the server does not have.
    EXPECT_EQ(Transfer(server, "", "missing.bin", Local("target.bin"), 1), IDCANCEL);
    EXPECT_EQ(ReadLocal("target.bin"), QByteArray("previous"));
    // Uploading a local file that does not exist closes at once.
    EXPECT_EQ(Transfer(server, "", "up.bin", Local("missing.bin"), 0), IDCANCEL);
    EXPECT_FALSE(server.Exists("up.bin"));
    // Server values that cannot be used: no port, a port out of range, CR/LF in the user.
    for (const QByteArray& port : {QByteArray(""), QByteArray("0"), QByteArray("70000"), QByteArray("x")}) {
        EXPECT_EQ(FtpTransfers::TransferFile(server.User(), server.Password(), "127.0.0.1", port,
                                             "", "a.bin", Local("c.bin"), "", 1),
                  IDCANCEL)
            << port.toStdString();
    }
    // CR LF ends a command in FTP. Sent as it stands, this user name would reach the server as a
    // login line followed by DELE a.bin, which is why the test then looks whether a.bin is still
    // there.
    EXPECT_EQ(FtpTransfers::TransferFile("user\r\nDELE a.bin", server.Password(), "127.0.0.1",
                                         QByteArray::number(server.Port()), "", "a.bin", Local("c.bin"), "", 1),
              IDCANCEL);
    EXPECT_TRUE(server.Exists("a.bin"));
    EXPECT_EQ(LocalFiles(), QStringList{"target.bin"}) << "no partial or temporary file left behind";
    EXPECT_FALSE(Modal());
    EXPECT_EQ(boxes.Count(), 0) << "a transfer shows no message of its own";
}

TEST_F(FtpTransfersTest, ServerGoneMidTransferLeavesNoPartialFile) {
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "download" : "upload");
        // Each direction gets a server of its own, as the hook stops it for good. 4 MiB at 256 KiB
        // a second would take about 16 seconds, so stopping after the first 64 KiB falls well
        // inside the transfer.
        FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 256 * 1024});
        ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
        const QByteArray data = RandomBytes(4 * 1024 * 1024, 7);
        ASSERT_TRUE(slow.PutFile("big.bin", data));
        WriteLocal("big-up.bin", data);
        QFile::remove(Local("target.bin"));
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
            ASSERT_TRUE(WaitUntil([&] { return dlg.m_bytesDone > 64 * 1024; }, 30000));
            slow.Stop();
        });
        const int result = download ? Transfer(slow, "", "big.bin", Local("target.bin"), 1)
                                    : Transfer(slow, "", "up-target.bin", Local("big-up.bin"), 0);
        EXPECT_EQ(result, IDCANCEL);
        // The source of the upload lies in the same folder in both rounds, so it is the one name
        // expected; a file at the download's target, whole or partial, would be a second one.
        EXPECT_EQ(LocalFiles(), QStringList{"big-up.bin"}) << "no partial file at the target";
    }
}

// The full download would take about 32 seconds at this rate, so it cannot finish by itself before
// the press. Each round first sends IDOK as Enter would: had that ended the dialog, the result
// would not be IDCANCEL.
TEST_F(FtpTransfersTest, AbortAndEscapeEndAsCancel) {
    FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 128 * 1024});
    ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
    const QByteArray data = RandomBytes(4 * 1024 * 1024, 8);
    ASSERT_TRUE(slow.PutFile("big.bin", data));
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
            ASSERT_TRUE(WaitUntil([&] { return dlg.m_bytesDone > 0; }, 30000));
            // Enter does not end a running transfer.
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
            if (how == 0) dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);   // 中止
            if (how == 1) dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1004, BN_CLICKED), 0);   // close
            if (how == 2) dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Esc
        });
        EXPECT_EQ(Transfer(slow, "", "big.bin", Local("target.bin"), 1), IDCANCEL);
        EXPECT_TRUE(LocalFiles().isEmpty());
    }
}

TEST_F(FtpTransfersTest, AnUploadChangedOnTheWayOrAbortedEndsAsCancelAndLeavesNothingOnTheServer) {
    // The server stops reading after 64 KiB of the 8 MiB, which gives the hook a fixed moment to
    // change the file or abort, with most of the data still unsent.
    FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    ASSERT_TRUE(held.MakeFolder("docs"));
    for (const bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "aborted" : "changed");
        WriteLocal("big-up.bin", RandomBytes(8 * 1024 * 1024, 9));
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
            ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld(); }, 30000));
            if (abort) {
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);  // 中止
                return;
            }
            // ReadWrite keeps the content, so this overwrites the first seven bytes and the size
            // stays 8 MiB: a comparison of sizes alone would miss the change. The file is closed
            // before the server reads on, so the change is on disk by then.
            QFile f(Local("big-up.bin"));
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_EQ(f.write("changed"), 7);
            f.close();
            ASSERT_TRUE(held.ReleaseUploads());
        });
        EXPECT_EQ(Transfer(held, "docs", "up.bin", Local("big-up.bin"), 0), IDCANCEL);
        // Once the dialog has gone, so has the part the server kept.
        EXPECT_TRUE(held.List("docs").isEmpty());
        EXPECT_FALSE(Modal());
        // The aborted round returned from its hook without releasing the server, so it is released
        // here. The wait after it keeps a hold from one round from being taken for that of the
        // next.
        if (abort) ASSERT_TRUE(held.ReleaseUploads());
        ASSERT_TRUE(WaitUntil([&] { return !held.UploadHeld(); }, 30000));
    }
    // The data goes up under a temporary dot name, and the record's name would first appear in the
    // log with the step that puts the file there. Neither round gets that far, and each deletes
    // its own temporary file, hence the count of two.
    EXPECT_FALSE(held.ProtocolLog().contains("up.bin")) << "the remote name was never written";
    EXPECT_EQ(held.ProtocolLog().count("<- DELE .tarnwick-"), 2);
}

// 中止 while the server is frozen (SIGSTOP) mid-upload: the dialog goes within the short bound of
// the part's clean-up, and the earlier file under the name stays whole. The server reads only the
// first part of the upload, so that the press comes surely while the client still sends, or
// surely after its last byte went out, while it waits for the server's word on the transfer.
TEST_F(FtpTransfersTest, AnUploadAbortedAgainstAFrozenServerEndsAtOnceAndKeepsTheEarlierFile) {
    // In the first case the server takes 1 MiB of 32 MiB, so the client is still blocked in
    // sending. In the second it takes 256 KiB of 272 KiB, and the 16 KiB left over fit into the
    // socket buffers, so the client has nothing more to send.
    const struct {
        const char* moment;
        long read;       // what the server reads of the upload
        qsizetype size;  // the file: more than the sockets between them hold, or less
        bool allSent;
    } cases[] = {
        {"while it sends", 1024 * 1024, 32 * 1024 * 1024, false},
        {"after its last byte", 256 * 1024, 272 * 1024, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.moment);
        FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = c.read});
        ASSERT_TRUE(held.Start()) << held.Error().toStdString();
        ASSERT_TRUE(held.MakeFolder("contracts"));
        const QByteArray earlier = RandomBytes(300 * 1024, 12);
        ASSERT_TRUE(held.PutFile("contracts/c.pdf", earlier));
        WriteLocal("contract.pdf", RandomBytes(c.size, 13));
        QElapsedTimer sincePress;
        Dialog::ScopedOpenHook hook([&](Dialog& d) {
            auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
            ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld() && dlg.m_bytesDone > 0; }, 30000));
            // All but at most the last byte written: the most the dialog shows before the server's word.
            if (c.allSent) ASSERT_TRUE(WaitUntil([&] { return dlg.m_bytesDone + 1 == dlg.m_totalSize; }, 30000));
            ASSERT_TRUE(held.Freeze());
            sincePress.start();
            dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);  // 中止
        });
        EXPECT_EQ(Transfer(held, "contracts", "c.pdf", Local("contract.pdf"), 0), IDCANCEL);
        // The timer is started in the hook just before the press. If a wait in there failed, the
        // timer was never started and the elapsed time would mean nothing.
        ASSERT_TRUE(sincePress.isValid());
        EXPECT_LT(sincePress.elapsed(), 8000) << "the clerk waits for no frozen server";
        EXPECT_FALSE(Modal());
        // The content is read while the server is still frozen, and once more after it has run on,
        // as commands waiting in its sockets are carried out only after the thaw. Comparing inside
        // EXPECT_TRUE keeps 300 KiB of bytes out of a failure message.
        EXPECT_TRUE(held.ReadFile("contracts/c.pdf") == earlier);
        held.Thaw();
        // A new connection that gets the size 307200 shows that the server answers again, so the
        // content check after it sees the state of a running server.
        FtpClient running;
        ASSERT_TRUE(running.SetServer("127.0.0.1", held.User(), held.Password(), held.Port()));
        EXPECT_EQ(running.GetRemoteFileSize("\\contracts\\c.pdf"), earlier.size());
        EXPECT_TRUE(held.ReadFile("contracts/c.pdf") == earlier);
    }
}

// A delete against a frozen server fails within the client's command wait (shortened here), and
// the program's own thread turns its loop all the while: a timer on it goes on ticking.
TEST_F(FtpTransfersTest, ADeleteAgainstAFrozenServerKeepsTheProgramsThreadTurning) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    ASSERT_TRUE(server.PutFile("docs/gone.bin", "bytes"));
    // The override is static and would outlast this test, so it is set back to 0 below, before the
    // checks.
    FtpClient::SetServerWaitOverride(2);
    ASSERT_TRUE(server.Freeze());
    int ticks = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { ++ticks; });
    tick.start(50);
    QElapsedTimer took;
    took.start();
    const BOOL deleted = FtpTransfers::DeleteFtpFile(server.User(), server.Password(), "127.0.0.1",
                                                     QByteArray::number(server.Port()), "docs", "gone.bin");
    const qint64 waited = took.elapsed();
    tick.stop();
    server.Thaw();
    FtpClient::SetServerWaitOverride(0);
    EXPECT_FALSE(deleted);
    EXPECT_GE(waited, 1000) << "the frozen server was not waited for";
    EXPECT_LT(waited, 8000);
    // A quarter of the possible ticks is enough, which leaves room for a busy machine: a wait of
    // 2000 ms has room for 40 ticks of 50 ms, and 10 are asked for.
    EXPECT_GE(ticks, int(waited / 50) / 4) << "the program's thread stopped for the delete";
    EXPECT_TRUE(server.Exists("docs/gone.bin"));
}

// A ticket's folder or file naming "." or ".." ends the transfer as any failed one, before the
// client connects: the URL's normalisation would have taken it to another folder.
TEST_F(FtpTransfersTest, ADotNameInTheFolderOrFileFailsTheTransferBeforeAnythingIsSent) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("contracts"));
    ASSERT_TRUE(server.MakeFolder("tickets"));
    ASSERT_TRUE(server.PutFile("contracts/c.pdf", "earlier"));
    // A file of the same name lies at the top as well, so that a path such as tickets/../c.pdf, if
    // it were resolved, would hit a real file and the damage would show.
    ASSERT_TRUE(server.PutFile("c.pdf", "earlier at the top"));
    WriteLocal("up.pdf", "new");
    const QByteArray port = QByteArray::number(server.Port());
    FileDialog::Hook dialogs;
    // The dot names stand at the start, in the middle and at the end of the folder, alone between
    // blanks, behind either separator, and in the file name with and without a folder before it.
    const struct { QByteArray folder, file; } cases[] = {
        {"../../contracts", "c.pdf"},
        {"tickets\\..\\contracts", "c.pdf"},
        {"..", "c.pdf"},
        {" . ", "c.pdf"},
        {"contracts/.", "c.pdf"},
        {"contracts", ".."},
        {"", ".."},
        {"tickets", "../c.pdf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString() + " | " + c.file.toStdString());
        EXPECT_EQ(Transfer(server, c.folder, c.file, Local("up.pdf"), 0), IDCANCEL);
        EXPECT_EQ(Transfer(server, c.folder, c.file, Local("down.pdf"), 1), IDCANCEL);
        // The plain transfers add no message box, while DownloadFileAs reports its failure with
        // one. Taking the count just before the call ties that one box to this case.
        const int shown = boxes.Count();
        dialogs.PushFileName(Local("down.pdf"));
        FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, c.folder, c.file, "c.pdf", "",
                                     TRUE);
        ASSERT_EQ(boxes.Count(), shown + 1);
        EXPECT_EQ(boxes.Last().Caption(), QString::fromUtf8("失败"));
        EXPECT_EQ(boxes.Last().Text(), QString::fromUtf8("  下载失败"));
        EXPECT_FALSE(FtpTransfers::DeleteFtpFile(server.User(), server.Password(), "127.0.0.1", port, c.folder, c.file));
    }
    EXPECT_EQ(server.ProtocolLog(), QByteArray()) << "no CWD, STOR, RETR or DELE, not even a login";
    EXPECT_EQ(server.ReadFile("contracts/c.pdf"), QByteArray("earlier"));
    EXPECT_EQ(server.ReadFile("c.pdf"), QByteArray("earlier at the top"));
    EXPECT_TRUE(server.List("tickets").isEmpty());
    EXPECT_EQ(LocalFiles(), QStringList{"up.pdf"});
    EXPECT_FALSE(Modal());
}

// The bar shows 100 % only once the server said it holds the data (226), not when the last byte
// went into the sockets: held back, the dialog shows less.
TEST_F(FtpTransfersTest, TheUploadShowsAHundredPercentOnlyOnceTheServerHoldsTheData) {
    FtpTestServer held(FtpTestServer::Options{.holdUploadReply = true});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    ASSERT_TRUE(held.MakeFolder("docs"));
    const QByteArray data = RandomBytes(300 * 1024, 15);
    WriteLocal("up.bin", data);
    // Both start at -1, a value the bar does not take here, so a hook that left early cannot pass
    // for one that read the bar.
    int heldPos = -1, confirmedPos = -1;
    QString heldText;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
        // All the data came and its connection closed; the server's word on it is held back.
        const unsigned long long total = data.size();
        // The total is waited for as well, since the bar needs it to work out a percentage. With
        // 307200 bytes the counter stops at 307199, which is 99.9997 % and is cut to 99.
        ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld() && dlg.m_totalSize == total && dlg.m_bytesDone + 1 >= total; }, 30000));
        dlg.UpdateStatus();
        heldPos = dlg.Progress().GetPos();
        heldText = GbkText::ToUnicode(dlg.GetDlgItemText(1001));
        ASSERT_TRUE(held.ReleaseUploads());
        // The hook is still running, so the dialog is still there to be read when the server's
        // reply lifts the counter by its last byte.
        ASSERT_TRUE(WaitUntil([&] { return dlg.m_bytesDone == total; }, 30000));
        dlg.UpdateStatus();
        confirmedPos = dlg.Progress().GetPos();
    });
    EXPECT_EQ(Transfer(held, "docs", "up.bin", Local("up.bin"), 0), IDOK);
    EXPECT_EQ(heldPos, 99);
    EXPECT_TRUE(heldText.contains(QString::fromUtf8("文件大小:307200字节 已传送:307199字节"))) << heldText.toStdString();
    EXPECT_EQ(confirmedPos, 100);
    EXPECT_EQ(held.ReadFile("docs/up.bin"), data);
}

TEST_F(FtpTransfersTest, UnknownSizeStillDownloadsWithoutProgress) {
    // The server refuses to tell the file's size, so the total stays 0 and there is no percentage
    // to work out. The download must still succeed, with the bar left at 0.
    FtpTestServer noSize(FtpTestServer::Options{.refuseSize = true});
    ASSERT_TRUE(noSize.Start()) << noSize.Error().toStdString();
    const QByteArray data = RandomBytes(300000, 9);
    ASSERT_TRUE(noSize.PutFile("a.bin", data));
    // The starting values differ from the expected zeros, so the checks also prove that the hook
    // ran.
    unsigned long long total = 99, done = 99;
    int pos = -1;
    Dialog::ScopedOpenHook hook([&](Dialog& d) {
        auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
        dlg.UpdateStatus();
        total = dlg.m_totalSize;
        done = dlg.m_bytesDone;
        pos = dlg.Progress().GetPos();
    });
    EXPECT_EQ(Transfer(noSize, "", "a.bin", Local("a.bin"), 1), IDOK);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(ReadLocal("a.bin"), data);
}

// One server and one shell hook serve all the cases, so the request count grows from case to case:
// 1 after the document, 3 after the script, 4 after the copy, and still 4 after the cancel and the
// failures. Each DownloadFileAs asks for a file name, so one answer has to be queued before each
// call.
TEST_F(FtpTransfersTest, DownloadFileAsOpensViewsOrReportsFailure) {
    FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    ASSERT_TRUE(server.PutFile("docs/report.txt", "report"));
    ASSERT_TRUE(server.PutFile("docs/run.sh", "#!/bin/sh\necho hi\n"));
    const QByteArray port = QByteArray::number(server.Port());
    FileDialog::Hook dialogs;
    DesktopShell::Hook shell;

    // Open: the desktop's viewer gets the document.
    dialogs.PushFileName(Local("report.txt"));
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, "docs",
                                 "report.txt", "..\\..\\report.txt", Gbk("文档中心->文档打开 "), TRUE);
    ASSERT_EQ(dialogs.Count(), 1);
    EXPECT_FALSE(dialogs.Records()[0].open);
    EXPECT_EQ(dialogs.Records()[0].proposedName, QString("report.txt")) << "only the base name is proposed";
    EXPECT_EQ(dialogs.Records()[0].filters, QStringList{"All Files (*)"});
    EXPECT_EQ(dialogs.Records()[0].flags & OFN_OVERWRITEPROMPT, OFN_OVERWRITEPROMPT);
    EXPECT_EQ(ReadLocal("report.txt"), QByteArray("report"));
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].kind, DesktopShell::Hook::Kind::Document);
    EXPECT_EQ(shell.Requests()[0].target, Local("report.txt"));
    EXPECT_FALSE(shell.Requests()[0].refused);

    // A script is never started: it is shown in its folder.
    dialogs.PushFileName(Local("run.sh"));
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, "docs",
                                 "run.sh", "run.sh", "", TRUE);
    // The script adds two requests: the refused attempt to open it, and then its folder, shown in
    // its place.
    ASSERT_EQ(shell.Requests().size(), 3u);
    EXPECT_TRUE(shell.Requests()[1].refused);
    EXPECT_EQ(shell.Requests()[2].kind, DesktopShell::Hook::Kind::Folder);
    EXPECT_EQ(shell.Requests()[2].target, QDir(local.path()).absolutePath());

    // Not open: shown in its folder.
    dialogs.PushFileName(Local("copy.txt"));
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, "docs",
                                 "report.txt", "report.txt", "", FALSE);
    ASSERT_EQ(shell.Requests().size(), 4u);
    EXPECT_EQ(shell.Requests()[3].kind, DesktopShell::Hook::Kind::Folder);
    EXPECT_EQ(boxes.Count(), 0);

    // No name chosen: nothing happens.
    dialogs.PushCancel();
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, "docs",
                                 "report.txt", "report.txt", "", TRUE);
    EXPECT_EQ(shell.Requests().size(), 4u);
    EXPECT_EQ(boxes.Count(), 0);

    // A download that fails (to start or on the way) shows the failure text.
    dialogs.PushFileName(Local("nothing.txt"));
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", port, "docs",
                                 "missing.txt", "missing.txt", "", TRUE);
    // The second failure has a file that exists but the port 0, so it fails before a connection is
    // made, where the first one fails at the server.
    dialogs.PushFileName(Local("nothing.txt"));
    FtpTransfers::DownloadFileAs(server.User(), server.Password(), "127.0.0.1", "0", "docs",
                                 "report.txt", "report.txt", "", TRUE);
    ASSERT_EQ(boxes.Count(), 2);
    for (const auto& m : boxes.Records()) {
        EXPECT_EQ(m.Caption(), QString::fromUtf8("失败"));
        EXPECT_EQ(m.Text(), QString::fromUtf8("  下载失败"));
    }
    EXPECT_EQ(shell.Requests().size(), 4u);
    EXPECT_FALSE(QFile::exists(Local("nothing.txt")));
    EXPECT_FALSE(Modal());
}

TEST(DesktopShell, ProgramsAndScriptsAreRefused) {
    QTemporaryDir dir;
    // It returns the path and so cannot use ASSERT, which needs a void function. The file is
    // closed before its permissions change, so the data is written by then.
    auto write = [&](const QString& name, const QByteArray& data, bool exec = false) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        if (exec) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return dir.filePath(name);
    };
    // A file counts as runnable by its ending in either case, by a "#!" at its start even without
    // an ending, or by its execute permission alone, as with the plain text in i.dat. The calls
    // below pick entries 0 (a.txt) and 4 (e.sh) by position, so a new entry belongs at the end.
    const struct {
        QString path;
        bool runnable;
    } cases[] = {
        {write("a.txt", "text"), false},
        {write("b.pdf", "%PDF-1.4\n"), false},
        {write("c.jpg", QByteArray::fromHex("FFD8FFE000104A464946")), false},
        {write("d.doc", "x"), false},
        {write("e.sh", "#!/bin/sh\n"), true},
        {write("f.exe", "MZ"), true},
        {write("g.desktop", "[Desktop Entry]\nExec=x\n"), true},
        {write("h.bat", "echo"), true},
        {write("noext", "#!/bin/sh\nrm -rf /\n"), true},
        {write("i.dat", "plain", true), true},
        {write("j.py", "print(1)"), true},
        {write("k.jar", "PK"), true},
        {write("l.EXE", "MZ"), true},
    };
    for (const auto& c : cases) EXPECT_EQ(DesktopShell::IsProgramOrScript(c.path), c.runnable) << c.path.toStdString();

    DesktopShell::Hook hook;
    EXPECT_TRUE(DesktopShell::OpenDocument(cases[0].path));
    EXPECT_FALSE(DesktopShell::OpenDocument(cases[4].path));
    EXPECT_FALSE(DesktopShell::OpenDocument(dir.filePath("missing.txt")));
    EXPECT_TRUE(DesktopShell::ShowInFolder(cases[4].path));
    // The hook records all four calls, also the refused script and the missing file. The last one
    // asks for the folder and not the script in it.
    ASSERT_EQ(hook.Requests().size(), 4u);
    EXPECT_EQ(hook.Requests()[3].target, QDir(dir.path()).absolutePath());
}

TEST(DesktopShell, WebAddressesAreHttpOrHttpsWithAHost) {
    const struct {
        const char* text;
        bool web;
    } cases[] = {
        {"http://10.1.2.3:8080/bill/index.jsp?p1=bill_default", true},
        {"https://example.org/report", true},
        {"  HTTP://example.org/  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/a", false},
        {"http://", false},
        {"www.example.org", false},
        {"C:\\Windows\\calc.exe", false},
        {"", false},
    };
    for (const auto& c : cases) {
        // A new, empty url for each case, so a filled one must come from this very call.
        QUrl url;
        EXPECT_EQ(DesktopShell::IsWebAddress(QByteArray(c.text), &url), c.web) << c.text;
        if (c.web) EXPECT_FALSE(url.isEmpty());
    }
}

// 中止 at every step of an upload replacing an earlier file, the server silent there (its answer
// held for good) or frozen at it: the dialog goes within 3 s, the program's own thread and its
// heartbeat run on meanwhile, and the record's name holds the earlier file or the new one, whole.
// A silent server did the step: the clerk is told exactly what it holds. A frozen one goes on once
// the dialog has gone, and what it then does stays whole.
TEST_F(FtpTransfersTest, AnAbortAtEveryStepOfAnUploadEndsWithinThreeSeconds) {
    using Kind = FtpTestServer::Fault::Kind;
    const QByteArray data = RandomBytes(200 * 1024, 20);
    WriteLocal("contract.pdf", data);
    // Heartbeats every 100 ms from here on.
    client.MainWnd().SetTimer(CKORVELDlg::kHeartbeatTimer, 100);
    // Steps that take too long are collected and reported together at the end, so one run names
    // them all with their times.
    QStringList slow;
    for (const Kind kind : {Kind::Stall, Kind::Freeze}) {
        for (const testutil::FtpUploadStep& step : testutil::kFtpUploadSteps) {
            const QString what = QString(kind == Kind::Stall ? "silent at " : "frozen at ") + step.what;
            SCOPED_TRACE(what.toStdString());
            FtpTestServer server(FtpTestServer::Options{.rename = step.rename});
            ASSERT_TRUE(server.Start()) << server.Error().toStdString();
            ASSERT_TRUE(server.MakeFolder("contracts"));
            const QByteArray earlier = RandomBytes(100 * 1024, 21);
            ASSERT_TRUE(server.PutFile("contracts/c.pdf", earlier));
            ASSERT_TRUE(server.SetFault({.kind = kind, .verb = step.verb, .nth = step.nth}));
            QElapsedTimer sincePress;
            int ticksAtPress = 0, heartbeatsAtPress = 0;
            Dialog::ScopedOpenHook hook([&](Dialog& d) {
                auto& dlg = dynamic_cast<Dlg_Transfer&>(d);
                // The press must fall at the step itself: a frozen server is asked directly, a
                // silent one shows the held answer in its protocol log.
                ASSERT_TRUE(WaitUntil([&] {
                    return kind == Kind::Freeze ? server.FrozenByFault() : server.ProtocolLog().contains("-> (held) ");
                }, 30000));
                ticksAtPress = client.MainWnd().HeartbeatTicks();
                heartbeatsAtPress = client.Server().RecordCount();
                sincePress.start();
                dlg.SendMessage(WM_COMMAND, MAKEWPARAM(1003, BN_CLICKED), 0);  // 中止
            });
            const int result = Transfer(server, "contracts", "c.pdf", Local("contract.pdf"), 0);
            ASSERT_TRUE(sincePress.isValid());
            const qint64 took = sincePress.elapsed();
            if (took >= 3000) slow << QStringLiteral("%1: %2 ms").arg(what).arg(took);
            EXPECT_FALSE(Modal());
            // Under a second there may be too few timer ticks to judge by. From 1000 ms on, about
            // ten ticks of 100 ms are possible and two are enough to show that the window's thread
            // kept running.
            if (took >= 1000) EXPECT_GE(client.MainWnd().HeartbeatTicks() - ticksAtPress, 2) << "the window waited";
            EXPECT_TRUE(WaitUntil([&] { return client.Server().RecordCount() > heartbeatsAtPress; }, 5000));
            server.Thaw();
            if (kind == Kind::Stall) {
                // What the dialog said is what the name holds, also after the worker's clean-up.
                const QByteArray expected = result == IDOK ? data : earlier;
                // The abort may come after the server has already put the new file in place, with
                // just its answer missing. The result must then be IDOK although 中止 was pressed,
                // and IDCANCEL at the steps before that.
                EXPECT_EQ(result == IDOK, step.placed) << "the step done, the new file holds the name\n" << server.ProtocolLog().toStdString();
                EXPECT_TRUE(WaitUntil([&] { return server.ReadFile("contracts/c.pdf") == expected; }, 20000));
            } else {
                EXPECT_TRUE(WaitUntil([&] {
                    const QByteArray now = server.ReadFile("contracts/c.pdf");
                    return now == earlier || now == data;
                }, 20000));
                // This holds in one direction only. After IDCANCEL the name may still come to hold
                // the new file, as the thawed server can carry out a command it had already
                // received; after IDOK it must hold the new one.
                if (result == IDOK) EXPECT_TRUE(server.ReadFile("contracts/c.pdf") == data);
            }
        }
    }
    EXPECT_TRUE(slow.isEmpty()) << slow.join("; ").toStdString();
}
