/*
 * Collects received bytes in one fixed area and cuts length-prefixed frames from its front. Next
 * only looks, so it returns the same frame until Pop removes it.
 */
#include "FrameCutter.h"

#include <cstring>

void FrameCutter::Reset() {
    std::memset(m_buffer, 0, sizeof m_buffer);
    m_held = 0;
}

void FrameCutter::Commit(size_t n) {
    if (n > FreeBytes()) n = FreeBytes();
    m_held += int(n);
}

FrameCutter::Status FrameCutter::Next(const uint8_t** payload, uint32_t* length) const {
    if (m_held < 4) return Status::NeedMore;
    const uint32_t len = wire::ReadU32(m_buffer);
    // Below 4 a frame would never consume a byte; above the limit it cannot fit the area.
    if (len < 4 || len > uint32_t(wire::kMaxFrame)) return Status::Broken;
    if (uint32_t(m_held) < len) return Status::NeedMore;
    *payload = m_buffer + 4;
    *length = len - 4;
    return Status::Frame;
}

void FrameCutter::Pop() {
    if (m_held < 4) return;
    const uint32_t len = wire::ReadU32(m_buffer);
    if (len < 4 || len > uint32_t(m_held)) return;
    // With 30 bytes held and a frame of 12, the last 18 move to the front and bytes 18 to 29 are
    // zeroed.
    const int rest = m_held - int(len);
    std::memmove(m_buffer, m_buffer + len, size_t(rest));
    std::memset(m_buffer + rest, 0, len);
    m_held = rest;
}
