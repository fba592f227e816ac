#include "FtpClient.h"

#include "GbkText.h"
#include "PickedFile.h"

#include <curl/curl.h>

#include <QRandomGenerator>

#include <algorithm>
#include <dlfcn.h>
#include <initializer_list>
#include <mutex>
#include <sys/socket.h>
#include <vector>

namespace {

// The waits WinINet applied by default: a server that stops answering fails the transfer
// instead of hanging it forever.
constexpr long kConnectTimeoutS = 60;
constexpr long kResponseTimeoutS = 60;
constexpr long kStallTimeoutS = 60;
// How often the worker looks at the abort flag when nothing else wakes it.
constexpr int kPollMs = 500;
// The removal of what a failed upload left under its own name runs after an abort too, while the
// clerk waits for the transfer dialog to go: a short bound of its own, a server that froze
// included. Nothing depends on it: the record's name never held the part.
constexpr long kCleanupTimeoutMs = 2000;

// Tests shorten the waits for a server that stopped answering.
std::atomic<int> g_serverWaitOverrideS{0};
long ServerWaitS(long normal) {
    const int override = g_serverWaitOverrideS.load();
    return override > 0 ? override : normal;
}

// libcurl is opened with the first transfer, not linked: it brings some forty libraries (TLS,
// Kerberos, LDAP, ...) whose loading and start-up code would otherwise delay every start of
// the client, though most sessions never transfer a file. Its soname has been 4 since 2006.
constexpr const char* kFtpCurlSoname = "libcurl.so.4";

struct FtpCurlCalls {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_url) url = nullptr;
    decltype(&curl_url_set) url_set = nullptr;
    decltype(&curl_url_get) url_get = nullptr;
    decltype(&curl_url_cleanup) url_cleanup = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

template <typename Fn>
bool FtpCurlResolve(void* lib, const char* name, Fn* fn) {
    *fn = reinterpret_cast<Fn>(dlsym(lib, name));
    return *fn != nullptr;
}

// The calls, once libcurl is loaded and initialised; null when it cannot be (every request
// then fails as libcurl fails when it cannot start).
const FtpCurlCalls* Curl() {
    static const FtpCurlCalls* calls = [] () -> const FtpCurlCalls* {
        void* lib = dlopen(kFtpCurlSoname, RTLD_NOW | RTLD_LOCAL);
        if (!lib) return nullptr;  // kept open for the life of the process
        static FtpCurlCalls c;
        const bool ok = FtpCurlResolve(lib, "curl_global_init", &c.global_init) &&
                        FtpCurlResolve(lib, "curl_easy_init", &c.easy_init) &&
                        FtpCurlResolve(lib, "curl_easy_setopt", &c.easy_setopt) &&
                        FtpCurlResolve(lib, "curl_easy_getinfo", &c.easy_getinfo) &&
                        FtpCurlResolve(lib, "curl_easy_perform", &c.easy_perform) &&
                        FtpCurlResolve(lib, "curl_easy_cleanup", &c.easy_cleanup) &&
                        FtpCurlResolve(lib, "curl_multi_init", &c.multi_init) &&
                        FtpCurlResolve(lib, "curl_multi_add_handle", &c.multi_add_handle) &&
                        FtpCurlResolve(lib, "curl_multi_remove_handle", &c.multi_remove_handle) &&
                        FtpCurlResolve(lib, "curl_multi_perform", &c.multi_perform) &&
                        FtpCurlResolve(lib, "curl_multi_poll", &c.multi_poll) &&
                        FtpCurlResolve(lib, "curl_multi_wakeup", &c.multi_wakeup) &&
                        FtpCurlResolve(lib, "curl_multi_info_read", &c.multi_info_read) &&
                        FtpCurlResolve(lib, "curl_multi_cleanup", &c.multi_cleanup) &&
                        FtpCurlResolve(lib, "curl_url", &c.url) &&
                        FtpCurlResolve(lib, "curl_url_set", &c.url_set) &&
                        FtpCurlResolve(lib, "curl_url_get", &c.url_get) &&
                        FtpCurlResolve(lib, "curl_url_cleanup", &c.url_cleanup) &&
                        FtpCurlResolve(lib, "curl_free", &c.free) &&
                        FtpCurlResolve(lib, "curl_slist_append", &c.slist_append) &&
                        FtpCurlResolve(lib, "curl_slist_free_all", &c.slist_free_all);
        if (!ok || c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &c;
    }();
    return calls;
}

bool HasControlBreak(const QByteArray& s) {
    return s.contains('\r') || s.contains('\n') || s.contains('\0');
}

bool HasControlBreak(const QString& s) {
    return s.contains(u'\r') || s.contains(u'\n') || s.contains(QChar(0));
}

// A GBK remote path split into its names. Both '\' and '/' separate, but only outside a
// double-byte character: 0x5C is also a valid trail byte.
std::vector<QByteArray> SplitRemotePath(const QByteArray& path, bool* endsWithSeparator) {
    std::vector<QByteArray> parts;
    QByteArray current;
    *endsWithSeparator = false;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (GbkText::IsLeadByte(uint8_t(c)) && i + 1 < path.size()) {
            current += c;
            current += path[++i];
            *endsWithSeparator = false;
        } else if (c == '\\' || c == '/') {
            if (!current.isEmpty()) parts.push_back(current);
            current.clear();
            *endsWithSeparator = true;
        } else {
            current += c;
            *endsWithSeparator = false;
        }
    }
    if (!current.isEmpty()) parts.push_back(current);
    return parts;
}

// Whether any name is "." or "..". The URL's normalisation would drop it, ".." with the name
// before it (a folder "../../contracts" went out as "contracts"): the transfer would reach
// another folder than the one named. As the file's name, a rename or delete would take it for
// the folder itself.
bool NamesDotOrDotDot(const std::vector<QByteArray>& parts) {
    return std::any_of(parts.begin(), parts.end(), [](const QByteArray& name) { return name == "." || name == ".."; });
}

// The names of a remote file path; false when it names no file (a folder), names "." or ".." in
// any part, or holds a line break or NUL.
bool ParseRemote(const QByteArray& remote, std::vector<QByteArray>* parts) {
    if (remote.isEmpty() || HasControlBreak(remote)) return false;
    bool folderOnly = false;
    *parts = SplitRemotePath(remote, &folderOnly);
    return !parts->empty() && !folderOnly && !NamesDotOrDotDot(*parts);
}

// The URL path "/folder/.../" of the folders before the file, each name percent-encoded so
// that curl hands the server the exact bytes.
QByteArray FolderUrlPath(const std::vector<QByteArray>& parts) {
    QByteArray out = "/";
    for (size_t i = 0; i + 1 < parts.size(); ++i) out += parts[i].toPercentEncoding() + '/';
    return out;
}

// "ftp://host:port" built by parts, so that nothing in the host can reach the path.
QByteArray ServerUrl(const QByteArray& host, uint16_t port, bool* ok) {
    *ok = false;
    const FtpCurlCalls* curl = Curl();
    CURLU* u = curl ? curl->url() : nullptr;
    if (!u) return {};
    QByteArray url;
    QByteArray h = host;
    if (h.contains(':') && !h.startsWith('[')) h = '[' + h + ']';  // an IPv6 address
    char* text = nullptr;
    if (curl->url_set(u, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
        curl->url_set(u, CURLUPART_HOST, h.constData(), 0) == CURLUE_OK &&
        curl->url_set(u, CURLUPART_PORT, QByteArray::number(port).constData(), 0) == CURLUE_OK &&
        curl->url_get(u, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        url = text;
        if (url.endsWith('/')) url.chop(1);
        *ok = true;
    }
    curl->free(text);
    curl->url_cleanup(u);
    return url;
}

size_t Discard(char*, size_t size, size_t count, void*) { return size * count; }

struct EasyDeleter {
    void operator()(CURL* e) const { Curl()->easy_cleanup(e); }
};
using Easy = std::unique_ptr<CURL, EasyDeleter>;

// Options every request shares: who to log in as, FTP only, passive, the WinINet waits.
Easy NewEasy(const QByteArray& user, const QByteArray& password) {
    const FtpCurlCalls* curl = Curl();
    if (!curl) return nullptr;
    Easy easy(curl->easy_init());
    if (!easy) return easy;
    CURL* e = easy.get();
    Curl()->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    Curl()->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    Curl()->easy_setopt(e, CURLOPT_USERNAME, user.constData());
    Curl()->easy_setopt(e, CURLOPT_PASSWORD, password.constData());
    Curl()->easy_setopt(e, CURLOPT_CONNECTTIMEOUT, ServerWaitS(kConnectTimeoutS));
    Curl()->easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, ServerWaitS(kResponseTimeoutS));
    Curl()->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    Curl()->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, ServerWaitS(kStallTimeoutS));
    // A size query answers with header lines; they are read through getinfo, not printed.
    Curl()->easy_setopt(e, CURLOPT_WRITEFUNCTION, Discard);
    Curl()->easy_setopt(e, CURLOPT_HEADERFUNCTION, Discard);
    return easy;
}

// Commands for after curl has changed into the folder of the request's URL (sent before that,
// they would miss the file).
class FtpCommands {
public:
    explicit FtpCommands(std::initializer_list<QByteArray> commands) {
        for (const QByteArray& c : commands) m_list = Curl()->slist_append(m_list, c.constData());
    }
    ~FtpCommands() { Curl()->slist_free_all(m_list); }
    FtpCommands(const FtpCommands&) = delete;
    FtpCommands& operator=(const FtpCommands&) = delete;
    curl_slist* List() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

// Deletes `name` in the folder `folderUrl` names ("ftp://host:port/folder/").
bool DeleteInFolder(const QByteArray& folderUrl, const QByteArray& name, const QByteArray& user,
                    const QByteArray& password) {
    Easy easy = NewEasy(user, password);
    if (!easy) return false;
    const FtpCommands commands{"DELE " + name};
    Curl()->easy_setopt(easy.get(), CURLOPT_URL, folderUrl.constData());
    Curl()->easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    Curl()->easy_setopt(easy.get(), CURLOPT_POSTQUOTE, commands.List());
    return Curl()->easy_perform(easy.get()) == CURLE_OK;
}

// A name of the upload's own in the record's folder, for it to be stored under until its last
// byte: short, so that any folder takes it, and hidden where listings hide dot-names.
QByteArray UploadPartName() {
    return ".tarnwick-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".part";
}

// A name of the upload's own for the earlier file while the new one takes its name.
QByteArray EarlierFileName() {
    return ".tarnwick-" + QByteArray::number(QRandomGenerator::system()->generate64(), 36) + ".old";
}

// Errors after which there is no session to try the transfer on.
bool EndsTheSession(int code) {
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
           code == CURLE_LOGIN_DENIED || code == CURLE_OPERATION_TIMEDOUT ||
           code == CURLE_ABORTED_BY_CALLBACK;
}

}  // namespace

// One transfer's state, shared by the worker and libcurl's callbacks.
struct FtpTransferJob {
    bool download = true;
    FtpClient::NotifyFn notify;
    QByteArray url;        // server URL + folders + file (an upload: the name of its own)
    QByteArray folderUrl;  // server URL + folders
    QByteArray remoteName; // the file's name in its folder, as the server spells it
    QByteArray partName;   // upload: the name it is stored under until complete
    QByteArray user, password;
    QString localFile;
    bool ascii = false;
    long long total = 0;
    long long reported = 0;
    PickedFile source;                      // upload only
    bool changed = false;                   // upload: the file was written to while it went
    bool storSent = false;                  // upload: the server was asked to store the file
    bool storAnswered = false;              // upload: ... and gave its first answer to that
    bool storRefused = false;               // upload: ... which was no
    QByteArray lastCommand;                 // upload: the last command sent, its verb
    int renameFromReply = 0;                // upload: the last answers to RNFR and RNTO
    int renameToReply = 0;
    bool dataConfirmed = false;             // upload: the server confirmed it holds all the data
    PickedFile::Writer* target = nullptr;   // download only, owned by RunDownload
    const std::atomic<bool>* abort = nullptr;
};

namespace {

void ReportProgress(FtpTransferJob& job, long long done) {
    if (done > job.reported) {
        job.reported = done;
        job.notify(FtpClient::NotifyProgress, done);
    }
}

int OnProgress(void* data, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    if (job.abort->load()) return 1;
    // Without a known total there is nothing to measure against: no progress is reported.
    if (job.total <= 0) return 0;
    long long done = qMin<long long>(job.download ? dlnow : ulnow, job.total);
    // What an upload has written may still sit in the sockets' buffers, seconds of it on a slow
    // line: it is complete only once the server says so.
    if (!job.download && !job.dataConfirmed) done = qMin(done, job.total - 1);
    ReportProgress(job, done);
    return 0;
}

size_t OnWrite(char* ptr, size_t size, size_t count, void* data) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    const qint64 bytes = qint64(size * count);
    if (!job.target || !job.target->Write(ptr, bytes)) return 0;  // curl fails with a write error
    return size_t(bytes);
}

// The upload reads the file it opened, never more than its size then. A file written to on the
// way ends it at once: what went is no longer the file.
size_t OnRead(char* buffer, size_t size, size_t count, void* data) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    if (!job.source.Unchanged()) {
        job.changed = true;
        return CURL_READFUNC_ABORT;
    }
    const qint64 n = job.source.ReadSome(buffer, qint64(size * count));
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

// Follows the control connection of an upload, to know whether the server may hold a part of
// ours (once STOR went out and was not refused outright, it may, and a failure removes it) and
// how it answered the rename.
int OnUploadTalk(CURL*, curl_infotype type, char* text, size_t size, void* data) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    const QByteArray line = QByteArray::fromRawData(text, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        job.lastCommand = line.left(line.indexOf(' ')).trimmed();
        if (job.lastCommand == "STOR") job.storSent = true;
        if (job.lastCommand == "RNFR") job.renameFromReply = 0;
        if (job.lastCommand == "RNTO") job.renameToReply = 0;
        return 0;
    }
    if (type != CURLINFO_HEADER_IN || line.size() < 4 || line[3] != ' ') return 0;  // not a last line
    const int code = line.left(3).toInt();
    if (job.lastCommand == "STOR" && !job.storAnswered) {
        // The first answer to STOR: 1xx starts the transfer, 4xx or 5xx refuses it and the
        // server made nothing. A later 4xx (a transfer broken off) is no refusal: the server
        // kept what came.
        job.storAnswered = true;
        job.storRefused = code >= 400;
    } else if (job.lastCommand == "STOR" && (code == 226 || code == 250)) {
        // Its last answer: the data connection closed and the server holds all the data. (A
        // new session's greeting, 220, may follow a broken-off STOR.)
        job.dataConfirmed = true;
        if (job.total > 0) ReportProgress(job, job.total);
    } else if (job.lastCommand == "RNFR") {
        job.renameFromReply = code;
    } else if (job.lastCommand == "RNTO") {
        job.renameToReply = code;
    }
    return 0;
}

}  // namespace

FtpClient::FtpClient() = default;

FtpClient::~FtpClient() { Close(); }

bool FtpClient::SetServer(const QByteArray& host, const QByteArray& user, const QByteArray& password,
                          uint16_t port) {
    if (host.isEmpty() || user.isEmpty() || password.isEmpty() || port == 0) return false;
    if (HasControlBreak(host) || HasControlBreak(user) || HasControlBreak(password)) return false;
    bool ok = false;
    ServerUrl(host, port, &ok);
    if (!ok) return false;
    m_server = {host, user, password, port};
    return true;
}

bool FtpClient::Valid() const { return !m_server.host.isEmpty(); }

QByteArray FtpClient::RemotePath(const QByteArray& folder, const QByteArray& file) {
    const QByteArray f = folder.trimmed();
    if (f.isEmpty()) return file;
    return '\\' + f + '\\' + file;
}

void FtpClient::SetServerWaitOverride(int seconds) { g_serverWaitOverrideS = seconds > 0 ? seconds : 0; }

long long FtpClient::GetLocalFileSize(const QString& localFile) { return PickedFile::SizeOf(localFile); }

bool FtpClient::Download(NotifyFn notify, const QByteArray& remoteFile, const QString& localFile,
                         unsigned type) {
    if (type > TypeBinary || HasControlBreak(localFile)) return false;
    auto job = std::make_unique<FtpTransferJob>();
    job->download = true;
    job->notify = std::move(notify);
    job->localFile = localFile;
    job->ascii = type == TypeAscii;
    return Start(std::move(job), remoteFile);
}

bool FtpClient::Upload(NotifyFn notify, const QByteArray& remoteFile, const QString& localFile,
                       unsigned type) {
    // Only the remote name goes on the wire; the local one may hold whatever the clerk's files do.
    if (type > TypeBinary || localFile.isEmpty()) return false;
    auto job = std::make_unique<FtpTransferJob>();
    job->download = false;
    job->notify = std::move(notify);
    job->localFile = localFile;
    job->ascii = type == TypeAscii;
    // A local file that is missing or no regular file (a pipe, a device, a folder) fails here,
    // at once, before anything reaches the server.
    job->source = PickedFile::Open(localFile);
    if (!job->source.IsOpen()) return false;
    job->total = job->source.Size();
    return Start(std::move(job), remoteFile);
}

bool FtpClient::Start(std::unique_ptr<FtpTransferJob> job, const QByteArray& remoteFile) {
    if (!Valid() || !job->notify || job->localFile.isEmpty()) return false;
    std::vector<QByteArray> parts;
    if (!ParseRemote(remoteFile, &parts) || m_busy.load()) return false;
    if (m_worker.joinable()) m_worker.join();  // the previous transfer has ended

    bool ok = false;
    job->folderUrl = ServerUrl(m_server.host, m_server.port, &ok) + FolderUrlPath(parts);
    job->remoteName = parts.back();
    if (!job->download) job->partName = UploadPartName();
    job->url = job->folderUrl + (job->download ? parts.back() : job->partName).toPercentEncoding();
    if (!ok) return false;
    // The worker keeps its own copy: SetServer may run while it transfers.
    job->user = m_server.user;
    job->password = m_server.password;
    job->abort = &m_abort;
    m_abort = false;
    m_busy = true;
    try {
        m_worker = std::thread([this, j = std::shared_ptr<FtpTransferJob>(std::move(job))] { Run(*j); });
    } catch (...) {
        m_busy = false;
        return false;
    }
    return true;
}

int FtpClient::Abort() {
    m_abort = true;
    std::lock_guard guard(m_multiLock);
    if (m_multi) Curl()->multi_wakeup(static_cast<CURLM*>(m_multi));
    return 1;
}

void FtpClient::Close() {
    Abort();
    // From inside the callback the worker cannot wait for itself; it ends on its own.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

void FtpClient::Run(FtpTransferJob& job) {
    const FtpCurlCalls* curl = Curl();
    CURLM* multi = curl ? curl->multi_init() : nullptr;
    {
        std::lock_guard guard(m_multiLock);
        m_multi = multi;
    }
    Easy easy = NewEasy(job.user, job.password);
    int result = CURLE_FAILED_INIT;
    if (!multi || !easy) {
        job.notify(NotifyStarted, 0);
    } else {
        result = job.download ? RunDownload(job, easy.get()) : RunUpload(job, easy.get());
        // A failed upload's part goes again from under its own name (a STOR the server refused
        // made nothing), on the transfer's session where it is still open, else on a new one
        // once that one has closed, as a server taking one session per user requires.
        if (!job.download && result != CURLE_OK && job.storSent && !job.storRefused) RemovePart(job, easy.get());
    }
    easy.reset();  // closes the connection before the multi handle goes
    {
        std::lock_guard guard(m_multiLock);
        m_multi = nullptr;
    }
    if (multi) curl->multi_cleanup(multi);
    // Idle before the end is told, so that whoever hears it may start the next transfer.
    m_busy = false;
    job.notify(NotifyEnded, result);
}

// One request on the worker's multi handle, so that Abort can wake it at once; one that is not
// `abortable` runs to its end or its own time bound.
int FtpClient::Perform(void* easyHandle, bool abortable) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    CURLM* multi = static_cast<CURLM*>(m_multi);
    const FtpCurlCalls* curl = Curl();  // loaded: the worker holds a multi handle
    if (abortable && m_abort) return CURLE_ABORTED_BY_CALLBACK;
    if (curl->multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    int result = CURLE_OK;
    for (;;) {
        if (abortable && m_abort) {
            result = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        int running = 0;
        if (curl->multi_perform(multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int left = 0;
            result = CURLE_GOT_NOTHING;
            while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
            }
            break;
        }
        curl->multi_poll(multi, nullptr, 0, kPollMs, nullptr);
    }
    if (result == CURLE_OPERATION_TIMEDOUT) {
        // A session that did not answer in time is cut: closing it, curl would send QUIT and
        // wait the whole of its usual answer wait for the reply of a server that froze.
        curl_socket_t session = CURL_SOCKET_BAD;
        if (curl->easy_getinfo(easy, CURLINFO_ACTIVESOCKET, &session) == CURLE_OK && session != CURL_SOCKET_BAD)
            shutdown(session, SHUT_RDWR);
    }
    curl->multi_remove_handle(multi, easy);
    if (abortable && m_abort && result == CURLE_OK) result = CURLE_ABORTED_BY_CALLBACK;
    return result;
}

// Commands run in the upload's folder, on the upload's session while it is open.
int FtpClient::RunInFolder(FtpTransferJob& job, void* easyHandle, std::initializer_list<QByteArray> commands,
                           bool abortable) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    const FtpCommands list(commands);
    Curl()->easy_setopt(easy, CURLOPT_URL, job.folderUrl.constData());
    Curl()->easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    Curl()->easy_setopt(easy, CURLOPT_POSTQUOTE, list.List());
    const int result = Perform(easy, abortable);
    Curl()->easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
    return result;
}

int FtpClient::RunDownload(FtpTransferJob& job, void* easyHandle) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    Curl()->easy_setopt(easy, CURLOPT_URL, job.url.constData());

    // The size first, on the same connection the download then uses.
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    const int probe = Perform(easy);
    curl_off_t size = -1;
    if (probe == CURLE_OK) Curl()->easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    job.total = size > 0 ? size : 0;
    job.notify(NotifyStarted, job.total);
    if (EndsTheSession(probe)) return probe;

    PickedFile::Writer target;
    if (!target.Create(job.localFile)) return CURLE_WRITE_ERROR;
    job.target = &target;
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 0L);
    Curl()->easy_setopt(easy, CURLOPT_TRANSFERTEXT, job.ascii ? 1L : 0L);
    // A server that will not tell the size still hands out the file, as it did to WinINet.
    Curl()->easy_setopt(easy, CURLOPT_IGNORE_CONTENT_LENGTH, job.total > 0 ? 0L : 1L);
    Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnWrite);
    Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
    int result = Perform(easy);
    job.target = nullptr;
    // Only a complete file takes the chosen name; anything else leaves it as it was.
    if (result == CURLE_OK && !target.Commit()) result = CURLE_WRITE_ERROR;
    if (result != CURLE_OK) target.Abandon();
    return result;
}

// The file goes under a name of its own and takes the record's name after its last byte, so that
// the name holds the earlier file, whole, until the new one is complete, and never a part.
int FtpClient::RunUpload(FtpTransferJob& job, void* easyHandle) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    job.notify(NotifyStarted, job.total);
    Curl()->easy_setopt(easy, CURLOPT_URL, job.url.constData());
    Curl()->easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    Curl()->easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
    Curl()->easy_setopt(easy, CURLOPT_READDATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(job.total));
    Curl()->easy_setopt(easy, CURLOPT_TRANSFERTEXT, job.ascii ? 1L : 0L);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnUploadTalk);
    Curl()->easy_setopt(easy, CURLOPT_DEBUGDATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    int result = Perform(easy);
    // What went is the file only when nobody wrote to it from its opening to the last byte.
    if (job.changed || !job.source.Unchanged()) result = CURLE_READ_ERROR;
    job.source = PickedFile();
    if (result != CURLE_OK) return result;

    result = RunInFolder(job, easy, {"RNFR " + job.partName, "RNTO " + job.remoteName});
    // A server that renames nothing onto a file there (as Windows' do) took RNFR and refused
    // RNTO: the earlier file moves aside, the new one takes the name, and the earlier one goes
    // only then. A server that will not rename at all takes no upload: the name stays as it was.
    if (result == CURLE_QUOTE_ERROR && job.renameFromReply == 350 && job.renameToReply >= 400) {
        result = ReplaceEarlier(job, easy);
    }
    return result;
}

// The earlier file is never deleted before the new one holds its name, and only a file goes: a
// refusal on the way (a right the account lacks, a folder under the name, a server that deletes
// nothing) leaves the earlier one, or puts it back, under its name. These steps run to their end
// however the clerk aborts: cut between two of them, the earlier file would stay aside.
int FtpClient::ReplaceEarlier(FtpTransferJob& job, void* easy) {
    const QByteArray earlier = EarlierFileName();
    const auto run = [&](std::initializer_list<QByteArray> commands) {
        job.renameFromReply = job.renameToReply = 0;
        return RunInFolder(job, easy, commands, false);
    };
    int result = run({"RNFR " + job.remoteName, "RNTO " + earlier});
    // Moved aside when RNTO was answered yes; with no answer to it at all it may have been.
    const bool aside = result == CURLE_OK || (job.renameFromReply == 350 && job.renameToReply == 0);
    if (result == CURLE_OK) {
        result = run({"RNFR " + job.partName, "RNTO " + job.remoteName});
        if (result == CURLE_OK) {
            result = run({"DELE " + earlier});
            if (result == CURLE_OK) return CURLE_OK;
            if (!EndsTheSession(result)) run({"RNFR " + job.remoteName, "RNTO " + job.partName});
        }
    }
    if (aside && !EndsTheSession(result)) run({"RNFR " + earlier, "RNTO " + job.remoteName});
    return result;
}

// The part of a failed upload removed, within a short bound even after an abort or against a
// server that stopped answering.
void FtpClient::RemovePart(FtpTransferJob& job, void* easyHandle) {
    CURL* easy = static_cast<CURL*>(easyHandle);
    Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(kCleanupTimeoutMs));
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(kCleanupTimeoutMs));
    RunInFolder(job, easy, {"DELE " + job.partName}, false);
}

bool FtpClient::Delete(const QByteArray& remoteFile) {
    std::vector<QByteArray> parts;
    if (!Valid() || !ParseRemote(remoteFile, &parts) || m_busy.load()) return false;
    bool ok = false;
    const QByteArray folderUrl = ServerUrl(m_server.host, m_server.port, &ok) + FolderUrlPath(parts);
    if (!ok) return false;
    return DeleteInFolder(folderUrl, parts.back(), m_server.user, m_server.password);
}

long long FtpClient::GetRemoteFileSize(const QByteArray& remoteFile) {
    std::vector<QByteArray> parts;
    if (!Valid() || !ParseRemote(remoteFile, &parts)) return 0;
    bool ok = false;
    const QByteArray url = ServerUrl(m_server.host, m_server.port, &ok) + FolderUrlPath(parts) +
                           parts.back().toPercentEncoding();
    Easy easy = NewEasy(m_server.user, m_server.password);
    if (!ok || !easy) return 0;
    Curl()->easy_setopt(easy.get(), CURLOPT_URL, url.constData());
    Curl()->easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    curl_off_t size = -1;
    if (Curl()->easy_perform(easy.get()) == CURLE_OK)
        Curl()->easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size > 0 ? size : 0;
}

