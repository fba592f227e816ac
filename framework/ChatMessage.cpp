/*
 * Builds and parses the body of a chat broadcast. Payload trims a copy with FitToFrame and wraps
 * the bytes Body makes of it, so the message itself keeps its full text. Both Parse forms end in
 * ParseCells, which reads the cells in the order Body writes them.
 */
#include "ChatMessage.h"

#include "GbkText.h"
#include "WireBytes.h"

#include <utility>

namespace {

using wire::AppendCell;
using wire::AppendU32;

// One length-prefixed cell from [pos, length); false when it is not all there.
bool ReadCell(const uint8_t* data, int length, int& pos, QByteArray& cell) {
    if (length - pos < 4) return false;
    const uint32_t n = wire::ReadU32(data + pos);
    pos += 4;
    // Compared unsigned with what is left, so a length such as 0xFFFFFFFF is refused here and
    // never turns negative in the int casts below.
    if (n > uint32_t(length - pos)) return false;
    cell = QByteArray(reinterpret_cast<const char*>(data + pos), int(n));
    pos += int(n);
    return true;
}

}  // namespace

ChatMessage::ChatMessage(uint32_t code_, QByteArray text_, QByteArray sender_, QByteArray addressee_)
    : code(code_), text(std::move(text_)), sender(std::move(sender_)), addressee(std::move(addressee_)) {}

void ChatMessage::FitToFrame() {
    addressee = GbkText::CutToBytes(addressee, kNameBytes);
    sender = GbkText::CutToBytes(sender, kNameBytes);
    // The names are cut first because their final sizes decide the room: with both at 50 bytes,
    // 6948 - 4 - 12 - 100 leaves 6832 bytes for the text.
    const int room = kMaxBody - 4 - 3 * 4 - int(sender.size()) - int(addressee.size());
    if (text.size() > room) text = GbkText::CutToBytes(text, room);
}

QByteArray ChatMessage::Body() const {
    QByteArray out;
    out.reserve(16 + text.size() + sender.size() + addressee.size());
    AppendU32(out, code);
    AppendCell(out, text);
    AppendCell(out, sender);
    AppendCell(out, addressee);
    return out;
}

QByteArray ChatMessage::Payload(HWND chatRoom) const {
    ChatMessage fitted = *this;
    fitted.FitToFrame();
    return wire::BroadcastMessage(kChatKind, chatRoom, fitted.Body());
}

std::optional<ChatMessage> ChatMessage::Parse(const uint8_t* body, int length) {
    if (!body || length < 4) return std::nullopt;
    return ParseCells(wire::ReadU32(body), body + 4, length - 4);
}

std::optional<ChatMessage> ChatMessage::Parse(const QByteArray& body) {
    return Parse(reinterpret_cast<const uint8_t*>(body.constData()), int(body.size()));
}

std::optional<ChatMessage> ChatMessage::ParseCells(uint32_t code, const uint8_t* cells, int length) {
    if (!cells || length < 0) return std::nullopt;
    ChatMessage m;
    m.code = code;
    int pos = 0;
    if (!ReadCell(cells, length, pos, m.text)) return std::nullopt;
    if (!ReadCell(cells, length, pos, m.sender)) return std::nullopt;
    if (!ReadCell(cells, length, pos, m.addressee)) return std::nullopt;
    return m;
}
