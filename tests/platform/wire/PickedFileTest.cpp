// Files a user picks: read whole only when they are regular files within their bound, written
// as a complete copy first and put in place only when complete, and the FTP transfers going
// through the same opening (an upload never hands libcurl a pipe or a device, a download never
// writes a path that is no regular file).
#include "PickedFile.h"

#include "FtpClient.h"
#include "FtpTestServer.h"
#include "HostilePicks.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testutil::FtpTestServer;
using testutil::HostilePick;
using testutil::HostilePicks;

namespace {

using Kind = HostilePick::Kind;
using Outcome = PickedFile::Outcome;

// The limit of most reading cases. Files are tried on both sides of it: 4096 bytes must be read,
// 4097 must come back as TooLarge.
constexpr qint64 kSmallBound = 4096;

// Every name in a folder, hidden ones too: nothing unfinished may stay.
QStringList AllNames(const QString& folder) {
    // Without Hidden and System, QDir leaves out dot files and pipes, and a leftover of that sort
    // would go unseen. Sorting by name lets two listings be compared with ==.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray ReadPath(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

bool IsPipe(const QString& path) {
    struct stat st {};
    // lstat looks at the name itself, so a link to a pipe does not count as one, and nothing is
    // opened that could block.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// What an FTP client reported, from its worker.
class PickedEvents {
public:
    // The returned function holds `this`, so the object must outlive the transfer it is given to.
    FtpClient::NotifyFn Fn() {
        return [this](unsigned n, long long v) {
            std::lock_guard g(m_lock);
            m_list.push_back({n, v});
        };
    }
    int Count() const {
        std::lock_guard g(m_lock);
        return int(m_list.size());
    }
    bool WaitEnded() const {
        return testutil::WaitUntil([this] {
            std::lock_guard g(m_lock);
            // Ended means that the last notification is NotifyEnded. An empty list has no back(),
            // so that is ruled out first.
            return !m_list.empty() && m_list.back().first == FtpClient::NotifyEnded;
        }, 30000);
    }
    long long EndCode() const {
        std::lock_guard g(m_lock);
        // Call only after WaitEnded returned true: back() on an empty list is undefined, and
        // before the end the last value may belong to another notification.
        return m_list.back().second;
    }

private:
    mutable std::mutex m_lock;
    // Code and value of each notification, in the order they came; Count, WaitEnded and EndCode
    // all read from this one list under the lock.
    std::vector<std::pair<unsigned, long long>> m_list;
};

}  // namespace

TEST(PickedFileRead, AnythingButARegularFileWithinTheBoundIsRefusedAtOnceAndNothingKept) {
    QTemporaryDir dir;
    HostilePicks picks(dir.path(), kSmallBound);
    for (const HostilePick& pick : picks.All()) {
        ASSERT_FALSE(pick.path.isEmpty()) << pick.what;
        const bool pastTheBound = pick.kind == Kind::PastTheBound;
        PickedFile::Contents read;
        // Both start values are ones no pick expects together with its outcome: a refused pick
        // must turn `opened` to false, and size must become 4097 or -1. A body that never ran
        // would therefore fail the checks below.
        bool opened = true;
        qint64 size = 0;
        // All three calls run inside picks.Run, because each of them could block on a pipe; a
        // false result is reported as being held there.
        EXPECT_TRUE(picks.Run(pick, [&] {
            read = PickedFile::Read(pick.path, kSmallBound);
            opened = PickedFile::Open(pick.path).IsOpen();
            size = PickedFile::SizeOf(pick.path);
        })) << pick.what << ": held on the pipe";
        EXPECT_EQ(read.outcome, pastTheBound ? Outcome::TooLarge : Outcome::NotOpened) << pick.what;
        EXPECT_TRUE(read.bytes.isEmpty()) << pick.what;
        // Opened to be sent whole (an upload): only the regular file, whatever its size.
        EXPECT_EQ(opened, pastTheBound) << pick.what;
        // SizeOf tells the size of a regular file whatever the bound, here 4096 + 1 = 4097, and -1
        // for a pick that is no regular file.
        EXPECT_EQ(size, pastTheBound ? kSmallBound + 1 : -1) << pick.what;
    }
    // Refusing the pipe must also leave it in place, not replaced by a file.
    EXPECT_TRUE(IsPipe(picks.Of(Kind::Pipe).path));
}

TEST(PickedFileRead, ARegularFileIsReadWholeUpToItsBound) {
    QTemporaryDir dir;
    const QByteArray exact = testutil::RandomBytes(kSmallBound, 7);
    testutil::WriteFile(dir.filePath("empty.txt"), {});
    testutil::WriteFile(dir.filePath("exact.txt"), exact);
    // One byte more than the bound, 4097 in all: the smallest file that must be refused.
    testutil::WriteFile(dir.filePath("over.txt"), exact + 'x');
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("exact.txt")).constData(),
                        QFile::encodeName(dir.filePath("link.txt")).constData()), 0);
    const struct {
        const char* what;
        QString path;
        qint64 bound;
        Outcome outcome;
    } cases[] = {
        {"an empty file", dir.filePath("empty.txt"), kSmallBound, Outcome::Read},
        {"a file of the bound", dir.filePath("exact.txt"), kSmallBound, Outcome::Read},
        {"a file one byte past it", dir.filePath("over.txt"), kSmallBound, Outcome::TooLarge},
        {"a link to a file", dir.filePath("link.txt"), kSmallBound, Outcome::Read},
        // A file that tells a size of 0 and reads on: the bytes read count, not the size told.
        {"a file larger than it says", QStringLiteral("/proc/self/maps"), 64, Outcome::TooLarge},
        {"the same within its bound", QStringLiteral("/proc/self/maps"), 1 << 20, Outcome::Read},
    };
    for (const auto& c : cases) {
        const PickedFile::Contents read = PickedFile::Read(c.path, c.bound);
        EXPECT_EQ(read.outcome, c.outcome) << c.what;
        // A refusal hands over no bytes at all, not even the part that was within the bound.
        if (c.outcome != Outcome::Read) EXPECT_TRUE(read.bytes.isEmpty()) << c.what;
    }
    EXPECT_EQ(PickedFile::Read(dir.filePath("exact.txt"), kSmallBound).bytes, exact);
    EXPECT_EQ(PickedFile::Read(dir.filePath("link.txt"), kSmallBound).bytes, exact);
    // This text can be found only if the reading went on past the told size of 0.
    EXPECT_TRUE(PickedFile::Read("/proc/self/maps", 1 << 20).bytes.contains("[stack]"));
    // 8 << 20 bytes must appear as 8MB. The literal is split before the 8 because a hex escape
    // takes every hex digit that follows it, so the digit would otherwise become part of the
    // escape.
    EXPECT_EQ(PickedFile::TooLargeText(qint64(8) << 20), QByteArray("  \xCE\xC4\xBC\xFE\xB3\xAC\xB9\xFD" "8MB,\xCE\xB4\xB5\xBC\xC8\xEB."));
}

TEST(PickedFileWriter, TheTargetTakesTheFileOnlyWhenItIsComplete) {
    QTemporaryDir dir;
    const QString target = dir.filePath("out.txt");
    testutil::WriteFile(target, "old");
    // Readable by the group but not by others. The check after the commit also masks ReadOther, so
    // a new file that merely got default rights readable by others would be noticed.
    ASSERT_TRUE(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    {
        PickedFile::Writer file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("new "));
        ASSERT_TRUE(file.Write(QByteArray("contents")));
        // "new " is 4 bytes and "contents" 8, so the size counts what was written so far, not the
        // 3 bytes of the old target.
        EXPECT_EQ(file.Size(), 12);
        // Until Commit the new bytes must not be visible under the target's name.
        EXPECT_EQ(ReadPath(target), "old");
        ASSERT_TRUE(file.Commit());
        EXPECT_FALSE(file.IsOpen());
    }
    EXPECT_EQ(ReadPath(target), "new contents");
    EXPECT_EQ(QFileInfo(target).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Abandoned, or dropped unfinished: the target as it was, nothing beside it.
    {
        PickedFile::Writer file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("half"));
        file.Abandon();
        // After Abandon the writer is finished for good: a later Write or Commit has to fail and
        // must not bring the half copy back.
        EXPECT_FALSE(file.Write("more"));
        EXPECT_FALSE(file.Commit());
    }
    {
        // No Abandon and no Commit here: leaving the scope runs the destructor, which must discard
        // the half copy by itself.
        PickedFile::Writer file;
        ASSERT_TRUE(file.Create(target));
        ASSERT_TRUE(file.Write("half"));
    }
    EXPECT_EQ(ReadPath(target), "new contents");
    EXPECT_EQ(AllNames(dir.path()), QStringList{"out.txt"});
}

TEST(PickedFileWriter, ATargetThatIsNoRegularFileIsNeverOpened) {
    QTemporaryDir dir;
    HostilePicks picks(dir.path(), 16);
    const QString real = dir.filePath("real.txt");
    testutil::WriteFile(real, "real");
    ASSERT_EQ(::symlink(QFile::encodeName(real).constData(), QFile::encodeName(dir.filePath("link.txt")).constData()), 0);
    // A relative link resolves in its own folder, so a writer that followed it would make
    // nowhere.txt right there; its absence is checked at the end.
    ASSERT_EQ(::symlink("nowhere.txt", QFile::encodeName(dir.filePath("dangling.txt")).constData()), 0);
    // Read-only: replaced only by a user who may write it anyway (root).
    const QString readOnly = dir.filePath("readonly.txt");
    testutil::WriteFile(readOnly, "kept");
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner));
    // The system is asked instead of assuming a refusal, since root passes this check on a
    // read-only file. The expected result and the expected content both depend on the answer.
    const bool mayWrite = ::access(QFile::encodeName(readOnly).constData(), W_OK) == 0;
    // Taken once the links and the read-only file exist, so that the same list at the end proves
    // nothing was added or lost.
    const QStringList before = AllNames(dir.path());
    for (const HostilePick& pick : picks.All()) {
        // A regular file past a reading bound, or a file gone, may be written; the rest not.
        const bool writable = pick.kind == Kind::PastTheBound || pick.kind == Kind::Vanished;
        bool created = false;
        bool committed = false;
        EXPECT_TRUE(picks.Run(pick, [&] {
            PickedFile::Writer file;
            created = file.Create(pick.path);
            // After a failed Create the Write must fail too, so Commit is reached only by a writer
            // that is open.
            committed = file.Write("written") && file.Commit();
        })) << pick.what << ": held on the pipe";
        EXPECT_EQ(created, writable) << pick.what;
        EXPECT_EQ(committed, writable) << pick.what;
        if (writable) EXPECT_EQ(ReadPath(pick.path), "written") << pick.what;
    }
    EXPECT_TRUE(IsPipe(picks.Of(Kind::Pipe).path));
    EXPECT_TRUE(QFileInfo(picks.Of(Kind::Folder).path).isDir());
    // A link is written where it points and stays a link; a link to nothing and a folder that
    // is not there take nothing.
    const struct {
        const char* what;
        QString path;
        bool writable;
    } more[] = {{"a link to a file", dir.filePath("link.txt"), true},
                {"a link to nothing", dir.filePath("dangling.txt"), false},
                {"a folder not there", dir.filePath("no/such/out.txt"), false},
                {"a file the user may not write", readOnly, mayWrite}};
    for (const auto& c : more) {
        PickedFile::Writer file;
        // The chain stops at the first refusal, and the writer is destroyed at the end of each
        // round, so a refused case must leave nothing behind by then.
        EXPECT_EQ(file.Create(c.path) && file.Write("linked") && file.Commit(), c.writable) << c.what;
    }
    EXPECT_EQ(ReadPath(real), "linked");
    EXPECT_EQ(ReadPath(readOnly), mayWrite ? "linked" : "kept");
    EXPECT_TRUE(QFileInfo(dir.filePath("link.txt")).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.txt")));
    EXPECT_EQ(AllNames(dir.path()), before) << "nothing unfinished left";
}

// Gives each test a fresh folder, server and client. Members are destroyed in reverse order, so
// the client goes before the server it talks to and before the folder that holds its files.
class PickedFileFtp : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests can
        // count on a running server with the docs folder and a client set to it.
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        ASSERT_TRUE(server.MakeFolder("docs"));
        ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    }
    QTemporaryDir dir;
    FtpTestServer server;
    FtpClient client;
};

TEST_F(PickedFileFtp, AnUploadTakesOnlyARegularFileAndSendsNothingElse) {
    HostilePicks picks(dir.path(), kSmallBound);
    for (const HostilePick& pick : picks.All()) {
        // Uploads stream the file: a regular file of any size goes, anything else fails at once.
        const bool regular = pick.kind == Kind::PastTheBound;
        PickedEvents events;
        bool started = false;
        EXPECT_TRUE(picks.Run(pick, [&] { started = client.Upload(events.Fn(), "\\docs\\up.bin", pick.path); }))
            << pick.what << ": held on the pipe";
        EXPECT_EQ(started, regular) << pick.what;
        if (!regular) {
            // A refused upload is told by the return value alone. No end is notified, so waiting
            // for one here would only run into the time limit.
            EXPECT_EQ(events.Count(), 0) << pick.what;
            continue;
        }
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), 0);
        EXPECT_EQ(server.ReadFile("docs/up.bin"), QByteArray(kSmallBound + 1, '\0'));
    }
    // Counted over the whole log: the one regular pick was stored, and no refused pick got as far
    // as a STOR.
    EXPECT_EQ(server.ProtocolLog().count("STOR"), 1);
}

TEST_F(PickedFileFtp, AnUploadIsTheFileAsItWasOrAFailureThatLeavesNothingOnTheServer) {
    // The server stops reading once the upload is under way, so that the file changes while it
    // goes; libcurl may have read any part of it by then.
    FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    ASSERT_TRUE(held.MakeFolder("docs"));
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", held.User(), held.Password(), held.Port()));
    // 8 MiB against a hold after 64 KiB: when the file is changed, the server still has far more
    // to receive than it has taken.
    const qint64 size = 8 * 1024 * 1024;
    const struct {
        const char* what;
        std::function<void(const QString&)> change;
        bool sent;
    } cases[] = {
        {"left alone", [](const QString&) {}, true},
        {"rewritten in place at its size",
         [&](const QString& path) {
             QFile f(path);
             // ReadWrite does not truncate, so the size stays at 8 MiB throughout and cannot give
             // the change away. The seed 99 differs from the cases' seeds 1 to 5, so the content
             // is different.
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write(testutil::RandomBytes(size, 99)), size);
         },
         false},
        {"grown",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::Append));
             ASSERT_EQ(f.write("more"), 4);
         },
         false},
        {"cut short", [&](const QString& path) { ASSERT_TRUE(QFile::resize(path, size / 2)); }, false},
        {"rewritten with its modification time set back",
         [](const QString& path) {
             const QByteArray name = QFile::encodeName(path);
             struct stat before {};
             ASSERT_EQ(::stat(name.constData(), &before), 0);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_EQ(f.write("XXXX"), 4);
             // Closed before the times are set: QFile buffers its writes, and a flush after
             // utimensat would move the modification time again.
             f.close();
             const struct timespec times[2] = {before.st_atim, before.st_mtim};
             // Size and modification time are now as before. The content differs, and so does the
             // change time, which utimensat cannot set back.
             ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
         },
         false},
    };
    int number = 0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A name for each case, case1.jpg, case2.jpg and so on, so a file left by one case cannot
        // satisfy or spoil the check of the next.
        const QByteArray remote = "case" + QByteArray::number(++number) + ".jpg";
        const QString path = dir.filePath(QString::fromLatin1(remote));
        const QByteArray data = testutil::RandomBytes(size, quint32(number));
        testutil::WriteFile(path, data);
        // The log runs on through all cases, so deletions are compared with the count before this
        // upload.
        const qsizetype deletes = held.ProtocolLog().count("DELE");
        PickedEvents events;
        ASSERT_TRUE(c.Upload(events.Fn(), "\\docs\\" + remote, path));
        // The change has to fall inside the upload. Without this wait it could come before the
        // transfer is under way, and the case would prove nothing.
        ASSERT_TRUE(testutil::WaitUntil([&] { return held.UploadHeld(); }, 30000));
        k.change(path);
        ASSERT_TRUE(held.ReleaseUploads());
        ASSERT_TRUE(events.WaitEnded());
        if (k.sent) {
            EXPECT_EQ(events.EndCode(), CURLE_OK);
            // Compared inside EXPECT_TRUE so that a failure does not print two 8 MiB arrays.
            EXPECT_TRUE(held.ReadFile("docs/" + remote) == data);
            EXPECT_EQ(held.ProtocolLog().count("DELE"), deletes);
        } else {
            EXPECT_EQ(events.EndCode(), CURLE_READ_ERROR);
            EXPECT_FALSE(held.Exists("docs/" + remote)) << "nothing of it stays on the server";
            // Exactly one DELE more: the client itself removes the part that the server had
            // already stored.
            EXPECT_EQ(held.ProtocolLog().count("DELE"), deletes + 1);
        }
        // The next case uses the same client and server, so both must be idle first; the end
        // notification alone does not show that.
        ASSERT_TRUE(testutil::WaitUntil([&] { return !c.IsBusy() && !held.UploadHeld(); }, 30000));
    }
}

TEST_F(PickedFileFtp, ADownloadIntoAPathThatIsNoRegularFileFailsAndLeavesItAsItWas) {
    ASSERT_TRUE(server.PutFile("docs/a.bin", "downloaded"));
    HostilePicks picks(dir.path(), 16);
    for (const HostilePick& pick : picks.All()) {
        const bool writable = pick.kind == Kind::PastTheBound || pick.kind == Kind::Vanished;
        PickedEvents events;
        EXPECT_TRUE(picks.Run(pick, [&] {
            // Unlike Upload, Download starts even for a path it cannot write. The refusal arrives
            // as the end code, CURLE_WRITE_ERROR, so the end is awaited for every pick.
            ASSERT_TRUE(client.Download(events.Fn(), "\\docs\\a.bin", pick.path)) << pick.what;
            ASSERT_TRUE(events.WaitEnded()) << pick.what;
        })) << pick.what << ": held on the pipe";
        EXPECT_EQ(events.EndCode(), writable ? CURLE_OK : CURLE_WRITE_ERROR) << pick.what;
        if (writable) EXPECT_EQ(ReadPath(pick.path), "downloaded") << pick.what;
    }
    EXPECT_TRUE(IsPipe(picks.Of(Kind::Pipe).path));
    EXPECT_TRUE(QFileInfo(picks.Of(Kind::Folder).path).isDir());
    // A folder picked as the target must not have received the download, or a part of it, inside
    // itself.
    EXPECT_TRUE(AllNames(picks.Of(Kind::Folder).path).isEmpty());
    // The picks' own names may remain, but no hidden file may be left beside them.
    for (const QString& name : AllNames(dir.path())) EXPECT_FALSE(name.startsWith('.')) << name.toStdString();
}
