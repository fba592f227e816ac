/*
 * Runs a TCP server on one background thread that owns the connections, while other threads steer
 * it and watch it. The thread polls the listening socket, a wake pipe and the clients; received
 * bytes are cut into frames, unscrambled, recorded and dispatched by message code, and replies are
 * queued per client and sent as the socket takes them. Public calls that touch a connection are
 * handed to that thread through Call, which waits for the result. Records and client states are
 * published under a mutex with a condition variable, on which the WaitFor functions sleep. Start
 * must succeed before clients can connect, and Stop joins the thread.
 */
#include "DevServer.h"

#include "GbkText.h"
#include "WireProtocol.h"

#include <QCoreApplication>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A client that never reads cannot make the server hoard memory without end.
constexpr qsizetype kMaxQueuedOutput = 64 * 1024 * 1024;

// Cuts a fixed-width field at its first zero byte; a field filled to the last byte has none and is
// taken whole.
QByteArray CString(const QByteArray& field) {
    const qsizetype zero = field.indexOf('\0');
    return zero < 0 ? field : field.left(zero);
}

// The employee number as the login block carries it: decimal digits only.
int64_t ParseEmployeeNumber(const QByteArray& text) {
    // Ten digits cannot overflow the 64-bit sum, so the loop needs no overflow check. Leading
    // zeros are harmless: "0042" runs through 0, 0, 4 and 42. A result above the 32-bit range
    // simply matches no user.
    if (text.isEmpty() || text.size() > 10) return -1;
    int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// Waits for pred under the lock, keeping the Qt event loop alive when called on the
// application's thread.
bool PumpingWait(std::mutex& mutex, std::condition_variable& cv, const std::function<bool()>& pred, int timeoutMs) {
    using namespace std::chrono;
    // A negative timeout counts as zero: the condition is still tested once before the wait gives
    // up.
    const auto deadline = steady_clock::now() + milliseconds(std::max(0, timeoutMs));
    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    std::unique_lock lock(mutex);
    while (!pred()) {
        if (steady_clock::now() >= deadline) return false;
        if (pump) {
            // The mutex is released while events run, since an event handler may itself ask for
            // records or clients, and locking a std::mutex twice on one thread is undefined. The
            // condition is tested again afterwards because a notification sent during that time
            // found nobody waiting.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            lock.lock();
            if (pred()) return true;
            // Only a short sleep, so that Qt events are served again within a few milliseconds
            // even if no notification comes.
            cv.wait_for(lock, milliseconds(2));
        } else {
            cv.wait_until(lock, deadline);
        }
    }
    return true;
}

}  // namespace

const char* ToString(DevServer::Disposition disposition) {
    switch (disposition) {
    case DevServer::Disposition::Recorded: return "recorded";
    case DevServer::Disposition::Handling: return "handling";
    case DevServer::Disposition::Answered: return "answered";
    case DevServer::Disposition::Held: return "held";
    case DevServer::Disposition::Relayed: return "relayed";
    case DevServer::Disposition::LoginAccepted: return "login accepted";
    case DevServer::Disposition::LoginRefused: return "login refused";
    case DevServer::Disposition::NotLoggedIn: return "not logged in";
    case DevServer::Disposition::Malformed: return "malformed";
    case DevServer::Disposition::Unknown: return "unknown";
    }
    return "?";
}

// The number is the first 50 bytes after the 4-byte message code, and the password the 50 bytes
// after that, from offset 54. Both functions give an empty array for other messages, and mid()
// shortens the result if the payload ends early.
QByteArray DevServer::Received::LoginNumber() const {
    if (code != wire::MSG_LOGIN) return {};
    return CString(payload.mid(4, 50));
}

QByteArray DevServer::Received::LoginPassword() const {
    if (code != wire::MSG_LOGIN) return {};
    return CString(payload.mid(54, 50));
}

// Skips the message code, the filler and the block header. A payload that ends exactly after the
// header gives an empty body, the same as one that is too short.
QByteArray DevServer::Received::BroadcastBody() const {
    const int head = 4 + wire::kRequestFiller + wire::kRequestBlockHeader;
    if (code != wire::MSG_BROADCAST || payload.size() < head) return {};
    return payload.mid(head);
}

QString DevServer::LoginRefusedText() { return QStringLiteral(u"  工号或密码错误,请重新输入!"); }

struct DevServer::Impl {
    struct Client {
        int id = 0;
        int fd = -1;
        QByteArray in;
        // Bytes before outPos are sent already, so the amount still waiting is out.size() -
        // outPos. Queue, Flush and the poll loop all rely on this.
        QByteArray out;
        qsizetype outPos = 0;  // bytes of `out` already sent
        bool reading = true;
        bool loggedIn = false;
        // Set by CloseClient: the connection ends once the queued output has gone out.
        bool closeAfterFlush = false;
        // The socket is closed, but the entry stays in the map until Reap, so references held
        // further up the call stack remain valid.
        bool dead = false;
        bool processing = false;  // inside ProcessFrames: a handler must not start it again
        int32_t employee = -1;
        uint16_t peerPort = 0;
        QString peer;
    };

    DataSet data;
    Options options;
    std::atomic<int> fragmentBytes;
    std::atomic<int> channel;

    int listenFd = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    uint16_t port = 0;
    std::thread thread;
    // Lets Call recognise the server thread; holds the empty id while the loop is not running.
    std::atomic<std::thread::id> threadId{};
    std::atomic<bool> stopping{false};

    // Guards running and commands together, so that a command is never queued after the loop has
    // emptied the queue for the last time.
    std::mutex commandMutex;
    bool running = false;
    std::deque<std::function<void()>> commands;

    std::map<int, Client> clients;  // server thread only
    // Not reset by Stop, so a client id is not used again after a restart.
    int nextId = 1;

    // Guards the handler map, everyCode and watcher, which test threads replace while requests are
    // being served.
    std::mutex handlerMutex;
    std::map<uint32_t, Handler> handlers;
    Handler everyCode;
    Watcher watcher;
    std::atomic<bool> refusing{false};
    std::atomic<int> refusals{0};

    // Guards records and snapshot. Whoever changes either must notify stateCv, or a waiting thread
    // outside the pumping case sleeps until its timeout.
    mutable std::mutex stateMutex;
    mutable std::condition_variable stateCv;
    QList<Received> records;
    QList<ClientInfo> snapshot;

    std::mutex logMutex;

    Impl(DataSet d, Options o)
        : data(std::move(d)), options(std::move(o)), fragmentBytes(options.fragmentBytes), channel(options.channel) {}

    void Log(const QString& line) {
        if (!options.log) return;
        std::lock_guard guard(logMutex);
        std::fprintf(stderr, "devserver: %s\n", line.toUtf8().constData());
        std::fflush(stderr);
    }

    // Runs f on the server thread and waits for it; inline when already there or when the
    // thread is not running (then there are no connections to touch).
    template <class F>
    auto Call(F f) -> decltype(f()) {
        using R = decltype(f());
        // A handler runs on the server thread and may call the public functions; queueing its
        // action here would make the thread wait for itself.
        if (std::this_thread::get_id() == threadId.load()) return f();
        std::packaged_task<R()> task(std::move(f));
        std::future<R> result = task.get_future();
        {
            std::lock_guard guard(commandMutex);
            if (!running) {
                task();
                return result.get();
            }
            // The task lives on the caller's stack and is captured by reference. That holds
            // because the caller stays in result.get() until the task has run. An exception thrown
            // by f also travels back through the future.
            commands.push_back([&task] { task(); });
        }
        Wake();
        return result.get();
    }

    // One byte makes poll return. The write does not block; if the pipe is full, the bytes already
    // in it wake the loop just as well, so the result can be ignored.
    void Wake() {
        const char b = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite, &b, 1);
    }

    // The client map belongs to the server thread, so other threads get this copy instead. It has
    // to be called after each change to a field of ClientInfo, or WaitForClients tests old values.
    void UpdateSnapshot() {
        QList<ClientInfo> list;
        for (const auto& [id, c] : clients) {
            if (c.dead) continue;
            list.append({c.id, c.loggedIn, c.employee, c.reading, c.peerPort});
        }
        {
            std::lock_guard guard(stateMutex);
            snapshot = list;
        }
        stateCv.notify_all();
    }

    // The index is the record's position at the time it is added, taken under the same lock as the
    // append. HandleRequest keeps it to settle the record later.
    int Record(Received r) {
        int index = 0;
        {
            std::lock_guard guard(stateMutex);
            index = r.index = int(records.size());
            records.append(std::move(r));
        }
        stateCv.notify_all();
        return index;
    }

    // What became of a request recorded while it was handled. Only this thread records, so the
    // record is still at its index unless a test cleared the records meanwhile.
    void Settle(int index, Disposition disposition) {
        {
            std::lock_guard guard(stateMutex);
            if (index >= records.size() || records[index].disposition != Disposition::Handling) return;
            records[index].disposition = disposition;
        }
        stateCv.notify_all();
    }

    Client* Find(int id) {
        auto it = clients.find(id);
        return it == clients.end() || it->second.dead ? nullptr : &it->second;
    }

    // Closes the socket and marks the client, but does not erase it; unsent output is lost. A
    // second call does nothing, which keeps a descriptor number that the system has reused from
    // being closed by mistake.
    void Drop(Client& c, const QString& reason) {
        if (c.dead) return;
        ::close(c.fd);
        c.fd = -1;
        c.dead = true;
        Log(QStringLiteral("client %1 closed: %2").arg(c.id).arg(reason));
        UpdateSnapshot();
    }

    // Sends until the queue is empty or the socket is full; in the second case the loop asks for
    // POLLOUT and calls again. MSG_NOSIGNAL turns a write to a closed connection into an error
    // instead of a SIGPIPE that would end the process.
    void Flush(Client& c) {
        while (!c.dead && c.outPos < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.constData() + c.outPos, size_t(c.out.size() - c.outPos),
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                c.outPos += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            Drop(c, QStringLiteral("send failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        if (c.dead) return;
        // With nothing left to send, a requested close takes effect here. This also covers
        // CloseClient on a connection whose queue was empty from the start.
        if (c.outPos >= c.out.size()) {
            c.out.clear();
            c.outPos = 0;
            if (c.closeAfterFlush) Drop(c, QStringLiteral("closed by the server"));
        } else if (c.outPos > 1024 * 1024) {
            // Sent bytes are cut off only once they pass 1 MiB, because each removal moves the
            // rest of the buffer; doing it after every partial send would copy a large queue again
            // and again.
            c.out.remove(0, c.outPos);
            c.outPos = 0;
        }
    }

    void Queue(Client& c, const QByteArray& bytes) {
        if (c.dead) return;
        // Only unsent bytes count: with 60 MiB waiting, another 5 MiB would make 65 and the client
        // is dropped.
        if (c.out.size() - c.outPos + bytes.size() > kMaxQueuedOutput) {
            Drop(c, QStringLiteral("it does not read what the server sends"));
            return;
        }
        c.out.append(bytes);
    }

    // Cuts the message with the fragment size in force now, so a later change affects only later
    // messages. It only queues; the caller has to see to the Flush. If the limit drops the client
    // partway, the remaining fragments are ignored by Queue.
    int QueueMessage(Client& c, const QByteArray& message, int onChannel) {
        const QList<QByteArray> frames = ServerWire::Fragment(message, onChannel, fragmentBytes.load());
        for (const QByteArray& f : frames) Queue(c, f);
        return int(frames.size());
    }

    // Builds the message a reply stands for; empty for DevReply::None.
    static QByteArray ReplyMessage(const ParsedRequest& request, const DevReply& reply) {
        switch (reply.kind) {
        case DevReply::Kind::Table:
            return ServerWire::DataReply(request.handle, request.kind, request.code, reply.table.ToWire());
        case DevReply::Kind::ResultBytes:
            return ServerWire::DataReply(request.handle, request.kind, request.code, reply.bytes);
        case DevReply::Kind::Message:
            return reply.bytes;
        case DevReply::Kind::None:
            break;
        }
        return {};
    }

    void Accept() {
        // Takes every waiting connection until accept4 reports that none is left; the listening
        // socket does not block, so the loop ends.
        for (;;) {
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;  // EAGAIN, or a connection that vanished before we took it
            }
            // Without this, small replies could be held back by the kernel to be joined with later
            // data.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            if (options.socketBufferBytes > 0) {
                const int size = options.socketBufferBytes;
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
                ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
            }
            Client c;
            c.id = nextId++;
            c.fd = fd;
            char host[INET_ADDRSTRLEN] = "?";
            ::inet_ntop(AF_INET, &peer.sin_addr, host, sizeof host);
            c.peerPort = ntohs(peer.sin_port);
            c.peer = QStringLiteral("%1:%2").arg(QString::fromLatin1(host)).arg(c.peerPort);
            auto [it, inserted] = clients.emplace(c.id, std::move(c));
            Client& client = it->second;
            Log(QStringLiteral("client %1 connected from %2").arg(client.id).arg(client.peer));
            UpdateSnapshot();
            // The server speaks first: the client is asked to log in as soon as it is connected.
            QueueMessage(client, ServerWire::LoginAsk(), 0);
            Flush(client);
        }
    }

    void Read(Client& c) {
        char buf[65536];
        // One read per poll round is enough, and other clients get their turn; poll reports the
        // socket again while data is left.
        const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n == 0) {
            Drop(c, c.in.isEmpty() ? QStringLiteral("the peer closed") : QStringLiteral("the peer closed in the middle of a frame"));
            return;
        }
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            Drop(c, QStringLiteral("receive failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
            return;
        }
        c.in.append(buf, qsizetype(n));
        ProcessFrames(c);
    }

    void ProcessFrames(Client& c) {
        // A handler that calls SetReading(true) for its own client arrives here again. The outer
        // loop still holds its position in the buffer, so a second pass would handle the same
        // frames twice; the outer loop goes on with them anyway.
        if (c.processing) return;
        c.processing = true;
        qsizetype pos = 0;
        // dead and reading are tested before each frame because the message just handled may have
        // changed them. Frames left over stay in the buffer until reading is switched on again.
        while (!c.dead && c.reading && c.in.size() - pos >= 4) {
            const uint32_t length = wire::ReadU32(reinterpret_cast<const uint8_t*>(c.in.constData()) + pos);
            // A frame holds at least its length word and a message code, at most 7000 bytes.
            if (length < 8 || length > uint32_t(wire::kMaxFrame)) {
                Drop(c, QStringLiteral("bad frame length %1").arg(length));
                return;
            }
            // The length includes its own 4 bytes. With length 20 and 15 bytes buffered the loop
            // waits for more; with 20 it takes a payload of 16 and moves on by 20.
            if (c.in.size() - pos < qsizetype(length)) break;
            QByteArray payload = c.in.mid(pos + 4, qsizetype(length) - 4);
            pos += qsizetype(length);
            wire::Scramble(reinterpret_cast<uint8_t*>(payload.data()), size_t(payload.size()), options.scrambleMask);
            HandleMessage(c, payload);
        }
        c.processing = false;
        // Handled frames are removed in one go after the loop, so several frames from one read
        // cost a single move of the buffer.
        if (!c.dead) c.in.remove(0, pos);
        Flush(c);
    }

    void HandleMessage(Client& c, const QByteArray& payload) {
        Received r;
        r.client = c.id;
        // Reading four bytes needs no check here: ProcessFrames lets no frame under 8 bytes
        // through, which leaves a payload of at least 4.
        r.code = wire::ReadU32(reinterpret_cast<const uint8_t*>(payload.constData()));
        r.payload = payload;
        switch (r.code) {
        case wire::MSG_LOGIN: HandleLogin(c, r); return;
        case wire::MSG_HEARTBEAT:
            r.disposition = Disposition::Recorded;
            Record(std::move(r));
            return;
        case wire::MSG_REQUEST: HandleRequest(c, r); return;
        case wire::MSG_BROADCAST: HandleBroadcast(c, r); return;
        default:
            r.disposition = Disposition::Unknown;
            Log(QStringLiteral("client %1: unknown message code %2 ignored").arg(c.id).arg(r.code));
            Record(std::move(r));
            return;
        }
    }

    void HandleLogin(Client& c, Received& r) {
        const DevUser* user = nullptr;
        int64_t number = -1;
        // A login block that is too short is not treated as malformed; it leaves user null and
        // ends as a refused login.
        if (r.payload.size() >= 4 + wire::kLoginBlock) {
            number = ParseEmployeeNumber(r.LoginNumber());
            user = number > 0 ? data.FindUser(number) : nullptr;
            if (user && user->PasswordGbk() != r.LoginPassword()) user = nullptr;
        }
        const QString who = number > 0 ? QString::number(number) : QStringLiteral("(no valid employee number)");
        if (user) {
            c.loggedIn = true;
            c.employee = user->number;
            r.disposition = Disposition::LoginAccepted;
            Log(QStringLiteral("client %1: login %2 accepted").arg(c.id).arg(who));
            Record(std::move(r));
            QueueMessage(c, ServerWire::LoginAccepted(user->Record()), 0);
        } else {
            // A failed login also ends an earlier successful one on the same connection, so its
            // requests are no longer answered.
            c.loggedIn = false;
            c.employee = -1;
            r.disposition = Disposition::LoginRefused;
            Log(QStringLiteral("client %1: login %2 refused").arg(c.id).arg(who));
            Record(std::move(r));
            QueueMessage(c, ServerWire::LoginRefused(GbkText::FromUnicode(LoginRefusedText())), 0);
        }
        // The record was published before the snapshot, so a test that has seen the login record
        // may briefly still read the old login state from Clients().
        UpdateSnapshot();
    }

    void HandleRequest(Client& c, Received& r) {
        const ParsedRequest request = ParsedRequest::FromPayload(r.payload);
        r.request = request;
        // Checked before the form, so a malformed request from a client that is not logged in
        // counts as NotLoggedIn. Neither case sends a reply.
        if (!c.loggedIn) {
            r.disposition = Disposition::NotLoggedIn;
            Log(QStringLiteral("client %1: %2 refused: not logged in").arg(c.id).arg(request.Describe()));
            Record(std::move(r));
            return;
        }
        if (request.form == ParsedRequest::Form::Malformed) {
            r.disposition = Disposition::Malformed;
            Log(QStringLiteral("client %1: %2 not answered").arg(c.id).arg(request.Describe()));
            Record(std::move(r));
            return;
        }
        // On the record before the watcher or the handler runs: whatever they do, a test that
        // sees it finds the request recorded.
        r.disposition = Disposition::Handling;
        const int index = Record(std::move(r));
        Handler handler;
        Watcher watch;
        {
            // Handlers are copied under the lock and called without it, so a handler can replace
            // or clear handlers, itself included, without a deadlock. A handler set for the code
            // goes before the one for every code.
            std::lock_guard guard(handlerMutex);
            auto it = handlers.find(request.code);
            if (it != handlers.end()) handler = it->second;
            else handler = everyCode;
            watch = watcher;
        }
        if (watch) watch(request);
        DevReply reply;
        QString how;
        if (handler) {
            // An exception leaving the server thread would terminate the process, so it becomes a
            // request without a reply, with the reason in the log.
            try {
                reply = handler(request);
            } catch (const std::exception& e) {
                reply = DevReply::NoReply();
                how = QStringLiteral("handler failed: %1").arg(QString::fromLocal8Bit(e.what()));
            }
            if (how.isEmpty()) how = QStringLiteral("handler");
        } else {
            reply = DevReply::Of(data.Answer(request, &how));
            // Refusing applies only to answers from the data set, and only to action results;
            // lists still load, and a handler's reply is not changed.
            if (refusing && IsActionResult(reply.table)) {
                reply = DevReply::Of(ResultSetBuilder::Outcome(-1, QStringLiteral(u"提示"), RefusalText()));
                how = QStringLiteral("refused");
                ++refusals;
            }
        }
        QByteArray message;
        try {
            message = ReplyMessage(request, reply);
        } catch (const std::exception& e) {
            how = QStringLiteral("reply failed: %1").arg(QString::fromLocal8Bit(e.what()));
        }
        // The handler may have closed this connection.
        if (c.dead || message.isEmpty()) {
            Log(QStringLiteral("client %1: %2 -> %3, no reply").arg(c.id).arg(request.Describe(), how));
            Settle(index, Disposition::Held);
            return;
        }
        // Settled before the reply is queued, so a test that finds the record answered cannot
        // assume that the client has received anything yet.
        Settle(index, Disposition::Answered);
        const int fragments = QueueMessage(c, message, channel.load());
        const QString rows = reply.kind == DevReply::Kind::Table ? QStringLiteral("%1 row(s), ").arg(reply.table.RowCount()) : QString();
        Log(QStringLiteral("client %1: %2 -> %3, %4%5 fragment(s) on channel %6")
                .arg(c.id).arg(request.Describe(), how, rows).arg(fragments).arg(channel.load()));
    }

    void HandleBroadcast(Client& c, Received& r) {
        if (!c.loggedIn) {
            r.disposition = Disposition::NotLoggedIn;
            Log(QStringLiteral("client %1: broadcast refused: not logged in").arg(c.id));
            Record(std::move(r));
            return;
        }
        if (r.payload.size() < 4 + wire::kRequestFiller + wire::kRequestBlockHeader) {
            r.disposition = Disposition::Malformed;
            Log(QStringLiteral("client %1: broadcast of %2 bytes is too short").arg(c.id).arg(r.payload.size()));
            Record(std::move(r));
            return;
        }
        r.disposition = Disposition::Relayed;
        // Kept apart because the record is moved away on the next line, while the message is still
        // needed for relaying.
        const QByteArray message = r.payload;
        Record(std::move(r));
        const int reached = Broadcast(message);
        Log(QStringLiteral("client %1: broadcast relayed to %2 client(s)").arg(c.id).arg(reached));
    }

    // Goes to each client that is logged in, the sender included. Each is flushed here, since
    // ProcessFrames flushes only the client whose frames it is reading.
    int Broadcast(const QByteArray& message) {
        int reached = 0;
        for (auto& [id, other] : clients) {
            if (other.dead || !other.loggedIn) continue;
            QueueMessage(other, message, channel.load());
            Flush(other);
            ++reached;
        }
        return reached;
    }

    void RunCommands() {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard guard(commandMutex);
            // Takes the whole queue at once and runs it without the lock, so other threads can add
            // commands meanwhile; those are run in the next round.
            batch.swap(commands);
        }
        for (auto& f : batch) f();
    }

    void Reap() {
        for (auto it = clients.begin(); it != clients.end();) {
            if (it->second.dead) it = clients.erase(it);
            else ++it;
        }
    }

    void Loop() {
        threadId.store(std::this_thread::get_id());
        std::vector<pollfd> fds;
        std::vector<int> ids;
        while (!stopping.load()) {
            fds.clear();
            ids.clear();
            fds.push_back({wakeRead, POLLIN, 0});
            fds.push_back({listenFd, POLLIN, 0});
            // The sets are rebuilt each round because reading and pending output change. Asking
            // for POLLOUT with nothing to send would make poll return at once, over and over.
            for (const auto& [id, c] : clients) {
                short events = 0;
                if (c.reading) events |= POLLIN;
                if (c.outPos < c.out.size()) events |= POLLOUT;
                fds.push_back({c.fd, events, 0});
                ids.push_back(id);
            }
            const int n = ::poll(fds.data(), nfds_t(fds.size()), -1);
            if (n < 0) {
                if (errno == EINTR) continue;
                Log(QStringLiteral("poll failed: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
                break;
            }
            if (fds[0].revents) {
                char drain[256];
                // The pipe is emptied before the commands are taken. A command is queued before
                // its wake byte is written, so one that misses this batch still leaves a byte for
                // the next poll.
                while (::read(wakeRead, drain, sizeof drain) > 0) {}
                RunCommands();
            }
            if (fds[1].revents & POLLIN) Accept();
            for (size_t i = 0; i < ids.size(); ++i) {
                // The id is looked up again because a command or another client's message may have
                // closed this one since poll. Entry i belongs to fds[i + 2], after the pipe and
                // the listening socket; clients just accepted wait for the next round.
                Client* c = Find(ids[i]);
                if (!c) continue;
                const short revents = fds[i + 2].revents;
                if ((revents & POLLIN) && c->reading) Read(*c);
                // While POLLIN is also set, the data that came before the hang-up is read first;
                // the later read of 0 bytes then drops the client. A client with reading off is
                // dropped here, since poll reports hang-ups without being asked.
                if (!c->dead && (revents & (POLLERR | POLLHUP | POLLNVAL)) && !(revents & POLLIN))
                    Drop(*c, QStringLiteral("connection lost"));
                if (!c->dead && (revents & POLLOUT)) Flush(*c);
            }
            // The one place in the loop where entries are erased, at a point where no reference to
            // a client is held.
            Reap();
        }
        for (auto& [id, c] : clients)
            if (!c.dead) Drop(c, QStringLiteral("server stopped"));
        clients.clear();
        UpdateSnapshot();
        // From here on callers run their actions themselves: there is nothing left to touch.
        std::lock_guard guard(commandMutex);
        running = false;
        threadId.store(std::thread::id{});
        // Commands that came too late still have callers waiting on their futures. Run here, they
        // find no client and return, instead of leaving those callers blocked for good.
        for (auto& f : commands) f();
        commands.clear();
    }
};

DevServer::DevServer(DataSet data, Options options) : d_(std::make_unique<Impl>(std::move(data), std::move(options))) {
    // Options out of range are replaced rather than reported: a fragment size of 0 becomes the
    // maximum. SetFragmentBytes and SetChannel refuse such values instead.
    if (!ServerWire::IsValidChannel(d_->channel.load())) d_->channel = 0;
    if (d_->fragmentBytes.load() < 1 || d_->fragmentBytes.load() > ServerWire::kMaxFragmentBytes)
        d_->fragmentBytes = ServerWire::kMaxFragmentBytes;
}

DevServer::DevServer() : DevServer(DataSet(), Options()) {}

DevServer::DevServer(DataSet data) : DevServer(std::move(data), Options()) {}

DevServer::~DevServer() { Stop(); }

bool DevServer::Start(QString* error) {
    auto fail = [&](const QString& what) {
        if (error) *error = what;
        if (d_->listenFd >= 0) ::close(d_->listenFd);
        if (d_->wakeRead >= 0) ::close(d_->wakeRead);
        if (d_->wakeWrite >= 0) ::close(d_->wakeWrite);
        d_->listenFd = d_->wakeRead = d_->wakeWrite = -1;
        return false;
    };
    if (d_->thread.joinable()) return fail(QStringLiteral("already running"));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(d_->options.port);
    if (::inet_pton(AF_INET, d_->options.bindAddress.constData(), &addr.sin_addr) != 1)
        return fail(QStringLiteral("%1 is no dotted IPv4 address").arg(QString::fromLatin1(d_->options.bindAddress)));
    int pipeFds[2];
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) return fail(QStringLiteral("pipe: %1").arg(std::strerror(errno)));
    d_->wakeRead = pipeFds[0];
    d_->wakeWrite = pipeFds[1];
    d_->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (d_->listenFd < 0) return fail(QStringLiteral("socket: %1").arg(std::strerror(errno)));
    const int one = 1;
    ::setsockopt(d_->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (d_->options.socketBufferBytes > 0) {
        // Set before listen so that accepted sockets start with the small window.
        const int size = d_->options.socketBufferBytes;
        ::setsockopt(d_->listenFd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    if (::bind(d_->listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        return fail(QStringLiteral("cannot bind %1:%2: %3").arg(QString::fromLatin1(d_->options.bindAddress)).arg(d_->options.port).arg(std::strerror(errno)));
    if (::listen(d_->listenFd, 64) != 0) return fail(QStringLiteral("listen: %1").arg(std::strerror(errno)));
    socklen_t len = sizeof addr;
    ::getsockname(d_->listenFd, reinterpret_cast<sockaddr*>(&addr), &len);
    // With port 0 in the options the system picks a free port, so the real one is read back from
    // the socket.
    d_->port = ntohs(addr.sin_port);
    d_->stopping = false;
    {
        std::lock_guard guard(d_->commandMutex);
        // Set before the thread exists, so a call made right after Start is queued for the loop
        // and not run on the caller's thread beside it.
        d_->running = true;
    }
    d_->thread = std::thread([this] { d_->Loop(); });
    d_->Log(QStringLiteral("listening on %1:%2 (%3 users, %4 reply tables, fragments of %5 bytes on channel %6)")
                .arg(QString::fromLatin1(d_->options.bindAddress)).arg(d_->port)
                .arg(d_->data.Users().size()).arg(d_->data.Codes().size())
                .arg(d_->fragmentBytes.load()).arg(d_->channel.load()));
    return true;
}

// The flag alone would go unnoticed, as poll waits without a timeout; the wake byte makes the loop
// look at it. The descriptors are closed only after the join, when the loop no longer uses them.
// Calling it again does nothing.
void DevServer::Stop() {
    if (!d_->thread.joinable()) return;
    d_->stopping = true;
    d_->Wake();
    d_->thread.join();
    ::close(d_->listenFd);
    ::close(d_->wakeRead);
    ::close(d_->wakeWrite);
    d_->listenFd = d_->wakeRead = d_->wakeWrite = -1;
}

bool DevServer::IsRunning() const {
    std::lock_guard guard(d_->commandMutex);
    return d_->running;
}

uint16_t DevServer::Port() const { return d_->port; }

bool DevServer::SetFragmentBytes(int bytes) {
    if (bytes < 1 || bytes > ServerWire::kMaxFragmentBytes) return false;
    d_->fragmentBytes = bytes;
    return true;
}

bool DevServer::SetChannel(int channel) {
    if (!ServerWire::IsValidChannel(channel)) return false;
    d_->channel = channel;
    return true;
}

int DevServer::FragmentBytes() const { return d_->fragmentBytes.load(); }
int DevServer::Channel() const { return d_->channel.load(); }

// An empty handler stored for a code sends that code to the data set even when a handler for every
// code is set, because the map entry is found first.
void DevServer::SetHandler(uint32_t requestCode, Handler handler) {
    std::lock_guard guard(d_->handlerMutex);
    d_->handlers[requestCode] = std::move(handler);
}

// The code falls back to the handler for every code, or to the data set. A request already being
// handled keeps its own copy.
void DevServer::ClearHandler(uint32_t requestCode) {
    std::lock_guard guard(d_->handlerMutex);
    d_->handlers.erase(requestCode);
}

void DevServer::SetHandlerForEveryCode(Handler handler) {
    std::lock_guard guard(d_->handlerMutex);
    d_->everyCode = std::move(handler);
}

void DevServer::SetRefusingActions(bool refusing) { d_->refusing = refusing; }

int DevServer::Refusals() const { return d_->refusals; }

QString DevServer::RefusalText() { return QStringLiteral(u"  服务器拒绝了此操作!"); }

// Tells the outcome of an action from a list by its shape: at least three columns, the first
// titled 结果.
bool DevServer::IsActionResult(const ResultSetBuilder& table) {
    return table.ColumnCount() >= 3 && table.Title(0) == QStringLiteral(u"结果");
}

void DevServer::SetRequestWatcher(Watcher watcher) {
    std::lock_guard guard(d_->handlerMutex);
    d_->watcher = std::move(watcher);
}

// The bytes go out exactly as given, without a frame around them, so a test can send broken or
// partial frames. True means that the client was found, not that it received them.
bool DevServer::SendRaw(int client, const QByteArray& bytes) {
    return d_->Call([&] {
        Impl::Client* c = d_->Find(client);
        if (!c) return false;
        d_->Queue(*c, bytes);
        d_->Flush(*c);
        return true;
    });
}

bool DevServer::SendFrame(int client, const QByteArray& payload) { return SendRaw(client, ServerWire::Frame(payload)); }

// A negative channel stands for the one currently set on the server.
bool DevServer::SendMessage(int client, const QByteArray& message, int channel) {
    return d_->Call([&] {
        Impl::Client* c = d_->Find(client);
        if (!c) return false;
        d_->QueueMessage(*c, message, channel < 0 ? d_->channel.load() : channel);
        d_->Flush(*c);
        return true;
    });
}

// Lets a test answer a request that a handler left open. The stored record is not changed by this
// and stays Held. An empty message, as from NoReply, gives false.
bool DevServer::SendReply(int client, const ParsedRequest& request, const DevReply& reply) {
    const QByteArray message = Impl::ReplyMessage(request, reply);
    if (message.isEmpty()) return false;
    return SendMessage(client, message);
}

bool DevServer::AskLogin(int client) {
    return d_->Call([&] {
        Impl::Client* c = d_->Find(client);
        if (!c) return false;
        // The login is forgotten before the question goes out, so requests are refused until the
        // client has logged in again.
        c->loggedIn = false;
        c->employee = -1;
        d_->UpdateSnapshot();
        d_->QueueMessage(*c, ServerWire::LoginAsk(), 0);
        d_->Flush(*c);
        return true;
    });
}

bool DevServer::CloseClient(int client) {
    return d_->Call([&] {
        Impl::Client* c = d_->Find(client);
        if (!c) return false;
        // No further frames are read, but output already queued is still delivered; if none is
        // waiting, Flush closes the connection at once.
        c->reading = false;
        c->closeAfterFlush = true;
        d_->Flush(*c);
        return true;
    });
}

bool DevServer::SetReading(int client, bool reading) {
    return d_->Call([&] {
        Impl::Client* c = d_->Find(client);
        // A connection that is being closed cannot be switched back to reading.
        if (!c || c->closeAfterFlush) return false;
        c->reading = reading;
        d_->UpdateSnapshot();
        // Frames that arrived whole while reading was off are handled now.
        if (reading) d_->ProcessFrames(*c);
        return true;
    });
}

int DevServer::PushBroadcast(const QByteArray& body, uint32_t kind, uint32_t handle) {
    const QByteArray message = ServerWire::Broadcast(kind, handle, body);
    return d_->Call([&] { return d_->Broadcast(message); });
}

QList<DevServer::ClientInfo> DevServer::Clients() const {
    std::lock_guard guard(d_->stateMutex);
    return d_->snapshot;
}

// The condition runs with the state mutex held, so it must judge by the list it is given and not
// call Clients() or Records(), which lock the same mutex.
bool DevServer::WaitForClients(const std::function<bool(const QList<ClientInfo>&)>& pred, int timeoutMs) const {
    return PumpingWait(d_->stateMutex, d_->stateCv, [&] { return pred(d_->snapshot); }, timeoutMs);
}

// Counts connections, whether logged in or not.
bool DevServer::WaitForClientCount(int count, int timeoutMs) const {
    return WaitForClients([count](const QList<ClientInfo>& list) { return list.size() == count; }, timeoutMs);
}

QList<DevServer::Received> DevServer::Records() const {
    std::lock_guard guard(d_->stateMutex);
    return d_->records;
}

int DevServer::RecordCount() const {
    std::lock_guard guard(d_->stateMutex);
    return int(d_->records.size());
}

// Numbering starts again at 0 afterwards, so a start index taken from RecordCount() earlier no
// longer fits.
void DevServer::ClearRecords() {
    std::lock_guard guard(d_->stateMutex);
    d_->records.clear();
}

std::optional<DevServer::Received> DevServer::WaitForRecord(const std::function<bool(const Received&)>& pred,
                                                            int timeoutMs, int from) const {
    std::optional<Received> found;
    // The position is kept between wake-ups, so a record that did not match is not tested again.
    // To look only at what an action causes, take RecordCount() first and pass it as from: with 5
    // records present, the search begins at index 5.
    int next = std::max(0, from);
    PumpingWait(d_->stateMutex, d_->stateCv, [&] {
        for (; next < d_->records.size(); ++next) {
            // A request still being handled is offered once it is settled.
            if (d_->records[next].disposition == Disposition::Handling) return false;
            if (pred(d_->records[next])) {
                found = d_->records[next];
                return true;
            }
        }
        return false;
    }, timeoutMs);
    return found;
}

std::optional<DevServer::Received> DevServer::WaitForCode(uint32_t messageCode, int timeoutMs, int from) const {
    return WaitForRecord([messageCode](const Received& r) { return r.code == messageCode; }, timeoutMs, from);
}

std::optional<DevServer::Received> DevServer::WaitForRequest(uint32_t requestCode, int timeoutMs, int from) const {
    // Requests refused for a missing login or a bad form carry a parsed request as well and match
    // too, so the caller should look at the disposition. Logins and heartbeats have none and are
    // passed over.
    return WaitForRecord([requestCode](const Received& r) { return r.request && r.request->code == requestCode; },
                         timeoutMs, from);
}
