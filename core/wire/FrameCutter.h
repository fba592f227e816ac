#pragma once
// The receive side's frame cutting, without a socket: received bytes go in at the back, whole
// frames come out at the front, in order. A frame is a u32 little-endian length that counts its
// own 4 bytes, then the payload; at most wire::kMaxFrame bytes. No allocation: one fixed
// frame-sized area, as the connection's receive buffer has always been.
//
// The receive thread reads into FreeSpace(), calls Commit, then takes frames with Next and
// drops each with Pop once the GUI thread has handled it. A payload that Next returns stays
// valid, unmoved, until the Pop.
#include "WireProtocol.h"

#include <cstddef>
#include <cstdint>

class FrameCutter {
public:
    enum class Status {
        Frame,     // a whole frame is at the front
        NeedMore,  // the front frame (or its length word) is not complete yet
        Broken,    // the length word cannot describe a frame (below 4 or above kMaxFrame)
    };

    // Empty, every byte zero.
    void Reset();

    // Where the next received bytes go, and how many fit. Whenever Next says NeedMore there
    // is room for at least one byte: a partial frame is shorter than the area.
    uint8_t* FreeSpace() { return m_buffer + m_held; }
    size_t FreeBytes() const { return sizeof m_buffer - size_t(m_held); }

    // n bytes were written at FreeSpace(); n is cut to FreeBytes().
    void Commit(size_t n);

    // The state of the front of the buffer. With Frame, *payload and *length give the frame's
    // payload (the bytes after the length word) and its length (frame length - 4).
    Status Next(const uint8_t** payload, uint32_t* length) const;

    // Drops the whole frame at the front: the bytes behind it move to the start and the area
    // they leave is zeroed. Only after Next returned Frame.
    void Pop();

    int Held() const { return m_held; }

private:
    uint8_t m_buffer[wire::kMaxFrame]{};
    int m_held = 0;
};
