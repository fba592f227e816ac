#pragma once
// The bounds the sheet reader program puts on itself before it opens a workbook: whatever a
// hostile file makes of the reading, the process cannot take more than a bounded share of the
// machine's memory or time, write a file, open many descriptors or reach the network.
#include <cstddef>
#include <cstdint>

// Defined in builds with the address sanitizer (which the reader and the client build alike).
#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_ADDRESS_SANITIZER 1
#endif
#endif

namespace SheetReading {

struct ReaderLimits {
    uint64_t addressSpace;  // bytes; 0 where it is not set (address sanitizer builds)
    uint64_t cpuSeconds;
    uint64_t openFiles;
};

// The limits for reading a workbook of `fileSize` bytes: its memory grows with the file (the
// file itself, its cells and their texts), up to what the reader's own bounds allow.
ReaderLimits LimitsFor(size_t fileSize);

// Puts LimitsFor(fileSize) on the calling process, soft and hard, with no file written (a core
// file included); false when one could not be set. Allocates nothing.
bool LimitReader(size_t fileSize);

// Denies the calling process (and what it would start) every new socket, through a seccomp
// filter that needs no privilege; false where the kernel offers none.
bool DenyNetwork();

}  // namespace SheetReading
