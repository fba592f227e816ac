/*
 * Builds a request as one run of bytes: a head of five words, then the parameters in the order
 * they are added, with no count or end mark. WrapRequest then puts the message number and a zeroed
 * filler in front and scrambles the whole.
 */
#include "RequestBlock.h"

#include "WireProtocol.h"

#include <cstring>

namespace {

void AppendWord(QByteArray& out, uint32_t v) {
    uint8_t b[4];
    wire::WriteU32(b, v);
    out.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace

RequestBlock::RequestBlock(uint32_t kind, HWND replyWnd, uint32_t code) {
    m_bytes.reserve(64);
    AppendWord(m_bytes, kind);
    AppendWord(m_bytes, replyWnd);
    AppendWord(m_bytes, 0);
    AppendWord(m_bytes, 0);
    AppendWord(m_bytes, code);
}

// The length goes in front of the bytes: AddInt(-12) appends the word 3 and the characters "-12",
// while AddWord appends a bare word without a length.
RequestBlock& RequestBlock::AddParam(const QByteArray& bytes) {
    AppendWord(m_bytes, uint32_t(bytes.size()));
    m_bytes.append(bytes);
    return *this;
}

RequestBlock& RequestBlock::AddInt(int value) { return AddParam(QByteArray::number(value)); }

RequestBlock& RequestBlock::AddWord(uint32_t value) {
    AppendWord(m_bytes, value);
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

// The caller's out must hold length + 4 + kRequestFiller bytes; scrambling comes last because it
// covers all of them.
void RequestBlock::WrapRequest(const uint8_t* block, int length, uint8_t* out) {
    wire::WriteU32(out, wire::MSG_REQUEST);
    std::memset(out + 4, 0, wire::kRequestFiller);
    if (length > 0) std::memcpy(out + 4 + wire::kRequestFiller, block, size_t(length));
    wire::Scramble(out, size_t(length) + 4 + wire::kRequestFiller);
}
