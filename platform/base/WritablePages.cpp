#include "WritablePages.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace WritablePages {

namespace {

#ifndef MADV_POPULATE_WRITE
constexpr int MADV_POPULATE_WRITE = 23;
#endif

uintptr_t PageSize() {
    static const uintptr_t size = uintptr_t(::sysconf(_SC_PAGESIZE));
    return size;
}

void PopulateForWriting(uintptr_t begin, uintptr_t end) {
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
}

}  // namespace

void Prefault(void* data, size_t size) {
    const uintptr_t page = PageSize();
    const uintptr_t at = reinterpret_cast<uintptr_t>(data);
    PopulateForWriting((at + page - 1) & ~(page - 1), (at + size) & ~(page - 1));
}

void WarmHeap(size_t size) {
    // Blocks below the size from which malloc maps memory of its own come from the heap; the
    // small one kept after them stops the freed run from merging with the heap's top, which
    // malloc would give back to the system.
    constexpr size_t kBlock = 64 * 1024;
    std::vector<void*> blocks;
    blocks.reserve(size / kBlock + 1);
    for (size_t got = 0; got < size; got += kBlock) {
        void* block = std::malloc(kBlock);
        if (!block) break;
        blocks.push_back(block);
    }
    static void* keep = nullptr;
    if (!keep) keep = std::malloc(1);
    uintptr_t low = UINTPTR_MAX, high = 0;
    for (void* b : blocks) {
        low = std::min(low, reinterpret_cast<uintptr_t>(b));
        high = std::max(high, reinterpret_cast<uintptr_t>(b) + kBlock);
    }
    // Making pages writable changes nothing in them, so whatever lies between the blocks may
    // be in use; a spread-out heap is left alone.
    if (!blocks.empty() && high - low <= 2 * size) Prefault(reinterpret_cast<void*>(low), high - low);
    for (void* b : blocks) std::free(b);
}

void WarmForkedHeap(size_t budget) {
    const uintptr_t page = PageSize();
    // The heap's top grows by the budget and stays; then every whole free page of the heap
    // leaves this process (the parent keeps its own).
    mallopt(M_MMAP_THRESHOLD, int(budget) + 1);
    mallopt(M_TRIM_THRESHOLD, int(budget) * 2);
    std::free(std::malloc(budget));
    malloc_trim(budget);
    uintptr_t start = 0, end = 0;
    if (FILE* maps = std::fopen("/proc/self/maps", "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, maps)) {
            if (!std::strstr(line, "[heap]")) continue;
            unsigned long from = 0, to = 0;
            if (std::sscanf(line, "%lx-%lx", &from, &to) == 2) start = from, end = to;
            break;
        }
        std::fclose(maps);
    }
    if (end <= start) return;
    // The pages no longer here are the free ones and the new top: made writable up to the budget.
    const size_t pages = (end - start) / page;
    std::vector<unsigned char> resident(pages);
    if (::mincore(reinterpret_cast<void*>(start), end - start, resident.data()) != 0) return;
    size_t given = 0;
    for (size_t i = 0; i < pages && given < budget;) {
        if (resident[i] & 1) {
            ++i;
            continue;
        }
        size_t j = i;
        while (j < pages && !(resident[j] & 1)) ++j;
        PopulateForWriting(start + i * page, start + j * page);
        given += (j - i) * page;
        i = j;
    }
}

}  // namespace WritablePages
