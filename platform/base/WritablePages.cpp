#include "WritablePages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include <cstring>
#include <link.h>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace WritablePages {

namespace {

#ifndef MADV_POPULATE_READ
constexpr int MADV_POPULATE_READ = 22;
#endif
#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

uintptr_t PageSize() {
    static const uintptr_t size = uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}

constexpr uintptr_t kHugePage = uintptr_t(2) << 20;

void PopulateForWriting(uintptr_t begin, uintptr_t end) {
    if (end <= begin) return;
    // The whole huge pages inside the range are asked for first.
    const uintptr_t hugeBegin = (begin + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t hugeEnd = end & ~(kHugePage - 1);
    if (hugeEnd > hugeBegin) ::madvise(reinterpret_cast<void*>(hugeBegin), hugeEnd - hugeBegin, MADV_HUGEPAGE);
    ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

// A step of mapping in code: the address space's lock is held for one call at a time, and the
// GUI thread's own mappings (the locale's files, a plugin, a font file) wait for it meanwhile;
// 64 KB is what one fault brings in around it.
constexpr uintptr_t kCodeStep = 64 * 1024;

int MapInNamedCode(dl_phdr_info* info, size_t, void* library) {
    const char* path = info->dlpi_name;
    if (!path || !*path) return 0;
    const char* slash = std::strrchr(path, '/');
    if (!std::string_view(slash ? slash + 1 : path).starts_with(*static_cast<const std::string_view*>(library))) return 0;
    const uintptr_t page = PageSize();
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_X)) continue;
        const uintptr_t begin = (info->dlpi_addr + segment.p_vaddr) & ~(page - 1);
        const uintptr_t end = (info->dlpi_addr + segment.p_vaddr + segment.p_memsz + page - 1) & ~(page - 1);
        for (uintptr_t at = begin; at < end; at += kCodeStep) {
            ::madvise(reinterpret_cast<void*>(at), std::min(kCodeStep, end - at), MADV_POPULATE_READ);
        }
    }
    return 0;
}

}  // namespace

void MapInCode(const std::vector<std::string_view>& libraries) {
    for (const std::string_view& library : libraries) ::dl_iterate_phdr(MapInNamedCode, const_cast<std::string_view*>(&library));
}

__attribute__((noinline)) void PrefaultStack(size_t size) {
    auto* below = static_cast<volatile char*>(__builtin_alloca(size));
    below[0] = 0;  // the stack's mapping grows down to here
    Prefault(const_cast<char*>(below), size);
}

void Prefault(void* data, size_t size) {
    const uintptr_t page = PageSize();
    const uintptr_t at = reinterpret_cast<uintptr_t>(data);
    PopulateForWriting((at + page - 1) & ~(page - 1), (at + size) & ~(page - 1));
}

namespace {

struct HeapRange {
    uintptr_t low = 0;
    uintptr_t high = 0;
};

// A small block kept behind a taken-in run for the life of the process. A thread's own keeps
// would be owned by nothing once the thread has ended, so each is chained from here.
struct KeptBlock {
    KeptBlock* next;
};

std::atomic<KeptBlock*> g_kept{nullptr};

void* NewKeptBlock() {
    // No larger a chunk than malloc(1) takes.
    auto* block = static_cast<KeptBlock*>(std::malloc(sizeof(KeptBlock)));
    if (!block) return nullptr;
    block->next = g_kept.load(std::memory_order_relaxed);
    while (!g_kept.compare_exchange_weak(block->next, block, std::memory_order_release, std::memory_order_relaxed)) {
    }
    return block;
}

// Grows the calling thread's heap by about `size`: the range taken in, empty when the heap came
// out spread.
HeapRange TakeInHeap(size_t size, void*& keep) {
    // Blocks just below the size from which malloc maps memory of its own come from the heap,
    // which so grows in few steps; the small one kept after them stops the freed run from
    // merging with the heap's top, which malloc would give back to the system.
    constexpr size_t kBlock = 120 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(size / kBlock + 1);
    for (size_t got = 0; got < size; got += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(block);
    }
    if (!keep) keep = NewKeptBlock();
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (void* b : blocks) {
        low = std::min(low, reinterpret_cast<uintptr_t>(b));
        high = std::max(high, reinterpret_cast<uintptr_t>(b) + kBlock);
    }
    for (void* b : blocks) std::free(b);
    // Making pages writable changes nothing in them, so whatever lies between the blocks may
    // be in use, and the caller may allocate from the range meanwhile; a spread-out heap is
    // left alone.
    if (blocks.empty() || high - low > 2 * size) return {};
    return {low, high};
}

}  // namespace

std::thread WarmHeap(size_t size, std::vector<std::string_view> libraries) {
    static void* keep = nullptr;
    const HeapRange range = TakeInHeap(size, keep);
    if (range.low == range.high && libraries.empty()) return {};
    // The heap first: the code is mapped in at its own pace while the caller runs into it.
    return std::thread([range, libraries = std::move(libraries)] {
        Prefault(reinterpret_cast<void*>(range.low), range.high - range.low);
        MapInCode(libraries);
    });
}

void WarmThreadHeap(size_t size) {
    thread_local void* keep = nullptr;
    const HeapRange range = TakeInHeap(size, keep);
    Prefault(reinterpret_cast<void*>(range.low), range.high - range.low);
}

void ReserveFreshHeap(size_t budget) {
    // Every block comes from the heap, which grows by the budget now and never gives it back.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, int(std::min<size_t>(budget * 2, size_t(1) << 30)));
    void* block = std::malloc(budget);
    if (!block) return;
    Prefault(block, budget);
    std::free(block);
}

}  // namespace WritablePages
