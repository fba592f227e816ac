#include "NetBuffer.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
constexpr int64_t kMaxCapacity = INT_MAX;  // capacity and used are 32-bit
}

NetBuffer::NetBuffer() : m_created(static_cast<int32_t>(std::time(nullptr))) {}

NetBuffer::~NetBuffer() { std::free(m_data); }

BOOL NetBuffer::Grow(int n) {
    if (n < 0) return FALSE;
    if (n == 0) return TRUE;
    if (int64_t(m_capacity) + n > kMaxCapacity) return FALSE;
    if (!m_data) {
        auto* block = static_cast<uint8_t*>(std::calloc(size_t(n), 1));
        if (!block) return FALSE;
        m_data = block;
        m_capacity = n;
        return TRUE;
    }
    // realloc keeps the old bytes (often without copying a large block); the new tail is
    // zeroed here, as a fresh zeroed allocation would have it.
    auto* block = static_cast<uint8_t*>(std::realloc(m_data, size_t(m_capacity) + size_t(n)));
    if (!block) return FALSE;
    std::memset(block + m_capacity, 0, size_t(n));
    m_data = block;
    m_capacity += n;
    return TRUE;
}

void NetBuffer::Clear() {
    m_used = 0;
    if (m_data) std::memset(m_data, 0, size_t(m_capacity));
}

BOOL NetBuffer::Append(const void* bytes, size_t n) {
    if (n > 0 && !bytes) return FALSE;
    if (n >= size_t(kMaxCapacity)) return FALSE;
    const int64_t end = int64_t(m_used) + int64_t(n);
    if (end >= m_capacity) {
        // Whole steps enough to leave one byte free behind the data...
        int64_t add = ((end - m_capacity) / m_step + 1) * m_step;
        // ...but at least double a large block, or every frame-sized piece of a long message
        // would copy the whole block again.
        if (add < m_capacity) add = m_capacity;
        int64_t total = int64_t(m_capacity) + add;
        if (total > kMaxCapacity) total = kMaxCapacity;
        if (end >= total) return FALSE;
        if (!Grow(int(total - m_capacity))) return FALSE;
    }
    if (n > 0) std::memcpy(m_data + m_used, bytes, n);
    m_used = int(end);
    return TRUE;
}

void NetBuffer::ClearPrefix(int n) {
    m_used = 0;
    if (!m_data || n <= 0) return;
    std::memset(m_data, 0, size_t(n < m_capacity ? n : m_capacity));
}

BOOL NetBuffer::Reserve(int n) {
    if (n < 0) return FALSE;
    if (n <= m_capacity) return TRUE;
    // Allocate before freeing so that a failure leaves the old block in place.
    auto* block = static_cast<uint8_t*>(std::calloc(size_t(n), 1));
    if (!block) return FALSE;
    std::free(m_data);
    m_data = block;
    m_capacity = n;
    return TRUE;
}

BOOL NetBuffer::SetUsed(int n) {
    if (n < 0 || n > m_capacity) return FALSE;
    m_used = n;
    return TRUE;
}
