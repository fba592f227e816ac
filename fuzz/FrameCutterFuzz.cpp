// The receive side's frame cutter against a plain model of the frame format. The input's
// first byte picks the read sizes (as TCP may split the stream anywhere); the rest is the
// byte stream from the server.
#include "FrameCutter.h"
#include "FuzzSupport.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

// The model: frames in order until the stream ends or a length word cannot describe a frame.
struct Model {
    std::vector<std::string_view> frames;
    bool broken = false;
};

Model Cut(std::string_view s) {
    Model m;
    size_t pos = 0;
    while (s.size() - pos >= 4) {
        const uint32_t len = wire::ReadU32(reinterpret_cast<const uint8_t*>(s.data() + pos));
        if (len < 4 || len > uint32_t(wire::kMaxFrame)) {
            m.broken = true;
            break;
        }
        if (s.size() - pos < len) break;
        m.frames.push_back(s.substr(pos + 4, len - 4));
        pos += len;
    }
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // Read sizes: 1..7000, from a small table so that tiny and whole-area reads both occur.
    static constexpr size_t kSizes[] = {1, 2, 3, 4, 5, 7, 13, 100, 1000, 4096, 6999, 7000};
    const size_t step = kSizes[data[0] % (sizeof kSizes / sizeof kSizes[0])];
    const bool varying = data[0] & 0x80;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    const Model model = Cut(stream);

    static FrameCutter cutter;  // 7000 bytes: kept, as the connection keeps it
    cutter.Reset();
    size_t pos = 0, k = 0, delivered = 0;
    bool broken = false;
    while (pos < stream.size() && !broken) {
        FUZZ_CHECK(cutter.FreeBytes() > 0);
        size_t n = varying ? kSizes[(k++ + pos) % (sizeof kSizes / sizeof kSizes[0])] : step;
        if (n > stream.size() - pos) n = stream.size() - pos;
        if (n > cutter.FreeBytes()) n = cutter.FreeBytes();
        std::memcpy(cutter.FreeSpace(), stream.data() + pos, n);
        cutter.Commit(n);
        pos += n;
        for (;;) {
            const uint8_t* payload = nullptr;
            uint32_t length = 0;
            const auto status = cutter.Next(&payload, &length);
            if (status == FrameCutter::Status::NeedMore) break;
            if (status == FrameCutter::Status::Broken) {
                broken = true;
                break;
            }
            FUZZ_CHECK(delivered < model.frames.size());
            FUZZ_CHECK(std::string_view(reinterpret_cast<const char*>(payload), length) == model.frames[delivered]);
            ++delivered;
            cutter.Pop();
        }
    }
    FUZZ_CHECK(delivered == model.frames.size());
    FUZZ_CHECK(broken == model.broken);
    return 0;
}
