#include "FtpClient.h"

#include "TestUtil.h"
#include "FtpTestServer.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QMap>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <curl/curl.h>

#include <arpa/inet.h>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using testutil::FtpTestServer;
using testutil::WaitUntil;

namespace {

const QByteArray kGbkName("\xB5\xC7\xC2\xBC.txt");     // 登录.txt
const QByteArray kTrailSlashName("\x81\x5C" "a.txt");  // 乗a.txt: the trail byte is '\'
const QByteArray kEndsInTrailSlash("a\x81\x5C");        // a乗: ends in a 0x5C byte

using testutil::RandomBytes;

// The names an upload stores itself under until complete.
bool IsPartName(const QByteArray& name) { return name.startsWith(".tarnwick-") && name.endsWith(".part"); }
QList<QByteArray> PartsIn(const FtpTestServer& server, const QByteArray& folder = {}) {
    QList<QByteArray> parts;
    for (const QByteArray& name : server.List(folder))
        if (IsPartName(name)) parts << name;
    return parts;
}

// The DELE commands of upload parts in a server's protocol log.
int PartDeletions(const QByteArray& log) {
    int count = 0;
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("<- DELE ") && IsPartName(line.mid(8))) ++count;
    return count;
}

// Everything the client reported, in order, from whichever thread.
class Events {
public:
    struct Event {
        unsigned notify;
        long long value;
    };
    FtpClient::NotifyFn Fn() {
        return [this](unsigned n, long long v) {
            std::lock_guard g(m_lock);
            m_list.push_back({n, v});
        };
    }
    std::vector<Event> List() const {
        std::lock_guard g(m_lock);
        return m_list;
    }
    bool Ended() const {
        std::lock_guard g(m_lock);
        return !m_list.empty() && m_list.back().notify == FtpClient::NotifyEnded;
    }
    bool WaitEnded(int ms = 30000) const { return WaitUntil([this] { return Ended(); }, ms); }
    long long EndCode() const { return List().back().value; }
    long long MaxProgress() const {
        long long m = 0;
        for (const Event& e : List())
            if (e.notify == FtpClient::NotifyProgress) m = std::max(m, e.value);
        return m;
    }
    bool WaitProgress(long long atLeast, int ms = 30000) const {
        return WaitUntil([&] { return MaxProgress() >= atLeast || Ended(); }, ms);
    }

private:
    mutable std::mutex m_lock;
    std::vector<Event> m_list;
};

// The order every transfer must follow: one Started first, one Ended last, progress growing
// and never past the total in between.
void ExpectWellFormed(const Events& events, long long total) {
    const auto list = events.List();
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list.front().notify, FtpClient::NotifyStarted);
    EXPECT_EQ(list.front().value, total);
    EXPECT_EQ(list.back().notify, FtpClient::NotifyEnded);
    long long last = 0;
    for (size_t i = 1; i + 1 < list.size(); ++i) {
        EXPECT_EQ(list[i].notify, FtpClient::NotifyProgress) << "event " << i;
        EXPECT_GT(list[i].value, last) << "event " << i;
        EXPECT_LE(list[i].value, total) << "event " << i;
        last = list[i].value;
    }
}

class FtpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(local.isValid());
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        ASSERT_TRUE(server.MakeFolder("docs"));
        ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    }
    QString Local(const QString& name) const { return local.path() + '/' + name; }
    QByteArray ReadLocal(const QString& name) const {
        QFile f(Local(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void WriteLocal(const QString& name, const QByteArray& data) const {
        QFile f(Local(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(data), data.size());
    }
    QStringList LocalFiles() const { return QDir(local.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir local;
    FtpTestServer server;
    FtpClient client;
};

}  // namespace

TEST(FtpClientSetup, ServerValuesAreCheckedAndKeptWhole) {
    FtpClient c;
    struct Case { QByteArray host, user, password; uint16_t port; bool ok; } cases[] = {
        {"127.0.0.1", "u", "p", 21, true},
        {"ftp.example.com", "u", "p", 2121, true},
        {"::1", "u", "p", 21, true},
        {"", "u", "p", 21, false},
        {"127.0.0.1", "", "p", 21, false},
        {"127.0.0.1", "u", "", 21, false},
        {"127.0.0.1", "u", "p", 0, false},
        {"127.0.0.1\r\n", "u", "p", 21, false},
        {"127.0.0.1", "u\r\nDELE x", "p", 21, false},
        {"127.0.0.1", "u", "p\nQUIT", 21, false},
        {"127.0.0.1", "u", QByteArray("p\0q", 3), 21, false},
        {"127.0.0.1", "u", "p\r", 21, false},
        {"host/with/path", "u", "p", 21, false},
        {"user@host", "u", "p", 21, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(c.SetServer(k.host, k.user, k.password, k.port), k.ok)
            << k.host.toStdString() << " / " << k.user.toStdString() << " / port " << k.port;
    }
}

TEST(FtpClientSetup, RemotePathFromFolderAndFile) {
    struct Case { QByteArray folder, file, path; } cases[] = {
        {"docs", "a.txt", "\\docs\\a.txt"},
        {"  docs  ", "a.txt", "\\docs\\a.txt"},
        {"", "a.txt", "a.txt"},
        {"   ", "a.txt", "a.txt"},
        {"a\\b", kGbkName, "\\a\\b\\" + kGbkName},
    };
    for (const auto& c : cases) EXPECT_EQ(FtpClient::RemotePath(c.folder, c.file), c.path) << c.folder.toStdString();
}

TEST(FtpClientSetup, RefusalsSendNothing) {
    // A listener that would see any connection attempt.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 8), 0);
    socklen_t len = sizeof a;
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const uint16_t port = ntohs(a.sin_port);

    QTemporaryDir dir;
    const QString localFile = dir.path() + "/up.bin";
    {
        QFile f(localFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("data");
    }
    FtpClient c;
    Events events;
    // Not configured yet.
    EXPECT_FALSE(c.Download(events.Fn(), "a.txt", dir.path() + "/a.txt"));
    EXPECT_FALSE(c.SetServer("127.0.0.1", "u\r\nUSER root", "p", port));
    EXPECT_FALSE(c.Download(events.Fn(), "a.txt", dir.path() + "/a.txt"));
    ASSERT_TRUE(c.SetServer("127.0.0.1", "u", "p", port));

    // Paths that name no file (a folder, a folder's own name or its parent's) or hold a line break or NUL.
    const QByteArray badRemote[] = {"a.txt\r\nDELE b", "\\docs\\a\nb", QByteArray("a\0b", 3), "", "\\docs\\",
                                    "\\docs\\..", ".", "\\docs\\sub/."};
    for (const QByteArray& r : badRemote) {
        EXPECT_FALSE(c.Download(events.Fn(), r, dir.path() + "/a.txt")) << r.toStdString();
        EXPECT_FALSE(c.Upload(events.Fn(), r, localFile)) << r.toStdString();
        EXPECT_FALSE(c.Delete(r)) << r.toStdString();
        EXPECT_EQ(c.GetRemoteFileSize(r), 0) << r.toStdString();
    }
    EXPECT_FALSE(c.Download(events.Fn(), "a.txt", dir.path() + "/a\nb.txt"));
    EXPECT_FALSE(c.Download(events.Fn(), "a.txt", ""));
    EXPECT_FALSE(c.Download({}, "a.txt", dir.path() + "/a.txt"));
    EXPECT_FALSE(c.Download(events.Fn(), "a.txt", dir.path() + "/a.txt", 3));
    EXPECT_FALSE(c.Upload(events.Fn(), "a.txt", localFile, 3));
    // A local file that is missing or no file fails before anything is sent.
    EXPECT_FALSE(c.Upload(events.Fn(), "a.txt", dir.path() + "/missing.bin"));
    EXPECT_FALSE(c.Upload(events.Fn(), "a.txt", dir.path()));
    EXPECT_EQ(FtpClient::GetLocalFileSize(dir.path() + "/missing.bin"), -1);
    EXPECT_EQ(FtpClient::GetLocalFileSize(localFile), 4);

    EXPECT_FALSE(c.IsBusy());
    EXPECT_TRUE(events.List().empty());
    pollfd p{fd, POLLIN, 0};
    EXPECT_EQ(poll(&p, 1, 0), 0) << "something connected";
    close(fd);
}

// "." or ".." in any part of a remote path would be dropped on the way by the URL's
// normalisation, ".." with the folder before it, and the transfer would reach another folder
// than the one named. Each is refused before the client connects; names that merely hold dots
// go as they are.
TEST_F(FtpClientTest, DotNamesInAnyPartAreRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(server.MakeFolder("contracts"));
    ASSERT_TRUE(server.PutFile("contracts/c.pdf", "earlier contract"));
    ASSERT_TRUE(server.PutFile("docs/c.pdf", "earlier doc"));
    const QList<QByteArray> before = server.List();
    const QByteArray data = "new contract";
    WriteLocal("up.pdf", data);

    const QByteArray refused[] = {
        FtpClient::RemotePath("../../contracts", "c.pdf"),  // a ticket's folder
        FtpClient::RemotePath(" ..\\contracts ", "c.pdf"),
        "\\docs\\..\\contracts\\c.pdf",
        "\\docs\\.\\c.pdf",
        "\\.\\docs\\c.pdf",
        "..\\c.pdf",
        ".\\c.pdf",
        "\\docs/../c.pdf",
        "/docs/./c.pdf",
        "\\docs\\sub\\..",
        "\\docs\\.",
        "\\" + kGbkName + "\\..\\c.pdf",
        "\\docs\\..\\" + kGbkName,
        "\\" + kTrailSlashName + "\\..\\c.pdf",  // the '\' inside the first name splits nothing
    };
    Events events;
    for (const QByteArray& r : refused) {
        SCOPED_TRACE(r.toStdString());
        EXPECT_FALSE(client.Upload(events.Fn(), r, Local("up.pdf")));
        EXPECT_FALSE(client.Download(events.Fn(), r, Local("down.pdf")));
        EXPECT_FALSE(client.Delete(r));
        EXPECT_EQ(client.GetRemoteFileSize(r), 0);
        EXPECT_FALSE(client.IsBusy());
    }
    EXPECT_TRUE(events.List().empty()) << "a refused transfer reports nothing";
    EXPECT_EQ(server.ProtocolLog(), QByteArray()) << "nothing reached the server, not even a login";
    EXPECT_EQ(server.List(), before);
    EXPECT_EQ(server.ReadFile("contracts/c.pdf"), QByteArray("earlier contract"));
    EXPECT_EQ(server.ReadFile("docs/c.pdf"), QByteArray("earlier doc"));
    EXPECT_EQ(LocalFiles(), QStringList{"up.pdf"});

    // Dots that are part of a name are no folder of their own.
    ASSERT_TRUE(server.MakeFolder("docs/..."));
    const struct { QByteArray remote, stored; } taken[] = {
        {"\\docs\\...\\c.pdf", "docs/.../c.pdf"},
        {"\\docs\\..c.pdf", "docs/..c.pdf"},
        {"\\docs\\c.pdf..", "docs/c.pdf.."},
        {"\\docs\\.c", "docs/.c"},
    };
    for (const auto& t : taken) {
        SCOPED_TRACE(t.remote.toStdString());
        Events upload;
        ASSERT_TRUE(client.Upload(upload.Fn(), t.remote, Local("up.pdf")));
        ASSERT_TRUE(upload.WaitEnded());
        EXPECT_EQ(upload.EndCode(), 0);
        EXPECT_EQ(server.ReadFile(t.stored), data);
    }
    EXPECT_EQ(server.ReadFile("docs/c.pdf"), QByteArray("earlier doc"));
}

// What went into the sockets is not yet with the server: an upload's progress reaches its total
// only with the server's word that it holds the data, whether the data still sits in the sockets'
// buffers or all of it came and the word is held back.
TEST_F(FtpClientTest, AnUploadsProgressReachesTheTotalOnlyWithTheServersWord) {
    const struct {
        const char* held;
        FtpTestServer::Options options;
    } cases[] = {
        // The server reads 256 KiB; the rest fits in the sockets between them.
        {"the data, in the sockets' buffers", {.holdUploadsAfterBytes = 256 * 1024}},
        {"the reply, once all the data came", {.holdUploadReply = true}},
    };
    const QByteArray data = RandomBytes(272 * 1024, 14);
    WriteLocal("up.bin", data);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.held);
        FtpTestServer held(c.options);
        ASSERT_TRUE(held.Start()) << held.Error().toStdString();
        FtpClient uploader;
        ASSERT_TRUE(uploader.SetServer("127.0.0.1", held.User(), held.Password(), held.Port()));
        Events events;
        ASSERT_TRUE(uploader.Upload(events.Fn(), "up.bin", Local("up.bin")));
        // All but at most the last byte written: the most there is to show before the word.
        ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld() && events.MaxProgress() >= data.size() - 1; }, 30000));
        EXPECT_EQ(events.MaxProgress(), data.size() - 1);
        EXPECT_FALSE(events.Ended());
        const QByteArray log = held.ProtocolLog();
        EXPECT_FALSE(log.mid(log.indexOf("<- STOR ")).contains("-> 226")) << "no word on the data yet";

        ASSERT_TRUE(held.ReleaseUploads());
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), 0);
        ExpectWellFormed(events, data.size());
        EXPECT_EQ(events.MaxProgress(), data.size());
        EXPECT_EQ(held.ReadFile("up.bin"), data);
    }
}

TEST_F(FtpClientTest, UploadReachesTheServerWithProgress) {
    const QByteArray data = RandomBytes(3 * 1024 * 1024 + 17, 1);
    WriteLocal("up.bin", data);
    Events events;
    ASSERT_TRUE(client.Upload(events.Fn(), "\\docs\\up.bin", Local("up.bin")));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), 0);
    ExpectWellFormed(events, data.size());
    EXPECT_EQ(events.MaxProgress(), data.size());
    EXPECT_FALSE(client.IsBusy());
    EXPECT_EQ(server.ReadFile("docs/up.bin"), data);

    const QByteArray log = server.ProtocolLog();
    EXPECT_TRUE(log.contains("TYPE I"));  // binary by default
    EXPECT_TRUE(log.contains("PASV") || log.contains("EPSV"));
    EXPECT_FALSE(log.contains("PORT") || log.contains("EPRT"));
}

TEST_F(FtpClientTest, DownloadReportsStartProgressAndEndInOrder) {
    const QByteArray data = RandomBytes(2 * 1024 * 1024 + 5, 2);
    ASSERT_TRUE(server.PutFile("docs/report.bin", data));
    Events events;
    ASSERT_TRUE(client.Download(events.Fn(), "\\docs\\report.bin", Local("report.bin")));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), 0);
    ExpectWellFormed(events, data.size());
    EXPECT_EQ(events.List()[1].notify, FtpClient::NotifyProgress);
    EXPECT_EQ(events.MaxProgress(), data.size());
    EXPECT_EQ(ReadLocal("report.bin"), data);
    EXPECT_EQ(LocalFiles(), QStringList{"report.bin"});  // no temporary file left behind

    // The same client goes on at once with the next transfer; it replaces the file.
    const QByteArray second = RandomBytes(1000, 3);
    ASSERT_TRUE(server.PutFile("second.bin", second));
    Events again;
    ASSERT_TRUE(client.Download(again.Fn(), "second.bin", Local("report.bin")));
    ASSERT_TRUE(again.WaitEnded());
    EXPECT_EQ(again.EndCode(), 0);
    EXPECT_EQ(ReadLocal("report.bin"), second);
}

TEST_F(FtpClientTest, GbkNamesTravelAsGbkBytes) {
    ASSERT_TRUE(server.MakeFolder("docs/\xD6\xD0"));  // 中
    WriteLocal("a.txt", "hello");
    for (const QByteArray& name : {kGbkName, kTrailSlashName, kEndsInTrailSlash}) {
        Events events;
        const QByteArray remote = FtpClient::RemotePath("docs\\\xD6\xD0", name);
        ASSERT_TRUE(client.Upload(events.Fn(), remote, Local("a.txt")));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), 0) << name.toHex().toStdString();
        EXPECT_EQ(server.ReadFile("docs/\xD6\xD0/" + name), "hello") << name.toHex().toStdString();
        EXPECT_EQ(client.GetRemoteFileSize(remote), 5);

        Events down;
        ASSERT_TRUE(client.Download(down.Fn(), remote, Local("b.txt")));
        ASSERT_TRUE(down.WaitEnded());
        EXPECT_EQ(down.EndCode(), 0);
        EXPECT_EQ(ReadLocal("b.txt"), "hello");

        EXPECT_TRUE(client.Delete(remote));
        EXPECT_FALSE(server.Exists("docs/\xD6\xD0/" + name));
    }
    EXPECT_TRUE(server.List("docs/\xD6\xD0").isEmpty());
}

TEST_F(FtpClientTest, RemoteSizeAndDelete) {
    ASSERT_TRUE(server.PutFile("docs/a.bin", RandomBytes(12345, 4)));
    ASSERT_TRUE(server.PutFile("top.bin", "x"));
    EXPECT_EQ(client.GetRemoteFileSize("\\docs\\a.bin"), 12345);
    EXPECT_EQ(client.GetRemoteFileSize("top.bin"), 1);
    EXPECT_EQ(client.GetRemoteFileSize("\\docs\\missing.bin"), 0);
    EXPECT_EQ(client.GetRemoteFileSize("\\nofolder\\a.bin"), 0);

    EXPECT_TRUE(client.Delete("\\docs\\a.bin"));
    EXPECT_FALSE(server.Exists("docs/a.bin"));
    EXPECT_FALSE(client.Delete("\\docs\\a.bin"));  // already gone
    EXPECT_TRUE(client.Delete("top.bin"));
    EXPECT_FALSE(server.Exists("top.bin"));
    EXPECT_TRUE(server.ProtocolLog().contains("DELE a.bin"));
}

TEST_F(FtpClientTest, AsciiTypeOnRequest) {
    WriteLocal("t.txt", "line\r\n");
    Events events;
    ASSERT_TRUE(client.Upload(events.Fn(), "t.txt", Local("t.txt"), FtpClient::TypeAscii));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), 0);
    EXPECT_TRUE(server.ProtocolLog().contains("TYPE A"));
}

TEST_F(FtpClientTest, FailedDownloadsLeaveTheTargetAsItWas) {
    WriteLocal("keep.txt", "old contents");
    struct Case { QByteArray remote; QString target; } cases[] = {
        {"\\docs\\missing.bin", Local("keep.txt")},
        {"\\nofolder\\x.bin", Local("keep.txt")},
        {"\\docs\\missing.bin", Local("new.txt")},
    };
    for (const auto& c : cases) {
        Events events;
        ASSERT_TRUE(client.Download(events.Fn(), c.remote, c.target));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_NE(events.EndCode(), 0) << c.remote.toStdString();
        ExpectWellFormed(events, 0);
    }
    EXPECT_EQ(ReadLocal("keep.txt"), "old contents");
    EXPECT_EQ(LocalFiles(), QStringList{"keep.txt"});

    // A folder that does not exist locally: the download cannot be written.
    ASSERT_TRUE(server.PutFile("docs/a.bin", "abc"));
    Events events;
    ASSERT_TRUE(client.Download(events.Fn(), "\\docs\\a.bin", Local("no/such/folder/a.bin")));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), CURLE_WRITE_ERROR);
}

TEST_F(FtpClientTest, WrongPasswordIsReportedAsFailure) {
    ASSERT_TRUE(server.PutFile("docs/a.bin", "abc"));
    WriteLocal("up.bin", "data");
    ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), "not-the-password", server.Port()));

    Events down;
    ASSERT_TRUE(client.Download(down.Fn(), "\\docs\\a.bin", Local("a.bin")));
    ASSERT_TRUE(down.WaitEnded());
    EXPECT_EQ(down.EndCode(), CURLE_LOGIN_DENIED);
    ExpectWellFormed(down, 0);
    EXPECT_FALSE(QFile::exists(Local("a.bin")));

    Events up;
    ASSERT_TRUE(client.Upload(up.Fn(), "\\docs\\up.bin", Local("up.bin")));
    ASSERT_TRUE(up.WaitEnded());
    EXPECT_EQ(up.EndCode(), CURLE_LOGIN_DENIED);
    EXPECT_FALSE(server.Exists("docs/up.bin"));

    EXPECT_FALSE(client.Delete("\\docs\\a.bin"));
    EXPECT_TRUE(server.Exists("docs/a.bin"));
    EXPECT_EQ(client.GetRemoteFileSize("\\docs\\a.bin"), 0);

    // A password cut to 31 bytes would fail as well: the whole 40 bytes get through.
    ASSERT_GT(server.Password().size(), 31);
    ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    EXPECT_EQ(client.GetRemoteFileSize("\\docs\\a.bin"), 3);
}

TEST_F(FtpClientTest, UnknownSizeDownloadsWithoutProgress) {
    FtpTestServer noSize(FtpTestServer::Options{.refuseSize = true});
    ASSERT_TRUE(noSize.Start()) << noSize.Error().toStdString();
    const QByteArray data = RandomBytes(300000, 5);
    ASSERT_TRUE(noSize.PutFile("a.bin", data));
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", noSize.User(), noSize.Password(), noSize.Port()));
    EXPECT_EQ(c.GetRemoteFileSize("a.bin"), 0);
    Events events;
    ASSERT_TRUE(c.Download(events.Fn(), "a.bin", Local("a.bin")));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), 0);
    const auto list = events.List();
    ASSERT_EQ(list.size(), 2u);  // Started(0), Ended(0): no progress without a total
    EXPECT_EQ(list[0].notify, FtpClient::NotifyStarted);
    EXPECT_EQ(list[0].value, 0);
    EXPECT_EQ(ReadLocal("a.bin"), data);
}

TEST_F(FtpClientTest, ServerKilledMidTransferIsAFailure) {
    // A slow server, so that the transfer is surely under way when it dies.
    for (const bool download : {true, false}) {
        SCOPED_TRACE(download ? "download" : "upload");
        FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 256 * 1024});
        ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
        const QByteArray data = RandomBytes(8 * 1024 * 1024, 6);
        ASSERT_TRUE(slow.PutFile("big.bin", data));
        WriteLocal("big-up.bin", data);
        WriteLocal("target.bin", "previous");
        FtpClient c;
        ASSERT_TRUE(c.SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
        Events events;
        ASSERT_TRUE(download ? c.Download(events.Fn(), "big.bin", Local("target.bin"))
                             : c.Upload(events.Fn(), "up.bin", Local("big-up.bin")));
        ASSERT_TRUE(events.WaitProgress(64 * 1024));
        ASSERT_FALSE(events.Ended());
        slow.Stop();
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_NE(events.EndCode(), 0);
        ExpectWellFormed(events, data.size());
        EXPECT_LT(events.MaxProgress(), data.size());
        EXPECT_EQ(ReadLocal("target.bin"), "previous");
        EXPECT_EQ(LocalFiles(), (QStringList{"big-up.bin", "target.bin"}));
    }
}

TEST_F(FtpClientTest, AbortEndsTheTransferAndABusyClientRefusesMore) {
    FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 256 * 1024});
    ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
    const QByteArray data = RandomBytes(8 * 1024 * 1024, 7);
    ASSERT_TRUE(slow.PutFile("big.bin", data));
    WriteLocal("small.bin", "x");
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
    Events events;
    ASSERT_TRUE(c.Download(events.Fn(), "big.bin", Local("big.bin")));
    ASSERT_TRUE(events.WaitProgress(1));
    EXPECT_TRUE(c.IsBusy());
    Events refused;
    EXPECT_FALSE(c.Download(refused.Fn(), "big.bin", Local("other.bin")));
    EXPECT_FALSE(c.Upload(refused.Fn(), "small.bin", Local("small.bin")));
    EXPECT_FALSE(c.Delete("big.bin"));
    EXPECT_TRUE(refused.List().empty());

    EXPECT_EQ(c.Abort(), 1);
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_EQ(events.EndCode(), CURLE_ABORTED_BY_CALLBACK);
    ExpectWellFormed(events, data.size());
    EXPECT_FALSE(QFile::exists(Local("big.bin")));
    EXPECT_EQ(LocalFiles(), QStringList{"small.bin"});

    // Idle again: the next transfer runs.
    Events next;
    ASSERT_TRUE(WaitUntil([&] { return !c.IsBusy(); }));
    ASSERT_TRUE(c.Upload(next.Fn(), "small.bin", Local("small.bin")));
    ASSERT_TRUE(next.WaitEnded());
    EXPECT_EQ(next.EndCode(), 0);
    EXPECT_EQ(slow.ReadFile("small.bin"), "x");
}

TEST_F(FtpClientTest, DestroyingTheClientMidTransferWaitsForItsWorker) {
    FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 256 * 1024});
    ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
    WriteLocal("big.bin", RandomBytes(8 * 1024 * 1024, 8));
    auto events = std::make_shared<Events>();
    auto c = std::make_unique<FtpClient>();
    ASSERT_TRUE(c->SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
    ASSERT_TRUE(c->Upload(events->Fn(), "big.bin", Local("big.bin")));
    ASSERT_TRUE(events->WaitProgress(1));
    c.reset();
    // The worker finished inside the destructor: the end was the last thing it reported.
    ASSERT_TRUE(events->Ended());
    EXPECT_EQ(events->EndCode(), CURLE_ABORTED_BY_CALLBACK);
    ExpectWellFormed(*events, 8 * 1024 * 1024);
}

TEST_F(FtpClientTest, AnUploadTheServerBreaksOffLeavesNothingUnderItsName) {
    FtpTestServer breaking(FtpTestServer::Options{.stopUploadsAfterBytes = 256 * 1024});
    ASSERT_TRUE(breaking.Start()) << breaking.Error().toStdString();
    ASSERT_TRUE(breaking.MakeFolder("photos"));
    ASSERT_TRUE(breaking.PutFile("photos/other.jpg", "another record's photo"));
    const QByteArray data = RandomBytes(4 * 1024 * 1024, 21);
    WriteLocal("photo.jpg", data);
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", breaking.User(), breaking.Password(), breaking.Port()));
    Events events;
    ASSERT_TRUE(c.Upload(events.Fn(), "\\photos\\" + kGbkName, Local("photo.jpg")));
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_NE(events.EndCode(), CURLE_OK);
    EXPECT_LT(events.MaxProgress(), data.size());
    const QByteArray log = breaking.ProtocolLog();
    ASSERT_TRUE(log.contains("-> 426")) << "the server broke the upload off";
    EXPECT_FALSE(log.contains(kGbkName)) << "the record's name was never written, nor deleted";
    EXPECT_EQ(log.count("<- DELE .tarnwick-"), 1);
    EXPECT_EQ(breaking.List("photos"), QList<QByteArray>{"other.jpg"}) << "the part is gone, nothing else";
    EXPECT_EQ(breaking.ReadFile("photos/other.jpg"), "another record's photo");
    EXPECT_EQ(ReadLocal("photo.jpg"), data);
}

TEST_F(FtpClientTest, AnAbortedUploadLeavesNothingUnderItsName) {
    FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024});
    ASSERT_TRUE(held.Start()) << held.Error().toStdString();
    WriteLocal("contract.pdf", RandomBytes(8 * 1024 * 1024, 22));
    for (const bool destroyed : {false, true}) {
        SCOPED_TRACE(destroyed ? "the client destroyed" : "aborted");
        auto events = std::make_shared<Events>();
        auto aborting = std::make_unique<FtpClient>();
        ASSERT_TRUE(aborting->SetServer("127.0.0.1", held.User(), held.Password(), held.Port()));
        ASSERT_TRUE(aborting->Upload(events->Fn(), "contract.pdf", Local("contract.pdf")));
        ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld(); }, 30000));
        EXPECT_FALSE(held.Exists("contract.pdf")) << "the part goes under a name of its own";
        ASSERT_EQ(PartsIn(held).size(), 1);
        if (destroyed) {
            aborting.reset();
            ASSERT_TRUE(events->Ended()) << "the worker removed the part before the client went";
        } else {
            EXPECT_EQ(aborting->Abort(), 1);
            ASSERT_TRUE(events->WaitEnded());
        }
        EXPECT_EQ(events->EndCode(), CURLE_ABORTED_BY_CALLBACK);
        EXPECT_FALSE(held.Exists("contract.pdf"));
        EXPECT_TRUE(PartsIn(held).isEmpty()) << "the part is gone";
        ASSERT_TRUE(held.ReleaseUploads());
        ASSERT_TRUE(WaitUntil([&] { return !held.UploadHeld(); }, 30000));
    }
}

TEST_F(FtpClientTest, AnUploadTheServerRefusesDeletesNothing) {
    // A rename onto a folder is refused, and so is deleting it: the name holds what it held, and
    // only the upload's own part goes. A folder that is not there stops the upload before STOR.
    ASSERT_TRUE(server.MakeFolder("docs/taken"));
    ASSERT_TRUE(server.PutFile("docs/taken/kept.txt", "kept"));
    WriteLocal("up.bin", "upload");
    for (const QByteArray& remote : {QByteArray("\\docs\\taken"), QByteArray("\\missing\\up.bin")}) {
        SCOPED_TRACE(remote.toStdString());
        Events events;
        ASSERT_TRUE(client.Upload(events.Fn(), remote, Local("up.bin")));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_NE(events.EndCode(), CURLE_OK);
        ASSERT_TRUE(WaitUntil([&] { return !client.IsBusy(); }));
    }
    const QByteArray log = server.ProtocolLog();
    EXPECT_TRUE(log.contains("<- RNTO taken"));
    EXPECT_FALSE(log.contains("STOR taken"));
    EXPECT_EQ(PartDeletions(log), 1) << "only the part of the first, none for the second";
    EXPECT_EQ(server.ReadFile("docs/taken/kept.txt"), "kept");
    EXPECT_EQ(server.List("docs"), QList<QByteArray>{"taken"});
    EXPECT_TRUE(server.List().contains("docs") && !server.List().contains("up.bin"));
}

TEST_F(FtpClientTest, LocalNamesAreTheClerksOwn) {
    // Only the remote name goes on the wire; the local one may hold what a file name can.
    const QString names[] = {QStringLiteral("photo\n.jpg"), QStringLiteral("line\r\nbreak.jpg"),
                             QStringLiteral("tab\t\x01.jpg"), QStringLiteral("照片 2024.jpg")};
    int number = 0;
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray data = RandomBytes(100 * 1024, quint32(30 + number));
        WriteLocal(name, data);
        const QByteArray remote = "up" + QByteArray::number(++number) + ".jpg";
        Events events;
        ASSERT_TRUE(client.Upload(events.Fn(), "\\docs\\" + remote, Local(name)));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), CURLE_OK);
        EXPECT_TRUE(server.ReadFile("docs/" + remote) == data);
        ASSERT_TRUE(WaitUntil([&] { return !client.IsBusy(); }));
    }
}

namespace {

using Rename = FtpTestServer::Options::Rename;

// The size of the part an upload left on the server, -1 when there is none.
qint64 PartSize(const FtpTestServer& server, const QByteArray& folder) {
    const QList<QByteArray> parts = PartsIn(server, folder);
    if (parts.isEmpty()) return -1;
    return QFileInfo(QFile::decodeName(server.HostPath(folder + '/' + parts.front()))).size();
}

// The normal waits again when a test that shortened them ends.
struct ShortServerWaits {
    explicit ShortServerWaits(int seconds) { FtpClient::SetServerWaitOverride(seconds); }
    ~ShortServerWaits() { FtpClient::SetServerWaitOverride(0); }
};

}  // namespace

TEST_F(FtpClientTest, AnUploadTakesTheRemoteNameOnlyOnceComplete) {
    // While the upload goes, the name holds the earlier file, whole; afterwards the new one. A
    // server that renames nothing onto a file (as Windows' do) has the earlier one moved aside
    // only once the new one is complete beside it, and deleted once the new one holds the name.
    for (const Rename rename : {Rename::Anything, Rename::OntoNothing}) {
        SCOPED_TRACE(rename == Rename::Anything ? "renames onto a file" : "renames onto nothing");
        FtpTestServer held(FtpTestServer::Options{.holdUploadsAfterBytes = 64 * 1024, .rename = rename});
        ASSERT_TRUE(held.Start()) << held.Error().toStdString();
        ASSERT_TRUE(held.MakeFolder("contracts"));
        const QByteArray earlier = RandomBytes(300 * 1024, 60);
        ASSERT_TRUE(held.PutFile("contracts/" + kGbkName, earlier));
        const QByteArray data = RandomBytes(8 * 1024 * 1024, 61);
        WriteLocal("contract.pdf", data);
        FtpClient c;
        ASSERT_TRUE(c.SetServer("127.0.0.1", held.User(), held.Password(), held.Port()));
        Events events;
        ASSERT_TRUE(c.Upload(events.Fn(), "\\contracts\\" + kGbkName, Local("contract.pdf")));
        ASSERT_TRUE(WaitUntil([&] { return held.UploadHeld(); }, 30000));
        EXPECT_TRUE(held.ReadFile("contracts/" + kGbkName) == earlier) << "the earlier file, whole, while the new one goes";
        EXPECT_EQ(PartsIn(held, "contracts").size(), 1);
        ASSERT_TRUE(held.ReleaseUploads());
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), CURLE_OK);
        ExpectWellFormed(events, data.size());
        EXPECT_TRUE(held.ReadFile("contracts/" + kGbkName) == data);
        EXPECT_EQ(held.List("contracts"), QList<QByteArray>{kGbkName}) << "nothing beside it";
        const QByteArray log = held.ProtocolLog();
        EXPECT_FALSE(log.contains("STOR " + kGbkName));
        EXPECT_TRUE(log.contains("<- RNTO " + kGbkName));
        if (rename == Rename::OntoNothing) {
            EXPECT_TRUE(log.contains("-> 550 Cannot create a file when that file already exists."));
            // Moved aside under a name of the upload's own, and deleted once the new one holds the name.
            EXPECT_FALSE(log.contains("<- DELE " + kGbkName));
            EXPECT_EQ(log.count("<- RNFR " + kGbkName), 1);
            EXPECT_EQ(log.count("<- DELE .tarnwick-"), 1);
            EXPECT_GT(log.indexOf("<- DELE .tarnwick-"), log.lastIndexOf("<- RNTO " + kGbkName));
        } else {
            EXPECT_FALSE(log.contains("DELE"));
        }
        ASSERT_TRUE(WaitUntil([&] { return !held.UploadHeld(); }, 30000));
    }
}

TEST_F(FtpClientTest, AServerKilledMidUploadLeavesTheEarlierFileWhole) {
    FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 1000 * 1000});
    ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
    ASSERT_TRUE(slow.MakeFolder("contracts"));
    const QByteArray earlier = RandomBytes(300 * 1024, 62);
    ASSERT_TRUE(slow.PutFile("contracts/c.pdf", earlier));
    const QByteArray data = RandomBytes(3 * 1024 * 1024, 63);
    WriteLocal("contract.pdf", data);
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
    Events events;
    ASSERT_TRUE(c.Upload(events.Fn(), "\\contracts\\c.pdf", Local("contract.pdf")));
    ASSERT_TRUE(WaitUntil([&] { return PartSize(slow, "contracts") >= 1024 * 1024 || events.Ended(); }, 30000));
    ASSERT_FALSE(events.Ended());
    slow.Stop();
    ASSERT_TRUE(events.WaitEnded());
    EXPECT_NE(events.EndCode(), CURLE_OK);

    // After its restart: the earlier file whole, the part only under its own name.
    ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
    EXPECT_TRUE(slow.ReadFile("contracts/c.pdf") == earlier);
    const QList<QByteArray> parts = PartsIn(slow, "contracts");
    ASSERT_EQ(parts.size(), 1) << "what the dead server kept";
    EXPECT_GE(PartSize(slow, "contracts"), 1024 * 1024);
    EXPECT_LT(PartSize(slow, "contracts"), data.size());

    // The clerk tries again: the new file replaces the earlier one whole.
    ASSERT_TRUE(c.SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
    Events again;
    ASSERT_TRUE(c.Upload(again.Fn(), "\\contracts\\c.pdf", Local("contract.pdf")));
    ASSERT_TRUE(again.WaitEnded(60000));
    EXPECT_EQ(again.EndCode(), CURLE_OK);
    EXPECT_TRUE(slow.ReadFile("contracts/c.pdf") == data);
    EXPECT_EQ(PartsIn(slow, "contracts"), parts);
}

TEST_F(FtpClientTest, AServerFrozenMidUploadLeavesTheEarlierFileWholeAndAnAbortEndsAtOnce) {
    // Frozen (SIGSTOP): it holds every connection open and answers nothing. Aborted, the upload
    // ends within the short bound of its clean-up; left to itself, it fails once the stall wait
    // (shortened here from its minute) runs out.
    const ShortServerWaits waits(2);
    for (const bool abort : {true, false}) {
        SCOPED_TRACE(abort ? "aborted" : "left to fail");
        FtpTestServer slow(FtpTestServer::Options{.maxRateBytesPerSecond = 1000 * 1000});
        ASSERT_TRUE(slow.Start()) << slow.Error().toStdString();
        ASSERT_TRUE(slow.MakeFolder("contracts"));
        const QByteArray earlier = RandomBytes(300 * 1024, 64);
        ASSERT_TRUE(slow.PutFile("contracts/c.pdf", earlier));
        WriteLocal("contract.pdf", RandomBytes(8 * 1024 * 1024, 65));
        FtpClient c;
        ASSERT_TRUE(c.SetServer("127.0.0.1", slow.User(), slow.Password(), slow.Port()));
        Events events;
        ASSERT_TRUE(c.Upload(events.Fn(), "\\contracts\\c.pdf", Local("contract.pdf")));
        ASSERT_TRUE(WaitUntil([&] { return PartSize(slow, "contracts") >= 1024 * 1024 || events.Ended(); }, 30000));
        ASSERT_FALSE(events.Ended());
        ASSERT_TRUE(slow.Freeze());
        QElapsedTimer waited;
        waited.start();
        if (abort) EXPECT_EQ(c.Abort(), 1);
        ASSERT_TRUE(events.WaitEnded(60000));
        if (abort) {
            EXPECT_EQ(events.EndCode(), CURLE_ABORTED_BY_CALLBACK);
            EXPECT_LT(waited.elapsed(), 8000) << "the clerk waits only for the short clean-up";
        } else {
            EXPECT_EQ(events.EndCode(), CURLE_OPERATION_TIMEDOUT);
        }
        EXPECT_TRUE(slow.ReadFile("contracts/c.pdf") == earlier);

        // Running again, it finds the client gone: the earlier file stays, the part under its own name.
        slow.Thaw();
        EXPECT_EQ(c.GetRemoteFileSize("\\contracts\\c.pdf"), earlier.size());
        EXPECT_TRUE(slow.ReadFile("contracts/c.pdf") == earlier);
        const QList<QByteArray> names = slow.List("contracts");
        EXPECT_TRUE(names.contains("c.pdf"));
        for (const QByteArray& name : names) EXPECT_TRUE(name == "c.pdf" || IsPartName(name)) << name.toStdString();
    }
}

// An account that may store but not rename (RNTO refused for want of the right), or a server that
// renames nothing at all: the file goes again, straight under the record's name, as the server's
// own clients store it; nothing of the upload's own stays beside it.
TEST_F(FtpClientTest, AServerThatMayStoreButNotRenameTakesTheUploadUnderTheName) {
    for (const Rename rename : {Rename::Forbidden, Rename::None}) {
        SCOPED_TRACE(rename == Rename::Forbidden ? "rename forbidden" : "no rename");
        FtpTestServer server(FtpTestServer::Options{.rename = rename});
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        ASSERT_TRUE(server.MakeFolder("contracts"));
        ASSERT_TRUE(server.PutFile("contracts/" + kGbkName, "the earlier contract"));
        FtpClient c;
        ASSERT_TRUE(c.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
        for (const QByteArray& remote : {kGbkName, QByteArray("new.pdf")}) {
            SCOPED_TRACE(remote.toStdString());
            const QByteArray data = RandomBytes(200 * 1024, remote.size());
            WriteLocal("contract.pdf", data);
            Events events;
            ASSERT_TRUE(c.Upload(events.Fn(), "\\contracts\\" + remote, Local("contract.pdf")));
            ASSERT_TRUE(events.WaitEnded());
            EXPECT_EQ(events.EndCode(), CURLE_OK);
            EXPECT_TRUE(server.ReadFile("contracts/" + remote) == data);
            EXPECT_TRUE(server.ProtocolLog().contains("<- STOR " + remote));
            ASSERT_TRUE(WaitUntil([&] { return !c.IsBusy(); }));
        }
        EXPECT_EQ(server.List("contracts"), (QList<QByteArray>{"new.pdf", kGbkName})) << "no part beside them";
    }
}

namespace {

using Fault = FtpTestServer::Fault;
using Kind = FtpTestServer::Fault::Kind;

using UploadStep = testutil::FtpUploadStep;
using testutil::kFtpUploadSteps;

// The earlier file, aside under a name of the upload's own that names the record.
bool EarlierAside(const FtpTestServer& server, const QByteArray& folder, const QByteArray& name,
                  const QByteArray& earlier) {
    for (const QByteArray& n : server.List(folder))
        if (n.startsWith(".tarnwick-") && n.endsWith("-" + name.toHex() + ".old") &&
            server.ReadFile(folder + '/' + n) == earlier)
            return true;
    return false;
}

// One upload replacing an earlier file, the server meeting `fault` at `step`: what the clerk is told
// is what the name holds, and the name holds the earlier file or the new one, whole. A server that
// froze goes on after a while (the client still trying to put things back); one that died is
// started again, and the earlier file is then under its name or aside under a name that names it.
void UploadAgainstFault(const UploadStep& step, Fault fault, const QString& localFile, const QByteArray& data) {
    SCOPED_TRACE(step.what);
    FtpTestServer server(FtpTestServer::Options{.rename = step.rename});
    ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    ASSERT_TRUE(server.MakeFolder("contracts"));
    const QByteArray earlier = RandomBytes(100 * 1024, 70);
    ASSERT_TRUE(server.PutFile("contracts/c.pdf", earlier));
    fault.verb = step.verb;
    fault.nth = step.nth;
    ASSERT_TRUE(server.SetFault(fault));
    FtpClient c;
    ASSERT_TRUE(c.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
    Events events;
    ASSERT_TRUE(c.Upload(events.Fn(), "\\contracts\\c.pdf", localFile));
    if (fault.kind == Kind::Freeze) {
        ASSERT_TRUE(WaitUntil([&] { return server.FrozenByFault() || events.Ended(); }, 30000));
        EXPECT_FALSE(events.Ended()) << "the server never froze";
        // Frozen a while: the client has given up on its session and tries to put things back.
        WaitUntil([&] { return events.Ended(); }, 3000);
        server.Thaw();
    }
    ASSERT_TRUE(events.WaitEnded(60000));
    const bool told = events.EndCode() == CURLE_OK;
    const bool died = server.DiedByFault();
    EXPECT_EQ(died, fault.kind == Kind::Die);
    ASSERT_TRUE(server.SetFault({}));
    if (died) {
        server.Stop();
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
    }
    if (fault.kind == Kind::Refuse || fault.kind == Kind::Stall) {
        EXPECT_TRUE(server.ProtocolLog().contains(fault.kind == Kind::Refuse ? "-> 550 Refused." : "-> (held) "));
    }
    if (told) {
        EXPECT_TRUE(server.ReadFile("contracts/c.pdf") == data) << "told it succeeded";
    } else if (died && !server.Exists("contracts/c.pdf")) {
        EXPECT_TRUE(EarlierAside(server, "contracts", "c.pdf", earlier)) << "the earlier file is lost";
    } else {
        EXPECT_TRUE(server.ReadFile("contracts/c.pdf") == earlier) << "told it failed";
    }
    for (const QByteArray& name : server.List("contracts"))
        EXPECT_TRUE(name == "c.pdf" || name.startsWith(".tarnwick-")) << name.toStdString();
    if (fault.kind == Kind::Refuse || fault.kind == Kind::Stall) {
        // A server that answers keeps nothing of ours beside the name, but an earlier file whose
        // delete went unanswered.
        for (const QByteArray& name : server.List("contracts"))
            EXPECT_TRUE(name == "c.pdf" || (name.endsWith(".old") && told)) << name.toStdString();
    }
}

// Every step of an upload against `fault`, the file made of `seed`'s bytes, with the client's
// waits shortened.
void EveryStepAgainst(const Fault& fault, const QString& localFile, quint32 seed) {
    const ShortServerWaits waits(2);
    const QByteArray data = RandomBytes(200 * 1024, seed);
    QFile f(localFile);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(data), data.size());
    f.close();
    for (const UploadStep& step : kFtpUploadSteps) UploadAgainstFault(step, fault, localFile, data);
}

}  // namespace

// Refused at any step: the upload succeeds where the name can still be written, else fails with
// the earlier file under the name.
TEST_F(FtpClientTest, EveryStepOfAnUploadRefused) {
    EveryStepAgainst({.kind = Kind::Refuse}, Local("contract.pdf"), 71);
}

// The answer held back longer than the client waits for it, then given; or never given.
TEST_F(FtpClientTest, EveryStepOfAnUploadStalled) {
    for (const int seconds : {5, 0}) {
        SCOPED_TRACE(seconds ? "answer held 5 s" : "answer held for good");
        EveryStepAgainst({.kind = Kind::Stall, .seconds = seconds}, Local("contract.pdf"), 72);
    }
}

TEST_F(FtpClientTest, EveryStepOfAnUploadFrozen) {
    EveryStepAgainst({.kind = Kind::Freeze}, Local("contract.pdf"), 73);
}

TEST_F(FtpClientTest, EveryStepOfAnUploadTheServerDiesAt) {
    EveryStepAgainst({.kind = Kind::Die}, Local("contract.pdf"), 74);
}

// What a killed client (or a dead server) left in a folder past its age goes at the next upload
// there: an earlier file whose record name is empty goes back under it, one whose name holds a
// file and an old part are deleted. Young ones (an upload of another clerk's on its way), names
// that only look like ours and the folder's other files stay. So on both kinds of server: one
// that lists every name and takes "-a" for a name, and one that lists the names beginning with a
// dot only when "-a" asks for them (vsftpd's way).
TEST_F(FtpClientTest, TheNextUploadToAFolderPutsBackOrRemovesWhatAKilledClientLeft) {
    for (const bool dotNamesOnAsk : {false, true}) {
        SCOPED_TRACE(dotNamesOnAsk ? "dot names listed on -a" : "every name listed");
        FtpTestServer server(FtpTestServer::Options{.dotNamesOnAsk = dotNamesOnAsk});
        ASSERT_TRUE(server.Start()) << server.Error().toStdString();
        FtpClient client;
        ASSERT_TRUE(client.SetServer("127.0.0.1", server.User(), server.Password(), server.Port()));
        ASSERT_TRUE(server.MakeFolder("contracts"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        const auto own = [](qint64 time, const QByteArray& rest) {
            return ".tarnwick-" + QByteArray::number(time, 36) + "-k3x9" + rest;
        };
        const auto aside = [](const QByteArray& name) { return '-' + name.toHex() + ".old"; };
        const qint64 old = now - 2 * 24 * 3600, young = now - 30;
        const QMap<QByteArray, QByteArray> left = {
            {own(old, aside("a.pdf")), "a, earlier"},
            {own(old, aside(kGbkName)), "gbk, earlier"},
            {own(old, aside("b.pdf")), "b, earlier"},
            {own(old, ".part"), "a part"},
            {own(young, ".part"), "a part on its way"},
            {own(young, aside("d.pdf")), "d, aside a moment"},
            {".tarnwick-notours.part", "not ours"},
            {"b.pdf", "b, now"},
            {"keep.txt", "the folder's own"},
        };
        for (auto it = left.begin(); it != left.end(); ++it) ASSERT_TRUE(server.PutFile("contracts/" + it.key(), it.value()));
        const QByteArray data = RandomBytes(100 * 1024, 75);
        WriteLocal("contract.pdf", data);
        Events events;
        ASSERT_TRUE(client.Upload(events.Fn(), "\\contracts\\c.pdf", Local("contract.pdf")));
        ASSERT_TRUE(events.WaitEnded());
        EXPECT_EQ(events.EndCode(), CURLE_OK);
        EXPECT_TRUE(server.ReadFile("contracts/c.pdf") == data);
        EXPECT_EQ(server.ReadFile("contracts/a.pdf"), "a, earlier");
        EXPECT_EQ(server.ReadFile("contracts/" + kGbkName), "gbk, earlier");
        EXPECT_EQ(server.ReadFile("contracts/b.pdf"), "b, now");
        QList<QByteArray> expected = {"a.pdf", "b.pdf", "c.pdf", "keep.txt", kGbkName, own(young, ".part"),
                                      own(young, aside("d.pdf")), ".tarnwick-notours.part"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(server.List("contracts"), expected);
    }
}
