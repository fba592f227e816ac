#include "ServerDispatcher.h"

#include "App.h"
#include "WireProtocol.h"
#include "Wnd.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kChannelNumbers[ServerDispatcher::kChannelCount] = {0, 1, 2, 3, 8};

}  // namespace

ServerDispatcher::ServerDispatcher(Host& host)
    : m_host(host), m_replyLimit(App::kDefaultReplyLimitMiB * 1024 * 1024) {}

ServerDispatcher::~ServerDispatcher() = default;

int ServerDispatcher::ChannelIndex(uint32_t channel) {
    for (int i = 0; i < kChannelCount; ++i) {
        if (kChannelNumbers[i] == channel) return i;
    }
    return -1;
}

void ServerDispatcher::SetReplyLimit(int bytes) { m_replyLimit = std::max(bytes, 0); }

int64_t ServerDispatcher::MessageLimit() const {
    return int64_t(m_replyLimit) + m_replyLimit / 1024 + 1024;
}

int ServerDispatcher::Collected(int channel) const {
    const int i = ChannelIndex(uint32_t(channel));
    if (i < 0) return -1;
    const auto& buffer = m_channels[size_t(i)].buffer;
    return buffer ? buffer->Used() : 0;
}

int ServerDispatcher::InflateCapacity() const { return m_inflate ? m_inflate->Capacity() : 0; }

void ServerDispatcher::Reset() {
    for (auto& ch : m_channels) {
        if (ch.buffer) Empty(*ch.buffer);
        ch.skipping = false;
    }
    m_marks.Clear();
}

void ServerDispatcher::RequestSent(const uint8_t* block, int length, bool keepsTyping) {
    // A block without a code gets no reply that could be matched to it.
    if (!block || length < 20) return;
    m_marks.Sent(wire::ReadU32(block + 4), wire::ReadU32(block + 16), keepsTyping);
}

bool ServerDispatcher::EndRequest(const uint8_t* bytes, int n, const uint8_t* more, int moreN) {
    uint8_t header[wire::kReplyHeader];
    int k = 0;
    for (int i = 0; i < n && k < wire::kReplyHeader; ++i) header[k++] = bytes[i];
    for (int i = 0; i < moreN && k < wire::kReplyHeader; ++i) header[k++] = more[i];
    if (k < wire::kReplyHeader) return false;
    return m_marks.Answered(wire::ReadU32(header + 4), wire::ReadU32(header + 20));
}

// Zeroes only what was written, so that clearing stays proportional to the message and not to
// the largest block the buffer ever held; bytes beyond it are still zero.
void ServerDispatcher::Empty(NetBuffer& buffer) { buffer.ClearPrefix(buffer.Used()); }

uint32_t ServerDispatcher::FirstWord(const uint8_t* bytes, int n, const uint8_t* more, int moreN) {
    uint8_t word[4] = {0, 0, 0, 0};
    int k = 0;
    for (int i = 0; i < n && k < 4; ++i) word[k++] = bytes[i];
    for (int i = 0; i < moreN && k < 4; ++i) word[k++] = more[i];
    return wire::ReadU32(word);
}

bool ServerDispatcher::IsDataReplyCode(uint32_t code) {
    return code != wire::MSG_LOGIN_ASK && code != wire::MSG_LOGIN && code != wire::MSG_BROADCAST;
}

BOOL ServerDispatcher::Dispatch(const NetDataInfo& info) {
    return Dispatch(info.data, int(std::min<uint32_t>(info.length, uint32_t(wire::kMaxPayload))));
}

BOOL ServerDispatcher::Dispatch(const uint8_t* payload, int length) {
    if (!payload || length < wire::kFragmentHeader) return FALSE;
    const uint32_t type = wire::ReadU32(payload);
    const uint32_t total = wire::ReadU32(payload + 4);
    const uint32_t part = type % 10;
    const int index = ChannelIndex(type / 10);
    if (index < 0 || part > 2) return FALSE;

    Channel& ch = m_channels[size_t(index)];
    if (!ch.buffer) ch.buffer = std::make_unique<NetBuffer>();
    const uint8_t* bytes = payload + wire::kFragmentHeader;
    const int n = length - wire::kFragmentHeader;

    // A one-fragment data reply that lands behind an unfinished message on its channel cannot
    // be taken, but it has ended its request all the same: it counts as answered, or the busy
    // state would wait for it for good.
    const bool wholeReply = part == 2 && int64_t(total) == n && n >= 4 && IsDataReplyCode(FirstWord(bytes, n));

    if (part == 0) {
        Empty(*ch.buffer);
        ch.skipping = false;
    } else if (ch.skipping) {
        // The rest of a message already discarded; its last part ends the skipping.
        if (part == 2) {
            ch.skipping = false;
            if (wholeReply) {
                EndRequest(bytes, n);
                m_host.OnDataReplyDone();
            }
        }
        return FALSE;
    }
    const bool heldOther = ch.buffer->Used() > 0;
    if (!Collect(ch, bytes, n, total, int(part))) {
        if (wholeReply && heldOther) {
            EndRequest(bytes, n);
            m_host.OnDataReplyDone();
        }
        return FALSE;
    }
    if (part != 2) return FALSE;

    if (int64_t(total) != ch.buffer->Used()) {
        Discard(ch, nullptr, 0);
        return FALSE;
    }
    Deliver(ch);
    return TRUE;
}

bool ServerDispatcher::Collect(Channel& ch, const uint8_t* bytes, int n, uint32_t total, int part) {
    NetBuffer& buffer = *ch.buffer;
    const int64_t after = int64_t(buffer.Used()) + n;
    if (after > int64_t(total) || int64_t(total) > MessageLimit() || !buffer.Append(bytes, size_t(n))) {
        Discard(ch, bytes, n);
        ch.skipping = part != 2;
        return false;
    }
    return true;
}

// Drops what a channel collected of a message that cannot be taken. A data reply among them
// still counts as answered.
void ServerDispatcher::Discard(Channel& ch, const uint8_t* next, int n) {
    NetBuffer& buffer = *ch.buffer;
    const uint32_t code = FirstWord(buffer.Data(), buffer.Used(), next, n);
    if (IsDataReplyCode(code)) EndRequest(buffer.Data(), buffer.Used(), next, n);
    Empty(buffer);
    if (IsDataReplyCode(code)) m_host.OnDataReplyDone();
}

void ServerDispatcher::Deliver(Channel& ch) {
    // The message's buffer is set aside while it is delivered (see the header).
    std::unique_ptr<NetBuffer> held = std::move(ch.buffer);
    ch.buffer = nullptr;
    uint8_t* message = held->Data();
    const int length = held->Used();
    const uint32_t code = FirstWord(message, length);

    switch (code) {
    case wire::MSG_LOGIN_ASK:
        m_host.OnServerLoginAsk();
        break;
    case wire::MSG_LOGIN:
        if (length >= 8) m_host.OnServerLoginReply(message, length);
        break;
    case wire::MSG_BROADCAST:
        if (length >= kBroadcastHeader + 4) Broadcast(message, length);
        break;
    default:
        DataReply(message, length);
        break;
    }

    if (held->Capacity() > kKeepCapacity) {
        held.reset();
        if (!ch.buffer) ch.buffer = std::make_unique<NetBuffer>();
        return;
    }
    Empty(*held);
    if (!ch.buffer) ch.buffer = std::move(held);
}

void ServerDispatcher::Broadcast(uint8_t* message, int length) {
    uint8_t* body = message + kBroadcastHeader;
    const int bodyLength = length - kBroadcastHeader;
    const std::vector<HWND> targets = m_host.BroadcastTargets();
    const size_t count = std::min<size_t>(targets.size(), kMaxBroadcastTargets);
    for (size_t i = 0; i < count; ++i) {
        // Only the first module window sees a chat line as said to it; the others get a copy,
        // so that only one of them answers a private line with a receipt.
        if (i > 0 && wire::ReadU32(body) == wire::MSG_CHAT_SAY) wire::WriteU32(body, wire::MSG_CHAT_SAY_COPY);
        SendMessage(targets[i], WM_NET_BROADCAST, reinterpret_cast<WPARAM>(body), LPARAM(bodyLength));
    }
}

void ServerDispatcher::DataReply(const uint8_t* message, int length) {
    if (length >= wire::kReplyHeader) {
        const HWND target = wire::ReadU32(message + 4);
        const uint32_t announced = wire::ReadU32(message + 16);
        const uint32_t code = wire::ReadU32(message + 20);
        const bool keepsTyping = EndRequest(message, length);
        if (announced <= uint32_t(m_replyLimit) && IsWindow(target)) {
            std::unique_ptr<NetBuffer> out = std::move(m_inflate);
            if (!out) out = std::make_unique<NetBuffer>();
            // The request code, the result bytes and a zero byte behind them.
            if (out->Reserve(int(announced) + 5)) {
                uint8_t* block = out->Data();
                wire::WriteU32(block, code);
                uLongf inflated = announced;
                const int rc = uncompress(block + 4, &inflated, message + wire::kReplyHeader,
                                          uLong(length - wire::kReplyHeader));
                if (rc == Z_OK && inflated <= announced) {
                    const int blockLength = 4 + int(inflated);
                    block[blockLength] = 0;
                    out->SetUsed(blockLength);
                    SendReply(target, reinterpret_cast<WPARAM>(block), LPARAM(blockLength), keepsTyping);
                }
                out->SetUsed(0);
            }
            if (out->Capacity() > kKeepCapacity) out = std::make_unique<NetBuffer>();
            if (!m_inflate) m_inflate = std::move(out);
        }
    }
    m_host.OnDataReplyDone();
}
