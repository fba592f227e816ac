// A chat broadcast body on any bytes, as the chat room receives it: taken only when its three
// cells are whole and never read past its length; what is taken survives being built again,
// and fitted to a frame it stays within the frame with its names cut to whole characters.
#include "ChatMessage.h"
#include "FuzzSupport.h"

#include <QByteArray>

namespace {

// A prefix of a GBK text that ends on a character boundary of it.
bool WholePrefix(const QByteArray& cut, const QByteArray& whole) {
    if (!whole.startsWith(cut)) return false;
    int i = 0;
    while (i < cut.size()) i += (uint8_t(whole[i]) >= 0x81 && uint8_t(whole[i]) <= 0xFE && i + 1 < whole.size()) ? 2 : 1;
    return i == cut.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024) return 0;
    // Its own copy, so that a read past the given length is seen by the sanitizer.
    QByteArray body(reinterpret_cast<const char*>(data), int(size));
    const auto parsed = ChatMessage::Parse(reinterpret_cast<const uint8_t*>(body.constData()), int(size));
    if (!parsed) return 0;
    const ChatMessage& m = *parsed;
    FUZZ_CHECK(16 + m.text.size() + m.sender.size() + m.addressee.size() <= qsizetype(size));

    const auto again = ChatMessage::Parse(m.Body());
    FUZZ_CHECK(again && again->code == m.code && again->text == m.text && again->sender == m.sender &&
               again->addressee == m.addressee);

    ChatMessage fitted = m;
    fitted.FitToFrame();
    FUZZ_CHECK(fitted.Body().size() <= ChatMessage::kMaxBody);
    FUZZ_CHECK(fitted.addressee.size() <= ChatMessage::kNameBytes && WholePrefix(fitted.addressee, m.addressee));
    FUZZ_CHECK(fitted.sender.size() <= ChatMessage::kNameBytes && WholePrefix(fitted.sender, m.sender));
    FUZZ_CHECK(WholePrefix(fitted.text, m.text));
    return 0;
}
