#pragma once
// Turns the frames the server sends into deliveries. Every server payload is a 16-byte
// fragment header (type = channel * 10 + part, the message's total length, two words not read)
// and a piece of a message; pieces are collected per channel (0, 1, 2, 3 and 8) until the last
// part completes the message, which then goes by its first word: 1025 asks for a login, 1026
// answers one, 1034 is a broadcast for the module windows, anything else is a data reply
// (24-byte header and a zlib stream) for the window whose handle the request carried.
//
// Nothing the server sends can make the client allocate without bound: a channel may collect
// no more than its announced total, and no message beyond the reply limit. Every data reply
// that ends here, delivered or not (too short, too large, unreadable, for a window that is
// gone, cut off), counts as answered once, so that the busy state can never stick.
//
// A reply is a load unless the request it answers was marked to keep its window's typing
// (RequestMarks; the sender notes each request it sent, RequestSent): it is handed over with
// SendReply, which tells the window so.
//
// Replies and broadcasts are delivered synchronously. A receiver may run a nested event loop
// (a message box) in which frames of a new connection arrive; the buffer being delivered is
// set aside meanwhile, so such a frame can never free or overwrite it. GUI thread only.
#include "NetBuffer.h"
#include "NetClient.h"
#include "RequestMarks.h"
#include "WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class ServerDispatcher {
public:
    static constexpr int kChannelCount = 5;
    static constexpr int kMaxBroadcastTargets = 128;
    static constexpr int kBroadcastHeader = 48;  // code word, 28-byte filler, 16-byte header

    // What the dispatcher needs of the window that owns it.
    class Host {
    public:
        virtual ~Host() = default;
        // The server asks for a login (again).
        virtual void OnServerLoginAsk() = 0;
        // A login reply of at least 8 bytes: [1026][ok][record or refusal text].
        virtual void OnServerLoginReply(const uint8_t* message, int length) = 0;
        // The module windows in slot order, up to the first empty slot.
        virtual std::vector<HWND> BroadcastTargets() = 0;
        // One data reply has been handled (delivered or dropped): pop one loading entry.
        virtual void OnDataReplyDone() = 0;
    };

    explicit ServerDispatcher(Host& host);
    ~ServerDispatcher();
    ServerDispatcher(const ServerDispatcher&) = delete;
    ServerDispatcher& operator=(const ServerDispatcher&) = delete;

    // Takes one server payload. TRUE when it completed a message that was dispatched, FALSE
    // when it was ignored, only collected or discarded.
    BOOL Dispatch(const NetDataInfo& info);
    BOOL Dispatch(const uint8_t* payload, int length);

    // Forgets partial messages and the requests in flight (a new connection starts clean).
    void Reset();

    // A request block went out (the 16-byte header, then the code); `keepsTyping` is its mark.
    void RequestSent(const uint8_t* block, int length, bool keepsTyping);
    // The replies in flight will never come (the connection ended).
    void ForgetRequestsInFlight() { m_marks.Clear(); }
    const RequestMarks& Marks() const { return m_marks; }

    // The largest uncompressed data reply accepted, in bytes.
    void SetReplyLimit(int bytes);
    int ReplyLimit() const { return m_replyLimit; }
    // The largest message a channel collects: the reply limit plus what zlib may add to an
    // incompressible stream, and the reply header.
    int64_t MessageLimit() const;

    // Channel index for a channel number (0, 1, 2, 3, 8), or -1.
    static int ChannelIndex(uint32_t channel);
    // Bytes collected so far on a channel (for tests and diagnostics); -1 for a bad channel.
    int Collected(int channel) const;
    // Capacity held by the inflate buffer. Ordinary replies reuse it; one that grew past
    // kKeepCapacity for a large reply is released after delivery (the list holds its own copy).
    int InflateCapacity() const;
    static constexpr int kKeepCapacity = 1 << 20;

private:
    struct Channel {
        std::unique_ptr<NetBuffer> buffer = std::make_unique<NetBuffer>();
        bool skipping = false;  // the rest of a discarded message is ignored up to its last part
    };

    bool Collect(Channel& ch, const uint8_t* bytes, int n, uint32_t total, int part);
    void Discard(Channel& ch, const uint8_t* next, int n);
    void Deliver(Channel& ch);
    void DataReply(const uint8_t* message, int length);
    void Broadcast(uint8_t* message, int length);
    static void Empty(NetBuffer& buffer);
    static uint32_t FirstWord(const uint8_t* bytes, int n, const uint8_t* more = nullptr, int moreN = 0);
    // A data reply ends its request, taken or not: its mark, read from the reply header in the
    // two pieces (false when the header is not whole).
    bool EndRequest(const uint8_t* bytes, int n, const uint8_t* more = nullptr, int moreN = 0);
    static bool IsDataReplyCode(uint32_t code);

    Host& m_host;
    std::array<Channel, kChannelCount> m_channels;
    std::unique_ptr<NetBuffer> m_inflate = std::make_unique<NetBuffer>();
    int m_replyLimit;
    RequestMarks m_marks;
};
