#include "NetClient.h"

#include "FrameCutter.h"
#include "Wnd.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <system_error>

// One connection's state, shared by the client, its receive thread and a queued hand-over.
// The descriptors are closed by the destructor, when the last of them lets go, so no thread
// can ever find a later connection's socket behind a number it still holds.
struct NetClient::Connection {
    enum class HandOver { Idle, Pending, Running, Done };

    SOCKET fd = INVALID_SOCKET;
    int wakeRead = -1;   // Close writes a byte here to end a poll() of the receive thread
    int wakeWrite = -1;
    std::atomic<bool> dead{false};
    std::atomic<bool> exited{false};  // the receive thread has left its loop
    std::atomic<HWND> notifyWnd{0};

    std::mutex lock;  // guards hand and info, and orders dead against the hand-over wait
    std::condition_variable handedOver;
    HandOver hand = HandOver::Idle;
    NetDataInfo info{};

    // Bytes received and not yet handed on. Written by the receive thread only; while the GUI
    // thread is handling the frame at its front, only behind that frame.
    FrameCutter cutter;
    bool handing = false;  // receive thread: the front frame was handed over and not dropped

    ~Connection() {
        if (fd >= 0) ::close(fd);
        if (wakeRead >= 0) ::close(wakeRead);
        if (wakeWrite >= 0) ::close(wakeWrite);
    }

    // Marks the connection dead, shuts the socket down (the peer sees the end at once), wakes
    // the receive thread and releases a hand-over wait. Idempotent, any thread.
    void End() {
        {
            std::lock_guard guard(lock);
            if (dead) return;
            dead = true;
        }
        ::shutdown(fd, SHUT_RDWR);
        const char byte = 1;
        [[maybe_unused]] ssize_t ignored = ::write(wakeWrite, &byte, 1);
        handedOver.notify_all();
    }

    // Receive thread: hands every complete frame at the start of the buffer to the GUI thread,
    // in order, each once the one before has been handled. FALSE when the connection must end:
    // a length word that cannot describe a frame (below 4, which would never consume a byte, or
    // above 7000), or the connection was closed.
    //
    // The last frame handed over, with nothing behind it yet, is not waited for here: it stays
    // at the front while the thread goes back to the socket, and is dropped when more bytes come
    // (usually long after it was handled). Waiting here, the GUI thread had to wake this thread
    // once per frame only to send it back to the socket, a second thread wake-up per reply.
    bool CutFrames(const std::shared_ptr<Connection>& self) {
        for (;;) {
            if (handing) {
                if (!AwaitHandled()) return false;
                cutter.Pop();
            }
            const uint8_t* payload = nullptr;
            uint32_t length = 0;
            switch (cutter.Next(&payload, &length)) {
            case FrameCutter::Status::NeedMore:
                return true;  // wait for the rest
            case FrameCutter::Status::Broken:
                return false;
            case FrameCutter::Status::Frame:
                if (!HandOverFrame(self, payload, length)) return false;
                handing = true;
                if (cutter.Held() == int(length) + 4) return true;  // nothing behind it yet
                break;
            }
        }
    }

    // Receive thread: queues the frame's payload for the GUI thread. FALSE when the connection
    // is dead.
    bool HandOverFrame(const std::shared_ptr<Connection>& self, const uint8_t* payload, uint32_t length) {
        auto* app = QCoreApplication::instance();
        std::unique_lock guard(lock);
        if (dead || !app) return false;
        info = NetDataInfo{fd, 0, payload, length};
        hand = HandOver::Pending;
        guard.unlock();
        // Our own queued call rather than a blocking one, so that Close can cancel the wait.
        return QMetaObject::invokeMethod(app, [self] { self->RunHandOver(); }, Qt::QueuedConnection);
    }

    // Receive thread: waits until the frame handed over has been handled or the connection was
    // closed. FALSE when the connection is dead.
    bool AwaitHandled() {
        std::unique_lock guard(lock);
        handedOver.wait(guard, [this] { return hand == HandOver::Done || dead; });
        if (dead) return false;
        hand = HandOver::Idle;
        handing = false;
        return true;
    }

    // GUI thread: hands the pending frame to the notify window, unless the connection was
    // closed since the frame was queued.
    void RunHandOver() {
        NetDataInfo frame;
        HWND wnd;
        {
            std::lock_guard guard(lock);
            if (dead || hand != HandOver::Pending) return;
            hand = HandOver::Running;
            frame = info;
            wnd = notifyWnd;
        }
        SendMessage(wnd, WM_NET_DATA, 0, reinterpret_cast<LPARAM>(&frame));
        {
            std::lock_guard guard(lock);
            hand = HandOver::Done;
        }
        handedOver.notify_all();
    }
};

namespace {

bool SetNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

// Connects and waits for the outcome like a blocking connect, but never longer than timeoutMs:
// a host that drops the attempt silently would otherwise hold the caller for minutes. The
// socket is non-blocking afterwards.
bool ConnectWithin(SOCKET fd, const sockaddr_in& server, int timeoutMs) {
    if (!SetNonBlocking(fd)) return false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) == 0) return true;
    if (errno != EINPROGRESS && errno != EINTR) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    pollfd p{fd, POLLOUT, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        const int n = ::poll(&p, 1, int(left.count()));
        if (n > 0) break;
        if (n == 0) return false;
        if (errno != EINTR) return false;
    }
    int err = 0;
    socklen_t len = sizeof err;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return false;
    return err == 0;
}

}  // namespace

bool ParseIPv4(const QByteArray& text, sockaddr_in* out) {
    if (!out || text.isEmpty() || text.size() > 15 || text.contains('\0')) return false;
    in_addr addr{};
    if (::inet_pton(AF_INET, text.constData(), &addr) != 1) return false;
    out->sin_family = AF_INET;
    out->sin_addr = addr;
    return true;
}

NetClient::NetClient() = default;

NetClient::~NetClient() {
    Close();
    ReapWorkers(true);
}

BOOL NetClient::IsConnected() const {
    auto conn = Current();
    return conn && !conn->dead ? TRUE : FALSE;
}

std::shared_ptr<NetClient::Connection> NetClient::Current() const {
    std::lock_guard guard(m_stateLock);
    return m_conn;
}

void NetClient::SetNotifyWindow(HWND notifyWnd) {
    m_notifyWnd = notifyWnd;
    if (auto conn = Current()) conn->notifyWnd = notifyWnd;
}

HWND NetClient::GetNotifyWindow() const { return m_notifyWnd; }

void NetClient::SetConnectTimeout(int ms) { m_connectTimeoutMs = ms > 0 ? ms : kConnectTimeoutMs; }

int NetClient::ConnectTimeout() const { return m_connectTimeoutMs.load(); }

void NetClient::SetSendStallLimit(int ms) { m_stallLimitMs = std::max(ms, 0); }

BOOL NetClient::Connect(const sockaddr_in& server, HWND notifyWnd) {
    m_server = server;
    m_notifyWnd = notifyWnd;
    Close();

    const SOCKET fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return FALSE;
    auto conn = std::make_shared<Connection>();
    conn->fd = fd;  // owned by the state from here on: every failure below closes it
    conn->notifyWnd = notifyWnd;
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return FALSE;
    conn->wakeRead = wake[0];
    conn->wakeWrite = wake[1];

    if (!ConnectWithin(fd, server, m_connectTimeoutMs.load())) return FALSE;

    try {
        std::thread thread(&NetClient::ReceiveThread, conn);
        m_workers.push_back(Worker{std::move(thread), conn});
    } catch (const std::system_error&) {
        return FALSE;
    }
    std::lock_guard guard(m_stateLock);
    m_conn = std::move(conn);
    return TRUE;
}

void NetClient::Close() {
    std::shared_ptr<Connection> conn;
    {
        std::lock_guard guard(m_stateLock);
        conn = std::move(m_conn);
    }
    if (conn) conn->End();
    ReapWorkers(false);
}

void NetClient::CloseConnection(const std::shared_ptr<Connection>& conn) {
    {
        std::lock_guard guard(m_stateLock);
        if (m_conn == conn) m_conn.reset();
    }
    conn->End();
}

void NetClient::ReapWorkers(bool all) {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (it->conn->exited) {
            it->thread.join();  // past its last step: needs nothing from us to finish
        } else if (all) {
            // Ended connections let their threads go at once; only a thread whose frame is
            // being handled right now (we are inside its hand-over) is left to finish alone.
            bool handing;
            {
                std::lock_guard guard(it->conn->lock);
                handing = it->conn->hand == Connection::HandOver::Running;
            }
            if (handing) it->thread.detach();
            else it->thread.join();
        } else {
            ++it;
            continue;
        }
        it = m_workers.erase(it);
    }
}

BOOL NetClient::Send(const void* bytes, int n) {
    std::lock_guard sendGuard(m_sendLock);
    auto conn = Current();
    if (!conn || conn->dead) return FALSE;
    if (n < 0 || n > wire::kMaxPayload || (n > 0 && !bytes)) return FALSE;

    const int total = n + 4;
    wire::WriteU32(m_sendFrame, uint32_t(total));
    if (n > 0) std::memcpy(m_sendFrame + 4, bytes, size_t(n));

    using Clock = std::chrono::steady_clock;
    bool stalled = false;
    Clock::time_point stallStart;
    int sent = 0;
    while (sent < total) {
        const ssize_t r = ::send(conn->fd, m_sendFrame + sent, size_t(total - sent), MSG_NOSIGNAL);
        if (r > 0) {
            sent += int(r);
            stalled = false;
            continue;
        }
        if (r == 0) return FALSE;  // nothing taken, no error: give up, the link stays
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            CloseConnection(conn);
            return FALSE;
        }
        // The peer takes nothing: retry, but a peer that stops reading for good must not keep
        // the send lock (and the GUI thread) forever.
        const auto now = Clock::now();
        if (!stalled) {
            stalled = true;
            stallStart = now;
        }
        const auto limit = std::chrono::milliseconds(m_stallLimitMs.load());
        const auto waited = now - stallStart;
        if (waited >= limit) {
            CloseConnection(conn);
            return FALSE;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - waited);
        const int waitMs = int(std::clamp<int64_t>(left.count(), 1, kSendRetryMs));
        // Sleeps until the next try; only a shut-down or failed socket cuts the wait short.
        pollfd p{conn->fd, 0, 0};
        ::poll(&p, 1, waitMs);
    }
    return TRUE;
}

void NetClient::ReceiveThread(std::shared_ptr<Connection> conn) {
    Connection& c = *conn;
    c.cutter.Reset();
    c.handing = false;
    while (!c.dead) {
        // A frame filling the whole area leaves no room: it must be handled first.
        if (c.handing && c.cutter.FreeBytes() == 0) {
            if (!c.CutFrames(conn)) break;
            continue;
        }
        pollfd fds[2] = {{c.fd, POLLIN, 0}, {c.wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (c.dead || fds[1].revents) break;  // closed by the GUI thread
        if (!fds[0].revents) continue;
        // There is always room: a partial frame is shorter than the buffer, and a frame being
        // handled leaves the bytes behind it free.
        const ssize_t got = ::recv(c.fd, c.cutter.FreeSpace(), c.cutter.FreeBytes(), 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
            break;
        }
        if (got == 0) break;  // the peer closed, perhaps in the middle of a frame
        c.cutter.Commit(size_t(got));
        if (!c.CutFrames(conn)) break;
    }
    // The last frame handed over is handled before the connection ends, as it always was.
    if (c.handing) c.AwaitHandled();
    c.End();
    c.exited = true;
}
