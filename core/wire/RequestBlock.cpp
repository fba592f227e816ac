/*
 * Builds a request by appending to one byte array, so the order of calls is the order on the wire,
 * and wraps a finished block into a scrambled payload in the caller's buffer.
 */
#include "RequestBlock.h"

#include "WireBytes.h"
#include "WireProtocol.h"

#include <cstring>

// ServerDispatcher::RequestSent reads the window at offset 4 and the code at offset 16, so the
// order of these words is fixed.
RequestBlock::RequestBlock(uint32_t kind, HWND replyWnd, uint32_t code) {
    m_bytes.reserve(64);
    wire::AppendU32(m_bytes, kind);
    wire::AppendU32(m_bytes, replyWnd);
    wire::AppendU32(m_bytes, 0);
    wire::AppendU32(m_bytes, 0);
    wire::AppendU32(m_bytes, code);
}

uint32_t RequestBlock::Code() const { return wire::ReadU32(Data() + kHeaderSize); }

RequestBlock& RequestBlock::AddParam(const QByteArray& bytes) {
    wire::AppendCell(m_bytes, bytes);
    return *this;
}

// 120 becomes the length 3 and the text "120", 7 bytes in all.
RequestBlock& RequestBlock::AddInt(int value) { return AddParam(QByteArray::number(value)); }

RequestBlock& RequestBlock::AddWord(uint32_t value) {
    wire::AppendU32(m_bytes, value);
    return *this;
}

RequestBlock RequestBlock::Simple(uint32_t kind, HWND replyWnd, uint32_t code, int32_t employee) {
    RequestBlock block(kind, replyWnd, code);
    block.AddWord(uint32_t(employee));
    return block;
}

RequestBlock RequestBlock::CodeOnly(uint32_t kind, HWND replyWnd, uint32_t code) {
    return RequestBlock(kind, replyWnd, code);
}

void RequestBlock::WrapRequest(const uint8_t* block, int length, uint8_t* out, uint8_t mask) {
    wire::WriteU32(out, wire::MSG_REQUEST);
    std::memset(out + 4, 0, wire::kRequestFiller);
    if (length > 0) std::memcpy(out + 4 + wire::kRequestFiller, block, size_t(length));
    // Comes last and works on the copy, so the caller's block stays readable; a 24-byte block
    // scrambles 56 bytes.
    wire::Scramble(out, size_t(length) + 4 + wire::kRequestFiller, mask);
}
