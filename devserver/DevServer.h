#pragma once
// The stand-in platform server. It runs on its own thread with POSIX sockets and poll, never
// on the caller's event loop, so a test can run the client on the GUI thread against it in
// the same process. It asks every new connection for a login, checks users against its data
// set, records every message it receives, answers requests from the data set (or from a
// per-code handler) with zlib data replies split into fragments, and relays broadcasts to
// every logged-in client, the sender included. Heartbeats are recorded and never answered.
//
// Every public method is thread-safe. The actions (SendRaw, CloseClient, ...) run on the
// server thread and return once done there; handlers run on the server thread too and may
// call the actions, but must not wait for records.
#include "DataSet.h"
#include "DevReply.h"
#include "ParsedRequest.h"
#include "ServerWire.h"
#include "WireProtocol.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class DevServer {
public:
    struct Options {
        QByteArray bindAddress = "127.0.0.1";  // dotted IPv4
        uint16_t port = 0;                     // 0: an ephemeral port, see Port()
        int fragmentBytes = ServerWire::kMaxFragmentBytes;
        int channel = 0;                       // 0, 1, 2, 3 or 8; the login exchange always uses 0
        bool log = false;                      // one line per connection and request on stderr
        int socketBufferBytes = 0;             // receive and send buffer of each connection; 0: system default
        uint8_t scrambleMask = wire::kDefaultScrambleMask;  // the client's mask, taken off what it sends
    };

    // What the server did with a received message.
    enum class Disposition {
        Recorded,       // heartbeat: kept, never answered
        Handling,       // request recorded on arrival, its watcher, handler or data set still at work
        Answered,       // request answered with a data reply
        Held,           // request whose handler chose not to answer (yet)
        Relayed,        // broadcast sent to every logged-in client
        LoginAccepted,
        LoginRefused,
        NotLoggedIn,    // request or broadcast before a good login: not answered, not relayed
        Malformed,      // request block or broadcast too short or inconsistent: not answered
        Unknown,        // a message code the server does not know: ignored
    };

    struct Received {
        int index = 0;          // position in the record, from 0
        int client = 0;
        uint32_t code = 0;      // the message code (first word)
        QByteArray payload;     // unscrambled, code word included
        std::optional<ParsedRequest> request;  // MSG_REQUEST only
        Disposition disposition = Disposition::Recorded;

        // MSG_LOGIN: the employee number text and the password as sent (up to the first zero).
        QByteArray LoginNumber() const;
        QByteArray LoginPassword() const;
        // MSG_BROADCAST: the body after the code, the filler and the 16-byte header.
        QByteArray BroadcastBody() const;
    };

    struct ClientInfo {
        int id = 0;
        bool loggedIn = false;
        int32_t employee = -1;  // the logged-in user, -1 before a good login
        bool reading = true;
        uint16_t peerPort = 0;
    };

    using Handler = std::function<DevReply(const ParsedRequest&)>;

    DevServer();
    explicit DevServer(DataSet data);
    DevServer(DataSet data, Options options);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Binds and starts the server thread; false with an error when the address cannot be used.
    bool Start(QString* error = nullptr);
    // Closes every connection and the listening socket and ends the thread. The records stay.
    void Stop();
    bool IsRunning() const;
    uint16_t Port() const;

    // Fragment size (1 to ServerWire::kMaxFragmentBytes) and channel of the messages that
    // follow; false for a value out of range.
    bool SetFragmentBytes(int bytes);
    bool SetChannel(int channel);
    int FragmentBytes() const;
    int Channel() const;

    // Answers a request code with the handler instead of the data set.
    void SetHandler(uint32_t requestCode, Handler handler);
    void ClearHandler(uint32_t requestCode);
    // Answers every request code that has no handler of its own with this handler instead of
    // the data set; an empty function ends it.
    void SetHandlerForEveryCode(Handler handler);

    // While refusing, a request that the data set answers with an action's result row (a table
    // whose first title is "结果": flag, title, text or address) is answered with that action
    // refused: flag -1, "提示" and RefusalText(). A code with a handler of its own is the
    // handler's. Refusals() counts the requests refused so far.
    void SetRefusingActions(bool refusing);
    int Refusals() const;
    static QString RefusalText();
    static bool IsActionResult(const ResultSetBuilder& table);

    // Runs on the server's thread for every well-formed request of a logged-in client, before it
    // is answered (a test reacts to a request's arrival); an empty function ends it.
    using Watcher = std::function<void(const ParsedRequest&)>;
    void SetRequestWatcher(Watcher watcher);

    // Actions on one connection; false when there is no such open connection.
    bool SendRaw(int client, const QByteArray& bytes);           // bytes as they are
    bool SendFrame(int client, const QByteArray& payload);       // length word + payload
    bool SendMessage(int client, const QByteArray& message, int channel = -1);  // fragmented
    bool SendReply(int client, const ParsedRequest& request, const DevReply& reply);
    bool AskLogin(int client);          // MSG_LOGIN_ASK again; the client counts as logged out until it logs in
    bool CloseClient(int client);       // after what is queued for it has been sent
    bool SetReading(int client, bool reading);  // false: its bytes stay in the socket buffers
    // A broadcast [1034][28][kind][handle][0][0][body] to every logged-in client; returns how
    // many it went to.
    int PushBroadcast(const QByteArray& body, uint32_t kind = 8, uint32_t handle = 0);

    QList<ClientInfo> Clients() const;
    // Waits until pred holds for the open connections; false after the timeout.
    bool WaitForClients(const std::function<bool(const QList<ClientInfo>&)>& pred, int timeoutMs = 5000) const;
    bool WaitForClientCount(int count, int timeoutMs = 5000) const;

    // Everything received, in order. A request is there from its arrival, before its watcher and
    // handler run, as Handling until it is answered or held.
    QList<Received> Records() const;
    int RecordCount() const;
    void ClearRecords();
    // The first record from index `from` on that satisfies pred, waiting up to the timeout; a
    // request is offered to pred once it is no longer Handling.
    // Called on the application's thread it keeps the Qt event loop running while it waits,
    // so a client on the GUI thread can go on talking to the server.
    std::optional<Received> WaitForRecord(const std::function<bool(const Received&)>& pred,
                                          int timeoutMs = 5000, int from = 0) const;
    std::optional<Received> WaitForCode(uint32_t messageCode, int timeoutMs = 5000, int from = 0) const;
    std::optional<Received> WaitForRequest(uint32_t requestCode, int timeoutMs = 5000, int from = 0) const;

    // The text a refused login shows (GBK on the wire).
    static QString LoginRefusedText();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

const char* ToString(DevServer::Disposition disposition);
