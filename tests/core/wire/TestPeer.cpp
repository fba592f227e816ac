/*
 * Runs a one-client TCP server on a background thread for tests. Send and CloseConnection queue
 * closures under m_lock, and Wake writes to a pipe so that the poll in Run returns and sees the
 * change. Run accepts the client, appends what it receives to m_received and then empties the
 * queue, so queued actions wait for the accept. The destructor stops and joins the thread before
 * it closes the descriptors the thread uses.
 */
#include "TestPeer.h"

#include <QDir>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

TestPeer::TestPeer(int receiveBuffer) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0) throw std::runtime_error("socket");
    if (receiveBuffer > 0) {
        // Set on the listener so that the accepted socket starts with it.
        ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    m_address.sin_family = AF_INET;
    m_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below writes the real one back into
    // m_address.
    m_address.sin_port = 0;
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&m_address), sizeof m_address) != 0 ||
        ::listen(m_listen, 4) != 0) {
        throw std::runtime_error("bind/listen");
    }
    socklen_t len = sizeof m_address;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&m_address), &len);
    // Non-blocking, so that the drain loop in Run ends when the pipe is empty and Wake cannot hang
    // on a full one.
    if (::pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("pipe");
    // Started last, since Run uses the listener and the pipe at once.
    m_thread = std::thread([this] { Run(); });
}

TestPeer::~TestPeer() {
    // Set before the shutdown and the wake, so that the thread finds it set when either one
    // releases it.
    m_stop = true;
    const int conn = m_conn;
    if (conn >= 0) ::shutdown(conn, SHUT_RDWR);  // ends a blocked send
    Wake();
    m_thread.join();
    // Read again after the join: a queued CloseConnection may have closed the socket and left -1.
    if (m_conn >= 0) ::close(m_conn);
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void TestPeer::Wake() {
    const char byte = 1;
    // A failed write on a full pipe does no harm, since the bytes already there wake the poll.
    [[maybe_unused]] ssize_t ignored = ::write(m_wake[1], &byte, 1);
}

void TestPeer::Send(const QByteArray& bytes) {
    {
        std::lock_guard guard(m_lock);
        m_actions.push_back([this, bytes] {
            const int conn = m_conn;
            qsizetype off = 0;
            while (off < bytes.size() && !m_stop) {
                // send may take only part of the bytes, so off moves on by what was taken.
                // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE
                // that would end the test process.
                const ssize_t r = ::send(conn, bytes.constData() + off, size_t(bytes.size() - off),
                                         MSG_NOSIGNAL);
                if (r < 0 && errno == EINTR) continue;
                if (r <= 0) return;  // the client went away
                off += r;
            }
            WaitAcknowledged();
        });
    }
    Wake();
}

void TestPeer::CloseConnection() {
    {
        std::lock_guard guard(m_lock);
        m_actions.push_back([this] {
            // Swapping in -1 keeps later actions and the destructor from using or closing the old
            // number.
            const int conn = m_conn.exchange(-1);
            if (conn >= 0) ::close(conn);
        });
    }
    Wake();
}

void TestPeer::SetReading(bool on) {
    m_reading = on;
    // The poll set is built before each wait, so a new reading state counts only after the running
    // poll returns.
    Wake();
}

QByteArray TestPeer::Received() const {
    std::lock_guard guard(m_lock);
    return QByteArray(m_received.constData(), m_received.size());  // a deep copy: no sharing across threads
}

void TestPeer::WaitAcknowledged() {
    // Unsent plus unacknowledged bytes drop to 0 once the client's kernel holds them all.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_stop && std::chrono::steady_clock::now() < until) {
        int pending = 0;
        // An ioctl error, as after a close, ends the wait too.
        if (::ioctl(m_conn, SIOCOUTQ, &pending) != 0 || pending == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void TestPeer::Run() {
    while (!m_stop) {
        // poll skips a negative descriptor, so the second slot stays idle unless filled below.
        pollfd fds[2] = {{m_wake[0], POLLIN, 0}, {-1, 0, 0}};
        const int conn = m_conn;
        if (!m_accepted) {
            fds[1] = {m_listen, POLLIN, 0};
        } else if (conn >= 0 && m_reading && !m_clientClosed) {
            fds[1] = {conn, POLLIN, 0};
        }
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[0].revents) {
            char drain[64];
            // Emptied before the queue is run: a byte written later stays in the pipe and wakes
            // the next poll, so no action is missed.
            while (::read(m_wake[0], drain, sizeof drain) > 0) {}
        }
        if (m_stop) return;
        if (!m_accepted && (fds[1].revents & POLLIN)) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(m_listen, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
            if (fd >= 0) {
                m_clientPort = ntohs(peer.sin_port);
                m_conn = fd;
                // Set after the port and the socket, so a test that sees Accepted() can rely on
                // ClientPort().
                m_accepted = true;
            }
        } else if (m_accepted && fds[1].fd >= 0 && fds[1].revents) {
            char buf[65536];
            const ssize_t got = ::recv(conn, buf, sizeof buf, MSG_DONTWAIT);
            if (got > 0) {
                std::lock_guard guard(m_lock);
                m_received.append(buf, got);
            } else if (got == 0 || (errno != EAGAIN && errno != EINTR)) {
                // Takes the socket out of the poll set; at end of stream it would stay readable
                // and the loop would spin.
                m_clientClosed = true;
            }
        }
        if (!m_accepted) continue;
        for (;;) {
            std::function<void()> action;
            {
                std::lock_guard guard(m_lock);
                if (m_actions.empty()) break;
                action = std::move(m_actions.front());
                m_actions.pop_front();
            }
            // Run without the lock, because a send can block for long and Received() and Send()
            // need the lock meanwhile.
            action();
            ++m_done;
        }
    }
}

int TestPeer::LocalSocketByPort(uint16_t port) {
    // Each entry name is a descriptor number. QDir::System is needed to list entries that lead to
    // sockets.
    const QStringList entries = QDir("/proc/self/fd").entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString& entry : entries) {
        bool ok = false;
        const int fd = entry.toInt(&ok);
        if (!ok) continue;
        sockaddr_in local{};
        socklen_t len = sizeof local;
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) continue;
        if (local.sin_family == AF_INET && ntohs(local.sin_port) == port) {
            sockaddr_in remote{};
            len = sizeof remote;
            // Only a connected socket has a peer, so a listener on the same port is passed over.
            if (::getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &len) == 0) return fd;
        }
    }
    return -1;
}
