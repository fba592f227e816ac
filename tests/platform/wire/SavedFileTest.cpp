// Files saved where the user chose, as they are on disk afterwards: a copy (a download) keeps
// the owner, group, mode, other links and place of the file it replaces, goes into a folder
// that takes no new file by being written into the file itself, takes any valid name, and
// shows nothing half-made or readable by others meanwhile; a failed one leaves the file as it
// was. A record (the bank's export) is the chosen file itself from its first byte.
//
// The rights cases act as another user: as root a thread of its own with the file rights of
// "nobody" (setfsuid is per thread and drops the superuser's file capabilities), as a normal
// user that user; a case that needs a file of someone else's is left out without root.
#include "PickedFile.h"

#include "DownloadEvents.h"
#include "FileSizeLimit.h"
#include "FtpClient.h"
#include "FtpTestServer.h"
#include "HostilePicks.h"
#include "SavedFiles.h"
#include "SmallFileSystem.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <functional>
#include <mutex>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace savedfile_test {

using testutil::HostilePick;
using testutil::HostilePicks;

constexpr uid_t kNobody = 65534;
constexpr uid_t kSomeoneElse = 4321;

using platform_wire_test::Bytes;
using platform_wire_test::Path;
using platform_wire_test::StatOf;

bool Put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QStringList Names(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The user the rights cases act as: "nobody" for root, else the user itself.
struct Actor {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    bool root = ::geteuid() == 0;
    Actor() {
        if (root) uid = gid = kNobody;
    }
    // Runs `fn` with the actor's file rights, on a thread of its own (threads it starts inherit
    // them); false when the rights could not be taken.
    bool Run(const std::function<void()>& fn) const {
        bool taken = true;
        std::thread([&] {
            if (root) {
                // Raw calls: they change this thread only, where glibc's wrappers change all.
                ::syscall(SYS_setgroups, 0, nullptr);
                ::syscall(SYS_setfsgid, gid);
                ::syscall(SYS_setfsuid, uid);
                taken = int(::syscall(SYS_setfsuid, -1)) == int(uid) && int(::syscall(SYS_setfsgid, -1)) == int(gid);
            }
            if (taken) fn();
        }).join();
        return taken;
    }
    // Gives a path made by this process to the actor.
    bool Own(const QString& path) const { return !root || ::lchown(Path(path).constData(), uid, gid) == 0; }
};

// The mode a new file gets under this umask.
class Umask {
public:
    explicit Umask(mode_t mask) : m_old(::umask(mask)) {}
    ~Umask() { ::umask(m_old); }

private:
    mode_t m_old;
};

// Where the actor's folders go: the test's temporary folder, or, for root acting as "nobody"
// (who cannot enter root's temporary folder), a private folder of this process under /tmp.
QString ActorBase(const Actor& actor) {
    static const QString base = [&] {
        if (!actor.root) return QDir::tempPath();
        const QString made = QString::fromStdString(testutil::PrivateFolder("tarnwick-saved", "/tmp"));
        if (!made.isEmpty()) ::chmod(Path(made).constData(), 0711);
        return made;
    }();
    return base;
}

// A folder of the actor's with the shared folder inside: the actor may write the files there,
// not make one (as root the folder is root's, mode 0755; else the actor's, mode 0555).
struct Folders {
    QTemporaryDir dir;
    QString own, shared;
    explicit Folders(const Actor& actor) : dir(ActorBase(actor) + "/case-XXXXXX") {
        own = dir.filePath("own");
        shared = dir.filePath("shared");
        QDir().mkpath(own);
        QDir().mkpath(shared);
        actor.Own(dir.path());
        actor.Own(own);
    }
    void CloseShared() const { ::chmod(Path(shared).constData(), 0555); }
    ~Folders() { ::chmod(Path(shared).constData(), 0755); }
};

// A 255-byte name: the longest a folder takes.
QString LongName(int bytes) { return QString(bytes - 4, QLatin1Char('n')) + ".txt"; }

}  // namespace savedfile_test

using namespace savedfile_test;

// A copy written over what is there, case by case: what the file is afterwards, and that nothing
// else was ever to be seen in its folder.
TEST(SavedCopy, KeepsWhatTheFileWasAndShowsNothingHalfMade) {
    const Actor actor;
    const Umask umask(022);
    struct Case {
        const char* what;
        const char* name;
        bool exists = true;
        mode_t mode = 0640;
        bool twin = false;        // a second hard link beside it
        bool foreign = false;     // owned by someone else, the actor may write it
        bool shared = false;      // in the folder that takes no new file
        bool sameFile = false;    // written into the file itself
    };
    const std::string longName = LongName(255).toStdString();
    const std::string longerName = LongName(250).toStdString();
    const Case cases[] = {
        {"a new file", "new.txt", false, 0644},
        {"a file of the user's", "own.txt", true, 0640},
        {"a file with another link", "linked.txt", true, 0640, true, false, false, true},
        {"a file of someone else's", "foreign.txt", true, 0666, false, true, false, true},
        {"a file in a folder that takes no new file", "shared.txt", true, 0666, false, false, true, true},
        {"a new file of a 255-byte name", longName.c_str(), false, 0644},
        {"a file of a 250-byte name", longerName.c_str(), true, 0600},
        {"a file of a 255-byte name in the closed folder", longName.c_str(), true, 0660, false, false, true, true},
    };
    for (const Case& c : cases) {
        if (c.foreign && !actor.root) continue;  // no file of someone else's can be made
        SCOPED_TRACE(c.what);
        const Folders folders(actor);
        const QString folder = c.shared ? folders.shared : folders.own;
        const QString target = folder + '/' + QString::fromUtf8(c.name);
        const QString twin = folders.dir.filePath("twin");
        if (c.exists) {
            ASSERT_TRUE(Put(target, "the file as it was, longer than the new one"));
            ASSERT_EQ(::chmod(Path(target).constData(), c.mode), 0);
            const uid_t owner = c.foreign ? kSomeoneElse : actor.uid;
            ASSERT_EQ(!actor.root || ::chown(Path(target).constData(), owner, owner) == 0, true);
            if (c.twin) ASSERT_EQ(::link(Path(target).constData(), Path(twin).constData()), 0);
        }
        if (c.shared) folders.CloseShared();
        const struct stat before = StatOf(target);
        const QStringList names = Names(folder);

        // A failed one first: abandoned, or dropped unfinished.
        ASSERT_TRUE(actor.Run([&] {
            for (int drop = 0; drop < 2; ++drop) {
                PickedFile::Writer file;
                ASSERT_TRUE(file.Create(target));
                ASSERT_TRUE(file.Write("half"));
                EXPECT_EQ(Names(folder), names);
                if (drop == 0) file.Abandon();
            }
        }));
        EXPECT_EQ(Names(folder), names);
        if (c.exists) EXPECT_EQ(Bytes(target), "the file as it was, longer than the new one");

        ASSERT_TRUE(actor.Run([&] {
            PickedFile::Writer file;
            ASSERT_TRUE(file.Create(target));
            ASSERT_TRUE(file.Write("new "));
            EXPECT_EQ(Names(folder), names) << "nothing to be seen while it is written";
            ASSERT_TRUE(file.Write("content"));
            EXPECT_EQ(Bytes(target), c.exists ? QByteArray("the file as it was, longer than the new one") : "<none>");
            EXPECT_TRUE(file.Commit());
        }));
        EXPECT_EQ(Bytes(target), "new content");
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.exists ? before.st_uid : actor.uid);
        EXPECT_EQ(after.st_gid, c.exists ? before.st_gid : actor.gid);
        if (c.sameFile) EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.twin) {
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_EQ(Bytes(twin), "new content");
        }
        QStringList expected = names;
        if (!c.exists) expected = QStringList{QString::fromUtf8(c.name)};
        EXPECT_EQ(Names(folder), expected) << "nothing beside it";
    }
}

// A file with an extended attribute (an ACL, a label, a note of the user's) keeps it: a rename
// would drop it, so the copy is written into the file. Left out where the file system keeps none.
TEST(SavedCopy, AFileWithAnExtendedAttributeKeepsIt) {
    QTemporaryDir dir;
    const QString target = dir.filePath("noted.txt");
    ASSERT_TRUE(Put(target, "the file as it was"));
    if (::setxattr(Path(target).constData(), "user.tarnwick-note", "kept", 4, 0) != 0) {
        GTEST_SKIP() << "no extended attributes here";
    }
    const struct stat before = StatOf(target);
    PickedFile::Writer file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write("new content"));
    ASSERT_TRUE(file.Commit());
    EXPECT_EQ(Bytes(target), "new content");
    EXPECT_EQ(StatOf(target).st_ino, before.st_ino);
    char value[16] = {};
    EXPECT_EQ(::getxattr(Path(target).constData(), "user.tarnwick-note", value, sizeof value), 4);
    EXPECT_STREQ(value, "kept");
    EXPECT_EQ(Names(dir.path()), QStringList{"noted.txt"});
}

// A copy written into the file (it has a second link) whose write still fails half-way puts the
// old content back: both names hold it, with its modification time.
TEST(SavedCopy, AWriteIntoTheFileThatFailsHalfWayPutsTheOldContentBack) {
    QTemporaryDir dir;
    const QString target = dir.filePath("linked.bin");
    const QString twin = dir.filePath("twin.bin");
    const QByteArray old = testutil::RandomBytes(1 << 20, 70);
    ASSERT_TRUE(Put(target, old));
    ASSERT_EQ(::link(Path(target).constData(), Path(twin).constData()), 0);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, Path(target).constData(), times, 0), 0);
    const struct stat before = StatOf(target);

    PickedFile::Writer file;
    ASSERT_TRUE(file.Create(target));
    ASSERT_TRUE(file.Write(testutil::RandomBytes(2 << 20, 71)));
    {
        // A write past 1.5 MiB fails, as on a disk that fails, after the room was reserved.
        const testutil::FileSizeLimit limit((3 << 20) / 2);
        ASSERT_TRUE(limit.IsSet());
        EXPECT_FALSE(file.Commit());
    }
    EXPECT_TRUE(Bytes(target) == old);
    EXPECT_TRUE(Bytes(twin) == old);
    const struct stat after = StatOf(target);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(Names(dir.path()), (QStringList{"linked.bin", "twin.bin"}));
}

// A missing file in a folder that takes no new file cannot be saved, and a name past the limit
// is refused as the system refuses it; nothing is left anywhere.
TEST(SavedCopy, WhatCannotBeMadeIsRefusedAndLeavesNothing) {
    const Actor actor;
    const Folders folders(actor);
    folders.CloseShared();
    ASSERT_TRUE(actor.Run([&] {
        PickedFile::Writer file;
        EXPECT_FALSE(file.Create(folders.shared + "/new.txt"));
        EXPECT_FALSE(file.Create(folders.own + '/' + LongName(256)));
        EXPECT_FALSE(file.IsOpen());
    }));
    EXPECT_TRUE(Names(folders.shared).isEmpty());
    EXPECT_TRUE(Names(folders.own).isEmpty());
}

// A record is the chosen file from its first byte: each piece is there once written, an existing
// file is emptied and stays the file it was (owner, links, place), and a folder that takes no
// new file takes it when the file is there.
TEST(SavedRecord, IsTheChosenFileItselfFromItsFirstByte) {
    const Actor actor;
    const Umask umask(022);
    struct Case {
        const char* what;
        bool exists;
        mode_t mode;
        bool twin;
        bool foreign;
        bool shared;
    };
    const Case cases[] = {
        {"a new file", false, 0644, false, false, false},
        {"a file of the user's", true, 0640, false, false, false},
        {"a file with another link", true, 0640, true, false, false},
        {"a file of someone else's", true, 0666, false, true, false},
        {"a file in a folder that takes no new file", true, 0666, false, false, true},
    };
    for (const Case& c : cases) {
        if (c.foreign && !actor.root) continue;
        SCOPED_TRACE(c.what);
        const Folders folders(actor);
        const QString folder = c.shared ? folders.shared : folders.own;
        const QString target = folder + '/' + LongName(255);
        const QString twin = folders.dir.filePath("twin");
        if (c.exists) {
            ASSERT_TRUE(Put(target, QByteArray(10000, 'o')));
            ASSERT_EQ(::chmod(Path(target).constData(), c.mode), 0);
            const uid_t owner = c.foreign ? kSomeoneElse : actor.uid;
            ASSERT_EQ(!actor.root || ::chown(Path(target).constData(), owner, owner) == 0, true);
            if (c.twin) ASSERT_EQ(::link(Path(target).constData(), Path(twin).constData()), 0);
        }
        if (c.shared) folders.CloseShared();
        const struct stat before = StatOf(target);
        ASSERT_TRUE(actor.Run([&] {
            PickedFile::Writer file;
            ASSERT_TRUE(file.CreateRecord(target));
            EXPECT_EQ(Bytes(target), "");
            QByteArray written;
            for (const QByteArray piece : {QByteArray("header\r\n"), QByteArray("->|1|\r\n"), QByteArray("->|2|\r\n")}) {
                ASSERT_TRUE(file.Write(piece));
                written += piece;
                EXPECT_EQ(Bytes(target), written);
                EXPECT_EQ(Names(folder), QStringList{LongName(255)});
            }
            // Dropped without a commit, as an export ends early: what was written stays.
        }));
        EXPECT_EQ(Bytes(target), "header\r\n->|1|\r\n->|2|\r\n");
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_mode & 07777, c.mode);
        EXPECT_EQ(after.st_uid, c.exists ? before.st_uid : actor.uid);
        if (c.exists) EXPECT_EQ(after.st_ino, before.st_ino);
        if (c.twin) EXPECT_EQ(Bytes(twin), "header\r\n->|1|\r\n->|2|\r\n");
    }
}

TEST(SavedRecord, TakesNothingButARegularFileAndNothingOnceItIsMovedAway) {
    QTemporaryDir dir;
    HostilePicks picks(dir.path(), 16);
    for (const HostilePick& pick : picks.All()) {
        const bool writable = pick.kind == HostilePick::Kind::PastTheBound || pick.kind == HostilePick::Kind::Vanished;
        bool opened = false;
        EXPECT_TRUE(picks.Run(pick, [&] {
            PickedFile::Writer file;
            opened = file.CreateRecord(pick.path) && file.Write("record");
        })) << pick.what << ": held on the pipe";
        EXPECT_EQ(opened, writable) << pick.what;
        if (writable) EXPECT_EQ(Bytes(pick.path), "record") << pick.what;
    }
    // A link to nothing and a folder not there take nothing.
    ASSERT_EQ(::symlink("nowhere.txt", Path(dir.filePath("dangling.txt")).constData()), 0);
    PickedFile::Writer refused;
    EXPECT_FALSE(refused.CreateRecord(dir.filePath("dangling.txt")));
    EXPECT_FALSE(refused.CreateRecord(dir.filePath("no/such/record.txt")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("nowhere.txt")));

    // Moved away, or replaced, while it is written: nothing more is written, to it or to what
    // now has its name.
    const QString path = dir.filePath("record.txt");
    for (bool replaced : {false, true}) {
        PickedFile::Writer file;
        ASSERT_TRUE(file.CreateRecord(path));
        ASSERT_TRUE(file.Write("one\r\n"));
        ASSERT_TRUE(QFile::rename(path, dir.filePath("moved.txt")));
        if (replaced) ASSERT_TRUE(Put(path, "someone's"));
        EXPECT_FALSE(file.Write("two\r\n"));
        file.Commit();
        EXPECT_EQ(Bytes(dir.filePath("moved.txt")), "one\r\n");
        EXPECT_EQ(Bytes(path), replaced ? QByteArray("someone's") : "<none>");
        QFile::remove(path);
        QFile::remove(dir.filePath("moved.txt"));
    }
    // One made here that never took a byte is not left behind.
    {
        PickedFile::Writer file;
        ASSERT_TRUE(file.CreateRecord(path));
        file.Abandon();
    }
    EXPECT_FALSE(QFileInfo::exists(path));
}


// Downloads saved where the clerk chose: any valid name, a file of the closed folder written
// into, a failed download leaving the file as it was.
TEST(SavedDownload, TakesAnyNameAndWritesAFileItCannotReplace) {
    testutil::FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    const QByteArray content = testutil::RandomBytes(300000, 5);
    ASSERT_TRUE(server.PutFile("docs/a.bin", content));
    const Actor actor;
    const Folders folders(actor);
    const QString shared = folders.shared + "/kept.bin";
    ASSERT_TRUE(Put(shared, "the file as it was"));
    ASSERT_EQ(::chmod(Path(shared).constData(), 0666), 0);
    folders.CloseShared();
    const struct stat before = StatOf(shared);
    const struct {
        const char* what;
        QString path;
        const char* remote;
        long long end;
        QByteArray after;
    } cases[] = {
        {"a new file of a 250-byte name", folders.own + '/' + LongName(250), "\\docs\\a.bin", CURLE_OK, content},
        {"the same again over it", folders.own + '/' + LongName(250), "\\docs\\a.bin", CURLE_OK, content},
        {"a failed download over it", folders.own + '/' + LongName(250), "\\docs\\missing.bin", -1, content},
        {"a failed download in the closed folder", shared, "\\docs\\missing.bin", -1, "the file as it was"},
        {"a file of the closed folder", shared, "\\docs\\a.bin", CURLE_OK, content},
    };
    FtpClient client;
    ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadEvents events;
        ASSERT_TRUE(actor.Run([&] {
            ASSERT_TRUE(client.Download(events.Fn(), c.remote, c.path));
            ASSERT_TRUE(events.WaitEnded());
        }));
        if (c.end == CURLE_OK) {
            EXPECT_EQ(events.EndCode(), CURLE_OK);
        } else {
            EXPECT_NE(events.EndCode(), CURLE_OK);
        }
        EXPECT_EQ(Bytes(c.path), c.after);
    }
    EXPECT_EQ(Names(folders.own), QStringList{LongName(250)});
    EXPECT_EQ(StatOf(folders.own + '/' + LongName(250)).st_uid, actor.uid);
    EXPECT_EQ(Names(folders.shared), QStringList{"kept.bin"});
    EXPECT_EQ(StatOf(shared).st_ino, before.st_ino);
}

// A download that stops half-way (the server dies) over an existing file, in the user's folder
// and in the closed one: the file as it was, nothing beside it.
TEST(SavedDownload, ADownloadThatStopsHalfWayLeavesTheFileAsItWas) {
    const Actor actor;
    const Folders folders(actor);
    const QString own = folders.own + "/kept.bin";
    const QString shared = folders.shared + "/kept.bin";
    for (const QString& path : {own, shared}) {
        ASSERT_TRUE(Put(path, "the file as it was"));
        ASSERT_EQ(::chmod(Path(path).constData(), 0666), 0);
        ASSERT_TRUE(actor.Own(path));
    }
    folders.CloseShared();
    for (const QString& path : {own, shared}) {
        SCOPED_TRACE(path.toStdString());
        testutil::FtpTestServer::Options slow;
        slow.maxRateBytesPerSecond = 64 * 1024;
        testutil::FtpTestServer server(slow);
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        ASSERT_TRUE(server.MakeFolder("docs"));
        ASSERT_TRUE(server.PutFile("docs/big.bin", testutil::RandomBytes(4 << 20, 9)));
        FtpClient client;
        ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
        DownloadEvents events;
        ASSERT_TRUE(actor.Run([&] {
            ASSERT_TRUE(client.Download(events.Fn(), "\\docs\\big.bin", path));
            ASSERT_TRUE(events.WaitUnderWay());
            server.Stop();
            ASSERT_TRUE(events.WaitEnded());
        }));
        EXPECT_NE(events.EndCode(), CURLE_OK);
        EXPECT_EQ(Bytes(path), "the file as it was");
    }
    EXPECT_EQ(Names(folders.own), QStringList{"kept.bin"});
    EXPECT_EQ(Names(folders.shared), QStringList{"kept.bin"});
}

// A download that must go into the file itself (it has a second link), onto a full disk (a 3.5 MiB
// file system holding a 1 MiB file): one that does not fit fails before a byte of the file
// changes, and both names hold the old content, whole; one that fits is written into the file.
TEST(SavedDownload, AFullDiskLeavesALinkedFileWholeUnderBothNames) {
    testutil::SmallFileSystem disk(3584 * 1024);
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why().toStdString();
    testutil::FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    const QByteArray big = testutil::RandomBytes(2 << 20, 72);
    const QByteArray fits = testutil::RandomBytes(1200 * 1024, 73);
    ASSERT_TRUE(server.PutFile("docs/big.bin", big));
    ASSERT_TRUE(server.PutFile("docs/fits.bin", fits));
    const QString target = disk.Path() + "/kept.bin";
    const QString twin = disk.Path() + "/twin.bin";
    const QByteArray old = testutil::RandomBytes(1 << 20, 74);
    ASSERT_TRUE(Put(target, old));
    ASSERT_EQ(::link(Path(target).constData(), Path(twin).constData()), 0);
    const struct stat before = StatOf(target);
    FtpClient client;
    ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    const struct {
        const char* remote;
        long long end;
        const QByteArray& after;
    } cases[] = {
        {"\\docs\\big.bin", CURLE_WRITE_ERROR, old},
        {"\\docs\\fits.bin", CURLE_OK, fits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remote);
        DownloadEvents events;
        ASSERT_TRUE(client.Download(events.Fn(), c.remote, target));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), c.end);
        EXPECT_TRUE(Bytes(target) == c.after);
        EXPECT_TRUE(Bytes(twin) == c.after);
        const struct stat after = StatOf(target);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_nlink, 2u);
        if (c.end != CURLE_OK) EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(Names(disk.Path()), (QStringList{"kept.bin", "twin.bin"}));
        ASSERT_TRUE(testutil::WaitUntil([&] { return !client.IsBusy(); }));
    }
}
