#include "NetBuffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Every byte from `from` to the end of the block is zero.
bool TailIsZero(const NetBuffer& b, int from) {
    for (int i = from; i < b.Capacity(); ++i) {
        if (b.Data()[i] != 0) return false;
    }
    return true;
}

}  // namespace

TEST(NetBuffer, StartsEmpty) {
    NetBuffer b;
    EXPECT_EQ(b.Data(), nullptr);
    EXPECT_EQ(b.Capacity(), 0);
    EXPECT_EQ(b.Used(), 0);
    EXPECT_EQ(b.Step(), 5000);
    EXPECT_GT(b.Created(), 0);
}

TEST(NetBuffer, AppendIntoEmptyBufferAllocatesWholeSteps) {
    struct Case { size_t n; int capacity; } cases[] = {
        {0, 5000}, {1, 5000}, {4999, 5000}, {5000, 10000}, {9999, 10000}, {10000, 15000},
        {12345, 15000}, {70000, 75000},
    };
    for (const auto& c : cases) {
        NetBuffer b;
        std::vector<uint8_t> bytes(c.n, 0xAB);
        ASSERT_TRUE(b.Append(bytes.data(), c.n)) << c.n;
        EXPECT_EQ(b.Capacity(), c.capacity) << "n = " << c.n;
        EXPECT_EQ(b.Used(), int(c.n));
        EXPECT_LT(b.Used(), b.Capacity());
        if (c.n > 0) EXPECT_EQ(std::memcmp(b.Data(), bytes.data(), c.n), 0);
        EXPECT_TRUE(TailIsZero(b, b.Used())) << c.n;
    }
}

TEST(NetBuffer, AppendGrowthSequences) {
    // Appends one after another, and the capacity after each: whole steps while the block is
    // small, at least doubling once a step would be less than the block itself.
    struct Case { std::vector<size_t> appends; std::vector<int> capacities; } cases[] = {
        {{3000, 1999}, {5000, 5000}},             // 4999 used: still a free byte behind
        {{3000, 2000}, {5000, 10000}},            // 5000 used: one step more
        {{3000, 2000, 5000}, {5000, 10000, 20000}},  // a step would not double 10000
        {{4999, 1, 12000}, {5000, 10000, 20000}},     // 17000 used: two steps, as much as doubling
        {{4999, 1, 20000}, {5000, 10000, 30000}},     // 25000 used: whole steps beat doubling
        {{6996, 6996, 6996, 6996}, {10000, 20000, 40000, 40000}},
    };
    for (const auto& c : cases) {
        NetBuffer b;
        std::string expected;
        for (size_t i = 0; i < c.appends.size(); ++i) {
            std::string piece(c.appends[i], char('a' + i));
            ASSERT_TRUE(b.Append(piece.data(), piece.size()));
            expected += piece;
            EXPECT_EQ(b.Capacity(), c.capacities[i]) << "append #" << i;
            EXPECT_LT(b.Used(), b.Capacity());
        }
        ASSERT_EQ(b.Used(), int(expected.size()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data()), expected.size()), expected);
        EXPECT_TRUE(TailIsZero(b, b.Used()));
    }
}

TEST(NetBuffer, LargeReassemblyGrowsGeometrically) {
    // 20 MB in frame-sized pieces, as a long reply arrives: few reallocations, bounded slack.
    NetBuffer b;
    constexpr int kPiece = 7000 - 4 - 16;
    constexpr int kTotal = 20 * 1024 * 1024;
    std::vector<uint8_t> piece(kPiece);
    int growths = 0;
    int appended = 0;
    while (appended < kTotal) {
        const int n = std::min(kPiece, kTotal - appended);
        for (int i = 0; i < n; ++i) piece[size_t(i)] = uint8_t((appended + i) * 7);
        const int before = b.Capacity();
        ASSERT_TRUE(b.Append(piece.data(), size_t(n)));
        if (b.Capacity() != before) ++growths;
        appended += n;
    }
    EXPECT_EQ(b.Used(), kTotal);
    EXPECT_LE(growths, 14) << "every growth copies the block: it must at least double";
    EXPECT_LE(b.Capacity(), 2 * kTotal + 5000);
    EXPECT_LT(b.Used(), b.Capacity());
    for (int i = 0; i < kTotal; i += 4093) {
        ASSERT_EQ(b.Data()[i], uint8_t(i * 7)) << i;
    }
    EXPECT_TRUE(TailIsZero(b, b.Used()));
}

TEST(NetBuffer, GrowAddsZeroedBytesAndKeepsContents) {
    NetBuffer b;
    ASSERT_TRUE(b.Grow(10));
    EXPECT_EQ(b.Capacity(), 10);
    EXPECT_EQ(b.Used(), 0);
    EXPECT_TRUE(TailIsZero(b, 0));
    ASSERT_TRUE(b.Append("abc", 3));  // 3 < 10: no growth
    EXPECT_EQ(b.Capacity(), 10);
    ASSERT_TRUE(b.Grow(100));
    EXPECT_EQ(b.Capacity(), 110);
    EXPECT_EQ(b.Used(), 3);
    EXPECT_EQ(std::memcmp(b.Data(), "abc", 3), 0);
    EXPECT_TRUE(TailIsZero(b, 3));
    EXPECT_TRUE(b.Grow(0));
    EXPECT_EQ(b.Capacity(), 110);
}

TEST(NetBuffer, SizesPastTheLimitAreRefusedWithNothingChanged) {
    NetBuffer b;
    ASSERT_TRUE(b.Append("hello", 5));
    const uint8_t* block = b.Data();
    EXPECT_FALSE(b.Grow(-1));
    EXPECT_FALSE(b.Grow(INT_MAX));
    EXPECT_FALSE(b.Append("x", size_t(INT_MAX)));
    EXPECT_FALSE(b.Append("x", SIZE_MAX));
    EXPECT_FALSE(b.Append("x", size_t(INT_MAX) - 3));  // used + n would pass the limit
    EXPECT_FALSE(b.Append(nullptr, 1));
    EXPECT_FALSE(b.Reserve(-5));
    EXPECT_FALSE(b.SetUsed(-1));
    EXPECT_FALSE(b.SetUsed(b.Capacity() + 1));
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Capacity(), 5000);
    EXPECT_EQ(b.Used(), 5);
    EXPECT_EQ(std::memcmp(b.Data(), "hello", 5), 0);
}

TEST(NetBuffer, ClearZeroesTheWholeBlockAndKeepsIt) {
    NetBuffer b;
    std::string bytes(7000, 'z');
    ASSERT_TRUE(b.Append(bytes.data(), bytes.size()));
    const uint8_t* block = b.Data();
    const int capacity = b.Capacity();
    b.Clear();
    EXPECT_EQ(b.Used(), 0);
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Capacity(), capacity);
    EXPECT_TRUE(TailIsZero(b, 0));
    NetBuffer empty;
    empty.Clear();  // no block: nothing to do
    EXPECT_EQ(empty.Data(), nullptr);
}

TEST(NetBuffer, ClearPrefixZeroesOnlyThePrefix) {
    NetBuffer b;
    std::string bytes(100, 'q');
    ASSERT_TRUE(b.Append(bytes.data(), bytes.size()));
    b.ClearPrefix(10);
    EXPECT_EQ(b.Used(), 0);
    EXPECT_TRUE(TailIsZero(b, 100));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(b.Data()[i], 0) << i;
    for (int i = 10; i < 100; ++i) EXPECT_EQ(b.Data()[i], 'q') << i;
    b.ClearPrefix(b.Capacity() + 1000);  // cut to the block
    EXPECT_TRUE(TailIsZero(b, 0));
    b.ClearPrefix(-3);
    EXPECT_EQ(b.Used(), 0);
}

TEST(NetBuffer, CellCopyIdiomLeavesACString) {
    // A scratch buffer reused for cells of different lengths, growing on the way: after
    // ClearPrefix(len + 2) and Append(len bytes) the byte at len is 0.
    NetBuffer b;
    const size_t lengths[] = {0, 5, 3, 4998, 4999, 5000, 2, 12000, 9, 20000, 0, 4997};
    char fill = 'A';
    for (size_t len : lengths) {
        std::string cell(len, fill++);
        b.ClearPrefix(int(len) + 2);
        ASSERT_TRUE(b.Append(cell.data(), cell.size())) << len;
        ASSERT_GT(b.Capacity(), int(len));
        EXPECT_EQ(b.Data()[len], 0) << "len " << len;
        EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(b.Data())), len);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Data())), cell);
    }
}

TEST(NetBuffer, ReserveReplacesOnlyASmallerBlock) {
    NetBuffer b;
    ASSERT_TRUE(b.Reserve(100));
    EXPECT_EQ(b.Capacity(), 100);
    EXPECT_EQ(b.Used(), 0);
    EXPECT_TRUE(TailIsZero(b, 0));

    ASSERT_TRUE(b.Append("abcdef", 6));
    const uint8_t* block = b.Data();
    ASSERT_TRUE(b.Reserve(50));  // large enough: kept as it is
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(b.Capacity(), 100);
    EXPECT_EQ(b.Used(), 6);
    EXPECT_EQ(std::memcmp(b.Data(), "abcdef", 6), 0);
    ASSERT_TRUE(b.Reserve(100));
    EXPECT_EQ(b.Capacity(), 100);

    ASSERT_TRUE(b.Reserve(300));  // smaller: a new block of exactly 300, contents dropped
    EXPECT_EQ(b.Capacity(), 300);
    EXPECT_EQ(b.Used(), 6) << "used is the caller's to clear";
    EXPECT_TRUE(TailIsZero(b, 0));
    b.Clear();
    EXPECT_EQ(b.Used(), 0);

    NetBuffer none;
    EXPECT_TRUE(none.Reserve(0));
    EXPECT_EQ(none.Capacity(), 0);
}

TEST(NetBuffer, InflateInPlaceThenSetUsed) {
    // The reply path reserves the announced size, clears, writes into Data() and sets used.
    NetBuffer b;
    ASSERT_TRUE(b.Reserve(64));
    b.Clear();
    std::memset(b.Data(), 'r', 64);
    ASSERT_TRUE(b.SetUsed(64));  // a full block is a valid length for in-place output
    EXPECT_EQ(b.Used(), 64);
    ASSERT_TRUE(b.Append("s", 1));  // and the next Append grows it
    EXPECT_EQ(b.Used(), 65);
    EXPECT_LT(b.Used(), b.Capacity());
    EXPECT_EQ(b.Data()[64], 's');
    EXPECT_TRUE(TailIsZero(b, 65));
}
