#pragma once
// Memory a process is about to fill, made writable in one call instead of one page fault per
// page: where faults are dear (under virtualisation a fault costs tens of microseconds, the
// call about one per page) large fresh buffers and a new process's heap come in at a fraction
// of the cost. Only advice: on a kernel without it nothing happens.
#include <cstddef>
#include <thread>

namespace WritablePages {

// The whole pages inside [data, data + size).
void Prefault(void* data, size_t size);

// Keeps `size` bytes of the heap free and writable for the allocations ahead: the start of a
// process makes thousands of small and middle-sized allocations, each new heap page otherwise
// taken in by a fault of its own. The heap grows now; its pages are made writable on the
// thread returned (not joinable when there is nothing to do), while the caller goes on.
std::thread WarmHeap(size_t size);

// In a freshly started process, before it allocates much: the heap grows by `budget` at once
// (large blocks come from it too, and it never shrinks), made writable in one call.
void ReserveFreshHeap(size_t budget);

}  // namespace WritablePages
