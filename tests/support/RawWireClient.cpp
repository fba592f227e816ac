/*
 * Speaks the client's side of the wire protocol over a plain TCP socket. Outgoing messages are
 * built from 32-bit words, scrambled and framed behind a length word. Incoming bytes gather in
 * in_, are cut into fragments there, and are joined per channel in partial_ until a message ends.
 * Connect has to come first, since sends and reads fail without a socket. A read that loops over
 * several fragments or messages works towards one deadline, so its timeout does not start again
 * with each piece.
 */
#include "RawWireClient.h"

#include "TestWireBytes.h"
#include "WireProtocol.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace {

// Stops at 0 because poll takes a negative timeout as "wait for ever"; with 0 it still reports
// data that is already there.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left < 0 ? 0 : int(left);
}

}  // namespace

uint32_t RawWireClient::Message::Code() const {
    return bytes.size() < 4 ? 0 : wire::ReadU32(reinterpret_cast<const uint8_t*>(bytes.constData()));
}

RawWireClient::~RawWireClient() { Close(); }

bool RawWireClient::Connect(uint16_t port, const char* host) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, host, &addr.sin_addr);
    if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        Close();
        return false;
    }
    return true;
}

// Drops the buffered bytes and half-built messages with the socket, so a later Connect starts
// clean and LogIn waits for the new connection's own login ask.
void RawWireClient::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    in_.clear();
    partial_.clear();
    sawLoginAsk_ = false;
}

bool RawWireClient::SendRaw(const QByteArray& bytes) {
    qsizetype sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return instead of a SIGPIPE that would end the test
        // program.
        const ssize_t n = ::send(fd_, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        sent += n;
    }
    return fd_ >= 0;
}

QByteArray RawWireClient::U32(uint32_t v) { return testutil::U32(v); }

bool RawWireClient::SendPayload(const QByteArray& payload) {
    // Scrambled in a copy, as the caller's bytes must stay readable. The length word counts
    // itself: a payload of 4 bytes goes out with the length 8.
    QByteArray scrambled = payload;
    wire::Scramble(reinterpret_cast<uint8_t*>(scrambled.data()), size_t(scrambled.size()), mask_);
    return SendRaw(U32(uint32_t(payload.size() + 4)) + scrambled);
}

bool RawWireClient::SendLogin(const QByteArray& number, const QByteArray& password) {
    QByteArray block(wire::kLoginBlock, '\0');
    // Each replace takes out as many bytes as it puts in, so the block keeps its size and short
    // texts stay padded with zeros. A text of 60 bytes is cut to 50 and then has no zero after it
    // in its field.
    block.replace(0, qMin<qsizetype>(number.size(), 50), number.left(50));
    block.replace(50, qMin<qsizetype>(password.size(), 50), password.left(50));
    return SendPayload(U32(wire::MSG_LOGIN) + block);
}

bool RawWireClient::SendHeartbeat() { return SendPayload(U32(wire::MSG_HEARTBEAT)); }

bool RawWireClient::SendRequest(const QByteArray& block) {
    return SendPayload(U32(wire::MSG_REQUEST) + QByteArray(wire::kRequestFiller, '\0') + block);
}

bool RawWireClient::SendBroadcast(uint32_t kind, uint32_t handle, const QByteArray& body) {
    return SendPayload(U32(wire::MSG_BROADCAST) + QByteArray(wire::kRequestFiller, '\0') + U32(kind) + U32(handle) +
                       U32(0) + U32(0) + body);
}

QByteArray RawWireClient::RequestBlock(uint32_t kind, uint32_t handle, uint32_t code, const QList<QByteArray>& params) {
    QByteArray b = U32(kind) + U32(handle) + U32(0) + U32(0) + U32(code);
    // A parameter's length leaves out its own word, unlike a frame's: "ab" is written as 2 and
    // then the two bytes.
    for (const QByteArray& p : params) b += U32(uint32_t(p.size())) + p;
    return b;
}

QByteArray RawWireClient::SimpleBlock(uint32_t kind, uint32_t handle, uint32_t code, uint32_t employee) {
    return U32(kind) + U32(handle) + U32(0) + U32(0) + U32(code) + U32(employee);
}

QByteArray RawWireClient::CodeOnlyBlock(uint32_t kind, uint32_t handle, uint32_t code) {
    return U32(kind) + U32(handle) + U32(0) + U32(0) + U32(code);
}

// Bytes left in in_ by an earlier read count first, so a frame that came along with the one before
// needs no wait. On failure what has arrived stays in in_.
bool RawWireClient::ReadAtLeast(qsizetype n, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (in_.size() < n) {
        if (fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[65536];
        const ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        in_.append(buf, qsizetype(got));
    }
    return true;
}

std::optional<RawWireClient::Fragment> RawWireClient::ReadFragment(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!ReadAtLeast(4, timeoutMs)) return std::nullopt;
    const uint32_t length = wire::ReadU32(reinterpret_cast<const uint8_t*>(in_.constData()));
    // The server never sends more than 7000 bytes a frame; anything odd is handed back whole
    // for the test to look at, up to a sane bound.
    if (length < 4 + wire::kFragmentHeader || length > 16u * 1024 * 1024) return std::nullopt;
    // Nothing is taken out of in_ until the whole frame is there, so after a timeout another call
    // can pick up the same frame.
    if (!ReadAtLeast(qsizetype(length), RemainingMs(deadline))) return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(in_.constData());
    Fragment f;
    f.type = wire::ReadU32(p + 4);
    f.total = wire::ReadU32(p + 8);
    f.word8 = wire::ReadU32(p + 12);
    f.word12 = wire::ReadU32(p + 16);
    // The length covers its own word and the fragment header, so both come off; a frame of just
    // that size gives an empty fragment.
    f.bytes = in_.mid(4 + wire::kFragmentHeader, qsizetype(length) - 4 - wire::kFragmentHeader);
    in_.remove(0, qsizetype(length));
    return f;
}

std::optional<RawWireClient::Message> RawWireClient::ReadMessage(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        std::optional<Fragment> f = ReadFragment(RemainingMs(deadline));
        if (!f) return std::nullopt;
        const int channel = f->Channel();
        // Fragments of different channels may interleave, so each channel has its own entry, which
        // also outlives a timeout. Type 32, for example, is part 2 of channel 3 and completes what
        // that entry holds.
        Message& m = partial_[channel];
        if (f->Part() == 0) m = Message{};
        m.channel = channel;
        m.bytes += f->bytes;
        m.fragments.append(*f);
        if (f->Part() == 2) {
            // Copied before the erase, which destroys the entry that m refers to.
            Message done = m;
            partial_.erase(channel);
            // Noted here so that LogIn does not wait for a second ask when a test has already read
            // the first one itself.
            if (done.Code() == wire::MSG_LOGIN_ASK) sawLoginAsk_ = true;
            return done;
        }
    }
}

bool RawWireClient::LogIn(const QByteArray& number, const QByteArray& password, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!sawLoginAsk_) {
        if (!ReadMessage(RemainingMs(deadline))) return false;
    }
    if (!SendLogin(number, password)) return false;
    for (;;) {
        std::optional<Message> m = ReadMessage(RemainingMs(deadline));
        if (!m) return false;
        // Messages that arrive ahead of the login reply are dropped. In the reply a second word
        // other than 0 means accepted; a reply under 8 bytes counts as refused.
        if (m->Code() != wire::MSG_LOGIN) continue;
        return m->bytes.size() >= 8 && wire::ReadU32(reinterpret_cast<const uint8_t*>(m->bytes.constData()) + 4) != 0;
    }
}

// What it reads bypasses in_ and is lost to ReadFragment. The descriptor stays open afterwards, so
// IsOpen remains true until Close.
bool RawWireClient::WaitForClose(int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (fd_ >= 0) {
        pollfd p{fd_, POLLIN, 0};
        const int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buf[65536];
        const ssize_t got = ::recv(fd_, buf, sizeof buf, 0);
        if (got < 0 && errno == EINTR) continue;
        // A reset counts as closed too: the system sends one when the server closes with unread
        // data.
        if (got == 0 || (got < 0 && errno == ECONNRESET)) return true;
        if (got < 0) return false;
    }
    return true;
}
