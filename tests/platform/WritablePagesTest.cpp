#include "WritablePages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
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
