#pragma once
// A raw TCP peer on an ephemeral 127.0.0.1 port for the connection tests. It accepts one
// client, records everything the client sends (while reading is on) and sends crafted bytes
// in order from its own thread, each send followed by a wait until the client's side has
// acknowledged the bytes, so that a test knows they are in the client's socket.
#include <QByteArray>

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class TestPeer {
public:
    // receiveBuffer > 0 shrinks the accepted socket's receive buffer (a peer that is slow to
    // fill up when it stops reading).
    explicit TestPeer(int receiveBuffer = 0);
    ~TestPeer();
    TestPeer(const TestPeer&) = delete;
    TestPeer& operator=(const TestPeer&) = delete;

    sockaddr_in Address() const { return m_address; }

    // Queued, run in order on the peer's thread once a client is accepted.
    void Send(const QByteArray& bytes);
    void CloseConnection();

    // Whether the peer reads what the client sends (on at the start).
    void SetReading(bool on);

    int ActionsDone() const { return m_done; }
    bool Accepted() const { return m_accepted; }
    bool ClientClosed() const { return m_clientClosed; }  // end of stream or error seen
    QByteArray Received() const;
    uint16_t ClientPort() const { return m_clientPort; }  // host order, 0 before the accept

    // The descriptor in this process whose local port is the given one (the client's socket
    // of a connection to a TestPeer), or -1.
    static int LocalSocketByPort(uint16_t port);

private:
    void Run();
    void Wake();
    void WaitAcknowledged();

    sockaddr_in m_address{};
    int m_listen = -1;
    std::atomic<int> m_conn{-1};
    int m_wake[2] = {-1, -1};
    std::thread m_thread;

    mutable std::mutex m_lock;
    std::deque<std::function<void()>> m_actions;
    QByteArray m_received;

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_reading{true};
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<int> m_done{0};
    std::atomic<uint16_t> m_clientPort{0};
};
