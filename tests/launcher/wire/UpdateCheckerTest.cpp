/*
 * Runs the update check against a local HTTP server and a temporary launcher folder, and judges it
 * by its return value (1 when done or nothing to do, 0 on failure), by the requests the server
 * recorded and by the files left on disk. A test puts a client in place if it needs one, serves a
 * list built with Header() and Entries(), calls Run() and compares. The recorded requests show how
 * far a run got, because the list comes first and the entries follow one by one. Replies, requests
 * and files last from one run to the next within a test, so leftovers that would blur a result are
 * cleared in between.
 */
#include "CUpdaterApp.h"
#include "LauncherTestUtil.h"
#include "LocalHttpServer.h"
#include "TlsTestServer.h"
#include "UpdateChecker.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <sys/stat.h>

using launchertest::FileMode;
using launchertest::FreshFileMode;
using launchertest::ReadAll;
using launchertest::WriteFile;

namespace {

// One file of the list, as raw bytes. {"b.dat", "/v2", "\\source"} is fetched from the update
// address plus /v2/b.dat and stored as source/b.dat below the launcher folder, so the folder on
// the server and the local one are independent.
struct Entry {
    QByteArray name, from, to;
};

// Writes the keys in the order in which the checker looks for them, each value closed by "\r\n"; a
// value without that line end would count as missing.
QByteArray Header(const QByteArray& version, const QByteArray& size, const QByteArray& url) {
    return "update_version=" + version + "\r\nupdate_filesize=" + size + "\r\nupdate_url=" + url + "\r\n";
}

// A null count means the real number of entries. A test passes its own count to make it disagree
// with the entries or to make it unreadable, so the test is for null and not for empty.
QByteArray Entries(const QList<Entry>& entries, const QByteArray& count = QByteArray()) {
    QByteArray out = "update_size=" + (count.isNull() ? QByteArray::number(entries.size()) : count) + "\r\n";
    for (int i = 0; i < entries.size(); ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "update_name" + n + "=" + entries[i].name + "\r\n";
        out += "update_from" + n + "=" + entries[i].from + "\r\n";
        out += "update_to" + n + "=" + entries[i].to + "\r\n";
    }
    return out;
}

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT here keeps the test body from running, so no test works on a folder or
        // client bytes that are not there.
        ASSERT_TRUE(root.isValid());
        appFolder = root.filePath("app");
        ASSERT_TRUE(QDir().mkpath(appFolder));
        // Only the folder is created, not a file at this path, which is why the folder listings in
        // the tests hold no "ostrellan".
        app = std::make_unique<CUpdaterApp>(appFolder + "/ostrellan");
        clientBytes = ReadAll(QString::fromUtf8(LAUNCHER_FAKE_CLIENT));
        ASSERT_FALSE(clientBytes.isEmpty());
    }

    QByteArray Base() const { return server.BaseUrl() + "/update_go"; }
    QByteArray FilesUrl() const { return server.BaseUrl() + "/files"; }
    QByteArray ClientSize() const { return QByteArray::number(clientBytes.size()); }
    QString App(const QString& rel) const { return appFolder + "/" + rel; }
    QString ClientPath() const { return App(TARNWICK_CLIENT_EXE); }

    void ServeList(const QByteArray& text) { server.SetBody("/update_go/update.htm", text); }
    // The mode is set after writing because a newly created file gets its mode through the umask,
    // while chmod sets exactly the bits asked for.
    void InstallClient(const QByteArray& bytes, mode_t mode = 0755) {
        WriteFile(ClientPath(), bytes);
        ::chmod(QFile::encodeName(ClientPath()).constData(), mode);
    }

    // Each call builds a new checker, so ListFetchFailed() and ListFetchText() describe the latest
    // run alone. A null base stands for the plain HTTP server; the TLS test passes its own
    // address.
    int Run(const QByteArray& base = QByteArray()) {
        checker = std::make_unique<UpdateChecker>(*app, base.isNull() ? Base() : base);
        return checker->CheckAndDownloadUpdates();
    }

    // Requests in the order they arrived, including those answered with an error or a redirect.
    // Comparing the whole list therefore also proves that nothing else was asked for and nothing
    // was retried.
    QList<QByteArray> Targets() const {
        QList<QByteArray> out;
        for (const auto& r : server.Requests()) out.append(r.target);
        return out;
    }

    // Every file below the temporary root, relative to it (to see what was written anywhere).
    QStringList AllFiles() const {
        QStringList out;
        // Folders and hidden files are listed too, so a leftover folder or a temporary file with a
        // leading dot would show up. Linked folders are not entered, as FollowSymlinks is not
        // given.
        QDirIterator it(root.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) out.append(QDir(root.path()).relativeFilePath(it.next()));
        // QDirIterator promises no order, and the tests compare whole lists.
        out.sort();
        return out;
    }

    LocalHttpServer server;
    QTemporaryDir root;
    QString appFolder;
    std::unique_ptr<CUpdaterApp> app;
    // Built from *app and declared after it, so it is destroyed first.
    std::unique_ptr<UpdateChecker> checker;
    QByteArray clientBytes;
};

}  // namespace

// When version and size both match, the run ends with 1 before update_size or an entry is looked
// at. That is why tails which would fail for a differing client, among them a path leading out of
// the folder, do no harm here.
TEST_F(UpdateCheck, CurrentClientFetchesOnlyTheListEvenWithBrokenEntries) {
    InstallClient(clientBytes);
    const QByteArray header = Header("1,0,1,1", ClientSize(), FilesUrl());
    const QByteArray tails[] = {
        "",                                                      // no update_size at all
        "update_size=3\r\n",                                     // entries missing
        "update_size=1\r\nupdate_name0=..\\..\\evil\r\nupdate_from0=\r\nupdate_to0=\\..\r\n",
        "update_size=2",                                         // without its line end
    };
    for (const QByteArray& tail : tails) {
        SCOPED_TRACE(tail.toStdString());
        server.ClearRequests();
        ServeList(header + tail);
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});
        EXPECT_EQ(AllFiles(), QStringList({"app", "app/" TARNWICK_CLIENT_EXE}));
    }
}

// The comparison asks for equality, not for a newer version: one differing value, even a size of
// 0, is enough to fetch the whole list. Blanks inside the version are kept, so "1, 0, 1, 1"
// differs from "1,0,1,1".
TEST_F(UpdateCheck, ADifferenceInVersionOrSizeDownloadsEveryEntryInListOrder) {
    server.SetBody("/files/a.txt", "A new");
    server.SetBody("/files/v2/b.dat", "B new");
    server.SetBody("/files/v2/res/c.bin", "C new");
    // Two entries share the folder source: the first one creates it, the second finds it there.
    const QList<Entry> entries = {{"a.txt", "", ""}, {"b.dat", "/v2", "\\source"}, {"c.bin", "/v2/res", "\\source"}};
    struct Case { QByteArray version, size; };
    const Case cases[] = {
        {"1, 0, 1, 1", ClientSize()},                                 // blanks in the list never match
        {"1,0,1,2", ClientSize()},
        {"1,0,1,1", QByteArray::number(clientBytes.size() + 1)},
        {"1,0,1,1", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version.toStdString() + " / " + c.size.toStdString());
        // Each case starts from the same state. Without removing the files of the case before, the
        // content checks below would pass even if nothing had been written.
        InstallClient(clientBytes);
        QDir(App("source")).removeRecursively();
        QFile::remove(App("a.txt"));
        server.ClearRequests();
        ServeList(Header(c.version, c.size, FilesUrl()) + Entries(entries));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/files/a.txt", "/files/v2/b.dat",
                                                "/files/v2/res/c.bin"}));
        EXPECT_EQ(ReadAll(App("a.txt")), QByteArray("A new"));
        EXPECT_EQ(ReadAll(App("source/b.dat")), QByteArray("B new"));
        EXPECT_EQ(ReadAll(App("source/c.bin")), QByteArray("C new"));
        EXPECT_EQ(ReadAll(ClientPath()), clientBytes) << "the client itself is not in the list";
    }
}

TEST_F(UpdateCheck, MissingClientOrClientWithoutVersionNeverMatches) {
    server.SetBody("/files/a.txt", "A");
    const QList<Entry> entries = {{"a.txt", "", ""}};
    // Missing: size -1 and version "".
    ServeList(Header("1,0,1,1", ClientSize(), FilesUrl()) + Entries(entries));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(server.CountFor("/files/a.txt"), 1);

    // Present with the right size but no version note.
    QByteArray plain(clientBytes.size(), 'x');
    // The size equals the one in the list, so the missing version alone must cause the mismatch.
    InstallClient(plain);
    server.ClearRequests();
    // a.txt is still there from the first run and is fetched again: whether an entry is downloaded
    // depends on the client, not on the entry's own file.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(server.CountFor("/files/a.txt"), 1);
}

// A count that is present but useless is read as no entries and the run succeeds, unlike a missing
// update_size, which fails. Version 9,9,9,9 makes the client differ, so the count is really
// reached. The last value does not fit in 32 bits and must still not turn into a positive count.
TEST_F(UpdateCheck, UpdateSizeOfZeroNegativeOrWithoutDigitsDownloadsNothing) {
    InstallClient(clientBytes);
    for (const QByteArray& count : {QByteArray("0"), QByteArray("-3"), QByteArray("abc"), QByteArray("  "),
                                   QByteArray("-99999999999")}) {
        SCOPED_TRACE(count.toStdString());
        server.ClearRequests();
        ServeList(Header("9,9,9,9", ClientSize(), FilesUrl()) + Entries({{"a.txt", "", ""}}, count));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});
        EXPECT_FALSE(QFile::exists(App("a.txt")));
    }
}

TEST_F(UpdateCheck, FileSizeIsReadAsADecimalNumber) {
    InstallClient(clientBytes);
    struct Case { QByteArray size; bool current; };
    // Leading white space, a plus sign and leading zeros are accepted, and reading stops at the
    // first character that is no digit: "+" and "kb" around the right number still match. For the
    // same reason "0x..." is read as 0, and "size" gives 0 as well, neither of which is the
    // client's size.
    const Case cases[] = {
        {ClientSize(), true},
        {"+" + ClientSize() + "kb", true},
        {"\t" + ClientSize(), true},
        {"0" + ClientSize(), true},
        {ClientSize() + "0", false},
        {"0x" + QByteArray::number(clientBytes.size(), 16), false},
        {"size", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.toStdString());
        server.ClearRequests();
        // With a count of 0 a matching and a differing client both return 1 after one request, so
        // this run only shows that the value is accepted; the second list below tells the two
        // apart.
        ServeList(Header("1,0,1,1", c.size, FilesUrl()) + Entries({}, "0"));
        EXPECT_EQ(Run(), 1);
        EXPECT_EQ(server.Requests().size(), 1);
        // Current or not shows in whether update_size was needed: make it missing.
        ServeList(Header("1,0,1,1", c.size, FilesUrl()));
        EXPECT_EQ(Run(), c.current ? 1 : 0);
    }
}

TEST_F(UpdateCheck, KeysOutOfOrderAreNotFound) {
    InstallClient(clientBytes);
    // The file can be fetched, so a 0 below comes from the list and not from a failed download.
    server.SetBody("/files/a.txt", "A");
    const QByteArray url = "update_url=" + FilesUrl() + "\r\n";
    // The search for a key starts where the value before it ended, so a key standing too early is
    // behind the start. In the first list update_version is found, but update_filesize already
    // lies before it. The second list describes the installed client exactly and still fails,
    // which shows that update_url is required even when nothing is to be downloaded.
    const QByteArray lists[] = {
        "update_filesize=" + ClientSize() + "\r\nupdate_version=1,0,1,1\r\n" + url + "update_size=0\r\n",
        "update_version=1,0,1,1\r\n" + url + "update_filesize=" + ClientSize() + "\r\nupdate_size=0\r\n",
        // a differing client needs update_size after update_url
        "update_version=2\r\nupdate_filesize=1\r\nupdate_size=1\r\n" + url +
            "update_name0=a.txt\r\nupdate_from0=\r\nupdate_to0=\r\n",
        // within an entry: name, from, to
        Header("2", "1", FilesUrl()) + "update_size=1\r\nupdate_from0=\r\nupdate_name0=a.txt\r\nupdate_to0=\r\n",
        // entries in ascending number
        Header("2", "1", FilesUrl()) + "update_size=2\r\n" +
            "update_name1=a.txt\r\nupdate_from1=\r\nupdate_to1=\r\nupdate_name0=a.txt\r\nupdate_from0=\r\nupdate_to0=\r\n",
    };
    for (const QByteArray& list : lists) {
        SCOPED_TRACE(list.toStdString());
        server.ClearRequests();
        ServeList(list);
        EXPECT_EQ(Run(), 0);
        EXPECT_FALSE(checker->ListFetchFailed()) << "an incomplete list has no message of its own";
    }
}

// The search for entry 0 starts at the beginning of the text, so it may stand before the header;
// entry 1 is then sought after entry 0. The count of 2 means that entry 10 is not asked for, and
// its key must not be taken for that of entry 1.
TEST_F(UpdateCheck, FirstEntryMayStandAnywhereAndEntryOneIsNotEntryTen) {
    server.SetBody("/files/e0", "zero");
    server.SetBody("/files/e1", "one");
    const QByteArray list = "update_name0=e0\r\nupdate_from0=\r\nupdate_to0=\r\n" +
                            Header("2", "1", FilesUrl()) + "update_size=2\r\n" +
                            "update_name1=e1\r\nupdate_from1=\r\nupdate_to1=\r\n"
                            "update_name10=e10\r\nupdate_from10=\r\nupdate_to10=\r\n";
    ServeList(list);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/files/e0", "/files/e1"}));
    EXPECT_EQ(ReadAll(App("e1")), QByteArray("one"));
}

TEST_F(UpdateCheck, ValuesAreTrimmedOfBlanksButNotOfTabs) {
    InstallClient(clientBytes);
    server.SetBody("/files/a.txt", "A");
    ServeList("update_version=   1,0,1,1  \r\nupdate_filesize=  " + ClientSize() + " \r\nupdate_url= " + FilesUrl() +
              "\r\n" + Entries({{"a.txt", "", ""}}));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(server.Requests().size(), 1) << "current after trimming";

    server.ClearRequests();
    // The tab makes the version differ, so the entries are used this time and show their own
    // trimming: "  a.txt " becomes a.txt, and the single blanks in from and to become empty.
    ServeList("update_version=1,0,1,1\t\r\nupdate_filesize=" + ClientSize() + "\r\nupdate_url=  " + FilesUrl() +
              "  \r\n" + Entries({{"  a.txt ", " ", " "}}));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/files/a.txt"})) << "the tab kept, so no match";
}

TEST_F(UpdateCheck, LastValueWithoutItsLineEndCountsAsMissing) {
    server.SetBody("/files/a.txt", "A");
    server.SetBody("/files/b.txt", "B");
    // Entry 0 is downloaded before entry 1 is read. Cutting the line end after update_to1
    // therefore fails the run only once a.txt is in place.
    QByteArray list = Header("2", "1", FilesUrl()) + Entries({{"a.txt", "", ""}, {"b.txt", "", ""}});
    list.chop(2);  // the final "\r\n"
    ServeList(list);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/files/a.txt"}));
    EXPECT_TRUE(QFile::exists(App("a.txt"))) << "earlier entries stay";
    EXPECT_FALSE(QFile::exists(App("b.txt")));

    server.ClearRequests();
    QByteArray noUrlEnd = Header("2", "1", FilesUrl());
    noUrlEnd.chop(2);
    ServeList(noUrlEnd);
    EXPECT_EQ(Run(), 0);
}

TEST_F(UpdateCheck, EmptyFromAndToPutTheFileIntoTheLauncherFolder) {
    server.SetBody("/files/readme.txt", "read me");
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"readme.txt", "", ""}}));
    EXPECT_EQ(Run(), 1);
    // Index 0 is the list itself. value() returns an empty array if there was no second request,
    // so the check fails instead of reading past the end.
    EXPECT_EQ(Targets().value(1), QByteArray("/files/readme.txt"));
    EXPECT_EQ(ReadAll(App("readme.txt")), QByteArray("read me"));
}

TEST_F(UpdateCheck, OneNewFolderLevelIsCreatedTwoAreNot) {
    server.SetBody("/files/x.dat", "X");
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"x.dat", "", "\\newdir"}}));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(App("newdir/x.dat")), QByteArray("X"));

    server.ClearRequests();
    // The last folder may be missing but its parent must exist. For \one\two the parent is
    // missing, so the run fails before the download and does not leave a half-made "one" behind.
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"x.dat", "", "\\one\\two"}}));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(QFileInfo::exists(App("one")));
    EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});

    // A file where the folder should be is no folder.
    WriteFile(App("taken"), "file");
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"x.dat", "", "\\taken"}}));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadAll(App("taken")), QByteArray("file"));
}

// The client's version and size alone decide whether a list is worked through. Here the client is
// the first entry, so once it is replaced the next run finds it current and returns 1, although
// the later entries never arrived.
TEST_F(UpdateCheck, FailureAfterTheClientWasReplacedIsNotFetchedAgain) {
    // The added text makes the old client 9 bytes longer than the list says, which is enough to
    // differ.
    QByteArray oldClient = clientBytes + "old build";
    InstallClient(oldClient, 0644);
    server.SetBody("/files/" TARNWICK_CLIENT_EXE, clientBytes);
    server.SetBody("/files/b.dat", "B");
    const QByteArray list = Header("1,0,1,1", ClientSize(), FilesUrl()) +
                            Entries({{TARNWICK_CLIENT_EXE, "", ""}, {"missing.dat", "", ""}, {"b.dat", "", ""}});
    ServeList(list);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/files/" TARNWICK_CLIENT_EXE, "/files/missing.dat"}));
    EXPECT_EQ(ReadAll(ClientPath()), clientBytes) << "replaced files stay replaced";
    // The old file had mode 0644. Its read bits, moved two places to the right, give 0111, and
    // 0644 with 0111 is 0755: whoever may read the client may also run it.
    EXPECT_EQ(FileMode(ClientPath()), mode_t(0755)) << "and the client stays executable";
    EXPECT_FALSE(QFile::exists(App("missing.dat")));
    EXPECT_FALSE(QFile::exists(App("b.dat")));

    server.ClearRequests();
    // The same list is still served; only the client on disk has changed.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"}) << "the client is current now";
    EXPECT_FALSE(QFile::exists(App("b.dat")));
}

TEST_F(UpdateCheck, AFailedDownloadStopsAtItsEntryAndKeepsTheOldFile) {
    server.SetBody("/files/a.txt", "A new");
    server.SetBody("/files/b.txt", "<html>500</html>", 500);
    server.SetBody("/files/c.txt", "C new");
    // An old version has to exist, so that a failed download could damage it.
    WriteFile(App("b.txt"), "B old");
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"a.txt", "", ""}, {"b.txt", "", ""}, {"c.txt", "", ""}}));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(checker->ListFetchFailed());
    EXPECT_EQ(ReadAll(App("a.txt")), QByteArray("A new"));
    EXPECT_EQ(ReadAll(App("b.txt")), QByteArray("B old"));
    EXPECT_EQ(server.CountFor("/files/c.txt"), 0);
    EXPECT_EQ(AllFiles(), QStringList({"app", "app/a.txt", "app/b.txt"})) << "no partial file";

    LocalHttpServer::Reply cut;
    cut.body = QByteArray(20000, 'b');
    // The connection ends after 7000 of 20000 bytes. Such a part must count as a failure and must
    // not reach b.txt, nor stay behind under another name.
    cut.cutAfter = 7000;
    server.Set("/files/b.txt", cut);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadAll(App("b.txt")), QByteArray("B old"));
    EXPECT_EQ(AllFiles(), QStringList({"app", "app/a.txt", "app/b.txt"}));
}

TEST_F(UpdateCheck, ReplacedFilesKeepTheirPermissionsAndTheClientIsExecutable) {
    server.SetBody("/files/tool.sh", "#!/bin/sh\n");
    server.SetBody("/files/data.txt", "data");
    server.SetBody("/files/" TARNWICK_CLIENT_EXE, clientBytes);
    // Modes 0750 and 0600 are unlike what a new file usually gets, so a replacement that did not
    // carry the old mode over would be noticed.
    WriteFile(App("tool.sh"), "old");
    ::chmod(QFile::encodeName(App("tool.sh")).constData(), 0750);
    WriteFile(App("data.txt"), "old");
    ::chmod(QFile::encodeName(App("data.txt")).constData(), 0600);
    const QList<Entry> entries = {{"tool.sh", "", ""}, {"data.txt", "", ""}, {TARNWICK_CLIENT_EXE, "", ""}};
    ServeList(Header("2", "1", FilesUrl()) + Entries(entries));

    EXPECT_EQ(Run(), 1) << "no client yet: it arrives new";
    const mode_t fresh = FreshFileMode(appFolder);
    // A new client starts from the mode any new file gets in this folder and gains an execute bit
    // for each read bit. With a fresh mode of 0644 this gives 0755, with 0600 it gives 0700.
    EXPECT_EQ(FileMode(ClientPath()), fresh | ((fresh & 0444) >> 2));
    EXPECT_EQ(FileMode(App("tool.sh")), mode_t(0750));
    EXPECT_EQ(FileMode(App("data.txt")), mode_t(0600));

    ::chmod(QFile::encodeName(ClientPath()).constData(), 0640);
    // The list says version 2, which the client does not have, so it is downloaded again although
    // its bytes are the same. From 0640 the read bits 0440 give 0110, and the result is 0750:
    // others gain nothing.
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(FileMode(ClientPath()), mode_t(0750)) << "a client that lost its execute bits gets them back";
}

// ListFetchFailed() is true only when the list itself could not be fetched, not when its content
// is refused or a file fails. The text kept for the message is what arrived of a list that broke
// off; the body of an error status is dropped.
TEST_F(UpdateCheck, ListThatCannotBeFetchedLeavesItsTextForTheMessage) {
    server.SetBody("/update_go/update.htm", "<html>Not here</html>", 404);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checker->ListFetchFailed());
    EXPECT_EQ(checker->ListFetchText(), QByteArray()) << "an error page is no list text";

    server.SetBody("/update_go/update.htm", "<html>Broken</html>", 500);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checker->ListFetchFailed());
    EXPECT_EQ(checker->ListFetchText(), QByteArray());

    LocalHttpServer::Reply cut;
    cut.body = Header("2", "1", FilesUrl()) + Entries({{"a.txt", "", ""}});
    // 30 bytes hold the complete version line of 18 bytes and the first 12 of the next, so the
    // text ends in "update_files".
    cut.cutAfter = 30;
    server.Set("/update_go/update.htm", cut);
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checker->ListFetchFailed());
    EXPECT_EQ(checker->ListFetchText(), cut.body.left(30)) << "the text received so far";
    EXPECT_EQ(server.CountFor("/files/a.txt"), 0);

    server.Remove("/update_go/update.htm");
    server.ClearRequests();
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(checker->ListFetchFailed());
    // One request and no more: a failed list is not asked for again within the run.
    EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});
}

TEST_F(UpdateCheck, UnreachableServerFailsWithAnEmptyText) {
    quint16 port;
    {
        // The server picks a port and is destroyed at the end of this block, so the connection
        // below meets a port that was just given up and is refused.
        LocalHttpServer gone;
        port = gone.Port();
    }
    UpdateChecker c(*app, "http://127.0.0.1:" + QByteArray::number(port) + "/update_go");
    EXPECT_EQ(c.CheckAndDownloadUpdates(), 0);
    EXPECT_TRUE(c.ListFetchFailed());
    EXPECT_EQ(c.ListFetchText(), QByteArray());
}

TEST_F(UpdateCheck, ListOfFiveThousandBytesOrMoreIsRefused) {
    server.SetBody("/files/a.txt", "A");
    const QByteArray valid = Header("2", "1", FilesUrl()) + Entries({{"a.txt", "", ""}});
    // The filler follows the last line end and holds no key, so the list stays complete at every
    // size and only its length can cause a refusal. The size must not be below that of the valid
    // list.
    auto padded = [&](int size) { return valid + QByteArray(size - valid.size(), 'z'); };

    ServeList(padded(4999));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(server.CountFor("/files/a.txt"), 1);

    for (int size : {5000, 5001, 12000}) {
        SCOPED_TRACE(size);
        server.ClearRequests();
        ServeList(padded(size));
        EXPECT_EQ(Run(), 0);
        // The list did arrive; it is refused for its length, so this is not a fetch failure.
        EXPECT_FALSE(checker->ListFetchFailed());
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});
    }

    // Sent in chunks without a length: the same.
    LocalHttpServer::Reply chunked;
    // Without a Content-Length the limit has to be applied to the bytes that really arrive. 4999
    // bytes still pass this way, as the last run shows.
    chunked.body = padded(5000);
    chunked.chunked = true;
    server.Set("/update_go/update.htm", chunked);
    server.ClearRequests();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"});
    chunked.body = padded(4999);
    server.Set("/update_go/update.htm", chunked);
    EXPECT_EQ(Run(), 1);
}

TEST_F(UpdateCheck, TextEndsAtTheFirstZeroByte) {
    server.SetBody("/files/a.txt", "A");
    QByteArray list = Header("2", "1", FilesUrl()) + Entries({{"a.txt", "", ""}});
    // Everything from update_size on lies behind the zero byte. The header before it is complete
    // and no client is installed, so update_size is needed and found missing.
    list.insert(list.indexOf("update_size="), '\0');
    ServeList(list);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(server.CountFor("/files/a.txt"), 0);
}

TEST_F(UpdateCheck, DownloadAddressesOnlyOverHttp) {
    const QString secret = root.filePath("secret.txt");
    WriteFile(secret, "secret");
    for (const QByteArray& url : {"file://" + QFile::encodeName(root.path()), QByteArray("ftp://127.0.0.1:1"),
                                 QByteArray("scp://127.0.0.1"), QByteArray("/files")}) {
        SCOPED_TRACE(url.toStdString());
        ServeList(Header("2", "1", url) + Entries({{"secret.txt", "", ""}}));
        EXPECT_EQ(Run(), 0);
        EXPECT_FALSE(QFile::exists(App("secret.txt")));
    }
    // Redirected away from http: refused the same way.
    server.Redirect("/files/secret.txt", "file://" + QFile::encodeName(secret));
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"secret.txt", "", ""}}));
    EXPECT_EQ(Run(), 0);
    EXPECT_FALSE(QFile::exists(App("secret.txt")));
}

TEST_F(UpdateCheck, ListOverHttpsNamesOnlyAnHttpsUpdateAddress) {
    QTemporaryDir tlsDir;
    TlsTestServer tls(tlsDir.path());
    QString why;
    // Where the TLS server cannot start, the test is skipped with the reason and does not count as
    // failed.
    if (!tls.Start(&why)) GTEST_SKIP() << why.toStdString();
    ScopedTlsTrust trust(tls.Cert());
    // Both servers offer a.txt under the same path but with different content, so the file on disk
    // tells which one delivered it.
    server.SetBody("/files/a.txt", "plain");
    tls.Reply("files/a.txt", "HTTP/1.0 200 OK\r\nContent-Length: 6\r\n\r\nsecure");
    const QByteArray httpsFiles = tls.Address("/files");
    const QByteArray plainFiles = FilesUrl();
    struct Case { QByteArray url; int result; };
    // The scheme is compared without regard to case: HTTP is refused like http, and HTTPS is
    // accepted like https. The leading tab survives the trimming, which removes blanks only, so
    // that address does not begin with a scheme.
    const Case cases[] = {
        {plainFiles, 0},
        {"HTTP" + plainFiles.mid(4), 0},
        {"\t" + httpsFiles, 0},  // not https as the fetch sees it
        {httpsFiles, 1},
        {"HTTPS" + httpsFiles.mid(5), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // A file left by an earlier case would hide that a refused one wrote nothing; for a
        // missing file ReadAll() has to give an empty array.
        QFile::remove(App("a.txt"));
        server.ClearRequests();
        // The reply names no length, so its body ends when the connection closes.
        tls.Reply("update_go/update.htm", "HTTP/1.0 200 OK\r\n\r\n" + Header("2", "1", c.url) + Entries({{"a.txt", "", ""}}));
        EXPECT_EQ(Run(tls.Address("/update_go")), c.result);
        EXPECT_FALSE(checker->ListFetchFailed()) << "the list arrived; its update address is refused";
        EXPECT_TRUE(server.Requests().isEmpty()) << "nothing fetched over plain http";
        EXPECT_EQ(ReadAll(App("a.txt")), c.result ? QByteArray("secure") : QByteArray());
    }
    // A list over plain http may still name a plain http update address.
    ServeList(Header("2", "1", plainFiles) + Entries({{"a.txt", "", ""}}));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(App("a.txt")), QByteArray("plain"));
}

TEST_F(UpdateCheck, PathsOutsideTheLauncherFolderAreRefused) {
    server.SetBody("/files/x", "payload");
    // A file name may hold no separator of either kind, no colon and not be ".." or empty. Even
    // sub\x, which stays inside the folder, is refused, because subfolders are given through "to".
    // A folder must begin with a backslash and may not have ".." at any level, so "source" without
    // the backslash fails too.
    const Entry bad[] = {
        {"x", "", "\\.."},
        {"x", "", "\\..\\..\\tmp"},
        {"..", "", ""},
        {"..\\x", "", ""},
        {"sub\\x", "", ""},
        {"sub/x", "", ""},
        {"x", "", "C:\\Windows"},
        {"C:x", "", ""},
        {"x", "", "source"},
        {"x", "", "\\source\\..\\.."},
        {"", "", ""},
    };
    // Taken once before the loop: no case may add even an empty folder.
    const QStringList before = AllFiles();
    for (const Entry& e : bad) {
        SCOPED_TRACE(e.name.toStdString() + " | " + e.to.toStdString());
        server.ClearRequests();
        ServeList(Header("2", "1", FilesUrl()) + Entries({e}));
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"}) << "refused before any download";
        EXPECT_EQ(AllFiles(), before);
    }
}

TEST_F(UpdateCheck, GbkNamesBecomeLocalNamesAndEncodedAddresses) {
    server.SetBody("/files/%D6%D0%CE%C4/%CB%B5%C3%F7.txt", "shuoming");
    // The GBK bytes go into the request percent-encoded as they are, CB B5 becoming %CB%B5, while
    // the local folder and file name are converted from GBK to Unicode.
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"\xCB\xB5\xC3\xF7.txt", "/\xD6\xD0\xCE\xC4", "\\\xD6\xD0\xCE\xC4"}}));
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(ReadAll(App(QString::fromUtf8("中文/说明.txt"))), QByteArray("shuoming"));
}

TEST_F(UpdateCheck, RedirectedListIsFollowed) {
    server.SetBody("/mirror/update.htm", Header("2", "1", FilesUrl()) + Entries({}, "0"));
    server.Redirect("/update_go/update.htm", server.BaseUrl() + "/mirror/update.htm", 302);
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(Targets(), QList<QByteArray>({"/update_go/update.htm", "/mirror/update.htm"}));
}

// The count is not checked against the text beforehand. Entries 0 and 1 are downloaded, then
// update_name2 is not found and the run fails, keeping both files.
TEST_F(UpdateCheck, FewerEntriesThanTheCountEndInFailureAfterTheOnesThere) {
    server.SetBody("/files/a", "A");
    server.SetBody("/files/b", "B");
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"a", "", ""}, {"b", "", ""}}, "5"));
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(ReadAll(App("a")), QByteArray("A"));
    EXPECT_EQ(ReadAll(App("b")), QByteArray("B"));
}

TEST_F(UpdateCheck, NamesWithControlCharactersAreRefusedBeforeAnyDownload) {
    server.SetBody("/files/x", "payload");
    // Covers escape, tab, DEL and carriage return in names and folders. "x\r" is written as
    // x\r\r\n; the value ends at the first "\r\n", so the first \r stays part of the name and has
    // to be refused there.
    const Entry bad[] = {
        {"a\x1B\t\x01.txt", "", ""},
        {"x\x7F", "", ""},
        {"x\r", "", ""},
        {"x", "", "\\dir\x1B"},
        {"x", "", "\\a\tb"},
        {"x", "", "\\\x7F"},
    };
    const QStringList before = AllFiles();
    for (const Entry& e : bad) {
        // Shown in hex, since the raw control characters would garble the test output.
        SCOPED_TRACE(e.name.toHex().toStdString() + " | " + e.to.toHex().toStdString());
        server.ClearRequests();
        ServeList(Header("2", "1", FilesUrl()) + Entries({e}));
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"}) << "refused before any download";
        EXPECT_EQ(AllFiles(), before);
    }
}

TEST_F(UpdateCheck, NoFolderOnTheWayIsFollowedThroughALink) {
    // Links planted in the launcher's folder, leading outside it or back into it.
    const QString outside = root.filePath("outside");
    ASSERT_TRUE(QDir().mkpath(outside + "/sub"));
    ASSERT_TRUE(QDir().mkpath(App("real")));
    ASSERT_TRUE(QDir().mkpath(App("source")));
    ASSERT_TRUE(QFile::link(outside, App("planted")));
    ASSERT_TRUE(QFile::link(outside, App("real/inner")));
    // The relative target is resolved from the link's own folder, so alias leads to the source
    // folder beside it. It is refused although the file would stay inside the launcher folder.
    ASSERT_TRUE(QFile::link("source", App("alias")));
    ASSERT_TRUE(QFile::link(outside + "/nowhere", App("dangling")));
    server.SetBody("/files/x.dat", "payload");
    struct Case { const char* what; QByteArray to; };
    const Case cases[] = {
        {"the folder itself", "\\planted"},
        {"a level on the way", "\\planted\\sub"},
        {"the last of two levels", "\\real\\inner"},
        {"a link back into the launcher's folder", "\\alias"},
        {"a link to nothing, which mkdir would follow", "\\dangling"},
    };
    // The outside folder also lies below the temporary root, so a file written through a link
    // would show up in this list.
    const QStringList before = AllFiles();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        server.ClearRequests();
        ServeList(Header("2", "1", FilesUrl()) + Entries({{"x.dat", "", c.to}}));
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Targets(), QList<QByteArray>{"/update_go/update.htm"}) << "refused before the download";
        EXPECT_EQ(AllFiles(), before);
        EXPECT_TRUE(QFileInfo(App("planted")).isSymLink());
    }
    EXPECT_FALSE(QFileInfo::exists(outside + "/nowhere"));

    // A link in place of the file is replaced by the file; what it pointed at stays as it was.
    WriteFile(outside + "/target", "outside");
    ASSERT_TRUE(QFile::link(outside + "/target", App("source/x.dat")));
    ServeList(Header("2", "1", FilesUrl()) + Entries({{"x.dat", "", "\\source"}}));
    EXPECT_EQ(Run(), 1);
    // Writing through the link would leave it a link and change the target to "payload"; the
    // checks here and below rule out both.
    EXPECT_FALSE(QFileInfo(App("source/x.dat")).isSymLink());
    EXPECT_EQ(ReadAll(App("source/x.dat")), QByteArray("payload"));
    EXPECT_EQ(ReadAll(outside + "/target"), QByteArray("outside"));
}
