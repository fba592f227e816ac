#pragma once
// A request block as pages build it: a 16-byte header (request kind, the handle of the window
// that gets the reply, two reserved words sent as 0), then the body: the u32 request code and
// the parameters, each a u32 byte length and the bytes without terminator. At most 6964 bytes
// go out (the block, wrapped into MSG_REQUEST, must fit one 7000-byte frame).
#include "WinTypes.h"

#include <QByteArray>

#include <cstdint>

class RequestBlock {
public:
    static constexpr int kMaxSize = 6964;
    static constexpr int kHeaderSize = 16;

    RequestBlock(uint32_t kind, HWND replyWnd, uint32_t code);

    // A parameter as text bytes (GBK; SQL literals already quoted).
    RequestBlock& AddParam(const QByteArray& bytes);
    // A number as decimal text ("%d").
    RequestBlock& AddInt(int value);
    // A plain u32 word, not length-prefixed (the employee number of a simple request).
    RequestBlock& AddWord(uint32_t value);

    // The reply reloads the record already on screen, or answers an action on it whose refusal
    // leaves the form as it was: the reply window's unsaved typing stays. Without it a reply is a
    // load, whose writes fill every field and forget what the user typed. Kept by the client
    // (RequestMarks), never sent: the bytes stay the same.
    RequestBlock& KeepTyping() {
        m_keepsTyping = true;
        return *this;
    }
    bool KeepsTyping() const { return m_keepsTyping; }

    // The simple request: the code followed by the employee number as a plain u32 (24 bytes).
    static RequestBlock Simple(uint32_t kind, HWND replyWnd, uint32_t code, int32_t employee);
    // The code-only request: the code alone (20 bytes).
    static RequestBlock CodeOnly(uint32_t kind, HWND replyWnd, uint32_t code);

    const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(m_bytes.constData()); }
    int Size() const { return int(m_bytes.size()); }
    const QByteArray& Bytes() const { return m_bytes; }
    // The request code (after the 16-byte header).
    uint32_t Code() const;

    // The MSG_REQUEST payload of a block: [u32 11034][28 zero bytes][block], every byte
    // scrambled with `mask`. `out` must hold length + 32 bytes.
    static void WrapRequest(const uint8_t* block, int length, uint8_t* out, uint8_t mask);

private:
    QByteArray m_bytes;
    bool m_keepsTyping = false;
};
