/*
 * Drives FrameCutter through the loop a stream reader runs: write into FreeSpace, Commit the
 * count, call Next until it asks for more, and Pop after each frame. A frame is a four-byte length
 * word that counts itself, followed by the payload, so lengths run from 4 to 7000. Feed runs that
 * loop over a whole stream and collects the payloads for the first two tests. The other two call
 * the cutter directly to look at its buffer between steps.
 */
#include "FrameCutter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string WordBytes(uint32_t v) {
    std::string b(4, '\0');
    wire::WriteU32(reinterpret_cast<uint8_t*>(b.data()), v);
    return b;
}

std::string Framed(const std::string& payload) { return WordBytes(uint32_t(payload.size() + 4)) + payload; }

// Feeds the stream in chunks of the given sizes (the last one repeated) and cuts after each,
// as the receive thread does; returns the payloads and whether the stream broke.
struct Outcome {
    std::vector<std::string> frames;
    bool broken = false;
};
Outcome Feed(const std::string& stream, std::vector<size_t> chunks) {
    FrameCutter cutter;
    cutter.Reset();
    Outcome out;
    size_t pos = 0, k = 0;
    while (pos < stream.size() && !out.broken) {
        // Capping by FreeBytes keeps the copy inside the cutter's area. With no room left n would
        // be 0 and the loop would stop advancing, which is what the check below reports.
        size_t n = std::min({chunks[std::min(k++, chunks.size() - 1)], stream.size() - pos, cutter.FreeBytes()});
        EXPECT_GT(cutter.FreeBytes(), 0u);
        std::memcpy(cutter.FreeSpace(), stream.data() + pos, n);
        cutter.Commit(n);
        pos += n;
        for (;;) {
            const uint8_t* p = nullptr;
            uint32_t len = 0;
            const auto st = cutter.Next(&p, &len);
            if (st == FrameCutter::Status::NeedMore) break;
            if (st == FrameCutter::Status::Broken) {
                out.broken = true;
                break;
            }
            // Copied out before Pop, which moves the remaining bytes to the front of the area p
            // points into.
            out.frames.emplace_back(reinterpret_cast<const char*>(p), len);
            cutter.Pop();
        }
    }
    return out;
}

}  // namespace

TEST(FrameCutter, CutsFramesWhateverTheReadSizes) {
    // b fills the 7000-byte area exactly and c is a bare length word. With 7000-byte reads the
    // first one takes the 9 bytes of a and 6991 of b; popping a leaves room for 9 more, just what
    // b lacks.
    const std::string a = Framed("first"), b = Framed(std::string(6996, 'x')), c = Framed("");
    const std::string stream = a + b + c + Framed("tail");
    for (size_t chunk : {size_t(1), size_t(3), size_t(4), size_t(7), size_t(4096), size_t(7000)}) {
        SCOPED_TRACE(chunk);
        const Outcome out = Feed(stream, {chunk});
        EXPECT_FALSE(out.broken);
        EXPECT_EQ(out.frames, (std::vector<std::string>{"first", std::string(6996, 'x'), "", "tail"}));
    }
}

TEST(FrameCutter, ImpossibleLengthWordsBreakTheStreamAfterTheGoodFrames) {
    // 0, 1 and 3 are shorter than the length word itself; 7001 is one byte more than the area
    // holds.
    for (uint32_t word : {0u, 1u, 3u, 7001u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(word);
        const Outcome out = Feed(Framed("ok") + WordBytes(word) + "rest", {7000});
        EXPECT_TRUE(out.broken);
        EXPECT_EQ(out.frames, std::vector<std::string>{"ok"});
    }
}

TEST(FrameCutter, PopMovesTheRestToTheFrontAndZeroesTheTail) {
    FrameCutter cutter;
    cutter.Reset();
    // Length 9 promises 5 payload bytes: 2 come now, the other 3 further down.
    const std::string stream = Framed("abc") + WordBytes(9) + "de";
    std::memcpy(cutter.FreeSpace(), stream.data(), stream.size());
    cutter.Commit(stream.size());
    const uint8_t* p = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(cutter.Next(&p, &len), FrameCutter::Status::Frame);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), len), "abc");
    cutter.Pop();
    EXPECT_EQ(cutter.Held(), 6);
    EXPECT_EQ(cutter.Next(&p, &len), FrameCutter::Status::NeedMore);
    EXPECT_EQ(cutter.FreeBytes(), size_t(7000 - 6));
    // The next frame continues exactly where the partial one stopped; behind it all is zero.
    const uint8_t* space = cutter.FreeSpace();
    // 13 bytes were held before Pop and 6 after it, so these 7 are the ones the move vacated.
    for (int i = 0; i < 7; ++i) EXPECT_EQ(space[i], 0) << i;
    std::memcpy(cutter.FreeSpace(), "fgh", 3);
    cutter.Commit(3);
    ASSERT_EQ(cutter.Next(&p, &len), FrameCutter::Status::Frame);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p), len), "defgh");
}

TEST(FrameCutter, AFullAreaHoldsExactlyOneMaximalFrame) {
    FrameCutter cutter;
    cutter.Reset();
    const std::string stream = Framed(std::string(6996, 'm'));
    std::memcpy(cutter.FreeSpace(), stream.data(), stream.size());
    cutter.Commit(stream.size() + 100);  // more than fits is cut
    EXPECT_EQ(cutter.FreeBytes(), 0u);
    const uint8_t* p = nullptr;
    uint32_t len = 0;
    ASSERT_EQ(cutter.Next(&p, &len), FrameCutter::Status::Frame);
    EXPECT_EQ(len, 6996u);
    cutter.Pop();
    // Had the 100 surplus bytes been counted, they would still be held here.
    EXPECT_EQ(cutter.Held(), 0);
    EXPECT_EQ(cutter.FreeBytes(), 7000u);
}
