#include "Sanitizer.h"
#include "WritablePages.h"

#include <gtest/gtest.h>

#ifdef TARNWICK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct PatternBlock {
    unsigned char* data;
    size_t size;
    unsigned char fill;
};

PatternBlock NewPatternBlock(size_t size, unsigned char fill) {
    auto* data = static_cast<unsigned char*>(std::malloc(size));
    if (data) std::memset(data, fill, size);
    return {data, size, fill};
}

bool StillHoldsItsPattern(const PatternBlock& b) {
    for (size_t i = 0; i < b.size; ++i) {
        if (b.data[i] != b.fill) return false;
    }
    return true;
}

struct CodeMapping {
    long sizeKb = 0;
    long residentKb = 0;
};

// The executable mappings of the library whose file name begins with `library`, as the kernel
// counts them: their size, and how much of it this process has mapped in.
CodeMapping CodeOfLibrary(const std::string& library) {
    CodeMapping code;
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inCode = false;
    while (std::getline(smaps, line)) {
        std::istringstream fields(line);
        std::string first, second;
        fields >> first >> second;
        if (first.find('-') != std::string::npos && second.size() == 4) {
            std::string offset, device, inode, path;
            fields >> offset >> device >> inode >> path;
            const std::string file = path.substr(path.rfind('/') + 1);
            inCode = second == "r-xp" && file.starts_with(library);
        } else if (inCode && first == "Size:") {
            code.sizeKb += std::stol(second);
        } else if (inCode && first == "Rss:") {
            code.residentKb += std::stol(second);
        }
    }
    return code;
}

// Unmaps the library's code from this process (it stays in the page cache and comes back with
// the next run of it), so that each run of a test starts with only what it runs mapped in.
void DropCodeOf(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, path;
        fields >> range >> perms >> offset >> device >> inode >> path;
        if (perms != "r-xp" || !path.substr(path.rfind('/') + 1).starts_with(library)) continue;
        const uintptr_t begin = std::stoull(range.substr(0, range.find('-')), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(range.find('-') + 1), nullptr, 16);
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
    }
}

}  // namespace

// The heap's pages are made writable while the program goes on allocating and writing: neither
// what lived in the heap before nor what was written meanwhile may change.
TEST(WritablePages, WarmingTheHeapKeepsWhatLivesInItAndWhatIsWrittenMeanwhile) {
    std::vector<PatternBlock> blocks;
    for (int i = 0; i < 300; ++i) blocks.push_back(NewPatternBlock(size_t(16 + 97 * i % 9000), static_cast<unsigned char>(i + 1)));
    std::thread warming = WritablePages::WarmHeap(2 << 20);
    for (int i = 0; i < 300; ++i) blocks.push_back(NewPatternBlock(size_t(32 + 211 * i % 30000), static_cast<unsigned char>(0xFF - i)));
    if (warming.joinable()) warming.join();
    for (int i = 0; i < 200; ++i) blocks.push_back(NewPatternBlock(size_t(64 + 53 * i), static_cast<unsigned char>(0x5A ^ i)));
    for (size_t i = 0; i < blocks.size(); ++i) {
        ASSERT_NE(blocks[i].data, nullptr);
        EXPECT_TRUE(StillHoldsItsPattern(blocks[i])) << "block " << i;
    }
    for (const PatternBlock& b : blocks) std::free(b.data);
}

// Memory already written keeps its bytes when its pages are made writable again.
TEST(WritablePages, PrefaultingChangesNothingInTheRange) {
    PatternBlock b = NewPatternBlock(1 << 20, 0xA7);
    ASSERT_NE(b.data, nullptr);
    WritablePages::Prefault(b.data, b.size);
    EXPECT_TRUE(StillHoldsItsPattern(b));
    std::free(b.data);
}

// The code of the named libraries comes in whole; a library that is not named stays as it was.
TEST(WritablePages, MappingInCodeTakesTheNamedLibrariesWhole) {
    DropCodeOf("libicuuc.so");
    DropCodeOf("libQt6Core.so");
    const CodeMapping coreBefore = CodeOfLibrary("libQt6Core.so");
    const CodeMapping icuBefore = CodeOfLibrary("libicuuc.so");
    ASSERT_GT(coreBefore.sizeKb, 1024) << "the suite runs on Qt's core library";
    ASSERT_LT(coreBefore.residentKb, coreBefore.sizeKb) << "only the code run since is mapped in";
    ASSERT_LT(icuBefore.residentKb, icuBefore.sizeKb);

    WritablePages::MapInCode({"libQt6Core.so", "libNoSuchLibrary.so"});

    const CodeMapping coreAfter = CodeOfLibrary("libQt6Core.so");
    EXPECT_EQ(coreAfter.residentKb, coreAfter.sizeKb);
    EXPECT_EQ(CodeOfLibrary("libicuuc.so").residentKb, icuBefore.residentKb);
}

// The warming thread maps in the named code once the heap is done.
TEST(WritablePages, WarmingTheHeapAlsoMapsInTheNamedCode) {
    DropCodeOf("libicui18n.so");
    const CodeMapping before = CodeOfLibrary("libicui18n.so");
    ASSERT_LT(before.residentKb, before.sizeKb);
    std::thread warming = WritablePages::WarmHeap(256 << 10, {"libicui18n.so"});
    ASSERT_TRUE(warming.joinable());
    warming.join();
    const CodeMapping after = CodeOfLibrary("libicui18n.so");
    EXPECT_EQ(after.residentKb, after.sizeKb);
}

namespace {

struct PageCount {
    size_t whole = 0;
    size_t resident = 0;
};

// The process's own memory (its heaps and stacks) in memory, as the kernel counts it. The pages
// of its code and files are left out: a busy machine short of memory takes them back, and a
// huge page's allocation may reclaim them, at any moment.
long AnonymousResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("RssAnon:")) return std::stol(line.substr(8)) * 1024;
    }
    return -1;
}

// The whole pages in [begin, end), and how many of them are in memory.
PageCount ResidentPages(uintptr_t begin, uintptr_t end) {
    const uintptr_t page = uintptr_t(::sysconf(_SC_PAGESIZE));
    begin = (begin + page - 1) & ~(page - 1);
    end &= ~(page - 1);
    std::vector<unsigned char> resident((end - begin) / page);
    PageCount count{resident.size(), 0};
    if (::mincore(reinterpret_cast<void*>(begin), end - begin, resident.data()) != 0) return count;
    for (unsigned char r : resident) count.resident += r & 1;
    return count;
}

}  // namespace

// On a fresh thread, whose stack below its first frames was never written, the stack the calls
// ahead will use is in memory at once, and what the thread holds on it is unchanged.
TEST(WritablePages, PrefaultingTheStackTakesInThePagesBelowTheCaller) {
    PageCount before, after;
    bool kept = false;
    std::thread fresh([&] {
        volatile char mark[64];
        for (size_t i = 0; i < sizeof mark; ++i) mark[i] = char(i);
        // The frame, not a local's address: a sanitizer may keep locals in a stack of its own
        // on the heap, while calls still go down the thread's stack.
        const uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
        const uintptr_t below = here - (96 << 10);
        before = ResidentPages(below, here - 8192);
        WritablePages::PrefaultStack(128 << 10);
        after = ResidentPages(below, here - 8192);
        kept = true;
        for (size_t i = 0; i < sizeof mark; ++i) kept = kept && mark[i] == char(i);
    });
    fresh.join();
    ASSERT_GT(before.whole, 16u);
    EXPECT_LT(before.resident, before.whole / 2) << "a fresh thread's stack is taken in as it is used";
    EXPECT_EQ(after.resident, after.whole);
    EXPECT_TRUE(kept);
}

// A thread's own heap grows at once and comes in writable: what the thread allocates next lies in
// memory before it is first written, and what it held before is unchanged.
TEST(WritablePages, WarmingAThreadsHeapTakesInWhatItAllocatesNext) {
    constexpr size_t kWarmBlock = 120 << 10;
    constexpr int kWarmBlocks = 60;
    // The blocks a thread allocates after it (or not) warmed its heap by a little more.
    auto allocateBlocks = [](bool warm, PageCount* pages, bool* kept, long* takenIn) {
        PatternBlock held = NewPatternBlock(3000, 0x3C);
        const long residentBefore = AnonymousResidentBytes();
        if (warm) WritablePages::WarmThreadHeap(kWarmBlock * (kWarmBlocks + 4));
        *takenIn = AnonymousResidentBytes() - residentBefore;
        std::vector<void*> blocks;
        for (int i = 0; i < kWarmBlocks; ++i) {
            blocks.push_back(std::malloc(kWarmBlock));
            const uintptr_t at = reinterpret_cast<uintptr_t>(blocks.back());
            const PageCount count = ResidentPages(at, at + kWarmBlock);
            pages->whole += count.whole;
            pages->resident += count.resident;
        }
        *kept = StillHoldsItsPattern(held);
        for (void* b : blocks) std::free(b);
        std::free(held.data);
    };
    PageCount cold, warmed;
    bool keptCold = false, keptWarmed = false;
    long takenInCold = 0, takenInWarmed = 0;
    std::thread(allocateBlocks, false, &cold, &keptCold, &takenInCold).join();
    std::thread(allocateBlocks, true, &warmed, &keptWarmed, &takenInWarmed).join();
    ASSERT_GT(cold.whole, 1000u);
    EXPECT_LT(cold.resident, cold.whole / 2) << "a thread's heap is otherwise taken in as it is written";
    // The warming itself takes the pages in, on the calling thread, before it returns.
    EXPECT_GE(takenInWarmed, long(kWarmBlock) * kWarmBlocks);
    EXPECT_LT(takenInCold, long(kWarmBlock));
#ifdef TARNWICK_ASAN
    // Not under AddressSanitizer: its allocator holds every freed block back in a quarantine
    // and hands out fresh memory instead, so the blocks the warming freed are never the ones
    // allocated next, whose pages stay out until written.
#else
    EXPECT_EQ(warmed.resident, warmed.whole);
#endif
    EXPECT_TRUE(keptCold);
    EXPECT_TRUE(keptWarmed);
}

#ifdef TARNWICK_ASAN
// What a thread keeps of its warmed heap stays owned once the thread has ended: the leak check
// finds nothing lost.
TEST(WritablePages, WhatAWarmedThreadKeepsOutlivesTheThreadOwned) {
    for (int i = 0; i < 3; ++i) {
        std::thread([] { WritablePages::WarmThreadHeap(512 << 10); }).join();
    }
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
}
#endif
