#pragma once
// Fuzz input as a sequence of server payloads (what the receive thread hands over, the length
// word already cut off): each one a u16 little-endian length (cut to 6996) and that many bytes.
// The seed generator writes the same format.
#include "WireProtocol.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PayloadStream {
    // Splits the input; the last payload may be shorter than its length says.
    static std::vector<std::vector<uint8_t>> Split(const uint8_t* data, size_t size) {
        std::vector<std::vector<uint8_t>> out;
        size_t pos = 0;
        while (pos + 2 <= size) {
            size_t n = size_t(data[pos]) | size_t(data[pos + 1]) << 8;
            if (n > size_t(wire::kMaxPayload)) n = wire::kMaxPayload;
            pos += 2;
            if (n > size - pos) n = size - pos;
            out.emplace_back(data + pos, data + pos + n);
            pos += n;
        }
        return out;
    }
};
