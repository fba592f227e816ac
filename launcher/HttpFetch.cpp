#include "HttpFetch.h"

#include <QFile>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// libcurl's global set-up is not safe to race; the check may run on a worker thread.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The system's default time-outs stand behind the original calls; libcurl has none for a stalled
// body, so a server that stops sending ends the fetch after a minute instead of never.
constexpr long kConnectTimeoutSeconds = 60;
constexpr long kStallSeconds = 60;
constexpr long kMaxRedirects = 30;

std::mutex g_trustLock;
QByteArray g_trusted;  // tests' certificate file; empty: the system's

QByteArray TrustedCertificates() {
    std::lock_guard<std::mutex> lock(g_trustLock);
    return g_trusted;
}

// Receives the body in chunks of at most kHttpChunkBytes; false stops the transfer.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual bool Store(const char* data, size_t n) = 0;
    uint64_t offered = 0;  // body bytes handed to Store
};

struct Transfer {
    CURL* curl = nullptr;
    BodySink* sink = nullptr;
    bool refused = false;  // a body we will not take (wrong status) or a sink that failed
};

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t total = size * count;
    long status = 0;
    curl_easy_getinfo(t->curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) {
        // An error page must never become a file or the text of a message.
        t->refused = true;
        return 0;
    }
    for (size_t off = 0; off < total; off += kHttpChunkBytes) {
        const size_t n = std::min<size_t>(kHttpChunkBytes, total - off);
        t->sink->offered += n;
        if (!t->sink->Store(data + off, n)) {
            t->refused = true;
            return 0;
        }
    }
    return total;
}

// Runs one GET of the address into the sink. True when the whole body of a 200 reply arrived
// and matches its Content-Length, if any.
bool Fetch(const QByteArray& address, BodySink* sink) {
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) return false;
    const QByteArray url = EncodeUrlBytes(address);
    const QByteArray agent = MakeAgentName();
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: */*");
    // Always from the server, never from a cache on the way.
    headers = curl_slist_append(headers, "Pragma: no-cache");

    Transfer t;
    t.curl = curl;
    t.sink = sink;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocolsFor(url).constData());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const QByteArray trusted = TrustedCertificates();
    if (!trusted.isEmpty()) curl_easy_setopt(curl, CURLOPT_CAINFO, trusted.constData());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, kStallSeconds);
    curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, long(kHttpChunkBytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);

    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t contentLength = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &contentLength);
    curl_off_t received = 0;
    curl_easy_getinfo(curl, CURLINFO_SIZE_DOWNLOAD_T, &received);
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);

    if (rc != CURLE_OK || t.refused || status != 200) return false;
    if (contentLength >= 0 && contentLength != received) return false;
    return true;
}

class BufferSink : public BodySink {
public:
    BufferSink(char* buffer, uint32_t limit) : m_buffer(buffer), m_limit(limit) {}
    bool Store(const char* data, size_t n) override {
        // Unsigned, as the limit is: a chunk that does not fit whole is dropped.
        if (uint64_t(m_stored) + n <= m_limit) {
            std::memcpy(m_buffer + m_stored, data, n);
            m_stored += uint32_t(n);
        }
        return true;
    }

private:
    char* m_buffer;
    uint32_t m_limit;
    uint32_t m_stored = 0;
};

// The process's umask, read without changing it (umask() would, for every thread at once);
// without /proc, the most private one.
mode_t CurrentUmask() {
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned mask = 077;
        while (std::fgets(line, sizeof line, f)) {
            if (std::sscanf(line, "Umask: %o", &mask) == 1) break;
        }
        std::fclose(f);
        return mode_t(mask & 0777);
    }
    return 077;
}

bool WriteAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += w;
        n -= size_t(w);
    }
    return true;
}

// Writes the body into a temporary file in the target's folder, created only once the server
// has answered with a body, and puts it in place only when the transfer is complete. Everything
// happens relative to the open folder, and neither file is reached through a link.
class FileSink : public BodySink {
public:
    FileSink(int folder, const QByteArray& name, bool executable)
        : m_folder(folder), m_name(name), m_executable(executable) {}
    ~FileSink() override { Discard(); }

    bool Store(const char* data, size_t n) override {
        if (m_fd < 0 && !Open()) return false;
        return WriteAll(m_fd, data, n);
    }

    // Puts the finished file in place with the permissions it must keep.
    bool Commit() {
        if (m_fd < 0 && !Open()) return false;  // an empty body makes an empty file
        mode_t mode = 0;
        struct stat old {};
        if (::fstatat(m_folder, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode)) {
            mode = old.st_mode & 0777;
        } else {
            mode = 0666 & ~CurrentUmask();  // as a file created in its place would have
        }
        if (m_executable) mode |= (mode & 0444) >> 2;
        if (::fchmod(m_fd, mode) != 0 || ::fsync(m_fd) != 0) return false;
        const int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0) return false;
        if (::renameat(m_folder, m_temp.constData(), m_folder, m_name.constData()) != 0) return false;
        m_temp.clear();
        return true;
    }

    void Discard() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
        if (!m_temp.isEmpty()) {
            ::unlinkat(m_folder, m_temp.constData(), 0);
            m_temp.clear();
        }
    }

private:
    bool Open() {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray temp = '.' + m_name + ".part-" + QByteArray::number(::getpid()) + '-' +
                                    QByteArray::number(counter.fetch_add(1));
            // Nobody else reads a file half-written; its mode comes at the end (Commit).
            const int fd = ::openat(m_folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                m_fd = fd;
                m_temp = temp;
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    int m_folder;
    QByteArray m_name;
    bool m_executable;
    QByteArray m_temp;
    int m_fd = -1;
};

}  // namespace

QByteArray MakeAgentName() {
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    const uint32_t ms = uint32_t(uint64_t(ts.tv_sec) * 1000u + uint64_t(ts.tv_nsec) / 1000000u);
    char name[64];
    std::snprintf(name, sizeof name, "Agent%ld", long(int32_t(ms)));
    return QByteArray(name);
}

QByteArray EncodeUrlBytes(const QByteArray& address) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(address.size());
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (c <= 0x20 || c == 0x7F || c >= 0x80) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        } else {
            out += ch;
        }
    }
    return out;
}

int HttpGetToBuffer(const QByteArray& address, char* buffer, uint32_t limit, uint64_t* bodyLength) {
    BufferSink sink(buffer, limit);
    const bool ok = Fetch(address, &sink);
    if (bodyLength) *bodyLength = sink.offered;
    return ok ? 1 : 0;
}

int HttpGetToFileAt(const QByteArray& address, int folder, const QString& name, bool executable) {
    const QByteArray local = QFile::encodeName(name);
    if (folder < 0 || local.isEmpty() || local.contains('/')) return 0;
    FileSink sink(folder, local, executable);
    if (!Fetch(address, &sink)) return 0;
    if (!sink.Commit()) {
        sink.Discard();
        return 0;
    }
    return 1;
}

int HttpGetToFile(const QByteArray& address, const QString& localPath, bool executable) {
    const QByteArray path = QFile::encodeName(localPath);
    const int slash = path.lastIndexOf('/');
    const QByteArray dir = slash > 0 ? path.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
    const int folder = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return 0;
    const int result = HttpGetToFileAt(address, folder, QFile::decodeName(path.mid(slash + 1)), executable);
    ::close(folder);
    return result;
}

bool IsHttpsAddress(const QByteArray& address) {
    return address.left(8).toLower() == "https://";
}

QByteArray RedirectProtocolsFor(const QByteArray& address) {
    // Once on https, a redirect must not drop to plain text; http may still move up to https.
    return IsHttpsAddress(address.trimmed()) ? QByteArray("https") : QByteArray("http,https");
}

void SetTrustedCertificatesForTesting(const QByteArray& pemFile) {
    std::lock_guard<std::mutex> lock(g_trustLock);
    g_trusted = pemFile;
}
