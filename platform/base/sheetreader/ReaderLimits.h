#pragma once
// The bounds the sheet reader program puts on itself before it reads a workbook: whatever a
// hostile file makes of the reading (code of its own run in the reader included), the process
// cannot take more than a bounded share of the machine's memory or time, and can do nothing
// beyond its memory, its standard output and its end.
#include <cstddef>
#include <cstdint>
#include <vector>

#include <linux/filter.h>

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

// Makes the calling process a sandbox for good: every capability dropped (a superuser's
// bounding set included, so none can come back), no new privileges, and a seccomp filter that
// allows only what the reading needs once its file is mapped and its converters are open:
// memory (never executable, no file mapped), writing to standard output, the C library's locks and its
// aborting, and the end. Every other system call fails with EPERM (calls of another ABI
// included). False, with no filter set, where one of these could not be done.
bool EnterSandbox();

// The seccomp program EnterSandbox sets in the calling process: what it decides can be looked at
// for calls this kernel may not offer (another ABI's).
std::vector<sock_filter> SandboxFilter();

}  // namespace SheetReading
