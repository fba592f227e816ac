#pragma once
// The one TCP connection to the platform server. Sends whole frames under a lock and runs one
// receive thread per connection that cuts the byte stream into frames and hands each frame,
// synchronously, to a window of the GUI thread as WM_NET_DATA.
//
// A frame's handler may itself close or reopen the connection. So closing never joins the
// receive thread: every connection has its own state (socket, wake-up pipe, dead flag,
// receive buffer) shared by the client and that connection's thread; Close shuts the socket
// down, marks the state dead and cancels a pending hand-over, and the thread, which only ever
// touches its own state, is reaped later. A socket is closed only when nothing refers to its
// state any more, so its descriptor can never be reused under a thread that still holds it.
#include "WinTypes.h"
#include "WireProtocol.h"

#include <netinet/in.h>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using SOCKET = int;
constexpr SOCKET INVALID_SOCKET = -1;

// lParam of WM_NET_DATA. It and the payload are valid only while the message is being handled.
struct NetDataInfo {
    SOCKET socket;
    uint32_t reserved;      // always 0
    const uint8_t* data;    // the frame's payload, after the length word
    uint32_t length;        // frame length - 4
};

// Strict dotted-quad IPv4 text ("192.168.1.10") into sin_family and sin_addr; the port is left
// alone. Host names are not looked up. FALSE, with *out unchanged, for anything else.
bool ParseIPv4(const QByteArray& text, sockaddr_in* out);

class NetClient {
public:
    static constexpr int kSendRetryMs = 100;         // wait between tries of a send that would block
    static constexpr int kSendStallLimitMs = 30000;  // no progress for this long: the link is broken
    // A connect that has no answer by then fails, as a blocking connect gives up on the
    // platform the client was designed for.
    static constexpr int kConnectTimeoutMs = 21000;

    NetClient();
    virtual ~NetClient();
    NetClient(const NetClient&) = delete;
    NetClient& operator=(const NetClient&) = delete;

    // TRUE while a connection is open (not closed and not ended by its receive thread).
    // Any thread.
    BOOL IsConnected() const;

    // Closes any open connection, connects to the server (the caller waits for the outcome, at
    // most the connect timeout), then starts the receive thread, which sends every frame to
    // notifyWnd. A failure leaves the client closed. GUI thread.
    BOOL Connect(const sockaddr_in& server, HWND notifyWnd);

    // Ends the connection: its receive thread stops without handing over another frame.
    // Harmless when closed; safe from inside a WM_NET_DATA handler. GUI thread.
    void Close();

    // Sends one frame with the n bytes as payload (already scrambled by the caller). FALSE,
    // with nothing sent, when closed or n is not 0..6996. A send that would block is retried
    // every 100 ms while the peer takes nothing for at most the stall limit; then, as on any
    // other send error, the connection is closed and FALSE returned. Any thread.
    BOOL Send(const void* bytes, int n);

    // The window that receives the frames from now on (the main window takes over the
    // connection that the login dialog opened).
    void SetNotifyWindow(HWND notifyWnd);
    HWND GetNotifyWindow() const;

    // The stall limit of Send, in milliseconds (tests shorten it).
    void SetSendStallLimit(int ms);
    // The longest wait for a connect, in milliseconds (tests shorten it; 0 or less: 21 s).
    void SetConnectTimeout(int ms);
    int ConnectTimeout() const;

    // The one-byte mask that scrambles every payload sent on this client's connections (the
    // senders apply it; see wire::Scramble).
    void SetScrambleMask(uint8_t mask) { m_mask = mask; }
    uint8_t ScrambleMask() const { return m_mask.load(); }

private:
    struct Connection;
    struct Worker {
        std::thread thread;
        std::shared_ptr<Connection> conn;
    };

    static void ReceiveThread(std::shared_ptr<Connection> conn);
    std::shared_ptr<Connection> Current() const;
    void CloseConnection(const std::shared_ptr<Connection>& conn);
    void ReapWorkers(bool all);

    sockaddr_in m_server{};
    std::atomic<HWND> m_notifyWnd{0};
    std::atomic<int> m_stallLimitMs{kSendStallLimitMs};
    std::atomic<int> m_connectTimeoutMs{kConnectTimeoutMs};
    std::atomic<uint8_t> m_mask{wire::kDefaultScrambleMask};

    mutable std::mutex m_stateLock;  // guards m_conn
    std::shared_ptr<Connection> m_conn;
    std::vector<Worker> m_workers;   // GUI thread only

    std::mutex m_sendLock;           // serialises Send: frames never interleave
    uint8_t m_sendFrame[wire::kMaxFrame];       // built under m_sendLock
};
