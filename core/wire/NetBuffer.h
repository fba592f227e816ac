#pragma once
// A growable byte buffer: reassembles server messages, holds inflated replies, and serves every
// page as scratch space for NUL-terminated copies of result cells.
//
// Invariants: used < capacity after every successful Append (there is always a byte behind the
// data), and bytes beyond used that were never written are zero, because every allocation and
// every Clear zeroes them. GUI thread only.
#include "WinTypes.h"

#include <cstddef>
#include <cstdint>

class NetBuffer {
public:
    static constexpr int kStep = 5000;

    NetBuffer();
    ~NetBuffer();
    NetBuffer(const NetBuffer&) = delete;
    NetBuffer& operator=(const NetBuffer&) = delete;

    // Adds n zeroed bytes to the block (the first call allocates n bytes); the old contents and
    // used stay. FALSE, with nothing changed, when n is negative, the size would pass the 32-bit
    // limit or the allocation fails.
    BOOL Grow(int n);

    // used = 0 and the whole block zeroed; the block is kept.
    void Clear();

    // Copies n bytes to offset used. When they would not leave a byte free behind them the
    // block first grows by whole steps of 5000 bytes, and by at least its own size once it is
    // that large, so that reassembling a long message in frame-sized pieces stays linear.
    BOOL Append(const void* bytes, size_t n);

    // used = 0 and the first min(n, capacity) bytes zeroed; the rest of the block is unchanged.
    // With Append of a cell of len bytes after ClearPrefix(len + 2), Data() is a C string.
    void ClearPrefix(int n);

    // Makes the block at least n bytes: a smaller block is replaced by a new zeroed one of
    // exactly n bytes (contents dropped), a large enough one stays. used is not changed;
    // callers clear the buffer afterwards. FALSE, with nothing changed, when n is negative or
    // the allocation fails.
    BOOL Reserve(int n);

    // Sets the valid length after the caller wrote into Data() itself (inflating in place).
    // FALSE for a length outside 0..capacity.
    BOOL SetUsed(int n);

    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }
    int Capacity() const { return m_capacity; }
    int Used() const { return m_used; }
    int Step() const { return m_step; }
    int32_t Created() const { return m_created; }

private:
    int32_t m_created;          // construction time in seconds; informational only
    uint8_t* m_data = nullptr;  // null until the first allocation
    int m_capacity = 0;
    int m_used = 0;
    int m_step = kStep;
};
