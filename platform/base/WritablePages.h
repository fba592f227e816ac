#pragma once
// Memory a process is about to fill, made writable in one call instead of one page fault per
// page: where faults are dear (under virtualisation a fault costs tens of microseconds, the
// call about one per page) large fresh buffers and a new process's heap come in at a fraction
// of the cost. Only advice: on a kernel without it nothing happens.
#include <cstddef>
#include <string_view>
#include <thread>
#include <vector>

namespace WritablePages {

// The whole pages inside [data, data + size).
void Prefault(void* data, size_t size);

// The code of the loaded libraries whose file names begin with one of `libraries` ("libQt6Gui.so"),
// in that order, mapped in from the page cache: each page run for the first time otherwise costs a fault, and
// fault-around brings in only 64 KB at a time. The code stays shared with every process using it.
void MapInCode(const std::vector<std::string_view>& libraries);

// The next `size` bytes of the calling thread's stack, below its caller: a thread's first deep
// calls (font matching, rasterising) otherwise take in their stack a fault per page.
void PrefaultStack(size_t size);

// Keeps `size` bytes of the heap free and writable for the allocations ahead: the start of a
// process makes thousands of small and middle-sized allocations, each new heap page otherwise
// taken in by a fault of its own. The heap grows now; its pages are made writable on the
// thread returned (not joinable when there is nothing to do), while the caller goes on; then
// the thread maps in the code of `libraries` (MapInCode).
std::thread WarmHeap(size_t size, std::vector<std::string_view> libraries = {});

// The same for a thread other than the first, whose allocations come from a heap of its own
// (malloc's arena for the thread, which otherwise grows a page at a time): the pages are made
// writable at once, on the calling thread, for a short job that allocates much.
void WarmThreadHeap(size_t size);

// In a freshly started process, before it allocates much: the heap grows by `budget` at once
// (large blocks come from it too, and it never shrinks), made writable in one call.
void ReserveFreshHeap(size_t budget);

}  // namespace WritablePages
