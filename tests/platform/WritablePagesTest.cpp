#include "Sanitizer.h"
#include "WritablePages.h"

#include <gtest/gtest.h>

#ifdef TARNWICK_ASAN
#include <sanitizer/lsan_interface.h>
#endif

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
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

// The process's own memory (its heaps and stacks) in memory, counted page by page as the kernel
// walks the process's page tables (the kernel's running total lags behind on a busy machine).
// The pages of its code and files are left out: a busy machine short of memory takes them back,
// and a huge page's allocation may reclaim them, at any moment.
long AnonymousResidentBytes() {
    std::ifstream rollup("/proc/self/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
        if (line.starts_with("Anonymous:")) return std::stol(line.substr(10)) * 1024;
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

namespace {

constexpr size_t kWarmBlock = 120 << 10;
constexpr int kWarmBlocks = 60;

struct ThreadHeapFigures {
    PageCount pages;     // of the blocks allocated after the warming (or none)
    long takenIn = 0;    // the process's own memory the warming took in
    bool kept = false;   // what the thread held before
};

// The blocks a thread allocates after it (or not) warmed its heap by a little more.
ThreadHeapFigures AllocateBlocksOnAThread(bool warm) {
    ThreadHeapFigures figures;
    std::thread([&] {
        PatternBlock held = NewPatternBlock(3000, 0x3C);
        const long residentBefore = AnonymousResidentBytes();
        if (warm) WritablePages::WarmThreadHeap(kWarmBlock * (kWarmBlocks + 4));
        figures.takenIn = AnonymousResidentBytes() - residentBefore;
        std::vector<void*> blocks;
        for (int i = 0; i < kWarmBlocks; ++i) {
            blocks.push_back(std::malloc(kWarmBlock));
            const uintptr_t at = reinterpret_cast<uintptr_t>(blocks.back());
            const PageCount count = ResidentPages(at, at + kWarmBlock);
            figures.pages.whole += count.whole;
            figures.pages.resident += count.resident;
        }
        figures.kept = StillHoldsItsPattern(held);
        for (void* b : blocks) std::free(b);
        std::free(held.data);
    }).join();
    return figures;
}

std::string ToText(const ThreadHeapFigures& f) {
    return std::to_string(f.pages.whole) + ' ' + std::to_string(f.pages.resident) + ' ' + std::to_string(f.takenIn) + ' ' + (f.kept ? '1' : '0');
}

bool FromText(std::istream& in, ThreadHeapFigures& f) {
    int kept = 0;
    in >> f.pages.whole >> f.pages.resident >> f.takenIn >> kept;
    f.kept = kept == 1;
    return bool(in);
}

constexpr char kFreshProcess[] = "TARNWICK_THREAD_HEAP_FIGURES";
constexpr char kFiguresMark[] = "thread heap figures:";

// Runs the current test alone in a fresh process of this executable, which finds kFreshProcess
// set; returns what it wrote to its standard output, and its exit status. The runner's own
// settings (an XML report) are not passed on: the report is this process's.
std::string RunCurrentTestInAFreshProcess(int& status) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + test->test_suite_name() + '.' + test->name();
    const char* argv[] = {"/proc/self/exe", filter.c_str(), nullptr};
    std::vector<const char*> envp;
    const std::string marker = std::string(kFreshProcess) + "=1";
    envp.push_back(marker.c_str());
    for (char** e = environ; *e; ++e) {
        if (!std::string_view(*e).starts_with("GTEST_") && !std::string_view(*e).starts_with(kFreshProcess)) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    int out[2];
    status = -1;
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // no file or socket of earlier tests
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), const_cast<char**>(envp.data()));
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; rc == 0 && ((n = ::read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR));) {
        if (n > 0) output.append(buffer, size_t(n));
    }
    ::close(out[0]);
    if (rc == 0) {
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return output;
}

}  // namespace

// A thread's own heap grows at once and comes in writable: what the thread allocates next lies in
// memory before it is first written, and what it held before is unchanged. Measured in a fresh
// process: a new thread takes over the heap a thread before it left, whose pages earlier tests
// may have brought in already.
TEST(WritablePages, WarmingAThreadsHeapTakesInWhatItAllocatesNext) {
    if (std::getenv(kFreshProcess)) {
        const ThreadHeapFigures cold = AllocateBlocksOnAThread(false);
        const ThreadHeapFigures warmed = AllocateBlocksOnAThread(true);
        std::cout << kFiguresMark << ' ' << ToText(cold) << ' ' << ToText(warmed) << std::endl;
        return;
    }
    int status = -1;
    const std::string output = RunCurrentTestInAFreshProcess(status);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const size_t mark = output.find(kFiguresMark);
    ASSERT_NE(mark, std::string::npos) << output;
    std::istringstream figures(output.substr(mark + sizeof kFiguresMark - 1));
    ThreadHeapFigures cold, warmed;
    ASSERT_TRUE(FromText(figures, cold) && FromText(figures, warmed)) << output;

    ASSERT_GT(cold.pages.whole, 1000u);
    EXPECT_LT(cold.pages.resident, cold.pages.whole / 2) << "a thread's heap is otherwise taken in as it is written";
    // The warming itself takes the pages in, on the calling thread, before it returns.
    EXPECT_GE(warmed.takenIn, long(kWarmBlock) * kWarmBlocks);
    EXPECT_LT(cold.takenIn, long(kWarmBlock));
#ifdef TARNWICK_ASAN
    // Not under AddressSanitizer: its allocator holds every freed block back in a quarantine
    // and hands out fresh memory instead, so the blocks the warming freed are never the ones
    // allocated next, whose pages stay out until written.
#else
    EXPECT_EQ(warmed.pages.resident, warmed.pages.whole);
#endif
    EXPECT_TRUE(cold.kept);
    EXPECT_TRUE(warmed.kept);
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
