/*
 * Listens on a loopback port and fills its accept queue with connections of its own that are never
 * accepted. The port is published in m_port only once a connect has gone unanswered, so a failed
 * setup leaves it 0. The filling connections stay open as long as the object lives.
 */
#include "SilentListener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A connect that completes within `ms`; -1 when it does not (the socket is closed then).
int ConnectWithin(uint16_t port, int ms) {
    // Non-blocking, so that poll bounds the wait by `ms` rather than the system's own, much longer
    // connect timeout.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in a = Loopback(port);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return fd;
    pollfd p{fd, POLLOUT, 0};
    int err = 1;
    socklen_t len = sizeof err;
    // poll also reports a failed connect as writable; only SO_ERROR tells the two apart.
    if (::poll(&p, 1, ms) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) return fd;
    ::close(fd);
    return -1;
}

}  // namespace

SilentListener::SilentListener() {
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0) return;
    // Port 0 lets the system pick a free one, which getsockname then reads back.
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    if (::bind(m_listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listener, 0) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return;
    }
    const uint16_t port = ntohs(a.sin_port);
    // Connections nobody accepts fill the queue; the first that gets no answer shows it is full.
    for (int i = 0; i < 16; ++i) {
        const int fd = ConnectWithin(port, 300);
        if (fd < 0) {
            m_port = port;
            return;
        }
        m_fillers.push_back(fd);
    }
}

SilentListener::~SilentListener() {
    for (int fd : m_fillers) ::close(fd);
    if (m_listener >= 0) ::close(m_listener);
}
