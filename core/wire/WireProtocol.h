#pragma once
// Message codes and framing limits of the platform server protocol, shared by the client
// and the stand-in server so that both sides agree on every constant.
#include <cstddef>
#include <cstdint>

namespace wire {

constexpr uint32_t MSG_LOGIN_ASK = 1025;
constexpr uint32_t MSG_LOGIN = 1026;
constexpr uint32_t MSG_HEARTBEAT = 1027;
constexpr uint32_t MSG_BROADCAST = 1034;
constexpr uint32_t MSG_CHAT_SAY = 1035;
constexpr uint32_t MSG_CHAT_ECHO = 1036;
constexpr uint32_t MSG_CHAT_SAY_COPY = 1039;
constexpr uint32_t MSG_REQUEST = 11034;

constexpr int kMaxFrame = 7000;               // a frame counts its own 4-byte length word
constexpr int kMaxPayload = kMaxFrame - 4;    // 6996
constexpr int kFragmentHeader = 16;
constexpr int kReplyHeader = 24;
constexpr int kRequestFiller = 28;            // zero bytes between the code word and the block
constexpr int kRequestBlockHeader = 16;
constexpr int kLoginBlock = 100;
constexpr int kUserRecord = 208;

// Every payload byte the client sends is XORed with a one-byte mask that client and server share;
// the length word is not. It is a setting on both sides ([Svr] mask in cfg.htm, devserver's
// --mask); this is its value when nothing sets it.
constexpr uint8_t kDefaultScrambleMask = 0x5A;

inline void Scramble(uint8_t* bytes, size_t n, uint8_t mask) {
    for (size_t i = 0; i < n; ++i) bytes[i] ^= mask;
}

inline uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

}  // namespace wire
