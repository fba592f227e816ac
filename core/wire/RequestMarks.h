#pragma once
// What the client remembers of the requests in flight: for each reply window and request code,
// in send order, whether the sender marked the request as answering the record on screen
// (RequestBlock::KeepTyping). The mark never goes on the wire; the server answers the requests
// of one window and code in the order they were sent, so the oldest entry of a reply's window
// and code is the request it answers. Every reply that ends takes its entry, delivered or not;
// the entries of a window that is gone go with the next request sent, and a connection that
// ends takes all of them (its replies never come). A reply without an entry is a load.
// GUI thread only.
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

class RequestMarks {
public:
    // A request for `replyWnd` with `code` went out.
    void Sent(HWND replyWnd, uint32_t code, bool keepsTyping);
    // A reply for `replyWnd` with `code` came: whether the request it answers was marked. It
    // ends that request.
    bool Answered(HWND replyWnd, uint32_t code);
    // The replies in flight will never come.
    void Clear() { m_inFlight.clear(); }
    // Requests in flight (for tests).
    size_t InFlight() const;

private:
    std::map<std::pair<HWND, uint32_t>, std::deque<bool>> m_inFlight;
};
