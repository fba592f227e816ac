#pragma once
// Memory a process is about to fill, made writable in one call instead of one page fault per
// page: where faults are dear (under virtualisation a fault costs tens of microseconds, the
// call about one per page) large fresh buffers and a forked child's heap come in at a fraction
// of the cost. Only advice: on a kernel without it nothing happens.
#include <cstddef>

namespace WritablePages {

// The whole pages inside [data, data + size).
void Prefault(void* data, size_t size);

// Keeps `size` bytes of the heap free and writable for the allocations ahead: the start of a
// process makes thousands of small and middle-sized allocations, each new heap page otherwise
// taken in by a fault of its own.
void WarmHeap(size_t size);

// In a freshly forked child: the free pages of the heap it shares with its parent are given
// back and up to `budget` bytes of them, and of fresh heap at its top, made writable, so that
// what the child allocates next neither copies the parent's pages nor faults page by page.
void WarmForkedHeap(size_t budget);

}  // namespace WritablePages
