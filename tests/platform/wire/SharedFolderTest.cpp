// Files saved into a shared folder (everybody may write there, and the sticky bit keeps each one's
// names their own, as in /tmp), where anybody may have put a name before the clerk saves under
// it: a save, a download and a record follow no link of another user's there, write into no file
// of another user's and write through no name that has other links, as a careful kernel refuses
// them, whatever this machine's own settings say (the walk never has the kernel follow a link in
// such a folder, so /proc/sys/fs/protected_* play no part). The user's own links, the folder
// owner's and links anywhere else are followed as before.
//
// The shared folders are made in the test's own temporary folder. A link of another user's is
// made as root by giving it away; a normal user cannot make one, and a system link (root's) is
// mounted over the name instead (testutil::ForeignLink), which then points at the system's file,
// not at the user's: those cases check the refusal itself and that nothing of the user's changed.
#include "PathWalk.h"
#include "PickedFile.h"

#include "DownloadEvents.h"
#include "FtpClient.h"
#include "FtpTestServer.h"
#include "ForeignLink.h"
#include "SavedFiles.h"
#include "TestUtil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace sharedfolder_test {

using testutil::ForeignLink;

using platform_wire_test::Bytes;
using platform_wire_test::Path;
using platform_wire_test::StatOf;

// The clerk's own file beside a shared folder, and the folders the cases need, all inside the
// test's own temporary folder.
struct SharedFolders {
    QTemporaryDir dir;
    QString own;      // the clerk's own file: what a planted link would point at
    QString shared;   // 1777
    SharedFolders() {
        own = dir.filePath("own.txt");
        testutil::WriteFile(own, "the clerk's own");
        shared = Folder("shared", 01777);
    }
    QString Folder(const QString& name, mode_t mode) const {
        const QString path = dir.filePath(name);
        QDir().mkpath(path);
        ::chmod(Path(path).constData(), mode);
        return path;
    }
    bool OwnLink(const QString& path, const QString& target) const {
        return ::symlink(Path(target).constData(), Path(path).constData()) == 0;
    }
};

// What a walk came to: the file it names (by inode), or its error.
struct Walked {
    bool ok = false;
    int error = 0;
    ino_t entry = 0;   // what the last name holds, when it exists
    ino_t folder = 0;  // the folder it is in
    QByteArray name;
};

Walked Walk(const QString& path) {
    PathWalk::Place place;
    Walked w;
    errno = 0;
    w.ok = PathWalk::Resolve(Path(path), &place);
    w.error = w.ok ? 0 : errno;
    if (w.ok) {
        w.entry = place.exists ? place.entry.st_ino : 0;
        w.folder = place.folderStat.st_ino;
        w.name = place.name;
    }
    return w;
}

ino_t Inode(const QString& path) {
    struct stat st {};
    return ::stat(Path(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// A save as a download makes it: the whole copy, then put in place.
bool Save(const QString& path, const QByteArray& bytes) {
    PickedFile::Writer file;
    return file.Create(path) && file.Write(bytes) && file.Commit();
}

// A record as the bank's export writes it: the chosen file itself, a piece at a time.
bool Record(const QString& path, const QByteArray& bytes) {
    PickedFile::Writer file;
    return file.CreateRecord(path) && file.Write(bytes);
}

}  // namespace sharedfolder_test

using namespace sharedfolder_test;

// The walk itself, name by name: which links it follows and which it refuses.
TEST(SharedFolder, TheWalkFollowsOnlyTheLinksTheRulesAllow) {
    const SharedFolders f;
    const bool root = ::geteuid() == 0;
    const QString ownFolder = f.Folder("ownfolder", 0755);
    const QString plain = f.Folder("plain", 0777);            // everybody writes, no sticky bit
    const QString closed = f.Folder("closed", 01770);         // sticky, not everybody's
    ASSERT_TRUE(f.OwnLink(f.shared + "/mine", f.own));
    ASSERT_TRUE(f.OwnLink(f.shared + "/mine-folder", ownFolder));
    ASSERT_TRUE(f.OwnLink(f.shared + "/loop1", "loop2"));
    ASSERT_TRUE(f.OwnLink(f.shared + "/loop2", "loop1"));
    const ForeignLink theirs(f.shared, "theirs", f.own);
    if (!theirs.Made()) GTEST_SKIP() << theirs.Why().toStdString();
    const ForeignLink elsewhere(plain, "theirs", f.own);
    const ForeignLink notEverybodys(closed, "theirs", f.own);
    ASSERT_TRUE(elsewhere.Made() && notEverybodys.Made()) << elsewhere.Why().toStdString();
    // The user's own link leading into the shared folder, onto the other user's link there.
    ASSERT_TRUE(f.OwnLink(f.dir.filePath("via"), theirs.Path()));
    // Where the links of another user's point when followed: the user's file as root, else the
    // system's file the system's link names (followed here where no sticky bit stands in the way).
    const ino_t theirTarget = theirs.PointsAtTarget() ? Inode(f.own) : Inode(elsewhere.Path());
    ASSERT_NE(theirTarget, 0u);

    const struct {
        const char* what;
        QString path;
        int error;          // 0: followed
        ino_t entry = 0;    // then what the name holds
    } cases[] = {
        {"the user's own link in the shared folder", f.shared + "/mine", 0, Inode(f.own)},
        {"the user's own link to a folder, on the way", f.shared + "/mine-folder/new.txt", 0, 0},
        {"another user's link in the shared folder", theirs.Path(), EACCES},
        {"another user's link on the way", theirs.Path() + "/new.txt", EACCES},
        {"the user's own link onto another user's link in the shared folder", f.dir.filePath("via"), EACCES},
        {"another user's link in a folder without the sticky bit", elsewhere.Path(), 0, theirTarget},
        {"another user's link in a sticky folder not everybody writes", notEverybodys.Path(), 0, theirTarget},
        {"links that lead round", f.shared + "/loop1", ELOOP},
        {"the kernel's own links of /proc", "/proc/self/root" + f.own, 0, Inode(f.own)},
        {"a plain file in the shared folder", f.shared + "/new.txt", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Walked w = Walk(c.path);
        EXPECT_EQ(w.error, c.error);
        if (c.error == 0) EXPECT_EQ(w.entry, c.entry);
    }
    EXPECT_EQ(Walk(f.shared + "/mine-folder/new.txt").folder, Inode(ownFolder));
    EXPECT_EQ(Walk(f.shared + "/mine-folder/new.txt").name, "new.txt");

    // A link of the folder owner's is followed by anybody (as root: a shared folder of another
    // user's, with that user's link in it; for a normal user that is the own link above).
    if (root) {
        const QString theirFolder = f.Folder("theirs", 01777);
        ASSERT_EQ(::chown(Path(theirFolder).constData(), ForeignLink::kSomeoneElse, ForeignLink::kSomeoneElse), 0);
        const ForeignLink owners(theirFolder, "link", f.own);
        ASSERT_TRUE(owners.Made());
        EXPECT_EQ(Walk(owners.Path()).entry, Inode(f.own));
        // But root's link in that user's folder is nobody's to trust but root's: followed by root.
        ASSERT_TRUE(f.OwnLink(theirFolder + "/roots", f.own));
        EXPECT_EQ(Walk(theirFolder + "/roots").entry, Inode(f.own));
    }
}

// A save and a record into the shared folder, by each name a planted name may be: another user's
// link and file are refused, the user's file is untouched; a second name of the user's file is
// given the saved copy (its other name keeps its content) and takes no record; the user's own
// link is followed.
TEST(SharedFolder, ASaveAndARecordFollowNoLinkOfAnotherUsersAndWriteThroughNoSecondName) {
    const bool root = ::geteuid() == 0;
    for (const bool record : {false, true}) {
        SCOPED_TRACE(record ? "a record" : "a saved copy");
        const SharedFolders f;
        const ForeignLink theirs(f.shared, "theirs", f.own);
        if (!theirs.Made()) GTEST_SKIP() << theirs.Why().toStdString();
        const QString twin = f.shared + "/twin";
        ASSERT_EQ(::link(Path(f.own).constData(), Path(twin).constData()), 0);
        const QString mine = f.shared + "/mine";
        ASSERT_TRUE(f.OwnLink(mine, f.own));
        const QString stranger = f.shared + "/stranger";
        if (root) {
            testutil::WriteFile(stranger, "another user's");
            ASSERT_EQ(::chmod(Path(stranger).constData(), 0666), 0);
            ASSERT_EQ(::chown(Path(stranger).constData(), ForeignLink::kSomeoneElse, ForeignLink::kSomeoneElse), 0);
        }
        const auto write = [record](const QString& path, const QByteArray& bytes) {
            return record ? Record(path, bytes) : Save(path, bytes);
        };

        const struct stat linkBefore = StatOf(theirs.Path());
        EXPECT_FALSE(write(theirs.Path(), "planted")) << "another user's link";
        EXPECT_EQ(Bytes(f.own), "the clerk's own");
        EXPECT_TRUE(S_ISLNK(StatOf(theirs.Path()).st_mode));
        EXPECT_EQ(StatOf(theirs.Path()).st_ino, linkBefore.st_ino);
        if (root) {
            EXPECT_FALSE(write(stranger, "seen by another")) << "another user's file";
            EXPECT_EQ(Bytes(stranger), "another user's");
        }

        // A second name of the user's file.
        EXPECT_EQ(write(twin, "by the second name"), !record);
        EXPECT_EQ(Bytes(f.own), "the clerk's own") << "the other name keeps its content";
        EXPECT_EQ(StatOf(f.own).st_nlink, record ? 2u : 1u);
        EXPECT_EQ(Bytes(twin), record ? QByteArray("the clerk's own") : QByteArray("by the second name"));
        if (!record) EXPECT_EQ(StatOf(twin).st_uid, ::geteuid());

        // The user's own link.
        EXPECT_TRUE(write(mine, "through the own link"));
        EXPECT_EQ(Bytes(f.own), "through the own link");
        EXPECT_TRUE(S_ISLNK(StatOf(mine).st_mode));
        // Nothing made beside them.
        QStringList names{"mine", "theirs", "twin"};
        if (root) names.insert(1, "stranger");
        EXPECT_EQ(QDir(f.shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
                  names);
    }
}


// A download into the shared folder: by another user's link it fails, the user's file as it was;
// by a second name of the user's file, that name alone takes it; by the user's own link, the
// user's file takes it.
TEST(SharedFolder, ADownloadFollowsNoLinkOfAnotherUsers) {
    testutil::FtpTestServer server;
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("docs"));
    const QByteArray content = testutil::RandomBytes(200000, 17);
    ASSERT_TRUE(server.PutFile("docs/a.bin", content));
    const SharedFolders f;
    const ForeignLink theirs(f.shared, "theirs", f.own);
    if (!theirs.Made()) GTEST_SKIP() << theirs.Why().toStdString();
    ASSERT_EQ(::link(Path(f.own).constData(), Path(f.shared + "/twin").constData()), 0);
    ASSERT_TRUE(f.OwnLink(f.shared + "/mine", f.own));
    FtpClient client;
    ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    const struct {
        const char* what;
        QString path;
        bool done;
        QByteArray own;  // the user's file afterwards
    } cases[] = {
        {"another user's link", theirs.Path(), false, "the clerk's own"},
        {"a second name of the user's file", f.shared + "/twin", true, "the clerk's own"},
        {"the user's own link", f.shared + "/mine", true, content},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadEvents events;
        ASSERT_TRUE(client.Download(events.Fn(), "\\docs\\a.bin", c.path));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode() == CURLE_OK, c.done) << events.EndCode();
        EXPECT_TRUE(Bytes(f.own) == c.own);
        ASSERT_TRUE(testutil::WaitUntil([&] { return !client.IsBusy(); }));
    }
    EXPECT_TRUE(Bytes(f.shared + "/twin") == content);
    EXPECT_TRUE(S_ISLNK(StatOf(theirs.Path()).st_mode));
}
