#include "FtpClient.h"

#include "GbkText.h"
#include "PickedFile.h"

#include <curl/curl.h>

#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <dlfcn.h>
#include <initializer_list>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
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
    explicit FtpCommands(const std::vector<QByteArray>& commands) {
        for (const QByteArray& c : commands) m_list = Curl()->slist_append(m_list, c.constData());
    }
    ~FtpCommands() { Curl()->slist_free_all(m_list); }
    FtpCommands(const FtpCommands&) = delete;
    FtpCommands& operator=(const FtpCommands&) = delete;
    curl_slist* List() const { return m_list; }

private:
    curl_slist* m_list = nullptr;
};

// The wait for the answer to a command after the data (renames, deletes, sizes, the listing),
// and for the whole of a short session of its own: seconds, not the transfer's minute, so that a
// server that stops answering there holds nothing up for long, yet a busy one still answers.
constexpr long kCommandWaitS = 10;
// After an abort: the short sessions that learn where the file stands or put things back.
constexpr long kAfterAbortWaitMs = 1500;
// A put-back that found no server answering is tried again, a second apart.
constexpr int kPutBackTries = 4;
// What uploads leave under names of their own counts as left over past these ages: a part may
// be on its way for hours, an earlier file is aside for seconds only.
constexpr qint64 kLeftoverPartAgeS = 24 * 3600;
constexpr qint64 kLeftoverOldAgeS = 10 * 60;
// The longest record name an earlier file's own name keeps (as hex), so that a later upload can
// put it back; a longer one would make a name no server takes.
constexpr qsizetype kKeptNameBytes = 80;
constexpr qsizetype kMaxListingBytes = 4 * 1024 * 1024;

long CommandWaitS() { return std::min(ServerWaitS(kCommandWaitS), kCommandWaitS); }

// Deletes `name` in the folder `folderUrl` names ("ftp://host:port/folder/").
bool DeleteInFolder(const QByteArray& folderUrl, const QByteArray& name, const QByteArray& user,
                    const QByteArray& password) {
    Easy easy = NewEasy(user, password);
    if (!easy) return false;
    const FtpCommands commands({"DELE " + name});
    Curl()->easy_setopt(easy.get(), CURLOPT_URL, folderUrl.constData());
    Curl()->easy_setopt(easy.get(), CURLOPT_NOBODY, 1L);
    Curl()->easy_setopt(easy.get(), CURLOPT_POSTQUOTE, commands.List());
    Curl()->easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, CommandWaitS() * 1000);
    return Curl()->easy_perform(easy.get()) == CURLE_OK;
}

// The names an upload uses of its own: ".tarnwick-<time>-<random>.part" while it goes, and
// ".tarnwick-<time>-<random>[-<record name as hex>].old" for the earlier file while the new one
// takes its name. Short, so that any folder takes them, hidden where listings hide dot-names,
// and telling a later upload their age and, for an earlier file, the name it belongs under.
QByteArray OwnNameStem() {
    return ".tarnwick-" + QByteArray::number(QDateTime::currentSecsSinceEpoch(), 36) + '-' +
           QByteArray::number(QRandomGenerator::system()->generate64(), 36);
}

QByteArray UploadPartName() { return OwnNameStem() + ".part"; }

QByteArray EarlierFileName(const QByteArray& remoteName) {
    const QByteArray kept = remoteName.size() <= kKeptNameBytes ? '-' + remoteName.toHex() : QByteArray();
    return OwnNameStem() + kept + ".old";
}

struct OwnName {
    bool part = false;
    bool old = false;
    qint64 time = 0;
    QByteArray belongsTo;  // an earlier file: the record name, when kept
};

OwnName ParseOwnName(const QByteArray& name) {
    OwnName own;
    static const QByteArray kPrefix = ".tarnwick-";
    if (!name.startsWith(kPrefix)) return own;
    QByteArray body = name.mid(kPrefix.size());
    const bool part = body.endsWith(".part"), old = body.endsWith(".old");
    if (!part && !old) return own;
    body.chop(part ? 5 : 4);
    const QList<QByteArray> fields = body.split('-');
    if (fields.size() < 2 || fields.size() > (old ? 3 : 2)) return own;
    bool ok = false;
    own.time = fields[0].toLongLong(&ok, 36);
    if (!ok) return own;
    if (fields.size() == 3) {
        own.belongsTo = QByteArray::fromHex(fields[2]);
        if (own.belongsTo.toHex() != fields[2]) own.belongsTo.clear();  // not ours after all
    }
    own.part = part;
    own.old = old;
    return own;
}

// Errors after which there is no session to try the transfer on.
bool EndsTheSession(int code) {
    return code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT ||
           code == CURLE_LOGIN_DENIED || code == CURLE_OPERATION_TIMEDOUT ||
           code == CURLE_ABORTED_BY_CALLBACK;
}

size_t Collect(char* data, size_t size, size_t count, void* out) {
    auto& text = *static_cast<QByteArray*>(out);
    if (text.size() + qsizetype(size * count) > kMaxListingBytes) return 0;
    text.append(data, qsizetype(size * count));
    return size * count;
}

}  // namespace

// One transfer's state: the worker owns it with the client, and keeps it after the client went
// (the transfer dialog closes without waiting for the worker's clean-up).
struct FtpTransferJob {
    bool download = true;
    FtpClient::NotifyFn notify;
    QByteArray url;        // server URL + folders + file (an upload: the name of its own)
    QByteArray folderUrl;  // server URL + folders
    QByteArray remoteName; // the file's name in its folder, as the server spells it
    QByteArray partName;   // upload: the name it is stored under until complete
    QByteArray earlierName;// upload: the earlier file's name while aside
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
    bool dataConfirmed = false;             // upload: the server confirmed it holds all the data
    bool direct = false;                    // upload: stored under the record's name itself
    std::vector<std::pair<QByteArray, int>> talk;  // upload: commands of the step, their answers
    PickedFile::Writer* target = nullptr;   // download only, owned by RunDownload

    std::atomic<bool> abort{false};
    std::atomic<bool> busy{false};
    std::mutex multiLock;  // guards multi against Abort's wake-up
    CURLM* multi = nullptr;
    std::mutex socketLock;
    std::vector<curl_socket_t> sockets;  // the job's open connections, to cut them
    bool abortable = false;              // a request an abort may cut is running (socketLock)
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
    if (job.abort.load()) return 1;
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
// how it answered each command of a step.
int OnUploadTalk(CURL*, curl_infotype type, char* text, size_t size, void* data) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    const QByteArray line = QByteArray::fromRawData(text, qsizetype(size));
    if (type == CURLINFO_HEADER_OUT) {
        const QByteArray command = line.trimmed();
        if (command.startsWith("STOR ")) job.storSent = true;
        job.talk.emplace_back(command, 0);
        return 0;
    }
    if (type != CURLINFO_HEADER_IN || line.size() < 4 || line[3] != ' ') return 0;  // not a last line
    const int code = line.left(3).toInt();
    if (job.talk.empty()) return 0;  // the greeting
    if (job.talk.back().first.startsWith("STOR ") && !job.storAnswered) {
        // The first answer to STOR: 1xx starts the transfer, 4xx or 5xx refuses it and the
        // server made nothing. A later 4xx (a transfer broken off) is no refusal: the server
        // kept what came.
        job.storAnswered = true;
        job.storRefused = code >= 400;
    } else if (job.talk.back().first.startsWith("STOR ") && job.talk.back().second < 200 &&
               (code == 226 || code == 250)) {
        // Its last answer: the data connection closed and the server holds all the data.
        job.dataConfirmed = true;
        if (job.total > 0) ReportProgress(job, job.total);
    }
    if (job.talk.back().second < 200) job.talk.back().second = code;
    return 0;
}

// The last answer to `command` in the step, 0 when none came (or it never went out).
int ReplyTo(const FtpTransferJob& job, const QByteArray& command) {
    for (auto it = job.talk.rbegin(); it != job.talk.rend(); ++it)
        if (it->first == command) return it->second;
    return 0;
}

bool Positive(int reply) { return reply >= 200 && reply < 300; }

bool Sent(const FtpTransferJob& job, const QByteArray& command) {
    for (const auto& [sent, code] : job.talk)
        if (sent == command) return true;
    return false;
}

curl_socket_t OnOpenSocket(void* data, curlsocktype, curl_sockaddr* address) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    const curl_socket_t s = socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
    if (s != CURL_SOCKET_BAD) {
        std::lock_guard guard(job.socketLock);
        job.sockets.push_back(s);
    }
    return s;
}

int OnCloseSocket(void* data, curl_socket_t s) {
    auto& job = *static_cast<FtpTransferJob*>(data);
    std::lock_guard guard(job.socketLock);
    job.sockets.erase(std::remove(job.sockets.begin(), job.sockets.end(), s), job.sockets.end());
    return close(s);
}

void CutLocked(FtpTransferJob& job) {
    for (const curl_socket_t s : job.sockets) shutdown(s, SHUT_RDWR);
}

// Cuts the job's connections: the next request opens a session of its own, and closing them
// sends nothing a frozen server would have to answer.
void CutSessions(FtpTransferJob& job) {
    std::lock_guard guard(job.socketLock);
    CutLocked(job);
}

// The abort of a running request: its connections cut, as curl waits for the answers to the
// commands after a transfer inside a single call, where no wake-up reaches it.
void CutIfAbortable(FtpTransferJob& job) {
    std::lock_guard guard(job.socketLock);
    if (job.abortable) CutLocked(job);
}

struct AbortableRequest {
    AbortableRequest(FtpTransferJob& job, bool abortable) : m_job(job) {
        std::lock_guard guard(m_job.socketLock);
        m_job.abortable = abortable;
    }
    ~AbortableRequest() {
        std::lock_guard guard(m_job.socketLock);
        m_job.abortable = false;
    }
    FtpTransferJob& m_job;
};

// One request on the worker's multi handle, so that an abort can wake it at once; one that is not
// `abortable` runs to its end or its own time bound.
int Perform(FtpTransferJob& job, CURL* easy, bool abortable) {
    CURLM* multi = job.multi;
    const FtpCurlCalls* curl = Curl();  // loaded: the worker holds a multi handle
    const AbortableRequest request(job, abortable);
    if (abortable && job.abort) return CURLE_ABORTED_BY_CALLBACK;
    if (curl->multi_add_handle(multi, easy) != CURLM_OK) return CURLE_FAILED_INIT;
    int result = CURLE_OK;
    for (;;) {
        if (abortable && job.abort) {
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
    if (abortable && job.abort) result = CURLE_ABORTED_BY_CALLBACK;
    // A session that did not answer in time, or was left mid-command, is cut: closing it, curl
    // would send QUIT and wait the whole of its usual answer wait for the reply.
    if (result == CURLE_OPERATION_TIMEDOUT || result == CURLE_ABORTED_BY_CALLBACK) CutSessions(job);
    curl->multi_remove_handle(multi, easy);
    return result;
}

// Commands run in the upload's folder, on the upload's session while it is open, each answer
// awaited for `waitS` at most.
int RunInFolder(FtpTransferJob& job, CURL* easy, const std::vector<QByteArray>& commands, bool abortable,
                long waitS = CommandWaitS()) {
    const FtpCommands list(commands);
    job.talk.clear();
    Curl()->easy_setopt(easy, CURLOPT_URL, job.folderUrl.constData());
    Curl()->easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    Curl()->easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, waitS);
    Curl()->easy_setopt(easy, CURLOPT_POSTQUOTE, list.List());
    const int result = Perform(job, easy, abortable);
    Curl()->easy_setopt(easy, CURLOPT_POSTQUOTE, nullptr);
    return result;
}

// Commands on a session of their own, the whole of it bounded: the transfer's session is cut
// first, as it may hang on a command the server never answers.
int RunFresh(FtpTransferJob& job, CURL* easy, const std::vector<QByteArray>& commands) {
    const long boundMs = job.abort ? kAfterAbortWaitMs : CommandWaitS() * 1000;
    CutSessions(job);
    Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, boundMs);
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, boundMs);
    const int result = RunInFolder(job, easy, commands, false, (boundMs + 999) / 1000);
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, 0L);
    Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, ServerWaitS(kConnectTimeoutS));
    return result;
}

int RunDownload(FtpTransferJob& job, CURL* easy) {
    Curl()->easy_setopt(easy, CURLOPT_URL, job.url.constData());

    // The size first, on the same connection the download then uses.
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 1L);
    const int probe = Perform(job, easy, true);
    curl_off_t size = -1;
    if (probe == CURLE_OK) Curl()->easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    job.total = size > 0 ? size : 0;
    job.notify(FtpClient::NotifyStarted, job.total);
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
    int result = Perform(job, easy, true);
    job.target = nullptr;
    // Only a complete file takes the chosen name; anything else leaves it as it was.
    if (result == CURLE_OK && !target.Commit()) result = CURLE_WRITE_ERROR;
    if (result != CURLE_OK) target.Abandon();
    return result;
}

// What an upload killed on the way left under names of its own in the folder, past their age,
// goes: an earlier file whose record name is empty goes back under it, any other one and a part
// are deleted. Nothing here stops the upload.
void RemoveLeftovers(FtpTransferJob& job, CURL* easy) {
    QByteArray listing;
    Curl()->easy_setopt(easy, CURLOPT_URL, job.folderUrl.constData());
    Curl()->easy_setopt(easy, CURLOPT_UPLOAD, 0L);
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 0L);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 1L);
    Curl()->easy_setopt(easy, CURLOPT_DIRLISTONLY, 1L);
    Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, Collect);
    Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, &listing);
    Curl()->easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, CommandWaitS());
    // Our names begin with a dot, which many servers list only when "-a" asks for them; a server
    // that takes "-a" for a name refuses it or lists nothing, and the plain listing shows them.
    Curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, "NLST -a");
    int listed = Perform(job, easy, true);
    Curl()->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
    if (listed == CURLE_REMOTE_FILE_NOT_FOUND || listed == CURLE_FTP_COULDNT_RETR_FILE ||
        listed == CURLE_REMOTE_ACCESS_DENIED || (listed == CURLE_OK && listing.isEmpty())) {
        listing.clear();
        listed = Perform(job, easy, true);
    }
    Curl()->easy_setopt(easy, CURLOPT_DIRLISTONLY, 0L);
    Curl()->easy_setopt(easy, CURLOPT_WRITEFUNCTION, Discard);
    Curl()->easy_setopt(easy, CURLOPT_WRITEDATA, nullptr);
    if (listed != CURLE_OK) return;

    QList<QByteArray> names;
    for (QByteArray line : listing.split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const qsizetype slash = line.lastIndexOf('/');  // some servers list "folder/name"
        if (slash >= 0) line = line.mid(slash + 1);
        if (!line.isEmpty()) names << line;
    }
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    std::vector<QByteArray> commands;
    const QList<QByteArray> inFolder = names;  // `names` grows by what goes back
    for (const QByteArray& name : inFolder) {
        const OwnName own = ParseOwnName(name);
        if (own.part && now - own.time > kLeftoverPartAgeS) {
            commands.push_back("*DELE " + name);
        } else if (own.old && now - own.time > kLeftoverOldAgeS && !own.belongsTo.isEmpty()) {
            if (names.contains(own.belongsTo)) {
                commands.push_back("*DELE " + name);
            } else {
                commands.push_back("*RNFR " + name);
                commands.push_back("*RNTO " + own.belongsTo);
                names << own.belongsTo;
            }
        }
    }
    if (!commands.empty()) RunInFolder(job, easy, commands, true);
}

// The file goes up, from its first byte, to `url`.
int Store(FtpTransferJob& job, CURL* easy, const QByteArray& url) {
    Curl()->easy_setopt(easy, CURLOPT_URL, url.constData());
    Curl()->easy_setopt(easy, CURLOPT_NOBODY, 0L);
    Curl()->easy_setopt(easy, CURLOPT_UPLOAD, 1L);
    Curl()->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    Curl()->easy_setopt(easy, CURLOPT_SERVER_RESPONSE_TIMEOUT, ServerWaitS(kResponseTimeoutS));
    int result = Perform(job, easy, true);
    // What went is the file only when nobody wrote to it from its opening to the last byte.
    if (job.changed || !job.source.Unchanged()) result = CURLE_READ_ERROR;
    return result;
}

enum class Placed { Yes, No, Unknown };

// Whether the part took the record's name, asked on a session of its own once the rename went
// out and no answer came: gone from under its own name, a file under the record's.
Placed LearnPlaced(FtpTransferJob& job, CURL* easy) {
    const QByteArray part = "SIZE " + job.partName, name = "SIZE " + job.remoteName;
    RunFresh(job, easy, {"TYPE I", "*" + part, "*" + name});
    const int partReply = ReplyTo(job, part), nameReply = ReplyTo(job, name);
    if (partReply == 213) return Placed::No;
    if (partReply >= 500 && nameReply == 213) return Placed::Yes;
    return Placed::Unknown;
}

// The earlier file back under the record's name, on a session of its own, tried again while no
// server answers. A name the new file holds stays with it.
void PutBack(FtpTransferJob& job, CURL* easy) {
    const QByteArray from = "RNFR " + job.earlierName, to = "RNTO " + job.remoteName;
    for (int i = 0; i < kPutBackTries; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        RunFresh(job, easy, {from, to});
        const int fromReply = ReplyTo(job, from);
        // Answered: put back, or nothing aside, or the name already taken.
        if (fromReply != 0 && (fromReply != 350 || ReplyTo(job, to) != 0)) return;
    }
}

// Marks for the upload's own steps.
constexpr int kStoreDirectly = -1;

// The earlier file is never deleted before the new one holds its name, and only a file goes: a
// refusal on the way (a right the account lacks, a folder under the name, a server that deletes
// nothing) leaves the earlier one, or puts it back, under its name. Once it is aside, every
// failure puts it back before anything else happens.
int ReplaceEarlier(FtpTransferJob& job, CURL* easy) {
    job.earlierName = EarlierFileName(job.remoteName);
    const QByteArray asideTo = "RNTO " + job.earlierName;
    int result = RunInFolder(job, easy, {"RNFR " + job.remoteName, asideTo}, true);
    if (result != CURLE_OK && !Positive(ReplyTo(job, asideTo))) {
        if (Sent(job, asideTo) && ReplyTo(job, asideTo) == 0) {
            PutBack(job, easy);  // it may have moved
            return result;
        }
        // No file under the name, or the server renames nothing at all.
        if (ReplyTo(job, "RNFR " + job.remoteName) >= 500 || ReplyTo(job, asideTo) >= 500) return kStoreDirectly;
        return result;
    }
    const QByteArray in = "RNTO " + job.remoteName;
    result = RunInFolder(job, easy, {"RNFR " + job.partName, in}, true);
    if (result == CURLE_OK || Positive(ReplyTo(job, in))) {
        const QByteArray dele = "DELE " + job.earlierName;
        const int deleted = RunInFolder(job, easy, {dele}, true);
        // Unanswered (or aborted), the earlier file may stay aside: a later upload removes it.
        // The new file holds the name either way.
        if (deleted == CURLE_OK || ReplyTo(job, dele) == 0 || Positive(ReplyTo(job, dele))) return CURLE_OK;
        // Refused (a folder, a server that deletes nothing): all back as it was.
        if (RunInFolder(job, easy, {"RNFR " + job.remoteName, "RNTO " + job.partName}, false) != CURLE_OK)
            return CURLE_OK;  // the new file holds the name
        PutBack(job, easy);
        return deleted;
    }
    if (Sent(job, in) && ReplyTo(job, in) == 0 && LearnPlaced(job, easy) == Placed::Yes) {
        RunFresh(job, easy, {"DELE " + job.earlierName});
        return CURLE_OK;
    }
    PutBack(job, easy);
    return result;
}

// The part takes the record's name. Where the server replaces nothing, the earlier file moves
// aside; where it renames nothing at all, the file is stored under the record's name itself.
int TakeName(FtpTransferJob& job, CURL* easy) {
    const QByteArray from = "RNFR " + job.partName, to = "RNTO " + job.remoteName;
    const int result = RunInFolder(job, easy, {from, to}, true);
    if (result == CURLE_OK || Positive(ReplyTo(job, to))) return CURLE_OK;  // also when an abort came late
    if (Sent(job, to) && ReplyTo(job, to) == 0) return LearnPlaced(job, easy) == Placed::Yes ? CURLE_OK : result;
    if (ReplyTo(job, from) >= 500) return kStoreDirectly;
    if (ReplyTo(job, from) == 350 && ReplyTo(job, to) >= 500) return ReplaceEarlier(job, easy);
    return result;
}

// As the server's own clients store: under the record's name, whatever it held; what the server
// kept of a failed one stays there.
int StoreDirectly(FtpTransferJob& job, CURL* easy) {
    if (RunInFolder(job, easy, {"DELE " + job.partName}, false) != CURLE_OK) return CURLE_QUOTE_ERROR;
    if (!job.source.Rewind()) return CURLE_READ_ERROR;
    job.direct = true;
    return Store(job, easy, job.folderUrl + job.remoteName.toPercentEncoding());
}

// The file goes under a name of its own and takes the record's name after its last byte, so that
// the name holds the earlier file, whole, until the new one is complete, and never a part.
int RunUpload(FtpTransferJob& job, CURL* easy) {
    job.notify(FtpClient::NotifyStarted, job.total);
    Curl()->easy_setopt(easy, CURLOPT_READFUNCTION, OnRead);
    Curl()->easy_setopt(easy, CURLOPT_READDATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(job.total));
    Curl()->easy_setopt(easy, CURLOPT_TRANSFERTEXT, job.ascii ? 1L : 0L);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl()->easy_setopt(easy, CURLOPT_XFERINFODATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_DEBUGFUNCTION, OnUploadTalk);
    Curl()->easy_setopt(easy, CURLOPT_DEBUGDATA, &job);
    Curl()->easy_setopt(easy, CURLOPT_VERBOSE, 1L);
    RemoveLeftovers(job, easy);
    int result = Store(job, easy, job.url);
    if (result == CURLE_OK) result = TakeName(job, easy);
    if (result == kStoreDirectly) result = StoreDirectly(job, easy);
    job.source = PickedFile();
    return result;
}

// The part of a failed upload removed, within a short bound even after an abort or against a
// server that stopped answering.
void RemovePart(FtpTransferJob& job, CURL* easy) {
    Curl()->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(kCleanupTimeoutMs));
    Curl()->easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(kCleanupTimeoutMs));
    RunInFolder(job, easy, {"DELE " + job.partName}, false);
}

void RunJob(const std::shared_ptr<FtpTransferJob>& shared) {
    FtpTransferJob& job = *shared;
    const FtpCurlCalls* curl = Curl();
    CURLM* multi = curl ? curl->multi_init() : nullptr;
    {
        std::lock_guard guard(job.multiLock);
        job.multi = multi;
    }
    Easy easy = NewEasy(job.user, job.password);
    int result = CURLE_FAILED_INIT;
    if (!multi || !easy) {
        job.notify(FtpClient::NotifyStarted, 0);
    } else {
        Curl()->easy_setopt(easy.get(), CURLOPT_OPENSOCKETFUNCTION, OnOpenSocket);
        Curl()->easy_setopt(easy.get(), CURLOPT_OPENSOCKETDATA, &job);
        Curl()->easy_setopt(easy.get(), CURLOPT_CLOSESOCKETFUNCTION, OnCloseSocket);
        Curl()->easy_setopt(easy.get(), CURLOPT_CLOSESOCKETDATA, &job);
        result = job.download ? RunDownload(job, easy.get()) : RunUpload(job, easy.get());
        // A failed upload's part goes again from under its own name (a STOR the server refused
        // made nothing), on the transfer's session where it is still open, else on a new one
        // once that one has closed, as a server taking one session per user requires.
        if (!job.download && result != CURLE_OK && job.storSent && !job.storRefused && !job.direct)
            RemovePart(job, easy.get());
    }
    CutSessions(job);  // nothing left to say to the server; a QUIT would wait for its answer
    easy.reset();      // closes the connection before the multi handle goes
    {
        std::lock_guard guard(job.multiLock);
        job.multi = nullptr;
    }
    if (multi) curl->multi_cleanup(multi);
    // Idle before the end is told, so that whoever hears it may start the next transfer.
    job.busy = false;
    job.notify(FtpClient::NotifyEnded, result);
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

bool FtpClient::IsBusy() const { return m_job && m_job->busy.load(); }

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
    if (!ParseRemote(remoteFile, &parts) || IsBusy()) return false;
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
    job->busy = true;
    std::shared_ptr<FtpTransferJob> shared(std::move(job));
    try {
        m_worker = std::thread([shared] { RunJob(shared); });
    } catch (...) {
        return false;
    }
    m_job = std::move(shared);
    return true;
}

int FtpClient::Abort() {
    if (!m_job) return 1;
    m_job->abort = true;
    CutIfAbortable(*m_job);
    std::lock_guard guard(m_job->multiLock);
    if (m_job->multi) Curl()->multi_wakeup(m_job->multi);
    return 1;
}

void FtpClient::Close() {
    Abort();
    // From inside the callback the worker cannot wait for itself; it ends on its own.
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id()) m_worker.join();
}

void FtpClient::Leave() {
    Abort();
    if (m_worker.joinable()) m_worker.detach();
    m_job.reset();
}

bool FtpClient::Delete(const QByteArray& remoteFile) {
    std::vector<QByteArray> parts;
    if (!Valid() || !ParseRemote(remoteFile, &parts) || IsBusy()) return false;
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
    Curl()->easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS, CommandWaitS() * 1000);
    curl_off_t size = -1;
    if (Curl()->easy_perform(easy.get()) == CURLE_OK)
        Curl()->easy_getinfo(easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &size);
    return size > 0 ? size : 0;
}
