/*
 * Runs the launcher's fetches to a buffer and to a file against real servers on loopback ports,
 * and checks the address helpers beside them. A fetch returns 1 for success and 0 for failure, so
 * the tests look mainly at what is left behind: the guard bytes of the buffer, or the content,
 * mode and neighbours of the target file. A failed buffer fetch may keep the part that arrived,
 * while a failed file fetch must leave the folder as it was. The HTTPS tests are skipped when the
 * openssl server can't be started.
 */
#include "HttpFetch.h"
#include "LauncherTestUtil.h"
#include "LocalHttpServer.h"
#include "TestUtil.h"
#include "TlsTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

using launchertest::FileMode;
using launchertest::FreshFileMode;
using launchertest::ReadAll;
using launchertest::WriteFile;

namespace {

// Gives text in which a lost, repeated or shifted block shows up in a comparison. Steps of 7 go
// through all 26 letters before repeating, and i / 26 moves each row on by one: index 0 gives 'a',
// index 1 'h', and index 26 gives (182 + 1) % 26 = 1, so 'b'. The guard byte '#' does not occur.
QByteArray Pattern(int n) {
    QByteArray b;
    b.reserve(n);
    for (int i = 0; i < n; ++i) b.append(char('a' + (i * 7 + i / 26) % 26));
    return b;
}

// A buffer with a guard byte pattern, to see exactly what the fetch wrote.
struct GuardedBuffer {
    // The 16 bytes past the limit belong to the vector, so a small overrun lands there and is seen
    // by UntouchedFrom(limit). The fetch is told only the limit.
    explicit GuardedBuffer(uint32_t limit) : bytes(limit + 16, '#'), limit(limit) {}
    QByteArray Stored(int n) const { return QByteArray(bytes.data(), n); }
    // A stored '#' would pass for an untouched byte, so test bodies must not contain one.
    bool UntouchedFrom(int from) const {
        for (size_t i = size_t(from); i < bytes.size(); ++i)
            if (bytes[i] != '#') return false;
        return true;
    }
    std::vector<char> bytes;
    uint32_t limit;
};

// googletest builds a new fixture for each test, so targets, recorded requests and files don't
// carry over from one to the next.
class HttpFetch : public ::testing::Test {
protected:
    LocalHttpServer server;
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    QByteArray Url(const QByteArray& target) const { return server.BaseUrl() + target; }
};

}  // namespace

TEST_F(HttpFetch, BufferGetsTheBodyWithTheAgentAcceptAndNoCacheHeaders) {
    server.SetBody("/update_go/update.htm", "update_version=1,0,1,1\r\n");
    GuardedBuffer buf(5000);
    uint64_t length = 0;
    EXPECT_EQ(HttpGetToBuffer(Url("/update_go/update.htm"), buf.bytes.data(), buf.limit, &length), 1);
    EXPECT_EQ(buf.Stored(24), QByteArray("update_version=1,0,1,1\r\n"));
    EXPECT_TRUE(buf.UntouchedFrom(24)) << "the buffer is neither cleared nor terminated";
    EXPECT_EQ(length, 24u);

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1);
    const auto& req = requests[0];
    EXPECT_EQ(req.method, "GET");
    EXPECT_EQ(req.target, "/update_go/update.htm");
    // The minus sign is optional because the tick is printed as a signed 32-bit number and is
    // negative for half of its range.
    EXPECT_TRUE(QRegularExpression("^Agent-?[0-9]+$").match(QString::fromLatin1(req.headers.value("user-agent"))).hasMatch())
        << req.headers.value("user-agent").constData();
    EXPECT_EQ(req.headers.value("accept"), "*/*");
    EXPECT_EQ(req.headers.value("pragma"), "no-cache");
}

TEST_F(HttpFetch, AgentNameIsTheMillisecondTickAsSigned32Bit) {
    const QByteArray first = MakeAgentName();
    ASSERT_TRUE(first.startsWith("Agent"));
    bool ok = false;
    const long long tick = first.mid(5).toLongLong(&ok);
    ASSERT_TRUE(ok) << first.constData();
    EXPECT_GE(tick, -2147483648LL);
    EXPECT_LE(tick, 2147483647LL);
    QByteArray second;
    // Two calls within one millisecond give the same name, so this polls until it changes instead
    // of comparing two calls directly.
    EXPECT_TRUE(testutil::WaitUntil([&] { return (second = MakeAgentName()) != first; }))
        << "the name moves with the tick";
}

TEST_F(HttpFetch, TwoFetchesPresentDifferentAgentNames) {
    server.SetBody("/a", "x");
    GuardedBuffer buf(10);
    ASSERT_EQ(HttpGetToBuffer(Url("/a"), buf.bytes.data(), buf.limit), 1);
    const QByteArray firstAgent = server.Requests().value(0).headers.value("user-agent");
    // Two loopback fetches can fall within the same millisecond; without this wait the names could
    // be equal by chance.
    ASSERT_TRUE(testutil::WaitUntil([&] { return MakeAgentName() != firstAgent; }));
    ASSERT_EQ(HttpGetToBuffer(Url("/a"), buf.bytes.data(), buf.limit), 1);
    EXPECT_NE(server.Requests().value(1).headers.value("user-agent"), firstAgent);
}

TEST_F(HttpFetch, EmptyBodyLeavesTheBufferAsPrepared) {
    server.SetBody("/empty", "");
    GuardedBuffer buf(5000);
    // A start value other than 0 shows that the fetch itself writes the 0.
    uint64_t length = 99;
    EXPECT_EQ(HttpGetToBuffer(Url("/empty"), buf.bytes.data(), buf.limit, &length), 1);
    EXPECT_TRUE(buf.UntouchedFrom(0));
    EXPECT_EQ(length, 0u);
}

TEST_F(HttpFetch, BodyOfExactlyTheLimitIsStoredWholeWithoutTerminator) {
    const QByteArray body = Pattern(5000);
    server.SetBody("/full", body);
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/full"), buf.bytes.data(), buf.limit), 1);
    EXPECT_EQ(buf.Stored(5000), body);
    EXPECT_TRUE(buf.UntouchedFrom(5000));
}

TEST_F(HttpFetch, LongerBodyNeverOverrunsTheLimitAndIsReadToItsEnd) {
    const QByteArray body = Pattern(23456);
    server.SetBody("/long", body);
    GuardedBuffer buf(5000);
    uint64_t length = 0;
    EXPECT_EQ(HttpGetToBuffer(Url("/long"), buf.bytes.data(), buf.limit, &length), 1);
    // The length counts the bytes received, not those stored: 23456 against a limit of 5000. The
    // call still returns 1, so a caller has to compare the length with its limit to notice a body
    // that was too long.
    EXPECT_EQ(length, 23456u) << "the caller learns the body did not fit";
    EXPECT_TRUE(buf.UntouchedFrom(5000));
    EXPECT_EQ(buf.bytes[0], body[0]) << "the first chunk always fits";

    // Chunked transfer announces no total size beforehand, so here the length can only come from
    // counting what arrives.
    LocalHttpServer::Reply chunked;
    chunked.body = body;
    chunked.chunked = true;
    server.Set("/long", chunked);
    GuardedBuffer again(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/long"), again.bytes.data(), again.limit, &length), 1);
    EXPECT_EQ(length, 23456u);
    EXPECT_TRUE(again.UntouchedFrom(5000));
}

TEST_F(HttpFetch, ErrorStatusIsAFailureAndItsPageIsNotStored) {
    // 204 is a 2xx status and must fail too, so a check for codes of 400 and above would not be
    // enough.
    for (int status : {404, 500, 403, 204}) {
        SCOPED_TRACE(status);
        server.SetBody("/err", "<html>error page</html>", status);
        GuardedBuffer buf(5000);
        EXPECT_EQ(HttpGetToBuffer(Url("/err"), buf.bytes.data(), buf.limit), 0);
        EXPECT_TRUE(buf.UntouchedFrom(0));
    }
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/nowhere"), buf.bytes.data(), buf.limit), 0) << "unknown target: 404";
    EXPECT_TRUE(buf.UntouchedFrom(0));
}

TEST_F(HttpFetch, BodyCutShortFailsAndKeepsWhatArrived) {
    LocalHttpServer::Reply cut;
    cut.body = Pattern(3000);
    cut.cutAfter = 1200;  // Content-Length says 3000
    server.Set("/cut", cut);
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/cut"), buf.bytes.data(), buf.limit), 0);
    // This differs from the file fetch, which throws a partial body away: a caller that gets 0 may
    // still find text in its buffer.
    EXPECT_EQ(buf.Stored(1200), cut.body.left(1200)) << "the text received so far stays for the message";
    EXPECT_TRUE(buf.UntouchedFrom(1200));

    LocalHttpServer::Reply chunked;
    chunked.body = Pattern(3000);
    chunked.chunked = true;
    // A chunked body ends with a chunk of size zero. Without it a closed connection means a broken
    // transfer, even though no Content-Length contradicts it.
    chunked.cutAfter = 2500;  // no closing chunk
    server.Set("/chunkcut", chunked);
    GuardedBuffer buf2(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/chunkcut"), buf2.bytes.data(), buf2.limit), 0);
}

TEST_F(HttpFetch, ChunkedBodyArrivesWhole) {
    LocalHttpServer::Reply chunked;
    chunked.body = Pattern(4321);
    chunked.chunked = true;
    server.Set("/chunked", chunked);
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/chunked"), buf.bytes.data(), buf.limit), 1);
    EXPECT_EQ(buf.Stored(4321), chunked.body);
}

TEST_F(HttpFetch, RedirectsAreFollowedOnlyToHttp) {
    server.SetBody("/real", "the list\r\n");
    server.Redirect("/moved", Url("/real"));
    // A Location may be a bare path, which has to be resolved against the address just fetched.
    server.Redirect("/moved-rel", "/real", 301);
    for (const QByteArray& target : {QByteArray("/moved"), QByteArray("/moved-rel")}) {
        SCOPED_TRACE(target.constData());
        GuardedBuffer buf(5000);
        EXPECT_EQ(HttpGetToBuffer(Url(target), buf.bytes.data(), buf.limit), 1);
        EXPECT_EQ(buf.Stored(10), QByteArray("the list\r\n")) << "the redirect's own body is not kept";
    }
    // libcurl can speak schemes other than HTTP, so redirects need a protocol limit of their own;
    // otherwise a server could point the launcher at a local file.
    for (const QByteArray& location : {QByteArray("file:///etc/hostname"), QByteArray("ftp://127.0.0.1:1/x"),
                                      QByteArray("gopher://127.0.0.1:1/x")}) {
        SCOPED_TRACE(location.constData());
        server.Redirect("/sneaky", location);
        GuardedBuffer buf(5000);
        EXPECT_EQ(HttpGetToBuffer(Url("/sneaky"), buf.bytes.data(), buf.limit), 0);
        EXPECT_TRUE(buf.UntouchedFrom(0));
    }
    // The target points to itself, so only a limit on the number of redirects lets this call
    // return.
    server.Redirect("/loop", "/loop");
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/loop"), buf.bytes.data(), buf.limit), 0) << "a redirect loop ends";
}

TEST_F(HttpFetch, OnlyHttpAndHttpsAddressesAreFetched) {
    const QString local = Path("secret.txt");
    // The file exists and is readable, so a result of 0 means that the scheme was refused and not
    // that the file was missing.
    WriteFile(local, "secret");
    for (const QByteArray& address : {"file://" + QFile::encodeName(local), QByteArray("ftp://127.0.0.1/x"),
                                     QByteArray("dict://127.0.0.1/x"), QByteArray("no scheme at all")}) {
        SCOPED_TRACE(address.constData());
        GuardedBuffer buf(5000);
        EXPECT_EQ(HttpGetToBuffer(address, buf.bytes.data(), buf.limit), 0);
        EXPECT_TRUE(buf.UntouchedFrom(0));
        // The file fetch must refuse before it leaves anything at the target path.
        EXPECT_EQ(HttpGetToFile(address, Path("out.bin")), 0);
        EXPECT_FALSE(QFile::exists(Path("out.bin")));
    }
}

TEST_F(HttpFetch, UnreachableServerFails) {
    quint16 port = server.Port();
    {
        LocalHttpServer gone;
        // The port was just in use by a server that ends with this block, so afterwards a
        // connection to it should find no listener.
        port = gone.Port();
    }
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer("http://127.0.0.1:" + QByteArray::number(port) + "/x", buf.bytes.data(), buf.limit), 0);
}

TEST(HttpFetchUrl, OnlyBytesThatCannotStandInAnAddressAreEncoded) {
    struct Case { QByteArray in, out; };
    // Existing escapes such as %41 stay as they are; encoding their percent sign would give %2541
    // and a different address. Bytes above 0x7F are encoded one by one without a change of
    // character set, so D6 D0 becomes %D6%D0. A backslash and the separators ? & # pass through.
    const Case cases[] = {
        {"http://h:8081/update_go/update.htm", "http://h:8081/update_go/update.htm"},
        {"http://h/a b.txt", "http://h/a%20b.txt"},
        {"http://h/%41%2f/x", "http://h/%41%2f/x"},
        {"http://h/\xD6\xD0\xCE\xC4.exe", "http://h/%D6%D0%CE%C4.exe"},
        {"http://h/tab\there\x7F", "http://h/tab%09here%7F"},
        {"http://h/a\\b?c=d&e#f", "http://h/a\\b?c=d&e#f"},
    };
    for (const Case& c : cases) EXPECT_EQ(EncodeUrlBytes(c.in), c.out) << c.in.constData();
}

TEST_F(HttpFetch, EncodedAddressReachesTheServer) {
    // The server matches the target as it arrives on the wire, so the reply is registered in
    // encoded form while the fetch gets the raw bytes.
    server.SetBody("/files/a%20b%D6%D0.txt", "ok");
    GuardedBuffer buf(10);
    EXPECT_EQ(HttpGetToBuffer(Url("/files/a b\xD6\xD0.txt"), buf.bytes.data(), buf.limit), 1);
    EXPECT_EQ(server.Requests().value(0).target, "/files/a%20b%D6%D0.txt");
}

TEST_F(HttpFetch, EnvironmentProxyStandsInForTheSystemSettings) {
    LocalHttpServer proxy;
    // A client sends a proxy the absolute address in its request line, so the whole address is the
    // proxy's lookup key and not just the path.
    const QByteArray target = Url("/via/proxy.htm");
    proxy.SetBody(target, "through the proxy");
    launchertest::ScopedEnv httpProxy("http_proxy", proxy.BaseUrl());
    launchertest::ScopedEnv noProxy("no_proxy", QByteArray());
    launchertest::ScopedEnv noProxyUpper("NO_PROXY", QByteArray());
    GuardedBuffer buf(100);
    EXPECT_EQ(HttpGetToBuffer(target, buf.bytes.data(), buf.limit), 1);
    EXPECT_EQ(buf.Stored(17), QByteArray("through the proxy"));
    ASSERT_EQ(proxy.Requests().size(), 1);
    EXPECT_EQ(proxy.Requests()[0].target, target) << "the proxy got the absolute address";
    EXPECT_EQ(server.Requests().size(), 0);
}


TEST_F(HttpFetch, HttpsChecksTheCertificate) {
    QTemporaryDir tlsDir;
    TlsTestServer tls(tlsDir.path());
    QString why;
    if (!tls.Start(&why)) GTEST_SKIP() << why.toStdString();
    tls.Reply("list", "HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nlist");
    const QByteArray address = tls.Address("/list");
    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(address, buf.bytes.data(), buf.limit), 0) << "a self-signed certificate is refused";
    EXPECT_TRUE(buf.UntouchedFrom(0));
    EXPECT_EQ(HttpGetToFile(address, Path("tls.bin")), 0);
    EXPECT_FALSE(QFile::exists(Path("tls.bin")));

    // Nothing but the trust changes between the two halves, so the refusal above can only come
    // from the certificate check.
    ScopedTlsTrust trust(tls.Cert());
    EXPECT_EQ(HttpGetToBuffer(address, buf.bytes.data(), buf.limit), 1) << "the same server, its certificate trusted";
    EXPECT_EQ(buf.Stored(4), QByteArray("list"));
}

TEST(HttpFetchRedirect, AnHttpsAddressIsRedirectedOnlyToHttps) {
    struct Case { QByteArray address, protocols; };
    const Case cases[] = {
        {"https://h/update_go/update.htm", "https"},
        {"HTTPS://h/x", "https"},
        {"Https://h:8443/x", "https"},
        {"http://h/update_go/update.htm", "http,https"},
        {"HTTP://h/x", "http,https"},
        {"http://h/https://x", "http,https"},
        {"h/x", "http,https"},  // no scheme: libcurl takes http
    };
    for (const Case& c : cases) EXPECT_EQ(RedirectProtocolsFor(c.address), c.protocols) << c.address.constData();
}

TEST_F(HttpFetch, RedirectFromHttpsToHttpIsRefusedAndHttpsToHttpsFollowed) {
    QTemporaryDir tlsDir;
    TlsTestServer tls(tlsDir.path());
    QString why;
    if (!tls.Start(&why)) GTEST_SKIP() << why.toStdString();
    // Trust is set before the first fetch; otherwise the refusal of /down could come from the
    // certificate instead of the redirect.
    ScopedTlsTrust trust(tls.Cert());
    server.SetBody("/plain", "over plain http");
    tls.Reply("real", "HTTP/1.0 200 OK\r\nContent-Length: 13\r\n\r\nover https ok");
    tls.Redirect("down", Url("/plain"));
    tls.Redirect("across", tls.Address("/real"));
    tls.Redirect("relative", "/real");

    GuardedBuffer buf(5000);
    EXPECT_EQ(HttpGetToBuffer(tls.Address("/down"), buf.bytes.data(), buf.limit), 0);
    EXPECT_TRUE(buf.UntouchedFrom(0));
    EXPECT_EQ(HttpGetToFile(tls.Address("/down"), Path("down.bin")), 0);
    EXPECT_FALSE(QFile::exists(Path("down.bin")));
    // A result of 0 alone would not rule out that the plain request was sent and its answer
    // dropped; the server's own record does.
    EXPECT_EQ(server.CountFor("/plain"), 0) << "nothing went out in plain text";

    for (const QByteArray& target : {QByteArray("/across"), QByteArray("/relative")}) {
        SCOPED_TRACE(target.constData());
        GuardedBuffer ok(5000);
        EXPECT_EQ(HttpGetToBuffer(tls.Address(target), ok.bytes.data(), ok.limit), 1);
        EXPECT_EQ(ok.Stored(13), QByteArray("over https ok"));
        EXPECT_EQ(HttpGetToFile(tls.Address(target), Path("up.bin")), 1);
        EXPECT_EQ(ReadAll(Path("up.bin")), QByteArray("over https ok"));
    }

    // From http the same server may still be reached after a redirect, and http to http stays.
    server.Redirect("/up", tls.Address("/real"));
    server.Redirect("/moved", Url("/plain"));
    GuardedBuffer up(5000), moved(5000);
    EXPECT_EQ(HttpGetToBuffer(Url("/up"), up.bytes.data(), up.limit), 1);
    EXPECT_EQ(up.Stored(13), QByteArray("over https ok"));
    EXPECT_EQ(HttpGetToBuffer(Url("/moved"), moved.bytes.data(), moved.limit), 1);
    EXPECT_EQ(moved.Stored(15), QByteArray("over plain http"));
}

// ---- HttpGetToFile ----

TEST_F(HttpFetch, FileGetsTheBodyWithFreshPermissions) {
    // This is far more than libcurl hands over in one write callback, so the file is put together
    // from many pieces.
    const QByteArray body = Pattern(300000);
    server.SetBody("/f/big.bin", body);
    EXPECT_EQ(HttpGetToFile(Url("/f/big.bin"), Path("big.bin")), 1);
    EXPECT_EQ(ReadAll(Path("big.bin")), body);
    EXPECT_EQ(FileMode(Path("big.bin")), FreshFileMode(dir.path()));
    // Hidden files are listed because the partial file's name begins with a dot.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big.bin"});
}

TEST_F(HttpFetch, EmptyBodyMakesAnEmptyFile) {
    server.SetBody("/f/empty", "");
    // An empty body is a valid result and must replace the old content, not be taken for nothing
    // to do.
    WriteFile(Path("empty"), "old content");
    EXPECT_EQ(HttpGetToFile(Url("/f/empty"), Path("empty")), 1);
    EXPECT_TRUE(QFile::exists(Path("empty")));
    EXPECT_EQ(ReadAll(Path("empty")), QByteArray());
}

TEST_F(HttpFetch, ReplacedFileKeepsItsPermissionsAndExecutableAddsExecute) {
    struct Case { mode_t old; bool executable; mode_t expected; };
    // Execute is added only where read is already allowed: 0640 has the read bits 0440, shifted
    // right by two they are 0110, and together that gives 0750. In 0751 these bits are set
    // already, so the mode stays the same.
    const Case cases[] = {
        {0640, false, 0640}, {0755, false, 0755}, {0600, false, 0600},
        {0644, true, 0755}, {0600, true, 0700}, {0640, true, 0750}, {0751, true, 0751},
    };
    server.SetBody("/f/file", "new");
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.old, 8).toStdString());
        WriteFile(Path("file"), "old");
        // Sets the mode outright, since the mode of a newly made file depends on the umask.
        ASSERT_EQ(::chmod(QFile::encodeName(Path("file")).constData(), c.old), 0);
        EXPECT_EQ(HttpGetToFile(Url("/f/file"), Path("file"), c.executable), 1);
        EXPECT_EQ(ReadAll(Path("file")), QByteArray("new"));
        EXPECT_EQ(FileMode(Path("file")), c.expected);
    }
    QFile::remove(Path("file"));
    EXPECT_EQ(HttpGetToFile(Url("/f/file"), Path("file"), true), 1);
    const mode_t fresh = FreshFileMode(dir.path());
    // With a fresh mode of 0644, for example, (0644 & 0444) >> 2 is 0111 and the result is 0755.
    EXPECT_EQ(FileMode(Path("file")), fresh | ((fresh & 0444) >> 2)) << "a new executable";
}

TEST_F(HttpFetch, BrokenDownloadLeavesTheOldFileAndNoPartialFile) {
    LocalHttpServer::Reply cut;
    cut.body = Pattern(40000);
    cut.cutAfter = 15000;
    LocalHttpServer::Reply lying;  // says more than it sends, then closes
    lying.body = Pattern(1000);
    lying.declaredLength = 2000;
    LocalHttpServer::Reply chunkCut;
    chunkCut.body = Pattern(9000);
    chunkCut.chunked = true;
    chunkCut.cutAfter = 4000;
    LocalHttpServer::Reply notFound;
    notFound.status = 404;
    notFound.body = "<html>404</html>";
    LocalHttpServer::Reply serverError;
    serverError.status = 500;
    serverError.body = "<html>500</html>";
    const std::pair<const char*, LocalHttpServer::Reply> cases[] = {
        {"cut", cut}, {"lying", lying}, {"chunkcut", chunkCut}, {"404", notFound}, {"500", serverError}};
    // Each broken reply runs twice, first over an existing file and then with none, because a
    // failure must neither change the old file nor create a new one.
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        server.Set("/f/x", reply);
        WriteFile(Path("target.exe"), "old file");
        ::chmod(QFile::encodeName(Path("target.exe")).constData(), 0751);
        EXPECT_EQ(HttpGetToFile(Url("/f/x"), Path("target.exe"), true), 0);
        EXPECT_EQ(ReadAll(Path("target.exe")), QByteArray("old file"));
        // The call asked for an executable, but a failed download must not touch the mode either.
        EXPECT_EQ(FileMode(Path("target.exe")), mode_t(0751));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"target.exe"});

        QFile::remove(Path("target.exe"));
        EXPECT_EQ(HttpGetToFile(Url("/f/x"), Path("target.exe")), 0);
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "nothing new behind";
    }
}

TEST_F(HttpFetch, FileBeingDownloadedIsTheUsersAloneAndGetsItsModeAtTheEnd) {
    LocalHttpServer::Reply slow;
    slow.body = Pattern(20000);
    slow.pauseAfter = 12000;
    server.Set("/f/slow.bin", slow);
    // A new file should end up with 0666 less the umask: 027 gives 0640, and 022 with execute
    // added gives 0755. A replaced file keeps its own mode whatever the umask, as 0755 does under
    // 077.
    struct Case { mode_t umask; mode_t old; bool executable; mode_t expected; };  // old 0: no file yet
    const Case cases[] = {
        {022, 0, false, 0644}, {027, 0, false, 0640}, {002, 0, false, 0664}, {077, 0, false, 0600},
        {022, 0, true, 0755}, {022, 0640, false, 0640}, {077, 0755, false, 0755}, {022, 0644, true, 0755},
    };
    // The umask belongs to the whole process, so the old one is kept and put back after the loop
    // for the tests that follow.
    const mode_t savedMask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("umask %1, old %2").arg(c.umask, 3, 8, QChar('0')).arg(c.old, 3, 8, QChar('0')).toStdString());
        QFile::remove(Path("slow.bin"));
        if (c.old) {
            WriteFile(Path("slow.bin"), "old");
            ASSERT_EQ(::chmod(QFile::encodeName(Path("slow.bin")).constData(), c.old), 0);
        }
        ::umask(c.umask);
        int result = -1;
        // The fetch blocks until the body is complete, so it needs a thread of its own while this
        // one looks at the half-written file. The umask has to be set before the thread starts,
        // because both share it.
        std::thread fetch([&] { result = HttpGetToFile(Url("/f/slow.bin"), Path("slow.bin"), c.executable); });
        QString partial;
        const bool paused = testutil::WaitUntil([&] {
            const QStringList parts = QDir(dir.path()).entryList({".slow.bin.part-*"}, QDir::Files | QDir::Hidden);
            partial = parts.isEmpty() ? QString() : Path(parts.first());
            // The server reporting a pause only means that the bytes were sent; the size check
            // waits until the fetch has also written all 12000 of them.
            return server.BodyPaused() && !partial.isEmpty() && QFileInfo(partial).size() == 12000;
        }, 20000);
        // This must not be an ASSERT: returning from the test with the thread still joinable would
        // end the whole process through std::terminate.
        EXPECT_TRUE(paused) << "the download is under way";
        if (paused) EXPECT_EQ(FileMode(partial), mode_t(0600)) << "the half-written file is readable by others";
        // Called even when the pause was not seen, so that a reply still waiting can finish and
        // join() can return.
        server.ResumeBody();
        fetch.join();
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadAll(Path("slow.bin")), slow.body);
        EXPECT_EQ(FileMode(Path("slow.bin")), c.expected);
    }
    ::umask(savedMask);
}

TEST_F(HttpFetch, MissingFolderFailsWithoutTouchingAnything) {
    server.SetBody("/f/x", "body");
    EXPECT_EQ(HttpGetToFile(Url("/f/x"), Path("no/such/folder/x")), 0);
    // The top folder is checked, so the fetch may not create even a part of the missing path.
    EXPECT_FALSE(QDir(Path("no")).exists());
}

TEST_F(HttpFetch, WriteErrorIsAFailedDownload) {
    server.SetBody("/f/big", Pattern(200000));
    WriteFile(Path("big"), "old");
    // The file size limit makes the write fail part-way (EFBIG) instead of raising SIGXFSZ.
    struct sigaction ignore {}, previous {};
    // The default action of SIGXFSZ ends the process, so it has to be ignored before the limit is
    // lowered.
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered; an ordinary process could not raise a lowered hard limit
    // again.
    small.rlim_cur = 50000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit covers every file the process writes, so both settings are put back before the
    // checks, which may print to a log file.
    const int result = HttpGetToFile(Url("/f/big"), Path("big"));
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadAll(Path("big")), QByteArray("old"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"big"});
}

TEST_F(HttpFetch, TargetThatIsAFolderFails) {
    server.SetBody("/f/x", "body");
    // A folder in the target's place can't be replaced by a file, so the failure comes from the
    // path and not from the server. The folder must survive, and no partial file may stay beside
    // it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    EXPECT_EQ(HttpGetToFile(Url("/f/x"), Path("sub")), 0);
    EXPECT_TRUE(QFileInfo(Path("sub")).isDir());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
}
