#include "RequestMarks.h"

#include "Wnd.h"

void RequestMarks::Sent(HWND replyWnd, uint32_t code, bool keepsTyping) {
    // Handles are never reused: a window that is gone gets no reply, and its entries go.
    std::erase_if(m_inFlight, [](const auto& entry) { return !IsWindow(entry.first.first); });
    m_inFlight[{replyWnd, code}].push_back(keepsTyping);
}

bool RequestMarks::Answered(HWND replyWnd, uint32_t code) {
    const auto it = m_inFlight.find({replyWnd, code});
    if (it == m_inFlight.end()) return false;
    const bool marked = it->second.front();
    it->second.pop_front();
    if (it->second.empty()) m_inFlight.erase(it);
    return marked;
}

size_t RequestMarks::InFlight() const {
    size_t n = 0;
    for (const auto& [key, marks] : m_inFlight) n += marks.size();
    return n;
}
