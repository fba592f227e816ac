#pragma once
// The frames a sheet reader sends (SheetReading.h), made as a reader makes them: for the tests'
// readers gone bad and for the streams the tests give the client's frame reader. No Qt.
#include "SheetReading.h"

#include <cstdint>
#include <string>
#include <vector>

namespace reader_frames {

inline void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xff);
}

// A fields or record frame of these texts.
inline std::string Frame(char kind, const std::vector<std::string>& texts) {
    std::string payload;
    for (const std::string& t : texts) {
        Put32(payload, uint32_t(t.size()));
        payload += t;
    }
    std::string out(1, kind);
    Put32(out, uint32_t(payload.size()));
    return out + payload;
}

// The end frame, saying how the reading ended.
inline std::string End(char how) { return std::string(1, SheetReading::kEnd) + std::string("\1\0\0\0", 4) + how; }

}  // namespace reader_frames
