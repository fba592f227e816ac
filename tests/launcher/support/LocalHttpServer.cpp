/*
 * Runs a small HTTP server on a loopback port, with one thread that serves one connection after
 * another. Run sleeps until a connection or a byte in the wake pipe arrives; Serve reads the
 * request head, logs it, picks the reply and sends it. Tests set replies and read the log from
 * their own thread under the same lock. One condition variable serves the hold, the body pause and
 * the shutdown, so each wait tests its own flag and m_stopping as well.
 */
#include "LocalHttpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QByteArray Reason(int status) {
    switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    // A status not listed, such as 503, is still sent with its number; only the phrase is general.
    default: return "Status";
    }
}

bool SendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        // send may take just part of the data, hence the loop. MSG_NOSIGNAL turns writing to a
        // client that has hung up into an error return; otherwise SIGPIPE could end the whole test
        // process.
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

bool SendAll(int fd, const QByteArray& bytes) { return SendAll(fd, bytes.constData(), size_t(bytes.size())); }

}  // namespace

LocalHttpServer::LocalHttpServer() {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    // No thread is started on failure, which the destructor allows for by testing joinable.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 16) != 0)
        return;
    socklen_t len = sizeof addr;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    // The pipe has to exist before the thread starts, since Run polls it from its first pass.
    if (::pipe2(m_wake, O_CLOEXEC) != 0) return;
    m_thread = std::thread([this] { Run(); });
}

LocalHttpServer::~LocalHttpServer() {
    {
        // The thread may be asleep in two places: the notification wakes the waits in Serve, the
        // pipe byte ends the poll in Run. The flag is set first, under the lock, so that a woken
        // wait sees it.
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_released.notify_all();
    if (m_wake[1] >= 0) {
        const char c = 'x';
        [[maybe_unused]] ssize_t w = ::write(m_wake[1], &c, 1);
    }
    // The join comes before the closing, because the thread uses these descriptors until it ends.
    if (m_thread.joinable()) m_thread.join();
    for (int fd : {m_listen, m_wake[0], m_wake[1]})
        if (fd >= 0) ::close(fd);
}

QByteArray LocalHttpServer::BaseUrl() const { return "http://127.0.0.1:" + QByteArray::number(m_port); }

void LocalHttpServer::Set(const QByteArray& target, const Reply& reply) {
    std::lock_guard guard(m_lock);
    m_replies[target] = reply;
}

void LocalHttpServer::SetBody(const QByteArray& target, const QByteArray& body, int status) {
    Reply r;
    r.status = status;
    r.body = body;
    Set(target, r);
}

void LocalHttpServer::Redirect(const QByteArray& target, const QByteArray& location, int status) {
    Reply r;
    r.status = status;
    r.headers.append({"Location", location});
    r.body = "moved";
    Set(target, r);
}

void LocalHttpServer::Remove(const QByteArray& target) {
    std::lock_guard guard(m_lock);
    m_replies.remove(target);
}

QList<LocalHttpServer::Request> LocalHttpServer::Requests() const {
    // The list is copied under the lock, so a caller can walk it while the thread adds requests.
    std::lock_guard guard(m_lock);
    return m_requests;
}

int LocalHttpServer::CountFor(const QByteArray& target) const {
    std::lock_guard guard(m_lock);
    int n = 0;
    for (const Request& r : m_requests) n += r.target == target ? 1 : 0;
    return n;
}

void LocalHttpServer::ClearRequests() {
    std::lock_guard guard(m_lock);
    m_requests.clear();
}

// Requests are logged before they are held, so a test can see one arrive while its answer is still
// withheld.
void LocalHttpServer::Hold() {
    std::lock_guard guard(m_lock);
    m_held = true;
}

void LocalHttpServer::Release() {
    {
        std::lock_guard guard(m_lock);
        m_held = false;
    }
    m_released.notify_all();
}

bool LocalHttpServer::BodyPaused() const {
    std::lock_guard guard(m_lock);
    return m_bodyPaused;
}

// Call this once BodyPaused is true: Serve clears m_bodyResumed on reaching the pause, so an
// earlier call has no effect on it.
void LocalHttpServer::ResumeBody() {
    {
        std::lock_guard guard(m_lock);
        m_bodyResumed = true;
    }
    m_released.notify_all();
}

void LocalHttpServer::Run() {
    for (;;) {
        pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        // Looked at before the listening socket, so a shutdown wins over a connection that is
        // waiting.
        if (fds[1].revents) return;
        if (fds[0].revents & POLLIN) {
            const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            Serve(fd);
            ::close(fd);
        }
    }
}

void LocalHttpServer::Serve(int fd) {
    // The request head, up to the blank line; a client that sends nothing in time is dropped.
    QByteArray head;
    // TCP may deliver the head in pieces, so they are gathered until it is complete. None of the
    // early returns in this loop logs a request.
    while (!head.contains("\r\n\r\n")) {
        pollfd p {fd, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return;
        char buf[4096];
        const ssize_t r = ::recv(fd, buf, sizeof buf, 0);
        if (r <= 0) return;
        head.append(buf, int(r));
        if (head.size() > 65536) return;
    }
    head.truncate(head.indexOf("\r\n\r\n"));
    const QList<QByteArray> lines = head.split('\n');
    Request req;
    // value() gives an empty entry where a part is missing, so a malformed first line leaves
    // fields empty instead of reading out of range.
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    req.method = first.value(0);
    req.target = first.value(1);
    req.version = first.value(2);
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0) req.headers[line.left(colon).trimmed().toLower()] = line.mid(colon + 1).trimmed();
    }

    Reply reply;
    {
        std::unique_lock guard(m_lock);
        m_requests.append(req);
        // The wait lets go of the lock, so tests can still set replies meanwhile. The reply is
        // looked up afterwards, so one set during the hold is the one sent.
        m_released.wait(guard, [this] { return !m_held || m_stopping; });
        if (m_stopping) return;
        auto it = m_replies.constFind(req.target);
        if (it != m_replies.constEnd()) {
            // Copied, so that the sending below needs no lock and a later Set cannot change it
            // halfway.
            reply = *it;
        } else {
            reply.status = 404;
            reply.body = "<html><body>404 Not Found</body></html>";
        }
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + Reason(reply.status) + "\r\n";
    out += "Connection: close\r\n";
    for (const auto& h : reply.headers) out += h.first + ": " + h.second + "\r\n";
    if (reply.chunked) {
        out += "Transfer-Encoding: chunked\r\n";
    } else if (reply.sendContentLength) {
        // The length is taken before any cut: a 49-byte body cut at 28 is still announced as 49
        // when declaredLength is negative, and the client sees the connection end 21 bytes early.
        const int64_t length = reply.declaredLength >= 0 ? reply.declaredLength : reply.body.size();
        out += "Content-Length: " + QByteArray::number(qlonglong(length)) + "\r\n";
    }
    out += "\r\n";
    if (!SendAll(fd, out)) return;

    QByteArray body = reply.body;
    if (reply.cutAfter >= 0 && reply.cutAfter < body.size()) body.truncate(int(reply.cutAfter));
    if (reply.chunked) {
        // Chunks of at most 1000 bytes, then the closing chunk unless the body is cut short.
        for (int off = 0; off < body.size(); off += 1000) {
            // 2500 bytes go out as chunks of 1000, 1000 and 500, their sizes written in hex as
            // 3e8, 3e8 and 1f4.
            const QByteArray part = body.mid(off, 1000);
            if (!SendAll(fd, QByteArray::number(part.size(), 16) + "\r\n" + part + "\r\n")) return;
        }
        if (reply.cutAfter < 0) SendAll(fd, QByteArray("0\r\n\r\n"));
    } else {
        qsizetype sent = 0;
        if (reply.pauseAfter >= 0 && reply.pauseAfter < body.size()) {
            if (!SendAll(fd, body.constData(), size_t(reply.pauseAfter))) return;
            sent = qsizetype(reply.pauseAfter);
            std::unique_lock guard(m_lock);
            // Set after the first part has been sent, so BodyPaused tells a test that those bytes
            // are already with the socket.
            m_bodyPaused = true;
            m_bodyResumed = false;
            m_released.wait(guard, [this] { return m_bodyResumed || m_stopping; });
            m_bodyPaused = false;
            if (m_stopping) return;
        }
        // sent is 0 without a pause, so the whole body goes out here; after a pause it is the
        // rest.
        SendAll(fd, body.constData() + sent, size_t(body.size() - sent));
    }
    ::shutdown(fd, SHUT_WR);
}
