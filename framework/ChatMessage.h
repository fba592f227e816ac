#pragma once
// The body of a chat broadcast, the same bytes going out and coming in: the inner code (1035 a
// line, 1036 a receipt; 1039 is a line relabelled for the second and later module windows),
// then text, sender and addressee, each a u32 byte length and its bytes (GBK, no terminator).
//
// Going out, the body rides behind a 48-byte head: [1034][28 zero][8][chat room handle][0][0].
// Building keeps every frame within the connection's limit: the addressee and the sender are
// cut to the user record's 50-byte name field and then the text to what room is left, always
// at a whole character.
//
// Parsing takes bytes from the server as they come: it never reads past the given length and
// accepts a body only when its three cells are all there (bytes after them are ignored).
#include "WinTypes.h"
#include "WireProtocol.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

class ChatMessage {
public:
    static constexpr int kHeadBytes = 4 + wire::kRequestFiller + wire::kRequestBlockHeader;  // 48
    static constexpr uint32_t kChatKind = 8;                   // request kind of a chat broadcast
    static constexpr int kNameBytes = 50;                      // the user record's name field
    static constexpr int kMaxBody = wire::kMaxPayload - kHeadBytes;  // 6948
    static constexpr int kLineBytes = 498;                     // what one typed line may hold

    uint32_t code = wire::MSG_CHAT_SAY;
    QByteArray text;
    QByteArray sender;
    QByteArray addressee;

    ChatMessage() = default;
    ChatMessage(uint32_t code, QByteArray text, QByteArray sender, QByteArray addressee);

    // Cuts addressee and sender to 50 bytes, then the text so that the body fits one frame.
    void FitToFrame();
    // [code][text][sender][addressee], fields as they are (call FitToFrame first to bound it).
    QByteArray Body() const;
    // The whole unscrambled payload of the chat frame: head and body, fitted to the frame.
    QByteArray Payload(HWND chatRoom) const;

    // The body as the chat room receives it (inner code first); nothing when it is shorter
    // than the code word or its three cells are not all there.
    static std::optional<ChatMessage> Parse(const uint8_t* body, int length);
    static std::optional<ChatMessage> Parse(const QByteArray& body);
    // The cells after the inner code.
    static std::optional<ChatMessage> ParseCells(uint32_t code, const uint8_t* cells, int length);
};
